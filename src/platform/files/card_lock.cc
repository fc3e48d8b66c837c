#include "platform/files/card_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/files/files.h"

namespace wren {

namespace {

FileStamp stampFrom(const struct stat& st) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = st.st_size;
  stamp.modifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changedNs = std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

// Whether an error of flock means the file system keeps no such locks (some network and
// FUSE ones), rather than that another holder has it.
bool locksUnsupported(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL; }

int flockRetrying(int fd, int operation) {
  for (;;) {
    if (::flock(fd, operation) == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

}  // namespace

FileStamp stampOfFile(const std::string& name) {
  struct stat st;
  if (::stat(resolveName(name).c_str(), &st) != 0) return {};
  return stampFrom(st);
}

FileStamp stampOfDescriptor(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return {};
  return stampFrom(st);
}

CardFileLock::CardFileLock(CardFileLock&& other) noexcept
    : fd_(other.fd_), name_(std::move(other.name_)) {
  other.fd_ = -1;
}

CardFileLock& CardFileLock::operator=(CardFileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    name_ = std::move(other.name_);
    other.fd_ = -1;
  }
  return *this;
}

bool CardFileLock::tryLock(const std::string& name) { return take(name, false); }

void CardFileLock::lock(const std::string& name) { take(name, true); }

bool CardFileLock::take(const std::string& name, bool wait) {
  release();
  const std::string real = resolveName(name);
  name_ = real;
  for (;;) {
    // Read access is enough for flock, so a write-protected card file is locked too; not
    // blocking, so that a FIFO of that name never holds the program up.
    int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
      fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    // What cannot be opened here cannot be opened for writing either; its opener reports it.
    if (fd < 0) return true;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return true;
    }
    if (flockRetrying(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return false;
      if (locksUnsupported(error)) return true;
      errno = error;
      throwErrno("lock", real);
    }
    // The holder before us may have replaced the file while we waited on the old one: the
    // lock counts only on the file that has the name now.
    struct stat now;
    if (::stat(real.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      fd_ = fd;
      return true;
    }
    ::close(fd);
  }
}

bool CardFileLock::onFileNamed() const {
  if (fd_ < 0) return false;
  const FileStamp locked = stampOfDescriptor(fd_);
  const FileStamp named = stampOfFile(name_);
  return named.exists && locked.device == named.device && locked.inode == named.inode;
}

void CardFileLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

void CardFileLock::commit(FileReplacement& replacement) {
  if (fd_ < 0) {
    replacement.commit();
    return;
  }
  // The new file is locked while it still has only its temporary name, which no other
  // writer takes for a card file: the replacement holds a lock on it, which is shared.
  const int next = replacement.lockDescriptor() >= 0
                       ? ::fcntl(replacement.lockDescriptor(), F_DUPFD_CLOEXEC, 0)
                       : -1;
  if (next < 0) {
    // No lock to share (a file system without them): the file is replaced as it would be
    // without the lock, which then goes.
    replacement.commit();
    release();
    return;
  }
  try {
    replacement.commit();
  } catch (...) {
    // A failure after the rename (the directory's flush) leaves the new file in place, and
    // the lock must stay on it.
    struct stat st;
    struct stat now;
    if (::fstat(next, &st) == 0 && ::stat(replacement.target().c_str(), &now) == 0 &&
        st.st_dev == now.st_dev && st.st_ino == now.st_ino) {
      ::close(fd_);
      fd_ = next;
    } else {
      ::close(next);
    }
    throw;
  }
  ::close(fd_);
  fd_ = next;
}

}  // namespace wren
