#include "utilities/field_editor.h"

#include <algorithm>

#include "core/program.h"
#include "platform/host.h"
#include "platform/terminal/key.h"
#include "platform/terminal/video.h"

namespace wren {

namespace {

// Cursor shapes as scan lines of the cell: a thin underline for insert, a block for overtype.
constexpr int insertCursorTop = 6;
constexpr int overtypeCursorTop = 1;
constexpr int cursorBottom = 7;

// The editor's complaint about a key it cannot act on.
void beep(Host& host) { host.tone(999, 1); }

// One field being edited: where it stands, its text and the cursor within it.
struct FieldEdit {
  Program& program;
  std::string& text;
  int row;
  int col;
  int pos = 0;
  bool insert = false;
  std::string_view refused;

  int width() const { return static_cast<int>(text.size()); }
  std::size_t at() const { return static_cast<std::size_t>(pos); }
};

// Redraws the whole field, so it always shows its current content, and puts the cursor on it.
void show(FieldEdit& f) {
  VideoMemory& video = f.program.host.video;
  video.showCursor(false);
  video.locate(f.row, f.col);
  video.print(f.text);
  // A field that reaches the right edge lets the cursor run past column 80; it stays on the
  // last column while the text itself is kept whole.
  video.locate(f.row, std::min(f.col + f.pos, screenCols));
  video.setCursorShape(f.insert ? insertCursorTop : overtypeCursorTop, cursorBottom);
  video.showCursor(true);
}

// Removes the character at `index`, keeping the width by a blank at the end.
void removeAt(std::string& text, std::size_t index) {
  text.erase(index, 1);
  text.push_back(' ');
}

// A printable character: inserted (pushing the last character out) or typed over.
void typeCharacter(FieldEdit& f, char ch) {
  if (f.pos >= f.width()) {
    beep(f.program.host);
    return;
  }
  if (f.insert) {
    f.text.insert(f.at(), 1, ch);
    f.text.pop_back();
  } else {
    f.text[f.at()] = ch;
  }
  ++f.pos;
}

// Acts on one key; true when the key leaves the field.
bool applyKey(FieldEdit& f, int code, int& moreFields) {
  Program& program = f.program;
  switch (code) {
    case keys::ins.code():
      f.insert = !f.insert;
      return false;
    case keys::backspace.code():
      if (f.pos > 0) {
        --f.pos;
        removeAt(f.text, f.at());
      }
      return false;
    case keys::del.code():
      if (f.pos < f.width()) removeAt(f.text, f.at());
      return false;
    case keys::left.code():
      if (f.pos > 0)
        --f.pos;
      else
        beep(program.host);
      return false;
    case keys::right.code():
      if (f.pos < f.width())
        ++f.pos;
      else
        beep(program.host);
      return false;
    case keys::home.code():
      f.pos = 0;
      return false;
    case keys::end.code():
      // On the last character, not past it; an empty field has no last character.
      f.pos = std::max(f.width() - 1, 0);
      return false;
    case keys::up.code():
      --program.formField;
      moreFields = 1;
      return true;
    case keys::down.code():
      ++program.formField;
      moreFields = 1;
      return true;
    case keys::enter.code():
      ++program.formField;
      moreFields = program.formField > program.formFieldCount ? 0 : 1;
      return true;
    case keys::esc.code():
      moreFields = 0;
      return true;
    default:
      break;
  }
  if (code < 32 || code > 255 || f.refused.find(static_cast<char>(code)) != std::string_view::npos)
    beep(program.host);
  else
    typeCharacter(f, static_cast<char>(code));
  return false;
}

// Keeps the form's field number in range, Up from the first and Down from the last wrapping.
void wrapFormField(Program& program) {
  if (program.formField > program.formFieldCount) program.formField = 1;
  if (program.formField < 1) program.formField = program.formFieldCount;
}

}  // namespace

int readKeyCode(Program& program) {
  // A lone zero byte in the queue (a macro may hold one) is no key; wait for a real one.
  for (;;) {
    const Key key = program.host.waitKey();
    if (!key.isNone()) return key.code();
  }
}

void editField(Program& program, std::string& text, int& moreFields, std::string_view refused) {
  const Cursor& start = program.host.video.cursor();
  FieldEdit f{program, text, start.row, start.col, 0, program.host.keyboard.shift().insert,
              refused};
  for (bool done = false; !done;) {
    show(f);
    done = applyKey(f, readKeyCode(program), moreFields);
    wrapFormField(program);
  }
}

void runForm(Program& program, std::span<const FieldPlace> places, std::span<std::string> texts,
             std::string_view refused) {
  const std::size_t count = std::min(places.size(), texts.size());
  if (count == 0) return;
  program.formField = 1;
  program.formFieldCount = static_cast<int>(count);
  int moreFields = 1;
  do {
    // editField wraps formField into 1..count; the clamp only keeps the index safe.
    const int field = std::clamp(program.formField, 1, program.formFieldCount);
    const auto index = static_cast<std::size_t>(field - 1);
    program.host.video.locate(places[index].row, places[index].col);
    editField(program, texts[index], moreFields, refused);
  } while (moreFields != 0);
}

}  // namespace wren
