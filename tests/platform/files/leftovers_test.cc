#include "platform/files/leftovers.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/files/files.h"
#include "support/session.h"

namespace wren {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

void put(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

// As a receiver does on finishing a file: the sender's time is set on it.
void finish(const std::string& path) {
  const timespec times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(Leftovers, FoundByTheirNamesAlone) {
  test::TempDir dir;
  for (const char* name : {"WREN.WFL", "WREN.PRM.$$$", "10-00-00.41", "10-00-00.41.$$$",
                           "WREN.TMP", "NOTE.TXT"})
    put(name, "x");
  fs::create_directory(".wren-arrivals.abc123");
  fs::create_directory(".WREN.WFL.notes");
  fs::create_directory("OTHER.$$$");  // a directory by a replacement's name is found too
  const Leftovers found = findLeftovers();
  EXPECT_EQ(found.replacements, (Names{"10-00-00.41.$$$", "OTHER.$$$", "WREN.PRM.$$$"}));
  EXPECT_EQ(found.cardRewrites, Names{"WREN.TMP"});
  EXPECT_EQ(found.arrivals, Names{".wren-arrivals.abc123"});
  EXPECT_EQ(found.importNotes, Names{".WREN.WFL.notes"});
}

TEST(Leftovers, WhatAStoppedWriterLeftGoesAndALiveOnesStays) {
  test::TempDir dir;
  put("WREN.PRM", "settings");
  put("WREN.PRM.$$$", "half of new sett");  // a save killed before its rename
  fs::create_directory("OTHER.$$$");        // not a file: not ours to remove
  put("NOTE.TXT", "a note");
  FileReplacement live("NOTE.TXT");  // a save under way in another program
  live.append("being written");
  // A transfer killed part-way: one file finished, one cut, one in a subdirectory.
  const std::string killed = ".wren-arrivals.killed";
  put(killed + "/WHOLE.TXT", "whole");
  finish(killed + "/WHOLE.TXT");
  put(killed + "/CUT.TXT", "cu");
  put(killed + "/sub/DEEP.TXT", "deep");
  finish(killed + "/sub/DEEP.TXT");
  // A transfer under way in another program.
  ArrivalDirectory running;
  put(running.path() + "/COMING.TXT", "still coming");
  finish(running.path() + "/COMING.TXT");

  const std::vector<Arrival> arrived = finishLeftovers(findLeftovers());
  ASSERT_EQ(arrived.size(), 3u);
  EXPECT_EQ(arrived[0].saved, "");  // CUT.TXT, removed
  EXPECT_EQ(arrived[1].saved, "WHOLE.TXT");
  EXPECT_EQ(arrived[2].saved, "DEEP1.TXT");  // as a finished transfer names a path
  EXPECT_EQ(readWholeFile("WHOLE.TXT"), "whole");
  EXPECT_EQ(readWholeFile("DEEP1.TXT"), "deep");
  EXPECT_FALSE(fs::exists("CUT.TXT"));
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_FALSE(fs::exists("WREN.PRM.$$$"));
  EXPECT_EQ(readWholeFile("WREN.PRM"), "settings");
  EXPECT_TRUE(fs::is_directory("OTHER.$$$"));
  EXPECT_TRUE(fs::exists(running.path() + "/COMING.TXT"));
  EXPECT_FALSE(fs::exists("COMING.TXT"));
  // The live save goes on undisturbed.
  live.commit();
  EXPECT_EQ(readWholeFile("NOTE.TXT"), "being written");
}

}  // namespace
}  // namespace wren
