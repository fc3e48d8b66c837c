/*
 * Translates a failed system call into the program's own exception. throwErrno takes errno as the
 * call left it, looks up its number in a fixed table and adds the system's message, so it must run
 * before anything else can change errno.
 */
#include "platform/error.h"

#include <cerrno>
#include <cstring>

namespace wren {

int errorNumberFromErrno(int errnoValue) {
  struct Mapping {
    int errnoValue;
    int number;
  };
  static constexpr Mapping table[] = {
      {ENOSPC, err::diskFull},
      {EDQUOT, err::diskFull},
      {EFBIG, err::diskFull},
      {EROFS, err::permissionDenied},
      {EACCES, err::permissionDenied},
      {EPERM, err::permissionDenied},
      {ETXTBSY, err::permissionDenied},
      {ENOENT, err::fileNotFound},
      {ENOTDIR, err::pathNotFound},
      {EISDIR, err::pathFileAccessError},
      {EBUSY, err::pathFileAccessError},
      {EEXIST, err::fileAlreadyExists},
      {ENAMETOOLONG, err::badFileName},
      {EINVAL, err::badFileName},
      {EILSEQ, err::badFileName},
      {ELOOP, err::badFileName},
      {EIO, err::deviceIoError},
      {ENXIO, err::deviceUnavailable},
      {ENODEV, err::deviceUnavailable},
      {ETIMEDOUT, err::deviceTimeout},
      {ENOMEDIUM, err::diskNotReady},
      {ENOMEM, err::outOfMemory},
      {EMFILE, err::tooManyFiles},
      {ENFILE, err::tooManyFiles},
      {EBADF, err::badFileNameOrNumber},
  };
  for (const Mapping& m : table)
    if (m.errnoValue == errnoValue) return m.number;
  // Values the table does not list, zero included, end up here, so the caller gets a number for
  // every input.
  return err::pathFileAccessError;
}

void throwErrno(const std::string& operation, const std::string& name) {
  // Copied first, because building the message text may itself change errno.
  int saved = errno;
  throw PlatformError(errorNumberFromErrno(saved),
                      operation + " " + name + ": " + std::strerror(saved));
}

}  // namespace wren
