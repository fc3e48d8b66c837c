/*
 * Drives the parameters form through scripted keys and checks the result in three places: the
 * screen, the settings in memory and the text of WREN.PRM. Each test builds a session that has
 * already drawn the main screen, queues its keys, and only then calls run() to play them. The
 * picture taken before the form opens is the reference for showing that closing it restores the
 * screen. Values are stored longer than their field or left empty on purpose, to pin down cutting
 * and blank entries.
 */
#include "utilities/parameters.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings.h"
#include "platform/files/files.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"
#include "support/screen_checks.h"
#include "support/small_disk.h"

namespace wren {
namespace {

using test::expectShown;

Settings storedSettings() {
  Settings s;
  s.comPort = "2";
  s.dialMode = "T";
  s.defaultFile = "CLUB.WFL";
  s.modemString = "AT&F";
  s.dialModifier = "9,";
  for (std::size_t k = 0; k < 6; ++k) s.menuTitles[k] = "Title " + std::to_string(k + 1);
  s.menuPaths[0] = "echo one";
  // Thirty characters, two more than the field holds.
  s.menuPaths[5] = "abcdefghijklmnopqrstuvwxyz1234";
  return s;
}

// The form opened with Ctrl-O over the main screen, the settings above in WREN.PRM.
struct ParametersForm : test::MainScreenSession {
  // Memory and file start out equal, and the first run ends before Ctrl-O is sent, so the picture
  // holds the main screen alone.
  ParametersForm() : MainScreenSession(test::numberedCards(2)) {
    program.settings = storedSettings();
    saveSettings(program.settings);
    script.idle(0.1);
    run();
    before = host.video.visible();
  }
  // Parses the file afresh, so a change that reached only program.settings does not pass.
  Settings saved() const { return parseSettings(readWholeFile("WREN.PRM")); }
  Page before;
};

TEST(Parameters, FormShowsEveryLabelAndValueInItsColours) {
  ParametersForm s;
  s.script.key(keys::ctrl('o')).idle(0.1);
  s.run();
  expectShown(s, 2, 13, "\xC9\xCD", attributeOf(15, 1));
  expectShown(s, 2, 31, "< Parameters >", attributeOf(1, 3));
  expectShown(s, 22, 18, "     \x18/\x19      Return = <ESC> / <ENTER>  ", attributeOf(1, 3));
  // Five single fields and six title/path pairs make 17. Menu n has its title on row 7 + 2n and
  // its path one row below, so menu 6 takes rows 19 and 20.
  const struct {
    int row, col;
    const char* label;
    int fg;
    const char* value;
  } rows[] = {
      {4, 19, "ComPort <1/2>:", 14, "2"},       {5, 22, "Dial <T/P>:", 14, "T"},
      {6, 20, "Default File:", 14, "CLUB.WFL"}, {7, 20, "Modem String:", 14, "AT&F"},
      {8, 17, "Dial Modifier ~:", 14, "9,"},     {9, 25, "Menu #1:", 14, "Title 1"},
      {10, 28, "Path:", 13, "echo one"},         {11, 25, "Menu #2.", 14, "Title 2"},
      {19, 25, "Menu #6.", 14, "Title 6"},
      // Shown whole as stored until the field is edited.
      {20, 28, "Path:", 13, "abcdefghijklmnopqrstuvwxyz12"},
  };
  for (const auto& r : rows) {
    expectShown(s, r.row, r.col, r.label, attributeOf(r.fg, 1));
    expectShown(s, r.row, 34, r.value, attributeOf(11, 1));
  }
  // The cursor waits on the first value.
  EXPECT_EQ(s.host.video.cursor().row, 4);
  EXPECT_EQ(s.host.video.cursor().col, 34);
}

TEST(Parameters, EscSavesAtOnceWithLongValuesCutAndPutsBackTheScreen) {
  ParametersForm s;
  // With the file gone, whatever saved() reads later must have been written by Esc.
  std::filesystem::remove("WREN.PRM");
  s.script.key(keys::ctrl('o')).key(keys::esc).idle(0.1);
  s.run();
  Settings expected = storedSettings();
  expected.menuPaths[5] = "abcdefghijklmnopqrstuvwxyz12";
  EXPECT_EQ(s.saved(), expected);
  EXPECT_EQ(s.program.settings, expected);
  for (int r = 2; r <= 22; ++r) EXPECT_EQ(s.row(r, 13, 63), test::Session::rowOf(s.before, r, 13, 63)) << r;
}

TEST(Parameters, UpAndDownWrapEnterOnTheLastFieldEnds) {
  ParametersForm s;
  // Up from field 1 reaches field 17; Down from there wraps to field 1.
  s.script.key(keys::ctrl('o')).key(keys::up).key(keys::ins).text("Z");
  s.script.key(keys::down).key(keys::del).text("1");
  // Enter through fields 1..17 ends the form.
  for (int i = 0; i < 17; ++i) s.script.key(keys::enter);
  s.script.idle(0.1);
  s.run();
  const Settings saved = s.saved();
  EXPECT_EQ(saved.menuPaths[5], "Zabcdefghijklmnopqrstuvwxyz1");
  EXPECT_EQ(saved.comPort, "1");
  EXPECT_EQ(s.row(4, 13, 63), test::Session::rowOf(s.before, 4, 13, 63));  // the form is gone
}

TEST(Parameters, BlankedFieldSavesEmptyAndQuotesAreRefused) {
  ParametersForm s;
  // A space over the port; a quote typed into the modem string is refused with the tone.
  s.script.key(keys::ctrl('o')).text(" ").key(keys::down).key(keys::down).key(keys::down);
  s.script.text("\"X").key(keys::esc).idle(0.1);
  // Counted before run(), since the queued keys have not been played yet.
  const int tones = s.host.tonesSounded;
  s.run();
  const Settings saved = s.saved();
  EXPECT_EQ(saved.comPort, "");
  EXPECT_EQ(saved.modemString, "XT&F");
  EXPECT_EQ(saved.menuTitles[0], "Title 1");  // nothing after it shifted
  EXPECT_EQ(s.host.tonesSounded, tones + 1);
}

TEST(Parameters, FailedSaveKeepsTheOldFileAndIsReported) {
  ParametersForm s;
  test::SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  // A full path keeps the card file reachable once the working directory moves to the small disk.
  s.program.cardFileName = s.dir.path() + "/WREN.WFL";
  std::filesystem::current_path(disk.path());
  // The old file must be written while there is still room; filling the disk first would leave
  // nothing to compare.
  saveSettings(s.program.settings);
  const std::string old = readWholeFile("WREN.PRM");
  disk.fill();
  s.script.key(keys::ctrl('o')).text("1").key(keys::esc).idle(0.1);
  s.run();
  EXPECT_EQ(s.row(25, 20, 44), "DISK FULL - PRESS ANY KEY");
  EXPECT_EQ(readWholeFile("WREN.PRM"), old);
  EXPECT_EQ(s.row(4, 13, 63), test::Session::rowOf(s.before, 4, 13, 63));
  s.program.cardFile.close();
  // The disk is declared after the session and so destroyed first; the working directory has to be
  // off it by then.
  std::filesystem::current_path(s.dir.path());
}

}  // namespace
}  // namespace wren
