/*
 * Runs pdftotext through a pipe and picks pages and words out of its -bbox output with one regular
 * expression; a failed start or exit status is added to the test as a failure and gives an empty
 * list.
 */
#include "support/pdf_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace wren::test {

namespace {

std::string unescape(std::string text) {
  // The ampersand comes last so that "&amp;lt;" becomes the text "&lt;" and not "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (std::size_t at; (at = text.find(from)) != std::string::npos;)
      text.replace(at, std::string(from).size(), to);
  return text;
}

}  // namespace

bool havePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

std::vector<PdfPage> readPdf(const std::string& path) {
  std::vector<PdfPage> pages;
  const std::string command = "pdftotext -bbox '" + path + "' - 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) {
    ADD_FAILURE() << "cannot run pdftotext";
    return pages;
  }
  std::string xml;
  char buffer[65536];
  // Read to the end before pclose, which waits for the program to exit; unread output could fill
  // the pipe and block it.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) xml.append(buffer, n);
  if (::pclose(out) != 0) {
    ADD_FAILURE() << "pdftotext could not read " << path << ": " << xml;
    return pages;
  }
  // Groups 1 and 2 are a page's size, 3 to 6 a word's box and 7 its text; matches come in document
  // order, so a word belongs to the last page added.
  static const std::regex item(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty()) {
      pages.back().words.push_back(
          {unescape(m[7]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6])});
    }
  }
  return pages;
}

std::string pageText(const PdfPage& page) {
  std::string text;
  for (const PdfWord& w : page.words) text += (text.empty() ? "" : " ") + w.text;
  return text;
}

}  // namespace wren::test
