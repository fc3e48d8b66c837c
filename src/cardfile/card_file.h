// A card file: CardRecords one after another, no header. Any number may be open at once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "cardfile/card_record.h"
#include "platform/error.h"
#include "platform/files/card_lock.h"
#include "platform/files/files.h"
#include "platform/files/record_file.h"

namespace wren {

// The number of cards in a file of this length: length / 208 rounded to the nearest whole
// number, a half to the even neighbour.
int cardCountForLength(std::int64_t length);

// The most cards the program shows of a file: the card number is a 16-bit signed number on
// screen and in every table. A file made elsewhere may hold more; they are kept, not shown.
inline constexpr int cardFileLimit = 32767;

class CardFile {
 public:
  // Opens for reading and writing, creating the file with length 0 when it does not exist,
  // and holds the file's lock (CardFileLock) until another file is opened or the object goes.
  // A file whose lock another program holds is opened for reading only (inUse()). A failure
  // is remembered until a file is opened.
  void open(const std::string& name);
  bool isOpen() const { return file_.isOpen(); }
  bool isReadOnly() const { return file_.isReadOnly(); }
  // Whether another program holds the file's lock, so that this one only reads it.
  bool inUse() const { return inUse_; }
  // For a file another program held: takes its lock when that program has let it go, and
  // opens the file for writing; false while the other still holds it.
  bool becomeWriter();
  // Whether the file under the name is no longer the one read: replaced, or written by
  // another program since this one last read or wrote it.
  bool changedOnDisk() const;
  // Raises the failure that left no card file open (error 52 when none was opened at all);
  // nothing when one is open. For the commands that work on the open file.
  void requireOpen() const;
  const std::string& name() const { return file_.name(); }
  // The cards shown, at most cardFileLimit.
  int countCards() const { return std::min(cardCountForLength(file_.length()), cardFileLimit); }
  // Whole records past cardFileLimit: cards of a file from elsewhere the program keeps but
  // does not show.
  std::int64_t cardsBeyondLimit() const {
    return std::max<std::int64_t>(0, file_.length() / cardRecordLength - cardFileLimit);
  }
  // Card n from 1; a last partial record reads as its bytes followed by spaces.
  CardRecord readCard(int n) { return CardRecord::fromBytes(file_.view(n).data()); }
  // Card n's 208 bytes without a copy, for passes over the whole file; valid until the next
  // call on this file.
  std::string_view viewCard(int n) { return file_.view(n); }
  // Cards first to first + count - 1 back to back into out, in one transfer; for passes
  // that hold the whole file in memory. Bytes past the end of the file read as spaces.
  void readCards(int first, int count, char* out) { file_.readRecords(first, count, out); }
  // Replaces card n, or appends it when n is one past the last card.
  void writeCard(int n, const CardRecord& card) {
    file_.writeFixed<cardRecordLength>(n, card.data());
  }
  // Replaces (or appends) cards first to first + count - 1 from whole records back to back,
  // in one transfer straight from that memory.
  void writeCards(int first, int count, const char* records) {
    file_.writeRecords(first, count, records);
    noteWritten();
  }
  // Appends a card after the last record, first filling a partial last record (a file from
  // elsewhere) up with spaces. A failure cuts the file back to whole records, so that a full
  // disk never leaves part of a card behind to be counted as one.
  void appendCard(const CardRecord& card);
  // Replaces the whole file by these records (back to back) as FileReplacement does, through
  // the temporary file named (by default the name + ".$$$"), and opens the new file in its
  // place. With keepOldAs, the old file keeps that second name as well (FileReplacement);
  // returns whether it did.
  bool replaceAll(const char* records, std::int64_t count, const std::string& temporary = {},
                  const std::string& keepOldAs = {});
  // Whole records the file holds, a partial last one counted: what a rewrite keeps.
  std::int64_t recordsHeld() const {
    return (file_.length() + cardRecordLength - 1) / cardRecordLength;
  }
  // The bytes of a partial last record: a write torn off, or junk from elsewhere.
  std::string tornTail();
  // Cuts the file back to its whole records.
  void cutTornTail();
  void flush() {
    file_.flush();
    noteWritten();
  }
  // Closes the file and lets its lock go.
  void close() {
    file_.close();
    releaseLock();
  }
  // Closes the file to open it again at once: the lock stays, so that no other program takes
  // the file in between.
  void closeKeepingLock() { file_.close(); }
  // Lets the lock go, the file staying open to read: a program that is stopped short loses
  // its locks with its process, and a test that stops one short does this.
  void releaseLock() {
    lock_.release();
    inUse_ = false;
  }

 private:
  // What the file is now, after this program's own write.
  void noteWritten() { seen_ = stampOfDescriptor(file_.fd()); }

  RecordFile file_;
  CardFileLock lock_;
  bool inUse_ = false;
  FileStamp seen_;
  std::optional<PlatformError> openFailure_;
};

}  // namespace wren
