/*
 * Builds and answers per-channel minimum and maximum pyramids, and keeps one per channel of the
 * loaded split. build stores the extremes of each 64-event block as a base level, then stacks
 * levels of 8 blocks each until a level holds a single entry. min_max scans the loose events at
 * both ends of a range and, between them, takes at each step the largest aligned block that fits.
 * EnvelopeCache builds a channel's envelope on its first request and drops all of them once the
 * store's data pointer, target event count or write counter differs from what it last saw.
 */
#include "traces/display/envelopes.h"

#include <algorithm>

#include "app/data_store.h"
#include "platform/parallel.h"

namespace trevant {

void ChannelEnvelope::build(std::span<const std::int32_t> values) {
  levels_.clear();
  events_ = static_cast<std::int64_t>(values.size());
  if (events_ == 0) return;
  Level base;
  base.shift = kBaseShift;
  // Blocks round up: 130 events give 3 blocks, the last holding 2 events.
  const std::int64_t blocks = (events_ + kBaseEvents - 1) / kBaseEvents;
  base.lo.resize(static_cast<std::size_t>(blocks));
  base.hi.resize(static_cast<std::size_t>(blocks));
  // Blocks in parts on several threads: each part writes only its own blocks.
  platform::parallel_ranges(0, blocks, 2048, [&](std::int64_t b0, std::int64_t b1) {
    for (std::int64_t b = b0; b < b1; ++b) {
      const std::int64_t first = b * kBaseEvents, end = std::min(first + kBaseEvents, events_);
      // Every block holds at least one event, so seeding from its first event stays in range.
      std::int32_t lo = values[static_cast<std::size_t>(first)], hi = lo;
      for (std::int64_t i = first + 1; i < end; ++i) {
        const std::int32_t v = values[static_cast<std::size_t>(i)];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
      }
      base.lo[static_cast<std::size_t>(b)] = lo;
      base.hi[static_cast<std::size_t>(b)] = hi;
    }
  });
  levels_.push_back(std::move(base));
  // Levels stop at a single entry: 130 events give the 3-entry base level (shift 6) and one top
  // entry (shift 9).
  while (levels_.back().lo.size() > 1) {
    const Level& below = levels_.back();
    Level up;
    up.shift = below.shift + kFanShift;
    const std::size_t n = (below.lo.size() + kFanOut - 1) / kFanOut;
    up.lo.resize(n);
    up.hi.resize(n);
    for (std::size_t b = 0; b < n; ++b) {
      const std::size_t first = b * kFanOut, end = std::min(first + kFanOut, below.lo.size());
      up.lo[b] = *std::min_element(below.lo.begin() + static_cast<std::ptrdiff_t>(first),
                                   below.lo.begin() + static_cast<std::ptrdiff_t>(end));
      up.hi[b] = *std::max_element(below.hi.begin() + static_cast<std::ptrdiff_t>(first),
                                   below.hi.begin() + static_cast<std::ptrdiff_t>(end));
    }
    levels_.push_back(std::move(up));
  }
}

std::pair<std::int32_t, std::int32_t> ChannelEnvelope::min_max(const std::int32_t* values, std::int64_t first,
                                                               std::int64_t last) const {
  std::int32_t lo = values[first], hi = lo;
  auto scan = [&](std::int64_t from, std::int64_t to) {  // events from .. to - 1
    for (std::int64_t i = from; i < to; ++i) {
      lo = values[i] < lo ? values[i] : lo;
      hi = values[i] > hi ? values[i] : hi;
    }
  };
  const std::int64_t end = last + 1;
  // The events before the first whole block, then the largest whole blocks that fit, then the
  // events after the last whole block.
  std::int64_t i = std::min(end, (first + kBaseEvents - 1) & ~(kBaseEvents - 1));
  scan(first, i);
  // With no levels (nothing built, or an empty series built) every event is scanned.
  if (levels_.empty()) {
    scan(i, end);
    return {lo, hi};
  }
  const std::size_t top = levels_.size() - 1;
  while (i + kBaseEvents <= end) {
    std::size_t l = 0;
    // Climb while the next level's block starts at i and ends by end: i 512 with end 1200 takes
    // level-1 block 1, events 512..1023.
    while (l < top) {
      const std::int64_t size = std::int64_t{1} << levels_[l + 1].shift;
      if ((i & (size - 1)) != 0 || i + size > end) break;
      ++l;
    }
    const Level& lv = levels_[l];
    const auto b = static_cast<std::size_t>(i >> lv.shift);
    lo = lv.lo[b] < lo ? lv.lo[b] : lo;
    hi = lv.hi[b] > hi ? lv.hi[b] : hi;
    i += std::int64_t{1} << lv.shift;
  }
  scan(i, end);
  return {lo, hi};
}

std::int64_t ChannelEnvelope::bytes() const {
  std::int64_t b = 0;
  // Capacity is counted, so memory the vectors have reserved but not filled is included.
  for (const Level& l : levels_) b += static_cast<std::int64_t>((l.lo.capacity() + l.hi.capacity()) * sizeof(std::int32_t));
  return b;
}

const ChannelEnvelope* EnvelopeCache::channel(const DataStore& st, int c) {
  if (!st.split_ready() || c < 0 || c >= st.number_of_channels) return nullptr;
  // Any change of data pointer, event count or write counter drops every envelope, whether built
  // or not.
  if (data_ != st.graph_data.data() || events_ != st.target_events || writes_ != st.channel_writes) {
    clear();
    data_ = st.graph_data.data();
    events_ = st.target_events;
    writes_ = st.channel_writes;
    envelopes_.resize(static_cast<std::size_t>(st.number_of_channels));
    built_.assign(static_cast<std::size_t>(st.number_of_channels), false);
  }
  const auto k = static_cast<std::size_t>(c);
  if (!built_[k]) {
    envelopes_[k].build(st.channel(c));
    built_[k] = true;
  }
  // The pointer stays valid only until the cache next resets its vector.
  return &envelopes_[k];
}

void EnvelopeCache::clear() {
  data_ = nullptr;
  events_ = -1;
  writes_ = 0;
  envelopes_.clear();
  built_.clear();
}

int EnvelopeCache::held() const { return static_cast<int>(std::count(built_.begin(), built_.end(), true)); }

std::int64_t EnvelopeCache::bytes() const {
  std::int64_t b = 0;
  for (const ChannelEnvelope& e : envelopes_) b += e.bytes();
  return b;
}

}  // namespace trevant
