/*
 * Cuts text at line ends into parts of whole lines, and runs a function over the parts through
 * parallel_ranges.
 */
#include "platform/line_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/parallel.h"

namespace trevant::platform {

std::vector<std::size_t> line_parts(std::string_view text) {
  constexpr std::size_t kMinPartBytes = 64 * 1024;
  // One part per 64 KiB, at least 1 and at most four per worker: 1 MiB with 8 threads gives 16
  // parts.
  const std::size_t want = std::clamp<std::size_t>(text.size() / kMinPartBytes, 1,
                                                   static_cast<std::size_t>(platform::max_worker_threads()) * 4);
  std::vector<std::size_t> cut{0};
  for (std::size_t k = 1; k < want; ++k) {
    // Each cut is the first line end at or after share k/want, never before the last cut.
    const std::size_t from = std::max(cut.back(), text.size() * k / want);
    const void* nl = std::memchr(text.data() + from, '\n', text.size() - from);
    if (!nl) break;
    const std::size_t c = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1;
    // A newline as the last byte would leave an empty final part, so cutting stops.
    if (c >= text.size()) break;
    if (c > cut.back()) cut.push_back(c);
  }
  cut.push_back(text.size());
  return cut;
}

void run_parts(std::size_t parts, const std::function<void(std::size_t)>& fn) {
  // A min_part of 1 makes each part index its own unit of work.
  platform::parallel_ranges(0, static_cast<std::int64_t>(parts), 1, [&](std::int64_t b, std::int64_t e) {
    for (std::int64_t k = b; k < e; ++k) fn(static_cast<std::size_t>(k));
  });
}

}  // namespace trevant::platform
