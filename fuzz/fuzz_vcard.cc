// Any bytes as a vCard source: read, laid out as cards, and written out again, without a
// crash, a hang or a card that breaks the record's layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "contacts/card_mapping.h"
#include "contacts/card_writers.h"
#include "contacts/source_text.h"
#include "contacts/vcard_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wren::contacts;
  // Made once: ICU's transliterators take long to build.
  static Cp437Writer writer;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A short longest line, so that cut lines are met as often as whole ones.
  SourceText source = SourceText::fromText(text, 512);
  LineReport report;
  VCardReader reader(source, report);
  MappingCounts counts;
  Contact contact;
  std::string out;
  while (reader.next(contact)) {
    const MappedCard card = cardOf(contact, writer, counts);
    if (card.noteText.size() > longestNoteFile) std::abort();
    appendVCard(out, card.card, card.noteText, VCardVersion::v4);
    out.clear();
  }
  return 0;
}
