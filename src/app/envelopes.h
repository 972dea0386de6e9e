// Minimum and maximum envelopes of the channels the raw and undersampled modes draw, so a pixel
// column of a view of many events costs the events at its two ends and a few blocks between them
// instead of one step per event.
//
// A `ChannelEnvelope` is made for a stride s: it covers, for each phase p < s, the series of the
// events p, p + s, p + 2s, ... (the events the undersampled mode draws with step s; s = 1 is the
// raw mode's series of every event). Per block of kBaseEvents (64) events of a series it keeps the
// lowest and highest value, and above that levels whose blocks hold kFanOut (8) blocks of the
// level below. Two int32 per 64 events and the levels above take 1/28 of the channel's memory,
// whatever the stride (the s series hold N / s events each). The extremes are exact, so a column
// drawn from them sets the very pixels a pass over its events sets.
//
// `EnvelopeCache` keeps one envelope per channel of the loaded split, all of one stride (asking
// for another stride drops them). A channel's envelope is made the first time it is asked for and
// kept while the store holds the same split and hands out no write access to its channels
// (DataStore::channel_writes). The writes the store logged (a channel handed out whole, an event,
// or a range: DataStore::replay_writes_since) are replayed onto the written channels' envelopes
// over those ranges only; after a write it did not log (the decoders') every envelope is made
// again at its next use, so a rotation or an offset applied in place is seen at the next redraw
// either way.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace trevant {

struct DataStore;

class ChannelEnvelope {
 public:
  static constexpr int kBaseShift = 6;  // 64 events of a series per block of the first level
  static constexpr std::int64_t kBaseEvents = std::int64_t{1} << kBaseShift;
  static constexpr int kFanShift = 3;  // 8 blocks of a level per block of the next
  static constexpr std::int64_t kFanOut = std::int64_t{1} << kFanShift;

  void build(std::span<const std::int32_t> values, std::int64_t stride = 1);
  // The envelope after values[first..last] (events of the channel it was made from, both
  // included) were rewritten: the blocks over them and their parents are made again.
  void update(std::span<const std::int32_t> values, std::int64_t first, std::int64_t last);
  // Lowest and highest of the events first, first + s, ..., last of the series (s the stride;
  // first <= last, last - first a multiple of s, both inside the channel it was made from).
  std::pair<std::int32_t, std::int32_t> min_max(const std::int32_t* values, std::int64_t first, std::int64_t last) const;
  // The same in series numbers: events p + k x s for k = k_first .. k_last of phase p < s
  // (k_first <= k_last). Painters that walk a series column by column know p and k without a
  // division, and only the events outside whole blocks are read from `values`.
  std::pair<std::int32_t, std::int32_t> min_max_series(const std::int32_t* values, std::int64_t p,
                                                       std::int64_t k_first, std::int64_t k_last) const;
  // Lowest and highest of the base block of phase p that holds series number k (one of its
  // events exists): the block's events that the channel holds.
  std::pair<std::int32_t, std::int32_t> base_block(std::int64_t p, std::int64_t k) const {
    return levels_.front().at(static_cast<std::size_t>((k >> kBaseShift) * stride_ + p));
  }
  // Asks the memory for the base block of phase p that holds series number k, ahead of its use.
  void prefetch_base_block(std::int64_t p, std::int64_t k) const {
    __builtin_prefetch(levels_.front().lohi.data() + 2 * ((k >> kBaseShift) * stride_ + p));
  }
  // The levels (0: the base blocks of kBaseEvents series events; each next one kFanOut times
  // coarser), the series events under a block of level l (1 << level_shift(l)), and the lowest
  // and highest of block b of level l of phase p (one of its events exists).
  int levels() const { return static_cast<int>(levels_.size()); }
  int level_shift(int l) const { return levels_[static_cast<std::size_t>(l)].shift; }
  std::pair<std::int32_t, std::int32_t> block(int l, std::int64_t p, std::int64_t b) const {
    return levels_[static_cast<std::size_t>(l)].at(static_cast<std::size_t>(b * stride_ + p));
  }
  std::int64_t events() const { return events_; }
  std::int64_t stride() const { return stride_; }
  // Memory held by the levels, in bytes.
  std::int64_t bytes() const;

 private:
  struct Level {
    int shift = 0;  // events of a series per block: 1 << shift
    // Block i = b * stride + p (block b of phase p): its lowest at 2i, its highest at 2i + 1, so
    // a look at a block reads one cache line.
    std::vector<std::int32_t> lohi;
    std::size_t blocks() const { return lohi.size() / 2; }
    std::pair<std::int32_t, std::int32_t> at(std::size_t i) const { return {lohi[2 * i], lohi[2 * i + 1]}; }
  };
  void make_base_blocks(const std::int32_t* values, std::int64_t b0, std::int64_t b1);
  void make_parent_blocks(std::size_t level, std::int64_t b0, std::int64_t b1);
  std::vector<Level> levels_;
  std::int64_t events_ = 0;
  std::int64_t stride_ = 1;
};

class EnvelopeCache {
 public:
  // The envelope of stride `stride` of channel c of the store's split, made now when missing or
  // stale; null when the store holds no split.
  const ChannelEnvelope* channel(const DataStore& st, int c, std::int64_t stride = 1);
  void clear();
  // Channels whose envelope is held, envelopes made since the cache was cleared (range updates
  // not counted) and memory held, in bytes (for tests and benchmarks).
  int held() const;
  std::int64_t builds() const { return builds_; }
  std::int64_t bytes() const;

 private:
  // Brings the held envelopes up to the store: range updates when every write since the last
  // look was logged as a range, else all dropped.
  void follow(const DataStore& st);
  const std::int32_t* data_ = nullptr;
  std::int64_t events_ = -1;
  std::int64_t stride_ = 1;
  std::uint64_t writes_ = 0;
  std::int64_t builds_ = 0;
  std::vector<ChannelEnvelope> envelopes_;
  std::vector<bool> built_;
};

// A series worked out from channels of the split, one value per event (the Kalman heading's
// difference from the smoothed heading), kept with its envelope while the store holds the same
// split, so a redraw of many events a column costs its columns, not its events. After writes the
// store logged, only the events they wrote of the series' source channels are worked out again
// (and their blocks of the envelope); after any other write, or for another stride, it is made
// again.
class KeptSeries {
 public:
  // `make(first, out)` writes the series' values of the events first .. first + out.size() - 1.
  using Make = std::function<void(std::int64_t first, std::span<std::int32_t> out)>;
  // The envelope (of stride `stride`) of the series that `make` writes from the channels
  // `sources`, one value per event of the store's split; `make` runs only over what is missing or
  // stale.
  const ChannelEnvelope& get(const DataStore& st, std::int64_t stride, std::span<const int> sources, const Make& make);
  // The series as last made (the events of the split).
  std::span<const std::int32_t> values() const { return values_; }
  // Times the series was made whole, and ranges of it made again after logged writes (for tests).
  std::int64_t builds() const { return builds_; }
  std::int64_t range_updates() const { return range_updates_; }

 private:
  const std::int32_t* data_ = nullptr;
  std::int64_t events_ = -1;
  std::uint64_t writes_ = 0;
  std::int64_t builds_ = 0, range_updates_ = 0;
  std::vector<std::int32_t> values_;
  ChannelEnvelope envelope_;
  bool enveloped_ = false;
};

}  // namespace trevant
