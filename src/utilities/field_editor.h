// The one single-line entry routine of the program, the key reader it shares with the notepad,
// and the loop that turns a set of fields into a form.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace wren {

struct Program;

// Where a field of a form starts on the screen (1-based row and column).
struct FieldPlace {
  int row = 1;
  int col = 1;
};

// Waits for one key: its character code (1..255), or 256 times the scan code of an extended key.
int readKeyCode(Program& program);

// Edits `text` in place where the cursor stands, in the current colour, until the user leaves
// the field. The text keeps its length (the field width); any byte shows as its glyph.
// `moreFields` is 1 after Up, Down or Enter on a field that is not the last, 0 after Esc or
// Enter on the last field; program.formField is moved accordingly and wrapped into
// 1..program.formFieldCount. The cursor is left visible. Characters in `refused` are not
// taken: they sound the editor's tone, as a control key does.
void editField(Program& program, std::string& text, int& moreFields, std::string_view refused = {});

// The form loop: field n (from 1) is edited at places[n - 1] in texts[n - 1], moving between
// the fields with Up, Down and Enter, until Esc or Enter on the last field. Sets formField to 1
// and formFieldCount to the number of fields first; the fields are the first min(places,
// texts) entries. The caller sets the colour beforehand and hides the cursor afterwards.
void runForm(Program& program, std::span<const FieldPlace> places, std::span<std::string> texts,
             std::string_view refused = {});

}  // namespace wren
