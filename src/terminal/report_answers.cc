/*
 * Cuts a run of replies into single answers and files each by kind, so that a newer answer takes
 * over the older one's place in the queue.
 */
#include "terminal/report_answers.h"

namespace wren {

std::string_view ReportAnswers::next(std::string_view& replies) {
  std::size_t end = 1;
  if (replies.size() >= 2 && replies[0] == '\x1b' && replies[1] == '[') {
    end = 2;
    while (end < replies.size()) {
      const unsigned char c = static_cast<unsigned char>(replies[end++]);
      if (c >= 0x40 && c <= 0x7e) break;
    }
  } else {
    // Searching from 1 skips a leading ESC, which would otherwise give an empty answer and stall
    // the caller's loop.
    end = replies.find('\x1b', 1);
    if (end == std::string_view::npos) end = replies.size();
  }
  const std::string_view answer = replies.substr(0, end);
  replies.remove_prefix(end);
  return answer;
}

std::string ReportAnswers::kindOf(std::string_view answer) {
  if (answer.size() < 3 || answer.substr(0, 2) != "\x1b[") return {};
  std::string kind;
  const char marker = answer[2];
  // ESC [ ? 1 ; 2 c gives "?c"; ESC [ 0 n gives "n".
  if (marker >= '<' && marker <= '?') kind += marker;
  kind += answer.back();
  return kind;
}

void ReportAnswers::keep(std::string_view answer) {
  const std::string kind = kindOf(answer);
  for (Waiting& w : waiting_)
    if (w.kind == kind) {
      w.answer = std::string(answer);
      return;
    }
  waiting_.push_back({kind, std::string(answer)});
}

}  // namespace wren
