/*
 * Checks how the launcher picks the directory for the cards and how it fills that directory on
 * first use. The choice is tested as a function of four values passed in, so the real environment
 * plays no part. The filling is tested on real directories, with a factory directory to copy from
 * and a target that may be absent, partly filled or blocked. Both functions report trouble as
 * text, and an empty text means success.
 */
#include "launcher/card_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/session.h"

namespace wren::launcher {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// rather than throws.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
// the next call looks for them.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(CardDirectory, ChosenInOrder) {
  test::TempDir dir;
  const fs::path here = dir.path();
  const fs::path cards = here / "cards";
  fs::create_directory(cards);
  write(cards / "WREN.PRM", "x");
  struct Case {
    fs::path current;
    std::string wrenfoldHome, xdg, home;
    fs::path expected;
  };
  // Each row takes away the source that won before it: a current directory with settings, then
  // WRENFOLD_HOME, then the XDG value, then a path under home. A relative XDG value is passed over
  // without a problem, unlike a relative WRENFOLD_HOME below.
  const Case cases[] = {
      {cards, "/elsewhere", "/xdg", "/home/u", cards},  // the current directory holds WREN.PRM
      {here, "/elsewhere", "/xdg", "/home/u", "/elsewhere"},
      {here, "", "/xdg", "/home/u", "/xdg/wrenfold"},
      {here, "", "relative/xdg", "/home/u", "/home/u/.local/share/wrenfold"},
      {here, "", "", "/home/u", "/home/u/.local/share/wrenfold"},
  };
  for (const Case& c : cases) {
    const Choice choice = chooseCardDirectory({c.current, c.wrenfoldHome, c.xdg, c.home});
    EXPECT_EQ(choice.directory, c.expected) << c.current << " " << c.wrenfoldHome << " " << c.xdg;
    EXPECT_EQ(choice.problem, "");
  }
  // With no home either, there is nothing left to build a path from, and that must be reported.
  EXPECT_NE(chooseCardDirectory({here, "", "", ""}).problem, "");
  // A relative WRENFOLD_HOME would name another directory from each place the launcher starts.
  for (const char* relative : {"cards", "./cards", "../x"}) {
    const Choice choice = chooseCardDirectory({here, relative, "/xdg", "/home/u"});
    EXPECT_EQ(choice.directory, fs::path()) << relative;
    EXPECT_NE(choice.problem.find("WRENFOLD_HOME must be an absolute path"), std::string::npos);
  }
  // A directory by the name of WREN.PRM is no settings file.
  fs::create_directory(here / "WREN.PRM");
  EXPECT_EQ(chooseCardDirectory({here, "", "", "/h"}).directory, "/h/.local/share/wrenfold");
}

// dir has to be declared first, because the two paths after it are built from it. The target is
// named but not created, and neither is its parent, so makeCardDirectory has to make both.
struct Factory {
  test::TempDir dir;
  fs::path factory = fs::path(dir.path()) / "share";
  fs::path target = fs::path(dir.path()) / "data" / "wrenfold";
  Factory() {
    fs::create_directory(factory);
    write(factory / "WREN.PRM", "factory settings\r\n");
    write(factory / "WRENAREA.TXT", "factory areas\n");
  }
};

TEST(CardDirectory, FirstUseCopiesTheFactoryFilesIntoAPrivateDirectory) {
  Factory f;
  ASSERT_EQ(makeCardDirectory(f.target, f.factory), "");
  EXPECT_EQ(contents(f.target / "WREN.PRM"), "factory settings\r\n");
  EXPECT_EQ(contents(f.target / "WRENAREA.TXT"), "factory areas\n");
  // Copies, not links: changing them leaves the factory's alone.
  EXPECT_FALSE(fs::is_symlink(f.target / "WREN.PRM"));
  struct stat st;
  ASSERT_EQ(::stat((f.target / "WREN.PRM").c_str(), &st), 0);
  // A hard link would pass the symlink check above but would raise this count to 2.
  EXPECT_EQ(st.st_nlink, 1u);
  ASSERT_EQ(::stat(f.target.c_str(), &st), 0);
  // The mask keeps the permission bits only; st_mode also holds the file type.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(f.target / "WREN.PRM.new"));
}

// Each file is judged by itself: the areas already there are kept, while the missing settings are
// still copied in beside them.
TEST(CardDirectory, WhatIsThereStays) {
  Factory f;
  fs::create_directories(f.target);
  write(f.target / "WRENAREA.TXT", "my own areas\n");
  ASSERT_EQ(makeCardDirectory(f.target, f.factory), "");
  EXPECT_EQ(contents(f.target / "WRENAREA.TXT"), "my own areas\n");
  EXPECT_EQ(contents(f.target / "WREN.PRM"), "factory settings\r\n");

  // A FIFO by the name of WREN.PRM is someone's: it is neither replaced nor read.
  Factory g;
  fs::create_directories(g.target);
  // Opening a FIFO for reading normally blocks until someone writes to it, so code that tried to
  // read this one could hang the test.
  ASSERT_EQ(::mkfifo((g.target / "WREN.PRM").c_str(), 0600), 0);
  EXPECT_NE(makeCardDirectory(g.target, g.factory), "");
  EXPECT_TRUE(fs::is_fifo(g.target / "WREN.PRM"));
}

// The problem has to name the absent file, and the target must not afterwards pass for a directory
// with settings.
TEST(CardDirectory, AMissingFactoryFileIsSaidAndNoSettingsAppear) {
  Factory f;
  fs::remove(f.factory / "WREN.PRM");
  EXPECT_NE(makeCardDirectory(f.target, f.factory).find("WREN.PRM"), std::string::npos);
  EXPECT_FALSE(holdsSettings(f.target));
}

}  // namespace
}  // namespace wren::launcher
