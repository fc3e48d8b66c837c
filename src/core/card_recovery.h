// The leftovers of a deletion stopped half-way: its temporary and backup files, taking them
// back when the card file is missing, and telling whether one holds cards the card file lacks.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/program.h"

namespace wren {

// The temporary and backup names of a deletion: the name up to the first full stop of its
// last part plus the extension (".TMP", ".BAK").
std::string siblingName(const std::string& cardFileName, const std::string& extension);

// When the card file is missing and a deletion left its backup, or else a temporary file of
// whole records, takes that file back under the card file's name. Returns the name of the
// file taken back, or an empty text when there was nothing to do.
std::string recoverCardFile(const std::string& cardFileName);

// Opens cardFileName as the card file, taking it back first as recoverCardFile does; a file
// taken back is reported on row 23 ("RECOVERED FROM WREN.BAK"). A stopped import of it is
// finished first; the look for its deletion file waits for the directory's upkeep.
void openCardFileRecovering(Program& program);
// The deletion file (.TMP) a deletion of the open card file stopped before its rename left
// behind, removed when the card file holds every card of it and no other program has it;
// looked for among the directory's names already read (directoryNames).
void removeAbandonedRewrite(Program& program, const std::vector<std::string>& names);

// Whether a file holds a whole record that is not among these, cards marked for deletion
// aside: such a file is the only copy of some card and must not be overwritten.
bool holdsOtherCards(const std::string& name, const std::unordered_set<std::string_view>& records);

}  // namespace wren
