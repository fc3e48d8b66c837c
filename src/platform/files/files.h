// Files in the current directory: record, byte and text access. Every failure is raised as a
// PlatformError with its classic number.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

// A plain name (no directory part) that does not exist is looked up without regard to letter
// case, as the old system's file names were; the name found, or the name itself.
std::string resolveName(const std::string& name);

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
// The directory a file name lies in: "." for a plain name.
std::string directoryOf(const std::string& name);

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

// Bytes kept for a buffer that is filled again and again. Growing leaves the new room unset
// rather than clearing it, since it is about to be written over.
class ByteRoom {
 public:
  // At least size bytes; what they held is lost when the room grows.
  char* atLeast(std::size_t size) {
    if (size > room_) {
      bytes_ = std::make_unique_for_overwrite<char[]>(size);
      room_ = size;
    }
    return bytes_.get();
  }
  char* data() const { return bytes_.get(); }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t room_ = 0;
};

// A file of fixed-length records, numbered from 1. Reads and writes are buffered so that a
// pass over every record costs a few large transfers; flush() and close() write what waits.
class RecordFile {
 public:
  // Opens for reading and writing, creating the file when it does not exist. A file that may
  // not be written is opened for reading, and every write to it is error 70.
  void open(const std::string& name, int recordLength);
  bool isOpen() const { return file_.isOpen(); }
  bool isReadOnly() const { return readOnly_; }
  const std::string& name() const { return file_.name(); }
  int recordLength() const { return recordLength_; }
  // Length in bytes, writes not yet flushed included.
  std::int64_t length() const;
  // Record n; bytes past the end of the file read as spaces.
  void read(std::int64_t n, char* out);
  // Record n without a copy, for passes over many records; valid until the next call on
  // this file.
  std::string_view view(std::int64_t n) {
    const std::int64_t offset = (n - 1) * recordLength_;
    // The common case, worth a call saved in a pass over the file: the record lies in the
    // read cache and no write waits.
    if (pendingSize_ == 0 && offset >= cacheStart_ && offset + recordLength_ <= cacheEnd())
      return std::string_view(cache_.data() + (offset - cacheStart_),
                              static_cast<std::size_t>(recordLength_));
    return viewAnyCase(n);
  }
  // Records first to first + count - 1 back to back into out, read in one transfer; for
  // loading a whole file at once. Bytes past the end of the file read as spaces.
  void readRecords(std::int64_t first, std::int64_t count, char* out);
  void write(std::int64_t n, const char* data) {
    if (extendsRun(n)) {
      std::memcpy(pending_.data() + pendingSize_, data, static_cast<std::size_t>(recordLength_));
      pendingSize_ += static_cast<std::size_t>(recordLength_);
      return;
    }
    writeAnyCase(n, data);
  }
  // As write(), for a caller whose records have a length fixed when it is compiled, the
  // file's record length: the copy into the write-behind buffer is then a few moves instead
  // of a call, which tells in a pass over a whole file.
  template <std::size_t length>
  void writeFixed(std::int64_t n, const char* data) {
    if (length == static_cast<std::size_t>(recordLength_) && extendsRun(n)) {
      std::memcpy(pending_.data() + pendingSize_, data, length);
      pendingSize_ += length;
      return;
    }
    writeAnyCase(n, data);
  }
  // Replaces (or appends) records first to first + count - 1, written in one transfer
  // straight from data, which is not copied; for rewriting a whole file at once.
  void writeRecords(std::int64_t first, std::int64_t count, const char* data);
  void flush();
  // Cuts the file to a length, writes waiting before it included.
  void truncate(std::int64_t length);
  // Flushes and closes; the file is closed even when the flush fails.
  void close();

 private:
  static constexpr std::size_t readAhead = 256 * 1024;
  static constexpr std::size_t writeBehind = 1024 * 1024;

  std::int64_t cacheEnd() const { return cacheStart_ + static_cast<std::int64_t>(cacheSize_); }
  std::int64_t pendingEnd() const {
    return pendingStart_ + static_cast<std::int64_t>(pendingSize_);
  }
  // Whether record n extends the run of writes waiting, with room to spare, and lies
  // outside the read cache: the common case of a pass over the file. (A run waiting means
  // the file takes writes.)
  bool extendsRun(std::int64_t n) const {
    const std::int64_t offset = (n - 1) * recordLength_;
    return pendingSize_ > 0 && offset == pendingEnd() && pendingSize_ < writeBehind &&
           (offset >= cacheEnd() || offset + recordLength_ <= cacheStart_);
  }
  std::string_view viewAnyCase(std::int64_t n);
  void writeAnyCase(std::int64_t n, const char* data);
  // Raises error 70 when the file was opened read-only.
  void refuseWhenReadOnly() const;
  // Copies the bytes of a write at offset into the read cache where the two overlap, so the
  // cache keeps showing what the file will hold.
  void updateCache(std::int64_t offset, const char* data, std::size_t size);
  // After a failed transfer: what reached the disk is what the file now holds.
  void forgetAfterFailure();

  FileHandle file_;
  int recordLength_ = 0;
  bool readOnly_ = false;
  std::int64_t diskLength_ = 0;
  // The read cache: cacheSize_ bytes of the file from cacheStart_.
  ByteRoom cache_;
  std::size_t cacheSize_ = 0;
  std::int64_t cacheStart_ = 0;
  // The write-behind buffer: a run of pendingSize_ bytes to go to the file at pendingStart_.
  ByteRoom pending_;
  std::size_t pendingSize_ = 0;
  std::int64_t pendingStart_ = 0;
  std::string scratch_;
};

// A whole file written anew beside the one it replaces: chunks go to a temporary file in the
// same directory, and commit() flushes it to the disk, renames it over the target and flushes
// the directory, so that the target's name holds either the whole old file or the whole new
// one at every instant, whenever the program is stopped. Destroyed without commit(), the
// temporary is removed and the target stays as it was.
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
  // Whether keepOldAs's name was made by commit().
  bool keptOld() const { return keptOld_; }
  void commit();

 private:
  void writeOut();

  std::string target_;
  std::string temporary_;
  std::string oldName_;
  FileHandle file_;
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
