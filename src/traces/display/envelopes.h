// Minimum and maximum envelopes of the channels the raw-mode painter draws, so a pixel column of
// a view of many events costs the events at its two ends and a few blocks between them instead of
// one step per event.
//
// A `ChannelEnvelope` keeps, per block of kBaseEvents (64) events, the lowest and highest value,
// and above that levels whose blocks hold kFanOut (8) blocks of the level below. Two int32 per
// 64 events and the levels above take 1/28 of the channel's memory. The extremes are exact, so
// a column drawn from them sets the very pixels a pass over its events sets.
//
// `EnvelopeCache` keeps one envelope per channel of the loaded split. A channel's envelope is
// built the first time it is asked for and kept while the store hands out no write access to its
// channels (DataStore::channel_writes) and holds the same split; after any write it is built
// again at its next use, so a rotation or an offset applied in place is seen at the next redraw.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace trevant {

struct DataStore;

class ChannelEnvelope {
 public:
  static constexpr int kBaseShift = 6;  // 64 events per block of the first level
  static constexpr std::int64_t kBaseEvents = std::int64_t{1} << kBaseShift;
  static constexpr int kFanShift = 3;  // 8 blocks of a level per block of the next
  static constexpr std::int64_t kFanOut = std::int64_t{1} << kFanShift;

  void build(std::span<const std::int32_t> values);
  // Lowest and highest of values[first..last] (both included, inside the series the envelope was
  // built from, first <= last).
  std::pair<std::int32_t, std::int32_t> min_max(const std::int32_t* values, std::int64_t first, std::int64_t last) const;
  std::int64_t events() const { return events_; }
  // Memory held by the levels, in bytes.
  std::int64_t bytes() const;

 private:
  struct Level {
    int shift = 0;  // events per block: 1 << shift
    std::vector<std::int32_t> lo, hi;
  };
  std::vector<Level> levels_;
  std::int64_t events_ = 0;
};

class EnvelopeCache {
 public:
  // The envelope of channel c of the store's split, built now when missing or stale; null when
  // the store holds no split.
  const ChannelEnvelope* channel(const DataStore& st, int c);
  void clear();
  // Channels whose envelope is held and memory held, in bytes (for tests and benchmarks).
  int held() const;
  std::int64_t bytes() const;

 private:
  const std::int32_t* data_ = nullptr;
  std::int64_t events_ = -1;
  std::uint64_t writes_ = 0;
  std::vector<ChannelEnvelope> envelopes_;
  std::vector<bool> built_;
};

}  // namespace trevant
