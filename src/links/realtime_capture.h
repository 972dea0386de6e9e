// Realtime capture kernels: the settings read from the boxes (with their fallbacks and limits),
// the averaging rings, and the capture of averaged frames into the channels of a split with the
// window sliding when it is full.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "links/realtime_frame.h"

namespace trevant {

inline constexpr int kRealtimeRingSize = 100;  // entries per axis of each ring

// Averaging count: 3 when the text does not parse or is above the ring size, 1 when below 1.
int realtime_averaging_count(std::string_view text);
// Median window: 5 when the text does not parse, held to 1..100.
int realtime_median_window(std::string_view text);
// Buffer length in events: 10000 when the text does not parse or is below 1 event.
std::int64_t realtime_buffer_events(std::string_view text);
// Frames between redraws: 5 when the text does not parse, at least 1.
int realtime_graphs_update_count(std::string_view text);

// The averaging rings (the program's `realtime_acc` and `realtime_mag`, 300 values each): axis k
// at position p sits at 100 k + p.
struct RealtimeRings {
  std::span<double> acc;
  std::span<double> mag;
  bool usable() const { return acc.size() >= 3 * kRealtimeRingSize && mag.size() >= 3 * kRealtimeRingSize; }
};

struct RealtimeAverages {
  std::array<double, 3> acc{};
  std::array<double, 3> mag{};
};

// Stores the frame at `position` (taken back to 0 when the count has shrunk below it), returns the
// means over the first `count` entries (count held to 1..100) and advances `position`, wrapping
// to 0 at `count`. Rings that could not be allocated give the frame's own values.
RealtimeAverages push_realtime_frame(const RealtimeRings& rings, int& position, int count,
                                     const RealtimeFrame& frame);

// The channels of a split: channel c, event i at data[c * stride + i].
struct ChannelBlock {
  std::int32_t* data = nullptr;
  std::int64_t stride = 0;  // events per channel (target events)
  std::span<std::int32_t> channel(int c) const {
    return {data + static_cast<std::size_t>(c) * static_cast<std::size_t>(stride),
            static_cast<std::size_t>(stride)};
  }
};

// The channels the capture writes (and moves when sliding).
std::span<const int> realtime_capture_channels();

// One averaged frame to capture.
struct CapturedFrame {
  int temperature_digit = 0;
  RealtimeAverages averages;
};

struct RealtimeCaptureSettings {
  std::int64_t events = 0;            // N, the buffer length (at most the block's stride)
  bool slide = true;                  // "Slide when full?"
  std::array<double, 3> mag_offset{}; // raw units x4096, subtracted for the magnetic vector sum
};

struct RealtimeCaptureState {
  bool running = false;
  std::int64_t index = 0;  // next event to write
};

struct CaptureResult {
  int stored = 0;          // frames written
  bool reached_end = false;  // the index reached N at least once
};

// Writes the frame at the capture index and advances it. At N: without sliding capture stops;
// with sliding every capture channel moves one event earlier and the index becomes N - 1.
CaptureResult capture_frame(const ChannelBlock& block, RealtimeCaptureState& state,
                            const RealtimeCaptureSettings& settings, const CapturedFrame& frame);

// The same end state as capturing the frames one by one, with the channels moved once for the
// whole batch (a tick may bring many frames into a long window).
CaptureResult capture_frames(const ChannelBlock& block, RealtimeCaptureState& state,
                             const RealtimeCaptureSettings& settings,
                             std::span<const CapturedFrame> frames);

// The realtime median filter over a window of w events (1..100): out[t] = the value at position
// w / 2 of the sorted w events starting at t - (w - 1) / 2, for every t whose window lies inside
// the channel; the other events of `out` keep their values. A sorted window slides along, one
// value out and one in per event. `in` and `out` are distinct and of one length.
void realtime_median(std::span<const std::int32_t> in, int w, std::span<std::int32_t> out);

}  // namespace trevant
