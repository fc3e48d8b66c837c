// The answers to the remote's reports (status, cursor position, attributes): a remote waits
// on them, so they go back at once, never paced, and never behind typed text. A remote that
// asks faster than it reads gets no pile of answers: each request is answered while the line
// takes more, and while it takes none only the newest answer of each kind waits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wren {

class ReportAnswers {
 public:
  // The answers of a received chunk, in order (whole control sequences, as the parser makes
  // them). `ready()` tells whether the line takes an answer now, `send` sends one.
  template <typename Ready, typename Send>
  void offer(std::string_view replies, Ready&& ready, Send&& send) {
    flush(ready, send);
    while (!replies.empty()) {
      const std::string_view answer = next(replies);
      if (waiting_.empty() && ready())
        send(std::string(answer));
      else
        keep(answer);
    }
  }
  // Sends what waits, oldest first, while the line takes it.
  template <typename Ready, typename Send>
  void flush(Ready&& ready, Send&& send) {
    std::size_t sent = 0;
    while (sent < waiting_.size() && ready()) send(waiting_[sent++].answer);
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(sent));
  }
  std::size_t waiting() const { return waiting_.size(); }
  void clear() { waiting_.clear(); }

  // The first answer of `replies`, taken off it: a control sequence ESC [ ... final byte;
  // anything else runs to the next ESC.
  static std::string_view next(std::string_view& replies);
  // What kind of report an answer answers: its private marker and its final byte, so the
  // cursor position, the status and the attributes each keep their own place.
  static std::string kindOf(std::string_view answer);

 private:
  struct Waiting {
    std::string kind;
    std::string answer;
  };
  // Keeps the answer in the place of its kind, the newer for the older.
  void keep(std::string_view answer);

  std::vector<Waiting> waiting_;
};

}  // namespace wren
