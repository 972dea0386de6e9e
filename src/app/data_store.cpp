#include "app/data_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "platform/big_arrays.h"

namespace trevant {

template <class T>
ZeroedArray<T>::ZeroedArray(std::size_t n) {
  if (n == 0) return;
  if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
  // calloc takes zeroed pages straight from the system for a large block.
  void* p = std::calloc(n, sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  data_.reset(static_cast<T*>(p));
  size_ = n;
  // A block of split channels or a whole-file table spans hundreds of megabytes of fresh memory:
  // taken in 2 MiB pages where the system allows, its first use costs a fraction of the page
  // faults.
  platform::advise_huge_pages(p, n * sizeof(T));
}

template <class T>
void ZeroedArray<T>::Free::operator()(T* p) const {
  std::free(p);
}

template class ZeroedArray<std::int32_t>;
template class ZeroedArray<std::int64_t>;
template class ZeroedArray<std::uint8_t>;
template class ZeroedArray<float>;
template class ZeroedArray<double>;

std::int64_t split_start_event(std::int64_t split, std::int64_t initial_events_per_file) {
  if (split < 1 || initial_events_per_file <= 0) return 0;
  const std::int64_t p = initial_events_per_file;
  std::int64_t start = ((split - 1) / 2) * p;
  if (split % 2 == 0) start += p / 2;
  return start;
}

std::int64_t split_end_event(std::int64_t split, std::int64_t initial_events_per_file) {
  if (split < 1 || initial_events_per_file <= 0) return 0;
  return split_start_event(split, initial_events_per_file) + initial_events_per_file;
}

std::int64_t split_event_count(std::int64_t split, std::int64_t initial_events_per_file, std::int64_t total_events) {
  if (split < 1 || initial_events_per_file <= 0) return 0;
  return std::clamp<std::int64_t>(total_events - split_start_event(split, initial_events_per_file), 0, initial_events_per_file);
}

}  // namespace trevant
