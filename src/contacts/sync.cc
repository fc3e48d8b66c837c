#include "contacts/sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>
#include <set>
#include <unordered_map>

#include "contacts/card_file_reader.h"
#include "contacts/card_identity.h"
#include "contacts/export.h"
#include "contacts/card_mapping.h"
#include "contacts/command_messages.h"
#include "contacts/card_writers.h"
#include "contacts/note_files.h"
#include "contacts/sync_base.h"
#include "contacts/sync_mapping.h"
#include "contacts/sync_vcard_text.h"
#include "cardfile/import_recovery.h"
#include "core/record_sorter.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/card_lock.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"

namespace wren::contacts {

namespace {

constexpr std::string_view vcardExtension = ".vcf";
// A file being written into the vdir: a leading dot and no .vcf at the end, so that neither
// vdirsyncer nor khard takes it for a card.
constexpr std::string_view temporaryPrefix = ".wflcards-";
constexpr std::string_view temporarySuffix = ".tmp";

std::string pathIn(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string nameOf(const CardRecord& card) {
  const std::string name = fieldText(card, CardField::name);
  return name.empty() ? "(no name)" : name;
}

// The vdir file a new card gets: its UID, where that is a safe plain name, else its UID's
// hash; never one that is taken.
std::string fileNameFor(const std::string& uid, const std::string& vdir) {
  std::string name = vdirFileName(uid);
  for (int n = 2; nameTaken(pathIn(vdir, name)); ++n)
    name = vdirFileName(uid + "-" + std::to_string(n));
  return name;
}

struct CardItem {
  std::size_t index = 0;
  std::string uid;
  std::string noteName;
  // Known the same as its base, without reading its note.
  bool unchangedByStamp = false;
  bool loaded = false;
  // Its note file is there but is no note the notepad opens (too long, not a plain file,
  // unreadable): read as empty, it would be written over with a note of a UID alone.
  bool noteUnreadable = false;
  CardState state;
};

struct VdirItem {
  std::string fileName;
  SyncStamp stamp;
  bool unchangedByStamp = false;
  std::string bytes;
};

// What the run does to one card.
struct Action {
  std::string uid;
  // The card file: the card at `cardIndex` replaced, a card added, or the card removed.
  bool cardWrite = false, cardAdd = false, cardRemove = false;
  std::size_t cardIndex = 0;
  CardState cardState;
  // The vdir: the file written with these bytes, or removed.
  bool vdirWrite = false, vdirRemove = false;
  std::string fileName;
  std::string vdirBytes;
  std::string origin;
  // The base afterwards; none when the card is gone from both sides.
  bool keepBase = true;
  BaseEntry base;
};

class Sync {
 public:
  Sync(const SyncRequest& request, const Clock& clock) : request_(request), clock_(clock) {}

  SyncOutcome run() {
    directory_ = directoryOf(request_.cardFile);
    // One writer per card file: a run that may write holds the card file's lock from before
    // it reads until it is done, so that nothing it read goes stale.
    if (!request_.dryRun && !lock_.tryLock(request_.cardFile)) {
      outcome_.refusal = request_.cardFile +
                         " is being written by another program (wrenfd82?); nothing was changed";
      return std::move(outcome_);
    }
    readBaseEntries();
    readCards();
    readVdir();
    plan();
    if (!refused() && !request_.dryRun) apply();
    return std::move(outcome_);
  }

 private:
  void skip(const std::string& line) {
    outcome_.plan.push_back("skipped: " + printable(line));
    ++outcome_.skipped;
  }

  void readBaseEntries() {
    base_ = readBase(request_.cardFile);
    for (std::size_t i = 0; i < base_.size(); ++i) {
      baseByUid_[base_[i].uid] = i;
      baseByFile_[base_[i].fileName] = i;
      const CardRecord r = CardRecord::fromWhole(base_[i].record);
      const std::string note = trimRight(r.get(CardField::noteFile));
      if (!note.empty()) baseByNote_[note] = i;
    }
  }

  void readCards() {
    if (fileExists(request_.cardFile)) {
      cardStamp_ = stampOf(request_.cardFile);
      CardFileReader reader(request_.cardFile);
      for (std::string_view s = reader.nextStretch(); !s.empty(); s = reader.nextStretch())
        for (std::size_t at = 0; at < s.size(); at += cardRecordLength)
          records_.push_back(CardRecord::fromBytes(s.data() + at));
    }
    // The notes of a run stopped after its card file was in place are the card file's: they
    // are moved in before any card is read without its note, and so without its UID.
    if (!request_.dryRun) finishStoppedImport(request_.cardFile, true);
    std::unordered_map<std::string, std::size_t> byUid;
    for (std::size_t i = 0; i < records_.size(); ++i) {
      const CardRecord& r = records_[i];
      if (isMarkedForDeletion(r)) continue;
      CardItem item;
      item.index = i;
      item.noteName = trimRight(r.get(CardField::noteFile));
      if (!item.noteName.empty()) {
        const auto b = baseByNote_.find(item.noteName);
        if (b != baseByNote_.end() &&
            std::string_view(base_[b->second].record) ==
                std::string_view(r.data(), cardRecordLength) &&
            stampOf(pathIn(directory_, item.noteName)) == base_[b->second].noteStamp) {
          item.uid = base_[b->second].uid;
          item.unchangedByStamp = true;
        }
      }
      if (!item.unchangedByStamp) load(item);
      if (item.noteUnreadable) {
        // Left as it is on both sides, with its base, until its note can be read again.
        skip("card " + nameOf(r) + ": its note file " + item.noteName +
             " cannot be read as a note");
        const auto b = baseByNote_.find(item.noteName);
        if (b != baseByNote_.end()) sharedCardUids_.insert(base_[b->second].uid);
        continue;
      }
      if (item.uid.empty()) {
        newCards_.push_back(std::move(item));
        continue;
      }
      const auto [at, fresh] = byUid.emplace(item.uid, cards_.size());
      if (!fresh) {
        sharedCardUids_.insert(item.uid);
        continue;
      }
      cards_.push_back(std::move(item));
    }
    for (const CardItem& c : cards_) {
      if (!sharedCardUids_.count(c.uid)) {
        cardByUid_[c.uid] = &c - cards_.data();
        continue;
      }
      skip("card " + nameOf(records_[c.index]) + ": shares its UID " + c.uid +
           " with another card");
    }
  }

  std::vector<std::string> namedNotes() const {
    std::vector<std::string> named;
    for (const CardRecord& r : records_) {
      const std::string note = trimRight(r.get(CardField::noteFile));
      if (!note.empty()) named.push_back(note);
    }
    return named;
  }

  void load(CardItem& item) {
    if (item.loaded) return;
    item.state.card = records_[item.index];
    if (!item.noteName.empty()) {
      NoteText note = readNoteText(directory_, item.noteName);
      // A dry run moves nothing: a note still where a stopped run left it is read there.
      if (note.text.empty() && note.replaceable)
        note = readNoteText(privateNoteDirectory(request_.cardFile), item.noteName);
      item.state.noteText = std::move(note.text);
      item.noteUnreadable = !note.replaceable;
    }
    item.uid = uidOfNote(item.state.noteText);
    if (item.uid.empty()) {
      // A note with no room for a UID: the card is known by one made from it, as an export
      // names it, written nowhere.
      std::string trial = item.state.noteText;
      if (!addUidLine(trial, std::string(36, '0')))
        item.uid = uidOfCardBytes(item.state.card, item.state.noteText);
    }
    item.loaded = true;
  }

  void readVdir() {
    DIR* dir = ::opendir(request_.vdir.c_str());
    if (dir == nullptr) throwErrno("read the directory", request_.vdir);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name.rfind(temporaryPrefix, 0) == 0 && endsWith(name, temporarySuffix)) {
        leftovers_.push_back(std::move(name));
        continue;
      }
      if (endsWith(name, vcardExtension)) names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    std::map<std::string, std::vector<std::size_t>> byUid;
    for (std::string& name : names) {
      VdirItem item;
      item.fileName = name;
      item.stamp = stampOf(pathIn(request_.vdir, name));
      if (!item.stamp.present()) continue;
      std::string uid;
      const auto b = baseByFile_.find(name);
      if (b != baseByFile_.end() && base_[b->second].fileStamp == item.stamp) {
        item.unchangedByStamp = true;
        uid = base_[b->second].uid;
      } else {
        item.bytes = readWholeFile(pathIn(request_.vdir, name));
        const RawCard raw = readRawCard(item.bytes);
        if (!raw.fault.empty()) {
          skip(name + ": " + raw.fault);
          continue;
        }
        uid = raw.uid;
      }
      byUid[uid].push_back(vdir_.size());
      vdir_.push_back(std::move(item));
    }
    for (auto& [uid, files] : byUid) {
      if (files.size() == 1) {
        vdirByUid_[uid] = files.front();
        continue;
      }
      sharedVdirUids_.insert(uid);
      for (const std::size_t f : files) {
        std::string others;
        for (const std::size_t g : files)
          if (g != f) others += (others.empty() ? "" : ", ") + vdir_[g].fileName;
        skip(vdir_[f].fileName + ": shares its UID with " + others);
      }
    }
  }

  const std::string& vdirBytes(VdirItem& item) {
    if (item.unchangedByStamp && item.bytes.empty())
      item.bytes = base_[baseByFile_.at(item.fileName)].vcard;
    return item.bytes;
  }

  SyncFields importedFields(std::string_view vcard, const std::string& uid) {
    bool cut = false;
    return fieldsOf(mapping_.imported(vcard, uid, cut));
  }

  void plan() {
    std::map<std::string, int> uids;
    for (const auto& [uid, i] : cardByUid_) uids[uid] |= 1;
    for (const auto& [uid, i] : vdirByUid_) uids[uid] |= 2;
    for (const auto& [uid, i] : baseByUid_) uids[uid] |= 4;
    for (const auto& [uid, where] : uids) {
      // A card skipped on either side stays as it is, its base with it.
      if (sharedCardUids_.count(uid) || sharedVdirUids_.count(uid)) {
        if (where & 4) keptBase_.push_back(base_[baseByUid_[uid]]);
        continue;
      }
      CardItem* card = (where & 1) ? &cards_[cardByUid_[uid]] : nullptr;
      VdirItem* file = (where & 2) ? &vdir_[vdirByUid_[uid]] : nullptr;
      const BaseEntry* base = (where & 4) ? &base_[baseByUid_[uid]] : nullptr;
      planOne(uid, card, file, base);
    }
    for (CardItem& card : newCards_) {
      Action a;
      a.uid = newUid();
      a.cardState = card.state;
      // Written back into the card's note, as an export would: the card keeps its identity.
      if (!addUidLine(a.cardState.noteText, a.uid)) {
        skip("card " + nameOf(card.state.card) + ": its note has no room for a UID");
        continue;
      }
      a.cardWrite = true;
      a.cardIndex = card.index;
      addToVdir(a, nameOf(card.state.card));
      actions_.push_back(std::move(a));
    }
    // A vdir or a card file that is wrong (another folder, a lost file) looks like one whose
    // cards were all deleted.
    const auto tooMany = [](long deletes, long of) {
      return deletes > 0 && (deletes * 2 > of || deletes == of);
    };
    long cardDeletes = 0, vdirDeletes = 0;
    for (const Action& a : actions_) {
      cardDeletes += a.cardRemove ? 1 : 0;
      vdirDeletes += a.vdirRemove ? 1 : 0;
    }
    const long cardCount = static_cast<long>(cards_.size() + newCards_.size());
    const long vdirCount = static_cast<long>(vdir_.size());
    if (!request_.forceDelete) {
      if (tooMany(cardDeletes, cardCount))
        outcome_.refusal = "the sync would delete " + std::to_string(cardDeletes) + " of the " +
                           std::to_string(cardCount) + " cards of " + request_.cardFile +
                           "; nothing was changed (--force-delete if that is meant)";
      else if (tooMany(vdirDeletes, vdirCount))
        outcome_.refusal = "the sync would delete " + std::to_string(vdirDeletes) + " of the " +
                           std::to_string(vdirCount) + " cards of " + request_.vdir +
                           "; nothing was changed (--force-delete if that is meant)";
    }
  }

  bool refused() const { return !outcome_.refusal.empty(); }

  void addToVdir(Action& a, const std::string& name) {
    a.vdirWrite = true;
    a.fileName = fileNameFor(a.uid, request_.vdir);
    while (std::find(plannedNames_.begin(), plannedNames_.end(), a.fileName) != plannedNames_.end())
      a.fileName = "x" + a.fileName;
    plannedNames_.push_back(a.fileName);
    a.vdirBytes = newCardFile(mapping_.exported(a.cardState), a.uid);
    outcome_.plan.push_back("added to the vdir: " + name + " (" + a.fileName + ")");
    ++outcome_.added;
  }

  void planOne(const std::string& uid, CardItem* card, VdirItem* file, const BaseEntry* base) {
    Action a;
    a.uid = uid;
    if (card == nullptr && file == nullptr) {
      a.keepBase = false;  // gone from both sides
      actions_.push_back(std::move(a));
      return;
    }
    if (card != nullptr && file != nullptr && base != nullptr && card->unchangedByStamp &&
        file->unchangedByStamp) {
      keptBase_.push_back(*base);
      return;
    }
    if (card != nullptr) {
      a.cardIndex = card->index;
      if (!card->unchangedByStamp) {
        load(*card);
        a.cardState = card->state;
      }
    }
    const SyncFields baseFields =
        base != nullptr ? importedFields(base->vcard, uid) : emptyFields();
    const auto cardFields = [&] {
      if (card->unchangedByStamp) return baseFields;
      SyncFields f = fieldsOf(card->state);
      return f;
    };
    const bool vdirChanged =
        file != nullptr && (base == nullptr || vdirBytes(*file) != base->vcard);

    if (file == nullptr) {
      // Deleted in the vdir: the card goes too, unless it changed since.
      const SyncFields c = cardFields();
      if (base != nullptr && c.sameAs(baseFields)) {
        a.cardRemove = true;
        a.keepBase = false;
        outcome_.plan.push_back("deleted from the card file: " + nameOf(records_[card->index]));
        ++outcome_.deleted;
      } else {
        load(*card);
        a.cardState = card->state;
        addToVdir(a, nameOf(records_[card->index]));
        if (base != nullptr) outcome_.plan.back() += ", changed in the card file since its deletion";
      }
      actions_.push_back(std::move(a));
      return;
    }
    const std::string& bytes = vdirBytes(*file);
    a.fileName = file->fileName;
    if (card == nullptr) {
      if (base != nullptr && !vdirChanged) {
        a.vdirRemove = true;
        a.keepBase = false;
        bool cut = false;
        outcome_.plan.push_back("deleted from the vdir: " +
                                nameOf(mapping_.imported(bytes, uid, cut).card) + " (" +
                                file->fileName + ")");
        ++outcome_.deleted;
      } else {
        bool cut = false;
        a.cardState = mapping_.imported(bytes, uid, cut);
        a.cardAdd = true;
        outcome_.plan.push_back("added to the card file: " + nameOf(a.cardState.card) +
                                (cut ? " (some of it cut to fit the card)" : "") +
                                (base != nullptr ? ", changed in the vdir since its deletion" : ""));
        ++outcome_.added;
        a.vdirBytes = bytes;
      }
      actions_.push_back(std::move(a));
      return;
    }
    const SyncFields c = cardFields();
    const SyncFields v = vdirChanged ? importedFields(bytes, uid) : baseFields;
    FieldMerge m = mergeFields(baseFields, c, v, request_.prefer);
    m.merged.uid = uid;
    const std::string name = nameOf(records_[card->index]);
    for (const int f : m.conflicts) {
      std::string line = "conflict: " + name + ": " + std::string(syncFieldName(f));
      line += request_.prefer == Prefer::vdir       ? ", the vdir's value taken"
              : request_.prefer == Prefer::wrenfold ? ", the card's value kept"
                                                    : ", the card's value kept, the phone's in the note";
      outcome_.plan.push_back(line);
      ++outcome_.conflicts;
    }
    bool fitted = true;
    const CardState merged = stateOf(m.merged, fitted);
    if (!m.merged.sameAs(c)) {
      a.cardWrite = true;
      a.cardState = merged;
      outcome_.plan.push_back("changed in the card file: " + name + ": " +
                              changedFieldNames(c, m.merged) +
                              (fitted ? "" : " (some of the note cut to fit)"));
      ++outcome_.changed;
    }
    a.vdirBytes = bytes;
    // The version the server may still hold: the one before this program's last write,
    // for as long as vdirsyncer has not carried the file on.
    a.origin = base != nullptr && !vdirChanged ? base->origin : std::string();
    if (!m.merged.sameAs(v)) {
      bool vFitted = true;
      const std::string before = mapping_.exported(stateOf(v, vFitted));
      const std::string after = mapping_.exported(merged);
      std::string patched = patchedCard(bytes, before, after);
      if (patched != bytes) {
        if (a.origin.empty()) a.origin = bytes;
        a.vdirWrite = true;
        a.vdirBytes = std::move(patched);
        outcome_.plan.push_back("changed in the vdir: " + name + ": " +
                                changedFieldNames(v, m.merged) + " (" + file->fileName + ")");
        ++outcome_.changed;
      }
    }
    actions_.push_back(std::move(a));
  }

  // The card file, then the vdir, then the base copies: a run stopped between them leaves
  // changes that the next run finds again on one side and the same on the other, and a card
  // given a UID has it in the card file before any vdir file carries it.
  void apply() {
    for (const std::string& name : leftovers_) removeFileIfExists(pathIn(request_.vdir, name));
    removeNotesLeftBehind();
    writeCardFile();
    writeVdir();
    // A run that found nothing to do leaves the base copies as they are.
    if (actions_.empty() && keptBase_.size() == base_.size()) return;
    std::vector<BaseEntry> entries = std::move(keptBase_);
    for (Action& a : actions_) {
      if (!a.keepBase) continue;
      BaseEntry e;
      e.uid = a.uid;
      e.fileName = a.fileName;
      e.fileStamp = stampOf(pathIn(request_.vdir, a.fileName));
      e.vcard = a.vdirBytes;
      e.origin = a.origin;
      const CardRecord& r = finalRecord(a);
      e.record = r.whole();
      const std::string note = trimRight(r.get(CardField::noteFile));
      if (!note.empty()) e.noteStamp = stampOf(pathIn(directory_, note));
      entries.push_back(std::move(e));
    }
    writeBase(request_.cardFile, entries);
  }

  // The notes of cards that a run stopped before it removed them rewrote or deleted: named
  // by the base copies, named by no card now. (A card deleted in the program took its note
  // with it; one modified there keeps its note's name.)
  void removeNotesLeftBehind() {
    const std::vector<std::string> named = namedNotes();
    const std::set<std::string> current(named.begin(), named.end());
    for (const BaseEntry& e : base_) {
      const std::string note =
          trimRight(CardRecord::fromWhole(e.record).get(CardField::noteFile));
      if (note.empty() || current.count(note) || !isNoteFileName(note)) continue;
      const std::string path = pathIn(directory_, note);
      if (stampOf(path).present()) removeFileIfExists(path);
    }
  }

  const CardRecord& finalRecord(const Action& a) const {
    if (a.cardWrite || a.cardAdd) return a.cardState.card;
    return records_[a.cardIndex];
  }

  void writeCardFile() {
    bool any = false;
    for (const Action& a : actions_) any = any || a.cardWrite || a.cardAdd || a.cardRemove;
    if (!any) return;
    // No write from a stale view: the card file is as it was read.
    if (stampOf(request_.cardFile) != cardStamp_ && fileExists(request_.cardFile))
      throw PlatformError(err::permissionDenied,
                          request_.cardFile + " changed while the sync ran");
    const Date today = clock_.today();
    NoteWriter notes(request_.cardFile, static_cast<int>(clock_.timeOfDay()),
                     dayOfYear(today.year, today.month, today.day));
    notes.reserve(namedNotes());
    std::vector<bool> removed(records_.size(), false);
    std::vector<CardRecord> out = records_;
    std::vector<std::string> oldNotes;
    const auto withNote = [&](CardState& state) {
      state.card.set(CardField::noteFile, "");
      if (state.noteText.empty()) return;
      const std::string name = notes.write(state.noteText);
      state.card.set(CardField::noteFile, name);
    };
    try {
      for (Action& a : actions_) {
        if (a.cardRemove || a.cardWrite) {
          removed[a.cardIndex] = a.cardRemove;
          const std::string old = trimRight(records_[a.cardIndex].get(CardField::noteFile));
          if (!old.empty()) oldNotes.push_back(old);
        }
        if (a.cardWrite) {
          withNote(a.cardState);
          out[a.cardIndex] = a.cardState.card;
        } else if (a.cardAdd) {
          withNote(a.cardState);
        }
      }
      std::string bytes;
      for (std::size_t i = 0; i < out.size(); ++i)
        if (!removed[i]) bytes.append(out[i].data(), cardRecordLength);
      for (const Action& a : actions_)
        if (a.cardAdd) bytes.append(a.cardState.card.data(), cardRecordLength);
      const std::size_t count = bytes.size() / cardRecordLength;
      RecordSorter sorter(count);
      sorter.addRun(bytes.data(), count, cardRecordLength);
      notes.sync();
      FileReplacement file(request_.cardFile);
      for (const std::uint32_t i : sorter.order())
        file.append(bytes.data() + std::size_t{i} * cardRecordLength, cardRecordLength);
      try {
        lock_.commit(file);
      } catch (const PlatformError&) {
        // Once the new file has the card file's name (its temporary is gone), only the flush
        // of the directory failed: the card file names the new notes, which must follow it.
        if (fileExists(file.temporary())) throw;
        cardFileWarning_ = true;
      }
    } catch (...) {
      notes.discard();
      throw;
    }
    notes.moveIn();
    if (cardFileWarning_)
      throw PlatformError(err::deviceIoError,
                          "the card file is in place, but its directory could not be flushed");
    // The notes of cards deleted or rewritten go, as the program removes notes: only a file
    // of the notepad's name form, and only a regular file.
    for (const std::string& old : oldNotes) {
      if (!isNoteFileName(old)) continue;
      const std::string path = pathIn(directory_, old);
      if (stampOf(path).present()) removeFileIfExists(path);
    }
  }

  void writeVdir() {
    std::vector<std::pair<std::string, std::string>> renames;
    for (const Action& a : actions_) {
      if (!a.vdirWrite) continue;
      const std::string temporary =
          pathIn(request_.vdir, std::string(temporaryPrefix) + a.fileName + std::string(temporarySuffix));
      FileHandle out;
      out.open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
      out.writeAt(0, a.vdirBytes.data(), a.vdirBytes.size());
      out.close();
      renames.emplace_back(temporary, pathIn(request_.vdir, a.fileName));
    }
    bool removes = false;
    for (const Action& a : actions_) removes = removes || a.vdirRemove;
    if (renames.empty() && !removes) return;
    const int directory = ::open(request_.vdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) throwErrno("open", request_.vdir);
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{directory};
    // Every file whole on the disk before any takes its name, with one flush for them all.
    if (!renames.empty() && ::syncfs(directory) != 0) throwErrno("flush", request_.vdir);
    for (const auto& [from, to] : renames) renameFile(from, to);
    for (const Action& a : actions_)
      if (a.vdirRemove) removeFileIfExists(pathIn(request_.vdir, a.fileName));
    if (::fsync(directory) != 0) throwErrno("flush", request_.vdir);
  }

  const SyncRequest& request_;
  const Clock& clock_;
  CardFileLock lock_;
  bool cardFileWarning_ = false;
  SyncOutcome outcome_;
  SyncMapping mapping_;
  std::string directory_;
  std::vector<BaseEntry> base_;
  std::unordered_map<std::string, std::size_t> baseByUid_, baseByFile_, baseByNote_;
  SyncStamp cardStamp_;
  std::vector<CardRecord> records_;
  std::vector<CardItem> cards_;
  std::vector<CardItem> newCards_;
  std::unordered_map<std::string, std::size_t> cardByUid_;
  std::set<std::string> sharedCardUids_, sharedVdirUids_;
  std::vector<VdirItem> vdir_;
  std::unordered_map<std::string, std::size_t> vdirByUid_;
  std::vector<std::string> leftovers_;
  std::vector<std::string> plannedNames_;
  std::vector<Action> actions_;
  std::vector<BaseEntry> keptBase_;
};

}  // namespace

SyncOutcome syncCards(const SyncRequest& request, const Clock& clock) {
  return Sync(request, clock).run();
}

std::string syncSummaryLine(const SyncOutcome& o) {
  return "synced: added " + std::to_string(o.added) + ", changed " + std::to_string(o.changed) +
         ", deleted " + std::to_string(o.deleted) + ", conflicts " + std::to_string(o.conflicts) +
         ", skipped " + std::to_string(o.skipped);
}

}  // namespace wren::contacts
