// Many whole files written anew in one directory, made durable together: each is written
// beside its target under a temporary name, one flush of the file system holds them all, and
// then each is renamed over its target and the directory flushed once. A file costs a write
// and a rename, not a wait on the disk; each target holds its whole old or whole new contents
// at every instant. A stop before commit() leaves temporaries named target + ".$$$".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wren {

class FileBatch {
 public:
  // The files go into this directory.
  explicit FileBatch(std::string directory) : directory_(std::move(directory)) {}
  ~FileBatch();
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;

  // Writes the contents under the temporary name of directory/name.
  void add(const std::string& name, std::string_view contents);
  bool empty() const { return names_.empty(); }
  // Flushes, renames every file over its target, flushes the directory.
  void commit();

 private:
  std::string directory_;
  std::vector<std::string> names_;
  bool committed_ = false;
};

// A directory held open, so that many small files are made and moved in it by name without
// the path being looked up again for each.
class OpenDirectory {
 public:
  // Raises PlatformError when the directory cannot be opened.
  explicit OpenDirectory(const std::string& path);
  ~OpenDirectory();
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  // Makes a new file of the name holding the bytes; a name that is taken is an error, never
  // written over or followed.
  void createFile(const std::string& name, std::string_view bytes);
  // Moves the file of the name into `to` under the same name, unless something has that
  // name there: then nothing changes and the answer is false.
  bool moveNoReplace(const std::string& name, const OpenDirectory& to);

 private:
  std::string path_;
  int fd_ = -1;
};

// One flush of the whole file system the directory lies on (syncfs).
void syncFileSystemOf(const std::string& directory);

}  // namespace wren
