// The channel store of the loaded split and the counts that size a load.
//
// `graph_data` is one channel-major int32 block of `number_of_channels` x `target_events`
// values: channel c at split event i is element c * target_events + i. Each value is a
// physical value times the channel's scale (channel_table.h).
//
// Counts are 64-bit: a card of many gigabytes holds more than 2^31 events.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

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

// The values of one kind for every event of the whole file (marked events, bitwise layers,
// rotation numbers), held in chunks of 65,536 events made at the first write of a non-zero value
// into them. An unwritten value reads 0 and costs nothing, so a card of billions of events costs
// 8 bytes per chunk until something is written, however often the arrays are read.
// Writing 0 where nothing was written makes no chunk.
template <class T>
class SparseEventArray {
 public:
  static constexpr int kChunkShift = 16;
  static constexpr std::size_t kChunk = std::size_t{1} << kChunkShift;

  // One value of a writable array: reads as a T, writes through set().
  class Ref {
   public:
    operator T() const { return a_->get(i_); }  // NOLINT(google-explicit-constructor)
    Ref& operator=(T v) {
      a_->set(i_, v);
      return *this;
    }
    Ref& operator=(const Ref& o) { return *this = static_cast<T>(o); }
    Ref(const Ref&) = default;

   private:
    friend class SparseEventArray;
    Ref(SparseEventArray* a, std::size_t i) : a_(a), i_(i) {}
    SparseEventArray* a_;
    std::size_t i_;
  };

  SparseEventArray() = default;
  // n values, all 0: only the table of chunks is allocated. Throws std::bad_alloc.
  explicit SparseEventArray(std::size_t n) : chunks_((n + kChunk - 1) >> kChunkShift), size_(n) {}
  SparseEventArray(SparseEventArray&& o) noexcept
      : chunks_(std::move(o.chunks_)), size_(std::exchange(o.size_, 0)), made_(std::exchange(o.made_, 0)) {}
  SparseEventArray& operator=(SparseEventArray&& o) noexcept {
    chunks_ = std::move(o.chunks_);
    size_ = std::exchange(o.size_, 0);
    made_ = std::exchange(o.made_, 0);
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T get(std::size_t i) const {
    const T* c = chunks_[i >> kChunkShift].get();
    return c ? c[i & (kChunk - 1)] : T{};
  }
  void set(std::size_t i, T v) {
    T* c = chunks_[i >> kChunkShift].get();
    if (!c) {
      if (v == T{}) return;
      c = make(i >> kChunkShift);
    }
    c[i & (kChunk - 1)] = v;
  }
  T operator[](std::size_t i) const { return get(i); }
  Ref operator[](std::size_t i) { return Ref(this, i); }

  // Values first ... first + out.size() - 1 (all inside the array) into out.
  void read(std::size_t first, std::span<T> out) const {
    for (std::size_t k = 0; k < out.size();) {
      const std::size_t i = first + k, c = i >> kChunkShift, at = i & (kChunk - 1);
      const std::size_t m = std::min(out.size() - k, kChunk - at);
      if (const T* p = chunks_[c].get()) std::copy_n(p + at, m, out.begin() + static_cast<std::ptrdiff_t>(k));
      else std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(k), m, T{});
      k += m;
    }
  }
  // in into values first ... first + in.size() - 1 (all inside the array).
  // A chunk is made only for a part that holds a value other than 0, as set() does.
  void write(std::size_t first, std::span<const T> in) {
    for (std::size_t k = 0; k < in.size();) {
      const std::size_t i = first + k, c = i >> kChunkShift, at = i & (kChunk - 1);
      const auto part = in.subspan(k, std::min(in.size() - k, kChunk - at));
      k += part.size();
      T* p = chunks_[c].get();
      if (!p) {
        if (std::all_of(part.begin(), part.end(), [](T v) { return v == T{}; })) continue;
        p = make(c);
      }
      std::copy(part.begin(), part.end(), p + at);
    }
  }
  // A window of events first ... that may reach outside the array (a split's channel and the whole
  // file): the part inside is written; read, the part outside gives 0.
  void write_clipped(std::int64_t first, std::span<const T> in) {
    const auto [i0, i1] = inside(first, in.size());
    if (i1 > i0) write(static_cast<std::size_t>(first + static_cast<std::int64_t>(i0)), in.subspan(i0, i1 - i0));
  }
  void read_clipped(std::int64_t first, std::span<T> out) const {
    const auto [i0, i1] = inside(first, out.size());
    if (i1 <= i0) {
      std::fill(out.begin(), out.end(), T{});
      return;
    }
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(i0), T{});
    read(static_cast<std::size_t>(first + static_cast<std::int64_t>(i0)), out.subspan(i0, i1 - i0));
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(i1), out.end(), T{});
  }
  // Every value, in order (for exports and tests).
  std::vector<T> values() const {
    std::vector<T> out(size_);
    read(0, out);
    return out;
  }
  // Every value to 0; the chunks are given back.
  void zero() {
    for (auto& c : chunks_) c.reset();
    made_ = 0;
  }
  void reset() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    size_ = 0;
    made_ = 0;
  }
  // Chunk c (values c * kChunk ...), or null while nothing was written into it.
  const T* chunk(std::size_t c) const { return chunks_[c].get(); }
  std::size_t chunk_count() const { return chunks_.size(); }
  // The memory held: the table and the chunks made.
  std::uint64_t held_bytes() const { return table_bytes(size_) + static_cast<std::uint64_t>(made_) * kChunk * sizeof(T); }
  static std::uint64_t table_bytes(std::size_t n) {
    return static_cast<std::uint64_t>((n + kChunk - 1) >> kChunkShift) * sizeof(std::unique_ptr<T[]>);
  }

 private:
  // The indices [i0, i1) of a window of n events from first that lie inside the array.
  std::pair<std::size_t, std::size_t> inside(std::int64_t first, std::size_t n) const {
    const std::int64_t lo = std::max<std::int64_t>(0, -first);
    const std::int64_t hi = std::min(static_cast<std::int64_t>(n), static_cast<std::int64_t>(size_) - first);
    if (hi <= lo) return {0, 0};
    return {static_cast<std::size_t>(lo), static_cast<std::size_t>(hi)};
  }
  T* make(std::size_t c) {
    chunks_[c] = std::make_unique<T[]>(kChunk);  // zeroed
    ++made_;
    return chunks_[c].get();
  }
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
  std::size_t made_ = 0;  // chunks made
};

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
  SparseEventArray<std::int32_t> marked_events_global;
  SparseEventArray<std::int32_t> global_bitwise_matrix;
  // Rotation corrections of the whole file: each event's stored-rotation number (from 1; 0 none)
  // and the marked-event value it was applied for.
  SparseEventArray<float> global_rotation_matrix;
  SparseEventArray<std::int32_t> global_rotation_matrix_marked_event_value;

  std::int32_t orv_day_counter = 0;  // day changes counted while decoding

  // Counts every hand-out of write access to the channels (the non-const channel() and at(), and
  // the decoders writing through graph_data). Whatever is computed from the channels and kept
  // (summaries for fast range statistics) stays valid only while this count is unchanged, or
  // follows the write log below. Readers take the const accessors, which leave both alone.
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

  // Channel c of the loaded split (target_events values); the hand-out is logged as a write of
  // the whole channel.
  std::span<std::int32_t> channel(int c) {
    log_write(c, 0, target_events - 1);
    return {graph_data.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(target_events),
            static_cast<std::size_t>(target_events)};
  }
  std::span<const std::int32_t> channel(int c) const {
    return {graph_data.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(target_events),
            static_cast<std::size_t>(target_events)};
  }
  // Event i of channel c; the hand-out is logged as a write of that event.
  std::int32_t& at(int c, std::int64_t i) {
    log_write(c, i, i);
    return graph_data[static_cast<std::size_t>(c) * static_cast<std::size_t>(target_events) + static_cast<std::size_t>(i)];
  }
  std::int32_t at(int c, std::int64_t i) const {
    return graph_data[static_cast<std::size_t>(c) * static_cast<std::size_t>(target_events) + static_cast<std::size_t>(i)];
  }

  // Events first..last of channel c, for a step that rewrites only them: counted and logged as a
  // write of that range only.
  std::span<std::int32_t> channel_range(int c, std::int64_t first, std::int64_t last) {
    if (target_events <= 0) return {};
    first = std::clamp<std::int64_t>(first, 0, target_events - 1);
    last = std::clamp<std::int64_t>(last, first, target_events - 1);
    log_write(c, first, last);
    return {graph_data.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(target_events) +
                static_cast<std::size_t>(first),
            static_cast<std::size_t>(last - first + 1)};
  }

  // The write log: each hand-out of write access through channel(), at() and channel_range() with
  // its channel and event range, so that what is kept from the channels (the trace painter's
  // envelopes) is brought up to date over the written channels' ranges instead of made again.
  // Consecutive hand-outs of one channel over touching ranges share an entry (an event-by-event
  // write costs one entry); the log keeps the newest kRangeWritesKept entries in a ring. Writes
  // through graph_data itself (the decoders) are counted but not logged, and nothing is logged
  // before something follows the log (follow_writes). A step that writes event by event takes
  // each channel's span once (one entry per channel) rather than at() per event.
  struct RangeWrite {
    int channel = 0;
    std::int64_t first = 0, last = 0;
    std::uint64_t first_write = 0, write = 0;  // the hand-outs (channel_writes counts) it covers
  };
  static constexpr std::size_t kRangeWritesKept = 64;
  // The count of hand-outs so far, for whatever keeps something computed from the channels and
  // follows the log from that count on: from the first call on, the store logs every hand-out.
  // Until then nothing reads the log, and a hand-out is only counted (an event written through
  // at() costs one increment, as a write that is not followed should).
  std::uint64_t follow_writes() const {
    writes_followed_ = true;
    return channel_writes;
  }
  // Calls each(channel, first, last) for the logged ranges of every hand-out after the count
  // `seen` and returns true; when some of them is not in the log (not logged, or pushed out of
  // it) calls nothing and returns false.
  template <class Each>
  bool replay_writes_since(std::uint64_t seen, Each&& each) const {
    if (seen >= channel_writes) return true;
    std::size_t k = 0;  // entries from the newest back that cover seen + 1 .. channel_writes
    std::uint64_t top = channel_writes;
    for (; k < logged_writes_; ++k) {
      const RangeWrite& w = logged_write(k);
      if (w.write != top) return false;
      if (w.first_write <= seen + 1) break;
      top = w.first_write - 1;
    }
    if (k == logged_writes_) return false;
    for (std::size_t j = k + 1; j-- > 0;) {
      const RangeWrite& w = logged_write(j);
      each(w.channel, w.first, w.last);
    }
    return true;
  }

 private:
  // The entry `back` places before the newest (0: the newest).
  const RangeWrite& logged_write(std::size_t back) const {
    return write_log_[(log_head_ + kRangeWritesKept - 1 - back) % kRangeWritesKept];
  }
  void log_write(int c, std::int64_t first, std::int64_t last) {
    const std::uint64_t n = ++channel_writes;
    // Not followed, or no split: nothing to log, the gap makes any follower start again.
    if (!writes_followed_ || last < first) return;
    if (logged_writes_ > 0) {
      RangeWrite& w = write_log_[(log_head_ + kRangeWritesKept - 1) % kRangeWritesKept];
      if (w.channel == c && w.write + 1 == n && first <= w.last + 1 && last + 1 >= w.first) {
        w.first = std::min(w.first, first);
        w.last = std::max(w.last, last);
        w.write = n;
        return;
      }
    }
    write_log_[log_head_] = RangeWrite{.channel = c, .first = first, .last = last, .first_write = n, .write = n};
    log_head_ = (log_head_ + 1) % kRangeWritesKept;
    logged_writes_ = std::min(logged_writes_ + 1, kRangeWritesKept);
  }
  std::array<RangeWrite, kRangeWritesKept> write_log_{};
  std::size_t log_head_ = 0, logged_writes_ = 0;  // next slot; entries held
  mutable bool writes_followed_ = false;           // set by follow_writes()
};

// First whole-file event of split s (counted from 1): ((s - 1) div 2) * P, plus P / 2 when s is
// even, with P = initial_events_per_file (integer halving, so for an odd P the even splits start
// half an event early). Splits overlap by half a split. 0 for a split below 1 or P below 1.
std::int64_t split_start_event(std::int64_t split, std::int64_t initial_events_per_file);
// One past the last whole-file event of split s: its start plus P.
std::int64_t split_end_event(std::int64_t split, std::int64_t initial_events_per_file);
// Events split s holds of a file of `total_events`: P, or the events left from its start when it
// would run past the file's end (the last split, often the one before it too). 0 when nothing is left.
std::int64_t split_event_count(std::int64_t split, std::int64_t initial_events_per_file, std::int64_t total_events);

}  // namespace trevant
