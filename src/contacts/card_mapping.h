// A contact laid out as a card: which of its names, addresses and numbers go into the card's
// fixed fields, and its note as the card's note line and, when longer, a note file's text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact.h"
#include "contacts/to_cp437.h"
#include "core/card_record.h"

namespace wren::contacts {

// The note file's layout, as the notepad saves it: rows of 75 characters one after another,
// the last with its trailing blanks removed, at most 12 rows.
inline constexpr std::size_t noteRowWidth = 75;
inline constexpr std::size_t longestNoteFile = 900;

struct MappedCard {
  CardRecord card;
  // The note file's text in code page 437, empty when the card needs none. The card's
  // noteFile is left blank: the name is made when the file is written.
  std::string noteText;
};

struct MappingCounts {
  long fieldsCut = 0;
  long transliterated = 0;
};

MappedCard cardOf(const Contact& contact, Cp437Writer& writer, MappingCounts& counts);
// As cardOf, onto a blank record (cardRecordLength bytes of blanks) where it lies, with the
// note file's text into noteText.
void layOutCard(const Contact& contact, char* card, std::string& noteText, Cp437Writer& writer,
                MappingCounts& counts);

// The rows of a note file's text, each without its trailing blanks, for showing elsewhere
// as lines of text.
std::vector<std::string> noteRows(std::string_view noteText);

// Whether a card carries the mark of a deletion that was under way: the name "~", blanks
// after it.
bool isMarkedForDeletion(const CardRecord& card);

}  // namespace wren::contacts
