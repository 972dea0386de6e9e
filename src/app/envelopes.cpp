/*
 * Keeps, per channel, a pyramid of lowest and highest values over blocks of events, so the
 * extremes of a long range are read from a few blocks instead of every event. With a stride s the
 * events split into s interleaved phases (event p + k·s is event k of phase p), and each phase has
 * its own blocks. The base level holds blocks of kBaseEvents series events; each higher level
 * combines kFanOut blocks below it. EnvelopeCache builds one envelope per channel on first use and
 * patches them from the store's write log. KeptSeries does the same for a series computed from
 * other channels.
 */
#include "app/envelopes.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/data_store.h"
#include "platform/parallel.h"

namespace trevant {

namespace {
// Neutral start values: any real value replaces them in a min or max, and a phase with no events
// keeps them.
constexpr std::int32_t kNoLow = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kNoHigh = std::numeric_limits<std::int32_t>::min();
}  // namespace

// Block b of every phase covers the events b x 64 x s to (b + 1) x 64 x s - 1: 64 rows of s
// events, row k holding event 64b + k of each phase's series.
void ChannelEnvelope::make_base_blocks(const std::int32_t* values, std::int64_t b0, std::int64_t b1) {
  Level& base = levels_.front();
  const std::int64_t s = stride_;
  for (std::int64_t b = b0; b < b1; ++b) {
    // Block b's extremes for phase p sit at 2(b·s + p) in the level's array.
    std::int32_t* lohi = base.lohi.data() + 2 * b * s;  // phase p's lowest at 2p, highest at 2p + 1
    const std::int64_t first = b * kBaseEvents * s, end = std::min(first + kBaseEvents * s, events_);
    // With one phase the block is a plain run of events; first is below end because the block
    // count is rounded up from the event count.
    if (s == 1) {
      std::int32_t l = values[first], h = l;
      for (std::int64_t i = first + 1; i < end; ++i) {
        l = values[i] < l ? values[i] : l;
        h = values[i] > h ? values[i] : h;
      }
      lohi[0] = l;
      lohi[1] = h;
      continue;
    }
    for (std::int64_t p = 0; p < s; ++p) {  // a phase with no event in the block keeps neutral extremes
      lohi[2 * p] = kNoLow;
      lohi[2 * p + 1] = kNoHigh;
    }
    for (std::int64_t row = first; row < end; row += s) {
      const std::int32_t* v = values + row;
      // The last row can be short, so phases past its end take no value from it.
      const std::int64_t n = std::min(s, end - row);
      for (std::int64_t p = 0; p < n; ++p) {
        lohi[2 * p] = v[p] < lohi[2 * p] ? v[p] : lohi[2 * p];
        lohi[2 * p + 1] = v[p] > lohi[2 * p + 1] ? v[p] : lohi[2 * p + 1];
      }
    }
  }
}

void ChannelEnvelope::make_parent_blocks(std::size_t level, std::int64_t b0, std::int64_t b1) {
  const Level& below = levels_[level - 1];
  Level& up = levels_[level];
  const std::int64_t s = stride_;
  // Children are only combined up to the last block of the level below.
  const auto blocks_below = static_cast<std::int64_t>(below.blocks()) / s;
  for (std::int64_t b = b0; b < b1; ++b) {
    std::int32_t* lohi = up.lohi.data() + 2 * b * s;
    for (std::int64_t p = 0; p < s; ++p) {
      lohi[2 * p] = kNoLow;
      lohi[2 * p + 1] = kNoHigh;
    }
    for (std::int64_t c = b * kFanOut; c < std::min((b + 1) * kFanOut, blocks_below); ++c) {
      const std::int32_t* child = below.lohi.data() + 2 * c * s;
      for (std::int64_t p = 0; p < s; ++p) {
        lohi[2 * p] = std::min(lohi[2 * p], child[2 * p]);
        lohi[2 * p + 1] = std::max(lohi[2 * p + 1], child[2 * p + 1]);
      }
    }
  }
}

void ChannelEnvelope::build(std::span<const std::int32_t> values, std::int64_t stride) {
  levels_.clear();
  events_ = static_cast<std::int64_t>(values.size());
  // A stride below 1 is treated as 1.
  stride_ = std::max<std::int64_t>(1, stride);
  // An empty channel leaves no levels; min_max_series then scans events directly.
  if (events_ == 0) return;
  const std::int64_t s = stride_;
  // For example 1000 events at stride 3 give 334 events in phase 0 and 6 base blocks of 64.
  const std::int64_t series = (events_ + s - 1) / s;  // events of phase 0, the longest series
  std::int64_t blocks = (series + kBaseEvents - 1) / kBaseEvents;
  Level base;
  base.shift = kBaseShift;
  base.lohi.resize(static_cast<std::size_t>(2 * blocks * s));
  levels_.push_back(std::move(base));
  // Blocks in parts on several threads: each part writes only its own blocks.
  platform::parallel_ranges(0, blocks, std::max<std::int64_t>(1, 2048 / s),
                            [&](std::int64_t b0, std::int64_t b1) { make_base_blocks(values.data(), b0, b1); });
  // Parent levels are added until one block covers the whole series; they are made on this thread
  // after the base blocks are done.
  while (blocks > 1) {
    blocks = (blocks + kFanOut - 1) / kFanOut;
    Level up;
    up.shift = levels_.back().shift + kFanShift;
    up.lohi.resize(static_cast<std::size_t>(2 * blocks * s));
    levels_.push_back(std::move(up));
    make_parent_blocks(levels_.size() - 1, 0, blocks);
  }
}

void ChannelEnvelope::update(std::span<const std::int32_t> values, std::int64_t first, std::int64_t last) {
  // A changed event count or a missing pyramid cannot be patched, so it is rebuilt at the current
  // stride.
  if (static_cast<std::int64_t>(values.size()) != events_ || levels_.empty()) {
    build(values, stride_);
    return;
  }
  first = std::clamp<std::int64_t>(first, 0, events_ - 1);
  last = std::clamp<std::int64_t>(last, first, events_ - 1);
  const std::int64_t span = kBaseEvents * stride_;  // events under one block of every phase
  // For example at stride 1, events 100 to 300 touch base blocks 1 to 4 (b0 = 1, b1 = 5).
  std::int64_t b0 = first / span, b1 = last / span + 1;
  platform::parallel_ranges(b0, b1, std::max<std::int64_t>(1, 2048 / stride_),
                            [&](std::int64_t a, std::int64_t b) { make_base_blocks(values.data(), a, b); });
  for (std::size_t l = 1; l < levels_.size(); ++l) {
    b0 >>= kFanShift;
    // The block range shrinks by the fan-out at each level, rounding b1 up so a partly touched
    // parent is remade.
    b1 = ((b1 - 1) >> kFanShift) + 1;
    make_parent_blocks(l, b0, b1);
  }
}

std::pair<std::int32_t, std::int32_t> ChannelEnvelope::min_max(const std::int32_t* values, std::int64_t first,
                                                               std::int64_t last) const {
  const std::int64_t s = stride_;
  // At stride 1 the series index is the event index; otherwise the range is read in first's phase,
  // series events first/s to last/s.
  if (s == 1) return min_max_series(values, 0, first, last);
  return min_max_series(values, first % s, first / s, last / s);
}

std::pair<std::int32_t, std::int32_t> ChannelEnvelope::min_max_series(const std::int32_t* values, std::int64_t p,
                                                                      std::int64_t k_first, std::int64_t k_last) const {
  const std::int64_t s = stride_;
  const std::int32_t* series = values + p;
  // Neutral extremes to start from: the range is not empty, so every value comes from its events
  // or its blocks, and an event inside a whole block is never read.
  std::int32_t lo = kNoLow, hi = kNoHigh;
  auto scan = [&](std::int64_t from, std::int64_t to) {  // series events from .. to - 1
    for (std::int64_t k = from; k < to; ++k) {
      const std::int32_t v = series[k * s];
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
  };
  const std::int64_t end = k_last + 1;
  // The events before the first whole block, then the largest whole blocks that fit, then the
  // events after the last whole block.
  std::int64_t k = std::min(end, (k_first + kBaseEvents - 1) & ~(kBaseEvents - 1));
  scan(k_first, k);
  if (levels_.empty()) {
    scan(k, end);
    return {lo, hi};
  }
  const std::size_t top = levels_.size() - 1;
  // Each step takes the highest level whose block starts at k and still ends inside the range, so
  // with kBaseEvents 64 and the range 10 to 300 the events 10 to 63 and 256 to 300 are scanned and
  // the middle comes from blocks.
  while (k + kBaseEvents <= end) {
    std::size_t l = 0;
    while (l < top) {
      const std::int64_t size = std::int64_t{1} << levels_[l + 1].shift;
      if ((k & (size - 1)) != 0 || k + size > end) break;
      ++l;
    }
    const Level& lv = levels_[l];
    // Block index k >> shift of phase p, in the interleaved layout.
    const auto [block_lo, block_hi] = lv.at(static_cast<std::size_t>((k >> lv.shift) * s + p));
    lo = block_lo < lo ? block_lo : lo;
    hi = block_hi > hi ? block_hi : hi;
    k += std::int64_t{1} << lv.shift;
  }
  scan(k, end);
  return {lo, hi};
}

std::int64_t ChannelEnvelope::bytes() const {
  std::int64_t b = 0;
  // Counts reserved capacity, not only the used part.
  for (const Level& l : levels_) b += static_cast<std::int64_t>(l.lohi.capacity() * sizeof(std::int32_t));
  return b;
}

void EnvelopeCache::follow(const DataStore& st) {
  // Nothing was written since the last look.
  if (writes_ == st.channel_writes) return;
  // The ranges the store logged since the last look, gathered first: when some write is not in
  // the log every envelope is made again at its next use.
  struct Range {
    int channel;
    std::int64_t first, last;
  };
  std::vector<Range> ranges;
  const bool all_logged = st.replay_writes_since(writes_, [&](int c, std::int64_t first, std::int64_t last) {
    ranges.push_back({c, first, last});
  });
  if (all_logged) {
    for (const Range& r : ranges) {
      const auto k = static_cast<std::size_t>(r.channel);
      // Envelopes not yet built need no patching: they are made in full when first asked for.
      if (k < built_.size() && built_[k]) envelopes_[k].update(st.channel(r.channel), r.first, r.last);
    }
  } else {
    // With a gap in the log no envelope can be trusted, so all are dropped and rebuilt lazily.
    envelopes_.assign(envelopes_.size(), ChannelEnvelope{});
    built_.assign(built_.size(), false);
  }
  // Taken after the replay so the next look starts from this point.
  writes_ = st.follow_writes();
}

const ChannelEnvelope* EnvelopeCache::channel(const DataStore& st, int c, std::int64_t stride) {
  // Returns null for an unready split, a channel out of range or a stride below 1.
  if (!st.split_ready() || c < 0 || c >= st.number_of_channels || stride < 1) return nullptr;
  // A new data buffer, event count, stride or channel count starts the cache over; otherwise only
  // the logged writes are applied.
  if (data_ != st.graph_data.data() || events_ != st.target_events || stride_ != stride ||
      envelopes_.size() != static_cast<std::size_t>(st.number_of_channels)) {
    clear();
    data_ = st.graph_data.data();
    events_ = st.target_events;
    stride_ = stride;
    writes_ = st.follow_writes();
    envelopes_.resize(static_cast<std::size_t>(st.number_of_channels));
    built_.assign(static_cast<std::size_t>(st.number_of_channels), false);
  } else {
    follow(st);
  }
  const auto k = static_cast<std::size_t>(c);
  // Each channel is built once here and then kept up to date by follow.
  if (!built_[k]) {
    envelopes_[k].build(st.channel(c), stride);
    built_[k] = true;
    ++builds_;
  }
  return &envelopes_[k];
}

void EnvelopeCache::clear() {
  builds_ = 0;
  data_ = nullptr;
  // Unset values so that the next channel call sees a change and starts over.
  events_ = -1;
  stride_ = 1;
  writes_ = 0;
  envelopes_.clear();
  built_.clear();
}

const ChannelEnvelope& KeptSeries::get(const DataStore& st, std::int64_t stride, std::span<const int> sources,
                                       const Make& make) {
  stride = std::max<std::int64_t>(1, stride);
  // A new buffer, a new event count or no build yet means the whole series must be made.
  bool whole = data_ != st.graph_data.data() || events_ != st.target_events || builds_ == 0;
  if (!whole && writes_ != st.channel_writes) {
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;  // written events of the sources
    // Only writes to the source channels matter; a write missing from the log forces a full
    // remake.
    whole = !st.replay_writes_since(writes_, [&](int c, std::int64_t first, std::int64_t last) {
      if (std::find(sources.begin(), sources.end(), c) != sources.end()) ranges.emplace_back(first, last);
    });
    for (std::size_t k = 0; !whole && k < ranges.size(); ++k) {
      const auto [first, last] = ranges[k];
      // make fills the written stretch of the kept values, given its first event; the envelope is
      // patched alongside if it exists.
      make(first, std::span<std::int32_t>(values_).subspan(static_cast<std::size_t>(first),
                                                           static_cast<std::size_t>(last - first + 1)));
      if (enveloped_) envelope_.update(values_, first, last);
      ++range_updates_;
    }
  }
  writes_ = st.follow_writes();
  if (whole) {
    data_ = st.graph_data.data();
    events_ = st.target_events;
    // A negative event count gives an empty series.
    values_.assign(static_cast<std::size_t>(std::max<std::int64_t>(0, events_)), 0);
    make(0, values_);
    ++builds_;
    // The old envelope no longer matches the new values.
    enveloped_ = false;
  }
  // The envelope is rebuilt after a full remake or when a different stride is asked for.
  if (!enveloped_ || envelope_.stride() != stride) {
    ChannelEnvelope e;
    e.build(values_, stride);
    envelope_ = std::move(e);
    enveloped_ = true;
  }
  return envelope_;
}

// The number of channels whose envelopes are currently built.
int EnvelopeCache::held() const { return static_cast<int>(std::count(built_.begin(), built_.end(), true)); }

std::int64_t EnvelopeCache::bytes() const {
  std::int64_t b = 0;
  for (const ChannelEnvelope& e : envelopes_) b += e.bytes();
  return b;
}

}  // namespace trevant
