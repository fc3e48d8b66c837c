/*
 * Checks that a captured screen can be shown over a changed one and taken away again, and that
 * terminal text is filtered in place while form feeds clear the screen. Each test fills a scripted
 * session with lettered rows, so the letter in a cell tells which picture is seen. Frames recorded
 * during the display show what appeared, and the visible page afterwards shows what was put back.
 */
#include "screen/primitives.h"
#include "screen/snapshot.h"

#include <gtest/gtest.h>

#include "support/session.h"

namespace wren {
namespace {

// A screen with a different letter in each row, so that any misplaced row shows.
void fillRows(test::Session& s, char first) {
  for (int r = 1; r <= 25; ++r)
    printAt(s.host, r, 1, std::string(80, static_cast<char>(first + r - 1)), 14, 2);
}

TEST(Snapshot, ShowsTheCaptureWithItsStatusRowUntilEscAndPutsTheScreenBack) {
  test::Session s;
  fillRows(s, 'a');
  captureScreen(s.host, s.program.capture);
  fillRows(s, 'A');
  const Page before = s.host.video.visible();
  Page shown{};
  // Extended keys, F1 among them, are read whole and do not end the display.
  s.script.key(keys::function(1)).key(keys::alt('x')).key(Key::character('q'))
      .key(keys::esc);
  // A second Esc that must stay unread: without it the script would be empty either way, and the
  // last check could not tell where the display stopped.
  s.script.key(keys::esc);
  s.run([&] {
    s.host.flush();
    showCapturedScreen(s.host, s.program.capture);
  });
  ASSERT_FALSE(s.frames.frames.empty());
  shown = s.frames.frames.back();
  // The last frame may already show the screen put back, so the last one starting with 'a' is
  // taken: the covered screen has 'A' there.
  for (const Page& p : s.frames.frames)
    if (p[0].ch == 'a') shown = p;
  auto cell = [&](int r, int c) { return shown[static_cast<std::size_t>((r - 1) * 80 + c - 1)]; };
  EXPECT_EQ(cell(1, 1).ch, 'a');
  EXPECT_EQ(cell(24, 80).ch, 'x');
  // The status row, cell by cell.
  struct Run {
    int from, to;
    std::string text;  // one character repeated when it is a single one
    std::uint8_t attr;
  };
  const std::uint8_t shade = attributeOf(9, 4), plain = attributeOf(15, 1),
                     blink = attributeOf(31, 1);
  // The runs meet without gap or overlap, 6+15+13+11+21+1+6+1+6 = 80 columns, so a stray cell
  // anywhere in the row fails.
  const Run runs[] = {
      {1, 6, "\xB1", shade},         {7, 21, "<Esc> to Return", plain}, {22, 34, "\xB1", shade},
      {35, 45, "< Farwire >", plain}, {46, 66, "\xB1", shade},          {67, 67, "S", plain},
      {68, 73, "NAPSHO", blink},      {74, 74, "T", plain},             {75, 80, "\xB1", shade},
  };
  for (const Run& run : runs) {
    for (int c = run.from; c <= run.to; ++c) {
      SCOPED_TRACE(c);
      const char want = run.text.size() == 1 ? run.text[0] : run.text[static_cast<std::size_t>(c - run.from)];
      EXPECT_EQ(cell(25, c).ch, static_cast<std::uint8_t>(want));
      EXPECT_EQ(cell(25, c).attr, run.attr);
    }
  }
  EXPECT_EQ(s.host.video.visible(), before);
  EXPECT_FALSE(s.script.empty()) << "only the first Esc was read";
}

TEST(Snapshot, NothingBeforeTheFirstCaptureAndTheCaptureCanBeShownAgain) {
  test::Session s;
  fillRows(s, 'A');
  const Page before = s.host.video.visible();
  showCapturedScreen(s.host, s.program.capture);  // reads no key: the script is empty
  EXPECT_EQ(s.host.video.visible(), before);

  captureScreen(s.host, s.program.capture);
  fillRows(s, 'a');
  for (int time = 0; time < 2; ++time) {
    bool sawCapture = false;
    s.script.key(keys::esc);
    // Otherwise frames of the first showing would satisfy the check on the second.
    s.frames.frames.clear();
    showCapturedScreen(s.host, s.program.capture);
    for (const Page& p : s.frames.frames) sawCapture |= p[0].ch == 'A';
    EXPECT_TRUE(sawCapture);
    EXPECT_EQ(s.row(1, 1, 1), "a");
  }
}

TEST(TerminalTextFilter, BackspacesLineFeedsAndFormFeeds) {
  struct Case {
    std::string in, out;
    int clears;
  };
  // Backspace turns into 0x1D; line feeds and form feeds are dropped. The split literal keeps B
  // out of the hex escape, and the length 6 keeps the text after the leading NUL.
  const Case cases[] = {
      {"A\bB\n\r", "A\x1d" "B\r", 0},
      {"one\fform\ffeeds", "oneformfeeds", 2},
      {"\r\n\r\n", "\r\r", 0},
      {std::string("\0\x1b[H\x7f\xff", 6), std::string("\0\x1b[H\x7f\xff", 6), 0},
  };
  for (const Case& c : cases) {
    test::Session s;
    fillRows(s, 'A');
    setColour(s.host, 15, 4);
    s.host.video.locate(10, 10);
    std::string text = c.in;
    filterTerminalText(s.host, text);
    EXPECT_EQ(text, c.out);
    if (c.clears == 0) {
      EXPECT_EQ(s.row(1, 1, 1), "A");
      EXPECT_EQ(s.host.video.cursor().row, 10);
    } else {
      // Rows 1 to 24 cleared in the current colour; the status row kept.
      EXPECT_EQ(s.row(24), std::string(80, ' '));
      EXPECT_EQ(s.attr(1, 1), attributeOf(15, 4));
      EXPECT_EQ(s.row(25, 1, 1), "Y");
      EXPECT_EQ(s.host.video.cursor().row, 1);
      EXPECT_TRUE(s.host.video.cursor().visible);
    }
  }
}

}  // namespace
}  // namespace wren
