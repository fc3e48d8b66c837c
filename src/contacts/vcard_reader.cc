#include "contacts/vcard_reader.h"

#include <algorithm>
#include <map>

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
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (same(text.substr(i, word.size()), word)) return true;
  return false;
}

struct Param {
  std::string_view name;  // empty for a bare value of 2.1, such as HOME or QUOTED-PRINTABLE
  std::string_view value;
};

struct Property {
  std::string_view group;
  std::string_view name;
  std::vector<Param> params;
  std::string_view value;

  // Whether a TYPE (or a bare 2.1 parameter) lists the word.
  bool hasType(std::string_view word) const {
    for (const Param& p : params) {
      if (!p.name.empty() && !same(p.name, "TYPE")) continue;
      std::string_view list = p.value;
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        if (same(item, word)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
    }
    return false;
  }
  std::string_view param(std::string_view wanted) const {
    for (const Param& p : params)
      if (same(p.name, wanted)) return p.value;
    return {};
  }
  bool has(std::string_view wanted) const {
    return std::any_of(params.begin(), params.end(),
                       [&](const Param& p) { return same(p.name, wanted); });
  }
};

std::string_view unquoted(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

// [group.]name[;param...]:value, with parameter values that may be quoted.
bool parseProperty(std::string_view line, Property& p) {
  p.params.clear();
  std::size_t colon = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return false;
  std::string_view head = line.substr(0, colon);
  p.value = line.substr(colon + 1);
  const std::size_t semi = head.find(';');
  std::string_view name = head.substr(0, semi);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const std::size_t dot = name.find('.');
  p.group = dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
  p.name = dot == std::string_view::npos ? name : name.substr(dot + 1);
  if (p.name.empty()) return false;
  if (semi == std::string_view::npos) return true;
  std::string_view rest = head.substr(semi + 1);
  while (!rest.empty()) {
    std::size_t end = 0;
    bool inQuotes = false;
    for (; end < rest.size(); ++end) {
      if (rest[end] == '"') inQuotes = !inQuotes;
      else if (rest[end] == ';' && !inQuotes) break;
    }
    const std::string_view item = rest.substr(0, end);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos)
      p.params.push_back(Param{{}, item});
    else
      p.params.push_back(Param{item.substr(0, eq), unquoted(item.substr(eq + 1))});
    if (end >= rest.size()) break;
    rest.remove_prefix(end + 1);
  }
  return true;
}

bool isQuotedPrintable(const Property& p) {
  return same(p.param("ENCODING"), "QUOTED-PRINTABLE") || p.hasType("QUOTED-PRINTABLE");
}

bool isBinary(const Property& p) {
  const std::string_view e = p.param("ENCODING");
  return same(e, "BASE64") || same(e, "B") || p.hasType("BASE64");
}

// Line ends of any kind inside a value become one line break.
std::string withLineBreaks(std::string text) {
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

// The backslash escapes of text values; one that means nothing keeps its backslash.
std::string unescaped(std::string_view v) {
  std::string out;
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
  return out;
}

// The components of a structured value, split at semicolons that are not escaped.
std::vector<std::string> components(std::string_view v) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= v.size(); ++i) {
    if (i < v.size() && v[i] == '\\') {
      ++i;
      continue;
    }
    if (i == v.size() || v[i] == ';') {
      parts.push_back(unescaped(v.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

std::string part(const std::vector<std::string>& parts, std::size_t i) {
  return i < parts.size() ? parts[i] : std::string();
}

struct Pending {
  Contact contact;
  // The group of each number and address, for the labels a group gives them.
  std::vector<std::string> phoneGroups;
  std::vector<std::string> addressGroups;
  std::map<std::string, std::string> labels;
  bool haveName = false, haveStructuredName = false, haveNote = false, haveOrganization = false;
};

void finish(Pending& pending, Contact& out) {
  Contact& c = pending.contact;
  for (std::size_t i = 0; i < c.phones.size(); ++i) {
    const auto label = pending.labels.find(pending.phoneGroups[i]);
    if (pending.phoneGroups[i].empty() || label == pending.labels.end()) continue;
    if (contains(label->second, "fax"))
      c.phones[i].rank = PhoneRank::fax;
    else if (contains(label->second, "pager") || contains(label->second, "other"))
      c.phones[i].rank = PhoneRank::other;
  }
  for (std::size_t i = 0; i < c.addresses.size(); ++i) {
    const auto label = pending.labels.find(pending.addressGroups[i]);
    if (!pending.addressGroups[i].empty() && label != pending.labels.end() &&
        contains(label->second, "home"))
      c.addresses[i].home = true;
  }
  out = std::move(c);
}

}  // namespace

bool VCardReader::nextLogical() {
  std::string_view line;
  if (!started_) {
    started_ = true;
    if (source_.next(line)) {
      ahead_.assign(line);
      aheadLine_ = source_.lineNumber();
      aheadCut_ = source_.lineCut();
      haveAhead_ = true;
    }
  }
  if (!haveAhead_) return false;
  logical_.swap(ahead_);
  logicalLine_ = aheadLine_;
  logicalCut_ = aheadCut_;
  haveAhead_ = false;
  // Quoted-printable values of 2.1 go on after a "=" at the line's end, without the leading
  // blank of folding.
  const std::size_t colon = logical_.find(':');
  const bool printable =
      colon != std::string::npos && contains(std::string_view(logical_).substr(0, colon),
                                             "QUOTED-PRINTABLE");
  while (source_.next(line)) {
    const bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    const bool softBreak = printable && !logical_.empty() && logical_.back() == '=';
    if (!folded && !softBreak) {
      ahead_.assign(line);
      aheadLine_ = source_.lineNumber();
      aheadCut_ = source_.lineCut();
      haveAhead_ = true;
      break;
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
  return true;
}

bool VCardReader::next(Contact& contact) {
  Pending pending;
  bool inCard = false;
  int depth = 0;
  bool afterEmptyAgent = false;
  Property p;
  while (resumeBegin_ || nextLogical()) {
    if (resumeBegin_) {
      // The card before ended without its END: this BEGIN starts the next one.
      resumeBegin_ = false;
      inCard = true;
      pending.contact.line = resumeLine_;
      continue;
    }
    const std::string_view line = logical_;
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (line.find('\0') != std::string_view::npos || !parseProperty(line, p)) {
      report_.add(logicalLine_);
      continue;
    }
    const bool isBegin = same(p.name, "BEGIN") && same(p.value, "VCARD");
    const bool isEnd = same(p.name, "END") && same(p.value, "VCARD");
    if (!inCard) {
      if (isBegin) {
        inCard = true;
        pending.contact.line = logicalLine_;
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
      report_.add(pending.contact.line);
      resumeBegin_ = true;
      resumeLine_ = logicalLine_;
      finish(pending, contact);
      return true;
    }
    if (isEnd) {
      if (depth > 0) {
        --depth;
        continue;
      }
      finish(pending, contact);
      return true;
    }
    if (depth > 0) continue;
    afterEmptyAgent = same(p.name, "AGENT") && p.value.empty();

    const bool wanted = same(p.name, "FN") || same(p.name, "N") || same(p.name, "TEL") ||
                        same(p.name, "ADR") || same(p.name, "NOTE") || same(p.name, "ORG") ||
                        same(p.name, "X-ABLABEL") || same(p.name, noteLineProperty);
    if (!wanted) continue;
    if (logicalCut_ || isBinary(p)) {
      report_.add(logicalLine_);
      continue;
    }
    std::string bytes = isQuotedPrintable(p) ? decodeQuotedPrintable(p.value) : std::string(p.value);
    std::string text;
    const std::string_view charset = p.param("CHARSET");
    const bool clean = charset.empty() ? asUtf8(bytes, text) : charsetToUtf8(bytes, charset, text);
    if (!clean) report_.add(logicalLine_);
    text = withLineBreaks(std::move(text));
    Contact& c = pending.contact;

    if (same(p.name, "FN")) {
      if (!pending.haveName) c.formattedName = unescaped(text);
      pending.haveName = true;
    } else if (same(p.name, "N")) {
      if (!pending.haveStructuredName) {
        const auto parts = components(text);
        c.familyName = part(parts, 0);
        c.givenName = part(parts, 1);
      }
      pending.haveStructuredName = true;
    } else if (same(p.name, "ORG")) {
      if (!pending.haveOrganization) c.organization = part(components(text), 0);
      pending.haveOrganization = true;
    } else if (same(p.name, "TEL")) {
      if (c.phones.size() >= mostPhones) continue;
      Phone phone;
      phone.number = unescaped(text);
      if (phone.number.size() >= 4 && same(std::string_view(phone.number).substr(0, 4), "tel:"))
        phone.number.erase(0, 4);
      const bool voice = p.hasType("voice") || p.hasType("cell");
      if (p.hasType("fax") && !voice)
        phone.rank = PhoneRank::fax;
      else if (p.hasType("pref") || p.has("PREF"))
        phone.rank = PhoneRank::preferred;
      else if ((p.hasType("pager") || p.hasType("textphone")) && !voice)
        phone.rank = PhoneRank::other;
      c.phones.push_back(std::move(phone));
      pending.phoneGroups.emplace_back(p.group);
    } else if (same(p.name, "ADR")) {
      if (c.addresses.size() >= mostAddresses) continue;
      const auto parts = components(text);
      Address a;
      a.street = part(parts, 2);
      const std::string extended = part(parts, 1);
      if (a.street.empty()) a.street = part(parts, 0);
      if (!extended.empty()) a.street = a.street.empty() ? extended : a.street + ", " + extended;
      a.city = part(parts, 3);
      a.state = part(parts, 4);
      a.zip = part(parts, 5);
      a.home = p.hasType("home");
      c.addresses.push_back(std::move(a));
      pending.addressGroups.emplace_back(p.group);
    } else if (same(p.name, "NOTE")) {
      if (!pending.haveNote) c.note = unescaped(text);
      pending.haveNote = true;
    } else if (same(p.name, noteLineProperty)) {
      c.noteLine = unescaped(text);
    } else if (same(p.name, "X-ABLABEL") && !p.group.empty()) {
      pending.labels[std::string(p.group)] = unescaped(text);
    }
  }
  if (!inCard) return false;
  // The source ended inside a card: what it gave is taken, and the card reported.
  report_.add(pending.contact.line);
  finish(pending, contact);
  return true;
}

}  // namespace wren::contacts
