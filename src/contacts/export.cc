#include "contacts/export.h"

#include <unicode/unistr.h>

#include <exception>
#include <optional>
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

void reportNotWritten(const CardsWithNotes& cards, std::string* warning) {
  if (warning != nullptr && !cards.notWritten.empty())
    *warning = "the new UIDs could not be kept in the note files (" + cards.notWritten +
               "); the cards without one go out with UIDs made from their fields";
}

// One file per card; two cards of one UID (a source imported twice) keep both.
long exportVdir(const ExportRequest& request, const Clock& clock, const CardText& write,
                std::string* warning) {
  const CardsWithNotes cards = readCardsWithUids(request.from, clock, write);
  reportNotWritten(cards, warning);
  FileBatch batch(request.vdir);
  std::set<std::string> names;
  std::string text;
  long written = 0;
  for (std::size_t i = 0; i < cards.cards.size(); ++i) {
    if (isMarkedForDeletion(cards.cards[i])) continue;
    std::string name = vdirFileName(cards.uids[i]);
    for (int n = 2; !names.insert(name).second; ++n)
      name = vdirFileName(cards.uids[i] + "-" + std::to_string(n));
    if (cards.texts[i].empty()) {
      text.clear();
      write(text, cards.cards[i], cards.notes[i], cards.uids[i]);
    }
    batch.add(name, cards.texts[i].empty() ? text : cards.texts[i]);
    ++written;
  }
  batch.commit();
  return written;
}

}  // namespace

ExportFormat formatForName(const std::string& name) {
  // The length is tested first because size() - 4 would wrap round for a shorter name and substr
  // would throw. "CARDS.CSV" gives csv.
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
  if (!request.vdir.empty()) return exportVdir(request, clock, write, warning);

  // The cards that had their UIDs go out while the notes after them are read. Where that
  // fails, or the cards were read again, the output is made anew once the UIDs are kept.
  std::optional<FileReplacement> out;
  long written = 0;
  const auto open = [&] {
    if (out) return;
    out.emplace(request.out);
    if (csv) {
      std::string header;
      appendCsvHeader(header);
      out->append(header);
    }
  };
  const auto put = [&](const std::string& text) {
    open();
    out->append(text);
    ++written;
  };
  std::size_t ahead = 0;
  std::exception_ptr aheadFailed;
  const SettledText settled = [&](std::size_t i, const std::string& text) {
    try {
      put(text);
      ahead = i + 1;
      return true;
    } catch (...) {
      // Thrown once the UIDs are kept, as a failure to write the output after them would be.
      aheadFailed = std::current_exception();
      return false;
    }
  };
  const CardsWithNotes cards = readCardsWithUids(request.from, clock, write, settled);
  reportNotWritten(cards, warning);
  if (cards.settled != ahead) {
    // Read again: every card is written out anew.
    out.reset();
    written = 0;
    ahead = 0;
  } else if (aheadFailed) {
    std::rethrow_exception(aheadFailed);
  }
  std::string text;
  for (std::size_t i = ahead; i < cards.cards.size(); ++i) {
    if (isMarkedForDeletion(cards.cards[i])) continue;
    if (!cards.texts[i].empty()) {
      put(cards.texts[i]);
      continue;
    }
    text.clear();
    write(text, cards.cards[i], cards.notes[i], cards.uids[i]);
    put(text);
  }
  open();
  out->commit();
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
