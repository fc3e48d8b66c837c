#include "notepad/notepad.h"

#include "core/card_file_guard.h"
#include "core/main_screen.h"
#include "core/program.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/signal_hold.h"
#include "screen/primitives.h"
#include "utilities/error_report.h"
#include "notepad/note_editor.h"

namespace wren {

namespace {

// The longest note file read; a longer one opens as an empty note and stays as it is.
constexpr std::int64_t longestNoteFile = 32767;

std::string cardNoteFile(const Program& program) {
  return trimRight(program.card.get(CardField::noteFile));
}

void writeCurrentCard(Program& program) {
  program.cardFile.writeCard(program.currentCard, program.card);
  program.cardFile.flush();
  program.card = program.cardFile.readCard(program.currentCard);
}

// Names the saved note in the current card, at once: a program stopped at any moment after
// the save leaves the card naming its note. The note file is written first, so the card never
// names a note that is not there.
void linkNote(Program& program, const std::string& fileName) {
  program.card.set(CardField::noteFile, fileName);
  writeCurrentCard(program);
}

// Whether the note's card may be written: the file is this program's to write, and the
// card is still in it (found again when another program changed the file meanwhile), so
// that no other card takes the note.
bool cardStillThere(Program& program) { return readyToChangeCard(program, false); }

// A failure inside the window is shown on row 25, below it, and the window stays.
void reportInWindow(Program& program, const PlatformError& e) {
  reportMessage(program, errorMessage(e.number()));
  setColour(program.host, 11, 1);
}

}  // namespace

// Missing, or a regular file (or a link to one) that is not ours: a FIFO, a device or a link
// to either is never opened, since opening it could hang the program or act on the device.
bool openableNote(const std::string& name) {
  return isCardNoteName(name) && (regularFileLength(name) >= 0 || !nameTaken(name));
}

std::string loadNote(const std::string& fileName) {
  if (!isCardNoteName(fileName)) return {};
  const std::int64_t length = regularFileLength(fileName);
  if (length < 0) return {};
  if (length == 0) {
    // An empty note of our own making goes; a file the user named stays, empty or not.
    if (isNoteFile(fileName)) removeFileIfExists(fileName);
    return {};
  }
  if (length > longestNoteFile) return {};
  return readWholeFile(fileName);
}

void saveNote(Program& program, const std::string& fileName, const std::string& text) {
  writeWholeFile(fileName, text);
  program.noteSaved = true;
}

void deleteNoteFile(Program& program) {
  const std::string name = cardNoteFile(program);
  if (name.find('.') == std::string::npos) return;
  // A card from another directory may name any file; only a note of ours is removed.
  if (isNoteFile(name)) removeFileIfExists(name);
  program.card.set(CardField::noteFile, "");
  writeCurrentCard(program);
}

void openNotepad(Program& program) {
  Host& host = program.host;
  CellImage saved = makeCellImage(2212);
  getRegion(host, 1, 1, 14, 79, saved);

  const std::string named = cardNoteFile(program);
  // A name that may not be opened as a note (one of our own files, a path, a FIFO) never is:
  // the note starts afresh under a name of its own.
  const bool cardNamesIt = openableNote(named);
  std::string fileName = named;
  if (!cardNamesIt) {
    const Date today = host.clock.today();
    fileName = freeNoteFileName(static_cast<int>(host.clock.timeOfDay()),
                                dayOfYear(today.year, today.month, today.day));
  }
  std::string text;
  std::string failure;
  try {
    text = loadNote(fileName);
  } catch (const PlatformError& e) {
    failure = errorMessage(e.number());
  }

  setColour(host, 10, 1);
  drawFrame(host, 1, 1, 14, 79);
  printAt(host, 14, 3, " Ctrl-D =              Ctrl-S =       ESC =         FileName: ", 0, 3);
  printAt(host, 14, 13, "Delete Note", 1, 3);
  printAt(host, 14, 35, "Save", 1, 3);
  printAt(host, 14, 47, "Return", 1, 3);
  printAt(host, 14, 65, fileName + " ", 4, 3);
  if (!failure.empty()) reportMessage(program, failure);
  setColour(host, 11, 1);

  program.noteSaved = false;
  // Whether the card names the file the note is saved in: once a new note is saved, it does.
  bool linked = cardNamesIt;
  NoteActions actions;
  actions.save = [&](const std::string& note) {
    try {
      if (!cardStillThere(program)) return;
      // The note and the card that names it are one step: a signal to end the program
      // waits for both.
      const EndingSignalsHeld held;
      saveNote(program, fileName, note);
      if (!linked) linkNote(program, fileName);
      linked = true;
    } catch (const PlatformError& e) {
      reportInWindow(program, e);
    }
  };
  actions.remove = [&] {
    try {
      if (!cardStillThere(program)) return;
      const bool ours = linked && !cardNamesIt;
      deleteNoteFile(program);
      // A note begun in this opening goes whatever the card named before.
      if (ours) removeFileIfExists(fileName);
    } catch (const PlatformError& e) {
      reportInWindow(program, e);
    }
  };
  const NoteEnd end = editNote(program, text, 1, 1, 14, 79, actions);
  host.video.showCursor(false);
  const bool changed = end == NoteEnd::deleted || program.noteSaved;
  program.noteSaved = false;
  putRegion(host, 1, 1, 14, 79, saved);
  // The card number shows whether the card has a note.
  if (changed) showCard(program);
}

}  // namespace wren
