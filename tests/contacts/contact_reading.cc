/*
 * Runs a text held in memory through the vCard or CSV reader and the card mapping, so the tests
 * can compare finished cards without touching files.
 */
#include "contact_reading.h"

#include "contacts/source_text.h"
#include "contacts/vcard_reader.h"
#include "platform/ascii.h"

namespace wren::contacts::test {

std::vector<MappedCard> readVCards(std::string_view text, LineReport& report) {
  SourceText source = SourceText::fromText(text);
  VCardReader reader(source, report);
  Cp437Writer writer;
  MappingCounts counts;
  std::vector<MappedCard> cards;
  Contact contact;
  while (reader.next(contact)) cards.push_back(cardOf(contact, writer, counts));
  return cards;
}

std::vector<MappedCard> readCsv(std::string_view text, LineReport& report, const ColumnMap& map) {
  SourceText source = SourceText::fromText(text);
  CsvReader reader(source, report, map);
  std::string message;
  std::vector<MappedCard> cards;
  // A header the map does not fit gives an empty vector and the message is lost; a test that needs
  // the reason must use CsvReader itself.
  if (reader.start(message) != CsvReader::Start::ready) return cards;
  Cp437Writer writer;
  MappingCounts counts;
  Contact contact;
  while (reader.next(contact)) cards.push_back(cardOf(contact, writer, counts));
  return cards;
}

std::string field(const MappedCard& card, CardField f) { return trimRight(card.card.get(f)); }

// Expects bare line feeds: text that already has CR LF would come out with two carriage returns.
std::string crlf(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace wren::contacts::test
