/*
 * Holds back writes while another program has the card file, and rereads a file that changed
 * underneath. readyToWrite needs an open file, tries to take over as writer, then calls
 * reloadIfChanged; readyToChangeCard also compares the shown card before and after. A reread
 * brings cardCount, currentCard and card back into step. keepTornTail saves a partial last record
 * under its own name before cutting it off.
 */
#include "core/card_file_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/card_recovery.h"
#include "core/main_screen.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/arrivals.h"
#include "platform/files/files.h"
#include "screen/primitives.h"

namespace wren {

int findCardRecord(Program& program, const CardRecord& record) {
  const std::string_view wanted(record.data(), cardRecordLength);
  const int count = program.cardFile.countCards();
  // Of equal records, the lowest number wins.
  for (int n = 1; n <= count; ++n)
    if (program.cardFile.viewCard(n) == wanted) return n;
  return 0;
}

bool reloadIfChanged(Program& program, bool redraw) {
  if (!program.cardFile.changedOnDisk()) return false;
  // A copy, because the search needs the old record and program.card is overwritten below.
  const CardRecord shown = program.card;
  program.cardFile.closeKeepingLock();
  program.cardFile.open(program.cardFileName);
  program.cardCount = program.cardFile.countCards();
  const int found = findCardRecord(program, shown);
  if (found > 0) program.currentCard = found;
  // Card 9 of a file now holding 5 becomes 5; an empty file leaves 1 and reads no card.
  if (program.currentCard > program.cardCount) program.currentCard = program.cardCount;
  if (program.currentCard < 1) program.currentCard = 1;
  if (program.cardCount >= 1) program.card = program.cardFile.readCard(program.currentCard);
  if (redraw && program.cardCount >= 1) {
    if (program.cardCount < 7) eraseStack(program);
    showCard(program);
  }
  return true;
}

bool readyToWrite(Program& program, bool redraw) {
  program.cardFile.requireOpen();
  if (program.cardFile.inUse()) {
    if (!program.cardFile.becomeWriter()) {
      printAt(program.host, 25, 1, inUseNotice, 12, 1);
      return false;
    }
    // The other program has ended: this one writes from now on.
    printAt(program.host, 25, 1, std::string(std::string_view(inUseNotice).size(), ' '), 12, 1);
  }
  // Needed after a takeover too, as the earlier writer may have changed the file.
  reloadIfChanged(program, redraw);
  return true;
}

bool readyToChangeCard(Program& program, bool redraw) {
  const CardRecord before = program.card;
  if (!readyToWrite(program, redraw)) return false;
  // Compares the card, not its number, so one that merely moved still passes.
  return program.card == before;
}

void showCardFileState(Program& program) {
  if (!program.cardFile.isOpen()) return;
  if (program.cardFile.inUse()) {
    printAt(program.host, 25, 1, inUseNotice, 12, 1);
    return;
  }
  const std::int64_t beyond = program.cardFile.cardsBeyondLimit();
  if (beyond == 0) return;
  const std::string text = "CARDS AFTER " + std::to_string(cardFileLimit) + " NOT SHOWN: " +
                           std::to_string(beyond);
  printAt(program.host, 25, 1, text.substr(0, 65), 12, 1);
}

std::string keepTornTail(Program& program) {
  CardFile& file = program.cardFile;
  if (!file.isOpen() || file.inUse() || file.isReadOnly()) return {};
  const std::string tail = file.tornTail();
  if (tail.empty()) return {};
  const std::string base = siblingName(program.cardFileName, ".BAD");
  const std::size_t slash = base.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  const std::string plain = base.substr(directory.size());
  // Written whole under a temporary name first and then given its own without replacing
  // anything, so that a stop part-way leaves no .BAD that holds less than the tail (the
  // temporary is a leftover the next start removes).
  const std::string temporary = base + ".$$$";
  ::unlink(temporary.c_str());
  {
    FileHandle kept;
    // O_EXCL makes the open fail if the name has reappeared since the unlink.
    kept.open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    try {
      kept.writeAt(0, tail.data(), tail.size());
      // Forces the copy to disk before the tail is cut from the card file.
      kept.sync();
      kept.close();
    } catch (const PlatformError&) {
      ::unlink(temporary.c_str());
      throw;
    }
  }
  for (int n = 0; n < 10000; ++n) {
    const std::string name = directory + (n == 0 ? plain : numberedVariant(plain, n));
    if (nameTaken(name) || !moveNoReplace(temporary, name)) continue;
    // Only once the bytes are safe elsewhere.
    file.cutTornTail();
    return name;
  }
  ::unlink(temporary.c_str());
  // None of the 10000 names could be had, so the tail stays in the card file.
  return {};
}

}  // namespace wren
