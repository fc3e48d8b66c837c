// Where the wrenfold launcher runs the card file: the directory it picks, and the making of a
// card directory of one's own from the factory files on first use.
#pragma once

#include <filesystem>
#include <string>

namespace wren::launcher {

// What the choice depends on, so that it is decided without the process's own state.
struct Surroundings {
  std::filesystem::path currentDirectory;
  std::string wrenfoldHome;  // $WRENFOLD_HOME, empty when unset
  std::string xdgDataHome;   // $XDG_DATA_HOME, empty when unset
  std::string home;          // $HOME, empty when unset
};

struct Choice {
  std::filesystem::path directory;
  // Empty when a directory was found; otherwise why none could be.
  std::string problem;
};

// The current directory when it holds WREN.PRM; else $WRENFOLD_HOME (refused when it is not
// an absolute path); else
// $XDG_DATA_HOME/wrenfold (a relative $XDG_DATA_HOME counts as unset, as the XDG rules say);
// else $HOME/.local/share/wrenfold.
Choice chooseCardDirectory(const Surroundings& around);

// Whether the directory holds a WREN.PRM that is a regular file (or a link to one).
bool holdsSettings(const std::filesystem::path& directory);

// Makes the directory (private to the user) when missing and copies the factory WREN.PRM into
// it, and WRENAREA.TXT unless it has one; nothing is linked, and nothing already there is
// replaced. WREN.PRM comes last, under a name of its own first, so that a copy cut short is
// made again at the next start. Returns an error text, empty on success.
std::string makeCardDirectory(const std::filesystem::path& directory,
                              const std::filesystem::path& factory);

}  // namespace wren::launcher
