// Host terminal input bytes to PC keys. Fed bytes, and told when the escape timeout passed;
// it never reads by itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key.h"

namespace wren {

// Escape sequences become extended keys (modifiers are dropped but Ctrl with an arrow), ESC and a
// letter is Alt with that letter, DEL is Backspace, and UTF-8 characters become their code
// page 437 bytes. Sequences nobody knows are skipped whole. A lone ESC waits for the timeout,
// since it may begin a sequence; a sequence still incomplete at the timeout was cut short,
// and only its bare start (ESC [, ESC O) is taken as typed.
class KeyDecoder {
 public:
  // Past this length an incomplete sequence is garbage: it is skipped up to its final byte.
  static constexpr std::size_t maxSequence = 64;

  // Decodes what it can; a sequence that may still grow is kept for the next call.
  void feed(std::string_view bytes, std::vector<Key>& out);
  // No byte came within the escape timeout: what is pending is taken as typed.
  void timeout(std::vector<Key>& out);
  bool pending() const { return !pending_.empty() || skipping_; }
  // The bytes held back, never more than maxSequence.
  std::size_t buffered() const { return pending_.size(); }

 private:
  void decode(bool atTimeout, std::vector<Key>& out);

  std::string pending_;
  // Inside an overlong sequence, until its final byte.
  bool skipping_ = false;
};

}  // namespace wren
