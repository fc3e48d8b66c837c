// Random bytes from the kernel, for identities that must not repeat.
#pragma once

#include <cstddef>

namespace wren {

// Fills the bytes; raises PlatformError when the kernel gives none.
void fillRandom(void* out, std::size_t size);

}  // namespace wren
