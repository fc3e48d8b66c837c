// UTF-8 text into the card file's code page 437. A character the code page has is stored as
// its own glyph; a word of another script is spelt in plain Latin letters (Cyrillic and Greek
// names become readable, not question marks), and a letter the code page lacks in a Latin
// word becomes its nearest plain letter, or "?".
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace wren::contacts {

class Cp437Writer {
 public:
  Cp437Writer();
  ~Cp437Writer();
  Cp437Writer(const Cp437Writer&) = delete;
  Cp437Writer& operator=(const Cp437Writer&) = delete;

  // The text (valid UTF-8) in code page 437. Control characters (line breaks and tabs
  // included) become spaces. Adds to transliterated the characters not stored as their own
  // glyph.
  std::string convert(std::string_view utf8, int& transliterated);
  // As convert, into out, whose room is kept from call to call.
  void convertInto(std::string_view utf8, std::string& out, int& transliterated);

 private:
  struct Icu;
  std::unique_ptr<Icu> icu_;
};

}  // namespace wren::contacts
