/*
 * Lays bytes out as lines and pages. feed() moves a column along the current line, endLine() adds
 * that line to the page, and a full page or a form feed passes it to the finished ones, which
 * takePages() empties between feeds. The last partial page needs finish() first.
 */
#include "platform/printer/text_pages.h"

namespace wren {

void TextPages::feed(const std::string& bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const bool wasReturn = afterReturn_;
    afterReturn_ = false;
    switch (byte) {
      case '\r':
        endLine();
        afterReturn_ = true;
        break;
      case '\n':
        if (!wasReturn) endLine();
        break;
      case 29:
      case '\b':
        if (column_ > 0) --column_;
        break;
      case '\t':
        // At column 3 this puts five spaces; at column 8 it puts eight, since the test follows the
        // put.
        do put(' ');
        while (column_ % 8 != 0);
        break;
      case '\f':
        if (lineBegun_) endLine();
        endPage();
        break;
      default:
        if (byte >= 32 && byte != 127) put(c);
    }
  }
}

void TextPages::put(char c) {
  // Wrapping waits for the next character, so a full line followed by a return leaves no blank
  // line.
  if (column_ >= columns) endLine();
  lineBegun_ = true;
  if (column_ < line_.size())
    line_[column_] = c;
  else {
    line_.resize(column_, ' ');
    line_ += c;
  }
  ++column_;
}

void TextPages::endLine() {
  page_.push_back(std::move(line_));
  line_.clear();
  column_ = 0;
  lineBegun_ = false;
  if (static_cast<int>(page_.size()) >= linesPerPage_) endPage();
}

void TextPages::endPage() {
  if (page_.empty()) return;
  done_.push_back(std::move(page_));
  page_.clear();
}

void TextPages::finish() {
  if (lineBegun_) endLine();
  // Blank lines at the end print nothing; a page of nothing but them is no page.
  while (!page_.empty() && page_.back().find_first_not_of(' ') == std::string::npos)
    page_.pop_back();
  endPage();
}

std::vector<std::vector<std::string>> TextPages::takePages() {
  std::vector<std::vector<std::string>> pages = std::move(done_);
  done_.clear();
  return pages;
}

}  // namespace wren
