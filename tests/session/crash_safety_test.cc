// Every change to a card file (and the save of a note), met by a fault at each of its file operations in turn: a full
// disk, a failing disk, or a stop of the program. After each, the directory is opened as the
// next start opens it, and every card must be there exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "core/card_recovery.h"
#include "core/settings.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "session/directory_upkeep.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"

namespace wren {
namespace {

using Records = std::vector<std::string>;

constexpr int cardsInFile = 300;
// The card the commands work on: it has a note file, which a deletion removes with it.
constexpr int workedOn = 7;
const std::string itsNote = "10-11-12.345";

// Files beside the card file that no command of these may change.
const std::map<std::string, std::string> bystanders = {
    {"OTHER.WFL", std::string(2 * cardRecordLength, 'o')},
    {"WREN.PRM", formatSettings(Settings{})},
    {"01-02-03.4", "another card's note"},
    {"letter.txt", "not the program's"},
};

std::vector<CardRecord> startingCards() {
  std::vector<CardRecord> cards;
  for (int i = 1; i <= cardsInFile; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Person %03d", i);
    CardRecord c = test::card(name, "555-" + std::to_string(1000 + i), "met in " + std::to_string(i));
    if (i == workedOn) c.set(CardField::noteFile, itsNote);
    if (i == workedOn + 1) c.set(CardField::noteFile, "01-02-03.4");
    cards.push_back(c);
  }
  return cards;
}

Records recordsOf(const std::string& bytes) {
  Records out;
  for (std::size_t at = 0; at + cardRecordLength <= bytes.size(); at += cardRecordLength)
    out.push_back(bytes.substr(at, cardRecordLength));
  return out;
}

std::string marked(std::string record) {
  CardRecord r = CardRecord::fromBytes(record.data());
  r.set(CardField::name, "~ ");
  return r.whole();
}

struct Command {
  const char* name;
  std::function<void(test::ScriptedKeys&)> keys;
  // Whether the changed card must be there in one form or the other (a modification), or
  // may be missing (a deletion, an addition stopped before its append).
  bool changedStays;
};

const Command commands[] = {
    {"Add",
     [](test::ScriptedKeys& k) {
       k.key(keys::alt('a')).text("Newcomer").key(keys::enter).text("1 New Road").key(keys::esc);
     },
     false},
    {"Modify",
     [](test::ScriptedKeys& k) {
       for (int i = 1; i < workedOn; ++i) k.key(keys::down);
       k.key(keys::alt('m')).text("Zed ").key(keys::esc);
     },
     true},
    {"Delete",
     [](test::ScriptedKeys& k) {
       for (int i = 1; i < workedOn; ++i) k.key(keys::down);
       k.key(keys::ctrl('d')).text("y").key(keys::enter);
     },
     false},
    {"NotePad save",
     [](test::ScriptedKeys& k) {
       for (int i = 1; i < workedOn; ++i) k.key(keys::down);
       k.key(keys::ctrl('n')).text("More: ").key(keys::ctrl('s')).key(keys::esc);
     },
     false},
};

const std::string itsNoteText = "the worked-on card's note";

struct Outcome {
  Records records;
  std::int64_t length = 0;
  std::map<std::string, std::string> files;
  bool crashed = false;
};

// Runs the command in a fresh directory under the plan, then opens the directory as a new
// start would and reads what it finds.
Outcome runUnder(const Command& command, FaultPlan& plan) {
  test::MainScreenSession s(startingCards());
  for (const auto& [name, bytes] : bystanders) writeWholeFile(name, bytes);
  writeWholeFile(itsNote, itsNoteText);
  command.keys(s.script);
  Outcome out;
  {
    ScopedFaultPlan planted(plan);
    try {
      s.run();
    } catch (const SimulatedCrash&) {
      out.crashed = true;
    }
  }
  // Its lock goes with the program, as a killed process's does.
  s.program.cardFile.releaseLock();
  Program next(s.host);
  next.cardFileName = "WREN.WFL";
  openCardFileRecovering(next);
  // As the main screen does once the card is shown.
  doDirectoryUpkeep(next);
  next.cardFile.close();
  const std::string bytes = readWholeFile("WREN.WFL");
  out.length = static_cast<std::int64_t>(bytes.size());
  out.records = recordsOf(bytes);
  for (const std::string& name : listDirectory()) out.files[name] = readWholeFile(name);
  return out;
}

void expectNothingLost(const Command& command, const Records& before, const Outcome& clean,
                       const Outcome& got, const std::string& where) {
  const Records& after = clean.records;
  SCOPED_TRACE(where);
  EXPECT_EQ(got.length % cardRecordLength, 0) << "a torn record";
  const std::set<std::string> was(before.begin(), before.end());
  const std::set<std::string> is(after.begin(), after.end());
  // The cards the command changed, in each form they may take.
  std::set<std::string> changed;
  for (const std::string& r : before)
    if (!is.contains(r)) changed.insert({r, marked(r)});
  for (const std::string& r : after)
    if (!was.contains(r)) changed.insert(r);

  std::map<std::string, int> seen;
  for (const std::string& r : got.records) ++seen[r];
  int changedSeen = 0;
  for (const auto& [record, times] : seen) {
    EXPECT_EQ(times, 1) << "twice: " << record.substr(0, 32);
    if (changed.contains(record)) {
      ++changedSeen;
    } else {
      EXPECT_TRUE(was.contains(record)) << "from nowhere: " << record.substr(0, 32);
    }
  }
  for (const std::string& r : before) {
    if (!changed.contains(r)) {
      EXPECT_TRUE(seen.contains(r)) << "lost: " << r.substr(0, 32);
    }
  }
  EXPECT_LE(changedSeen, 1);
  if (command.changedStays) {
    EXPECT_EQ(changedSeen, 1);
  }
  // A failure the program reported leaves no card named "~".
  if (!got.crashed) {
    for (const std::string& r : got.records) EXPECT_NE(r.substr(0, 2), "~ ") << "left marked";
  }

  EXPECT_FALSE(got.files.contains("WREN.WFL.$$$")) << "a rewrite's leftover stays";
  EXPECT_FALSE(got.files.contains("WREN.TMP")) << "a deletion's leftover stays";
  for (const auto& [name, bytes] : bystanders) {
    ASSERT_TRUE(got.files.contains(name)) << name << " removed";
    EXPECT_EQ(got.files.at(name), bytes) << name << " changed";
  }
  // The worked-on card's note goes only with the card.
  const bool cardThere = std::any_of(got.records.begin(), got.records.end(), [&](const std::string& r) {
    return r == before[workedOn - 1] || r == marked(before[workedOn - 1]);
  });
  if (cardThere) {
    EXPECT_TRUE(got.files.contains(itsNote)) << "the note went without its card";
  }
  // A note being saved is the old text or the new, never part of one.
  if (got.files.contains(itsNote)) {
    const std::string& text = got.files.at(itsNote);
    const bool asBefore = text == itsNoteText;
    const bool asSaved = clean.files.contains(itsNote) && text == clean.files.at(itsNote);
    EXPECT_TRUE(asBefore || asSaved) << "the note reads: " << text;
  }
}

TEST(CrashSafety, EveryFaultAtEveryFileOperationLosesNoCard) {
  for (const Command& command : commands) {
    FaultPlan counting;
    const Outcome clean = runUnder(command, counting);
    const std::int64_t operations = counting.seen;
    ASSERT_GT(operations, 3) << command.name;
    std::string all;
    for (const CardRecord& c : startingCards()) all += c.whole();
    const Records before = recordsOf(all);
    ASSERT_TRUE(clean.records != before || clean.files.at(itsNote) != itsNoteText)
        << command.name << " changed nothing";
    expectNothingLost(command, before, clean, clean, std::string(command.name) + " clean");

    for (FileFault fault : {FileFault::crash, FileFault::diskFull, FileFault::ioError}) {
      for (std::int64_t n = 1; n <= operations; ++n) {
        FaultPlan plan{.at = n, .fault = fault};
        const Outcome got = runUnder(command, plan);
        expectNothingLost(command, before, clean, got,
                          std::string(command.name) + ", fault " +
                              std::to_string(static_cast<int>(fault)) + " at operation " +
                              std::to_string(n) + " of " + std::to_string(operations));
      }
    }
  }
}

}  // namespace
}  // namespace wren
