// The 3-D frame's rules on plain values: the boxes' fallbacks, the scene coordinates, the split
// start event, and the captured image's flip, swap and inversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "render/frame/frame_rules.h"

namespace trevant {
namespace {

TEST(FrameRules, PollingIntervalTakes5To1000AndElse50) {
  const struct {
    const char* text;
    int ms;
  } cases[] = {{"4", 50}, {"5", 5}, {"30", 30}, {"1000", 1000}, {"1001", 50}, {"", 50}, {"ab", 50}, {"-7", 50}, {"12.5", 50}};
  // The text is printed in quotes so that the empty case shows up as "" in a failure message.
  for (const auto& c : cases) EXPECT_EQ(polling_interval_ms(c.text), c.ms) << '"' << c.text << '"';
}

// A rate that is not a finite number falls back to 0.2. Opacity is read as a percent, so "40"
// gives 0.4, and anything outside 0 to 100 or empty gives 1.0. gl_side returns its second argument
// when the text is zero or not a number.
TEST(FrameRules, BoxesFallBackOrKeepTheirLastValue) {
  EXPECT_DOUBLE_EQ(autospin_rate("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(autospin_rate("x"), 0.2);
  EXPECT_DOUBLE_EQ(autospin_rate("nan"), 0.2);
  EXPECT_DOUBLE_EQ(histogram_opacity("40"), 0.4);
  EXPECT_DOUBLE_EQ(histogram_opacity("101"), 1.0);
  EXPECT_DOUBLE_EQ(histogram_opacity(""), 1.0);
  EXPECT_EQ(gl_side("800", 1111), 800);
  EXPECT_EQ(gl_side("0", 500), 500);
  EXPECT_EQ(gl_side("big", 500), 500);
  // Boxes without a fallback keep what they held before.
  EXPECT_EQ(int_or_keep("12", 3), 12);
  EXPECT_EQ(int_or_keep("", 3), 3);
  EXPECT_EQ(int_or_keep("ab", -4), -4);
}

// The scene is 3 units high with y pointing up, so the half width is 1.5 × width / height: 1.5 ×
// 1000 / 500 = 3. A height of 0 is taken as 1, giving 1.5 × 100 = 150.
TEST(FrameRules, PixelsMapToTheSceneAndAZeroHeightIsOne) {
  const ScenePoint centre = pixel_to_scene(500, 250, 1000, 500);
  EXPECT_DOUBLE_EQ(centre.x, 0);
  EXPECT_DOUBLE_EQ(centre.y, 0);
  const ScenePoint corner = pixel_to_scene(0, 0, 1000, 500);
  EXPECT_DOUBLE_EQ(corner.x, -3.0);
  EXPECT_DOUBLE_EQ(corner.y, 1.5);
  EXPECT_DOUBLE_EQ(scene_half_width(1000, 500), 3.0);
  EXPECT_DOUBLE_EQ(scene_half_width(100, 0), 150.0);
}

// The first event is n × p / 2, for example 3 × 1000 / 2 = 1500. A negative n or a zero period
// gives 0.
TEST(FrameRules, SplitStartsFollowTheHalfSplitRule) {
  const std::int64_t p = 1000;
  EXPECT_EQ(split_first_event(0, p), 0);
  EXPECT_EQ(split_first_event(1, p), 500);
  EXPECT_EQ(split_first_event(2, p), 1000);
  EXPECT_EQ(split_first_event(3, p), 1500);
  EXPECT_EQ(split_first_event(-1, p), 0);
  EXPECT_EQ(split_first_event(5, 0), 0);
}

// Since 5000 × 5000 × 3 = 75,000,000 fits and 75,015,000 does not, kPixelsBytes lies in that
// range. A zero side is refused, and 10 × 10 × 3 = 300 bytes does not fit in 299.
TEST(FrameRules, ReadBackFitsTheBufferOrIsRefused) {
  EXPECT_EQ(read_back_bytes(1111, 500, kPixelsBytes), 1111u * 500u * 3u);
  EXPECT_FALSE(read_back_bytes(5000, 5001, kPixelsBytes));  // 75,015,000 bytes
  EXPECT_TRUE(read_back_bytes(5000, 5000, kPixelsBytes));
  EXPECT_FALSE(read_back_bytes(0, 10, kPixelsBytes));
  EXPECT_FALSE(read_back_bytes(10, 10, 299));
}

// Output row r comes from input row h − 1 − r with the channels reversed, so the top row (7,8,9)
// (10,11,12) becomes 9,8,7 12,11,10 and comes first.
TEST(FrameRules, ReadBackBecomesBgrRowsFromTheTop) {
  // 2 x 2: bottom row (1,2,3) (4,5,6), top row (7,8,9) (10,11,12), as GL reads them.
  const std::vector<std::uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<std::uint8_t> bgr(12);
  flip_rgb_to_bgr_top_down(rgb, 2, 2, bgr);
  EXPECT_EQ(bgr, (std::vector<std::uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
}

// Only exact pure primaries stay as they are. Every other pixel becomes 255 − c in each channel,
// so one step off red already inverts.
TEST(FrameRules, InversionKeepsPurePrimariesOnly) {
  // (B, G, R) in, (B, G, R) out.
  const struct {
    std::uint8_t in[3], out[3];
  } cases[] = {
      {{0, 0, 255}, {0, 0, 255}},      // red stays
      {{0, 255, 0}, {0, 255, 0}},      // green stays
      {{255, 0, 0}, {255, 0, 0}},      // blue stays
      {{0, 0, 254}, {255, 255, 1}},    // almost red inverts
      {{0, 0, 0}, {255, 255, 255}},    // black to white
      {{255, 255, 255}, {0, 0, 0}},    // white to black
      {{0, 255, 255}, {255, 0, 0}},    // yellow to blue
      {{10, 20, 30}, {245, 235, 225}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> px(c.in, c.in + 3);
    invert_except_primaries(px);
    EXPECT_EQ(px, std::vector<std::uint8_t>(c.out, c.out + 3)) << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]);
  }
  EXPECT_EQ(max_channel_value(std::vector<std::uint8_t>{3, 200, 7}), 200);
}

// The plain per-pixel forms the fast ones must equal.
void naive_flip(const std::vector<std::uint8_t>& src, int w, int h, std::vector<std::uint8_t>& dst) {
  // This is the definition the fast flip is held to: destination channel c is source channel 2 − c
  // of the mirrored row.
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        dst[(static_cast<std::size_t>(r) * w + x) * 3 + c] = src[(static_cast<std::size_t>(h - 1 - r) * w + x) * 3 + 2 - c];
}
void naive_invert(std::vector<std::uint8_t>& p) {
  // The bound i + 2 < size leaves any trailing bytes that do not make a whole pixel untouched.
  for (std::size_t i = 0; i + 2 < p.size(); i += 3) {
    const int b = p[i], g = p[i + 1], r = p[i + 2];
    if ((b == 0 && g == 0 && r == 255) || (b == 0 && g == 255 && r == 0) || (b == 255 && g == 0 && r == 0)) continue;
    for (int c = 0; c < 3; ++c) p[i + c] = static_cast<std::uint8_t>(255 - p[i + c]);
  }
}

TEST(FrameRules, FastFlipAndInversionEqualThePlainPerPixelForms) {
  // Odd widths (rows that end between vectors) and pictures with many 0, 255 and primaries.
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{6, 2}, std::pair{37, 5}, std::pair{1111, 3}}) {
    std::vector<std::uint8_t> img(static_cast<std::size_t>(w) * h * 3);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < img.size(); i += 3) {
      // A fixed-seed linear congruential step makes every run build the same pictures.
      seed = seed * 1664525u + 1013904223u;
      const std::uint8_t kinds[][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}};
      // About a third of the pixels take an exact primary, white or black, which exercises the
      // kept and inverted edge values. The rest take the seed's low three bytes.
      if ((seed >> 24) % 3 == 0) {
        const auto& k = kinds[(seed >> 8) % 5];
        for (int c = 0; c < 3; ++c) img[i + c] = k[c];
      } else {
        for (int c = 0; c < 3; ++c) img[i + c] = static_cast<std::uint8_t>(seed >> (8 * c));
      }
    }
    std::vector<std::uint8_t> fast(img.size()), plain(img.size());
    flip_rgb_to_bgr_top_down(img, w, h, fast);
    naive_flip(img, w, h, plain);
    EXPECT_EQ(fast, plain) << w << " x " << h;
    std::vector<std::uint8_t> fast_inv = img, plain_inv = img;
    invert_except_primaries(fast_inv);
    naive_invert(plain_inv);
    EXPECT_EQ(fast_inv, plain_inv) << w << " x " << h;
  }
}

}  // namespace
}  // namespace trevant
