/*
 * Turns a failure into text on the screen and a Next that tells the program where to resume. A
 * failure carrying its own text goes through reportMessage, the others are sorted by number. Both
 * routes first clear the message rows, then either wait for a key or go straight on to rebuilding
 * the main screen.
 */
#include "utilities/error_report.h"

#include "core/program.h"
#include "platform/error.h"
#include "platform/host.h"
#include "screen/modem_notice.h"
#include "screen/primitives.h"

namespace wren {

std::string errorMessage(int number) {
  switch (number) {
    case err::diskFull: return "DISK FULL";
    case err::diskNotReady: return "DISK NOT READY";
    case err::permissionDenied: return "DISK WRITE PROTECTED";
    case err::fileNotFound: return "FILE NOT FOUND";
    case err::outOfPaper: return "PRINTER OUT OF PAPER";
    case err::deviceFault: return "DEVICE FAULT";
    case err::outOfMemory: return "OUT OF MEMORY";
    case err::outOfStringSpace: return "OUT OF STRING SPACE";
    case err::deviceIoError:
    case err::deviceTimeout:
    case err::deviceUnavailable: return {};
    // printFormat puts a blank on both sides of the number, so 75 reads "ERROR NUMBER  75 ".
    default: return "ERROR NUMBER " + printFormat(number);
  }
}

namespace {

void clearMessageRows(Host& host) {
  // A failure while a screen is composed off-view must still be seen.
  host.video.setPages(host.video.drawingPage(), host.video.drawingPage());
  setColour(host, 10, 1);
  printAt(host, 25, 12, std::string(63, ' '));
  printAt(host, 23, 52, std::string(22, ' '));
  // showMessage prints from the cursor without placing it, so this makes the message start in
  // column 20.
  host.video.locate(25, 20);
}

Next showMessage(Host& host, const std::string& message) {
  host.video.print(message + " - PRESS ANY KEY");
  host.waitKey();
  printAt(host, 25, 1, std::string(65, ' '));
  return Next::commandLoop;
}

}  // namespace

Next reportMessage(Program& program, const std::string& message) {
  clearMessageRows(program.host);
  return showMessage(program.host, message);
}

Next reportError(Program& program, int number) {
  Host& host = program.host;
  clearMessageRows(host);
  // The three device numbers have an empty text in errorMessage and must leave before showMessage,
  // which would print a bare " - PRESS ANY KEY" for them.
  if (number == err::deviceIoError) return Next::rebuildMainScreen;
  if (number == err::deviceTimeout || number == err::deviceUnavailable) {
    int kind = number == err::deviceTimeout ? 1 : 2;
    showModemNotice(host, kind);
    return Next::rebuildMainScreen;
  }
  return showMessage(host, errorMessage(number));
}

Next reportError(Program& program, const PlatformError& failure) {
  if (failure.shown().empty()) return reportError(program, failure.number());
  return reportMessage(program, failure.shown());
}

}  // namespace wren
