// The note files of cards in a card file's directory: read for an export, and made for an
// import under names the notepad would give them, never under a name from a source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wren::contacts {

// The note text of a card whose noteFile field holds this name, from the card file's
// directory; empty when the name is not one the notepad makes, or the file is missing, not a
// plain file, or longer than the notepad opens.
std::string readNoteFile(const std::string& directory, std::string_view noteFile);

class NoteWriter {
 public:
  // Names are made from this time of day and day of the year, stepped a second on past
  // names already taken.
  NoteWriter(std::string directory, int secondsOfDay, int dayOfYear);

  // Writes the text as a new note file and returns its name; empty when every name of the
  // day is taken. Raises PlatformError when the file cannot be written.
  std::string write(std::string_view text);
  // Removes the note files written, after a failure that keeps the card file as it was.
  void removeWritten();
  const std::vector<std::string>& written() const { return written_; }

 private:
  std::string directory_;
  int seconds_;
  int day_;
  // Seconds of the day tried so far; the next name is looked for after them.
  int stepped_ = 0;
  std::vector<std::string> written_;
};

}  // namespace wren::contacts
