// A tiny tmpfs mounted for one test, to see how the program meets a full or read-only disk.
// Mounting needs root; where it is refused the test is skipped.
#pragma once

#include <string>

namespace wren::test {

class SmallDisk {
 public:
  // Mounts a tmpfs of the given size under the current directory as "disk".
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }
  // Makes the mount read-only (true on success).
  bool makeReadOnly();
  // Fills the free space so the next write fails.
  void fill();

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace wren::test
