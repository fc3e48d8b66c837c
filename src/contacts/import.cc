#include "contacts/import.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "contacts/card_file_reader.h"
#include "contacts/card_mapping.h"
#include "contacts/note_files.h"
#include "contacts/to_cp437.h"
#include "contacts/vcard_reader.h"
#include "cardfile/card_record.h"
#include "cardfile/import_recovery.h"
#include "core/record_sorter.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/card_lock.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"
#include "platform/files/large_block.h"

namespace wren::contacts {

namespace {

constexpr std::size_t recordBytes = cardRecordLength;
constexpr std::size_t nameOffset = 0, nameWidth = 32;
constexpr std::size_t phoneOffset = 120, phoneWidth = 18;
constexpr long progressEvery = 1000;

// The records of the card file being built, back to back.
using Records = std::vector<char, LargeBlockAllocator<char>>;

// The cards by their duplicate key, their name without regard to letter case and their
// first number: an open-addressed table of card numbers into the records, which needs no
// allocation per card. Each slot keeps its card's hash beside the number, so that a probe
// goes to the records (far apart in memory) only when the hashes agree, and growing never
// does.
class DuplicateKeys {
 public:
  explicit DuplicateKeys(const Records& records) : records_(records) { grow(1024); }

  // Adds card i unless a card with its key is there; false when one is.
  bool insert(std::uint32_t card) { return insert(card, tagOf(card)); }

  // The hash of a card's key as insert keeps it, and the slot it looks at first fetched
  // ahead: the table is too large for the cache, and a run of cards whose slots are
  // fetched together waits for memory once rather than once a card.
  std::uint64_t tagOf(std::uint32_t card) const { return hash(card) & 0xFFFFFFFF; }
  void fetch(std::uint64_t tag) const { __builtin_prefetch(&slots_[tag & (slots_.size() - 1)]); }

  // As insert, with the card's tagOf, which its record must still give.
  bool insert(std::uint32_t card, std::uint64_t tag) {
    if ((used_ + 1) * 2 > slots_.size()) grow(slots_.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = tag & mask;; at = (at + 1) & mask) {
      const std::uint64_t slot = slots_[at];
      if (slot == empty) {
        slots_[at] = tag << 32 | card;
        ++used_;
        return true;
      }
      if (slot >> 32 == tag && equal(static_cast<std::uint32_t>(slot), card)) return false;
    }
  }

 private:
  static constexpr std::uint64_t empty = ~std::uint64_t{0};

  const char* record(std::uint32_t card) const { return records_.data() + card * recordBytes; }

  // The lowered name and the number, eight bytes at a time.
  std::uint64_t hash(std::uint32_t card) const {
    const char* r = record(card);
    char key[nameWidth + phoneWidth + 6] = {};
    lowerInto(key, r + nameOffset, nameWidth);
    std::memcpy(key + nameWidth, r + phoneOffset, phoneWidth);
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::size_t at = 0; at < sizeof key; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, key + at, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    return h;
  }

  bool equal(std::uint32_t a, std::uint32_t b) const {
    const char* x = record(a);
    const char* y = record(b);
    for (std::size_t i = 0; i < nameWidth; ++i)
      if (lowerAsciiByte(x[nameOffset + i]) != lowerAsciiByte(y[nameOffset + i])) return false;
    return std::memcmp(x + phoneOffset, y + phoneOffset, phoneWidth) == 0;
  }

  void grow(std::size_t size) {
    std::vector<std::uint64_t> old(size, empty);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t slot : old) {
      if (slot == empty) continue;
      // The slot's hash, kept in it, places it again without going back to the records.
      std::size_t at = (slot >> 32) & mask;
      while (slots_[at] != empty) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  const Records& records_;
  std::vector<std::uint64_t> slots_;
  std::size_t used_ = 0;
};

enum class Format { vcard, csv };

bool endsWith(const std::string& name, std::string_view ending) {
  return name.size() >= ending.size() &&
         lowerAscii(name.substr(name.size() - ending.size())) == ending;
}

// By the name's extension, else by the first bytes.
Format formatOf(const std::string& path) {
  if (endsWith(path, ".vcf") || endsWith(path, ".vcard")) return Format::vcard;
  if (endsWith(path, ".csv")) return Format::csv;
  FileHandle file;
  file.open(path, O_RDONLY);
  char head[512];
  const std::size_t got = file.readAt(0, head, sizeof head);
  std::string text = lowerAscii(std::string(head, got));
  const std::size_t begin = text.find_first_not_of("\xEF\xBB\xBF \t\r\n");
  return begin != std::string::npos && text.compare(begin, 11, "begin:vcard") == 0
             ? Format::vcard
             : Format::csv;
}

bool inNameOrder(const Records& records, std::size_t count) {
  for (std::size_t i = 1; i < count; ++i) {
    const std::string_view before(records.data() + (i - 1) * recordBytes, nameWidth);
    const std::string_view after(records.data() + i * recordBytes, nameWidth);
    if (compareLowered(before, after) > 0) return false;
  }
  return true;
}

void showProgress(std::FILE* progress, long read) {
  if (progress == nullptr) return;
  std::fprintf(progress, "\rwflcards: %ld contacts read", read);
  std::fflush(progress);
}

// "a.vcf lines 3, 5" for the lines of a report, the first twenty of them.
void appendLines(std::string& line, const std::string& name, const LineReport& r) {
  // The name as the user gave it, with no control byte to upset the terminal.
  for (const char c : name) line += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
  line += r.total == 1 ? " line " : " lines ";
  constexpr std::size_t shown = 20;
  for (std::size_t i = 0; i < r.lines.size() && i < shown; ++i)
    line += (i > 0 ? ", " : "") + std::to_string(r.lines[i]);
  if (r.total > static_cast<long>(std::min(shown, r.lines.size())))
    line += " and " + std::to_string(r.total - static_cast<long>(std::min(shown, r.lines.size()))) +
            " more";
}

}  // namespace

ImportSummary importContacts(const ImportRequest& request, const Clock& clock) {
  ImportSummary summary;
  // One writer at a time: a program with the card file open would write its own older view
  // back over the cards added here.
  const bool existed = nameTaken(request.target);
  CardFileLock lock;
  if (request.wait) {
    lock.lock(request.target);
  } else if (!lock.tryLock(request.target)) {
    throw CardFileInUse(request.target +
                        " is open in another program (wrenfd82 or wflcards); use --wait to wait");
  }
  // The empty file the lock made for a card file that was not there goes again when the
  // import changes nothing.
  struct MadeByLock {
    const std::string& name;
    bool made;
    bool keep = false;
    ~MadeByLock() {
      if (made && !keep && regularFileLength(name) == 0) ::unlink(name.c_str());
    }
  } madeByLock{request.target, !existed && fileExists(request.target)};
  // An import stopped on its way is finished or undone before this one begins.
  finishStoppedImport(request.target, true);
  Records records;
  std::size_t count = 0;
  if (fileExists(request.target)) {
    CardFileReader existing(request.target);
    records.reserve(static_cast<std::size_t>(existing.cardCount()) * recordBytes);
    for (std::string_view stretch = existing.nextStretch(); !stretch.empty();
         stretch = existing.nextStretch())
      records.insert(records.end(), stretch.begin(), stretch.end());
    count = records.size() / recordBytes;
  }
  const Date today = clock.today();
  NoteWriter notes(request.target, static_cast<int>(clock.timeOfDay()),
                   dayOfYear(today.year, today.month, today.day));
  {
    // A name a card gives is never a new note's, even when no file has it now.
    std::vector<std::string> named;
    const CardFieldLayout l = layoutOf(CardField::noteFile);
    for (std::size_t i = 0; i < count; ++i) {
      std::string name(records.data() + i * recordBytes + l.offset, static_cast<std::size_t>(l.width));
      name = trimRight(std::move(name));
      if (!name.empty()) named.push_back(std::move(name));
    }
    notes.reserve(named);
  }
  DuplicateKeys keys(records);
  for (std::size_t i = 0; i < count; ++i) keys.insert(static_cast<std::uint32_t>(i));
  // Room for the cards of the sources, guessed from their size, so that the records are
  // seldom moved as they grow. A card takes about as many bytes as its vCard, often a few
  // more: room not written to costs no memory, and moving the records costs a copy.
  std::size_t sourceBytes = 0;
  for (const std::string& path : request.sources)
    if (isRegularFile(path)) sourceBytes += static_cast<std::size_t>(fileLength(path));
  records.reserve(records.size() + sourceBytes + sourceBytes / 4);

  Cp437Writer writer;
  MappingCounts counts;
  // Cards laid out after the first count, not yet checked for duplicates, with the text of
  // their note files, whether their note was cut, and where they came from.
  constexpr std::size_t settleEvery = 32;
  std::size_t unsettled = 0;
  struct Unsettled {
    std::string noteText;
    bool noteCut = false;
    std::size_t source = 0;
    int line = 0;
  };
  std::array<Unsettled, settleEvery> pending;
  // The cards laid out after the first count are taken in order unless a card before has
  // their key; those taken close up after the count before, and their notes are written.
  const auto settle = [&] {
    std::uint64_t tags[settleEvery];
    for (std::size_t i = 0; i < unsettled; ++i) {
      tags[i] = keys.tagOf(static_cast<std::uint32_t>(count + i));
      keys.fetch(tags[i]);
    }
    const std::size_t from = count;
    for (std::size_t i = 0; i < unsettled; ++i) {
      char* const record = records.data() + count * recordBytes;
      if (from + i != count)
        std::memcpy(record, records.data() + (from + i) * recordBytes, recordBytes);
      Unsettled& card = pending[i];
      // A full card file takes no more; what did not fit is named, never dropped unsaid.
      if (count >= static_cast<std::size_t>(cardFileCapacity)) {
        summary.sources[card.source].notAdded.add(card.line);
        continue;
      }
      if (!keys.insert(static_cast<std::uint32_t>(count), tags[i])) {
        ++summary.duplicates;
        continue;
      }
      bool cut = card.noteCut;
      if (!card.noteText.empty()) {
        const std::string name = notes.write(card.noteText);
        // With every name taken the card keeps its note line only.
        cut = cut || name.empty();
        std::string field = fitToWidth(name, layoutOf(CardField::noteFile).width);
        std::memcpy(record + layoutOf(CardField::noteFile).offset, field.data(), field.size());
      }
      if (cut) summary.sources[card.source].cut.add(card.line);
      ++count;
      ++summary.added;
    }
    records.resize(count * recordBytes);
    unsettled = 0;
  };

  try {
    for (const std::string& path : request.sources) {
      const std::size_t sourceIndex = summary.sources.size();
      summary.sources.emplace_back().name = path;
      LineReport& notUnderstood = summary.sources.back().notUnderstood;
      const Format format = formatOf(path);
      SourceText source = SourceText::fromFile(path);
      const auto take = [&](const Contact& contact) {
        ++summary.read;
        if (summary.read % progressEvery == 0) showProgress(request.progress, summary.read);
        if (contact.empty()) {
          notUnderstood.add(contact.line);
          return;
        }
        // Laid out where the card file's records are gathered, on a blank record, and
        // checked for a duplicate with the next few.
        records.insert(records.end(), recordBytes, ' ');
        Unsettled& card = pending[unsettled];
        card.noteCut = !layOutCard(contact, records.data() + (count + unsettled) * recordBytes,
                                   card.noteText, writer, counts);
        card.source = sourceIndex;
        card.line = contact.line;
        if (++unsettled == settleEvery) settle();
      };
      Contact contact;
      if (format == Format::vcard) {
        VCardReader reader(source, notUnderstood, &summary.sources.back().notKept);
        while (reader.next(contact)) take(contact);
      } else {
        CsvReader reader(source, notUnderstood, request.columns);
        std::string message;
        const CsvReader::Start start = reader.start(message);
        // A map that does not fit the columns is the user's mistake, and nothing is
        // changed; a source with nothing in it has nothing to take.
        if (start == CsvReader::Start::mapDoesNotFit) throw ImportFailure(path + ": " + message);
        if (start != CsvReader::Start::ready) continue;
        while (reader.next(contact)) take(contact);
      }
    }
    settle();
    if (request.progress != nullptr && summary.read >= progressEvery)
      std::fprintf(request.progress, "\r%*s\r", 40, "");

    // Appended, then in the order the card file's own sort gives them. Cards that arrive
    // already in name order (a card file's own export read back) stay as they came: the
    // heap would only shuffle cards of equal names, which the file's next change sorts the
    // same way from either order, and the file then comes back as it went out.
    std::vector<std::uint32_t> order;
    if (inNameOrder(records, count)) {
      order.resize(count);
      for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
    } else {
      RecordSorter sorter(count);
      sorter.addRun(records.data(), count, recordBytes);
      order = sorter.order();
    }
    // The notes are on the disk before a card file names them.
    notes.sync();
    FileReplacement out(request.target);
    // The records, scattered in memory, are fetched a few ahead of their turn.
    constexpr std::size_t ahead = 8;
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (k + ahead < order.size()) {
        const char* const later = records.data() + order[k + ahead] * recordBytes;
        for (std::size_t at = 0; at < recordBytes; at += 64) __builtin_prefetch(later + at);
      }
      out.append(records.data() + order[k] * recordBytes, recordBytes);
    }
    try {
      lock.commit(out);
      madeByLock.keep = true;
    } catch (const PlatformError& e) {
      // Once the new file has taken the card file's name (its temporary is gone), only the
      // flush of the directory failed: the cards and their notes stand, and stay.
      if (fileExists(out.temporary())) throw;
      summary.warning = e.what();
    }
  } catch (...) {
    notes.discard();
    throw;
  }
  // The card file names the notes now; a failure from here on leaves them in the private
  // directory, where the next import into this card file finds them.
  try {
    const std::vector<std::string> staying = notes.moveIn();
    if (!staying.empty())
      summary.warning = std::to_string(staying.size()) +
                        " note files found a file of their name in the way (the first " +
                        staying.front() + ") and stay in " + privateNoteDirectory(request.target);
  } catch (const PlatformError& e) {
    summary.warning = std::string(e.what()) + "; the notes not moved in stay in " +
                      privateNoteDirectory(request.target) + " until the next import";
  }
  summary.fieldsCut = counts.fieldsCut;
  summary.transliterated = counts.transliterated;
  return summary;
}

std::string summaryLine(const ImportSummary& s) {
  std::string line = "read " + std::to_string(s.read) + ", added " + std::to_string(s.added) +
                     ", skipped as duplicates " + std::to_string(s.duplicates) +
                     ", fields cut to width " + std::to_string(s.fieldsCut) +
                     ", characters transliterated " + std::to_string(s.transliterated);
  // Each list of lines: the sources' lines of that count, or "none".
  const auto lines = [&](const char* what, LineReport SourceReport::*report,
                         const char* why = "") {
    line += ", ";
    line += what;
    line += ": ";
    bool any = false;
    for (const SourceReport& source : s.sources) {
      const LineReport& r = source.*report;
      if (r.total == 0) continue;
      if (any) line += "; ";
      if (!any) line += why;
      any = true;
      appendLines(line, source.name, r);
    }
    if (!any) line += "none";
  };
  lines("not understood", &SourceReport::notUnderstood);
  lines("cut", &SourceReport::cut);
  lines("not kept", &SourceReport::notKept);
  lines("not added", &SourceReport::notAdded, "card file full: ");
  return line;
}

}  // namespace wren::contacts
