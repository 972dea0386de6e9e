// Fly-wire kernels on plain vectors: the offset sliders' arithmetic, the offset channels and the
// smoothing (sliding sums against the re-summed window).
#include "special/fly_wire.h"

#include <gtest/gtest.h>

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

std::array<std::vector<std::int32_t>, kFlyChannels> random_channels(std::size_t n) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<std::int32_t> d(-40000, 40000);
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
  const auto in = random_channels(5000);
  for (const int w : {2, 3, 20, 199, 200}) EXPECT_EQ(smooth(in, w, WindowSums::Sliding), smooth(in, w, WindowSums::Resummed)) << w;
}

TEST(FlyWireSmoothing, AWindowOfTwoIsTheMeanOfTheEventAndTheOneBefore) {
  std::array<std::vector<std::int32_t>, kFlyChannels> in;
  for (auto& c : in) c = {10, 20, 31, -7, 5};
  const auto out = smooth(in, 2, WindowSums::Sliding);
  EXPECT_EQ(out[3], (std::vector<std::int32_t>{0, 15, 25, 12, 0}));  // the last event stays 0
}

}  // namespace
}  // namespace trevant
