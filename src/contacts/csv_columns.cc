/*
 * Decides what a CSV column stands for from its header, and reads the user's --map option. The
 * lookups expect names already brought to one form by normalised, and search tables of whole
 * names, or of address parts for columns that carry a place word or a number. The helpers beside
 * them work on labels and cells: they give a phone's kind and rank, split a cell, and spot values
 * that exports fill in by themselves. parseColumnMap normalises the column names it is given, so
 * that they can be compared with normalised headers directly.
 */
#include "contacts/csv_columns.h"

#include <algorithm>

#include "contacts/contact_values.h"
#include "platform/ascii.h"

namespace wren::contacts {

namespace csv {

// "  Postal   Code " becomes "postal code": a run of blanks and tabs turns into one blank, at the
// start into none, and one left at the end is taken off below. The names in the tables must be
// written in this form, or a normalised header will not match them.
std::string normalised(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += lowerAsciiByte(c);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

namespace {

// Column names of the common exports, lower-cased.
constexpr Known plainColumns[] = {
    {"name", formatted},
    {"display name", formatted},
    {"full name", formatted},
    {"formatted name", formatted},
    {"first name", given},
    {"given name", given},
    {"first", given},
    {"middle name", middle},
    {"additional name", middle},
    {"last name", family},
    {"family name", family},
    {"surname", family},
    {"last", family},
    {"name prefix", prefix},
    {"prefix", prefix},
    {"honorific prefix", prefix},
    {"name suffix", suffix},
    {"suffix", suffix},
    {"honorific suffix", suffix},
    {"nickname", nickname},
    {"nick name", nickname},
    {"department", department},
    {"organization department", department},
    {"organization 1 - department", department},
    {"organization name", organization},
    {"organization title", title},
    {"organization 1 - title", title},
    {"primary email", email},
    {"secondary email", email},
    {"e-mail 1 address", email},
    {"country", country},
    {"country/region", country},
    {"birth year", birthYear},
    {"birth month", birthMonth},
    {"birth day", birthDay},
    {"web page 1", web},
    {"web page 2", web},
    {"company", organization},
    {"company name", organization},
    {"organization", organization},
    {"organisation", organization},
    {"organization 1 - name", organization},
    {"e-mail", email},
    {"email", email},
    {"e-mail address", email},
    {"email address", email},
    {"e-mail 2 address", email},
    {"e-mail 3 address", email},
    {"title", title},
    {"job title", title},
    {"birthday", birthday},
    {"web", web},
    {"web page", web},
    {"website", web},
    {"web site", web},
    {"uid", uid},
    {"notes", note},
    {"note", note},
    {"comments", note},
    {"note line", noteLine},
    {"phone 1", exactPhone1},
    {"phone 2", exactPhone2},
    {"street", street},
    {"address", street},
    {"street address", street},
    {"city", city},
    {"state", state},
    {"region", state},
    {"province", state},
    {"zip", zip},
    {"zip code", zip},
    {"zipcode", zip},
    {"postal code", zip},
    {"postcode", zip},
    {"primary phone", phone, PhoneRank::preferred},
    {"mobile phone", phone},
    {"mobile", phone},
    {"mobile number", phone},
    {"cell phone", phone},
    {"cellular number", phone},
    {"cell", phone},
    {"home phone", phone},
    {"home phone 2", phone},
    {"business phone", phone},
    {"business phone 2", phone},
    {"work phone", phone},
    {"company main phone", phone},
    {"phone", phone},
    {"telephone", phone},
    {"phone number", phone},
    {"other phone", phone, PhoneRank::other},
    {"car phone", phone, PhoneRank::other},
    {"assistant's phone", phone, PhoneRank::other},
    {"callback", phone, PhoneRank::other},
    {"radio phone", phone, PhoneRank::other},
    {"isdn", phone, PhoneRank::other},
    {"tty/tdd phone", phone, PhoneRank::other},
    {"pager", phone, PhoneRank::other},
    {"pager number", phone, PhoneRank::other},
    {"home fax", phone, PhoneRank::fax},
    {"business fax", phone, PhoneRank::fax},
    {"work fax", phone, PhoneRank::fax},
    {"other fax", phone, PhoneRank::fax},
    {"fax", phone, PhoneRank::fax},
    {"fax number", phone, PhoneRank::fax},
};

// "Home Street", "Business City", "Work ZipCode": the address parts after a place word.
constexpr Known addressParts[] = {
    {"street", street},       {"street 2", street},    {"street 3", street},
    {"address", street},      {"address 2", street},   {"city", city},
    {"state", state},         {"region", state},       {"postal code", zip},
    {"zip", zip},             {"zipcode", zip},        {"zip code", zip},
    {"country", country},     {"country/region", country}, {"address po box", street},
};
// The parts of Google's numbered columns, "Address 1 - City", "Phone 2 - Value".
constexpr Known numberedAddressParts[] = {
    {"street", street},   {"extended address", street}, {"po box", street},
    {"city", city},       {"region", state},            {"postal code", zip},
    {"type", addressType}, {"label", addressType},  {"country", country},
    {"formatted", formattedAddress},
};

// Compares whole names and returns the first match, a pointer into a constant table that lives as
// long as the program, or nullptr when there is none.
const Known* find(std::string_view name, const Known* first, const Known* last) {
  for (const Known* k = first; k != last; ++k)
    if (k->name == name) return k;
  return nullptr;
}

}  // namespace

// The name must be normalised already: "mobile phone" is found, "Mobile Phone" is not.
const Known* plainColumn(std::string_view name) {
  return find(name, std::begin(plainColumns), std::end(plainColumns));
}

// Takes what is left once the place word is off: "postal code" from "business postal code" gives
// zip.
const Known* addressPart(std::string_view rest) {
  return find(rest, std::begin(addressParts), std::end(addressParts));
}

const Known* numberedAddressPart(std::string_view part) {
  return find(part, std::begin(numberedAddressParts), std::end(numberedAddressParts));
}

// A number's kind from the column's label: the label in small letters, none for a plain
// voice or home line.
std::string kindOfLabel(std::string_view label) { return contacts::kindOfLabel(label); }

bool isFillerValue(std::string_view column, std::string_view value) {
  struct Filler {
    std::string_view column, value;
  };
  // Outlook writes these into every row.
  static constexpr Filler fillers[] = {
      {"sensitivity", "Normal"}, {"priority", "Normal"}, {"private", "False"},
      {"gender", "Unspecified"}, {"e-mail type", "SMTP"}, {"e-mail 2 type", "SMTP"},
      {"e-mail 3 type", "SMTP"}, {"anniversary", "0/0/00"}, {"birthday", "0/0/00"},
      // Google's group of every contact.
      {"labels", "* myContacts"}, {"group membership", "* myContacts"},
  };
  // Column and value must both match exactly, the column in small letters and the value in its own
  // case: "priority" with "Normal" is filler, with "High" it is not.
  for (const Filler& f : fillers)
    if (f.column == column && f.value == value) return true;
  return false;
}

PhoneRank rankOfLabel(std::string_view label) {
  const std::string l = lowerAscii(std::string(label));
  // Fax is tested first so that "Other Fax" ranks as fax and not as other. A label with none of
  // these words, or an empty one, ranks as voice; preferred does not come from a label.
  if (l.find("fax") != std::string::npos) return PhoneRank::fax;
  if (l.find("pager") != std::string::npos || l.find("other") != std::string::npos)
    return PhoneRank::other;
  return PhoneRank::voice;
}

void splitValues(std::string_view cell, std::vector<std::string>& into) {
  // Adds to what into already holds, so several cells can gather in one list; each value is copied
  // into a string of its own.
  eachValue(cell, [&](std::string_view one) { into.emplace_back(one); });
}

// The kind a plain phone column names: "mobile phone" a cell, "business fax" work,fax.
std::string kindOfColumn(std::string_view name) {
  const auto has = [&](std::string_view w) { return name.find(w) != std::string_view::npos; };
  std::string kind;
  const auto add = [&](std::string_view w) { kind += (kind.empty() ? "" : ",") + std::string(w); };
  // The order of these tests has to follow the order of the words in the column names, because the
  // result is compared with kindOfLabel's list below: "home fax" must give "home,fax" both ways.
  if (has("mobile") || has("cell")) add("cell");
  if (has("business") || has("work") || has("company")) add("work");
  if (has("home")) add("home");
  if (has("fax")) add("fax");
  if (has("pager")) add("pager");
  if (has("car")) add("car");
  if (has("isdn")) add("isdn");
  if (has("tty")) add("textphone");
  // A column whose name says more than its types ("Assistant's Phone", "Other Phone",
  // "Callback") keeps its name as the number's label.
  const bool plain = name == "phone" || name == "telephone" || name == "phone number" ||
                     name == "primary phone";
  // "business fax" gives "work,fax" both ways and keeps it. "company main phone" gives "work"
  // above, but kindOfLabel knows neither company nor main, so the name itself becomes the kind.
  // "primary phone" needs the plain test, as primary is no type word either.
  if (!plain && kindOfLabel(name) != kind) kind = std::string(name);
  return kind;
}

}  // namespace csv

namespace {

// parseColumnMap uses a name's position as the index into the map, so the order must stay: "name"
// is 0, "zip" is 4.
constexpr std::string_view fieldNames[exactFieldCount] = {
    "name", "address", "city", "state", "zip", "phone1", "phone2", "note"};


}  // namespace

using csv::normalised;

// Normalised, each of these is also in plainColumns, so the same lookup knows the program's own
// header; a name changed here needs its entry there.
const std::vector<std::string_view> ownColumns = {"Name",    "Street",  "City",  "State",
                                                  "Zip",     "Phone 1", "Phone 2", "Notes",
                                                  "Note Line"};

// "name=First Name+Last Name,phone1=Mobile" puts "first name" and "last name" into slot 0 and
// "mobile" into slot 5. Empty text is accepted and changes nothing. On false, message says why,
// and entries before the bad one are already in map.
bool parseColumnMap(std::string_view text, ColumnMap& map, std::string& message) {
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view entry = text.substr(0, comma);
    // Without a comma the text must become empty: npos + 1 wraps to 0 and would give the same
    // entry again without end.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (entry.empty()) continue;
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) {
      message = "--map entry without '=': " + std::string(entry);
      return false;
    }
    const std::string field = normalised(entry.substr(0, eq));
    const auto known = std::find(std::begin(fieldNames), std::end(fieldNames), field);
    if (known == std::end(fieldNames)) {
      message = "--map names no card field: " + field;
      return false;
    }
    auto& columns = map[static_cast<std::size_t>(known - std::begin(fieldNames))];
    // A field named again replaces its earlier columns instead of adding to them.
    columns.clear();
    std::string_view list = entry.substr(eq + 1);
    while (true) {
      const std::size_t plus = list.find('+');
      const std::string column = normalised(list.substr(0, plus));
      if (!column.empty()) columns.push_back(column);
      if (plus == std::string_view::npos) break;
      list.remove_prefix(plus + 1);
    }
    // Catches "city=" and "city=+", where the empty names were skipped and nothing is left.
    if (columns.empty()) {
      message = "--map gives no column for " + field;
      return false;
    }
  }
  return true;
}

}  // namespace wren::contacts
