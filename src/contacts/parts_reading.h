// A large vCard source read in parts at once, each part on a thread of its own and laid out
// as cards there. A part begins where a card begins; the parts are taken only when reading
// them one after the other comes to what reading the source whole gives.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "contacts/card_mapping.h"
#include "contacts/line_report.h"
#include "platform/files/large_block.h"

namespace wren::contacts {

struct PartRead {
  std::int64_t begin = 0;
  std::int64_t end = 0;
  // The cards laid out, back to back, and the note files' texts of those that need one, by
  // the card's place in the part.
  std::vector<char, LargeBlockAllocator<char>> records;
  std::vector<std::pair<std::size_t, std::string>> notes;
  // Lines are numbered from the part's beginning; empty contacts are reported here too.
  LineReport report;
  MappingCounts counts;
  long read = 0;
  int lines = 0;
  bool endedBetweenCards = false;
  std::exception_ptr failure;
};

// The processors this program may run on.
int usableProcessors();

// Where the parts after the first begin when a source of size bytes is cut into at most
// parts: each at a line "BEGIN:VCARD" whose line before does not end in "=" (a soft break
// of quoted-printable would join them). Empty when the source cannot be cut.
std::vector<std::int64_t> partBeginnings(const std::string& path, std::int64_t size, int parts);

// The parts of a source of size bytes with those beginnings after the first, to be read.
std::vector<PartRead> partsOf(const std::vector<std::int64_t>& beginnings, std::int64_t size);

// Reads the parts, the first on this thread (calling progress with the contacts it has
// read, now and then), the others each on a thread of its own.
void readParts(const std::string& path, std::vector<PartRead>& parts,
               const std::function<void(long)>& progress);

}  // namespace wren::contacts
