/*
 * Brings two sorts of source text into one form: labels into kinds, and dates into ISO 8601
 * birthdays. A label is cut into words that are looked up in one table, and a word the table
 * lacks, unless it is a number, makes the whole label stand as its own kind; isTypeList tells the
 * two forms apart through the same table. Both forms of isoBirthday check for digits before they
 * convert, and leave the range check and the layout to dated, whose empty result means no valid
 * date.
 */
#include "contacts/contact_values.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/ascii.h"

namespace wren::contacts {

namespace {

// The TYPE word a word of a label means: "" for a voice line's own words, nullptr for none.
const char* typeWordOf(const std::string& w) {
  struct Word {
    const char* word;
    const char* type;
  };
  static constexpr Word words[] = {
      {"cell", "cell"},       {"mobile", "cell"},     {"cellular", "cell"},
      {"handy", "cell"},      {"work", "work"},       {"business", "work"},
      {"office", "work"},     {"home", "home"},       {"fax", "fax"},
      {"facsimile", "fax"},   {"pager", "pager"},     {"beeper", "pager"},
      {"voice", ""},          {"phone", ""},          {"telephone", ""},
      {"number", ""},         {"tel", ""},            {"pref", ""},
      {"text", "text"},       {"sms", "text"},        {"video", "video"},
      {"textphone", "textphone"}, {"tty", "textphone"}, {"tdd", "textphone"},
      {"car", "car"},         {"isdn", "isdn"},       {"msg", "msg"},
      {"bbs", "bbs"},         {"modem", "modem"},     {"pcs", "pcs"},
      {"intl", "intl"},       {"dom", "dom"},         {"postal", "postal"},
      {"parcel", "parcel"},
  };
  for (const Word& x : words)
    if (w == x.word) return x.type;
  return nullptr;
}

// Leading stars go as well as blanks, so "* Work " becomes "Work"; tabs stay.
std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '*')) s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Called with a text's own size as n, this is true for an empty text, so such callers test for
// empty apart.
bool digits(std::string_view s, std::size_t n) {
  if (s.size() != n) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Does no checking: the text must have passed digits first.
int number(std::string_view s) {
  int n = 0;
  for (const char c : s) n = n * 10 + (c - '0');
  return n;
}

std::string dated(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return {};
  char text[40];
  // A year of 0 stands for none: 0, 12, 10 gives "--1210", while 1815, 12, 10 gives "1815-12-10".
  if (year <= 0)
    std::snprintf(text, sizeof text, "--%02d%02d", month, day);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

}  // namespace

std::string kindOfLabel(std::string_view label) {
  std::string given = trimmed(label);
  // Apple wraps its own words as "_$!<Mobile>!$_".
  if (given.starts_with("_$!<") && given.ends_with(">!$_")) given = given.substr(4, given.size() - 8);
  // Matching uses the small letters, while given keeps its own case for a label returned as it
  // stands.
  std::string lower = lowerAscii(given);
  if (lower == "homefax") lower = "home fax";
  if (lower == "workfax") lower = "work fax";
  if (lower == "otherfax") lower = "fax";
  std::vector<std::string> types;
  std::string word;
  bool own = false;
  const auto flush = [&] {
    if (word.empty()) return;
    // "Home Phone 2": the number of a column says nothing of the kind.
    if (word.find_first_not_of("0123456789") == std::string::npos) {
      word.clear();
      return;
    }
    const char* type = typeWordOf(word);
    // An empty type is known but adds nothing, and a type is listed once: "Home Phone 2" gives
    // "home", "Mobile Cell" gives "cell".
    if (type == nullptr) own = true;
    else if (*type != '\0' && std::find(types.begin(), types.end(), type) == types.end())
      types.emplace_back(type);
    word.clear();
  };
  for (const char c : lower) {
    if (c == ' ' || c == ',' || c == '/' || c == '-' || c == '_' || c == ';')
      flush();
    else
      word += c;
  }
  // The last word has no separator after it to close it.
  flush();
  if (own) return given;
  std::string out;
  for (const std::string& t : types) out += (out.empty() ? "" : ",") + t;
  return out;
}

bool isTypeList(std::string_view kind) {
  if (kind.empty()) return true;
  std::string word;
  const auto known = [&] {
    // Voice words have an empty type and fail here, in keeping with kindOfLabel, which leaves them
    // out of its lists.
    const char* t = typeWordOf(word);
    return t != nullptr && *t != '\0';
  };
  for (const char c : kind) {
    if (c == ',') {
      if (!known()) return false;
      word.clear();
    } else {
      word += c;
    }
  }
  return known();
}

std::string isoBirthday(std::string_view text) {
  std::string t = trimmed(text);
  if (t.empty()) return {};
  // A time after the date says nothing of a birthday.
  if (const std::size_t at = t.find('T'); at != std::string::npos && at >= 6) t.resize(at);
  // v looks into t, so t must not change from here on.
  const std::string_view v = t;
  if (v.size() == 10 && v[4] == '-' && v[7] == '-' && digits(v.substr(0, 4), 4) &&
      digits(v.substr(5, 2), 2) && digits(v.substr(8, 2), 2)) {
    const std::string d = dated(number(v.substr(0, 4)), number(v.substr(5, 2)), number(v.substr(8, 2)));
    // Month 13 makes dated return nothing, so "1815-13-10" is kept as written.
    return d.empty() ? t : d;
  }
  if (digits(v, 8)) {
    const std::string d = dated(number(v.substr(0, 4)), number(v.substr(4, 2)), number(v.substr(6, 2)));
    return d.empty() ? t : d;
  }
  if (v.starts_with("--")) {
    std::string md;
    for (const char c : v.substr(2))
      if (c != '-') md += c;
    if (digits(md, 4)) {
      const std::string d = dated(0, number(md.substr(0, 2)), number(md.substr(2, 2)));
      return d.empty() ? t : d;
    }
    return t;
  }
  // Outlook's month/day/year; its empty date is 0/0/00.
  const std::size_t s1 = v.find('/');
  // npos is passed on as it is: npos + 1 wraps to 0 and would search again from the start.
  const std::size_t s2 = s1 == std::string_view::npos ? s1 : v.find('/', s1 + 1);
  if (s2 != std::string_view::npos) {
    const std::string_view m = v.substr(0, s1), d = v.substr(s1 + 1, s2 - s1 - 1),
                           y = v.substr(s2 + 1);
    // The year may have any length here, so that 0/0/00 is known as empty.
    const bool numeric = !m.empty() && m.size() <= 2 && digits(m, m.size()) && !d.empty() &&
                         d.size() <= 2 && digits(d, d.size()) && digits(y, y.size()) &&
                         !y.empty();
    if (numeric && number(m) == 0 && number(d) == 0) return {};
    // A two-digit year leaves the century open, so "12/10/15" is kept as text.
    if (numeric && y.size() == 4) {
      const std::string out = dated(number(y), number(m), number(d));
      return out.empty() ? t : out;
    }
  }
  return t;
}

std::string isoBirthday(std::string_view year, std::string_view month, std::string_view day) {
  const std::string y = trimmed(year), m = trimmed(month), d = trimmed(day);
  if (!digits(m, m.size()) || !digits(d, d.size()) || m.empty() || d.empty()) return {};
  // A year that is not four digits counts as none, which gives the "--MMDD" form.
  const int yn = !y.empty() && digits(y, y.size()) && y.size() == 4 ? number(y) : 0;
  return dated(yn, number(m), number(d));
}

}  // namespace wren::contacts
