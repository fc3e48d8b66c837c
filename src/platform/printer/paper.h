// The paper of the place: US Letter or A4, as the user's locale says.
#pragma once

#include <string_view>

namespace wren {

// Whether a locale's name (ll_TT.charset@modifier) is of a country whose paper is US Letter.
bool localeNameUsesLetter(std::string_view localeName);
// Whether the paper of the user's locale (LC_ALL, LC_PAPER, LANG) is US Letter: the locale's
// own paper size where it is installed, else the country in its name.
bool localePaperIsLetter();

}  // namespace wren
