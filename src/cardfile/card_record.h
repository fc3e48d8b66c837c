// The 208-byte card record: nine fixed-width text fields, space-filled, no terminators.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace wren {

inline constexpr int cardRecordLength = 208;
// The most cards a card file holds: the card numbers the program counts and shows.
inline constexpr int cardFileCapacity = 32767;

enum class CardField { name, address, city, state, zip, phone1, phone2, note, noteFile };

struct CardFieldLayout {
  int offset;
  int width;
};

constexpr CardFieldLayout layoutOf(CardField f) {
  constexpr CardFieldLayout table[] = {{0, 32},   {32, 32},  {64, 26},  {90, 20}, {110, 10},
                                       {120, 18}, {138, 18}, {156, 40}, {196, 12}};
  return table[static_cast<int>(f)];
}

// The eight fields a card shows and edits, in form order (noteFile is not among them).
inline constexpr CardField formFields[8] = {CardField::name,   CardField::address, CardField::city,
                                            CardField::state,  CardField::zip,     CardField::phone1,
                                            CardField::phone2, CardField::note};

// Cuts a text to a width or fills it up with spaces.
std::string fitToWidth(std::string_view text, int width);

class CardRecord {
 public:
  CardRecord() { bytes_.fill(' '); }
  static CardRecord fromWhole(std::string_view record);
  // A card from exactly cardRecordLength bytes, copied once rather than filled first; for
  // passes over a whole file.
  static CardRecord fromBytes(const char* bytes) {
    CardRecord r(Unfilled{});
    std::memcpy(r.bytes_.data(), bytes, r.bytes_.size());
    return r;
  }

  // The field at its full width, trailing spaces included.
  std::string get(CardField f) const;
  // Cuts or fills the text to the field's width.
  void set(CardField f, std::string_view text);
  bool isBlank(CardField f) const;
  // A card has a note when its noteFile names one.
  bool hasNote() const { return !isBlank(CardField::noteFile); }

  std::string name() const { return get(CardField::name); }
  std::string whole() const { return std::string(bytes_.data(), bytes_.size()); }
  const char* data() const { return bytes_.data(); }
  char* data() { return bytes_.data(); }

  friend bool operator==(const CardRecord&, const CardRecord&) = default;

 private:
  struct Unfilled {};
  explicit CardRecord(Unfilled) {}

  std::array<char, cardRecordLength> bytes_;
};

}  // namespace wren
