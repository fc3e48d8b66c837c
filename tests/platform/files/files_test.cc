#include "platform/files/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/files/file_faults.h"
#include "support/session.h"

namespace wren {
namespace {

TEST(FileReplacement, CommitPutsTheWholeNewFileInPlace) {
  test::TempDir dir;
  writeWholeFile("LIST", std::string(10000, 'o'));
  // A mode unlike the usual default, so that the check after commit shows it was carried over to
  // the new file.
  ASSERT_EQ(::chmod("LIST", 0640), 0);
  {
    FileReplacement r("LIST");
    r.append("new ");
    r.append(std::string(3 * 1024 * 1024, 'n'));  // past the gathering buffer
    r.append("end");
    EXPECT_EQ(readWholeFile("LIST"), std::string(10000, 'o'));  // nothing shows before commit
    r.commit();
  }
  EXPECT_EQ(readWholeFile("LIST"), "new " + std::string(3 * 1024 * 1024, 'n') + "end");
  struct stat st;
  ASSERT_EQ(::stat("LIST", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The listing also proves that no temporary stayed behind.
  EXPECT_EQ(listDirectory(), std::vector<std::string>{"LIST"});
}

TEST(FileReplacement, LeftUncommittedChangesNothing) {
  test::TempDir dir;
  writeWholeFile("LIST", "old");
  {
    FileReplacement r("LIST", "LIST.TMP");
    // The block ends without commit, so the destructor has to drop the temporary.
    r.append("new");
  }
  EXPECT_EQ(readWholeFile("LIST"), "old");
  EXPECT_EQ(listDirectory(), std::vector<std::string>{"LIST"});
}

TEST(FileReplacement, ALinkInTheTemporarysPlaceIsNotFollowed) {
  test::TempDir dir;
  writeWholeFile("victim.txt", "keep me");
  writeWholeFile("LIST", "old");
  // Opening LIST.TMP for writing in the ordinary way would go through this link and overwrite
  // victim.txt.
  ASSERT_EQ(::symlink("victim.txt", "LIST.TMP"), 0);
  {
    FileReplacement r("LIST", "LIST.TMP");
    r.append("new");
    r.commit();
  }
  EXPECT_EQ(readWholeFile("victim.txt"), "keep me");
  EXPECT_EQ(readWholeFile("LIST"), "new");
}

// A card file kept elsewhere behind a link stays there, and the link leads to the new file.
TEST(FileReplacement, ALinkToTheTargetStaysALink) {
  test::TempDir dir;
  ASSERT_EQ(::mkdir("elsewhere", 0755), 0);
  writeWholeFile("elsewhere/REAL.WFL", "old");
  ASSERT_EQ(::symlink("elsewhere/REAL.WFL", "LIST"), 0);
  {
    FileReplacement r("LIST", "LIST.TMP");
    r.append("new");
    r.commit();
  }
  struct stat st;
  ASSERT_EQ(::lstat("LIST", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readWholeFile("elsewhere/REAL.WFL"), "new");
  // The listing leaves out the directory "elsewhere", and LIST.TMP is gone.
  EXPECT_EQ(listDirectory(), std::vector<std::string>{"LIST"});
}

TEST(FileReplacement, OldFileKeptUnderASecondNameOnlyWhenTheNameIsFree) {
  test::TempDir dir;
  writeWholeFile("LIST", "old");
  {
    FileReplacement r("LIST");
    r.keepOldAs("LIST.BAK");
    r.append("new");
    r.commit();
    EXPECT_TRUE(r.keptOld());
  }
  EXPECT_EQ(readWholeFile("LIST.BAK"), "old");
  EXPECT_EQ(readWholeFile("LIST"), "new");
  {
    FileReplacement r("LIST");
    // LIST.BAK is now taken by the first round's copy. The replacement still goes through, but the
    // contents "new" are not kept, and keptOld says so.
    r.keepOldAs("LIST.BAK");
    r.append("newer");
    r.commit();
    EXPECT_FALSE(r.keptOld());
  }
  EXPECT_EQ(readWholeFile("LIST.BAK"), "old");
  EXPECT_EQ(readWholeFile("LIST"), "newer");
}

// Whatever operation meets whatever fault, the name holds the old contents or the new ones,
// and a failure reported leaves no temporary behind.
TEST(FileReplacement, AFaultAnywhereLeavesTheOldFileOrTheNew) {
  const std::string old(5000, 'o');
  const std::string fresh(9000, 'n');
  // A first run with no fault chosen only counts the operations, which sets the range for the loop
  // below.
  FaultPlan counting;
  {
    test::TempDir dir;
    writeWholeFile("LIST", old);
    ScopedFaultPlan planted(counting);
    writeWholeFile("LIST", fresh);
  }
  // The count has to be right before going on, as the loop tries a fault at each position: 3
  // faults at 4 places make 12 runs.
  ASSERT_EQ(counting.seen, 4);  // write, flush, rename, flush of the directory
  for (FileFault fault : {FileFault::crash, FileFault::diskFull, FileFault::ioError}) {
    for (std::int64_t n = 1; n <= counting.seen; ++n) {
      test::TempDir dir;
      writeWholeFile("LIST", old);
      FaultPlan plan{.at = n, .fault = fault};
      bool failed = false;
      try {
        // Planted inside the try block, the plan is gone before a handler runs, so the checks
        // afterwards meet no faults.
        ScopedFaultPlan planted(plan);
        writeWholeFile("LIST", fresh);
      } catch (const SimulatedCrash&) {
        failed = true;
      } catch (const PlatformError& e) {
        failed = true;
        EXPECT_EQ(e.number(), fault == FileFault::diskFull ? err::diskFull : err::deviceIoError);
        EXPECT_FALSE(fileExists("LIST.$$$")) << n;
      }
      EXPECT_TRUE(failed) << n;
      const std::string now = readWholeFile("LIST");
      // Either is right, depending on the position: a fault before the rename leaves the old
      // contents, while one at the directory flush comes when the new file already has the name.
      EXPECT_TRUE(now == old || now == fresh) << "fault " << static_cast<int>(fault) << " at " << n;
    }
  }
}

// One read of a directory's names stands for the looks that used to read it again each.
TEST(DirectoryNames, OneReadServesTheLookupsByNameAndTheListing) {
  test::TempDir dir;
  // Made by their exact names: a write by name would find another spelling already there.
  for (const char* f : {"WREN.WFL", "wren.tmp", "Wren.Tmp", "GONE.WFL", "NOTES.TXT"}) {
    const int fd = ::open(f, O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << f;
    ::close(fd);
  }
  ASSERT_EQ(::mkdir("FOLDER.WFL", 0755), 0);
  ASSERT_EQ(::symlink("WREN.WFL", "LINK.WFL"), 0);
  ASSERT_EQ(::symlink("nowhere", "DANGLING.WFL"), 0);
  const std::vector<std::string> names = directoryNames();
  EXPECT_EQ(names.size(), 10u);  // the two dot entries too: nothing is left out or looked at
  struct Case {
    const char* name;
    const char* found;
  };
  for (const Case& c : std::vector<Case>{{"WREN.WFL", "WREN.WFL"},
                                         {"wren.wfl", "WREN.WFL"},
                                         {"WREN.TMP", "Wren.Tmp"},  // first spelling in byte order
                                         {"wren.tmp", "wren.tmp"},  // its own spelling first
                                         {"WREN.BAK", ""},
                                         {"WREN.WF", ""}}) {
    EXPECT_EQ(findName(c.name, names), c.found) << c.name;
    EXPECT_EQ(findName(c.name, names), c.found[0] ? resolveName(c.name) : "") << c.name;
  }
  // The names were read before these changes: a name gone is dropped when looked at, and a
  // name made since is listed only when it is named.
  removeFile("GONE.WFL");
  writeWholeFile("NEW.WFL", "x");
  const auto cardFiles = [](const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".WFL") == 0;
  };
  EXPECT_EQ(listDirectory(names, cardFiles), (std::vector<std::string>{"LINK.WFL", "WREN.WFL"}));
  EXPECT_EQ(listDirectory(names, cardFiles, "NEW.WFL"),
            (std::vector<std::string>{"LINK.WFL", "NEW.WFL", "WREN.WFL"}));
  EXPECT_EQ(listDirectory(names, cardFiles, "WREN.WFL"),
            (std::vector<std::string>{"LINK.WFL", "WREN.WFL"}));
  EXPECT_EQ(listDirectory(directoryNames(), cardFiles), listDirectory(cardFiles));
}

TEST(RegularFileLength, FindsOnlyRegularFilesAndMakesNothing) {
  test::TempDir dir;
  writeWholeFile("FILE", "12345");
  writeWholeFile("EMPTY", "");
  // Opening a FIFO could block, so its length has to be refused without waiting for a writer.
  ASSERT_EQ(::mkfifo("FIFO", 0644), 0);
  ASSERT_EQ(::mkdir("DIR", 0755), 0);
  EXPECT_EQ(regularFileLength("FILE"), 5);
  EXPECT_EQ(regularFileLength("file"), 5);  // letter case as the old system
  EXPECT_EQ(regularFileLength("EMPTY"), 0);
  // -1 stands for "no regular file", which keeps it apart from the 0 of an empty one.
  EXPECT_EQ(regularFileLength("FIFO"), -1);
  EXPECT_EQ(regularFileLength("DIR"), -1);
  EXPECT_EQ(regularFileLength("MISSING"), -1);
  EXPECT_FALSE(fileExists("MISSING"));
}

TEST(FaultPlan, FullDiskTakesPartOfAWriteAndStillTakesWritesInPlace) {
  test::TempDir dir;
  FileHandle f;
  f.open("DATA", O_RDWR | O_CREAT);
  f.writeAt(0, "0123456789", 10);
  FaultPlan plan{.at = 1, .fault = FileFault::diskFull};
  // Planted after the first write, so operation 1 is the append below.
  ScopedFaultPlan planted(plan);
  EXPECT_THROW(f.writeAt(10, "abcdefgh", 8), PlatformError);
  // Half of the 8 bytes were written before the error: 10 + 4 = 14.
  EXPECT_EQ(f.length(), 14);  // the first half went in
  f.writeAt(0, "AB", 2);      // over bytes already there
  // The disk stays full after the first fault, so even one byte that lengthens the file is
  // refused.
  EXPECT_THROW(f.writeAt(14, "x", 1), PlatformError);
  EXPECT_EQ(readWholeFile("DATA"), "AB23456789abcd");
}

TEST(MoveNoReplace, MovesOnlyOntoAFreeName) {
  test::TempDir dir;
  writeWholeFile("ARRIVED", "new");
  writeWholeFile("TAKEN", "old");
  // The link's target does not exist, so a check that follows links would take the name for free.
  ASSERT_EQ(::symlink("nowhere", "DANGLING"), 0);

  // A taken name, even one that only a dangling link holds, keeps what it has; the arrival
  // stays where it was.
  EXPECT_FALSE(moveNoReplace("ARRIVED", "TAKEN"));
  EXPECT_FALSE(moveNoReplace("ARRIVED", "DANGLING"));
  EXPECT_EQ(readWholeFile("TAKEN"), "old");
  EXPECT_EQ(readWholeFile("ARRIVED"), "new");
  // readlink adds no terminator; 7 is the length of "nowhere", which shows the link itself was
  // left alone.
  char target[16] = {};
  EXPECT_EQ(::readlink("DANGLING", target, sizeof target - 1), 7);

  EXPECT_TRUE(moveNoReplace("ARRIVED", "FREE"));
  EXPECT_EQ(readWholeFile("FREE"), "new");
  EXPECT_FALSE(nameTaken("ARRIVED"));
}

TEST(MoveNoReplace, AFileMadeAfterTheLookIsStillNotReplaced) {
  test::TempDir dir;
  writeWholeFile("ARRIVED", "new");
  // The race a look-then-rename would lose: the name is free when looked at, and taken by the
  // time of the move.
  ASSERT_FALSE(nameTaken("RACE"));
  writeWholeFile("RACE", "made meanwhile");
  EXPECT_FALSE(moveNoReplace("ARRIVED", "RACE"));
  EXPECT_EQ(readWholeFile("RACE"), "made meanwhile");
}

TEST(MoveNoReplace, AFaultLeavesBothNamesAsTheyWere) {
  test::TempDir dir;
  writeWholeFile("ARRIVED", "new");
  // Both rounds use the same names, which works only because a failed move leaves ARRIVED in place
  // and FREE unused.
  for (FileFault fault : {FileFault::ioError, FileFault::crash}) {
    FaultPlan plan{.at = 1, .fault = fault};
    ScopedFaultPlan planted(plan);
    if (fault == FileFault::crash)
      EXPECT_THROW(moveNoReplace("ARRIVED", "FREE"), SimulatedCrash);
    else
      EXPECT_THROW(moveNoReplace("ARRIVED", "FREE"), PlatformError);
  }
  EXPECT_EQ(readWholeFile("ARRIVED"), "new");
  EXPECT_FALSE(nameTaken("FREE"));
}

}  // namespace
}  // namespace wren
