/*
 * Checks and converts source bytes to UTF-8, using ICU for named character sets. Both asUtf8 and
 * charsetToUtf8 fall back on Windows-1252, where every byte has a character, so out is filled even
 * when they return false. decodeQuotedPrintable yields bytes still in the source's own set, so it
 * has to run before either of them.
 */
#include "contacts/text_encoding.h"

#include <unicode/ucnv.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cp437.h"

namespace wren::contacts {

namespace {

// 0x80 to 0x9F of Windows-1252.
constexpr char32_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The lead byte tells how many bytes follow, and each adds six bits: C3 A9 gives 3, then 3 * 64 +
// 0x29 = 0xE9. C0 and C1 are refused as leads since they could only begin overlong forms.
bool isValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int more;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence needs more + 1 bytes, so a text cut off inside a character is invalid and p[k]
    // stays within it.
    if (end - p <= more) return false;
    for (int k = 1; k <= more; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past the last.
    if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    p += more + 1;
  }
  return true;
}

std::string cp1252ToUtf8(std::string_view text) {
  std::string out;
  // Only a first guess at the room: 0x80 becomes U+20AC, which takes three bytes.
  out.reserve(text.size() * 2);
  for (const unsigned char c : text) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else if (c < 0xA0)
      appendUtf8(out, cp1252High[c - 0x80]);
    else
      appendUtf8(out, c);
  }
  return out;
}

bool asUtf8(std::string_view text, std::string& out) {
  if (isValidUtf8(text)) {
    out.assign(text);
    return true;
  }
  out = cp1252ToUtf8(text);
  return false;
}

bool charsetToUtf8(std::string_view text, std::string_view charset, std::string& out) {
  const std::string name(charset);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status) || converter == nullptr) {
    asUtf8(text, out);
    return false;
  }
  std::unique_ptr<UConverter, decltype(&ucnv_close)> owned(converter, ucnv_close);
  // ICU would otherwise put a substitute character for bad bytes and report success; stopping
  // makes them an error that leads to the fallback. A failure here is caught by the check after
  // the conversion, which does nothing once status holds an error.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Room for one UTF-16 unit a byte and a closing zero; a longer result is an error and takes the
  // fallback as well.
  std::vector<UChar> wide(text.size() + 1);
  const int32_t length =
      ucnv_toUChars(converter, wide.data(), static_cast<int32_t>(wide.size()), text.data(),
                    static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) {
    asUtf8(text, out);
    return false;
  }
  out.clear();
  out.reserve(static_cast<std::size_t>(length) * 2);
  for (int32_t i = 0; i < length; ++i) {
    char32_t cp = wide[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. A half without its partner becomes U+FFFD below, as UTF-8 cannot hold surrogates.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    appendUtf8(out, cp);
  }
  return true;
}

std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      // Passes over both digits, so decoded output is not read again: "=3D41" gives "=41", not
      // "A".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace wren::contacts
