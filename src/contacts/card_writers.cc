#include "contacts/card_writers.h"

#include <algorithm>

#include "contacts/card_mapping.h"
#include "contacts/csv_reader.h"
#include "contacts/vcard_reader.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace wren::contacts {

namespace {

// Lines of a vCard are folded after this many bytes, never inside a character.
constexpr std::size_t foldAt = 75;

// The backslash escapes of text and structured values alike.
std::string escaped(std::string_view text) {
  if (text.find_first_of("\\,;\n") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Appends a content line, folded, ended by CR LF.
void appendLine(std::string& out, std::string_view line) {
  if (line.size() <= foldAt) {
    out.append(line);
    out += "\r\n";
    return;
  }
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    const std::size_t length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const std::size_t n = std::min(length, line.size() - i);
    if (width + n > foldAt) {
      out += "\r\n ";
      width = 1;
    }
    out.append(line, i, n);
    width += n;
    i += n;
  }
  out += "\r\n";
}

std::string csvField(std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace

std::string fieldText(const CardRecord& card, CardField field) {
  const CardFieldLayout l = layoutOf(field);
  std::string_view text(card.data() + l.offset, static_cast<std::size_t>(l.width));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Most fields are plain printable ASCII, the same in both sets.
  if (std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) - 0x20u < 0x5Fu;
      }))
    return std::string(text);
  return cp437ToUtf8(std::string(text));
}

std::string noteFileAsText(std::string_view noteText) {
  std::string out;
  bool first = true;
  for (const std::string& row : noteRows(noteText)) {
    if (!first) out += '\n';
    first = false;
    out += cp437ToUtf8(row);
  }
  return out;
}

void appendVCard(std::string& out, const CardRecord& card, std::string_view noteText,
                 VCardVersion version) {
  const std::string name = fieldText(card, CardField::name);
  appendLine(out, "BEGIN:VCARD");
  appendLine(out, version == VCardVersion::v4 ? "VERSION:4.0" : "VERSION:3.0");
  appendLine(out, "FN:" + escaped(name));
  // A card has one name; "Family, Given" is read as the two parts, any other as the family
  // name alone.
  const std::size_t comma = name.find(", ");
  const std::string family = comma == std::string::npos ? name : name.substr(0, comma);
  const std::string given = comma == std::string::npos ? "" : name.substr(comma + 2);
  appendLine(out, "N:" + escaped(family) + ";" + escaped(given) + ";;;");

  const std::string street = fieldText(card, CardField::address);
  const std::string city = fieldText(card, CardField::city);
  const std::string state = fieldText(card, CardField::state);
  const std::string zip = fieldText(card, CardField::zip);
  if (!street.empty() || !city.empty() || !state.empty() || !zip.empty())
    appendLine(out, "ADR;TYPE=home:;;" + escaped(street) + ";" + escaped(city) +
                        ";" + escaped(state) + ";" + escaped(zip) + ";");

  const std::string phone1 = fieldText(card, CardField::phone1);
  const std::string phone2 = fieldText(card, CardField::phone2);
  const std::string tel = version == VCardVersion::v4 ? "TEL;VALUE=text;TYPE=voice:"
                                                      : "TEL;TYPE=voice:";
  // A blank first number still goes out when there is a second, to keep it second.
  if (!phone1.empty() || !phone2.empty()) appendLine(out, tel + escaped(phone1));
  if (!phone2.empty()) appendLine(out, tel + escaped(phone2));

  const std::string line = fieldText(card, CardField::note);
  if (!noteText.empty()) {
    appendLine(out, "NOTE:" + escaped(noteFileAsText(noteText)));
    appendLine(out, std::string(noteLineProperty) + ":" + escaped(line));
  } else if (!line.empty()) {
    appendLine(out, "NOTE:" + escaped(line));
  }
  appendLine(out, "END:VCARD");
}

void appendCsvHeader(std::string& out) {
  bool first = true;
  for (const std::string_view column : ownColumns) {
    if (!first) out += ',';
    first = false;
    out += column;
  }
  out += "\r\n";
}

void appendCsvRow(std::string& out, const CardRecord& card, std::string_view noteText) {
  const std::string line = fieldText(card, CardField::note);
  const CardField fields[] = {CardField::name,  CardField::address, CardField::city,
                              CardField::state, CardField::zip,     CardField::phone1,
                              CardField::phone2};
  for (const CardField f : fields) {
    out += csvField(fieldText(card, f));
    out += ',';
  }
  out += csvField(noteText.empty() ? line : noteFileAsText(noteText));
  out += ',';
  out += csvField(line);
  out += "\r\n";
}

}  // namespace wren::contacts
