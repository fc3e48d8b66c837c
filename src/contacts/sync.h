// A card file and a vdir (a folder of one vCard file per contact, as vdirsyncer and khard keep
// it) brought to the same cards, both ways in one run: changes since the last sync are found
// on each side against the base copies, merged field by field, and written back as patches.
#pragma once

#include <string>
#include <vector>

#include "contacts/sync_fields.h"
#include "platform/clock.h"

namespace wren::contacts {

struct SyncRequest {
  std::string cardFile;
  std::string vdir;
  bool dryRun = false;
  bool forceDelete = false;
  Prefer prefer = Prefer::neither;
};

struct SyncOutcome {
  // One line per card that is added, changed, deleted, in conflict or skipped, and why.
  std::vector<std::string> plan;
  long added = 0, changed = 0, deleted = 0, conflicts = 0, skipped = 0;
  // Why nothing was changed, when the run refused (a mass delete); empty otherwise.
  std::string refusal;
};

// Raises PlatformError when the sync cannot be made; the card file, the vdir and the base
// copies are then as a killed run would leave them, which the next run takes up.
SyncOutcome syncCards(const SyncRequest& request, const Clock& clock);

// "synced: added 1, changed 2, deleted 0, conflicts 0, skipped 1"
std::string syncSummaryLine(const SyncOutcome& outcome);

}  // namespace wren::contacts
