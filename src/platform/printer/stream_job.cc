#include "platform/printer/stream_job.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error.h"
#include "platform/printer/print_command.h"
#include "platform/printer/sigpipe_block.h"
#include "platform/write_all.h"

namespace wren {

namespace {

// How long a busy device is left alone between looks.
constexpr int retryPauseMs = 10;

constexpr char lineEnd[] = "\r\n";
// Every label takes this many lines, so continuous stock stays aligned.
constexpr std::size_t linesPerLabel = 6;

// Unidirectional, emphasized and double-strike printing, and the printable characters 128 to
// 159, so the labels come out bold and the code page's letters print.
const std::string& startCodes() {
  static const std::string codes = {27, 'U', 1, 27, 'E', 27, 'G', 27, '6'};
  return codes;
}

// Unidirectional, emphasized and double-strike printing off again.
const std::string& resetCodes() {
  static const std::string codes = {27, 'U', 0, 27, 'F', 27, 'H'};
  return codes;
}

[[noreturn]] void fail(int number, const std::string& target, const std::string& why) {
  throw PlatformError(number, "printer " + target + ": " + why);
}

// The printer status of a device, or -1 when it reports none (it is no printer port).
int readStatus(int fd) {
  int status = 0;
  return ::ioctl(fd, LPGETSTATUS, &status) == 0 ? status : -1;
}

bool isDevicePath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode);
  // A printer that is not plugged in has no device node yet; that is no file to create.
  return path.rfind("/dev/", 0) == 0;
}

}  // namespace

// The bits are those of the parallel port's status register, which the USB printer class
// reports the same way.
int errorFromPrinterStatus(int status) {
  if (status & LP_POUTPA) return err::outOfPaper;
  if (!(status & LP_PSELECD)) return err::deviceTimeout;  // off line: it would never answer
  if (!(status & LP_PERRORP)) return err::deviceFault;
  return 0;
}

StreamJob::StreamJob(const std::string& target, int timeLimitMs)
    : target_(target), timeLimitMs_(timeLimitMs) {
  if (target_[0] == '|') {
    if (target_.find_first_not_of(' ', 1) == std::string::npos)
      fail(err::deviceFault, target_, "no command");
    kind_ = Kind::command;
    return;
  }
  if (isDevicePath(target_)) {
    // Not blocking: a printer that is busy or off line must not hang the program.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) failDevice(errno, "open");
    kind_ = Kind::device;
    return;
  }
  fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    int saved = errno;
    // Creating a file only fails with "no such file" when its directory is missing.
    fail(saved == ENOENT ? err::pathNotFound : errorNumberFromErrno(saved), target_,
         std::string("open: ") + std::strerror(saved));
  }
  kind_ = Kind::file;
}

StreamJob::~StreamJob() { closeFd(); }

void StreamJob::closeFd() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Line by line, so a printer that fails part-way gets no more of the label.
void StreamJob::label(const LabelLines& label) {
  text(startCodes());
  for (const std::string& line : label.lines) text(line + lineEnd);
  text(lineEnd);
  // The reset codes ride on an empty line of their own.
  text(resetCodes() + lineEnd);
  for (std::size_t n = label.lines.size() + 2; n < linesPerLabel; ++n) text(lineEnd);
}

void StreamJob::text(const std::string& bytes) {
  switch (kind_) {
    case Kind::command:
      collected_ += bytes;
      break;
    case Kind::device:
      writeDevice(bytes);
      break;
    case Kind::file:
      writeFile(bytes);
      break;
  }
}

std::string StreamJob::close() {
  if (kind_ == Kind::command) {
    std::string bytes = std::move(collected_);
    runPrintCommand({"/bin/sh", "-c", target_.substr(1)}, target_, bytes, timeLimitMs_);
    return {};
  }
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR && kind_ == Kind::file) {
    int saved = errno;
    fail(errorNumberFromErrno(saved), target_, std::string("close: ") + std::strerror(saved));
  }
  return {};
}

void StreamJob::writeFile(const std::string& bytes) {
  const WriteResult wrote = writeAll(fd_, bytes);
  if (wrote.complete()) return;
  closeFd();
  fail(errorNumberFromErrno(wrote.error), target_,
       std::string("write: ") + std::strerror(wrote.error));
}

void StreamJob::checkDeviceStatus() {
  int status = readStatus(fd_);
  if (status < 0) return;
  if (int number = errorFromPrinterStatus(status)) {
    closeFd();
    fail(number, target_, "status " + std::to_string(status));
  }
}

void StreamJob::writeDevice(const std::string& bytes) {
  SigpipeBlock sigpipe;
  // The printer drivers do not all wake a poller when they can take more: look again soon.
  const WriteResult wrote = writeAll(fd_, bytes, {.stallMs = timeLimitMs_,
                                                  .retryPauseMs = retryPauseMs,
                                                  .beforeEach = [this] { checkDeviceStatus(); }});
  if (!wrote.complete()) failDevice(wrote.wroteNothing ? EIO : wrote.error, "write");
}

void StreamJob::failDevice(int errnoValue, const char* operation) {
  int number = 0;
  switch (errnoValue) {
    case ENOSPC:  // the printer drivers' paper out
      number = err::outOfPaper;
      break;
    case EIO: {  // off line or a fault: the status tells which
      int status = fd_ >= 0 ? readStatus(fd_) : -1;
      number = status >= 0 ? errorFromPrinterStatus(status) : 0;
      if (number == 0) number = err::deviceFault;
      break;
    }
    case ETIMEDOUT:
    case EAGAIN:
      number = err::deviceTimeout;
      break;
    case EPIPE:  // the reader of a FIFO went away
      number = err::deviceFault;
      break;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EBUSY:
      number = err::deviceUnavailable;
      break;
    default:
      number = errorNumberFromErrno(errnoValue);
  }
  closeFd();
  fail(number, target_, std::string(operation) + ": " + std::strerror(errnoValue));
}

}  // namespace wren
