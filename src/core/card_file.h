// A card file: CardRecords one after another, no header. Any number may be open at once.
#pragma once

#include <cstdint>
#include <string>

#include "core/card_record.h"
#include "platform/files.h"

namespace wren {

// The number of cards in a file of this length: length / 208 rounded to the nearest whole
// number, a half to the even neighbour.
int cardCountForLength(std::int64_t length);

class CardFile {
 public:
  // Opens for reading and writing, creating the file with length 0 when it does not exist.
  void open(const std::string& name) { file_.open(name, cardRecordLength); }
  bool isOpen() const { return file_.isOpen(); }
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
  void flush() { file_.flush(); }
  void close() { file_.close(); }

 private:
  RecordFile file_;
};

}  // namespace wren
