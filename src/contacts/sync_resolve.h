// The merge vdirsyncer asks for when one card changed both in the vdir and on the server
// between two runs ("conflict_resolution = ["command", "wflcards", "resolve", "CARDS.WFL"]"):
// the two versions merged field by field from the version they both came from, which the
// sync's base copies keep.
#pragma once

#include <string>

#include "contacts/sync_fields.h"

namespace wren::contacts {

struct ResolveOutcome {
  // The card's name, and the fields both sides changed to different values.
  std::string name;
  std::string conflicts;
};

// Reads the vdir's version (a) and the server's (b), writes the merged card into both.
// Raises PlatformError when a file cannot be read or written, std::runtime_error when a
// version is not a card this program syncs.
ResolveOutcome resolveConflict(const std::string& cardFile, const std::string& a,
                               const std::string& b, Prefer prefer);

}  // namespace wren::contacts
