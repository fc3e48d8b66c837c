// A contact as a source gives it, in UTF-8, before it is laid out as a card.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wren::contacts {

// How a telephone number ranks for the card's two places: the preferred number first, then
// voice and cell, then the rest, fax last.
enum class PhoneRank { preferred, voice, other, fax };

struct Phone {
  std::string number;
  PhoneRank rank = PhoneRank::voice;
  // What the source calls the number besides a voice line ("cell", "work,fax"), in small
  // letters; empty for a plain voice number.
  std::string kind;
};

struct Address {
  std::string street;
  std::string city;
  std::string state;
  std::string zip;
  std::string country;
  // What the source calls the address ("work", "postal,parcel", "Summer house"); empty when
  // it says nothing.
  std::string kind;
  bool home = false;

  bool empty() const {
    return street.empty() && city.empty() && state.empty() && zip.empty() && country.empty();
  }
};

// The card fields a source may set outright, in the card's order: name, address, city,
// state, zip, phone1, phone2, note (the whole note).
inline constexpr int exactFieldCount = 8;

struct Contact {
  std::string formattedName;
  std::string givenName;
  std::string familyName;
  std::string additionalNames;
  std::string prefixes;
  std::string suffixes;
  std::string organization;
  std::string title;
  std::string birthday;
  // The identity the source gives the contact (a vCard's UID), kept so that an export and a
  // server see the same contact again.
  std::string uid;
  std::string nickname;
  std::string department;
  std::vector<Phone> phones;
  std::vector<Address> addresses;
  std::vector<std::string> emails;
  std::vector<std::string> webs;
  // What the source holds that no field or label is for, by the name the source gives it (a
  // column's name, a property's name): kept as "Other (Spouse): Ann".
  std::vector<std::pair<std::string, std::string>> others;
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
    additionalNames.clear();
    prefixes.clear();
    suffixes.clear();
    organization.clear();
    title.clear();
    birthday.clear();
    uid.clear();
    nickname.clear();
    department.clear();
    phones.clear();
    addresses.clear();
    emails.clear();
    webs.clear();
    others.clear();
    note.clear();
    noteLine.reset();
    for (auto& e : exact) e.reset();
    line = 0;
  }

  bool empty() const {
    if (!formattedName.empty() || !givenName.empty() || !familyName.empty() ||
        !additionalNames.empty() || !prefixes.empty() || !suffixes.empty() ||
        !organization.empty() || !title.empty() || !birthday.empty() || !uid.empty() || !nickname.empty() || !department.empty() ||
        !others.empty() || !phones.empty() ||
        !addresses.empty() || !emails.empty() || !webs.empty() || !note.empty() || noteLine)
      return false;
    for (const auto& e : exact)
      if (e && !e->empty()) return false;
    return true;
  }
};

}  // namespace wren::contacts
