// Any bytes as a CSV source, its first line the header: read and laid out as cards without a
// crash or a hang, with and without a map of its columns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "contacts/card_mapping.h"
#include "contacts/csv_reader.h"
#include "contacts/source_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wren::contacts;
  static Cp437Writer writer;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ColumnMap map;
  std::string message;
  // The first bytes also serve as a map, which may well not parse.
  const bool mapped = parseColumnMap(text.substr(0, std::min<std::size_t>(size, 64)), map, message);
  for (const bool useMap : {false, mapped}) {
    SourceText source = SourceText::fromText(text, 512);
    LineReport report;
    const ColumnMap none;
    CsvReader reader(source, report, useMap ? map : none);
    if (reader.start(message) != CsvReader::Start::ready) continue;
    MappingCounts counts;
    Contact contact;
    while (reader.next(contact)) {
      const MappedCard card = cardOf(contact, writer, counts);
      if (card.noteText.size() > longestNoteFile) std::abort();
    }
  }
  return 0;
}
