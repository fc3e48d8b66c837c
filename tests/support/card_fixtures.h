// Card files made in code for tests.
#pragma once

#include <string>
#include <vector>

#include "cardfile/card_record.h"

namespace wren::test {

// A card with a name and, optionally, a phone number and note.
CardRecord card(const std::string& name, const std::string& phone1 = "",
                const std::string& note = "");
// Writes the cards as a card file, in the order given.
void writeCardFile(const std::string& fileName, const std::vector<CardRecord>& cards);
// Cards with just these names, in the order given.
std::vector<CardRecord> namedCards(const std::vector<std::string>& names);
// Cards named "Card 01", "Card 02", ... (already in name order).
std::vector<CardRecord> numberedCards(int count);
// The names of the file's cards, trailing spaces removed.
std::vector<std::string> cardNames(const std::string& fileName);

}  // namespace wren::test
