/*
 * Tests parallel_ranges, which splits a half-open range into consecutive parts and calls a
 * function on each, possibly from several worker threads, under a process-wide worker limit that
 * Limit sets for one test.
 */
#include "platform/parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace trevant::platform {
namespace {

// Sets the worker limit for its scope, and the destructor sets it to 0 so the limit ends with the
// test.
struct Limit {
  explicit Limit(int n) { set_max_worker_threads(n); }
  ~Limit() { set_max_worker_threads(0); }
};

std::vector<std::pair<std::int64_t, std::int64_t>> parts_of(std::int64_t begin, std::int64_t end, std::int64_t min_part) {
  std::mutex m;
  std::vector<std::pair<std::int64_t, std::int64_t>> parts;
  // The function may run on several threads at once, so the list is guarded by a mutex, then
  // sorted because parts may finish in any order.
  parallel_ranges(begin, end, min_part, [&](std::int64_t b, std::int64_t e) {
    std::lock_guard lock(m);
    parts.emplace_back(b, e);
  });
  std::sort(parts.begin(), parts.end());
  return parts;
}

TEST(ParallelRanges, PartsCoverTheRangeOnceAndKeepTheirMinimumLength) {
  Limit limit(4);
  struct Case {
    std::int64_t begin, end, min_part;
    std::size_t parts;
  };
  // A range shorter than min_part still gives one part, as with 0..99, and an empty or reversed
  // range gives none.
  for (const Case c : {Case{0, 1000, 100, 10}, Case{5, 305, 100, 3}, Case{0, 99, 100, 1}, Case{7, 8, 1, 1},
                       Case{0, 1'000'003, 1, 16}, Case{3, 3, 10, 0}, Case{10, 3, 10, 0}}) {
    const auto parts = parts_of(c.begin, c.end, c.min_part);
    ASSERT_EQ(parts.size(), c.parts) << c.begin << ".." << c.end;
    std::int64_t next = c.begin;
    for (const auto& [b, e] : parts) {
      EXPECT_EQ(b, next);
      EXPECT_LT(b, e);
      // A single part may be shorter than min_part, so the length is checked only when there are
      // several.
      if (parts.size() > 1) {
        EXPECT_GE(e - b, c.min_part);
      }
      next = e;
    }
    if (!parts.empty()) {
      EXPECT_EQ(next, c.end);
    }
  }
}

TEST(ParallelRanges, OneThreadRunsEverythingOnTheCaller) {
  Limit limit(1);
  std::int64_t covered = 0;
  parallel_ranges(0, 1'000'000, 1, [&, caller = std::this_thread::get_id()](std::int64_t b, std::int64_t e) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    covered += e - b;  // one thread: no two parts at once
  });
  EXPECT_EQ(covered, 1'000'000);
}

// A process held to a few cores (taskset, a container) gets no more threads than those cores.
TEST(ParallelRanges, TheDefaultNumberOfThreadsIsNoMoreThanTheCoresTheProcessMayUse) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_GE(max_worker_threads(), 1);
  EXPECT_LE(max_worker_threads(), CPU_COUNT(&allowed));
}

TEST(ParallelRanges, AnExceptionOfOnePartReachesTheCallerAfterEveryPartEnds) {
  Limit limit(4);
  std::atomic<int> finished{0};
  EXPECT_THROW(parallel_ranges(0, 400, 100,
                               [&](std::int64_t b, std::int64_t) {
                                 if (b == 100) throw std::runtime_error("part failed");
                                 ++finished;
                               }),
               std::runtime_error);
  // The part at 100 throws, yet the other three parts still finish before the exception reaches
  // the caller.
  EXPECT_EQ(finished.load(), 3);
}

}  // namespace
}  // namespace trevant::platform
