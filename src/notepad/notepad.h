// The notepad: each card's free-text note, kept in a file of its own in the current
// directory, named from the clock when the note is begun.
#pragma once

#include <string>

namespace wren {

struct Program;

// The Ctrl-N command: opens the current card's note over the top of the main screen.
void openNotepad(Program& program);

// The text of a note file; empty when it is missing, not a regular file, longer than 32767
// bytes, or empty (an empty file of the note-file form is removed). Only names a card may
// give its note are read (see isCardNoteName). Failures to read are raised.
std::string loadNote(const std::string& fileName);

// Replaces the file with the text (written beside it and renamed over it, so a failure keeps
// the old note whole) and sets program.noteSaved.
void saveNote(Program& program, const std::string& fileName, const std::string& text);

// Removes the current card's note file, when its noteFile names a regular file of this
// directory in the note-file form (any other name is left on disk), blanks the field and
// writes the card. A card without a note is left alone.
void deleteNoteFile(Program& program);

}  // namespace wren
