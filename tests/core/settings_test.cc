/*
 * Checks that a Settings value survives the trip to text and back. One test compares the formatted
 * text byte for byte, one goes through the real file in a temporary directory, and the others hand
 * text straight to parseSettings. Values the text does not reach are expected to keep their
 * defaults.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "support/session.h"

namespace wren {
namespace {

TEST(SettingsFile, FactoryValuesWrittenByteForByte) {
  std::string text = formatSettings(Settings{});
  EXPECT_EQ(text,
            "\"1\",\"P\",\"WREN.WFL\",\"ATV1\",\"\"\r\n"
            "\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
            "\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
  // The first line is 3+3+10+6+2 characters of quoted values and 4 commas, so its line end starts
  // at 28.
  EXPECT_EQ(text.find("\r\n"), 28u);
}

TEST(SettingsFile, SaveAndLoadKeepEveryValueIncludingCommas) {
  test::TempDir dir;
  Settings s;
  s.comPort = "2";
  s.defaultFile = "CLUB.WFL";
  s.dialModifier = ",,";
  s.menuTitles[0] = "Spread, sheet";
  s.menuPaths[5] = "calc -x";
  saveSettings(s);
  EXPECT_EQ(loadSettings(), s);
}

TEST(SettingsFile, OddFilesLoadWhatTheyCan) {
  struct Case {
    const char* name;
    std::string text;
    Settings expected;
  };
  Settings fewer;
  fewer.comPort = "2";
  fewer.dialMode = "T";
  Settings unquoted;
  unquoted.comPort = "2";
  unquoted.defaultFile = "MY.WFL";
  unquoted.menuTitles[0] = "Edit";
  unquoted.menuTitles[1] = "x";
  Settings lfOnly;
  lfOnly.modemString = "AT&F";
  // The second line of the text is empty, so "ls" belongs to the third; skipping empty lines would
  // put it in menuTitles[0].
  lfOnly.menuPaths[0] = "ls";
  Settings empty;
  Settings blankFirst;
  // An empty line still gives a first value, the empty one; text with no line at all leaves the
  // default.
  blankFirst.comPort = "";
  for (const Case& c : {
           Case{"fewer values", "\"2\",\"T\"\r\n", fewer},
           Case{"unquoted", "2 , P,  MY.WFL  ,ATV1,\r\nEdit,x\r\n", unquoted},
           Case{"LF only", "\"1\",\"P\",\"WREN.WFL\",\"AT&F\",\"\"\n\n\"ls\"\n", lfOnly},
           Case{"CR only", "\"1\",\"P\",\"WREN.WFL\",\"AT&F\",\"\"\r\r\"ls\"\r", lfOnly},
           Case{"blank line", "\r\n", blankFirst},
           Case{"empty", "", empty},
       })
    EXPECT_EQ(parseSettings(c.text), c.expected) << c.name;
}

TEST(SettingsFile, BinaryAndHugeFilesDoNotHurt) {
  std::string binary = "\"1\",\"P\",\"A\x01\xff.WFL\"\r\n";
  // The length is passed because the leading NULs would end a plain C string at once.
  binary += std::string("\0\0\xfe,\"", 5);
  Settings s = parseSettings(binary);
  EXPECT_EQ(s.defaultFile, "A\x01\xff.WFL");
  std::string huge(4 << 20, 'x');
  huge += "\r\n\"t\"";
  s = parseSettings(huge);
  EXPECT_EQ(s.comPort.size(), 4u << 20);
  EXPECT_EQ(s.menuTitles[0], "t");
}

}  // namespace
}  // namespace wren
