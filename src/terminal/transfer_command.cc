/*
 * Turns a transfer menu row, a direction and the transfer's values into the command line of an
 * outside program. The file name and port pass through shellWord; the speed goes in unquoted, so
 * the rows that use it call requireSpeed first. A bad speed or a row without a program throws, and
 * no command line comes back.
 */
#include "terminal/transfer_command.h"

#include <algorithm>

#include "platform/error.h"

namespace wren {

namespace {

bool plainWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '_' || c == '-' || c == '/';
}

// A note written "Baud=300  " gives the speed with a blank beside its digits; that is still a
// speed, and the blank only separates words on the command line.
void requireSpeed(const std::string& speed) {
  const bool digitsOrBlanks =
      std::all_of(speed.begin(), speed.end(),
                  [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
  // An empty speed passes the test above, as all_of holds for no characters; this one turns it
  // down, and blanks alone too.
  const bool someDigit = std::any_of(speed.begin(), speed.end(), [](char c) { return c != ' '; });
  if (!digitsOrBlanks || !someDigit)
    throw PlatformError(err::badFileName, "line speed \"" + speed + "\" is not a number");
}

// Port 1, speed 1200, protocol C, receiving a.txt gives "QMXFER -L COM1 -B 1200 -P C -R -F a.txt".
std::string xmodemLine(const TransferValues& v, const char* protocol, TransferDirection direction) {
  return "QMXFER -L COM" + shellWord(v.comPort) + " -B " + v.speed + " -P " + protocol +
         (direction == TransferDirection::send ? " -S" : " -R") + " -F " + shellWord(v.fileName);
}

std::string dszPortAndSpeed(const TransferValues& v) {
  return "DSZ port " + shellWord(v.comPort) + " speed " + v.speed;
}

}  // namespace

// Plain words, and empty text, come back without quotes.
std::string shellWord(const std::string& text) {
  if (std::all_of(text.begin(), text.end(), plainWordByte)) return text;
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

bool asksFileName(int row, TransferDirection direction) {
  if (row == quickBRow) return false;
  // The range relies on the order of the row constants. For the rows beyond it, the receive
  // commands built below carry no file name.
  if (row >= asciiRow && row <= imodemRow) return true;
  return direction == TransferDirection::send;
}

std::string transferCommandLine(int row, TransferDirection direction, const TransferValues& v) {
  const bool sending = direction == TransferDirection::send;
  const std::string file = shellWord(v.fileName);
  switch (row) {
    case xmodem1kRow:
      requireSpeed(v.speed);
      return xmodemLine(v, "Y", direction);
    case xmodemCrcRow:
      requireSpeed(v.speed);
      return xmodemLine(v, "C", direction);
    case imodemRow:
      requireSpeed(v.speed);
      return xmodemLine(v, "I", direction);
    case ymodemGRow:
      return sending ? "DSZ handshake on sb " + file : "DSZ handshake on rb -g";
    case quickBRow:
      return "TCQB DOS " + v.duplexWord + " " + shellWord(v.comPort);
    case ymodemBatchRow:
      requireSpeed(v.speed);
      return dszPortAndSpeed(v) + (sending ? " handshake on sb -k " + file : " handshake on rb ");
    case zmodemRow:
      requireSpeed(v.speed);
      return dszPortAndSpeed(v) + (sending ? " handshake on sz " + file : " handshake on rz ");
    // The plain-text row ends here too, since the terminal carries out that transfer itself.
    default:
      throw PlatformError(err::illegalFunctionCall,
                          "no transfer program for menu row " + std::to_string(row));
  }
}

}  // namespace wren
