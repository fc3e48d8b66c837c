// Feeds its standard input to the terminal's ANSI parser on a fresh terminal area and writes
// the cells of rows 1 to 24 (character, attribute) and then the cursor's row and column, for
// a test that sets them against another terminal emulator. With a number N as argument the
// input goes in pieces of 1, 2, ... N bytes in turn, as a line delivers it.
#include <cstdio>
#include <cstddef>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/terminal/ansi_parser.h"

int main(int argc, char** argv) {
  const std::size_t most = argc > 1 ? std::stoul(argv[1]) : 0;
  std::ios::sync_with_stdio(false);
  const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  wren::VideoMemory video;
  video.setTextView(1, wren::ansiRows);
  wren::AnsiScreen screen(video);
  wren::AnsiParser parser;
  std::string_view rest = input;
  for (std::size_t piece = 1; !rest.empty(); piece = most ? piece % most + 1 : 0) {
    std::string_view part = most ? rest.substr(0, piece) : rest;
    rest.remove_prefix(part.size());
    while (!part.empty()) {
      wren::AnsiOutput out;
      part.remove_prefix(parser.feed(part, screen, out));
    }
  }
  for (int r = 1; r <= wren::ansiRows; ++r)
    for (int c = 1; c <= wren::screenCols; ++c) {
      std::putchar(video.at(0, r, c).ch);
      std::putchar(video.at(0, r, c).attr);
    }
  std::printf("%d %d\n", video.cursor().row, video.cursor().col);
  return 0;
}
