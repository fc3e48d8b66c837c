#include "contacts/card_writers.h"

#include <algorithm>

#include "contacts/card_mapping.h"
#include "contacts/note_labels.h"
#include "contacts/csv_reader.h"
#include "contacts/vcard_reader.h"
#include "platform/ascii.h"
#include "core/note_layout.h"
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

CardNote cardNoteOf(std::string_view noteText) {
  CardNote out;
  const auto labelled = [](std::string_view row) { return readLabelledLine(row).has_value(); };
  std::vector<std::string> lines = noteLines(noteText, labelled);
  // The labelled lines follow the text; a line of the text that only looks like one stays
  // text when text follows it.
  std::size_t end = lines.size();
  while (end > 0 && labelled(lines[end - 1])) --end;
  for (std::size_t i = end; i < lines.size(); ++i) {
    LabelledLine l = *readLabelledLine(lines[i]);
    l.kind = cp437ToUtf8(l.kind);
    l.value = cp437ToUtf8(l.value);
    out.labelled.push_back(std::move(l));
  }
  lines.resize(end);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.text += '\n';
    out.text += cp437ToUtf8(lines[i]);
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

namespace {

// A number's kind as TYPE words: the letters, digits, hyphens and commas of it, voice when
// nothing is left.
std::string typeWords(std::string_view kind) {
  std::string out;
  for (const char c : kind) {
    const char l = lowerAsciiByte(c);
    if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '-' || (l == ',' && !out.empty()))
      out += l;
  }
  while (!out.empty() && out.back() == ',') out.pop_back();
  return out.empty() ? "voice" : out;
}

void appendUtf8Escaped(std::string& line, std::string_view utf8) { line += escaped(utf8); }

}  // namespace

void appendVCard(std::string& out, const CardRecord& card, std::string_view noteText,
                 VCardVersion version, std::string_view uid) {
  // Each content line is made here, then folded into out.
  thread_local std::string line;
  const auto put = [&] { appendLine(out, line); };
  const bool v4 = version == VCardVersion::v4;
  appendLine(out, "BEGIN:VCARD");
  appendLine(out, v4 ? "VERSION:4.0" : "VERSION:3.0");
  const CardNote note = noteText.empty() ? CardNote{} : cardNoteOf(noteText);
  std::string ownUid(uid);
  for (const LabelledLine& l : note.labelled)
    if (l.label == NoteLabel::uid) ownUid = l.value;
  if (!ownUid.empty()) {
    line.assign("UID:");
    line += ownUid;
    put();
  }

  // "Family, Given" is the card's order: the formatted name puts the given name first. A
  // name without a comma is the family name alone.
  const std::string_view name = fieldBytes(card, CardField::name);
  if (name.empty()) {
    // Readers drop a card whose FN is empty: it is named by what else it has.
    std::string stand;
    for (const NoteLabel wanted : {NoteLabel::organisation, NoteLabel::email})
      for (const LabelledLine& l : note.labelled)
        if (stand.empty() && l.label == wanted) stand = l.value;
    if (stand.empty()) stand = fieldText(card, CardField::phone1);
    if (stand.empty()) stand = fieldText(card, CardField::phone2);
    if (stand.empty()) stand = fieldText(card, CardField::note);
    if (stand.empty()) stand = ownUid.empty() ? std::string("?") : ownUid;
    appendLine(out, "FN:" + escaped(stand));
    appendLine(out, "N:;;;;");
  }
  const std::size_t comma = name.find(',');
  std::string_view family = name, given;
  if (comma != std::string_view::npos) {
    family = name.substr(0, comma);
    // As the label rule reads it: one character after the comma is passed over.
    given = name.substr(std::min(name.size(), comma + 2));
  }
  if (!name.empty()) {
  line.assign("FN:");
  if (comma == std::string_view::npos) {
    appendEscaped(line, name);
  } else {
    appendEscaped(line, given);
    if (!given.empty() && !family.empty()) line += ' ';
    appendEscaped(line, family);
  }
  put();
  line.assign("N:");
  appendEscaped(line, family);
  line += ';';
  appendEscaped(line, given);
  line += ";;;";
  put();
  }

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
  std::string kinds[2];
  bool morePhones = false;
  for (const LabelledLine& l : note.labelled) {
    if (l.label == NoteLabel::phone1Kind) kinds[0] = l.value;
    if (l.label == NoteLabel::phone2Kind) kinds[1] = l.value;
    if (l.label == NoteLabel::phone1Kind || l.label == NoteLabel::phone2Kind ||
        l.label == NoteLabel::phone)
      morePhones = true;
  }
  const auto putTel = [&](const std::string& kind, int preferred) {
    line.assign(v4 ? "TEL;VALUE=text;TYPE=" : "TEL;TYPE=");
    line += typeWords(kind);
    // The card's two numbers come first when read back, whatever the kinds of the others.
    if (preferred > 0) line += v4 ? ";PREF=" + std::to_string(preferred) : ",pref";
    line += ':';
  };
  // A blank first number still goes out when there is a second, to keep it second.
  if (!phone1.empty() || !phone2.empty()) {
    putTel(kinds[0], morePhones ? 1 : 0);
    appendEscaped(line, phone1);
    put();
  }
  if (!phone2.empty()) {
    putTel(kinds[1], morePhones ? 2 : 0);
    appendEscaped(line, phone2);
    put();
  }
  for (const LabelledLine& l : note.labelled) {
    switch (l.label) {
      case NoteLabel::phone:
        putTel(l.kind, 0);
        appendUtf8Escaped(line, l.value);
        break;
      case NoteLabel::address: {
        const Address a = addressOfValue(l.value);
        line.assign("ADR:;;");
        for (const std::string* part : {&a.street, &a.city, &a.state, &a.zip}) {
          appendUtf8Escaped(line, *part);
          line += ';';
        }
        break;
      }
      case NoteLabel::email: line.assign("EMAIL:"); appendUtf8Escaped(line, l.value); break;
      case NoteLabel::organisation: line.assign("ORG:"); appendUtf8Escaped(line, l.value); break;
      case NoteLabel::title: line.assign("TITLE:"); appendUtf8Escaped(line, l.value); break;
      case NoteLabel::birthday: line.assign("BDAY:"); line += l.value; break;
      case NoteLabel::web: line.assign("URL:"); line += l.value; break;
      default: continue;
    }
    put();
  }

  const std::string_view noteLine = fieldBytes(card, CardField::note);
  if (!note.text.empty() || (!noteLine.empty() && !note.labelled.empty())) {
    // The note line goes beside the note, so that a note file of labelled lines alone
    // comes back without the line in it.
    line.assign("NOTE:");
    if (note.text.empty())
      appendEscaped(line, noteLine);
    else
      line += escaped(note.text);
    put();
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
  for (const NoteLabelEntry& e : noteLabels()) {
    if (e.csvColumn.empty()) continue;
    out += ',';
    out += e.csvColumn;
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
  const CardNote note = noteText.empty() ? CardNote{} : cardNoteOf(noteText);
  // The labelled lines without a column of their own stay in the notes, after the text.
  std::string notes = note.text.empty() && noteText.empty() ? line : note.text;
  for (const LabelledLine& l : note.labelled) {
    if (!entryOf(l.label).csvColumn.empty()) continue;
    if (!notes.empty()) notes += '\n';
    notes += lineOf(l);
  }
  out += csvField(notes);
  out += ',';
  out += csvField(line);
  for (const NoteLabelEntry& e : noteLabels()) {
    if (e.csvColumn.empty()) continue;
    std::string values;
    for (const LabelledLine& l : note.labelled) {
      if (l.label != e.label) continue;
      if (!values.empty()) values += " ::: ";
      values += l.value;
    }
    out += ',';
    out += csvField(values);
  }
  out += "\r\n";
}

}  // namespace wren::contacts
