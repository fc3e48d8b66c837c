// Values as the sources write them, made into the one form the card file keeps: the kind of a
// number or an address (the vCard TYPE words it means, or the source's own label), and a
// birthday (ISO 8601).
#pragma once

#include <string>
#include <string_view>

namespace wren::contacts {

// The kind a label or a list of type words gives ("Work Fax", "work,fax", "Mobile",
// "_$!<HomeFAX>!$_"): the vCard TYPE words it means in small letters, joined by commas, voice
// and pref left out ("work,fax", "cell"); or, when a word of it means no TYPE, the label as
// given ("Grandma's phone"). Empty for a plain voice line.
std::string kindOfLabel(std::string_view label);

// Whether a kind is TYPE words (kindOfLabel's first form) rather than a label of its own.
bool isTypeList(std::string_view kind);

// A birthday as the exports write it ("1815-12-10", "18151210", "--12-10", "--1210",
// "12/10/1815", "1815-12-10T00:00:00Z") in ISO 8601: "1815-12-10", or "--1210" without a year.
// Empty for none ("0/0/00", blank); a text of no known form is kept as it stands.
std::string isoBirthday(std::string_view text);
// The same from a year, month and day given apart (any may be empty or 0: no year gives
// "--MMDD", no month or day no birthday).
std::string isoBirthday(std::string_view year, std::string_view month, std::string_view day);

}  // namespace wren::contacts
