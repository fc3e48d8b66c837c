#include "platform/text_search.h"

#include <cstring>
#include <string.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define WREN_VECTOR_SEARCH 1
#endif

namespace wren {

namespace {

#ifdef WREN_VECTOR_SEARCH

// The places from `at` on, a block of them per step, that are worth a full comparison: only
// those where both the key's first byte and its last byte stand at their distances from the
// place. That rules out nearly every place in a table of ordinary text with two vector
// compares, where the library search works at a few bytes a step. Gives the match found,
// or nullptr with `at` moved to the first place not yet looked at.
const char* scanSse2(const char* begin, std::size_t size, std::string_view key,
                     std::size_t& at) {
  const std::size_t k = key.size();
  const __m128i first = _mm_set1_epi8(key.front());
  const __m128i last = _mm_set1_epi8(key.back());
  for (; at + 15 + k <= size; at += 16) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at + k - 1));
    auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
    for (; candidates != 0; candidates &= candidates - 1) {
      const char* place = begin + at + static_cast<unsigned>(__builtin_ctz(candidates));
      if (std::memcmp(place + 1, key.data() + 1, k - 2) == 0) return place;
    }
  }
  return nullptr;
}

// The same, thirty-two places a step, on a processor that has the wider vectors.
__attribute__((target("avx2"))) const char* scanAvx2(const char* begin, std::size_t size,
                                                     std::string_view key, std::size_t& at) {
  const std::size_t k = key.size();
  const __m256i first = _mm256_set1_epi8(key.front());
  const __m256i last = _mm256_set1_epi8(key.back());
  for (; at + 31 + k <= size; at += 32) {
    const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin + at));
    const __m256i tails =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin + at + k - 1));
    auto candidates = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last))));
    for (; candidates != 0; candidates &= candidates - 1) {
      const char* place = begin + at + static_cast<unsigned>(__builtin_ctz(candidates));
      if (std::memcmp(place + 1, key.data() + 1, k - 2) == 0) return place;
    }
  }
  return nullptr;
}

const bool haveAvx2 = __builtin_cpu_supports("avx2");

#endif

}  // namespace

const char* findText(const char* begin, const char* end, std::string_view key) {
  const auto size = static_cast<std::size_t>(end - begin);
  const std::size_t k = key.size();
  if (k == 0) return begin;
  if (k > size) return nullptr;
  if (k == 1) return static_cast<const char*>(std::memchr(begin, key[0], size));
  std::size_t at = 0;
#ifdef WREN_VECTOR_SEARCH
  if (haveAvx2)
    if (const char* hit = scanAvx2(begin, size, key, at)) return hit;
  if (const char* hit = scanSse2(begin, size, key, at)) return hit;
#endif
  // The last few places, or every place without vector code.
  return static_cast<const char*>(::memmem(begin + at, size - at, key.data(), k));
}

}  // namespace wren
