#include "cards/label_layout.h"
#include "cards/label_printer.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/printer/printer.h"

namespace wren {

PlacedLabel placeLabel(const LabelSetting& setting, int n, const LabelLines& label,
                       const FontShape& font) {
  const LabelSheet& sheet = *setting.sheet;
  const int slot = setting.start - 1 + n;
  const int onSheet = slot % sheet.labelsPerSheet();
  PlacedLabel placed{slot / sheet.labelsPerSheet(),
                     sheet.left + (onSheet % sheet.columns) * sheet.columnPitch,
                     sheet.top + (onSheet / sheet.columns) * sheet.rowPitch,
                     sheet.labelWidth,
                     sheet.labelHeight,
                     {},
                     sheet.pageWidth,
                     sheet.pageHeight};
  if (label.lines.empty()) return placed;

  const double roomX = sheet.labelWidth - 2 * labelPaddingX;
  const double roomY = sheet.labelHeight - 2 * labelPaddingY;
  const double lineHeight = font.ascent + font.descent;
  const auto count = static_cast<double>(label.lines.size());
  const double size = std::min(labelFontSize, roomY / (count * lineHeight));
  const double pitch = size * lineHeight;
  // The block of lines stands in the middle of the label's height, as label programs put it.
  double top = placed.y + (sheet.labelHeight - count * pitch) / 2;
  for (const std::string& line : label.lines) {
    std::string text = trimRight(line);
    double lineSize = size;
    if (!text.empty())
      lineSize = std::min(size, roomX / (static_cast<double>(text.size()) * font.advance));
    // A shrunk line keeps its place in the block, on the same baseline as at full size.
    placed.lines.push_back({std::move(text), placed.x + labelPaddingX, top + size * font.ascent,
                            lineSize});
    top += pitch;
  }
  return placed;
}

void useLabelSheets(Printer& printer) {
  // Read as each job begins, so a setting changed between jobs holds from the next one.
  printer.setLabelPlacement([] {
    const LabelSetting setting = labelSettingOfTheEnvironment();
    return [setting](int n, const LabelLines& label, const FontShape& font) {
      return placeLabel(setting, n, label, font);
    };
  });
}

}  // namespace wren
