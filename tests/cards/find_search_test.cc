#include "cards/find_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/serial_line.h"
#include "platform/terminal/display.h"
#include "support/card_fixtures.h"
#include "support/modem_peer.h"
#include "support/session.h"

namespace wren {
namespace {

using Names = std::vector<std::string>;
using Stops = std::vector<int>;

const std::string notFound = "Name Not Found              ";
const std::string offer = "Enter = Next / Alt-D = Dial";

std::vector<CardRecord> named(const Names& names) {
  std::vector<CardRecord> cards;
  for (const std::string& n : names) cards.push_back(test::card(n));
  return cards;
}

// Looks at the program each time it asks for a key, before the script hands one over.
class Watching : public KeySource {
 public:
  Watching(KeySource& keys, std::function<void()> look) : keys_(keys), look_(std::move(look)) {}
  bool fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) override {
    look_();
    return keys_.fetch(keyboard, clock, waitSeconds);
  }

 private:
  KeySource& keys_;
  std::function<void()> look_;
};

// Every text row 23 showed from column 52 at the moments the program showed its screen.
class MessageRecorder : public Display {
 public:
  void present(const VideoMemory& video) override {
    std::string text;
    for (int c = 52; c <= 79; ++c) text += static_cast<char>(video.at(video.visiblePage(), 23, c).ch);
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  }
  void bell() override {}
  // Whether the row ever began with the text.
  bool showed(const std::string& text) const {
    for (const std::string& s : shown)
      if (s.starts_with(text)) return true;
    return false;
  }
  std::vector<std::string> shown;
};

// An open card file with a current card, as the main screen leaves it between commands. The
// card count is left stale on purpose: both commands count the cards themselves.
struct Searching : test::Session {
  explicit Searching(const std::vector<CardRecord>& cards, int current = 1) {
    test::writeCardFile("WREN.WFL", cards);
    program.cardFileName = "WREN.WFL";
    program.cardFile.open("WREN.WFL");
    program.currentCard = current;
    program.card = program.cardFile.readCard(current);
    host.keySource = &watching;
    host.display = &messages;
  }

  Next find(const std::string& typed, Key end = keys::enter) {
    script.text(typed).key(end);
    return command(findName);
  }
  Next search(const std::string& typed) {
    script.text(typed).key(keys::enter);
    return command(searchNotes);
  }
  // Runs a command until it returns or the script runs out; Next::quit when it did not return.
  Next command(Next (*cmd)(Program&, Key&)) {
    Next next = Next::quit;
    Key key;
    run([&] { next = cmd(program, key); });
    return next;
  }
  std::string front() const {
    std::string s = row(15, 12, 43);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  // The card on screen each time a match asked what to do.
  Stops stops;
  MessageRecorder messages;
  Watching watching{script, [this] {
                      if (row(23, 52, 78) == offer) stops.push_back(program.currentCard);
                    }};
};

const Names people = {"Adams", "Baker", "Smith", "Smithers", "Young"};

TEST(FindName, LandsOnTheCardTheHalvingReachesFirst) {
  struct Case {
    std::string typed;
    Key end;
    int card;  // 0: not on the list
  };
  for (const Case& c : std::vector<Case>{
           {"", keys::enter, 3},        // every card matches: the middle one wins
           {"smi", keys::enter, 3},
           {"SMI", keys::enter, 3},
           {"sMiThErS", keys::enter, 4},
           {"young", keys::enter, 5},
           {"adams", keys::esc, 1},     // however the field is left, the text is used
           {"baker", keys::down, 2},
           {"baker", keys::up, 2},
           {"ad", keys::enter, 1},
           {" young", keys::enter, 0},  // a leading blank is part of the key
           {"zed", keys::enter, 0},
           {"smithersons", keys::enter, 0},
       }) {
    SCOPED_TRACE("typed '" + c.typed + "'");
    Searching s(named(people), 2);
    EXPECT_EQ(s.find(c.typed, c.end), Next::dispatch);
    const int expected = c.card == 0 ? 2 : c.card;
    EXPECT_EQ(s.program.currentCard, expected);
    EXPECT_EQ(s.program.card.name(), fitToWidth(people[expected - 1], 32));
    EXPECT_EQ(s.messages.showed("Name not on list"), c.card == 0);
    if (c.card != 0) {
      EXPECT_EQ(s.front(), people[expected - 1]);
    }
    EXPECT_EQ(s.row(23, 52, 79), std::string(28, ' '));
    EXPECT_FALSE(s.host.video.cursor().visible);
  }
}

TEST(FindName, ALeadingBlankMatchesOnlyNamesBeginningWithOne) {
  const Names names = {" Zed", "Adams", "Zed"};
  Searching s(named(names), 2);
  s.find(" z");
  EXPECT_EQ(s.program.currentCard, 1);
  Searching t(named(names), 2);
  t.find("zed");
  EXPECT_EQ(t.program.currentCard, 3);
}

TEST(FindName, PromptsForTheNameOnTheMessageRow) {
  Searching s(named(people));
  s.script.text("smi");
  s.command(findName);  // the script runs out while the field is being edited
  EXPECT_EQ(s.row(23, 52, 79), "Name? smi" + std::string(19, ' '));
  EXPECT_EQ(s.attr(23, 52), attributeOf(14, 1));
  EXPECT_EQ(s.attr(23, 58), attributeOf(14, 1));
  EXPECT_EQ(s.host.video.cursor().row, 23);
  EXPECT_EQ(s.host.video.cursor().col, 61);
  EXPECT_TRUE(s.host.video.cursor().visible);
}

std::vector<CardRecord> withNotes() {
  return {test::card("Able", "", "Monday: LUNCH at noon"), test::card("Baker", "", "call about lunch"),
          test::card("Cole", "", "nothing to say"), test::card("Dale", "", "Lunchtime")};
}

TEST(SearchNotes, StopsAtEveryCardWhoseNoteHoldsTheText) {
  struct Case {
    std::string typed;
    Stops stops;
  };
  for (const Case& c : std::vector<Case>{
           {"lunch", {1, 2, 4}},
           {"LUNCH", {1, 2, 4}},
           {"LuNcH aT", {1}},
           {"noon", {1}},
           {" lunch", {1, 2}},  // the leading blank stays in the key
           {"", {1, 2, 3, 4}},  // an empty key matches every note
           {"ing", {3}},
           {"zebra", {}},
       }) {
    SCOPED_TRACE("typed '" + c.typed + "'");
    Searching s(withNotes(), 3);
    // Whatever the buffer held, it ends holding the card on screen.
    s.program.card = test::card("stale");
    s.script.text(c.typed).key(keys::enter);
    for (std::size_t i = 0; i < c.stops.size(); ++i) s.script.key(keys::enter);
    EXPECT_EQ(s.command(searchNotes), Next::dispatch);
    EXPECT_EQ(s.stops, c.stops);
    // Past the last card the search says so, whether or not anything matched.
    EXPECT_TRUE(s.messages.showed(notFound));
    EXPECT_EQ(s.row(23, 52, 79), std::string(28, ' '));
    // The last card shown stays current; with no match the card that was current.
    const int current = c.stops.empty() ? 3 : c.stops.back();
    EXPECT_EQ(s.program.currentCard, current);
    EXPECT_EQ(s.program.card, withNotes()[static_cast<std::size_t>(current - 1)]);
    EXPECT_TRUE(s.script.empty());
  }
}

TEST(SearchNotes, AMatchIsShownWithTheOffer) {
  Searching s(withNotes(), 3);
  s.script.text("lunch").key(keys::enter).key(keys::enter);
  s.command(searchNotes);  // stops at the second match, the script spent
  EXPECT_EQ(s.program.currentCard, 2);
  EXPECT_EQ(s.front(), "Baker");
  EXPECT_EQ(s.row(23, 9, 24), "call about lunch");
  EXPECT_EQ(s.row(23, 52, 78), offer);
  EXPECT_EQ(s.attr(23, 52), attributeOf(12, 1));
  EXPECT_FALSE(s.host.video.cursor().visible);
}

TEST(SearchNotes, TheNotFoundMessageStaysThreeSeconds) {
  Searching s(withNotes());
  const double start = s.host.clock.timeOfDay();
  s.search("zebra");
  EXPECT_NEAR(s.host.clock.timeOfDay() - start, 3.0, 1e-6);
  EXPECT_TRUE(s.messages.showed(notFound));
  EXPECT_EQ(s.row(23, 52, 79), std::string(28, ' '));
}

TEST(SearchNotes, EscStopsAtOnceKeepingTheCard) {
  Searching s(withNotes(), 3);
  s.script.text("lunch").key(keys::enter).key(keys::enter).key(keys::esc);
  const double start = s.host.clock.timeOfDay();
  EXPECT_EQ(s.command(searchNotes), Next::dispatch);
  EXPECT_EQ(s.stops, (Stops{1, 2}));
  EXPECT_EQ(s.program.currentCard, 2);
  EXPECT_EQ(s.program.card, withNotes()[1]);
  EXPECT_FALSE(s.messages.showed(notFound));
  EXPECT_NEAR(s.host.clock.timeOfDay() - start, 0.0, 1e-6);
  EXPECT_EQ(s.row(23, 52, 79), std::string(28, ' '));
}

TEST(SearchNotes, OtherKeysAreIgnoredAtAMatch) {
  Searching s(withNotes());
  s.script.text("noon").key(keys::enter);
  s.script.key(Key::character('x')).key(keys::down).key(keys::alt('f')).key(keys::enter);
  s.command(searchNotes);
  EXPECT_EQ(s.stops, (Stops{1, 1, 1, 1}));
  EXPECT_TRUE(s.messages.showed(notFound));
}

TEST(SearchNotes, DiallingACardWithoutNumbersGoesOnWithTheSearch) {
  // The port is closed: any attempt to dial would fail.
  Searching s(withNotes());
  s.script.text("lunch").key(keys::enter).key(keys::alt('d')).key(keys::enter).key(keys::alt('d'));
  EXPECT_EQ(s.command(searchNotes), Next::dispatch);
  EXPECT_EQ(s.stops, (Stops{1, 2, 4}));
  EXPECT_EQ(s.program.currentCard, 4);
  EXPECT_TRUE(s.messages.showed(notFound));
}

TEST(SearchNotes, DiallingAMatchGoesOnWithTheNextCardWithoutWaiting) {
  struct Case {
    const char* what;
    std::vector<Key> inDialler;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"Esc", {keys::esc}, ""},
      {"after the call", {keys::enter, Key::character(' ')}, "ATDP5551234\rATH0\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ModemPeer modem;
    std::vector<CardRecord> cards = withNotes();
    cards[0].set(CardField::phone1, "5551234");
    Searching s(cards);
    test::openCom1(s.host.serial);
    s.script.text("lunch").key(keys::enter).key(keys::alt('d'));
    for (Key k : c.inDialler) s.script.key(k);
    s.script.key(keys::esc);
    s.command(searchNotes);
    // The Esc after the dialler stops the search at the next match.
    EXPECT_EQ(s.stops, (Stops{1, 2}));
    EXPECT_EQ(s.program.currentCard, 2);
    s.host.serial.write("#");
    std::string got = modem.read(c.sent.size() + 1);
    EXPECT_EQ(got, c.sent + "#");
  }
}

TEST(SearchNotes, AFileOfManyCardsIsSearchedWhole) {
  std::vector<CardRecord> cards = test::numberedCards(300);
  for (int n : {1, 246, 300}) cards[static_cast<std::size_t>(n - 1)].set(CardField::note, "needle");
  Searching s(cards);
  s.script.text("NEEDLE").key(keys::enter).key(keys::enter).key(keys::enter).key(keys::enter);
  s.command(searchNotes);
  EXPECT_EQ(s.stops, (Stops{1, 246, 300}));
  EXPECT_EQ(s.program.currentCard, 300);
  EXPECT_TRUE(s.messages.showed(notFound));
}

TEST(SearchNotes, MatchesOnEitherSideOfEveryThousandCardsButNoneAcrossTwoNotes) {
  std::vector<CardRecord> cards = test::numberedCards(2100);
  const auto note = [&cards](int n, const std::string& text) {
    cards[static_cast<std::size_t>(n - 1)].set(CardField::note, text);
  };
  for (int n : {1024, 1025}) note(n, "needle");
  // The text runs from the end of one note into the next, inside the first thousand cards
  // and across the second thousand's edge.
  note(700, std::string(37, ' ') + "nee");
  note(701, "dle");
  note(2048, std::string(37, ' ') + "Nee");
  note(2049, "dle, then a NeEdLe");
  Searching s(cards);
  s.script.text("needle");
  for (int i = 0; i < 4; ++i) s.script.key(keys::enter);
  s.command(searchNotes);
  EXPECT_EQ(s.stops, (Stops{1024, 1025, 2049}));
  EXPECT_TRUE(s.messages.showed(notFound));
}

TEST(SearchNotes, TheTableTakesAsManyCardsAsAFileHolds) {
  for (int count : {searchTableSlots, searchTableSlots + 1}) {
    SCOPED_TRACE(count);
    Searching s(test::numberedCards(1));
    s.program.cardFile.close();
    std::filesystem::resize_file("WREN.WFL", std::uintmax_t{208} * static_cast<std::uintmax_t>(count));
    s.program.cardFile.open("WREN.WFL");
    s.script.text("needle").key(keys::enter);
    // Cards past the limit are kept in the file but not shown, and not searched either.
    EXPECT_EQ(s.command(searchNotes), Next::dispatch);
    EXPECT_TRUE(s.messages.showed(notFound));
    EXPECT_EQ(s.program.cardCount, searchTableSlots);
  }
}

}  // namespace
}  // namespace wren
