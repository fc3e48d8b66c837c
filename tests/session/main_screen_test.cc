/*
 * Plays scripted keys and idle time to the main screen and to the program's start, then reads back
 * screen cells, attributes, program state and files. A run stops when its script is used up, so a
 * test can look at the screen, add keys and run again on the same session. Time is the host's own
 * clock, moved on by idling, which lets clock displays and delays be checked to fractions of a
 * second. Start-up tests must put their settings, card files and modem in place before the run,
 * since the program reads them as it starts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cards/card_editing.h"
#include "core/settings.h"
#include "platform/files/files.h"
#include "platform/serial_line.h"
#include "screen/primitives.h"
#include "session/main_loop.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"
#include "support/modem_peer.h"
#include "support/session.h"

namespace wren {
namespace {

using test::Session;

using MainScreen = test::MainScreenSession;

// Needs s no longer than width: the subtraction is unsigned, so a longer s would ask for a huge
// string and throw.
std::string padded(const std::string& s, std::size_t width) {
  return s + std::string(width - s.size(), ' ');
}

TEST(MainScreenStack, FiveCardsWithCardFourCurrent) {
  MainScreen s(test::numberedCards(5));
  // Three downs lead from card 1 to 4. PgDn then goes seven on, 4 + 7 = 11, which wraps to 1 among
  // five cards, and PgUp comes back to 4.
  s.script.key(keys::down).key(keys::down).key(keys::down).key(keys::pgDn).key(keys::pgUp);
  s.run();
  EXPECT_EQ(s.program.currentCard, 4);
  EXPECT_EQ(s.row(15, 12, 47), padded("Card 04", 32) + " 4  ");
  // Each card further back stands two rows higher and two columns further right; after the last
  // card the stack goes on with card 1.
  EXPECT_EQ(s.row(13, 14, 49), padded("Card 05", 32) + " 5  ");
  EXPECT_EQ(s.row(11, 16, 51), padded("Card 01", 32) + " 1  ");
  EXPECT_EQ(s.row(9, 18, 53), padded("Card 02", 32) + " 2  ");
  EXPECT_EQ(s.row(7, 20, 55), padded("Card 03", 32) + " 3  ");
  EXPECT_EQ(s.attr(13, 14), attributeOf(10, 1));
  EXPECT_EQ(s.attr(15, 12), attributeOf(14, 1));
  EXPECT_EQ(s.row(1, 35, 45), "CARDS:  5  ");
  EXPECT_EQ(s.row(24, 63, 70), "WREN.WFL");
}

TEST(MainScreenMoves, WrapAroundAndSevenAtATime) {
  struct Case {
    std::vector<Key> keys;
    int cards;
    int expected;
  };
  // Moves count round the file. End and four ups give card 6 of 10; PgDn makes 13, which is card
  // 3, and PgUp makes -1, which is card 9. With seven cards a page is a full circle, and a single
  // card wraps to itself.
  for (const Case& c : {
           Case{{keys::up}, 10, 10},
           Case{{keys::end, keys::down}, 10, 1},
           Case{{keys::end, keys::home}, 10, 1},
           Case{{keys::end}, 10, 10},
           Case{{keys::end, keys::up, keys::up, keys::up, keys::up, keys::pgDn}, 10, 3},
           Case{{keys::end, keys::up, keys::up, keys::up, keys::up, keys::pgUp}, 10, 9},
           Case{{keys::pgDn}, 7, 1},
           Case{{keys::down, keys::down}, 1, 1},
       }) {
    MainScreen s(test::numberedCards(c.cards));
    for (Key k : c.keys) s.script.key(k);
    s.run();
    EXPECT_EQ(s.program.currentCard, c.expected) << c.cards << " cards, " << c.keys.size() << " keys";
    // Card numbers start at 1 and the vector at 0. The loaded record is compared too, so that a
    // right number with a stale card fails.
    EXPECT_EQ(s.program.card, test::numberedCards(c.cards)[static_cast<std::size_t>(c.expected - 1)]);
  }
}

TEST(MainScreenStatus, ClockIndicatorsAndScrollLockWhileIdle) {
  MainScreen s(test::numberedCards(3));
  // Starts at 10:00:59, so that 2.1 idle seconds carry the clock over the minute to 10:01:01.
  s.host.clock.set(Date{1992, 6, 15}, 10 * 3600.0 + 59);
  s.host.keyboard.shift().scrollLock = true;
  s.host.keyboard.shift().capsLock = true;
  s.script.idle(2).key(keys::ins).idle(0.1);
  s.run();
  EXPECT_EQ(s.row(1, 2, 11), "06-15-1992");
  EXPECT_EQ(s.row(1, 71, 78), "10:01:01");
  EXPECT_EQ(s.attr(1, 71), attributeOf(13, 1));
  EXPECT_EQ(s.row(25, 68, 79), "    CAPS INS");  // Num Lock cannot be told here: off
  EXPECT_FALSE(s.host.keyboard.shift().scrollLock);
  EXPECT_FALSE(s.host.video.cursor().visible);
}

TEST(MainScreenStatus, KeysOffBlanksTheFieldsAndStopsTheClock) {
  MainScreen s(test::numberedCards(3));
  // Five idle seconds after Ctrl-K give a clock still running time to write over the blanked
  // field.
  s.script.idle(1).key(keys::ctrl('k')).idle(5);
  s.run();
  EXPECT_FALSE(s.program.keysDisplay);
  EXPECT_EQ(s.row(1, 2, 11), std::string(10, ' '));
  EXPECT_EQ(s.row(1, 71, 79), std::string(9, ' '));
  EXPECT_EQ(s.row(25, 58, 79), std::string(22, ' '));
}

// Idle, the loop looks for keys once for each change of the clock it shows, and with the
// clock off it waits for a key alone (a long idle is one look, or a few).
TEST(MainScreenStatus, IdleLooksForKeysOnlyWhenTheClockChanges) {
  for (const bool clockOn : {true, false}) {
    MainScreen s(test::numberedCards(3));
    // Half a second past the full second: the first run ends at 10:00:30 less 29.4 s, still within
    // second 0, and thirty more idle seconds then cross thirty changes of the clock.
    s.host.clock.set(Date{1992, 6, 15}, 10 * 3600.0 + 0.5);
    if (!clockOn) s.script.key(keys::ctrl('k'));
    s.script.idle(0.1);
    s.run();
    const int before = s.script.fetches;
    s.script.idle(30);
    s.run();
    // Besides these, one look as the loop starts again and one that finds the script ended.
    const int looks = s.script.fetches - before - 2;
    if (clockOn) {
      EXPECT_GE(looks, 29);
      EXPECT_LE(looks, 31);
      EXPECT_EQ(s.row(1, 71, 78), "10:00:30");
    } else {
      EXPECT_LE(looks, 1);
    }
  }
}

TEST(MainScreenStatus, NoteCardNumberInLightRed) {
  std::vector<CardRecord> cards = test::numberedCards(2);
  cards[0].set(CardField::noteFile, "10-00-00.001");
  MainScreen s(cards);
  s.script.idle(0.1);
  s.run();
  EXPECT_EQ(s.row(15, 44, 46), " 1 ");
  EXPECT_EQ(s.attr(15, 45), attributeOf(12, 1));
}

// Every number a card file can hold ends inside the frame of its card, and a shorter number
// drawn later leaves no digit of a longer one behind.
TEST(MainScreenStack, WideCardNumbersStayInsideTheirFrames) {
  std::vector<CardRecord> cards = test::numberedCards(maxCards);
  cards.back().set(CardField::noteFile, "10-00-00.001");  // its number is drawn again in red
  MainScreen s(cards);
  // k counts cards back from the front one. Its number has six cells, for k = 0 columns 44 to 49
  // of row 15, and the frame's edge stands in the next column, 50.
  const auto numberAt = [&](int k) { return s.row(15 - 2 * k, 44 + 2 * k, 49 + 2 * k); };
  const auto framesIntact = [&] {
    for (int k = 0; k <= 6; ++k)
      if (s.row(15 - 2 * k, 50 + 2 * k, 50 + 2 * k) != "\xB3") return false;
    return true;
  };

  // The last card brings the longest number, 32767, to the front, with card 1 behind it by the
  // wrap.
  s.script.key(keys::end).idle(0.1);
  s.run();
  EXPECT_EQ(numberAt(0), " 32767");
  EXPECT_EQ(s.attr(15, 45), attributeOf(12, 1));
  EXPECT_EQ(numberAt(1), " 1    ");
  EXPECT_TRUE(framesIntact());

  s.script.key(keys::up).idle(0.1);
  s.run();
  EXPECT_EQ(numberAt(0), " 32766");
  EXPECT_EQ(numberAt(1), " 32767");
  EXPECT_TRUE(framesIntact());

  // Back at the first card, one-digit numbers fall where five digits stood; the three blanks
  // expected after each show that the old digits are gone.
  s.script.key(keys::home).idle(0.1);
  s.run();
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(numberAt(k), printFormat(k + 1) + "   ") << "card " << k;
  EXPECT_TRUE(framesIntact());
  EXPECT_EQ(s.row(1, 35, 49), "CARDS:  32767  ");
}

TEST(UtilitiesBox, ClosingKeyRunsLaterEntriesOnly) {
  MainScreen s(test::numberedCards(3));
  s.script.key(keys::alt('u')).key(keys::ctrl('k'));
  s.run();
  // A session that never opens the box gives the cells to expect, so anything the box leaves
  // behind shows as a difference.
  MainScreen plain(test::numberedCards(3));
  plain.script.key(keys::ctrl('k'));
  plain.run();
  EXPECT_FALSE(s.program.keysDisplay);  // Ctrl-K stands after the box in the table
  for (int r = 8; r <= 21; ++r) {       // and the cells under the box are back
    EXPECT_EQ(s.row(r, 44, 62), plain.row(r, 44, 62)) << "row " << r;
    for (int c = 44; c <= 62; ++c) ASSERT_EQ(s.attr(r, c), plain.attr(r, c));
  }

  // The entry for Ctrl-R stands before the box in the table, so the key closes the box without
  // running. The Ctrl-K after it is then read by the main screen itself.
  MainScreen early(test::numberedCards(3));
  early.script.key(keys::alt('u')).key(keys::ctrl('r')).key(keys::ctrl('k'));
  early.run();
  EXPECT_FALSE(early.program.keysDisplay);  // Ctrl-R closed the box and ran nothing
}

TEST(HelpToggle, HidesAndShowsThePanel) {
  MainScreen s(test::numberedCards(3));
  s.script.idle(0.1);
  s.run();
  EXPECT_EQ(s.attr(9, 65), attributeOf(11, 1));
  MainScreen t(test::numberedCards(3));
  t.script.key(keys::alt('h'));
  t.run();
  EXPECT_EQ(t.program.helpPanelShown, 0);
  EXPECT_EQ(t.row(9, 65, 76), "A= Add Card ");
  // Foreground equals background here: the panel's letters stay in their cells, as the row above
  // still reads them, but cannot be seen.
  EXPECT_EQ(t.attr(9, 65), attributeOf(1, 1));
}

TEST(Quit, RemovesTheFileListAndClearsTheScreen) {
  // The list may already be gone when the program quits; leaving must work the same then.
  for (bool listPresent : {true, false}) {
    MainScreen s(test::numberedCards(3));
    if (listPresent) writeWholeFile("WRENFILE", "WREN     WFL\r\n");
    s.script.key(keys::alt('x'));
    bool ended = false;
    // The base class's run is named because this test needs its own body: the flag is set only if
    // runMainScreen returns, not if the run is cut off at the end of the script.
    s.Session::run([&] {
      runMainScreen(s.program, Next::rebuildMainScreen);
      ended = true;
    });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(fileExists("WRENFILE"));
    EXPECT_EQ(s.host.video.visiblePage(), 0);
    EXPECT_EQ(s.row(15), std::string(80, ' '));
    EXPECT_EQ(s.attr(15, 1), attributeOf(7, 0));
    EXPECT_FALSE(s.program.cardFile.isOpen());
  }
}

// Whatever stands in for WREN.PRM, nothing is made or changed: a missing file stays missing
// for the next start, and a FIFO, which once held the start up for ever, is no settings file.
TEST(StartUp, MissingSettingsShowTheNoticeForSevenSeconds) {
  enum class Stand { missing, empty, fifo, directory };
  for (Stand stand : {Stand::missing, Stand::empty, Stand::fifo, Stand::directory}) {
    Session s;
    if (stand == Stand::empty) writeWholeFile("WREN.PRM", "");
    if (stand == Stand::fifo) {
      // Asserted, because without the FIFO this round would only repeat the case of the missing
      // file.
      ASSERT_EQ(::mkfifo("WREN.PRM", 0644), 0);
    }
    if (stand == Stand::directory) {
      ASSERT_EQ(::mkdir("WREN.PRM", 0755), 0);
    }
    const double start = s.host.clock.timeOfDay();
    int status = -1;
    s.run([&] { status = runWrenfold(s.program); });
    const int which = static_cast<int>(stand);
    EXPECT_EQ(status, missingSettings) << which;
    EXPECT_NEAR(s.host.clock.timeOfDay() - start, 7.0, 0.01) << which;
    EXPECT_EQ(fileExists("WREN.PRM"), stand != Stand::missing) << which;
    // An empty file must stay empty: its being there does not show that no default settings were
    // written into it.
    if (stand == Stand::empty) {
      EXPECT_EQ(fileLength("WREN.PRM"), 0);
    }
    EXPECT_FALSE(fileExists("WREN.WFL")) << which;
    EXPECT_EQ(s.host.video.visiblePage(), 0) << which;
  }
}

TEST(StartUp, ReadOnlySettingsAreLoaded) {
  Session s;
  writeWholeFile("WREN.PRM", "\"1\",\"P\",\"OTHER.WFL\",\"ATV1\",\"\"\r\n\r\n\r\n");
  // With write permission gone, loading must get by with read access alone; the third field, the
  // default file, shows that the contents were taken in.
  ASSERT_EQ(::chmod("WREN.PRM", 0444), 0);
  s.script.idle(0.1);
  s.run([&] { runWrenfold(s.program); });
  EXPECT_EQ(s.program.settings.defaultFile, "OTHER.WFL");
  EXPECT_EQ(s.program.cardFileName, "OTHER.WFL");
}

TEST(StartUp, MissingModemShowsItsNoticeThenTheMainScreen) {
  Session s;
  test::writeFactorySettings();
  test::writeCardFile("WREN.WFL", test::numberedCards(2));
  test::ScopedEnv noModem("WRENFOLD_COM1", "none");
  std::string noticeLine;
  s.script.idle(0.1);
  // The script holds no key, so this run ends with the notice still up for reading. The later run
  // enters the main screen directly.
  s.run([&] { runWrenfold(s.program); });
  noticeLine = s.row(8, 22, 56);
  EXPECT_EQ(noticeLine, "Your modem did not respond when the");
  s.script.key(keys::enter).idle(0.1);
  s.run([&] { runMainScreen(s.program, Next::rebuildMainScreen); });
  EXPECT_EQ(s.row(15, 12, 18), "Card 01");
}

TEST(StartUp, PortOtherThanOneOrTwoShowsTheNoticeThatNamesCtrlO) {
  // The port is kept as text, so besides numbers out of range an empty string and a letter must
  // lead to the notice as well, with no serial line opened.
  for (const std::string port : {"3", "0", "", "x"}) {
    Session s;
    Settings settings;
    settings.comPort = port;
    saveSettings(settings);
    test::writeCardFile("WREN.WFL", test::numberedCards(2));
    s.script.idle(0.1);
    s.run([&] { runWrenfold(s.program); });
    EXPECT_EQ(s.row(11, 22, 56), "supports Com1 or Com2, and <Ctrl-O>")
        << "comPort '" << port << "'";
    EXPECT_FALSE(s.host.serial.isOpen());
    s.script.key(keys::enter).idle(0.1);
    s.run([&] { runMainScreen(s.program, Next::rebuildMainScreen); });
    EXPECT_EQ(s.row(15, 12, 18), "Card 01");
    EXPECT_EQ(s.row(25), std::string(80, ' '));
  }
}

TEST(StartUp, TheBuiltInModemAnswersTheResetAndNoNoticeShows) {
  Session s;
  Settings settings;
  settings.modemString = "AT&F1E1V1X4";
  saveSettings(settings);
  test::writeCardFile("WREN.WFL", test::numberedCards(2));
  test::ScopedEnv builtIn("WRENFOLD_COM1", nullptr);
  s.script.idle(0.1);
  s.run([&] { runWrenfold(s.program); });
  // Searches the recorded frames, not just the final screen, so a notice that came and went would
  // be found too.
  EXPECT_FALSE(s.frames.saw(8, 22, "Your modem did not respond"));
  EXPECT_EQ(s.row(15, 12, 18), "Card 01");
  EXPECT_EQ(s.host.serial.deviceName(), "built-in modem");
  // Each command comes back as an echo ending in a carriage return, followed by OK between line
  // ends; the reset comes first, then the string from the settings.
  EXPECT_EQ(s.host.serial.readWaiting(), "ATZ\r\r\nOK\r\nAT&F1E1V1X4\r\r\nOK\r\n");
  EXPECT_FALSE(s.host.serial.carrier());
}

TEST(StartUp, ResetsTheModemThenShowsTheMainScreen) {
  Session s;
  Settings settings;
  settings.modemString = "AT&F1";
  saveSettings(settings);
  test::writeCardFile("WREN.WFL", test::numberedCards(2));
  test::ModemPeer modem(1);
  const double start = s.host.clock.timeOfDay();
  s.script.idle(0.1);
  s.run([&] { runWrenfold(s.program); });
  // Four bytes of reset and six of the configured string, each command closed by a carriage
  // return, make the ten bytes read.
  EXPECT_EQ(modem.read(10), "ATZ\rAT&F1\r");
  // 0.01 s before each of the ten bytes and a second after each command.
  EXPECT_NEAR(s.host.clock.timeOfDay() - start, 2.1 + 0.1, 0.06);
  EXPECT_TRUE(s.host.serial.isOpen());
  EXPECT_EQ(s.row(15, 12, 18), "Card 01");
}

TEST(StartUp, OtherDefaultFileOpensAtStart) {
  Session s;
  Settings settings;
  settings.defaultFile = "CLUB.WFL";
  saveSettings(settings);
  // Zed stands before Amy in the file, and the front card checked below is the file's first, not
  // the first by name.
  test::writeCardFile("CLUB.WFL", {test::card("Zed"), test::card("Amy")});
  test::ScopedEnv noModem("WRENFOLD_COM1", "none");
  // Enter is for the modem notice, which comes up because the port is set to none.
  s.script.key(keys::enter).idle(0.1);
  s.run([&] { runWrenfold(s.program); });
  EXPECT_EQ(s.program.cardFileName, "CLUB.WFL");
  EXPECT_EQ(s.row(15, 12, 14), "Zed");
  EXPECT_EQ(s.row(24, 63, 70), "CLUB.WFL");
}

}  // namespace
}  // namespace wren
