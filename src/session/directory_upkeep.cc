/*
 * Carries out the directory work that other code has marked as due, sharing one list of names
 * between the steps. Leftovers come first because finishing them can change the names the later
 * steps use.
 */
#include "session/directory_upkeep.h"

#include <utility>

#include "cardfile/import_recovery.h"
#include "cards/file_list.h"
#include "core/card_recovery.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/files/leftovers.h"
#include "platform/host.h"

namespace wren {

namespace {

// Finishes what stopped programs left; whether that changed the directory's names.
bool finishWhatWasLeft(Program& program, const std::vector<std::string>& names) {
  const Leftovers leftovers = findLeftovers(names);
  finishLeftovers(leftovers);
  // The open card file's own stopped import was finished as it opened; its lock is ours now.
  const std::string opened = program.cardFile.isOpen() ? program.cardFile.name() : "";
  // Each import has its own catch, so one that fails does not keep the rest from being finished.
  for (const std::string& notes : leftovers.importNotes) {
    const std::string cardFile = cardFileOfImportNotes(notes);
    if (cardFile == opened) continue;
    try {
      finishStoppedImport(cardFile);
    } catch (const PlatformError&) {
    }
  }
  return !(leftovers.replacements.empty() && leftovers.cardRewrites.empty() &&
           leftovers.arrivals.empty() && leftovers.importNotes.empty());
}

// An unreadable directory counts as an empty one, and the upkeep goes on.
std::vector<std::string> namesOrNone() {
  try {
    return directoryNames();
  } catch (const PlatformError&) {
    return {};
  }
}

}  // namespace

void doDirectoryUpkeep(Program& program) {
  if (!program.upkeepDue.any()) return;
  // The requests are cleared before the work starts, so one raised meanwhile waits for the next
  // call.
  const DirectoryUpkeep due = std::exchange(program.upkeepDue, {});
  program.host.flush();
  std::vector<std::string> names = namesOrNone();
  if (due.leftovers && finishWhatWasLeft(program, names)) names = namesOrNone();
  // A failed removal is swallowed here so that the file list is still refreshed.
  try {
    if (due.abandonedRewrite) removeAbandonedRewrite(program, names);
  } catch (const PlatformError&) {
  }
  if (due.fileList) refreshFileList(program, names);
}

}  // namespace wren
