#include "platform/printer/paper.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>

namespace wren {

namespace {

// The countries whose paper is US Letter, as the C library's locales have it.
constexpr std::string_view letterCountries[] = {"US", "CA", "MX", "PH", "CL", "CO", "CR",
                                                "GT", "NI", "PA", "PR", "SV", "VE", "DO"};

}  // namespace

bool localeNameUsesLetter(std::string_view localeName) {
  std::size_t underscore = localeName.find('_');
  if (underscore == std::string_view::npos) return false;
  std::string_view country = localeName.substr(underscore + 1, 2);
  for (std::string_view c : letterCountries)
    if (country == c) return true;
  return false;
}

bool localePaperIsLetter() {
  // A locale of its own, so the program's locale stays as it was.
  if (locale_t paper = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr))) {
    // The C library hands the width in millimetres as the pointer's value.
    auto width = reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_WIDTH, paper));
    ::freelocale(paper);
    // The C locale's A4 stands for no choice made: the name may still say where we are.
    if (width == 216) return true;
  }
  for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return localeNameUsesLetter(value);
  }
  return false;
}

}  // namespace wren
