// The printer set up for the card file's labels, for whoever makes the host's printer; a
// header of its own so that doing so compiles none of the printer.
#pragma once

namespace wren {

class Printer;

// The printer's PDF jobs put their labels on the sheet WRENFOLD_LABELS names as each job
// begins; a setting that cannot be read fails the job (labelSettingOfTheEnvironment).
void useLabelSheets(Printer& printer);

}  // namespace wren
