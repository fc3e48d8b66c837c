// Host terminal input bytes to PC keys. Fed bytes, and told when the escape timeout passed;
// it never reads by itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/key.h"

namespace wren {

class KeyDecoder {
 public:
  // Decodes what it can; a sequence that may still grow is kept for the next call.
  void feed(std::string_view bytes, std::vector<Key>& out);
  // No byte came within the escape timeout: what is pending is taken as typed.
  void timeout(std::vector<Key>& out);
  bool pending() const { return !pending_.empty(); }

 private:
  std::string pending_;
};

}  // namespace wren
