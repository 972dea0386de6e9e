#include "platform/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace trevant::platform {
namespace {

std::atomic<int> g_limit{0};

// The cores this process may run on (taskset, a container's CPU set), at most 8: the hardware
// count alone would put several threads on one core when the process is held to a few, and each
// part's thread then waits for the others' turns. Counted once, at the first range.
int count_default_threads() {
  unsigned n = std::thread::hardware_concurrency();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    n = static_cast<unsigned>(CPU_COUNT(&allowed));
  return static_cast<int>(std::clamp(n, 1u, 8u));
}

int default_threads() {
  static const int n = count_default_threads();
  return n;
}

// One range handed out part by part from a shared counter.
struct Job {
  const std::function<void(std::int64_t, std::int64_t)>* fn = nullptr;
  std::int64_t begin = 0, len = 0, parts = 0;
  int helpers = 0;  // pool threads allowed to take part
  std::atomic<std::int64_t> next{0};
  std::atomic<std::int64_t> done{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;

  // Takes and runs parts until none is left; true when this call ran the last part to finish.
  bool work() {
    bool finished_last = false;
    for (std::int64_t k = next.fetch_add(1); k < parts; k = next.fetch_add(1)) {
      try {
        (*fn)(begin + len * k / parts, begin + len * (k + 1) / parts);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
      if (done.fetch_add(1) + 1 == parts) finished_last = true;
    }
    return finished_last;
  }
};

// Threads kept waiting for work, so a range costs no thread start, and the caller never waits
// for a thread that was slow to wake: it takes the parts itself and waits only for parts that
// are running.
class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  // Runs the job with up to `helpers` pool threads besides the caller. False when the pool is in
  // use by another range (a nested or concurrent call): the caller then runs it alone.
  bool run(const std::shared_ptr<Job>& job) {
    std::unique_lock busy(busy_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    {
      std::lock_guard lock(mutex_);
      try {
        while (static_cast<int>(threads_.size()) < job->helpers)
          threads_.emplace_back([this, i = static_cast<int>(threads_.size())] { loop(i); });
      } catch (...) {
        // No more threads: those running share the parts with the caller.
      }
      job_ = job;
      ++generation_;
    }
    wake_.notify_all();
    job->work();
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return job->done.load() == job->parts; });
    job_.reset();
    return true;
  }

 private:
  void loop(int index) {
    std::uint64_t seen = 0;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        job = job_;
      }
      if (!job || index >= job->helpers) continue;
      if (job->work()) {
        std::lock_guard lock(mutex_);
        finished_.notify_all();
      }
    }
  }

  std::mutex busy_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> threads_;
  std::shared_ptr<Job> job_;
  std::uint64_t generation_ = 0;
  bool stop_ = false;
};

Pool& pool() {
  static Pool p;
  return p;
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
  min_part = std::max<std::int64_t>(min_part, 1);
  const int threads = max_worker_threads();
  // Several parts per thread, taken in turn, so a thread that is slowed down (a busy machine)
  // holds up the others by one part at most.
  const std::int64_t part_len = std::max(min_part, len / (4 * static_cast<std::int64_t>(threads)));
  const std::int64_t parts = std::max<std::int64_t>(1, len / part_len);
  const int workers = static_cast<int>(std::min<std::int64_t>(parts, threads));
  auto job = std::make_shared<Job>();
  job->fn = &fn;
  job->begin = begin;
  job->len = len;
  job->parts = parts;
  job->helpers = workers - 1;
  if (workers <= 1 || !pool().run(job)) job->work();
  if (job->failure) std::rethrow_exception(job->failure);
}

}  // namespace trevant::platform
