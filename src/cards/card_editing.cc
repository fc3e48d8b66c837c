#include "cards/card_editing.h"

#include <array>
#include <unordered_set>

#include "core/card_file_guard.h"
#include "core/card_order.h"
#include "core/card_recovery.h"
#include "core/main_screen.h"
#include "core/program.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "screen/line_input.h"
#include "screen/primitives.h"
#include "utilities/field_editor.h"

namespace wren {

namespace {

using EditBuffers = std::array<std::string, 8>;

constexpr FieldPlace entryPlaces[8] = {{15, 12}, {16, 12}, {17, 12}, {18, 12},
                                       {19, 12}, {20, 24}, {21, 24}, {23, 9}};

// A full file takes no more cards; the refusal comes before anything is typed or written.
// So does a file another program holds.
bool refuseWhenFull(Program& program) {
  if (!readyToWrite(program)) return true;
  program.cardCount = program.cardFile.countCards();
  if (program.cardCount < maxCards) return false;
  printAt(program.host, 23, 52, "CARD FILE FULL", 12, 1);
  pause(program.host, 3);
  printAt(program.host, 23, 52, std::string(28, ' '));
  return true;
}

// Writes a card over card n. Should the write fail part-way, the card as it was is written
// back, so that no record is left half one card and half another.
void writeOver(Program& program, int n, const CardRecord& card, const CardRecord& was) {
  try {
    program.cardFile.writeCard(n, card);
    program.cardFile.flush();
  } catch (const PlatformError&) {
    try {
      program.cardFile.writeCard(n, was);
      program.cardFile.flush();
    } catch (const PlatformError&) {
    }
    throw;
  }
}

void editCardFields(Program& program, EditBuffers& buffers) {
  setColour(program.host, 14, 1);
  runForm(program, entryPlaces, buffers);
  program.host.video.showCursor(false);
}

void sortAndLocate(Program& program, const std::string& lookupKey) {
  SortTable table;
  sortCards(program, table);
  locateCard(program, lookupKey);
}

// Appends the edited card, sorts the file and shows the new card where it now stands.
void appendCard(Program& program, EditBuffers& buffers) {
  CardRecord card;
  for (std::size_t i = 0; i < 8; ++i) card.set(formFields[i], buffers[i]);
  program.card = card;
  // The file may have changed while the card was typed; the card goes onto the file as it
  // is now.
  reloadIfChanged(program);
  program.cardFile.appendCard(card);
  program.cardCount = program.cardFile.countCards();
  if (program.cardCount == 1) return;
  sortAndLocate(program, lowerAscii(buffers[0]));
}

// Writes every card of the sorted table but the marked one into the temporary file and puts
// it in the card file's place. The card file's name holds every card until the new file,
// complete on the disk, is renamed over it; meanwhile the old file keeps the backup name too,
// and a leftover temporary or backup that is the only copy of some card is never written over.
void rewriteWithout(Program& program, const SortTable& table, const CardRecord& marked) {
  const std::string cardName = program.cardFile.name();
  std::string temporary = siblingName(cardName, ".TMP");
  const std::string backup = siblingName(cardName, ".BAK");
  std::unordered_set<std::string_view> held;
  for (std::size_t i = 0; i < table.size(); ++i) held.insert(table[i]);
  if (holdsOtherCards(temporary, held)) temporary.clear();  // the default temporary name then
  const bool backupFree =
      !fileExists(backup) || (isRegularFile(backup) && !holdsOtherCards(backup, held));
  if (backupFree) removeFileIfExists(backup);

  const std::string_view markedRecord(marked.data(), cardRecordLength);
  std::size_t markedAt = 0;
  while (markedAt < table.size() && table[markedAt] != markedRecord) ++markedAt;
  // Without the marked card, the rest go out in one piece.
  std::string kept(table.data(), table.size() * cardRecordLength);
  if (markedAt < table.size()) kept.erase(markedAt * cardRecordLength, cardRecordLength);
  const std::int64_t count = static_cast<std::int64_t>(kept.size() / cardRecordLength);
  const bool keptBackup =
      program.cardFile.replaceAll(kept.data(), count, temporary, backupFree ? backup : "");
  if (keptBackup) removeFile(backup);
}

// After a failed deletion the marked card gets its name back, so that no card is left named
// "~" for good; the file is sorted again if it can be. A failure on the way is not reported
// over the one that stopped the deletion.
void giveNameBack(Program& program, const CardRecord& marked, const CardRecord& original) {
  try {
    if (!program.cardFile.isOpen()) program.cardFile.open(program.cardFileName);
    const std::string_view markedRecord(marked.data(), cardRecordLength);
    const int count = program.cardFile.countCards();
    for (int n = 1; n <= count; ++n) {
      if (program.cardFile.viewCard(n) != markedRecord) continue;
      program.cardFile.writeCard(n, original);
      program.cardFile.flush();
      break;
    }
  } catch (const PlatformError&) {
  }
  try {
    SortTable table;
    sortCards(program, table);
  } catch (const PlatformError&) {
  }
  try {
    program.cardCount = program.cardFile.countCards();
    if (program.currentCard > program.cardCount) program.currentCard = program.cardCount;
    if (program.currentCard >= 1) program.card = program.cardFile.readCard(program.currentCard);
  } catch (const PlatformError&) {
  }
}

// The note file of a deleted card goes with it, but only a note file: a name of the form the
// notepad gives, in this directory, naming a regular file. A card from elsewhere may name any
// file at all, the card file itself included.
void removeNoteFile(const CardRecord& card) {
  const std::string noteFile = trimRight(card.get(CardField::noteFile));
  if (!isNoteFile(noteFile)) return;
  try {
    removeFileIfExists(noteFile);
  } catch (const PlatformError&) {
    // The card is gone; a note file that stays behind loses nothing.
  }
}

}  // namespace

Next addCard(Program& program, Key&) {
  if (refuseWhenFull(program)) return Next::dispatch;
  setColour(program.host, 14, 1);
  EditBuffers buffers;
  for (std::size_t i = 0; i < 8; ++i) {
    const CardFieldLayout layout = layoutOf(formFields[i]);
    buffers[i] = std::string(static_cast<std::size_t>(layout.width), ' ');
    printAt(program.host, entryPlaces[i].row, entryPlaces[i].col, buffers[i]);
  }
  editCardFields(program, buffers);
  appendCard(program, buffers);
  return Next::dispatch;
}

Next modifyCard(Program& program, Key&) {
  if (!readyToChangeCard(program)) return Next::dispatch;
  if (program.cardCount < 1) return Next::dispatch;
  const CardRecord shown = program.card;
  setColour(program.host, 14, 1);
  EditBuffers buffers;
  for (std::size_t i = 0; i < 8; ++i) buffers[i] = program.card.get(formFields[i]);
  const std::string noteFile = program.card.get(CardField::noteFile);
  editCardFields(program, buffers);

  CardRecord card;
  for (std::size_t i = 0; i < 8; ++i) card.set(formFields[i], buffers[i]);
  card.set(CardField::noteFile, noteFile);
  if (reloadIfChanged(program)) {
    // Another program changed the file while the card was edited: the card is found again,
    // and should it be gone from the file, the edited card is kept as a new one.
    const int at = findCardRecord(program, shown);
    if (at == 0) {
      program.card = card;
      program.cardFile.appendCard(card);
      sortAndLocate(program, lowerAscii(card.name()));
      return Next::dispatch;
    }
    program.currentCard = at;
  }
  const CardRecord was = program.cardFile.readCard(program.currentCard);
  program.card = card;
  writeOver(program, program.currentCard, card, was);
  // The whole 32-character name: a trimmed prefix could land on another card whose name
  // begins the same way, and the next command would act on that card.
  sortAndLocate(program, lowerAscii(card.name()));
  return Next::dispatch;
}

Next deleteCard(Program& program, Key&) {
  Host& host = program.host;
  if (!readyToChangeCard(program)) return Next::dispatch;
  if (program.cardCount < 1) return Next::dispatch;
  const CardRecord shown = program.card;
  printAt(host, 23, 52, "Delete record <Y/N>?", 12, 1);
  host.video.setCursorShape(7, 7);
  host.video.showCursor(true);
  const std::string answer = lowerAscii(readLine(host, 255));
  host.video.showCursor(false);
  // To the screen edge: the echo of a long answer runs past the prompt.
  printAt(host, 23, 52, std::string(29, ' '));
  // A deletion cannot be undone, so only a yes deletes; a slip of the finger (Enter, Space,
  // Esc) keeps the card.
  if (answer != "y" && answer != "yes") return Next::dispatch;
  // Changed by another program meanwhile: the card is deleted where it now stands, and when
  // it has gone already there is nothing to delete.
  if (reloadIfChanged(program)) {
    const int at = findCardRecord(program, shown);
    if (at == 0) return Next::dispatch;
    program.currentCard = at;
    program.card = program.cardFile.readCard(at);
  }

  const int remembered = program.currentCard;
  const CardRecord original = program.cardFile.readCard(program.currentCard);
  CardRecord marked = original;
  marked.set(CardField::name, "~ ");
  writeOver(program, program.currentCard, marked, original);
  program.card = program.cardFile.readCard(program.currentCard);

  try {
    SortTable table;
    sortCards(program, table);
    rewriteWithout(program, table, marked);
  } catch (const PlatformError&) {
    giveNameBack(program, marked, original);
    throw;
  }
  // Only once the card is gone: a deletion that fails keeps the card and its note.
  removeNoteFile(original);

  program.cardCount = program.cardFile.countCards();
  if (program.cardCount == 0) {
    program.currentCard = 1;
    return Next::reloadCardFile;
  }
  program.currentCard = std::min(remembered, program.cardCount);
  program.card = program.cardFile.readCard(program.currentCard);
  if (program.cardCount < 7) eraseStack(program);
  showCard(program);
  return Next::dispatch;
}

Next exportCard(Program& program, Key&) {
  program.cardFile.requireOpen();
  for (std::size_t i = 0; i < 8; ++i) program.importBuffer[i] = program.card.get(formFields[i]);
  printAt(program.host, 22, 12, "RECORD AVAILABLE FOR IMPORT", 12, 1);
  return Next::dispatch;
}

Next importCard(Program& program, Key&) {
  if (refuseWhenFull(program)) return Next::dispatch;
  EditBuffers buffers = program.importBuffer;
  for (std::string& field : program.importBuffer) field.clear();
  printAt(program.host, 22, 12, std::string(27, ' '), 1, 1);
  program.host.video.showCursor(false);
  appendCard(program, buffers);
  return Next::dispatch;
}

}  // namespace wren
