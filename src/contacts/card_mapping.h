// A contact laid out as a card: which of its names, addresses and numbers go into the card's
// fixed fields, and its note, with what the card has no field for, as the card's note line
// and a note file's text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact.h"
#include "contacts/to_cp437.h"
#include "cardfile/card_record.h"
#include "notepad/note_layout.h"

namespace wren::contacts {

inline constexpr std::size_t longestNoteFile = longestNote;

struct MappedCard {
  CardRecord card;
  // The note file's text in code page 437, empty when the card needs none. The card's
  // noteFile is left blank: the name is made when the file is written.
  std::string noteText;
  // Whether some of the note or of its labelled lines found no room in the note file.
  bool noteCut = false;
};

struct MappingCounts {
  long fieldsCut = 0;
  long transliterated = 0;
};

// The name a card is filed under: "Family, Given Additional Prefix Suffix" from the parts of a
// structured name (commas inside the parts made blanks, so that the first comma is the one the
// card's own rules split at), else the formatted name, else the organisation. UTF-8.
std::string cardName(const Contact& contact);

MappedCard cardOf(const Contact& contact, Cp437Writer& writer, MappingCounts& counts);
// As cardOf, onto a blank record (cardRecordLength bytes of blanks) where it lies, with the
// note file's text into noteText; false when the note was cut.
bool layOutCard(const Contact& contact, char* card, std::string& noteText, Cp437Writer& writer,
                MappingCounts& counts);

// Whether a card carries the mark of a deletion that was under way: the name "~", blanks
// after it.
bool isMarkedForDeletion(const CardRecord& card);

}  // namespace wren::contacts
