#include "core/card_recovery.h"

#include "cardfile/import_recovery.h"
#include "core/card_file_guard.h"

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/files/leftovers.h"
#include "screen/primitives.h"

namespace wren {

std::string siblingName(const std::string& cardFileName, const std::string& extension) {
  // A full stop in a directory part is not the card file's.
  const std::size_t slash = cardFileName.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  return cardFileName.substr(0, cardFileName.find('.', base)) + extension;
}

std::string recoverCardFile(const std::string& cardFileName) {
  if (cardFileName.empty() || nameTaken(cardFileName)) return {};
  // The backup is the whole file from before the deletion. A temporary file is taken only
  // when it holds whole records: a torn one may end part-way through the cards.
  const std::string backup = siblingName(cardFileName, ".BAK");
  const std::string temporary = siblingName(cardFileName, ".TMP");
  for (const std::string& candidate : {backup, temporary}) {
    if (!isRegularFile(candidate)) continue;
    const std::int64_t length = fileLength(candidate);
    if (candidate == temporary && (length == 0 || length % cardRecordLength != 0)) continue;
    const std::string found = resolveName(candidate);
    renameFile(found, cardFileName);
    return found;
  }
  return {};
}

// A deletion stopped before its rename leaves its new file under the .TMP name; the card
// file still holds every card of it, which is made sure of before it goes, since a .TMP of
// another making could hold the only copy of some card.
void removeAbandonedRewrite(Program& program, const std::vector<std::string>& names) {
  // While another program holds the file, the name may be its deletion under way.
  if (!program.cardFile.isOpen() || program.cardFile.inUse()) return;
  const std::string temporary = findName(siblingName(program.cardFile.name(), ".TMP"), names);
  if (temporary.empty() || !isRegularFile(temporary) || !isAbandonedFile(temporary)) return;
  const std::int64_t count = program.cardFile.recordsHeld();
  std::string records(static_cast<std::size_t>(count) * cardRecordLength, ' ');
  program.cardFile.readCards(1, static_cast<int>(count), records.data());
  std::unordered_set<std::string_view> held;
  for (std::size_t at = 0; at < records.size(); at += cardRecordLength)
    held.insert(std::string_view(records).substr(at, cardRecordLength));
  if (holdsOtherCards(temporary, held)) return;
  try {
    removeFile(temporary);
  } catch (const PlatformError&) {
  }
}

void openCardFileRecovering(Program& program) {
  const std::string recovered = recoverCardFile(program.cardFileName);
  // An import stopped on its way is finished or undone before the file opens, so that no
  // card opens a note still left aside; one that cannot be is tried again at the next opening.
  try {
    finishStoppedImport(resolveName(program.cardFileName));
  } catch (const PlatformError&) {
  }
  program.cardFile.open(program.cardFileName);
  // A rewrite stopped before its rename leaves its new file behind; the card file's name
  // still holds the whole old one, so the leftover is never the only copy of anything. While
  // another program holds the file, the name may be its rewrite under way.
  const std::string leftover = program.cardFile.name() + ".$$$";
  if (!program.cardFile.inUse() && isRegularFile(leftover)) {
    try {
      removeFile(leftover);
    } catch (const PlatformError&) {
    }
  }
  program.upkeepDue.abandonedRewrite = true;
  const auto shownName = [](const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return upperAscii(name.substr(slash == std::string::npos ? 0 : slash + 1));
  };
  if (!recovered.empty())
    printAt(program.host, 23, 52, ("RECOVERED FROM " + shownName(recovered)).substr(0, 28), 12, 1);
  const std::string kept = keepTornTail(program);
  if (!kept.empty())
    printAt(program.host, 23, 52, ("TORN RECORD IN " + shownName(kept)).substr(0, 28), 12, 1);
  showCardFileState(program);
}

bool holdsOtherCards(const std::string& name, const std::unordered_set<std::string_view>& records) {
  if (!isRegularFile(name)) return false;
  const std::string bytes = readWholeFile(name);
  const CardRecord marker = [] {
    CardRecord r;
    r.set(CardField::name, "~ ");
    return r;
  }();
  const std::string_view markedName(marker.data(), layoutOf(CardField::name).width);
  // A partial last record is a torn write, not a card.
  for (std::size_t at = 0; at + cardRecordLength <= bytes.size(); at += cardRecordLength) {
    const std::string_view record(bytes.data() + at, cardRecordLength);
    if (record.substr(0, markedName.size()) == markedName) continue;
    if (!records.contains(record)) return true;
  }
  return false;
}

}  // namespace wren
