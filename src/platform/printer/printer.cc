#include "platform/printer/printer.h"

#include <cstdlib>

#include "platform/printer/default_queue.h"
#include "platform/printer/paper.h"
#include "platform/printer/pdf_job.h"
#include "platform/printer/stream_job.h"

namespace wren {

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

Printer::~Printer() = default;

std::string Printer::namedTarget() const {
  if (!target_.empty()) return target_;
  const char* named = std::getenv("WRENFOLD_PRINTER");
  return named && *named ? named : "";
}

std::string Printer::target() const {
  std::string named = namedTarget();
  if (!named.empty()) return named;
  // The print server answers quickly or not at all; a wait for it is no wait for the job.
  return defaultPrintQueueExists(5000) ? queueTarget : directoryTarget;
}

std::unique_ptr<PrintJob> Printer::open() {
  const std::string target = this->target();
  const bool toDirectory = startsWith(target, "pdf:");
  if (!toDirectory && !startsWith(target, "lp:"))
    return std::make_unique<StreamJob>(target, timeLimitMs_);

  const bool letter = localePaperIsLetter();
  LabelPlacement labels = placement_ ? placement_() : LabelPlacement();
  const Clock real = Clock::real();
  PdfDestination destination =
      toDirectory ? PdfDestination::directory(target.substr(4), clock_ ? *clock_ : real)
                  : PdfDestination::queue(target.substr(3), timeLimitMs_);
  return std::make_unique<PdfJob>(std::move(destination), std::move(labels), letter);
}

PrintJob& Printer::job() {
  if (!job_) job_ = open();
  return *job_;
}

void Printer::label(const LabelLines& label) {
  try {
    job().label(label);
  } catch (...) {
    job_.reset();
    throw;
  }
}

void Printer::write(const std::string& bytes) {
  try {
    job().text(bytes);
  } catch (...) {
    job_.reset();
    throw;
  }
}

bool Printer::printsAtClose() {
  if (job_) return job_->printsAtClose();
  // Either target of an unnamed printer is a PDF.
  const std::string target = namedTarget();
  if (target.empty()) return true;
  return startsWith(target, "pdf:") || startsWith(target, "lp:");
}

std::string Printer::flush() {
  if (!job_) return {};
  // Moved out first, so job_ is already empty if close() throws and the next label begins a new
  // job.
  std::unique_ptr<PrintJob> job = std::move(job_);
  return job->close();
}

}  // namespace wren
