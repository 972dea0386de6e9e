// Allocation of the data arrays of a load.
//
// Each subsystem registers the arrays it owns, next to its own code, with a function that gives
// an array's size in bytes for a load and a function that allocates it. `allocate_memory_to_arrays`
// plans the total first and checks it against the memory the machine can give, so an
// impossible load gets the allocation message instead of the process being killed; then it
// allocates every array in registration order. Each array replaces the one of the previous load
// (its memory is given back first and counts as available in the plan). A plan the memory
// cannot meet changes nothing. When an array fails, everything this load allocated is released,
// the message names that array, and the load is dropped: the program stays usable and nothing
// held outside the load's arrays (the bookmarks, say) is lost. After a dropped load the caller
// treats the split as not loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/data_store.h"

namespace trevant {
namespace platform {
class Dialogs;
class Console;
}  // namespace platform

// The sizes a load allocates for.
struct LoadSizes {
  std::int64_t target_events = 0;
  std::int64_t events_per_file = 0;
  std::int64_t total_events = 0;
  std::int64_t max_number_of_events = 0;
  std::int64_t gps_coords = 0;
  std::int64_t pixel_columns = 0;  // width of the trace images
  bool vic = false;                // motion-capture input
  bool cyto = false;               // cytometry input
  bool network = false;            // "NW en?" ticked
};

struct ArrayEntry {
  std::string name;
  std::function<std::uint64_t(const LoadSizes&)> bytes;
  // Allocates (and zeroes) the array, releasing the previous one first; throws std::bad_alloc
  // on failure.
  std::function<void(const LoadSizes&)> allocate;
  // Releases the array (used when a later array of the same load fails).
  std::function<void()> release;
  // Bytes the array holds now, which allocate gives back before it allocates (optional).
  std::function<std::uint64_t()> held_bytes;
};

inline constexpr const char* kLoadAllocationMessage =
    "Please lower the number of events you are trying to load. Memory allocation error:  ";
inline constexpr const char* kConstructorAllocationMessage = "Memory allocation error:  ";

// Bytes of count elements of element_size each, times multiplier; saturates at the largest value
// (so an impossible size fails the memory check) and treats a negative count as impossible.
std::uint64_t array_bytes(std::int64_t count, std::uint64_t element_size, std::int64_t multiplier = 1);

// An entry for a ZeroedArray whose length the load's sizes give.
template <class T, class CountFn>
ArrayEntry zeroed_array_entry(std::string name, ZeroedArray<T>& array, CountFn count) {
  ArrayEntry e;
  e.name = std::move(name);
  e.bytes = [count](const LoadSizes& s) { return array_bytes(count(s), sizeof(T)); };
  e.allocate = [&array, count](const LoadSizes& s) {
    const std::int64_t n = count(s);
    array.reset();
    if (n < 0) throw std::bad_alloc();
    array = ZeroedArray<T>(static_cast<std::size_t>(n));
  };
  e.release = [&array] { array.reset(); };
  e.held_bytes = [&array] { return static_cast<std::uint64_t>(array.size()) * sizeof(T); };
  return e;
}

// An entry for an array of the whole file (SparseEventArray, data_store.h) rather than of one
// load: a load keeps the array, values and all, when it already has the length the load's sizes
// give, and makes it afresh otherwise. Whoever starts on a new file resets it, so that the next
// load makes it afresh.
//
// The plan counts what the array commits: a fresh one its table of chunks (8 bytes per 65,536
// events), a kept one the chunks written so far, which also count as held (given back by a load
// that replaces the array). Nothing is counted for values not written, so a card of billions of
// events is not refused for arrays nobody has written.
template <class T, class CountFn>
ArrayEntry whole_file_array_entry(std::string name, SparseEventArray<T>& array, CountFn count) {
  ArrayEntry e;
  e.name = std::move(name);
  e.bytes = [&array, count](const LoadSizes& s) {
    const std::int64_t n = count(s);
    if (n < 0) return array_bytes(-1, 1);
    if (n > 0 && array.size() == static_cast<std::size_t>(n)) return array.held_bytes();
    return SparseEventArray<T>::table_bytes(static_cast<std::size_t>(n));
  };
  auto kept = std::make_shared<bool>(false);
  e.allocate = [&array, count, kept](const LoadSizes& s) {
    const std::int64_t n = count(s);
    *kept = n > 0 && array.size() == static_cast<std::size_t>(n);
    if (*kept) return;
    array.reset();
    if (n < 0) throw std::bad_alloc();
    array = SparseEventArray<T>(static_cast<std::size_t>(n));
  };
  // A later array of the load failed: an array this load did not make stays.
  e.release = [&array, kept] {
    if (!*kept) array.reset();
  };
  e.held_bytes = [&array] { return array.held_bytes(); };
  return e;
}

class ArrayRegistry {
 public:
  // Adds an array; an entry of the same name is replaced where it stands.
  void add(ArrayEntry entry);
  const std::vector<ArrayEntry>& entries() const { return entries_; }

  // Total bytes a load of these sizes plans to allocate.
  std::uint64_t planned_bytes(const LoadSizes& sizes) const;

  // For tests: pretend the machine has this much memory to give, or make the named array's
  // allocation fail as if the system refused it.
  std::optional<std::uint64_t> memory_limit_override;
  std::optional<std::string> fail_array_for_tests;

 private:
  std::vector<ArrayEntry> entries_;
};

// Memory the system can give this process now (MemAvailable, or physical memory when that
// cannot be read).
std::uint64_t available_memory_bytes();

// Allocates every registered array for a load. On failure shows
// kLoadAllocationMessage + name, writes a console line, releases what it allocated and returns
// false; it never ends the program.
bool allocate_memory_to_arrays(ArrayRegistry& registry, const LoadSizes& sizes,
                               platform::Dialogs& dialogs, platform::Console& console);

// Allocates the given arrays alone (an array a subsystem makes outside the load, such as the time
// table after a card analysis), with the same memory check, failure message and clean-up. The
// registry lends its test hooks (memory_limit_override, fail_array_for_tests).
bool allocate_arrays(const std::vector<ArrayEntry>& entries, const LoadSizes& sizes,
                     const ArrayRegistry& hooks, platform::Dialogs& dialogs,
                     platform::Console& console, const char* message = kLoadAllocationMessage);

// The arrays of the data store that every load makes: `graph_data` (number_of_channels x
// target_events int32), `marked_events_global` and `global_bitwise_matrix` (total_events int32
// each, lazy whole-file arrays kept from load to load of the same file).
// The store must outlive the registry's use of these entries.
void register_data_store_arrays(ArrayRegistry& registry, DataStore& store);

// The time table `day_counter_info` (time_table.h) of `events` events, event i taking the time
// time_of(i), built with the same failure message and clean-up as the load's arrays. Sets
// store.max_number_of_events on success. On failure the allocation message has been shown and
// either the previous table is kept (the memory plan refused the size) or the table is empty and
// the count 0 (the system refused the memory).
bool make_day_counter_info(DataStore& store, std::int64_t events, const std::function<TableTime(std::int64_t)>& time_of,
                           const ArrayRegistry& hooks, platform::Dialogs& dialogs, platform::Console& console);

}  // namespace trevant
