// The call's log file FW.LOG and its printer echo, each switched on an Alt-key.
#pragma once

#include <string>

#include "terminal/terminal_state.h"

namespace wren {

inline constexpr const char* logFileName = "FW.LOG";

// Alt-L: opens FW.LOG for appending with an opening line, or closes it with a closing line.
void toggleLog(Terminal& t);
// Switches the log off as Alt-L does, if it is on: at the end of a call and of the terminal.
void stopLog(Terminal& t);
// Appends bytes to the log while it is on.
void appendToLog(Terminal& t, const std::string& bytes);

// Alt-P: printer echo on, or off with a line end to the printer.
void togglePrintEcho(Terminal& t);
// Ends the print job of the echo; the file a PDF printer made is named on the error line.
void endPrintJob(Terminal& t);
// Sends bytes to the printer while the echo is on.
void echoToPrinter(Terminal& t, const std::string& bytes);

}  // namespace wren
