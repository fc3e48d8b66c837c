#include "screen/primitives.h"
#include "terminal/error_line.h"

#include <gtest/gtest.h>

#include "support/call_session.h"

namespace wren {
namespace {

TEST(TerminalErrorLine, MessagesOfTheNumbers) {
  // 52 and 7 have no text of their own here and fall back to the number.
  const std::pair<int, const char*> cases[] = {
      {61, "DISK FULL"},      {71, "DISK NOT READY"}, {70, "DISK WRITE PROTECTED"},
      {53, "FILE NOT FOUND"}, {64, "BAD FILE NAME"},  {27, "PRINTER OUT OF PAPER"},
      {25, "DEVICE FAULT"},   {52, "ERROR NUMBER  52 "}, {7, "ERROR NUMBER  7 "},
  };
  for (const auto& [number, message] : cases) {
    SCOPED_TRACE(number);
    test::CallSession s;
    Terminal t(s.program, {});
    s.calls.key(Key::character('k'));
    // A copy: clang does not let a lambda capture a structured binding.
    const int thrown = number;
    runStep(t, [&] { throw PlatformError(thrown, "test"); });
    EXPECT_TRUE(s.frames.saw(24, 12, message));
    EXPECT_EQ(s.row(24, 12, 76), std::string(65, ' '));
    EXPECT_EQ(s.attr(24, 12), attributeOf(15, 4));
    EXPECT_EQ(s.host.video.cursor().row, 24);
    EXPECT_EQ(s.host.video.cursor().col, 77);
  }
}

TEST(TerminalErrorLine, ALineErrorIsPassedOverWithoutAKey) {
  test::CallSession s;
  Terminal t(s.program, {});
  printAt(s.host, 24, 1, std::string(80, 'x'));
  bool after = false;
  runStep(t, [&] { throw PlatformError(err::deviceIoError, "line"); });
  runStep(t, [&] { after = true; });
  EXPECT_TRUE(after);
  // Columns 12 to 74 are blanked: 11 + 63 + 6 makes the 80 columns.
  EXPECT_EQ(s.row(24), std::string(11, 'x') + std::string(63, ' ') + std::string(6, 'x'));
  EXPECT_EQ(s.host.video.cursor().col, 12);
}

}  // namespace
}  // namespace wren
