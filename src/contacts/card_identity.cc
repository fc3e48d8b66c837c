#include "contacts/card_identity.h"

#include <cstdint>

#include "contacts/card_file_reader.h"
#include "contacts/card_mapping.h"
#include "contacts/card_writers.h"
#include "contacts/note_files.h"
#include "contacts/note_labels.h"
#include "contacts/note_reader.h"
#include "cardfile/import_recovery.h"
#include "notepad/note_layout.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/card_lock.h"
#include "platform/files/file_batch.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"
#include "platform/random.h"

namespace wren::contacts {

namespace {

bool isPrintableAscii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

std::string uuidText(const unsigned char (&b)[16]) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 15];
  }
  return out;
}

std::string uidLine(std::string_view uid) {
  return lineOf(LabelledLine{NoteLabel::uid, "", std::string(uid)});
}

}  // namespace

std::string newUid() {
  unsigned char b[16];
  fillRandom(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  return uuidText(b);
}

std::string uidOfNote(std::string_view noteText) {
  if (noteText.find("UID: ") == std::string_view::npos) return {};
  // Most often a row of its own, the last: read where it lies.
  const auto width = static_cast<std::size_t>(noteWidth);
  const std::size_t lastRow = (noteText.size() - 1) / width * width;
  const std::string_view row = noteText.substr(lastRow);
  if (row.substr(0, 5) == "UID: " && row.size() < width) {
    std::string_view value = row.substr(5);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    if (!value.empty() && isPrintableAscii(value)) return std::string(value);
  }
  for (const LabelledLine& l : cardNoteOf(noteText).labelled)
    if (l.label == NoteLabel::uid) return l.value;
  return {};
}

bool addUidLine(std::string& noteText, std::string_view uid) {
  const auto width = static_cast<std::size_t>(noteWidth);
  std::string text = noteText;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::size_t rows = (text.size() + width - 1) / width;
  const std::string line = uidLine(uid);
  const std::size_t needed = (line.size() + width - 1) / width;
  if (rows + needed > static_cast<std::size_t>(noteHeight) || line.size() > width - 1) return false;
  text.resize(rows * width, ' ');
  text += line;
  noteText = std::move(text);
  return true;
}

std::string uidOfCardBytes(const CardRecord& card, std::string_view noteText) {
  // Two FNV-1a hashes of the fields and the note, made into the form of a name-based UUID.
  std::uint64_t h[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
  const auto take = [&](std::string_view bytes) {
    for (const char c : bytes) {
      for (auto& x : h) {
        x ^= static_cast<unsigned char>(c);
        x *= 0x100000001b3ull;
      }
      h[1] ^= h[1] >> 29;
    }
  };
  take(std::string_view(card.data(), static_cast<std::size_t>(layoutOf(CardField::noteFile).offset)));
  take(noteText);
  unsigned char b[16];
  for (int i = 0; i < 8; ++i) {
    b[i] = static_cast<unsigned char>(h[0] >> (8 * i));
    b[8 + i] = static_cast<unsigned char>(h[1] >> (8 * i));
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x50);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  return uuidText(b);
}

namespace {

CardsWithNotes readCards(const std::string& cardFile, const Clock& clock, bool writeBack,
                         const CardText& writeOut, const SettledText& settled) {
  CardsWithNotes out;
  const std::string directory = directoryOf(cardFile);
  // UIDs are written back only by the one writer of the card file; while another program
  // has it open, the cards without one go out with the UID their bytes give.
  CardFileLock lock;
  const bool mayWrite = writeBack && lock.tryLock(cardFile);
  if (mayWrite) finishStoppedImport(cardFile, true);
  {
    CardFileReader reader(cardFile);
    out.cards.reserve(static_cast<std::size_t>(reader.cardCount()));
    for (std::string_view stretch = reader.nextStretch(); !stretch.empty();
         stretch = reader.nextStretch())
      for (std::size_t at = 0; at < stretch.size(); at += cardRecordLength)
        out.cards.push_back(CardRecord::fromBytes(stretch.data() + at));
  }
  const OpenDirectory notesDirectory(directory);
  // The note file of a card of its own, empty for none.
  const auto noteNameOf = [&](std::size_t i) {
    const CardRecord& card = out.cards[i];
    if (isMarkedForDeletion(card)) return std::string();
    std::string name = trimRight(card.get(CardField::noteFile));
    return isCardNoteName(name) ? name : std::string();
  };
  out.notes.resize(out.cards.size());
  out.uids.resize(out.cards.size());
  if (writeOut) out.texts.resize(out.cards.size());
  const auto afterRead = [&](std::size_t i, NoteText& note) {
    out.uids[i] = uidOfNote(note.text);
    if (!writeOut || out.uids[i].empty()) return;
    try {
      // Made in a buffer that has grown to the size of a card, then kept at its own size.
      thread_local std::string text;
      text.clear();
      writeOut(text, out.cards[i], note.text, out.uids[i]);
      out.texts[i] = text;
    } catch (...) {
      // Written out again by the caller, to fail in its place.
      out.texts[i].clear();
      return;
    }
    // Not needed once written out: let go by the thread that made it, which costs least.
    if (!out.texts[i].empty()) std::string().swap(note.text);
  };
  FileBatch rewritten(directory);
  // Cards without a note file of their own, with the note that will carry their UID.
  std::vector<std::pair<std::size_t, std::string>> needNotes;
  bool settling = writeOut && settled;
  {
    NoteReader reader(notesDirectory, out.cards.size(), noteNameOf, afterRead);
    for (std::size_t i = 0; i < out.cards.size(); ++i) {
      const CardRecord& card = out.cards[i];
      if (isMarkedForDeletion(card)) continue;
      std::string& note = out.notes[i];
      NoteText read = reader.take(i);
      note = std::move(read.text);
      settling = settling && !out.texts[i].empty() && settled(i, out.texts[i]);
      if (settling) {
        // Let go while the notes after it are read, not all at the end.
        out.settled = i + 1;
        std::string().swap(out.texts[i]);
        std::string().swap(out.uids[i]);
        continue;
      }
      if (!out.uids[i].empty()) continue;
      const std::string noteName = noteNameOf(i);
      const bool ownNote = !noteName.empty();
      const std::string uid = newUid();
      std::string withUid = note;
      // A file that is no note keeps what it holds: the card goes out without it.
      if (!mayWrite || !read.replaceable || !addUidLine(withUid, uid)) {
        out.uids[i] = uidOfCardBytes(card, note);
        continue;
      }
      out.uids[i] = uid;
      if (ownNote)
        rewritten.add(noteName, withUid);
      else
        needNotes.emplace_back(i, withUid);
      note = std::move(withUid);
      ++out.uidsMade;
    }
  }
  rewritten.commit();
  if (needNotes.empty()) return out;

  const Date today = clock.today();
  NoteWriter notes(cardFile, static_cast<int>(clock.timeOfDay()),
                   dayOfYear(today.year, today.month, today.day));
  {
    // A name a card gives is never a new note's, even when no file has it now.
    std::vector<std::string> named;
    for (const CardRecord& card : out.cards) {
      std::string name = trimRight(std::string(card.get(CardField::noteFile)));
      if (!name.empty()) named.push_back(std::move(name));
    }
    notes.reserve(named);
  }
  try {
    for (auto& [i, text] : needNotes) {
      const std::string name = notes.write(text);
      if (name.empty()) {
        // Every name is taken: the card keeps no note, and an identity from its bytes.
        out.notes[i].clear();
        out.uids[i] = uidOfCardBytes(out.cards[i], {});
        --out.uidsMade;
        continue;
      }
      out.cards[i].set(CardField::noteFile, name);
    }
    notes.sync();
    FileReplacement replacement(cardFile);
    for (const CardRecord& card : out.cards) replacement.append(card.data(), cardRecordLength);
    try {
      lock.commit(replacement);
    } catch (const PlatformError&) {
      // Once the new card file has the name, only the directory's flush failed: the cards
      // name their notes, which go in beside them.
      if (fileExists(replacement.temporary())) throw;
    }
  } catch (...) {
    notes.discard();
    throw;
  }
  notes.moveIn();
  return out;
}

}  // namespace

CardsWithNotes readCardsWithUids(const std::string& cardFile, const Clock& clock,
                                 const CardText& writeOut, const SettledText& settled) {
  try {
    return readCards(cardFile, clock, true, writeOut, settled);
  } catch (const PlatformError& e) {
    // A card file that cannot be written beside (read-only media, a full disk) is still
    // exported: the cards whose UIDs could not be kept go out with those their bytes give.
    CardsWithNotes out = readCards(cardFile, clock, false, writeOut, {});
    out.notWritten = e.what();
    return out;
  }
}

}  // namespace wren::contacts
