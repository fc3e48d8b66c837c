#include "terminal/terminal_session.h"

#include <string>

#include "core/modem.h"
#include "core/program.h"
#include "platform/host.h"
#include "platform/line/port_description.h"
#include "platform/serial_line.h"
#include "screen/primitives.h"
#include "screen/snapshot.h"
#include "screen/terminal_boxes.h"
#include "terminal/ansi_mode.h"
#include "terminal/dial_reply.h"
#include "terminal/error_line.h"
#include "terminal/line_wait.h"
#include "terminal/macros.h"
#include "terminal/outside_command.h"
#include "terminal/remote_output.h"
#include "terminal/session_log.h"
#include "terminal/terminal_help.h"
#include "terminal/terminal_screen.h"
#include "terminal/transfer_menu.h"
#include "utilities/dialler.h"
#include "utilities/parameters.h"
#include "utilities/wilbox.h"

namespace wren {

namespace {

enum class Mode { offLine, modemCommand, dialling, onLine, end };

struct KeyCommand {
  Key key;
  Mode (*run)(Terminal&);
};

Mode leave(Terminal&) { return Mode::end; }
Mode startModemCommand(Terminal&) { return Mode::modemCommand; }

// What the card file remembers of the call's card: its name and number.
std::string callCardOf(const Terminal& t) { return t.call.name + '\n' + t.call.phoneNumber; }

// On line with the area as it stands; what the remote sent meanwhile shows at the loop's
// first pass.
Mode goOnLine(Terminal& t) {
  t.onLine = true;
  // A call placed by hand in modem command mode is the card's the terminal runs for.
  if (t.program.callCard.empty()) t.program.callCard = callCardOf(t);
  // A call taken up again keeps the mode its phone-book entry asked for.
  ansiCallStarted(t);
  drawStatusIndicators(t);
  setColour(t.host, 15, 4);
  t.host.video.locate(1, 1);
  t.host.video.showCursor(true);
  return Mode::onLine;
}

// A call kept up (Alt-X on line, or one placed by hand in modem command mode) is taken up
// again: a dial command now would reach the remote as text.
Mode startDialling(Terminal& t) { return callIsUp(t) ? goOnLine(t) : Mode::dialling; }

// Both modes' switches go on in the mode they were pressed in, which the tables below name.
template <void (*action)(Terminal&), Mode mode>
Mode stay(Terminal& t) {
  runStep(t, [&] { action(t); });
  return mode;
}

void toggleDuplex(Terminal& t) { t.call.duplex = t.call.duplex == "F" ? "H" : "F"; }

void redisplay(Terminal& t) {
  t.host.video.showCursor(false);
  showCapturedScreen(t.host, t.program.capture);
  t.host.video.showCursor(true);
}

void capture(Terminal& t) { captureScreen(t.host, t.program.capture); }

void sendFile(Terminal& t) { openTransferMenu(t, TransferDirection::send); }
void receiveFile(Terminal& t) { openTransferMenu(t, TransferDirection::receive); }

// Off line the shell leaves an empty area behind it; on line the call's text comes back.
void shellOffLine(Terminal& t) {
  runOutsideCommand(t, "");
  t.host.video.showCursor(true);
}

void shellOnLine(Terminal& t) {
  SavedTerminalArea saved = saveTerminalArea(t.host);
  runOutsideCommand(t, "");
  restoreTerminalArea(t.host, saved);
}

// The menu puts back what it covered; only a command run from it needs the area restored.
void wilbox(Terminal& t) {
  SavedTerminalArea saved = saveTerminalArea(t.host);
  const std::string command = showWilboxMenu(t.program);
  if (!command.empty()) {
    runOutsideCommand(t, command);
    restoreTerminalArea(t.host, saved);
    return;
  }
  setColour(t.host, 15, 4);
  t.host.video.locate(saved.cursor.row, saved.cursor.col);
  t.host.video.showCursor(saved.cursor.visible);
}

// Dial settings changed here apply to the next dial command.
void parameters(Terminal& t) {
  const Cursor at = t.host.video.cursor();
  editParameters(t.program);
  setColour(t.host, 15, 4);
  t.host.video.locate(at.row, at.col);
  t.host.video.showCursor(at.visible);
}

Mode hangUp(Terminal& t);

constexpr KeyCommand offLineKeys[] = {
    {keys::esc, leave},
    {keys::alt('x'), leave},
    {keys::alt('e'), stay<shellOffLine, Mode::offLine>},
    {keys::alt('l'), stay<toggleLog, Mode::offLine>},
    {keys::alt('p'), stay<togglePrintEcho, Mode::offLine>},
    {keys::alt('a'), startModemCommand},
    {keys::alt('s'), stay<toggleDuplex, Mode::offLine>},
    {keys::alt('h'), stay<showTerminalHelp, Mode::offLine>},
    {keys::alt('m'), stay<editMacros, Mode::offLine>},
    {keys::alt('r'), stay<redisplay, Mode::offLine>},
    {keys::alt('t'), stay<toggleAnsi, Mode::offLine>},
    {keys::ctrl('l'), stay<wilbox, Mode::offLine>},
    {keys::ctrl('o'), stay<parameters, Mode::offLine>},
    {keys::alt('d'), startDialling},
    {keys::alt('g'), hangUp},
};

// Every key not here is sent to the remote system as typed.
constexpr KeyCommand onLineKeys[] = {
    {keys::pgDn, stay<receiveFile, Mode::onLine>},
    {keys::pgUp, stay<sendFile, Mode::onLine>},
    {keys::alt('e'), stay<shellOnLine, Mode::onLine>},
    {keys::alt('p'), stay<togglePrintEcho, Mode::onLine>},
    {keys::alt('s'), stay<toggleDuplex, Mode::onLine>},
    {keys::alt('l'), stay<toggleLog, Mode::onLine>},
    {keys::alt('h'), stay<showTerminalHelp, Mode::onLine>},
    {keys::alt('m'), stay<editMacros, Mode::onLine>},
    {keys::ctrl('l'), stay<wilbox, Mode::onLine>},
    {keys::alt('c'), stay<capture, Mode::onLine>},
    {keys::alt('r'), stay<redisplay, Mode::onLine>},
    {keys::alt('t'), stay<toggleAnsi, Mode::onLine>},
    {keys::alt('x'), leave},
    {keys::alt('g'), hangUp},
};

template <std::size_t n>
const KeyCommand* find(const KeyCommand (&table)[n], Key key) {
  for (const KeyCommand& command : table)
    if (command.key == key) return &command;
  return nullptr;
}

int waiting(Terminal& t) {
  int count = 0;
  runStep(t, [&] { count = t.host.serial.bytesWaiting(); });
  return count;
}

std::string readChunk(Terminal& t) {
  std::string chunk;
  runStep(t, [&] { chunk = t.host.serial.readWaiting(); });
  return chunk;
}

void send(Terminal& t, const std::string& text) {
  runStep(t, [&] { sendToModem(t.host, text); });
}

void discardWaiting(Terminal& t) {
  while (waiting(t) > 0)
    if (readChunk(t).empty()) break;
}

// The dial command takes only the printable bytes of a setting, so that no byte of it can end
// the command early.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127) out += c;
  return out;
}

Mode offLine(Terminal& t) {
  for (;;) {
    const Key key = t.host.waitKey();
    if (const KeyCommand* command = find(offLineKeys, key)) return command->run(t);
  }
}

Mode modemCommand(Terminal& t) {
  Host& host = t.host;
  host.video.locate(1, 1);
  host.video.setCursorShape(6, 7);
  host.video.showCursor(true);
  writeToTerminal(t, "<ENTER MODEM$ - ESC TO RETURN>\r");
  for (;;) {
    if (waiting(t) > 0) {
      std::string chunk = readChunk(t);
      filterTerminalText(host, chunk);
      writeToTerminal(t, chunk);
      continue;
    }
    const Key key = waitForKeyOrLine(host);
    if (key.isNone()) continue;
    if (key == keys::esc) {
      host.video.clearScreen();
      host.video.showCursor(false);
      return Mode::offLine;
    }
    send(t, key.bytes());
  }
}

Mode endOfCall(Terminal& t, const char* message) {
  runStep(t, [&] { stopLog(t); });
  showStatusMessage(t, message);
  return Mode::offLine;
}

Mode abortCall(Terminal& t) {
  send(t, "ATH0\r");
  t.host.pause(1.5);
  discardWaiting(t);
  return endOfCall(t, " ABORT CALL ");
}

bool carrier(Terminal& t) {
  bool on = true;
  runStep(t, [&] { on = t.host.serial.carrier(); });
  return on;
}

void receiveText(Terminal& t, std::string chunk) {
  if (ansiMode(t)) return receiveAnsi(t, chunk);
  filterTerminalText(t.host, chunk);
  writeToTerminal(t, chunk);
  runStep(t, [&] { echoToPrinter(t, chunk); });
  runStep(t, [&] { appendToLog(t, chunk == "\r" ? std::string("\r\n") : chunk); });
}

void receiveChunk(Terminal& t) { receiveText(t, readChunk(t)); }

Mode dialling(Terminal& t) {
  Host& host = t.host;
  const Settings& settings = t.program.settings;
  // The number keeps its replacement, so a second dial finds no "~" left.
  t.call.phoneNumber = numberToDial(t.call.phoneNumber, settings.dialModifier);
  const std::string& number = t.call.phoneNumber;
  send(t, "ATD" + printable(settings.dialMode) + number + "\r");
  host.pause(settings.dialMode == "T" ? 1 : 12);
  for (;;) {
    if (waiting(t) == 0) {
      const Key key = waitForKeyOrLine(host);
      // A call that asks something (a host key to accept, a password) takes the keys typed
      // as its answer; it echoes them itself, or not at all for a secret.
      const bool asked = host.serial.callAwaitsAnswer();
      if (key == keys::esc) {
        // The call hears Esc as giving up before the modem hears the hang-up.
        if (asked) send(t, key.bytes());
        return abortCall(t);
      }
      if (asked && !key.isNone() && !key.isExtended()) send(t, key.bytes());
      continue;
    }
    // The call's own words are shown as they come; they are no dial result.
    if (host.serial.callTextWaiting()) {
      std::string text = readChunk(t);
      filterTerminalText(host, text);
      writeToTerminal(t, text);
      continue;
    }
    host.pause(2);
    const std::string chunk = readChunk(t);
    const DialReply reply = readDialReply(chunk, number);
    switch (reply.result) {
      case DialResult::connect: {
        // The wait for carrier is the user's to give up, as the dialling itself is.
        while (!carrier(t))
          if (waitForKeyOrLine(host) == keys::esc) return abortCall(t);
        t.program.callCard = callCardOf(t);
        const Mode next = goOnLine(t);
        // What came after the result's line is the remote's first text (a greeting sent as
        // the call is answered arrives within the settling time): the call's, not the modem's.
        receiveText(t, chunk.substr(reply.remoteFrom));
        return next;
      }
      case DialResult::busy: return endOfCall(t, "BUSY");
      case DialResult::noCarrier: return endOfCall(t, "NO ANSWER");
      case DialResult::none: break;
    }
  }
}

void typeKey(Terminal& t, Key key) {
  if (ansiMode(t)) return typeAnsiKey(t, key);
  std::string k = key.bytes();
  if (!queueTyped(t, k)) return;
  if (k == "\b") k = "\x1d \x1d";
  const bool halfDuplex = t.call.duplex == "H";
  if (halfDuplex) writeToTerminal(t, k);
  runStep(t, [&] { echoToPrinter(t, k); });
  if (halfDuplex) runStep(t, [&] { appendToLog(t, k); });
}

Mode carrierLost(Terminal& t) {
  t.onLine = false;
  dropOutput(t);
  t.program.callCard.clear();
  ansiCallEnded(t);
  showStatusMessage(t, "OFF-LINE");
  runStep(t, [&] { stopLog(t); });
  send(t, "ATH0\r");
  t.host.pause(1.5);
  send(t, "ATZ\r");
  t.host.pause(1.5);
  discardWaiting(t);
  return Mode::offLine;
}

// Alt-G: the modem is brought back to its commands by "+++" between two guard times of
// silence and told to hang up; the call then ends as a lost carrier ends it, the carrier
// gone before the status line tells it. Off line with no call up there is nothing to hang up.
Mode hangUp(Terminal& t) {
  if (!callIsUp(t)) return t.onLine ? Mode::onLine : Mode::offLine;
  // A modem's guard time is a second unless it was set otherwise (register S12).
  t.host.pause(1.1);
  send(t, "+++");
  t.host.pause(1.1);
  send(t, "ATH0\r");
  t.host.pause(1);
  return carrierLost(t);
}

// A line that never pauses would keep the screen from being shown and the keys from being
// read, since received text comes first; every so many chunks, or a few times a second, both
// get a look that does not wait.
bool keyAmidText(Terminal& t) {
  Host& host = t.host;
  const double now = host.clock.timeOfDay();
  if (t.chunksInARow++ == 0) t.lastLook = now;
  const bool due = t.chunksInARow % 32 == 0 || now < t.lastLook || now - t.lastLook >= 0.04;
  if (!due) return false;
  t.lastLook = now;
  host.flush();
  if (!host.keyboard.keyWaiting() && host.keySource)
    host.keySource->fetch(host.keyboard, host.clock, 0);
  return host.keyboard.keyWaiting();
}

Mode onLine(Terminal& t) {
  for (;;) {
    if (!carrier(t)) return carrierLost(t);
    sendDueOutput(t);
    if (waiting(t) > 0 && !keyAmidText(t)) {
      receiveChunk(t);
      continue;
    }
    t.chunksInARow = 0;
    const Key key = waitForKeyOrLine(t.host, secondsToNextOutput(t));
    if (key.isNone()) continue;
    if (const KeyCommand* command = find(onLineKeys, key)) {
      const Mode next = command->run(t);
      if (next != Mode::onLine) return next;
      continue;
    }
    typeKey(t, key);
  }
}

// Ctrl-A on another card than the call's takes the call up again all the same; the user is
// told whose call it is before its text comes back.
void sayWhoseCall(Terminal& t) {
  const std::string& card = t.program.callCard;
  if (card.empty() || card == callCardOf(t)) return;
  showErrorLineText(t, "CALL IN PROGRESS TO " + card.substr(0, card.find('\n')));
}

}  // namespace

void runTerminal(Program& program, const TerminalParameters& call) {
  Terminal t(program, call);
  // Ctrl with the arrows is the remote's to read (a word left or right in its shell).
  struct CtrlArrows {
    Keyboard& keyboard;
    explicit CtrlArrows(Keyboard& k) : keyboard(k) { keyboard.keepCtrlArrows(true); }
    ~CtrlArrows() { keyboard.keepCtrlArrows(false); }
  } ctrlArrows(program.host.keyboard);
  t.helpBox = makeCellImage(2 * 20 * 24);
  buildTerminalHelpBox(t.helpBox);
  t.macrosBox = makeCellImage(2 * 15 * 24);
  buildMacrosBox(t.macrosBox);
  t.transferRow = transferMenuRow(call.protocolLetter);
  // Each run starts in glyph mode, whatever the port was last told.
  leaveAnsiMode(t);
  // The screen stands first, so that a failure to read the macros shows on the error line.
  setUpTerminalScreen(t);
  loadMacros(t);
  // Back to a call that Alt-X kept: it goes on where it was, not off line.
  Mode mode = Mode::offLine;
  if (callIsUp(t)) {
    sayWhoseCall(t);
    mode = goOnLine(t);
  } else {
    program.callCard.clear();
  }
  while (mode != Mode::end) {
    switch (mode) {
      case Mode::offLine: mode = offLine(t); break;
      case Mode::modemCommand: mode = modemCommand(t); break;
      case Mode::dialling: mode = dialling(t); break;
      case Mode::onLine: mode = onLine(t); break;
      case Mode::end: break;
    }
  }
  runStep(t, [&] { stopLog(t); });
  leaveAnsiMode(t);
  // A spooler gets what was echoed as one job now, not mixed into the next labels.
  if (t.printEcho) runStep(t, [&] { endPrintJob(t); });
}

namespace {

// A note whose settings no port takes: the terminal's screen comes up to say which word is
// wrong, and the port stays as it was.
Next refuseCall(Program& program, const TerminalParameters& call) {
  Terminal t(program, call);
  setUpTerminalScreen(t);
  showErrorLineText(t, call.refusal);
  return Next::rebuildMainScreen;
}

}  // namespace

Next openTerminal(Program& program, Key&) {
  Host& host = program.host;
  const std::optional<TerminalParameters> call = terminalParameters(program.card);
  if (!call) {
    host.tone(800, 4);
    printAt(host, 23, 52, "Check Note Line Parameters!", 28, 1);
    host.pause(6);
    printAt(host, 23, 52, std::string(27, ' '));
    host.tone(800, 4);
    return Next::commandLoop;
  }
  if (!call->refusal.empty()) return refuseCall(program, *call);
  host.serial.close();
  host.serial.open(parsePortDescription(terminalPortDescription(program.settings.comPort, *call)));
  runTerminal(program, *call);
  return Next::rebuildMainScreen;
}

}  // namespace wren
