#include "convert/converter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "convert/legacy_record.h"
#include "platform/error.h"
#include "platform/files/card_lock.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/terminal/display.h"
#include "support/session.h"

namespace wren {
namespace {

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// An old record with the given name; the other fields hold text derived from it.
std::string oldRecord(const std::string& name) {
  // The widths add up to 30 + 30 + 15 + 8 + 14 + 14 + 40 = 151 bytes. The offsets and remainders
  // in the tests below rely on that sum.
  std::string r = fitToWidth(name, 30) + fitToWidth(name + " Street", 30) +
                  fitToWidth("Springfield", 15) + "IL 62701" + fitToWidth("555-0100", 14) +
                  fitToWidth("555-0199", 14) + fitToWidth("met " + name, 40);
  return r;
}

std::string oldList(int records) {
  std::string data;
  // The number in each name makes the records differ, so a swapped or repeated record shows up in
  // a comparison.
  for (int i = 1; i <= records; ++i) data += oldRecord("Person " + std::to_string(i));
  return data;
}

// What a whole old record becomes; the mapping itself is tested with the record.
std::string converted(const std::string& old) {
  return toCardRecord(LegacyCardRecord::fromWhole(old)).whole();
}

// Counts the frames sent to the terminal that show a progress row, and keeps the last one.
struct FrameLog : Display {
  int progressFrames = 0;
  std::string lastRow3;
  void present(const VideoMemory& video) override {
    std::string row;
    for (int c = 1; c <= screenCols; ++c) row += static_cast<char>(video.at(0, 3, c).ch);
    // A row of 80 blanks means no progress is shown yet; such a frame is not counted and leaves
    // the last progress row as it was.
    if (row != spaces(80)) {
      ++progressFrames;
      lastRow3 = row;
    }
  }
  void bell() override {}
};

struct ConverterSession : test::Session {
  // Types the name, presses Enter and runs the converter to its end.
  std::int64_t convert(const std::string& typed) {
    // Keys a test has scripted earlier come first, so the typed text continues whatever they left
    // on the line.
    script.text(typed).key(keys::enter);
    // The direct call hands the test the record count and lets it catch a PlatformError itself.
    return convertCardFile(host);
  }
};

TEST(ConverterFiles, BaseNameEndsAtTheFirstDot) {
  struct Case {
    const char* typed;
    const char* base;
  };
  // The first dot counts wherever it stands, in a directory name too: sub.d/LIST gives sub.DAT,
  // and ../lists/OLD leaves an empty base and so .DAT. The typed extension plays no part in either
  // name.
  for (Case c : {Case{"MYLIST", "MYLIST"}, Case{"MYLIST.DAT", "MYLIST"}, Case{"MYLIST.XYZ", "MYLIST"},
                 Case{"my.list.wfl", "my"}, Case{"sub.d/LIST", "sub"}, Case{"lists/OLD", "lists/OLD"},
                 Case{"../lists/OLD", ""}, Case{"", ""}}) {
    const ConversionFiles f = conversionFilesFor(c.typed);
    EXPECT_EQ(f.source, std::string(c.base) + ".DAT") << c.typed;
    EXPECT_EQ(f.target, std::string(c.base) + ".WFL") << c.typed;
  }
}

TEST(ConverterScreen, PromptInColourAndCursorAfterIt) {
  ConverterSession s;
  s.script.text("MY");
  // No Enter is scripted, so the name is not accepted and the screen is checked as it stands at
  // the prompt.
  s.run([&] { convertCardFile(s.host); });
  // The prompt takes 25 columns and MY two more, which leaves 53 blanks of the 80 and puts the
  // cursor in column 28.
  EXPECT_EQ(s.row(1), "Enter Data FileName.Ext  MY" + spaces(53));
  for (int r : {1, 2, 24}) EXPECT_EQ(s.attr(r, 80), attributeOf(11, 1)) << r;
  EXPECT_EQ(s.attr(25, 1), 7);  // the last row is not the converter's
  const Cursor& cursor = s.host.video.cursor();
  EXPECT_EQ(cursor.row, 1);
  EXPECT_EQ(cursor.col, 28);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.startLine, 7);
  EXPECT_EQ(cursor.stopLine, 7);
}

TEST(ConverterScreen, TypingCanBeTakenBackBeforeEnter) {
  ConverterSession s;
  writeWholeFile("MYLIST.DAT", oldList(1));
  s.script.text("MYLJSTX");
  for (int i = 0; i < 4; ++i) s.script.key(keys::backspace);
  // Four backspaces leave MYL. The left arrow and Ctrl-G must neither add nor remove anything, so
  // IST makes it MYLIST, and the .OLD typed afterwards still leads to MYLIST.DAT.
  s.script.key(keys::left).text("IST").key(keys::ctrl('g'));
  EXPECT_EQ(s.convert(".OLD"), 1);
  EXPECT_EQ(s.row(1), "Enter Data FileName.Ext  MYLIST.OLD" + spaces(45));
  EXPECT_TRUE(fileExists("MYLIST.WFL"));
  EXPECT_EQ(s.host.video.cursor().row, 3);
}

TEST(ConverterScreen, EscTakesBackTheWholeLine) {
  ConverterSession s;
  // An empty source is enough here: it converts to 0 records and still makes its target, which
  // shows the name that was used.
  writeWholeFile("RIGHT.DAT", "");
  s.script.text("WRONG").key(keys::esc);
  EXPECT_EQ(s.convert("RIGHT"), 0);
  EXPECT_EQ(s.row(1), "Enter Data FileName.Ext  RIGHT" + spaces(50));
  EXPECT_TRUE(fileExists("RIGHT.WFL"));
  EXPECT_FALSE(fileExists("WRONG.WFL"));
}

TEST(ConverterScreen, LongInputWrapsAndErasesAcrossTheRowEnd) {
  ConverterSession s;
  const std::string name = std::string(60, 'A');  // the prompt leaves 55 columns on row 1
  s.script.text(name + "BC");
  // Of the 62 characters, 55 fit on row 1 and seven go to row 2. Seven backspaces empty row 2
  // exactly, and the cursor must then wait at its first column, not at the end of row 1.
  for (int i = 0; i < 7; ++i) s.script.key(keys::backspace);
  s.run([&] { convertCardFile(s.host); });
  EXPECT_EQ(s.row(1), "Enter Data FileName.Ext  " + std::string(55, 'A'));
  EXPECT_EQ(s.row(2), spaces(80));
  EXPECT_EQ(s.host.video.cursor().row, 2);
  EXPECT_EQ(s.host.video.cursor().col, 1);
}

TEST(ConverterProgress, RowShowsTheLastRecordAndIsSentAtTheEnd) {
  ConverterSession s;
  FrameLog frames;
  s.host.display = &frames;
  writeWholeFile("MYLIST.DAT", oldList(1000));
  EXPECT_EQ(s.convert("MYLIST"), 1000);
  // The number starts in column 11 and is filled to five places, so the row takes 10 + 5 + 11 = 26
  // columns and 54 blanks follow.
  EXPECT_EQ(s.row(3), "RECORD:   1000 TRANSFERRED" + spaces(54));
  // The simulated clock stands still, so only the closing frame carries the row.
  EXPECT_EQ(frames.progressFrames, 1);
  EXPECT_EQ(frames.lastRow3, s.row(3));
  EXPECT_EQ(s.attr(3, 11), attributeOf(11, 1));
}

TEST(ConverterProgress, EmptySourceShowsNoRow) {
  ConverterSession s;
  writeWholeFile("EMPTY.DAT", "");
  EXPECT_EQ(s.convert("EMPTY"), 0);
  EXPECT_EQ(s.row(3), spaces(80));
  EXPECT_EQ(fileLength("EMPTY.WFL"), 0);
}

TEST(ConverterFilesOnDisk, RecordsConvertInOrder) {
  ConverterSession s;
  const std::string old = oldList(3);
  writeWholeFile("MYLIST.DAT", old);
  EXPECT_EQ(s.convert("MYLIST.XYZ"), 3);
  // Records lie end to end with no separator, so the three start at bytes 0, 151 and 302.
  EXPECT_EQ(readWholeFile("MYLIST.WFL"), converted(old.substr(0, 151)) +
                                             converted(old.substr(151, 151)) +
                                             converted(old.substr(302, 151)));
  EXPECT_EQ(readWholeFile("MYLIST.DAT"), old);
  EXPECT_EQ(s.row(3), "RECORD:   3    TRANSFERRED" + spaces(54));
}

TEST(ConverterFilesOnDisk, PartialLastRecordCountsFromMoreThanHalfAndFillsWithSpaces) {
  struct Case {
    std::size_t remainder;
    std::int64_t records;
  };
  // Half of 151 is 75.5: a tail of 75 bytes is dropped, while one of 76 becomes a third record,
  // filled up with 75 blanks before it is converted.
  for (Case c : {Case{0, 2}, Case{1, 2}, Case{75, 2}, Case{76, 3}, Case{150, 3}}) {
    ConverterSession s;
    const std::string tail = std::string(c.remainder, 'Z');
    writeWholeFile("PART.DAT", oldList(2) + tail);
    EXPECT_EQ(s.convert("PART"), c.records) << c.remainder;
    const std::string wfl = readWholeFile("PART.WFL");
    ASSERT_EQ(wfl.size(), static_cast<std::size_t>(c.records) * 208) << c.remainder;
    if (c.records == 3) {
      EXPECT_EQ(wfl.substr(416), converted(tail + spaces(151 - c.remainder))) << c.remainder;
    }
  }
}

// An older card file of the name is replaced whole: written over from the start, its tail
// once showed stale cards after the converted ones.
TEST(ConverterFilesOnDisk, OlderTargetIsReplacedWhole) {
  ConverterSession s;
  // The old file has 836 bytes and the new one 416, so writing over it in place would leave 420
  // stale bytes.
  const std::string before = std::string(208, 'a') + std::string(208, 'b') +
                             std::string(208, 'c') + std::string(208, 'd') + "tail";
  writeWholeFile("MYLIST.WFL", before);
  const std::string old = oldList(2);
  writeWholeFile("MYLIST.DAT", old);
  EXPECT_EQ(s.convert("MYLIST"), 2);
  EXPECT_EQ(readWholeFile("MYLIST.WFL"), converted(old.substr(0, 151)) + converted(old.substr(151)));
  // The exact listing also shows that no working file stays beside the two.
  EXPECT_EQ(listDirectory(), (std::vector<std::string>{"MYLIST.DAT", "MYLIST.WFL"}));
}

TEST(ConverterFilesOnDisk, MissingSourceSaysSoAndMakesNoFile) {
  ConverterSession s;
  try {
    s.convert("NEWLIST");
    ADD_FAILURE() << "no failure";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), err::fileNotFound);
  }
  // The failure is shown on the screen as well as raised, and the directory must stay empty, with
  // no target begun before the source was found.
  EXPECT_EQ(s.row(3, 1, 14), "FILE NOT FOUND");
  EXPECT_TRUE(listDirectory().empty());
}

TEST(ConverterFilesOnDisk, NameInASubdirectoryIsCutAtItsFirstDot) {
  ConverterSession s;
  ::mkdir("old.lists", 0777);
  writeWholeFile("old.lists/CLUB.DAT", oldList(1));
  writeWholeFile("old.DAT", oldList(2));
  // The name is cut to old, so old.DAT is read. The two sources differ in length, and a count of 2
  // tells that CLUB.DAT, with its one record, was not the one taken.
  EXPECT_EQ(s.convert("old.lists/CLUB"), 2);
  EXPECT_EQ(fileLength("old.WFL"), 416);
  EXPECT_FALSE(fileExists("old.lists/CLUB.WFL"));
}

// Record numbers past 32,767 once overflowed; a list of this size is converted whole and its
// count stays readable on the progress row.
TEST(ConverterFilesOnDisk, HundredThousandRecordsConvertWhole) {
  ConverterSession s;
  const int records = 100'000;
  const std::string one = oldRecord("Same Name");
  std::string old;
  old.reserve(one.size() * records);
  for (int i = 0; i < records; ++i) old += one;
  // Each mark is nine characters long, like the Same Name it replaces, so no later record moves.
  // Record 32768 starts at 151 * 32767 because offsets count from zero.
  old.replace(151 * 32767, 9, "Number 32");  // records 32768 and 100000 stand out
  old.replace(151 * 99999, 9, "Last one ");
  writeWholeFile("BIG.DAT", old);
  EXPECT_EQ(s.convert("BIG"), records);
  const std::string wfl = readWholeFile("BIG.WFL");
  ASSERT_EQ(wfl.size(), 208u * records);
  EXPECT_EQ(wfl.substr(208 * 32767, 208), converted(old.substr(151 * 32767, 151)));
  EXPECT_EQ(wfl.substr(208 * 32767, 9), "Number 32");
  EXPECT_EQ(wfl.substr(208 * 99999, 9), "Last one ");
  // Record 65536 is an unmarked one just past the range of a 16-bit count, and must be converted
  // like the others.
  EXPECT_EQ(wfl.substr(208 * 65535, 208), converted(one));
  // Six digits overrun the five places of the number, so the word after it moves one column right
  // and only 53 blanks remain.
  EXPECT_EQ(s.row(3), "RECORD:   100000TRANSFERRED" + spaces(53));
}

TEST(ConverterFailures, RaisedWithTheFileNamed) {
  struct Case {
    const char* typed;
    int number;
    const char* named;
  };
  // The full disk is planted for all the cases, but only FULL may meet it. The others must report
  // their own error number, so they have to stop before the first write. FULL names the target,
  // since its source can be read.
  for (Case c : {Case{"", err::badFileName, ".DAT"}, Case{"../LIST", err::badFileName, ".DAT"},
                 Case{"DIR", err::pathFileAccessError, "DIR.DAT"},
                 Case{"FULL", err::diskFull, "FULL.WFL"},
                 Case{"none/LIST", err::fileNotFound, "none/LIST.DAT"}}) {
    ConverterSession s;
    ::mkdir("DIR.DAT", 0777);
    writeWholeFile("FULL.DAT", oldList(3));
    // The disk fills up with the first write.
    FaultPlan full{.at = 1, .fault = FileFault::diskFull};
    try {
      ScopedFaultPlan planted(full);
      s.convert(c.typed);
      ADD_FAILURE() << c.typed << ": no failure";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.number(), c.number) << c.typed << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fileExists(".DAT"));
    EXPECT_FALSE(fileExists(".WFL"));
    EXPECT_FALSE(fileExists("DIR.WFL"));
    EXPECT_FALSE(fileExists("FULL.WFL"));
    // This is the working name beside the target; a conversion that fails while writing must
    // remove it too.
    EXPECT_FALSE(fileExists("FULL.WFL.$$$"));
  }
}

// A full disk part-way: the count row says how many records had reached the disk, not the
// last one gathered for a write, and the card file there before stays as it was.
TEST(ConverterFailures, TheCountSaysWhatWasWrittenBeforeTheError) {
  ConverterSession s;
  writeWholeFile("BIG.DAT", oldList(20000));
  writeWholeFile("BIG.WFL", "the old card file");
  // The records go out in writes of a megabyte; the second fails.
  FaultPlan full{.at = 2, .fault = FileFault::diskFull};
  {
    ScopedFaultPlan planted(full);
    EXPECT_THROW(s.convert("BIG"), PlatformError);
  }
  const std::string written = std::to_string(1024 * 1024 / 208);
  EXPECT_EQ(s.row(3), "RECORDS WRITTEN BEFORE THE ERROR: " + written + " - BIG.WFL UNCHANGED" +
                          spaces(80 - 54 - written.size()));
  EXPECT_EQ(readWholeFile("BIG.WFL"), "the old card file");
  EXPECT_EQ(listDirectory(), (std::vector<std::string>{"BIG.DAT", "BIG.WFL"}));
}

// One writer per card file: one that another program has open is left to it.
TEST(ConverterFailures, ACardFileInUseIsNotReplaced) {
  ConverterSession s;
  writeWholeFile("LIST.DAT", oldList(3));
  writeWholeFile("LIST.WFL", "in use");
  writeWholeFile("LIST.WFL.$$$", "left by a conversion killed part-way");
  CardFileLock other;
  ASSERT_TRUE(other.tryLock("LIST.WFL"));
  try {
    s.convert("LIST");
    ADD_FAILURE() << "no failure";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), err::fileAlreadyOpen);
  }
  EXPECT_EQ(s.row(3, 1, 16), "CARD FILE IN USE");
  EXPECT_EQ(readWholeFile("LIST.WFL"), "in use");
  // What the killed conversion left went when the program started.
  EXPECT_FALSE(fileExists("LIST.WFL.$$$"));
  other.release();
  EXPECT_EQ(s.convert("LIST"), 3);
  EXPECT_EQ(fileLength("LIST.WFL"), 3 * 208);
}

}  // namespace
}  // namespace wren
