#include "contacts/vcard_reader.h"

#include <algorithm>
#include <array>
#include <map>

#include "contacts/byte_scan.h"
#include "contacts/text_encoding.h"
#include "platform/ascii.h"

namespace wren::contacts {

namespace {

// A contact keeps at most this many numbers and addresses; only the first ones matter, and a
// card that never ends must not grow without bound.
constexpr std::size_t mostPhones = 32;
constexpr std::size_t mostAddresses = 16;

bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAsciiByte(a[i]) != lowerAsciiByte(b[i])) return false;
  return true;
}

// Whether text is the word, a name the reader knows, without regard to letter case; the
// word is written in small letters.
template <std::size_t n>
bool is(std::string_view text, const char (&word)[n]) {
  if (text.size() != n - 1) return false;
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (lowerAsciiByte(text[i]) != word[i]) return false;
  return true;
}

bool contains(std::string_view text, std::string_view word) {
  if (word.empty()) return true;
  const char first = lowerAsciiByte(word[0]);
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (lowerAsciiByte(text[i]) == first && same(text.substr(i, word.size()), word)) return true;
  return false;
}

// The place of c in text, or its size: for the short pieces of a line, where a library
// call costs more than the bytes.
std::size_t placeOf(std::string_view text, char c) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != c) ++i;
  return i;
}

using Property = VCardProperty;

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

// The parameters of a line splitLine took apart, into its types and character set.
void takeParams(Property& p) {
  bool haveCharset = false;
  std::string_view rest = p.params;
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
      noteParam(p, {}, item, haveCharset);
    else
      noteParam(p, item.substr(0, eq), unquoted(item.substr(eq + 1)), haveCharset);
    if (end >= rest.size()) break;
    rest.remove_prefix(end + 1);
  }
}

bool isQuotedPrintable(const Property& p) { return (p.types & quotedPrintable) != 0; }

bool isBinary(const Property& p) { return (p.types & binaryValue) != 0; }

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

// What a card's lines say besides its contact: the groups of its numbers and addresses,
// for the labels the groups give them.
// The properties the reader acts on.
enum class Known { other, begin, end, agent, fn, n, org, tel, adr, note, noteLine, label };

Known knownName(std::string_view name) {
  // Every line is looked up: its length leaves one or a few names to compare.
  switch (name.size()) {
    case 1:
      return is(name, "n") ? Known::n : Known::other;
    case 2:
      return is(name, "fn") ? Known::fn : Known::other;
    case 3:
      if (is(name, "tel")) return Known::tel;
      if (is(name, "adr")) return Known::adr;
      if (is(name, "end")) return Known::end;
      if (is(name, "org")) return Known::org;
      return Known::other;
    case 4:
      return is(name, "note") ? Known::note : Known::other;
    case 5:
      if (is(name, "begin")) return Known::begin;
      if (is(name, "agent")) return Known::agent;
      return Known::other;
    case 9:
      return is(name, "x-ablabel") ? Known::label : Known::other;
    case noteLineProperty.size():
      return same(name, noteLineProperty) ? Known::noteLine : Known::other;
    default:
      return Known::other;
  }
}

// How a TEL's types rank it: fax only when it is not a voice number as well.
PhoneRank rankOf(const Property& p) {
  const bool voice = (p.types & (typeVoice | typeCell)) != 0;
  if ((p.types & typeFax) != 0 && !voice) return PhoneRank::fax;
  if ((p.types & typePreferred) != 0) return PhoneRank::preferred;
  if ((p.types & typePager) != 0 && !voice) return PhoneRank::other;
  return PhoneRank::voice;
}

struct Pending {
  explicit Pending(Contact& c) : contact(c) {}
  Contact& contact;
  std::vector<std::pair<std::size_t, std::string>> phoneGroups;
  std::vector<std::pair<std::size_t, std::string>> addressGroups;
  std::map<std::string, std::string, std::less<>> labels;
  bool haveName = false, haveStructuredName = false, haveNote = false, haveOrganization = false;
};

void finish(Pending& pending) {
  Contact& c = pending.contact;
  for (const auto& [i, group] : pending.phoneGroups) {
    const auto label = pending.labels.find(group);
    if (label == pending.labels.end()) continue;
    if (contains(label->second, "fax"))
      c.phones[i].rank = PhoneRank::fax;
    else if (contains(label->second, "pager") || contains(label->second, "other"))
      c.phones[i].rank = PhoneRank::other;
  }
  for (const auto& [i, group] : pending.addressGroups) {
    const auto label = pending.labels.find(group);
    if (label != pending.labels.end() && contains(label->second, "home"))
      c.addresses[i].home = true;
  }
}

}  // namespace

bool VCardReader::nextLogical() {
  std::string_view line;
  if (!started_) {
    started_ = true;
    if (source_.next(line)) {
      ahead_ = line;
      aheadLine_ = source_.lineNumber();
      aheadCut_ = source_.lineCut();
      haveAhead_ = true;
    }
  }
  if (!haveAhead_) return false;
  // The line read ahead stays valid through one more read: a line that nothing continues,
  // most of them, is taken where it lies, and only a folded one is put together.
  const std::string_view first = ahead_;
  bool joined = false;
  logicalLine_ = aheadLine_;
  logicalCut_ = aheadCut_;
  haveAhead_ = false;
  // Quoted-printable values of 2.1 go on after a "=" at the line's end, without the leading
  // blank of folding.
  const auto printable = [](std::string_view text) {
    const std::size_t colon = text.find(':');
    return colon != std::string_view::npos && contains(text.substr(0, colon), "QUOTED-PRINTABLE");
  };
  while (source_.next(line)) {
    const std::string_view sofar = joined ? std::string_view(logical_) : first;
    const bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    const bool softBreak = !sofar.empty() && sofar.back() == '=' && printable(sofar);
    if (!folded && !softBreak) {
      ahead_ = line;
      aheadLine_ = source_.lineNumber();
      aheadCut_ = source_.lineCut();
      haveAhead_ = true;
      break;
    }
    if (!joined) {
      logical_.assign(first);
      joined = true;
    }
    if (softBreak) logical_.pop_back();
    if (folded && !softBreak) line.remove_prefix(1);
    if (logical_.size() + line.size() > SourceText::defaultLongestLine) {
      logicalCut_ = true;
      continue;
    }
    logical_.append(line);
    logicalCut_ = logicalCut_ || source_.lineCut();
  }
  logicalView_ = joined ? std::string_view(logical_) : first;
  if (!haveAhead_)
    tailContinues_ =
        !logicalView_.empty() && logicalView_.back() == '=' && printable(logicalView_);
  return true;
}

bool VCardReader::next(Contact& contact) {
  contact.reset();
  Pending pending(contact);
  bool inCard = false;
  int depth = 0;
  bool afterEmptyAgent = false;
  Property& p = property_;
  while (resumeBegin_ || nextLogical()) {
    if (resumeBegin_) {
      // The card before ended without its END: this BEGIN starts the next one.
      resumeBegin_ = false;
      inCard = true;
      contact.line = resumeLine_;
      continue;
    }
    const std::string_view line = logicalView_;
    if (line.empty() || ((line[0] == ' ' || line[0] == '\t') &&
                         line.find_first_not_of(" \t") == std::string_view::npos))
      continue;
    if (!splitLine(line, p)) {
      report_.add(logicalLine_);
      continue;
    }
    const Known known = knownName(p.name);
    const bool isBegin = known == Known::begin && is(p.value, "vcard");
    const bool isEnd = known == Known::end && is(p.value, "vcard");
    if (!inCard) {
      if (isBegin) {
        inCard = true;
        contact.line = logicalLine_;
      } else {
        report_.add(logicalLine_);
      }
      continue;
    }
    if (isBegin) {
      if (afterEmptyAgent || depth > 0) {
        ++depth;
        continue;
      }
      report_.add(contact.line);
      resumeBegin_ = true;
      resumeLine_ = logicalLine_;
      finish(pending);
      return true;
    }
    if (isEnd) {
      if (depth > 0) {
        --depth;
        continue;
      }
      finish(pending);
      return true;
    }
    if (depth > 0) continue;
    afterEmptyAgent = known == Known::agent && p.value.empty();
    if (known == Known::other || known == Known::agent || known == Known::begin ||
        known == Known::end)
      continue;
    takeParams(p);
    if (logicalCut_ || isBinary(p)) {
      report_.add(logicalLine_);
      continue;
    }
    // The value as UTF-8 with its line breaks as LF; most values are already so, and are
    // taken where they lie.
    std::string_view raw = p.value;
    if (isQuotedPrintable(p)) {
      bytes_ = decodeQuotedPrintable(raw);
      raw = bytes_;
    }
    std::string_view text = raw;
    const bytes::AsciiScan scan = bytes::scanAscii(raw);
    bool carriageReturn = scan.carriageReturn;
    bool escapes = scan.backslash;
    if (!p.charset.empty() || (!scan.ascii && !isValidUtf8(raw))) {
      const bool clean =
          p.charset.empty() ? asUtf8(raw, text_) : charsetToUtf8(raw, p.charset, text_);
      if (!clean) report_.add(logicalLine_);
      text = text_;
      carriageReturn = placeOf(text, '\r') != text.size();
      escapes = placeOf(text, '\\') != text.size();
    }
    if (carriageReturn) {
      text_ = withLineBreaks(std::string(text));
      text = text_;
    }

    if (known == Known::fn) {
      if (!pending.haveName) unescapeInto(contact.formattedName, text, escapes);
      pending.haveName = true;
    } else if (known == Known::n) {
      if (!pending.haveStructuredName) {
        const auto parts = components<2>(text);
        unescapeInto(contact.familyName, parts[0], escapes);
        unescapeInto(contact.givenName, parts[1], escapes);
      }
      pending.haveStructuredName = true;
    } else if (known == Known::org) {
      if (!pending.haveOrganization) unescapeInto(contact.organization, components<1>(text)[0], escapes);
      pending.haveOrganization = true;
    } else if (known == Known::tel) {
      if (contact.phones.size() >= mostPhones) continue;
      Phone& phone = contact.phones.emplace_back();
      unescapeInto(phone.number, text, escapes);
      if (phone.number.size() >= 4 && is(std::string_view(phone.number).substr(0, 4), "tel:"))
        phone.number.erase(0, 4);
      phone.rank = rankOf(p);
      if (!p.group.empty())
        pending.phoneGroups.emplace_back(contact.phones.size() - 1, std::string(p.group));
    } else if (known == Known::adr) {
      if (contact.addresses.size() >= mostAddresses) continue;
      const auto parts = components<6>(text);
      Address& a = contact.addresses.emplace_back();
      unescapeInto(a.street, parts[2], escapes);
      if (a.street.empty()) unescapeInto(a.street, parts[0], escapes);
      if (!parts[1].empty()) {
        const std::string extended = unescaped(parts[1], escapes);
        if (!extended.empty()) a.street = a.street.empty() ? extended : a.street + ", " + extended;
      }
      unescapeInto(a.city, parts[3], escapes);
      unescapeInto(a.state, parts[4], escapes);
      unescapeInto(a.zip, parts[5], escapes);
      a.home = (p.types & typeHome) != 0;
      if (!p.group.empty())
        pending.addressGroups.emplace_back(contact.addresses.size() - 1, std::string(p.group));
    } else if (known == Known::note) {
      if (!pending.haveNote) unescapeInto(contact.note, text, escapes);
      pending.haveNote = true;
    } else if (known == Known::noteLine) {
      contact.noteLine = unescaped(text, escapes);
    } else if (known == Known::label && !p.group.empty()) {
      pending.labels[std::string(p.group)] = unescaped(text, escapes);
    }
  }
  if (!inCard) {
    ended_ = true;
    return false;
  }
  // The source ended inside a card: what it gave is taken, and the card reported.
  endedInCard_ = true;
  report_.add(contact.line);
  finish(pending);
  return true;
}

}  // namespace wren::contacts
