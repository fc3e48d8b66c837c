// A file written whole under a name of its own beside the one it replaces, flushed to the
// disk and renamed over it only when complete: until then the old file stands as it was,
// and a failure or an early end leaves it so.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace wren::contacts {

class ReplacingFile {
 public:
  // Creates the file beside path; raises PlatformError when it cannot.
  explicit ReplacingFile(const std::string& path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Appends bytes, written a large stretch at a time.
  void write(std::string_view bytes);
  // Writes what waits, flushes the file and its directory, and renames it over path.
  void commit();

 private:
  void flushBuffer();

  std::string path_;
  std::string temporary_;
  FileHandle file_;
  std::string buffer_;
  std::int64_t written_ = 0;
  bool committed_ = false;
};

// The directory part of a path, "." for a plain name.
std::string directoryOf(const std::string& path);

}  // namespace wren::contacts
