// The labelled lines a card's note file carries after the note text, for what the card has no
// field for: "E-mail: anna@example.org", "Phone (cell): 555-0140". One table names them all,
// in the order they are written; an import writes them, an export reads them back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact.h"

namespace wren::contacts {

enum class NoteLabel {
  phone1Kind,
  phone2Kind,
  phone,
  addressKind,
  country,
  address,
  namePrefix,
  nameSuffix,
  nickname,
  department,
  originalName,
  originalAddress,
  originalCity,
  originalState,
  originalPhone1,
  originalPhone2,
  other,
  email,
  organisation,
  title,
  birthday,
  web,
  uid,
};

struct NoteLabelEntry {
  NoteLabel label;
  std::string_view text;
  // The column of this program's CSV export that carries the label's values, empty where the
  // lines stay in the Notes column.
  std::string_view csvColumn;
  // Whether a line may carry a kind in brackets: "Phone (cell)", "Other (Spouse)".
  bool kinds = false;
};

// Every label, in the order the lines are written.
const std::vector<NoteLabelEntry>& noteLabels();
const NoteLabelEntry& entryOf(NoteLabel label);

struct LabelledLine {
  NoteLabel label = NoteLabel::email;
  // The kind of a further number or address, "cell" in "Phone (cell): ...", or the name of
  // what an "Other" line keeps; empty otherwise.
  std::string kind;
  std::string value;
};

// Text of any script in the note file's code page: printable ASCII as it stands, a backslash
// doubled, every other character as \u{hex}; and back. The original of a name or address that
// had to be spelt in plain letters is kept so.
std::string asciiEscaped(std::string_view utf8);
std::string asciiUnescaped(std::string_view text);

// "Label: value", or "Phone (kind): value".
std::string lineOf(const LabelledLine& line);
// The labelled line a line of text is, if it is one.
std::optional<LabelledLine> readLabelledLine(std::string_view text);

// A further address as one value, its parts joined by "; " (street, city, state, zip and, when
// there is one, country), and back.
std::string addressValue(const Address& address);
Address addressOfValue(std::string_view value);

// The lines a contact needs for what its card does not hold, in the table's order, in UTF-8:
// the kinds of the numbers the card holds (phone1, phone2; either may be null), the numbers
// beyond them, the kind and country of the card's address, the addresses other than the
// card's, and the rest. The organisation is kept even when the card is named after it, so
// that an export gives it back as such.
std::vector<LabelledLine> labelledLinesOf(const Contact& contact, const Phone* phone1,
                                          const Phone* phone2, const Address* cardAddress);
// Puts lines in the table's order, lines of one label in the order given.
void sortByTable(std::vector<LabelledLine>& lines);

}  // namespace wren::contacts
