// Large arrays that are filled right after they are allocated (whole files read, numbers parsed,
// exports formatted).
//
// The first write to fresh memory costs a page fault per 4 KiB page, and where faults are slow
// (virtual machines, a busy memory controller) filling a new 100 MB array takes far longer than
// the work that fills it. Transparent huge pages cut the faults 512-fold: the arrays ask for
// them before their first write. Where the system has none, or declines, nothing changes.
#pragma once

#include <cstddef>
#include <vector>

namespace trevant::platform {

// Advises the kernel to back the whole 2 MiB pages inside [p, p + bytes) with huge pages.
// Harmless on memory already written; does nothing for small ranges or on other systems.
void advise_huge_pages(const void* p, std::size_t bytes);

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
