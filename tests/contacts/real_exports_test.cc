// The header rows of the common exports and the vCard properties of the three versions, each
// value followed to where it must land: a card field, or a labelled line of the note file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact_reading.h"
#include "contacts/card_writers.h"
#include "contacts/note_labels.h"
#include "platform/cp437.h"

namespace wren::contacts {
namespace {

using test::field;

// Where a value lands: a card field by its name ("name", "phone1", ...), or "note" for a
// labelled line of the note file, given whole.
struct Lands {
  // Besides the card fields and "note" there is "no line", for text that must be absent from the
  // labelled lines. "noteline" is the card's own note field, not a line of the note file.
  std::string where;
  // How this is compared depends on where: a field must equal it once trailing blanks are gone, a
  // "note" line must equal it from label to value, and for "no line" it is a fragment that may not
  // occur anywhere in a line. Fields are given in UTF-8.
  std::string what;
};

// Takes the note text apart with cardNoteOf and writes each labelled line again with lineOf, so
// the tests compare lines in the form lineOf gives them. The other text of the note is not among
// them.
std::vector<std::string> labelledLines(const MappedCard& card) {
  std::vector<std::string> lines;
  for (const LabelledLine& l : cardNoteOf(card.noteText).labelled) lines.push_back(lineOf(l));
  return lines;
}

// Checks one card against its list of landing places. What the list leaves out goes unchecked, so
// an unwanted extra line is noticed only if a "no line" entry names it. The checks are EXPECTs, so
// one wrong value does not hide the others of the same card.
void expectLands(const MappedCard& card, const std::vector<Lands>& lands) {
  // A note that was cut could have lost a labelled line, and a "no line" entry would then pass for
  // the wrong reason.
  EXPECT_FALSE(card.noteCut);
  const std::vector<std::string> lines = labelledLines(card);
  // Gathered for the failure message alone, so that a missing line is shown beside the lines that
  // are there.
  std::string all;
  for (const std::string& l : lines) all += "\n  " + l;
  // The names a test row may use for a card field. A new field needs an entry here before a row
  // can name it; until then the check of known below fails.
  const struct {
    const char* name;
    CardField field;
  } fields[] = {{"name", CardField::name},     {"address", CardField::address},
                {"city", CardField::city},     {"state", CardField::state},
                {"zip", CardField::zip},       {"phone1", CardField::phone1},
                {"phone2", CardField::phone2}, {"noteline", CardField::note}};
  for (const Lands& l : lands) {
    if (l.where == "note") {
      // The whole line has to match, but neither its position nor how often it occurs matters: two
      // equal entries in a list would both be met by a single line.
      EXPECT_NE(std::find(lines.begin(), lines.end(), l.what), lines.end())
          << "no line \"" << l.what << "\" among" << all;
      continue;
    }
    // The fragment is looked for in label and value alike, with case respected. "Anniversary" thus
    // rules out a line such as "Other (Anniversary): 0/0/00", while "SMTP" rules out the value
    // under whatever label. Card fields are not searched.
    if (l.where == "no line") {
      for (const std::string& line : lines)
        EXPECT_EQ(line.find(l.what), std::string::npos) << line;
      continue;
    }
    // Stays false when where matches no name in the table. Without it a misspelt name in a row
    // would compare nothing and pass unnoticed.
    bool known = false;
    for (const auto& f : fields) {
      if (l.where != f.name) continue;
      known = true;
      // The card holds code page 437 and the rows are written in UTF-8, so the field is converted
      // before comparing. An o with diaeresis, one byte in the card, becomes the two bytes C3 B6
      // that the row spells out.
      EXPECT_EQ(cp437ToUtf8(field(card, f.field)), l.what) << l.where;
    }
    EXPECT_TRUE(known) << l.where;
  }
}

// Each row is a small CSV of a header and one contact, read by readCsv without a column map of its
// own, so the columns must be recognised by their header names alone.
TEST(RealExports, EveryColumnOfTheCommonHeaderRowsLands) {
  struct Row {
    const char* what;
    // The header row and one contact, each ended by a line feed. Where a hex escape is followed by
    // a letter from a to f, the literal is split, as in "K\xC3\xB8" "benhavn": unsplit, the b and
    // e would be read as more digits of the escape.
    std::string csv;
    std::vector<Lands> lands;
  };
  // The rows also fix which value wins a field. In Outlook's numbers the fax column comes first,
  // yet the business and mobile numbers take phone1 and phone2 and the fax goes to a labelled
  // line. The home address likewise takes the fields although the business columns precede it. An
  // address in a line keeps the place of an empty part: "3 Press Row; Bristol; ; BS1 1AA; UK" has
  // no state. Outlook's dates are read month first, 12/10/1815 giving 1815-12-10, and 0/0/00 gives
  // no line.
  const Row rows[] = {
      {"Google Contacts today: names, organisation, birthday, custom fields",
       "First Name,Middle Name,Last Name,Name Prefix,Name Suffix,Nickname,"
       "Organization Name,Organization Title,Organization Department,Birthday,Notes,"
       "Labels,E-mail 1 - Value,Custom Field 1 - Label,Custom Field 1 - Value\n"
       "Kim,Ann,Lee,Dr.,PhD,Kimmy,Lee Maps,Cartographer,Sales,--04-01,Met at the fair,"
       "* myContacts,kim@example.org,Spouse,Ann\n",
       {{"name", "Lee, Kim Ann"},
        {"note", "Name prefix: Dr."},
        {"note", "Name suffix: PhD"},
        {"note", "Nickname: Kimmy"},
        {"note", "Organisation: Lee Maps"},
        {"note", "Title: Cartographer"},
        {"note", "Department: Sales"},
        {"note", "Birthday: --0401"},
        {"note", "E-mail: kim@example.org"},
        {"note", "Other (Spouse): Ann"},
        {"noteline", "Met at the fair"},
        {"no line", "myContacts"}}},
      {"Google Contacts today: the columns of no field",
       "First Name,Last Name,Phonetic First Name,File As,E-mail 1 - Label,E-mail 1 - Value,"
       "Event 1 - Label,Event 1 - Value,Labels\n"
       "Kim,Lee,Kimu,Lee K,* Home,kim@example.org,Anniversary,2001-05-01,Friends ::: * myContacts\n",
       {{"note", "Other (Phonetic First Name): Kimu"},
        {"note", "Other (File As): Lee K"},
        {"note", "Other (E-mail 1 - Label): * Home"},
        {"note", "Other (Anniversary): 2001-05-01"},
        {"note", "Other (Labels): Friends ::: * myContacts"}}},
      {"Google Contacts today: numbers and addresses",
       "First Name,Last Name,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,Phone 2 - Value,"
       "Address 1 - Label,Address 1 - Formatted,Address 1 - Street,Address 1 - City,"
       "Address 1 - Region,Address 1 - Postal Code,Address 1 - Country\n"
       "Kim,Lee,Mobile,+44 7700 900123,Work Fax,+44 117 496 0002,"
       "Work,\"9 Quay Street, Bristol\",9 Quay Street,Bristol,Avon,BS1 4DJ,United Kingdom\n",
       {{"name", "Lee, Kim"},
        {"phone1", "+44 7700 900123"},
        {"phone2", "+44 117 496 0002"},
        {"note", "Phone 1 kind: cell"},
        {"note", "Phone 2 kind: work,fax"},
        {"address", "9 Quay Street"},
        {"city", "Bristol"},
        {"state", "Avon"},
        {"zip", "BS1 4DJ"},
        {"note", "Address kind: work"},
        {"note", "Country: United Kingdom"},
        {"no line", "9 Quay Street, Bristol"}}},
      {"Google Contacts, an organisation alone",
       "First Name,Last Name,Organization Name,Phone 1 - Label,Phone 1 - Value\n"
       ",,Joe's Pizza,Work,555-0150\n",
       {{"name", "Joe's Pizza"}, {"note", "Organisation: Joe's Pizza"}, {"phone1", "555-0150"}}},
      {"Google Contacts, the older numbered columns",
       "Name,Given Name,Family Name,Organization 1 - Name,Organization 1 - Title,"
       "E-mail 1 - Type,E-mail 1 - Value,Address 1 - Type,Address 1 - Street,Address 1 - City,"
       "Address 1 - Country\n"
       "Kim Lee,Kim,Lee,Lee Maps,Cartographer,* Work,kim@example.org,Home,1 Mill Road,Bath,UK\n",
       {{"name", "Lee, Kim"},
        {"note", "Organisation: Lee Maps"},
        {"note", "Title: Cartographer"},
        {"note", "Other (E-mail 1 - Type): * Work"},
        {"address", "1 Mill Road"},
        {"note", "Country: UK"},
        {"no line", "Address kind"}}},
      {"Outlook: the honorific Title and the Job Title, fillers left out",
       "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Anniversary,"
       "Birthday,E-mail Address,E-mail Type,Sensitivity,Spouse,Notes\n"
       "Mr.,S\xC3\xB8ren,,Kierkegaard,Jr.,Acme,Sales,Engineer,0/0/00,12/10/1815,"
       "soren@example.dk,SMTP,Normal,Regine,A note\n",
       {{"name", "Kierkegaard, Soren"},
        {"note", "Original name: Kierkegaard, S\\u{f8}ren"},
        {"note", "Name prefix: Mr."},
        {"note", "Name suffix: Jr."},
        {"note", "Title: Engineer"},
        {"note", "Organisation: Acme"},
        {"note", "Department: Sales"},
        {"note", "Birthday: 1815-12-10"},
        {"note", "E-mail: soren@example.dk"},
        {"note", "Other (Spouse): Regine"},
        {"no line", "Sensitivity"},
        {"no line", "SMTP"},
        {"no line", "Anniversary"}}},
      {"Outlook: addresses and numbers",
       "First Name,Last Name,Business Street,Business City,Business State,Business Postal Code,"
       "Business Country/Region,Home Street,Home City,Home State,Home Postal Code,"
       "Home Country/Region,Business Fax,Business Phone,Mobile Phone,Assistant's Phone\n"
       "S\xC3\xB8ren,Kierkegaard,1 Factory Lane,Springfield,IL,62701,USA,2 Home Road,"
       "K\xC3\xB8" "benhavn,,1050,Denmark,555-0109,555-0108,555-0107,555-0106\n",
       {{"address", "2 Home Road"},
        {"city", "Kobenhavn"},
        {"note", "Original city: K\\u{f8}benhavn"},
        {"zip", "1050"},
        {"note", "Country: Denmark"},
        {"note", "Address (work): 1 Factory Lane; Springfield; IL; 62701; USA"},
        {"phone1", "555-0108"},
        {"phone2", "555-0107"},
        {"note", "Phone 1 kind: work"},
        {"note", "Phone 2 kind: cell"},
        {"note", "Phone (work,fax): 555-0109"},
        {"note", "Phone (assistant's phone): 555-0106"}}},
      {"Outlook's empty birthday is none",
       "First Name,Last Name,Birthday\nAnna,Berg,0/0/00\n",
       {{"name", "Berg, Anna"}, {"no line", "Birthday"}}},
      {"Thunderbird: names, e-mail, work",
       "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,"
       "Job Title,Department,Organization,Web Page 1,Web Page 2,Birth Year,Birth Month,"
       "Birth Day,Custom 1,Custom 2,Custom 3,Custom 4,Notes\n"
       "Anna,Berg,Anna Berg,Annie,anna@example.org,anna.b@example.com,annab,Editor,News,"
       "Daily Post,https://a.example/,,1980,4,1,lucky,,,,Hello\n",
       {{"name", "Berg, Anna"},
        {"note", "Nickname: Annie"},
        {"note", "E-mail: anna@example.org"},
        {"note", "E-mail: anna.b@example.com"},
        {"note", "Other (Screen Name): annab"},
        {"note", "Title: Editor"},
        {"note", "Department: News"},
        {"note", "Organisation: Daily Post"},
        {"note", "Web: https://a.example/"},
        {"note", "Birthday: 1980-04-01"},
        {"note", "Other (Custom 1): lucky"},
        {"noteline", "Hello"}}},
      {"Thunderbird: numbers and addresses",
       "First Name,Last Name,Work Phone,Home Phone,Fax Number,Pager Number,Mobile Number,"
       "Home Address,Home Address 2,Home City,Home State,Home ZipCode,Home Country,Work Address,"
       "Work Address 2,Work City,Work State,Work ZipCode,Work Country\n"
       "Anna,Berg,555-0201,555-0202,555-0203,555-0204,555-0205,1 Mill Road,Flat 2,Bath,"
       "Somerset,BA1 1AA,UK,3 Press Row,,Bristol,,BS1 1AA,UK\n",
       {{"address", "1 Mill Road, Flat 2"},
        {"city", "Bath"},
        {"zip", "BA1 1AA"},
        {"note", "Country: UK"},
        {"note", "Address (work): 3 Press Row; Bristol; ; BS1 1AA; UK"},
        {"phone1", "555-0201"},
        {"phone2", "555-0202"},
        {"note", "Phone (fax): 555-0203"},
        {"note", "Phone (pager): 555-0204"},
        {"note", "Phone (cell): 555-0205"}}},
      {"Thunderbird, a birthday without its year",
       "First Name,Last Name,Birth Year,Birth Month,Birth Day\nAnna,Berg,,2,3\n",
       {{"note", "Birthday: --0203"}}},
      {"a column of no known kind",
       "Name,Phone,Favourite Colour\nAnna,1,green\n",
       {{"name", "Anna"}, {"note", "Other (Favourite Colour): green"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh report for each row, so that total counts this row's lines alone.
    LineReport report;
    const auto cards = test::readCsv(r.csv, report);
    // Stops the test before cards[0] is used on an empty list, and catches a header row taken for
    // a contact.
    ASSERT_EQ(cards.size(), 1u);
    // Columns that are left out or kept under "Other" must not be reported: Sensitivity and
    // Favourite Colour both pass through here with a total of 0.
    EXPECT_EQ(report.total, 0);
    expectLands(cards[0], r.lands);
  }
}

// The vCard counterpart of the test above: each row is the inside of one card, read by readVCards
// and followed to its landing places by the same expectLands.
TEST(RealExports, EveryVCardPropertyLands) {
  struct Row {
    const char* what;
    // The lines between BEGIN and END, which the loop adds. The last must end in a line feed, or
    // END:VCARD would run on from its value and the card would not be closed.
    std::string properties;
    std::vector<Lands> lands;
  };
  // The first telephone number shows a field's limit: "+1-418-656-9254;ext=102" is cut to 18
  // characters, ending in ";ex", and the whole number is kept in "Original phone 1". A label is
  // tied to its property by the shared prefix, such as item1, and the marked label around Mobile
  // comes out as cell. With X-APPLE-OMIT-YEAR=1604 the year 1604 means none, so 1604-02-03 becomes
  // --0203. The sharp s and the o with diaeresis are in the code page, so that address gets no
  // "Original" line.
  const Row rows[] = {
      {"identity, nickname, organisation with its unit",
       "VERSION:4.0\nUID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\nN:Lee;Kim;;Dr.;PhD\n"
       "NICKNAME:Kimmy\nORG:Lee Maps;Sales\nTITLE:Cartographer\nROLE:Lead\n",
       {{"name", "Lee, Kim"},
        {"note", "UID: urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"},
        {"note", "Name prefix: Dr."},
        {"note", "Name suffix: PhD"},
        {"note", "Nickname: Kimmy"},
        {"note", "Organisation: Lee Maps"},
        {"note", "Department: Sales"},
        {"note", "Other (ROLE): Lead"}}},
      {"a tel: URI with its extension, kinds from TYPE words and from labels",
       "VERSION:4.0\nFN:Kim\nTEL;VALUE=uri;TYPE=work:tel:+1-418-656-9254;ext=102\n"
       "item1.TEL:555-0101\nitem1.X-ABLabel:Grandma's phone\n"
       "item2.TEL:555-0102\nitem2.X-ABLabel:_$!<Mobile>!$_\nTEL;TYPE=work,fax:555-0103\n"
       "TEL;TYPE=text,cell:555-0104\n",
       {{"phone1", "+1-418-656-9254;ex"},
        {"note", "Original phone 1: +1-418-656-9254;ext=102"},
        {"note", "Phone 1 kind: work"},
        {"phone2", "555-0101"},
        {"note", "Phone 2 kind: Grandma's phone"},
        {"note", "Phone (cell): 555-0102"},
        {"note", "Phone (work,fax): 555-0103"},
        {"note", "Phone (text,cell): 555-0104"}}},
      {"every address keeps its TYPE and country",
       "VERSION:3.0\nFN:Kim\nADR;TYPE=home:;;1 Mill Road;Bath;Somerset;BA1 1AA;UK\n"
       "ADR;TYPE=work,postal:;;9 Quay Street;Bristol;;BS1 4DJ;United Kingdom\n"
       "item3.ADR:;;5 Shore Lane;Looe;;PL13;UK\nitem3.X-ABLabel:Summer house\n",
       {{"address", "1 Mill Road"},
        {"note", "Country: UK"},
        {"note", "Address (work,postal): 9 Quay Street; Bristol; ; BS1 4DJ; United Kingdom"},
        {"note", "Address (Summer house): 5 Shore Lane; Looe; ; PL13; UK"}}},
      {"birthdays of the three versions in ISO 8601",
       "VERSION:2.1\nFN:Kim\nBDAY:18151210\n", {{"note", "Birthday: 1815-12-10"}}},
      {"a 4.0 birthday without a year", "VERSION:4.0\nFN:Kim\nBDAY:--0203\n",
       {{"note", "Birthday: --0203"}}},
      {"Apple's 3.0 birthday without a year",
       "VERSION:3.0\nFN:Kim\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-02-03\n",
       {{"note", "Birthday: --0203"}}},
      {"a birthday with a time", "VERSION:3.0\nFN:Kim\nBDAY:1980-04-01T00:00:00Z\n",
       {{"note", "Birthday: 1980-04-01"}}},
      {"names in their own script are kept beside their spelling",
       "VERSION:4.0\nN:\xE7\x8E\x8B;\xE5\xB0\x8F\xE6\x98\x8E;;;\n"
       "ADR:;;\xE9\x95\xBF\xE5\xAE\x89\xE8\xA1\x97 1;\xE5\x8C\x97\xE4\xBA\xAC;;100000;CN\n",
       {{"name", "wang, xiao ming"},
        {"note", "Original name: \\u{738b}, \\u{5c0f}\\u{660e}"},
        {"note", "Original address: \\u{957f}\\u{5b89}\\u{8857} 1"},
        {"note", "Original city: \\u{5317}\\u{4eac}"}}},
      {"a letter the code page lacks becomes its plain letter; one it has stays",
       "VERSION:3.0\nN:Wa\xC5\x82\xC4\x99sa;S\xC3\xB8ren;;;\nADR:;;Stra\xC3\x9F" "e 1;K\xC3\xB6ln;;;\n",
       {{"name", "Walesa, Soren"}, {"address", "Stra\xC3\x9F" "e 1"}, {"city", "K\xC3\xB6ln"},
        {"no line", "Original address"}}},
      {"properties of no known kind are kept by their names",
       "VERSION:3.0\nFN:Kim\nX-SKYPE:kim.lee\nCATEGORIES:friends,maps\nIMPP:xmpp:kim@example.org\n"
       "GENDER:F\nANNIVERSARY:20010501\nPRODID:-//Example//EN\nREV:20260101T000000Z\n",
       {{"note", "Other (X-SKYPE): kim.lee"},
        {"note", "Other (CATEGORIES): friends,maps"},
        {"note", "Other (IMPP): xmpp:kim@example.org"},
        {"note", "Other (GENDER): F"},
        {"note", "Other (ANNIVERSARY): 20010501"},
        {"no line", "PRODID"},
        {"no line", "REV"}}},
      {"no name at all: the first e-mail address names the card",
       "VERSION:3.0\nEMAIL:kim@example.org\nTEL:555-0101\n",
       {{"name", "kim@example.org"}, {"phone1", "555-0101"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    LineReport report;
    // BEGIN and END are added here, so each row yields a single card whatever its VERSION, and a
    // row with no VERSION line is accepted too.
    const auto cards = test::readVCards("BEGIN:VCARD\n" + r.properties + "END:VCARD\n", report);
    ASSERT_EQ(cards.size(), 1u);
    // PRODID and REV are dropped without a labelled line, and this makes sure that they are not
    // reported either.
    EXPECT_EQ(report.total, 0);
    expectLands(cards[0], r.lands);
  }
}

}  // namespace
}  // namespace wren::contacts
