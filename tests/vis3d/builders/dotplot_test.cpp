// The X-Y dot plot and the ball on plain vectors: the axis list with the magnetometer offsets, the
// event filter, the time labels, a hand-worked 4-event plot in every scale mode, a generated split
// against a reference written from the builder's steps, the colour rule's edge cases, and the
// ball's directions and radii.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

#include "split_fixture.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

using test::Rows;
using test::Split;

// ---- axis list ----

TEST(AxisReader, TheMagnetometerOffsetsComeOffTheMagnetometerItsMediansAndItsMagnitudeOnly) {
  Split s(1);
  const MagnetometerOffsets off{100, 200, 300};
  for (int c : {CH_MAG_X, CH_MAG_SMOOTH_X, CH_MAG_NORM_X, CH_MAG_MEDIAN_X}) s.at(c, 0) = 4096 + 100;
  for (int c : {CH_MAG_Y, CH_MAG_SMOOTH_Y, CH_MAG_NORM_Y, CH_MAG_MEDIAN_Y}) s.at(c, 0) = 8192 + 200;
  for (int c : {CH_MAG_Z, CH_MAG_SMOOTH_Z, CH_MAG_NORM_Z, CH_MAG_MEDIAN_Z}) s.at(c, 0) = 300;
  s.at(CH_PITCH, 0) = 1000;
  s.at(CH_GPS_LATITUDE, 0) = 515000000;
  struct Case {
    int index;
    double want;
  };
  // The quotients with no offset taken off, e.g. (4096 + 100) / 4096 for X.
  const double raw_x = 4196.0 / 4096, raw_y = 8392.0 / 4096, raw_z = 300.0 / 4096;
  // Entry 38 is pitch / 500 (1000 gives 2), entry 45 is latitude / 10^7 (515000000 gives 51.5),
  // and 47, 48 and the out-of-list -1 read 0 here.
  for (const Case& c : std::initializer_list<Case>{
           {2, std::sqrt(1.0 + 4.0)},  // corrected magnitude
           {3, std::sqrt(raw_x * raw_x + raw_y * raw_y + raw_z * raw_z)},
           {10, 1.0}, {11, raw_x}, {12, raw_x}, {13, 1.0},
           {14, 2.0}, {15, raw_y}, {16, raw_y}, {17, 2.0},
           {18, 0.0}, {19, raw_z}, {20, raw_z}, {21, 0.0},
           {38, 2.0}, {45, 51.5}, {47, 0.0}, {48, 0.0}, {-1, 0.0}}) {
    // Each case builds a fresh AxisReader and reads event 0. Entries 10 to 21 come in fours per
    // axis. The expected values show the first and fourth of each four take the offset off, and
    // the middle two keep the raw quotient.
    EXPECT_DOUBLE_EQ(AxisReader(s.view(), c.index, off)(0), c.want) << "entry " << c.index;
  }
}

// The marked values cover 0, a few positive values and 9, and the cells include two beyond the
// selection table.
TEST(EventFilter, TenKeepsEveryMarkedValueAndDeselectedCellsDropTheirEvents) {
  Split s(6);
  const int marked[6] = {0, 1, 9, 0, 3, 5};
  const int cell[6] = {0, 1, 2, 3, 60000, -4};
  for (int i = 0; i < 6; ++i) s.at(CH_MARKED_EVENTS, i) = marked[i], s.at(CH_SKY_SPHERE_CELL, i) = cell[i];
  std::vector<std::uint8_t> sel(kSkySphereCells, 1);
  // Filter 10 keeps any positive marked value, so only the events marked 0 fail.
  const EventFilter any(s.view(), sel, 10);
  std::vector<bool> got;
  for (int i = 0; i < 6; ++i) got.push_back(any.pass(i));
  EXPECT_EQ(got, (std::vector<bool>{false, true, true, false, true, true}));
  // Deselecting cells 1 and 3 drops events 1 and 3 whatever their marks.
  sel[1] = 0;
  sel[3] = 0;
  // Filter 0 lets every marked value through, so only the cell selection decides.
  const EventFilter none(s.view(), sel, 0);
  got.clear();
  for (int i = 0; i < 6; ++i) got.push_back(none.pass(i));
  // Cells beyond the table (60,000, -4) cannot be deselected.
  EXPECT_EQ(got, (std::vector<bool>{true, false, true, false, true, true}));
}

// ---- labels ----

TEST(TimeLabel, EqualsTheCalendarOfTheTimePoint) {
  using namespace std::chrono;
  // A fixed case first: hours, minutes, seconds and milliseconds are zero-padded, then
  // day/month/year.
  EXPECT_EQ(time_label(9, 5, 3, 7, 2, 3, 2021), "09:05:03.007 02/03/2021");
  std::mt19937 rng(5);
  for (int k = 0; k < 200; ++k) {
    // rng() yields up to 2^32 - 1, so times 997 ms spreads the points over about 136 years after
    // the epoch.
    const sys_time<milliseconds> t{milliseconds(static_cast<std::int64_t>(rng()) * 997)};
    // Flooring to days splits the point into its calendar date and its time of day, which hh_mm_ss
    // breaks into fields.
    const auto day_point = floor<days>(t);
    const year_month_day ymd{day_point};
    const hh_mm_ss hms{t - day_point};
    char want[64];
    // The expected text uses the same layout as the fixed case, so both sides must agree on
    // padding and field order.
    std::snprintf(want, sizeof want, "%02d:%02d:%02d.%03d %02u/%02u/%d", static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                  static_cast<int>(hms.subseconds().count()), static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    EXPECT_EQ(time_label(static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                         static_cast<int>(hms.seconds().count()), static_cast<int>(hms.subseconds().count()),
                         static_cast<int>(static_cast<unsigned>(ymd.day())),
                         static_cast<int>(static_cast<unsigned>(ymd.month())), static_cast<int>(ymd.year())),
              want);
  }
}

// ---- type 1: a 4-event plot worked by hand ----

std::vector<double> bank_with_red_as_entry() {
  // The bank holds kColourmapBankMaps maps of kColourmapEntries RGB triples, stored map after map.
  std::vector<double> bank(kColourmapBankValues);
  for (int m = 0; m < kColourmapBankMaps; ++m)
    for (int e = 0; e < kColourmapEntries; ++e) {
      // Red carries the entry number and green the map number, so a point's colour shows which
      // entry of which map the builder picked.
      double* p = &bank[static_cast<std::size_t>((m * kColourmapEntries + e) * 3)];
      p[0] = e, p[1] = m, p[2] = 0.25;
    }
  return bank;
}

struct Fixture4 {
  Fixture4() : split(4), rows(4) {
    // The reader divides temperature by 100 and pitch by 500, giving the degrees and pitches in
    // these comments.
    const int temp[4] = {1000, 1500, 2000, 3000};  // 10, 15, 20, 30 degrees
    const int pitch[4] = {500, -1000, 2500, 0};     // 1, -2, 5, 0
    for (int i = 0; i < 4; ++i) split.at(CH_TEMPERATURE, i) = temp[i], split.at(CH_PITCH, i) = pitch[i];
    v.tracking = true;
    v.start_event = 0;
    v.stop_event = 3;
    // Channel 22 is temperature and 38 is pitch, as in reference_axis below.
    v.channel_x = 22;
    v.channel_y = 38;
    v.channel_y_2 = true;
    // Entries 8 to 11 are the X and Y ranges used by scale mode 2: 0 to 40 and -10 to 10.
    v.limits_2d3d[8] = 0, v.limits_2d3d[9] = 40, v.limits_2d3d[10] = -10, v.limits_2d3d[11] = 10;
    v.point_alpha = 0.5f;
    v.colour_by_channel = true;
    v.channel_colour = 22;
    v.colourmap_index = 2;
    colours.bank = bank;
  }
  std::array<double, 4> build() {
    // The builder returns the data's X and Y ranges and writes the points into the rows.
    return build_dotplot_1d2d({split.view(), {}, selected, 0}, colours, v, rows.rows());
  }
  Split split;
  Rows rows;
  Visualisation v;
  std::vector<std::uint8_t> selected = std::vector<std::uint8_t>(kSkySphereCells, 1);
  std::vector<double> bank = bank_with_red_as_entry();
  ColourInputs colours;
};

TEST(DotPlot, FourEventsAreExactInEveryScaleModeAndInOneChannelMode) {
  struct Case {
    int scale_mode;
    bool two_channels;
    std::array<double, 4> x, y;
  };
  // Mode 0 halves each value (10 gives 5). Mode 1 maps the data range to -0.5..0.5: pitch 1 in
  // -2..5 gives 3/7 - 0.5. Mode 2 uses entries 8 to 11: temperature 10 over 0..40 gives -0.25.
  // With one channel, X's values move to Y and X becomes (k / 4 - 0.5) x 2.
  const Case cases[] = {
      {0, true, {5, 7.5, 10, 15}, {0.5, -1, 2.5, 0}},
      {1, true, {-0.5, -0.25, 0, 0.5}, {3.0 / 7 - 0.5, -0.5, 0.5, 2.0 / 7 - 0.5}},
      {2, true, {-0.25, -0.125, 0, 0.25}, {11.0 / 20 - 0.5, 8.0 / 20 - 0.5, 15.0 / 20 - 0.5, 10.0 / 20 - 0.5}},
      {0, false, {-1, -0.5, 0, 0.5}, {5, 7.5, 10, 15}},
      {1, false, {-1, -0.5, 0, 0.5}, {-0.5, -0.25, 0, 0.5}},
      {2, false, {-1, -0.5, 0, 0.5}, {-0.25, -0.125, 0, 0.25}},
  };
  for (const Case& c : cases) {
    // A fresh fixture per case, since each build writes into the rows and the Visualisation.
    Fixture4 f;
    f.v.scale_mode = c.scale_mode;
    f.v.channel_y_2 = c.two_channels;
    const auto limits = f.build();
    SCOPED_TRACE(testing::Message() << "scale mode " << c.scale_mode << (c.two_channels ? " X-Y" : " X"));
    EXPECT_EQ(f.v.point_count, 4);
    // The returned ranges are the data's in every case, whatever the scale mode.
    EXPECT_EQ(limits, (std::array<double, 4>{10, 30, -2, 5}));
    for (int k = 0; k < 4; ++k) {
      EXPECT_DOUBLE_EQ(f.rows.xyz[3 * k], c.x[k]) << k;
      EXPECT_DOUBLE_EQ(f.rows.xyz[3 * k + 1], c.y[k]) << k;
      EXPECT_EQ(f.rows.xyz[3 * k + 2], 0.0);
      EXPECT_EQ(f.rows.reference[k], k);
      EXPECT_EQ(f.rows.origin[3 * k], 0.0);  // the first build zeroes the morph origin
    }
    EXPECT_EQ(f.rows.target, f.rows.xyz);
    EXPECT_EQ(f.v.limits_2d3d[0], 10);
    // With one channel the Y limits repeat the X channel's range, since its values are drawn on Y.
    EXPECT_EQ(f.v.limits_2d3d[2], c.two_channels ? -2 : 10);
    EXPECT_EQ(f.v.limits_2d3d[3], c.two_channels ? 5 : 30);
    // Colours by temperature: v = (t - 10) / 20 x 0.999 takes entry trunc(999 v) of map 2.
    const double entry[4] = {0, 249, 499, 998};
    // Alpha takes point_alpha, and green shows the map chosen is colourmap_index 2.
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(f.rows.rgba[4 * k], entry[k]) << k;
      EXPECT_EQ(f.rows.rgba[4 * k + 1], 2.0);
      EXPECT_EQ(f.rows.rgba[4 * k + 3], 0.5);
    }
    // Entries 6 and 7 keep the colour channel's range, here the temperatures' 10 to 30.
    EXPECT_EQ(f.v.limits_2d3d[6], 10);
    EXPECT_EQ(f.v.limits_2d3d[7], 30);
  }
}

TEST(DotPlot, TimeOnXSpreadsThePointsAndASingleEventRangeGivesTimeZero) {
  Fixture4 f;
  f.v.channel_x = 48;
  f.v.scale_mode = 0;
  f.build();
  // Channel 48 is time, spread as k / 4 - 0.5 over the 4 points, then halved by mode 0.
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(f.rows.xyz[3 * k], (k / 4.0 - 0.5) * 0.5);
  // One event: stop = start used to divide by zero.
  Fixture4 g;
  g.v.channel_x = 48;
  g.v.start_event = g.v.stop_event = 2;
  // With start equal to stop, the time value is 0 rather than a division by zero.
  EXPECT_DOUBLE_EQ(time_axis_value(2, 2, 2), 0.0);
  g.build();
  EXPECT_EQ(g.v.point_count, 1);
  EXPECT_TRUE(std::isfinite(g.rows.xyz[1]));
}

TEST(DotPlot, AnEmptyRangeGivesNoPointsAndAFrozenInstanceIsLeftAlone) {
  Fixture4 f;
  // With no event passing the filter, the limits keep their previous value.
  f.v.marked_events_filter = 4;  // no event carries 4
  f.v.limits_2d3d[0] = 123;
  f.build();
  EXPECT_EQ(f.v.point_count, 0);
  EXPECT_EQ(f.v.limits_2d3d[0], 123);
  Fixture4 g;
  // With tracking off the build leaves the rows as they were and draws no points.
  g.v.tracking = false;
  const auto before = g.rows.xyz;
  g.build();
  EXPECT_EQ(g.rows.xyz, before);
  EXPECT_EQ(g.v.point_count, 0);
}

// A reference written from the builder's steps: the offsets are taken off a copy of the split's
// magnetometer and median channels first, then each axis read plainly.
double reference_axis(const Split& s, int index, std::int64_t i, std::int64_t start, std::int64_t stop) {
  // Split data is channel-major: channel c of event i sits at c x n + i.
  auto ch = [&](int c) { return static_cast<double>(s.data[static_cast<std::size_t>(c * s.n + i)]); };
  switch (index) {
    // The magnitude uses the offset-corrected X, Y and Z, each in units of 4096.
    case 2: return std::sqrt(std::pow(ch(CH_MAG_X) / 4096, 2) + std::pow(ch(CH_MAG_Y) / 4096, 2) + std::pow(ch(CH_MAG_Z) / 4096, 2));
    case 10: return ch(CH_MAG_X) / 4096;
    case 11: return ch(CH_MAG_SMOOTH_X) / 4096;
    case 17: return ch(CH_MAG_MEDIAN_Y) / 4096;
    case 22: return ch(CH_TEMPERATURE) / 100;
    case 38: return ch(CH_PITCH) / 500;
    // Time is centred on the middle of the range and scaled to about -1..1. With start 17 and stop
    // 350 the half range is 166 (integer division), so event 17 gives -166 / 333 x 2.
    case 48: return stop == start ? 0 : static_cast<double>(i - (stop - start) / 2 - start) / static_cast<double>(stop - start) * 2;
  }
  return 0;
}

TEST(DotPlot, AGeneratedSplitMatchesTheReferenceAndLeavesTheChannelsUnchanged) {
  std::mt19937 rng(11);
  const std::int64_t n = 400;
  Split s(n);
  // Raw words in -10000..10000 on every channel the chosen axes read.
  for (int c : {CH_MAG_X, CH_MAG_Y, CH_MAG_Z, CH_MAG_SMOOTH_X, CH_MAG_MEDIAN_Y, CH_TEMPERATURE, CH_PITCH})
    for (std::int64_t i = 0; i < n; ++i) s.at(c, i) = static_cast<std::int32_t>(rng() % 20001) - 10000;
  for (std::int64_t i = 0; i < n; ++i) {
    // Marked values 0 to 3 and cells 0 to 7, so every filter and both deselected cells hit some
    // events.
    s.at(CH_MARKED_EVENTS, i) = static_cast<std::int32_t>(rng() % 4);
    s.at(CH_SKY_SPHERE_CELL, i) = static_cast<std::int32_t>(rng() % 8);
  }
  const MagnetometerOffsets off{37, -52, 14};
  Split corrected = s;
  // The reference takes the offsets off a copy, which is subtracted from X, Y and Z and from the Y
  // median. The smoothed X keeps its raw value.
  for (std::int64_t i = 0; i < n; ++i) {
    corrected.at(CH_MAG_X, i) -= 37, corrected.at(CH_MAG_Y, i) += 52, corrected.at(CH_MAG_Z, i) -= 14;
    corrected.at(CH_MAG_MEDIAN_Y, i) += 52;
  }
  std::vector<std::uint8_t> selected(kSkySphereCells, 1);
  selected[3] = selected[5] = 0;
  const auto before = s.data;
  // The pairs put time on each side once, so both the spread X and the centred Y time are checked.
  const int axes[][2] = {{2, 10}, {11, 17}, {22, 38}, {48, 2}, {10, 48}};
  for (const auto& a : axes) {
    for (int filter : {0, 2, 10}) {
      Visualisation v;
      v.tracking = true;
      v.channel_y_2 = true;
      v.start_event = 17;
      v.stop_event = 350;
      v.channel_x = a[0];
      v.channel_y = a[1];
      v.marked_events_filter = filter;
      // Scale mode 1: each axis is mapped from its data range to -0.5..0.5.
      v.scale_mode = 1;
      Rows rows(n);
      build_dotplot_1d2d({s.view(), off, selected, 0}, {}, v, rows.rows());
      // Reference.
      std::vector<double> x, y;
      std::vector<std::int32_t> ref;
      // Events 17 to 350 inclusive, with reference counted from the start event.
      for (std::int64_t i = 17; i <= 350; ++i) {
        const int m = corrected.at(CH_MARKED_EVENTS, i);
        // The filter rule: 0 keeps all, 10 keeps any positive mark, and any other value keeps only
        // that mark.
        if (!(filter == 0 || m == filter || (filter == 10 && m > 0))) continue;
        if (!selected[static_cast<std::size_t>(corrected.at(CH_SKY_SPHERE_CELL, i))]) continue;
        x.push_back(reference_axis(corrected, a[0], i, 17, 350));
        y.push_back(reference_axis(corrected, a[1], i, 17, 350));
        ref.push_back(static_cast<std::int32_t>(i - 17));
      }
      // The X range is seeded with the first kept value as read, before time on X is replaced by
      // its even spread k / count - 0.5, so the seed can widen the range.
      const double seed_x = x.empty() ? 0 : x[0];
      if (a[0] == 48)
        for (std::size_t k = 0; k < x.size(); ++k) x[k] = static_cast<double>(k) / static_cast<double>(x.size()) - 0.5;
      const double x_lo = std::min(seed_x, *std::min_element(x.begin(), x.end()));
      const double x_hi = std::max(seed_x, *std::max_element(x.begin(), x.end()));
      const double y_lo = *std::min_element(y.begin(), y.end()), y_hi = *std::max_element(y.begin(), y.end());
      SCOPED_TRACE(testing::Message() << "axes " << a[0] << ", " << a[1] << " filter " << filter);
      ASSERT_EQ(v.point_count, static_cast<std::int32_t>(x.size()));
      EXPECT_DOUBLE_EQ(v.limits_2d3d[0], x_lo);
      EXPECT_DOUBLE_EQ(v.limits_2d3d[1], x_hi);
      for (std::size_t k = 0; k < x.size(); ++k) {
        // Each point is its value's place in the range, shifted to -0.5..0.5, within rounding.
        EXPECT_NEAR(rows.xyz[3 * k], (x[k] - x_lo) / (x_hi - x_lo) - 0.5, 1e-12) << k;
        EXPECT_NEAR(rows.xyz[3 * k + 1], (y[k] - y_lo) / (y_hi - y_lo) - 0.5, 1e-12) << k;
        EXPECT_EQ(rows.reference[k], ref[k]);
      }
    }
  }
  // The builder reads the offsets onto its own values; the split's words stay as they were.
  EXPECT_EQ(s.data, before);
}

// ---- the colour rule ----

TEST(PointColours, EdgeCasesTakeDefinedEntries) {
  const std::vector<std::array<std::int32_t, 3>> marked_colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  Fixture4 f;
  f.colours.marked_colours = marked_colours;
  // A constant channel gives the top of the map.
  f.v.channel_colour = 47;  // light: all 0
  f.build();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f.rows.rgba[4 * k], 999.0);
  // Marked value m takes entry m - 1; 0 is black.
  for (int i = 0; i < 4; ++i) f.split.at(CH_MARKED_EVENTS, i) = i;
  // Channel 48 colours by marked value. The expected rows show 255 in a marked colour becoming
  // 1.0.
  f.v.channel_colour = 48;
  f.build();
  EXPECT_EQ((std::vector<double>(f.rows.rgba.begin(), f.rows.rgba.begin() + 16)),
            (std::vector<double>{0, 0, 0, 0.5, 1, 0, 0, 0.5, 0, 1, 0, 0.5, 0, 0, 1, 0.5}));
  // The time fraction over one event: min = max gives v = 1, never NaN.
  f.v.channel_colour = 49;
  f.v.start_event = f.v.stop_event = 1;
  f.build();
  EXPECT_EQ(f.rows.rgba[0], 999.0);
  // A single colour position beyond 0-1000 gives position 0.
  Fixture4 g;
  // With colour_by_channel off, every point takes single_colour_position. At 500 that is entry 499
  // (0.5 x 0.999 x 999, truncated), and out-of-range positions give 0.
  g.v.colour_by_channel = false;
  for (int pos : {-5, 1001, 500}) {
    g.v.single_colour_position = pos;
    g.build();
    EXPECT_EQ(g.rows.rgba[0], pos == 500 ? 499.0 : 0.0) << pos;
    EXPECT_EQ(g.rows.rgba[4 * 3], g.rows.rgba[0]);
  }
  double rgb[3];
  // Values past the marked-colour list or below zero give no colour and return false.
  EXPECT_FALSE(marked_event_colour(4, marked_colours, rgb));
  EXPECT_FALSE(marked_event_colour(-1, marked_colours, rgb));
}

// ---- type 3 ----

TEST(Ball, RandomVectorsLieOnTheirDirectionsAtRadiusOnePlusTheScaledHeight) {
  std::mt19937 rng(3);
  const std::int64_t n = 300;
  Split s(n);
  for (std::int64_t i = 0; i < n; ++i) {
    // Static acceleration words in -4096..4096 and temperatures 0 to 49.99 degrees.
    for (int c = 0; c < 3; ++c) s.at(CH_ACC_STATIC_X + c, i) = static_cast<std::int32_t>(rng() % 8193) - 4096;
    s.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(rng() % 5000);
  }
  s.at(CH_ACC_STATIC_X, 7) = s.at(CH_ACC_STATIC_Y, 7) = s.at(CH_ACC_STATIC_Z, 7) = 0;  // a zero vector
  // One slot per pass-data vector, each holding 3 doubles per event.
  std::vector<double> pass(static_cast<std::size_t>(kPassDataVectors * 3 * n));
  fill_pass_data_acc(s.view(), pass);
  std::vector<std::uint8_t> selected(kSkySphereCells, 1);
  // The height range: the data's (floating limits) or the user's ("Height mode: User limits").
  struct Case {
    double modulation;
    bool user_limits;
  };
  for (const auto [modulation, user_limits] : {Case{0.0, false}, Case{37.0, false}, Case{100.0, false}, Case{100.0, true}}) {
    Visualisation v;
    v.height_user_limits = user_limits;
    // User height limits 10 to 30 degrees, used only when height_user_limits is set.
    v.limits_2d3d[8] = 10;
    v.limits_2d3d[9] = 30;
    v.tracking = true;
    v.start_event = 0;
    v.stop_event = static_cast<std::int32_t>(n - 1);
    v.channel_x = 0;
    // Channel 22, temperature, drives the height.
    v.channel_y = 22;
    v.height_modulation = modulation;
    Rows rows(n);
    // Stale coordinates, so the zero-length vector shows whether the builder writes its row.
    for (auto& x : rows.xyz) x = 9;  // stale values
    build_ball({s.view(), {}, selected, pass, 0}, {}, v, rows.rows());
    ASSERT_EQ(v.point_count, n);
    const double lo = user_limits ? 10.0 : v.limits_2d3d[0], hi = user_limits ? 30.0 : v.limits_2d3d[1];
    // 300 random temperatures over 0..49.99 should span well over 45 degrees.
    EXPECT_GT(hi - lo, user_limits ? 19.0 : 45.0);  // the user's range, or the data's of the temperatures
    for (std::int64_t i = 0; i < n; ++i) {
      const double vx = s.at(CH_ACC_STATIC_X, i), vy = s.at(CH_ACC_STATIC_Y, i), vz = s.at(CH_ACC_STATIC_Z, i);
      const double len = std::sqrt(vx * vx + vy * vy + vz * vz);
      const double* p = &rows.xyz[static_cast<std::size_t>(3 * i)];
      if (len == 0) {
        EXPECT_EQ(p[0], 0.0);  // the origin, not the row's stale value
        EXPECT_EQ(p[1], 0.0);
        EXPECT_EQ(p[2], 0.0);
        continue;
      }
      // Radius 1 plus the height's place in lo..hi scaled by modulation / 100. Modulation 100 at
      // hi gives 2, and 0 gives the unit sphere. Nothing is clamped: 45 degrees under user limits
      // gives 1 + 35 / 20 = 2.75.
      const double r = 1 + modulation / 100 * (s.at(CH_TEMPERATURE, i) / 100.0 - lo) / (hi - lo);
      EXPECT_NEAR(p[0], vx / len * r, 1e-12);
      EXPECT_NEAR(p[1], vy / len * r, 1e-12);
      EXPECT_NEAR(p[2], vz / len * r, 1e-12);
    }
  }
}

TEST(PassData, VectorsAreStoredVectorMajorWithTheOffsetsOffTheMagnetometer) {
  Split s(2);
  for (int c = 0; c < 3; ++c) {
    // Acceleration words 4096, 8192 and 12288 read as 1, 2 and 3.
    s.at(CH_ACC_X + c, 1) = 4096 * (c + 1);
    // Magnetometer words minus the offsets 10, 20 and 30 all come to 4096, reading 1.
    s.at(CH_MAG_X + c, 1) = 4096 + 10 * (c + 1);
    s.at(CH_SPEED_MAG_X + c, 1) = 8192;
  }
  std::vector<double> pass(static_cast<std::size_t>(kPassDataVectors * 3 * 2), -1.0);
  fill_pass_data_acc(s.view(), pass);
  // Vector 8 holds the speed channels: 8192 reads 2 on Y but 1 on X, where the second triple puts
  // 4096.
  fill_pass_data_mag(s.view(), {10, 20, 30}, {4096, 0, 0}, pass);
  // Vector-major layout: the vector, then the event within n = 2, then the component.
  auto at = [&](int vec, int i, int c) { return pass[static_cast<std::size_t>((vec * 2 + i) * 3 + c)]; };
  EXPECT_EQ(at(0, 1, 2), 3.0);
  EXPECT_EQ(at(1, 1, 0), 1.0);
  EXPECT_EQ(at(1, 1, 2), 1.0);
  EXPECT_EQ(at(8, 1, 0), 1.0);
  EXPECT_EQ(at(8, 1, 1), 2.0);
  // The -1 fill shows each fill call writes only its own vectors.
  EXPECT_EQ(at(5, 1, 0), -1.0);  // vector 5 is another builder's
}

}  // namespace
}  // namespace trevant
