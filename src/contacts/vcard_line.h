// One content line of a vCard taken apart: [group.]name[;param...]:value, the parameters the
// reader cares for (TYPE words, ENCODING, PREF, CHARSET), and the escapes and components of
// values. Nothing here knows what a contact is.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ascii.h"

namespace wren::contacts {

enum VCardType : unsigned {
  typeVoice = 1,
  typeCell = 2,
  typeFax = 4,
  typePreferred = 8,
  typePager = 16,
  typeHome = 32,
  quotedPrintable = 64,
  binaryValue = 128,
  typeWork = 256,
};

// A content line taken apart: [group.]name[;param...]:value, all pointing into the line.
// The parameters are looked at only for the properties the reader keeps.
struct VCardProperty {
  std::string_view group;
  std::string_view name;
  // What lies between the name and the value, without the first semicolon.
  std::string_view params;
  std::string_view value;
  // The TYPE words (and bare words of 2.1) the reader knows, and the encoding, as bits of
  // VCardType, and the first CHARSET, found once as the parameters are taken apart.
  unsigned types = 0;
  std::string_view charset;
};

// Whether two words are the same without regard to letter case.
bool sameWord(std::string_view a, std::string_view b);

// Whether text is the word, a name the reader knows, without regard to letter case; the
// word is written in small letters.
template <std::size_t n>
bool isWord(std::string_view text, const char (&word)[n]) {
  if (text.size() != n - 1) return false;
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (lowerAsciiByte(text[i]) != word[i]) return false;
  return true;
}

// Whether text holds the word anywhere, without regard to letter case.
bool containsWord(std::string_view text, std::string_view word);

// [group.]name[;param...]:value, with parameter values that may be quoted; false for a line
// that is none. The parameters are left for takeParams.
bool splitLine(std::string_view line, VCardProperty& p);
// The parameters of a line splitLine took apart, into its types and character set.
void takeParams(VCardProperty& p);
// Every TYPE word of the parameters (TYPE=a,b, TYPE="a,b", and the bare words of 2.1 but
// encodings and character sets), in small letters, joined by commas; pref left out.
std::string typeWordsOf(std::string_view params);
// The value of a parameter (NAME=value, its quotes taken off), empty when there is none.
std::string paramValue(std::string_view params, std::string_view name);

inline bool isQuotedPrintable(const VCardProperty& p) { return (p.types & quotedPrintable) != 0; }
inline bool isBinary(const VCardProperty& p) { return (p.types & binaryValue) != 0; }

// Line ends of any kind inside a value become one line break.
std::string withLineBreaks(std::string text);

// The backslash escapes of text values into out; one that means nothing keeps its backslash.
// escapes says whether the value v comes from may hold any: most hold none, and are taken
// as they are.
void unescapeInto(std::string& out, std::string_view v, bool escapes);
std::string unescaped(std::string_view v, bool escapes);

// The first count components of a structured value, split at semicolons that are not
// escaped; those past the last are left out.
template <std::size_t count>
std::array<std::string_view, count> components(std::string_view v) {
  std::array<std::string_view, count> parts;
  std::size_t n = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; n < count;) {
    // Values are short: a byte at a time costs less here than a word.
    while (i < v.size() && v[i] != ';' && v[i] != '\\') ++i;
    if (i < v.size() && v[i] == '\\') {
      // An escaped byte is part of the component; a backslash that ends the value leaves
      // its component out.
      i += 2;
      if (i > v.size()) break;
      continue;
    }
    parts[n++] = v.substr(start, i - start);
    if (i == v.size()) break;
    start = ++i;
  }
  return parts;
}

}  // namespace wren::contacts
