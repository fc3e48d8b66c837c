#include "session/main_loop.h"

#include <new>
#include <utility>
#include <vector>

#include "cards/card_editing.h"
#include "cards/file_list.h"
#include "core/card_recovery.h"
#include "core/main_screen.h"
#include "core/startup.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/terminal/end_request.h"
#include "platform/serial_line.h"
#include "screen/card_form.h"
#include "screen/help_panel.h"
#include "screen/primitives.h"
#include "session/dispatch_table.h"
#include "session/directory_upkeep.h"
#include "utilities/error_report.h"

namespace wren {

Next rebuildMainScreen(Program& program) {
  Host& host = program.host;
  host.video.setPages(2, 0);
  host.video.setTextView(1, 25);
  setColour(host, 10, 1);
  host.video.clearScreen();
  drawCardForm(host);
  toggleHelpPanel(host, program.helpPanelShown);
  // Read again from the disk, the lock kept.
  if (program.cardFile.isOpen()) program.cardFile.closeKeepingLock();
  // The file list is made again once the card is shown: it is read only by Select File.
  program.upkeepDue.fileList = true;
  try {
    openCardFileRecovering(program);
  } catch (const PlatformError&) {
    // Without a card file the card commands report this again; the file list is made first,
    // so that Select File can open another.
    doDirectoryUpkeep(program);
    throw;
  }
  return Next::reloadCardFile;
}

Next reloadCardFile(Program& program) {
  Host& host = program.host;
  if (program.cardFile.countCards() == 0) {
    program.cardCount = 0;
    program.currentCard = 1;
    // Add Card waits for keys of its own before the command loop's first.
    doDirectoryUpkeep(program);
    host.video.setPages(host.video.drawingPage(), 2);
    Key key;
    addCard(program, key);
  }
  program.cardCount = program.cardFile.countCards();
  if (program.currentCard > program.cardCount) program.currentCard = program.cardCount;
  if (program.currentCard < 1) program.currentCard = 1;
  program.card = program.cardFile.readCard(program.currentCard);
  showCard(program);
  host.video.setPages(0, 2);
  host.video.clearScreen();
  host.video.setPages(2, 2);
  refreshStatus(program);
  return Next::commandLoop;
}

namespace {

// The table's rule (dispatch_table.h): the key's entry runs, then the entry of the key it
// hands on if that one stands later, and so on.
Next dispatch(Program& program, Key key) {
  const auto& table = dispatchTable();
  // The first place a key's entry may stand: after the entry that handed the key on.
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = dispatchIndexOf(key);
    if (at == table.size() || at < from) return Next::dispatch;
    const DispatchEntry& entry = table[at];
    if (entry.command == nullptr) return Next::dispatch;
    Key handed = key;
    program.host.lastKeyRead = Key::none();
    const Next next = entry.command(program, handed);
    if (next != Next::dispatch) return next;
    key = entry.handsOn == HandsOn::chosenKey ? handed : program.host.lastKeyRead;
    from = at + 1;
  }
}

}  // namespace

Next commandLoop(Program& program) {
  Host& host = program.host;
  bool idle = false;
  for (;;) {
    doDirectoryUpkeep(program);
    // A key typed ahead of a command is taken at once; otherwise the status fields are drawn
    // after every command, then again only when the clock they show has moved on. Without
    // them there is nothing to wake for but a key.
    Key key = idle ? Key::none() : host.waitKeyFor(0);
    if (key.isNone()) {
      if (program.keysDisplay) {
        refreshStatus(program);
        key = host.waitKeyFor(secondsToNextTick(host.clock));
      } else {
        key = host.waitKey();
      }
      idle = key.isNone();
      if (idle) continue;
    }
    idle = false;
    if (program.rowNoticeWidth > 0) {
      printAt(program.host, 25, 1, std::string(program.rowNoticeWidth, ' '), 12, 1);
      program.rowNoticeWidth = 0;
    }
    const Next next = dispatch(program, key);
    if (next != Next::dispatch) return next;
  }
}

void quitProgram(Program& program) {
  Host& host = program.host;
  try {
    if (program.cardFile.isOpen()) program.cardFile.close();
  } catch (const PlatformError&) {
    // Nothing is left to report to: the program is ending, and every write was flushed with
    // the command that made it.
  }
  host.serial.close();
  setColour(host, 7, 0);
  host.video.setTextView(1, 25);
  host.video.setPages(2, 0);
  host.video.clearScreen();
  host.video.setPages(0, 0);
  host.video.clearScreen();
  try {
    removeFileIfExists("WRENFILE");
  } catch (const PlatformError&) {
  }
  host.flush();
}

namespace {

// One step of the main screen, a failure reported: where the program goes on.
Next runStep(Program& program, Next next) {
  try {
    switch (next) {
      case Next::rebuildMainScreen:
        return rebuildMainScreen(program);
      case Next::reloadCardFile:
        return reloadCardFile(program);
      case Next::dispatch:
      case Next::commandLoop:
        return commandLoop(program);
      case Next::quit:
        break;
    }
  } catch (const PlatformError& e) {
    return reportError(program, e);
  } catch (const std::bad_alloc&) {
    return reportError(program, err::outOfMemory);
  }
  return Next::quit;
}

}  // namespace

void runMainScreen(Program& program, Next next) {
  for (;;) {
    // Asked to end from outside (SIGTERM, SIGHUP) at a wait for a key in any command: the
    // command is left where it stood, nothing it had not yet written is written, and the
    // program ends as Quit ends it.
    try {
      next = runStep(program, next);
    } catch (const EndRequested&) {
      next = Next::quit;
    }
    if (next == Next::quit) {
      quitProgram(program);
      return;
    }
  }
}

int runWrenfold(Program& program) {
  try {
    try {
      if (!startUp(program)) return missingSettings;
    } catch (const PlatformError& e) {
      // Nothing of the main screen stands yet, so whatever failed, it is built next.
      reportError(program, e);
    }
  } catch (const EndRequested&) {
    quitProgram(program);
    return 0;
  }
  runMainScreen(program, Next::rebuildMainScreen);
  return 0;
}

}  // namespace wren
