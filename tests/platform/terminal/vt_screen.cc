/*
 * Replays terminal output byte by byte and keeps the cells, cursor, pen and modes it leaves
 * behind. A state machine in feed sends ground bytes to print or control, while an escape byte
 * leads through escape to a one-step action, a charset choice or a CSI whose parameters collect
 * until its final byte. That state outlives the call, so a sequence or a UTF-8 character may be
 * split between two feeds. Printing and line feeds share the pending wrap and the scroll margins,
 * and rows and columns count from 1 throughout.
 */
#include "platform/terminal/vt_screen.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"

namespace wren::test {

namespace {

// An omitted number becomes -1, so callers can tell it from an explicit 0. "5;;12" gives 5, -1,
// 12, and empty text gives a single -1, so n[0] always exists.
std::vector<int> numbers(std::string_view text) {
  std::vector<int> out;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    } else if (c == ';') {
      out.push_back(value);
      value = -1;
    }
  }
  out.push_back(value);
  return out;
}

// Bytes outside printable ASCII are spelled in hex, so ESC appears as \x1b and does not act on the
// terminal that shows the test's output.
std::string describe(std::string_view what, std::string_view text) {
  std::string out(what);
  out += ": ";
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

VtScreen::VtScreen(int rows, int cols)
    : rows_(rows),
      cols_(cols),
      cells_(static_cast<std::size_t>(rows * cols)),
      otherBuffer_(cells_.size()),
      marginBottom_(rows) {}

VtCell& VtScreen::cell(int row, int col) {
  // Cells lie row after row: with 80 columns, row 2 column 3 is index 82. There is no range check,
  // so the cursor and the margins must stay on the screen.
  return cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
}

const VtCell& VtScreen::at(int row, int col) const {
  return cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
}

std::string VtScreen::rowText(int row) const {
  std::string out;
  for (int col = 1; col <= cols_; ++col) appendUtf8(out, at(row, col).ch);
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole string is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

void VtScreen::feed(std::string_view bytes) {
  for (unsigned char b : bytes) {
    switch (state_) {
      case State::utf8:
        // The byte that breaks the character is used up with it; parsing resumes at the next byte.
        if ((b & 0xC0) != 0x80) {
          problems.push_back(describe("bad UTF-8", std::string(1, static_cast<char>(b))));
          state_ = State::ground;
          break;
        }
        // Each continuation byte adds six bits: E2 94 80 grows from 0x2 to 0x94 to 0x2500.
        utf8Value_ = (utf8Value_ << 6) | (b & 0x3F);
        if (--utf8Left_ == 0) {
          state_ = State::ground;
          if (utf8Value_ >= 0x80 && utf8Value_ < 0xA0)
            problems.push_back("C1 control code point");
          else
            print(utf8Value_);
        }
        break;
      case State::escape:
        escape(b);
        break;
      case State::charset:
        if (b != 'B') problems.push_back(describe("charset", std::string(1, static_cast<char>(b))));
        state_ = State::ground;
        break;
      case State::csi:
        // Parameter and intermediate bytes are gathered here; the first byte from 0x40 to 0x7E
        // ends the sequence and selects its action.
        if (b >= 0x20 && b <= 0x3F) {
          params_ += static_cast<char>(b);
        } else if (b >= 0x40 && b <= 0x7E) {
          state_ = State::ground;
          csi(b);
        } else {
          problems.push_back(describe("byte inside CSI", params_ + static_cast<char>(b)));
          state_ = State::ground;
        }
        break;
      case State::ground:
        if (b < 0x20 || b == 0x7F) {
          control(b);
        } else if (b < 0x80) {
          print(b);
        } else if ((b & 0xE0) == 0xC0) {
          utf8Value_ = b & 0x1F, utf8Left_ = 1, state_ = State::utf8;
        } else if ((b & 0xF0) == 0xE0) {
          utf8Value_ = b & 0x0F, utf8Left_ = 2, state_ = State::utf8;
        } else if ((b & 0xF8) == 0xF0) {
          utf8Value_ = b & 0x07, utf8Left_ = 3, state_ = State::utf8;
        } else {
          problems.push_back(describe("bad UTF-8 lead", std::string(1, static_cast<char>(b))));
        }
        break;
    }
  }
}

void VtScreen::print(char32_t ch) {
  // A character in the last column leaves the cursor there, and the wrap happens only when another
  // one follows. Filling the bottom right cell therefore does not scroll by itself.
  if (pendingWrap_) {
    pendingWrap_ = false;
    cursorCol = 1;
    // Counted here and not in lineFeed, which a newline also reaches, so that only wraps add to
    // it.
    if (cursorRow == marginBottom_) ++scrolls;
    lineFeed();
  }
  VtCell& c = cell(cursorRow, cursorCol);
  // The pen supplies colours and blink; its own character is replaced on the next line.
  c = pen_;
  c.ch = ch;
  if (cursorCol < cols_)
    ++cursorCol;
  else if (autoWrap || !honourAutoWrapMode)
    pendingWrap_ = true;
}

void VtScreen::control(unsigned char byte) {
  switch (byte) {
    case '\r':
      cursorCol = 1;
      pendingWrap_ = false;
      break;
    case '\n':
      pendingWrap_ = false;
      lineFeed();
      break;
    case '\b':
      if (cursorCol > 1) --cursorCol;
      pendingWrap_ = false;
      break;
    case '\a':
      ++bells;
      break;
    case 0x1B:
      state_ = State::escape;
      break;
    default:
      problems.push_back(describe("control byte", std::string(1, static_cast<char>(byte))));
  }
}

// Only a cursor on the bottom margin scrolls. Anywhere else it moves down, stopping at the last
// row, so a cursor below the margins never moves the region.
void VtScreen::lineFeed() {
  if (cursorRow != marginBottom_) {
    if (cursorRow < rows_) ++cursorRow;
    return;
  }
  // Going from the top down reads each row before it is overwritten.
  for (int row = marginTop_; row < marginBottom_; ++row)
    for (int col = 1; col <= cols_; ++col) cell(row, col) = cell(row + 1, col);
  // The new line takes the pen's background, as xterm and tmux scroll.
  VtCell blank;
  blank.bg = pen_.bg;
  for (int col = 1; col <= cols_; ++col) cell(marginBottom_, col) = blank;
}

void VtScreen::reverseIndex() {
  pendingWrap_ = false;
  if (cursorRow != marginTop_) {
    if (cursorRow > 1) --cursorRow;
    return;
  }
  ++reverseScrolls;
  // Rows are copied from the bottom up, the opposite of lineFeed, because they move down.
  for (int row = marginBottom_; row > marginTop_; --row)
    for (int col = 1; col <= cols_; ++col) cell(row, col) = cell(row - 1, col);
  for (int col = 1; col <= cols_; ++col) cell(marginTop_, col) = VtCell{};
}

void VtScreen::clear() {
  std::fill(cells_.begin(), cells_.end(), VtCell{});
}

void VtScreen::escape(unsigned char b) {
  // Ground is the default outcome; only the two prefixes that need more bytes change it again.
  state_ = State::ground;
  if (b == '[') {
    state_ = State::csi;
    params_.clear();
  } else if (b == '(') {
    state_ = State::charset;
  } else if (b == 'M') {
    reverseIndex();
  } else if (b == '7') {
    cursorSavedRow_ = cursorRow, cursorSavedCol_ = cursorCol;
  } else if (b == '8') {
    cursorRow = cursorSavedRow_, cursorCol = cursorSavedCol_;
    pendingWrap_ = false;
  } else {
    problems.push_back(describe("escape", std::string(1, static_cast<char>(b))));
  }
}

void VtScreen::csi(unsigned char final) {
  const std::string text = params_ + static_cast<char>(final);
  const bool isPrivate = !params_.empty() && params_[0] == '?';
  const bool spaced = !params_.empty() && params_.back() == ' ';
  std::vector<int> n = numbers(isPrivate ? std::string_view(params_).substr(1) : params_);
  const int first = n[0];
  // A movement count that is missing or 0 means 1.
  const int count = first < 1 ? 1 : first;
  // Only cursor movements end a pending wrap, as in xterm; a rendition change does not.
  if (!isPrivate && !spaced && std::string_view("HfABCDr").find(static_cast<char>(final)) !=
                                    std::string_view::npos)
    pendingWrap_ = false;
  if (isPrivate) {
    // One sequence may carry several modes: "?7;25l" turns auto-wrap off and hides the cursor.
    for (int mode : n) {
      if (final == 'c') {
        consoleCursor = mode;
      } else if (final != 'h' && final != 'l') {
        problems.push_back(describe("private CSI", text));
      } else if (mode == 25) {
        cursorVisible = final == 'h';
      } else if (mode == 7) {
        autoWrap = final == 'h';
      } else if (mode == 1049) {
        bool on = final == 'h';
        // Repeating the current state must do nothing, or a second switch-on would swap the main
        // screen back in and overwrite the saved cursor.
        if (on == altScreen) continue;
        if (on) savedRow_ = cursorRow, savedCol_ = cursorCol;
        // The main screen waits untouched in otherBuffer_ while the alternate one, blank on entry,
        // is in use.
        std::swap(cells_, otherBuffer_);
        altScreen = on;
        if (on) clear();
        if (!on) cursorRow = savedRow_, cursorCol = savedCol_;
      } else {
        problems.push_back(describe("mode", text));
      }
    }
    return;
  }
  if (spaced) {
    if (final == 'q')
      cursorStyle = first < 0 ? 0 : first;
    else
      problems.push_back(describe("CSI", text));
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      // Missing or zero coordinates mean 1, and large ones stop at the edge: on 25 rows, "99;1H"
      // goes to row 25.
      cursorRow = std::clamp(first < 1 ? 1 : first, 1, rows_);
      cursorCol = std::clamp(n.size() > 1 && n[1] > 0 ? n[1] : 1, 1, cols_);
      break;
    case 'A':
      // The top margin stops only a cursor that starts at or below it. With the margin at 5,
      // moving up 5 from row 7 ends at 5, but from row 3 it ends at 1.
      cursorRow = std::max(cursorRow - count, cursorRow >= marginTop_ ? marginTop_ : 1);
      break;
    case 'B':
      cursorRow = std::min(cursorRow + count, cursorRow <= marginBottom_ ? marginBottom_ : rows_);
      break;
    case 'C':
      cursorCol = std::min(cursorCol + count, cols_);
      break;
    case 'D':
      cursorCol = std::max(cursorCol - count, 1);
      break;
    case 'J':
      if (first == 2)
        clear();
      else
        problems.push_back(describe("erase", text));
      break;
    case 'K': {
      // Erased cells take the pen's background, as xterm and tmux erase.
      VtCell blank;
      blank.bg = pen_.bg;
      const int from = first == 2 ? 1 : cursorCol;
      if (first > 0 && first != 2) {
        problems.push_back(describe("erase in line", text));
        break;
      }
      for (int col = from; col <= cols_; ++col) cell(cursorRow, col) = blank;
      break;
    }
    case 'r':
      // Without parameters the region is the whole screen again. The cursor goes home either way.
      marginTop_ = first < 1 ? 1 : first;
      marginBottom_ = n.size() > 1 && n[1] > 0 ? n[1] : rows_;
      cursorRow = 1;
      cursorCol = 1;
      break;
    case 'm':
      sgr();
      break;
    default:
      problems.push_back(describe("CSI", text));
  }
}

void VtScreen::sgr() {
  std::vector<int> n = numbers(params_);
  for (std::size_t i = 0; i < n.size(); ++i) {
    // An omitted number counts as 0, so a bare "CSI m" resets the pen.
    int p = n[i] < 0 ? 0 : n[i];
    if (p == 0) {
      pen_ = VtCell{};
    } else if (p == 5) {
      pen_.blink = true;
    } else if (p == 25) {
      pen_.blink = false;
    } else if (p >= 30 && p <= 37) {
      pen_.fg = VtColour::ansi(p - 30);
    } else if (p >= 90 && p <= 97) {
      pen_.fg = VtColour::ansi(p - 90 + 8);
    } else if (p >= 40 && p <= 47) {
      pen_.bg = VtColour::ansi(p - 40);
    } else if (p >= 100 && p <= 107) {
      pen_.bg = VtColour::ansi(p - 100 + 8);
    } else if ((p == 38 || p == 48) && i + 4 < n.size() && n[i + 1] == 2) {
      // The components are packed as 0xRRGGBB: 38;2;255;128;0 gives 0xFF8000.
      auto rgb = static_cast<std::uint32_t>(n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4]);
      (p == 38 ? pen_.fg : pen_.bg) = VtColour::direct(rgb);
      // Steps over the mode and the components, which would otherwise be read as codes of their
      // own.
      i += 4;
    } else {
      problems.push_back(describe("SGR", params_ + "m"));
    }
  }
}

}  // namespace wren::test
