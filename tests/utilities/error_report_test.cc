/*
 * Checks what reportError shows for an error number and which Next it returns. Most tests call it
 * twice or stop it midway: a script that only idles halts the run at the key wait, so the message
 * can be read from the screen, and a second call with a key shows how it leaves.
 */
#include "utilities/error_report.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "screen/primitives.h"
#include "support/session.h"

namespace wren {
namespace {

TEST(ReportError, MessagesOnRowTwentyFiveThenTheCommandLoop) {
  struct Case {
    int number;
    std::string message;
  };
  // A number without a message of its own is printed with a blank on either side, hence the two
  // blanks before 52 and the one after it.
  for (const Case& c : {Case{61, "DISK FULL"}, Case{71, "DISK NOT READY"},
                        Case{70, "DISK WRITE PROTECTED"}, Case{53, "FILE NOT FOUND"},
                        Case{27, "PRINTER OUT OF PAPER"}, Case{25, "DEVICE FAULT"},
                        Case{7, "OUT OF MEMORY"}, Case{14, "OUT OF STRING SPACE"},
                        Case{52, "ERROR NUMBER  52 "}, Case{64, "ERROR NUMBER  64 "},
                        Case{5, "ERROR NUMBER  5 "}}) {
    test::Session s;
    s.host.video.setPages(2, 2);
    // Leaves a question on row 23, as a command cut short would, for the report to clear.
    printAt(s.host, 23, 52, "Delete record <Y/N>?", 12, 1);
    Next next = Next::quit;
    s.script.idle(0.5);
    s.run([&] { next = reportError(s.program, c.number); });
    const std::string shown = c.message + " - PRESS ANY KEY";
    EXPECT_EQ(s.row(25, 20, 19 + static_cast<int>(shown.size())), shown) << c.number;
    EXPECT_EQ(s.attr(25, 20), attributeOf(10, 1));
    EXPECT_EQ(s.row(23, 52, 73), std::string(22, ' '));
    s.script.key(keys::enter);
    s.run([&] { next = reportError(s.program, c.number); });
    EXPECT_EQ(next, Next::commandLoop);
    EXPECT_EQ(s.row(25, 1, 65), std::string(65, ' '));
  }
}

TEST(ReportError, DeviceFailuresRebuildTheMainScreen) {
  struct Case {
    int number;
    std::string firstLine;  // of the notice, empty for none
  };
  for (const Case& c : {Case{24, "Wrenfold was not successful opening"},
                        Case{68, "Your modem did not respond when the"}, Case{57, ""}}) {
    test::Session s;
    s.host.video.setPages(2, 2);
    Next next = Next::quit;
    s.script.idle(0.1);
    s.run([&] { next = reportError(s.program, c.number); });
    if (c.firstLine.empty()) {
      EXPECT_EQ(next, Next::rebuildMainScreen);  // at once, without a message or a key
      EXPECT_EQ(s.row(25, 20, 40), std::string(21, ' '));
      continue;
    }
    // Both first lines are 35 characters long and so fill columns 22 to 56 exactly.
    EXPECT_EQ(s.row(8, 22, 56), c.firstLine);
    s.script.key(keys::esc);
    s.run([&] { next = reportError(s.program, c.number); });
    EXPECT_EQ(next, Next::rebuildMainScreen);
    EXPECT_TRUE(s.script.empty());
  }
}

TEST(ReportError, FailureWhileComposingOffViewIsStillSeen) {
  test::Session s;
  s.host.video.setPages(2, 0);  // the main screen is being built on page 2
  s.script.idle(0.1);
  s.run([&] { reportError(s.program, err::fileNotFound); });
  // The report has to bring page 2 into view, or the user would be asked for a key by a message
  // that cannot be seen.
  EXPECT_EQ(s.host.video.visiblePage(), 2);
  EXPECT_EQ(s.row(25, 20, 33), "FILE NOT FOUND");
}

}  // namespace
}  // namespace wren
