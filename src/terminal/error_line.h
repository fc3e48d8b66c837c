// The terminal's own error report: a message on row 24 from column 12 until a key, after
// which the terminal goes on with the step after the one that failed.
#pragma once

#include <new>
#include <string>

#include "platform/error.h"
#include "terminal/terminal_state.h"

namespace wren {

// The message of an error number on the error line; empty for 57, which shows none.
std::string errorLineMessage(int number);

// Whether the key that ends the message is taken, or left for the loop to read next.
enum class ErrorLineKey { take, leave };

// Reports a failure on the error line and waits for a key (none for 57).
void showErrorLine(Terminal& t, int number, ErrorLineKey key = ErrorLineKey::take);

// A message of the terminal's own in the error line's place ("SAVED AS ..."), until a key.
void showErrorLineText(Terminal& t, const std::string& text,
                       ErrorLineKey key = ErrorLineKey::take);

// Runs one step of the terminal; a failure in it is reported and the terminal goes on with
// the next step. Returns whether the step finished.
template <typename Step>
bool runStep(Terminal& t, Step&& step) {
  int number = 0;
  try {
    step();
    return true;
  } catch (const PlatformError& e) {
    if (!e.shown().empty()) {
      showErrorLineText(t, e.shown());
      return false;
    }
    number = e.number();
  } catch (const std::bad_alloc&) {
    number = err::outOfMemory;
  }
  showErrorLine(t, number);
  return false;
}

}  // namespace wren
