#include "terminal/transfer_progress.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/vt_screen.h"

namespace wren {
namespace {

// Every escape in the screen is one of the two the screen is drawn with.
bool onlyOwnEscapes(const std::string& screen) {
  for (std::size_t at = screen.find('\x1b'); at != std::string::npos;
       at = screen.find('\x1b', at + 1))
    if (screen.compare(at, 3, "\x1b[H") != 0 && screen.compare(at, 3, "\x1b[K") != 0)
      return false;
  return screen.find('\x07') == std::string::npos;
}

TEST(TransferProgress, ARemoteNameShowsAsGlyphsAndNeverActs) {
  const std::string hostile[] = {
      "\x1b]0;PWNED\x07.TXT",           // retitles the terminal
      "\x1b]52;c;ZWNobyBoaQ==\x07",     // writes the clipboard
      "\x1b[2J\x1b[?1049hX.TXT",        // clears, switches to the alternate screen
      "\x9b" "31mRED.TXT",              // the one-byte CSI of eight-bit terminals
  };
  for (const std::string& name : hostile) {
    TransferProgress p("DSZ: ZMODEM receive");
    p.take("rz waiting to receive.\rReceiving: " + name + "\n", 1.0);
    const std::string screen = p.screen(2.0);
    EXPECT_TRUE(onlyOwnEscapes(screen)) << screen;
    EXPECT_NE(screen.find(glyphText(name)), std::string::npos);
    EXPECT_EQ(p.fileName(), name);
  }
  // The glyphs themselves: ESC is the left arrow of the PC, BEL its bullet.
  EXPECT_EQ(glyphText("\x1b\x07"), "\u2190\u2022");
}

// Run from the terminal, the program finds the terminal's screen on the user's: rows 1 to 24
// cleared in light cyan on blue, the status line on row 25. It draws in that colour on rows 1
// to 24 alone, however much it has to say, and gives the rows back at the end.
TEST(TransferProgress, TheScreenTakesRows1To24InTheColourItFinds) {
  test::VtScreen vt(25, 80);
  vt.feed("\x1b[25;1HON-LINE\x1b[25;35H< Farwire >\x1b[1;1Hold text\x1b[96;44m");
  TransferProgress p("DSZ: ZMODEM receive");
  p.take("Receiving: NEWS.TXT\n", 1.0);
  vt.feed(progressScreenStart());
  vt.feed(p.screen(2.0));
  for (int i = 0; i < 40; ++i) vt.feed("a message\r\n");
  vt.feed(progressScreenEnd());
  EXPECT_TRUE(vt.problems.empty()) << vt.problems.front();
  EXPECT_EQ(vt.rowText(25).substr(0, 7), "ON-LINE");
  EXPECT_EQ(vt.rowText(25).substr(34, 11), "< Farwire >");
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(vt.at(row, 80).bg, test::VtColour::ansi(4)) << "row " << row;
    EXPECT_EQ(vt.rowText(row).find("old text"), std::string::npos) << "row " << row;
  }
  EXPECT_EQ(vt.at(23, 1).fg, test::VtColour::ansi(14));
  EXPECT_EQ(vt.rowText(23), "a message");
}

TEST(TransferProgress, CountsRateAndTimeLeft) {
  TransferProgress p("DSZ: ZMODEM receive");
  EXPECT_NE(p.screen(0).find("(waiting for the other side)"), std::string::npos);
  p.take("Receiving: DATA.BIN\n", 10.0);
  // lrzsz's own count and total, its line ended by a carriage return as it redraws it.
  p.take("\rBytes received:    1000/   4000   BPS:100      ETA 00:30  \r", 11.0);
  const std::string screen = p.screen(12.0);
  EXPECT_NE(screen.find("  Bytes       1000 of 4000\x1b[K"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  Rate        500 bytes a second\x1b[K"), std::string::npos);
  EXPECT_NE(screen.find("  Time left   0:06\x1b[K"), std::string::npos);

  // A file of the next batch starts its own count; without one from lrzsz, the line's count
  // since the file began stands, and without a total there is no time left to tell.
  p.carried(50000);
  p.take("Receiving: NEXT.BIN\n", 20.0);
  p.carried(58000);
  const std::string next = p.screen(24.0);
  EXPECT_NE(next.find("  Bytes       8000\x1b[K"), std::string::npos) << next;
  EXPECT_NE(next.find("  Rate        2000 bytes a second"), std::string::npos);
  EXPECT_NE(next.find("  Time left   --:--"), std::string::npos);
}

TEST(TransferProgress, ASentFileIsMeasuredAgainstItsSize) {
  TransferProgress p("QMXFER: 1K XMODEM send");
  p.expect("NEWS.TXT", 10240);
  p.take("Sending NEWS.TXT, 80 blocks: Give your local XMODEM receive command now.\r\n", 0.0);
  p.take("Xmodem sectors/kbytes sent:   8/ 1k\r", 1.0);
  p.carried(2048);
  const std::string screen = p.screen(2.0);
  EXPECT_NE(screen.find("  File        NEWS.TXT\x1b[K"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  Bytes       2048 of 10240"), std::string::npos);
  EXPECT_NE(screen.find("  Time left   0:08"), std::string::npos);
}

TEST(TransferProgress, LrzszsOwnMessagesAreKeptAsGlyphsAndItsProgressIsNot) {
  TransferProgress p("DSZ: ZMODEM receive");
  p.take("Receiving: A\nBytes received: 1/ 2 BPS:1\rBlocks received: 3\n", 0);
  p.take("rz: file exists, skipped: \x1b]0;x\x07\nTransfer complete\n", 0);
  for (int i = 0; i < 20; ++i) p.take("retry " + std::to_string(i) + "\n", 0);
  const std::string said = p.messages();
  EXPECT_EQ(said.find("Bytes received"), std::string::npos);
  EXPECT_EQ(said.find("Blocks received"), std::string::npos);
  EXPECT_EQ(said.find('\x1b'), std::string::npos);
  // Only the last few are kept: the ones that tell how it ended.
  EXPECT_EQ(said.find("retry 11\r\n"), std::string::npos);
  EXPECT_NE(said.find("retry 12\r\nretry 13\r\n"), std::string::npos);
  EXPECT_NE(said.rfind("retry 19\r\n"), std::string::npos);
}

}  // namespace
}  // namespace wren
