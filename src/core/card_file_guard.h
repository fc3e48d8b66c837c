// Writing the card file only as its one writer, and never from a stale view of it.
#pragma once

#include <string>

namespace wren {

class CardRecord;
struct Program;

// Shown on row 25 while another program holds the card file, and by every key that would
// write it.
inline constexpr const char* inUseNotice = "CARD FILE IN USE - READ ONLY";

// The number of the card whose record is this one in the open file (of the cards shown),
// 0 when none is.
int findCardRecord(Program& program, const CardRecord& record);

// When the file under the card file's name is not the one read (replaced, or written by
// another program), reads it again: the count is made anew, and the card shown is found
// again by its record (else the card of its number, within the new count) and shown unless
// redraw is false (a window stands over the main screen). Returns whether it read the file
// again.
bool reloadIfChanged(Program& program, bool redraw = true);

// For a command about to write the card file: false, showing inUseNotice on row 25, while
// another program holds the file (once it has let go, this one takes the file over);
// otherwise true, the file read again first if it changed.
bool readyToWrite(Program& program, bool redraw = true);

// As readyToWrite, for a command on the card shown: false as well when the card is gone from
// the file read again (another card then stands shown in its place, for the user to choose
// anew).
bool readyToChangeCard(Program& program, bool redraw = true);

// Row 25 at the opening of a card file: the in-use notice, or how many cards lie beyond what
// is shown.
void showCardFileState(Program& program);

// A partial last record is never made a card: its bytes are kept in the card file's .BAD
// file (the first free numbered variant when that exists, none replaced) and the file is cut
// back to whole records. Returns the name they were kept under, or an empty text.
std::string keepTornTail(Program& program);

}  // namespace wren
