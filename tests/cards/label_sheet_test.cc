/*
 * Follows cards from their fields to labels on a sheet and into a PDF. The first tests join
 * cardLabel to placeLabel directly; the later ones run the print commands in a session, mostly
 * with a PDF folder as the printer, then look at the file, at row 25 of the screen and at the
 * current card. The sheet comes from the WRENFOLD_LABELS environment variable, so it has to be set
 * before a print command runs. The expected file name holds a fixed time stamp and so depends on
 * the session's simulated clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cards/label_layout.h"
#include "cards/labels.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/printer/printer.h"
#include "platform/terminal/display.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"
#include "support/modem_peer.h"
#include "support/pdf_text.h"
#include "support/session.h"

namespace wren {
namespace {

using Lines = std::vector<std::string>;

// DejaVu Sans Mono's proportions.
constexpr FontShape mono{0.602, 0.928, 0.236};

CardRecord makeCard(const std::string& name, const std::string& address, const std::string& city,
                    const std::string& state, const std::string& zip,
                    const std::string& note = "") {
  CardRecord card;
  card.set(CardField::name, name);
  card.set(CardField::address, address);
  card.set(CardField::city, city);
  card.set(CardField::state, state);
  card.set(CardField::zip, zip);
  card.set(CardField::note, note);
  return card;
}

TEST(LabelOnASheet, HoldsTheLinesOfTheByteStreamInsideItsBox) {
  struct Case {
    const char* what;
    CardRecord card;
    Lines lines;
  };
  // The text after the first comma, less one character, goes before the text ahead of it:
  // "Smith,John" loses its J and gives "ohn Smith". A note starting with a tilde becomes a line
  // between address and city.
  const Case cases[] = {
      {"last name, first name", makeCard("Smith, John", "12 High St", "Springfield", "IL", "62701"),
       {"John Smith", "12 High St", "Springfield, IL  62701"}},
      {"one character after the comma is skipped", makeCard("Smith,John", "", "", "", ""),
       {"ohn Smith", "", ","}},
      {"no comma", makeCard("Acme Ltd", "", "", "", ""), {"Acme Ltd", "", ","}},
      {"comma last", makeCard("Smith,", "", "", "", ""), {" Smith", "", ","}},
      {"two commas", makeCard("Doe, Jane, Dr.", "", "", "", ""), {"Jane, Dr. Doe", "", ","}},
      {"the tilde line",
       makeCard("Smith, John", "12 High St", "Springfield", "IL", "62701", "~c/o Miller"),
       {"John Smith", "12 High St", "c/o Miller", "Springfield, IL  62701"}},
      {"empty city, state and zip", makeCard("Smith, John", "12 High St", "", "", ""),
       {"John Smith", "12 High St", ","}},
  };
  for (const Case& c : cases) {
    // Label index 4 lands in the second row and second column of 5160, hence the offsets of 198
    // and 72 points from the first label.
    const PlacedLabel p = placeLabel({findLabelSheet("5160"), 1}, 4, cardLabel(c.card), mono);
    EXPECT_NEAR(p.x, 13.5 + 198, 0.01) << c.what;
    EXPECT_NEAR(p.y, 36 + 72, 0.01) << c.what;
    Lines texts;
    for (const PlacedLine& line : p.lines) {
      texts.push_back(line.text);
      EXPECT_EQ(line.size, labelFontSize) << c.what;
      EXPECT_LE(line.x + static_cast<double>(line.text.size()) * mono.advance * line.size, p.x + p.width) << c.what;
    }
    EXPECT_EQ(texts, c.lines) << c.what;
  }
}

TEST(LabelOnASheet, AnAddressFillingItsFieldShrinksToTheLabel) {
  const std::string address = "1234 Northwest Abernathy Parkway";  // 32 characters
  const PlacedLabel p = placeLabel({findLabelSheet("5160"), 1}, 0,
                                   cardLabel(makeCard("Smith, John", address, "A", "B", "C")),
                                   mono);
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_EQ(p.lines[1].text, address);
  EXPECT_LT(p.lines[1].size, labelFontSize);
  // Shrinking goes no further than needed: at the reduced size the 32 characters end at the right
  // padding.
  EXPECT_NEAR(p.lines[1].x + 32 * mono.advance * p.lines[1].size, p.x + p.width - labelPaddingX,
              0.01);
  EXPECT_EQ(p.lines[0].size, labelFontSize) << "the other lines keep their size";
}

struct SheetLabels : test::Session {
  // As a member it is set after the Session base is built but before the constructor body runs. A
  // test can put another ScopedEnv over it.
  test::ScopedEnv sheet{"WRENFOLD_LABELS", "5160"};
  explicit SheetLabels(const std::vector<CardRecord>& cards) {
    test::writeCardFile("WREN.WFL", cards);
    program.cardFileName = "WREN.WFL";
    program.cardFile.open("WREN.WFL");
    program.cardCount = program.cardFile.countCards();
    program.card = program.cardFile.readCard(1);
    host.printer.setTarget("pdf:PRINTS");
  }
};

TEST(PrintAllOnSheets, EveryCardInOneFileOnAsManySheetsAsItNeeds) {
  if (!test::havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  // One card past a full sheet of 30 in each pair, so the last sheet holds a single label.
  for (const auto& [cards, sheets] : {std::pair{31, 2}, std::pair{61, 3}}) {
    SheetLabels s(test::numberedCards(cards));
    // Card 2 is made current to show that the run, which goes through the whole file, gives it
    // back.
    s.program.currentCard = 2;
    s.program.card = s.program.cardFile.readCard(2);
    Key key = keys::alt('q');
    EXPECT_EQ(printAllLabels(s.program, key), Next::dispatch);
    const std::string file = "PRINTS/LABELS-19920615-100000.pdf";
    EXPECT_EQ(s.row(25, 1, 33), file) << cards;
    EXPECT_EQ(s.attr(25, 1), 1 << 4 | 12) << "where and in the colour of PRINTING";
    // 33 is the length of the file name, so the width noted matches what stands on row 25.
    EXPECT_EQ(s.program.rowNoticeWidth, 33);
    EXPECT_EQ(s.program.currentCard, 2);
    const std::vector<test::PdfPage> pages = test::readPdf(file);
    ASSERT_EQ(static_cast<int>(pages.size()), sheets) << cards;
    std::string all;
    for (const test::PdfPage& page : pages) all += test::pageText(page) + " ";
    // Read back row by row: three names, then their three empty city lines.
    std::string expected;
    // For 31 cards the rows are 0 to 10, and std::min cuts the last one to card 31 alone. A full
    // row reads "Card 01 Card 02 Card 03 , , , ", as an empty city, state and zip leave just a
    // comma.
    for (int row = 0; row * 3 < cards; ++row) {
      std::string cities;
      for (int n = row * 3 + 1; n <= std::min(cards, row * 3 + 3); ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "Card %02d ", n);
        expected += name;
        cities += ", ";
      }
      expected += cities;
    }
    EXPECT_EQ(all, expected) << "file order, each row left to right";
  }
}

TEST(PrintAllOnSheets, ASheetNotKnownIsAPrinterFaultThatLeavesTheCardFileAlone) {
  SheetLabels s(test::numberedCards(3));
  // Takes the place of the fixture's 5160 with a name that is not in the sheet table.
  test::ScopedEnv sheet("WRENFOLD_LABELS", "A4-24");
  const std::string before = readWholeFile("WREN.WFL");
  s.program.currentCard = 3;
  s.program.card = s.program.cardFile.readCard(3);
  Key key = keys::alt('q');
  try {
    printAllLabels(s.program, key);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), err::deviceFault);
  }
  EXPECT_EQ(readWholeFile("WREN.WFL"), before);
  EXPECT_EQ(s.program.currentCard, 3);
  EXPECT_EQ(s.program.card, s.program.cardFile.readCard(3));
  EXPECT_FALSE(fileExists("PRINTS/LABELS-19920615-100000.pdf"));
}

// A screen that takes a tenth of a second for every frame, so a run of labels takes time on
// the simulated clock.
struct SlowScreen : test::FrameRecorder {
  explicit SlowScreen(Clock& c) : clock(c) {}
  // The base call records the frame, which saw() later searches, before the simulated time moves
  // on.
  void present(const VideoMemory& video) override {
    FrameRecorder::present(video);
    clock.sleep(0.1);
  }
  Clock& clock;
};

TEST(PrintAllOnSheets, ARunLongerThanHalfASecondShowsHowFarItHasGot) {
  // The same cards go to a sheet target and to a plain printer file; the count is expected for the
  // sheet alone.
  for (const char* target : {"pdf:PRINTS", "printer.out"}) {
    SheetLabels s(test::numberedCards(10));
    SlowScreen screen(s.host.clock);
    s.host.display = &screen;
    s.host.printer.setTarget(target);
    Key key = keys::alt('q');
    printAllLabels(s.program, key);
    // The std::string makes this a comparison of text; two char pointers would compare addresses.
    const bool sheet = target == std::string("pdf:PRINTS");
    // One frame a label: past half a second from the seventh on.
    EXPECT_FALSE(screen.saw(25, 10, "card 6 of 10")) << target;
    EXPECT_EQ(screen.saw(25, 10, "card 7 of 10"), sheet) << target;
    EXPECT_EQ(screen.saw(25, 10, "card 10 of 10"), sheet) << target;
    EXPECT_EQ(s.row(25, 1, 66).find("card"), std::string::npos) << target << ": gone at the end";
  }
}

TEST(PrintLabelOnSheets, TheFilesNameStandsUntilTheNextKey) {
  test::ScopedEnv printer("WRENFOLD_PRINTER", "pdf:PRINTS");
  test::ScopedEnv sheet("WRENFOLD_LABELS", "L7160");
  test::MainScreenSession s(test::numberedCards(3));
  s.host.printer.setTarget("");
  s.script.key(keys::alt('p'));
  s.run();
  EXPECT_TRUE(fileExists("PRINTS/LABELS-19920615-100000.pdf"));
  EXPECT_TRUE(s.frames.saw(25, 1, "PRINTS/LABELS-19920615-100000.pdf"));
  EXPECT_EQ(s.row(25, 1, 33), "PRINTS/LABELS-19920615-100000.pdf") << "no key yet";

  // The second session adds a Down after the print: the key wipes the notice and still moves from
  // card 1 to card 2.
  test::MainScreenSession next(test::numberedCards(3));
  next.host.printer.setTarget("");
  next.script.key(keys::alt('p')).key(keys::down);
  next.run();
  EXPECT_EQ(next.row(25, 1, 33), std::string(33, ' '));
  EXPECT_EQ(next.program.currentCard, 2) << "the key did its own work too";
  EXPECT_TRUE(fileExists("PRINTS/LABELS-19920615-100000.pdf"));
}

TEST(PrintLabelOnSheets, ASheetSettingThatCannotBeReadIsNamedOnRow25) {
  test::ScopedEnv printer("WRENFOLD_PRINTER", "pdf:PRINTS");
  // A start below 1, a start past the 30 labels of 5160, an unknown name and a text with an escape
  // character.
  for (const char* bad : {"5160@0", "5160@31", "x", "\x1b[2J"}) {
    SCOPED_TRACE(bad);
    test::ScopedEnv sheet("WRENFOLD_LABELS", bad);
    test::MainScreenSession s(test::numberedCards(3));
    s.host.printer.setTarget("");
    s.script.key(keys::alt('p'));
    s.run();
    std::string shown = bad;
    // The escape character is shown as a question mark, while the rest of the value appears as it
    // was set.
    std::replace(shown.begin(), shown.end(), '\x1b', '?');
    EXPECT_TRUE(s.frames.saw(25, 20, "BAD WRENFOLD_LABELS " + shown + " - PRESS ANY KEY"));
    EXPECT_FALSE(fileExists("PRINTS/LABELS-19920615-100000.pdf"));
  }
}

}  // namespace
}  // namespace wren
