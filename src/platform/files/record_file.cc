#include "platform/files/record_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "platform/error.h"

namespace wren {

void RecordFile::open(const std::string& name, int recordLength, bool readOnly) {
  if (isOpen()) close();
  readOnly_ = readOnly;
  if (readOnly) {
    file_.open(name, O_RDONLY);
  } else {
    try {
      file_.open(name, O_RDWR | O_CREAT);
    } catch (const PlatformError& e) {
      // A write-protected file can still be read; writing it is refused when it is tried.
      if (e.number() != err::permissionDenied || !fileExists(name)) throw;
      file_.open(name, O_RDONLY);
      readOnly_ = true;
    }
  }
  recordLength_ = recordLength;
  diskLength_ = file_.length();
  cacheSize_ = 0;
  pendingSize_ = 0;
}

std::int64_t RecordFile::length() const { return std::max(diskLength_, pendingEnd()); }

std::string_view RecordFile::viewAnyCase(std::int64_t n) {
  const auto len = static_cast<std::size_t>(recordLength_);
  const std::int64_t offset = (n - 1) * recordLength_;
  if (pendingSize_ > 0 && offset < pendingEnd() && offset + recordLength_ > pendingStart_) {
    if (offset >= pendingStart_ && offset + recordLength_ <= pendingEnd())
      return std::string_view(pending_.data() + (offset - pendingStart_), len);
    flush();
  }
  if (cacheSize_ == 0 || offset < cacheStart_ || offset + recordLength_ > cacheEnd()) {
    const std::size_t size = std::max(readAhead, len);
    // Empty while it is filled, so that a failed read leaves no stale bytes behind.
    cacheSize_ = 0;
    cacheStart_ = offset;
    cacheSize_ = file_.readAt(offset, cache_.atLeast(size), size);
  }
  const std::int64_t have = cacheEnd() - offset;
  if (have >= recordLength_)
    return std::string_view(cache_.data() + (offset - cacheStart_), len);
  // The file ends inside (or before) this record: its missing bytes read as spaces.
  scratch_.assign(len, ' ');
  if (have > 0)
    std::memcpy(scratch_.data(), cache_.data() + (offset - cacheStart_), static_cast<std::size_t>(have));
  return scratch_;
}

void RecordFile::read(std::int64_t n, char* out) {
  const std::string_view record = view(n);
  std::memcpy(out, record.data(), record.size());
}

void RecordFile::readRecords(std::int64_t first, std::int64_t count, char* out) {
  if (count <= 0) return;
  const std::int64_t offset = (first - 1) * recordLength_;
  const std::int64_t size = count * recordLength_;
  const std::size_t got = file_.readAt(offset, out, static_cast<std::size_t>(size));
  std::memset(out + got, ' ', static_cast<std::size_t>(size) - got);
  // Writes still waiting lie over what the disk holds.
  const std::int64_t from = std::max(offset, pendingStart_);
  const std::int64_t to = std::min(offset + size, pendingEnd());
  if (pendingSize_ > 0 && from < to)
    std::memcpy(out + (from - offset), pending_.data() + (from - pendingStart_),
                static_cast<std::size_t>(to - from));
}

void RecordFile::refuseWhenReadOnly() const {
  if (readOnly_) throw PlatformError(err::permissionDenied, "write " + file_.name() + ": write-protected");
}

void RecordFile::updateCache(std::int64_t offset, const char* data, std::size_t size) {
  const std::int64_t from = std::max(offset, cacheStart_);
  const std::int64_t to = std::min(offset + static_cast<std::int64_t>(size), cacheEnd());
  if (from < to)
    std::memcpy(cache_.data() + (from - cacheStart_), data + (from - offset),
                static_cast<std::size_t>(to - from));
}

void RecordFile::writeAnyCase(std::int64_t n, const char* data) {
  refuseWhenReadOnly();
  const auto len = static_cast<std::size_t>(recordLength_);
  const std::int64_t offset = (n - 1) * recordLength_;
  updateCache(offset, data, len);
  if (pendingSize_ > 0 && offset == pendingEnd() && pendingSize_ < writeBehind) {
    std::memcpy(pending_.data() + pendingSize_, data, len);
    pendingSize_ += len;
    return;
  }
  if (pendingSize_ > 0 && offset >= pendingStart_ && offset + recordLength_ <= pendingEnd()) {
    std::memcpy(pending_.data() + (offset - pendingStart_), data, len);
    return;
  }
  flush();
  // Room for a whole run up front: growing the buffer would copy it over and over.
  pendingStart_ = offset;
  std::memcpy(pending_.atLeast(writeBehind + len), data, len);
  pendingSize_ = len;
}

void RecordFile::writeRecords(std::int64_t first, std::int64_t count, const char* data) {
  refuseWhenReadOnly();
  if (count <= 0) return;
  const std::int64_t offset = (first - 1) * recordLength_;
  const std::int64_t size = count * recordLength_;
  // Earlier writes reach the disk first, so that these win where the two overlap.
  flush();
  updateCache(offset, data, static_cast<std::size_t>(size));
  try {
    file_.writeAt(offset, data, static_cast<std::size_t>(size));
  } catch (...) {
    forgetAfterFailure();
    throw;
  }
  diskLength_ = std::max(diskLength_, offset + size);
}

void RecordFile::forgetAfterFailure() {
  pendingSize_ = 0;
  pendingStart_ = 0;
  // The cache may be ahead of the disk.
  cacheSize_ = 0;
  diskLength_ = file_.length();
}

void RecordFile::flush() {
  if (pendingSize_ == 0) return;
  const std::int64_t start = pendingStart_;
  const std::int64_t end = pendingEnd();
  try {
    file_.writeAt(start, pending_.data(), pendingSize_);
  } catch (...) {
    forgetAfterFailure();
    throw;
  }
  // Emptied, not released: the next run of writes reuses the buffer.
  pendingSize_ = 0;
  pendingStart_ = 0;
  diskLength_ = std::max(diskLength_, end);
}

void RecordFile::truncate(std::int64_t length) {
  refuseWhenReadOnly();
  flush();
  cacheSize_ = 0;
  file_.truncate(length);
  diskLength_ = length;
}

void RecordFile::close() {
  if (!isOpen()) return;
  try {
    flush();
  } catch (...) {
    try {
      file_.close();
    } catch (...) {
    }
    cacheSize_ = 0;
    throw;
  }
  cacheSize_ = 0;
  file_.close();
}

}  // namespace wren
