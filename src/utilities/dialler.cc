#include "utilities/dialler.h"

#include <algorithm>

#include "core/modem.h"
#include "core/program.h"
#include "platform/error.h"
#include "platform/host.h"
#include "platform/serial_line.h"
#include "platform/terminal/video.h"
#include "platform/ascii.h"
#include "screen/primitives.h"
#include "utilities/field_editor.h"

namespace wren {

namespace {

constexpr int phone1Row = 20;
constexpr int phone2Row = 21;
constexpr int numberCol = 24;

// Control bytes and bytes from 127 up have no place in a Hayes command line: a carriage
// return would end it, and the rest can only confuse the modem.
std::string keepPrintable(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126) out += c;
  }
  return out;
}

// The two numbers of the card and which of them is selected.
struct Selection {
  std::string numbers[2];
  int chosen = 0;  // 0: phone1, 1: phone2

  int row(int which) const { return which == 0 ? phone1Row : phone2Row; }
  bool present(int which) const { return !numbers[which].empty(); }
  void show(Host& host, int which, int fg, int bg) const {
    printAt(host, row(which), numberCol, numbers[which], fg, bg);
  }
};

// Dials the selected number, waits for the user to pick up the handset and press a key, then
// hangs up and clears the messages.
void dial(Program& program, const Selection& selection) {
  Host& host = program.host;
  const std::string number =
      numberToDial(selection.numbers[selection.chosen], program.settings.dialModifier);

  // A number lengthened by the modifier is cut at the screen edge rather than wrapping onto
  // the row below, and the blanks afterwards cover all that was shown.
  constexpr std::size_t toScreenEdge = screenCols - 52 + 1;
  const std::string dialling = ("DIALING " + number).substr(0, toScreenEdge);
  const auto clearMessages = [&] {
    setColour(host, 10, 1);
    printAt(host, 25, 4, std::string(63, ' '));
    printAt(host, 23, 52, std::string(std::max<std::size_t>(27, dialling.size()), ' '));
    selection.show(host, selection.chosen, 14, 1);
  };
  setColour(host, 10, 1);
  printAt(host, 23, 52, dialling);
  printAt(host, 25, 4, "PICK UP PHONE WHEN RINGING BEGINS AND PRESS SPACE BAR");

  try {
    // A data call left up (a terminal call kept with Alt-X) is ended first: there is one
    // line, and on line the dial command would reach the remote as text.
    if (modemCallUp(host)) {
      hangUpModem(host);
      pause(host, 1.5);
    }
    // The built-in modem is told it is a voice call, which it leaves to the handset rather
    // than connecting a system in its phone book as a data call.
    const char* voice = host.serial.isBuiltInModem() ? ";" : "";
    sendToModem(host, "ATD" + keepPrintable(program.settings.dialMode) + number + voice + "\r");
    pause(host, 1.5);
    readKeyCode(program);
    hangUpModem(host);
    pause(host, 1.5);
  } catch (const PlatformError&) {
    // The report goes where the call's messages stand and would be read mixed with them.
    clearMessages();
    throw;
  }
  clearMessages();
}

}  // namespace

std::string numberToDial(const std::string& number, const std::string& dialModifier) {
  std::string dialled = keepPrintable(number);
  const std::size_t tilde = dialled.find('~');
  if (tilde != std::string::npos) dialled.replace(tilde, 1, keepPrintable(dialModifier));
  return dialled;
}

Next dialCard(Program& program, bool fromSearch) {
  Host& host = program.host;
  const Next leave = fromSearch ? Next::dispatch : Next::reloadCardFile;

  Selection selection;
  selection.numbers[0] = trimRight(program.card.get(CardField::phone1));
  selection.numbers[1] = trimRight(program.card.get(CardField::phone2));
  const bool both = selection.present(0) && selection.present(1);
  if (selection.present(0)) {
    selection.chosen = 0;
  } else if (selection.present(1)) {
    selection.chosen = 1;
  } else {
    return leave;
  }
  selection.show(host, selection.chosen, 1, 2);

  for (;;) {
    const int code = readKeyCode(program);
    if (code == keys::down.code() || code == keys::up.code()) {
      if (!both) continue;
      selection.chosen = 1 - selection.chosen;
      selection.show(host, selection.chosen, 1, 2);
      selection.show(host, 1 - selection.chosen, 14, 1);
    } else if (code == keys::esc.code()) {
      selection.show(host, selection.chosen, 14, 1);
      return leave;
    } else if (code == keys::enter.code()) {
      dial(program, selection);
      return leave;
    }
  }
}

Next dialNumber(Program& program, Key&) {
  program.cardFile.requireOpen();
  return dialCard(program, false);
}

}  // namespace wren
