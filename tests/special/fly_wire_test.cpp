// Fly-wire kernels on plain vectors: the offset sliders' arithmetic, the offset channels and the
// smoothing (sliding sums against the re-summed window).
#include "special/fly_wire.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace trevant {
namespace {

TEST(FlyWireOffsets, TypedValuesGiveSliderPositions) {
  struct Case {
    std::optional<double> g;
    int position;
  };
  for (const Case c : {Case{0.0, 25}, Case{0.07, 32}, Case{-0.07, 18}, Case{0.25, 50}, Case{-0.25, 0},
                       Case{0.3, 25},  // beyond the range: no offset, not the limit
                       Case{-0.26, 25}, Case{0.079, 32}, Case{std::nullopt, 25}, Case{std::nan(""), 25}})
    EXPECT_EQ(fly_offset_slider_position(c.g), c.position) << (c.g ? *c.g : -99);
  EXPECT_DOUBLE_EQ(fly_offset_g(32), 0.07);
  EXPECT_EQ(fly_offset_counts(32), 286);   // 0.07 x 4096 = 286.72
  EXPECT_EQ(fly_offset_counts(18), -286);
}

TEST(FlyWireOffsets, ChannelIsTheCopyPlusTheOffsetTruncated) {
  const std::vector<std::int32_t> copy{0, 100, -100, 2147483637};
  std::vector<std::int32_t> out(4);
  apply_fly_offset(copy, 26, out);  // +40.96
  EXPECT_EQ(out, (std::vector<std::int32_t>{40, 140, -59, 2147483647}));
}

std::array<std::vector<std::int32_t>, kFlyChannels> random_channels(std::size_t n, std::int32_t lo = -40000,
                                                                    std::int32_t hi = 40000) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<std::int32_t> d(lo, hi);
  std::array<std::vector<std::int32_t>, kFlyChannels> ch;
  for (auto& c : ch) {
    c.resize(n);
    for (auto& v : c) v = d(gen);
  }
  return ch;
}

std::array<std::vector<std::int32_t>, kFlyChannels> smooth(const std::array<std::vector<std::int32_t>, kFlyChannels>& in,
                                                           int w, WindowSums how) {
  std::array<std::vector<std::int32_t>, kFlyChannels> out;
  std::array<std::span<const std::int32_t>, kFlyChannels> i;
  std::array<std::span<std::int32_t>, kFlyChannels> o;
  for (std::size_t c = 0; c < kFlyChannels; ++c) {
    out[c].assign(in[c].size(), -1);
    i[c] = in[c];
    o[c] = out[c];
  }
  smooth_fly_channels(i, w, how, o);
  return out;
}

TEST(FlyWireSmoothing, SlidingSumsEqualTheResummedWindow) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* what;
    std::array<std::vector<std::int32_t>, kFlyChannels> in;
    std::vector<int> windows;
  };
  auto constant = [](std::size_t n, std::int32_t v) {
    std::array<std::vector<std::int32_t>, kFlyChannels> ch;
    for (auto& c : ch) c.assign(n, v);
    return ch;
  };
  auto uneven = random_channels(3000);
  uneven[2].resize(1000);
  uneven[4].resize(150);  // shorter than the widest window: all 0
  const std::vector<Case> cases{
      // 98 and 196: windows whose reciprocal rounds low, so a bare multiply would give 0 for a mean of 1.
      {"small", random_channels(5000), {1, 2, 3, 20, 98, 196, 199, 200, 201}},
      // Long enough for the lanes of each part and for parts that span two channels.
      {"long", random_channels(70001), {2, 3, 200}},
      {"full int32 range", random_channels(40000, kMin, kMax), {2, 98, 200}},
      // Every sum an exact multiple of the window, at the largest magnitudes.
      {"all maximum", constant(20000, kMax), {2, 98, 200}},
      {"all minimum", constant(20000, kMin), {2, 98, 200}},
      {"all one", constant(20000, 1), {98, 196}},
      {"channels of different lengths", uneven, {2, 200}},
      {"no event fits", random_channels(10), {20}},
  };
  for (const Case& c : cases)
    for (const int w : c.windows)
      EXPECT_EQ(smooth(c.in, w, WindowSums::Sliding), smooth(c.in, w, WindowSums::Resummed)) << c.what << ", w = " << w;
}

TEST(FlyWireSmoothing, AWindowOfTwoIsTheMeanOfTheEventAndTheOneBefore) {
  std::array<std::vector<std::int32_t>, kFlyChannels> in;
  for (auto& c : in) c = {10, 20, 31, -7, 5};
  const auto out = smooth(in, 2, WindowSums::Sliding);
  EXPECT_EQ(out[3], (std::vector<std::int32_t>{0, 15, 25, 12, 0}));  // the last event stays 0
}

}  // namespace
}  // namespace trevant
