#include "contacts/vcard_reader.h"

#include <gtest/gtest.h>

#include "contact_reading.h"

namespace wren::contacts::test {
namespace {

using F = CardField;

struct Expected {
  std::string name, address, city, state, zip, phone1, phone2, note;
};

void expectCard(const MappedCard& card, const Expected& e) {
  EXPECT_EQ(field(card, F::name), e.name);
  EXPECT_EQ(field(card, F::address), e.address);
  EXPECT_EQ(field(card, F::city), e.city);
  EXPECT_EQ(field(card, F::state), e.state);
  EXPECT_EQ(field(card, F::zip), e.zip);
  EXPECT_EQ(field(card, F::phone1), e.phone1);
  EXPECT_EQ(field(card, F::phone2), e.phone2);
  EXPECT_EQ(field(card, F::note), e.note);
}

// A phone's export of 2.1: quoted-printable with soft line breaks, a character set, bare
// types, a fax listed first, and the given and family names only.
const char* version21 =
    "BEGIN:VCARD\n"
    "VERSION:2.1\n"
    "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=F6rg;;;\n"
    "TEL;FAX:+49 30 1111\n"
    "TEL;WORK;VOICE:+49 30 2222\n"
    "TEL;CELL:+49 170 3333\n"
    "ADR;WORK;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe 1;Berlin;;10115;=\n"
    "Germany\n"
    "NOTE;ENCODING=QUOTED-PRINTABLE:Met at the fair=0D=0A=\n"
    "bring the catalogue\n"
    "END:VCARD\n";

// 3.0 as mail programs write it: folded lines, escapes, TYPE lists, a home address after a
// work one, a preferred number.
const char* version30 =
    "BEGIN:VCARD\n"
    "VERSION:3.0\n"
    "FN:Smith\\, Jane\n"
    "N:Smith;Jane;;;\n"
    "ORG:Acme Ltd.\n"
    "ADR;TYPE=WORK:;;1 Factory Lane;Springfield;IL;62701;USA\n"
    "ADR;TYPE=HOME,PREF:;Apt 4;22 Elm\n"
    "  Street;Shelbyville;IL;62565;USA\n"
    "TEL;TYPE=WORK,VOICE:555-0100\n"
    "TEL;TYPE=HOME,FAX:555-0101\n"
    "TEL;TYPE=CELL,PREF:555-0102\n"
    "NOTE:Line one\\nLine two\\; with a semicolon\n"
    "END:VCARD\n";

// 4.0 with groups and their labels (a fax known only by its label), tel: URIs and
// parameter values in quotes.
const char* version40 =
    "BEGIN:VCARD\n"
    "VERSION:4.0\n"
    "FN:\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2\n"
    "item1.TEL;VALUE=uri:tel:+7-495-111\n"
    "item1.X-ABLabel:Work Fax\n"
    "item2.TEL;VALUE=uri;TYPE=\"voice,home\":tel:+7-495-222\n"
    "item3.ADR:;;\xD0\xA2\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xBA\xD0\xB0\xD1\x8F 7;"
    "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0;;125009;\n"
    "item3.X-ABLabel:_$!<Home>!$_\n"
    "TEL;TYPE=cell:+7-916-333\n"
    "END:VCARD\n";

TEST(VCardReader, EachVersionWithItsAwkwardParts) {
  struct Case {
    const char* name;
    std::string text;
    Expected card;
  };
  const Case cases[] = {
      {"2.1", crlf(version21),
       {"M\x81ller, J\x94rg", "Hauptstra\xE1" "e 1", "Berlin", "", "10115", "+49 30 2222",
        "+49 170 3333", "Met at the fair bring the catalogue"}},
      {"3.0", crlf(version30),
       {"Smith, Jane", "22 Elm Street, Apt 4", "Shelbyville", "IL", "62565", "555-0102",
        "555-0100", "Line one Line two; with a semicolon"}},
      // Lines ended by LF alone, as many tools write them.
      {"4.0", version40,
       {"Ivan Petrov", "Tverskaya 7", "Moskva", "", "125009", "+7-495-222", "+7-916-333", ""}},
      // Escaped separators belong to their component, an escaped backslash before a real
      // separator too.
      {"escapes in a structured value",
       "BEGIN:VCARD\nFN:Anna\nADR:;;1 Mill Rd\\; Rear\\\\;Bath\\,Avon;;BA1\nEND:VCARD\n",
       {"Anna", "1 Mill Rd; Rear\\", "Bath,Avon", "", "BA1", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineReport report;
    const auto cards = readVCards(c.text, report);
    ASSERT_EQ(cards.size(), 1u);
    expectCard(cards[0], c.card);
    EXPECT_EQ(report.total, 0);
  }
}

TEST(VCardReader, SeveralCardsAFileAndTheirNotes) {
  const std::string text = crlf(std::string(version30) + version21 + version40);
  LineReport report;
  const auto cards = readVCards(text, report);
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(field(cards[0], F::name), "Smith, Jane");
  EXPECT_EQ(field(cards[1], F::name), "M\x81ller, J\x94rg");
  EXPECT_EQ(field(cards[2], F::name), "Ivan Petrov");
  // What the card has no field for follows the note in its file, a labelled line each, each
  // line on rows of its own.
  const auto rows = [](const std::vector<std::string>& lines) {
    std::string laid;
    for (const std::string& l : lines) laid += l + std::string(75 - l.size(), ' ');
    return laid.substr(0, laid.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(cards[0].noteText,
            rows({"Line one", "Line two; with a semicolon", "Phone 1 kind: cell",
                  "Phone 2 kind: work", "Phone (home,fax): 555-0101", "Country: USA",
                  "Address (work): 1 Factory Lane; Springfield; IL; 62701; USA",
                  "Organisation: Acme Ltd."}));
  // Short notes stay on the card's line; a long one also goes to a note file, its lines laid
  // out as the notepad's rows.
  const auto plain = readVCards("BEGIN:VCARD\nFN:Short\nNOTE:a few words\nEND:VCARD\n", report);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(plain[0].noteText.empty());
  const std::string longNote = "BEGIN:VCARD\nFN:Long\nNOTE:" + std::string(50, 'x') +
                               "\\nsecond line\nEND:VCARD\n";
  const auto withNote = readVCards(longNote, report);
  ASSERT_EQ(withNote.size(), 1u);
  EXPECT_EQ(field(withNote[0], F::note), std::string(40, 'x'));
  EXPECT_EQ(withNote[0].noteText, std::string(50, 'x') + std::string(25, ' ') + "second line");
}

TEST(VCardReader, DamagedSourcesAreTakenWhereTheyCanBeAndReported) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> names;
    std::vector<int> reported;
  };
  const std::string huge(3 << 20, 'a');
  const Case cases[] = {
      {"byte-order mark and CR-only line ends",
       "\xEF\xBB\xBF" "BEGIN:VCARD\rFN:Anna\rEND:VCARD\rBEGIN:VCARD\rFN:Bert\rEND:VCARD\r",
       {"Anna", "Bert"}, {}},
      {"truncated inside a card", "BEGIN:VCARD\nFN:Anna\nTEL:1\nBEGIN:VCARD\nFN:Bert\nTEL:2",
       {"Anna", "Bert"}, {1, 4}},
      {"lines outside a card and lines without a colon",
       "junk\nBEGIN:VCARD\nFN:Anna\nno colon here\nEND:VCARD\n", {"Anna"}, {1, 4}},
      {"invalid UTF-8 read as Windows-1252",
       "BEGIN:VCARD\nFN:Ren\xE9\nEND:VCARD\n", {"Ren\x82"}, {2}},
      {"a line of megabytes", "BEGIN:VCARD\nFN:Anna\nNOTE:" + huge + "\nEND:VCARD\n", {"Anna"},
       {3}},
      // A zero byte is a control code like any other, a blank on the card.
      {"binary", std::string("\x00\x01\x02\xFF\xFE\nBEGIN:VCARD\nFN:Anna\x00\nEND:VCARD", 36),
       {"Anna"}, {1}},
      {"nested agent card", "BEGIN:VCARD\nFN:Boss\nAGENT:\nBEGIN:VCARD\nFN:Assistant\n"
                            "END:VCARD\nTEL:9\nEND:VCARD\n", {"Boss"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineReport report;
    const auto cards = readVCards(c.text, report);
    std::vector<std::string> names;
    for (const auto& card : cards) names.push_back(field(card, F::name));
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(report.lines, c.reported);
  }
}

}  // namespace
}  // namespace wren::contacts::test
