/*
 * Checks how CSV text with various headers, separators and faults turns into cards. Most tests go
 * through readCsv(), which joins the reader to the card mapping, and compare the fields as code
 * page 437 text; the LineReport passed in shows which lines were reported. One test drives
 * CsvReader directly to see the result of start().
 */
#include "contacts/csv_reader.h"

#include <gtest/gtest.h>

#include "contact_reading.h"

namespace wren::contacts::test {
namespace {

using F = CardField;

// name, address, city, state, zip, phone1, phone2, note of the first card.
using Fields = std::vector<std::string>;

Fields fieldsOf(const MappedCard& card) {
  Fields out;
  for (const CardField f : formFields) out.push_back(field(card, f));
  return out;
}

TEST(CsvReader, TheColumnsOfCommonExports) {
  struct Case {
    const char* name;
    std::string text;
    Fields card;
  };
  // Phones are chosen by kind, not by column order. Outlook's fax comes first but is left out, as
  // business and mobile fill both places; Google's fax gives way to the two numbers in the mobile
  // cell. In the Thunderbird case just one other number exists, so the fax takes second place.
  const Case cases[] = {
      {"Outlook: phones in alphabetical columns, business address before home",
       "First Name,Middle Name,Last Name,Business Street,Business City,Home Street,Home City,"
       "Home State,Home Postal Code,Business Fax,Business Phone,Home Phone,Mobile Phone,Notes\n"
       "Jane,Q.,Smith,1 Factory Lane,Springfield,22 Elm Street,Shelbyville,IL,62565,555-0109,"
       "555-0100,,555-0102,\"Likes tea, not coffee\"\n",
       {"Smith, Jane Q.", "22 Elm Street", "Shelbyville", "IL", "62565", "555-0100", "555-0102",
        "Likes tea, not coffee"}},
      {"Google: numbered columns with their types, several numbers in one cell",
       "Name,Given Name,Family Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,"
       "Phone 2 - Value,Address 1 - Type,Address 1 - Street,Address 1 - City,"
       "Address 1 - Region,Address 1 - Postal Code\n"
       "Ana Lima,Ana,Lima,Work Fax,555-1,Mobile,555-2 ::: 555-3,Home,\"Rua A, 5\",Recife,PE,"
       "50000\n",
       {"Lima, Ana", "Rua A, 5", "Recife", "PE", "50000", "555-2", "555-3", ""}},
      {"Thunderbird, header names in other letter case",
       "FIRST NAME,last name,Display Name,Work Phone,Home Phone,Fax Number,Home Address,"
       "home city,Home State,Home ZipCode\n"
       "Tom,Berg,,555-7,,555-8,Storgatan 1,Malm\xC3\xB6,,21100\n",
       {"Berg, Tom", "Storgatan 1", "Malm\x94", "", "21100", "555-7", "555-8", ""}},
      {"semicolons of a European export, a BOM, quoted line breaks",
       "\xEF\xBB\xBFName;Street;City;Notes\r\n"
       "\"Dvo\xC5\x99\xC3\xA1k, Anton\xC3\xADn\";\"Main St\r\nBuilding 2\";Praha;\"Say \"\"hi\"\"\"\r\n",
       {"Dvor\xA0k, Anton\xA1n", "Main St, Building 2", "Praha", "", "", "", "", "Say \"hi\""}},
      {"Greek and Cyrillic names",
       "Name,Mobile\n\"\xCE\x93\xCE\xB9\xCF\x8E\xCF\x81\xCE\xB3\xCE\xBF\xCF\x82\",1\n",
       {"Giorgos", "", "", "", "", "1", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineReport report;
    const auto cards = readCsv(c.text, report);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(fieldsOf(cards[0]), c.card);
    EXPECT_EQ(report.total, 0);
  }
}

TEST(CsvReader, AMapGivesTheColumnsOfOtherExports) {
  ColumnMap map;
  std::string message;
  // The two name columns are joined with a blank in the order the map gives them, so the card gets
  // "Karl Meier", not family name first. The blank before phone1 is accepted.
  ASSERT_TRUE(parseColumnMap("name=Vorname+Nachname, phone1=Handy,note=Bemerkung", map, message));
  LineReport report;
  const auto cards = readCsv(
      "Vorname,Nachname,Handy,Phone,Bemerkung\nKarl,Meier,0171,030,Kunde\n", report, map);
  ASSERT_EQ(cards.size(), 1u);
  // The mapped phone comes first; the recognised Phone column still fills the second.
  EXPECT_EQ(fieldsOf(cards[0]), (Fields{"Karl Meier", "", "", "", "", "0171", "030", "Kunde"}));

  // In turn: a field that does not exist, no equals sign, and no column after it.
  for (const char* wrong : {"nome=First", "name", "name="}) {
    ColumnMap m;
    EXPECT_FALSE(parseColumnMap(wrong, m, message)) << wrong;
  }
  // A column the header lacks stops the reading before any contact.
  ColumnMap missing;
  // Parsing succeeds because phone1 is a known field; whether Pager exists shows only when start()
  // has read the header.
  ASSERT_TRUE(parseColumnMap("phone1=Pager", missing, message));
  SourceText source = SourceText::fromText("Name\nA\n");
  CsvReader reader(source, report, missing);
  EXPECT_EQ(reader.start(message), CsvReader::Start::mapDoesNotFit);
}

TEST(CsvReader, BrokenRecordsAreReportedAndTheRestTaken) {
  LineReport report;
  const std::string text =
      "Name,Phone\n"
      "Anna,1\n"
      "\n"
      "Bert,2,extra\n"
      "Cleo,\"3\n"
      + std::string(300 * 1024, 'z') + "\n"
      "Dora,4\n"
      "Ren\xE9,5\n"
      "\"Eve,6";
  const auto cards = readCsv(text, report);
  std::vector<std::string> names;
  for (const auto& c : cards) names.push_back(field(c, F::name));
  // Cleo's quotes never close before the record grows past all reason: it is dropped and
  // the reading goes on after it; Eve's end with the file.
  EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Bert", "Dora", "Ren\x82"}));
  EXPECT_EQ(report.lines, (std::vector<int>{4, 5, 8, 9}));
}

}  // namespace
}  // namespace wren::contacts::test
