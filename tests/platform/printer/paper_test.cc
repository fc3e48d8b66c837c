/*
 * Checks that a locale name picks Letter by its country part, whatever encoding or modifier
 * follows, and that names without a country do not.
 */
#include "platform/printer/paper.h"

#include <gtest/gtest.h>

namespace wren {
namespace {

TEST(Paper, LetterCountriesByTheLocalesName) {
  for (const char* letter : {"en_US.UTF-8", "en_CA", "es_MX.utf8@euro", "fr_CA.UTF-8"})
    EXPECT_TRUE(localeNameUsesLetter(letter)) << letter;
  for (const char* a4 : {"en_GB.UTF-8", "de_DE", "C", "C.UTF-8", "POSIX", "", "en"})
    EXPECT_FALSE(localeNameUsesLetter(a4)) << a4;
}

}  // namespace
}  // namespace wren
