#include "cards/card_editing.h"

#include <array>
#include <cstdio>

#include "core/card_order.h"
#include "core/main_screen.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "screen/line_input.h"
#include "screen/primitives.h"
#include "utilities/field_editor.h"

namespace wren {

namespace {

using EditBuffers = std::array<std::string, 8>;

constexpr FieldPlace entryPlaces[8] = {{15, 12}, {16, 12}, {17, 12}, {18, 12},
                                       {19, 12}, {20, 24}, {21, 24}, {23, 9}};

// A full file takes no more cards; the refusal comes before anything is typed or written.
bool refuseWhenFull(Program& program) {
  program.cardCount = program.cardFile.countCards();
  if (program.cardCount < maxCards) return false;
  printAt(program.host, 23, 52, "CARD FILE FULL", 12, 1);
  pause(program.host, 3);
  printAt(program.host, 23, 52, std::string(28, ' '));
  return true;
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
  program.cardFile.writeCard(program.cardCount + 1, card);
  program.cardFile.flush();
  ++program.cardCount;
  if (program.cardCount == 1) return;
  sortAndLocate(program, lowerAscii(buffers[0]));
}

// Writes every card of the sorted table but the marked one into a fresh temporary file and
// puts it in the card file's place. Should a step fail, the card file keeps every card.
void rewriteWithout(Program& program, const SortTable& table, const CardRecord& marked) {
  const std::string cardName = program.cardFile.name();
  const std::string temporary = siblingName(cardName, ".TMP");
  const std::string backup = siblingName(cardName, ".BAK");
  const std::string_view markedRecord(marked.data(), cardRecordLength);
  std::size_t markedAt = 0;
  while (markedAt < table.size() && table[markedAt] != markedRecord) ++markedAt;
  const std::size_t after = markedAt < table.size() ? table.size() - markedAt - 1 : 0;
  CardFile out;
  try {
    removeFileIfExists(temporary);
    out.open(temporary);
    // The cards before the marked one and those after it, each run in one transfer.
    out.writeCards(1, static_cast<int>(markedAt), table.data());
    if (after > 0)
      out.writeCards(static_cast<int>(markedAt) + 1, static_cast<int>(after),
                     table[markedAt + 1].data());
    out.close();
  } catch (const PlatformError&) {
    try {
      out.close();
    } catch (const PlatformError&) {
    }
    std::remove(temporary.c_str());
    throw;
  }
  program.cardFile.close();
  try {
    renameFile(cardName, backup);
  } catch (const PlatformError&) {
    std::remove(temporary.c_str());
    program.cardFile.open(cardName);
    throw;
  }
  try {
    renameFile(temporary, cardName);
  } catch (const PlatformError&) {
    std::rename(backup.c_str(), cardName.c_str());
    std::remove(temporary.c_str());
    program.cardFile.open(cardName);
    throw;
  }
  program.cardFile.open(cardName);
  removeFileIfExists(backup);
}

}  // namespace

std::string siblingName(const std::string& cardFileName, const std::string& extension) {
  return cardFileName.substr(0, cardFileName.find('.')) + extension;
}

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
  if (program.cardCount < 1) return Next::dispatch;
  setColour(program.host, 14, 1);
  EditBuffers buffers;
  for (std::size_t i = 0; i < 8; ++i) buffers[i] = program.card.get(formFields[i]);
  const std::string noteFile = program.card.get(CardField::noteFile);
  editCardFields(program, buffers);

  CardRecord card;
  for (std::size_t i = 0; i < 8; ++i) card.set(formFields[i], buffers[i]);
  card.set(CardField::noteFile, noteFile);
  program.card = card;
  program.cardFile.writeCard(program.currentCard, card);
  program.cardFile.flush();
  // The whole 32-character name: a trimmed prefix could land on another card whose name
  // begins the same way, and the next command would act on that card.
  sortAndLocate(program, lowerAscii(card.name()));
  return Next::dispatch;
}

Next deleteCard(Program& program, Key&) {
  Host& host = program.host;
  if (program.cardCount < 1) return Next::dispatch;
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

  const int remembered = program.currentCard;
  CardRecord marked = program.cardFile.readCard(program.currentCard);
  marked.set(CardField::name, "~ ");
  program.cardFile.writeCard(program.currentCard, marked);
  program.cardFile.flush();
  program.card = program.cardFile.readCard(program.currentCard);

  SortTable table;
  sortCards(program, table);

  const std::string noteFile = trimRight(marked.get(CardField::noteFile));
  // Only a note file of this directory: a card file from elsewhere must not name other files.
  if (noteFile.find('.') != std::string::npos && isPlainName(noteFile))
    removeFileIfExists(noteFile);

  rewriteWithout(program, table, marked);
  table.clear();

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
