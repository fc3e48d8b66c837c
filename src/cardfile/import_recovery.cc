/*
 * Finishes an import that stopped while its notes still lay in a hidden directory beside the card
 * file. The card file decides: a note that one of its records names is moved next to it, and the
 * other entries are deleted. finishStoppedImport finds the directory through importNoteDirectory,
 * works under the card file's lock where that file exists, and returns the names of the notes it
 * could not move.
 */
#include "cardfile/import_recovery.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cardfile/card_record.h"
#include "platform/error.h"
#include "platform/files/card_lock.h"
#include "platform/files/file_batch.h"
#include "platform/files/file_faults.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"

namespace wren {

namespace {

// The note names the card file's cards give, sorted.
std::vector<std::string> namedNotes(const std::string& cardFile) {
  std::vector<std::string> names;
  if (!isRegularFile(cardFile)) return names;
  const std::string bytes = readWholeFile(cardFile);
  const CardFieldLayout l = layoutOf(CardField::noteFile);
  // Whole records only: of 500 bytes, the loop reads the records at 0 and 208 and leaves the last
  // 84 bytes.
  for (std::size_t at = 0; at + cardRecordLength <= bytes.size(); at += cardRecordLength) {
    std::string name = bytes.substr(at + static_cast<std::size_t>(l.offset),
                                    static_cast<std::size_t>(l.width));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!name.empty()) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string importNoteDirectory(const std::string& cardFile) {
  const std::size_t slash = cardFile.rfind('/');
  const std::string base = cardFile.substr(slash == std::string::npos ? 0 : slash + 1);
  return directoryOf(cardFile) + "/." + base + ".notes";
}

std::string cardFileOfImportNotes(const std::string& noteDirectory) {
  const std::size_t slash = noteDirectory.rfind('/');
  const std::string base = noteDirectory.substr(slash == std::string::npos ? 0 : slash + 1);
  // Takes off the leading dot and the six characters of .notes, 7 in all: .CARDS.DAT.notes has 16,
  // so the 9 of CARDS.DAT are kept.
  const std::string name = base.size() > 7 ? base.substr(1, base.size() - 7) : base;
  return slash == std::string::npos ? name : noteDirectory.substr(0, slash + 1) + name;
}

std::vector<std::string> finishStoppedImport(const std::string& cardFile, bool lockHeld) {
  const std::string notes = importNoteDirectory(cardFile);
  struct stat st;
  // Most starts find nothing: one look at one name.
  if (::lstat(notes.c_str(), &st) != 0) return {};
  CardFileLock lock;
  // An empty result here means that another program holds the card file; the notes stay untouched.
  if (!lockHeld && fileExists(cardFile) && !lock.tryLock(cardFile)) return {};
  // Only a directory is looked into; anything else of that name is removed as the name it
  // is, never followed.
  if (!S_ISDIR(st.st_mode)) {
    removeFileIfExists(notes);
    return {};
  }
  const std::vector<std::string> named = namedNotes(cardFile);
  std::vector<std::string> entries;
  DIR* dir = ::opendir(notes.c_str());
  if (dir == nullptr) throwErrno("read the directory", notes);
  // The names are gathered before anything is moved, since readdir may or may not show changes
  // made to a directory while it is being read.
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back(name);
  }
  ::closedir(dir);
  const std::string directory = directoryOf(cardFile);
  std::vector<std::string> staying;
  bool moved = false;
  for (const std::string& name : entries) {
    const std::string from = notes + "/" + name;
    if (isNoteFileName(name) && std::binary_search(named.begin(), named.end(), name)) {
      if (moveNoReplace(from, directory + "/" + name))
        moved = true;
      else
        staying.push_back(name);
      continue;
    }
    removeFileIfExists(from);
  }
  if (moved) syncDirectory(directory);
  // A note left behind keeps the directory in place, as rmdir takes only an empty one, and the
  // next call tries that note again.
  if (staying.empty()) {
    refuseAfterCrash();
    if (::rmdir(notes.c_str()) != 0 && errno != ENOENT) throwErrno("remove", notes);
  }
  return staying;
}

}  // namespace wren
