#include "app/allocation.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/parallel.h"

namespace trevant {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > kMax / b ? kMax : a * b;
}

std::optional<std::uint64_t> parse_u64(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  std::uint64_t v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr == s.data()) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> read_first_number(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return parse_u64(line);
}

// MemAvailable of /proc/meminfo, in bytes.
std::optional<std::uint64_t> meminfo_available() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    constexpr std::string_view key = "MemAvailable:";
    if (line.compare(0, key.size(), key) == 0) {
      const auto kb = parse_u64(std::string_view(line).substr(key.size()));
      if (kb) return saturating_mul(*kb, 1024);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// What the control group still lets this process take (a container's memory limit less its use);
// the kernel ends a process that passes it whatever MemAvailable says.
std::optional<std::uint64_t> cgroup_available() {
  const auto limit = read_first_number("/sys/fs/cgroup/memory.max");  // "max" gives nothing
  if (!limit) return std::nullopt;
  const auto used = read_first_number("/sys/fs/cgroup/memory.current").value_or(0);
  return *limit > used ? *limit - used : 0;
}

// Sets [p, p + bytes) to zero, writing only the pages the process ever wrote there (in memory or
// swapped out, from the system's page map): a page never written reads as zero already, and
// writing it would fault it in. Where the map cannot be read, every page is written. The pages
// are shared out among the worker threads.
void zero_written_pages(void* p, std::size_t bytes) {
  if (p == nullptr || bytes == 0) return;
  auto* const base = static_cast<unsigned char*>(p);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  const auto page = static_cast<std::uintptr_t>(page_size > 0 ? page_size : 4096);
  const auto b = reinterpret_cast<std::uintptr_t>(base);
  const std::uintptr_t first = b & ~(page - 1);
  const std::size_t pages = (b + bytes - first + page - 1) / page;
  std::vector<unsigned char> in_memory(pages, 1);
  if (const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC); fd >= 0) {
    constexpr std::uint64_t kPresent = std::uint64_t{1} << 63, kSwapped = std::uint64_t{1} << 62;
    std::vector<std::uint64_t> entries(std::min<std::size_t>(pages, 1 << 16));
    for (std::size_t done = 0; done < pages;) {
      const std::size_t n = std::min(entries.size(), pages - done);
      const std::size_t want = n * sizeof(std::uint64_t);
      const std::uint64_t at = (first / page + done) * sizeof(std::uint64_t);
      if (platform::read_at(fd, entries.data(), want, at) != static_cast<std::int64_t>(want)) {
        std::fill(in_memory.begin(), in_memory.end(), 1);
        break;
      }
      for (std::size_t k = 0; k < n; ++k) in_memory[done + k] = (entries[k] & (kPresent | kSwapped)) != 0 ? 1 : 0;
      done += n;
    }
    ::close(fd);
  }
  platform::parallel_ranges(0, static_cast<std::int64_t>(pages), 256, [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t k = from; k < to;) {
      if (in_memory[static_cast<std::size_t>(k)] == 0) {
        ++k;
        continue;
      }
      std::int64_t run = k + 1;
      while (run < to && in_memory[static_cast<std::size_t>(run)] != 0) ++run;
      const std::uintptr_t lo = std::max(b, first + static_cast<std::uintptr_t>(k) * page);
      const std::uintptr_t hi = std::min(b + bytes, first + static_cast<std::uintptr_t>(run) * page);
      std::memset(reinterpret_cast<void*>(lo), 0, hi - lo);
      k = run;
    }
  });
}

std::string describe(std::uint64_t bytes) {
  if (bytes == kMax) return "an impossible size";
  return std::to_string(bytes) + " bytes";
}

bool allocate_entries(const std::vector<const ArrayEntry*>& entries, const LoadSizes& sizes,
                      const ArrayRegistry& hooks, platform::Dialogs& dialogs,
                      platform::Console& console, const char* message) {
  auto fail = [&](const ArrayEntry& e, const std::string& why) {
    console.write_line("Memory allocation error: " + e.name + " (" + why + "); the load was dropped");
    dialogs.message(std::string(message) + e.name);
  };

  // Plan: the running total against what the machine can give, so an impossible load gets the
  // message rather than the process being ended by the system part-way through.
  // The arrays of the previous load are given back as the new ones are made, so their memory
  // counts as available.
  std::uint64_t limit = hooks.memory_limit_override ? *hooks.memory_limit_override : available_memory_bytes();
  for (const ArrayEntry* e : entries)
    if (e->held_bytes) limit = saturating_add(limit, e->held_bytes());
  std::uint64_t total = 0;
  for (const ArrayEntry* e : entries) {
    const std::uint64_t b = e->bytes ? e->bytes(sizes) : 0;
    total = saturating_add(total, b);
    if (total > limit) {
      fail(*e, "needs " + describe(b) + ", " + describe(total) + " in all so far, " + describe(limit) + " available");
      return false;
    }
  }

  std::size_t done = 0;
  try {
    for (; done < entries.size(); ++done) {
      const ArrayEntry& e = *entries[done];
      if (hooks.fail_array_for_tests && *hooks.fail_array_for_tests == e.name) throw std::bad_alloc();
      if (e.allocate) e.allocate(sizes);
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  if (done == entries.size()) return true;

  // Release everything this load made, the failed array included (it may be half made).
  for (std::size_t i = 0; i <= done && i < entries.size(); ++i)
    if (entries[i]->release) entries[i]->release();
  fail(*entries[done], "the system refused " + describe(entries[done]->bytes ? entries[done]->bytes(sizes) : 0));
  return false;
}

}  // namespace

std::uint64_t array_bytes(std::int64_t count, std::uint64_t element_size, std::int64_t multiplier) {
  if (count < 0 || multiplier < 0) return kMax;
  return saturating_mul(saturating_mul(static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(multiplier)),
                        element_size);
}

void ArrayRegistry::add(ArrayEntry entry) {
  for (auto& e : entries_) {
    if (e.name == entry.name) {
      e = std::move(entry);
      return;
    }
  }
  entries_.push_back(std::move(entry));
}

std::uint64_t ArrayRegistry::planned_bytes(const LoadSizes& sizes) const {
  std::uint64_t total = 0;
  for (const auto& e : entries_)
    if (e.bytes) total = saturating_add(total, e.bytes(sizes));
  return total;
}

std::uint64_t available_memory_bytes() {
  std::optional<std::uint64_t> avail = meminfo_available();
  if (!avail) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page_size > 0)
      avail = saturating_mul(static_cast<std::uint64_t>(pages), static_cast<std::uint64_t>(page_size));
  }
  if (const auto cg = cgroup_available()) avail = avail ? std::min(*avail, *cg) : *cg;
  return avail.value_or(kMax);
}

bool allocate_memory_to_arrays(ArrayRegistry& registry, const LoadSizes& sizes, platform::Dialogs& dialogs,
                               platform::Console& console) {
  std::vector<const ArrayEntry*> entries;
  entries.reserve(registry.entries().size());
  for (const auto& e : registry.entries()) entries.push_back(&e);
  return allocate_entries(entries, sizes, registry, dialogs, console, kLoadAllocationMessage);
}

bool allocate_arrays(const std::vector<ArrayEntry>& entries, const LoadSizes& sizes, const ArrayRegistry& hooks,
                     platform::Dialogs& dialogs, platform::Console& console, const char* message) {
  std::vector<const ArrayEntry*> list;
  list.reserve(entries.size());
  for (const auto& e : entries) list.push_back(&e);
  return allocate_entries(list, sizes, hooks, dialogs, console, message);
}

void register_data_store_arrays(ArrayRegistry& registry, DataStore& store) {
  ArrayEntry graph;
  graph.name = "graph_data";
  graph.bytes = [&store](const LoadSizes& s) {
    return array_bytes(s.target_events, sizeof(std::int32_t), store.number_of_channels);
  };
  graph.allocate = [&store](const LoadSizes& s) {
    if (s.target_events < 0 || store.number_of_channels < 0) {
      store.graph_data.reset();
      throw std::bad_alloc();
    }
    const std::size_t n = static_cast<std::size_t>(store.number_of_channels) * static_cast<std::size_t>(s.target_events);
    // A load of the same size (the next split, the same split again) zeroes the block it has:
    // counted as a write the store does not log, so whatever was kept from the channels by the
    // block's address is made again.
    if (n > 0 && store.graph_data.size() == n) {
      zero_written_pages(store.graph_data.data(), n * sizeof(std::int32_t));
      ++store.channel_writes;
      return;
    }
    store.graph_data.reset();
    store.graph_data = ZeroedArray<std::int32_t>(n);
  };
  graph.release = [&store] { store.graph_data.reset(); };
  graph.held_bytes = [&store] { return static_cast<std::uint64_t>(store.graph_data.size()) * sizeof(std::int32_t); };
  registry.add(std::move(graph));
  registry.add(whole_file_array_entry("marked_events_global", store.marked_events_global,
                                      [](const LoadSizes& s) { return s.total_events; }));
  registry.add(whole_file_array_entry("global_bitwise_matrix", store.global_bitwise_matrix,
                                      [](const LoadSizes& s) { return s.total_events; }));
}

bool make_day_counter_info(DataStore& store, std::int64_t events, const std::function<TableTime(std::int64_t)>& time_of,
                           const ArrayRegistry& hooks, platform::Dialogs& dialogs, platform::Console& console) {
  // Not a count any file can hold: an impossible size, refused by the plan.
  const bool possible = events >= 0 && events <= std::numeric_limits<std::int64_t>::max() / 6;
  std::vector<ArrayEntry> entries(1);
  ArrayEntry& e = entries[0];
  e.name = "day_counter_info";
  // The plan counts one run; the table of a steady clock holds a few.
  e.bytes = [possible, events](const LoadSizes&) {
    return possible ? array_bytes(events > 0 ? 1 : 0, TimeTable::run_bytes()) : array_bytes(-1, 1);
  };
  e.allocate = [&store, events, &time_of](const LoadSizes&) {
    TimeTableBuilder b;
    for (std::int64_t i = 0; i < events; ++i) b.append(time_of(i));
    store.day_counter_info = b.finish();
    ++store.time_table_builds;
  };
  e.release = [&store] { store.day_counter_info.reset(); };
  e.held_bytes = [&store] { return static_cast<std::uint64_t>(store.day_counter_info.bytes()); };
  LoadSizes sizes;
  sizes.max_number_of_events = events;
  if (!allocate_arrays(entries, sizes, hooks, dialogs, console)) {
    if (store.day_counter_info.empty()) store.max_number_of_events = 0;
    return false;
  }
  store.max_number_of_events = events;
  return true;
}

}  // namespace trevant
