// Letter case and trailing blanks as the program's texts treat them: only the ASCII letters
// change case, every other byte (code page 437's accented letters included) stays as it is.
#pragma once

#include <string>

namespace wren {

// One byte in the other case. Written without a branch, so that loops over fixed runs of
// bytes become vector code.
inline char lowerAsciiByte(char c) {
  return static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0));
}
inline char upperAsciiByte(char c) {
  return static_cast<char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 32 : 0));
}

inline std::string lowerAscii(std::string s) {
  for (char& c : s) c = lowerAsciiByte(c);
  return s;
}

inline std::string upperAscii(std::string s) {
  for (char& c : s) c = upperAsciiByte(c);
  return s;
}

// Removes trailing spaces (only spaces: a field is filled with them).
inline std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace wren
