#include "platform/printer/pdf_job.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/cp437.h"
#include "platform/error.h"

namespace wren {

namespace {

constexpr double inch = 72;
constexpr double textMargin = 0.5 * inch;
constexpr double textFontSize = 10;
constexpr double textLineHeight = 12;

// The font is asked of fontconfig by family; where the family is missing it answers with
// another, which must still be monospaced for the layout's measure to hold.
constexpr const char* fontFamilies[] = {"DejaVu Sans Mono", "monospace"};

// Cairo only learns that the write failed; the errno stays in the destination, which is why
// check() asks there first.
cairo_status_t writeToDestination(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<PdfDestination*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                     : CAIRO_STATUS_WRITE_ERROR;
}

// Letter gives (792 - 72) / 12 = 60 lines; A4 gives 64.16, cut to 64.
int linesPerTextPage(double paperHeight) {
  return static_cast<int>((paperHeight - 2 * textMargin) / textLineHeight);
}

// Equal advances for "i" and "W" show a monospaced face. If no family passes, the last one tried
// stays selected. The font size is left at 100, so callers set their own afterwards.
void selectFont(cairo_t* cr, cairo_font_weight_t weight) {
  for (const char* family : fontFamilies) {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, weight);
    cairo_text_extents_t narrow, wide;
    cairo_set_font_size(cr, 100);
    cairo_text_extents(cr, "i", &narrow);
    cairo_text_extents(cr, "W", &wide);
    if (narrow.x_advance == wide.x_advance) return;
  }
}

}  // namespace

PdfJob::PdfJob(PdfDestination destination, LabelPlacement labels, bool letterPaper)
    : destination_(std::move(destination)),
      labels_(std::move(labels)),
      paperWidth_(letterPaper ? 8.5 * inch : 595.28),
      paperHeight_(letterPaper ? 11 * inch : 841.89),
      textPages_(linesPerTextPage(paperHeight_)) {
  // Every page is given its own size as it begins: a sheet's, or the paper's for text.
  surface_ = cairo_pdf_surface_create_for_stream(writeToDestination, &destination_, paperWidth_,
                                                 paperHeight_);
  cr_ = cairo_create(surface_);
  check();
  selectFont(cr_, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr_, 100);
  cairo_font_extents_t extents;
  cairo_font_extents(cr_, &extents);
  cairo_text_extents_t m;
  cairo_text_extents(cr_, "M", &m);
  font_ = {m.x_advance / 100, extents.ascent / 100, extents.descent / 100};
  cairo_set_source_rgb(cr_, 0, 0, 0);
  check();
}

PdfJob::~PdfJob() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) {
    // What is dropped goes nowhere: the destination discards what it was given.
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
  }
}

// A failure to write is the destination's (a full disk); anything else of cairo's is the
// printer's.
void PdfJob::check() {
  destination_.raiseWriteFailure();
  // close() destroys the context before its last check, so the surface's status has to serve alone
  // then.
  cairo_status_t status = cr_ ? cairo_status(cr_) : cairo_surface_status(surface_);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
  if (status == CAIRO_STATUS_NO_MEMORY) throw PlatformError(err::outOfMemory, "printer: cairo");
  if (status != CAIRO_STATUS_SUCCESS)
    throw PlatformError(err::deviceFault, "printer " + destination_.shown() + ": " +
                                              cairo_status_to_string(status));
}

void PdfJob::beginPage(double width, double height) {
  cairo_pdf_surface_set_size(surface_, width, height);
  pageOpen_ = true;
}

void PdfJob::endPage() {
  // Without an open page there is nothing to emit, so repeated calls add no blank pages.
  if (!pageOpen_) return;
  cairo_show_page(cr_);
  pageOpen_ = false;
  check();
}

void PdfJob::label(const LabelLines& label) {
  if (!labels_)
    throw PlatformError(err::deviceFault,
                        "printer " + destination_.shown() + ": no placement for labels");
  if (textSeen_) {
    textPages_.finish();
    drawTextPages();
    textSeen_ = false;
  }
  const PlacedLabel placed = labels_(labelsDrawn_, label, font_);
  if (placed.page != sheet_) {
    endPage();
    beginPage(placed.pageWidth, placed.pageHeight);
    selectFont(cr_, CAIRO_FONT_WEIGHT_BOLD);
    sheet_ = placed.page;
  }
  for (const PlacedLine& line : placed.lines) {
    if (line.text.empty()) continue;
    cairo_set_font_size(cr_, line.size);
    cairo_move_to(cr_, line.x, line.baseline);
    cairo_show_text(cr_, cp437ToUtf8(line.text).c_str());
  }
  ++labelsDrawn_;
  check();
}

void PdfJob::text(const std::string& bytes) {
  if (sheet_ >= 0) {
    // Text after labels begins on a page of its own; labels after it on a new sheet.
    endPage();
    sheet_ = -1;
    // Counting restarts, so the next label stands at the setting's start position again.
    labelsDrawn_ = 0;
  }
  textSeen_ = true;
  textPages_.feed(bytes);
  drawTextPages();
}

void PdfJob::drawTextPages() {
  for (const std::vector<std::string>& page : textPages_.takePages()) {
    beginPage(paperWidth_, paperHeight_);
    selectFont(cr_, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, textFontSize);
    double baseline = textMargin + textFontSize * font_.ascent;
    for (const std::string& line : page) {
      if (line.find_first_not_of(' ') != std::string::npos) {
        cairo_move_to(cr_, textMargin, baseline);
        cairo_show_text(cr_, cp437ToUtf8(line).c_str());
      }
      // Blank lines draw nothing but still take their height.
      baseline += textLineHeight;
    }
    endPage();
  }
}

std::string PdfJob::close() {
  if (textSeen_) {
    textPages_.finish();
    drawTextPages();
  }
  endPage();
  cairo_destroy(cr_);
  cr_ = nullptr;
  // Finishing makes cairo write the rest of the PDF through the stream, so it has to precede both
  // the check and deliver(). The pointers are nulled as they are released, so the destructor frees
  // only what an exception left behind.
  cairo_surface_finish(surface_);
  check();
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  return destination_.deliver();
}

}  // namespace wren
