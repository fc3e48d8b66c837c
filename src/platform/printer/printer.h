// The printer: print jobs to where the printer setting points.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/printer/label_placement.h"
#include "platform/printer/print_job.h"

namespace wren {

// A job begins with the first label or text after a flush() and ends with the next flush().
// Its target is fixed when it begins: the one set with setTarget(), else WRENFOLD_PRINTER,
// else "lp:" where `lp` has a default queue, else "pdf:PRINTS" (beside the card file, which
// is the current directory): with nothing set up a print is a PDF, never printer codes sent
// to whatever takes them.
//
// - "pdf:DIR": the job is a PDF file in the directory (made when missing), named after the
//   time the job began (see PdfDestination); flush() answers its path.
// - "lp:QUEUE", or "lp:" for the default queue: the same PDF, handed to the system's `lp`,
//   run without a shell. A missing `lp` or a job it refuses is error 25.
// - Anything else is the byte stream of a StreamJob.
//
// The PDF's labels go where the placement of setLabelPlacement() puts them, asked for as the
// job begins (so a setting it cannot read fails the job then, text or labels); without one,
// a PDF job prints text only, and a label is error 25.
//
// A failed job is over: the next label or text begins a new one.
class Printer {
 public:
  // The targets when none is named.
  static constexpr const char* queueTarget = "lp:";
  static constexpr const char* directoryTarget = "pdf:PRINTS";
  static constexpr int defaultTimeLimitMs = 30000;

  Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  // A job not flushed is dropped: nothing of it is printed or left behind.
  ~Printer();

  // The target of the jobs from the next one on; an empty text goes back to the environment.
  void setTarget(std::string target) { target_ = std::move(target); }
  // The target the next job would go to.
  std::string target() const;
  // The target named by setTarget() or WRENFOLD_PRINTER; empty when there is none.
  std::string namedTarget() const;
  // How long a device or command may take no bytes, or a command may take to finish.
  void setTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }
  // The clock a PDF file is named after; the host's real time when none is given.
  void setClock(const Clock* clock) { clock_ = clock; }
  // Where the labels of each PDF job from the next one on go.
  void setLabelPlacement(LabelPlacementSource placement) { placement_ = std::move(placement); }

  void label(const LabelLines& label);
  // Text, or control codes of the printer where it takes them.
  void write(const std::string& bytes);
  // Whether the job in progress (or the next one) prints only when it ends.
  bool printsAtClose();
  // Ends the job; answers the file it left for the user, empty for none.
  std::string flush();

 private:
  PrintJob& job();
  std::unique_ptr<PrintJob> open();

  std::string target_;
  int timeLimitMs_ = defaultTimeLimitMs;
  const Clock* clock_ = nullptr;
  LabelPlacementSource placement_;
  std::unique_ptr<PrintJob> job_;
};

}  // namespace wren
