// Where a label's lines stand on a sheet: a pure function of the sheet, the label's place in
// the job and the font's proportions, so it is tested without drawing anything.
#pragma once

#include "cards/label_sheets.h"
#include "platform/printer/label_placement.h"
#include "platform/printer/print_job.h"

namespace wren {

// The font size a label's lines have unless one is too long for the label.
inline constexpr double labelFontSize = 11;
// Room kept between the text and the label's edges.
inline constexpr double labelPaddingX = 6;
inline constexpr double labelPaddingY = 4;

// The n-th label of a job (0 for the first), the first one at the setting's start position.
// Labels fill each row left to right, then the next row down. Each line shrinks to the
// label's width when it is too long, and the lines together to its height, so none is cut
// and none runs into the next label.
PlacedLabel placeLabel(const LabelSetting& setting, int n, const LabelLines& label,
                       const FontShape& font);

}  // namespace wren
