/*
 * Checks the rules that sort file names by their form alone: note files, the program's own files,
 * its temporaries and plain names. It also checks how a note name is built from the time and the
 * day of the year. No file is made or looked at.
 */
#include "platform/files/file_names.h"

#include <gtest/gtest.h>

namespace wren {
namespace {

TEST(FileNames, NoteFileNameForm) {
  struct Case {
    const char* name;
    bool note;
  };
  // The form is three pairs of digits joined by hyphens, a dot, and one to three digits for the
  // day.
  const Case cases[] = {
      {"14-05-33.41", true},  {"00-00-00.1", true},    {"23-59-59.366", true},
      {"WREN.WFL", false},    {"wren.prm", false},     {"14-05-33.", false},
      {"14-05-33.4100", false}, {"14-05-33", false},   {"1-05-33.41", false},
      {"14_05_33.41", false}, {"../05-33.41", false},  {"14-05-3a.41", false},
      {"14-05-33.4a", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isNoteFileName(c.name), c.note) << c.name;
}

TEST(FileNames, TheProgramsOwnFilesInAnyLetterCase) {
  for (const char* own : {"WREN.WFL", "wren.wfl", "Friends.Wfl", "WREN.TMP", "wren.bak", "WREN.PRM",
                          "wrenfile", "WRENAREA.TXT", "wrendial.txt", "MACRO.PRM", "fw.log",
                          "14-05-33.41", ".WREN.WFL.sync", ".friends.wfl.SYNC", ".WREN.WFL.notes"})
    EXPECT_TRUE(isOwnFileName(own)) << own;
  // A card file needs a stem before its extension, so .WFL is not one, and neither is .WFL.sync
  // built on it.
  for (const char* other : {"WELCOME.TXT", "WFL", ".WFL", "WREN.WFLX", "NOTE.TXT", "MACRO.PRM.1",
                            "FW.LOG1", "14-05-33", "WREN.WFL.sync", ".WFL.sync",
                            ".WREN.WFL.sync.1"})
    EXPECT_FALSE(isOwnFileName(other)) << other;
}

TEST(FileNames, TemporariesAreKnownByNameAndAreOwnFiles) {
  const struct {
    const char* name;
    TemporaryName kind;
  } cases[] = {
      {"14-05-33.41.$$$", TemporaryName::replacement},
      {"wren.prm.$$$", TemporaryName::replacement},
      {"WREN.TMP", TemporaryName::cardRewrite},
      {".wren-arrivals.a1B2c3", TemporaryName::arrivals},
      {".WREN.WFL.notes", TemporaryName::importNotes},
      {"$$$", TemporaryName::none},
      {".$$$", TemporaryName::none},
      {".wren-arrivals.", TemporaryName::none},
      {"wren-arrivals.x", TemporaryName::none},
      {"notes", TemporaryName::none},
      {"WREN.WFL", TemporaryName::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(temporaryNameOf(c.name), c.kind) << c.name;
    // The rule runs one way: each temporary is an own file, but WREN.WFL is an own file and no
    // temporary.
    if (c.kind != TemporaryName::none) {
      EXPECT_TRUE(isOwnFileName(c.name)) << c.name;
    }
  }
}

TEST(FileNames, PlainNames) {
  EXPECT_TRUE(isPlainName("WREN.WFL"));
  EXPECT_FALSE(isPlainName(""));
  EXPECT_FALSE(isPlainName("."));
  EXPECT_FALSE(isPlainName(".."));
  EXPECT_FALSE(isPlainName("/x/zq.WFL"));
  EXPECT_FALSE(isPlainName("a/b"));
  // The length is given so that the view reaches past the null byte; without it the name would end
  // at a.
  EXPECT_FALSE(isPlainName(std::string_view("a\0b", 3)));
}

TEST(FileNames, NamesFromTheClock) {
  // February 10 is day 31 + 10 = 41, written without padding.
  EXPECT_EQ(noteFileName(14 * 3600 + 5 * 60 + 33, dayOfYear(2026, 2, 10)), "14-05-33.41");
  EXPECT_EQ(dayOfYear(2026, 1, 1), 1);
  EXPECT_EQ(dayOfYear(2024, 12, 31), 366);
  EXPECT_EQ(dayOfYear(2023, 12, 31), 365);
  // 1900 is no leap year, so March 1 is day 31 + 28 + 1 = 60; 2000 is one, which makes it 61.
  EXPECT_EQ(dayOfYear(1900, 3, 1), 60);
  EXPECT_EQ(dayOfYear(2000, 3, 1), 61);
}

}  // namespace
}  // namespace wren
