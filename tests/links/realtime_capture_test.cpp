/*
 * Tests the realtime capture helpers: reading the text settings, the averaging rings, writing
 * averaged frames into a split's channels, and the running median. Batch capture is compared with
 * a plain reference written here, in which frames are placed one by one with an explicit shift.
 * The median is compared with a reference that bubble-sorts each window. The split is
 * channel-major with kStride events per channel, so channel c, event i sits at c * kStride + i.
 */
#include "links/realtime_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "app/channel_table.h"
#include "app/channels.h"

namespace trevant {
namespace {

TEST(RealtimeSettings, FallbacksAndLimits) {
  struct Case {
    const char* text;
    int averaging, median;
    std::int64_t buffer;
  };
  // Read from the table: averaging falls back to 3 on unreadable text and above 100, and is raised
  // to 1 below 1; the median window falls back to 5 and is clamped to 1..100; the buffer falls
  // back to 10000 on unreadable text or anything below 1. "1e9" counts as unreadable, and
  // surrounding spaces are accepted.
  const Case cases[] = {
      {"7", 7, 7, 7},         {"abc", 3, 5, 10000},  {"", 3, 5, 10000},
      {"100", 100, 100, 100}, {"101", 3, 100, 101},  {"0", 1, 1, 10000},
      {"-4", 1, 1, 10000},    {"1e9", 3, 5, 10000},  {" 12 ", 12, 12, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(realtime_averaging_count(c.text), c.averaging);
    EXPECT_EQ(realtime_median_window(c.text), c.median);
    EXPECT_EQ(realtime_buffer_events(c.text), c.buffer);
  }
  EXPECT_EQ(realtime_graphs_update_count("x"), 5);
}

struct Rings {
  std::vector<double> acc = std::vector<double>(300), mag = std::vector<double>(300);
  operator RealtimeRings() { return {acc, mag}; }
};

// The axes differ by known factors, so each averaged axis is easy to predict.
RealtimeFrame frame_of(double v) {
  RealtimeFrame f;
  f.acc = {v, 2 * v, 3 * v};
  f.mag = {-v, 0, v};
  return f;
}

TEST(RealtimeRings, AveragesOverTheCountAndWraps) {
  Rings rings;
  int position = 0;
  push_realtime_frame(rings, position, 3, frame_of(1));
  push_realtime_frame(rings, position, 3, frame_of(2));
  // The slots hold frames 1, 2 and 6: acc[0] averages to 3, acc[2] to (3 + 6 + 18) / 3 = 9, and
  // the third push wraps the position to 0.
  auto avg = push_realtime_frame(rings, position, 3, frame_of(6));
  EXPECT_EQ(position, 0);
  EXPECT_DOUBLE_EQ(avg.acc[0], 3.0);
  EXPECT_DOUBLE_EQ(avg.acc[2], 9.0);
  EXPECT_DOUBLE_EQ(avg.mag[0], -3.0);
  avg = push_realtime_frame(rings, position, 3, frame_of(3));  // replaces the 1
  EXPECT_DOUBLE_EQ(avg.acc[0], (3.0 + 2 + 6) / 3);
}

// A count lowered while the ring position sat beyond it used to run the position past the ring.
TEST(RealtimeRings, RingOverrunWhenTheCountShrinks) {
  Rings rings;
  int position = 0;
  for (int k = 0; k < 8; ++k) push_realtime_frame(rings, position, 10, frame_of(1));
  ASSERT_EQ(position, 8);
  // Position 8 is past the new count of 3, so the frame goes to slot 0, and slots 0 to 2 then hold
  // 4, 1 and 1.
  const auto avg = push_realtime_frame(rings, position, 3, frame_of(4));
  EXPECT_EQ(position, 1);                       // stored at 0, then advanced
  EXPECT_DOUBLE_EQ(avg.acc[0], (4.0 + 1 + 1) / 3);  // the new frame is among the averaged
  for (int count : {0, -5, 1000}) {
    SCOPED_TRACE(count);
    for (int k = 0; k < 300; ++k) push_realtime_frame(rings, position, count, frame_of(k));
    EXPECT_GE(position, 0);
    EXPECT_LT(position, kRealtimeRingSize);
  }
  // Rings that could not be allocated: the frame stands alone.
  const auto alone = push_realtime_frame(RealtimeRings{}, position, 3, frame_of(2));
  EXPECT_DOUBLE_EQ(alone.acc[1], 4.0);
}

constexpr std::int64_t kStride = 8;

struct Split {
  std::vector<std::int32_t> data = std::vector<std::int32_t>(kNumberOfChannels * kStride, 0);
  ChannelBlock block() { return {data.data(), kStride}; }
  std::int32_t at(int c, std::int64_t i) const { return data[static_cast<std::size_t>(c * kStride + i)]; }
};

// The temperature digit shows up as digit * 100 in the temperature channel (7 gives 700), which
// lets the tests see which frame landed in which event.
CapturedFrame captured(int k) {
  CapturedFrame f;
  f.temperature_digit = k % 10;
  f.averages.acc = {k / 100.0, -k / 200.0, 0.5};
  f.averages.mag = {0.25, k / 300.0, -0.125};
  return f;
}

TEST(RealtimeCapture, WritesTheChannelsOfOneFrame) {
  Split split;
  RealtimeCaptureState state{true, 0};
  RealtimeCaptureSettings s;
  s.events = 5;
  s.mag_offset = {1024, 0, 0};
  CapturedFrame f;
  f.temperature_digit = 7;
  f.averages.acc = {0.5, 0, -0.25};
  f.averages.mag = {0.5, 0, 0};
  capture_frame(split.block(), state, s, f);
  EXPECT_EQ(state.index, 1);
  EXPECT_EQ(split.at(CH_TEMPERATURE, 0), 700);
  // Acceleration 0.5 comes out as 2048 and -0.25 as -1024, each axis in several channels. The
  // acceleration vector sum is sqrt(2048² + 1024²) truncated, and the magnetometer's sum is
  // expected at 1024, half its x channels' 2048.
  for (int c : {0, 14, 49}) EXPECT_EQ(split.at(c, 0), 2048);
  for (int c : {2, 16, 51}) EXPECT_EQ(split.at(c, 0), -1024);
  for (int c : {3, 53}) EXPECT_EQ(split.at(c, 0), 2048);
  EXPECT_EQ(split.at(CH_ACC_SMOOTH_VECSUM, 0), static_cast<std::int32_t>(std::sqrt(2048.0 * 2048 + 1024 * 1024)));
  EXPECT_EQ(split.at(CH_MAG_VECSUM, 0), 1024);
}

TEST(RealtimeCapture, SlidingOnAndOffAtFiveEvents) {
  for (const bool slide : {false, true}) {
    SCOPED_TRACE(slide ? "slide" : "no slide");
    Split split;
    RealtimeCaptureState state{true, 0};
    RealtimeCaptureSettings s;
    s.events = 5;
    s.slide = slide;
    for (int k = 1; k <= 7; ++k) capture_frame(split.block(), state, s, captured(k));
    if (!slide) {
      EXPECT_FALSE(state.running);
      EXPECT_EQ(state.index, 5);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(split.at(CH_TEMPERATURE, i), (i + 1) * 100);
      EXPECT_EQ(split.at(CH_TEMPERATURE, 5), 0);  // nothing past N
    } else {
      EXPECT_TRUE(state.running);
      EXPECT_EQ(state.index, 4);
      // The newest frame is the last event; the four before it precede it.
      const int expected[] = {4, 5, 6, 7, 7};
      for (int i = 0; i < 5; ++i) EXPECT_EQ(split.at(CH_TEMPERATURE, i), expected[i] * 100);
    }
  }
}

// Reference: each frame written at the index, the window moved by one whenever the index reaches N.
void capture_naive(Split& split, RealtimeCaptureState& state, const RealtimeCaptureSettings& s,
                   const std::vector<CapturedFrame>& frames) {
  for (const auto& f : frames) {
    if (!state.running) return;
    // Each frame is captured alone into a scratch split, so only capture_frame's per-frame values
    // are reused, while placement and sliding here are the reference's own.
    Split one;
    RealtimeCaptureState single{true, 0};
    RealtimeCaptureSettings s1 = s;
    s1.events = kStride;
    s1.slide = false;
    capture_frame(one.block(), single, s1, f);
    for (int c : realtime_capture_channels()) split.data[static_cast<std::size_t>(c * kStride + state.index)] = one.at(c, 0);
    // On reaching N without slide, capture stops; with slide, every channel shifts down one event
    // and the index returns to N - 1.
    if (++state.index == s.events) {
      if (!s.slide) {
        state.running = false;
      } else {
        for (int c : realtime_capture_channels())
          for (std::int64_t i = 0; i + 1 < s.events; ++i)
            split.data[static_cast<std::size_t>(c * kStride + i)] = split.at(c, i + 1);
        state.index = s.events - 1;
      }
    }
  }
}

TEST(RealtimeCapture, BatchesEqualFrameByFrame) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 400; ++trial) {
    RealtimeCaptureSettings s;
    // Seeded for repeatable runs: 1 to kStride events, sliding in about three trials of four, and
    // batches of 0 to 11 frames, empty ones included; the state and every event are compared after
    // each batch.
    s.events = 1 + static_cast<int>(rng() % kStride);
    s.slide = rng() % 4 != 0;
    Split fast, naive;
    RealtimeCaptureState a{true, 0}, b{true, 0};
    int next = 0;
    for (int tick = 0; tick < 6; ++tick) {
      std::vector<CapturedFrame> batch;
      const int n = static_cast<int>(rng() % 12);
      for (int k = 0; k < n; ++k) batch.push_back(captured(++next));
      capture_frames(fast.block(), a, s, batch);
      capture_naive(naive, b, s, batch);
      ASSERT_EQ(a.index, b.index) << "trial " << trial;
      ASSERT_EQ(a.running, b.running);
      for (int c : realtime_capture_channels())
        for (std::int64_t i = 0; i < s.events; ++i)
          ASSERT_EQ(fast.at(c, i), naive.at(c, i)) << "trial " << trial << " channel " << c << " event " << i;
    }
  }
}

// The filter as the button describes it: each window bubble-sorted, the value at w / 2 taken.
std::vector<std::int32_t> naive_realtime_median(const std::vector<std::int32_t>& in, int w, std::vector<std::int32_t> out) {
  const auto n = static_cast<std::int64_t>(in.size());
  // before counts the values ahead of the centre. With w = 4 it is 1, so with n = 4 only t = 1 has
  // a full window, {1, 2, 3, 4}, and it takes the sorted value at index 2, which is 3.
  const std::int64_t before = (w - 1) / 2;
  for (std::int64_t t = before; t - before + w <= n; ++t) {
    std::vector<std::int32_t> win(in.begin() + (t - before), in.begin() + (t - before + w));
    for (std::size_t i = 0; i < win.size(); ++i)
      for (std::size_t j = 0; j + 1 < win.size() - i; ++j)
        if (win[j] > win[j + 1]) std::swap(win[j], win[j + 1]);
    out[static_cast<std::size_t>(t)] = win[static_cast<std::size_t>(w / 2)];
  }
  return out;
}

TEST(RealtimeMedian, SortedWindowEqualsTheBubbleSortedOne) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> value(-5000, 5000);
  for (const int w : {1, 2, 3, 4, 5, 8, 21, 100}) {
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, static_cast<std::size_t>(w), std::size_t{257}}) {
      std::vector<std::int32_t> in(n);
      for (auto& v : in) v = value(rng) % 7 == 0 ? 3 : value(rng);  // with repeats
      // Prefilled with -1 so that outputs the median leaves unwritten are compared too.
      std::vector<std::int32_t> out(n, -1);
      realtime_median(in, w, out);
      EXPECT_EQ(out, naive_realtime_median(in, w, std::vector<std::int32_t>(n, -1))) << "w " << w << " n " << n;
    }
  }
}

// With an even window the last window reached one event past the channel, into the next channel.
TEST(RealtimeMedian, EvenWindowStaysInsideTheChannel) {
  std::vector<std::int32_t> data = {1, 2, 3, 4, 99};  // 99 stands for the next channel
  std::vector<std::int32_t> out(4, -1);
  realtime_median(std::span<const std::int32_t>(data).first(4), 4, out);
  // Only event 1 gets a median, 3; the rest keep -1, and 99 never enters a window.
  EXPECT_EQ(out, (std::vector<std::int32_t>{-1, 3, -1, -1}));
}

}  // namespace
}  // namespace trevant
