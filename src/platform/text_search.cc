#include "platform/text_search.h"

#include <cstring>
#include <string.h>

#include "platform/ascii.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define WREN_VECTOR_SEARCH 1
#endif

namespace wren {

namespace {

// A key byte as the vector compares see it: a letter is compared with bit 0x20 set on both
// sides when the case does not count, which makes its two cases one value.
struct KeyByte {
  char value;
  char fold;
};

KeyByte keyByte(char c, bool anyCase) {
  const char fold = anyCase && c >= 'A' && c <= 'Z' ? 0x20 : 0;
  return {static_cast<char>(c | fold), fold};
}

// Whether the key's inner bytes (all but its first and last) stand at `place`.
template <bool anyCase>
bool innerBytesAgree(const char* place, std::string_view key) {
  const std::size_t k = key.size();
  if constexpr (!anyCase) {
    return k < 3 || std::memcmp(place + 1, key.data() + 1, k - 2) == 0;
  } else {
    for (std::size_t i = 1; i + 1 < k; ++i)
      if (upperAsciiByte(place[i]) != key[i]) return false;
    return true;
  }
}

#ifdef WREN_VECTOR_SEARCH

// The places from `at` on, a block of them per step, that are worth a full comparison: only
// those where both the key's first byte and its last byte stand at their distances from the
// place. That rules out nearly every place in a table of ordinary text with two vector
// compares, where the library search works at a few bytes a step. Gives the match found,
// or nullptr with `at` moved to the first place not yet looked at.
template <bool anyCase>
const char* scanSse2(const char* begin, std::size_t size, std::string_view key,
                     std::size_t& at) {
  const std::size_t k = key.size();
  const KeyByte f = keyByte(key.front(), anyCase), l = keyByte(key.back(), anyCase);
  const __m128i first = _mm_set1_epi8(f.value), firstFold = _mm_set1_epi8(f.fold);
  const __m128i last = _mm_set1_epi8(l.value), lastFold = _mm_set1_epi8(l.fold);
  for (; at + 15 + k <= size; at += 16) {
    __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
    __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at + k - 1));
    if constexpr (anyCase) {
      heads = _mm_or_si128(heads, firstFold);
      tails = _mm_or_si128(tails, lastFold);
    }
    auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
    for (; candidates != 0; candidates &= candidates - 1) {
      const char* place = begin + at + static_cast<unsigned>(__builtin_ctz(candidates));
      if (innerBytesAgree<anyCase>(place, key)) return place;
    }
  }
  return nullptr;
}

// The same, thirty-two places a step, on a processor that has the wider vectors.
template <bool anyCase>
__attribute__((target("avx2"))) const char* scanAvx2(const char* begin, std::size_t size,
                                                     std::string_view key, std::size_t& at) {
  const std::size_t k = key.size();
  const KeyByte f = keyByte(key.front(), anyCase), l = keyByte(key.back(), anyCase);
  const __m256i first = _mm256_set1_epi8(f.value), firstFold = _mm256_set1_epi8(f.fold);
  const __m256i last = _mm256_set1_epi8(l.value), lastFold = _mm256_set1_epi8(l.fold);
  for (; at + 31 + k <= size; at += 32) {
    __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin + at));
    __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin + at + k - 1));
    if constexpr (anyCase) {
      heads = _mm256_or_si256(heads, firstFold);
      tails = _mm256_or_si256(tails, lastFold);
    }
    auto candidates = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last))));
    for (; candidates != 0; candidates &= candidates - 1) {
      const char* place = begin + at + static_cast<unsigned>(__builtin_ctz(candidates));
      if (innerBytesAgree<anyCase>(place, key)) return place;
    }
  }
  return nullptr;
}

const bool haveAvx2 = __builtin_cpu_supports("avx2");

#endif

}  // namespace

bool agreesInUpperCaseAt(const char* place, std::string_view upper) {
  for (std::size_t i = 0; i < upper.size(); ++i)
    if (upperAsciiByte(place[i]) != upper[i]) return false;
  return true;
}

const char* findText(const char* begin, const char* end, std::string_view key) {
  const auto size = static_cast<std::size_t>(end - begin);
  const std::size_t k = key.size();
  if (k == 0) return begin;
  if (k > size) return nullptr;
  if (k == 1) return static_cast<const char*>(std::memchr(begin, key[0], size));
  std::size_t at = 0;
#ifdef WREN_VECTOR_SEARCH
  if (haveAvx2)
    if (const char* hit = scanAvx2<false>(begin, size, key, at)) return hit;
  if (const char* hit = scanSse2<false>(begin, size, key, at)) return hit;
#endif
  // The last few places, or every place without vector code.
  return static_cast<const char*>(::memmem(begin + at, size - at, key.data(), k));
}

const char* findTextInUpperCase(const char* begin, const char* end, std::string_view upper) {
  const auto size = static_cast<std::size_t>(end - begin);
  const std::size_t k = upper.size();
  if (k == 0) return begin;
  if (k > size) return nullptr;
  // No text read in upper case holds a small letter.
  for (char c : upper)
    if (c >= 'a' && c <= 'z') return nullptr;
  std::size_t at = 0;
#ifdef WREN_VECTOR_SEARCH
  if (haveAvx2)
    if (const char* hit = scanAvx2<true>(begin, size, upper, at)) return hit;
  if (const char* hit = scanSse2<true>(begin, size, upper, at)) return hit;
#endif
  for (; at + k <= size; ++at)
    if (agreesInUpperCaseAt(begin + at, upper)) return begin + at;
  return nullptr;
}

}  // namespace wren
