// The printer: a host printer device, a file to append to, or a command that takes the bytes.
#pragma once

#include <string>

namespace wren {

// The error a printer status byte (LPGETSTATUS) stands for, 0 when the printer is ready: paper
// out 27, not selected 24, a fault 25, in that order of precedence.
int errorFromPrinterStatus(int status);

// Bytes go to the printer in jobs: a job begins with the first write() after a flush() and ends
// with the next flush(). The target of a job is fixed when it begins: the one set with
// setTarget(), else WRENFOLD_PRINTER, else "|lp -o raw".
//
// - "|command": the job's bytes are collected and handed to /bin/sh -c command on flush(), so
//   a print spooler sees one job and its answer can be reported. The command's output is
//   discarded (it would land on the program's screen). A command that cannot start, exits
//   other than with status 0, or stops reading before it has every byte is error 25; one that
//   takes no bytes or does not finish within the time limit is killed, error 24.
// - A character device or FIFO, or a name under /dev/ (a printer that is not plugged in):
//   opened when the job begins, written at once. Where the device reports printer status
//   (LPGETSTATUS of the parallel and USB printer drivers) it is looked at before each write:
//   paper out is error 27, not selected (off line) error 24, a fault error 25. The drivers
//   answer a write the same way: "no space" is their paper out (27), an input/output error is
//   told apart by the status (24 or 25, 25 without status), and a device that stays busy past
//   the time limit is error 24. A missing or absent device is error 68.
// - Anything else is a file, created when missing, that each write() appends to at once;
//   its failures are those of files (a full disk is error 61).
//
// A failed job is over: the next write() begins a new one.
class Printer {
 public:
  static constexpr const char* defaultTarget = "|lp -o raw";
  static constexpr int defaultTimeLimitMs = 30000;

  Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  // A job not flushed is dropped: its collected bytes are not sent.
  ~Printer();

  // The target of the jobs from the next one on; an empty text goes back to the environment.
  void setTarget(std::string target) { target_ = std::move(target); }
  // The target the next job would go to.
  std::string target() const;
  // How long a device or command may take no bytes, or a command may take to finish.
  void setTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }

  void write(const std::string& bytes);
  // Ends the job: runs the command with the collected bytes, or closes the device or file.
  void flush();

 private:
  enum class Kind { idle, file, device, command };

  void begin();
  void reset();
  void writeFile(const std::string& bytes);
  void writeDevice(const std::string& bytes);
  void checkDeviceStatus();
  [[noreturn]] void failDevice(int errnoValue, const char* operation);

  std::string target_;
  int timeLimitMs_ = defaultTimeLimitMs;

  Kind kind_ = Kind::idle;
  std::string jobTarget_;
  int fd_ = -1;
  // The command's bytes of the job in progress.
  std::string collected_;
};

}  // namespace wren
