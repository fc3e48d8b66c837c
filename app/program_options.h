// The options every program answers before it touches the screen or a file: --help and
// --version on standard output; anything else it does not take is a usage line on standard
// error and status 2, as other programs of the system do.
#pragma once

#include <cstdio>
#include <cstring>
#include <optional>

#ifndef WREN_VERSION
#error "WREN_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace wren::app {

struct ProgramText {
  const char* name;
  // One line, without "usage: ", such as "wrenfd82 [--help | --version]".
  const char* usage;
  // What the program does and the options, for --help.
  const char* help;
};

inline void printUsage(const ProgramText& text, std::FILE* to) {
  std::fprintf(to, "usage: %s\n", text.usage);
}

// The exit status when the first argument was --help, --version or a mistake; nothing when
// the program goes on. `takesArguments` lets a program with arguments of its own check them.
inline std::optional<int> answerOptions(int argc, char** argv, const ProgramText& text,
                                        bool takesArguments = false) {
  if (argc < 2) return std::nullopt;
  if (argc > 2 && !takesArguments) {
    std::fprintf(stderr, "%s: one option at most\n", text.name);
    printUsage(text, stderr);
    return 2;
  }
  const char* first = argv[1];
  if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
    printUsage(text, stdout);
    std::fputs(text.help, stdout);
    return 0;
  }
  if (std::strcmp(first, "--version") == 0) {
    std::printf("%s %s\n", text.name, WREN_VERSION);
    return 0;
  }
  if (takesArguments) return std::nullopt;
  std::fprintf(stderr, "%s: unknown option %s\n", text.name, first);
  printUsage(text, stderr);
  return 2;
}

}  // namespace wren::app
