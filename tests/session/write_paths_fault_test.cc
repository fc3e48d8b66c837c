// The files other than the card file that the programs write, each met by a crash, a failing
// disk and a full disk at every one of its file operations in turn. After each, the directory
// is read as the next start reads it: a file written anew holds its old contents or its new
// ones whole, a log its old text followed by whole entries, and nothing else is touched.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "cards/file_list.h"
#include "convert/converter.h"
#include "cardfile/card_file.h"
#include "core/settings.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "support/call_session.h"
#include "support/card_fixtures.h"
#include "support/fault_sweep.h"
#include "support/main_screen_session.h"
#include "terminal/macros.h"
#include "terminal/session_log.h"
#include "utilities/area_codes.h"

namespace wren {
namespace {

using test::sweepFaults;
using test::underFaults;

// Goes down a path that raises its failures, as a command's caller would see them.
bool runReporting(FaultPlan& plan, const std::function<void()>& path) {
  try {
    return underFaults(plan, path);
  } catch (const PlatformError&) {
    return false;
  }
}

std::set<std::string> filesHere() {
  const std::vector<std::string> names = listDirectory();
  return {names.begin(), names.end()};
}

// A name with ".$$$" is what a rewrite leaves behind when the program is stopped in it, and
// only then.
void expectNoLeftover(bool crashed) {
  if (crashed) return;
  for (const std::string& name : filesHere())
    EXPECT_EQ(name.find(".$$$"), std::string::npos) << name << " left behind";
}

// Line ends spelled out, for a failure's message.
std::string shown(const std::string& text) {
  return std::regex_replace(std::regex_replace(text, std::regex("\r"), "\\r"), std::regex("\n"), "\\n");
}

// The terminal goes on after a failure it reports: to its end, unless a full disk's notice
// still waits for a key when the script runs out.
void expectWentOn(const test::CallSession& s, bool crashed) {
  if (crashed || s.ended) return;
  EXPECT_TRUE(s.frames.saw(24, 12, "DISK FULL")) << "the terminal stopped";
}

TEST(WritePathFaults, ParametersFileIsTheOldOrTheNew) {
  const Settings old;
  Settings changed;
  changed.modemString = "ATX4 S0=0";
  changed.menuTitles[0] = "Editor";
  changed.menuPaths[0] = "vi notes.txt";
  sweepFaults([&](FaultPlan& plan, const std::string& where) {
    SCOPED_TRACE(where);
    test::TempDir dir;
    writeWholeFile(settingsFileName, formatSettings(old));
    const bool crashed = runReporting(plan, [&] { saveSettings(changed); });
    const Settings found = loadSettings();
    EXPECT_TRUE(found == old || found == changed) << readWholeFile(settingsFileName);
    expectNoLeftover(crashed);
  });
}

TEST(WritePathFaults, MacroFileIsTheOldOrTheNew) {
  MacroTexts old, changed;
  for (std::size_t n = 0; n < 12; ++n) old[n] = "old " + std::to_string(n + 1);
  changed = old;
  changed[2] = "new three";
  sweepFaults([&](FaultPlan& plan, const std::string& where) {
    SCOPED_TRACE(where);
    test::CallSession s;
    writeWholeFile(macroFileName, formatMacroFile(old));
    s.calls.key(keys::alt('m')).text("3\r").text("new three\r").text("\r").key(keys::alt('x'));
    const bool crashed = underFaults(plan, [&] { s.run(); });
    const std::vector<std::string> found = parseMacroFile(readWholeFile(macroFileName));
    EXPECT_TRUE(found == std::vector<std::string>(old.begin(), old.end()) ||
                found == std::vector<std::string>(changed.begin(), changed.end()))
        << readWholeFile(macroFileName);
    expectWentOn(s, crashed);
    expectNoLeftover(crashed);
  });
}

TEST(WritePathFaults, LogKeepsItsOldTextAndTakesOnlyWholeEntries) {
  const std::string earlier = "earlier call\r\n";
  const std::string stamp = " \r\n \r\nLOG (OPENED|CLOSED): \\d\\d-\\d\\d-\\d{4} +TIME: \\d\\d:\\d\\d:\\d\\d";
  // What this call logs, each entry whole or not at all: the opening line, the text
  // received (the line feed moves the cursor and is not logged), the closing line. A failure
  // switches the log off, so the second Alt-L opens it again, and the end closes it.
  const std::regex whole("earlier call\r\n(" + stamp + ")?(line one\r)?(" + stamp + ")?((" +
                         stamp + "){2})?");
  sweepFaults([&](FaultPlan& plan, const std::string& where) {
    SCOPED_TRACE(where);
    test::CallSession s(test::CallSession::noteWithDuplex('H'));
    appendToFile(logFileName, earlier);
    s.modem.reply("ATD", "CONNECT");
    s.calls.key(keys::alt('d')).idle(3).key(keys::alt('l')).remote("line one\r\n").idle(0.2)
        .key(keys::alt('l')).key(keys::alt('x'));
    const bool crashed = underFaults(plan, [&] { s.run(); });
    const std::string log = readWholeFile(logFileName);
    EXPECT_TRUE(std::regex_match(log, whole)) << shown(log);
    if (plan.at == 0) {
      EXPECT_NE(log.find("line one"), std::string::npos);
    }
    expectWentOn(s, crashed);
  });
}

TEST(WritePathFaults, FileListIsTheOldOrTheNew) {
  const std::string oldList = "old list\r\n";
  std::string newList;
  sweepFaults([&](FaultPlan& plan, const std::string& where) {
    SCOPED_TRACE(where);
    test::Session s;
    writeWholeFile("CLUB.WFL", std::string(cardRecordLength, 'c'));
    writeWholeFile("WREN.WFL", std::string(2 * cardRecordLength, 'w'));
    writeWholeFile("WRENFILE", oldList);
    const bool crashed = runReporting(plan, [&] { refreshFileList(s.program); });
    const std::string found = readWholeFile("WRENFILE");
    if (plan.at == 0) {
      newList = found;
      ASSERT_NE(newList.find("CLUB"), std::string::npos);
    }
    EXPECT_TRUE(found == oldList || found == newList) << found;
    expectNoLeftover(crashed);
  });
}

TEST(WritePathFaults, MissingAreaTableLeftEmptyOrNotAtAll) {
  sweepFaults([&](FaultPlan& plan, const std::string& where) {
    SCOPED_TRACE(where);
    test::MainScreenSession s({test::card("Able"), test::card("Baker")});
    const std::string cards = readWholeFile("WREN.WFL");
    s.script.idle(0.1).key(keys::ctrl('r')).idle(6);
    const bool crashed = underFaults(plan, [&] { s.run(); });
    EXPECT_LE(regularFileLength(areaTableName), 0) << "the table was given contents";
    EXPECT_EQ(readWholeFile("WREN.WFL"), cards);
    expectNoLeftover(crashed);
  });
}

TEST(WritePathFaults, NoteRemovalLeavesTheNoteWholeOrGoneAndEveryCard) {
  const std::string itsNote = "09-00-00.1", otherNote = "01-02-03.4";
  sweepFaults([&](FaultPlan& plan, const std::string& where) {
    SCOPED_TRACE(where);
    CardRecord able = test::card("Able"), baker = test::card("Baker");
    able.set(CardField::noteFile, itsNote);
    baker.set(CardField::noteFile, otherNote);
    test::MainScreenSession s({able, baker});
    writeWholeFile(itsNote, "old note");
    writeWholeFile(otherNote, "Baker's note");
    s.script.key(keys::ctrl('n')).key(keys::ctrl('d')).idle(0.1);
    const bool crashed = underFaults(plan, [&] { s.run(); });
    if (fileExists(itsNote)) {
      EXPECT_EQ(readWholeFile(itsNote), "old note");
    }
    EXPECT_EQ(readWholeFile(otherNote), "Baker's note");
    const std::string bytes = readWholeFile("WREN.WFL");
    ASSERT_EQ(bytes.size(), 2 * cardRecordLength);
    CardRecord unmarked = able;
    unmarked.set(CardField::noteFile, "");
    const std::string first = bytes.substr(0, cardRecordLength);
    EXPECT_TRUE(first == able.whole() || first == unmarked.whole());
    EXPECT_EQ(bytes.substr(cardRecordLength), baker.whole());
    if (plan.at == 0) {
      EXPECT_FALSE(fileExists(itsNote));
    }
    expectNoLeftover(crashed);
  });
}

// An old record of 151 bytes: the converter reads any bytes as one.
std::string oldRecords(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    std::string r = "Person " + std::to_string(i);
    r.resize(151, ' ');
    out += r;
  }
  return out;
}

TEST(WritePathFaults, ConvertedCardFileIsTheOldOrTheNew) {
  const std::string source = oldRecords(300);
  const std::string previous(3 * cardRecordLength, 'p');
  std::string converted;
  sweepFaults([&](FaultPlan& plan, const std::string& where) {
    SCOPED_TRACE(where);
    test::Session s;
    writeWholeFile("LIST.DAT", source);
    writeWholeFile("LIST.WFL", previous);
    s.script.text("LIST").key(keys::enter);
    const bool crashed = runReporting(plan, [&] { convertCardFile(s.host); });
    const std::string found = readWholeFile("LIST.WFL");
    if (plan.at == 0) {
      converted = found;
      ASSERT_EQ(converted.size(), 300 * cardRecordLength);
    }
    EXPECT_TRUE(found == previous || found == converted) << found.size() << " bytes";
    EXPECT_EQ(readWholeFile("LIST.DAT"), source);
    expectNoLeftover(crashed);
  });
}

}  // namespace
}  // namespace wren
