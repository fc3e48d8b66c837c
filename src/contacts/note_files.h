// The note files of cards in a card file's directory: read for an export, and made for an
// import under names the notepad would give them, never under a name from a source.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_batch.h"

namespace wren::contacts {

// The note text of a card whose noteFile field holds this name, from the card file's
// directory; empty when the name is not one the notepad makes, or the file is missing, not a
// plain file, or longer than the notepad opens.
std::string readNoteFile(const std::string& directory, std::string_view noteFile);
// A note file as read for a whole card file: its text, and whether a note may be written
// under its name, which a file that is there but is no note the notepad opens (too long, not
// a plain file, unreadable) never is.
struct NoteText {
  std::string text;
  bool replaceable = true;
};
// As readNoteFile, in a directory held open.
NoteText readNote(const OpenDirectory& directory, std::string_view noteFile);
// As readNoteFile, saying whether a note may be written under the name.
NoteText readNoteText(const std::string& directory, std::string_view noteFile);

// The directory beside a card file where an import into it writes its notes until the card
// file that names them is in place: ".LIST.WFL.notes" for LIST.WFL.
std::string privateNoteDirectory(const std::string& cardFile);

// The notes of one import. They are written into the private directory, so that an import
// stopped at any point leaves no note file that no card names; once the new card file has
// replaced the old, moveIn() puts them beside it, never over a file that is there.
class NoteWriter {
 public:
  // Notes for the card file; names are looked for from this time of day and day of the
  // year on, through every time of every day.
  NoteWriter(const std::string& cardFile, int secondsOfDay, int dayOfYear);

  // Names that no new note takes though no file has them: those the cards already give.
  void reserve(const std::vector<std::string>& namedByCards);
  NoteWriter(const NoteWriter&) = delete;
  NoteWriter& operator=(const NoteWriter&) = delete;

  // Writes the text as a new note and returns its name; empty when every name of the form
  // is taken. Raises PlatformError when the file cannot be written.
  std::string write(std::string_view text);
  // Flushes the notes written to the disk, before a card file names them.
  void sync();
  // Moves the notes in beside the card file and removes the private directory. Returns the
  // names a file took in the meantime, whose notes stay behind in the private directory.
  std::vector<std::string> moveIn();
  // Removes the private directory and the notes in it.
  void discard();

 private:
  // The place of a name in the order names are tried: by day from the first one, then by
  // time of day.
  std::size_t placeOf(int secondsOfDay, int dayOfYear) const;

  std::string directory_;
  std::string private_;
  int seconds_;
  int day_;
  // The names taken in the card file's directory, by place; the next name is looked for
  // from next_.
  std::vector<bool> taken_;
  std::size_t next_ = 0;
  std::vector<std::string> written_;
  std::vector<std::string> reserved_;
  bool made_ = false;
  // Both directories held open while notes are made and moved.
  std::unique_ptr<OpenDirectory> privateDir_, cardDir_;
};


}  // namespace wren::contacts
