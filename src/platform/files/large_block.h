// Room for containers that grow to tens of megabytes and are filled once from end to end,
// such as the records of a card file being built: taken in huge pages where the kernel
// offers them, so that filling it costs a fault every 2 MB rather than every 4 KB.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace wren {

template <typename T>
struct LargeBlockAllocator {
  using value_type = T;

  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < hugePage) return std::allocator<T>().allocate(n);
    void* p = std::aligned_alloc(hugePage, rounded(bytes));
    if (p == nullptr) throw std::bad_alloc();
    // Only advice: where huge pages are not to be had, the block works as any other.
    ::madvise(p, rounded(bytes), MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }

  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < hugePage)
      std::allocator<T>().deallocate(p, n);
    else
      std::free(p);
  }

  template <typename U>
  bool operator==(const LargeBlockAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr std::size_t hugePage = std::size_t{2} << 20;
  static std::size_t rounded(std::size_t bytes) { return (bytes + hugePage - 1) / hugePage * hugePage; }
};

}  // namespace wren
