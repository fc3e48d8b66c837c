#include "terminal/error_line.h"

#include "platform/host.h"
#include "screen/primitives.h"

namespace wren {

std::string errorLineMessage(int number) {
  switch (number) {
    case err::deviceIoError: return {};
    case err::diskFull: return "DISK FULL";
    case err::diskNotReady: return "DISK NOT READY";
    case err::permissionDenied: return "DISK WRITE PROTECTED";
    case err::fileNotFound: return "FILE NOT FOUND";
    case err::badFileName: return "BAD FILE NAME";
    case err::outOfPaper: return "PRINTER OUT OF PAPER";
    case err::deviceFault: return "DEVICE FAULT";
    default: return "ERROR NUMBER " + printFormat(number);
  }
}

void showErrorLine(Terminal& t, int number, ErrorLineKey key) {
  Host& host = t.host;
  printAt(host, 24, 12, std::string(63, ' '), 15, 4);
  host.video.locate(24, 12);
  // A line error is passed over without a word: the next pass of the loop finds out whether
  // the call goes on.
  if (number == err::deviceIoError) return;
  showErrorLineText(t, errorLineMessage(number), key);
}

void showErrorLineText(Terminal& t, const std::string& text, ErrorLineKey key) {
  Host& host = t.host;
  printAt(host, 24, 12, std::string(63, ' '), 15, 4);
  host.video.locate(24, 12);
  host.video.print(text.substr(0, 63));
  if (key == ErrorLineKey::take) {
    host.waitKey();
  } else {
    // Whatever the line brings meanwhile waits in the port for the loop.
    while (host.waitForKeyOrLine(1.0) != Host::Woke::key) {
    }
  }
  printAt(host, 24, 12, std::string(65, ' '));
}

}  // namespace wren
