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

void reportNotWritten(const CardsWithNotes& cards, std::string* warning) {
  if (warning != nullptr && !cards.notWritten.empty())
    *warning = "the new UIDs could not be kept in the note files (" + cards.notWritten +
               "); the cards without one go out with UIDs made from their fields";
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

long exportCards(const ExportRequest& request, const Clock& clock, std::string* warning) {
  const bool csv = request.vdir.empty() && request.format == ExportFormat::csv;
  const CardText write = [&](std::string& out, const CardRecord& card, const std::string& note,
                             const std::string& uid) {
    if (csv)
      appendCsvRow(out, card, note);
    else
      appendVCard(out, card, note, request.version, uid);
  };
  // Most cards are written out while the notes are read; the rest, those that were given
  // their UIDs, here.
  const CardsWithNotes cards = readCardsWithUids(request.from, clock, write);
  reportNotWritten(cards, warning);
  std::string text;
  const auto textOf = [&](std::size_t i) -> const std::string& {
    if (!cards.texts[i].empty()) return cards.texts[i];
    text.clear();
    write(text, cards.cards[i], cards.notes[i], cards.uids[i]);
    return text;
  };
  long written = 0;
  if (!request.vdir.empty()) {
    // One file per card; two cards of one UID (a source imported twice) keep both.
    FileBatch batch(request.vdir);
    std::set<std::string> names;
    for (std::size_t i = 0; i < cards.cards.size(); ++i) {
      if (isMarkedForDeletion(cards.cards[i])) continue;
      std::string name = vdirFileName(cards.uids[i]);
      for (int n = 2; !names.insert(name).second; ++n)
        name = vdirFileName(cards.uids[i] + "-" + std::to_string(n));
      batch.add(name, textOf(i));
      ++written;
    }
    batch.commit();
    return written;
  }
  FileReplacement out(request.out);
  if (csv) {
    appendCsvHeader(text);
    out.append(text);
  }
  for (std::size_t i = 0; i < cards.cards.size(); ++i) {
    if (isMarkedForDeletion(cards.cards[i])) continue;
    out.append(textOf(i));
    ++written;
  }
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
