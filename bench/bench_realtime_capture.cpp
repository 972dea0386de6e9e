// Realtime capture: 100 frames arriving in one tick into a full 100,000-event window that slides.
// Moving the channels once per tick against once per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/channel_table.h"
#include "links/realtime_capture.h"

namespace trevant {
namespace {

constexpr std::int64_t kEvents = 100000;
constexpr int kFramesPerTick = 100;

// Frame k gets temperature digit k % 10, acceleration x k / 100 and magnetometer y k / 200, so
// frame 99 has digit 9, x 0.99 and y 0.495.
std::vector<CapturedFrame> tick_frames() {
  std::vector<CapturedFrame> frames(kFramesPerTick);
  for (int k = 0; k < kFramesPerTick; ++k) {
    frames[static_cast<std::size_t>(k)].temperature_digit = k % 10;
    frames[static_cast<std::size_t>(k)].averages.acc = {k / 100.0, 0.5, -0.5};
    frames[static_cast<std::size_t>(k)].averages.mag = {0.25, k / 200.0, 0.0};
  }
  return frames;
}

void BM_CaptureShiftPerTick(benchmark::State& state) {
  // The channels hold kNumberOfChannels times kEvents values, all set to 1 before timing; the
  // buffer and the state carry over from one iteration to the next.
  std::vector<std::int32_t> data(static_cast<std::size_t>(kNumberOfChannels * kEvents), 1);
  const ChannelBlock block{data.data(), kEvents};
  RealtimeCaptureSettings s;
  s.events = kEvents;
  // The state starts as the window full, with its second value at the last event, 99,999.
  RealtimeCaptureState st{true, kEvents - 1};
  const auto frames = tick_frames();
  for (auto _ : state) {
    // The per-tick case: all 100 frames in a single call.
    capture_frames(block, st, s, frames);
    // Keeps the writes to the channels from being dropped as unused.
    benchmark::DoNotOptimize(data.data());
  }
}
BENCHMARK(BM_CaptureShiftPerTick);

void BM_CaptureShiftPerFrame(benchmark::State& state) {
  std::vector<std::int32_t> data(static_cast<std::size_t>(kNumberOfChannels * kEvents), 1);
  const ChannelBlock block{data.data(), kEvents};
  RealtimeCaptureSettings s;
  s.events = kEvents;
  RealtimeCaptureState st{true, kEvents - 1};
  const auto frames = tick_frames();
  for (auto _ : state) {
    // The per-frame case: the same 100 frames, one call each.
    for (const auto& f : frames) capture_frame(block, st, s, f);
    benchmark::DoNotOptimize(data.data());
  }
}
BENCHMARK(BM_CaptureShiftPerFrame);

}  // namespace
}  // namespace trevant

