#include "utilities/wilbox.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/files/files.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"
#include "support/screen_checks.h"

namespace wren {
namespace {

using test::expectShown;

// Sets an environment variable for the length of a test.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Four cards on the main screen, card 3 current, the help panel hidden, two Wilbox entries.
struct WithWilbox : test::MainScreenSession {
  WithWilbox() : MainScreenSession(test::numberedCards(4)) {
    program.settings.menuTitles[0] = "Make a card file";
    program.settings.menuPaths[0] = "touch NEWLIST.WFL";
    program.settings.menuTitles[1] = "Nothing there";
    program.settings.menuTitles[2] = "Missing program";
    program.settings.menuPaths[2] = "no-such-program-of-wrenfold 2>/dev/null";
    program.settings.menuTitles[3] = "Killed";
    program.settings.menuPaths[3] = "kill -KILL $$";
    script.key(keys::down).key(keys::down).key(keys::alt('h')).idle(0.1);
    run();
    before = host.video.visible();
    // Every run builds the main screen anew, on the card it stood on, with the help panel
    // shown: a test's script starts from the same place again.
    script.key(keys::alt('h')).idle(0.1);
  }
  // Rows 2 to 24 as they were before the command (row 1 and 25 carry the clock and locks).
  void expectScreenAsBefore() const {
    for (int r = 2; r <= 24; ++r) EXPECT_EQ(row(r), rowOf(before, r)) << "row " << r;
  }
  Page before;
};

TEST(Wilbox, MenuShowsTheEntriesAndIgnoresOtherKeys) {
  WithWilbox s;
  s.script.key(keys::ctrl('l')).text("x7").key(keys::down).idle(0.1);
  s.run();
  expectShown(s, 7, 26, "\xC9\xCD", attributeOf(15, 1));
  expectShown(s, 7, 35, "< Wilbox >", attributeOf(13, 1));
  expectShown(s, 9, 29, "1.", attributeOf(13, 1));
  expectShown(s, 9, 32, "Make a card file", attributeOf(11, 1));
  expectShown(s, 11, 32, "Nothing there", attributeOf(11, 1));
  expectShown(s, 19, 29, "6.", attributeOf(13, 1));
  expectShown(s, 21, 28, " ", attributeOf(15, 7));
  expectShown(s, 21, 29, "Select #", attributeOf(1, 7));
  expectShown(s, 21, 37, "   ", attributeOf(15, 7));
  expectShown(s, 21, 40, "ESC = Return", attributeOf(1, 7));
  expectShown(s, 21, 52, " ", attributeOf(15, 7));
  expectShown(s, 21, 53, "\xCD\xBC", attributeOf(15, 1));
}

TEST(Wilbox, EscOrAnEmptyEntryRunsNothing) {
  for (Key key : {keys::esc, Key::character('2')}) {
    WithWilbox s;
    s.script.key(keys::ctrl('l')).key(key).idle(0.1);
    s.run();
    s.expectScreenAsBefore();
  }
}

TEST(Wilbox, CommandsComeBackToTheSameCardWithTheScreenWhole) {
  struct Case {
    const char* how;
    const char* keys;
  } cases[] = {{"creates a card file", "1"},
               {"missing program", "3"},
               {"killed", "4"},
               {"from the menu bar", "/l1"}};
  for (const Case& c : cases) {
    WithWilbox s;
    if (c.keys[0] != '/') s.script.key(keys::ctrl('l'));
    s.script.text(c.keys).idle(0.1);
    s.run();
    EXPECT_EQ(s.program.currentCard, 3) << c.how;
    EXPECT_EQ(s.front(), "Card 03") << c.how;
    EXPECT_EQ(s.program.helpPanelShown, 0) << c.how;
    EXPECT_EQ(s.attr(9, 65), attributeOf(1, 1)) << c.how;
    EXPECT_EQ(s.host.video.visiblePage(), 2) << c.how;
    s.expectScreenAsBefore();
  }
}

TEST(Wilbox, CardFileMadeByTheCommandIsListed) {
  WithWilbox s;
  s.script.key(keys::ctrl('l')).text("1").idle(0.1);
  s.run();
  EXPECT_NE(readWholeFile("WRENFILE").find("NEWLIST  WFL"), std::string::npos);
}

// The shell of Alt-E, here a script standing for the user's shell: it changes directory and
// leaves a mark of where it ran.
TEST(ExitShell, ComesBackToTheSameCardDirectoryAndHelpPanel) {
  WithWilbox s;
  const std::string shell = s.dir.path() + "/fake-shell";
  {
    std::ofstream out(shell);
    out << "#!/bin/sh\ncd / && pwd > '" << s.dir.path() << "/where'\n";
  }
  ::chmod(shell.c_str(), 0755);
  EnvVar var("SHELL", shell);
  s.script.key(keys::alt('e')).idle(0.1);
  s.run();
  EXPECT_TRUE(s.frames.saw(1, 1, "Type EXIT To Return To Wrenfold"));
  EXPECT_EQ(readWholeFile("where"), "/\n");
  EXPECT_EQ(std::filesystem::current_path().string(), s.dir.path());
  EXPECT_EQ(s.front(), "Card 03");
  EXPECT_EQ(s.attr(9, 65), attributeOf(1, 1));  // the help panel stays hidden
  s.expectScreenAsBefore();
}

TEST(ExitShell, CardFileChangedMeanwhileIsReadAgain) {
  WithWilbox s;
  // The command replaces the card file with a shorter one: the card shown must come from it.
  test::writeCardFile("SHORT.WFL", test::namedCards({"Only One"}));
  s.program.settings.menuPaths[4] = "mv SHORT.WFL WREN.WFL";
  s.script.key(keys::ctrl('l')).text("5").idle(0.1);
  s.run();
  EXPECT_EQ(s.program.cardCount, 1);
  EXPECT_EQ(s.front(), "Only One");
}

}  // namespace
}  // namespace wren
