#include "contacts/vcard_line.h"

#include <algorithm>
#include <string>

#include "contacts/byte_scan.h"

namespace wren::contacts {

namespace {

// The place of c in text, or its size: for the short pieces of a line, where a library
// call costs more than the bytes.
std::size_t placeOf(std::string_view text, char c) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != c) ++i;
  return i;
}

using Property = VCardProperty;

template <std::size_t n>
bool is(std::string_view text, const char (&word)[n]) {
  return isWord(text, word);
}


std::string_view unquoted(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

// The bit of a TYPE word (or a bare word of 2.1), 0 for one the reader does not know.
unsigned typeBit(std::string_view word) {
  switch (word.size()) {
    case 3:
      return is(word, "fax") ? unsigned{typeFax} : 0u;
    case 4:
      if (is(word, "cell")) return typeCell;
      if (is(word, "pref")) return typePreferred;
      if (is(word, "home")) return typeHome;
      if (is(word, "work")) return typeWork;
      return 0;
    case 5:
      if (is(word, "voice")) return typeVoice;
      if (is(word, "pager")) return typePager;
      return 0;
    case 6:
      return is(word, "base64") ? unsigned{binaryValue} : 0u;
    case 9:
      return is(word, "textphone") ? unsigned{typePager} : 0u;
    case 16:
      return is(word, "quoted-printable") ? unsigned{quotedPrintable} : 0u;
    default:
      return 0;
  }
}

// Adds what a parameter gives: TYPE lists and the bare words of 2.1, ENCODING, PREF, and
// the first CHARSET.
void noteParam(Property& p, std::string_view name, std::string_view value, bool& haveCharset) {
  if (name.empty() || is(name, "type")) {
    std::string_view list = value;
    for (;;) {
      const std::size_t comma = placeOf(list, ',');
      p.types |= typeBit(list.substr(0, comma));
      if (comma == list.size()) break;
      list.remove_prefix(comma + 1);
    }
  } else if (is(name, "encoding")) {
    if (is(value, "quoted-printable")) p.types |= quotedPrintable;
    if (is(value, "base64") || is(value, "b")) p.types |= binaryValue;
  } else if (is(name, "pref")) {
    p.types |= typePreferred;
  } else if (!haveCharset && is(name, "charset")) {
    p.charset = value;
    haveCharset = true;
  }
}

}  // namespace

// [group.]name[;param...]:value, with parameter values that may be quoted; the parameters
// are left for takeParams.
bool splitLine(std::string_view line, Property& p) {
  // One pass finds the first colon, the first semicolon before it and whether a quote
  // comes first: most lines are short, and a call to search for each costs more than the
  // bytes.
  std::size_t colon = std::string_view::npos;
  std::size_t semi = std::string_view::npos;
  bool quote = false;
  for (std::size_t i = bytes::firstOf(line, 0, ':', ';', '"'); i < line.size();
       i = bytes::firstOf(line, i + 1, ':', ';', '"')) {
    if (line[i] == ':') {
      colon = i;
      break;
    }
    if (line[i] == '"') {
      quote = true;
      break;
    }
    if (semi == std::string_view::npos) semi = i;
  }
  if (colon == std::string_view::npos && !quote) return false;
  // Quotes before the first colon may hide it inside a parameter value.
  if (quote) {
    colon = std::string_view::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else if (line[i] == ':' && !quoted) {
        colon = i;
        break;
      }
    }
    if (colon == std::string_view::npos) return false;
    semi = line.substr(0, colon).find(';');
  }
  const std::string_view head = line.substr(0, colon);
  p.value = line.substr(colon + 1);
  std::string_view name = head.substr(0, semi);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const std::size_t dot = placeOf(name, '.');
  p.group = dot == name.size() ? std::string_view() : name.substr(0, dot);
  p.name = dot == name.size() ? name : name.substr(dot + 1);
  p.params = semi == std::string_view::npos ? std::string_view() : head.substr(semi + 1);
  p.types = 0;
  p.charset = {};
  return !p.name.empty();
}

namespace {

// Calls each(name, value) for the parameters, name empty for a bare word.
template <typename Each>
void eachParam(std::string_view rest, Each each) {
  while (!rest.empty()) {
    std::size_t end = bytes::firstOf(rest, 0, ';', '"', ';');
    // A quoted value may hold semicolons of its own.
    if (end < rest.size() && rest[end] == '"') {
      bool inQuotes = false;
      for (; end < rest.size(); ++end) {
        if (rest[end] == '"') inQuotes = !inQuotes;
        else if (rest[end] == ';' && !inQuotes) break;
      }
    }
    const std::string_view item = rest.substr(0, end);
    const std::size_t eq = placeOf(item, '=');
    if (eq == item.size())
      each(std::string_view(), item);
    else
      each(item.substr(0, eq), unquoted(item.substr(eq + 1)));
    if (end >= rest.size()) break;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace

// The parameters of a line splitLine took apart, into its types and character set.
void takeParams(Property& p) {
  bool haveCharset = false;
  eachParam(p.params, [&](std::string_view name, std::string_view value) {
    noteParam(p, name, value, haveCharset);
  });
}

std::string typeWordsOf(std::string_view params) {
  std::string out;
  const auto add = [&](std::string_view words) {
    while (!words.empty()) {
      const std::size_t comma = placeOf(words, ',');
      const std::string w = lowerAscii(std::string(words.substr(0, comma)));
      if (!w.empty() && w != "pref") out += (out.empty() ? "" : ",") + w;
      words.remove_prefix(std::min(words.size(), comma + 1));
    }
  };
  eachParam(params, [&](std::string_view name, std::string_view value) {
    if (name.empty()) {
      static constexpr std::string_view notTypes[] = {"quoted-printable", "base64", "b",
                                                      "8bit", "7bit", "internet"};
      const std::string w = lowerAscii(std::string(value));
      for (const std::string_view n : notTypes)
        if (w == n) return;
      add(value);
    } else if (sameWord(name, "type")) {
      add(value);
    }
  });
  return out;
}

std::string paramValue(std::string_view params, std::string_view wanted) {
  std::string out;
  eachParam(params, [&](std::string_view name, std::string_view value) {
    if (out.empty() && !name.empty() && sameWord(name, wanted)) out = std::string(value);
  });
  return out;
}

bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAsciiByte(a[i]) != lowerAsciiByte(b[i])) return false;
  return true;
}

bool containsWord(std::string_view text, std::string_view word) {
  if (word.empty()) return true;
  const char first = lowerAsciiByte(word[0]);
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (lowerAsciiByte(text[i]) == first && sameWord(text.substr(i, word.size()), word))
      return true;
  return false;
}

// Line ends of any kind inside a value become one line break.
std::string withLineBreaks(std::string text) {
  if (text.find('\r') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The backslash escapes of text values into out; one that means nothing keeps its backslash.
// escapes says whether the value v comes from may hold any: most hold none, and are taken
// as they are.
void unescapeInto(std::string& out, std::string_view v, bool escapes) {
  if (!escapes || placeOf(v, '\\') == v.size()) {
    out.assign(v);
    return;
  }
  out.clear();
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    const char n = v[i + 1];
    if (n == 'n' || n == 'N')
      out += '\n';
    else if (n == ',' || n == ';' || n == '\\' || n == ':')
      out += n;
    else {
      out += '\\';
      out += n;
    }
    ++i;
  }
}

std::string unescaped(std::string_view v, bool escapes) {
  std::string out;
  unescapeInto(out, v, escapes);
  return out;
}


}  // namespace wren::contacts
