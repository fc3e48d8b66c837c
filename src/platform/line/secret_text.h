// Text the user types that must not outlive its use: a password, a passphrase, an answer to a
// server's hidden prompt. It lives in one buffer that never grows (so no copy of it is left
// behind in freed memory) and is overwritten when cleared or destroyed.
#pragma once

#include <string.h>

#include <cstddef>
#include <string>

namespace wren {

class SecretText {
 public:
  static constexpr std::size_t capacity = 1024;

  SecretText() { text_.reserve(capacity); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { clear(); }

  // Past the capacity, bytes are dropped rather than letting the buffer move.
  void push(char c) {
    if (text_.size() + 1 < capacity) text_.push_back(c);
  }
  void pop() {
    if (!text_.empty()) {
      text_.back() = 0;
      text_.pop_back();
    }
  }
  void clear() {
    explicit_bzero(text_.data(), text_.capacity());
    text_.clear();
  }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  const char* c_str() const { return text_.c_str(); }

 private:
  std::string text_;
};

}  // namespace wren
