/*
 * Tests the one-field editor, the form that chains fields together, and the key reader. editField
 * works in place on a string whose length is the field's width, starts at the cursor's position,
 * and reports how it was left through its last argument and program.formField; runForm uses these
 * to pick the next field or stop. Insert mode lives in the keyboard's shift state and so carries
 * over from one call to the next. A script that ends without a leaving key stops the run at a key
 * wait, which lets a test look at the screen and cursor in the middle of editing.
 */
#include "utilities/field_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/session.h"

namespace wren {
namespace {

constexpr int fieldRow = 5;
constexpr int fieldCol = 10;

// Edits one field at (fieldRow, fieldCol) in yellow on blue with whatever the script holds.
struct FieldEditor : ::testing::Test {
  test::Session s;
  // The editor sets 0 or 1, so -1 shows that it has not returned a value yet.
  int moreFields = -1;
  bool returned = false;

  // Can be called several times in one test. Each call puts the cursor back at the start of the
  // field, while the text and the insert mode keep what the last call left. returned becomes true
  // only if editField came back by itself, not when the script ran out.
  void edit(std::string& text, int col = fieldCol) {
    s.host.video.setColour(14, 1);
    s.host.video.locate(fieldRow, col);
    s.run([&] {
      editField(s.program, text, moreFields);
      returned = true;
    });
  }
  // The cursor position within the field, from the hardware cursor.
  int pos(int col = fieldCol) const { return s.host.video.cursor().col - col; }
  std::string shown(std::size_t width) const {
    return s.row(fieldRow, fieldCol, fieldCol + static_cast<int>(width) - 1);
  }
};

// The cast keeps characters above 127 from turning negative where char is signed.
Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

TEST(FieldEditing, KeysActOnTheTextAndCursor) {
  struct Case {
    const char* what;
    std::string start;
    bool insertState;
    std::vector<Key> typed;
    std::string text;
    int pos;
    int tones;
  };
  using namespace wren::keys;
  // The cursor runs from 0 to the width, one place past the last character. Typing there beeps and
  // changes nothing, while Del there and Backspace at 0 do nothing in silence. Insert pushes the
  // last character out: ABC with X typed at 0 becomes XAB. End stands on the last character, not
  // after it, so End and Right are needed to reach position 3 of ABC. In the empty field X, Right
  // and Left beep, which makes its three tones; in the last row each of the eleven keys after
  // Right beeps once.
  const std::vector<Case> cases = {
      {"width 1 overtype", "A", false, {ch('Z')}, "Z", 1, 0},
      {"width 1 insert", "A", true, {ch('Z')}, "Z", 1, 0},
      {"width 1 second char", "A", false, {ch('Z'), ch('Y')}, "Z", 1, 1},
      {"width 1 insert second char", "A", true, {ch('Z'), ch('Y')}, "Z", 1, 1},
      {"overtype", "ABC", false, {ch('X')}, "XBC", 1, 0},
      {"insert full field loses last", "ABC", true, {ch('X')}, "XAB", 1, 0},
      {"insert in the middle", "AB  ", true, {right, ch('X')}, "AXB ", 2, 0},
      {"Ins toggles to insert", "ABC", false, {ins, ch('X')}, "XAB", 1, 0},
      {"Ins twice is overtype", "ABC", false, {ins, ins, ch('X')}, "XBC", 1, 0},
      {"Ins toggles to overtype", "ABC", true, {ins, ch('X')}, "XBC", 1, 0},
      {"typing a word", "     ", false, {ch('h'), ch('e'), ch('l'), ch('l'), ch('o')}, "hello", 5, 0},
      {"char at end beeps", "AB", false, {right, right, ch('X')}, "AB", 2, 1},
      {"insert at end beeps", "AB", true, {right, right, ch('X')}, "AB", 2, 1},
      {"Backspace at 0", "ABC", false, {backspace}, "ABC", 0, 0},
      {"Backspace in the middle", "ABCD", false, {right, right, backspace}, "ACD ", 1, 0},
      {"Backspace at end", "ABC", false, {right, right, right, backspace}, "AB ", 2, 0},
      {"Ctrl-H is Backspace", "ABCD", false, {right, right, ctrl('h')}, "ACD ", 1, 0},
      {"Del at 0", "ABC", false, {del}, "BC ", 0, 0},
      {"Del on last char", "ABC", false, {end, del}, "AB ", 2, 0},
      {"Del at end", "ABC", false, {end, right, del}, "ABC", 3, 0},
      {"Left at 0 beeps", "ABC", false, {left}, "ABC", 0, 1},
      {"Left moves", "ABC", false, {right, right, left}, "ABC", 1, 0},
      {"Right reaches the end", "AB", false, {right, right}, "AB", 2, 0},
      {"Right at end beeps", "AB", false, {right, right, right}, "AB", 2, 1},
      {"End is on the last char", "ABC", false, {end}, "ABC", 2, 0},
      {"End then overtype", "ABC", false, {end, ch('X')}, "ABX", 3, 0},
      {"End then insert", "ABC", true, {end, ch('X')}, "ABX", 3, 0},
      {"Home", "ABC", false, {right, right, home, ch('X')}, "XBC", 1, 0},
      {"high byte typed", "ABC", false, {Key::character(0x82), Key::character(0xFF)}, "\x82\xFF" "C", 2, 0},
      {"DEL char is printable", "ABC", false, {Key::character(127)}, "\x7F" "BC", 1, 0},
      {"empty field", "", false, {end, del, backspace, ch('X'), right, left, home}, "", 0, 3},
      {"other keys beep",
       "ABC",
       false,
       {right, tab, function(1), function(10), function(12), pgUp, pgDn, ctrl('a'), ctrl('z'),
        alt('x'), Key::extended(15), Key::extended(115)},
       "ABC",
       1,
       11},
  };
  for (const Case& c : cases) {
    test::Session fresh;
    fresh.host.keyboard.shift().insert = c.insertState;
    for (Key k : c.typed) fresh.script.key(k);
    // Esc is added to every case so that the editor returns and sets more to 0.
    fresh.script.key(esc);
    std::string text = c.start;
    int more = -1;
    fresh.host.video.locate(fieldRow, fieldCol);
    fresh.run([&] { editField(fresh.program, text, more); });
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(more, 0) << c.what;
    EXPECT_EQ(fresh.host.tonesSounded, c.tones) << c.what;
    EXPECT_EQ(fresh.host.video.cursor().col - fieldCol, c.pos) << c.what;
    // For the empty field the last column is one less than the first, and the row has to come back
    // as an empty string.
    EXPECT_EQ(fresh.row(fieldRow, fieldCol, fieldCol + static_cast<int>(c.text.size()) - 1),
              c.text)
        << c.what;
  }
}

TEST(FieldLeaving, MovesTheFormField) {
  struct Case {
    const char* what;
    int count;
    int field;
    Key key;
    int fieldAfter;
    int more;
  };
  using namespace wren::keys;
  // Fields count from 1. Enter on the last field ends the form, giving more 0 and field 1 again,
  // whereas Down there wraps to field 1 with more 1. Up on the first field wraps to the last. A
  // form of one field shows the difference best: Enter, Up and Esc all leave it on field 1, but
  // only Up asks to go on.
  for (Case c : {Case{"Enter on first", 3, 1, enter, 2, 1}, Case{"Enter on last", 3, 3, enter, 1, 0},
                 Case{"Ctrl-M is Enter", 3, 3, ctrl('m'), 1, 0},
                 Case{"Ctrl-M mid form", 3, 2, ctrl('m'), 3, 1},
                 Case{"Enter on single field", 1, 1, enter, 1, 0},
                 Case{"Down mid form", 3, 1, down, 2, 1}, Case{"Down on last", 3, 3, down, 1, 1},
                 Case{"Up on first", 3, 1, up, 3, 1}, Case{"Up mid form", 8, 5, up, 4, 1},
                 Case{"Up on single field", 1, 1, up, 1, 1},
                 Case{"Esc keeps the field", 3, 2, esc, 2, 0}}) {
    test::Session fresh;
    fresh.program.formFieldCount = c.count;
    fresh.program.formField = c.field;
    fresh.script.key(c.key);
    std::string text = "abc";
    int more = -1;
    bool returned = false;
    fresh.run([&] {
      editField(fresh.program, text, more);
      returned = true;
    });
    EXPECT_TRUE(returned) << c.what;
    EXPECT_EQ(fresh.program.formField, c.fieldAfter) << c.what;
    EXPECT_EQ(more, c.more) << c.what;
    EXPECT_EQ(text, "abc") << c.what;
  }
}

TEST_F(FieldEditor, EscKeepsEditsAndLeavesTheCursorVisible) {
  std::string text = "Smith     ";
  s.script.text("Jo").key(keys::del).key(keys::esc);
  edit(text);
  ASSERT_TRUE(returned);
  // Jo overtypes Sm, giving Joith; Del then removes the i under the cursor, and a blank fills the
  // end to keep the width of ten.
  EXPECT_EQ(text, "Joth      ");
  EXPECT_EQ(moreFields, 0);
  EXPECT_TRUE(s.host.video.cursor().visible);
  EXPECT_EQ(shown(text.size()), text);
}

TEST_F(FieldEditor, PrintsInTheCurrentColourAndSetsNone) {
  std::string text = "abc ";
  s.script.text("X").key(keys::esc);
  edit(text);
  const std::uint8_t yellowOnBlue = attributeOf(14, 1);
  EXPECT_EQ(s.host.video.attribute(), yellowOnBlue);
  for (int c = fieldCol; c < fieldCol + 4; ++c) EXPECT_EQ(s.attr(fieldRow, c), yellowOnBlue);
  // The column just after the four-character field still has the screen's own colour, so the
  // editor printed nothing beyond its width.
  EXPECT_EQ(s.attr(fieldRow, fieldCol + 4), attributeOf(7, 0));
  EXPECT_EQ(s.row(fieldRow, fieldCol, fieldCol + 3), "Xbc ");
}

TEST_F(FieldEditor, CursorShapeFollowsTheInsertMode) {
  s.host.keyboard.shift().insert = true;
  std::string text = "ABC";
  edit(text);  // no keys: stopped at the first key wait, after the field is drawn
  const Cursor& cursor = s.host.video.cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.startLine, 6);
  EXPECT_EQ(cursor.stopLine, 7);
  EXPECT_EQ(cursor.row, fieldRow);
  EXPECT_EQ(cursor.col, fieldCol);

  s.script.key(keys::ins);
  edit(text);
  EXPECT_EQ(cursor.startLine, 1);
  EXPECT_EQ(cursor.stopLine, 7);
  EXPECT_FALSE(s.host.keyboard.shift().insert);

  s.script.key(keys::ins);
  edit(text);
  EXPECT_EQ(cursor.startLine, 6);
  EXPECT_TRUE(s.host.keyboard.shift().insert);
}

TEST_F(FieldEditor, OvertypeStartsWithTheBlockCursor) {
  s.host.keyboard.shift().insert = false;
  std::string text = "ABC";
  s.script.text("X");
  edit(text);
  EXPECT_EQ(text, "XBC");
  EXPECT_EQ(s.host.video.cursor().startLine, 1);
  EXPECT_EQ(s.host.video.cursor().stopLine, 7);
}

TEST_F(FieldEditor, ControlAndHighBytesSurviveAndShowAsGlyphs) {
  // Builds 48 bytes: the 32 control codes and 16 values from 128 up in steps of 8.
  std::string original;
  for (int b = 0; b < 32; ++b) original += static_cast<char>(b);
  for (int b = 128; b < 256; b += 8) original += static_cast<char>(b);
  std::string text = original;
  // Walk over the whole field and back, replace the third byte, delete the fifth.
  for (std::size_t i = 0; i < original.size(); ++i) s.script.key(keys::right);
  // Home and two Rights lead to index 2, where # overtypes and moves on to 3. One more Right makes
  // it index 4, the byte that Del removes.
  s.script.key(keys::home).key(keys::right).key(keys::right).text("#");
  s.script.key(keys::right).key(keys::del).key(keys::esc);
  edit(text, 1);
  ASSERT_TRUE(returned);
  std::string expected = original;
  expected[2] = '#';
  expected.erase(4, 1);
  expected.push_back(' ');
  EXPECT_EQ(text, expected);
  EXPECT_EQ(s.row(fieldRow, 1, static_cast<int>(text.size())), expected);
  // Printed bytes such as 7 (bell) and 13 (return) are glyphs, not actions.
  EXPECT_EQ(s.host.tonesSounded, 0);
  EXPECT_EQ(s.host.video.takeBells(), 0);
  EXPECT_EQ(s.host.video.cursor().row, fieldRow);
}

TEST_F(FieldEditor, ScreenFollowsEveryEdit) {
  std::string text = "Main Street ";
  s.script.key(keys::ins).text("12 ").key(keys::end).key(keys::backspace);
  edit(text);  // stopped at the next key wait, after the field was redrawn
  // In insert mode "12 " pushes the t and the last blank out, leaving "12 Main Stre". End stands
  // on the final e at position 11, so Backspace removes the r before it and leaves the cursor at
  // 10.
  EXPECT_EQ(text, "12 Main Ste ");
  EXPECT_EQ(shown(text.size()), text);
  EXPECT_EQ(pos(), 10);
}

TEST_F(FieldEditor, CursorPastTheRightEdgeStaysOnTheLastColumn) {
  std::string text(10, ' ');
  s.script.text("abcdefghij").key(keys::right).key(keys::left).key(keys::left);
  // Ten characters from column 75 would reach column 84, so only the first six can be seen, though
  // all ten are edited. After typing, the cursor is at position 10; Right beeps, and two Lefts
  // bring it to 8.
  edit(text, 75);
  EXPECT_EQ(text, "abcdefghij");
  EXPECT_EQ(s.host.tonesSounded, 1);
  // Position 8 is column 83: the cursor stands on column 80 of the same row.
  EXPECT_EQ(s.host.video.cursor().row, fieldRow);
  EXPECT_EQ(s.host.video.cursor().col, screenCols);
  s.script.key(keys::home).text("Z");
  edit(text, 75);
  EXPECT_EQ(text, "Zbcdefghij");
  EXPECT_EQ(s.row(fieldRow, 75, 80), "Zbcdef");
  EXPECT_EQ(s.host.video.cursor().col, 76);
}

TEST_F(FieldEditor, HundredsOfKeysLoseNothing) {
  std::string text(12, ' ');
  // 300 characters into twelve places: the first twelve land, the rest beep at the end.
  for (int i = 0; i < 300; ++i) s.script.key(ch(static_cast<char>('a' + i % 26)));
  // 500 Ins presses leave the mode as it was; 400 Left presses reach 0 and then beep.
  for (int i = 0; i < 500; ++i) s.script.key(keys::ins);
  for (int i = 0; i < 400; ++i) s.script.key(keys::left);
  // 200 times: delete the first letter and insert it again.
  for (int i = 0; i < 200; ++i)
    s.script.key(keys::del).key(keys::ins).text("a").key(keys::left).key(keys::ins);
  s.script.key(keys::esc);
  edit(text);
  ASSERT_TRUE(returned);
  // Each round turns the text into "bcdefghijkl " with Del, then inserts the a again, which pushes
  // the blank out. The second Ins of the round restores overtype, so 200 rounds leave no trace.
  EXPECT_EQ(text, "abcdefghijkl");
  // Of the 300 characters 12 fit and 288 beep. From position 12 the first 12 Lefts move, and the
  // other 388 beep.
  EXPECT_EQ(s.host.tonesSounded, 288 + 388);
  EXPECT_FALSE(s.host.keyboard.shift().insert);
  EXPECT_EQ(pos(), 0);
  EXPECT_EQ(shown(12), "abcdefghijkl");
  EXPECT_TRUE(s.script.empty());
}

TEST(ReadKeyCode, CharactersAndScanCodes) {
  struct Case {
    Key key;
    int code;
  };
  test::Session s;
  // A character key gives its own byte. An extended key gives its scan code times 256, so that it
  // cannot clash with a character: Ins is 82 * 256 = 20992. Ctrl-H gives 8, the same as Backspace.
  const std::vector<Case> cases = {
      {keys::backspace, 8},  {keys::enter, 13},   {keys::esc, 27},      {keys::ins, 20992},
      {keys::del, 21248},    {keys::home, 18176}, {keys::up, 18432},    {keys::left, 19200},
      {keys::right, 19712},  {keys::end, 20224},  {keys::down, 20480},  {ch('a'), 97},
      {Key::character(255), 255}, {keys::function(1), 59 * 256}, {keys::ctrl('h'), 8},
  };
  // All the keys are queued before the first read, so the second loop also shows that they come
  // out in order, one for each call.
  for (const Case& c : cases) s.script.key(c.key);
  for (const Case& c : cases) EXPECT_EQ(readKeyCode(s.program), c.code) << c.code;
}

TEST(ReadKeyCode, WaitsThroughIdleTime) {
  test::Session s;
  s.script.idle(3).key(ch('z'));
  const double before = s.host.clock.timeOfDay();
  EXPECT_EQ(readKeyCode(s.program), 'z');
  EXPECT_GE(s.host.clock.timeOfDay() - before, 3.0);
}

// A three-field form at scattered places.
struct Form : ::testing::Test {
  test::Session s;
  // Each pair is a row and a column. The widths come from the strings in texts: 3, 4 and 2.
  std::array<FieldPlace, 3> places{{{3, 5}, {4, 5}, {6, 20}}};
  std::array<std::string, 3> texts{"   ", "    ", "  "};
  bool returned = false;

  void run() {
    s.run([&] {
      runForm(s.program, places, texts);
      returned = true;
    });
  }
  std::string shown(std::size_t n) const {
    const FieldPlace p = places[n];
    return s.row(p.row, p.col, p.col + static_cast<int>(texts[n].size()) - 1);
  }
};

TEST_F(Form, MovesBetweenFieldsUntilEnterOnTheLast) {
  // A field number left over from another form; runForm has to begin at the first field
  // regardless.
  s.program.formField = 7;
  // The b goes into field 2 and c into field 3; Up returns to the start of field 2, where d
  // overtypes the b. Enter then moves to field 3, and the second Enter ends the form there.
  s.script.text("a").key(keys::enter).text("b").key(keys::down).text("c").key(keys::up);
  s.script.text("d").key(keys::enter).key(keys::enter);
  run();
  ASSERT_TRUE(returned);
  EXPECT_EQ(texts[0], "a  ");
  EXPECT_EQ(texts[1], "d   ");
  EXPECT_EQ(texts[2], "c ");
  for (std::size_t n = 0; n < texts.size(); ++n) EXPECT_EQ(shown(n), texts[n]) << n;
  EXPECT_EQ(s.program.formField, 1);
  EXPECT_EQ(s.program.formFieldCount, 3);
  EXPECT_TRUE(s.script.empty());
}

TEST_F(Form, UpFromTheFirstFieldWrapsAndEscEnds) {
  // Up wraps from field 1 to 3 for the z, the two Downs pass through field 1 to field 2 for the y,
  // and Esc leaves formField at 2.
  s.script.key(keys::up).text("z").key(keys::down).key(keys::down).text("y").key(keys::esc);
  run();
  ASSERT_TRUE(returned);
  EXPECT_EQ(texts[2], "z ");
  EXPECT_EQ(texts[1], "y   ");
  EXPECT_EQ(texts[0], "   ");
  EXPECT_EQ(s.program.formField, 2);
  EXPECT_TRUE(s.script.empty());
}

TEST_F(Form, EditsEachFieldWhereItStands) {
  s.script.key(keys::down).key(keys::down);
  run();  // stopped in the third field
  EXPECT_EQ(s.program.formField, 3);
  EXPECT_EQ(s.host.video.cursor().row, 6);
  EXPECT_EQ(s.host.video.cursor().col, 20);
}

TEST_F(Form, UsesTheShorterOfPlacesAndTexts) {
  // With two places the form has two fields, so Up from the first wraps to the second and the
  // third text stays untouched.
  s.script.key(keys::up).text("q").key(keys::esc);
  s.run([&] {
    runForm(s.program, std::span<const FieldPlace>(places).first(2), texts);
    returned = true;
  });
  ASSERT_TRUE(returned);
  EXPECT_EQ(s.program.formFieldCount, 2);
  EXPECT_EQ(texts[1], "q   ");
  EXPECT_EQ(texts[2], "  ");
}

TEST_F(Form, NoFieldsReadsNoKey) {
  s.script.key(keys::enter);
  // Called without s.run, so nothing here would stop a wait for a key; runForm has to return at
  // once and leave Enter in the script.
  runForm(s.program, {}, texts);
  EXPECT_FALSE(s.script.empty());
}

}  // namespace
}  // namespace wren
