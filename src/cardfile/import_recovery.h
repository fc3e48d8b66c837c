// An import into a card file writes its new notes into a private directory beside it
// (".LIST.WFL.notes" for LIST.WFL), replaces the card file, and only then moves the notes in.
// Stopped at any moment, it is finished or undone by the next start of anything that writes
// the card file: the notes the card file names are moved in, the others removed.
#pragma once

#include <string>
#include <vector>

namespace wren {

// ".LIST.WFL.notes" beside LIST.WFL, and back.
std::string importNoteDirectory(const std::string& cardFile);
std::string cardFileOfImportNotes(const std::string& noteDirectory);

// Finishes or undoes a stopped import of the card file, if there was one: after it, every note
// the card file names that the import wrote is beside the card file, and no note of the import
// is left that no card names. Nothing is done while another holds the card file's lock (an
// import may be on its way) unless lockHeld says the caller holds it. Returns the names of
// notes that stay in the private directory because a file of their name appeared beside the
// card file meanwhile; none is ever removed or written over. Raises PlatformError.
std::vector<std::string> finishStoppedImport(const std::string& cardFile, bool lockHeld = false);

}  // namespace wren
