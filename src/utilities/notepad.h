// The notepad: each card's free-text note, kept in a file of its own in the current
// directory, named from the clock when the note is begun.
#pragma once

#include <string>

#include "core/program.h"

namespace wren {

// The Ctrl-N command: opens the current card's note over the top of the main screen.
void openNotepad(Program& program);

// The text of a note file; empty when it is missing, longer than 32767 bytes, or empty (an
// empty file is removed). Only names of the note-file form are read. Failures to read are
// raised.
std::string loadNote(const std::string& fileName);

// Replaces the file with the text (written beside it and renamed over it, so a failure keeps
// the old note whole) and sets program.noteSaved.
void saveNote(Program& program, const std::string& fileName, const std::string& text);

// Removes the current card's note file, when its noteFile names one of this directory in the
// note-file form, blanks the field and writes the card. A card without a note is left alone.
void deleteNoteFile(Program& program);

}  // namespace wren
