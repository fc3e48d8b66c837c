// Sources read in memory and laid out as cards, for the tests of the readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contacts/card_mapping.h"
#include "contacts/csv_reader.h"
#include "contacts/line_report.h"

namespace wren::contacts::test {

std::vector<MappedCard> readVCards(std::string_view text, LineReport& report);
std::vector<MappedCard> readCsv(std::string_view text, LineReport& report,
                                const ColumnMap& map = {});

// A card's field without its trailing blanks.
std::string field(const MappedCard& card, CardField f);

// Line ends turned into CR LF, as the exports write them.
std::string crlf(std::string_view text);

}  // namespace wren::contacts::test
