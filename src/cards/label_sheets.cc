#include "cards/label_sheets.h"

#include <cstdlib>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/printer/paper.h"

namespace wren {

namespace {

constexpr double inch = 72;
constexpr double mm = 72 / 25.4;

// Offsets and pitches as the makers publish them for their templates.
constexpr LabelSheet sheets[] = {
    // US Letter, 3 x 10 address labels of 2 5/8" x 1".
    {"5160", 8.5 * inch, 11 * inch, 3, 10, 0.1875 * inch, 0.5 * inch, 2.625 * inch, 1 * inch,
     2.75 * inch, 1 * inch},
    // A4, 3 x 7 address labels of 63.5 x 38.1 mm.
    {"L7160", 210 * mm, 297 * mm, 3, 7, 7.25 * mm, 15.15 * mm, 63.5 * mm, 38.1 * mm, 66.04 * mm,
     38.1 * mm},
    // Continuous stock, 3 1/2" x 1": one label a page, as the dot-matrix labels were.
    {"continuous", 3.5 * inch, 1 * inch, 1, 1, 0, 0, 3.5 * inch, 1 * inch, 3.5 * inch, 1 * inch},
};

// A setting's value as the message row can show it: printable bytes only, and short enough
// to leave the row its " - PRESS ANY KEY".
std::string shownSetting(std::string_view value) {
  std::string shown;
  for (char c : value.substr(0, 16))
    shown += static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127 ? c : '?';
  return shown;
}

}  // namespace

const LabelSheet* findLabelSheet(std::string_view name) {
  for (const LabelSheet& s : sheets)
    if (lowerAscii(std::string(name)) == lowerAscii(s.name)) return &s;
  return nullptr;
}

std::optional<LabelSetting> parseLabelSetting(std::string_view text, bool letterPaper) {
  if (text.empty()) return LabelSetting{findLabelSheet(letterPaper ? "5160" : "L7160"), 1};
  std::string_view name = text;
  int start = 1;
  if (std::size_t at = text.find('@'); at != std::string_view::npos) {
    name = text.substr(0, at);
    std::string_view number = text.substr(at + 1);
    if (number.empty() || number.size() > 4 ||
        number.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    start = std::atoi(std::string(number).c_str());
  }
  const LabelSheet* sheet = findLabelSheet(name);
  if (!sheet || start < 1 || start > sheet->labelsPerSheet()) return std::nullopt;
  return LabelSetting{sheet, start};
}

LabelSetting labelSettingOfTheEnvironment() {
  const char* sheet = std::getenv("WRENFOLD_LABELS");
  std::optional<LabelSetting> setting =
      parseLabelSetting(sheet ? sheet : "", localePaperIsLetter());
  if (!setting)
    throw PlatformError(err::deviceFault, std::string("printer: no label sheet \"") + sheet + "\"",
                        "BAD WRENFOLD_LABELS " + shownSetting(sheet));
  return *setting;
}

}  // namespace wren
