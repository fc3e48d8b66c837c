/*
 * Reads the text of cards' notes from a directory, and makes an import's new notes under free
 * names that spell a time and a day. New notes pass through a private directory: write() makes it
 * with the first note, sync() flushes it, and moveIn() carries the notes beside the card file, or
 * discard() deletes them. The list of names written ties these steps together, as the later ones
 * work only on what write() recorded. Names are tried in one circular order that starts at the
 * time and day given to the constructor.
 */
#include "contacts/note_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cardfile/import_recovery.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/file_faults.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"

namespace wren::contacts {

namespace {

constexpr int secondsPerDay = 24 * 60 * 60;
constexpr int daysOfYear = 366;
// One place for each second of 366 days, 86,400 * 366 = 31,622,400. The table of taken names holds
// one bit per place, about 4 MB.
constexpr std::size_t allNames = std::size_t{secondsPerDay} * daysOfYear;
// The notepad opens no longer note than this.
constexpr std::int64_t longestReadable = 32767;

std::string pathOf(const std::string& directory, std::string_view name) {
  return directory + "/" + std::string(name);
}

// hh-mm-ss.ddd back into its time and day; false for a name of another form or out of range.
bool partsOf(const std::string& name, int& seconds, int& day) {
  // The form is checked first, so the fixed positions below hold digits: "13-05-09.032" gives
  // 47109 seconds and day 32.
  if (!isNoteFileName(name)) return false;
  const auto two = [&](std::size_t at) { return (name[at] - '0') * 10 + (name[at + 1] - '0'); };
  const int h = two(0), m = two(3), s = two(6);
  day = std::stoi(name.substr(9));
  if (h > 23 || m > 59 || s > 59 || day < 1 || day > daysOfYear) return false;
  seconds = (h * 60 + m) * 60 + s;
  return true;
}

// Every name in the directory, regular file or not: a name that is there is never used.
template <typename Each>
void eachName(const std::string& directory, Each each) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) throwErrno("read the directory", directory);
  while (const dirent* entry = ::readdir(dir)) each(std::string(entry->d_name));
  ::closedir(dir);
}

}  // namespace

namespace {

NoteText readNoteAt(int directory, const std::string& path) {
  NoteText note;
  // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the open
  // from hanging on a pipe that has no writer.
  const int fd = ::openat(directory, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file leaves the name free. After any other failure something may be there, so
    // the name counts as not replaceable.
    note.replaceable = errno == ENOENT;
    return note;
  }
  struct stat st;
  note.replaceable = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= longestReadable) {
    note.text.resize(static_cast<std::size_t>(st.st_size));
    const ssize_t got = ::pread(fd, note.text.data(), note.text.size(), 0);
    // An empty file reads as 0 bytes and is still a note that may be replaced; only a failed read
    // is not.
    note.replaceable = got >= 0;
    note.text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  ::close(fd);
  return note;
}

}  // namespace

std::string readNoteFile(const std::string& directory, std::string_view noteFile) {
  return readNoteText(directory, noteFile).text;
}

NoteText readNoteText(const std::string& directory, std::string_view noteFile) {
  const std::string name = trimRight(std::string(noteFile));
  if (!isCardNoteName(name)) return {};
  return readNoteAt(AT_FDCWD, pathOf(directory, name));
}

NoteText readNote(const OpenDirectory& directory, std::string_view noteFile) {
  const std::string name = trimRight(std::string(noteFile));
  if (!isCardNoteName(name)) return {};
  return readNoteAt(directory.fd(), name);
}

std::string privateNoteDirectory(const std::string& cardFile) {
  return importNoteDirectory(cardFile);
}

NoteWriter::NoteWriter(const std::string& cardFile, int secondsOfDay, int dayOfYear)
    : directory_(directoryOf(cardFile)),
      private_(privateNoteDirectory(cardFile)),
      seconds_(secondsOfDay),
      day_(dayOfYear) {}

// The names are only gathered here. The first write() turns them into taken places, so they must
// all be given before it.
void NoteWriter::reserve(const std::vector<std::string>& namedByCards) {
  reserved_.insert(reserved_.end(), namedByCards.begin(), namedByCards.end());
}

std::size_t NoteWriter::placeOf(int secondsOfDay, int dayOfYear) const {
  // The remainder of a negative number is negative in C++, so the divisor is added and the
  // remainder taken again. Starting at day 360 and second 80000, a name for day 2 at second 100 is
  // 8 days and 6500 seconds on: place 697700.
  const int days = ((dayOfYear - day_) % daysOfYear + daysOfYear) % daysOfYear;
  const int seconds = ((secondsOfDay - seconds_) % secondsPerDay + secondsPerDay) % secondsPerDay;
  return static_cast<std::size_t>(days) * secondsPerDay + static_cast<std::size_t>(seconds);
}

std::string NoteWriter::write(std::string_view text) {
  // The directory and the table wait for the first note, so an import without notes makes neither.
  if (!made_) {
    refuseAfterCrash();
    if (::mkdir(private_.c_str(), 0700) != 0) throwErrno("create", private_);
    // Set only once mkdir has succeeded, so discard() leaves alone a directory that was there
    // before.
    made_ = true;
    taken_.assign(allNames, false);
    const auto take = [&](const std::string& name) {
      int seconds = 0, day = 0;
      if (partsOf(name, seconds, day)) taken_[placeOf(seconds, day)] = true;
    };
    eachName(directory_, take);
    for (const std::string& name : reserved_) take(name);
  }
  while (next_ < allNames && taken_[next_]) ++next_;
  if (next_ == allNames) return {};
  const std::size_t place = next_++;
  // The reverse of placeOf(): place 697700 from day 360 and second 80000 gives day (359 + 8) % 366
  // + 1 = 2 and second 86500 % 86400 = 100. Passing midnight does not move the day on, as all
  // times of one day are tried before the next day.
  const int day = static_cast<int>((static_cast<std::size_t>(day_ - 1) + place / secondsPerDay) %
                                   daysOfYear) + 1;
  const int seconds = static_cast<int>((static_cast<std::size_t>(seconds_) + place % secondsPerDay) %
                                       secondsPerDay);
  const std::string name = noteFileName(seconds, day);
  if (!privateDir_) privateDir_ = std::make_unique<OpenDirectory>(private_);
  // Recorded before the file is made, so that discard() also removes a note whose writing failed
  // halfway.
  written_.push_back(name);
  privateDir_->createFile(name, text);
  return name;
}

void NoteWriter::sync() {
  if (written_.empty()) return;
  // One flush of the file system holds every note written, where a flush of each would
  // cost a wait on the disk per note.
  if (const FaultVerdict v = fileFaultFor(FileOp::sync); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::sync, "flush", private_);
  // syncfs takes any open descriptor on the file system, and the directory's own serves.
  const int fd = ::open(private_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno("open", private_);
  const int synced = ::syncfs(fd);
  ::close(fd);
  if (synced != 0) throwErrno("flush", private_);
}

std::vector<std::string> NoteWriter::moveIn() {
  std::vector<std::string> staying;
  if (!written_.empty()) {
    if (!cardDir_) cardDir_ = std::make_unique<OpenDirectory>(directory_);
    for (const std::string& name : written_)
      if (!privateDir_->moveNoReplace(name, *cardDir_)) staying.push_back(name);
  }
  written_.clear();
  // The directory goes only when every note has left it. With notes staying behind, it remains and
  // so does made_.
  if (made_ && staying.empty()) {
    refuseAfterCrash();
    privateDir_.reset();
    if (::rmdir(private_.c_str()) != 0 && errno != ENOENT) throwErrno("remove", private_);
    made_ = false;
  }
  return staying;
}

void NoteWriter::discard() {
  if (!made_) return;
  for (const std::string& name : written_) removeFileIfExists(pathOf(private_, name));
  written_.clear();
  refuseAfterCrash();
  privateDir_.reset();
  ::rmdir(private_.c_str());
  made_ = false;
}

}  // namespace wren::contacts
