// Large arrays that are filled right after they are allocated (whole files read, numbers parsed,
// exports formatted).
//
// The first write to fresh memory costs a page fault per 4 KiB page, and where faults are slow
// (virtual machines, a busy memory controller) filling a new 100 MB array takes far longer than
// the work that fills it. Transparent huge pages cut the faults 512-fold: the arrays ask for
// them before their first write. Where the system has none, or declines, nothing changes.
//
// A fault in memory advised so, with no free huge page at hand, makes the kernel compact memory
// there and then to make one: on a machine with little free memory the first write to a new
// split block waited tens of seconds. So an array asks only for as many huge pages as the kernel
// holds free at the time (counted in /proc/buddyinfo), and the rest of it takes plain pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace trevant::platform {

// Advises the kernel to back the whole 2 MiB pages inside [p, p + bytes) with huge pages, from
// the start of the range as far as the free huge pages allow (huge_page_advice_bytes), none when
// few are free. Harmless on memory already written; does nothing for small ranges or on other
// systems.
void advise_huge_pages(const void* p, std::size_t bytes);

// Bytes free in blocks of `huge_bytes` or more (pages the kernel can hand out as huge pages
// without compacting memory), from the text of /proc/buddyinfo: per zone, the free blocks of 1,
// 2, 4, ... pages of `page_bytes`. The DMA zone is left out.
std::uint64_t free_huge_page_bytes(std::string_view buddyinfo, std::size_t page_bytes, std::size_t huge_bytes);
// Bytes of a range of `bytes` to advise given `free_huge_bytes` free in huge blocks: at most half
// of what is free beyond a reserve of 256 MiB, in whole huge pages.
std::size_t huge_page_advice_bytes(std::size_t bytes, std::uint64_t free_huge_bytes, std::size_t huge_bytes);

// Reserves room for n elements (growing only) and gives fresh room the advice above.
template <class T>
void reserve_for_fill(std::vector<T>& v, std::size_t n) {
  if (v.capacity() >= n) return;
  v.reserve(n);
  advise_huge_pages(v.data(), v.capacity() * sizeof(T));
}

// A vector of n copies of `value` in room advised before the copies are written (its old
// contents are dropped).
template <class T>
void assign_for_fill(std::vector<T>& v, std::size_t n, const T& value) {
  if (v.capacity() < n) std::vector<T>().swap(v);
  reserve_for_fill(v, n);
  v.assign(n, value);
}

// v.resize(n), but a vector that must grow is moved to room advised before its new values are
// written, so the zeros of a fresh process's first run fault in 2 MiB at a time rather than 4 KiB.
// The values kept and the zeros added are those of resize.
template <class T>
void resize_in_huge_pages(std::vector<T>& v, std::size_t n) {
  if (n > v.capacity()) {
    std::vector<T> grown;
    reserve_for_fill(grown, n);
    grown.assign(v.begin(), v.end());
    v.swap(grown);
  }
  v.resize(n);
}

}  // namespace trevant::platform
