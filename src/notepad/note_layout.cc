#include "notepad/note_layout.h"

#include <algorithm>

namespace wren {

namespace {

constexpr auto width = static_cast<std::size_t>(noteWidth);

// Blanks at the ends removed and runs of blanks made one, as the notepad leaves a line it has
// re-wrapped. Code 255 is the notepad's mark of the insertion point while it wraps, so a note
// must not hold one of its own: it stands as the blank it looks like.
std::string singleSpaced(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\xFF') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The rows one line takes. Typing puts the insertion mark just past a full row, where it
// counts as a letter, so a row that is broken at a blank never reaches the last column; and
// the notepad's opening of a note re-wraps its last row the same way.
void appendRows(std::string line, std::vector<std::string>& rows) {
  if (line.empty()) {
    rows.emplace_back();
    return;
  }
  while (line.size() > width - 1) {
    const std::size_t blank = line.rfind(' ', width - 1);
    if (blank != std::string::npos && blank > 0) {
      rows.push_back(line.substr(0, blank));
      line.erase(0, blank + 1);
    } else {
      rows.push_back(line.substr(0, width));
      // A blank right after the cut is the one the notepad's wrap drops.
      line.erase(0, line.size() > width && line[width] == ' ' ? width + 1 : width);
    }
  }
  if (!line.empty()) rows.push_back(std::move(line));
}

std::string trimmedRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

TakenLine takeLine(const std::string& text, int lineWidth) {
  const auto w = static_cast<std::size_t>(lineWidth);
  // The text reads as if blanks followed it without end; they are not copied in.
  const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : ' '; };
  std::size_t lineEnd = w;
  std::size_t restFrom = w;
  for (std::size_t i = w; i >= 1; --i) {
    if (at(i) == ' ') {
      lineEnd = i;
      restFrom = i + 1;
      break;
    }
  }
  TakenLine out;
  out.line.reserve(w);
  out.line.assign(text, 0, std::min(lineEnd, text.size()));
  out.line.resize(w, ' ');
  if (restFrom < text.size()) {
    const std::size_t last = text.find_last_not_of(' ');
    if (last != std::string::npos && last >= restFrom)
      out.rest.assign(text, restFrom, last + 1 - restFrom);
  }
  return out;
}

LaidOutNote layOutNote(const std::vector<std::string>& lines, std::size_t cuttable) {
  constexpr auto height = static_cast<std::size_t>(noteHeight);
  std::vector<std::string> rows;
  LaidOutNote out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t before = rows.size();
    appendRows(singleSpaced(lines[i]), rows);
    if (rows.size() > height) {
      rows.resize(i < cuttable ? height : before);
      break;
    }
    ++out.fitted;
  }
  // The notepad saves up to its last line that is not blank.
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out.text += rows[i];
    if (i + 1 < rows.size()) out.text.append(width - rows[i].size(), ' ');
  }
  return out;
}

std::vector<std::string> noteLines(std::string_view noteText,
                                   const std::function<bool(std::string_view row)>& beginsLine) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < noteText.size(); at += width)
    rows.push_back(trimmedRight(noteText.substr(at, width)));
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string& row = rows[i];
    if (i == 0) {
      lines.push_back(row);
      continue;
    }
    const std::string& before = rows[i - 1];
    const bool ownLine = row.empty() || row[0] == ' ' || before.empty() ||
                         (beginsLine && beginsLine(row));
    if (!ownLine && before.size() == width && before.find(' ', 1) == std::string::npos) {
      // A word longer than a row, cut at its end.
      lines.back() += row;
      continue;
    }
    // The next row's first word would have stood on this row had the line gone on.
    const std::size_t firstWord = std::min(row.find(' '), row.size());
    if (!ownLine && before.size() + 1 + firstWord > width - 1) {
      lines.back() += ' ';
      lines.back() += row;
    } else {
      lines.push_back(row);
    }
  }
  return lines;
}

}  // namespace wren
