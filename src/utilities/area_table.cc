#include "utilities/area_table.h"


namespace wren {

namespace {

// A line shows as entries of 80 bytes each; the last two of every 80 are never shown.
constexpr std::size_t entryStride = 80;

}  // namespace

AreaTable::AreaTable(std::string text) : text_(std::move(text)) {
  const char* data = text_.data();
  const std::size_t n = text_.size();
  std::size_t start = 0;
  while (start < n) {
    std::size_t end = start;
    while (end < n && data[end] != '\n' && data[end] != '\r') ++end;
    if (end == start) entries_.push_back({start, end});
    for (std::size_t at = start; at < end; at += entryStride) entries_.push_back({at, end});
    start = end;
    if (start < n) start += data[start] == '\r' && start + 1 < n && data[start + 1] == '\n' ? 2 : 1;
  }
}

}  // namespace wren
