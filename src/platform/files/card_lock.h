// One writer per card file: whoever may write a card file (the program, the contacts tool,
// the converter) holds an advisory lock on the file itself for as long as it may write, and a
// file stamp tells a view read earlier from a file that has changed since.
#pragma once

#include <cstdint>
#include <string>

namespace wren {

class FileReplacement;

// What identifies the contents a file name held when it was looked at: a rename over the
// name changes the inode, a write in place the size or the times.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of what the name leads to now (through a symbolic link); exists is false when
// there is nothing there.
FileStamp stampOfFile(const std::string& name);
// The stamp of an open file, whatever name it has now.
FileStamp stampOfDescriptor(int fd);

// An advisory lock (flock) on a card file, taken on an open file description of its own, so
// that it goes with the process however it ends and works on every local file system. The
// lock is on the inode: a whole-file replacement must hand it to the new file (commit()),
// and a lock taken is checked to be on the file that still has the name.
class CardFileLock {
 public:
  CardFileLock() = default;
  ~CardFileLock() { release(); }
  CardFileLock(const CardFileLock&) = delete;
  CardFileLock& operator=(const CardFileLock&) = delete;
  CardFileLock(CardFileLock&& other) noexcept;
  CardFileLock& operator=(CardFileLock&& other) noexcept;

  // Takes the lock on the card file of that name without waiting, creating an empty file
  // when there is none. False when another holder has it. Where the file system keeps no
  // such locks, true without a lock held (held() is then false): the old single-user rules.
  bool tryLock(const std::string& name);
  // As tryLock, waiting for as long as another holder keeps it.
  void lock(const std::string& name);
  // Whether this object holds a lock now.
  bool held() const { return fd_ >= 0; }
  // Whether the lock held is on the file that has the name now: another program that writes
  // without the lock may have put a new file in its place.
  bool onFileNamed() const;
  const std::string& name() const { return name_; }
  void release();

  // Commits a replacement of the locked file (FileReplacement::commit) with the lock moving
  // to the new file before it takes the name, so that no other writer can come in between.
  // Without a lock held, a plain commit.
  void commit(FileReplacement& replacement);

 private:
  bool take(const std::string& name, bool wait);

  int fd_ = -1;
  std::string name_;
};

}  // namespace wren
