#include "remote/ansi_page.h"

#include <string_view>

namespace wren {

namespace {

constexpr int left = 11, width = 60;  // the frame's first column and its width

std::string at(int row, int col) { return "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H'; }

// A row of the frame: its left glyph, `fill` across, its right glyph.
std::string rule(int row, char leftGlyph, char fill, char rightGlyph) {
  return at(row, left) + leftGlyph + std::string(width - 2, fill) + rightGlyph;
}

// A text centred inside the frame on `row`, the rest of the row blank in the frame's colours.
std::string centred(int row, std::string_view colours, std::string_view text) {
  const int inside = width - 2;
  const int before = (inside - static_cast<int>(text.size())) / 2;
  return at(row, left) + "\x1b[1;36;44m\xba" + std::string(static_cast<std::size_t>(before), ' ') +
         std::string(colours) + std::string(text) + "\x1b[1;36;44m" +
         std::string(static_cast<std::size_t>(inside - before - static_cast<int>(text.size())), ' ') +
         "\xba";
}

struct Item {
  char key;
  const char* label;
};

}  // namespace

std::string ansiRemotePage() {
  std::string page = "\x1b[0m\x1b[2J\x1b[1;36;44m";
  page += rule(2, '\xc9', '\xcd', '\xbb');
  page += centred(3, "\x1b[1;33;44m", "BRIGHTWATER BBS");
  page += centred(4, "\x1b[0;37;44m", "the Wrenfold demo system, in ANSI");
  page += "\x1b[1;36;44m" + rule(5, '\xc7', '\xc4', '\xb6');
  constexpr Item items[] = {{'E', "Echo what you type"}, {'L', "A long text"},
                            {'F', "Send a file"}, {'G', "Goodbye (hang up)"}};
  int row = 6;
  for (const Item& item : items) {
    const std::string label = item.label;
    page += at(row, left) + "\x1b[1;36;44m\xba\x1b[0;44m" + std::string(18, ' ') +
            "\x1b[1;37;41m " + item.key + " \x1b[0;44m  \x1b[1;32;44m" + label + "\x1b[0;44m" +
            std::string(width - 2 - 23 - label.size(), ' ') + "\x1b[1;36;44m\xba";
    ++row;
  }
  page += "\x1b[1;36;44m" + rule(row, '\xc8', '\xcd', '\xbc');
  // The eight colours in the four shades, as a board's palette bar.
  page += at(row + 1, left);
  for (int colour = 0; colour < 8; ++colour) {
    page += "\x1b[0;3" + std::to_string(colour) + ";40m";
    page += "\xb0\xb1\xb2\xdb\x1b[1m\xdb\xb2\xb1";
    page += "\x1b[0m";
  }
  page += "\x1b[0m" + at(row + 2, 1) + "\x1b[0m";
  return page;
}

}  // namespace wren
