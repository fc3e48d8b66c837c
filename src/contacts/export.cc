/*
 * Reads a card file record by record and either writes its cards to a file as CSV or vCard, or
 * prints those that match a search text. Both ways go through eachCard, which leaves out cards
 * marked for deletion, and look for note files in the directory of the card file. Each returns the
 * number of cards it wrote or found.
 */
#include "contacts/export.h"

#include <unicode/unistr.h>

#include "contacts/card_file_reader.h"
#include "contacts/card_mapping.h"
#include "contacts/note_files.h"
#include "platform/ascii.h"
#include "platform/files/files.h"

namespace wren::contacts {

namespace {

// Case folded as Unicode has it, so that a query for "müller" finds "MÜLLER".
std::string folded(const std::string& utf8) {
  // Folding can change the length, as "ß" becomes "ss", so the result serves only for comparing,
  // and both sides have to be folded.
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
    // Each stretch has to hold whole records, because fromBytes is given a start and no length.
    for (std::size_t at = 0; at < stretch.size(); at += cardRecordLength) {
      const CardRecord card = CardRecord::fromBytes(stretch.data() + at);
      if (!isMarkedForDeletion(card)) each(card);
    }
  }
}

}  // namespace

ExportFormat formatForName(const std::string& name) {
  // The length is tested first because size() - 4 would wrap round for a shorter name and substr
  // would throw. "CARDS.CSV" gives csv.
  return name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".csv"
             ? ExportFormat::csv
             : ExportFormat::vcard;
}

long exportCards(const ExportRequest& request) {
  const std::string directory = directoryOf(request.from);
  FileReplacement out(request.out);
  std::string text;
  if (request.format == ExportFormat::csv) appendCsvHeader(text);
  long cards = 0;
  eachCard(request.from, [&](const CardRecord& card) {
    const std::string note =
        card.hasNote() ? readNoteFile(directory, card.get(CardField::noteFile)) : std::string();
    if (request.format == ExportFormat::csv)
      appendCsvRow(text, card, note);
    else
      appendVCard(text, card, note, request.version);
    ++cards;
    // Handing the text on at 1 MiB keeps the buffer from growing with the file; what remains
    // follows after the loop.
    if (text.size() >= 1024 * 1024) {
      out.append(text);
      text.clear();
    }
  });
  out.append(text);
  // Comes last, so an exception while reading or writing leaves the function before the commit.
  out.commit();
  return cards;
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
    // An empty search text is found at position 0 of any name, so it matches each card.
    const bool hit = folded(name).find(wanted) != std::string::npos ||
                     folded(city).find(wanted) != std::string::npos ||
                     folded(phone1).find(wanted) != std::string::npos ||
                     folded(phone2).find(wanted) != std::string::npos;
    if (!hit) return;
    ++found;
    // appendVCard adds to the text, so the previous card has to be cleared away first.
    text.clear();
    if (request.vcard) {
      const std::string note =
          card.hasNote() ? readNoteFile(directory, card.get(CardField::noteFile)) : std::string();
      appendVCard(text, card, note, VCardVersion::v4);
    } else {
      text = name + "\t" + phone1 + "\t" + city + "\n";
    }
    std::fwrite(text.data(), 1, text.size(), out);
  });
  return found;
}

}  // namespace wren::contacts
