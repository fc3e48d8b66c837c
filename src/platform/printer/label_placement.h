// Where the lines of a PDF job's labels go: the job draws them, the card program decides
// where they stand (on which sheet, in which place of it, at what size).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/printer/print_job.h"

namespace wren {

// A monospaced font's proportions, per point of its size.
struct FontShape {
  double advance;  // the width of every character
  double ascent;
  double descent;
};

struct PlacedLine {
  std::string text;  // code page 437 bytes, trailing blanks (which print nothing) removed
  double x;
  double baseline;
  double size;  // points
};

// Lengths in points from the page's top left corner.
struct PlacedLabel {
  int page;  // 0 for the job's first sheet
  double x;
  double y;
  double width;
  double height;
  std::vector<PlacedLine> lines;
  // The size of the sheet the label is on.
  double pageWidth = 0;
  double pageHeight = 0;
};

// The n-th label of a job (0 for the first) in a font of the shape given. A label on a page
// number not seen before begins a new sheet.
using LabelPlacement =
    std::function<PlacedLabel(int n, const LabelLines& label, const FontShape& font)>;

// Answers the placement of a job as it begins, so a setting changed between jobs holds from
// the next one; a setting that cannot be read raises its error then, failing the job.
using LabelPlacementSource = std::function<LabelPlacement()>;

}  // namespace wren
