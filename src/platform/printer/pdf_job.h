// The PDF sheet: labels where the placement puts them, text on 80-column pages, each page
// finished as it fills, so a long run keeps nothing of the pages before.
#pragma once

#include <memory>
#include <string>

#include "platform/printer/label_placement.h"
#include "platform/printer/pdf_destination.h"
#include "platform/printer/print_job.h"
#include "platform/printer/text_pages.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace wren {

class PdfJob : public PrintJob {
 public:
  // `letterPaper` is the paper of the text pages. Without a placement the job takes no labels.
  PdfJob(PdfDestination destination, LabelPlacement labels, bool letterPaper);
  ~PdfJob() override;
  PdfJob(const PdfJob&) = delete;
  PdfJob& operator=(const PdfJob&) = delete;

  void label(const LabelLines& label) override;
  void text(const std::string& bytes) override;
  std::string close() override;
  bool printsAtClose() const override { return true; }

 private:
  void beginPage(double width, double height);
  void endPage();
  void drawTextPages();
  void check();

  PdfDestination destination_;
  LabelPlacement labels_;
  double paperWidth_;
  double paperHeight_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  FontShape font_{};
  // The sheet now being drawn on, -1 while none is begun; labels drawn in the job so far.
  int sheet_ = -1;
  int labelsDrawn_ = 0;
  bool pageOpen_ = false;
  TextPages textPages_;
  bool textSeen_ = false;
};

}  // namespace wren
