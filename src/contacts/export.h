// A card file out as vCard or CSV, and the cards a text finds, for scripts.
#pragma once

#include <cstdio>
#include <string>

#include "contacts/card_writers.h"
#include "platform/clock.h"

namespace wren::contacts {

enum class ExportFormat { vcard, csv };

struct ExportRequest {
  std::string from;
  std::string out;
  ExportFormat format = ExportFormat::vcard;
  VCardVersion version = VCardVersion::v4;
  // Where a vdir export goes (one vCard file per card, named by its UID), instead of out.
  std::string vdir;
};

// The format an output's name asks for: ".csv" CSV, anything else vCard.
ExportFormat formatForName(const std::string& name);

// Writes every card but one marked for deletion, with its note file's text as its note; the
// output replaces any file of that name only when complete. A card without a UID is given one
// first, written back (card_identity.h); the clock names a note file made for it. Returns the
// cards written. Raises PlatformError on failure.
long exportCards(const ExportRequest& request, const Clock& clock = Clock::real());

// The file name a vdir gives a card of this UID: its letters, digits, '-', '_', '.' and '@'
// kept, anything else as '_', ".vcf" after.
std::string vdirFileName(std::string_view uid);

struct QueryRequest {
  std::string text;  // UTF-8
  std::string file;
  bool vcard = false;
};

// Prints to out each card whose name, city or numbers hold the text, without regard to letter
// case: name, tab, first number, tab, city; or the cards as vCard. Returns how many.
long queryCards(const QueryRequest& request, std::FILE* out);

}  // namespace wren::contacts
