// Work over a range of events split into contiguous parts that run on several threads at once.
//
// Used by the loops that rewrite whole channels: each part writes only its own events, so the
// result is the same whatever the number of threads.
#pragma once

#include <cstdint>
#include <functional>

namespace trevant::platform {

// The most threads parallel_ranges uses (the caller's included): the cores the process may run
// on, at most 8.
int max_worker_threads();
// Sets that limit (benchmarks compare one thread with several); 0 restores the default.
void set_max_worker_threads(int n);

// Calls fn(b, e) for contiguous parts [b, e) that together cover [begin, end), each at least
// `min_part` events long (but for a shorter range), on up to max_worker_threads() threads (a few
// parts per thread), and returns when every part is done. An exception thrown by fn is rethrown
// here after all parts end.
void parallel_ranges(std::int64_t begin, std::int64_t end, std::int64_t min_part,
                     const std::function<void(std::int64_t, std::int64_t)>& fn);

}  // namespace trevant::platform
