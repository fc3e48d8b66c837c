// Names into the card's order, "Family, Given", and back out as vCard's FN and N.
#include <gtest/gtest.h>

#include "contact_reading.h"
#include "contacts/card_writers.h"

namespace wren::contacts::test {
namespace {

// Each source holds only the property lines of one card, and the loop adds BEGIN and END. The
// cases pin which property names the card: a filled N wins over FN, an N with nothing but
// semicolons gives way to FN, and EMAIL is taken before TEL.
TEST(CardNames, ContactsAreFiledFamilyNameFirst) {
  struct Case {
    const char* what;
    std::string source;
    std::string name;
  } cases[] = {
      {"structured", "N:Lee;Kim;;;\nFN:Kim Lee", "Lee, Kim"},
      {"formatted only, kept as it stands", "FN:Kim Lee", "Kim Lee"},
      {"an empty structured name beside the formatted one", "N:;;;;\nFN:Kim Lee", "Kim Lee"},
      {"organisation only", "ORG:Lee Maps;Sales", "Lee Maps"},
      // A prefix and a suffix are kept in lines of their own, to go back in their places.
      {"additional names after the given name", "N:Lee;Kim;Ann;Dr.;PhD", "Lee, Kim Ann"},
      {"no name but an e-mail address", "EMAIL:kim@example.org\nTEL:555", "kim@example.org"},
      {"no name but a number", "TEL:555-0101", "555-0101"},
      {"given name only", "N:;Kim;;;", "Kim"},
      {"family name only", "N:Lee;;;;", "Lee"},
      {"a comma inside the family name is no second comma", "N:Smith\\, Jr;John;;;",
       "Smith Jr, John"},
      {"Cyrillic spelt in Latin letters",
       "N:\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2;\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD;;;",
       "Petrov, Ivan"},
      {"Chinese spelt in Latin letters", "N:\xE6\x9D\x8E;\xE5\xB0\x8F\xE9\xBE\x99;;;",
       "li, xiao long"},  // as the transliteration spells Han: in small letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineReport report;
    const auto cards = readVCards("BEGIN:VCARD\n" + c.source + "\nEND:VCARD\n", report);
    // An assertion, not an expectation, because cards[0] below needs a card to be there.
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(field(cards[0], CardField::name), c.name);
  }
  LineReport report;
  // The headings decide the parts, not the column order: the family name stands last here and
  // still comes first in the card.
  const auto csv = readCsv("First Name,Middle Name,Last Name\nKim,Ann,Lee\n", report);
  ASSERT_EQ(csv.size(), 1u);
  EXPECT_EQ(field(csv[0], CardField::name), "Lee, Kim Ann");
}

// What stands before the first comma becomes N's family part and all the rest its given part,
// while FN puts the rest first. Without a comma the whole name is the family part and FN repeats
// it unchanged. Card names are in code page 437, so \x81 must come out as the UTF-8 pair \xC3\xBC.
TEST(CardNames, ExportSplitsAtTheFirstComma) {
  struct Case {
    std::string name;
    std::string fn, n;
  } cases[] = {
      {"Lee, Kim", "FN:Kim Lee", "N:Lee;Kim;;;"},
      {"Lee, Kim Ann Dr. PhD", "FN:Kim Ann Dr. PhD Lee", "N:Lee;Kim Ann Dr. PhD;;;"},
      {"Kim Lee", "FN:Kim Lee", "N:Kim Lee;;;;"},
      {"Lee,", "FN:Lee", "N:Lee;;;;"},
      {"M\x81ller, J\x94rg", "FN:J\xC3\xB6rg M\xC3\xBCller", "N:M\xC3\xBCller;J\xC3\xB6rg;;;"},
      {"Semi; colon, Back\\slash", "FN:Back\\\\slash Semi\\; colon",
       "N:Semi\\; colon;Back\\\\slash;;;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardRecord card;
    card.set(CardField::name, c.name);
    std::string out;
    appendVCard(out, card, "", VCardVersion::v4);
    // The line breaks around both make them match as whole lines, with N directly after FN.
    EXPECT_NE(out.find("\r\n" + c.fn + "\r\n" + c.n + "\r\n"), std::string::npos) << out;
    // Read back, the card has the same name.
    LineReport report;
    const auto back = readVCards(out, report);
    ASSERT_EQ(back.size(), 1u);
    // "Lee," has nothing after its comma, so it goes out as N:Lee;;;; and the comma can't come
    // back.
    EXPECT_EQ(field(back[0], CardField::name), c.name == "Lee," ? "Lee" : c.name);
  }
}

}  // namespace
}  // namespace wren::contacts::test
