// The command lines that start the outside transfer programs, one per protocol and direction.
#pragma once

#include <string>

namespace wren {

enum class TransferDirection { send, receive };

// The first and last rows of the transfer menu, one protocol each: ASCII is the first, and
// 1K XMODEM the row a card without a known protocol letter starts on.
inline constexpr int asciiRow = 4;
inline constexpr int xmodem1kRow = 5;
inline constexpr int xmodemCrcRow = 6;
inline constexpr int imodemRow = 7;
inline constexpr int ymodemGRow = 8;
inline constexpr int quickBRow = 9;
inline constexpr int ymodemBatchRow = 10;
inline constexpr int zmodemRow = 11;

// What goes into a command line besides the protocol and direction.
struct TransferValues {
  std::string comPort;     // the setting, read when the line is built
  std::string speed;       // the four characters from the card's note
  std::string duplexWord;  // "HALF" or "FULL", fixed when the row was chosen
  std::string fileName;    // as typed; empty where the protocol carries the names
};

// Whether a protocol row asks for a file name: every row when sending, and on receiving
// only the rows whose protocols do not carry the names themselves.
bool asksFileName(int row, TransferDirection direction);

// The command line of a protocol row (5 to 11) and direction. A file name or port that /bin/sh
// would read as more than one plain word is quoted; a speed that is not a number raises error
// 64, since a line speed of letters would only mislead the program it is given to.
std::string transferCommandLine(int row, TransferDirection direction, const TransferValues& values);

// A word for /bin/sh: as it stands when it holds only letters, digits and "._-/", otherwise
// in single quotes, with each single quote of its own closed, escaped and reopened.
std::string shellWord(const std::string& text);

}  // namespace wren
