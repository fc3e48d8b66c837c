// Files in the current directory by name, open descriptors, whole-file replacement and text
// lines (records are in record_file.h). Every failure is raised as a PlatformError with its
// classic number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

// A plain name (no directory part) that does not exist is looked up without regard to letter
// case, as the old system's file names were; the name found, or the name itself.
std::string resolveName(const std::string& name);
// The names of every entry of the current directory in the order the directory gives them,
// in one read: no entry is looked at beyond its name, and none is sorted, so a directory of a
// note per card costs a pass over its names. One such read serves everyone who needs the
// names at the same moment.
std::vector<std::string> directoryNames();
// The entry of `names` (as directoryNames gives them) that is `name`, or else the first in
// byte order that differs from it in letter case alone, as resolveName would find it; an
// empty text when there is none.
std::string findName(const std::string& name, const std::vector<std::string>& names);

bool fileExists(const std::string& name);
// Whether anything has the name at all, a link that leads nowhere included.
bool nameTaken(const std::string& name);
// Whether the name is a regular file itself (a symbolic link, a directory or a device is not).
bool isRegularFile(const std::string& name);
std::int64_t fileLength(const std::string& name);
// The length of a regular file that can be read, found without creating or changing
// anything; -1 when there is none by that name (a FIFO, a directory or a device counts as
// none, and so never holds the program up).
std::int64_t regularFileLength(const std::string& name);
std::string readWholeFile(const std::string& name);
// Replaces the whole file durably (see FileReplacement): at every instant the name holds the
// whole old contents or the whole new ones; on failure the old contents stay.
void writeWholeFile(const std::string& name, const std::string& data);
void appendToFile(const std::string& name, const std::string& data);
void renameFile(const std::string& from, const std::string& to);
// Gives the file a second name, sharing its contents; false where the file system keeps no
// such links (the caller then does without).
bool linkFile(const std::string& from, const std::string& to);
// Gives the file the name `to` and takes away `from`, unless something has the name `to`
// already: then nothing changes and the answer is false. Nothing is ever replaced, even by a
// file that appears between a look and the move (renameat2 with RENAME_NOREPLACE, else a
// hard link and the old name's removal).
bool moveNoReplace(const std::string& from, const std::string& to);
void removeFile(const std::string& name);
// As removeFile, but a file that does not exist is no error.
void removeFileIfExists(const std::string& name);
// Plain names of the regular files in the current directory.
std::vector<std::string> listDirectory();
// As listDirectory, of the names `wanted` takes only: the others are never looked at, so that
// a directory of many files (a note per card) costs a read of its names, not a look at each.
std::vector<std::string> listDirectory(bool (*wanted)(const std::string& name));
// As listDirectory(wanted), of names already read by directoryNames, and `extra` (a name
// made since) when it is not among them.
std::vector<std::string> listDirectory(const std::vector<std::string>& names,
                                       bool (*wanted)(const std::string& name),
                                       const std::string& extra = {});
// Whether the file system that holds `directory` has no room left: fewer than a few blocks
// free, or no free inode. A program that failed there without saying why (a receiver of
// files) failed for that.
bool noRoomLeft(const std::string& directory);
// The directory a file name lies in: "." for a plain name.
std::string directoryOf(const std::string& name);
// Flushes the directory's own entries, so that the renames and links made in it last.
void syncDirectory(const std::string& directory);

// An open file descriptor, closed with the object.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  ~FileHandle();

  // flags as for open(2); mode 0666 when creating.
  void open(const std::string& name, int flags);
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  std::int64_t length() const;
  // Reads up to size bytes at an offset; returns how many were there.
  std::size_t readAt(std::int64_t offset, char* out, std::size_t size) const;
  void writeAt(std::int64_t offset, const char* data, std::size_t size);
  void truncate(std::int64_t length);
  // Waits until what was written is on the disk (fsync).
  void sync();
  void close();

 private:
  int fd_ = -1;
  std::string name_;
};

// A whole file written anew beside the one it replaces: chunks go to a temporary file in the
// same directory, and commit() flushes it to the disk, renames it over the target and flushes
// the directory, so that the target's name holds either the whole old file or the whole new
// one at every instant, whenever the program is stopped. Destroyed without commit(), the
// temporary is removed and the target stays as it was. The temporary is locked (flock) while
// the replacement lives, so that a start of the program tells one being written from one a
// stopped program left.
class FileReplacement {
 public:
  // temporary names the file written meanwhile; by default the target's name + ".$$$". A file
  // of that name is replaced. A target that is a symbolic link to a regular file stands for
  // that file: the new file goes beside it (named by the default) and the link stays.
  explicit FileReplacement(const std::string& target, const std::string& temporary = {});
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temporary_; }
  void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
  void append(const char* data, std::size_t size);
  // Before the rename, the old target also takes this second name (a link, no copy), so
  // that the old contents stay at hand until the caller removes it. Where links are not
  // kept, or the name is taken, there is no second name.
  void keepOldAs(const std::string& name) { oldName_ = name; }
  // Bytes that have reached the temporary so far (not those still gathered).
  std::int64_t bytesWritten() const { return written_; }
  // Whether keepOldAs's name was made by commit().
  bool keptOld() const { return keptOld_; }
  // A descriptor of the temporary's open file that holds its lock, -1 when none is held; a
  // duplicate keeps the lock on the new file once it has the target's name.
  int lockDescriptor() const { return guard_; }
  void commit();

 private:
  void writeOut();

  std::string target_;
  std::string temporary_;
  std::string oldName_;
  FileHandle file_;
  // A second descriptor of the temporary's open file, holding its lock past file_'s close.
  int guard_ = -1;
  std::string buffer_;
  std::int64_t written_ = 0;
  bool committed_ = false;
  bool keptOld_ = false;
};

// Sequential text lines: a line ends at CR LF, CR or LF.
class TextReader {
 public:
  explicit TextReader(std::string text) : text_(std::move(text)) {}
  bool atEnd() const { return pos_ >= text_.size(); }
  std::string readLine();
  std::size_t position() const { return pos_; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace wren
