#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace trevant::platform {
namespace {

std::atomic<int> g_limit{0};

int default_threads() {
  const unsigned hw = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(hw, 1u, 8u));
}

}  // namespace

int max_worker_threads() {
  const int n = g_limit.load(std::memory_order_relaxed);
  return n > 0 ? n : default_threads();
}

void set_max_worker_threads(int n) { g_limit.store(std::max(n, 0), std::memory_order_relaxed); }

void parallel_ranges(std::int64_t begin, std::int64_t end, std::int64_t min_part,
                     const std::function<void(std::int64_t, std::int64_t)>& fn) {
  if (begin >= end) return;
  const std::int64_t len = end - begin;
  const std::int64_t by_size = std::max<std::int64_t>(1, len / std::max<std::int64_t>(min_part, 1));
  const int parts = static_cast<int>(std::min<std::int64_t>(by_size, max_worker_threads()));
  if (parts <= 1) {
    fn(begin, end);
    return;
  }
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto run = [&](std::int64_t b, std::int64_t e) {
    try {
      fn(b, e);
    } catch (...) {
      std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  auto bound = [&](int k) { return begin + len * k / parts; };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(parts - 1));
  try {
    for (int k = 1; k < parts; ++k) workers.emplace_back(run, bound(k), bound(k + 1));
  } catch (...) {
    // No thread could be started: the parts not handed out run here.
    for (int k = static_cast<int>(workers.size()) + 1; k < parts; ++k) run(bound(k), bound(k + 1));
  }
  run(bound(0), bound(1));
  for (auto& w : workers) w.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace trevant::platform
