/*
 * Collects output in a buffer, writes it to a temporary file, and puts that in place of the target
 * on commit. The temporary lies in the target's directory because a rename cannot cross file
 * systems. Without a successful commit the destructor removes it, and nothing may be written after
 * commit has closed it.
 */
#include "contacts/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/error.h"

namespace wren::contacts {

namespace {

constexpr std::size_t stretch = 1024 * 1024;

}  // namespace

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

ReplacingFile::ReplacingFile(const std::string& path)
    : path_(path.find('/') == std::string::npos ? resolveName(path) : path),
      temporary_(path_ + ".$$$") {
  file_.open(temporary_, O_WRONLY | O_CREAT | O_TRUNC);
  buffer_.reserve(stretch);
}

ReplacingFile::~ReplacingFile() {
  if (committed_) return;
  file_.close();
  ::unlink(temporary_.c_str());
}

void ReplacingFile::flushBuffer() {
  file_.writeAt(written_, buffer_.data(), buffer_.size());
  written_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
}

void ReplacingFile::write(std::string_view bytes) {
  // With 900 KB waiting, another 200 KB first flushes the buffer, keeping the bytes in order; a
  // piece over 1 MB then skips the buffer.
  if (buffer_.size() + bytes.size() > stretch) {
    flushBuffer();
    if (bytes.size() > stretch) {
      file_.writeAt(written_, bytes.data(), bytes.size());
      written_ += static_cast<std::int64_t>(bytes.size());
      return;
    }
  }
  buffer_.append(bytes);
}

void ReplacingFile::commit() {
  flushBuffer();
  // Flushed before the rename, or a crash could leave the target's name on incomplete data.
  if (::fsync(file_.fd()) != 0) throwErrno("flush", temporary_);
  file_.close();
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) throwErrno("rename", temporary_);
  committed_ = true;
  // The rename itself reaches the disk with the directory.
  const int dir = ::open(directoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace wren::contacts
