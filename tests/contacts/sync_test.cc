// The sync's parts one by one: the merge of two changed cards field by field, the patch that
// rewrites only the changed properties of a vCard file, and what makes a file one the sync
// skips; then whole runs stopped at every file operation.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contacts/command_line.h"
#include "contacts/sync_base.h"
#include "contacts/sync_fields.h"
#include "contacts/sync_vcard_text.h"
#include "cardfile/card_file.h"
#include "platform/files/file_faults.h"
#include "platform/error.h"
#include "platform/ascii.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"
#include "support/session.h"

namespace wren::contacts {
namespace {

namespace fs = std::filesystem;

// Indexes into SyncFields::values, shared by the helper and the tests below. The slot after note
// holds the kind of phone 1, which is why the round trip test writes to note + 1.
constexpr int name = 0, address = 1, city = 2, phone1 = 5, note = 8;

// Starts from emptyFields(), so a case names only the fields it is about and the others compare as
// empty.
SyncFields fields(std::map<int, std::string> values) {
  SyncFields f = emptyFields();
  for (const auto& [i, v] : values) f.values[static_cast<std::size_t>(i)] = v;
  return f;
}

// A three-way merge: a side has changed a field when its value differs from base, so a field
// changed on one side only takes that side's value, and only two different changes make a
// conflict.
TEST(SyncMerge, FieldByField) {
  struct Case {
    const char* what;
    std::map<int, std::string> base, card, vdir;
    Prefer prefer;
    std::map<int, std::string> merged;
    // Indexes of the fields in conflict. They are expected even when prefer settles the matter, so
    // a caller can still report them.
    std::vector<int> conflicts;
  };
  // Phone 1 with base 1, card 2 and vdir 3 shows what prefer does. With neither, 2 is kept and 3
  // goes into the note as a line of its own; with vdir the result is 3; with wrenfold it is 2 and
  // the note stays empty. All three report phone1.
  const Case cases[] = {
      {"nothing changed", {{name, "Lee"}}, {{name, "Lee"}}, {{name, "Lee"}}, Prefer::neither,
       {{name, "Lee"}}, {}},
      {"different fields on each side are both kept", {{phone1, "1"}, {address, "a"}},
       {{phone1, "1"}, {address, "b"}}, {{phone1, "2"}, {address, "a"}}, Prefer::neither,
       {{phone1, "2"}, {address, "b"}}, {}},
      {"the same change on both sides is no conflict", {{city, "Bath"}}, {{city, "Wells"}},
       {{city, "Wells"}}, Prefer::neither, {{city, "Wells"}}, {}},
      {"a conflict keeps the card's value and notes the phone's", {{phone1, "1"}},
       {{phone1, "2"}}, {{phone1, "3"}}, Prefer::neither,
       {{phone1, "2"}, {note, "Phone 1 (on the phone): 3"}}, {phone1}},
      {"the phone's value follows the note's own text", {{phone1, "1"}, {note, "old"}},
       {{phone1, "2"}, {note, "old"}}, {{phone1, "3"}, {note, "old"}}, Prefer::neither,
       {{phone1, "2"}, {note, "old\nPhone 1 (on the phone): 3"}}, {phone1}},
      {"preferring the vdir takes its value", {{phone1, "1"}}, {{phone1, "2"}}, {{phone1, "3"}},
       Prefer::vdir, {{phone1, "3"}}, {phone1}},
      {"preferring wrenfold keeps the card's, nothing noted", {{phone1, "1"}}, {{phone1, "2"}},
       {{phone1, "3"}}, Prefer::wrenfold, {{phone1, "2"}}, {phone1}},
      {"a value emptied on one side is a change", {{city, "Bath"}}, {{city, "Bath"}}, {{}},
       Prefer::neither, {{}}, {}},
      {"a new card on both sides, the same", {}, {{name, "Lee"}}, {{name, "Lee"}},
       Prefer::neither, {{name, "Lee"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FieldMerge m = mergeFields(fields(c.base), fields(c.card), fields(c.vdir), c.prefer);
    // Compares the values alone; the merged UID is not checked here.
    EXPECT_EQ(m.merged.values, fields(c.merged).values);
    EXPECT_EQ(m.conflicts, c.conflicts);
  }
}

// Takes fields through stateOf and back through fieldsOf. The note, the phone kind and the UID are
// set on the fields rather than in the card record, so they come back only if stateOf puts them
// somewhere fieldsOf looks.
TEST(SyncFields, ACardAndItsNoteComeApartAndBackTogether) {
  CardState state;
  state.card.set(CardField::name, "Lee, Kim");
  state.card.set(CardField::phone1, "555-0101");
  // Begins as false, so that the check below proves stateOf set it.
  bool fitted = false;
  SyncFields f = fieldsOf(state);
  f.values[note] = "Met at the fair";
  f.values[note + 1] = "Phone 1 kind: cell";
  f.uid = "kim-1";
  const CardState back = stateOf(f, fitted);
  EXPECT_TRUE(fitted);
  const SyncFields again = fieldsOf(back);
  EXPECT_EQ(again.values, f.values);
  EXPECT_EQ(again.uid, "kim-1");
  // The names come in field order, joined by a comma and a blank. The UID was set as well, but is
  // not among the names.
  EXPECT_EQ(changedFieldNames(fieldsOf(state), again), "Note, Phone 1 kind");
}

// patchedCard takes the vdir file as it stands and two vCards in the sync's own form, before and
// after. Only what differs between those two may alter the file; the rest of its bytes must come
// through, down to property order, unknown properties and folded lines.
TEST(SyncPatch, OnlyTheChangedPropertiesAreRewritten) {
  // The same card as in file below, but with FN ahead of N and another type on the number. These
  // differences lie between file and before, not between before and after, so they must cause no
  // rewriting.
  const std::string ours =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u\r\nFN:Kim Lee\r\nN:Lee;Kim;;;\r\n"
      "TEL;TYPE=voice:555-0101\r\nEND:VCARD\r\n";
  struct Case {
    const char* what;
    std::string file;
    std::string before;
    std::string after;
    std::string patched;
  };
  const std::string file =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u\r\nN:Lee;Kim;;;\r\nFN:Kim Lee\r\n"
      "item1.TEL;type=CELL:555-0101\r\nitem1.X-ABLABEL:mobile\r\n"
      "PHOTO;ENCODING=b;TYPE=JPEG:QUJD\r\n QUJD\r\nX-FOO:bar\r\nEND:VCARD\r\n";
  // Each variant is ours with a single edit, so exactly one property differs between before and
  // after. The 8 is the length of the number replaced.
  std::string newNumber = ours;
  newNumber.replace(newNumber.find("555-0101"), 8, "555-0199");
  std::string withAddress = ours;
  withAddress.insert(withAddress.find("END:"), "ADR;TYPE=home:;;1 Mill Road;;;;\r\n");
  std::string noPhone = ours;
  // Takes out the line with its CRLF, or an empty line would be left as a second difference.
  noPhone.erase(noPhone.find("TEL;"), std::string("TEL;TYPE=voice:555-0101\r\n").size());
  // The last case also shows that a property missing from the file is not filled in: ours has N
  // and TEL, the file has neither, and since before and after agree on them only the address is
  // added, with the file's LF ending.
  const Case cases[] = {
      {"nothing changed", file, ours, ours, file},
      {"a number changed keeps its group and the other lines",
       file, ours, newNumber,
       "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u\r\nN:Lee;Kim;;;\r\nFN:Kim Lee\r\n"
       "TEL;TYPE=voice:555-0199\r\nitem1.X-ABLABEL:mobile\r\n"
       "PHOTO;ENCODING=b;TYPE=JPEG:QUJD\r\n QUJD\r\nX-FOO:bar\r\nEND:VCARD\r\n"},
      {"a new property goes before END", file, ours, withAddress,
       "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u\r\nN:Lee;Kim;;;\r\nFN:Kim Lee\r\n"
       "item1.TEL;type=CELL:555-0101\r\nitem1.X-ABLABEL:mobile\r\n"
       "PHOTO;ENCODING=b;TYPE=JPEG:QUJD\r\n QUJD\r\nX-FOO:bar\r\n"
       "ADR;TYPE=home:;;1 Mill Road;;;;\r\nEND:VCARD\r\n"},
      {"a property removed", file, ours, noPhone,
       "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u\r\nN:Lee;Kim;;;\r\nFN:Kim Lee\r\n"
       "item1.X-ABLABEL:mobile\r\n"
       "PHOTO;ENCODING=b;TYPE=JPEG:QUJD\r\n QUJD\r\nX-FOO:bar\r\nEND:VCARD\r\n"},
      {"a file of LF lines gets LF lines", "BEGIN:VCARD\nUID:u\nFN:Kim Lee\nEND:VCARD\n", ours,
       withAddress,
       "BEGIN:VCARD\nUID:u\nFN:Kim Lee\nADR;TYPE=home:;;1 Mill Road;;;;\nEND:VCARD\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(patchedCard(c.file, c.before, c.after), c.patched);
  }
}

TEST(SyncPatch, ANameWrittenDifferentlyIsStillFoundByItsValue) {
  // Two numbers: the one changed is found by its value, whatever its position.
  const std::string file =
      "BEGIN:VCARD\r\nUID:u\r\nTEL:555-0202\r\nTEL;TYPE=CELL:555\\-0101\r\nEND:VCARD\r\n";
  // The numbers stand here in the opposite order from the file. 555-0202 is second here and first
  // there, so matching by position would overwrite the CELL line.
  const std::string before =
      "BEGIN:VCARD\r\nTEL;TYPE=voice:555-0101\r\nTEL;TYPE=voice:555-0202\r\nEND:VCARD\r\n";
  const std::string after =
      "BEGIN:VCARD\r\nTEL;TYPE=voice:555-0101\r\nTEL;TYPE=voice:555-0303\r\nEND:VCARD\r\n";
  // The new number takes the place of 555-0202. The other line keeps its own type and its
  // backslash: it matches 555-0101 once unescaped, and that number did not change.
  EXPECT_EQ(patchedCard(file, before, after),
            "BEGIN:VCARD\r\nUID:u\r\nTEL;TYPE=voice:555-0303\r\nTEL;TYPE=CELL:555\\-0101\r\n"
            "END:VCARD\r\n");
}

TEST(SyncFiles, WhatTheSyncSkips) {
  struct Case {
    std::string bytes;
    std::string fault;
  };
  // An empty fault means the sync can use the file. The byte FC never occurs in UTF-8, a card
  // without its END line counts as no vCard, and two whole cards in one file are counted in the
  // message.
  const Case cases[] = {
      {"BEGIN:VCARD\r\nUID:a\r\nFN:A\r\nEND:VCARD\r\n", ""},
      {"BEGIN:VCARD\r\nUID:a\r\nFN:M\xFC"
       "ller\r\nEND:VCARD\r\n",
       "not UTF-8"},
      {"just some text\r\n", "not a vCard"},
      {"BEGIN:VCARD\r\nUID:a\r\nFN:A\r\n", "not a vCard"},
      {"BEGIN:VCARD\r\nUID:a\r\nEND:VCARD\r\nBEGIN:VCARD\r\nUID:b\r\nEND:VCARD\r\n",
       "holds 2 cards"},
      {"BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n", "has no UID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(readRawCard(c.bytes).fault, c.fault);
  }
  // Blanks around the UID are not part of it; otherwise the same card could look like two.
  EXPECT_EQ(readRawCard("BEGIN:VCARD\r\nUID: x-1 \r\nEND:VCARD\r\n").uid, "x-1");
}

TEST(SyncBase, BaseCopiesComeBackAsWrittenAndDamageIsAFailure) {
  test::TempDir dir;
  // With no base written yet the result is an empty list, not a failure, as before a first sync.
  EXPECT_TRUE(readBase("LIST.WFL").empty());
  BaseEntry e;
  e.uid = "kim-1";
  e.fileName = "kim-1.vcf";
  e.fileStamp = {123456789012345, 42, 300};
  e.record = std::string(208, 'r');
  e.noteStamp = {5, 6, 7};
  // Bytes of every kind, line ends and the record separator's own newline included.
  e.vcard = "BEGIN:VCARD\r\nNOTE:a\nb\r\n\n\n1 2 3\r\nEND:VCARD\r\n";
  e.origin = "older\n";
  // An entry with nothing but a UID, written after a full one: its empty strings must come back
  // empty, and the bytes of the first entry must not run over into it.
  BaseEntry empty;
  empty.uid = "x";
  writeBase("LIST.WFL", {e, empty});
  EXPECT_TRUE(fs::is_directory(".LIST.WFL.sync"));
  const std::vector<BaseEntry> back = readBase("LIST.WFL");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].uid, e.uid);
  EXPECT_EQ(back[0].fileName, e.fileName);
  EXPECT_EQ(back[0].fileStamp, e.fileStamp);
  EXPECT_EQ(back[0].record, e.record);
  EXPECT_EQ(back[0].noteStamp, e.noteStamp);
  EXPECT_EQ(back[0].vcard, e.vcard);
  EXPECT_EQ(back[0].origin, e.origin);
  EXPECT_EQ(back[1].uid, "x");
  // A base cut short is no base of nothing: every card would look new.
  const std::string whole = readWholeFile(".LIST.WFL.sync/base");
  writeWholeFile(".LIST.WFL.sync/base", whole.substr(0, whole.size() - 20));
  EXPECT_THROW(readBase("LIST.WFL"), PlatformError);
}

// Runs wflcards with its output thrown away; a simulated crash stops it as a kill would.
int wflcards(std::vector<std::string> args) {
  // The program name goes in before the pointers are taken, since inserting afterwards could move
  // the strings that argv points to.
  args.insert(args.begin(), "wflcards");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Console console;
  console.out = std::tmpfile();
  console.err = std::tmpfile();
  // Stays -1 when a simulated crash cuts the run short, as runCommand then returns nothing.
  int status = -1;
  // One simulated clock for all runs, so that results do not hang on the day the tests are run.
  static const Clock clock = Clock::simulated(Date{2026, 2, 10}, 10 * 3600);
  try {
    status = runCommand(static_cast<int>(argv.size()), argv.data(), console, clock);
  } catch (const SimulatedCrash&) {
  }
  std::fclose(console.out);
  std::fclose(console.err);
  return status;
}

std::string vcard(const std::string& uid, const std::string& family, const std::string& tel) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + family + "\r\nN:" + family +
         ";;;;\r\nTEL:" + tel + "\r\nEND:VCARD\r\n";
}

// Both sides as a user sees them: each card's name with its number and address, and the
// UID and number of each vdir file.
struct Sides {
  // Multisets, so that a card or file present twice counts twice, and so that the order in which a
  // directory is listed does not matter.
  std::multiset<std::string> cards;
  std::multiset<std::string> files;
};

// Card numbers start at 1. A file becomes its name, UID, numbers and address with bars between,
// each number closed by a semicolon, as in "a.vcf|a|555-0001;|" for Adams without an address.
Sides sidesNow() {
  Sides s;
  CardFile f;
  f.open("LIST.WFL");
  for (int i = 1; i <= f.countCards(); ++i) {
    const CardRecord c = f.readCard(i);
    s.cards.insert(c.get(CardField::name) + "|" + c.get(CardField::phone1) + "|" +
                   c.get(CardField::address));
  }
  f.close();
  for (const auto& entry : fs::directory_iterator("vdir")) {
    const std::string text = readWholeFile(entry.path().string());
    const RawCard raw = readRawCard(text);
    std::string tel, adr;
    for (const RawProperty& p : raw.properties) {
      if (p.name == "TEL") tel += p.value + ";";
      if (p.name == "ADR") adr += p.value;
    }
    s.files.insert(entry.path().filename().string() + "|" + raw.uid + "|" + tel + "|" + adr);
  }
  return s;
}

// Four cards synced, then changed on both sides: an address in the card file and a card
// added there; a number changed, a card added and one deleted in the vdir.
void setUpBothSides() {
  writeWholeFile("in.vcf", vcard("a", "Adams", "555-0001") + vcard("b", "Baker", "555-0002") +
                               vcard("c", "Clark", "555-0003") + vcard("d", "Dunn", "555-0004"));
  fs::create_directory("vdir");
  ASSERT_EQ(wflcards({"import", "in.vcf", "LIST.WFL"}), 0);
  // This first sync brings both sides level and leaves a base. Without it the edits below could
  // not be told from differences that had been there all along.
  ASSERT_EQ(wflcards({"sync", "LIST.WFL", "vdir"}), 0);
  CardFile f;
  f.open("LIST.WFL");
  // Relies on import keeping the order of in.vcf, which makes Adams card 1.
  CardRecord adams = f.readCard(1);
  adams.set(CardField::address, "1 Mill Road");
  f.writeCard(1, adams);
  CardRecord fresh;
  fresh.set(CardField::name, "Ellis");
  fresh.set(CardField::phone1, "555-0005");
  // One past the last number appends a card.
  f.writeCard(f.countCards() + 1, fresh);
  f.close();
  // The first sync named each file after its UID, so this replaces Baker's file, while f.vcf is a
  // new one.
  writeWholeFile("vdir/b.vcf", vcard("b", "Baker", "555-0099"));
  writeWholeFile("vdir/f.vcf", vcard("f", "Fox", "555-0006"));
  fs::remove("vdir/c.vcf");
}

// A card whose note file is there but is no note (too long to open, a directory in its
// place) is read as an empty note; the sync must not then write a note of its UID alone over
// it, nor take the card's vCard out of the vdir as if the card had gone.
TEST(SyncNotes, ACardWhoseNoteCannotBeReadIsLeftAsItIsOnBothSides) {
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a directory" : "a note too long");
    test::TempDir dir;
    writeWholeFile("in.vcf", vcard("a", "Adams", "555-0001") + vcard("b", "Baker", "555-0002"));
    fs::create_directory("vdir");
    ASSERT_EQ(wflcards({"import", "in.vcf", "LIST.WFL"}), 0);
    ASSERT_EQ(wflcards({"sync", "LIST.WFL", "vdir"}), 0);
    const Sides synced = sidesNow();
    CardFile f;
    f.open("LIST.WFL");
    const std::string adamsNote = trimRight(f.readCard(1).get(CardField::noteFile));
    f.close();
    // Without a note file there would be nothing to spoil, and the rest of the test would prove
    // nothing.
    ASSERT_FALSE(adamsNote.empty());
    const std::string cards = readWholeFile("LIST.WFL");
    const std::string longNote(40000, 'x');
    fs::remove(adamsNote);
    if (directory)
      fs::create_directory(adamsNote);
    else
      writeWholeFile(adamsNote, longNote);
    // Gives the run real work on another card, to show that one unreadable note does not stop the
    // sync.
    writeWholeFile("vdir/b.vcf", vcard("b", "Baker", "555-0099"));
    // Status 1 tells the user that something was left undone, though the run went on to the end.
    EXPECT_EQ(wflcards({"sync", "LIST.WFL", "vdir"}), 1);
    EXPECT_EQ(fs::is_directory(adamsNote), directory);
    if (!directory) {
      EXPECT_EQ(readWholeFile(adamsNote), longNote);
    }
    // Adams stands as it was on both sides; Baker's change still comes through.
    const std::string adamsFile = "a.vcf|a|555-0001;|";
    // Checked against the state before the damage first, so a misspelt expectation fails here and
    // is not taken for a lost file.
    ASSERT_TRUE(synced.files.contains(adamsFile));
    EXPECT_TRUE(sidesNow().files.contains(adamsFile));
    CardFile g;
    g.open("LIST.WFL");
    EXPECT_EQ(g.countCards(), 2);
    // Records lie in the file from its first byte without a header, so the first cardRecordLength
    // bytes are Adams's record, which must be unchanged byte for byte.
    EXPECT_EQ(std::string(g.readCard(1).data(), cardRecordLength), cards.substr(0, cardRecordLength));
    EXPECT_EQ(trimRight(g.readCard(2).get(CardField::phone1)), "555-0099");
    g.close();
  }
}

// One undisturbed sync gives the expected end state. Then, for each kind of fault, the same sync
// is spoiled at its first file operation, its second and so on, and after one more run both sides
// must match that end state.
TEST(SyncFaults, ASyncStoppedOrFailingAtAnyFileOperationLosesNothingAndMakesNoDuplicate) {
  Sides whole;
  std::set<std::string> wholeNames;
  {
    test::TempDir dir;
    setUpBothSides();
    ASSERT_EQ(wflcards({"sync", "LIST.WFL", "vdir"}), 0);
    whole = sidesNow();
    for (const std::string& f : whole.files) wholeNames.insert(f.substr(0, f.find('|')));
    // Four cards, plus Ellis and Fox, less Clark, make five on each side.
    ASSERT_EQ(whole.cards.size(), 5u);
    ASSERT_EQ(whole.files.size(), 5u);
  }
  for (const FileFault fault : {FileFault::crash, FileFault::ioError, FileFault::diskFull})
  for (std::int64_t at = 1;; ++at) {
    SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + " at " + std::to_string(at));
    test::TempDir dir;
    setUpBothSides();
    FaultPlan plan{at, fault};
    {
      // The plan is in force for this block only: the setup before it is not counted, and the runs
      // after it meet no fault. The status is ignored, since a spoiled run may end in any way.
      ScopedFaultPlan planted(plan);
      wflcards({"sync", "LIST.WFL", "vdir"});
    }
    // The next run finishes the work; the one after finds nothing to do.
    ASSERT_EQ(wflcards({"sync", "LIST.WFL", "vdir"}), 0);
    Sides after = sidesNow();
    EXPECT_EQ(after.cards, whole.cards);
    // The new card's file is named by a UID made in the run: compare all but the names.
    ASSERT_EQ(after.files.size(), whole.files.size());
    std::multiset<std::string> a, w;
    // Cuts from the second bar on, dropping name and UID: "a.vcf|a|555-0001;|1 Mill Road" leaves
    // "|555-0001;|1 Mill Road".
    for (const std::string& f : after.files) a.insert(f.substr(f.find('|', f.find('|') + 1)));
    for (const std::string& f : whole.files) w.insert(f.substr(f.find('|', f.find('|') + 1)));
    EXPECT_EQ(a, w);
    std::set<std::string> uids;
    for (const std::string& f : after.files) {
      const std::size_t u = f.find('|') + 1;
      uids.insert(f.substr(u, f.find('|', u) - u));
    }
    // Two files with the same UID would leave the set smaller than the list of files.
    EXPECT_EQ(uids.size(), after.files.size()) << "a duplicate";
    // Every note file is a card's.
    std::set<std::string> named;
    {
      CardFile f;
      f.open("LIST.WFL");
      for (int i = 1; i <= f.countCards(); ++i)
        named.insert(trimRight(f.readCard(i).get(CardField::noteFile)));
      f.close();
    }
    for (const auto& e : fs::directory_iterator(".")) {
      const std::string n = e.path().filename().string();
      if (isNoteFileName(n)) {
        EXPECT_TRUE(named.count(n)) << "a note no card names: " << n;
      }
    }
    // Write times show even a file rewritten with the very same bytes, which comparing contents
    // would miss.
    const auto stampOfVdir = [] {
      std::map<std::string, fs::file_time_type> out;
      for (const auto& e : fs::directory_iterator("vdir")) out[e.path()] = e.last_write_time();
      return out;
    };
    const auto vdirBefore = stampOfVdir();
    const std::string cardsBefore = readWholeFile("LIST.WFL");
    ASSERT_EQ(wflcards({"sync", "LIST.WFL", "vdir"}), 0);
    EXPECT_EQ(stampOfVdir(), vdirBefore);
    EXPECT_EQ(readWholeFile("LIST.WFL"), cardsBefore);
    // plan.seen counts the operations met. If a sync made 57, the round with at = 58 would end
    // with 57 seen and close the sweep for this kind of fault.
    if (plan.seen < at) {
      // The fault was never met: the sweep is through, past the card file, the notes, the
      // vdir files and the base copies.
      EXPECT_GT(at, 10);
      break;
    }
    // Keeps the loop, which has no bound of its own, from running on for ever.
    ASSERT_LT(at, 300);
  }
}

}  // namespace
}  // namespace wren::contacts
