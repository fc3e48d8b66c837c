#include "terminal/session_log.h"

#include <fcntl.h>

#include "platform/error.h"
#include "platform/host.h"
#include "platform/printer/printer.h"
#include "screen/primitives.h"
#include "terminal/error_line.h"

namespace wren {

namespace {

// "LOG OPENED: mm-dd-yyyy" padded to the next print zone, then the time, with no line end:
// the first text logged goes on in the same line.
std::string stampLine(const char* label, const Clock& clock) {
  std::string line = std::string(label) + clock.dateText();
  line.resize(28, ' ');
  return " \r\n \r\n" + line + "TIME: " + clock.timeText();
}

// The status-row texts of the switches, written with the cursor and colour put back after.
template <typename Change>
void onStatusRow(Host& host, Change&& change) {
  const Cursor at = host.video.cursor();
  setColour(host, 15, 1);
  try {
    change();
  } catch (...) {
    setColour(host, 15, 4);
    throw;
  }
  setColour(host, 15, 4);
  host.video.locate(at.row, at.col);
  host.video.showCursor(true);
}

void writeLog(FileHandle& log, const std::string& bytes) {
  // Opened for appending only: whatever the offset, the bytes go after what the file holds.
  // What a full or failing disk took of an entry is cut off again, so that the log holds
  // whole entries only and the next one does not run on from a torn one.
  const std::int64_t before = log.length();
  try {
    log.writeAt(0, bytes.data(), bytes.size());
  } catch (const PlatformError&) {
    try {
      log.truncate(before);
    } catch (const PlatformError&) {
      // The failure of the entry is the one to report.
    }
    throw;
  }
}

// A log that cannot be written is off, as Alt-L leaves it: the status row says so, and the
// next Alt-L opens it again. Where text was logged, the closing line is tried, so that the gap
// is marked where the disk allows it; the failure of the write is the one reported.
void logFailed(Terminal& t, bool opened) {
  Host& host = t.host;
  t.logging = false;
  FileHandle log = std::move(t.log);
  onStatusRow(host, [&] { printAt(host, 25, 55, " LOG OFF "); });
  try {
    if (opened) writeLog(log, stampLine("LOG CLOSED: ", host.clock));
  } catch (const PlatformError&) {
  }
  try {
    log.close();
  } catch (const PlatformError&) {
  }
}

// A write to the open log; a failure switches it off before it is reported. `opened`: the
// opening line stands in the log.
void writeOpenLog(Terminal& t, const std::string& bytes, bool opened = true) {
  try {
    writeLog(t.log, bytes);
  } catch (const PlatformError&) {
    logFailed(t, opened);
    throw;
  }
}

}  // namespace

void toggleLog(Terminal& t) {
  Host& host = t.host;
  onStatusRow(host, [&] {
    if (t.logging) {
      t.logging = false;
      printAt(host, 25, 55, " LOG OFF ");
      // Closed however the closing line fares, so that the file is open only while logging.
      FileHandle log = std::move(t.log);
      writeLog(log, stampLine("LOG CLOSED: ", host.clock));
      log.close();
      return;
    }
    t.log.open(logFileName, O_WRONLY | O_CREAT | O_APPEND);
    t.logging = true;
    printAt(host, 25, 55, " LOG ON  ");
  });
  if (t.logging) writeOpenLog(t, stampLine("LOG OPENED: ", host.clock), false);
}

void stopLog(Terminal& t) {
  if (t.logging) toggleLog(t);
}

void appendToLog(Terminal& t, const std::string& bytes) {
  if (t.logging && !bytes.empty()) writeOpenLog(t, bytes);
}

void togglePrintEcho(Terminal& t) {
  Host& host = t.host;
  onStatusRow(host, [&] {
    if (t.printEcho) {
      t.printEcho = false;
      printAt(host, 25, 15, " PRINT OFF ");
      host.printer.write("\n\r\r\n");
      return;
    }
    t.printEcho = true;
    printAt(host, 25, 15, " PRINT ON  ");
  });
  if (!t.printEcho) endPrintJob(t);
}

void endPrintJob(Terminal& t) {
  // The echo was one print job; a spooler prints it now. A PDF printer made a file, whose
  // name the user needs to find it.
  const std::string made = t.host.printer.flush();
  if (!made.empty()) showErrorLineText(t, made);
}

void echoToPrinter(Terminal& t, const std::string& bytes) {
  if (t.printEcho && !bytes.empty()) t.host.printer.write(bytes);
}

}  // namespace wren
