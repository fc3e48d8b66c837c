// Imports and exports stopped at every file operation in turn, by a crash, an I/O error or a
// full disk: a fresh start finds the old file or the new one whole, and no note file is lost
// or left without a card.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "contacts/command_line.h"
#include "cardfile/card_file.h"
#include "platform/files/file_faults.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"
#include "support/card_fixtures.h"
#include "support/session.h"

namespace wren::contacts {
namespace {

namespace fs = std::filesystem;

const Clock noteClock = Clock::simulated(Date{2026, 2, 10}, 10 * 3600);

// Runs wflcards with its output thrown away; a simulated crash stops it as a kill would.
int wflcards(std::vector<std::string> args) {
  args.insert(args.begin(), "wflcards");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Console console;
  console.out = std::tmpfile();
  console.err = std::tmpfile();
  int status = -1;
  try {
    status = runCommand(static_cast<int>(argv.size()), argv.data(), console, noteClock);
  } catch (const SimulatedCrash&) {
  }
  std::fclose(console.out);
  std::fclose(console.err);
  return status;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Each card's name with the text of the note file it names, "" for none; and whether every
// note file of the directory is named by a card.
struct Cards {
  std::map<std::string, std::string> notes;
  bool orphans = false;
};

Cards cardsOf(const std::string& file) {
  Cards out;
  CardFile f;
  f.open(file);
  std::vector<std::string> named;
  for (int i = 1; i <= f.countCards(); ++i) {
    const CardRecord c = f.readCard(i);
    const std::string note = trimmed(c.get(CardField::noteFile));
    out.notes[trimmed(c.get(CardField::name))] = note.empty() ? "" : readWholeFile(note);
    named.push_back(note);
  }
  f.close();
  for (const std::string& name : listDirectory())
    if (isNoteFileName(name) && std::find(named.begin(), named.end(), name) == named.end())
      out.orphans = true;
  return out;
}

struct Fixture {
  Fixture() {
    test::writeCardFile("LIST.WFL", {test::card("Anna")});
    CardFile f;
    f.open("LIST.WFL");
    CardRecord anna = f.readCard(1);
    anna.set(CardField::noteFile, "09-00-00.41");
    f.writeCard(1, anna);
    f.close();
    // Every card has its UID, so that an export only reads.
    writeWholeFile("09-00-00.41", "Anna's own note" + std::string(60, ' ') + "UID: anna");
    std::string source;
    for (int i = 0; i < 3; ++i)
      source += "BEGIN:VCARD\nUID:card-" + std::to_string(i) + "\nN:Card;" + std::to_string(i) +
                "\nEMAIL:c" + std::to_string(i) +
                "@example.org\nNOTE:" + std::string(60, 'n') + "\nEND:VCARD\n";
    writeWholeFile("in.vcf", source);
    writeWholeFile("none.vcf", "");
  }
};

const FileFault faults[] = {FileFault::crash, FileFault::ioError, FileFault::diskFull};

TEST(WflcardsFaults, AnImportStoppedAnywhereLeavesTheOldCardsOrTheNewWithTheirNotes) {
  // What the import gives when nothing goes wrong.
  Cards whole;
  {
    test::TempDir dir;
    Fixture fixture;
    ASSERT_EQ(wflcards({"import", "in.vcf", "LIST.WFL"}), 0);
    whole = cardsOf("LIST.WFL");
    ASSERT_EQ(whole.notes.size(), 4u);
  }
  for (const FileFault fault : faults) {
    for (std::int64_t at = 1;; ++at) {
      SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + " at " + std::to_string(at));
      test::TempDir dir;
      Fixture fixture;
      const Cards before = cardsOf("LIST.WFL");
      FaultPlan plan{at, fault};
      {
        ScopedFaultPlan planted(plan);
        wflcards({"import", "in.vcf", "LIST.WFL"});
      }
      // The next import into the card file, of nothing, is the fresh start.
      ASSERT_NE(wflcards({"import", "none.vcf", "LIST.WFL"}), 2);
      const Cards after = cardsOf("LIST.WFL");
      EXPECT_TRUE(after.notes == before.notes || after.notes == whole.notes);
      EXPECT_FALSE(after.orphans);
      EXPECT_FALSE(fs::exists(".LIST.WFL.notes"));
      if (plan.seen < at) break;  // the fault was never met: the sweep is through
      ASSERT_LT(at, 200);
    }
  }
}

TEST(WflcardsFaults, AnExportStoppedAnywhereLeavesTheOldOutputOrTheNew) {
  std::string whole;
  {
    test::TempDir dir;
    Fixture fixture;
    ASSERT_EQ(wflcards({"import", "in.vcf", "LIST.WFL"}), 0);
    ASSERT_EQ(wflcards({"export", "LIST.WFL", "out.vcf"}), 0);
    whole = readWholeFile("out.vcf");
  }
  for (const FileFault fault : faults) {
    for (std::int64_t at = 1;; ++at) {
      SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + " at " + std::to_string(at));
      test::TempDir dir;
      Fixture fixture;
      ASSERT_EQ(wflcards({"import", "in.vcf", "LIST.WFL"}), 0);
      writeWholeFile("out.vcf", "an older export");
      const std::string cards = readWholeFile("LIST.WFL");
      FaultPlan plan{at, fault};
      int status = 0;
      {
        ScopedFaultPlan planted(plan);
        status = wflcards({"export", "LIST.WFL", "out.vcf"});
      }
      const std::string out = readWholeFile("out.vcf");
      EXPECT_TRUE(out == "an older export" || out == whole);
      // A failure says so; the card file is only read.
      if (fault != FileFault::crash && out != whole) {
        EXPECT_EQ(status, 2);
      }
      EXPECT_EQ(readWholeFile("LIST.WFL"), cards);
      if (plan.seen < at) break;
      ASSERT_LT(at, 100);
    }
  }
}

// An export that gives cards their UIDs writes: the note files of cards that have one, and new
// note files named by a new card file for those that have none. Stopped anywhere, the next
// export finds every card with its fields as they were and a UID in its note, the notes
// that were there with their text, and no note file without a card.
TEST(WflcardsFaults, AnExportGivingUidsStoppedAnywhereLeavesEveryNoteWholeAndNamed) {
  const auto fixture = [] {
    // Anna with a note of her own and no UID; Bert with none at all.
    test::writeCardFile("LIST.WFL", {test::card("Anna", "1"), test::card("Bert", "2")});
    CardFile f;
    f.open("LIST.WFL");
    CardRecord anna = f.readCard(1);
    anna.set(CardField::noteFile, "09-00-00.41");
    f.writeCard(1, anna);
    f.close();
    writeWholeFile("09-00-00.41", "Anna's own note");
  };
  const auto fields = [](const std::string& file) {
    std::vector<std::string> out;
    CardFile f;
    f.open(file);
    for (int i = 1; i <= f.countCards(); ++i) out.push_back(f.readCard(i).whole().substr(0, 196));
    f.close();
    return out;
  };
  for (const FileFault fault : faults) {
    for (std::int64_t at = 1;; ++at) {
      SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + " at " + std::to_string(at));
      test::TempDir dir;
      fixture();
      const std::vector<std::string> before = fields("LIST.WFL");
      FaultPlan plan{at, fault};
      {
        ScopedFaultPlan planted(plan);
        wflcards({"export", "LIST.WFL", "out.vcf"});
      }
      // The next export is the fresh start.
      ASSERT_EQ(wflcards({"export", "LIST.WFL", "out.vcf"}), 0);
      EXPECT_EQ(fields("LIST.WFL"), before);
      const Cards after = cardsOf("LIST.WFL");
      EXPECT_FALSE(after.orphans);
      ASSERT_EQ(after.notes.size(), 2u);
      EXPECT_EQ(after.notes.at("Anna").substr(0, 15), "Anna's own note");
      for (const auto& [name, note] : after.notes)
        EXPECT_NE(note.find("UID: "), std::string::npos) << name;
      EXPECT_FALSE(fs::exists(".LIST.WFL.notes"));
      if (plan.seen < at) break;
      ASSERT_LT(at, 100);
    }
  }
}

// A card that has its UID goes out while the rest are read; when the UID made for a later
// card cannot be kept and the cards are read again, the first still goes out once.
TEST(WflcardsFaults, AnExportThatCannotKeepANewUidGivesEachCardOnce) {
  for (const FileFault fault : {FileFault::ioError, FileFault::diskFull}) {
    for (std::int64_t at = 1;; ++at) {
      SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + " at " + std::to_string(at));
      test::TempDir dir;
      const Fixture fixture;  // Anna, with her UID
      {
        CardFile f;
        f.open("LIST.WFL");
        f.writeCard(2, test::card("Bert", "2"));  // none, and no note file
        f.close();
      }
      FaultPlan plan{at, fault};
      int status = 0;
      {
        ScopedFaultPlan planted(plan);
        status = wflcards({"export", "LIST.WFL", "out.vcf"});
      }
      if (status == 0) {
        const std::string out = readWholeFile("out.vcf");
        const std::size_t anna = out.find("\r\nUID:anna\r\n");
        ASSERT_NE(anna, std::string::npos) << out;
        EXPECT_EQ(out.find("UID:anna", anna + 6), std::string::npos) << out;
        EXPECT_GT(out.find("FN:Bert"), anna) << out;
        EXPECT_EQ(out.find("BEGIN:VCARD", out.find("BEGIN:VCARD", 1) + 1), std::string::npos)
            << out;
      }
      if (plan.seen < at) break;
      ASSERT_LT(at, 100);
    }
  }
}

}  // namespace
}  // namespace wren::contacts
