#include "terminal/transfer_ascii.h"

#include <fcntl.h>

#include "core/modem.h"
#include "platform/error.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/serial_line.h"
#include "screen/snapshot.h"
#include "terminal/ansi_keys.h"
#include "terminal/ansi_mode.h"
#include "terminal/line_wait.h"
#include "terminal/terminal_screen.h"

namespace wren {

namespace {

// An empty name names no file; that is a bad name rather than a missing file.
void requireName(const std::string& fileName) {
  if (fileName.empty()) throw PlatformError(err::badFileName, "no file name given");
}

// Received text goes to the terminal area only: during a transfer neither the printer nor
// the log sees it. In ANSI mode the file keeps it as it came, as the log does.
std::string showReceived(Terminal& t) {
  std::string chunk = t.host.serial.readWaiting();
  if (ansiMode(t)) {
    showAnsiText(t, chunk);
    return chunk;
  }
  filterTerminalText(t.host, chunk);
  writeToTerminal(t, chunk);
  return chunk;
}

void echoKey(Terminal& t, const std::string& typed) {
  if (t.call.duplex != "H") return;
  if (ansiMode(t))
    echoTyped(t.ansiScreen, typed);
  else
    writeToTerminal(t, typed);
}

// A capture empties its file first, so it never takes one of the program's own, in any letter
// case and wherever the name says it lies: the open card file or WREN.PRM would be lost.
void refuseOwnFile(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::string last = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  if (isOwnFileName(last))
    throw PlatformError(err::badFileName, "\"" + fileName + "\" is one of the program's files");
}

}  // namespace

void asciiSend(Terminal& t, const std::string& fileName) {
  Host& host = t.host;
  requireName(fileName);
  FileHandle file;
  file.open(fileName, O_RDONLY);
  // The file is read a block at a time; at the paced rate a byte takes far longer to send
  // than a block to read.
  std::string block(4096, '\0');
  std::size_t used = 0, filled = 0;
  std::int64_t offset = 0;
  for (;;) {
    // Once the remote has hung up, the rest of the file would reach the modem as commands
    // (a line "ATDT..." in it would dial). The on-line loop then finds the call over.
    if (!host.serial.carrier()) return;
    if (host.serial.bytesWaiting() > 0) {
      showReceived(t);
      continue;
    }
    if (used == filled) {
      filled = file.readAt(offset, block.data(), block.size());
      offset += static_cast<std::int64_t>(filled);
      used = 0;
      if (filled == 0) return;
    }
    const std::string byte(1, block[used++]);
    sendToModem(host, byte);
    echoKey(t, byte);
  }
}

void asciiReceive(Terminal& t, const std::string& fileName) {
  Host& host = t.host;
  requireName(fileName);
  refuseOwnFile(fileName);
  FileHandle file;
  file.open(fileName, O_WRONLY | O_CREAT | O_TRUNC);
  std::int64_t length = 0;
  for (;;) {
    if (host.serial.bytesWaiting() == 0) {
      const Key key = waitForKeyOrLine(host);
      if (key.isNone()) continue;
      if (key == keys::esc) return;
      const std::string bytes = ansiMode(t) ? ansiKeyBytes(key) : key.bytes();
      sendToModem(host, bytes);
      echoKey(t, bytes);
      continue;
    }
    std::string chunk = showReceived(t);
    if (chunk == "\r" && !ansiMode(t)) chunk += '\n';
    file.writeAt(length, chunk.data(), chunk.size());
    length += static_cast<std::int64_t>(chunk.size());
  }
}

}  // namespace wren
