/*
 * Keeps the terminal's ANSI mode and carries received chunks and typed keys through it. The mode
 * is on while either the user's choice or the current call's flag is set. Whatever changes a flag
 * notes the old mode first and passes it to settle, which brings the port, the screen and the
 * status line into step.
 */
#include "terminal/ansi_mode.h"

#include "core/modem.h"
#include "platform/host.h"
#include "platform/serial_line.h"
#include "screen/primitives.h"
#include "terminal/ansi_keys.h"
#include "terminal/error_line.h"
#include "terminal/remote_output.h"
#include "terminal/session_log.h"

namespace wren {

namespace {

// Between "< Farwire >" and the log's place, where nothing else of the status line stands.
constexpr int statusCol = 47;

void settle(Terminal& t, bool wasOn) {
  const bool on = ansiMode(t);
  t.host.serial.setAnsiTerminal(on);
  if (on == wasOn) return;
  if (!on) t.ansiScreen.leave();
  // Read after leave() and before the status line is printed, so the cursor returns to where the
  // area left it.
  const Cursor at = t.host.video.cursor();
  if (on)
    printAt(t.host, 25, statusCol, " ANSI ", 15, 1);
  else
    printAt(t.host, 25, statusCol, std::string(6, '\xB1'), 9, 4);
  setColour(t.host, 15, 4);
  t.host.video.locate(at.row, at.col);
  t.host.video.showCursor(at.visible);
}

}  // namespace

bool ansiMode(const Terminal& t) { return t.ansiChosen || t.ansiCall; }

void toggleAnsi(Terminal& t) {
  const bool wasOn = ansiMode(t);
  // With only the call's flag set, this gives false, and clearing that flag too is what really
  // turns the mode off.
  t.ansiChosen = !wasOn;
  t.ansiCall = false;
  settle(t, wasOn);
}

void ansiCallStarted(Terminal& t) {
  const bool wasOn = ansiMode(t);
  t.ansiCall = t.host.serial.callAsksForAnsi();
  settle(t, wasOn);
}

void ansiCallEnded(Terminal& t) {
  const bool wasOn = ansiMode(t);
  t.ansiCall = false;
  settle(t, wasOn);
}

void leaveAnsiMode(Terminal& t) {
  t.ansiScreen.leave();
  t.host.serial.setAnsiTerminal(false);
}

void showAnsiStatus(Terminal& t) {
  if (ansiMode(t)) printAt(t.host, 25, statusCol, " ANSI ", 15, 1);
}

void receiveAnsi(Terminal& t, const std::string& chunk) {
  std::string replies;
  std::string_view rest = chunk;
  // One feed may take only part of the chunk; each turn reads printEcho afresh, so a printer
  // switch governs the text after it.
  while (!rest.empty()) {
    AnsiOutput out;
    out.collectText = t.printEcho;
    rest.remove_prefix(t.ansiParser.feed(rest, t.ansiScreen, out));
    replies += out.replies;
    runStep(t, [&] { echoToPrinter(t, out.text); });
    const bool wanted = out.printer == AnsiOutput::Printer::on;
    // The toggle only flips, so a repeated "on" must not reach it.
    if (out.printer != AnsiOutput::Printer::unchanged && t.printEcho != wanted)
      runStep(t, [&] { togglePrintEcho(t); });
  }
  // A capture that replays on an ANSI terminal: the bytes as they came.
  runStep(t, [&] { appendToLog(t, chunk); });
  answerReports(t, replies);
}

void showAnsiText(Terminal& t, std::string_view text) {
  while (!text.empty()) {
    AnsiOutput out;
    text.remove_prefix(t.ansiParser.feed(text, t.ansiScreen, out));
  }
}

void typeAnsiKey(Terminal& t, Key key) {
  const std::string bytes = ansiKeyBytes(key);
  // A key the full queue refuses is neither echoed nor logged.
  if (!queueTyped(t, bytes)) return;
  const bool halfDuplex = t.call.duplex == "H";
  const std::string shown = halfDuplex ? echoTyped(t.ansiScreen, bytes) : typedText(bytes);
  runStep(t, [&] { echoToPrinter(t, shown); });
  if (halfDuplex) runStep(t, [&] { appendToLog(t, bytes); });
}

}  // namespace wren
