/*
 * Rounds a buffer inward to 2 MiB boundaries and asks the kernel to back that aligned span with
 * huge pages.
 */
#include "app/fresh_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace trevant {

void advise_huge_pages(void* p, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t end = begin + bytes;
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = end & ~(kHuge - 1);
  // Both ends are aligned, so the span must hold at least two whole huge pages.
  if (last > first + kHuge) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace trevant
