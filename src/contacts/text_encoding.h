// Turning the bytes of a source into UTF-8: checking it, decoding the quoted-printable of old
// vCards, and converting from the character set a property names.
#pragma once

#include <string>
#include <string_view>

namespace wren::contacts {

bool isValidUtf8(std::string_view text);

// Windows-1252, the usual set of exports that are not UTF-8; every byte has a meaning (the
// five it leaves unassigned are taken as the Latin-1 control codes).
std::string cp1252ToUtf8(std::string_view text);

// The text as UTF-8: valid UTF-8 as it stands, anything else read as Windows-1252. Returns
// whether the text was valid UTF-8.
bool asUtf8(std::string_view text, std::string& out);

// Converts from a named character set ("ISO-8859-1", "windows-1251", "UTF-8", ...). Returns
// false, with out read as by asUtf8, when the set is unknown or the text is not valid in it.
bool charsetToUtf8(std::string_view text, std::string_view charset, std::string& out);

// Quoted-printable: "=XX" is a byte in hex; a "=" that is not followed by two hex digits is
// kept as it stands.
std::string decodeQuotedPrintable(std::string_view text);

}  // namespace wren::contacts
