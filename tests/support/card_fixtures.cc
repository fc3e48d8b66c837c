/*
 * Builds card records in memory, writes them to a card file made anew, and reads the names back
 * for a test to compare.
 */
#include "support/card_fixtures.h"

#include <cstdio>

#include "cardfile/card_file.h"

namespace wren::test {

CardRecord card(const std::string& name, const std::string& phone1, const std::string& note) {
  CardRecord r;
  r.set(CardField::name, name);
  r.set(CardField::phone1, phone1);
  r.set(CardField::note, note);
  return r;
}

void writeCardFile(const std::string& fileName, const std::vector<CardRecord>& cards) {
  // Opening keeps the cards a file already has, as cardNames() relies on, so an old file has to go
  // first.
  std::remove(fileName.c_str());
  CardFile f;
  f.open(fileName);
  int n = 0;
  // Cards are numbered from 1, so the first is written as card 1, where cardNames() starts.
  for (const CardRecord& c : cards) f.writeCard(++n, c);
  f.close();
}

std::vector<CardRecord> namedCards(const std::vector<std::string>& names) {
  std::vector<CardRecord> cards;
  for (const std::string& n : names) cards.push_back(card(n));
  return cards;
}

std::vector<CardRecord> numberedCards(int count) {
  std::vector<CardRecord> cards;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    // Two digits keep text order equal to number order up to 99; "Card 100" would sort before
    // "Card 11".
    std::snprintf(name, sizeof name, "Card %02d", i);
    cards.push_back(card(name));
  }
  return cards;
}

std::vector<std::string> cardNames(const std::string& fileName) {
  CardFile f;
  f.open(fileName);
  std::vector<std::string> names;
  for (int i = 1, n = f.countCards(); i <= n; ++i) {
    std::string name = f.readCard(i).name();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    names.push_back(name);
  }
  return names;
}

}  // namespace wren::test
