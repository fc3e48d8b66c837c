#include "contacts/card_writers.h"

#include <algorithm>
#include <memory>

#include "contacts/card_mapping.h"
#include "contacts/contact_values.h"
#include "contacts/to_cp437.h"
#include "contacts/note_labels.h"
#include "contacts/csv_reader.h"
#include "contacts/vcard_reader.h"
#include "platform/ascii.h"
#include "notepad/note_layout.h"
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

// The text a card's field stands for: the original a line keeps for it, while the field
// still holds what the import made of that original; else the field itself. UTF-8.
std::string originalOr(const CardRecord& card, CardField field, const CardNote& note,
                       NoteLabel label) {
  for (const LabelledLine& l : note.labelled) {
    if (l.label != label) continue;
    const std::string original = asciiUnescaped(l.value);
    // Made once, on the first card that needs it: most exports never do.
    thread_local std::unique_ptr<Cp437Writer> writer;
    if (!writer) writer = std::make_unique<Cp437Writer>();
    int changed = 0;
    std::string stored = writer->convert(original, changed);
    while (!stored.empty() && stored.back() == ' ') stored.pop_back();
    const CardFieldLayout layout = layoutOf(field);
    if (fitToWidth(stored, layout.width) == std::string(card.get(field))) return original;
    break;
  }
  return fieldText(card, field);
}

// A kind as TYPE parameters: the words of a type list, fallback when empty.
std::string typeParam(std::string_view kind, std::string_view fallback) {
  return isTypeList(kind) && !kind.empty() ? std::string(kind) : std::string(fallback);
}

// Whether a name may stand as a property of its own: letters, digits and hyphens, and none
// that the structure of a vCard or this program's writing takes.
bool ownPropertyName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      return false;
  static constexpr std::string_view taken[] = {"BEGIN", "END", "VERSION", "UID", "FN", "N",
                                               "TEL", "ADR", "EMAIL", "ORG", "TITLE", "BDAY",
                                               "URL", "NOTE", "NICKNAME", "X-ABLABEL"};
  const std::string upper = upperAscii(std::string(name));
  for (const std::string_view t : taken)
    if (upper == t) return false;
  return upper != noteLineProperty;
}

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
  std::string prefix, suffix, department;
  bool originals = false;
  for (const LabelledLine& l : note.labelled) {
    if (l.label == NoteLabel::uid) ownUid = l.value;
    if (l.label == NoteLabel::namePrefix) prefix = l.value;
    if (l.label == NoteLabel::nameSuffix) suffix = l.value;
    if (l.label == NoteLabel::department) department = l.value;
    originals = originals || (l.label >= NoteLabel::originalName && l.label <= NoteLabel::originalPhone2);
  }
  if (!ownUid.empty()) {
    line.assign("UID:");
    line += ownUid;
    put();
  }
  // A field as the vCard gives it: its original where a line keeps one.
  const auto textOf = [&](CardField field, NoteLabel label) {
    return originals ? originalOr(card, field, note, label) : fieldText(card, field);
  };
  // Items grouped with their own label ("item1.TEL" and "item1.X-ABLabel"), numbered.
  int items = 0;
  const auto labelled = [&](std::string_view kind) {
    if (isTypeList(kind)) return;
    const std::string group = "item" + std::to_string(++items) + ".";
    line.insert(0, group);
    put();
    line.assign(group + "X-ABLabel:");
    line += escaped(kind);
  };

  // "Family, Given" is the card's order: the formatted name puts the given name first. A
  // name without a comma is the family name alone.
  const std::string name = textOf(CardField::name, NoteLabel::originalName);
  const std::size_t comma = name.find(',');
  std::string family = name, given;
  if (comma != std::string::npos) {
    family = name.substr(0, comma);
    // As the label rule reads it: one character after the comma is passed over.
    given = name.substr(std::min(name.size(), comma + 2));
  }
  std::string formatted;
  for (const std::string* part : {&prefix, &given, &family, &suffix}) {
    if (part->empty()) continue;
    if (!formatted.empty()) formatted += ' ';
    formatted += *part;
  }
  if (name.empty()) {
    // Readers drop a card whose FN is empty: it is named by what else it has.
    for (const NoteLabel wanted : {NoteLabel::organisation, NoteLabel::email})
      for (const LabelledLine& l : note.labelled)
        if (formatted.empty() && l.label == wanted) formatted = l.value;
    if (formatted.empty()) formatted = fieldText(card, CardField::phone1);
    if (formatted.empty()) formatted = fieldText(card, CardField::phone2);
    if (formatted.empty()) formatted = fieldText(card, CardField::note);
    if (formatted.empty()) formatted = ownUid.empty() ? std::string("?") : ownUid;
  }
  appendLine(out, "FN:" + escaped(formatted));
  appendLine(out, "N:" + escaped(family) + ";" + escaped(given) + ";;" + escaped(prefix) + ";" +
                      escaped(suffix));
  for (const LabelledLine& l : note.labelled)
    if (l.label == NoteLabel::nickname) appendLine(out, "NICKNAME:" + escaped(l.value));

  const std::string street = textOf(CardField::address, NoteLabel::originalAddress);
  const std::string city = textOf(CardField::city, NoteLabel::originalCity);
  const std::string state = textOf(CardField::state, NoteLabel::originalState);
  const std::string zip = textOf(CardField::zip, NoteLabel::originalZip);
  std::string addressKind = "home", country;
  for (const LabelledLine& l : note.labelled) {
    if (l.label == NoteLabel::addressKind) addressKind = l.value;
    if (l.label == NoteLabel::country) country = l.value;
  }
  const auto putAddress = [&](const Address& a, std::string_view kind) {
    line.assign("ADR");
    const std::string type = typeParam(kind, "");
    if (!type.empty()) line += ";TYPE=" + type;
    line += ":;;";
    for (const std::string* part : {&a.street, &a.city, &a.state, &a.zip}) {
      line += escaped(*part);
      line += ';';
    }
    line += escaped(a.country);
    labelled(kind);
    put();
  };
  if (!street.empty() || !city.empty() || !state.empty() || !zip.empty() || !country.empty()) {
    Address a;
    a.street = street;
    a.city = city;
    a.state = state;
    a.zip = zip;
    a.country = country;
    putAddress(a, addressKind);
  }

  const std::string phone1 = textOf(CardField::phone1, NoteLabel::originalPhone1);
  const std::string phone2 = textOf(CardField::phone2, NoteLabel::originalPhone2);
  std::string kinds[2];
  bool morePhones = false;
  for (const LabelledLine& l : note.labelled) {
    if (l.label == NoteLabel::phone1Kind) kinds[0] = l.value;
    if (l.label == NoteLabel::phone2Kind) kinds[1] = l.value;
    if (l.label == NoteLabel::phone1Kind || l.label == NoteLabel::phone2Kind ||
        l.label == NoteLabel::phone)
      morePhones = true;
  }
  const auto putTel = [&](const std::string& kind, int preferred, const std::string& number) {
    // A number with an extension is a tel: URI, which 4.0 writes as one.
    const bool uri = v4 && number.find(";ext=") != std::string::npos;
    line.assign(uri ? "TEL;VALUE=uri;TYPE=" : v4 ? "TEL;VALUE=text;TYPE=" : "TEL;TYPE=");
    line += typeParam(kind, "voice");
    // The card's two numbers come first when read back, whatever the kinds of the others.
    if (preferred > 0) line += v4 ? ";PREF=" + std::to_string(preferred) : ",pref";
    line += ':';
    line += uri ? "tel:" + number : escaped(number);
    labelled(kind);
    put();
  };
  // A blank first number still goes out when there is a second, to keep it second.
  if (!phone1.empty() || !phone2.empty()) putTel(kinds[0], morePhones ? 1 : 0, phone1);
  if (!phone2.empty()) putTel(kinds[1], morePhones ? 2 : 0, phone2);
  for (const LabelledLine& l : note.labelled) {
    switch (l.label) {
      case NoteLabel::phone: putTel(l.kind, 0, l.value); continue;
      case NoteLabel::address: putAddress(addressOfValue(l.value), l.kind); continue;
      case NoteLabel::email: line.assign("EMAIL:"); line += escaped(l.value); break;
      case NoteLabel::organisation:
        line.assign("ORG:");
        line += escaped(l.value);
        if (!department.empty()) line += ";" + escaped(department);
        break;
      case NoteLabel::title: line.assign("TITLE:"); line += escaped(l.value); break;
      case NoteLabel::birthday: {
        const std::string& b = l.value;
        const bool iso = b.size() == 10 || (b.size() == 6 && b.starts_with("--"));
        if (b.size() == 6 && b.starts_with("--") && !v4) {
          // 3.0 has no date without a year: the year readers know to leave out.
          line.assign("BDAY;X-APPLE-OMIT-YEAR=1604:1604-" + b.substr(2, 2) + "-" + b.substr(4, 2));
        } else if (!iso && v4) {
          line.assign("BDAY;VALUE=text:" + escaped(b));
        } else {
          line.assign("BDAY:" + (iso ? b : escaped(b)));
        }
        break;
      }
      case NoteLabel::web: line.assign("URL:"); line += l.value; break;
      case NoteLabel::other:
        if (ownPropertyName(l.kind)) {
          line.assign(l.kind);
        } else {
          std::string n = l.kind;
          std::replace(n.begin(), n.end(), '"', '\'');
          line.assign(std::string(otherProperty) + ";X-NAME=\"" + n + "\"");
        }
        line += ':';
        line += escaped(l.value);
        break;
      default: continue;
    }
    put();
  }

  const std::string_view noteLine = fieldBytes(card, CardField::note);
  if (!note.text.empty() || (!noteLine.empty() && !note.labelled.empty())) {
    // The note line goes beside the note where the note does not give it: a note of another
    // line, or a note file of labelled lines alone, the same line beside the note then
    // saying that the file does not hold it.
    line.assign("NOTE:");
    if (note.text.empty())
      appendEscaped(line, noteLine);
    else
      line += escaped(note.text);
    put();
    const std::string lineText = fieldText(card, CardField::note);
    const bool givenByNote = !note.text.empty() && note.text.find('\n') == std::string::npos &&
                             trimRight(note.text) == lineText;
    if (!givenByNote) {
      line.assign(noteLineProperty);
      line += ':';
      appendEscaped(line, noteLine);
      put();
    }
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
  const CardNote note = noteText.empty() ? CardNote{} : cardNoteOf(noteText);
  const std::pair<CardField, NoteLabel> fields[] = {
      {CardField::name, NoteLabel::originalName},     {CardField::address, NoteLabel::originalAddress},
      {CardField::city, NoteLabel::originalCity},     {CardField::state, NoteLabel::originalState},
      {CardField::zip, NoteLabel::originalZip},       {CardField::phone1, NoteLabel::originalPhone1},
      {CardField::phone2, NoteLabel::originalPhone2}};
  // A field goes out as the original it was made of, which reading it back makes again.
  for (const auto& [f, original] : fields) {
    out += csvField(originalOr(card, f, note, original));
    out += ',';
  }
  const auto isOriginal = [](NoteLabel l) {
    return l >= NoteLabel::originalName && l <= NoteLabel::originalPhone2;
  };
  // The labelled lines without a column of their own stay in the notes, after the text.
  std::string notes = note.text.empty() && noteText.empty() ? line : note.text;
  for (const LabelledLine& l : note.labelled) {
    if (!entryOf(l.label).csvColumn.empty() || isOriginal(l.label)) continue;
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
