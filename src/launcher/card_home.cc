#include "launcher/card_home.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace wren::launcher {

namespace fs = std::filesystem;

bool holdsSettings(const fs::path& directory) {
  std::error_code ec;
  // With the error code, a directory that cannot be searched counts as one without settings
  // instead of throwing.
  return fs::is_regular_file(directory / "WREN.PRM", ec);
}

Choice chooseCardDirectory(const Surroundings& around) {
  if (holdsSettings(around.currentDirectory)) return {around.currentDirectory, {}};
  if (!around.wrenfoldHome.empty()) {
    // Taken from wherever the launcher happens to start, a relative one would make a new
    // card directory in each place.
    if (!fs::path(around.wrenfoldHome).is_absolute())
      return {{}, "WRENFOLD_HOME must be an absolute path, not \"" + around.wrenfoldHome + "\""};
    return {fs::path(around.wrenfoldHome), {}};
  }
  if (!around.xdgDataHome.empty() && fs::path(around.xdgDataHome).is_absolute())
    return {fs::path(around.xdgDataHome) / "wrenfold", {}};
  if (!around.home.empty()) return {fs::path(around.home) / ".local" / "share" / "wrenfold", {}};
  return {{}, "neither WRENFOLD_HOME nor HOME is set, so there is no directory for the cards"};
}

namespace {

std::string copyInto(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::none, ec);
  if (ec) return "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
  return {};
}

}  // namespace

std::string makeCardDirectory(const fs::path& directory, const fs::path& factory) {
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) {
    // A parent that could not be made shows up in the next step, as mkdir failing.
    fs::create_directories(directory.parent_path(), ec);
    // The address book is the user's own: nobody else reads it.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
      return "cannot make " + directory.string() + ": " + std::strerror(errno);
  }
  // exists follows links, so a dangling link looks missing to it; the second test leaves such a
  // link alone.
  if (!fs::exists(directory / "WRENAREA.TXT", ec) && !fs::is_symlink(directory / "WRENAREA.TXT", ec)) {
    if (std::string problem = copyInto(factory / "WRENAREA.TXT", directory / "WRENAREA.TXT");
        !problem.empty())
      return problem;
  }
  if (holdsSettings(directory)) return {};
  // A FIFO, a directory or a broken link by that name is someone's, and stays.
  if (fs::exists(fs::symlink_status(directory / "WREN.PRM", ec)))
    return (directory / "WREN.PRM").string() + " is there but is not a file";
  const fs::path partial = directory / "WREN.PRM.new";
  // A leftover from an earlier attempt must go first, since copy_file without options fails when
  // its target exists.
  fs::remove(partial, ec);
  if (std::string problem = copyInto(factory / "WREN.PRM", partial); !problem.empty())
    return problem;
  // Both names are in one directory, so the complete file appears under its final name in one
  // step.
  fs::rename(partial, directory / "WREN.PRM", ec);
  if (ec) return "cannot put WREN.PRM into " + directory.string() + ": " + ec.message();
  return {};
}

}  // namespace wren::launcher
