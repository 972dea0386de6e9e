#include "platform/big_arrays.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace trevant::platform {

void advise_huge_pages(const void* p, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto b = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (b + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (b + bytes) & ~(kHuge - 1);
  if (p == nullptr || last <= first) return;
  // Advice only: a kernel without huge pages refuses it and the memory stays as it was.
  (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace trevant::platform
