#include "contacts/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "contacts/card_identity.h"
#include "contacts/export.h"
#include "cardfile/card_file.h"
#include "core/card_order.h"
#include "platform/files/file_faults.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"
#include "support/card_fixtures.h"
#include "support/session.h"

namespace wren::contacts {
namespace {

namespace fs = std::filesystem;
using wren::test::TempDir;
using wren::test::writeCardFile;

// In the tests below, status 0 is a clean run; 1 is an import that skipped, cut or did not
// understand something, or a query without a match; 2 is a refusal or failure, such as an unknown
// option or a missing source.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Takes over the stream and closes it, so call this once per stream, after the command has
// finished writing. The rewind is needed both to start at the first byte and to turn from writing
// to reading.
std::string contentsOf(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  // Appending by count keeps zero bytes and leaves out what an earlier, longer block left in the
  // buffer.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// 10:00:00 on 10 February: note files are named from 10-00-00.41 on.
const Clock noteClock = Clock::simulated(Date{2026, 2, 10}, 10 * 3600);

// The caller leaves out the program name, which goes in here as argv[0]. The insertion must come
// before the c_str() calls, because it moves the strings those pointers lead to. args is a copy,
// so a caller's own list stays as it was.
Outcome wflcards(std::vector<std::string> args) {
  args.insert(args.begin(), "wflcards");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Console console;
  console.out = std::tmpfile();
  console.err = std::tmpfile();
  const int status = runCommand(static_cast<int>(argv.size()), argv.data(), console, noteClock);
  return Outcome{status, contentsOf(console.out), contentsOf(console.err)};
}

// Cards are numbered from 1, so the loop runs up to and including the count; an empty file gives
// an empty vector. The order is the file's own, which the tests rely on when they pick a card by
// its index.
std::vector<CardRecord> cardsOf(const std::string& path) {
  CardFile file;
  file.open(path);
  std::vector<CardRecord> cards;
  for (int i = 1; i <= file.countCards(); ++i) cards.push_back(file.readCard(i));
  return cards;
}

// Fields are given in form order: name, address, city, state, zip, phone1, phone2, note. A shorter
// list leaves the later ones as a new CardRecord has them; a list longer than formFields would
// index past its end.
CardRecord card(std::vector<std::string> fields, const std::string& noteFile = "") {
  CardRecord r;
  for (std::size_t i = 0; i < fields.size(); ++i) r.set(formFields[i], fields[i]);
  r.set(CardField::noteFile, noteFile);
  return r;
}

// Card fields come back padded with blanks to their width. Only the trailing ones go, so a name
// such as " Leading blank" keeps its first character, and a field of nothing but blanks becomes
// empty.
std::string trimmed(const CardRecord& c, CardField f) {
  std::string s = c.get(f);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A card file with what an export must carry back: names equal but for letter case, whose
// order only the card file's own sort decides; code page 437 bytes, glyphs of control codes
// included; the characters vCard and CSV escape; a second number without a first; notes in
// files, one with a blank note line and rows with trailing blanks.
struct Awkward {
  std::vector<CardRecord> cards;
  std::vector<std::string> notes;  // by card, empty when the card has none

  // Writes two note files and the card file by relative name, so a TempDir must already exist when
  // an Awkward is made.
  Awkward() {
    // Rows are 75 characters wide: "First row" is 9 characters and 66 blanks fill it up, then 75
    // blanks make the empty second row. The last row is left unpadded.
    const std::string rows = std::string("First row") + std::string(66, ' ') +
                             std::string(75, ' ') + "third row, after a blank one";
    cards = {
        card({"smith", "1 Low Road", "Leeds", "", "LS1", "0113 1"}),
        card({"Smith", "2 Low Road", "Leeds", "", "LS2", "0113 2", "", "second Smith"}),
        card({"SMITH", "3 Low Road", "Leeds", "", "LS3", "0113 3"}),
        card({"M\x81ller, J\x94rg", "Hauptstra\xE1" "e 1", "K\x94ln", "NRW", "50667",
              "+49 221 1", "+49 221 2", "caf\x82 \x01 \xFF"}),
        card({" Leading blank", "a\\b, c; d", "\"Quoted\"", "", "", "", "only second"}),
        card({"Noted", "", "", "", "", "5", "", "short line of its own"}, "09-00-00.41"),
        card({"Noted blank line", "", "", "", "", "6"}, "09-00-01.41"),
        card({"Zeta"}),
        card({"~"}),  // a deletion that never finished: not exported
    };
    // Runs parallel to cards: the sixth and seventh entries belong to the two cards that name a
    // note file.
    notes = {"", "", "", "", "", rows, "Just a few words", "", ""};
    writeWholeFile("09-00-00.41", rows);
    writeWholeFile("09-00-01.41", "Just a few words");
    // In the order the card file keeps, as the program leaves it.
    std::vector<std::string_view> views;
    // The views point into the records held by cards, so cards must not change until the sort
    // order has been worked out. That is why the sorted records are collected in a second vector
    // and assigned afterwards.
    for (const CardRecord& c : cards) views.emplace_back(c.data(), cardRecordLength);
    std::vector<CardRecord> sorted;
    std::vector<std::string> sortedNotes;
    // The sort gives positions in the unsorted vector. Applying each one to cards and notes alike
    // keeps a note at the same index as its card.
    for (const std::uint32_t i : heapSortOrder(views)) {
      sorted.push_back(cards[i]);
      sortedNotes.push_back(notes[i]);
    }
    cards = sorted;
    notes = sortedNotes;
    writeCardFile("AWKWARD.WFL", cards);
  }
};

TEST(WflcardsRoundTrip, ExportThenImportGivesTheSameCardsAndNotes) {
  TempDir dir;
  const Awkward awkward;
  std::vector<std::string> uids;
  for (const std::vector<std::string>& exportArgs :
       {std::vector<std::string>{"out.vcf"}, {"--vcard3", "out.vcf"}, {"out.csv"}}) {
    SCOPED_TRACE(exportArgs.back() + (exportArgs.size() > 1 ? " 3.0" : ""));
    std::vector<std::string> args = {"export", "AWKWARD.WFL"};
    args.insert(args.end(), exportArgs.begin(), exportArgs.end());
    ASSERT_EQ(wflcards(args).status, 0);
    // The first export gave every card a UID in its note file, a new one where it had none;
    // the fields stay as they were, and later exports give the same UIDs.
    const std::vector<CardRecord> exported = cardsOf("AWKWARD.WFL");
    ASSERT_EQ(exported.size(), awkward.cards.size());
    std::vector<std::string> notes, nowUids;
    for (std::size_t i = 0; i < exported.size(); ++i) {
      for (const CardField f : formFields) EXPECT_EQ(exported[i].get(f), awkward.cards[i].get(f));
      if (trimmed(exported[i], CardField::name) == "~") {
        notes.emplace_back();
        nowUids.emplace_back();
        continue;
      }
      ASSERT_TRUE(exported[i].hasNote());
      notes.push_back(readWholeFile(trimmed(exported[i], CardField::noteFile)));
      EXPECT_EQ(notes.back().substr(0, awkward.notes[i].size()), awkward.notes[i]);
      nowUids.push_back(contacts::uidOfNote(notes.back()));
      EXPECT_EQ(nowUids.back().size(), 36u);
    }
    if (uids.empty()) uids = nowUids;
    EXPECT_EQ(nowUids, uids);

    fs::remove_all("back");
    fs::create_directory("back");
    const Outcome imported = wflcards({"import", exportArgs.back(), "back/BACK.WFL"});
    EXPECT_EQ(imported.status, 0) << imported.out << imported.err;

    const std::vector<CardRecord> back = cardsOf("back/BACK.WFL");
    ASSERT_EQ(back.size(), awkward.cards.size() - 1);  // the marked card stays behind
    std::size_t b = 0;
    for (std::size_t i = 0; i < exported.size(); ++i) {
      const CardRecord& original = exported[i];
      if (trimmed(original, CardField::name) == "~") continue;
      const CardRecord& copy = back[b++];
      for (const CardField f : formFields)
        EXPECT_EQ(copy.get(f), original.get(f)) << trimmed(original, CardField::name);
      // The note file comes back under a name of its own making, in the card file's
      // directory, with the same text, its UID included.
      ASSERT_TRUE(copy.hasNote()) << trimmed(original, CardField::name);
      EXPECT_EQ(readWholeFile("back/" + trimmed(copy, CardField::noteFile)), notes[i]);
    }
  }
}

// Enough cards that their notes are read by several threads: every card must still go out
// in its place with its own note, whatever note files are missing or are no notes at all.
TEST(WflcardsExport, ManyCardsGoOutInOrderEachWithItsOwnNote) {
  TempDir dir;
  enum class Kind { withUid, withoutUid, missing, directory, tooLong, noneNamed, deleted };
  const auto kindOf = [](int i) {
    switch (i % 50) {
      case 7: return Kind::missing;      // named by the card, no file there
      case 21: return Kind::directory;   // a directory of the note's name
      case 33: return Kind::tooLong;     // longer than the notepad opens
      case 40: return Kind::noneNamed;
      case 45: return Kind::deleted;
      default: return i % 3 == 0 ? Kind::withUid : Kind::withoutUid;
    }
  };
  const auto uidOf = [](int i) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", i);
    return std::string(text);
  };
  constexpr int count = 700;
  const std::string tooLong(40000, 'x');
  // Written plainly: made durable one by one, 700 files would take most of the test's time.
  const auto put = [](const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  std::vector<CardRecord> cards;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Person, %04d", i);
    const Kind kind = kindOf(i);
    const std::string noteName = noteFileName(9 * 3600 + i, 41);
    cards.push_back(card({kind == Kind::deleted ? "~" : name},
                         kind == Kind::noneNamed ? "" : noteName));
    std::string note = "E-mail: p" + std::to_string(i) + "@example.org";
    if (kind == Kind::withUid) {
      ASSERT_TRUE(addUidLine(note, uidOf(i)));
    }
    if (kind == Kind::directory) fs::create_directory(noteName);
    if (kind == Kind::tooLong) put(noteName, tooLong);
    if (kind == Kind::withUid || kind == Kind::withoutUid || kind == Kind::deleted)
      put(noteName, note);
  }
  writeCardFile("MANY.WFL", cards);

  ASSERT_EQ(wflcards({"export", "MANY.WFL", "out.vcf"}).status, 0);
  const std::string text = readWholeFile("out.vcf");
  const std::vector<CardRecord> after = cardsOf("MANY.WFL");
  ASSERT_EQ(after.size(), cards.size());
  std::vector<std::string> uids;
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const Kind kind = kindOf(i);
    if (kind == Kind::deleted) continue;
    const std::size_t end = text.find("END:VCARD\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string vcard = text.substr(at, end + 11 - at);
    at = end + 11;
    char fn[32];
    std::snprintf(fn, sizeof fn, "\r\nFN:%04d Person\r\n", i);
    EXPECT_NE(vcard.find(fn), std::string::npos) << vcard;
    const bool noted = kind == Kind::withUid || kind == Kind::withoutUid;
    const std::string email = "\r\nEMAIL:p" + std::to_string(i) + "@example.org\r\n";
    EXPECT_EQ(vcard.find(email) != std::string::npos, noted) << vcard;
    // A UID of its own is kept; a new one is written into the note file, made where there
    // was none; a file that is no note is left as it was, and the card goes out without it.
    const std::size_t uidAt = vcard.find("\r\nUID:") + 6;
    uids.push_back(vcard.substr(uidAt, vcard.find('\r', uidAt) - uidAt));
    const std::string noteName = trimmed(after[static_cast<std::size_t>(i)], CardField::noteFile);
    if (kind == Kind::withUid) {
      EXPECT_EQ(uids.back(), uidOf(i));
    } else if (kind == Kind::directory) {
      EXPECT_TRUE(fs::is_directory(noteName));
    } else if (kind == Kind::tooLong) {
      EXPECT_EQ(readWholeFile(noteName), tooLong);
    } else {
      EXPECT_EQ(uids.back(), uidOfNote(readWholeFile(noteName)));
    }
  }
  EXPECT_EQ(at, text.size());

  // Every later export reads the same notes and gives the same bytes, into one file or a
  // file a card.
  ASSERT_EQ(wflcards({"export", "MANY.WFL", "again.vcf"}).status, 0);
  EXPECT_EQ(readWholeFile("again.vcf"), text);
  fs::create_directory("vdir");
  ASSERT_EQ(wflcards({"export", "--vdir", "vdir", "MANY.WFL"}).status, 0);
  std::string joined;
  for (const std::string& uid : uids) joined += readWholeFile("vdir/" + vdirFileName(uid));
  EXPECT_EQ(joined, text);
}

TEST(WflcardsImport, DuplicatesAreSkippedAndTheStatusSaysSo) {
  TempDir dir;
  writeCardFile("LIST.WFL", {card({"Anna", "", "", "", "", "1"})});
  writeWholeFile("in.vcf",
                 "BEGIN:VCARD\nFN:ANNA\nTEL:1\nEND:VCARD\n"    // the file's Anna, in capitals
                 "BEGIN:VCARD\nFN:Anna\nTEL:2\nEND:VCARD\n"    // another number: another card
                 "BEGIN:VCARD\nFN:Bert\nTEL:3\nEND:VCARD\n"
                 "BEGIN:VCARD\nFN:Bert\nTEL:3\nNOTE:" + std::string(60, 'n') +
                     "\nEND:VCARD\n");                          // twice in one import
  const Outcome run = wflcards({"import", "in.vcf", "LIST.WFL"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "read 4, added 2, skipped as duplicates 2, fields cut to width 0, characters "
            "transliterated 0, not understood: none, cut: none, not kept: none, not added: none\n");
  std::vector<std::string> names;
  for (const CardRecord& c : cardsOf("LIST.WFL"))
    names.push_back(trimmed(c, CardField::name) + "/" + trimmed(c, CardField::phone1));
  EXPECT_EQ(names, (std::vector<std::string>{"Anna/1", "Anna/2", "Bert/3"}));
  // The skipped card's note was never written.
  EXPECT_FALSE(fileExists("10-00-00.41"));

  writeWholeFile("new.csv", "Name,Mobile,City\nCleo,4,\"Ume\xC3\xA5\"\n");
  const Outcome clean = wflcards({"import", "new.csv", "LIST.WFL"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out.substr(0, 20), "read 1, added 1, ski");
}

TEST(WflcardsImport, TheSummaryNamesTheLinesNotUnderstood) {
  TempDir dir;
  writeWholeFile("a.vcf", "BEGIN:VCARD\nFN:Anna\nbroken\nEND:VCARD\nstray\n");
  writeWholeFile("b.csv", "Name,Phone\n\"Bert\n");
  writeWholeFile("c.txt", "BEGIN:VCARD\nFN:" + std::string(40, 'c') + "\nEND:VCARD\n");
  const Outcome run = wflcards({"import", "a.vcf", "b.csv", "c.txt", "NEW.WFL"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "read 2, added 2, skipped as duplicates 0, fields cut to width 1, characters "
            "transliterated 0, not understood: a.vcf lines 3, 5; b.csv line 2, cut: none, "
            "not kept: none, not added: none\n");
}

// Most cases put good.vcf first, so a readable source with a note long enough for a file comes
// before the failure. The import must be all or nothing: a card or note kept from good.vcf would
// show in the comparisons below.
TEST(WflcardsImport, AFailureChangesNothing) {
  TempDir dir;
  writeCardFile("LIST.WFL", {card({"Anna"})});
  const std::string before = readWholeFile("LIST.WFL");
  writeWholeFile("good.vcf",
                 "BEGIN:VCARD\nFN:Bert\nNOTE:" + std::string(100, 'b') + "\nEND:VCARD\n");
  writeWholeFile("people.csv", "Name\nCleo\n");
  fs::create_directory("folder.vcf");
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"a source that is missing", {"import", "good.vcf", "missing.vcf", "LIST.WFL"}},
      {"a source that is a directory", {"import", "good.vcf", "folder.vcf", "LIST.WFL"}},
      {"a mapped column the source lacks",
       {"import", "good.vcf", "--map", "phone1=Pager", "people.csv", "LIST.WFL"}},
      {"a target that is not a card file", {"import", "good.vcf", "people.csv"}},
      {"a card file given as a source", {"import", "LIST.WFL", "OTHER.WFL"}},
      {"a target in a directory that does not exist", {"import", "good.vcf", "no/LIST.WFL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = wflcards(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(readWholeFile("LIST.WFL"), before);
    // In one case people.csv stands in the target's place, so it must survive as well.
    EXPECT_EQ(readWholeFile("people.csv"), "Name\nCleo\n");
    // Neither the note written for good.vcf nor a temporary file stays behind.
    std::vector<std::string> left = listDirectory();
    // Comparing the whole list also shows that OTHER.WFL was not made. The directory folder.vcf
    // does not appear, as the listing is expected to hold files only.
    EXPECT_EQ(left, (std::vector<std::string>{"LIST.WFL", "good.vcf", "people.csv"}));
  }
}

TEST(WflcardsImport, NoteFilesAreMadeBesideTheCardFileAndNeverWrittenOver) {
  TempDir dir;
  fs::create_directory("sub");
  // A note file of the same second already there, and a source that tries to name one.
  writeWholeFile("sub/10-00-00.41", "an older note");
  // Fifty characters are too long for the card's own note field, so each of the two notes needs a
  // file. The path in the extra property must have no say in that file's name.
  writeWholeFile("in.vcf", "BEGIN:VCARD\nFN:Anna\nX-WRENFOLD-NOTE-LINE:../../etc/passwd\n"
                           "NOTE:" + std::string(50, 'a') + "\nEND:VCARD\n"
                           "BEGIN:VCARD\nFN:Bert\nNOTE:" + std::string(50, 'b') +
                           "\nEND:VCARD\n");
  ASSERT_EQ(wflcards({"import", "in.vcf", "sub/LIST.WFL"}).status, 0);
  const auto cards = cardsOf("sub/LIST.WFL");
  ASSERT_EQ(cards.size(), 2u);
  // The clock starts at 10-00-00, which is taken in sub, so Anna gets the next second and Bert the
  // one after.
  EXPECT_EQ(trimmed(cards[0], CardField::noteFile), "10-00-01.41");
  EXPECT_EQ(trimmed(cards[1], CardField::noteFile), "10-00-02.41");
  EXPECT_EQ(readWholeFile("sub/10-00-00.41"), "an older note");
  EXPECT_EQ(readWholeFile("sub/10-00-01.41"), std::string(50, 'a'));
  EXPECT_EQ(readWholeFile("sub/10-00-02.41"), std::string(50, 'b'));
  // The target's directory counts, not the working directory.
  EXPECT_FALSE(fileExists("10-00-01.41"));
}

TEST(WflcardsImport, WhatFindsNoRoomInTheNoteFileIsCountedAsCut) {
  TempDir dir;
  std::string emails;
  for (int i = 0; i < 14; ++i) emails += "EMAIL:e" + std::to_string(i) + "@example.org\n";
  writeWholeFile("in.vcf", "BEGIN:VCARD\nFN:Fits\nEMAIL:a@example.org\nEND:VCARD\n"
                           "BEGIN:VCARD\nFN:Overflows\n" + emails + "END:VCARD\n");
  const Outcome run = wflcards({"import", "in.vcf", "LIST.WFL"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("not understood: none, cut: in.vcf line 5, not kept: none"), std::string::npos)
      << run.out;
  // As many whole lines as the twelve rows hold.
  const auto cards = cardsOf("LIST.WFL");
  ASSERT_EQ(cards.size(), 2u);
  const std::string note = readWholeFile(trimmed(cards[1], CardField::noteFile));
  EXPECT_EQ(note.size(), 11 * 75 + std::string("E-mail: e11@example.org").size());
}

TEST(WflcardsImport, NoteNamesGoOnPastMidnightAndNeverToANameThatIsThere) {
  TempDir dir;
  // The last seconds of 10 February are taken, and the first of the day by a directory.
  for (int s = 24 * 3600 - 10; s < 24 * 3600; ++s) writeWholeFile(noteFileName(s, 41), "x");
  // A directory blocks a name just as a file does, so the search has to go one second further.
  fs::create_directory("00-00-00.41");
  writeWholeFile("in.vcf", "BEGIN:VCARD\nFN:Anna\nNOTE:" + std::string(50, 'a') +
                           "\nEND:VCARD\nBEGIN:VCARD\nFN:Bert\nNOTE:" + std::string(50, 'b') +
                           "\nEND:VCARD\n");
  // Calls runCommand directly because wflcards() has its clock fixed at ten in the morning.
  const char* argv[] = {"wflcards", "import", "in.vcf", "LIST.WFL"};
  Console console;
  console.out = std::tmpfile();
  console.err = std::tmpfile();
  const Clock late = Clock::simulated(Date{2026, 2, 10}, 24 * 3600 - 10);
  EXPECT_EQ(runCommand(4, argv, console, late), 0) << contentsOf(console.err);
  std::fclose(console.out);
  const auto cards = cardsOf("LIST.WFL");
  ASSERT_EQ(cards.size(), 2u);
  // From 23-59-50 on ten names are taken, then 00-00-00 is the directory, so 00-00-01 is the first
  // one free. The extension stays .41 although the time has wrapped round.
  EXPECT_EQ(trimmed(cards[0], CardField::noteFile), "00-00-01.41");
  EXPECT_EQ(trimmed(cards[1], CardField::noteFile), "00-00-02.41");
  EXPECT_EQ(readWholeFile("00-00-02.41"), std::string(50, 'b'));
  EXPECT_EQ(readWholeFile("23-59-59.41"), "x");
}

TEST(WflcardsExport, FormatsAndRefusals) {
  TempDir dir;
  writeCardFile("LIST.WFL", {card({"Anna", "", "Oslo", "", "", "1"}), card({"~"})});
  writeCardFile("KEEP.WFL", {card({"Keep"})});
  const std::string keep = readWholeFile("KEEP.WFL");

  ASSERT_EQ(wflcards({"export", "LIST.WFL", "list.csv"}).status, 0);
  // Anna was given a UID, kept in a note file of her own.
  const CardRecord anna = cardsOf("LIST.WFL").front();
  const std::string uid = uidOfNote(readWholeFile(trimmed(anna, CardField::noteFile)));
  ASSERT_EQ(uid.size(), 36u);
  EXPECT_EQ(readWholeFile("list.csv"),
            "Name,Street,City,State,Zip,Phone 1,Phone 2,Notes,Note Line,E-mail,Organisation,"
            "Title,Birthday,Web,UID\r\n"
            "Anna,,Oslo,,,1,,,,,,,,," + uid + "\r\n");
  ASSERT_EQ(wflcards({"export", "--format", "csv", "LIST.WFL", "list.txt"}).status, 0);
  EXPECT_EQ(readWholeFile("list.txt"), readWholeFile("list.csv"));
  ASSERT_EQ(wflcards({"export", "LIST.WFL", "list.vcf"}).status, 0);
  EXPECT_EQ(readWholeFile("list.vcf"),
            "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + uid +
                "\r\nFN:Anna\r\nN:Anna;;;;\r\nADR;TYPE=home:;;;Oslo;;;\r\n"
                "TEL;VALUE=text;TYPE=voice:1\r\nEND:VCARD\r\n");

  EXPECT_EQ(wflcards({"export", "LIST.WFL", "KEEP.WFL"}).status, 2);
  EXPECT_EQ(readWholeFile("KEEP.WFL"), keep);
  EXPECT_EQ(wflcards({"export", "MISSING.WFL", "x.vcf"}).status, 2);
  EXPECT_FALSE(fileExists("MISSING.WFL"));
  EXPECT_EQ(wflcards({"export", "LIST.WFL", "x.vcf", "--format", "xml"}).status, 2);
}

// A mistyped option is never taken for a file name: nothing is read or made under it.
TEST(WflcardsOptions, UnknownOptionsAreUsageMistakes) {
  TempDir dir;
  writeCardFile("LIST.WFL", {card({"Anna"})});
  const std::vector<std::vector<std::string>> calls = {
      {"--frobnicate"},
      {"import", "--dry-run", "a.vcf", "LIST.WFL"},
      {"export", "--vcard4", "LIST.WFL", "out.vcf"},
      {"query", "--csv", "anna"},
  };
  // The calls put an unknown option in the command's own place and behind each of the three
  // commands. Usage goes to the error stream for a mistake, but to the output, with status 0, when
  // --help asks for it.
  for (const auto& call : calls) {
    const Outcome o = wflcards(call);
    EXPECT_EQ(o.status, 2) << call[0];
    EXPECT_NE(o.err.find("usage: wflcards"), std::string::npos) << call[0];
    EXPECT_EQ(o.out, "") << call[0];
  }
  EXPECT_FALSE(fileExists("out.vcf"));
  const Outcome help = wflcards({"--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(help.out.rfind("usage: wflcards", 0), 0u);
}

TEST(WflcardsExport, LongVCardLinesAreFoldedBetweenCharacters) {
  TempDir dir;
  writeCardFile("LIST.WFL", {card({"A", std::string(32, '\x82')})});  // é, two bytes each
  ASSERT_EQ(wflcards({"export", "LIST.WFL", "list.vcf"}).status, 0);
  const std::string text = readWholeFile("list.vcf");
  const std::size_t adr = text.find("ADR");
  const auto accents = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\xC3\xA9";
    return s;
  };
  // "ADR;TYPE=home:;;" and 29 é make 74 bytes; the thirtieth would pass 75.
  const std::string folded = "ADR;TYPE=home:;;" + accents(29) + "\r\n " + accents(3) + ";;;";
  // The line break may not split the two bytes of an é. The continuation line begins with one
  // blank, then carries the three é left of the 32 and the empty rest of the address.
  EXPECT_EQ(text.substr(adr, folded.size()), folded);
}

TEST(WflcardsQuery, FindsByNameCityOrNumberWithoutRegardToCase) {
  TempDir dir;
  writeCardFile("WREN.WFL", {card({"M\x81ller, J\x94rg", "", "K\x94ln", "", "", "0221 5"}),
                             card({"Smith", "", "Leeds", "", "", "0113", "0999"}),
                             card({"Jones", "", "York"})});
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"query", "M\xC3\x9CLLER"}, 0, "M\xC3\xBCller, J\xC3\xB6rg\t0221 5\tK\xC3\xB6ln\n"},
      {{"query", "LEEDS", "WREN.WFL"}, 0, "Smith\t0113\tLeeds\n"},
      {{"query", "999"}, 0, "Smith\t0113\tLeeds\n"},
      {{"query", "j"}, 0, "M\xC3\xBCller, J\xC3\xB6rg\t0221 5\tK\xC3\xB6ln\nJones\t\tYork\n"},
      {{"query", "o"}, 0, "Jones\t\tYork\n"},  // an o is not an \xC3\xB6
      {{"query", "nobody"}, 1, ""},
      {{"query", "x", "NONE.WFL"}, 2, ""},
  };
  for (const Case& c : cases) {
    const Outcome run = wflcards(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[1];
    EXPECT_EQ(run.out, c.out) << c.args[1];
  }
  // A query changes nothing: a card without a UID goes out with one its bytes give, the
  // same each time.
  const std::string before = readWholeFile("WREN.WFL");
  const Outcome asVCard = wflcards({"query", "--vcard", "york"});
  const std::string uid = uidOfCardBytes(cardsOf("WREN.WFL").back(), "");
  EXPECT_EQ(asVCard.out, "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + uid +
                             "\r\nFN:Jones\r\nN:Jones;;;;\r\n"
                             "ADR;TYPE=home:;;;York;;;\r\nEND:VCARD\r\n");
  EXPECT_EQ(wflcards({"query", "--vcard", "york"}).out, asVCard.out);
  EXPECT_EQ(readWholeFile("WREN.WFL"), before);
  EXPECT_FALSE(fileExists("NONE.WFL"));
}

}  // namespace
}  // namespace wren::contacts
