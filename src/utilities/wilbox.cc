#include "utilities/wilbox.h"

#include <algorithm>

#include "core/card_recovery.h"
#include "core/main_screen.h"
#include "platform/host.h"
#include "platform/programs/command_interpreter.h"
#include "screen/card_form.h"
#include "screen/help_panel.h"
#include "screen/primitives.h"

namespace wren {

std::string showWilboxMenu(Program& program) {
  Host& host = program.host;
  CellImage saved = makeCellImage(900);
  getRegion(host, 7, 26, 21, 54, saved);
  setColour(host, 15, 1);
  drawFrame(host, 7, 26, 21, 54);
  printAt(host, 7, 35, "< Wilbox >", 13, 1);
  printAt(host, 21, 28, std::string(25, ' '), 15, 7);
  for (int k = 1; k <= 6; ++k)
    printAt(host, 7 + 2 * k, 32, program.settings.menuTitles[static_cast<std::size_t>(k - 1)], 11, 1);
  for (int k = 1; k <= 6; ++k)
    printAt(host, 7 + 2 * k, 29, std::string{static_cast<char>('0' + k), '.'}, 13, 1);
  printAt(host, 21, 29, "Select #", 1, 7);
  printAt(host, 21, 40, "ESC = Return", 1, 7);

  std::string command;
  for (;;) {
    const Key key = host.waitKey();
    if (key == keys::esc) break;
    if (!key.isExtended() && key.character() >= '1' && key.character() <= '6') {
      // The digit less '1' is the index: key 3 takes menuPaths[2].
      command = program.settings.menuPaths[static_cast<std::size_t>(key.character() - '1')];
      break;
    }
  }
  putRegion(host, 7, 26, 21, 54, saved);
  return command;
}

Next runShellCommand(Program& program) {
  Host& host = program.host;
  host.video.setPages(0, 0);
  host.video.setTextView(1, 25);
  setColour(host, 11, 1);
  host.video.clearScreen();
  host.video.setCursorShape(7, 7);
  host.video.showCursor(false);
  const bool interactive = program.shellCommand.empty();
  const std::string notice = "Type EXIT To Return To Wrenfold";
  if (interactive) printAt(host, 1, 1, notice);
  const int remembered = program.currentCard;

  // The working directory is noted and restored by the interpreter itself. The screen just
  // cleared is the one the command gets, its output starting at the top left (after the
  // notice, for the shell).
  ChildRun run;
  run.showScreen = true;
  if (interactive) {
    host.video.locate(1, static_cast<int>(notice.size()) + 1);
    runInteractiveShell(host, run);
  } else {
    host.video.locate(1, 1);
    runCommandLine(host, program.shellCommand, run);
  }

  host.video.setPages(2, 0);
  setColour(host, 10, 1);
  host.video.clearScreen();
  // The other program may have rewritten the card file (a card tool run from the menu, say):
  // what we hold of it in memory is read again.
  if (program.cardFile.isOpen()) program.cardFile.close();
  openCardFileRecovering(program);
  // The command may have made or removed card files.
  program.upkeepDue.fileList = true;
  drawCardForm(host);
  program.helpPanelShown = program.helpPanelShown ? 0 : 1;
  toggleHelpPanel(host, program.helpPanelShown);
  program.cardCount = program.cardFile.countCards();
  if (program.cardCount == 0) return Next::reloadCardFile;
  program.currentCard = std::clamp(remembered, 1, program.cardCount);
  program.card = program.cardFile.readCard(program.currentCard);
  showCard(program);
  host.video.setPages(2, 2);
  refreshStatus(program);
  return Next::commandLoop;
}

}  // namespace wren
