// A card file out as vCard or CSV, and the cards a text finds, for scripts.
#pragma once

#include <cstdio>
#include <string>

#include "contacts/card_writers.h"

namespace wren::contacts {

enum class ExportFormat { vcard, csv };

struct ExportRequest {
  std::string from;
  std::string out;
  ExportFormat format = ExportFormat::vcard;
  VCardVersion version = VCardVersion::v4;
};

// The format an output's name asks for: ".csv" CSV, anything else vCard.
ExportFormat formatForName(const std::string& name);

// Writes every card but one marked for deletion, with its note file's text as its note; the
// output replaces any file of that name only when complete. Returns the cards written.
// Raises PlatformError on failure.
long exportCards(const ExportRequest& request);

struct QueryRequest {
  std::string text;  // UTF-8
  std::string file;
  bool vcard = false;
};

// Prints to out each card whose name, city or numbers hold the text, without regard to letter
// case: name, tab, first number, tab, city; or the cards as vCard. Returns how many.
long queryCards(const QueryRequest& request, std::FILE* out);

}  // namespace wren::contacts
