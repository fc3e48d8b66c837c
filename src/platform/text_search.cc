#include "platform/text_search.h"

#include <cstring>
#include <string.h>

#include "platform/ascii.h"

namespace wren {

bool agreesInUpperCaseAt(const char* place, std::string_view upper) {
  for (std::size_t i = 0; i < upper.size(); ++i)
    if (upperAsciiByte(place[i]) != upper[i]) return false;
  return true;
}

const char* findText(const char* begin, const char* end, std::string_view key) {
  const auto size = static_cast<std::size_t>(end - begin);
  const std::size_t k = key.size();
  if (k == 0) return begin;
  if (k > size) return nullptr;
  if (k == 1) return static_cast<const char*>(std::memchr(begin, key[0], size));
  return static_cast<const char*>(::memmem(begin, size, key.data(), k));
}

const char* findTextInUpperCase(const char* begin, const char* end, std::string_view upper) {
  const auto size = static_cast<std::size_t>(end - begin);
  const std::size_t k = upper.size();
  if (k == 0) return begin;
  if (k > size) return nullptr;
  // No text read in upper case holds a small letter.
  for (char c : upper)
    if (c >= 'a' && c <= 'z') return nullptr;
  // A place is worth a full comparison only where the key's first and last bytes stand, read
  // in upper case: in ordinary text that rules out nearly every place with two looks.
  const char first = upper.front(), last = upper.back();
  for (std::size_t at = 0; at + k <= size; ++at) {
    const char* place = begin + at;
    if (upperAsciiByte(place[0]) == first && upperAsciiByte(place[k - 1]) == last &&
        agreesInUpperCaseAt(place, upper))
      return place;
  }
  return nullptr;
}

}  // namespace wren
