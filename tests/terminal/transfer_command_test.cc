/*
 * Checks shellWord from both sides: its result goes through a real shell, which must hand back one
 * unchanged word, and its exact spelling is compared for names that need no quotes and for two
 * that do.
 */
#include "terminal/transfer_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace wren {
namespace {

// What /bin/sh makes of a command line: the words it passes to printf, one a line.
std::string wordsOf(const std::string& arguments) {
  // printf repeats its format for each argument, so a name the shell split in two would come back
  // as two bracketed lines.
  const std::string command = "printf '[%s]\\n' " + arguments;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ::pclose(pipe);
  return out;
}

TEST(ShellWord, EveryNameReachesTheProgramAsOneWordUnchanged) {
  const char* names[] = {"NEWS.TXT",  "dir/sub-1_a.b", "x; rm -rf ~", "it's",   "a\"b",
                         "$HOME",     "`id`",          "$(id)",       "a b  c", "*",
                         "~",         "a\\b",          "new\nline",   "tab\there", "'",
                         "&|<>(){}!", "#not a comment", "-rf"};
  for (const char* name : names)
    EXPECT_EQ(wordsOf(shellWord(name)), "[" + std::string(name) + "]\n") << name;
}

TEST(ShellWord, PlainNamesStayExactlyAsTyped) {
  for (const char* name : {"NEWS.TXT", "a/b/c.d", "x-y_z.1", "", "-rf", "..", "/tmp/F"})
    EXPECT_EQ(shellWord(name), name);
  EXPECT_EQ(shellWord("a b"), "'a b'");
  // No apostrophe can stand inside single quotes, so the quote closes, an escaped apostrophe
  // follows, and a new quote opens.
  EXPECT_EQ(shellWord("it's"), "'it'\\''s'");
}

}  // namespace
}  // namespace wren
