/*
 * Puts many files into a directory without a flush for each. A batch writes every file under a
 * temporary name in add(); commit() flushes the file system before the first rename, so that no
 * target comes to name contents not yet on the disk. An open directory instead creates files
 * straight under their own names through one descriptor, and flushes nothing itself.
 */
#include "platform/files/file_batch.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"

namespace wren {

namespace {

std::string temporaryOf(const std::string& path) { return path + ".$$$"; }

}  // namespace

OpenDirectory::OpenDirectory(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throwErrno("open", path);
}

OpenDirectory::~OpenDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

void OpenDirectory::createFile(const std::string& name, std::string_view bytes) {
  // The open below already creates a file, while the fault plan is asked only at the write, so a
  // planted crash must be refused here.
  refuseAfterCrash();
  const std::string shown = path_ + "/" + name;
  const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
  if (fd < 0) throwErrno("open", shown);
  const auto fail = [&](const char* what) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    throwErrno(what, shown);
  };
  if (const FaultVerdict v = fileFaultFor(FileOp::write); v != FaultVerdict::proceed) [[unlikely]] {
    // A disk that fills up takes the first part of a write, as a real one does.
    if (v == FaultVerdict::fail && bytes.size() > 1)
      [[maybe_unused]] const ssize_t n = ::write(fd, bytes.data(), bytes.size() / 2);
    ::close(fd);
    raiseFault(v, FileOp::write, "write", shown);
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  // A deferred write error (NFS, a full disk) shows only here.
  if (::close(fd) != 0 && errno != EINTR) throwErrno("close", shown);
}

bool OpenDirectory::moveNoReplace(const std::string& name, const OpenDirectory& to) {
  if (const FaultVerdict v = fileFaultFor(FileOp::rename); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::rename, "rename", path_ + "/" + name);
  if (::renameat2(fd_, name.c_str(), to.fd_, name.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  // Without support for the flag the free function takes over, by path, with a hard link as its
  // last resort. It asks the fault plan again, so such a move counts as two renames.
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
    return wren::moveNoReplace(path_ + "/" + name, to.path_ + "/" + name);
  throwErrno("rename", path_ + "/" + name);
}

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

FileBatch::~FileBatch() {
  if (committed_) return;
  // Each name has its own try: nothing may be thrown out of a destructor, and one failed removal
  // must not keep the others from being tried. Where commit() stopped half-way, the names already
  // renamed have no temporary, which the removal accepts.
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
  // Noted after the open but before the write, so that a failed write still leaves the temporary
  // to the destructor.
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
  // Set before the directory flush: every temporary is renamed by now, so a failing flush leaves
  // nothing to remove.
  committed_ = true;
  syncDirectory(directory_);
}

}  // namespace wren
