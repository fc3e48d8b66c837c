// The one failure type of the program: a classic run-time error number.
#pragma once

#include <stdexcept>
#include <string>

namespace wren {

// Classic run-time error numbers the program knows by name.
namespace err {
inline constexpr int illegalFunctionCall = 5;
inline constexpr int outOfMemory = 7;
inline constexpr int subscriptOutOfRange = 9;
inline constexpr int outOfStringSpace = 14;
inline constexpr int deviceTimeout = 24;
inline constexpr int deviceFault = 25;
inline constexpr int outOfPaper = 27;
inline constexpr int badFileNameOrNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int fileAlreadyOpen = 55;
inline constexpr int deviceIoError = 57;
inline constexpr int fileAlreadyExists = 58;
inline constexpr int diskFull = 61;
inline constexpr int badFileName = 64;
inline constexpr int tooManyFiles = 67;
inline constexpr int deviceUnavailable = 68;
inline constexpr int permissionDenied = 70;
inline constexpr int diskNotReady = 71;
inline constexpr int pathFileAccessError = 75;
inline constexpr int pathNotFound = 76;
}  // namespace err

// Raised by the platform layer only; the error reporter decides what the user sees.
class PlatformError : public std::runtime_error {
 public:
  PlatformError(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
  // With a message for the user in place of the number's, for a failure the number alone
  // would not explain (a setting of the environment that cannot be read).
  PlatformError(int number, const std::string& what, std::string shown)
      : std::runtime_error(what), number_(number), shown_(std::move(shown)) {}
  int number() const { return number_; }
  const std::string& shown() const { return shown_; }

 private:
  int number_;
  std::string shown_;
};

// The single mapping from errno to the classic numbers.
int errorNumberFromErrno(int errnoValue);

// Throws PlatformError for the current errno, naming the operation and the file.
[[noreturn]] void throwErrno(const std::string& operation, const std::string& name);

}  // namespace wren
