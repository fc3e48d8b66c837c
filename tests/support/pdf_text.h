// A PDF read back through poppler's pdftotext: the words of each page and their boxes.
#pragma once

#include <string>
#include <vector>

namespace wren::test {

struct PdfWord {
  std::string text;  // UTF-8
  double xMin, yMin, xMax, yMax;  // points from the page's top left corner
};

struct PdfPage {
  double width, height;
  std::vector<PdfWord> words;
};

// Whether pdftotext is there to read with.
bool havePdfToText();
// The pages of a PDF file; fails the test (and answers none) when it cannot be read.
std::vector<PdfPage> readPdf(const std::string& path);
// The words of a page joined by blanks, in reading order.
std::string pageText(const PdfPage& page);

}  // namespace wren::test
