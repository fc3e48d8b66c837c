#include "platform/files/arrivals.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"

namespace wren {

namespace {

namespace fs = std::filesystem;

// More variants than any directory of downloads will meet; past them the name is given up.
constexpr int lastVariant = 9999;

bool controlByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 32 || b == 127;
}

// The part of an offered path a saved name is made from: its last part, with control bytes
// made harmless and the leading dots of a hidden name taken off, so the file shows.
std::string baseOf(std::string_view offered) {
  std::string base(offered.substr(offered.rfind('/') + 1));
  std::replace_if(base.begin(), base.end(), controlByte, '_');
  base.erase(0, base.find_first_not_of('.'));
  if (base.empty() || base == "." || base == "..") return "FILE";
  return base;
}

// 0644 less the umask, whatever mode the sender asked for.
mode_t arrivalMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
}

// A file that was cut short was never given the sender's time, which a receiver sets as it
// finishes a file: its modification and change times are then those of its last write.
bool timeNeverSet(const struct stat& st) {
  return st.st_mtim.tv_sec == st.st_ctim.tv_sec && st.st_mtim.tv_nsec == st.st_ctim.tv_nsec;
}

}  // namespace

std::string numberedVariant(std::string_view name, int n) {
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && dot > 0;
  const std::string stem(hasExtension ? name.substr(0, dot) : name);
  const std::string extension(hasExtension ? name.substr(dot) : std::string_view{});
  const std::string digits = std::to_string(n);

  std::string shortStem = stem;
  if (stem.size() <= 8 && stem.size() + digits.size() > 8)
    shortStem = stem.substr(0, 8 - std::min<std::size_t>(digits.size(), 7));
  std::string candidate = shortStem + digits + extension;
  if (!isOwnFileName(candidate)) return candidate;
  // A note file's name cut short is still a note file's name; whole, it is not.
  candidate = stem + digits + extension;
  if (!isOwnFileName(candidate)) return candidate;
  // The extension itself is one of ours (.WFL, .TMP, .BAK): the number goes into it.
  std::string letters = extension.substr(1);
  if (letters.size() + digits.size() > 3)
    letters = letters.substr(0, 3 - std::min<std::size_t>(digits.size(), 3));
  candidate = stem + "." + letters + digits;
  if (!isOwnFileName(candidate)) return candidate;
  return stem + "_" + extension.substr(1) + digits;
}

bool acceptableArrivalName(std::string_view name) {
  return isPlainName(name) && name[0] != '.' &&
         std::none_of(name.begin(), name.end(), controlByte) && !isOwnFileName(name);
}

ArrivalDirectory::ArrivalDirectory() {
  std::string pattern = ".wren-arrivals.XXXXXX";
  if (!::mkdtemp(pattern.data())) throwErrno("create", "a directory for received files");
  path_ = pattern;
  lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
}

ArrivalDirectory::ArrivalDirectory(Adopt, const std::string& path) : path_(path) {
  lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  abandoned_ = lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
}

ArrivalDirectory::~ArrivalDirectory() {
  if (abandoned_) {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  if (lock_ >= 0) ::close(lock_);
}

void ArrivalDirectory::makeRoomFor(const std::string& name) const {
  const fs::path path(name);
  bool leadsOut = name.empty() || path.is_absolute();
  for (const fs::path& part : path)
    if (part == "..") leadsOut = true;
  if (leadsOut) throw PlatformError(err::badFileName, "\"" + name + "\" leads out of " + path_);
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(fs::path(path_) / path.parent_path(), ec);
}

std::vector<Arrival> ArrivalDirectory::sweep(ArrivalEnd end) {
  if (!abandoned_) return {};
  std::vector<std::string> files;
  std::vector<std::string> others;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_regular_file(st))
      files.push_back(it->path().lexically_relative(path_).string());
  }
  std::sort(files.begin(), files.end());

  std::vector<Arrival> arrivals;
  for (const std::string& offered : files) {
    const std::string from = path_ + "/" + offered;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    Arrival arrival{offered, {}};
    if (end == ArrivalEnd::cut && timeNeverSet(st))
      ::unlink(from.c_str());
    else
      arrival.saved = place(from, offered);
    arrivals.push_back(arrival);
  }
  return arrivals;
}

std::string ArrivalDirectory::place(const std::string& from, const std::string& offered) {
  // The mode is set while the file is still ours alone, through a descriptor of the file
  // itself, so nothing else is changed by it.
  const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throwErrno("open", from);
  const int changed = ::fchmod(fd, arrivalMode());
  const int saved = errno;
  ::close(fd);
  errno = saved;
  if (changed != 0) throwErrno("change", from);

  const std::string base = baseOf(offered);
  for (int n = acceptableArrivalName(offered) ? 0 : 1; n <= lastVariant; ++n) {
    const std::string name = n == 0 ? base : numberedVariant(base, n);
    // Taken in any letter case: the program finds its files without regard to case, so a
    // new spelling would stand in for the old file.
    if (isOwnFileName(name) || nameTaken(name)) continue;
    if (beforeMove) beforeMove(name);
    // Another program may take the name between the look and the move: then the next.
    if (moveNoReplace(from, name)) return name;
  }
  throw PlatformError(err::fileAlreadyExists, "no free name for " + offered);
}

}  // namespace wren
