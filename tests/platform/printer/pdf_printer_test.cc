#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cards/label_printer.h"
#include "cards/label_sheets.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/printer/printer.h"
#include "support/error_of.h"
#include "support/modem_peer.h"
#include "support/pdf_text.h"
#include "support/session.h"
#include "support/small_disk.h"

namespace wren {
namespace {

using test::errorOf;

// The names in a directory, sorted.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::string listing;
  // The -A also lists dot files, so a hidden temporary file left by a job would show up. A
  // directory that does not exist gives an empty list, because the complaint from ls is thrown
  // away.
  if (FILE* p = ::popen(("ls -A '" + dir + "' 2>/dev/null").c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string name(line);
      if (!name.empty() && name.back() == '\n') name.pop_back();
      names.push_back(name);
    }
    ::pclose(p);
  }
  // ls sorts by the locale, so the names are sorted again by byte value to compare equal on every
  // machine.
  std::sort(names.begin(), names.end());
  return names;
}

struct PdfPrinter : ::testing::Test {
  void SetUp() override {
    // Skipping here rather than in the constructor keeps the test body from running at all.
    if (!test::havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  }

  test::TempDir dir;
  // The time is 20:42:07, which the job file names below carry as 204207.
  Clock clock = Clock::simulated({2026, 12, 20}, 20 * 3600 + 42 * 60 + 7);
  test::ScopedEnv sheet{"WRENFOLD_LABELS", "5160"};
  Printer printer;

  // The labels go on the card program's sheets, as where the program makes its printer.
  PdfPrinter() {
    // The printer gets the clock's address. The clock is declared before the printer and so is
    // destroyed after it.
    printer.setClock(&clock);
    printer.setTarget("pdf:out");
    useLabelSheets(printer);
  }

  // Label k of a run: words that say which label they belong to, one line much too long.
  static LabelLines numbered(int k) {
    const std::string n = std::to_string(k);
    LabelLines label{{"First" + n + " Last" + n, "Addr" + n + " Street" + std::string(20, ' ')}};
    // Odd labels have four lines and even ones three, so neighbours on a sheet differ in height.
    if (k % 2) label.lines.push_back("c/o" + n);
    // Label 0 gets the long line: 26 + 2 + 20 + 2 + 10 = 60 characters.
    label.lines.push_back(k == 0 ? std::string(26, 'C') + ", " + std::string(20, 'S') + "  " +
                                       std::string(10, 'Z')
                                 : "Town" + n + ", ST  " + n);
    return label;
  }
  // Joins the label's words with single blanks, the same form the tests build from the words found
  // in a PDF. "Town1, ST  1" becomes "Town1, ST 1", and the blanks at the end of the street line
  // vanish.
  static std::string wordsOf(const LabelLines& label) {
    std::string text;
    for (const std::string& line : label.lines) {
      std::size_t at = 0;
      while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
        std::size_t end = line.find(' ', at);
        // For the last word of a line end is npos, so substr takes the rest, and the next search
        // from npos finds nothing and ends the loop.
        text += (text.empty() ? "" : " ") + line.substr(at, end - at);
        at = end;
      }
    }
    return text;
  }
};

TEST_F(PdfPrinter, EachLabelsWordsLieInsideItsBoxOnEverySheet) {
  struct Case {
    const char* sheet;
    int pages;
  };
  for (const Case c : {Case{"5160", 2}, Case{"L7160", 2}, Case{"continuous", 3}}) {
    test::ScopedEnv env("WRENFOLD_LABELS", c.sheet);
    const LabelSheet& s = *findLabelSheet(c.sheet);
    // One label more than a sheet holds forces a second page. On continuous stock three labels
    // must give three pages.
    const int count = c.sheet == std::string("continuous") ? 3 : s.labelsPerSheet() + 1;
    for (int k = 0; k < count; ++k) printer.label(numbered(k));
    const std::string file = printer.flush();
    const std::vector<test::PdfPage> pages = test::readPdf(file);
    ASSERT_EQ(static_cast<int>(pages.size()), c.pages) << c.sheet;
    for (int k = 0; k < count; ++k) {
      // Labels fill a sheet row by row. With three columns, place 4 is column 4 % 3 = 1 of row 4 /
      // 3 = 1, both counted from 0.
      const int onSheet = k % s.labelsPerSheet();
      const double x = s.left + (onSheet % s.columns) * s.columnPitch;
      const double y = s.top + (onSheet / s.columns) * s.rowPitch;
      const test::PdfPage& page = pages[k / s.labelsPerSheet()];
      EXPECT_NEAR(page.width, s.pageWidth, 0.5) << c.sheet;
      std::string found;
      for (const test::PdfWord& w : page.words) {
        const double cx = (w.xMin + w.xMax) / 2, cy = (w.yMin + w.yMax) / 2;
        // A word belongs to the box that holds its centre. One that sticks out over an edge is
        // therefore still picked up here and fails the edge checks below, instead of being passed
        // over.
        if (cx < x || cx > x + s.labelWidth || cy < y || cy > y + s.labelHeight) continue;
        found += (found.empty() ? "" : " ") + w.text;
        EXPECT_GE(w.xMin, x) << c.sheet << " " << w.text;
        EXPECT_LE(w.xMax, x + s.labelWidth) << c.sheet << " " << w.text;
        EXPECT_GE(w.yMin, y) << c.sheet << " " << w.text;
        EXPECT_LE(w.yMax, y + s.labelHeight) << c.sheet << " " << w.text;
      }
      // Comparing all the words means that cutting the 60-character line of label 0 to make it fit
      // would fail.
      EXPECT_EQ(found, wordsOf(numbered(k))) << c.sheet << " label " << k + 1;
    }
  }
}

// The job draws what it is given: the sheet's size and each line's place are the placement's,
// asked for once as the job begins. Without one a PDF job takes text but no labels.
TEST_F(PdfPrinter, LabelsGoWhereThePlacementPutsThem) {
  int jobsBegun = 0;
  Printer given;
  given.setClock(&clock);
  given.setTarget("pdf:given");
  // The outer function runs as a job begins and returns the one that places each label, which gets
  // the label's number counted from 0.
  given.setLabelPlacement([&] {
    ++jobsBegun;
    return [](int n, const LabelLines& label, const FontShape&) {
      // Two labels go on a page: 0 and 1 on page 0 at x 40 and 140, label 2 on page 1 at x 40
      // again. The last two numbers are the page's width and height.
      PlacedLabel p{n / 2, 40.0 + 100 * (n % 2), 20, 100, 60, {}, 250, 120};
      // The baselines are 20 apart, so a label's two lines stand at 40 and 60.
      for (std::size_t i = 0; i < label.lines.size(); ++i)
        p.lines.push_back({label.lines[i], p.x, 40.0 + 20 * static_cast<double>(i), 10});
      return p;
    };
  });
  for (int k = 0; k < 3; ++k)
    given.label({{"Word" + std::to_string(k), "Next" + std::to_string(k)}});
  const std::vector<test::PdfPage> pages = test::readPdf(given.flush());
  EXPECT_EQ(jobsBegun, 1);
  ASSERT_EQ(pages.size(), 2u);
  for (const test::PdfPage& page : pages) {
    EXPECT_NEAR(page.width, 250, 0.5);
    EXPECT_NEAR(page.height, 120, 0.5);
  }
  struct Expected {
    std::size_t page;
    const char* word;
    double x, baseline;
  };
  const Expected expected[] = {{0, "Word0", 40, 40}, {0, "Next0", 40, 60}, {0, "Word1", 140, 40},
                               {0, "Next1", 140, 60}, {1, "Word2", 40, 40}, {1, "Next2", 40, 60}};
  for (const Expected& e : expected) {
    const std::vector<test::PdfWord>& words = pages[e.page].words;
    auto w = std::find_if(words.begin(), words.end(),
                          [&](const test::PdfWord& word) { return word.text == e.word; });
    ASSERT_NE(w, words.end()) << e.word;
    EXPECT_NEAR(w->xMin, e.x, 1) << e.word;
    // The placement gives a baseline, but the reader reports a word's box. With y growing
    // downwards, the baseline has to fall between the box's top and bottom.
    EXPECT_LT(w->yMin, e.baseline) << e.word;
    EXPECT_GT(w->yMax, e.baseline) << e.word;
  }

  Printer none;
  none.setClock(&clock);
  none.setTarget("pdf:none");
  EXPECT_EQ(errorOf([&] { none.label(numbered(1)); }), err::deviceFault);
  // The refused label must not leave a job open, so there is nothing to flush and no file appears.
  EXPECT_EQ(none.flush(), "");
  EXPECT_EQ(namesIn("none"), std::vector<std::string>{});
  // The same printer still takes a text job after the refusal.
  none.write("only text\r");
  EXPECT_EQ(test::pageText(test::readPdf(none.flush())[0]), "only text");
}

TEST_F(PdfPrinter, CodePageLettersBecomeTheirUnicodeCharacters) {
  // The literal is split after \xe1 because a hex escape takes every hex digit that follows, and
  // the "e" of the street name would become part of it.
  printer.label({{"J\x81rgen M\x81ller", "Stra\xe1" "e 7", "K\x94ln, \x8e  \x9c"}});
  const std::vector<test::PdfPage> pages = test::readPdf(printer.flush());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(test::pageText(pages[0]), "Jürgen Müller Straße 7 Köln, Ä £");
}

TEST_F(PdfPrinter, AJobIsAFileNamedAfterItsTimeThatNeverReplacesOne) {
  printer.setTarget("pdf:out/labels");
  printer.label(numbered(1));
  EXPECT_EQ(printer.flush(), "out/labels/LABELS-20261220-204207.pdf") << "the directory is made";
  // With the plain name and -2 both taken, the next job has to go on to -3 and leave this file's
  // contents alone.
  writeWholeFile("out/labels/LABELS-20261220-204207-2.pdf", "mine");
  printer.label(numbered(2));
  EXPECT_EQ(printer.flush(), "out/labels/LABELS-20261220-204207-3.pdf");
  EXPECT_EQ(readWholeFile("out/labels/LABELS-20261220-204207-2.pdf"), "mine");
  // The plain name comes last because '-' sorts before '.' in byte order.
  EXPECT_EQ(namesIn("out/labels"),
            (std::vector<std::string>{"LABELS-20261220-204207-2.pdf",
                                      "LABELS-20261220-204207-3.pdf",
                                      "LABELS-20261220-204207.pdf"}))
      << "nothing else is left beside them";
  EXPECT_EQ(test::pageText(test::readPdf("out/labels/LABELS-20261220-204207-3.pdf")[0]),
            wordsOf(numbered(2)));
}

TEST_F(PdfPrinter, AJobDroppedOrFailedLeavesNothing) {
  {
    // This printer goes out of scope with a label given but no flush, and that must drop the job
    // without writing a file.
    Printer dropped;
    dropped.setTarget("pdf:out");
    useLabelSheets(dropped);
    dropped.label(numbered(1));
  }
  EXPECT_EQ(namesIn("out"), std::vector<std::string>{});

  test::ScopedEnv env("WRENFOLD_LABELS", "5160@31");
  EXPECT_EQ(errorOf([&] { printer.label(numbered(1)); }), err::deviceFault);
  // The error was already thrown by label, so flush neither throws it again nor returns a path.
  EXPECT_EQ(printer.flush(), "") << "the failed job is over";
}

TEST_F(PdfPrinter, AFullDiskIsReportedAndLeavesNoPartOfAFile) {
  test::SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  printer.setTarget("pdf:" + disk.path() + "/labels");
  // The disk may fill during any label or only at flush, so both are inside the same check.
  int error = errorOf([&] {
    for (int k = 0; k < 3000; ++k) printer.label(numbered(k));
    printer.flush();
  });
  EXPECT_EQ(error, err::diskFull);
  EXPECT_EQ(namesIn(disk.path() + "/labels"), std::vector<std::string>{});
}

TEST_F(PdfPrinter, TextGoesOnEightyColumnPagesOfThePlacesPaper) {
  test::ScopedEnv paper("LC_ALL", "en_US.UTF-8");
  // The second line has 7 + 80 = 87 characters, more than the 80 columns, yet the loop below
  // demands that every word stays on the page.
  printer.write("first line\rsecond " + std::string(80, 'x') + "\r");
  // With the two lines above this makes at least 72 lines, too many for one page.
  for (int n = 0; n < 70; ++n) printer.write("line " + std::to_string(n) + "\r");
  const std::vector<test::PdfPage> pages = test::readPdf(printer.flush());
  ASSERT_EQ(pages.size(), 2u);
  // US Letter is 8.5 inches wide, which is 612 points at 72 to the inch.
  EXPECT_NEAR(pages[0].width, 612, 0.5);
  // "first line second " is 18 characters, so 29 takes in the first 11 of the x's.
  EXPECT_EQ(test::pageText(pages[0]).substr(0, 29), "first line second xxxxxxxxxxx");
  for (const test::PdfPage& page : pages)
    for (const test::PdfWord& w : page.words) {
      EXPECT_GE(w.xMin, 0) << w.text;
      EXPECT_LE(w.xMax, page.width) << w.text;
      EXPECT_LE(w.yMax, page.height) << w.text;
    }
}

// A stand-in for the spooler's lp on the PATH, which keeps what it was given.
struct StandInLp {
  // searchPath runs while path_ is initialised, before the constructor's body, so the bin
  // directory exists by the time the script is written into it.
  StandInLp(const std::string& dir, const std::string& body) : path_("PATH", searchPath(dir)) {
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete before it can be run.
    std::ofstream(dir + "/bin/lp") << "#!/bin/sh\n" << body << "\n";
    ::chmod((dir + "/bin/lp").c_str(), 0755);
  }
  static const char* searchPath(const std::string& dir) {
    ::mkdir((dir + "/bin").c_str(), 0755);
    // Static, so the returned pointer stays valid after the return. The next call overwrites the
    // text.
    static std::string path;
    path = dir + "/bin:" + std::getenv("PATH");
    return path.c_str();
  }

 private:
  test::ScopedEnv path_;
};

TEST_F(PdfPrinter, QueueGetsThePdfFromLpWithoutAShell) {
  struct Case {
    const char* target;
    const char* args;
  };
  for (const Case c : {Case{"lp:office", "-d office\n"}, Case{"lp:", "\n"},
                       Case{"lp:a|tee>x", "-d a|tee>x\n"}}) {
    // The script records its arguments in one file and its standard input, the PDF, in another.
    StandInLp lp(dir.path(), "echo \"$@\" > \"" + dir.path() + "/args\"; cat > \"" + dir.path() + "/got.pdf\"");
    printer.setTarget(c.target);
    printer.label(numbered(1));
    EXPECT_EQ(printer.flush(), "") << c.target;
    EXPECT_EQ(readWholeFile("args"), c.args) << c.target;
    EXPECT_EQ(readWholeFile("got.pdf").substr(0, 5), "%PDF-") << c.target;
    EXPECT_EQ(test::pageText(test::readPdf("got.pdf")[0]), wordsOf(numbered(1))) << c.target;
    // A shell would have taken the third target as a pipe into tee with its output sent to a file
    // named x.
    EXPECT_FALSE(fileExists("x")) << c.target;
  }
}

TEST_F(PdfPrinter, AMissingLpOrARefusedJobIsAPrinterFault) {
  struct Case {
    const char* what;
    const char* lp;  // nullptr: none on the PATH
    const char* target;
  };
  const Case cases[] = {
      {"no lp", nullptr, "lp:office"},
      {"the queue refuses", "echo 'lp: The printer or class does not exist.' >&2; exit 1",
       "lp:office"},
      {"killed", "kill -9 $$", "lp:office"},
      {"a name no queue has", "cat >/dev/null", "lp:two words"},
  };
  for (const Case& c : cases) {
    ::mkdir("bin", 0755);
    ::unlink("bin/lp");
    // Declared before the PATH override below, so it is destroyed after it and the two changes to
    // PATH are undone in reverse order.
    std::unique_ptr<StandInLp> lp;
    if (c.lp) lp = std::make_unique<StandInLp>(dir.path(), c.lp);
    // Without the stand-in, nothing on the PATH is called lp.
    test::ScopedEnv path("PATH", c.lp ? std::getenv("PATH") : (dir.path() + "/bin").c_str());
    printer.setTarget(c.target);
    EXPECT_EQ(errorOf([&] {
                printer.label(numbered(1));
                printer.flush();
              }),
              err::deviceFault)
        << c.what;
  }
}

}  // namespace
}  // namespace wren
