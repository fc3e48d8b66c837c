#include "terminal/transfer_ascii.h"

#include <fcntl.h>

#include <algorithm>

#include "core/modem.h"
#include "platform/error.h"
#include "platform/files.h"
#include "screen/primitives.h"

namespace wren {

namespace {

// The old system refused an empty name before it looked for a file.
void requireName(const std::string& fileName) {
  if (fileName.empty()) throw PlatformError(err::badFileName, "no file name given");
}

// Received text goes to the terminal area only: during a transfer neither the printer nor
// the log sees it.
std::string showReceived(Host& host) {
  std::string chunk = host.serial.readWaiting();
  filterReceivedText(host, chunk);
  host.video.printControl(chunk);
  return chunk;
}

}  // namespace

void filterReceivedText(Host& host, std::string& text) {
  std::replace(text.begin(), text.end(), '\b', '\x1d');
  std::erase(text, '\n');
  const auto formFeeds = std::erase(text, '\f');
  for (std::size_t i = 0; i < formFeeds; ++i) {
    scrollWindow(host, 1, 1, 24, 80, 0, host.video.attribute());
    host.video.locate(1, 1);
    host.video.showCursor(true);
  }
}

void asciiSend(TransferTerminal& terminal, const std::string& fileName) {
  Host& host = terminal.program.host;
  requireName(fileName);
  FileHandle file;
  file.open(fileName, O_RDONLY);
  // The file is read a block at a time; at the paced rate a byte takes far longer to send
  // than a block to read.
  std::string block(4096, '\0');
  std::size_t used = 0, filled = 0;
  std::int64_t offset = 0;
  for (;;) {
    if (host.serial.bytesWaiting() > 0) {
      showReceived(host);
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
    if (terminal.duplex == "H") host.video.printControl(byte);
  }
}

void asciiReceive(TransferTerminal& terminal, const std::string& fileName) {
  Host& host = terminal.program.host;
  requireName(fileName);
  FileHandle file;
  file.open(fileName, O_WRONLY | O_CREAT | O_TRUNC);
  std::int64_t length = 0;
  for (;;) {
    if (host.serial.bytesWaiting() == 0) {
      const Key key = host.pollKey();
      if (key.isNone()) continue;
      if (key == keys::esc) return;
      sendToModem(host, key.bytes());
      if (terminal.duplex == "H") host.video.printControl(key.bytes());
      continue;
    }
    std::string chunk = showReceived(host);
    if (chunk == "\r") chunk += '\n';
    file.writeAt(length, chunk.data(), chunk.size());
    length += static_cast<std::int64_t>(chunk.size());
  }
}

}  // namespace wren
