#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/file_faults.h"
#include "platform/write_all.h"

namespace wren {

std::string resolveName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  struct stat st;
  if (::lstat(name.c_str(), &st) == 0) return name;
  // A temporary ("LIST.WFL.$$$") is named by this program from a name already found, in its
  // own letter case: no other spelling is looked for, which would read every name of a
  // directory that holds a note file per card.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".$$$") == 0) return name;
  const std::string wanted = lowerAscii(name);
  std::string found = name;
  if (DIR* dir = ::opendir(".")) {
    while (dirent* entry = ::readdir(dir)) {
      std::string candidate = entry->d_name;
      if (lowerAscii(candidate) == wanted) {
        // Several spellings may exist; take the first in byte order so the choice is stable.
        if (found == name || candidate < found) found = candidate;
      }
    }
    ::closedir(dir);
  }
  return found;
}

bool noRoomLeft(const std::string& directory) {
  struct statvfs fs {};
  if (::statvfs(directory.c_str(), &fs) != 0) return false;
  // A writer stops short of the last bytes (whole pages, buffered writes): a few blocks left
  // is as full as none.
  constexpr fsblkcnt_t fewBlocks = 4;
  return fs.f_bavail < fewBlocks || (fs.f_files > 0 && fs.f_favail == 0);
}

bool fileExists(const std::string& name) {
  struct stat st;
  return ::stat(resolveName(name).c_str(), &st) == 0;
}

bool nameTaken(const std::string& name) {
  struct stat st;
  return ::lstat(resolveName(name).c_str(), &st) == 0;
}

bool isRegularFile(const std::string& name) {
  struct stat st;
  return ::lstat(resolveName(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::int64_t fileLength(const std::string& name) {
  struct stat st;
  const std::string real = resolveName(name);
  if (::stat(real.c_str(), &st) != 0) throwErrno("stat", real);
  return st.st_size;
}

std::int64_t regularFileLength(const std::string& name) {
  const std::string real = resolveName(name);
  // Not blocking: a FIFO would wait for a writer for ever.
  const int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? st.st_size : -1;
}

std::string readWholeFile(const std::string& name) {
  FileHandle f;
  f.open(name, O_RDONLY);
  std::string data(static_cast<std::size_t>(f.length()), '\0');
  data.resize(f.readAt(0, data.data(), data.size()));
  return data;
}

void writeWholeFile(const std::string& name, const std::string& data) {
  FileReplacement replacement(name);
  replacement.append(data);
  replacement.commit();
}

void appendToFile(const std::string& name, const std::string& data) {
  FileHandle f;
  f.open(name, O_WRONLY | O_CREAT | O_APPEND);
  f.writeAt(0, data.data(), data.size());
  f.close();
}

void renameFile(const std::string& from, const std::string& to) {
  const std::string real = resolveName(from);
  if (const FaultVerdict v = fileFaultFor(FileOp::rename); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::rename, "rename", real);
  if (::rename(real.c_str(), to.c_str()) != 0) throwErrno("rename", real);
}

bool linkFile(const std::string& from, const std::string& to) {
  const std::string real = resolveName(from);
  if (const FaultVerdict v = fileFaultFor(FileOp::rename); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::rename, "link", real);
  if (::link(real.c_str(), to.c_str()) == 0) return true;
  if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK ||
      errno == EEXIST)
    return false;
  throwErrno("link", real);
}

bool moveNoReplace(const std::string& from, const std::string& to) {
  if (const FaultVerdict v = fileFaultFor(FileOp::rename); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::rename, "rename", from);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  // File systems without the flag (some network and FUSE ones) still keep hard links, whose
  // creation fails rather than replaces.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) throwErrno("rename", from);
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    throwErrno("rename", from);
  }
  if (::unlink(from.c_str()) != 0) throwErrno("delete", from);
  return true;
}

void removeFile(const std::string& name) {
  const std::string real = resolveName(name);
  if (const FaultVerdict v = fileFaultFor(FileOp::remove); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::remove, "delete", real);
  if (::unlink(real.c_str()) != 0) throwErrno("delete", real);
}

void removeFileIfExists(const std::string& name) {
  const std::string real = resolveName(name);
  if (const FaultVerdict v = fileFaultFor(FileOp::remove); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::remove, "delete", real);
  if (::unlink(real.c_str()) != 0 && errno != ENOENT) throwErrno("delete", real);
}

std::string directoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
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

namespace {

// The file a replacement goes to: through a symbolic link to a regular file, the file itself,
// so that the link stays and leads to the new contents. A link to anything else (a device)
// is replaced as a name of its own.
std::string replacedFile(const std::string& name) {
  const std::string real = resolveName(name);
  struct stat st;
  if (::lstat(real.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return real;
  char* resolved = ::realpath(real.c_str(), nullptr);
  if (resolved == nullptr) return real;
  const std::string found = resolved;
  std::free(resolved);
  return ::stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? found : real;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& target, const std::string& temporary)
    : target_(replacedFile(target)),
      // Beside the file replaced: a rename does not cross file systems.
      temporary_(temporary.empty() || target_ != resolveName(target) ? target_ + ".$$$"
                                                                     : temporary) {
  // Whatever has the name goes first and the file is made new: a link of that name (put
  // there by anyone) must not lead the write to another file.
  refuseAfterCrash();
  ::unlink(temporary_.c_str());
  file_.open(temporary_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  // Where the file system keeps no locks, a start takes the temporary for a leftover only
  // by its name; that is as the program was before.
  if (::flock(file_.fd(), LOCK_EX | LOCK_NB) == 0) guard_ = ::fcntl(file_.fd(), F_DUPFD_CLOEXEC, 0);
  // The new file keeps the old one's permissions.
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    ::fchmod(file_.fd(), st.st_mode & 07777);
}

FileReplacement::~FileReplacement() {
  if (!committed_ && !crashed()) {
    try {
      file_.close();
    } catch (const PlatformError&) {
    }
    ::unlink(temporary_.c_str());
  }
  if (guard_ >= 0) ::close(guard_);
}

void FileReplacement::append(const char* data, std::size_t size) {
  // Small pieces are gathered into large writes; a large one goes out as it is.
  constexpr std::size_t gather = 1024 * 1024;
  if (buffer_.size() + size > gather) writeOut();
  if (size >= gather) {
    file_.writeAt(written_, data, size);
    written_ += static_cast<std::int64_t>(size);
    return;
  }
  buffer_.append(data, size);
}

void FileReplacement::writeOut() {
  if (buffer_.empty()) return;
  file_.writeAt(written_, buffer_.data(), buffer_.size());
  written_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
}

void FileReplacement::commit() {
  writeOut();
  file_.sync();
  file_.close();
  if (!oldName_.empty() && fileExists(target_) && !fileExists(oldName_))
    keptOld_ = linkFile(target_, oldName_);
  renameFile(temporary_, target_);
  committed_ = true;
  if (guard_ >= 0) ::close(guard_);
  guard_ = -1;
  syncDirectory(directoryOf(target_));
}

std::vector<std::string> directoryNames() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (!dir) throwErrno("list", ".");
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

std::string findName(const std::string& name, const std::vector<std::string>& names) {
  const auto sameLetters = [](unsigned char a, unsigned char b) {
    return a == b || (a < 0x80 && b < 0x80 && std::tolower(a) == std::tolower(b));
  };
  std::string found;
  for (const std::string& candidate : names) {
    if (candidate.size() != name.size()) continue;
    if (candidate == name) return name;
    // Several spellings may exist; the first in byte order is taken, as resolveName does.
    if (std::equal(candidate.begin(), candidate.end(), name.begin(), sameLetters) &&
        (found.empty() || candidate < found))
      found = candidate;
  }
  return found;
}

namespace {

// Whether a name of the directory is a regular file: the entry's type where the file system
// gives it; a link, and a type not given, are looked at to see what they lead to.
bool isListedRegular(const char* name, unsigned char type) {
  if (type != DT_UNKNOWN && type != DT_LNK) return type == DT_REG;
  struct stat st;
  return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> listDirectory() { return listDirectory(nullptr); }

std::vector<std::string> listDirectory(bool (*wanted)(const std::string& name)) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (!dir) throwErrno("list", ".");
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (wanted != nullptr && !wanted(name)) continue;
    if (isListedRegular(entry->d_name, entry->d_type)) names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> listDirectory(const std::vector<std::string>& names,
                                       bool (*wanted)(const std::string& name),
                                       const std::string& extra) {
  std::vector<std::string> listed;
  // Names read earlier carry no type: only those wanted are looked at.
  for (const std::string& name : names)
    if (wanted(name) && isListedRegular(name.c_str(), DT_UNKNOWN)) listed.push_back(name);
  if (!extra.empty() && wanted(extra) &&
      std::find(listed.begin(), listed.end(), extra) == listed.end() &&
      isListedRegular(extra.c_str(), DT_UNKNOWN))
    listed.push_back(extra);
  std::sort(listed.begin(), listed.end());
  return listed;
}

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(other.fd_), name_(std::move(other.name_)) {
  other.fd_ = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    name_ = std::move(other.name_);
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

void FileHandle::open(const std::string& name, int flags) {
  refuseAfterCrash();
  close();
  const std::string real = resolveName(name);
  if (real.empty()) throw PlatformError(err::badFileName, "empty file name");
  // The system would cut the name at a zero byte and open another file than the one named.
  if (real.find('\0') != std::string::npos)
    throw PlatformError(err::badFileName, "file name holds a zero byte");
  int fd = ::open(real.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) throwErrno("open", real);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw PlatformError(err::pathFileAccessError, "open " + real + ": is a directory");
  }
  fd_ = fd;
  name_ = real;
}

std::int64_t FileHandle::length() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) throwErrno("stat", name_);
  return st.st_size;
}

std::size_t FileHandle::readAt(std::int64_t offset, char* out, std::size_t size) const {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno("read", name_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void FileHandle::writeAt(std::int64_t offset, const char* data, std::size_t size) {
  const bool append = (::fcntl(fd_, F_GETFL) & O_APPEND) != 0;
  const auto needsRoom = [&] {
    struct stat st;
    return append || ::fstat(fd_, &st) != 0 ||
           offset + static_cast<std::int64_t>(size) > static_cast<std::int64_t>(st.st_size);
  };
  if (const FaultVerdict v = fileFaultFor(FileOp::write, faultsPlanted() && needsRoom());
      v != FaultVerdict::proceed) [[unlikely]] {
    // A disk that fills up takes the first part of a write, as a real one does; a program
    // killed in a write of more than a page may have had part of it copied.
    constexpr std::size_t page = 4096;
    if ((v == FaultVerdict::fail && size > 1) || (v == FaultVerdict::crash && size > page)) {
      const std::size_t part = size / 2;
      [[maybe_unused]] const ssize_t n =
          append ? ::write(fd_, data, part) : ::pwrite(fd_, data, part, static_cast<off_t>(offset));
    }
    raiseFault(v, FileOp::write, "write", name_);
  }
  const WriteResult wrote =
      writeAll(fd_, std::string_view(data, size), {.offset = append ? -1 : offset});
  if (!wrote.complete()) {
    errno = wrote.error;
    throwErrno("write", name_);
  }
}

void FileHandle::truncate(std::int64_t length) {
  if (const FaultVerdict v = fileFaultFor(FileOp::truncate); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::truncate, "truncate", name_);
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) throwErrno("truncate", name_);
}

void FileHandle::sync() {
  if (const FaultVerdict v = fileFaultFor(FileOp::sync); v != FaultVerdict::proceed)
    raiseFault(v, FileOp::sync, "flush", name_);
  if (::fsync(fd_) != 0 && errno != EINVAL) throwErrno("flush", name_);
}

void FileHandle::close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  // A deferred write error (NFS, a full disk) shows only here.
  if (::close(fd) != 0 && errno != EINTR) throwErrno("close", name_);
}

std::string TextReader::readLine() {
  std::string line;
  while (pos_ < text_.size()) {
    char c = text_[pos_++];
    if (c == '\r') {
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      return line;
    }
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

}  // namespace wren
