// Every card's identity, a UID kept as a labelled line of its note file: the one a source gave
// the contact, or one made the first time the card goes out and written back, so that every
// later export, a vdir and a server see the same contact again.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cardfile/card_record.h"
#include "platform/clock.h"

namespace wren::contacts {

// A random (version 4) UUID in small letters.
std::string newUid();

// The UID line's value in a note file's text (code page 437), as UTF-8; empty when none.
std::string uidOfNote(std::string_view noteText);

// The note text with a UID line after all it holds, in a row of its own; false, the text
// unchanged, when its twelve rows are full.
bool addUidLine(std::string& noteText, std::string_view uid);

// An identity for a card whose note has no room for one: made from the card's fields (its
// note file's name left out) and its note's text, so that it stays the same while they do,
// and an import of the card's export, which makes the same card and note, finds it again.
std::string uidOfCardBytes(const CardRecord& card, std::string_view noteText);

// The cards of a file, each with its note file's text, every card but those marked for
// deletion carrying a UID in that text.
struct CardsWithNotes {
  std::vector<CardRecord> cards;
  // Each card's note text; empty for a card whose text is in texts, which needs it no more.
  std::vector<std::string> notes;
  // Each card's UID: its note's, or, for a card whose note has no room for one, one made
  // from its bytes (uidOfCardBytes) and written nowhere.
  std::vector<std::string> uids;
  // How many cards were given a new UID, written back.
  long uidsMade = 0;
  // Why the new UIDs could not be written back, empty when they were (or none was needed).
  std::string notWritten;
  // What writeOut made of each card whose note held its UID when read; empty for the
  // others, which the caller writes out itself.
  std::vector<std::string> texts;
  // The cards before this place, but those marked for deletion, were taken by settled, and
  // keep no note, text or UID here; 0 where the UIDs could not be written back and the
  // cards were read again.
  std::size_t settled = 0;
};

// How a caller writes a card out: the card, its note's text and its UID, appended to out.
using CardText = std::function<void(std::string& out, const CardRecord&, const std::string& note,
                                    const std::string& uid)>;
// A card's place and its text, handed over as soon as it stands: true when taken, which lets
// the text go; false when nothing more is taken. Throws nothing.
using SettledText = std::function<bool(std::size_t place, const std::string& text)>;

// Reads the card file and its notes, and gives each card without a UID a new one, written
// back before this returns: into its note file (all such files replaced together), or, for a
// card with no note file, into a new one that the card file, replaced, then names. Where
// they cannot be written, every card without one has the UID its bytes give, and notWritten
// says why. Raises PlatformError when the file cannot be read.
//
// With writeOut, each card whose note holds its UID already is written out as its note comes
// in, on the threads that read the notes (texts): writeOut must change nothing shared. Those
// texts are given to settled, on the caller's thread and in card order, while the rest are
// read, from the first card up to one that has none or that settled does not take.
CardsWithNotes readCardsWithUids(const std::string& cardFile, const Clock& clock,
                                 const CardText& writeOut = {}, const SettledText& settled = {});

}  // namespace wren::contacts
