// Files that arrive from outside (downloads): a receiving program writes them into a private
// directory of their own, and only then are they moved into the current directory, under a
// name that replaces nothing and is never one of the program's own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

// The n-th numbered variant of a name (n from 1), in the spirit of the short names of old:
// the number ends the first part, which is cut to keep within eight characters
// (WELCOME.TXT: WELCOME1.TXT, ..., WELCOM10.TXT). Where that would still be one of the
// program's own names (CARDS.WFL, a note file's), the number goes elsewhere until it is not
// (CARDS.WF1).
std::string numberedVariant(std::string_view name, int n);

// Whether a name offered from outside may be kept as it is: a plain name, not hidden, with
// no control bytes, and none of the program's own.
bool acceptableArrivalName(std::string_view name);

// What became of one file that arrived.
struct Arrival {
  std::string offered;  // its name as the sender gave it (a path inside the private directory)
  std::string saved;    // the name it now has in the current directory; empty when removed
};

// How far the files a receiving program left can be trusted.
enum class ArrivalEnd {
  whole,      // the program reported success: every file is whole
  resumable,  // it failed, and the protocol resumes a cut file: every file is kept
  cut,        // it failed, and a cut file cannot be resumed: a file whose time was never set
              // from the sender's header (as a receiver does on finishing a file) is removed
};

class ArrivalDirectory {
 public:
  // Makes a fresh directory, only ours to use, inside the current directory (so a file is
  // moved out of it by a link, never a copy). Raises PlatformError when it cannot be made.
  // The directory is locked (flock) for as long as the object lives, so that a start of the
  // program tells a transfer under way from the leftover of one stopped.
  ArrivalDirectory();
  // Takes over the directory a stopped program left (a name of the arrivals form in the
  // current directory), to sweep it; false from isAbandoned when a live program holds it.
  struct Adopt {};
  ArrivalDirectory(Adopt, const std::string& path);
  // Whether no live program holds the directory.
  bool isAbandoned() const { return abandoned_; }
  // Removes whatever is left in it, and the directory.
  ~ArrivalDirectory();
  ArrivalDirectory(const ArrivalDirectory&) = delete;
  ArrivalDirectory& operator=(const ArrivalDirectory&) = delete;

  // Its path, relative to the current directory.
  const std::string& path() const { return path_; }

  // For a receiving program told the name to write (the XMODEM family): makes the
  // subdirectories a relative name needs inside this directory. A name that would lead out
  // of it (absolute, or through "..") raises error 64.
  void makeRoomFor(const std::string& name) const;

  // Moves each regular file that arrived (in any subdirectory) into the current directory:
  // under its own name when that is acceptable and free in any letter case, otherwise under
  // the first free numbered variant of its last part. Mode 0644 less the umask. Anything that
  // is not a regular file is removed. In name order.
  std::vector<Arrival> sweep(ArrivalEnd end);

  // Called just before each move with the name it is about to take; tests make that name
  // appear there, as another program might.
  std::function<void(const std::string&)> beforeMove;

 private:
  std::string place(const std::string& from, const std::string& offered);

  std::string path_;
  int lock_ = -1;
  bool abandoned_ = true;
};

}  // namespace wren
