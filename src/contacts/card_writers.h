// Cards written out as vCard and as CSV rows, in UTF-8, the trailing blanks of the fields
// removed. A card with a note file gives its text as the note, its one-line note going beside
// it, so that reading the export back gives the same card.
#pragma once

#include <string>
#include <string_view>

#include <vector>

#include "contacts/note_labels.h"
#include "cardfile/card_record.h"

namespace wren::contacts {

enum class VCardVersion { v3, v4 };

// Appends one vCard; noteText is the text of the card's note file, empty when it has none.
// Its UID is the note's UID line, else uid (a card's identity kept elsewhere); FN is never
// empty: a card without a name is named by its organisation, e-mail or number.
void appendVCard(std::string& out, const CardRecord& card, std::string_view noteText,
                 VCardVersion version, std::string_view uid = {});

// The header row of the CSV export, and one row per card.
void appendCsvHeader(std::string& out);
void appendCsvRow(std::string& out, const CardRecord& card, std::string_view noteText);

// A card field as UTF-8 without its trailing blanks.
std::string fieldText(const CardRecord& card, CardField field);

// A note file read back: its text as lines of UTF-8 with the notepad's wrapping undone, and
// the labelled lines after it, which carry what the card has no field for.
struct CardNote {
  std::string text;
  std::vector<LabelledLine> labelled;
};
CardNote cardNoteOf(std::string_view noteText);

}  // namespace wren::contacts
