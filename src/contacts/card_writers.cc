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

// A card field's bytes without their trailing blanks.
std::string_view fieldBytes(const CardRecord& card, CardField field) {
  const CardFieldLayout l = layoutOf(field);
  std::string_view text(card.data() + l.offset, static_cast<std::size_t>(l.width));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string fieldText(const CardRecord& card, CardField field) {
  const std::string_view text = fieldBytes(card, field);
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

namespace {

// Appends code page 437 bytes as UTF-8 with the escapes of vCard values, in one pass.
void appendEscaped(std::string& line, std::string_view cp437) {
  for (const char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b - 0x20u < 0x5Fu) {
      if (c == '\\' || c == ',' || c == ';') line += '\\';
      line += c;
    } else {
      appendUtf8(line, cp437ToUnicode(b));
    }
  }
}

}  // namespace

void appendVCard(std::string& out, const CardRecord& card, std::string_view noteText,
                 VCardVersion version) {
  // Each content line is made here, then folded into out.
  thread_local std::string line;
  const auto put = [&] { appendLine(out, line); };
  appendLine(out, "BEGIN:VCARD");
  appendLine(out, version == VCardVersion::v4 ? "VERSION:4.0" : "VERSION:3.0");
  const std::string_view name = fieldBytes(card, CardField::name);
  line.assign("FN:");
  appendEscaped(line, name);
  put();
  // A card has one name; "Family, Given" is read as the two parts, any other as the family
  // name alone.
  const std::size_t comma = name.find(", ");
  line.assign("N:");
  appendEscaped(line, name.substr(0, comma));
  line += ';';
  if (comma != std::string_view::npos) appendEscaped(line, name.substr(comma + 2));
  line += ";;;";
  put();

  const std::string_view street = fieldBytes(card, CardField::address);
  const std::string_view city = fieldBytes(card, CardField::city);
  const std::string_view state = fieldBytes(card, CardField::state);
  const std::string_view zip = fieldBytes(card, CardField::zip);
  if (!street.empty() || !city.empty() || !state.empty() || !zip.empty()) {
    line.assign("ADR;TYPE=home:;;");
    for (const std::string_view part : {street, city, state, zip}) {
      appendEscaped(line, part);
      line += ';';
    }
    put();
  }

  const std::string_view phone1 = fieldBytes(card, CardField::phone1);
  const std::string_view phone2 = fieldBytes(card, CardField::phone2);
  const std::string_view tel = version == VCardVersion::v4 ? "TEL;VALUE=text;TYPE=voice:"
                                                           : "TEL;TYPE=voice:";
  const auto putNumber = [&](std::string_view number) {
    line.assign(tel);
    appendEscaped(line, number);
    put();
  };
  // A blank first number still goes out when there is a second, to keep it second.
  if (!phone1.empty() || !phone2.empty()) putNumber(phone1);
  if (!phone2.empty()) putNumber(phone2);

  const std::string_view noteLine = fieldBytes(card, CardField::note);
  if (!noteText.empty()) {
    appendLine(out, "NOTE:" + escaped(noteFileAsText(noteText)));
    line.assign(noteLineProperty);
    line += ':';
    appendEscaped(line, noteLine);
    put();
  } else if (!noteLine.empty()) {
    line.assign("NOTE:");
    appendEscaped(line, noteLine);
    put();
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
