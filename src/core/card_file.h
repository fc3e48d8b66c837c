// A card file: CardRecords one after another, no header. Any number may be open at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/card_record.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/files/record_file.h"

namespace wren {

// The number of cards in a file of this length: length / 208 rounded to the nearest whole
// number, a half to the even neighbour.
int cardCountForLength(std::int64_t length);

class CardFile {
 public:
  // Opens for reading and writing, creating the file with length 0 when it does not exist.
  // A failure is remembered until a file is opened.
  void open(const std::string& name);
  bool isOpen() const { return file_.isOpen(); }
  bool isReadOnly() const { return file_.isReadOnly(); }
  // Raises the failure that left no card file open (error 52 when none was opened at all);
  // nothing when one is open. For the commands that work on the open file.
  void requireOpen() const;
  const std::string& name() const { return file_.name(); }
  int countCards() const { return cardCountForLength(file_.length()); }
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
  void flush() { file_.flush(); }
  void close() { file_.close(); }

 private:
  RecordFile file_;
  std::optional<PlatformError> openFailure_;
};

}  // namespace wren
