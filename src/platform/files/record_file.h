// A file of fixed-length records, the card file's access: reads ahead and writes behind, so
// that a pass over every card costs a few large transfers.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace wren {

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
  // not be written is opened for reading, and every write to it is error 70; so is one opened
  // with readOnly (another program's to write), which is then never created.
  void open(const std::string& name, int recordLength, bool readOnly = false);
  bool isOpen() const { return file_.isOpen(); }
  bool isReadOnly() const { return readOnly_; }
  const std::string& name() const { return file_.name(); }
  int fd() const { return file_.fd(); }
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

}  // namespace wren
