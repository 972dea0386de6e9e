// The 2-D strip's vertex data on plain vectors: curve values and offsets, the view's x positions,
// the band's step, colours and heights, and the default amplitudes.
#include <gtest/gtest.h>

#include "split_fixture.h"
#include "vis3d/builders/strip_data.h"

namespace trevant {
namespace {

using test::Split;

// Event 2 of each curve's channel is set to 8192 and the buffer is prefilled with -9, so any slot
// the call leaves alone still reads -9. The offsets passed are {4096, 0, 8192}.
TEST(StripCurves, EachCurveHoldsItsChannelOverItsDivisorWithTheOffsetsOffTheMagnetometer) {
  const std::int64_t n = 3;
  Split s(n);
  for (int l = 0; l < kStripCurves; ++l) s.at(strip_curves()[static_cast<std::size_t>(l)].channel, 2) = 8192;
  std::vector<float> d(static_cast<std::size_t>(2 * kStripCurves * n), -9.0f);
  strip_all_curves_y(s.view(), {4096, 0, 8192}, d);
  // The buffer holds x,y float pairs laid out curve by curve, so the y of curve l at event 2 sits
  // at (l * n + 2) * 2 + 1; with n = 3 and l = 3 that is index 23.
  auto y = [&](int l) { return d[static_cast<std::size_t>((l * n + 2) * 2 + 1)]; };
  EXPECT_EQ(y(0), 2.0f);
  EXPECT_EQ(y(3), 1.0f);  // 8192 - 4096
  EXPECT_EQ(y(5), 0.0f);
  EXPECT_EQ(y(9), 2.0f);  // smoothed magnetometer: no offsets
  EXPECT_EQ(y(12), 81.92f);
  EXPECT_EQ(y(13), 8.192f);
  EXPECT_EQ(y(33), 8192.0f);
  EXPECT_EQ(strip_curves()[38].channel, CH_EULER_X);
  // Only the y halves are written, so the x of curve 0 keeps its -9.
  EXPECT_EQ(d[static_cast<std::size_t>((0 * n + 2) * 2)], -9.0f);  // x is the view's
  // A partial refresh writes its curves alone.
  std::vector<float> p(d.size(), -9.0f);
  // Only the curves of the VedbaSmooth part are refreshed: curve 16 gets its value and curve 15
  // keeps -9.
  strip_curves_y(s.view(), {}, strip_part_curves(StripPart::VedbaSmooth), p);
  EXPECT_EQ(p[static_cast<std::size_t>((16 * n + 2) * 2 + 1)], 2.0f);
  EXPECT_EQ(p[static_cast<std::size_t>((15 * n + 2) * 2 + 1)], -9.0f);
}

// The view runs from event 2 to event 5, which is four events over a width of 4, so the x values
// step by 1 from -2. They are checked on curve 44 of d and on slots 0 and 2 of each four-float row
// of d2.
TEST(StripViewX, RunsFromMinusTwoToJustUnderTwoAndAOneEventViewSitsAtMinusTwo) {
  const std::int64_t n = 10;
  std::vector<float> d(static_cast<std::size_t>(2 * kStripCurves * n)), d2(static_cast<std::size_t>(4 * n));
  strip_view_x(n, 2, 5, d, d2);
  const float want[] = {-2.0f, -1.0f, 0.0f, 1.0f};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(d[static_cast<std::size_t>(((44 * n) + 2 + k) * 2)], want[k]);
    EXPECT_EQ(d2[static_cast<std::size_t>(4 * (2 + k))], want[k]);
    EXPECT_EQ(d2[static_cast<std::size_t>(4 * (2 + k) + 2)], want[k]);
  }
  // A view of the single event 7 is placed at -2.
  strip_view_x(n, 7, 7, d, d2);
  EXPECT_EQ(d[7 * 2], -2.0f);
}

// The step is capped at 31 and never drops below 1, even for a zero scene width.
TEST(StripBand, StepsByTheSceneWidthUpToThirtyOne) {
  EXPECT_EQ(band_step(0, 20000, 900), 25);
  EXPECT_EQ(band_step(0, 200000, 900), 31);
  EXPECT_EQ(band_step(0, 10, 900), 1);
  EXPECT_EQ(band_step(0, 10, 0), 1);
}

// Over events 0 to 20000 at step 25 there are 801 samples. Mark value 2 at event 25 (sample 1)
// takes colours[1], the unmarked event 50 (sample 2) keeps 0.5 with 0 in its fourth slot, and
// every slot past sample 800 keeps its prefilled 5.0.
TEST(StripBand, MarkedSamplesTakeTheirColourAndTheBandItsHeights) {
  const std::int64_t n = 20001;
  std::vector<std::int32_t> marked(n, 0);
  marked[25] = 2;  // sample 1 at step 25
  marked[50] = 0;
  const std::vector<std::array<std::int32_t, 3>> colours = {{255, 0, 0}, {0, 255, 51}};
  std::vector<float> d2(static_cast<std::size_t>(4 * n), 5.0f), d2c(static_cast<std::size_t>(8 * n), 0.5f);
  const std::int64_t count = strip_marked_band(marked, 0, 20000, 900, colours, 0.2f, 0.0f, d2, d2c);
  EXPECT_EQ(count, 801);
  // Sample 1's x is spread over 801 samples across -2 to 2.
  EXPECT_EQ(d2[4], static_cast<float>(1.0 / 801 * 4 - 2));
  EXPECT_EQ((std::vector<float>(d2c.begin() + 8, d2c.begin() + 16)),
            (std::vector<float>{0, 1, 0.2f, 0.6f, 0, 1, 0.2f, 0.6f}));
  EXPECT_EQ((std::vector<float>(d2c.begin() + 16, d2c.begin() + 24)),
            (std::vector<float>{0.5f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0}));
  // Slots 1 and 3 of each sample carry the two heights passed in, 0.2 and 0.0.
  EXPECT_EQ(d2[1], 0.2f);
  EXPECT_EQ(d2[3], 0.0f);
  EXPECT_EQ(d2[4 * 800 + 1], 0.2f);
  EXPECT_EQ(d2[4 * 801 + 1], 5.0f);
}

// Temperature rises by 100 per event, so the view over events 2 to 6 spans 2200 to 2600. The call
// fills 21 rows of 31 floats each.
TEST(StripAmplitudes, PressureAndTemperatureTakeTheirRangeOverTheView) {
  Split s(10);
  for (int i = 0; i < 10; ++i) s.at(CH_TEMPERATURE, i) = 2000 + 100 * i, s.at(CH_PRESSURE, i) = 0;
  std::vector<float> rows;
  strip_default_amplitudes(s.view(), 2, 6, rows, 31);
  ASSERT_EQ(rows.size(), 21u * 31u);
  EXPECT_EQ(rows[31 * 1 + 3], 1.0f);
  // Row 2 holds the reciprocal of the range 4 in slot 1 and the minimum, 22, in slot 3.
  EXPECT_FLOAT_EQ(rows[31 * 2 + 1], 1.0f / 4.0f);  // 22 ... 26 degrees
  EXPECT_FLOAT_EQ(rows[31 * 2 + 3], 22.0f);
  EXPECT_EQ(rows[31 * 3 + 1], 1.0f);  // a flat zero pressure: 1 / 0 is not an amplitude
  EXPECT_EQ(rows[31 * 20 + 1], 1.0f);
}

}  // namespace
}  // namespace trevant
