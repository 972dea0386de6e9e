/*
 * Turns the text of the settings boxes into bounded numbers, runs the averaging rings and stores
 * averaged frames in a split's channels. A frame first goes through push_realtime_frame, and its
 * means become a CapturedFrame. capture_frames then writes such frames at the capture index
 * through write_event, and at the buffer end it either stops or slides the window. realtime_median
 * filters one channel afterwards. The caller owns the rings, the ring position and the capture
 * state, and these persist between calls.
 */
#include "links/realtime_capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/channels.h"
#include "platform/text.h"

namespace trevant {

int realtime_averaging_count(std::string_view text) {
  const auto v = platform::parse_int(text);
  // A count that is too large falls back to 3 instead of being clamped: "250" gives 3, while "0"
  // or "-4" give 1.
  if (!v || *v > kRealtimeRingSize) return 3;
  return std::max(*v, 1);
}

int realtime_median_window(std::string_view text) {
  const auto v = platform::parse_int(text);
  if (!v) return 5;
  // Unlike the averaging count, a large window is clamped: "250" gives 100.
  return std::clamp(*v, 1, kRealtimeRingSize);
}

std::int64_t realtime_buffer_events(std::string_view text) {
  const auto v = platform::parse_int64(text);
  if (!v || *v < 1) return 10000;
  return *v;
}

int realtime_graphs_update_count(std::string_view text) {
  const auto v = platform::parse_int(text);
  if (!v) return 5;
  return std::max(*v, 1);
}

RealtimeAverages push_realtime_frame(const RealtimeRings& rings, int& position, int count,
                                     const RealtimeFrame& frame) {
  // If the rings are too small for three axes of 100 entries, nothing is averaged and the frame
  // passes straight through.
  if (!rings.usable()) return {frame.acc, frame.mag};
  count = std::clamp(count, 1, kRealtimeRingSize);
  // A position left beyond a count that has since shrunk starts over at 0, so the write stays
  // inside the part of the ring being averaged.
  if (position < 0 || position >= count) position = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    rings.acc[k * kRealtimeRingSize + static_cast<std::size_t>(position)] = frame.acc[k];
    rings.mag[k * kRealtimeRingSize + static_cast<std::size_t>(position)] = frame.mag[k];
  }
  RealtimeAverages out;
  for (std::size_t k = 0; k < 3; ++k) {
    double sa = 0, sm = 0;
    // Only the first count entries of each axis are read; entries at and beyond count are neither
    // read nor written in this call.
    for (int p = 0; p < count; ++p) {
      sa += rings.acc[k * kRealtimeRingSize + static_cast<std::size_t>(p)];
      sm += rings.mag[k * kRealtimeRingSize + static_cast<std::size_t>(p)];
    }
    out.acc[k] = sa / count;
    out.mag[k] = sm / count;
  }
  // Example: with count 3 and position 2, the frame is stored at entry 2, entries 0-2 are averaged
  // and position wraps to 0.
  if (++position >= count) position = 0;
  return out;
}

namespace {

// Lists exactly the channels write_event writes; sliding moves each of them, so the two must stay
// in step.
constexpr int kCaptureChannels[] = {
    CH_TEMPERATURE, 0, 1, 2, 3, 4, 5, 14, 15, 16, 49, 50, 51, 53, 54, 55,
    CH_ACC_SMOOTH_VECSUM, CH_MAG_VECSUM};

void write_event(const ChannelBlock& block, std::int64_t i, const RealtimeCaptureSettings& s,
                 const CapturedFrame& f) {
  // Event i of channel c; i must be below the stride.
  const auto at = [&](int c) -> std::int32_t& {
    return block.data[static_cast<std::size_t>(c) * static_cast<std::size_t>(block.stride) +
                      static_cast<std::size_t>(i)];
  };
  at(CH_TEMPERATURE) = f.temperature_digit * 100;
  for (int k = 0; k < 3; ++k) {
    // Means are stored scaled by 4096 and truncated toward zero: 0.5 gives 2048, and -0.0003 gives
    // 0.
    const auto a = static_cast<std::int32_t>(f.averages.acc[static_cast<std::size_t>(k)] * 4096.0);
    const auto m = static_cast<std::int32_t>(f.averages.mag[static_cast<std::size_t>(k)] * 4096.0);
    // Each acceleration mean goes to three channels and each magnetic mean to two, all with the
    // same value.
    at(k) = a;
    at(14 + k) = a;
    at(49 + k) = a;
    at(3 + k) = m;
    at(53 + k) = m;
  }
  const auto sq = [](double v) { return v * v; };
  // Reads back the channels just written, so this must come after the loop; the sum uses the
  // truncated integers.
  at(CH_ACC_SMOOTH_VECSUM) = static_cast<std::int32_t>(
      std::sqrt(sq(at(14)) + sq(at(15)) + sq(at(16))));
  // The offsets are in the same x4096 units as the stored values and are taken off each axis
  // before the vector sum.
  at(CH_MAG_VECSUM) = static_cast<std::int32_t>(std::sqrt(
      sq(at(3) - s.mag_offset[0]) + sq(at(4) - s.mag_offset[1]) + sq(at(5) - s.mag_offset[2])));
}

}  // namespace

std::span<const int> realtime_capture_channels() { return kCaptureChannels; }

CaptureResult capture_frame(const ChannelBlock& block, RealtimeCaptureState& state,
                            const RealtimeCaptureSettings& settings, const CapturedFrame& frame) {
  return capture_frames(block, state, settings, std::span<const CapturedFrame>(&frame, 1));
}

CaptureResult capture_frames(const ChannelBlock& block, RealtimeCaptureState& state,
                             const RealtimeCaptureSettings& settings,
                             std::span<const CapturedFrame> frames) {
  CaptureResult result;
  // A buffer longer than the block's stride is cut to the stride; a zero length or a stopped
  // capture stores nothing.
  const std::int64_t n = std::min(settings.events, block.stride);
  if (n < 1 || !state.running) return result;
  state.index = std::clamp<std::int64_t>(state.index, 0, n);
  std::size_t next = 0;
  if (!settings.slide) {
    // Without sliding, frames after the one that fills event n - 1 are not stored and are not
    // counted in stored.
    while (next < frames.size() && state.running) {
      write_event(block, state.index, settings, frames[next++]);
      ++result.stored;
      if (++state.index >= n) {
        result.reached_end = true;
        state.running = false;
      }
    }
    return result;
  }
  // Sliding. Per frame the window would drop event 0 each time the index reaches n and go on at
  // n - 1, leaving the newest frame also in the last event. The end state is the last n - 1 values
  // of (the events held, then the batch) in [0, n - 1) and the newest frame at n - 1, so the
  // channels move once per batch.
  const auto count = static_cast<std::int64_t>(frames.size());
  if (count == 0) return result;
  result.stored = static_cast<int>(count);
  // There is still room for the whole batch, so it is appended and nothing moves.
  if (state.index + count < n) {
    for (const auto& f : frames) write_event(block, state.index++, settings, f);
    return result;
  }
  result.reached_end = true;
  // Events kept from before: at most the index, and at most the room that n - 1 leaves after the
  // batch. Example: with n 10, index 8 and three frames, held is 6, so events 2-7 move to 0-5, the
  // frames go to 6-8, the last also goes to 9, and the index ends at 9.
  const std::int64_t held = std::min(state.index, std::max<std::int64_t>(0, n - 1 - count));
  if (held > 0 && state.index > held) {
    for (const int c : kCaptureChannels) {
      auto ch = block.channel(c);
      // Source and destination overlap within a channel, hence memmove; when held is 0 nothing
      // moves, because the batch alone fills the window.
      std::memmove(ch.data(), ch.data() + (state.index - held),
                   static_cast<std::size_t>(held) * sizeof(std::int32_t));
    }
  }
  std::int64_t at = held;
  // Starts at the earliest frame that still fits: with held 0 and more than n - 1 frames, the
  // oldest frames of the batch are skipped.
  for (std::int64_t k = count - (n - 1 - held); k < count; ++k)
    write_event(block, at++, settings, frames[static_cast<std::size_t>(k)]);
  // When n exceeds 1, the newest frame ends up both at n - 2 and here at n - 1, as in the
  // one-by-one slide.
  write_event(block, n - 1, settings, frames.back());
  state.index = n - 1;
  return result;
}

void realtime_median(std::span<const std::int32_t> in, int w, std::span<std::int32_t> out) {
  w = std::clamp(w, 1, kRealtimeRingSize);
  const auto n = static_cast<std::int64_t>(std::min(in.size(), out.size()));
  const std::int64_t before = (w - 1) / 2;  // events of the window before t
  // With fewer events than the window, out is left untouched.
  if (n < w) return;
  std::vector<std::int32_t> window(in.begin(), in.begin() + w);
  std::sort(window.begin(), window.end());
  for (std::int64_t t = before;; ++t) {
    // Position w / 2 of the sorted window is the middle value for odd w and the upper of the two
    // middle values for even w: for w 4, the third smallest.
    out[static_cast<std::size_t>(t)] = window[static_cast<std::size_t>(w / 2)];
    const std::int64_t first = t - before;  // first event of this window
    // Stops after the last window that fits, so events near either end keep their values. Example:
    // with w 3 and in 5 1 4 2, out[1] is 4; then 5 leaves and 2 enters, giving 1 2 4, so out[2] is
    // 2; out[0] and out[3] stay as they were.
    if (first + w >= n) break;
    // Slide: the first value leaves, the one after the window enters.
    const std::int32_t leaving = in[static_cast<std::size_t>(first)];
    const std::int32_t entering = in[static_cast<std::size_t>(first + w)];
    // The leaving value is always in the window, so lower_bound finds one copy of it; inserting at
    // upper_bound keeps the window sorted.
    window.erase(std::lower_bound(window.begin(), window.end(), leaving));
    window.insert(std::upper_bound(window.begin(), window.end(), entering), entering);
  }
}

}  // namespace trevant
