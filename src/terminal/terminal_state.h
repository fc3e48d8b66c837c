// The state of one run of the terminal: the call's parameters, the echo and log switches,
// the macros and the prepared boxes. Made when the terminal starts, gone when it ends.
#pragma once

#include <array>
#include <string>

#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/terminal/ansi_parser.h"
#include "platform/terminal/ansi_screen.h"
#include "screen/cell_image.h"
#include "terminal/output_queue.h"
#include "terminal/report_answers.h"
#include "terminal/terminal_parameters.h"

namespace wren {

struct Program;

struct Terminal {
  Terminal(Program& p, TerminalParameters params);

  Program& program;
  Host& host;
  TerminalParameters call;

  // In on-line mode: from a CONNECT, or a start with a call already up, until the call ends.
  bool onLine = false;
  bool printEcho = false;
  bool logging = false;
  // FW.LOG, open exactly while logging is on.
  FileHandle log;

  // On line: typed text waiting to go at its pace, and answers to reports the line has not
  // taken yet.
  OutputQueue output;
  ReportAnswers answers;

  std::array<std::string, 12> macros;
  // While text keeps arriving without a pause: the chunks handled in a row, and when the
  // screen was last shown and the keys looked at.
  int chunksInARow = 0;
  double lastLook = 0;
  CellImage helpBox;
  CellImage macrosBox;
  // ANSI mode: switched with Alt-T for the rest of the run, or on for one call by its phone
  // book entry; the remote's screen state lives on between chunks.
  bool ansiChosen = false;
  bool ansiCall = false;
  AnsiScreen ansiScreen{host.video};
  AnsiParser ansiParser;
  // The highlighted row of the transfer menu (4 to 11), first from the protocol letter, then
  // where the user left it, for as long as the terminal runs.
  int transferRow = 5;
};

// Whether a call is up. Where the carrier tells a call (the built-in modem, a device with
// modem lines) it alone decides; a line without modem lines has carrier whenever its other
// side is open, so there the call is the one the terminal went on line for.
bool callIsUp(Terminal& t);

}  // namespace wren
