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

bool contains(std::string_view text, std::string_view word) {
  if (word.empty()) return true;
  const char first = lowerAsciiByte(word[0]);
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (lowerAsciiByte(text[i]) == first && same(text.substr(i, word.size()), word)) return true;
  return false;
}

using Param = VCardParam;
using Property = VCardProperty;

std::string_view unquoted(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

constexpr std::pair<std::string_view, unsigned> knownTypes[] = {
    {"voice", typeVoice},           {"cell", typeCell},          {"fax", typeFax},
    {"pref", typePreferred},        {"pager", typePager},        {"textphone", typePager},
    {"home", typeHome},             {"quoted-printable", quotedPrintable},
    {"base64", binaryValue},
};

// Adds the bits a parameter gives: TYPE lists and the bare words of 2.1, ENCODING, PREF.
void noteTypes(Property& p, const Param& param) {
  if (param.name.empty() || same(param.name, "TYPE")) {
    std::string_view list = param.value;
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      const std::string_view item = list.substr(0, comma);
      for (const auto& [word, bit] : knownTypes)
        if (same(item, word)) p.types |= bit;
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  } else if (same(param.name, "ENCODING")) {
    if (same(param.value, "QUOTED-PRINTABLE")) p.types |= quotedPrintable;
    if (same(param.value, "BASE64") || same(param.value, "B")) p.types |= binaryValue;
  } else if (same(param.name, "PREF")) {
    p.types |= typePreferred;
  }
}

// [group.]name[;param...]:value, with parameter values that may be quoted.
bool parseProperty(std::string_view line, Property& p) {
  p.params.clear();
  p.types = 0;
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
  std::string_view head = line.substr(0, colon);
  p.value = line.substr(colon + 1);
  std::string_view name = head.substr(0, semi);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] == '.') {
      dot = i;
      break;
    }
  p.group = dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
  p.name = dot == std::string_view::npos ? name : name.substr(dot + 1);
  if (p.name.empty()) return false;
  if (semi == std::string_view::npos) return true;
  std::string_view rest = head.substr(semi + 1);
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
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos)
      p.params.push_back(Param{{}, item});
    else
      p.params.push_back(Param{item.substr(0, eq), unquoted(item.substr(eq + 1))});
    noteTypes(p, p.params.back());
    if (end >= rest.size()) break;
    rest.remove_prefix(end + 1);
  }
  return true;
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
void unescapeInto(std::string& out, std::string_view v) {
  if (v.find('\\') == std::string_view::npos) {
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

std::string unescaped(std::string_view v) {
  std::string out;
  unescapeInto(out, v);
  return out;
}

// The components of a structured value, split at semicolons that are not escaped; those past
// the last that fits are left out.
constexpr std::size_t mostComponents = 7;
using Components = std::array<std::string_view, mostComponents>;

Components components(std::string_view v) {
  Components parts{};
  std::size_t n = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; n < mostComponents;) {
    i = bytes::firstOf(v, i, ';', '\\', ';');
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
      return same(name, "N") ? Known::n : Known::other;
    case 2:
      return same(name, "FN") ? Known::fn : Known::other;
    case 3:
      if (same(name, "TEL")) return Known::tel;
      if (same(name, "ADR")) return Known::adr;
      if (same(name, "END")) return Known::end;
      if (same(name, "ORG")) return Known::org;
      return Known::other;
    case 4:
      return same(name, "NOTE") ? Known::note : Known::other;
    case 5:
      if (same(name, "BEGIN")) return Known::begin;
      if (same(name, "AGENT")) return Known::agent;
      return Known::other;
    case 9:
      return same(name, "X-ABLABEL") ? Known::label : Known::other;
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

std::string_view VCardProperty::param(std::string_view wanted) const {
  for (const VCardParam& p : params)
    if (same(p.name, wanted)) return p.value;
  return {};
}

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
    if (!parseProperty(line, p)) {
      report_.add(logicalLine_);
      continue;
    }
    const Known known = knownName(p.name);
    const bool isBegin = known == Known::begin && same(p.value, "VCARD");
    const bool isEnd = known == Known::end && same(p.value, "VCARD");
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
    const std::string_view charset = p.params.empty() ? std::string_view() : p.param("CHARSET");
    std::string_view text = raw;
    const bytes::AsciiScan scan = bytes::scanAscii(raw);
    const bool ascii = scan.ascii;
    bool carriageReturn = scan.carriageReturn;
    if (!charset.empty() || (!ascii && !isValidUtf8(raw))) {
      const bool clean = charset.empty() ? asUtf8(raw, text_) : charsetToUtf8(raw, charset, text_);
      if (!clean) report_.add(logicalLine_);
      text = text_;
      carriageReturn = text.find('\r') != std::string_view::npos;
    }
    if (carriageReturn) {
      text_ = withLineBreaks(std::string(text));
      text = text_;
    }

    if (known == Known::fn) {
      if (!pending.haveName) unescapeInto(contact.formattedName, text);
      pending.haveName = true;
    } else if (known == Known::n) {
      if (!pending.haveStructuredName) {
        const auto parts = components(text);
        unescapeInto(contact.familyName, parts[0]);
        unescapeInto(contact.givenName, parts[1]);
      }
      pending.haveStructuredName = true;
    } else if (known == Known::org) {
      if (!pending.haveOrganization) unescapeInto(contact.organization, components(text)[0]);
      pending.haveOrganization = true;
    } else if (known == Known::tel) {
      if (contact.phones.size() >= mostPhones) continue;
      Phone& phone = contact.phones.emplace_back();
      unescapeInto(phone.number, text);
      if (phone.number.size() >= 4 && same(std::string_view(phone.number).substr(0, 4), "tel:"))
        phone.number.erase(0, 4);
      phone.rank = rankOf(p);
      if (!p.group.empty())
        pending.phoneGroups.emplace_back(contact.phones.size() - 1, std::string(p.group));
    } else if (known == Known::adr) {
      if (contact.addresses.size() >= mostAddresses) continue;
      const auto parts = components(text);
      Address& a = contact.addresses.emplace_back();
      unescapeInto(a.street, parts[2]);
      if (a.street.empty()) unescapeInto(a.street, parts[0]);
      if (!parts[1].empty()) {
        const std::string extended = unescaped(parts[1]);
        if (!extended.empty()) a.street = a.street.empty() ? extended : a.street + ", " + extended;
      }
      unescapeInto(a.city, parts[3]);
      unescapeInto(a.state, parts[4]);
      unescapeInto(a.zip, parts[5]);
      a.home = (p.types & typeHome) != 0;
      if (!p.group.empty())
        pending.addressGroups.emplace_back(contact.addresses.size() - 1, std::string(p.group));
    } else if (known == Known::note) {
      if (!pending.haveNote) unescapeInto(contact.note, text);
      pending.haveNote = true;
    } else if (known == Known::noteLine) {
      contact.noteLine = unescaped(text);
    } else if (known == Known::label && !p.group.empty()) {
      pending.labels[std::string(p.group)] = unescaped(text);
    }
  }
  if (!inCard) return false;
  // The source ended inside a card: what it gave is taken, and the card reported.
  report_.add(contact.line);
  finish(pending);
  return true;
}

}  // namespace wren::contacts
