/*
 * Checks the two copies a session can keep of its text: the log file switched by Alt-L and the
 * printer echo switched by Alt-P. Scripts switch them on and off around remote text and typed
 * keys, then compare the bytes that reached the file or the printer. Failing writes are covered as
 * well: they turn the log off but leave the printer echo on. In both cases a key has to answer the
 * report before the script's next keys reach the call.
 */
#include "platform/printer/printer.h"
#include "terminal/session_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "support/call_session.h"
#include "support/pdf_text.h"

namespace wren {
namespace {

using test::CallSession;

std::vector<std::string> listDirectoryOf(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  return names;
}

// The date and time of the session's clock move on; the stamps are compared by their form.
std::string stampsAsPattern(std::string log) {
  // The minutes are matched as 00 to 09, so a script that idles past 10:09 would leave its stamps
  // unreplaced and fail the comparison.
  log = std::regex_replace(log, std::regex("06-15-1992      TIME: 10:0\\d:\\d\\d"), "<stamp>");
  return log;
}

TEST(TerminalLog, FwLogByteForByte) {
  CallSession s(CallSession::noteWithDuplex('H'));
  appendToFile("FW.LOG", "earlier call\r\n");
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('l'))
      .remote("line one\r\n")
      .remote("\r")
      .remote("\r\n")
      .text("a").key(keys::backspace)
      .idle(0.2)
      .key(keys::alt('l')).key(keys::alt('l')).remote("more").idle(0.2)
      .then([&] { s.modem.hangUp(); }).idle(6).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  const std::string one = " \r\n";
  // Nothing separates a stamp from the text after it, while two lines of a single space come
  // before each opening or closing line. Line ends are not kept as they came: the three remote
  // chunks are logged as line one\r\r\n\r\n. The backspace does not remove the a from the file but
  // adds 0x1d, space, 0x1d after it.
  EXPECT_EQ(stampsAsPattern(readWholeFile("FW.LOG")),
            "earlier call\r\n" + one + one + "LOG OPENED: <stamp>" +
                "line one\r" + "\r\n" + "\r\n" + "a\x1d \x1d" +
                one + one + "LOG CLOSED: <stamp>" + one + one + "LOG OPENED: <stamp>" +
                "more" + one + one + "LOG CLOSED: <stamp>");
  EXPECT_TRUE(s.frames.saw(25, 55, " LOG ON  "));
  EXPECT_TRUE(s.frames.saw(25, 55, " LOG OFF "));
}

TEST(TerminalLog, FullDuplexLogsOnlyTheRemoteEcho) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('l')).text("x").remote("X").idle(0.2)
      .key(keys::alt('x'));
  s.run();
  // The typed and the received letter differ in case so that the log can tell them apart; the
  // opening and closing lines contain neither.
  const std::string log = readWholeFile("FW.LOG");
  EXPECT_NE(log.find("X"), std::string::npos);
  EXPECT_EQ(log.find("x"), std::string::npos);
  // The end of the terminal closes the log.
  EXPECT_NE(log.find("LOG CLOSED: "), std::string::npos);
}

TEST(TerminalLog, AnEndedCallClosesTheLogAndThePrintEchoStaysOn) {
  CallSession s;
  s.modem.reply("ATD", "BUSY");
  s.calls.key(keys::alt('l')).key(keys::alt('p')).key(keys::alt('d')).idle(3);
  s.run();
  EXPECT_NE(readWholeFile("FW.LOG").find("LOG CLOSED: "), std::string::npos);
  // The status message redrew the row: only the switch that is on shows.
  EXPECT_EQ(s.row(25, 15, 25), " PRINT ON  ");
  EXPECT_EQ(s.row(25, 55, 63), std::string(9, '\xB1'));
}

TEST(TerminalLog, AFailedWriteIsReportedOnceAndTurnsTheLogOff) {
  CallSession s;
  // Every write to /dev/full fails for lack of space, so the opening line is the first to meet the
  // error. One space is queued to answer one report: a second report would take a letter of
  // "typed", which must reach the remote whole.
  ASSERT_EQ(::symlink("/dev/full", "FW.LOG"), 0);
  s.modem.reply("ATD", "CONNECT");
  const Key space = Key::character(' ');
  // The opening line fails: the log is off, and nothing later tries it again.
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('l')).key(space).remote("still here")
      .text("typed").idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended) << "a second report waited for a key";
  EXPECT_TRUE(s.frames.saw(24, 12, "DISK FULL"));
  EXPECT_EQ(s.row(24, 12, 76), std::string(65, ' '));
  EXPECT_NE(s.sent().find("typed"), std::string::npos);
}

// Whether some frame showed both texts at once.
bool sawTogether(const test::FrameRecorder& frames, int r1, int c1, const std::string& t1,
                 int r2, int c2, const std::string& t2) {
  // Both texts must stand in the same frame; two calls of saw() could be met by different frames.
  // Columns are inclusive, hence the - 1.
  for (const Page& page : frames.frames)
    if (test::Session::rowOf(page, r1, c1, c1 + static_cast<int>(t1.size()) - 1) == t1 &&
        test::Session::rowOf(page, r2, c2, c2 + static_cast<int>(t2.size()) - 1) == t2)
      return true;
  return false;
}

TEST(TerminalLog, AFullDiskSwitchesTheLogOffAndTheNextAltLOpensItAgain) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  FaultPlan full{.at = 1, .fault = FileFault::diskFull};
  // The fault lasts from emplace to reset, both done from within the script. The space answers the
  // report while the disk is still full, and the disk has room again before the second Alt-L, so
  // the log can reopen.
  std::optional<ScopedFaultPlan> planted;
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('l')).remote("first\r")
      .then([&] { planted.emplace(full); })
      .remote("lost")
      .key(Key::character(' '))
      .then([&] { planted.reset(); })
      .remote("while off")
      .key(keys::alt('l')).remote("second").key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(sawTogether(s.frames, 24, 12, "DISK FULL", 25, 55, " LOG OFF "));
  const std::string one = " \r\n";
  // The closing line found no room either; the next opening line marks where logging
  // started again.
  EXPECT_EQ(stampsAsPattern(readWholeFile("FW.LOG")),
            one + one + "LOG OPENED: <stamp>first\r" + one + one + "LOG OPENED: <stamp>second" +
                one + one + "LOG CLOSED: <stamp>");
}

TEST(PrinterEcho, ReceivedTextAndTypedKeysInEitherDuplex) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('p'))
      .remote("from afar\r\nline\f")
      .text("k").key(keys::backspace)
      .idle(0.2).key(keys::alt('p')).text("not printed").idle(0.2).key(keys::alt('x'));
  s.run();
  // The line feed after the carriage return and the form feed are left out. The k is printed
  // though nothing echoed it from the remote, and its backspace follows as 0x1d, space, 0x1d. The
  // rest is the tail sent when the echo is switched off.
  EXPECT_EQ(s.printed(), "from afar\rline" "k\x1d \x1d" "\n\r\r\n");
  EXPECT_TRUE(s.frames.saw(25, 15, " PRINT OFF "));
}

TEST(PrinterEcho, OnAPdfPrinterTheEchoIsOneJobOfTextPages) {
  if (!test::havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  CallSession s;
  s.host.printer.setTarget("pdf:PRINTS");
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('p'))
      .remote("from afar\r\nline\f")
      .text("k").key(keys::backspace).remote(" M\x81ller\r")
      .idle(0.2).key(keys::alt('p')).text("not printed").idle(0.2).key(keys::alt('x'));
  s.run();
  const std::vector<std::string> files = listDirectoryOf("PRINTS");
  // The name of the printed file is not known beforehand, so the directory is listed; the count
  // must hold before files[0] is used.
  ASSERT_EQ(files.size(), 1u);
  const std::vector<test::PdfPage> pages = test::readPdf("PRINTS/" + files[0]);
  ASSERT_EQ(pages.size(), 1u);
  // The backspace has taken the k off the page, the form feed has not begun a second one, and byte
  // 0x81 is ü in CP437.
  EXPECT_EQ(test::pageText(pages[0]), "from afar line Müller");
  // Where the file went is told on the error line.
  EXPECT_TRUE(s.frames.saw(24, 12, "PRINTS/" + files[0]));
}

TEST(PrinterEcho, ASheetSettingThatCannotBeReadIsNamedOnTheErrorLine) {
  // Set before the session is made and kept until after it is gone, so the setting holds for the
  // whole run.
  test::ScopedEnv sheet("WRENFOLD_LABELS", "5160@0");
  CallSession s;
  s.host.printer.setTarget("pdf:PRINTS");
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('p')).remote("text")
      .key(Key::character(' ')).idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.frames.saw(24, 12, "BAD WRENFOLD_LABELS 5160@0"));
}

TEST(PrinterEcho, AFailingPrinterIsReportedAndTheEchoStaysOn) {
  CallSession s;
  s.host.printer.setTarget("/dev/full");
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('p')).remote("text")
      .key(Key::character(' ')).idle(0.2);
  s.run();
  // The same full device that the log reports as DISK FULL is reported here as a lack of paper.
  // The received text still reaches the screen.
  EXPECT_TRUE(s.frames.saw(24, 12, "PRINTER OUT OF PAPER"));
  EXPECT_EQ(s.row(1, 1, 4), "text");
  EXPECT_EQ(s.row(25, 15, 25), " PRINT ON  ");
}

}  // namespace
}  // namespace wren
