// Finding a run of bytes inside a larger one, for searches over whole tables of card fields.
#pragma once

#include <string_view>

namespace wren {

// The first place from begin up to end where key starts and lies wholly before end, or
// nullptr where there is none; an empty key is found at begin.
const char* findText(const char* begin, const char* end, std::string_view key);

// The same with the text read in upper case (ASCII letters only, as upperAsciiByte reads
// them), for a key already in upper case: the text itself is not copied.
const char* findTextInUpperCase(const char* begin, const char* end, std::string_view upper);

// Whether `upper` stands at `place` read in upper case; the bytes must be there.
bool agreesInUpperCaseAt(const char* place, std::string_view upper);

}  // namespace wren
