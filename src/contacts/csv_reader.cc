/*
 * Turns the rows of a delimited text into contacts, one per call. start() comes first and once: it
 * picks the delimiter from the header line, and interpretHeader() gives each column a role and,
 * where needed, a slot tying together the columns of one phone or address. next() then pulls rows
 * through record(), which leaves the current row in fields_, and files each cell by its column's
 * role. Addresses are gathered by slot until the whole row is read, since their parts may stand in
 * any column. Rows that cannot be parsed are noted in the line report and passed over.
 */
#include "contacts/csv_reader.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "contacts/contact_values.h"
#include "contacts/text_encoding.h"
#include "platform/ascii.h"

namespace wren::contacts {

namespace {

// A quoted field that goes on for longer than this never closed its quotes; the record is
// reported rather than swallowing the rest of the file.
constexpr std::size_t longestRecord = 256 * 1024;

}  // namespace

using namespace csv;

// False means only that the source has ended. A broken record still returns true, with fields_
// empty; a sound one has at least one field, even for an empty line, so callers tell the two apart
// by fields_.empty().
bool CsvReader::record() {
  std::string_view line;
  if (!source_.next(line)) return false;
  recordLine_ = source_.lineNumber();
  fields_.clear();
  std::string current;
  std::size_t total = 0;
  bool quoted = false;
  bool wasQuoted = false;
  // A broken record is still parsed to its end, so that the next call starts on a fresh record
  // rather than inside this one's quotes.
  bool broken = source_.lineCut();
  for (;;) {
    if (line.find('\0') != std::string_view::npos) broken = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quoted) {
        if (c == '"') {
          // Inside quotes a doubled quote stands for one: "say ""hi""" gives say "hi". The extra
          // step of i keeps the second from closing the field.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            current += '"';
            ++i;
          } else {
            quoted = false;
          }
        } else {
          current += c;
        }
      } else if (c == delimiter_) {
        fields_.push_back(std::move(current));
        current.clear();
        wasQuoted = false;
      } else if (c == '"' && current.empty() && !wasQuoted) {
        // Quotes open only at the start of a field; in 5" pipe the mark is plain text.
        quoted = wasQuoted = true;
      } else {
        current += c;
      }
    }
    total += line.size();
    if (!quoted) break;
    // The length is tested before another line is taken, so an overlong record stops without using
    // up the line after it. Only records with open quotes come this far; a long line without them
    // is not limited here.
    if (total > longestRecord || !source_.next(line)) {
      broken = true;
      break;
    }
    broken = broken || source_.lineCut();
    current += '\n';
  }
  // The last field has no delimiter after it, so it is added here.
  fields_.push_back(std::move(current));
  if (broken) {
    report_.add(recordLine_);
    fields_.clear();
  }
  return true;
}

// mapped_ and the phone and address lists are only appended to, so a reader is started once, and
// before the first next().
CsvReader::Start CsvReader::start(std::string& message) {
  // The header decides the delimiter: a comma, or the semicolon or tab of some exports.
  do {
    std::string_view line;
    if (!source_.next(line)) {
      message = "no header row";
      return Start::noHeader;
    }
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    const auto count = [line](char c) { return std::count(line.begin(), line.end(), c); };
    delimiter_ = ',';
    // Another delimiter must be strictly more frequent than the one chosen so far; a tie keeps the
    // earlier. With two semicolons and one comma the semicolon wins, and a tab would then need
    // three.
    if (count(';') > count(delimiter_)) delimiter_ = ';';
    if (count('\t') > count(delimiter_)) delimiter_ = '\t';
    const std::string copy(line);
    SourceText one = SourceText::fromText(copy);
    // The line is already taken from the source, so a second reader parses a copy of it. That
    // reader has this one line only: a column name with a line break inside its quotes leaves no
    // fields, and start() answers noHeader.
    CsvReader header(one, report_);
    header.delimiter_ = delimiter_;
    header.record();
    fields_ = std::move(header.fields_);
    recordLine_ = source_.lineNumber();
    break;
  } while (true);
  if (fields_.empty()) {
    report_.add(recordLine_);
    message = "the header row is not understood";
    return Start::noHeader;
  }
  interpretHeader();
  for (std::size_t f = 0; f < exactFieldCount; ++f) {
    for (const std::string& wanted : map_[f]) {
      std::size_t at = 0;
      while (at < fields_.size() && normalised(fields_[at]) != wanted) ++at;
      if (at == fields_.size()) {
        message = "no column \"" + wanted + "\" in the header";
        return Start::mapDoesNotFit;
      }
      mapped_[f].push_back(at);
    }
  }
  return Start::ready;
}

// Expects the header still in fields_. Each name is tried as a plain column, then as a place word
// with an address part, then as a numbered column; what is left becomes "other", unless its name
// is blank, in which case next() ignores it.
void CsvReader::interpretHeader() {
  columnCount_ = fields_.size();
  columns_.assign(columnCount_, Column{});
  // Gives each address a slot number in order of first appearance: "Home Street", "Home City",
  // "Business City" give slots 0, 0 and 1. Columns without a place word share the key "".
  std::map<std::string, int> addressSlots;
  int phones = 0;
  // Outlook's "Title" is the honorific ("Mr."), its job title is "Job Title"; elsewhere a
  // Title column is the job title.
  bool jobTitleColumn = false;
  // Looked for ahead of the main loop, because "Title" may stand before "Job Title".
  for (const std::string& f : fields_)
    if (normalised(f) == "job title") jobTitleColumn = true;
  for (std::size_t i = 0; i < columnCount_; ++i) {
    const std::string name = normalised(fields_[i]);
    Column& column = columns_[i];
    column.name = name;
    column.given = fields_[i];
    while (!column.given.empty() && column.given.back() == ' ') column.given.pop_back();
    while (!column.given.empty() && column.given.front() == ' ') column.given.erase(0, 1);
    if (name == "title" && jobTitleColumn) {
      column.role = prefix;
      continue;
    }
    if (const Known* k = plainColumn(name)) {
      column.role = k->role;
      // For a phone column order carries the PhoneRank, which next() casts back.
      column.order = static_cast<int>(k->rank);
      if (k->role == street || k->role == city || k->role == state || k->role == zip ||
          k->role == country)
        column.slot = addressSlots.try_emplace("", static_cast<int>(addressSlots.size())).first->second;
      if (k->role == phone) {
        column.slot = phones++;
        column.kind = kindOfColumn(name);
      }
      continue;
    }
    bool placed = false;
    for (const std::string_view place : addressPlaces) {
      // The place must be a whole word with something after it: "home city" passes, "homepage" and
      // "home" alone do not.
      if (name.size() <= place.size() + 1 || name.compare(0, place.size(), place) != 0 ||
          name[place.size()] != ' ')
        continue;
      const std::string_view rest = std::string_view(name).substr(place.size() + 1);
      if (const Known* k = addressPart(rest)) {
        column.role = k->role;
        column.slot = addressSlots.try_emplace(std::string(place), static_cast<int>(addressSlots.size()))
                          .first->second;
        placed = true;
      }
      break;
    }
    if (placed) continue;
    // Google's numbered columns: "Phone 1 - Value", "Address 2 - City".
    const std::size_t dash = name.find(" - ");
    if (dash == std::string::npos) continue;
    // "phone 1 - value" splits into the head "phone 1" and the part "value"; the head is what ties
    // the columns of one entry together.
    const std::string head = name.substr(0, dash);
    const std::string part = name.substr(dash + 3);
    if (head.rfind("phone ", 0) == 0) {
      const std::string key = head;
      if (part == "value") {
        column.role = phone;
        column.slot = phones++;
        column.order = static_cast<int>(PhoneRank::voice);
        // npos stands for a number without a type column; next() then keeps the column's own rank
        // and kind.
        phoneTypeColumns_.emplace_back(column.slot, std::string::npos);
        // The type column of the same number, wherever it stands.
        for (std::size_t j = 0; j < columnCount_; ++j) {
          const std::string other = normalised(fields_[j]);
          if (other == key + " - type" || other == key + " - label") {
            phoneTypeColumns_.back().second = j;
            // This role keeps the type column from ending up as "other"; next() has no case for it
            // and reads the cell only through the number it belongs to.
            columns_[j].role = phoneType;
          }
        }
      }
    } else if (part == "value" && (head.rfind("e-mail ", 0) == 0 || head.rfind("website ", 0) == 0)) {
      column.role = head[0] == 'e' ? email : web;
    } else if (head.rfind("address ", 0) == 0) {
      if (const Known* k =
              numberedAddressPart(part)) {
        column.role = k->role;
        column.slot = addressSlots.try_emplace(head, static_cast<int>(addressSlots.size())).first->second;
      }
    } else if (part == "value" && head.rfind("organization ", 0) != 0) {
      // Google's custom fields, relations, events and the like: the value kept under the
      // label its own column gives it ("Custom Field 1 - Label" Spouse), else under its head.
      column.role = other;
      for (std::size_t j = 0; j < columnCount_; ++j) {
        const std::string n = normalised(fields_[j]);
        if (n == head + " - label" || n == head + " - type") {
          // For an "other" column slot and order have a different use: order 1 says that slot is
          // the index of the column holding the label.
          column.slot = static_cast<int>(j);
          columns_[j].role = phoneType;
          column.order = 1;
        }
      }
    }
  }
  // Which address slots are home addresses, by their place word, and the kind the place
  // word gives the others.
  for (const auto& [place, slot] : addressSlots) {
    // Only the slot of these pairs is used. Keys such as "" and "address 1" match no place word,
    // so those addresses get a kind only from a type column.
    if (place == "home") addressTypeColumns_.emplace_back(slot, std::string::npos);
    if (place == "business" || place == "work") addressKinds_.emplace_back(slot, "work");
    if (place == "home") addressKinds_.emplace_back(slot, "home");
    if (place == "other") addressKinds_.emplace_back(slot, "other");
  }
  // A column of no known kind is kept under its own name.
  for (Column& column : columns_)
    if ((column.role == -1 || column.role == none) && !column.given.empty()) column.role = other;
}

// Needs a successful start(). The contact is left untouched until a usable row is found, so at the
// end it still holds what the caller passed in.
bool CsvReader::next(Contact& contact) {
  while (record()) {
    if (fields_.empty()) continue;
    if (std::all_of(fields_.begin(), fields_.end(), [](const std::string& f) {
          return f.find_first_not_of(" \t") == std::string::npos;
        }))
      continue;
    // Surplus cells are reported but the contact is still read from the columns the header names;
    // missing cells count as empty.
    if (fields_.size() > columnCount_) report_.add(recordLine_);
    bool clean = true;
    for (std::string& f : fields_) {
      std::string text;
      // asUtf8() stands first in the && so that the remaining fields are converted even after one
      // has failed.
      clean = asUtf8(f, text) && clean;
      f = std::move(text);
    }
    if (!clean) report_.add(recordLine_);

    contact = Contact{};
    contact.line = recordLine_;
    const auto value = [this](std::size_t i) -> const std::string& {
      static const std::string nothing;
      return i < fields_.size() ? fields_[i] : nothing;
    };
    std::map<int, Address> addresses;
    std::map<int, std::string> formattedAddresses;
    std::string birthParts[3];
    std::vector<std::pair<int, Phone>> phones;  // column order, then the number's place
    for (std::size_t i = 0; i < columnCount_; ++i) {
      const Column& column = columns_[i];
      const std::string& v = value(i);
      switch (column.role) {
        case formatted: contact.formattedName = v; break;
        case given: contact.givenName = v; break;
        case middle:
          if (!v.empty()) contact.givenName += (contact.givenName.empty() ? "" : " ") + v;
          break;
        case family: contact.familyName = v; break;
        case organization: if (contact.organization.empty()) contact.organization = v; break;
        case note: contact.note = v; break;
        case noteLine: contact.noteLine = v; break;
        case email: splitValues(v, contact.emails); break;
        case web: splitValues(v, contact.webs); break;
        case title: if (contact.title.empty()) contact.title = v; break;
        case birthday: if (contact.birthday.empty()) contact.birthday = isoBirthday(v); break;
        case uid: if (contact.uid.empty()) contact.uid = v; break;
        case prefix: if (contact.prefixes.empty()) contact.prefixes = v; break;
        case suffix: if (contact.suffixes.empty()) contact.suffixes = v; break;
        case nickname: if (contact.nickname.empty()) contact.nickname = v; break;
        case department: if (contact.department.empty()) contact.department = v; break;
        case country: if (!v.empty()) addresses[column.slot].country = v; break;
        // Set aside until the row is done, as the separate parts of the same address may come in
        // later columns.
        case formattedAddress: if (!v.empty()) formattedAddresses[column.slot] = v; break;
        case birthYear: birthParts[0] = v; break;
        case birthMonth: birthParts[1] = v; break;
        case birthDay: birthParts[2] = v; break;
        case other: {
          if (v.empty() || isFillerValue(column.name, v)) break;
          // A value whose label stands in a column of its own is kept under that label.
          std::string label = column.given;
          if (column.order == 1) {
            // Google marks some labels with a leading star: "* Spouse" becomes "Spouse". If
            // nothing remains, the column's own name serves as the label.
            std::string given = value(static_cast<std::size_t>(column.slot));
            while (!given.empty() && (given.front() == '*' || given.front() == ' ')) given.erase(0, 1);
            if (!given.empty()) label = given;
          }
          contact.others.emplace_back(label, v);
          break;
        }
        // Places 5 and 6 are phone1 and phone2 in the field order of ColumnMap.
        case exactPhone1: contact.exact[5] = v; break;
        case exactPhone2: contact.exact[6] = v; break;
        case street: {
          std::string& s = addresses[column.slot].street;
          // Several street columns of one slot are joined: "Main St 1" and "Flat 2" give "Main St
          // 1, Flat 2".
          if (!v.empty()) s += (s.empty() ? "" : ", ") + v;
          break;
        }
        case city: addresses[column.slot].city = v; break;
        case state: addresses[column.slot].state = v; break;
        case zip: addresses[column.slot].zip = v; break;
        case addressType:
          if (lowerAscii(v).find("home") != std::string::npos) addresses[column.slot].home = true;
          if (!v.empty()) addresses[column.slot].kind = csv::kindOfLabel(v);
          break;
        case phone: {
          PhoneRank rank = static_cast<PhoneRank>(column.order);
          std::string kind = column.kind;
          for (const auto& [slot, typeColumn] : phoneTypeColumns_)
            if (slot == column.slot && typeColumn != std::string::npos) {
              // The label in this row replaces the rank and kind taken from the header.
              rank = rankOfLabel(value(typeColumn));
              kind = csv::kindOfLabel(value(typeColumn));
            }
          // A cell "111 ::: 222" gives two phones with the same rank and kind.
          eachValue(v, [&](std::string_view one) {
            phones.emplace_back(static_cast<int>(i), Phone{std::string(one), rank, kind});
          });
          break;
        }
        default: break;
      }
    }
    // count() is asked first because [] would create an address the row does not have.
    for (const auto& [slot, unused] : addressTypeColumns_)
      if (addresses.count(slot) != 0) addresses[slot].home = true;
    // A kind read from a type column goes before the one its place word suggests.
    for (const auto& [slot, kind] : addressKinds_)
      if (addresses.count(slot) != 0 && addresses[slot].kind.empty()) addresses[slot].kind = kind;
    // Google's formatted address repeats its parts; it stands for them only where there are
    // none.
    for (auto& [slot, text] : formattedAddresses) {
      Address& a = addresses[slot];
      // A slot known only by its formatted text gets its entry from the [] above, with the whole
      // text as the street.
      if (a.street.empty() && a.city.empty() && a.state.empty() && a.zip.empty()) a.street = text;
    }
    // Separate birth columns count only when no full date was read and the month is filled; the
    // year may be empty.
    if (contact.birthday.empty() && !birthParts[1].empty())
      contact.birthday = isoBirthday(birthParts[0], birthParts[1], birthParts[2]);
    // The map yields addresses in slot order. Empty ones arise because the cases above create an
    // entry even for a blank cell, and are dropped here.
    for (auto& [slot, a] : addresses)
      if (!a.empty()) contact.addresses.push_back(std::move(a));
    for (auto& [column, p] : phones) contact.phones.push_back(std::move(p));
    // Runs last, so the user's mapping replaces an exact phone set from its own column. Empty
    // cells add no blank: "Ann", "", "Lee" give "Ann Lee". If all are empty, the field is set to
    // an empty text.
    for (std::size_t f = 0; f < exactFieldCount; ++f) {
      if (mapped_[f].empty()) continue;
      std::string joined;
      for (const std::size_t c : mapped_[f]) {
        const std::string& v = value(c);
        if (v.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += v;
      }
      contact.exact[f] = joined;
    }
    return true;
  }
  return false;
}

}  // namespace wren::contacts
