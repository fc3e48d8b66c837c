// How a note lies in its file: the notepad's grid of twelve lines of 75 characters, stored one
// after another without line ends. The notepad wraps with takeLine as it is typed; a note made
// elsewhere (an import) is laid out here the way typing it would leave it, so the notepad opens
// it as it stands and saving it unchanged changes no byte.
#pragma once

#include <cstddef>
#include <string>
#include <functional>
#include <string_view>
#include <vector>

namespace wren {

inline constexpr int noteWidth = 75;
inline constexpr int noteHeight = 12;
inline constexpr std::size_t longestNote = noteWidth * noteHeight;

struct TakenLine {
  std::string line;  // exactly the width
  std::string rest;  // what follows, trailing blanks removed
};

// The next screen line of a text: broken at the last blank that leaves the line no longer
// than the width (the blank dropped); a word longer than the line is cut.
TakenLine takeLine(const std::string& text, int width);

// Lines of text (code page 437, no line ends) laid out as a note file holds them: each line
// begins a row of its own and wraps at word boundaries, blanks at its ends and runs of blanks
// made single. Lines are taken while they fit in the twelve rows, the first `cuttable` of them
// as far as they fit, the others whole or not at all; `fitted` tells how many were taken whole.
struct LaidOutNote {
  std::string text;
  std::size_t fitted = 0;
};
LaidOutNote layOutNote(const std::vector<std::string>& lines, std::size_t cuttable = 0);

// The lines a note file's text holds, its wrapping undone: a row that ends because the next
// word did not fit joins the next with a blank, a word cut at the row's end joins without one,
// and any other row ends a line, as does a row that beginsLine says starts one of its own.
// Trailing blanks of each line are removed.
std::vector<std::string> noteLines(std::string_view noteText,
                                   const std::function<bool(std::string_view row)>& beginsLine = {});

}  // namespace wren
