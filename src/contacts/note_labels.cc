/*
 * Turns the values of a contact that a card has no place for into labelled lines of note text,
 * such as "Phone (work): 555-0100", and reads such lines back. One table gives each label its text
 * and says whether a kind in brackets may follow; writing and reading both go through it, so they
 * agree on the form. Addresses are packed into a single value and unpacked by position. A separate
 * pair of functions turns UTF-8 text into plain ASCII with escapes and back.
 */
#include "contacts/note_labels.h"

#include <algorithm>

namespace wren::contacts {

// Built once, on the first call, so references to its entries stay good. sortByTable() compares
// the values of NoteLabel and not the places of these rows, so the two orders must be kept alike.
const std::vector<NoteLabelEntry>& noteLabels() {
  // The lines that stay in the Notes column of a CSV export come first, so that a CSV read
  // back puts every line where it was.
  static const std::vector<NoteLabelEntry> table = {
      {NoteLabel::phone1Kind, "Phone 1 kind", ""},
      {NoteLabel::phone2Kind, "Phone 2 kind", ""},
      {NoteLabel::phone, "Phone", "", true},
      {NoteLabel::addressKind, "Address kind", ""},
      {NoteLabel::country, "Country", ""},
      {NoteLabel::address, "Address", "", true},
      {NoteLabel::namePrefix, "Name prefix", ""},
      {NoteLabel::nameSuffix, "Name suffix", ""},
      {NoteLabel::nickname, "Nickname", ""},
      {NoteLabel::department, "Department", ""},
      {NoteLabel::originalName, "Original name", ""},
      {NoteLabel::originalAddress, "Original address", ""},
      {NoteLabel::originalCity, "Original city", ""},
      {NoteLabel::originalState, "Original state", ""},
      {NoteLabel::originalPhone1, "Original phone 1", ""},
      {NoteLabel::originalPhone2, "Original phone 2", ""},
      {NoteLabel::other, "Other", "", true},
      {NoteLabel::email, "E-mail", "E-mail"},
      {NoteLabel::organisation, "Organisation", "Organisation"},
      {NoteLabel::title, "Title", "Title"},
      {NoteLabel::birthday, "Birthday", "Birthday"},
      {NoteLabel::web, "Web", "Web"},
      {NoteLabel::uid, "UID", "UID"},
  };
  return table;
}

const NoteLabelEntry& entryOf(NoteLabel label) {
  for (const NoteLabelEntry& e : noteLabels())
    if (e.label == label) return e;
  // A label without a row would be given the first row's text, so a new label needs its own row in
  // the table.
  return noteLabels().front();
}

std::string lineOf(const LabelledLine& line) {
  std::string out(entryOf(line.label).text);
  // The kind is written for any label, but readLabelledLine() takes one only where the table
  // allows kinds. labelledLinesOf() keeps to this, giving kinds only to phone, address and other
  // lines.
  if (!line.kind.empty()) out += " (" + line.kind + ")";
  return out + ": " + line.value;
}

std::optional<LabelledLine> readLabelledLine(std::string_view text) {
  for (const NoteLabelEntry& e : noteLabels()) {
    if (text.substr(0, e.text.size()) != e.text) continue;
    std::string_view rest = text.substr(e.text.size());
    LabelledLine line;
    line.label = e.label;
    // For "Phone (work): 555-0100" the rest is " (work): 555-0100", with "):" at 6. The kind is
    // the 4 characters from 2 on, and dropping 7 leaves ": 555-0100" for the common check below.
    if (e.kinds && rest.substr(0, 2) == " (") {
      const std::size_t close = rest.find("):");
      if (close == std::string_view::npos) continue;
      line.kind = std::string(rest.substr(2, close - 2));
      rest.remove_prefix(close + 1);
    }
    // Also settles labels that begin alike: "Phone 1 kind: home" starts with "Phone", but " 1
    // kind" follows where ": " must stand. An empty value is accepted, provided the blank after
    // the colon is there.
    if (rest.substr(0, 2) != ": ") continue;
    line.value = std::string(rest.substr(2));
    return line;
  }
  return std::nullopt;
}

std::string asciiEscaped(std::string_view utf8) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Doubled, so that a backslash in the text is never taken for the start of an escape when read
    // back.
    if (c == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? c : c & (0xFF >> (length + 1));
    // The second condition stops at the end of the text when the last sequence is cut short.
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    std::string digits;
    // The digits come out lowest first, so each goes in at the front. The body runs at least once,
    // so a zero byte still gets the digit 0.
    do {
      digits.insert(digits.begin(), hex[cp & 15]);
      cp >>= 4;
    } while (cp != 0);
    out += "\\u{" + digits + "}";
  }
  return out;
}

std::string asciiUnescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    if (text[i + 1] == '\\') {
      out += '\\';
      ++i;
      continue;
    }
    const std::size_t close = text.find('}', i);
    // The limit of 10 from backslash to closing brace allows seven digits, 28 bits, so the number
    // cannot overflow. Anything that is not such an escape keeps its backslash, and the characters
    // after it are copied as ordinary text.
    if (text.substr(i + 1, 2) != "u{" || close == std::string_view::npos || close - i > 10) {
      out += text[i];
      continue;
    }
    char32_t cp = 0;
    for (std::size_t k = i + 3; k < close; ++k) {
      const char h = text[k];
      cp = cp * 16 + static_cast<char32_t>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // 0xE9 gives C3, its upper bits 3 under the two-byte mark, and then A9, its low six bits
      // under the continuation mark.
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    // The loop's own step then moves past the closing brace.
    i = close;
  }
  return out;
}

std::string addressValue(const Address& a) {
  // Empty parts keep their separators, as addressOfValue() tells the parts by position: a city and
  // a zip alone give "; Springfield; ; 12345".
  std::string out = a.street + "; " + a.city + "; " + a.state + "; " + a.zip;
  if (!a.country.empty()) out += "; " + a.country;
  return out;
}

Address addressOfValue(std::string_view value) {
  Address a;
  std::string* const parts[] = {&a.street, &a.city, &a.state, &a.zip, &a.country};
  for (std::size_t i = 0; i < 5; ++i) {
    // The fifth part takes all that is left, so a country may itself hold "; ".
    const std::size_t end = i < 4 ? value.find("; ") : std::string_view::npos;
    *parts[i] = std::string(value.substr(0, end));
    // A value with fewer parts leaves the remaining fields empty.
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 2);
  }
  return a;
}

void sortByTable(std::vector<LabelledLine>& lines) {
  // Stable, so that lines of one label, such as several phones, keep the order they had among
  // themselves.
  std::stable_sort(lines.begin(), lines.end(), [](const LabelledLine& a, const LabelledLine& b) {
    return static_cast<int>(a.label) < static_cast<int>(b.label);
  });
}

std::vector<LabelledLine> labelledLinesOf(const Contact& c, const Phone* phone1,
                                          const Phone* phone2, const Address* cardAddress) {
  // phone1, phone2 and cardAddress must point into this contact's own lists, as they are told from
  // the other entries by address and not by content; a copy would be listed a second time. With a
  // null pointer no entry is left out on its account. The lines are added in the order of the
  // table's rows.
  std::vector<LabelledLine> lines;
  if (phone1 != nullptr && !phone1->kind.empty())
    lines.push_back({NoteLabel::phone1Kind, "", phone1->kind});
  if (phone2 != nullptr && !phone2->kind.empty())
    lines.push_back({NoteLabel::phone2Kind, "", phone2->kind});
  for (const Phone& p : c.phones)
    if (&p != phone1 && &p != phone2 && !p.number.empty())
      lines.push_back({NoteLabel::phone, p.kind, p.number});
  if (cardAddress != nullptr) {
    // A home address gets no kind line, so a missing line means either home or no kind at all.
    if (!cardAddress->kind.empty() && cardAddress->kind != "home")
      lines.push_back({NoteLabel::addressKind, "", cardAddress->kind});
    if (!cardAddress->country.empty())
      lines.push_back({NoteLabel::country, "", cardAddress->country});
  }
  for (const Address& a : c.addresses)
    if (&a != cardAddress && !a.empty())
      lines.push_back({NoteLabel::address, a.kind, addressValue(a)});
  if (!c.prefixes.empty()) lines.push_back({NoteLabel::namePrefix, "", c.prefixes});
  if (!c.suffixes.empty()) lines.push_back({NoteLabel::nameSuffix, "", c.suffixes});
  if (!c.nickname.empty()) lines.push_back({NoteLabel::nickname, "", c.nickname});
  if (!c.department.empty()) lines.push_back({NoteLabel::department, "", c.department});
  // The value's name goes in the place of the kind, giving "Other (name): value".
  for (const auto& [name, value] : c.others)
    if (!value.empty()) lines.push_back({NoteLabel::other, name, value});
  for (const std::string& e : c.emails)
    if (!e.empty()) lines.push_back({NoteLabel::email, "", e});
  if (!c.organization.empty())
    lines.push_back({NoteLabel::organisation, "", c.organization});
  if (!c.title.empty()) lines.push_back({NoteLabel::title, "", c.title});
  if (!c.birthday.empty()) lines.push_back({NoteLabel::birthday, "", c.birthday});
  for (const std::string& w : c.webs)
    if (!w.empty()) lines.push_back({NoteLabel::web, "", w});
  if (!c.uid.empty()) lines.push_back({NoteLabel::uid, "", c.uid});
  return lines;
}

}  // namespace wren::contacts
