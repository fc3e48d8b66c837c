// The note text editor: a note is one string with no line ends, shown word-wrapped into a
// grid of lines; typing into a full line re-wraps the rest of the note as one paragraph.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "notepad/note_layout.h"

namespace wren {

struct Program;

// Marks the insertion point while a text is re-wrapped; counts as a non-blank character.
inline constexpr char notePlaceholder = '\xFF';

// Where the cursor stands: line 1..height, column 1..width + 1.
struct NotePlace {
  int line = 1;
  int col = 1;
};

// Inserts c before the cursor's column and moves the cursor after it. A line that ends in a
// blank only shifts; otherwise it and every line below are re-wrapped as one paragraph, and
// what no longer fits below the last line is lost (c too: the cursor then goes to the last
// line's last column).
void insertChar(std::vector<std::string>& lines, char c, NotePlace& cursor, int width, int height);

// What the editor's Ctrl-S and Ctrl-D do; the editor itself keeps no file.
struct NoteActions {
  std::function<void(const std::string& text)> save;
  std::function<void()> remove;
};

enum class NoteEnd { esc, deleted };

// Edits a note inside a frame (its corners given) in the current colour, until Esc or
// Ctrl-D. The text leaves the editor only through a save. The cursor is put back where it
// was, hidden.
NoteEnd editNote(Program& program, const std::string& text, int top, int left, int bottom,
                 int right, const NoteActions& actions);

}  // namespace wren
