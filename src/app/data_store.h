// The channel store of the loaded split and the counts that size a load.
//
// `graph_data` is one channel-major int32 block of `number_of_channels` x `target_events`
// values: channel c at split event i is element c * target_events + i. Each value is a
// physical value times the channel's scale (channel_table.h).
//
// Counts are 64-bit: a card of many gigabytes holds more than 2^31 events.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "app/channel_table.h"
#include "app/time_table.h"

namespace trevant {

// A zero-filled block of T that owns its memory. Zeroed allocation of a large block takes
// fresh pages from the system, so an allocation costs little until the values are written.
template <class T>
class ZeroedArray {
 public:
  ZeroedArray() = default;
  // Throws std::bad_alloc when the memory cannot be had.
  explicit ZeroedArray(std::size_t n);
  ZeroedArray(ZeroedArray&& o) noexcept : data_(std::move(o.data_)), size_(std::exchange(o.size_, 0)) {}
  ZeroedArray& operator=(ZeroedArray&& o) noexcept {
    data_ = std::move(o.data_);
    size_ = std::exchange(o.size_, 0);
    return *this;
  }

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_.get()[i]; }
  const T& operator[](std::size_t i) const { return data_.get()[i]; }
  std::span<T> span() { return {data(), size_}; }
  std::span<const T> span() const { return {data(), size_}; }
  void reset() {
    data_.reset();
    size_ = 0;
  }

 private:
  struct Free {
    void operator()(T* p) const;
  };
  std::unique_ptr<T, Free> data_;
  std::size_t size_ = 0;
};

extern template class ZeroedArray<std::int32_t>;
extern template class ZeroedArray<std::int64_t>;
extern template class ZeroedArray<std::uint8_t>;
extern template class ZeroedArray<float>;
extern template class ZeroedArray<double>;

// The rows of the time table over the whole file (time_table.h): 0 day, 1 hour, 2 minute,
// 3 second, 4 month, 5 year.
enum TimeRow : int { TIME_DAY = 0, TIME_HOUR = 1, TIME_MINUTE = 2, TIME_SECOND = 3, TIME_MONTH = 4, TIME_YEAR = 5 };

struct DataStore {
  int number_of_channels = kNumberOfChannels;

  std::int64_t target_events = 0;           // events of the loaded split
  std::int64_t total_events = 0;            // events of the whole file
  std::int64_t max_number_of_events = 0;    // events counted by the analysis of a card image
  std::int64_t events_per_file = 0;         // events per split
  std::int64_t initial_events_per_file = 0; // split length chosen for the file
  std::int64_t number_of_files = 0;         // number of splits
  std::int64_t ctr_1000000 = 0;             // events decoded into the split so far

  ZeroedArray<std::int32_t> graph_data;
  TimeTable day_counter_info;  // max_number_of_events events
  // Counts the time tables built for a file (a card analysis, a whole-file load, a made-up time
  // base); rewrites of the times of a table already built leave it alone.
  std::uint64_t time_table_builds = 0;
  ZeroedArray<std::int32_t> marked_events_global;
  ZeroedArray<std::int32_t> global_bitwise_matrix;
  // Rotation corrections of the whole file: each event's stored-rotation number (from 1; 0 none)
  // and the marked-event value it was applied for.
  ZeroedArray<float> global_rotation_matrix;
  ZeroedArray<std::int32_t> global_rotation_matrix_marked_event_value;

  std::int32_t orv_day_counter = 0;  // day changes counted while decoding

  // Counts every hand-out of write access to the channels (the non-const channel() and at(), and
  // the decoders writing through graph_data). Whatever is computed from the channels and kept
  // (summaries for fast range statistics) stays valid only while this count is unchanged.
  // Readers take the const accessors, which leave it alone.
  std::uint64_t channel_writes = 0;

  // True when a split is loaded and graph_data holds every channel of it.
  bool split_ready() const {
    return target_events > 0 && number_of_channels >= kNumberOfChannels &&
           graph_data.size() >= static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(target_events);
  }
  // Sets every event of channel c of the loaded split to 0.
  void clear_channel(int c) {
    auto ch = channel(c);
    std::fill(ch.begin(), ch.end(), 0);
  }

  // Channel c of the loaded split (target_events values).
  std::span<std::int32_t> channel(int c) {
    ++channel_writes;
    return {graph_data.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(target_events),
            static_cast<std::size_t>(target_events)};
  }
  std::span<const std::int32_t> channel(int c) const {
    return {graph_data.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(target_events),
            static_cast<std::size_t>(target_events)};
  }
  std::int32_t& at(int c, std::int64_t i) {
    ++channel_writes;
    return graph_data[static_cast<std::size_t>(c) * static_cast<std::size_t>(target_events) + static_cast<std::size_t>(i)];
  }
  std::int32_t at(int c, std::int64_t i) const {
    return graph_data[static_cast<std::size_t>(c) * static_cast<std::size_t>(target_events) + static_cast<std::size_t>(i)];
  }
};

// First whole-file event of split s (counted from 1): ((s - 1) div 2) * P, plus P / 2 when s is
// even, with P = initial_events_per_file (integer halving, so for an odd P the even splits start
// half an event early). Splits overlap by half a split. 0 for a split below 1 or P below 1.
std::int64_t split_start_event(std::int64_t split, std::int64_t initial_events_per_file);
// One past the last whole-file event of split s: its start plus P.
std::int64_t split_end_event(std::int64_t split, std::int64_t initial_events_per_file);

}  // namespace trevant
