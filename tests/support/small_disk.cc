/*
 * Mounts a size-limited tmpfs in a directory of its own, and can remount it read-only or write
 * zeros until no space is left; a refused mount shows only in mounted_.
 */
#include "support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace wren::test {

SmallDisk::SmallDisk(std::size_t bytes) {
  path_ = (std::filesystem::current_path() / "disk").string();
  ::mkdir(path_.c_str(), 0777);
  std::string options = "size=" + std::to_string(bytes);
  mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH lets the unmount go ahead even while a file on the disk is still open.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

bool SmallDisk::makeReadOnly() {
  return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void SmallDisk::fill() {
  int fd = ::open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  static const char block[4096] = {};
  while (::write(fd, block, sizeof block) > 0) {
  }
  // Single bytes too, so not even a partial block is left.
  while (::write(fd, block, 1) > 0) {
  }
  ::close(fd);
}

}  // namespace wren::test
