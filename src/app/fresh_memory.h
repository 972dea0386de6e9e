// Large buffers a process fills for the first time: asked for in 2 MiB pages where the system
// allows, so that their first touch costs a fraction of the page faults.
#pragma once

#include <cstddef>
#include <vector>

namespace trevant {

// Asks for 2 MiB pages on the whole 2 MiB pages inside [p, p + bytes); a block too small to hold
// two of them is left as it is. Values already there are kept.
void advise_huge_pages(void* p, std::size_t bytes);

// v.resize(n), but a vector that must grow is moved to a block asked for in 2 MiB pages before
// its new values are written, so the zeros of a fresh process's first run fault in 2 MiB at a
// time rather than 4 KiB. The values kept and the zeros added are those of resize.
template <class T>
void resize_in_huge_pages(std::vector<T>& v, std::size_t n) {
  if (n > v.capacity()) {
    std::vector<T> grown;
    grown.reserve(n);
    advise_huge_pages(grown.data(), n * sizeof(T));
    grown.assign(v.begin(), v.end());
    v.swap(grown);
  }
  v.resize(n);
}

}  // namespace trevant
