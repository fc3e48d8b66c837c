// The label sheets labels are printed on, in one table: the makers' published layouts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wren {

// Lengths in points (1/72 inch), measured from the page's top left corner.
struct LabelSheet {
  const char* name;  // as WRENFOLD_LABELS names it
  double pageWidth;
  double pageHeight;
  int columns;
  int rows;
  double left;  // the first label's corner
  double top;
  double labelWidth;
  double labelHeight;
  double columnPitch;  // from one label's corner to the next one's
  double rowPitch;

  int labelsPerSheet() const { return columns * rows; }
};

// The sheet and the label on its first page to begin with (1 = top left), which skips the
// labels already used on a part-used sheet.
struct LabelSetting {
  const LabelSheet* sheet;
  int start = 1;
};

// The sheet called by the name (letter case aside), or none.
const LabelSheet* findLabelSheet(std::string_view name);

// WRENFOLD_LABELS: a sheet's name with an optional "@N" start position; an empty text takes
// the sheet for the paper of the place (US Letter or A4). None for a name not in the table or
// a start position not on the sheet.
std::optional<LabelSetting> parseLabelSetting(std::string_view text, bool letterPaper);

// The setting of WRENFOLD_LABELS as it stands, for the paper of the user's locale; error 25
// naming the setting when it cannot be read.
LabelSetting labelSettingOfTheEnvironment();

}  // namespace wren
