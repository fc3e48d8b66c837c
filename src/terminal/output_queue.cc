#include "terminal/output_queue.h"

#include <algorithm>

namespace wren {

namespace {

// How far behind the pace the queue may fall and still catch up: a few bytes at once.
constexpr double catchUp = 0.05;
constexpr double secondsPerDay = 86400;
// Rounding of the time of day must not hold a byte back for a whole pass.
constexpr double slack = 1e-9;

}  // namespace

double OutputQueue::since(double now) const {
  double elapsed = now - last_;
  if (elapsed < 0) elapsed += secondsPerDay;
  return elapsed;
}

bool OutputQueue::add(std::string_view key, double now) {
  if (key.empty()) return true;
  if (key.size() > bound - size()) return false;
  if (empty()) {
    // The first byte waits its pace like every other.
    credit_ = 0;
    last_ = now;
  }
  if (start_ > 0 && start_ >= bytes_.size() / 2) {
    bytes_.erase(0, start_);
    start_ = 0;
  }
  bytes_.append(key);
  if (keyLeft_ == 0 && keys_.empty())
    keyLeft_ = key.size();
  else
    keys_.push_back(static_cast<std::uint32_t>(key.size()));
  return true;
}

std::string OutputQueue::takeDue(double now, std::size_t most) {
  std::string out;
  if (empty()) return out;
  credit_ = std::min(credit_ + since(now), pace + catchUp);
  last_ = now;
  while (!empty() && out.size() < most && credit_ + slack >= pace) {
    out += bytes_[start_++];
    credit_ -= pace;
    ++keySent_;
    if (--keyLeft_ > 0) continue;
    keySent_ = 0;
    if (!keys_.empty()) {
      keyLeft_ = keys_.front();
      keys_.pop_front();
    }
  }
  if (empty()) clear();
  return out;
}

double OutputQueue::secondsToNext(double now) const {
  if (empty()) return 3600;
  return std::max(0.0, pace - (credit_ + since(now)));
}

std::string OutputQueue::takeAll() {
  std::string out = bytes_.substr(start_);
  clear();
  return out;
}

void OutputQueue::clear() {
  bytes_.clear();
  start_ = 0;
  keys_.clear();
  keyLeft_ = 0;
  keySent_ = 0;
  credit_ = 0;
}

}  // namespace wren
