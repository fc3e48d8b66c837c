#include "session/dispatch_table.h"

#include "cards/card_editing.h"
#include "cards/file_list.h"
#include "cards/find_search.h"
#include "cards/labels.h"
#include "core/navigation.h"
#include "screen/ctrl_keys_box.h"
#include "screen/help_panel.h"
#include "screen/menu_bar.h"
#include "terminal/terminal_session.h"
#include "utilities/area_codes.h"
#include "utilities/calendar.h"
#include "utilities/dialler.h"
#include "notepad/notepad.h"
#include "utilities/parameters.h"
#include "utilities/wilbox.h"

namespace wren {

namespace {

Next helpToggle(Program& program, Key&) {
  toggleHelpPanel(program.host, program.helpPanelShown);
  return Next::dispatch;
}

// The key that closes the box stays the current key, so a Ctrl-key pressed there runs at once.
Next utilitiesBox(Program& program, Key& key) {
  key = showCtrlKeysBox(program.host);
  return Next::dispatch;
}

// The menu carries out nothing itself: it hands back the key of the chosen command, which then
// runs exactly as its shortcut does.
Next menuBar(Program& program, Key& key) {
  runMenuBar(program.host, key);
  return Next::dispatch;
}

Next quit(Program&, Key&) { return Next::quit; }

// The utilities: each runs over the main screen and puts back what it covered.
Next exitShell(Program& program, Key&) {
  program.shellCommand.clear();
  return runShellCommand(program);
}

Next wilbox(Program& program, Key&) {
  std::string command = showWilboxMenu(program);
  if (command.empty()) return Next::dispatch;
  program.shellCommand = command;
  return runShellCommand(program);
}

Next areaCodes(Program& program, Key&) {
  showAreaCodes(program);
  return Next::dispatch;
}

Next calendar(Program& program, Key&) {
  showCalendar(program);
  return Next::dispatch;
}

Next notePad(Program& program, Key&) {
  // The note belongs to the current card, and without a card file there is none.
  program.cardFile.requireOpen();
  openNotepad(program);
  return Next::dispatch;
}

Next operatingParameters(Program& program, Key&) {
  editParameters(program);
  return Next::dispatch;
}

}  // namespace

const std::array<DispatchEntry, 30>& dispatchTable() {
  static const std::array<DispatchEntry, 30> table = {{
      {Key::character('/'), menuBar, "menu bar", HandsOn::chosenKey},
      {keys::down, nextCard, "next card"},
      {keys::up, previousCard, "previous card"},
      {keys::pgDn, sevenCardsOn, "seven cards on"},
      {keys::pgUp, sevenCardsBack, "seven cards back"},
      {keys::home, firstCard, "first card"},
      {keys::end, lastCard, "last card"},
      {keys::alt('a'), addCard, "Add Card"},
      {keys::alt('e'), exitShell, "Exit Shell"},
      {keys::alt('h'), helpToggle, "Help Toggle"},
      {keys::alt('m'), modifyCard, "Modify Card"},
      {keys::alt('s'), selectFile, "Select File"},
      {keys::alt('f'), findName, "Find Name"},
      {keys::alt('n'), searchNotes, "Search Notes"},
      {keys::alt('c'), createFile, "Create File"},
      {keys::alt('d'), dialNumber, "Dial Number"},
      {keys::ctrl('r'), areaCodes, "area codes"},
      {keys::alt('x'), quit, "Quit"},
      {keys::alt('p'), printLabel, "Print Label"},
      {keys::alt('u'), utilitiesBox, "Utilities", HandsOn::chosenKey},
      {keys::alt('q'), printAllLabels, "Print All"},
      {keys::ctrl('l'), wilbox, "Wilbox"},
      {keys::ctrl('o'), operatingParameters, "Operating Parameters"},
      {keys::ctrl('e'), exportCard, "Export Card"},
      {keys::ctrl('i'), importCard, "Import Card"},
      {keys::ctrl('d'), deleteCard, "Delete Card"},
      {keys::ctrl('a'), openTerminal, "Farwire terminal"},
      {keys::ctrl('c'), calendar, "Calendar"},
      {keys::ctrl('k'), toggleKeysDisplay, "Keys On/Off"},
      {keys::ctrl('n'), notePad, "NotePad"},
  }};
  return table;
}

std::size_t dispatchIndexOf(Key key) {
  const auto& table = dispatchTable();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].key == key) return i;
  return table.size();
}

}  // namespace wren
