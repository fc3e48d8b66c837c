// Names that come from files and cards (note files, WRENFILE entries) are checked here, in one
// place, before anything is opened, created or removed under them: only plain names in the
// current directory are ever used.
#pragma once

#include <string>
#include <string_view>

namespace wren {

// A name with no directory part: not empty, no '/', no NUL byte, not "." or "..".
bool isPlainName(std::string_view name);

// The temporary names the program and its tools make, each of which the next start finishes
// or removes when the writer that made it has gone.
enum class TemporaryName {
  none,
  replacement,  // NAME.$$$: a whole file written anew, before its rename over NAME
  cardRewrite,  // NAME.TMP: a deletion's new card file, before its rename
  arrivals,     // .wren-arrivals.XXXXXX: the private directory of files being received
  importNotes,  // .NAME.WFL.notes: an import's note files, before they are moved in
};

// Which temporary the name (in any letter case) is, from the name alone.
TemporaryName temporaryNameOf(std::string_view name);

// Whether the name (in any letter case) is one of the program's own files: a card file and
// its .TMP and .BAK, WREN.PRM, WRENFILE, WRENAREA.TXT, WRENDIAL.TXT, MACRO.PRM, FW.LOG, a
// note file, a temporary (TemporaryName), or a card file's sync base copies
// (".LIST.WFL.sync"). Names that come from outside (downloads, received captures) never take
// these.
bool isOwnFileName(std::string_view name);

// The form the notepad gives note files, "hh-mm-ss.ddd": three groups of two digits joined by
// '-', a full stop, then one to three digits. Only such names are read or removed as notes.
bool isNoteFileName(std::string_view name);

// Whether a card may name the file as its note, to be read and saved by the notepad: a plain
// name that is not one of the program's own files (a note's name aside). Whether the file is
// one that may be opened is for its opener to see.
bool isCardNoteName(std::string_view name);

// Whether the name is a note file that may be removed: of the note-file form and a
// regular file of this directory (not a link, a directory or a device that happens to carry
// such a name).
bool isNoteFile(const std::string& name);

// The note file name for a time of day (seconds since midnight) and a day of the year (1 to
// 366): "14-05-33.41" for 14:05:33 on 10 February.
std::string noteFileName(int secondsOfDay, int dayOfYear);

// As noteFileName, stepping the time one second on (past midnight to 00-00-00, the day kept)
// while a file of that name exists, so two notes begun in the same second, or at the same time
// of another year, never share a file.
std::string freeNoteFileName(int secondsOfDay, int dayOfYear);

// The day of the year, 1 to 366, of a date in the Gregorian calendar.
int dayOfYear(int year, int month, int day);

}  // namespace wren
