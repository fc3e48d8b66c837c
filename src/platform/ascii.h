// Letter case and trailing blanks as the program's texts treat them: only the ASCII letters
// change case, every other byte (code page 437's accented letters included) stays as it is.
#pragma once

#include <string>

namespace wren {

inline std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

inline std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Removes trailing spaces (only spaces: a field is filled with them).
inline std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace wren
