// What the user types for the remote (keys, macros) waits here and leaves at the pace of the
// old modem dialogue, a hundredth of a second before each byte, while the terminal goes on
// reading keys and the line: the terminal's own keys never wait behind a paste. The queue
// keeps no clock of its own; it is told the time of day at every step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace wren {

class OutputQueue {
 public:
  // A remote that never reads fills the queue this far; what is typed after is refused.
  static constexpr std::size_t bound = 64 * 1024;
  static constexpr double pace = 0.01;

  // Queues one key's bytes, whole or not at all; false when they do not fit under the bound.
  bool add(std::string_view key, double now);
  // The bytes that are due by `now`, at most `most` of them, taken off the queue.
  std::string takeDue(double now, std::size_t most);
  // Seconds until the next byte is due; a large number when nothing waits.
  double secondsToNext(double now) const;
  // Everything queued, due or not, taken off the queue.
  std::string takeAll();
  // Whether the bytes sent so far end a key: only then may anything else go to the line
  // without cutting a key's sequence in two.
  bool betweenKeys() const { return keySent_ == 0; }
  std::size_t size() const { return bytes_.size() - start_; }
  bool empty() const { return size() == 0; }
  void clear();

 private:
  // Seconds passed since the last look, across midnight too.
  double since(double now) const;

  std::string bytes_;
  std::size_t start_ = 0;
  // The lengths of the keys queued after the one being sent, and what is left and what went
  // of that one.
  std::deque<std::uint32_t> keys_;
  std::size_t keyLeft_ = 0;
  std::size_t keySent_ = 0;
  // The time the queue may spend, earned while it waits and spent a pace per byte; a loop
  // kept busy for a moment catches up only a few bytes, never a burst.
  double credit_ = 0;
  double last_ = 0;
};

}  // namespace wren
