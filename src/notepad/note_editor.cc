/*
 * Runs a note through a grid of blank-padded lines: the text is wrapped into it on entry, each key
 * changes the grid and the cursor in place, and a save joins the lines back into one string.
 * Between keys each line is exactly the grid's width long, which the indexing in the key handlers
 * relies on, so a handler that shortens a line pads it again. Lines and columns count from 1, and
 * the column may be one past the width, where typing goes on after a full line. Handlers that
 * touch just the cursor's line leave its drawing to the next pass of the key loop, while those
 * that change several lines redraw them themselves.
 */
#include "notepad/note_editor.h"

#include <algorithm>

#include "core/program.h"
#include "platform/host.h"
#include "platform/terminal/key.h"
#include "screen/primitives.h"
#include "utilities/field_editor.h"

namespace wren {

namespace {

constexpr int insertCursorTop = 6;
constexpr int overtypeCursorTop = 1;
constexpr int cursorBottom = 7;

// An empty string counts as blank too.
bool isBlankLine(const std::string& line) {
  return line.find_first_not_of(' ') == std::string::npos;
}

// When nothing but blanks is found, npos + 1 wraps to 0 and the whole string goes.
std::string withoutTrailingBlanks(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Leading and trailing blanks removed, every run of blanks made one.
std::string singleSpaced(const std::string& text) {
  // Written in place and cut to length once: the whole note goes through here on every
  // character typed into it.
  std::string out(text.size(), ' ');
  std::size_t n = 0;
  for (char c : text) {
    if (c == ' ' && (n == 0 || out[n - 1] == ' ')) continue;
    out[n++] = c;
  }
  // The loop lets one blank through after a word, so at most one can be left at the end: "  a  b "
  // has become "a b " here.
  if (n > 0 && out[n - 1] == ' ') --n;
  out.resize(n);
  return out;
}

// Lines from..height (1-based) filled from the text, what is left over lost.
void fillLines(std::vector<std::string>& lines, std::string text, int from, int width) {
  // Once the text has run out, takeLine gives blank lines, so old content further down is cleared
  // as well.
  for (std::size_t i = static_cast<std::size_t>(from - 1); i < lines.size(); ++i) {
    TakenLine taken = takeLine(text, width);
    lines[i] = std::move(taken.line);
    text = std::move(taken.rest);
  }
}

// The result is 1-based; 0 means that the whole grid is blank.
int lastNonBlankLine(const std::vector<std::string>& lines) {
  for (int i = static_cast<int>(lines.size()); i >= 1; --i)
    if (!isBlankLine(lines[static_cast<std::size_t>(i - 1)])) return i;
  return 0;
}

// The state of one editing session. editNote fills it by position, so the order of the members
// matters.
struct NoteEdit {
  Program& program;
  std::vector<std::string> lines;
  NotePlace cursor;
  int top, left;
  int width, height;
  bool insert = true;

  std::string& line(int n) { return lines[static_cast<std::size_t>(n - 1)]; }
  std::string& current() { return line(cursor.line); }

  void drawLine(int n) {
    printAt(program.host, top + n, left + 2, line(n));
  }
  void drawLines(int from) {
    for (int n = from; n <= height; ++n) drawLine(n);
  }
  // Draws the cursor's line before placing the cursor, which is how a backspace, a delete or an
  // overtyped character gets to the screen. Column 1 falls at left + 2, and column width + 1 at
  // the place just after the text.
  void showCursor() {
    VideoMemory& video = program.host.video;
    video.showCursor(false);
    drawLine(cursor.line);
    video.locate(top + cursor.line, std::min(left + 1 + cursor.col, screenCols));
    video.setCursorShape(insert ? insertCursorTop : overtypeCursorTop, cursorBottom);
    video.showCursor(true);
  }
};

void load(NoteEdit& e, const std::string& text) {
  e.lines.assign(static_cast<std::size_t>(e.height), std::string(static_cast<std::size_t>(e.width), ' '));
  if (text.empty()) return;
  fillLines(e.lines, text, 1, e.width);
  const int last = lastNonBlankLine(e.lines);
  if (last == 0) return;
  // A blank typed after the last character: the line then ends in the placeholder, so the
  // last line of text is always re-wrapped, as the user will see it from now on.
  e.line(last) = withoutTrailingBlanks(e.line(last));
  // With "abc" the cursor is put at column 4, and the blank inserted there moves it to column 5.
  e.cursor = {last, static_cast<int>(e.line(last).size()) + 1};
  insertChar(e.lines, ' ', e.cursor, e.width, e.height);
}

// Backspace at the start of the note: the whole note run together, blank lines gone.
void reformatAll(NoteEdit& e) {
  // The blank after each line keeps its last word apart from the next line's first; the second
  // singleSpaced then removes what blank lines have piled up.
  std::string joined;
  for (const std::string& l : e.lines) {
    joined += singleSpaced(l);
    joined += ' ';
  }
  fillLines(e.lines, singleSpaced(joined), 1, e.width);
  e.cursor = {1, 1};
  e.drawLines(1);
}

// Backspace at the start of a lower line: the line joins the one above with one blank between.
void joinWithLineAbove(NoteEdit& e) {
  // Past the last column the inserted mark is the line's last character, so insertChar takes its
  // re-wrapping branch and draws the lower line up.
  e.cursor = {e.cursor.line - 1, e.width + 1};
  insertChar(e.lines, ' ', e.cursor, e.width, e.height);
  std::string& l = e.current();
  const int at = e.cursor.col - 2;  // the inserted blank, 0-based
  // The mark kept the blanks on both sides of it from merging: "abc" joined with "def" is now "abc
  // def" with the cursor at column 6. The run from index 3 to 5 becomes one blank and the cursor
  // goes to column 5, on the "d".
  if (at >= 0 && at < static_cast<int>(l.size()) && l[static_cast<std::size_t>(at)] == ' ') {
    int from = at;
    int to = at;
    while (from > 0 && l[static_cast<std::size_t>(from - 1)] == ' ') --from;
    while (to + 1 < static_cast<int>(l.size()) && l[static_cast<std::size_t>(to + 1)] == ' ') ++to;
    const std::string after = l.substr(static_cast<std::size_t>(to + 1));
    // The run begins the line when the line above was blank or the wrap broke just before the
    // mark; no blank is kept then.
    if (from == 0) {
      l = after;
      e.cursor.col = 1;
    } else {
      l = l.substr(0, static_cast<std::size_t>(from)) + " " + after;
      e.cursor.col = from + 2;
    }
    l.resize(static_cast<std::size_t>(e.width), ' ');
  }
  e.drawLines(1);
}

// Splits the line at the cursor, with the text after it keeping its columns on the new line. It is
// refused with a bell on the last line, or when the last line holds text that the shift would push
// out.
void openLine(NoteEdit& e) {
  const int r = e.cursor.line;
  if (r == e.height || !isBlankLine(e.line(e.height))) {
    e.program.host.video.printControl("\a");
    return;
  }
  // Goes from the bottom up, so that each line is copied before it is overwritten.
  for (int n = e.height; n > r + 1; --n) e.line(n) = e.line(n - 1);
  // At width 10 and column 4, "abcdef" is cut at 3: "abc" stays and "def" moves down behind three
  // blanks. One past the last column, the cut equals the width and the new line is all blank.
  const auto cut = static_cast<std::size_t>(std::min(e.cursor.col - 1, e.width));
  std::string moved = std::string(cut, ' ') + e.current().substr(cut);
  e.current().replace(cut, std::string::npos, static_cast<std::size_t>(e.width) - cut, ' ');
  e.line(r + 1) = std::move(moved);
  e.cursor = {r + 1, 1};
  e.drawLines(r);
}

// Lines before the last keep their padding, which holds the line breaks in a text without line
// ends: at width 5, "ab" above "cd" gives "ab   cd". A blank grid saves an empty text. The cursor
// moves to the last line of text, its column unchanged.
void save(NoteEdit& e, const NoteActions& actions) {
  const int last = lastNonBlankLine(e.lines);
  std::string text;
  for (int n = 1; n < last; ++n) text += e.line(n);
  if (last > 0) text += withoutTrailingBlanks(e.line(last));
  e.cursor.line = std::max(last, 1);
  if (actions.save) actions.save(text);
}

// Replaces characters without re-wrapping, so a word may run across the line's end.
void typeOver(NoteEdit& e, char c) {
  if (e.cursor.col <= e.width) {
    e.current()[static_cast<std::size_t>(e.cursor.col - 1)] = c;
    ++e.cursor.col;
    return;
  }
  // Past the last column the typing goes on at the start of the next line.
  if (e.cursor.line == e.height) {
    e.program.host.tone(999, 1);
    return;
  }
  e.drawLine(e.cursor.line);  // the line left behind shows its last character
  e.cursor = {e.cursor.line + 1, 1};
  e.current()[0] = c;
  e.cursor.col = 2;
}

}  // namespace

// The mark stands in for c during the wrap because c may be a blank, which single spacing would
// swallow, and because it can be found again wherever the wrap carries it.
void insertChar(std::vector<std::string>& lines, char c, NotePlace& cursor, int width, int height) {
  const auto w = static_cast<std::size_t>(width);
  std::string& l = lines[static_cast<std::size_t>(cursor.line - 1)];
  const auto at = std::min(static_cast<std::size_t>(cursor.col - 1), l.size());
  l.insert(at, 1, notePlaceholder);
  // The line is now one too long. A blank at its end can be cut off without losing text.
  if (l.back() == ' ') {
    l.resize(w);
  } else {
    // At width 5, a character typed after "ab cd" makes six, so the line breaks at the blank: "ab"
    // stays, "cd" and the new character go to the next line, and the cursor lands at column 4
    // there.
    std::string joined = l;
    for (std::size_t n = static_cast<std::size_t>(cursor.line); n < static_cast<std::size_t>(height); ++n) {
      joined += ' ';
      joined += lines[n];
    }
    fillLines(lines, singleSpaced(joined), cursor.line, width);
  }
  for (std::size_t n = 0; n < static_cast<std::size_t>(height); ++n) {
    const std::size_t col = lines[n].find(notePlaceholder);
    if (col == std::string::npos) continue;
    lines[n][col] = c;
    cursor = {static_cast<int>(n) + 1, static_cast<int>(col) + 2};
    return;
  }
  cursor = {height, width};
}

NoteEnd editNote(Program& program, const std::string& text, int top, int left, int bottom,
                 int right, const NoteActions& actions) {
  VideoMemory& video = program.host.video;
  const Cursor callerCursor = video.cursor();
  // The text area leaves out the frame and one column of margin on either side: corners 5, 10 and
  // 15, 40 give 27 columns by 9 lines.
  NoteEdit e{program, {}, {}, top, left, (right - 2) - (left + 2) + 1, (bottom - 1) - (top + 1) + 1};
  load(e, text);
  e.drawLines(1);

  NoteEnd end = NoteEnd::esc;
  for (bool done = false; !done;) {
    e.showCursor();
    const Key key = Key::fromCode(readKeyCode(program));
    if (key == keys::ins) {
      e.insert = !e.insert;
    } else if (key == keys::backspace) {
      // Closes the gap within this line alone; nothing is drawn up from the line below.
      if (e.cursor.col > 1) {
        e.current().erase(static_cast<std::size_t>(e.cursor.col - 2), 1);
        e.current().resize(static_cast<std::size_t>(e.width), ' ');
        --e.cursor.col;
      } else if (e.cursor.line == 1) {
        reformatAll(e);
      } else {
        joinWithLineAbove(e);
      }
    } else if (key == keys::del) {
      if (e.cursor.col <= e.width) {
        e.current().erase(static_cast<std::size_t>(e.cursor.col - 1), 1);
        e.current().resize(static_cast<std::size_t>(e.width), ' ');
      }
    } else if (key == keys::up) {
      e.cursor.line = std::max(e.cursor.line - 1, 1);
    } else if (key == keys::down) {
      e.cursor.line = std::min(e.cursor.line + 1, e.height);
    } else if (key == keys::left) {
      e.cursor.col = std::max(e.cursor.col - 1, 1);
    } else if (key == keys::right) {
      e.cursor.col = std::min(e.cursor.col + 1, e.width);
    } else if (key == keys::enter) {
      openLine(e);
    } else if (key == keys::home) {
      e.cursor.col = 1;
    } else if (key == keys::end) {
      // Goes just past the last character: column 1 on a blank line, width + 1 on a full one.
      e.cursor.col = static_cast<int>(withoutTrailingBlanks(e.current()).size()) + 1;
    } else if (key == keys::ctrl('s')) {
      save(e, actions);
    } else if (key == keys::ctrl('d')) {
      if (actions.remove) actions.remove();
      end = NoteEnd::deleted;
      done = true;
    } else if (key == keys::esc) {
      // Changes since the last Ctrl-S are dropped, as nothing is saved here.
      done = true;
    } else if (key.isExtended() || key.character() < 32) {
      // Must come after the tests for the control keys in use, whose codes are below 32 too.
      program.host.tone(999, 1);
    } else if (e.insert) {
      insertChar(e.lines, static_cast<char>(key.character()), e.cursor, e.width, e.height);
      // A re-wrap can change any line from the cursor's down, so the whole grid is drawn again.
      e.drawLines(1);
    } else {
      typeOver(e, static_cast<char>(key.character()));
    }
    if (e.cursor.line > e.height) e.cursor = {e.height, e.width};
  }
  video.showCursor(false);
  video.locate(callerCursor.row, callerCursor.col);
  return end;
}

}  // namespace wren
