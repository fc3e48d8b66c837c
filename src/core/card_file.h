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
  CardRecord readCard(int n);
  // Card n's 208 bytes without a copy, for passes over the whole file; valid until the next
  // call on this file.
  std::string_view viewCard(int n) { return file_.view(n); }
  // Replaces card n, or appends it when n is one past the last card.
  void writeCard(int n, const CardRecord& card);
  void flush() { file_.flush(); }
  void close() { file_.close(); }

 private:
  RecordFile file_;
};

}  // namespace wren
