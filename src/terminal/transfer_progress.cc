#include "terminal/transfer_progress.h"

#include <cstdio>

#include "platform/cp437.h"

namespace wren {

namespace {

// A line of lrzsz's that never ends is taken as a line at this length.
constexpr std::size_t longestLine = 1024;
constexpr std::size_t messagesKept = 8;
// The longest file name shown; the rest of the row is the screen's.
constexpr std::size_t nameShown = 64;

bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The numbers of "Bytes received: 123/ 456   BPS:..." or "Bytes Sent: 123   BPS:...".
bool parseCount(std::string_view text, std::int64_t& done, std::int64_t& total) {
  long long a = 0, b = 0;
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%lld / %lld", &a, &b) == 2) {
    done = a;
    total = b;
    return true;
  }
  if (std::sscanf(copy.c_str(), "%lld", &a) == 1) {
    done = a;
    return true;
  }
  return false;
}

// Rounds to whole seconds first, so 59.6 becomes 1:00 and 3725.6 becomes 1:02:06. A negative time,
// which screen() passes when none can be worked out, shows as dashes.
std::string clock(double seconds) {
  if (seconds < 0 || seconds > 99 * 3600) return "--:--";
  const auto s = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

}  // namespace

std::string glyphText(std::string_view bytes) { return cp437ToUtf8(std::string(bytes)); }

std::string progressScreenStart() {
  // The scrolling region puts the cursor home; each row is erased in the current colour and
  // the cursor moved down without scrolling.
  std::string out = "\x1b[1;24r";
  for (int row = 1; row <= 24; ++row) out += row < 24 ? "\x1b[2K\x1b[B" : "\x1b[2K";
  out += "\x1b[H";
  return out;
}

std::string progressScreenEnd() { return "\x1b" "7\x1b[r\x1b" "8"; }

// partial_ outlives the call, so a line split between two reads is put together again. A CR ends a
// line as an LF does; the empty line that CR LF then gives is dropped by line().
void TransferProgress::take(std::string_view messages, double now) {
  for (char c : messages) {
    if (c == '\r' || c == '\n') {
      line(partial_, now);
      partial_.clear();
      continue;
    }
    partial_ += c;
    if (partial_.size() >= longestLine) {
      line(partial_, now);
      partial_.clear();
    }
  }
}

void TransferProgress::startFile(std::string_view name, double now) {
  name_ = std::string(name);
  fileStart_ = now;
  // carried_ runs on over the whole transfer, so its value here is what screen() subtracts to get
  // this file's own bytes.
  carriedAtStart_ = carried_;
  told_ = -1;
  const auto size = sizes_.find(name_);
  total_ = size == sizes_.end() ? -1 : size->second;
}

void TransferProgress::line(std::string_view text, double now) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  text.remove_prefix(first);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

  for (std::string_view start : {"Receiving: ", "Sending: ", "rx: ready to receive "})
    if (startsWith(text, start)) {
      // The end of a batch is sent as a file without a name.
      if (text.size() > start.size()) startFile(text.substr(start.size()), now);
      return;
    }
  // sx: "Sending NAME, 2343 blocks: Give your local XMODEM receive command now."
  if (startsWith(text, "Sending ")) {
    // The last comma is the one before the block count, so a name such as "a, b.txt" stays whole.
    const std::size_t comma = text.rfind(", ");
    if (comma != std::string_view::npos) startFile(text.substr(8, comma - 8), now);
    return;
  }
  for (std::string_view start : {"Bytes received:", "Bytes Sent:"})
    if (startsWith(text, start)) {
      // Starts from the known total, so a count without a size, or with a size of 0, does not wipe
      // out what expect() gave.
      std::int64_t total = total_;
      if (parseCount(text.substr(start.size()), told_, total) && total > 0) total_ = total;
      return;
    }
  // Counts of blocks: the line's own count serves better.
  for (std::string_view noise : {"Blocks received:", "Xmodem sectors", "Ymodem sectors",
                                 "rz waiting to receive", "rb waiting to receive",
                                 "Transfer complete"})
    if (startsWith(text, noise)) return;
  messages_.emplace_back(text);
  if (messages_.size() > messagesKept) messages_.pop_front();
}

std::string TransferProgress::screen(double now) const {
  const std::int64_t bytes = told_ >= 0 ? told_ : carried_ - carriedAtStart_;
  const double elapsed = now - fileStart_;
  // No rate without a file or before any time has passed, which also avoids dividing by zero.
  const double rate = name_.empty() || elapsed <= 0 ? 0 : static_cast<double>(bytes) / elapsed;
  std::string out = "\x1b[H";
  auto row = [&out](const std::string& text) { out += text + "\x1b[K\r\n"; };
  row(glyphText(title_));
  row("");
  row("  File        " + (name_.empty() ? std::string("(waiting for the other side)")
                                          : glyphText(name_.substr(0, nameShown))));
  std::string count = std::to_string(bytes);
  if (total_ > 0) count += " of " + std::to_string(total_);
  row("  Bytes       " + (name_.empty() ? std::string() : count));
  row("  Rate        " +
      (rate > 0 ? std::to_string(static_cast<long long>(rate)) + " bytes a second" : std::string()));
  // With 3000 of 9000 bytes after 10 seconds the rate is 300 and 20 seconds are left. An unknown
  // size or rate gives -1.
  const double left =
      total_ > 0 && rate > 0 ? static_cast<double>(total_ - bytes) / rate : -1;
  row("  Time left   " + (name_.empty() ? std::string() : clock(left)));
  return out;
}

std::string TransferProgress::messages() const {
  std::string out;
  for (const std::string& m : messages_) out += glyphText(m) + "\r\n";
  return out;
}

}  // namespace wren
