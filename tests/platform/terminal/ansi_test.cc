/*
 * Runs terminal byte streams through the ANSI parser and checks the resulting cells, colours,
 * cursor, replies and printer switches. The parser keeps an unfinished sequence from one feed to
 * the next, the screen applies the effects to video memory, and an AnsiOutput carries back replies
 * and plain text. Area ties these together, and the table tests build a new one for each case so
 * that no colour, tab stop or open sequence carries over. Some tests step round Area::feed to see
 * where the parser stops, to type locally or to move the cursor behind the screen's back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/ansi_parser.h"

namespace wren {
namespace {

// A fresh terminal area: the status row holds a marker that the remote must never reach.
struct Area {
  Area() : screen(video) {
    // The remote gets rows 1 to 24, which keeps row 25 out of its scrolling and cursor moves.
    video.setTextView(1, 24);
    for (int c = 1; c <= screenCols; ++c) video.at(0, 25, c) = Cell{'#', 0x1F};
    video.locate(1, 1);
  }
  AnsiOutput feed(const std::string& bytes) {
    AnsiOutput out;
    out.collectText = true;
    // The parser may stop before the end, as it does at a printer switch, and returns how many
    // bytes it took. The loop hands it the remainder with the same output, so replies and text
    // from all the pieces add up.
    std::string_view rest = bytes;
    while (!rest.empty()) rest.remove_prefix(parser.feed(rest, screen, out));
    return out;
  }
  std::string row(int r, int from = 1, int to = 80) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(video.at(0, r, c).ch);
    return s;
  }
  std::uint8_t attr(int r, int c) const { return video.at(0, r, c).attr; }
  bool statusRowUntouched() const {
    for (int c = 1; c <= screenCols; ++c)
      if (video.at(0, 25, c) != Cell{'#', 0x1F}) return false;
    return true;
  }
  // Must stay ahead of the screen, which is constructed from it: members are initialized in the
  // order of declaration.
  VideoMemory video;
  AnsiScreen screen;
  AnsiParser parser;
};

// The text must have at most 80 characters, or the unsigned subtraction wraps round to a huge
// count.
std::string pad(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// A stream, and what row `row` from column 1 then holds, and where the cursor stands.
struct CellsCase {
  const char* what;
  std::string stream;
  int row;
  // Given without trailing blanks; pad fills it to 80, so the remainder of the row has to be
  // blank.
  std::string text;
  int cursorRow, cursorCol;
};

TEST(AnsiCells, SequencesAndTheCellsTheyLeave) {
  // Exactly one row of glyphs. The cursor then stands at column 80 with the wrap still pending,
  // which is why a CR LF after it leads to row 2 and not row 3.
  const std::string full(80, 'x');
  // The case for relative moves, traced: from 5;5 up 2 is row 3, left 10 stops at column 1, right
  // 3 is column 4, q goes there and leaves column 5, and down 99 stops at row 24. In the REP case
  // one dash and four repeats make five, then the bar fills column 6. Some literals are split
  // because the next letter is a hex digit and would join the escape.
  const std::vector<CellsCase> cases = {
      {"cursor position, 1-based, clamped to the area", "\x1b[3;5Hab\x1b[99;99H", 3, "    ab", 24, 80},
      {"HVP is CUP", "\x1b[2;3fz", 2, "  z", 2, 4},
      {"relative moves stop at the edges", "\x1b[5;5H\x1b[2A\x1b[10D\x1b[3Cq\x1b[99B", 3, "   q", 24, 5},
      {"CNL and CPL go to column 1", "\x1b[5;9H\x1b[2Ea\x1b[Fb", 6, "b", 6, 2},
      {"CHA, HPA and VPA", "\x1b[4Gc\x1b[10`d\x1b[7de", 1, "   c     d", 7, 12},
      {"ED 2 clears and homes", "junk\x1b[5;5Hmore\x1b[2Jh", 1, "h", 1, 2},
      {"FF clears and homes too", "junk\r\n\fnew", 1, "new", 1, 4},
      {"ED 0 from the cursor on", "abcdef\x1b[1;3H\x1b[J", 1, "ab", 1, 3},
      {"ED 1 up to the cursor, inclusive", "abcdef\x1b[1;3H\x1b[1J", 1, "   def", 1, 3},
      {"EL 0, 1 and 2", "abcdef\x1b[1;4H\x1b[K\r\nuvwxyz\x1b[2;3H\x1b[1K", 2, "   xyz", 2, 3},
      {"ICH pushes the row right", "abcdef\x1b[1;2H\x1b[2@", 1, "a  bcdef", 1, 2},
      {"DCH pulls it left", "abcdef\x1b[1;2H\x1b[2P", 1, "adef", 1, 2},
      {"ECH blanks in place", "abcdef\x1b[1;2H\x1b[3X", 1, "a   ef", 1, 2},
      {"IL opens a row at the cursor and goes to column 1", "one\r\ntwo\x1b[1;3H\x1b[L", 2, "one", 1, 1},
      {"DL closes one", "one\r\ntwo\r\nthree\x1b[1;2H\x1b[2M", 1, "three", 1, 1},
      {"SU scrolls the area up", "one\r\ntwo\x1b[S", 1, "two", 2, 4},
      {"SD scrolls it down", "one\x1b[2T", 3, "one", 1, 4},
      {"REP repeats the last glyph", "-\x1b[4b|", 1, "-----|", 1, 7},
      {"REP before any glyph does nothing", "\x1b[4bx", 1, "x", 1, 2},
      {"HT to the next stop; CHT and CBT", "\tA\x1b[2IB\x1b[2ZC", 1, "        A       C       B", 1, 18},
      {"a stop set and all cleared", "\x1b[1;5H\x1bH\rx\t\x1b[3g\ty", 1, "x" + std::string(78, ' ') + "y", 1, 80},
      {"IND, RI and NEL", "a\x1b" "Db\x1bMc\x1b" "Ed", 2, "db", 2, 2},
      {"RI on row 1 scrolls down", "top\x1bM", 2, "top", 1, 4},
      {"LF is a real line feed, keeping the column", "ab\ncd", 2, "  cd", 2, 5},
      {"LF on row 24 scrolls rows 1 to 24", "\x1b[24;1Hlast\n", 23, "last", 24, 5},
      {"BS moves back without erasing", "abc\b\bX", 1, "aXc", 1, 3},
      {"save and restore, both forms", "\x1b[3;4H\x1b[s\x1b[H\x1b[uA\x1b" "7\x1b[9;9H\x1b" "8B", 3, "   AB", 3, 6},
      {"restore without a save homes", "\x1b[5;5H\x1b[uz", 1, "z", 1, 2},
      {"RIS clears everything", "text\x1b[1;31m\x1b" "cok", 1, "ok", 1, 3},
      {"column 80 leaves the wrap pending: CR LF takes one row", full + "\r\nnext", 2, "next", 2, 5},
      {"the next glyph wraps", full + "y", 2, "y", 2, 2},
      {"a relative move makes the pending wrap first", full + "\x1b[2Cz", 2, "  z", 2, 4},
      {"an absolute move cancels it", full + "\x1b[1;1Hq", 1, "q" + full.substr(1), 1, 2},
      {"no wrap with ?7l: the last column is overwritten", "\x1b[?7l" + full + "END", 1,
       full.substr(0, 79) + "D", 1, 80},
      {"control bytes other than the six are glyphs; SUB ends a sequence",
       std::string("\x01\x0b\x0e\x1b\x1a\x7f\xb3\xc4", 8), 1, "\x01\x0b\x0e\x7f\xb3\xc4", 1, 7},
      {"unknown CSI is swallowed to its final byte", "a\x1b[?1049;2$pb\x1b[>0cc", 1, "abc", 1, 4},
      {"OSC to BEL, DCS to ST, APC and PM too", "a\x1b]0;title\ab\x1bPq#0;2\x1b\\c\x1b_x\x1b\\\x1b^y\x1b\\d", 1, "abcd", 1, 5},
      {"charset designations vanish", "a\x1b(Bb\x1b)0c", 1, "abc", 1, 4},
      {"CAN abandons a sequence", "a\x1b[12\x18" "5b", 1, "a5b", 1, 4},
      {"controls inside a sequence still act", "ab\x1b[\r2Cx", 1, "abx", 1, 4},
      {"a sequence split between feeds", "\x1b[2;", 1, "", 1, 1},
  };
  for (const CellsCase& c : cases) {
    SCOPED_TRACE(c.what);
    Area a;
    a.feed(c.stream);
    EXPECT_EQ(a.row(c.row), pad(c.text));
    EXPECT_EQ(a.video.cursor().row, c.cursorRow);
    EXPECT_EQ(a.video.cursor().col, c.cursorCol);
    // Checked after every case, since scrolling, erasing and clamped moves could each spill into
    // row 25.
    EXPECT_TRUE(a.statusRowUntouched());
  }
}

TEST(AnsiCells, ASequenceCutBetweenFeedsIsFinishedByTheNext) {
  // The cuts fall inside the parameters and right after an ESC. Joined up, they move to row 2,
  // column 7, write x, switch to bright and write B at column 8, where colour 7 has become 15.
  Area a;
  a.feed("\x1b[2;");
  a.feed("7Hx\x1b");
  a.feed("[1mB");
  EXPECT_EQ(a.row(2), pad("      xB"));
  EXPECT_EQ(a.attr(2, 8), attributeOf(15, 0));
}

TEST(AnsiCells, GlyphsBelow32AreShownNotObeyed) {
  Area a;
  // The arrows and the diamond of the ansi entry's line-drawing set among them.
  const std::string glyphs("\x00\x01\x04\x10\x11\x18x\x19\x1e\x1f", 10);
  // Outside a sequence \x18 is a glyph like the others, while inside one it abandons the sequence,
  // as the table of cells shows.
  a.feed(glyphs);
  EXPECT_EQ(a.row(1, 1, 10), glyphs);
}

// SGR parameters, and the attribute byte the next glyph gets.
struct RenditionCase {
  // Placed between ESC [ and m, so the empty string tests the bare form without parameters.
  const char* sgr;
  std::uint8_t attr;
};

TEST(AnsiRendition, SgrMapsToThePcPalette) {
  // Blinking adds 16 to the foreground, so white on blue gives 7 + 16 = 23. Reverse swaps the
  // colours but leaves brightness with the text: bright red on green becomes 2 + 8 = 10 on 4. In
  // 38;5;1;32 the 1 belongs to the skipped palette colour; taken as bold it would give 10 instead
  // of 2.
  const std::vector<RenditionCase> cases = {
      {"", attributeOf(7, 0)},
      {"31", attributeOf(4, 0)},       // red is the PC's 4
      {"34;43", attributeOf(1, 6)},    // blue on brown
      {"1;32", attributeOf(10, 0)},    // bright: 0-7 become 8-15
      {"1;36;22", attributeOf(3, 0)},  // 22 ends it
      {"1;2;33", attributeOf(6, 0)},
      {"5;37;44", attributeOf(23, 1)},  // blinking
      {"5;25", attributeOf(7, 0)},
      {"31;42;7", attributeOf(2, 4)},  // reverse swaps
      {"1;31;42;7", attributeOf(10, 4)},
      {"7;27", attributeOf(7, 0)},
      {"35;44;8", attributeOf(1, 1)},  // concealed: the text in the background colour
      {"8;28", attributeOf(7, 0)},
      {"4;10;11;24;33", attributeOf(6, 0)},  // underline and fonts change no colour
      {"31;44;39;49", attributeOf(7, 0)},
      {"1;33;45;0", attributeOf(7, 0)},
      {"38;5;1;32", attributeOf(2, 0)},  // larger palettes skipped whole
      {"48;2;255;0;0;34", attributeOf(1, 0)},
  };
  for (const RenditionCase& c : cases) {
    SCOPED_TRACE(c.sgr);
    Area a;
    a.feed(std::string("\x1b[") + c.sgr + "mX");
    EXPECT_EQ(a.attr(1, 1), c.attr);
  }
}

TEST(AnsiRendition, ErasingAndScrollingTakeTheCurrentColours) {
  Area a;
  // The clear paints the area blue, and the line feed on row 24 then scrolls in a new row.
  a.feed("\x1b[44m\x1b[2J\x1b[24;1H\n");
  EXPECT_EQ(a.attr(1, 1), attributeOf(7, 1));
  // This row came from the scroll and not from the clear, so it tests the second way of making
  // blank cells.
  EXPECT_EQ(a.attr(24, 80), attributeOf(7, 1));
  EXPECT_TRUE(a.statusRowUntouched());
}

TEST(AnsiRendition, IceColoursMakeTheBlinkBitABrightBackground) {
  Area a;
  a.feed("\x1b[?33h");
  EXPECT_TRUE(a.video.brightBackgrounds());
  a.feed("\x1b[?33l");
  EXPECT_FALSE(a.video.brightBackgrounds());
  // A full reset must also undo this mode, not just colours and text.
  a.feed("\x1b[?33h\x1b" "c");
  EXPECT_FALSE(a.video.brightBackgrounds()) << "reset";
}

TEST(AnsiModes, CursorHiddenAndShown) {
  Area a;
  a.feed("\x1b[?25l");
  EXPECT_FALSE(a.video.cursor().visible);
  a.feed("\x1b[?25h");
  EXPECT_TRUE(a.video.cursor().visible);
}

TEST(AnsiReports, StatusPositionAndAttributesAnswered) {
  Area a;
  EXPECT_EQ(a.feed("\x1b[5n").replies, "\x1b[0n");
  EXPECT_EQ(a.feed("\x1b[7;12H\x1b[6n").replies, "\x1b[7;12R");
  // The reply gives the position after clamping, not the one asked for.
  EXPECT_EQ(a.feed("\x1b[99;99H\x1b[6n").replies, "\x1b[24;80R") << "inside rows 1 to 24";
  // Both spellings of the request get the same answer, and two answers from one feed are joined in
  // order.
  EXPECT_EQ(a.feed("\x1b[c\x1b[0c").replies, "\x1b[?1;0c\x1b[?1;0c");
  // Queries of a kind not supported get silence, not a made-up reply.
  EXPECT_EQ(a.feed("\x1b[>c\x1b[?6n\x1b[3n").replies, "");
}

TEST(AnsiPrinter, MediaCopyStopsTheFeedAndTheTextLeavesTheSequencesOut) {
  Area a;
  AnsiOutput out;
  out.collectText = true;
  const std::string stream = "\x1b[1;31mred\x1b[5iprinted\r\n\x1b[4imore";
  // Calls the parser directly because Area::feed would carry on past the stop and hide it. The
  // caller needs the stop to send the bytes that follow to the printer.
  std::size_t taken = a.parser.feed(stream, a.screen, out);
  EXPECT_EQ(stream.substr(0, taken), "\x1b[1;31mred\x1b[5i");
  EXPECT_EQ(out.printer, AnsiOutput::Printer::on);
  EXPECT_EQ(out.text, "red");
  AnsiOutput next;
  next.collectText = true;
  // Resumes at the first byte not taken. This feed stops at the sequence that turns the printer
  // off, so the last word is never fed.
  taken += a.parser.feed(std::string_view(stream).substr(taken), a.screen, next);
  EXPECT_EQ(next.printer, AnsiOutput::Printer::off);
  EXPECT_EQ(next.text, "printed\r\n");
  EXPECT_EQ(a.row(1, 1, 10), "redprinted") << "the screen shows it all the same";
}

TEST(AnsiEcho, TypedTextShowsWithoutEndingTheRemotesSequence) {
  Area a;
  a.feed("ab\x1b[");  // the remote's sequence, not finished yet
  std::string shown;
  // Traced: x is echoed, the backspace rubs it out as \b \b, the return becomes CR LF, and y is
  // shown. The cursor key and \x7f echo nothing.
  for (const char* key : {"x", "\b", "\r", "y", "\x1b[A", "\x7f"}) shown += echoTyped(a.screen, key);
  // The length is given because the string starts with a zero byte; this two-byte key echoes
  // nothing either.
  shown += echoTyped(a.screen, std::string("\0\x48", 2));
  EXPECT_EQ(shown, "x\b \b\r\ny");
  // Completes the ESC [ left open above. Had the typing gone through the parser, it would have
  // ended that sequence and 1m would show as text.
  a.feed("1mc");
  EXPECT_EQ(a.row(1, 1, 3), "ab ");
  EXPECT_EQ(a.row(2, 1, 2), "yc");
  EXPECT_EQ(a.attr(2, 2), attributeOf(15, 0));
}

TEST(AnsiStrings, AnUnendedStringGivesUpAtItsBound) {
  Area a;
  // One byte over the bound and no terminator. The word after it must start at column 1, so none
  // of the filler may reach the screen.
  a.feed("\x1b]" + std::string(AnsiParser::stringBound + 1, 'x') + "shown");
  EXPECT_EQ(a.row(1, 1, 5), "shown");
}

TEST(AnsiCursor, ACursorMovedByTheProgramIsTakenUp) {
  Area a;
  a.feed(std::string(80, 'x'));  // wrap pending at row 1, column 80
  a.video.locate(10, 5);         // a status message, say, put the cursor elsewhere
  // The pending wrap belonged to the old position. If it were still honoured, the glyph would go
  // to the start of a following row instead of row 10, column 5.
  a.feed("z");
  EXPECT_EQ(a.row(10, 5, 5), "z");
  EXPECT_EQ(a.row(2, 1, 1), " ");
}

}  // namespace
}  // namespace wren
