// An import stopped between replacing the card file and moving its notes in is finished by the
// next opening of the card file by the program or the contacts tool; one stopped before the replacement is
// undone. No note is ever removed that a card names, and none is left that no card names.
#include "cardfile/import_recovery.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/card_recovery.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/files/card_lock.h"
#include "platform/files/files.h"
#include "session/directory_upkeep.h"
#include "support/card_fixtures.h"
#include "support/modem_peer.h"
#include "support/session.h"

namespace wren {
namespace {

namespace fs = std::filesystem;

// LIST.WFL naming 10-00-00.41 (left aside by the import) and 10-00-01.41 (moved in already);
// the private directory also holds a note of the import that no card names.
void stoppedAfterTheReplacement(const std::string& file) {
  CardRecord a = test::card("Anna"), b = test::card("Bert");
  a.set(CardField::noteFile, "10-00-00.41");
  b.set(CardField::noteFile, "10-00-01.41");
  test::writeCardFile(file, {a, b, test::card("Cara")});
  fs::create_directory("." + file + ".notes");
  writeWholeFile("." + file + ".notes/10-00-00.41", "Anna's note");
  writeWholeFile("10-00-01.41", "Bert's note");
  writeWholeFile("." + file + ".notes/10-00-02.41", "a note of a card not added");
}

TEST(StoppedImport, TheNotesTheCardsNameAreMovedInAndTheRestRemoved) {
  test::TempDir dir;
  stoppedAfterTheReplacement("LIST.WFL");
  const std::string cards = readWholeFile("LIST.WFL");
  EXPECT_TRUE(finishStoppedImport("LIST.WFL").empty());
  EXPECT_EQ(readWholeFile("10-00-00.41"), "Anna's note");
  EXPECT_EQ(readWholeFile("10-00-01.41"), "Bert's note");
  EXPECT_FALSE(fs::exists("10-00-02.41"));
  EXPECT_FALSE(fs::exists(".LIST.WFL.notes"));
  EXPECT_EQ(readWholeFile("LIST.WFL"), cards);
  // Nothing to do the next time.
  EXPECT_TRUE(finishStoppedImport("LIST.WFL").empty());
}

TEST(StoppedImport, ANoteWhoseNameIsTakenStaysAsideAndNothingIsWrittenOver) {
  test::TempDir dir;
  stoppedAfterTheReplacement("LIST.WFL");
  writeWholeFile("10-00-00.41", "someone else's file");
  EXPECT_EQ(finishStoppedImport("LIST.WFL"), std::vector<std::string>{"10-00-00.41"});
  EXPECT_EQ(readWholeFile("10-00-00.41"), "someone else's file");
  EXPECT_EQ(readWholeFile(".LIST.WFL.notes/10-00-00.41"), "Anna's note");
}

TEST(StoppedImport, NothingIsDoneWhileAnotherHoldsTheCardFile) {
  test::TempDir dir;
  stoppedAfterTheReplacement("LIST.WFL");
  {
    CardFileLock other;
    ASSERT_TRUE(other.tryLock("LIST.WFL"));
    if (other.held()) {
      finishStoppedImport("LIST.WFL");
      EXPECT_TRUE(fs::exists(".LIST.WFL.notes/10-00-00.41"));
      EXPECT_TRUE(fs::exists(".LIST.WFL.notes/10-00-02.41"));
    }
  }
  finishStoppedImport("LIST.WFL");
  EXPECT_EQ(readWholeFile("10-00-00.41"), "Anna's note");
}

// The card file the program opens has its import finished first, so that no card opens a
// note still aside; another card file's waits until the first screen is out.
TEST(StoppedImport, TheProgramFinishesItsOwnBeforeOpeningAndAnothersOnceTheScreenIsOut) {
  for (const std::string file : {"WREN.WFL", "LIST.WFL"}) {
    test::Session s;
    saveSettings(Settings{});
    stoppedAfterTheReplacement(file);
    test::ScopedEnv builtIn("WRENFOLD_COM1", nullptr);
    s.run([&] {
      startUp(s.program);
      openCardFileRecovering(s.program);
    });
    EXPECT_EQ(fs::exists("10-00-00.41"), file == "WREN.WFL") << file;
    s.run([&] { doDirectoryUpkeep(s.program); });
    EXPECT_EQ(readWholeFile("10-00-00.41"), "Anna's note") << file;
    EXPECT_FALSE(fs::exists("10-00-02.41")) << file;
    EXPECT_FALSE(fs::exists("." + file + ".notes")) << file;
  }
}

}  // namespace
}  // namespace wren
