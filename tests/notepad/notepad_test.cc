#include "notepad/notepad.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "cardfile/card_file.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"
#include "support/screen_checks.h"
#include "support/small_disk.h"

namespace wren {
namespace {

using test::expectShown;

// The session's clock stands at 10:00:00 on 15 June 1992, day 167 of a leap year.
constexpr const char* clockName = "10-00-00.167";

CardRecord withNote(const std::string& name, const std::string& noteFile) {
  CardRecord c = test::card(name);
  c.set(CardField::noteFile, noteFile);
  return c;
}

std::string noteFileOf(int n, const std::string& file = "WREN.WFL") {
  CardFile f;
  f.open(file);
  std::string name = f.readCard(n).get(CardField::noteFile);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

struct Notepad : test::MainScreenSession {
  explicit Notepad(const std::vector<CardRecord>& cards = {test::card("Able"), test::card("Baker")})
      : MainScreenSession(cards) {}
  std::string noteLine(int n) const { return row(1 + n, 3, 77); }
};

TEST(Notepad, WindowShowsItsBorderAndEscOnANewNoteLeavesNoTrace) {
  Notepad s;
  s.script.key(keys::ctrl('n')).idle(0.1);
  s.run();
  expectShown(s, 1, 1, "\xC9\xCD", attributeOf(10, 1));
  expectShown(s, 14, 3, " Ctrl-D = ", attributeOf(0, 3));
  expectShown(s, 14, 13, "Delete Note", attributeOf(1, 3));
  expectShown(s, 14, 35, "Save", attributeOf(1, 3));
  expectShown(s, 14, 47, "Return", attributeOf(1, 3));
  expectShown(s, 14, 55, "FileName: ", attributeOf(0, 3));
  expectShown(s, 14, 65, std::string(clockName) + " ", attributeOf(4, 3));
  EXPECT_EQ(s.host.video.cursor().row, 2);
  EXPECT_EQ(s.host.video.cursor().col, 3);

  Notepad esc;
  esc.script.key(keys::ctrl('n')).text("typed").key(keys::esc).idle(0.1);
  esc.run();
  EXPECT_FALSE(fileExists(clockName));
  EXPECT_EQ(noteFileOf(1), "");
  EXPECT_EQ(esc.row(1, 12, 45), test::Session::rowOf(s.frames.frames.front(), 1, 12, 45));
}

TEST(Notepad, SavedNoteIsNamedOnTheCardMarkedOnScreenAndReadBack) {
  Notepad s;
  s.script.key(keys::ctrl('n')).text("Call back after the holidays").key(keys::ctrl('s'));
  s.script.key(keys::esc).idle(0.1);
  s.run();
  EXPECT_EQ(readWholeFile(clockName), "Call back after the holidays");
  EXPECT_EQ(noteFileOf(1), clockName);
  EXPECT_EQ(s.attr(15, 45), attributeOf(12, 1));  // the card number in the note colour

  s.script.key(keys::ctrl('n')).idle(0.1);
  s.run();
  EXPECT_EQ(s.noteLine(1), test::Session::rowOf(s.host.video.visible(), 2, 3, 77));
  EXPECT_EQ(s.noteLine(1).substr(0, 29), "Call back after the holidays ");
}

TEST(Notepad, EmptySaveLeavesAnEmptyFileThatTheNextOpeningRemoves) {
  Notepad s;
  s.script.key(keys::ctrl('n')).key(keys::ctrl('s')).key(keys::esc).idle(0.1);
  s.run();
  EXPECT_EQ(fileLength(clockName), 0);
  EXPECT_EQ(noteFileOf(1), clockName);
  s.script.key(keys::ctrl('n')).key(keys::esc).idle(0.1);
  s.run();
  EXPECT_FALSE(fileExists(clockName));
  EXPECT_EQ(noteFileOf(1), clockName);  // the card keeps the name
}

TEST(Notepad, DeleteRemovesTheNoteAndItsMark) {
  struct Case {
    const char* what;
  } cases[] = {{"a saved note"}, {"a new note saved in the same opening"}};
  for (const Case& c : cases) {
    Notepad s({withNote("Able", "09-00-00.1"), test::card("Baker")});
    writeWholeFile("09-00-00.1", "old note");
    if (std::string(c.what) == "a saved note") {
      s.script.key(keys::ctrl('n')).key(keys::ctrl('d'));
    } else {
      // Card 2 has no note yet: its note is saved and deleted in one opening.
      s.script.key(keys::down).key(keys::ctrl('n')).text("x").key(keys::ctrl('s')).key(keys::ctrl('d'));
    }
    s.script.idle(0.1);
    s.run();
    if (std::string(c.what) == "a saved note") {
      EXPECT_FALSE(fileExists("09-00-00.1"));
      EXPECT_EQ(noteFileOf(1), "");
      EXPECT_EQ(s.attr(15, 45), attributeOf(14, 1));
    } else {
      EXPECT_FALSE(fileExists(clockName)) << c.what;
      EXPECT_EQ(noteFileOf(2), "") << c.what;
      EXPECT_TRUE(fileExists("09-00-00.1")) << c.what;
    }
  }
}

TEST(Notepad, CtrlDWithoutANoteChangesNothing) {
  Notepad s;
  const std::string before = readWholeFile("WREN.WFL");
  s.script.key(keys::ctrl('n')).key(keys::ctrl('d')).idle(0.1);
  s.run();
  EXPECT_EQ(readWholeFile("WREN.WFL"), before);
  EXPECT_EQ(s.row(2, 3, 10), test::Session::rowOf(s.frames.frames.front(), 2, 3, 10));
}

TEST(Notepad, NotesBegunInTheSameSecondGetFilesOfTheirOwn) {
  Notepad s;
  // Card 1's note is saved; card 2's is begun in the same second and saved as well.
  s.script.key(keys::ctrl('n')).text("first").key(keys::ctrl('s')).key(keys::esc);
  s.script.key(keys::down).key(keys::ctrl('n')).text("second").key(keys::ctrl('s')).key(keys::esc);
  s.script.idle(0.1);
  s.run();
  EXPECT_EQ(noteFileOf(1), clockName);
  EXPECT_EQ(noteFileOf(2), "10-00-01.167");
  EXPECT_EQ(readWholeFile(clockName), "first");
  EXPECT_EQ(readWholeFile("10-00-01.167"), "second");
}

// The program's own files, and names that are not plain names of this directory, are never a
// card's note.
TEST(Notepad, NamesOfOtherFilesAreNeverOpenedOrRemoved) {
  for (const char* name : {"WREN.WFL", "../WREN.WFL", "../notes.txt", "WREN.PRM", "wren.bak",
                           "WRENAREA.TXT", "MACRO.PRM", "FW.LOG", "WRENFILE"}) {
    Notepad s({withNote("Able", name), test::card("Baker")});
    writeWholeFile("notes.txt", "keep me");
    const std::string cards = readWholeFile("WREN.WFL");
    s.script.key(keys::ctrl('n')).idle(0.1);
    s.run();
    EXPECT_EQ(s.noteLine(1), std::string(75, ' ')) << name;  // an empty note
    expectShown(s, 14, 65, std::string(clockName) + " ", attributeOf(4, 3));
    s.script.key(keys::ctrl('n')).key(keys::ctrl('d')).idle(0.1);
    s.run();
    EXPECT_TRUE(fileExists("WREN.WFL")) << name;
    EXPECT_EQ(readWholeFile("notes.txt"), "keep me") << name;
  }
}

// A name of the note-file form that is a link is not a note of ours to remove: Delete Note
// leaves the link and what it points at.
TEST(Notepad, ALinkWithANoteFileNameIsNeverRemoved) {
  Notepad s({withNote("Able", "09-00-00.5"), test::card("Baker")});
  writeWholeFile("target.txt", "keep me");
  ASSERT_EQ(::symlink("target.txt", "09-00-00.5"), 0);
  s.script.key(keys::ctrl('n')).key(keys::ctrl('d')).idle(0.1);
  s.run();
  struct stat st {};
  EXPECT_EQ(::lstat("09-00-00.5", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readWholeFile("target.txt"), "keep me");
}

TEST(Notepad, OddNoteFilesOpenWithoutHarmAndAreNotWrittenUnlessSaved) {
  const std::string control = std::string("tab\there\x01") + std::string(1000, 'z');
  const std::string huge(40000, 'q');
  struct Case {
    const char* what;
    std::string content;
    std::string firstLine;
  } cases[] = {
      {"longer than the note", control, std::string("tab\there\x01") + std::string(66, 'z')},
      {"longer than ever read", huge, std::string(75, ' ')},
  };
  for (const Case& c : cases) {
    Notepad s({withNote("Able", "08-00-00.5"), test::card("Baker")});
    writeWholeFile("08-00-00.5", c.content);
    s.script.key(keys::ctrl('n')).idle(0.1);
    s.run();
    EXPECT_EQ(s.noteLine(1), c.firstLine) << c.what;
    s.script.key(keys::ctrl('n')).key(keys::esc).idle(0.1);
    s.run();
    EXPECT_EQ(readWholeFile("08-00-00.5"), c.content) << c.what;
  }
  // Saving the over-long note replaces it.
  Notepad s({withNote("Able", "08-00-00.5"), test::card("Baker")});
  writeWholeFile("08-00-00.5", huge);
  s.script.key(keys::ctrl('n')).text("new").key(keys::ctrl('s')).key(keys::esc).idle(0.1);
  s.run();
  EXPECT_EQ(readWholeFile("08-00-00.5"), "new");
}

// A note the user named, as an import or another tool may: it opens and saves under its own
// name, and Delete Note unhooks it from the card without removing a file that is not ours.
TEST(Notepad, ANoteOfAnyOtherPlainNameOpensAndSavesInPlace) {
  for (const char* name : {"NOTE.TXT", "plan.2027"}) {
    Notepad s({withNote("Able", name), test::card("Baker")});
    writeWholeFile(name, "from before");
    s.script.key(keys::ctrl('n')).idle(0.1);
    s.run();
    EXPECT_EQ(s.noteLine(1).substr(0, 11), "from before") << name;
    expectShown(s, 14, 65, std::string(name) + " ", attributeOf(4, 3));
    s.script.key(keys::ctrl('n')).key(keys::end).text(", now more").key(keys::ctrl('s'))
        .key(keys::esc).idle(0.1);
    s.run();
    EXPECT_EQ(readWholeFile(name), "from before, now more") << name;
    EXPECT_EQ(noteFileOf(1), name);
    EXPECT_FALSE(fileExists(clockName)) << name;
    s.script.key(keys::ctrl('n')).key(keys::ctrl('d')).idle(0.1);
    s.run();
    EXPECT_EQ(noteFileOf(1), "") << name;
    EXPECT_EQ(readWholeFile(name), "from before, now more") << name;
  }
  // A link to a regular file is read through; the file it leads to is the note.
  Notepad s({withNote("Able", "LINKED.TXT"), test::card("Baker")});
  writeWholeFile("target.txt", "linked note");
  ASSERT_EQ(::symlink("target.txt", "LINKED.TXT"), 0);
  s.script.key(keys::ctrl('n')).idle(0.1);
  s.run();
  EXPECT_EQ(s.noteLine(1).substr(0, 11), "linked note");
}

// A FIFO, a directory or a link to one of them by the card's note name is never opened (a
// FIFO would hold the program up) nor removed: the note starts afresh under a name of its own.
TEST(Notepad, ANoteNameThatIsNoRegularFileIsPassedOver) {
  for (const char* name : {"07-00-00.9", "NOTE.TXT"}) {
    for (const char* kind : {"fifo", "directory", "link to a fifo"}) {
      Notepad s({withNote("Able", name), test::card("Baker")});
      const std::string what = std::string(name) + " as " + kind;
      if (std::string(kind) == "fifo") {
        ASSERT_EQ(::mkfifo(name, 0600), 0);
      }
      if (std::string(kind) == "directory") std::filesystem::create_directory(name);
      if (std::string(kind) == "link to a fifo") {
        ASSERT_EQ(::mkfifo("pipe", 0600), 0);
        ASSERT_EQ(::symlink("pipe", name), 0);
      }
      s.script.key(keys::ctrl('n')).idle(0.1);
      s.run();
      EXPECT_EQ(s.noteLine(1), std::string(75, ' ')) << what;
      expectShown(s, 14, 65, std::string(clockName) + " ", attributeOf(4, 3));
      s.script.key(keys::ctrl('n')).key(keys::ctrl('d')).idle(0.1);
      s.run();
      struct stat st {};
      EXPECT_EQ(::lstat(name, &st), 0) << what;
      EXPECT_EQ(noteFileOf(1), "") << what;
    }
  }
}

// A failure while the note is opened (a fault planted in the removal of an empty note) is
// reported on row 25 below the window, and the note opens empty.
TEST(Notepad, AFailureInOpeningIsReportedAndTheNoteOpensEmpty) {
  const auto session = [] {
    auto s = std::make_unique<Notepad>(
        std::vector<CardRecord>{withNote("Able", "07-00-00.9"), test::card("Baker")});
    writeWholeFile("07-00-00.9", "");
    return s;
  };
  // The file operations of the start, counted, so that the fault meets the first after them.
  FaultPlan counting;
  {
    auto s = session();
    s->script.idle(0.1);
    ScopedFaultPlan planted(counting);
    s->run();
  }
  auto s = session();
  FaultPlan plan{.at = counting.seen + 1, .fault = FileFault::diskFull};
  s->script.key(keys::ctrl('n')).key(keys::enter).idle(0.1);
  {
    ScopedFaultPlan planted(plan);
    s->run();
  }
  EXPECT_TRUE(s->frames.saw(25, 20, "DISK FULL - PRESS ANY KEY"));
  EXPECT_EQ(s->noteLine(1), std::string(75, ' '));
  expectShown(*s, 1, 1, "\xC9\xCD", attributeOf(10, 1));
  EXPECT_TRUE(isRegularFile("07-00-00.9"));
}

TEST(Notepad, FullDiskKeepsThePreviousNoteAndTheEditorOpen) {
  Notepad s({withNote("Able", "06-00-00.2"), test::card("Baker")});
  test::SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  s.program.cardFileName = s.dir.path() + "/WREN.WFL";
  std::filesystem::current_path(disk.path());
  writeWholeFile("06-00-00.2", "the old note");
  disk.fill();
  s.script.key(keys::ctrl('n')).key(keys::end).text(", more").key(keys::ctrl('s')).idle(0.1);
  s.run();
  EXPECT_EQ(s.row(25, 20, 44), "DISK FULL - PRESS ANY KEY");
  EXPECT_EQ(readWholeFile("06-00-00.2"), "the old note");
  s.script.key(keys::ctrl('n')).key(keys::end).text(", more").key(keys::ctrl('s'));
  s.script.key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(s.noteLine(1).substr(0, 19), "the old note, more ");  // still editing
  s.program.cardFile.close();
  std::filesystem::current_path(s.dir.path());
}

TEST(Notepad, ReachedFromTheUtilitiesBoxAndTheMenu) {
  for (const char* how : {"box", "menu"}) {
    Notepad s;
    if (std::string(how) == "box")
      s.script.key(keys::alt('u')).key(keys::ctrl('n'));
    else
      s.script.text("/un");
    s.script.idle(0.1);
    s.run();
    expectShown(s, 14, 13, "Delete Note", attributeOf(1, 3));
  }
}

}  // namespace
}  // namespace wren
