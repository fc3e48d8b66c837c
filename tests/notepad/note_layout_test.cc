#include "notepad/note_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace wren {
namespace {

// Rows as a note file holds them: each but the last blank-filled to 75.
std::string rows(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size()) text += std::string(75 - lines[i].size(), ' ');
  }
  return text;
}

std::string word(char c, std::size_t n) { return std::string(n, c); }

TEST(TakeLine, BreaksAtTheLastBlankThatFits) {
  struct Case {
    std::string text;
    int width;
    std::string line, rest;
  } cases[] = {
      {"", 5, "     ", ""},
      {"abc", 5, "abc  ", ""},
      {"abcde", 5, "abcde", ""},               // exactly the width: no break needed
      {"abc de", 5, "abc  ", "de"},
      {"abcde fg", 5, "abcde", "fg"},          // the blank just past the width breaks
      {"abcdefgh", 5, "abcde", "fgh"},         // a word longer than the line is cut
      {"ab cd ef gh", 5, "ab cd", "ef gh"},
      {"a  b", 2, "a ", "b"},                  // one blank dropped, the rest leads the rest
      {" abcdef", 5, " abcd", "ef"},           // a blank at position 1 is no break
      {"abc   ", 5, "abc  ", ""},
  };
  for (const Case& c : cases) {
    TakenLine t = takeLine(c.text, c.width);
    EXPECT_EQ(t.line, c.line) << '"' << c.text << '"';
    EXPECT_EQ(t.rest, c.rest) << '"' << c.text << '"';
  }
}

TEST(LayOutNote, LinesWrapAtWordsOnRowsOfTheirOwn) {
  const std::string a70 = word('a', 70), b4 = word('b', 4), c74 = word('c', 74);
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string text;
  } cases[] = {
      {"a short line", {"Call back"}, "Call back"},
      {"a word that does not fit goes down whole", {a70 + " " + b4 + " z"},
       rows({a70, b4 + " z"})},
      // Typing the blank after a word that ends in the last column takes the word down, and
      // the notepad does the same to the last row when it opens a note.
      {"no row broken at a blank reaches the last column", {a70 + " " + b4}, rows({a70, b4})},
      {"74 columns and a word", {c74 + " z"}, rows({c74, "z"})},
      {"a word longer than a row is cut", {word('w', 80) + " end"},
       rows({word('w', 75), "wwwww end"})},
      {"each line begins a row; an empty line is a blank row", {"one", "", "three"},
       rows({"one", "", "three"})},
      {"blanks at the ends and in runs are made single", {"  a   b  ", "c"}, rows({"a b", "c"})},
      {"empty lines at the end leave no rows", {"a", "", ""}, "a"},
      {"the notepad's mark of the insertion point stands as a blank", {"a\xFF" "b"}, "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LaidOutNote laid = layOutNote(c.lines);
    EXPECT_EQ(laid.text, c.text);
    EXPECT_EQ(laid.fitted, c.lines.size());
  }
}

TEST(LayOutNote, WhatFindsNoRoomIsLeftOutAndCounted) {
  const std::vector<std::string> eleven(11, "row");
  std::vector<std::string> lines = eleven;
  lines.push_back(word('x', 74) + " two rows");  // cuttable: its first row is kept
  lines.push_back("E-mail: a@example.org");
  LaidOutNote laid = layOutNote(lines, 12);
  EXPECT_EQ(laid.fitted, 11u);
  EXPECT_EQ(laid.text, rows({"row", "row", "row", "row", "row", "row", "row", "row", "row", "row",
                             "row", word('x', 74)}));
  // Not cuttable, it is left out whole, and the line after it too.
  laid = layOutNote(lines, 11);
  EXPECT_EQ(laid.fitted, 11u);
  EXPECT_EQ(laid.text, rows(eleven));
  EXPECT_LE(layOutNote({word('y', 2000)}, 1).text.size(), longestNote);
}

TEST(NoteLines, UndoTheWrapping) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a wrapped line", rows({word('a', 70), "bbbb z"}), {word('a', 70) + " bbbb z"}},
      {"a cut word", rows({word('w', 75), "www end"}), {word('w', 78) + " end"}},
      {"a line that ends where the next word would have fitted", rows({"one", "two"}),
       {"one", "two"}},
      {"blank rows", rows({"one", "", "", "four"}), {"one", "", "", "four"}},
      {"a row that starts with a blank begins a line", rows({word('a', 72), "  indented"}),
       {word('a', 72), "  indented"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(noteLines(c.text), c.lines);
  }
  // A row that the caller says begins a line is not joined to the row before.
  const std::string labelled = rows({word('a', 72), "E-mail: x"});
  EXPECT_EQ(noteLines(labelled).size(), 1u);
  EXPECT_EQ(noteLines(labelled, [](std::string_view row) { return row.starts_with("E-mail:"); }),
            (std::vector<std::string>{word('a', 72), "E-mail: x"}));
}

// Short lines, then one paragraph as long as the rest of the note allows: laid out and read
// back, they are what they were. (A line break after a long row where the next word would
// not have fitted reads as wrapping; the notepad shows both the same.)
TEST(NoteLines, ReadBackWhatWasLaidOut) {
  std::mt19937 random(22);
  const auto randomWords = [&](std::size_t most) {
    std::string text;
    while (true) {
      std::string w(1 + random() % 12, static_cast<char>('a' + random() % 26));
      if (text.empty() && w.size() > most) w.resize(most);
      if (!text.empty() && text.size() + 1 + w.size() > most) return text;
      text += (text.empty() ? "" : " ") + w;
    }
  };
  int checked = 0;
  for (int run = 0; run < 500; ++run) {
    std::vector<std::string> lines;
    const int shortLines = static_cast<int>(random() % 4);
    for (int i = 0; i < shortLines; ++i) lines.push_back(randomWords(1 + random() % 40));
    lines.push_back(randomWords(1 + random() % (longestNote - 80 * lines.size())));
    const LaidOutNote laid = layOutNote(lines);
    SCOPED_TRACE(laid.text);
    if (laid.fitted < lines.size()) continue;  // a paragraph of many short words may not fit
    ASSERT_LE(laid.text.size(), longestNote);
    EXPECT_EQ(noteLines(laid.text), lines);
    ++checked;
  }
  EXPECT_GT(checked, 400);
}

}  // namespace
}  // namespace wren
