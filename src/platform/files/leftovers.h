// What a program stopped part-way (killed, or the machine off) left in the card directory:
// the temporaries of TemporaryName. The next start finishes or removes each one whose writer
// has gone, and leaves alone one that a live program is still writing.
#pragma once

#include <string>
#include <vector>

#include "platform/files/arrivals.h"

namespace wren {

// The temporaries in the current directory, by kind, in name order.
struct Leftovers {
  std::vector<std::string> replacements;
  std::vector<std::string> cardRewrites;
  std::vector<std::string> arrivals;
  std::vector<std::string> importNotes;
};

// One read of the directory, by names alone: no entry is looked at beyond its name (and the
// type the directory gives), so a directory of tens of thousands of notes costs one pass.
Leftovers findLeftovers();
// As findLeftovers, among names already read (directoryNames of files.h).
Leftovers findLeftovers(const std::vector<std::string>& names);

// Whether a temporary file is a regular file no live writer holds (a FileReplacement holds a
// lock on its temporary while it lives).
bool isAbandonedFile(const std::string& name);

// Removes each abandoned replacement temporary (the file it was to replace still holds the
// whole old contents) and finishes each abandoned arrivals directory: a file the receiver had
// finished is moved in as a finished transfer's is, the rest removed. Returns what arrived.
// Failures are not raised: what cannot be finished now is tried again at the next start.
std::vector<Arrival> finishLeftovers(const Leftovers& found);

}  // namespace wren
