#include "contacts/to_cp437.h"

#include <gtest/gtest.h>

namespace wren::contacts {
namespace {

TEST(Cp437Writer, KeepsWhatTheCodePageHasAndSpellsTheRestInLatinLetters) {
  struct Case {
    const char* utf8;
    const char* cp437;
    int transliterated;
  };
  const Case cases[] = {
      {"Smith", "Smith", 0},
      {"M\xC3\xBCller", "M\x81ller", 0},                     // ü is the code page's own
      {"Jose\xCC\x81", "Jos\x82", 0},                        // e + combining acute joins as é
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "L\xA2" "dz", 2},     // Łódź: ó kept, Ł and ź plain
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "Ivan", 4},       // Cyrillic
      // Greek as a word, though 437 has some Greek capitals of its own.
      {"\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82", "Nikos", 5},
      {"\xCE\xA9", "\xEA", 0},                               // a lone omega is the glyph
      {"\xD0\xA2\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xBA\xD0\xB0\xD1\x8F", "Tverskaya", 8},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", "dong jing", 2},      // Han, by its reading
      {"caf\xC3\xA9 \xE2\x80\x93 bar", "caf\x82 - bar", 1},  // en dash to a hyphen
      {"a\tb\nc", "a b c", 0},                               // control codes become blanks
      {"\xF0\x9F\x98\x80!", "?!", 1},                        // no glyph, no letters: "?"
  };
  Cp437Writer writer;
  for (const Case& c : cases) {
    int count = 0;
    EXPECT_EQ(writer.convert(c.utf8, count), c.cp437) << c.utf8;
    EXPECT_EQ(count, c.transliterated) << c.utf8;
  }
}

}  // namespace
}  // namespace wren::contacts
