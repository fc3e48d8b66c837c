#include "platform/text_search.h"

#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace wren {
namespace {

// The place string_view::find gives, as findText reports it.
const char* expected(const std::string& text, const std::string& key) {
  const std::size_t at = std::string_view(text).find(key);
  return at == std::string_view::npos ? nullptr : text.data() + at;
}

TEST(FindText, AgreesWithAPlainSearchAtEveryLengthAndPlace) {
  // Three letters make hits, near misses and overlapping hits common; lengths around the
  // sixteen-place steps catch a place lost at a step's edge or at the end of the text.
  std::mt19937 rng(11);
  const auto randomText = [&rng](std::size_t n) {
    std::string s(n, ' ');
    for (char& c : s) c = static_cast<char>('a' + rng() % 3);
    return s;
  };
  for (std::size_t size = 0; size <= 70; ++size)
    for (std::size_t k = 0; k <= 20; ++k)
      for (int trial = 0; trial < 6; ++trial) {
        const std::string text = randomText(size);
        const std::string key = randomText(k);
        ASSERT_EQ(findText(text.data(), text.data() + text.size(), key), expected(text, key))
            << "text " << text << " key " << key;
      }
}

TEST(FindText, KeyAtTheVeryEndOrRunningPastItAndHighBytes) {
  const std::string text = std::string(40, 'x') + "\x82t\xe9" + "NAME";
  const char* const end = text.data() + text.size();
  EXPECT_EQ(findText(text.data(), end, "NAME"), end - 4);
  EXPECT_EQ(findText(text.data(), end, "\x82t\xe9"), end - 7);
  EXPECT_EQ(findText(text.data(), end - 1, "NAME"), nullptr);
  EXPECT_EQ(findText(text.data(), end, "NAMES"), nullptr);
  EXPECT_EQ(findText(text.data(), text.data(), ""), text.data());
}

TEST(FindTextInUpperCase, AgreesWithAPlainSearchOfAnUpperCaseCopy) {
  // Both cases of two letters, and the pairs of other bytes that differ only in the bit that
  // tells the cases of a letter apart, which must not be taken for each other.
  const std::string alphabet = "aAbB[{@`";
  std::mt19937 rng(12);
  const auto randomText = [&](std::size_t n) {
    std::string s(n, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };
  for (std::size_t size = 0; size <= 70; ++size)
    for (std::size_t k = 0; k <= 6; ++k)
      for (int trial = 0; trial < 8; ++trial) {
        const std::string text = randomText(size);
        const std::string key = upperAscii(randomText(k));
        const char* got = findTextInUpperCase(text.data(), text.data() + text.size(), key);
        ASSERT_EQ(got ? static_cast<std::size_t>(got - text.data()) : std::string_view::npos,
                  std::string_view(upperAscii(text)).find(key))
            << "text " << text << " key " << key;
      }
  // A key with a small letter is never held by a text read in upper case.
  const std::string text = "city";
  EXPECT_EQ(findTextInUpperCase(text.data(), text.data() + 4, "city"), nullptr);
}

}  // namespace
}  // namespace wren
