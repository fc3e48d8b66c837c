// The byte stream: a printer that takes control codes, a file, or a command that takes the
// bytes.
#pragma once

#include <string>

#include "platform/printer/print_job.h"

namespace wren {

// The error a printer status byte (LPGETSTATUS) stands for, 0 when the printer is ready: paper
// out 27, not selected 24, a fault 25, in that order of precedence.
int errorFromPrinterStatus(int status);

// The target is one of:
// - "|command": the job's bytes are collected and handed to /bin/sh -c command on close(), so
//   a print spooler sees one job and its answer can be reported (see runPrintCommand).
// - A character device or FIFO, or a name under /dev/ (a printer that is not plugged in):
//   opened with the job, written at once. Where the device reports printer status
//   (LPGETSTATUS of the parallel and USB printer drivers) it is looked at before each write:
//   paper out is error 27, not selected (off line) error 24, a fault error 25. The drivers
//   answer a write the same way: "no space" is their paper out (27), an input/output error is
//   told apart by the status (24 or 25, 25 without status), and a device that stays busy past
//   the time limit is error 24. A missing or absent device is error 68.
// - Anything else is a file, created when missing, that each write appends to at once; its
//   failures are those of files (a full disk is error 61).
//
// A label is six lines for one-inch stock at six lines an inch, printed emphasized and
// double-struck, in the dot-matrix printers' control codes.
class StreamJob : public PrintJob {
 public:
  StreamJob(const std::string& target, int timeLimitMs);
  ~StreamJob() override;
  StreamJob(const StreamJob&) = delete;
  StreamJob& operator=(const StreamJob&) = delete;

  void label(const LabelLines& label) override;
  void text(const std::string& bytes) override;
  std::string close() override;
  bool printsAtClose() const override { return false; }

 private:
  enum class Kind { file, device, command };

  void writeFile(const std::string& bytes);
  void writeDevice(const std::string& bytes);
  void checkDeviceStatus();
  [[noreturn]] void failDevice(int errnoValue, const char* operation);
  void closeFd();

  std::string target_;
  int timeLimitMs_;
  Kind kind_ = Kind::file;
  int fd_ = -1;
  // The command's bytes of the job.
  std::string collected_;
};

}  // namespace wren
