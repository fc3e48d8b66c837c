// The card files of the current directory: the file list WRENFILE that names them, choosing
// one from it (Select File) and opening one by its name (Create File).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/flow.h"
#include "platform/terminal/key.h"

namespace wren {

struct Program;

// The list's table holds this many entries; further card files are opened by name.
inline constexpr int fileListSlots = 50;

// Writes WRENFILE as a directory listing of the card files would read: one line per card file
// of the current directory, sorted by name. A listing that cannot be made or written leaves
// the old file list as it was, as a failed listing command would.
void refreshFileList(Program& program);
// As refreshFileList, of the directory's names read just before (directoryNames) with the
// card file opened since; only the card files among them are looked at.
void refreshFileList(Program& program, const std::vector<std::string>& names);

// The entries of a file list's text: the first 12 characters of each line that names a card
// file, trailing spaces removed, at most fileListSlots of them.
std::vector<std::string> fileListEntries(std::string_view text);
// The card file an entry names: its base name and ".WFL".
std::string fileNameOfEntry(const std::string& entry);
// The card file name Create File makes of the text typed: in upper case, with ".WFL" added
// when it is not there and the base name cut to 8 characters. Nothing for a name the file
// list could never show: a full stop other than the one before WFL, or no base name.
std::optional<std::string> cardFileNameFromTyped(std::string typed);

// Alt-S: shows the file list where the help panel stands and opens the card file chosen.
Next selectFile(Program& program, Key& key);
// Alt-C: asks for a card file name and opens that file, creating it when it is new.
Next createFile(Program& program, Key& key);
// Create File for a name already chosen: opens it, creating it when it is new. A name the
// system refuses leaves the card file that was open before open again, and the failure goes
// on to the caller.
Next createFileNamed(Program& program, const std::string& name);

}  // namespace wren
