/*
 * Sorts directory names into kinds of temporary and clears up after writers that have gone.
 * findLeftovers judges by name alone; finishLeftovers acts on its result, asking isAbandonedFile
 * before it unlinks a replacement. Card rewrites and import notes are gathered here but not
 * touched by finishLeftovers.
 */
#include "platform/files/leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/error.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"

namespace wren {

Leftovers findLeftovers() {
  try {
    return findLeftovers(directoryNames());
  } catch (const PlatformError&) {
    // A directory that cannot be read counts as one without leftovers.
    return {};
  }
}

Leftovers findLeftovers(const std::vector<std::string>& names) {
  Leftovers found;
  for (const std::string& name : names) {
    switch (temporaryNameOf(name)) {
      case TemporaryName::none:
        break;
      case TemporaryName::replacement:
        found.replacements.push_back(name);
        break;
      case TemporaryName::cardRewrite:
        found.cardRewrites.push_back(name);
        break;
      case TemporaryName::arrivals:
        found.arrivals.push_back(name);
        break;
      case TemporaryName::importNotes:
        found.importNotes.push_back(name);
        break;
    }
  }
  for (auto* kind : {&found.replacements, &found.cardRewrites, &found.arrivals, &found.importNotes})
    std::sort(kind->begin(), kind->end());
  return found;
}

bool isAbandonedFile(const std::string& name) {
  // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO without a writer from blocking
  // the open.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // A file that cannot be opened counts as not abandoned, so it stays.
  if (fd < 0) return false;
  struct stat st;
  // LOCK_NB fails at once while a writer holds the lock, instead of waiting for it.
  const bool abandoned =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return abandoned;
}

std::vector<Arrival> finishLeftovers(const Leftovers& found) {
  for (const std::string& name : found.replacements)
    if (isAbandonedFile(name)) ::unlink(name.c_str());
  std::vector<Arrival> arrived;
  for (const std::string& path : found.arrivals) {
    // Caught per directory, so one failure does not keep the later ones from their turn.
    try {
      ArrivalDirectory directory(ArrivalDirectory::Adopt{}, path);
      // A receiver stopped short finished some files and not others: a cut one cannot be
      // resumed from here, so only those it finished are kept.
      for (Arrival& arrival : directory.sweep(ArrivalEnd::cut)) arrived.push_back(std::move(arrival));
    } catch (const PlatformError&) {
    }
  }
  return arrived;
}

}  // namespace wren
