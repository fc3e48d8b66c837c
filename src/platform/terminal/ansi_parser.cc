#include "platform/terminal/ansi_parser.h"

#include <algorithm>
#include <array>

namespace wren {

namespace {

// What a byte is to the reader, in whatever state: the columns of the table below.
enum ByteClass : unsigned char {
  cEsc,        // ESC
  cAbandon,    // CAN, SUB: abandon a sequence; glyphs in text
  cAct,        // CR, LF, BS, BEL, HT, FF: act in text and inside a sequence alike
  cBel,        // BEL, which also ends an OSC string
  cControl,    // the other C0 controls: glyphs in text, nothing inside a sequence
  cDel,        // DEL
  cInter,      // 0x20 to 0x2F: intermediate bytes
  cDigit,      // 0 to 9
  cSep,        // ; and :
  cPrivate,    // < = > ?
  cCsi,        // [
  cString,     // ] P X ^ _: after ESC, the strings OSC, DCS, SOS, PM and APC
  cBackslash,  // \: after ESC inside a string, its end
  cFinal,      // the other bytes from 0x40 to 0x7E
  cHigh,       // 128 to 255
  classCount
};

constexpr std::array<ByteClass, 256> byteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (std::size_t c = 0; c < 256; ++c)
    classes[c] = c < 0x20    ? cControl
                 : c < 0x30  ? cInter
                 : c <= '9'  ? cDigit
                 : c <= ';'  ? cSep
                 : c < 0x40  ? cPrivate
                 : c < 0x7f  ? cFinal
                 : c == 0x7f ? cDel
                             : cHigh;
  for (std::size_t c : {'\r', '\n', '\b', '\t', '\f'}) classes[c] = cAct;
  classes['\a'] = cBel;
  classes[27] = cEsc;
  classes[24] = classes[26] = cAbandon;
  classes['['] = cCsi;
  for (std::size_t c : {']', 'P', 'X', '^', '_'}) classes[c] = cString;
  classes['\\'] = cBackslash;
  return classes;
}();

// What the reader does with a byte.
enum Action : unsigned char {
  aMissing,      // no entry: the table below is short of one (checked when compiled)
  aPrint,        // a glyph (in text, a run of them at once)
  aAct,          // CR, LF, BS, BEL, HT, FF act (AnsiParser::control)
  aIgnore,       // nothing
  aEscape,       // an ESC starts a sequence, abandoning the one under way
  aAbandon,      // the sequence is dropped: back to text
  aEscFinal,     // ESC and a final byte: carried out, back to text
  aEscInter,     // ESC and an intermediate: a sequence the terminal does not know
  aCsiStart,     // ESC [
  aStringStart,  // ESC ] and the other string openers
  aReprocess,    // no sequence after all: back to text, and the byte is read again there
  aGround,       // the end of a sequence the terminal does not know: back to text
  aParam,        // a digit of the current number
  aSeparator,    // the next number
  aPrivateMark,  // a private marker, such as the ? of CSI ? 25 l
  aCsiInter,     // an intermediate byte inside CSI
  aCsiFinal,     // CSI carried out, back to text
  aCsiIgnore,    // CSI goes wrong: swallowed up to its final byte
  aStringByte,   // one more byte of a string, which has a bound
  aStringBel,    // BEL ends an OSC string; in the others it is a byte of the string
  aStringEsc,    // ESC in a string: its end if a backslash follows
  aStringEnd,    // ESC \ ends the string
  aStringOther,  // ESC and another byte: the string has ended, and a sequence begins
};

// The whole reader: what a byte of each class does in each state, the rows in the order of
// AnsiParser::State. Columns: Esc, Abandon, Act, Bel, Control, Del, Inter, Digit; then Sep,
// Private, Csi, String, Backslash, Final, High.
constexpr int stateCount = 7;
constexpr Action transitions[stateCount][classCount] = {
    /* ground */
    {aEscape, aPrint, aAct, aAct, aPrint, aPrint, aPrint, aPrint,
     aPrint, aPrint, aPrint, aPrint, aPrint, aPrint, aPrint},
    /* escape */
    {aEscape, aAbandon, aAct, aAct, aIgnore, aIgnore, aEscInter, aEscFinal,
     aEscFinal, aEscFinal, aCsiStart, aStringStart, aEscFinal, aEscFinal, aReprocess},
    /* escape intermediate */
    {aEscape, aAbandon, aAct, aAct, aIgnore, aIgnore, aIgnore, aGround,
     aGround, aGround, aGround, aGround, aGround, aGround, aReprocess},
    /* csi */
    {aEscape, aAbandon, aAct, aAct, aIgnore, aIgnore, aCsiInter, aParam,
     aSeparator, aPrivateMark, aCsiFinal, aCsiFinal, aCsiFinal, aCsiFinal, aCsiIgnore},
    /* csi ignore */
    {aEscape, aAbandon, aAct, aAct, aIgnore, aIgnore, aIgnore, aIgnore,
     aIgnore, aIgnore, aGround, aGround, aGround, aGround, aIgnore},
    /* string */
    {aStringEsc, aAbandon, aStringByte, aStringBel, aStringByte, aStringByte, aStringByte,
     aStringByte, aStringByte, aStringByte, aStringByte, aStringByte, aStringByte, aStringByte,
     aStringByte},
    /* string escape */
    {aStringOther, aStringOther, aStringOther, aStringOther, aStringOther, aStringOther,
     aStringOther, aStringOther, aStringOther, aStringOther, aStringOther, aStringOther,
     aStringEnd, aStringOther, aStringOther},
};

constexpr bool everyEntryFilled = [] {
  for (const auto& row : transitions)
    for (const Action a : row)
      if (a == aMissing) return false;
  return true;
}();
static_assert(everyEntryFilled, "a row of the transition table is short");

// In text, the bytes that end a run of glyphs: those the ground row does not print.
constexpr std::array<bool, 256> stopsText = [] {
  std::array<bool, 256> stops{};
  for (std::size_t c = 0; c < 256; ++c) stops[c] = transitions[0][byteClasses[c]] != aPrint;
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
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    if (state_ == State::ground) {
      // Text goes to the screen a run of glyphs at a time.
      const std::size_t start = i;
      while (i < size && !stopsText[static_cast<unsigned char>(data[i])]) ++i;
      if (i > start) {
        screen.print(data + start, i - start);
        if (out.collectText) out.text.append(data + start, i - start);
      }
      if (i == size) break;
    }
    const auto c = static_cast<unsigned char>(data[i++]);
    switch (transitions[static_cast<int>(state_)][byteClasses[c]]) {
      case aMissing:
      case aPrint:
        // A single glyph; runs are taken above.
        screen.print(data + i - 1, 1);
        if (out.collectText) out.text += static_cast<char>(c);
        break;
      case aAct: control(c, screen, out); break;
      case aIgnore: break;
      case aEscape: state_ = State::escape; break;
      case aAbandon:
      case aGround:
      case aStringEnd: state_ = State::ground; break;
      case aEscFinal:
        state_ = State::ground;
        escapeFinal(c, screen);
        break;
      case aEscInter: state_ = State::escapeIntermediate; break;
      case aCsiStart: startCsi(); break;
      case aStringStart:
        state_ = State::string;
        oscString_ = c == ']';
        stringLength_ = 0;
        break;
      case aReprocess:
        state_ = State::ground;
        --i;
        break;
      case aParam:
        if (intermediate_) {
          state_ = State::csiIgnore;
          break;
        }
        anyParam_ = true;
        params_[current_] = std::min(params_[current_] * 10 + (c - '0'), 65535);
        break;
      case aSeparator:
        anyParam_ = true;
        // Past the last slot the numbers run together in it, and are read as one.
        if (current_ + 1 < maxParams) ++current_;
        break;
      case aPrivateMark:
        if (anyParam_ || private_ || intermediate_)
          state_ = State::csiIgnore;
        else
          private_ = static_cast<char>(c);
        break;
      case aCsiInter: intermediate_ = true; break;
      case aCsiFinal:
        state_ = State::ground;
        if (csiFinal(c, screen, out)) {
          return i;
        }
        break;
      case aCsiIgnore: state_ = State::csiIgnore; break;
      case aStringBel:
        if (oscString_) {
          state_ = State::ground;
          break;
        }
        [[fallthrough]];
      case aStringByte:
        if (++stringLength_ > stringBound) state_ = State::ground;
        break;
      case aStringEsc: state_ = State::stringEscape; break;
      case aStringOther:
        // Any other escape ends the string and is a sequence of its own.
        state_ = State::escape;
        --i;
        break;
    }
  }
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

std::string echoTyped(AnsiScreen& screen, std::string_view typed) {
  const std::string text = typedText(typed);
  for (const char& ch : text) {
    switch (ch) {
      case '\r': screen.carriageReturn(); break;
      case '\n': screen.lineFeed(); break;
      case '\b': screen.backspace(); break;
      default: screen.print(&ch, 1); break;
    }
  }
  return text;
}

}  // namespace wren
