/*
 * Checks the bytes that printing one label or the whole card file sends out, and the state the
 * program is left in. The fixture writes a card file and opens it; a test then shows a card,
 * prints, and reads back what reached the printer. Output of cards printed alone is joined to form
 * the expected output of a run. The failure tests bring on faults with a file size limit, a full
 * disk, failing commands and special devices, then check the error number and what became of the
 * cards.
 */
#include "cards/labels.h"

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/printer/printer.h"
#include "support/card_fixtures.h"
#include "support/session.h"
#include "support/small_disk.h"

namespace wren {
namespace {

using Lines = std::vector<std::string>;

const std::string startCodes = {27, 'U', 1, 27, 'E', 27, 'G', 27, '6'};
// Built from a list so that the zero byte counts as a character; a string made from a plain
// literal would end there.
const std::string resetCodes = {27, 'U', 0, 27, 'F', 27, 'H'};

struct Fields {
  std::string name, address, city, state, zip, note;
};

CardRecord makeCard(const Fields& f) {
  CardRecord card;
  card.set(CardField::name, f.name);
  card.set(CardField::address, f.address);
  card.set(CardField::city, f.city);
  card.set(CardField::state, f.state);
  card.set(CardField::zip, f.zip);
  card.set(CardField::note, f.note);
  card.set(CardField::phone1, "555-0100");
  return card;
}

// The address is the one line sent at its full field width of 32. A longer argument would make the
// unsigned subtraction wrap round to a huge count.
std::string pad32(const std::string& s) { return s + std::string(32 - s.size(), ' '); }

// The label's lines after the start codes, each without its CR LF; the start codes and the
// final line end must be there.
Lines labelLines(const std::string& bytes) {
  EXPECT_EQ(bytes.substr(0, startCodes.size()), startCodes);
  Lines lines;
  std::size_t at = startCodes.size();
  // Each pass cuts one line and moves past its CR LF. When no line end is left, at equals the
  // stream's length only if the stream finished with one, which the check after the loop uses.
  for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end - at));
  EXPECT_EQ(at, bytes.size()) << "bytes after the last line end";
  return lines;
}

struct Labels : test::Session {
  explicit Labels(const std::vector<CardRecord>& cards = {}) {
    test::writeCardFile("WREN.WFL", cards);
    program.cardFileName = "WREN.WFL";
    program.cardFile.open("WREN.WFL");
    program.cardCount = program.cardFile.countCards();
  }
  // Number and buffer are set together: a single label is printed from the buffer, and a run over
  // all cards must end with both as they were.
  void show(int n) {
    program.currentCard = n;
    program.card = program.cardFile.readCard(n);
  }
  Next printCurrent() {
    Key key = keys::alt('p');
    return printLabel(program, key);
  }
  Next printAll() {
    Key key = keys::alt('q');
    return printAllLabels(program, key);
  }
};

TEST(Label, FieldsAsPrinted) {
  struct Case {
    const char* what;
    Fields card;
    Lines lines;
  };
  // Every stream has six line ends: name, address, city, a blank line, the reset codes and another
  // blank line; a tilde line takes the place of the last. An empty city, state and zip still leave
  // the comma, its blank and the two blanks ahead of the zip, since the finished city line is not
  // trimmed.
  const Case cases[] = {
      {"last name, first name",
       {"Smith, John", "12 High St", "Springfield", "IL", "62701", ""},
       {"John Smith", pad32("12 High St"), "Springfield, IL  62701", "", resetCodes, ""}},
      {"one character after the comma is always skipped",
       {"Smith,John", "", "", "", "", ""},
       {"ohn Smith", pad32(""), ",   ", "", resetCodes, ""}},
      {"no comma",
       {"Acme Ltd", "", "", "", "", ""},
       {"Acme Ltd", pad32(""), ",   ", "", resetCodes, ""}},
      {"comma last",
       {"Smith,", "", "", "", "", ""},
       {" Smith", pad32(""), ",   ", "", resetCodes, ""}},
      {"comma first",
       {",John", "", "", "", "", ""},
       {"ohn ", pad32(""), ",   ", "", resetCodes, ""}},
      {"split at the first comma",
       {"Doe, Jane, Dr.", "", "", "", "", ""},
       {"Jane, Dr. Doe", pad32(""), ",   ", "", resetCodes, ""}},
      {"blank name", {"", "", "", "", "", ""}, {"", pad32(""), ",   ", "", resetCodes, ""}},
      {"name filling the field",
       {"Abcdefghijklmnopqrstuvwxyz, Abcd", "", "", "", "", ""},
       {"Abcd Abcdefghijklmnopqrstuvwxyz", pad32(""), ",   ", "", resetCodes, ""}},
      {"the extra line takes the last blank line's place",
       {"Smith, John", "12 High St", "Springfield", "IL", "62701", "~c/o Miller"},
       {"John Smith", pad32("12 High St"), "c/o Miller", "Springfield, IL  62701", "", resetCodes}},
      {"a tilde alone gives an empty extra line",
       {"Smith, John", "", "", "", "", "~"},
       {"John Smith", pad32(""), "", ",   ", "", resetCodes}},
      {"a tilde elsewhere in the note is no extra line",
       {"Smith, John", "", "", "", "", " ~c/o Miller"},
       {"John Smith", pad32(""), ",   ", "", resetCodes, ""}},
      {"blanks inside fields stay, trailing ones go",
       {"Van Dyke,  Mary  Ann", "  Flat 2  ", "New  York", "N Y", "100 01", "~  care of  "},
       {" Mary  Ann Van Dyke", pad32("  Flat 2"), "  care of", "New  York, N Y  100 01", "",
        resetCodes}},
      {"bytes above 127 pass unchanged",
       {"M\x81ller, J\x81rgen", "\xe1\xff Stra\xe1 7", "K\x94ln", "\x8e", "\xb0", ""},
       {"J\x81rgen M\x81ller", pad32("\xe1\xff Stra\xe1 7"), "K\x94ln, \x8e  \xb0", "",
        resetCodes, ""}},
  };
  for (const Case& c : cases) {
    Labels s({makeCard(c.card)});
    s.show(1);
    EXPECT_EQ(s.printCurrent(), Next::dispatch);
    EXPECT_EQ(labelLines(s.printed()), c.lines) << c.what;
  }
}

TEST(Label, CompleteByteStreamOfOneCard) {
  Labels s({makeCard({"Smith, John", "12 High St", "Springfield", "IL", "62701", "no tilde"})});
  s.show(1);
  s.printCurrent();
  // Spelled out in full instead of using the constants and pad32 above, so an error in those
  // cannot hide here. The zero byte again needs a list.
  const std::string expected = std::string{27, 85, 1, 27, 69, 27, 71, 27, 54} +
                               "John Smith\r\n"
                               "12 High St                      \r\n"
                               "Springfield, IL  62701\r\n"
                               "\r\n" +
                               std::string{27, 85, 0, 27, 70, 27, 72, 13, 10} + "\r\n";
  EXPECT_EQ(s.printed(), expected);
}

TEST(Label, PrintingShowsWhileTheLabelGoesOutAndIsRemovedAfter) {
  Labels s({makeCard({"Smith, John", "", "", "", "", ""})});
  s.show(1);
  s.printCurrent();
  EXPECT_TRUE(s.frames.saw(25, 1, "PRINTING "));
  EXPECT_EQ(s.row(25, 1, 9), std::string(9, ' '));
  // Only the text goes; the colour set for the notice stays on the blank cells.
  EXPECT_EQ(s.attr(25, 1), 1 << 4 | 12);
}

TEST(Label, PrintsTheCardBufferAsItIs) {
  Labels s({makeCard({"Filed, Card", "", "", "", "", ""})});
  s.show(1);
  // The buffer now differs from the stored record, and the label must follow the buffer.
  s.program.card.set(CardField::name, "Shown, Card");
  s.printCurrent();
  EXPECT_EQ(labelLines(s.printed()).front(), "Card Shown");
}

std::vector<CardRecord> threeCards() {
  // The middle card has a tilde line, so a run mixes both label shapes.
  return {makeCard({"Adams, Ann", "1 First St", "Ayton", "AA", "11111", ""}),
          makeCard({"Brown, Bob", "2 Second St", "Beeton", "BB", "22222", "~Suite 2"}),
          makeCard({"Clark, Cy", "3 Third St", "Ceeton", "CC", "33333", ""})};
}

// The stream of each card printed alone, for comparing with a run over all of them.
std::string labelOfCardAlone(const CardRecord& card) {
  // Runs in a session of its own with a one-card file, so the bytes owe nothing to neighbouring
  // cards.
  Labels alone({card});
  alone.show(1);
  alone.printCurrent();
  return alone.printed();
}

TEST(PrintAll, EveryCardInFileOrderThenTheCurrentCardAgain) {
  const std::vector<CardRecord> cards = threeCards();
  Labels s(cards);
  s.show(2);
  EXPECT_EQ(s.printAll(), Next::dispatch);
  // Each label carries its own start and reset codes, so a run is the plain joining of single
  // labels.
  EXPECT_EQ(s.printed(),
            labelOfCardAlone(cards[0]) + labelOfCardAlone(cards[1]) + labelOfCardAlone(cards[2]));
  EXPECT_EQ(s.program.currentCard, 2);
  EXPECT_EQ(s.program.card, cards[1]);
  EXPECT_EQ(s.row(25, 1, 9), std::string(9, ' '));
}

TEST(PrintAll, CommandTargetGetsTheWholeRunAsOneJob) {
  const std::vector<CardRecord> cards = threeCards();
  Labels s(cards);
  s.show(3);
  // Both files are appended to, so a command started once per label would leave three lines in
  // count.out.
  s.host.printer.setTarget("|cat >> jobs.out; echo job >> count.out");
  s.printAll();
  EXPECT_EQ(readWholeFile("count.out"), "job\n");
  EXPECT_EQ(readWholeFile("jobs.out"),
            labelOfCardAlone(cards[0]) + labelOfCardAlone(cards[1]) + labelOfCardAlone(cards[2]));
}

TEST(PrintAll, EmptyFilePrintsNothing) {
  Labels s;
  s.printAll();
  EXPECT_EQ(s.printed(), "");
  EXPECT_EQ(s.program.currentCard, 1);
}

// A limit on the size of files written, so the printer file fills up after a number of bytes
// even without a small disk to put it on. The signal the limit raises is ignored meanwhile.
class FileSizeLimit {
 public:
  // SIGXFSZ would end the process by default; ignored, it lets the write fail with an error
  // instead, so it is set aside before the limit is lowered. Only the soft limit changes, since a
  // lowered hard limit could not be raised again without privilege.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previousAction_);
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undone in reverse, so the signal's earlier handling is not back while the low limit still
  // holds. Both settings are process-wide, so keep the object's scope short.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  struct sigaction previousAction_ {};
};

struct Failure {
  const char* what;
  int error;
};

TEST(PrintAll, PrinterFailurePartWayStopsTheRunAndLeavesTheCardFileAlone) {
  const std::vector<CardRecord> cards = threeCards();
  const std::string full =
      labelOfCardAlone(cards[0]) + labelOfCardAlone(cards[1]) + labelOfCardAlone(cards[2]);
  Labels s(cards);
  const std::string cardFileBefore = readWholeFile("WREN.WFL");
  s.show(3);
  // The labels take 85, 93 and 85 bytes, 263 together, so the limit of 131 falls within the second
  // card's address line.
  const std::size_t limit = full.size() / 2;
  int error = 0;
  {
    // The inner block lifts the limit before the files are read and checked.
    FileSizeLimit fileSize(limit);
    try {
      s.printAll();
    } catch (const PlatformError& e) {
      error = e.number();
    }
  }
  EXPECT_EQ(error, err::diskFull);
  EXPECT_EQ(s.printed(), full.substr(0, limit)) << "the rest of the run is not sent";
  EXPECT_EQ(readWholeFile("WREN.WFL"), cardFileBefore);
  EXPECT_EQ(s.program.currentCard, 3);
  EXPECT_EQ(s.program.card, cards[2]);
  EXPECT_EQ(s.row(25, 1, 9), "PRINTING ") << "the failure stops the label where it is";
}

TEST(PrintAll, FullDiskAsPrinterStopsTheRun) {
  Labels s(threeCards());
  test::SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string cardFileBefore = readWholeFile("WREN.WFL");
  disk.fill();
  s.host.printer.setTarget(disk.path() + "/printer.out");
  s.show(2);
  try {
    s.printAll();
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), err::diskFull);
  }
  EXPECT_EQ(readWholeFile("WREN.WFL"), cardFileBefore);
  EXPECT_EQ(s.program.currentCard, 2);
}

TEST(PrintAll, CommandFailuresAreReportedWithTheirNumbers) {
  // The last command reads all of the output and still fails, so the exit status counts, not only
  // whether the bytes were taken.
  const Failure failures[] = {
      {"|false", err::deviceFault},
      {"|wrenfold-no-such-command", err::deviceFault},
      {"|cat > got.out; exit 1", err::deviceFault},
  };
  for (const Failure& f : failures) {
    Labels s(threeCards());
    const std::string cardFileBefore = readWholeFile("WREN.WFL");
    s.show(1);
    s.host.printer.setTarget(f.what);
    int error = 0;
    try {
      s.printAll();
    } catch (const PlatformError& e) {
      error = e.number();
    }
    EXPECT_EQ(error, f.error) << f.what;
    EXPECT_EQ(readWholeFile("WREN.WFL"), cardFileBefore) << f.what;
    EXPECT_EQ(s.program.currentCard, 1) << f.what;
    EXPECT_EQ(s.program.card, threeCards()[0]) << f.what;
  }
}

TEST(Label, DeviceFailureOfOneLabelIsReported) {
  // /dev/full opens normally and refuses each write for lack of space; for a device that is
  // reported as out of paper, where the file tests above get diskFull.
  const Failure failures[] = {
      {"/dev/full", err::outOfPaper},
      {"/dev/wrenfold-no-such-printer", err::deviceUnavailable},
      {"|false", err::deviceFault},
  };
  for (const Failure& f : failures) {
    Labels s(threeCards());
    s.show(2);
    s.host.printer.setTarget(f.what);
    int error = 0;
    try {
      s.printCurrent();
    } catch (const PlatformError& e) {
      error = e.number();
    }
    EXPECT_EQ(error, f.error) << f.what;
    EXPECT_EQ(s.program.card, threeCards()[1]) << f.what;
  }
}

}  // namespace
}  // namespace wren
