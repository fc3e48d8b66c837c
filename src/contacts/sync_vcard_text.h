// A vdir's vCard file as bytes: its content lines with where each lies, so that a write-back
// replaces only the properties that changed and leaves every other byte (PHOTO, X- properties,
// groups, folding, the order of lines) as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wren::contacts {

struct RawProperty {
  // Where the line lies in the file, its folded continuations and its line end included.
  std::size_t begin = 0;
  std::size_t end = 0;
  // The name in capitals, without its group.
  std::string name;
  // The value unfolded, escapes kept.
  std::string value;
};

struct RawCard {
  std::vector<RawProperty> properties;
  // Why the file is not one card this program syncs; empty when it is.
  std::string fault;
  std::string uid;
};

// One vCard file taken apart: a file that is not UTF-8, holds no card or more than one, or
// has no UID gets its fault.
RawCard readRawCard(std::string_view bytes);

// The file rewritten so that the properties in which `before` and `after` (two cards as this
// program writes them) differ are as in `after`; every other line of the file is kept
// byte for byte. A changed line replaces the file's line of the same property and value (or
// the first one of that property not otherwise matched); a line with no counterpart is
// dropped, a new one goes after the last line of its property, else before END.
std::string patchedCard(std::string_view file, std::string_view before, std::string_view after);

// A new file for a card written by this program, with its UID after VERSION when the writer
// gave none.
std::string newCardFile(std::string_view written, std::string_view uid);

}  // namespace wren::contacts
