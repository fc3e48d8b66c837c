#include "contacts/to_cp437.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "platform/cp437.h"

namespace wren::contacts {

namespace {

bool isControl(UChar32 c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

bool isWordPart(UChar32 c) {
  return u_isalpha(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

}  // namespace

// Accented Latin letters the code page has, the common case after plain ASCII: characters
// below U+0300 are never marks and never change under composition, so when each has a
// byte they are stored without going through ICU. False when the text needs more.
template <typename ByteOf>
bool directlyWith(std::string_view utf8, std::string& out, ByteOf byteOf) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += isControl(c) ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    // Two-byte forms reach up to U+07FF; below U+0300 the lead byte is at most 0xCB.
    if (c < 0xC2 || c > 0xCB || i + 1 >= utf8.size()) return false;
    const auto d = static_cast<unsigned char>(utf8[i + 1]);
    if ((d & 0xC0) != 0x80) return false;
    const auto cp = static_cast<UChar32>(((c & 0x1F) << 6) | (d & 0x3F));
    if (isControl(cp)) {
      out += ' ';
    } else {
      const int b = byteOf(cp);
      if (b < 0) return false;
      out += static_cast<char>(b);
    }
    i += 2;
  }
  return true;
}

struct Cp437Writer::Icu {
  std::unique_ptr<icu::Transliterator> toLatin;
  std::unique_ptr<icu::Transliterator> toAscii;
  const icu::Normalizer2* composed = nullptr;
  // The code page's byte for each code point asked about, or -1: the table in platform is
  // searched, which a name full of accents would otherwise do again and again. The Latin
  // letters below U+0300, nearly all that are asked about, are kept in a table of their own.
  static constexpr UChar32 latin = 0x300;
  static constexpr std::int16_t unknown = -2;
  std::array<std::int16_t, latin> latinBytes;
  std::unordered_map<UChar32, int> bytes;

  Icu() { latinBytes.fill(unknown); }

  void makeTransliterators();

  // Only a character that is the byte's own glyph: one shown by a glyph that merely looks
  // alike (o with stroke as phi) is a letter the code page lacks, spelt in plain letters.
  static int ownByte(UChar32 c) {
    const int b = unicodeToCp437(static_cast<char32_t>(c));
    return b >= 0 && cp437ToUnicode(static_cast<unsigned char>(b)) == static_cast<char32_t>(c) ? b : -1;
  }

  int byteOf(UChar32 c) {
    if (c >= 0x20 && c < 0x7F) return c;
    if (c >= 0 && c < latin) {
      std::int16_t& b = latinBytes[static_cast<std::size_t>(c)];
      if (b == unknown) b = static_cast<std::int16_t>(ownByte(c));
      return b;
    }
    const auto found = bytes.find(c);
    if (found != bytes.end()) return found->second;
    const int b = ownByte(c);
    bytes.emplace(c, b);
    return b;
  }
};

Cp437Writer::Cp437Writer() : icu_(std::make_unique<Icu>()) {
  UErrorCode status = U_ZERO_ERROR;
  icu_->composed = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error("no Unicode normalisation");
}

void Cp437Writer::Icu::makeTransliterators() {
  // Built at the first word that needs them: they take a while, and most sources never do.
  if (toLatin) return;
  UErrorCode status = U_ZERO_ERROR;
  toLatin.reset(icu::Transliterator::createInstance("Russian-Latin/BGN; Any-Latin", UTRANS_FORWARD, status));
  if (U_FAILURE(status)) throw std::runtime_error("no transliteration to Latin letters");
  toAscii.reset(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
  if (U_FAILURE(status)) throw std::runtime_error("no transliteration to plain letters");
}

Cp437Writer::~Cp437Writer() = default;

std::string Cp437Writer::convert(std::string_view utf8, int& transliterated) {
  std::string out;
  convertInto(utf8, out, transliterated);
  return out;
}

void Cp437Writer::convertInto(std::string_view utf8, std::string& out, int& transliterated) {
  out.clear();
  // Most text is printable ASCII, the same in both sets.
  if (std::all_of(utf8.begin(), utf8.end(),
                  [](char c) { return static_cast<unsigned char>(c) - 0x20u < 0x5Fu; })) {
    out.assign(utf8);
    return;
  }
  out.reserve(utf8.size());
  if (std::all_of(utf8.begin(), utf8.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (const char c : utf8) out += isControl(static_cast<unsigned char>(c)) ? ' ' : c;
    return;
  }
  if (directlyWith(utf8, out, [this](UChar32 cp) { return icu_->byteOf(cp); })) return;
  out.clear();

  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // Accents typed as separate marks join their letters, which the code page then has.
  text = icu_->composed->normalize(text, status);
  if (U_FAILURE(status)) text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));

  // Each piece is a word (letters and their marks) or one other character.
  const int32_t length = text.length();
  for (int32_t at = 0; at < length;) {
    int32_t end = at;
    const UChar32 first = text.char32At(at);
    if (isWordPart(first)) {
      while (end < length && isWordPart(text.char32At(end))) end += U16_LENGTH(text.char32At(end));
    } else {
      end += U16_LENGTH(first);
    }
    bool own = true;
    int nonAscii = 0;
    for (int32_t k = at; k < end; k += U16_LENGTH(text.char32At(k))) {
      const UChar32 c = text.char32At(k);
      if (c >= 0x80) ++nonAscii;
      if (!isControl(c) && icu_->byteOf(c) < 0) own = false;
    }
    if (own) {
      for (int32_t k = at; k < end; k += U16_LENGTH(text.char32At(k))) {
        const UChar32 c = text.char32At(k);
        out += isControl(c) ? ' ' : static_cast<char>(icu_->byteOf(c));
      }
      at = end;
      continue;
    }
    icu_->makeTransliterators();
    icu::UnicodeString piece(text, at, end - at);
    const icu::UnicodeString before(piece);
    icu_->toLatin->transliterate(piece);
    // A word of another script is spelt in plain letters: the accents of a scholarly
    // transliteration would only puzzle whoever reads the card.
    const bool respelt = piece != before;
    if (respelt) icu_->toAscii->transliterate(piece);
    int replaced = 0;
    for (int32_t k = 0; k < piece.length(); k += U16_LENGTH(piece.char32At(k))) {
      const UChar32 c = piece.char32At(k);
      const int b = isControl(c) ? ' ' : icu_->byteOf(c);
      if (b >= 0) {
        out += static_cast<char>(b);
        continue;
      }
      ++replaced;
      icu::UnicodeString plainForm(c);
      icu_->toAscii->transliterate(plainForm);
      bool any = false;
      for (int32_t m = 0; m < plainForm.length(); m += U16_LENGTH(plainForm.char32At(m))) {
        const UChar32 p = plainForm.char32At(m);
        if (p == c) break;
        const int pb = icu_->byteOf(p);
        if (pb < 0) continue;
        out += static_cast<char>(pb);
        any = true;
      }
      if (!any) out += '?';
    }
    // A word spelt anew in Latin letters counts all its own letters; otherwise only those
    // that had to be replaced one by one.
    transliterated += respelt ? nonAscii : replaced;
    at = end;
  }
}

}  // namespace wren::contacts
