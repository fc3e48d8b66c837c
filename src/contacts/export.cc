#include "contacts/export.h"

#include <unicode/unistr.h>

#include <set>

#include "contacts/card_file_reader.h"
#include "contacts/card_identity.h"
#include "contacts/card_mapping.h"
#include "contacts/note_files.h"
#include "platform/ascii.h"
#include "platform/files/file_batch.h"
#include "platform/files/files.h"

namespace wren::contacts {

namespace {

// Case folded as Unicode has it, so that a query for "müller" finds "MÜLLER".
std::string folded(const std::string& utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::string out;
  text.foldCase().toUTF8String(out);
  return out;
}

// Calls each(card) for every card of the file but those marked for deletion.
template <typename Each>
void eachCard(const std::string& path, Each each) {
  CardFileReader reader(path);
  for (std::string_view stretch = reader.nextStretch(); !stretch.empty();
       stretch = reader.nextStretch()) {
    for (std::size_t at = 0; at < stretch.size(); at += cardRecordLength) {
      const CardRecord card = CardRecord::fromBytes(stretch.data() + at);
      if (!isMarkedForDeletion(card)) each(card);
    }
  }
}

}  // namespace

ExportFormat formatForName(const std::string& name) {
  return name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".csv"
             ? ExportFormat::csv
             : ExportFormat::vcard;
}

std::string vdirFileName(std::string_view uid) {
  std::string out;
  for (const char c : uid) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '@' || (c == '.' && !out.empty());
    out += kept ? c : '_';
  }
  if (out.empty()) out = "_";
  return out + ".vcf";
}

long exportCards(const ExportRequest& request, const Clock& clock) {
  const CardsWithNotes cards = readCardsWithUids(request.from, clock);
  long written = 0;
  if (!request.vdir.empty()) {
    // One file per card; two cards of one UID (a source imported twice) keep both.
    FileBatch batch(request.vdir);
    std::set<std::string> names;
    std::string text;
    for (std::size_t i = 0; i < cards.cards.size(); ++i) {
      if (isMarkedForDeletion(cards.cards[i])) continue;
      std::string name = vdirFileName(cards.uids[i]);
      for (int n = 2; !names.insert(name).second; ++n)
        name = vdirFileName(cards.uids[i] + "-" + std::to_string(n));
      text.clear();
      appendVCard(text, cards.cards[i], cards.notes[i], request.version, cards.uids[i]);
      batch.add(name, text);
      ++written;
    }
    batch.commit();
    return written;
  }
  FileReplacement out(request.out);
  std::string text;
  if (request.format == ExportFormat::csv) appendCsvHeader(text);
  for (std::size_t i = 0; i < cards.cards.size(); ++i) {
    const CardRecord& card = cards.cards[i];
    if (isMarkedForDeletion(card)) continue;
    if (request.format == ExportFormat::csv)
      appendCsvRow(text, card, cards.notes[i]);
    else
      appendVCard(text, card, cards.notes[i], request.version, cards.uids[i]);
    ++written;
    if (text.size() >= 1024 * 1024) {
      out.append(text);
      text.clear();
    }
  }
  out.append(text);
  out.commit();
  return written;
}

long queryCards(const QueryRequest& request, std::FILE* out) {
  const std::string wanted = folded(request.text);
  const std::string directory = directoryOf(request.file);
  long found = 0;
  std::string text;
  eachCard(request.file, [&](const CardRecord& card) {
    const std::string name = fieldText(card, CardField::name);
    const std::string phone1 = fieldText(card, CardField::phone1);
    const std::string city = fieldText(card, CardField::city);
    const std::string phone2 = fieldText(card, CardField::phone2);
    const bool hit = folded(name).find(wanted) != std::string::npos ||
                     folded(city).find(wanted) != std::string::npos ||
                     folded(phone1).find(wanted) != std::string::npos ||
                     folded(phone2).find(wanted) != std::string::npos;
    if (!hit) return;
    ++found;
    text.clear();
    if (request.vcard) {
      const std::string note =
          card.hasNote() ? readNoteFile(directory, card.get(CardField::noteFile)) : std::string();
      // A query changes nothing: a card without a UID goes out with the one its bytes give.
      appendVCard(text, card, note, VCardVersion::v4,
                  uidOfNote(note).empty() ? uidOfCardBytes(card, note) : std::string());
    } else {
      text = name + "\t" + phone1 + "\t" + city + "\n";
    }
    std::fwrite(text.data(), 1, text.size(), out);
  });
  return found;
}

}  // namespace wren::contacts
