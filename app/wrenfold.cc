// wrenfold: starts wrenfd82 in a card directory, making one of the user's own on first use.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/program_options.h"
#include "launcher/card_home.h"

namespace {

namespace fs = std::filesystem;
using namespace wren::launcher;

// Chooses a card directory, fills it from the factory files if it holds no settings, enters it and
// then replaces this process with wrenfd82, which so finds that directory current. With --where it
// stops after the choice, before anything is made or entered. A failure on the way prints its
// reason and returns 1.
constexpr wren::app::ProgramText text = {
    "wrenfold", "wrenfold [--where | --help | --version]",
    "\n"
    "Starts wrenfd82, the card file, in the current directory when it holds WREN.PRM;\n"
    "otherwise in $WRENFOLD_HOME, else in ${XDG_DATA_HOME:-~/.local/share}/wrenfold, which is\n"
    "made on first use with copies of the factory WREN.PRM and WRENAREA.TXT.\n"
    "\n"
    "  --where    print the directory it would use, and nothing else\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "See wrenfold(1).\n"};

// An unset variable and one set to nothing both come back empty.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The installed programs and files stand in fixed places relative to this program, wherever
// the tree was installed (or unpacked) to.
fs::path installedBin() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  const bool where = argc == 2 && std::strcmp(argv[1], "--where") == 0;
  // answerOptions would take --where for an unknown option and return 2.
  if (!where)
    if (auto status = wren::app::answerOptions(argc, argv, text)) return *status;

  std::error_code ec;
  Surroundings around{fs::current_path(ec), env("WRENFOLD_HOME"), env("XDG_DATA_HOME"),
                      env("HOME")};
  const Choice choice = chooseCardDirectory(around);
  if (!choice.problem.empty()) {
    std::fprintf(stderr, "wrenfold: %s\n", choice.problem.c_str());
    return 1;
  }
  if (where) {
    std::printf("%s\n", choice.directory.c_str());
    return 0;
  }

  const fs::path bin = installedBin();
  if (!holdsSettings(choice.directory)) {
    // With the programs in /opt/w/bin, this is /opt/w/share/wrenfold.
    const fs::path factory = bin.parent_path() / "share" / "wrenfold";
    if (std::string problem = makeCardDirectory(choice.directory, factory); !problem.empty()) {
      std::fprintf(stderr, "wrenfold: %s\n", problem.c_str());
      return 1;
    }
    std::printf("wrenfold: new card directory %s, with the factory WREN.PRM and WRENAREA.TXT\n",
                choice.directory.c_str());
    // execv drops whatever stdio still holds, so the line is pushed out first.
    std::fflush(stdout);
  }
  if (::chdir(choice.directory.c_str()) != 0) {
    std::fprintf(stderr, "wrenfold: cannot enter %s: %s\n", choice.directory.c_str(),
                 std::strerror(errno));
    return 1;
  }
  // The full path comes from the running program's own place, so neither PATH nor the change of
  // directory affects which wrenfd82 starts.
  const std::string program = (bin / "wrenfd82").string();
  char* const args[] = {const_cast<char*>("wrenfd82"), nullptr};
  ::execv(program.c_str(), args);
  // Reached only when execv fails, since on success it does not return.
  std::fprintf(stderr, "wrenfold: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  return 1;
}
