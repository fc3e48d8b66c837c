/*
 * Tests the notepad's editor at two levels. insertChar is called directly on a vector of
 * blank-filled lines, while the other tests queue keys in a session's script, run editNote on a
 * text and then read the screen, the cursor and the recorded saves and removals. Keys must be
 * queued before edit is called, since edit returns only when the run is over. Lines and columns
 * count from 1, and column 76 is the place just past a full line.
 */
#include "notepad/note_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"

namespace wren {
namespace {

constexpr int W = 75;
constexpr int H = 12;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// Cuts as well as fills: a string longer than width loses its end, so expected lines must be short
// enough.
std::string filled(const std::string& s, int width = W) {
  std::string out = s;
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

// Pads every line and then adds blank ones up to height, which gives the full-size note that
// insertChar works on.
std::vector<std::string> noteLines(std::vector<std::string> head, int width = W, int height = H) {
  for (std::string& l : head) l = filled(l, width);
  head.resize(static_cast<std::size_t>(height), blanks(width));
  return head;
}

TEST(InsertChar, ShiftsOnlyALineWithRoomAndRewrapsTheRestOtherwise) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    NotePlace at;
    char c;
    std::vector<std::string> after;
    NotePlace cursor;
  } cases[] = {
      {"room at the end: only this line shifts",
       {"abc", "x", "y"}, {1, 2}, 'Z', {"aZbc", "x", "y"}, {1, 3}},
      {"a full line re-wraps everything below as one paragraph",
       {std::string(70, 'a') + " bbbb", "short", "list"}, {1, 1}, 'Z',
       {"Z" + std::string(70, 'a'), "bbbb short list"}, {1, 2}},
      {"typing at the end of a full line carries the word down",
       {std::string(70, 'a') + " bbbb", "next"}, {1, 76}, 'c',
       {std::string(70, 'a'), "bbbbc next"}, {2, 6}},
      {"a word too long for a line is cut",
       {std::string(75, 'a')}, {1, 76}, 'b',
       {std::string(75, 'a'), "b"}, {2, 2}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = noteLines(c.before);
    NotePlace cursor = c.at;
    insertChar(lines, c.c, cursor, W, H);
    EXPECT_EQ(lines, noteLines(c.after)) << c.what;
    EXPECT_EQ(cursor.line, c.cursor.line) << c.what;
    EXPECT_EQ(cursor.col, c.cursor.col) << c.what;
  }
}

TEST(InsertChar, TextPastTheLastLineIsLostWithTheCharacterIfItFallsThere) {
  // Three lines of width 5, all full: a character typed at the start re-wraps the note and
  // the last word no longer fits.
  std::vector<std::string> lines = {"aa bb", "cc dd", "ee ff"};
  NotePlace cursor{3, 6};
  insertChar(lines, 'g', cursor, 5, 3);
  // With g the last line would be "ee ffg", six characters. The break falls before ffg and there
  // is no fourth line, so the whole word goes, the new letter included.
  EXPECT_EQ(lines, (std::vector<std::string>{"aa bb", "cc dd", "ee   "}));
  EXPECT_EQ(cursor.line, 3);
  EXPECT_EQ(cursor.col, 5);

  lines = {"aa bb", "cc dd", "ee ff"};
  cursor = {1, 1};
  insertChar(lines, 'X', cursor, 5, 3);
  // "Xaa bb" is six characters, so bb goes down, each later line passes its last word on, and ff
  // drops off the end.
  EXPECT_EQ(lines, (std::vector<std::string>{"Xaa  ", "bb cc", "dd ee"}));
  EXPECT_EQ(cursor.col, 2);
}

// The editor in the notepad's frame, keys from a script; the lines as the screen shows them.
struct Editing : test::Session {
  NoteEnd edit(const std::string& text) {
    NoteEnd end = NoteEnd::esc;
    NoteActions actions;
    actions.save = [this](const std::string& t) { saves.push_back(t); };
    actions.remove = [this] { ++removes; };
    run([&] { end = editNote(program, text, 1, 1, 14, 79, actions); });
    return end;
  }
  std::string shown(int line) const { return row(1 + line, 3, 77); }
  int cursorLine() const { return host.video.cursor().row - 1; }
  int cursorCol() const { return host.video.cursor().col - 2; }
  std::vector<std::string> saves;
  int removes = 0;
};

TEST(NoteEditor, LoadingRewrapsTheLastLineAndPutsTheCursorAfterABlank) {
  struct Case {
    std::string text;
    std::string lastLine;
    int line, col;
  } cases[] = {
      {"", "", 1, 1},
      {"Total:    5", "Total: 5 ", 1, 10},
      {std::string(75, 'a') + "  spaced   out ", "spaced out ", 2, 12},
      // A last line full to column 75 whose last word no longer fits with the blank.
      {std::string(70, 'a') + " bbbb", std::string(70, 'a'), 2, 6},
  };
  for (const Case& c : cases) {
    Editing s;
    s.edit(c.text);
    EXPECT_EQ(s.shown(c.line - (c.line == 2 && c.lastLine.size() == 70 ? 1 : 0)),
              filled(c.lastLine))
        << c.text;
    EXPECT_EQ(s.cursorLine(), c.line) << c.text;
    EXPECT_EQ(s.cursorCol(), c.col) << c.text;
    EXPECT_EQ(s.host.video.cursor().startLine, 6);  // insert mode: the thin cursor
  }
}

TEST(NoteEditor, BackspaceJoinsLinesAndAtTheVeryStartReformatsTheNote) {
  Editing s;
  // abc / def ghi: Backspace at the start of line 2 joins with one blank, cursor on d.
  s.script.key(keys::enter).text("def ghi").key(keys::home).key(keys::backspace);
  s.edit("abc");
  EXPECT_EQ(s.shown(1), filled("abc def ghi"));
  EXPECT_EQ(s.shown(2), blanks(W));
  EXPECT_EQ(s.cursorLine(), 1);
  EXPECT_EQ(s.cursorCol(), 5);
}

TEST(NoteEditor, BackspaceBelowAFullLineMovesItsLastWordDownLosingNothing) {
  Editing s;
  // 69 letters, a blank and five more make 75, so there is no room for a joining blank. The last
  // word comes down instead, and the cursor stays on the n of next, now in column 7.
  const std::string full = std::string(69, 'a') + " bbbbb";  // ends in column 75
  s.script.key(keys::home).key(keys::backspace);
  // Line 2 holds "next": the note loads as full / "next ".
  s.edit(full + " next");
  EXPECT_EQ(s.shown(1), filled(std::string(69, 'a')));
  EXPECT_EQ(s.shown(2), filled("bbbbb next"));
  EXPECT_EQ(s.cursorLine(), 2);
  EXPECT_EQ(s.cursorCol(), 7);
}

TEST(NoteEditor, BackspaceAtTheStartRemovesBlankLinesAndRuns) {
  Editing s;
  s.script.key(keys::up).key(keys::up).key(keys::up).key(keys::home).key(keys::backspace);
  // Lines: "one   two", blank, "three" (the load left the last line "three ").
  s.edit(filled("one   two") + blanks(W) + "three");
  EXPECT_EQ(s.shown(1), filled("one two three"));
  EXPECT_EQ(s.shown(2), blanks(W));
  EXPECT_EQ(s.cursorLine(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
}

TEST(NoteEditor, EnterSplitsAtTheCursorKeepingColumnsAndRingsOnAFullNote) {
  Editing s;
  // Three Rights from column 1 put the cursor on d, in column 4. The part that moves down keeps
  // its columns, hence three blanks before def, yet the cursor goes to column 1.
  s.script.key(keys::home).key(keys::right).key(keys::right).key(keys::right).key(keys::enter);
  s.edit("abcdef");
  EXPECT_EQ(s.shown(1), filled("abc"));
  EXPECT_EQ(s.shown(2), filled("   def "));
  EXPECT_EQ(s.cursorLine(), 2);
  EXPECT_EQ(s.cursorCol(), 1);

  Editing full;
  std::string twelve;
  for (int i = 0; i < H; ++i) twelve += filled("line");
  full.script.key(keys::up).key(keys::enter);
  full.edit(twelve);
  EXPECT_EQ(full.frames.bells, 1);
  EXPECT_EQ(full.shown(12), filled("line "));
}

TEST(NoteEditor, MovementStopsAtTheEdgesAndEndGoesPastTheLastCharacter) {
  // Returns the keys with one more key added the given number of times, for pressing well past an
  // edge.
  auto with = [](std::vector<Key> keys, std::size_t times, Key repeated) {
    keys.insert(keys.end(), times, repeated);
    return keys;
  };
  struct Case {
    std::vector<Key> keys;
    int line, col;
  } cases[] = {
      {{}, 2, 3},                                   // the load leaves the cursor after "y "
      {{keys::up, keys::end}, 1, 76},               // a full line: column W + 1
      {{keys::end}, 2, 2},                          // the blank after y is no character
      {{keys::up, keys::home, keys::left}, 1, 1},
      {with({keys::up}, 80, keys::right), 1, 75},   // Right stops at W
      {{keys::up, keys::up}, 1, 3},
      {with({}, 15, keys::down), H, 3},             // Down stops at the last line
  };
  // The note loads as 75 x's and "y ". Right stops on column 75, while End can reach 76, the place
  // for typing after a full line. Up and Down keep the column, even on blank lines.
  for (const Case& c : cases) {
    Editing s;
    for (Key k : c.keys) s.script.key(k);
    s.edit(std::string(75, 'x') + " y");
    EXPECT_EQ(s.cursorLine(), c.line);
    EXPECT_EQ(s.cursorCol(), c.col);
  }
}

TEST(NoteEditor, OvertypeReplacesAndPastTheEndGoesOnOnTheNextLine) {
  Editing s;
  s.script.key(keys::ins).key(keys::up).key(keys::home).text("XY").key(keys::end).text("Z");
  s.edit(std::string(75, 'a'));
  EXPECT_EQ(s.shown(1), "XY" + std::string(73, 'a'));
  EXPECT_EQ(s.shown(2), filled("Z"));
  EXPECT_EQ(s.cursorCol(), 2);
  EXPECT_EQ(s.host.video.cursor().startLine, 1);  // the block cursor
}

TEST(NoteEditor, SaveSendsTheLinesWholeButTheLastAndOtherKeysOnlyBeep) {
  Editing s;
  s.script.key(keys::function(1)).key(keys::ctrl('q')).key(keys::ctrl('s'));
  s.script.key(keys::esc);
  // Counted before the run, so that only tones sounded during it are compared. The two expected
  // come from F1 and Ctrl+Q, which do nothing else here.
  const int tones = s.host.tonesSounded;
  EXPECT_EQ(s.edit("first line" + blanks(65) + "second"), NoteEnd::esc);
  ASSERT_EQ(s.saves.size(), 1u);
  // The first line is sent at its full 75 columns. The last goes without the blank that loading
  // adds, so saving an unchanged note gives back the text it was opened with.
  EXPECT_EQ(s.saves[0], filled("first line") + "second");
  EXPECT_EQ(s.host.tonesSounded, tones + 2);

  Editing empty;
  // Ctrl+D ends the editing by itself, so no Esc follows. An empty note is still saved, as an
  // empty string.
  empty.script.key(keys::ctrl('s')).key(keys::ctrl('d'));
  EXPECT_EQ(empty.edit(""), NoteEnd::deleted);
  EXPECT_EQ(empty.saves, (std::vector<std::string>{""}));
  EXPECT_EQ(empty.removes, 1);
}

TEST(NoteEditor, ControlBytesOfANoteShowAsGlyphs) {
  Editing s;
  s.edit(std::string("a\x01\x1b\x7f") + "b");
  // The literal is split before b because b is a hexadecimal digit and would otherwise be read as
  // part of the \x7f escape.
  EXPECT_EQ(s.shown(1), filled("a\x01\x1b\x7f" "b "));
}

}  // namespace
}  // namespace wren
