// Where a PDF job's file goes: into a directory under a name of its own, or to the system's
// print queue.
#pragma once

#include <string>

#include "platform/clock.h"

namespace wren {

// The file is written where nobody takes it for done: beside its final name in the
// directory, or unnamed for the queue. A destination dropped before deliver() leaves nothing.
class PdfDestination {
 public:
  // "pdf:DIR": the directory, made when missing; the file is named LABELS-yyyymmdd-hhmmss.pdf
  // after the clock, with -2, -3, ... before ".pdf" when that name is taken.
  static PdfDestination directory(const std::string& dir, const Clock& clock);
  // "lp:QUEUE": handed to `lp -d QUEUE`, or `lp` for the default queue when the name is empty.
  static PdfDestination queue(const std::string& name, int timeLimitMs);

  PdfDestination(PdfDestination&& other) noexcept;
  PdfDestination& operator=(PdfDestination&&) = delete;
  PdfDestination(const PdfDestination&) = delete;
  ~PdfDestination();

  // Appends bytes of the file; false (with the reason kept for deliver()) when it fails.
  bool write(const unsigned char* data, unsigned int length);
  // Raises the first failure of writing, if there was one.
  void raiseWriteFailure() const;
  // Makes the file whole and hands it on: answers the path it has in the directory, or empty
  // when it went to the queue. Failures raise their error, the file dropped.
  std::string deliver();
  // The name in the printer's setting, for the errors' text.
  const std::string& shown() const { return shown_; }

 private:
  PdfDestination() = default;
  void discard();

  std::string shown_;
  std::string dir_;
  std::string queue_;
  bool toQueue_ = false;
  int timeLimitMs_ = 0;
  Date date_;
  int secondsOfDay_ = 0;
  std::string tempPath_;
  int fd_ = -1;
  int writeErrno_ = 0;
};

}  // namespace wren
