#include "core/card_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/terminal/display.h"
#include "screen/primitives.h"
#include "support/session.h"
#include "support/small_disk.h"

namespace wren {
namespace {

const char* const fileName = "ORDER.WFL";

std::string lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool bytesLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

bool refKeyLess(const std::string& a, const std::string& b) {
  return bytesLess(lowered(a.substr(0, 32)), lowered(b.substr(0, 32)));
}

// The sort steps written out the plain way, on a table whose slot 0 is unused.
std::vector<std::string> referenceSort(const std::vector<std::string>& records) {
  std::vector<std::string> s(1);
  s.insert(s.end(), records.begin(), records.end());
  const std::size_t count = records.size();
  for (std::size_t k = 1; k <= count; ++k)
    for (std::size_t c = k; c > 1 && refKeyLess(s[c / 2], s[c]); c /= 2) std::swap(s[c / 2], s[c]);
  for (std::size_t n = count; n > 1;) {
    std::swap(s[1], s[n]);
    --n;
    std::size_t i = 1, j = 2;
    while (j <= n) {
      if (j < n && bytesLess(lowered(s[j]), lowered(s[j + 1]))) ++j;
      if (!refKeyLess(s[i], s[j])) break;
      std::swap(s[i], s[j]);
      i = j;
      j = 2 * i;
    }
  }
  return {s.begin() + 1, s.end()};
}

std::string card(const std::string& name, const std::string& address = "") {
  CardRecord r;
  r.set(CardField::name, name);
  r.set(CardField::address, address);
  return r.whole();
}

// The texts put in the order heapSortOrder gives.
std::vector<std::string> inHeapOrder(const std::vector<std::string>& texts) {
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  std::vector<std::string> out;
  for (const std::uint32_t from : heapSortOrder(views)) out.push_back(texts[from]);
  return out;
}

// A permutation check that stays fast for large files.
bool sameRecords(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

std::string nameOf(const std::string& record) { return record.substr(0, 32); }

std::vector<std::string> recordsOf(const SortTable& table) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < table.size(); ++i) out.emplace_back(table[i]);
  return out;
}

// Records the message places each time the program shows the screen before a wait.
struct ScreenLog : Display {
  explicit ScreenLog(const test::Session& session) : s(session) {}
  void present(const VideoMemory&) override {
    row23.push_back(s.row(23, 52, 79));
    row25.push_back(s.row(25, 2, 16));
    attr23.push_back(s.attr(23, 52));
  }
  void bell() override {}

  const test::Session& s;
  std::vector<std::string> row23, row25;
  std::vector<std::uint8_t> attr23;
};

class CardOrder : public ::testing::Test {
 protected:
  void writeCards(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    writeWholeFile(fileName, bytes);
    s.program.cardFile.open(fileName);
  }
  std::vector<std::string> cardsOnDisk() {
    const std::string bytes = readWholeFile(fileName);
    std::vector<std::string> out;
    for (std::size_t at = 0; at < bytes.size(); at += 208) out.push_back(bytes.substr(at, 208));
    return out;
  }
  // Sorts and checks what every sort of two or more cards must leave behind.
  void sortAndCheckAftermath(std::size_t count) {
    s.program.cardCount = -1;
    s.program.currentCard = 2;
    SortTable table;
    sortCards(s.program, table);
    const std::vector<std::string> onDisk = cardsOnDisk();
    EXPECT_EQ(recordsOf(table), onDisk);
    // The open file reads back what the disk holds, whatever it had read ahead before.
    for (std::size_t i = 0; i < onDisk.size(); ++i)
      ASSERT_EQ(s.program.cardFile.readCard(static_cast<int>(i + 1)).whole(), onDisk[i]) << i;
    // A file from elsewhere past the limit is sorted whole; the cards shown stop at the limit.
    EXPECT_EQ(s.program.cardCount, std::min(static_cast<int>(count), cardFileLimit));
    EXPECT_EQ(s.program.currentCard, 2);
    EXPECT_EQ(s.program.card.whole(), onDisk.back());
    // The notice reached the screen while the sort ran, and is gone afterwards.
    EXPECT_TRUE(s.frames.saw(25, 2, "SORTING RECORDS"));
    EXPECT_EQ(s.row(25, 2, 16), std::string(15, ' '));
    EXPECT_EQ(s.attr(25, 2), attributeOf(11, 1));
  }
  double elapsedSince(double start) const { return s.host.clock.timeOfDay() - start; }

  test::Session s;
};

TEST_F(CardOrder, NoneOrOneCardShowsAndWritesNothing) {
  for (int count : {0, 1}) {
    std::vector<std::string> records(static_cast<std::size_t>(count), card("Smith", "1 Elm St"));
    writeCards(records);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(fileName, old);
    s.program.cardCount = 7;
    SortTable table;
    sortCards(s.program, table);
    EXPECT_EQ(s.program.cardCount, count);
    EXPECT_EQ(recordsOf(table), records);
    EXPECT_EQ(std::filesystem::last_write_time(fileName), old);
    EXPECT_EQ(cardsOnDisk(), records);
    EXPECT_FALSE(s.frames.saw(25, 2, "SORTING RECORDS"));
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(s.row(25, c, c), " ") << c;
      EXPECT_EQ(s.attr(25, c), 7) << c;
    }
  }
}

TEST_F(CardOrder, OrdersByLowerCasedNameKeyBytewise) {
  struct Case {
    std::string smaller, larger, why;
  };
  const std::vector<Case> cases = {
      {"zeta", "~ ", "the tilde comes after every letter"},
      {"Able", "able baker", "a space sorts before b"},
      {" zed", "9 lives", "a leading space comes first"},
      {"9 lives", "aaron", "digits before letters"},
      {"[bracket", "Apple", "A is lowered to a before comparing, which is above ["},
      {"zulu", "\x8E" "pfel", "bytes above 127 are unsigned, after letters, and not lowered"},
      {"~ ", "\x80", "bytes above 127 after the tilde"},
      {"SMITH", "smithers", "a beginning is smaller"},
  };
  for (const Case& c : cases) {
    writeCards({card(c.larger, "first"), card(c.smaller, "second")});
    sortAndCheckAftermath(2);
    const auto onDisk = cardsOnDisk();
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_EQ(onDisk[0], card(c.smaller, "second")) << c.why;
    EXPECT_EQ(onDisk[1], card(c.larger, "first")) << c.why;
  }
}

TEST_F(CardOrder, EqualNamesTakeTheOrderTheHeapGivesThem) {
  // Worked by hand: no key differs, so the build moves nothing and each round only swaps the
  // top with the end: a b c -> c b a -> b c a.
  writeCards({card("smith", "a"), card("Smith", "b"), card("SMITH", "c")});
  sortAndCheckAftermath(3);
  EXPECT_EQ(cardsOnDisk(),
            (std::vector<std::string>{card("Smith", "b"), card("SMITH", "c"), card("smith", "a")}));

  // Every arrangement of equal names among others; the child choice compares whole records.
  std::vector<std::string> base = {card("smith", "9 Oak"), card("Smith", "1 Elm"),
                                   card("SMITH", "5 Ash"), card("adams"), card("Smith", "1 elm")};
  std::sort(base.begin(), base.end());
  do {
    writeCards(base);
    sortAndCheckAftermath(base.size());
    EXPECT_EQ(cardsOnDisk(), referenceSort(base));
  } while (std::next_permutation(base.begin(), base.end()));
}

TEST_F(CardOrder, RandomFilesFollowTheStepsAndStaySortedPermutations) {
  const std::vector<std::string> names = {"smith", "Smith", "SMITH", "Smithers", "Able",
                                          "able baker", " lead", "~ ", "zeta", "\x8E" "u", ""};
  const std::vector<std::string> addresses = {"", "1 Elm", "1 ELM", "2 Oak"};
  std::mt19937 rng(20240607);
  for (int round = 0; round < 40; ++round) {
    const std::size_t count = 2 + rng() % 90;
    std::vector<std::string> input;
    for (std::size_t i = 0; i < count; ++i) {
      std::string name = names[rng() % names.size()];
      if (rng() % 3 == 0) name += static_cast<char>(rng() % 256);
      input.push_back(card(name, addresses[rng() % addresses.size()]));
    }
    writeCards(input);
    sortAndCheckAftermath(input.size());
    const auto onDisk = cardsOnDisk();
    EXPECT_EQ(onDisk, referenceSort(input)) << "round " << round;
    EXPECT_TRUE(std::is_permutation(onDisk.begin(), onDisk.end(), input.begin(), input.end()));
    EXPECT_TRUE(std::is_sorted(onDisk.begin(), onDisk.end(), refKeyLess));
  }
}

TEST_F(CardOrder, FilesPastTheOldLimitSort) {
  std::mt19937 rng(7);
  for (std::size_t count : {300u, 32768u}) {
    std::vector<std::string> input;
    for (std::size_t i = 0; i < count; ++i) {
      std::string name;
      for (int k = 0; k < 6; ++k) name += static_cast<char>("aAbBcC z"[rng() % 8]);
      input.push_back(card(name, std::to_string(i)));
    }
    writeCards(input);
    const double start = s.host.clock.timeOfDay();
    sortAndCheckAftermath(input.size());
    const auto onDisk = cardsOnDisk();
    EXPECT_TRUE(std::is_sorted(onDisk.begin(), onDisk.end(), refKeyLess));
    EXPECT_TRUE(sameRecords(onDisk, input));
    // The store holds a full file with room to spare: no advice to split it.
    EXPECT_EQ(elapsedSince(start), 0.0);
    EXPECT_EQ(s.row(23, 52, 79), std::string(28, ' '));
  }
}

TEST_F(CardOrder, LargeFilesFollowTheStepsWithAndWithoutEqualNames) {
  // Distinct names sharing their first eight letters and more must be told apart past them;
  // a few hundred names repeated among many cards leave the heap to order equal names deep
  // down. Every address differs, so the child choice looks past the names.
  const std::vector<std::string> stems = {"Smithers ", "SMITHERS ", "smithers", "\x8E" "blich ",
                                          "a", "Zimmermann-"};
  std::mt19937 rng(31);
  for (const bool repeated : {false, true}) {
    std::vector<std::string> input;
    for (std::size_t i = 0; i < 1500; ++i) {
      const std::size_t number = repeated ? rng() % 300 : i;
      input.push_back(card(stems[number % stems.size()] + std::to_string(number),
                           std::to_string(rng() % 100)));
    }
    writeCards(input);
    sortAndCheckAftermath(input.size());
    EXPECT_EQ(cardsOnDisk(), referenceSort(input)) << (repeated ? "repeated" : "distinct");
  }
}

TEST_F(CardOrder, SortsWhatTheFileWillHold) {
  // A card written but not yet flushed, and a last record cut short, which reads as its
  // bytes followed by spaces and is written back whole.
  const std::vector<std::string> stored = {card("Mills"), card("Carr")};
  writeCards(stored);
  const CardRecord waiting = CardRecord::fromWhole(card("Baker", "waiting"));
  s.program.cardFile.writeCard(3, waiting);
  sortAndCheckAftermath(3);
  EXPECT_EQ(cardsOnDisk(),
            (std::vector<std::string>{card("Baker", "waiting"), card("Carr"), card("Mills")}));

  const std::string cut = card("Adams", "12 Long Road").substr(0, 150);
  s.program.cardFile.close();
  writeWholeFile(fileName, stored[0] + stored[1] + cut);
  s.program.cardFile.open(fileName);
  sortAndCheckAftermath(3);
  EXPECT_EQ(cardsOnDisk(), (std::vector<std::string>{cut + std::string(58, ' '), card("Carr"),
                                                     card("Mills")}));
}

TEST_F(CardOrder, FullDiskRaisesDiskFullFromTheSort) {
  test::SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  // 4096 bytes count as 20 cards, the last cut short: writing it back whole needs a page
  // the full disk no longer has.
  const std::string name = disk.path() + "/FULL.WFL";
  std::string bytes;
  for (int i = 0; i < 20; ++i) bytes += card("Card " + std::to_string(20 - i));
  bytes.resize(4096);
  writeWholeFile(name, bytes);
  s.program.cardFile.open(name);
  disk.fill();
  SortTable table;
  try {
    sortCards(s.program, table);
    FAIL() << "no error raised";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), err::diskFull);
  }
  s.program.cardFile.close();
}

TEST_F(CardOrder, NearlyFullStoreAdvisesSplittingTheFile) {
  struct Case {
    std::size_t slack;
    bool advised;
  };
  const std::vector<std::string> input = {card("b"), card("a"), card("c")};
  for (Case c : {Case{219, true}, Case{0, true}, Case{220, false}}) {
    writeCards(input);
    ScreenLog log(s);
    s.host.display = &log;
    const double start = s.host.clock.timeOfDay();
    SortTable table;
    sortCards(s.program, table, input.size() * 208 + c.slack);
    s.host.display = nullptr;
    EXPECT_EQ(cardsOnDisk(), (std::vector<std::string>{card("a"), card("b"), card("c")}));
    if (c.advised) {
      ASSERT_FALSE(log.row23.empty());
      EXPECT_EQ(log.row23.back(), "Split File with Tallyrun    ");
      EXPECT_EQ(log.attr23.back(), attributeOf(12, 1));
      EXPECT_EQ(log.row25.back(), "SORTING RECORDS");
      EXPECT_NEAR(elapsedSince(start), 6.0, 1e-6);
    } else {
      for (const std::string& shown : log.row23) EXPECT_EQ(shown, std::string(28, ' '));
      EXPECT_EQ(elapsedSince(start), 0.0);
    }
    EXPECT_EQ(s.row(23, 52, 79), std::string(28, ' '));
    EXPECT_EQ(s.row(25, 2, 16), std::string(15, ' '));
  }
}

TEST_F(CardOrder, StoreTooSmallRaisesOutOfStringSpaceBeforeWriting) {
  const std::vector<std::string> input = {card("b"), card("a")};
  writeCards(input);
  SortTable table;
  try {
    sortCards(s.program, table, input.size() * 208 - 1);
    FAIL() << "no error raised";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), err::outOfStringSpace);
  }
  EXPECT_EQ(cardsOnDisk(), input);
}

TEST_F(CardOrder, LocateLandsOnACardWhoseNameBeginsWithTheKey) {
  const std::vector<std::string> sorted = {
      card("Able"),  card("able baker"), card("Baker", "Upper Mill Road"),
      card("Smith"), card("Smithers"),   card("Zed", "Old Quay, WEST DOCK")};
  struct Case {
    std::string key;
    std::vector<int> acceptable;
  };
  const int middle = (1 + static_cast<int>(sorted.size())) / 2;
  const std::vector<Case> cases = {
      {"smi", {4, 5}},
      {lowered(nameOf(card("Smith"))), {4}},
      {"smithers", {5}},
      {"able", {1, 2}},
      {"able b", {2}},
      {"zed", {6}},
      {"", {middle}},
      // Keys reaching past the name into the rest of the record, at each width the table is
      // built for.
      {lowered(sorted[3].substr(0, 40)), {4}},
      {lowered(sorted[5].substr(0, 50)), {6}},
      {lowered(sorted[2].substr(0, 65)), {3}},
      {lowered(sorted[5]), {6}},
  };
  for (const Case& c : cases) {
    writeCards(sorted);
    s.program.currentCard = 1;
    s.program.card = CardRecord::fromWhole(card("stale"));
    printAt(s.host, 23, 52, "Delete record <Y/N>?");
    locateCard(s.program, c.key);
    const int found = s.program.currentCard;
    EXPECT_NE(std::find(c.acceptable.begin(), c.acceptable.end(), found), c.acceptable.end())
        << "key '" << c.key << "' landed on " << found;
    EXPECT_EQ(s.program.card.whole(), sorted[static_cast<std::size_t>(found - 1)]);
    EXPECT_EQ(s.row(15, 12, 43), nameOf(sorted[static_cast<std::size_t>(found - 1)]));
    EXPECT_EQ(s.row(23, 52, 79), std::string(28, ' '));
    EXPECT_EQ(s.program.cardCount, 6);
  }
}

TEST_F(CardOrder, LocateMissingNameShowsMessageAndKeepsCurrentCard) {
  const std::vector<std::string> sorted = {card("Able"), card("Baker"), card("Smith"), card("Zed")};
  for (const std::string& key :
       {std::string("quentin"), std::string("aaa"), std::string("zzz"), std::string(250, 'a')}) {
    writeCards(sorted);
    s.program.currentCard = 3;
    s.program.card = CardRecord::fromWhole(card("stale"));
    ScreenLog log(s);
    s.host.display = &log;
    const double start = s.host.clock.timeOfDay();
    locateCard(s.program, key);
    s.host.display = nullptr;
    ASSERT_FALSE(log.row23.empty()) << key;
    EXPECT_EQ(log.row23.back(), "Name not on list            ");
    EXPECT_EQ(log.attr23.back(), attributeOf(12, 1));
    EXPECT_NEAR(elapsedSince(start), 3.0, 1e-6);
    EXPECT_EQ(s.row(23, 52, 79), std::string(28, ' '));
    EXPECT_EQ(s.program.currentCard, 3);
    EXPECT_EQ(s.program.card.whole(), sorted[2]);
  }
}

TEST_F(CardOrder, LocateInEmptyFileFindsNothing) {
  writeCards({});
  locateCard(s.program, "");
  EXPECT_EQ(s.program.cardCount, 0);
  EXPECT_EQ(s.program.currentCard, 1);
  EXPECT_EQ(s.program.card, CardRecord());
}

TEST_F(CardOrder, SortThenLocateFindsTheChangedCard) {
  std::vector<std::string> input = {card("Zimmer"), card("adams"), card("Baker"), card("Carr")};
  writeCards(input);
  SortTable table;
  sortCards(s.program, table);
  locateCard(s.program, lowered(nameOf(card("Zimmer"))));
  EXPECT_EQ(s.program.currentCard, 4);
  EXPECT_EQ(s.program.card.whole(), card("Zimmer"));
}

TEST(CardOrderKeys, ComparisonsLowerOnlyAsciiLetters) {
  EXPECT_FALSE(nameKeyLess(card("SMITH"), card("smith")));
  EXPECT_FALSE(nameKeyLess(card("smith"), card("SMITH")));
  // Past the name the key stops; the whole record goes on.
  EXPECT_FALSE(nameKeyLess(card("smith", "a"), card("smith", "b")));
  EXPECT_TRUE(wholeRecordLess(card("smith", "a"), card("SMITH", "B")));
  EXPECT_TRUE(nameKeyLess("[", "A"));
  EXPECT_FALSE(nameKeyLess("\x8E", "z"));
  EXPECT_TRUE(nameKeyLess("ab", "ab\x01"));
  EXPECT_TRUE(nameKeyLess("ab", std::string("ab\0", 3)));
  EXPECT_FALSE(nameKeyLess(std::string("ab\0", 3), "ab"));
}

TEST(CardOrderKeys, EveryByteValueOrdersLowerCasedAndUnsigned) {
  // Each byte value in the first word of the name, further into it, just past it and deep
  // in the record; upper and lower case of a letter then tie on the name or on the whole.
  std::vector<std::string> texts;
  for (const std::size_t at : {0u, 5u, 12u, 35u, 100u})
    for (int b = 0; b < 256; ++b)
      texts.push_back(std::string(at, 'q') + static_cast<char>(b) + std::string(120 - at, 'z'));
  std::shuffle(texts.begin(), texts.end(), std::mt19937(3));
  EXPECT_EQ(inHeapOrder(texts), referenceSort(texts));
}

TEST(CardOrderKeys, HeapSortMatchesTheStepsOnAnyBytes) {
  // Names made of few distinct bytes, zero bytes and case pairs among them, force ties at
  // every depth of the key and of the whole record; bare short texts check that a key shorter
  // than a name orders as its plain text.
  std::mt19937 rng(99);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> texts;
    for (std::size_t n = 1 + rng() % 12; n > 0; --n) {
      std::string r;
      for (std::size_t len = rng() % 40; len > 0; --len) r += "\0\1aAbB ~"[rng() % 8];
      texts.push_back(round % 2 ? r : card(r, std::string(1, "aA"[rng() % 2])));
    }
    EXPECT_EQ(inHeapOrder(texts), referenceSort(texts));
  }
}

}  // namespace
}  // namespace wren
