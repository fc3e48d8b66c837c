// Whether the system can print with no printer named: an `lp` and a default queue for it.
#pragma once

namespace wren {

// True when `lp` is on the PATH and a default queue is named: by LPDEST or PRINTER, as `lp`
// itself takes them, or by the print server (`lpstat -d`, asked within `timeLimitMs`).
// A machine without a print server has no `lp`, or an `lpstat` that names no default.
bool defaultPrintQueueExists(int timeLimitMs);

}  // namespace wren
