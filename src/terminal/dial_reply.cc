#include "terminal/dial_reply.h"

#include <string_view>

namespace wren {

namespace {

// The numeric results of the Hayes set and the extended CONNECT speeds most modems share.
DialResult numericResult(std::string_view code) {
  if (code == "1" || code == "5") return DialResult::connect;
  if (code.size() == 2 && code[0] == '1') return DialResult::connect;  // 10 to 19
  if (code == "9") return DialResult::connect;
  if (code == "3") return DialResult::noCarrier;
  if (code == "7") return DialResult::busy;
  return DialResult::none;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Past the line that holds `at`, with its CR LF.
std::size_t afterLine(const std::string& text, std::size_t at) {
  std::size_t end = text.find_first_of("\r\n", at);
  if (end == std::string::npos) return text.size();
  if (text.compare(end, 2, "\r\n") == 0) ++end;
  return end + 1;
}

}  // namespace

DialReply readDialReply(const std::string& chunk, const std::string& number) {
  std::size_t from = 0;
  // An empty number would be found in every reply.
  if (!number.empty()) {
    const std::size_t echo = chunk.find(number);
    if (echo != std::string::npos) from = echo + number.size();
  }
  struct Word {
    const char* text;
    DialResult result;
  };
  static constexpr Word words[] = {{"CONNECT", DialResult::connect},
                                   {"BUSY", DialResult::busy},
                                   {"NO CARRIER", DialResult::noCarrier}};
  for (const Word& w : words) {
    const std::size_t at = chunk.find(w.text, from);
    if (at != std::string::npos) return {w.result, afterLine(chunk, at)};
  }
  // Numeric results stand on lines of their own.
  std::size_t line = from;
  while (line < chunk.size()) {
    std::size_t end = line;
    while (end < chunk.size() && !isLineEnd(chunk[end])) ++end;
    const std::string_view text(chunk.data() + line, end - line);
    const bool digits = !text.empty() && text.size() <= 3 &&
                        text.find_first_not_of("0123456789") == std::string_view::npos;
    // A line still arriving may be the start of a longer code.
    if (digits && end < chunk.size()) {
      const DialResult result = numericResult(text);
      if (result != DialResult::none) return {result, afterLine(chunk, line)};
    }
    line = end + 1;
  }
  return {DialResult::none, chunk.size()};
}

}  // namespace wren
