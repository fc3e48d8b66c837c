/*
 * Fills a caller's buffer from getrandom, looping until it is full or throwing.
 */
#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/error.h"

namespace wren {

void fillRandom(void* out, std::size_t size) {
  auto* at = static_cast<unsigned char*>(out);
  while (size > 0) {
    const ssize_t got = ::getrandom(at, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno("read random bytes", "getrandom");
    }
    // A large request may come back short, so the next call continues after these bytes.
    at += got;
    size -= static_cast<std::size_t>(got);
  }
}

}  // namespace wren
