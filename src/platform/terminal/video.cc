#include "platform/terminal/video.h"

#include <algorithm>
#include <cstdlib>

namespace wren {

VideoMemory::VideoMemory() {
  for (Page& p : pages_) p.fill(Cell{' ', 7});
}

void VideoMemory::setPages(int drawing, int visible) {
  // Clamping here keeps both numbers valid for page(), which indexes without a check.
  drawingPage_ = std::clamp(drawing, 0, pageCount - 1);
  visiblePage_ = std::clamp(visible, 0, pageCount - 1);
}

void VideoMemory::setColour(int fg, int bg) { attribute_ = attributeOf(fg, bg); }

void VideoMemory::setCursorShape(int startLine, int stopLine) {
  cursor_.startLine = std::clamp(startLine, 0, 7);
  cursor_.stopLine = std::clamp(stopLine, 0, 7);
}

void VideoMemory::setTextView(int top, int bottom) {
  top = std::clamp(top, 1, screenRows);
  // The lower bound is the clamped top, so the view has at least one row: 20 and 10 give rows 20
  // to 20.
  bottom = std::clamp(bottom, top, screenRows);
  viewTop_ = top;
  viewBottom_ = bottom;
  locate(top, 1);
}

void VideoMemory::newLine() {
  wrapPending_ = false;
  cursor_.col = 1;
  // Only the view's bottom row scrolls. Below the view the cursor moves down as far as row 25 and
  // then stays there, leaving the text unscrolled.
  if (cursor_.row == viewBottom_) {
    scroll(drawingPage_, viewTop_, 1, viewBottom_, screenCols, 1, attribute_);
  } else if (cursor_.row < screenRows) {
    ++cursor_.row;
  }
}

void VideoMemory::settlePendingWrap() {
  if (wrapPending_) newLine();
}

void VideoMemory::putGlyph(std::uint8_t ch) {
  settlePendingWrap();
  at(drawingPage_, cursor_.row, cursor_.col) = Cell{ch, attribute_};
  if (cursor_.col == screenCols)
    wrapPending_ = true;
  else
    ++cursor_.col;
}

void VideoMemory::print(std::string_view bytes) {
  // Glyphs go in a row at a time: received text is mostly long runs of them.
  while (!bytes.empty()) {
    settlePendingWrap();
    // At least 1, since settling leaves the column within 1 to 80. Ten bytes at column 75 have
    // room for 6: these fill columns 75 to 80, the column is set back from 81 to 80 with the wrap
    // pending, and the other 4 start the next row.
    const std::size_t room = static_cast<std::size_t>(screenCols - cursor_.col + 1);
    const std::size_t take = std::min(room, bytes.size());
    Cell* cell = &at(drawingPage_, cursor_.row, cursor_.col);
    for (std::size_t i = 0; i < take; ++i)
      cell[i] = Cell{static_cast<std::uint8_t>(bytes[i]), attribute_};
    cursor_.col += static_cast<int>(take);
    if (cursor_.col > screenCols) {
      cursor_.col = screenCols;
      wrapPending_ = true;
    }
    bytes.remove_prefix(take);
  }
}

namespace {

// The bytes that printControl acts on rather than showing as glyphs.
constexpr bool isControl(std::uint8_t b) {
  return (b >= 7 && b <= 13) || (b >= 28 && b <= 31);
}

}  // namespace

void VideoMemory::printControl(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<std::uint8_t>(bytes[i]);
    if (!isControl(b)) {
      std::size_t end = i + 1;
      while (end < bytes.size() && !isControl(static_cast<std::uint8_t>(bytes[end]))) ++end;
      print(bytes.substr(i, end - i));
      // The loop's own increment then lands on the control byte that ended the run.
      i = end - 1;
      continue;
    }
    switch (b) {
      case 7:
        ++bells_;
        break;
      case 8:
        settlePendingWrap();
        if (cursor_.col > 1) {
          --cursor_.col;
          at(drawingPage_, cursor_.row, cursor_.col) = Cell{' ', attribute_};
        }
        break;
      case 9: {
        settlePendingWrap();
        // A tab writes blanks rather than skipping cells, at least one, up to column 9, 17 and so
        // on. From column 73 it fills through 80 and stops on the pending wrap; without that test
        // it would run on into the next row.
        do {
          putGlyph(' ');
        } while (!wrapPending_ && (cursor_.col - 1) % 8 != 0);
        break;
      }
      case 10:
      case 13:
        // Either byte ends the line by itself, so a CR LF pair moves down twice. A pending wrap is
        // absorbed, so a full row of 80 glyphs followed by CR leaves no empty row.
        newLine();
        break;
      case 11:
        locate(viewTop_, 1);
        break;
      case 12:
        clearScreen();
        break;
      case 28:
        if (wrapPending_ || cursor_.col == screenCols) {
          // On the view's bottom row the cursor stays put at the right edge: moving it never
          // scrolls.
          if (cursor_.row != viewBottom_) {
            wrapPending_ = false;
            cursor_.col = 1;
            cursor_.row = std::min(cursor_.row + 1, screenRows);
          }
        } else {
          ++cursor_.col;
        }
        break;
      case 29:
        if (wrapPending_) {
          wrapPending_ = false;
          --cursor_.col;
        } else if (cursor_.col > 1) {
          --cursor_.col;
        } else if (cursor_.row > viewTop_) {
          --cursor_.row;
          cursor_.col = screenCols;
        }
        break;
      case 30:
        wrapPending_ = false;
        if (cursor_.row > viewTop_) --cursor_.row;
        break;
      case 31:
        wrapPending_ = false;
        if (cursor_.row < viewBottom_) ++cursor_.row;
        break;
      default:
        putGlyph(b);
    }
  }
}

void VideoMemory::clearScreen() {
  // Rows outside the text view keep their contents.
  for (int r = viewTop_; r <= viewBottom_; ++r)
    for (int c = 1; c <= screenCols; ++c) at(drawingPage_, r, c) = Cell{' ', attribute_};
  locate(viewTop_, 1);
}

void VideoMemory::scroll(int pageNumber, int top, int left, int bottom, int right, int lines,
                         std::uint8_t attr) {
  top = std::clamp(top, 1, screenRows);
  bottom = std::clamp(bottom, 1, screenRows);
  left = std::clamp(left, 1, screenCols);
  right = std::clamp(right, 1, screenCols);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  int n = std::abs(lines) % 256;
  // With n equal to the height there is nothing left to copy, and the whole rectangle is blanked.
  if (lines == 0 || n >= height) n = height;
  const Cell blank{' ', attr};
  if (left == 1 && right == screenCols) {
    // Whole rows are contiguous: a received text scrolls a line at a time, and this is most
    // of what a busy line costs.
    Page& p = page(pageNumber);
    // For row 26 this is the page's end iterator, which the copies use as their limit when bottom
    // is 25.
    const auto row = [&](int r) { return p.begin() + (r - 1) * screenCols; };
    if (lines > 0) {
      std::copy(row(top + n), row(bottom + 1), row(top));
      std::fill(row(bottom + 1 - n), row(bottom + 1), blank);
    } else {
      // Moving down, the target overlaps the later source rows, so copying has to start from the
      // end.
      std::copy_backward(row(top), row(bottom + 1 - n), row(bottom + 1));
      std::fill(row(top), row(top + n), blank);
    }
    return;
  }
  // A window's stretch of each row is contiguous too; lists in windows scroll a line a key.
  const auto width = static_cast<std::size_t>(right - left + 1);
  const auto stretch = [&](int r) { return &at(pageNumber, r, left); };
  if (lines > 0) {
    // Going down the rows reads each source before it is overwritten; the other direction needs
    // the reverse order. With rows 5 to 9 and n = 2, rows 5 to 7 take 7 to 9, then 8 and 9 are
    // blanked.
    for (int r = top; r <= bottom; ++r) {
      if (r + n <= bottom)
        std::copy_n(stretch(r + n), width, stretch(r));
      else
        std::fill_n(stretch(r), width, blank);
    }
  } else {
    for (int r = bottom; r >= top; --r) {
      if (r - n >= top)
        std::copy_n(stretch(r - n), width, stretch(r));
      else
        std::fill_n(stretch(r), width, blank);
    }
  }
}

}  // namespace wren
