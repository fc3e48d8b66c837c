// What the columns of a CSV export hold: the column names of the common exports (Outlook,
// Google, Thunderbird, this program's own), the kinds and ranks of numbers their labels give,
// and the user's mapping of other column sets onto the card's fields.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact.h"

namespace wren::contacts {

namespace csv {

enum Role {
  none,
  formatted,
  given,
  middle,
  family,
  organization,
  note,
  noteLine,
  phone,
  phoneType,
  street,
  city,
  state,
  zip,
  addressType,
  exactPhone1,
  exactPhone2,
  email,
  title,
  birthday,
  web,
  uid,
  prefix,
  suffix,
  nickname,
  department,
  country,
  formattedAddress,
  birthYear,
  birthMonth,
  birthDay,
  other,
};

struct Known {
  std::string_view name;
  Role role;
  PhoneRank rank = PhoneRank::voice;
};

inline constexpr std::string_view addressPlaces[] = {"home", "business", "work", "other"};


// Column names without regard to letter case or runs of blanks.
std::string normalised(std::string_view name);

// The entry of a table for a column name, or null.
const Known* plainColumn(std::string_view name);
// The address part after a place word, "street" of "Home Street".
const Known* addressPart(std::string_view rest);
// The part of Google's numbered address columns, "city" of "Address 1 - City".
const Known* numberedAddressPart(std::string_view part);

// A number's kind and rank from the label a type column gives it ("Work Fax"), and the kind
// a plain phone column's name says ("mobile phone" a cell).
std::string kindOfLabel(std::string_view label);
// Whether a value is the one an export writes into every row of the column when the contact
// has nothing there (Outlook's "Normal" sensitivity, "0/0/00" dates): not worth a line.
bool isFillerValue(std::string_view normalisedColumn, std::string_view value);
PhoneRank rankOfLabel(std::string_view label);
std::string kindOfColumn(std::string_view name);

// Several values in one cell are separated by " ::: ", as Google's exports have them.
template <typename Each>
void eachValue(std::string_view cell, Each each) {
  while (!cell.empty()) {
    const std::size_t sep = cell.find(":::");
    std::string_view one = cell.substr(0, sep);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    if (!one.empty()) each(one);
    if (sep == std::string_view::npos) break;
    cell.remove_prefix(sep + 3);
  }
}
void splitValues(std::string_view cell, std::vector<std::string>& into);

}  // namespace csv

// The user's mapping: for each card field (name, address, city, state, zip, phone1, phone2,
// note) the columns whose values, joined by blanks, fill it; empty where the header decides.
using ColumnMap = std::array<std::vector<std::string>, exactFieldCount>;

// Reads "name=First Name+Last Name,phone1=Mobile"; returns false with a message for a field
// it does not know or an entry without "=".
bool parseColumnMap(std::string_view text, ColumnMap& map, std::string& message);

// The column names of this program's own export, in order.
extern const std::vector<std::string_view> ownColumns;

}  // namespace wren::contacts
