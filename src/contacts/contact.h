// A contact as a source gives it, in UTF-8, before it is laid out as a card.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace wren::contacts {

// How a telephone number ranks for the card's two places: the preferred number first, then
// voice and cell, then the rest, fax last.
enum class PhoneRank { preferred, voice, other, fax };

struct Phone {
  std::string number;
  PhoneRank rank = PhoneRank::voice;
};

struct Address {
  std::string street;
  std::string city;
  std::string state;
  std::string zip;
  bool home = false;

  bool empty() const { return street.empty() && city.empty() && state.empty() && zip.empty(); }
};

// The card fields a source may set outright, in the card's order: name, address, city,
// state, zip, phone1, phone2, note (the whole note).
inline constexpr int exactFieldCount = 8;

struct Contact {
  std::string formattedName;
  std::string givenName;
  std::string familyName;
  std::string organization;
  std::vector<Phone> phones;
  std::vector<Address> addresses;
  std::string note;
  // The card's one-line note where the source carries it apart from the whole note, as this
  // program's own exports do.
  std::optional<std::string> noteLine;
  std::array<std::optional<std::string>, exactFieldCount> exact;
  // The source line the contact began on.
  int line = 0;

  // Empties the contact for the next one, keeping the room its texts had.
  void reset() {
    formattedName.clear();
    givenName.clear();
    familyName.clear();
    organization.clear();
    phones.clear();
    addresses.clear();
    note.clear();
    noteLine.reset();
    for (auto& e : exact) e.reset();
    line = 0;
  }

  bool empty() const {
    if (!formattedName.empty() || !givenName.empty() || !familyName.empty() ||
        !organization.empty() || !phones.empty() || !addresses.empty() || !note.empty() ||
        noteLine)
      return false;
    for (const auto& e : exact)
      if (e && !e->empty()) return false;
    return true;
  }
};

}  // namespace wren::contacts
