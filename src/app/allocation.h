// Allocation of the data arrays of a load.
//
// Each subsystem registers the arrays it owns, next to its own code, with a function that gives
// an array's size in bytes for a load and a function that allocates it. `allocate_memory_to_arrays`
// plans the total first and checks it against the memory the machine can give, so an
// impossible load gets the allocation message instead of the process being killed; then it
// allocates every array in registration order. When any array fails, everything this load
// allocated is released, the message names that array, and the load is dropped: the program
// stays usable and nothing held outside the load's arrays (the bookmarks, say) is lost.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
  // Allocates (and zeroes) the array; throws std::bad_alloc on failure.
  std::function<void(const LoadSizes&)> allocate;
  // Releases the array (used when a later array of the same load fails).
  std::function<void()> release;
};

inline constexpr const char* kLoadAllocationMessage =
    "Please lower the number of events you are trying to load. Memory allocation error:  ";
inline constexpr const char* kConstructorAllocationMessage = "Memory allocation error:  ";

class ArrayRegistry {
 public:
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
// kLoadAllocationMessage + name, releases what it allocated and returns false.
bool allocate_memory_to_arrays(ArrayRegistry& registry, const LoadSizes& sizes,
                               platform::Dialogs& dialogs, platform::Console& console);

}  // namespace trevant
