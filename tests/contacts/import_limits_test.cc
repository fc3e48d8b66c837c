// The import's limits: a card file open in another program is refused, changing nothing, and
// a card file takes no more than its capacity, what did not fit named in the summary.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "contacts/command_line.h"
#include "cardfile/card_record.h"
#include "platform/files/card_lock.h"
#include "platform/files/files.h"
#include "support/card_fixtures.h"
#include "support/session.h"

namespace wren::contacts {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = 0;
  std::string out, err;
};

std::string contentsOf(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  return text;
}

Outcome wflcards(std::vector<std::string> args) {
  args.insert(args.begin(), "wflcards");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Console console;
  console.out = std::tmpfile();
  console.err = std::tmpfile();
  Outcome o;
  o.status = runCommand(static_cast<int>(argv.size()), argv.data(), console,
                        Clock::simulated(Date{2026, 2, 10}, 9 * 3600));
  o.out = contentsOf(console.out);
  o.err = contentsOf(console.err);
  std::fclose(console.out);
  std::fclose(console.err);
  return o;
}

// A CSV of contacts "Person 00001" ... with an e-mail each, so that each needs a note file
// when withNotes.
void writeContacts(const std::string& name, int count, bool withNotes) {
  std::string text = withNotes ? "Name,Phone,E-mail\r\n" : "Name,Phone\r\n";
  char row[96];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(row, sizeof row, withNotes ? "Person %05d,%d,p%d@example.org\r\n" : "Person %05d,%d\r\n",
                  i, i, i);
    text += row;
  }
  writeWholeFile(name, text);
}

long cardsIn(const std::string& file) { return fileLength(file) / cardRecordLength; }

TEST(ImportLimits, ACardFileOpenInAnotherProgramIsRefusedAndNothingChanges) {
  test::TempDir dir;
  test::writeCardFile("LIST.WFL", {test::card("Anna", "1")});
  const std::string before = readWholeFile("LIST.WFL");
  writeContacts("in.csv", 3, true);
  CardFileLock other;
  ASSERT_TRUE(other.tryLock("LIST.WFL"));
  if (!other.held()) GTEST_SKIP() << "this file system keeps no locks";
  const Outcome run = wflcards({"import", "in.csv", "LIST.WFL"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("LIST.WFL is open in another program"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nothing was changed"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(readWholeFile("LIST.WFL"), before);
  for (const auto& entry : fs::directory_iterator("."))
    EXPECT_TRUE(entry.path().filename() == "LIST.WFL" || entry.path().filename() == "in.csv")
        << entry.path();
  other.release();
  EXPECT_EQ(wflcards({"import", "in.csv", "LIST.WFL"}).status, 0);
  EXPECT_EQ(cardsIn("LIST.WFL"), 4);
}

TEST(ImportLimits, WithWaitTheImportWaitsForTheOtherProgramToLetGo) {
  test::TempDir dir;
  test::writeCardFile("LIST.WFL", {test::card("Anna", "1")});
  writeContacts("in.csv", 3, true);
  CardFileLock other;
  ASSERT_TRUE(other.tryLock("LIST.WFL"));
  if (!other.held()) GTEST_SKIP() << "this file system keeps no locks";
  Outcome run;
  std::thread importing([&] { run = wflcards({"import", "--wait", "in.csv", "LIST.WFL"}); });
  // The import cannot have changed anything while the lock is held; it goes on once it is let go.
  EXPECT_EQ(cardsIn("LIST.WFL"), 1);
  other.release();
  importing.join();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(cardsIn("LIST.WFL"), 4);
}

TEST(ImportLimits, PhotosKeysAndSoundsAreCountedAsNotKept) {
  test::TempDir dir;
  writeWholeFile("in.vcf",
                 "BEGIN:VCARD\nVERSION:3.0\nFN:Anna\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\n"
                 "KEY;ENCODING=b:MIIB\nEND:VCARD\n"
                 "BEGIN:VCARD\nVERSION:4.0\nFN:Bert\nTEL:1\nEND:VCARD\n"
                 "BEGIN:VCARD\nVERSION:4.0\nFN:Cara\nSOUND:data:audio/basic;base64,AAAA\n"
                 "X-IMAGE;ENCODING=b:AAAA\nEND:VCARD\n");
  const Outcome run = wflcards({"import", "in.vcf", "LIST.WFL"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("added 3,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("not kept: in.vcf lines 1, 12,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("not understood: none"), std::string::npos) << run.out;
}

TEST(ImportLimits, AnImportFillsTheCardFileAndNamesWhatFoundNoRoom) {
  test::TempDir dir;
  // One more than a card file holds, into a file that is not there.
  writeContacts("many.csv", cardFileCapacity + 1, false);
  const Outcome run = wflcards({"import", "many.csv", "NEW.WFL"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("read 32768, added 32767,"), std::string::npos) << run.out;
  // The header is line 1: the last contact is on line 32769.
  EXPECT_NE(run.out.find("not added: card file full: many.csv line 32769\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(cardsIn("NEW.WFL"), cardFileCapacity);

  // A file two short of full takes two of five.
  std::vector<CardRecord> cards;
  for (int i = 0; i < cardFileCapacity - 2; ++i) cards.push_back(test::card("Card " + std::to_string(i)));
  test::writeCardFile("NEAR.WFL", cards);
  writeContacts("five.csv", 5, true);
  const Outcome near = wflcards({"import", "five.csv", "NEAR.WFL"});
  EXPECT_EQ(near.status, 1);
  EXPECT_NE(near.out.find("added 2,"), std::string::npos) << near.out;
  EXPECT_NE(near.out.find("not added: card file full: five.csv lines 4, 5, 6\n"), std::string::npos)
      << near.out;
  EXPECT_EQ(cardsIn("NEAR.WFL"), cardFileCapacity);
  // Only the two cards added have note files.
  int notes = 0;
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.path().filename().string().find('-') == 2) ++notes;
  EXPECT_EQ(notes, 2);
  // A full file takes nothing more, and says so.
  const Outcome full = wflcards({"import", "five.csv", "NEAR.WFL"});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.out.find("added 0,"), std::string::npos) << full.out;
}

}  // namespace
}  // namespace wren::contacts
