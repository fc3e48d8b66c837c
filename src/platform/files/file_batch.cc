#include "platform/files/file_batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"

namespace wren {

namespace {

std::string temporaryOf(const std::string& path) { return path + ".$$$"; }

}  // namespace

void syncFileSystemOf(const std::string& directory) {
  if (const FaultVerdict v = fileFaultFor(FileOp::sync); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::sync, "flush", directory);
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno("open", directory);
  const int synced = ::syncfs(fd);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  if (synced != 0) throwErrno("flush", directory);
}

void syncDirectory(const std::string& directory) {
  if (const FaultVerdict v = fileFaultFor(FileOp::sync); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::sync, "flush", directory);
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno("flush", directory);
  // Some file systems cannot flush a directory; the renames are then as safe as they make it.
  const bool failed = ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  if (failed) throwErrno("flush", directory);
}

FileBatch::~FileBatch() {
  if (committed_) return;
  for (const std::string& name : names_) {
    try {
      removeFileIfExists(temporaryOf(directory_ + "/" + name));
    } catch (...) {
    }
  }
}

void FileBatch::add(const std::string& name, std::string_view contents) {
  const std::string path = temporaryOf(directory_ + "/" + name);
  FileHandle file;
  file.open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
  names_.push_back(name);
  file.writeAt(0, contents.data(), contents.size());
  file.close();
}

void FileBatch::commit() {
  if (names_.empty()) return;
  syncFileSystemOf(directory_);
  for (const std::string& name : names_) {
    const std::string path = directory_ + "/" + name;
    renameFile(temporaryOf(path), path);
  }
  committed_ = true;
  syncDirectory(directory_);
}

}  // namespace wren
