#include "platform/printer/pdf_destination.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/printer/print_command.h"
#include "platform/write_all.h"

namespace wren {

namespace {

[[noreturn]] void fail(int number, const std::string& shown, const std::string& why) {
  throw PlatformError(number, "printer " + shown + ": " + why);
}

[[noreturn]] void failErrno(int saved, const std::string& shown, const std::string& what) {
  fail(errorNumberFromErrno(saved), shown, what + ": " + std::strerror(saved));
}

// A queue's name goes to lp as one argument; CUPS names never hold blanks, slashes, "#" or
// control codes, so such a name is a mistyped setting rather than a queue.
bool plausibleQueueName(const std::string& name) {
  // The unsigned byte matters: with a signed char, values from 128 up would be negative and fail
  // the test against blank. The check after the loop refuses a leading '-', which lp could read as
  // an option, and lets the empty name through for the default queue.
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 127 || c == '/' || c == '#' || c == '\\') return false;
  }
  return name.empty() || name[0] != '-';
}

std::string twoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

PdfDestination PdfDestination::directory(const std::string& dir, const Clock& clock) {
  PdfDestination d;
  d.shown_ = "pdf:" + dir;
  d.dir_ = dir.empty() ? "." : dir;
  // Date and time are taken here, so the final name tells when the job was opened, not when it was
  // delivered.
  d.date_ = clock.today();
  d.secondsOfDay_ = static_cast<int>(clock.timeOfDay());
  std::error_code error;
  std::filesystem::create_directories(d.dir_, error);
  if (error) failErrno(error.value(), d.shown_, "making the directory");
  std::string pattern = d.dir_ + "/.LABELS-XXXXXX";
  // mkostemp writes the name it chose into pattern, so tempPath_ is set from it only after
  // success; a failed call leaves nothing to unlink.
  d.fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (d.fd_ < 0) failErrno(errno, d.shown_, "creating the file");
  d.tempPath_ = pattern;
  // What the user's umask allows, as for any file the program makes; mkstemp's is private.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(d.fd_, 0666 & ~mask);
  return d;
}

PdfDestination PdfDestination::queue(const std::string& name, int timeLimitMs) {
  PdfDestination d;
  d.shown_ = "lp:" + name;
  d.queue_ = name;
  d.toQueue_ = true;
  d.timeLimitMs_ = timeLimitMs;
  if (!plausibleQueueName(name)) fail(err::deviceFault, d.shown_, "no such queue name");
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  d.fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (d.fd_ < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string pattern = dir + "/wrenfold-XXXXXX";
    d.fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (d.fd_ < 0) failErrno(errno, d.shown_, "creating the file");
    ::unlink(pattern.c_str());
  }
  return d;
}

PdfDestination::PdfDestination(PdfDestination&& other) noexcept
    : shown_(std::move(other.shown_)),
      dir_(std::move(other.dir_)),
      queue_(std::move(other.queue_)),
      toQueue_(other.toQueue_),
      timeLimitMs_(other.timeLimitMs_),
      date_(other.date_),
      secondsOfDay_(other.secondsOfDay_),
      tempPath_(std::move(other.tempPath_)),
      fd_(other.fd_),
      writeErrno_(other.writeErrno_) {
  // Both objects would otherwise close the same descriptor and unlink the same file when
  // destroyed.
  other.fd_ = -1;
  other.tempPath_.clear();
}

PdfDestination::~PdfDestination() { discard(); }

void PdfDestination::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

bool PdfDestination::write(const unsigned char* data, unsigned int length) {
  if (writeErrno_) return false;
  const WriteResult wrote =
      writeAll(fd_, std::string_view(reinterpret_cast<const char*>(data), length));
  writeErrno_ = wrote.error;
  return wrote.complete();
}

void PdfDestination::raiseWriteFailure() const {
  if (writeErrno_) failErrno(writeErrno_, shown_, "writing");
}

std::string PdfDestination::deliver() {
  raiseWriteFailure();
  if (toQueue_) {
    std::vector<std::string> argv = {"lp"};
    if (!queue_.empty()) argv.insert(argv.end(), {"-d", queue_});
    // The file has no name by now, so closing the descriptor in discard() is all the cleaning up
    // it needs.
    runPrintCommandOnFile(argv, shown_, fd_, timeLimitMs_);
    discard();
    return {};
  }
  // The data is forced to disk before the file gets its final name, so errors that show up late
  // are still raised here.
  if (::fsync(fd_) != 0) failErrno(errno, shown_, "writing");
  if (::close(fd_) != 0 && errno != EINTR) {
    // Cleared before raising, or the destructor would close the same descriptor number a second
    // time.
    fd_ = -1;
    failErrno(errno, shown_, "writing");
  }
  fd_ = -1;
  const std::string stem = dir_ + "/LABELS-" + std::to_string(date_.year) +
                           twoDigits(date_.month) + twoDigits(date_.day) + "-" +
                           twoDigits(secondsOfDay_ / 3600) + twoDigits(secondsOfDay_ / 60 % 60) +
                           twoDigits(secondsOfDay_ % 60);
  // A false answer from the move tries the next number: 3725 seconds into the day gives a stem
  // ending in 010205, then 010205-2, up to -9999.
  for (int n = 1; n < 10000; ++n) {
    std::string name = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf";
    if (moveNoReplace(tempPath_, name)) {
      tempPath_.clear();
      return name;
    }
  }
  fail(err::fileAlreadyExists, shown_, "no free name for " + stem + ".pdf");
}

}  // namespace wren
