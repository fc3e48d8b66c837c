// What the card file makes of a vCard, and what it writes of a card, for the sync: the
// import's and the export's own mapping, so that the two sides are compared as the card file
// can hold them.
#pragma once

#include <string>
#include <string_view>

#include "contacts/sync_fields.h"
#include "contacts/to_cp437.h"

namespace wren::contacts {

class SyncMapping {
 public:
  // The card an import of the vCard makes, with the UID line in its note. `cut` tells
  // whether some of it found no room.
  CardState imported(std::string_view vcard, std::string_view uid, bool& cut);
  // The card as vCard 3.0, as an export writes it.
  std::string exported(const CardState& state);

 private:
  Cp437Writer writer_;
};

}  // namespace wren::contacts
