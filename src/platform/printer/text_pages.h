// Text as a terminal prints it, laid out in lines of 80 columns and pages of a number of lines.
#pragma once

#include <string>
#include <vector>

namespace wren {

// Carriage return and line feed each end a line (a pair of them ends one); byte 29 and
// backspace move one column back, so the terminal's "29, blank, 29" rubs a character out; a
// tab goes to the next multiple of 8; a form feed ends the page. A line longer than 80
// columns goes on in the next. Other control codes print nothing.
class TextPages {
 public:
  static constexpr int columns = 80;

  explicit TextPages(int linesPerPage) : linesPerPage_(linesPerPage) {}

  void feed(const std::string& bytes);
  // Ends the text: the page begun, if anything stands on it, is done.
  void finish();
  // Pages done since the last take, each a list of lines (code page 437 bytes).
  std::vector<std::vector<std::string>> takePages();

 private:
  void put(char c);
  void endLine();
  void endPage();

  int linesPerPage_;
  std::vector<std::string> page_;
  std::string line_;
  std::size_t column_ = 0;
  bool afterReturn_ = false;
  bool lineBegun_ = false;
  std::vector<std::vector<std::string>> done_;
};

}  // namespace wren
