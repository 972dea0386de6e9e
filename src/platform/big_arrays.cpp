#include "platform/big_arrays.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace trevant::platform {

namespace {
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// Free huge-page room left to everything else on the machine before an array asks for any.
constexpr std::uint64_t kHugeReserveBytes = std::uint64_t{256} << 20;
}  // namespace

std::uint64_t free_huge_page_bytes(std::string_view buddyinfo, std::size_t page_bytes, std::size_t huge_bytes) {
  std::uint64_t total = 0;
  while (!buddyinfo.empty()) {
    const std::size_t eol = buddyinfo.find('\n');
    std::string_view line = buddyinfo.substr(0, eol);
    buddyinfo = eol == std::string_view::npos ? std::string_view{} : buddyinfo.substr(eol + 1);
    // "Node 0, zone   Normal   4426  11561 ...": after the zone's name, the free blocks of
    // 1, 2, 4, ... pages.
    const std::size_t z = line.find("zone");
    if (z == std::string_view::npos) continue;
    line.remove_prefix(z + 4);
    const std::size_t name_at = line.find_first_not_of(' ');
    if (name_at == std::string_view::npos) continue;
    const std::size_t name_end = std::min(line.find(' ', name_at), line.size());
    // The DMA zone serves devices that need low addresses, not a process's pages.
    if (line.substr(name_at, name_end - name_at) == "DMA") continue;
    line.remove_prefix(name_end);
    std::uint64_t block = page_bytes;
    for (;;) {
      const std::size_t at = line.find_first_not_of(' ');
      if (at == std::string_view::npos) break;
      line.remove_prefix(at);
      std::uint64_t count = 0;
      const auto r = std::from_chars(line.data(), line.data() + line.size(), count);
      if (r.ec != std::errc()) break;
      line.remove_prefix(static_cast<std::size_t>(r.ptr - line.data()));
      if (block >= huge_bytes) total += count * block;
      block *= 2;
    }
  }
  return total;
}

std::size_t huge_page_advice_bytes(std::size_t bytes, std::uint64_t free_huge_bytes, std::size_t huge_bytes) {
  if (huge_bytes == 0 || free_huge_bytes <= kHugeReserveBytes) return 0;
  // Half of the room beyond the reserve: other arrays of this load, advised before their pages
  // are written, and other programs draw on the same free blocks.
  const std::uint64_t room = (free_huge_bytes - kHugeReserveBytes) / 2;
  const std::uint64_t n = std::min<std::uint64_t>(bytes, room);
  return static_cast<std::size_t>(n - n % huge_bytes);
}

void advise_huge_pages(const void* p, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto b = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (b + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t last = (b + bytes) & ~(kHugePageBytes - 1);
  if (p == nullptr || last <= first) return;
  std::ifstream in("/proc/buddyinfo");
  const std::string buddyinfo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t n = huge_page_advice_bytes(
    last - first, free_huge_page_bytes(buddyinfo, page > 0 ? static_cast<std::size_t>(page) : 4096, kHugePageBytes),
    kHugePageBytes);
  if (n == 0) return;
  // Advice only: a kernel without huge pages refuses it and the memory stays as it was.
  (void)::madvise(reinterpret_cast<void*>(first), n, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace trevant::platform
