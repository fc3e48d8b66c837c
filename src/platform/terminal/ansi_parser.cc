/*
 * Splits a terminal's byte stream into text, control codes and escape sequences and turns them
 * into calls on an AnsiScreen. The parser's state outlives a call of feed(), so a sequence cut in
 * two by the end of a buffer goes on in the next. Answers to the host and collected text gather in
 * AnsiOutput. When a sequence switches the printer, feed() stops early, and the caller must pass
 * the rest from the index returned. Typed keys are echoed to the same screen without going through
 * the parser.
 */
#include "platform/terminal/ansi_parser.h"

#include <algorithm>
#include <array>

namespace wren {

namespace {

constexpr unsigned char esc = 27, can = 24, sub = 26;

// The bytes that end a run of glyphs in text.
constexpr std::array<bool, 256> stopsText = [] {
  // Codes left out of this table, such as 1, CAN or DEL, stay in the run and are printed as
  // glyphs.
  std::array<bool, 256> stops{};
  for (int c : {int{esc}, int{'\r'}, int{'\n'}, int{'\b'}, int{'\a'}, int{'\t'}, int{'\f'}})
    stops[static_cast<std::size_t>(c)] = true;
  return stops;
}();

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

// Every slot is zeroed, since digits are added onto what a slot holds and an omitted number must
// read as 0.
void AnsiParser::startCsi() {
  state_ = State::csi;
  private_ = 0;
  intermediate_ = false;
  anyParam_ = false;
  current_ = 0;
  std::fill(std::begin(params_), std::end(params_), 0);
}

// Zero counts as omitted: ESC[0A goes up one row like ESC[A, and ESC[;5H means row 1, column 5.
int AnsiParser::param(int i, int otherwise) const {
  const int count = anyParam_ ? current_ + 1 : 0;
  return i < count && params_[i] != 0 ? params_[i] : otherwise;
}

void AnsiParser::control(unsigned char c, AnsiScreen& screen, AnsiOutput& out) {
  switch (c) {
    case '\r': screen.carriageReturn(); break;
    case '\n': screen.lineFeed(); break;
    case '\b': screen.backspace(); break;
    case '\a': screen.bell(); return;
    case '\t': screen.tab(1); break;
    case '\f': screen.formFeed(); break;
    default: return;
  }
  // The bell and codes without a case have returned by now, so neither gets into the collected
  // text.
  if (out.collectText) out.text += static_cast<char>(c);
}

void AnsiParser::escapeFinal(unsigned char c, AnsiScreen& screen) {
  switch (c) {
    case '7': screen.saveCursor(true); break;
    case '8': screen.restoreCursor(); break;
    case 'D': screen.lineFeed(); break;
    case 'M': screen.reverseIndex(); break;
    case 'E':
      screen.carriageReturn();
      screen.lineFeed();
      break;
    case 'H': screen.setTabStop(); break;
    case 'c': screen.reset(); break;
    default: break;
  }
}

// True only for a printer switch, which tells feed() to stop there; unknown finals are dropped.
bool AnsiParser::csiFinal(unsigned char c, AnsiScreen& screen, AnsiOutput& out) {
  // An intermediate byte makes it another command, whatever its final: ESC[1 A with a blank before
  // the A must not move the cursor.
  if (intermediate_) return false;
  const int count = anyParam_ ? current_ + 1 : 0;
  if (private_ == '?') {
    // One sequence may set several modes: ESC[?7;25h makes two calls, and without a number none is
    // made.
    if (c == 'h' || c == 'l')
      for (int i = 0; i < count; ++i) screen.setPrivateMode(params_[i], c == 'h');
    return false;
  }
  // Sequences marked with <, = or > share finals with the plain ones, so ESC[>c must not be
  // answered as ESC[c.
  if (private_ != 0) return false;
  const int n = param(0, 1);
  switch (c) {
    case '@': screen.insertChars(n); break;
    case 'A': screen.cursorUp(n); break;
    case 'B':
    case 'e': screen.cursorDown(n); break;
    case 'C':
    case 'a': screen.cursorForward(n); break;
    case 'D': screen.cursorBack(n); break;
    case 'E':
      screen.cursorDown(n);
      screen.carriageReturn();
      break;
    case 'F':
      screen.cursorUp(n);
      screen.carriageReturn();
      break;
    case 'G':
    case '`': screen.moveToColumn(n); break;
    case 'H':
    case 'f': screen.moveTo(n, param(1, 1)); break;
    case 'I': screen.tab(n); break;
    // Here 0 is a choice of its own, so the default is 0 and not the count n.
    case 'J': screen.eraseInDisplay(param(0, 0)); break;
    case 'K': screen.eraseInLine(param(0, 0)); break;
    case 'L': screen.insertLines(n); break;
    case 'M': screen.deleteLines(n); break;
    case 'P': screen.deleteChars(n); break;
    case 'S': screen.scrollUp(n); break;
    // With more numbers it is another terminal's mouse tracking.
    case 'T': if (count <= 1) screen.scrollDown(n); break;
    case 'X': screen.eraseChars(n); break;
    case 'Z': screen.backTab(n); break;
    case 'b': screen.repeatLast(n); break;
    case 'c':
      if (param(0, 0) == 0) out.replies += "\x1b[?1;0c";
      break;
    case 'd': screen.moveToRow(n); break;
    case 'g': screen.clearTabStops(param(0, 0)); break;
    case 'i':
      if (param(0, 0) == 5 || param(0, 0) == 4) {
        out.printer = param(0, 0) == 5 ? AnsiOutput::Printer::on : AnsiOutput::Printer::off;
        return true;
      }
      break;
    case 'm': screen.selectRendition(params_, count); break;
    case 'n':
      if (param(0, 0) == 5) out.replies += "\x1b[0n";
      if (param(0, 0) == 6) {
        // Row 3, column 10 is reported as ESC[3;10R.
        out.replies += "\x1b[";
        appendNumber(out.replies, screen.row());
        out.replies += ';';
        appendNumber(out.replies, screen.col());
        out.replies += 'R';
      }
      break;
    case 's': screen.saveCursor(false); break;
    case 'u': screen.restoreCursor(); break;
    default: break;
  }
  return false;
}

std::size_t AnsiParser::feed(std::string_view bytes, AnsiScreen& screen, AnsiOutput& out) {
  // Paired with giveCursor() on both ways out, the early return included.
  screen.takeCursor();
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    if (state_ == State::ground) {
      const std::size_t start = i;
      while (i < size && !stopsText[static_cast<unsigned char>(data[i])]) ++i;
      if (i > start) {
        screen.print(data + start, i - start);
        if (out.collectText) out.text.append(data + start, i - start);
      }
      if (i == size) break;
      const auto c = static_cast<unsigned char>(data[i++]);
      if (c == esc)
        state_ = State::escape;
      else
        control(c, screen, out);
      continue;
    }
    const auto c = static_cast<unsigned char>(data[i++]);
    // Strings are handled before the control codes, so a return or line feed inside one is
    // swallowed and not carried out.
    if (state_ == State::string || state_ == State::stringEscape) {
      if (state_ == State::stringEscape) {
        if (c == '\\') {
          state_ = State::ground;
          continue;
        }
        // Any other escape ends the string and is a sequence of its own.
        state_ = State::escape;
        // The byte is read again as the one after ESC, so ESC[2J breaking into a string still
        // erases.
        --i;
        continue;
      }
      if (c == esc) {
        state_ = State::stringEscape;
      } else if ((c == '\a' && oscString_) || c == can || c == sub ||
                 ++stringLength_ > stringBound) {
        // The bell ends only an ESC] string. The bound keeps a string that is never closed from
        // swallowing all later output.
        state_ = State::ground;
      }
      continue;
    }
    // Inside a sequence a control does its work as it would in text, ESC begins another
    // sequence, CAN and SUB abandon it; the other controls and DEL do nothing there.
    if (c < 32 || c == 127) {
      if (c == esc)
        state_ = State::escape;
      else if (c == can || c == sub)
        state_ = State::ground;
      else
        control(c, screen, out);
      // The state and the numbers so far are kept: ESC[1, a return, then 2A goes to the first
      // column and then up 12.
      continue;
    }
    switch (state_) {
      case State::escape:
        if (c == '[') {
          startCsi();
        } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
          state_ = State::string;
          // Kept because the other four kinds of string may hold a bell as content.
          oscString_ = c == ']';
          stringLength_ = 0;
        } else if (c < 0x30) {
          // ESC(B comes this way: the bracket waits for one more byte, and the B is dropped
          // instead of printed.
          state_ = State::escapeIntermediate;
        } else if (c < 0x7f) {
          state_ = State::ground;
          escapeFinal(c, screen);
        } else {
          // No sequence: the byte is text.
          state_ = State::ground;
          // Stepping back lets the ground state print the byte with the run it begins.
          --i;
        }
        break;
      case State::escapeIntermediate:
        if (c >= 0x30) {
          state_ = State::ground;
          if (c >= 0x80) --i;
        }
        break;
      case State::csi:
        if (c >= '0' && c <= '9') {
          if (intermediate_) {
            state_ = State::csiIgnore;
            break;
          }
          anyParam_ = true;
          int& p = params_[current_];
          // Held to the limit at each digit, so a long row of digits cannot overflow: 99999
          // becomes 65535.
          p = std::min(p * 10 + (c - '0'), 65535);
        } else if (c == ';' || c == ':') {
          // A separator alone counts as numbers given: after ESC[; there are two, both 0.
          anyParam_ = true;
          // Past the last slot the numbers run together in it, and are read as one.
          if (current_ + 1 < maxParams) ++current_;
        } else if (c >= 0x3c && c <= 0x3f) {
          // A marker is valid only straight after the bracket; anywhere else the sequence is
          // skipped to its final byte.
          if (anyParam_ || private_ || intermediate_)
            state_ = State::csiIgnore;
          else
            private_ = static_cast<char>(c);
        } else if (c < 0x30) {
          intermediate_ = true;
        } else if (c >= 0x40 && c < 0x7f) {
          // Set before the final is carried out, so that after an early return the next feed()
          // begins in text.
          state_ = State::ground;
          if (csiFinal(c, screen, out)) {
            screen.giveCursor();
            // The index is already past the final byte, so the sequence is not read twice.
            return i;
          }
        } else {
          state_ = State::csiIgnore;
        }
        break;
      case State::csiIgnore:
        if (c >= 0x40 && c < 0x7f) state_ = State::ground;
        break;
      default:
        break;
    }
  }
  screen.giveCursor();
  return i;
}

std::string typedText(std::string_view typed) {
  // Stays empty for such keys, so none of their bytes are echoed.
  std::string text;
  // A key's sequence, or an extended key sent as its zero byte and scan code.
  if (!typed.empty() && (typed.front() == '\x1b' || typed.front() == '\0')) return text;
  for (const char ch : typed) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r')
      text += "\r\n";
    else if (c == '\b')
      text += "\b \b";
    else if (c >= 32 && c != 127)
      text += ch;
  }
  return text;
}

// Goes round feed(), so a sequence of the host's that is half received is left as it stands.
std::string echoTyped(AnsiScreen& screen, std::string_view typed) {
  screen.takeCursor();
  const std::string text = typedText(typed);
  for (const char& ch : text) {
    // Return, line feed and backspace are the only controls typedText() lets through, so the rest
    // is printable.
    switch (ch) {
      case '\r': screen.carriageReturn(); break;
      case '\n': screen.lineFeed(); break;
      case '\b': screen.backspace(); break;
      default: screen.print(&ch, 1); break;
    }
  }
  screen.giveCursor();
  return text;
}

}  // namespace wren
