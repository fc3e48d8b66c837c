#include "contacts/note_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"

namespace wren::contacts {

namespace {

constexpr int secondsPerDay = 24 * 60 * 60;
// The notepad opens no longer note than this.
constexpr std::int64_t longestReadable = 32767;

}  // namespace

std::string readNoteFile(const std::string& directory, std::string_view noteFile) {
  const std::string name = trimRight(std::string(noteFile));
  if (!isCardNoteName(name)) return {};
  const std::string path = directory + "/" + name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st;
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= longestReadable) {
    text.resize(static_cast<std::size_t>(st.st_size));
    const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  ::close(fd);
  return text;
}

NoteWriter::NoteWriter(std::string directory, int secondsOfDay, int dayOfYear)
    : directory_(std::move(directory)), seconds_(secondsOfDay), day_(dayOfYear) {}

std::string NoteWriter::write(std::string_view text) {
  for (; stepped_ < secondsPerDay; ++stepped_) {
    const std::string name = noteFileName((seconds_ + stepped_) % secondsPerDay, day_);
    const std::string path = directory_ + "/" + name;
    // Created only when no file of that name exists, so no note is ever written over.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throwErrno("create", path);
    }
    ::close(fd);
    written_.push_back(path);
    ++stepped_;
    FileHandle file;
    file.open(path, O_WRONLY);
    file.writeAt(0, text.data(), text.size());
    file.close();
    return name;
  }
  return {};
}

void NoteWriter::removeWritten() {
  for (const std::string& path : written_) ::unlink(path.c_str());
  written_.clear();
}

}  // namespace wren::contacts
