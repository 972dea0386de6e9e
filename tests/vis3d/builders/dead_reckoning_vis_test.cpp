// The dead-reckoning track placed into the scene, on plain vectors: the rounded box labels, the
// drawing box (aspect, extents, axes without extent), the colours by source with empty ranges,
// the positions kept beside the scene coordinates, the white-line point with centring, and the
// VeDBA against GPS speed plot against speeds computed from the fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/channel_table.h"
#include "gps/gps_record.h"
#include "vis3d/builders/dead_reckoning_vis.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/visualisation.h"

namespace trevant::dead_reckoning_vis_test {
namespace {

// A split of n events, channel-major, all zero.
struct Split {
  std::int64_t n;
  std::vector<std::int32_t> data;
  explicit Split(std::int64_t events) : n(events), data(static_cast<std::size_t>(kNumberOfChannels * events)) {}
  std::int32_t& at(int c, std::int64_t e) { return data[static_cast<std::size_t>(c * n + e)]; }
  SplitView view() const { return {data.data(), n}; }
  std::span<const std::int32_t> ch(int c) const {
    return std::span<const std::int32_t>(data).subspan(static_cast<std::size_t>(c * n), static_cast<std::size_t>(n));
  }
};

// Rows for n points, and a bank of one map whose entry i has red i / 1000 (the index reads back).
struct Scene {
  std::vector<double> xyz, rgba, lla, alt, hm, stack, overlay;
  std::vector<std::int32_t> ref, info, timing;
  std::vector<float> hmc, sc;
  std::vector<double> bank = std::vector<double>(kColourmapValues);
  explicit Scene(std::size_t n)
      : xyz(3 * n), rgba(4 * n), lla(3 * n), alt(n), hm(4 * n), stack(6 * n), ref(n), info(n), timing(7 * n),
        hmc(6 * n), sc(8 * n) {
    for (int i = 0; i < kColourmapEntries; ++i) bank[static_cast<std::size_t>(3 * i)] = i / 1000.0;
  }
  DrSceneRows rows() {
    return {xyz, rgba, ref, info, lla, timing, alt, hm, hmc, stack, sc, overlay};
  }
  int colour_index(std::size_t p) const { return static_cast<int>(std::lround(rgba[4 * p] * 1000.0)); }
};

Visualisation dr_instance(std::int64_t stop) {
  Visualisation v{};
  assign_creation_values(v);
  v.type = 11;
  v.start_event = 0;
  v.stop_event = static_cast<std::int32_t>(stop);
  return v;
}

DeadReckoningInput input_of(const Split& s, std::int64_t stop) {
  DeadReckoningInput in;
  in.heading = s.ch(CH_HEADING_SMOOTH);
  in.vedba = s.ch(CH_VEDBA_SMOOTH);
  in.vedba_smooth = s.ch(CH_VEDBA_SMOOTH);
  in.pressure = s.ch(CH_PRESSURE_SMOOTH);
  in.pitch = s.ch(CH_PITCH_SMOOTH);
  in.marked = s.ch(CH_MARKED_EVENTS);
  in.fix_number = s.ch(CH_GPS_FIX_NUMBER);
  in.fix_present = s.ch(CH_GPS_FIX_PRESENT);
  in.stop_event = stop;
  return in;
}

// A flat track of constant steps (threshold 0, coefficient `step`) along the given headings.
DeadReckonedTrack flat_track(Split& s, const std::vector<double>& headings, double step, Visualisation& v) {
  for (std::size_t e = 0; e < headings.size(); ++e) {
    s.at(CH_HEADING_SMOOTH, static_cast<std::int64_t>(e)) = static_cast<std::int32_t>(std::lround(headings[e] * 4096));
    s.at(CH_VEDBA_SMOOTH, static_cast<std::int64_t>(e)) = 4096;
  }
  DeadReckoningSettings st;
  st.use_pitch_2 = false;
  st.threshold_coeff[0] = 0;
  st.threshold_coeff[1] = step;
  st.threshold_mode.fill(false);
  st.full_builder = true;
  st.start = {-3.0, 51.0};
  v.dr_use_pitch_2 = false;
  return build_dead_reckoning(input_of(s, s.n - 1), st);
}

TEST(DrRoundScale, LabelsAndDivisions) {
  struct Case {
    double extent;
    std::int64_t label;
    int divisions;
  } cases[] = {{137, 140, 4}, {146, 160, 4}, {7, 8, 4}, {6.2, 8, 4}, {1.5, 2, 2}, {0.3, 2, 2}, {5, 6, 3},
               {9, 10, 2},    {4, 4, 4},     {10, 12, 4}, {1000, 1200, 4}, {1234.5, 1400, 4}, {0, 0, 0}, {-3, 0, 0},
               {std::nan(""), 0, 0}};
  for (const Case& c : cases) {
    const DrScaleLabel l = dr_round_scale(c.extent);
    EXPECT_EQ(l.label, c.label) << c.extent;
    EXPECT_EQ(l.divisions, c.divisions) << c.extent;
  }
}

TEST(DrColourIndex, FractionsAreHeldToTheMap) {
  EXPECT_EQ(dr_fraction_index(0.0), 0);
  EXPECT_EQ(dr_fraction_index(1.0), 999);
  EXPECT_EQ(dr_fraction_index(5.0), 999);
  EXPECT_EQ(dr_fraction_index(-2.0), 0);
  EXPECT_EQ(dr_fraction_index(std::nan("")), 0);
  EXPECT_EQ(dr_fraction_index(INFINITY), 0);
  double rgb[3];
  std::vector<double> bank(kColourmapValues, 0.5);
  colourmap_entry_rgb(bank, 1, 10, rgb);  // a map the bank does not hold: black
  EXPECT_EQ(rgb[0], 0.0);
}

// The track's colours by entry: every entry reads back as itself from the second map of a two-map
// bank; indices past either end are held to the map, and a negative map is black.
TEST(DrColourIndex, EveryEntryReadsItsOwnColour) {
  std::vector<double> bank(2 * kColourmapValues);
  for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<double>(i);
  const auto red_of = [&](int map, int index) {
    double rgb[3] = {-1, -1, -1};
    colourmap_entry_rgb(bank, map, index, rgb);
    return rgb[0];
  };
  for (int i = 0; i < kColourmapEntries; ++i) EXPECT_EQ(red_of(1, i), kColourmapValues + 3.0 * i) << i;
  EXPECT_EQ(red_of(1, -5), kColourmapValues);
  EXPECT_EQ(red_of(1, 5000), kColourmapValues + 3.0 * (kColourmapEntries - 1));
  EXPECT_EQ(red_of(-1, 10), 0.0);
}

// A track 2 km east and 1 km north: the box keeps its proportions once (x spans twice y), the
// longer side's rounded label is the box edge, and the kept positions are the integrated ones.
TEST(DrScene, BoxKeepsTheTracksProportionsAndItsPositions) {
  std::vector<double> headings(3001, 90.0);
  for (std::size_t e = 2001; e < headings.size(); ++e) headings[e] = 0.0;
  Split s(static_cast<std::int64_t>(headings.size()));
  Visualisation v = dr_instance(s.n - 1);
  const DeadReckonedTrack t = flat_track(s, headings, 1.0, v);
  ASSERT_EQ(t.point_count(), 3001u);
  Scene sc(t.point_count());
  DrSceneInputs in;
  in.split = s.view();
  in.colours.bank = sc.bank;
  place_dead_reckoned_track(t, in, v, sc.rows());
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (std::size_t p = 0; p < t.point_count(); ++p) {
    x0 = std::min(x0, sc.xyz[3 * p]);
    x1 = std::max(x1, sc.xyz[3 * p]);
    y0 = std::min(y0, sc.xyz[3 * p + 1]);
    y1 = std::max(y1, sc.xyz[3 * p + 1]);
    EXPECT_EQ(sc.xyz[3 * p + 2], 0.0);
    EXPECT_EQ(sc.lla[3 * p], t.position[p].lon);
    EXPECT_EQ(sc.lla[3 * p + 1], t.position[p].lat);
  }
  const double w = long_lat_to_distance(t.position[0].lon, t.position[2000].lat, t.position[2000].lon, t.position[2000].lat);
  EXPECT_NEAR(v.dr_extent_ew, w, 1.0);
  EXPECT_EQ(v.dr_axis_metres, 2000);  // 1998 m on the distance sphere: leading digits 19 raised to 20
  // The box edge (x = 1) is 2000 m: the track's east span is 2 x w / 2000 wide.
  EXPECT_NEAR(x1 - x0, 2.0 * w / 2000.0, 1e-3);
  EXPECT_NEAR((y1 - y0) / (x1 - x0), 0.5, 2e-3);
  EXPECT_NEAR(sc.xyz[0], -w / 2000.0, 1e-3);  // the start is the box's western edge
}

// Outside the metres display mode the box is not drawn at its rounded label: the longer side
// fills it whatever its metres.
TEST(DrScene, ExtentOverLabelFactorOnlyInTheMetresDisplayMode) {
  Split s(1371);
  Visualisation v = dr_instance(s.n - 1);
  const DeadReckonedTrack t = flat_track(s, std::vector<double>(1371, 90.0), 0.1, v);  // 137 m east
  for (bool metres : {true, false}) {
    v.dr_metres_display = metres;
    Scene sc(t.point_count());
    DrSceneInputs in;
    in.split = s.view();
    place_dead_reckoned_track(t, in, v, sc.rows());
    EXPECT_EQ(v.dr_axis_metres, 140);
    const double span = sc.xyz[3 * (t.point_count() - 1)] - sc.xyz[0];
    EXPECT_NEAR(span, metres ? 2.0 * v.dr_extent_ew / 140.0 : 2.0, 1e-9) << metres;
  }
}

// A track due north has no longitude extent: it is still placed (x = 0), not left in degrees.
TEST(DrScene, AxisWithoutExtentSitsAtTheMiddle) {
  Split s(101);
  Visualisation v = dr_instance(100);
  const DeadReckonedTrack t = flat_track(s, std::vector<double>(101, 0.0), 1.0, v);
  Scene sc(t.point_count());
  DrSceneInputs in;
  in.split = s.view();
  place_dead_reckoned_track(t, in, v, sc.rows());
  for (std::size_t p = 0; p < t.point_count(); ++p) {
    EXPECT_EQ(sc.xyz[3 * p], 0.0) << p;
    EXPECT_LE(std::abs(sc.xyz[3 * p + 1]), 1.0) << p;
  }
  EXPECT_NEAR(sc.xyz[1], -100.0 / 100.0 * (v.dr_extent_ns / v.dr_axis_metres), 1e-3);
}

// A flat track writes height 0 into its rows even where the track holds heights from elsewhere.
TEST(DrScene, FlatTrackStoresZeroHeights) {
  Split s(11);
  Visualisation v = dr_instance(10);
  DeadReckonedTrack t = flat_track(s, std::vector<double>(11, 45.0), 1.0, v);
  for (auto& h : t.height) h = 123.0;
  for (auto& a : t.kept_altitude) a = 77.0;
  Scene sc(t.point_count());
  std::fill(sc.stack.begin(), sc.stack.end(), 9.0);
  DrSceneInputs in;
  in.split = s.view();
  place_dead_reckoned_track(t, in, v, sc.rows());
  for (std::size_t p = 0; p < t.point_count(); ++p) {
    EXPECT_EQ(sc.xyz[3 * p + 2], 0.0);
    EXPECT_EQ(sc.lla[3 * p + 2], 0.0);
    EXPECT_EQ(sc.alt[p], 0.0);
  }
}

struct ColourCase {
  const char* name;
  int source;
  int channel;  // channel given a ramp; -1 none
  bool ramp;    // a ramp of values; off: every point alike
  int first_index, last_index;
};

// Channel sources over a ramp and over an empty range: an empty VeSBA+ or PPAM range takes
// fraction 0 rather than 0 / 0 (which read a NaN index of the map); so does an empty VeDBA range.
TEST(DrScene, ColourSourcesAndEmptyRanges) {
  const ColourCase cases[] = {
      {"VeDBA ramp", 1, CH_VEDBA_SMOOTH, true, 0, 999},
      {"VeSBA+ ramp", 2, CH_VESBA_PLUS_SMOOTH, true, 0, 999},
      {"PPAM ramp", 3, CH_PPAM, true, 0, 999},
      {"VeDBA empty", 1, CH_VEDBA_SMOOTH, false, 0, 0},
      {"VeSBA+ empty", 2, CH_VESBA_PLUS_SMOOTH, false, 0, 0},
      {"PPAM empty", 3, CH_PPAM, false, 0, 0},
      {"time", 5, -1, false, 0, 908},
  };
  for (const ColourCase& c : cases) {
    Split s(11);
    Visualisation v = dr_instance(10);
    const DeadReckonedTrack t = flat_track(s, std::vector<double>(11, 45.0), 1.0, v);
    for (std::int64_t e = 0; e < 11; ++e) {
      if (c.channel >= 0) s.at(c.channel, e) = c.ramp ? static_cast<std::int32_t>(e * 4096) : 3 * 4096;
    }
    v.dr_colour_by_alt_3 = c.source;
    Scene sc(t.point_count());
    DrSceneInputs in;
    in.split = s.view();
    in.colours.bank = sc.bank;
    place_dead_reckoned_track(t, in, v, sc.rows());
    for (double x : sc.rgba) EXPECT_TRUE(std::isfinite(x)) << c.name;
    EXPECT_EQ(sc.colour_index(0), c.first_index) << c.name;
    EXPECT_EQ(sc.colour_index(10), c.last_index) << c.name;
    EXPECT_EQ(sc.rgba[3], 1.0) << c.name;
  }
}

TEST(DrScene, MonoColourHeldToTheMapAndBlackOnWhite) {
  struct Case {
    int mono, background, index;
  } cases[] = {{500, 0, 499}, {5000, 0, 999}, {-40, 0, 0}, {0, 0, 0}, {500, 3, 0}};
  for (const Case& c : cases) {
    Split s(5);
    Visualisation v = dr_instance(4);
    const DeadReckonedTrack t = flat_track(s, std::vector<double>(5, 10.0), 1.0, v);
    v.colour_by_channel = false;
    v.dr_mono_colour_value = c.mono;
    Scene sc(t.point_count());
    DrSceneInputs in;
    in.split = s.view();
    in.colours.bank = sc.bank;
    in.background_mode = c.background;
    place_dead_reckoned_track(t, in, v, sc.rows());
    EXPECT_EQ(sc.colour_index(2), c.index) << c.mono << " " << c.background;
  }
}

// 3-D pressure heights that do not vary colour every point with the map's middle entry.
TEST(DrScene, AltitudeColourOfAFlatProfileIsTheMiddle) {
  Split s(6);
  for (std::int64_t e = 0; e < 6; ++e) {
    s.at(CH_HEADING_SMOOTH, e) = 90 * 4096;
    s.at(CH_VEDBA_SMOOTH, e) = 4096;
    s.at(CH_PRESSURE_SMOOTH, e) = 100000000;  // 1000 hbar throughout
  }
  DeadReckoningSettings st;
  st.threshold_coeff[1] = 1;
  st.threshold_mode.fill(false);
  st.full_builder = true;
  const DeadReckonedTrack t = build_dead_reckoning(input_of(s, 5), st);
  Visualisation v = dr_instance(5);
  Scene sc(t.point_count());
  DrSceneInputs in;
  in.split = s.view();
  in.colours.bank = sc.bank;
  place_dead_reckoned_track(t, in, v, sc.rows());
  for (std::size_t p = 0; p < t.point_count(); ++p) {
    EXPECT_EQ(sc.colour_index(p), 499);
    EXPECT_EQ(sc.xyz[3 * p + 2], 0.0);
  }
}

// The white-line point is the last point at or before the left white line; centring puts it at
// the origin and takes the stack's base down with it.
TEST(DrScene, WhiteLinePointAndCentring) {
  Split s(21);
  Visualisation v = dr_instance(20);
  const DeadReckonedTrack t = flat_track(s, std::vector<double>(21, 30.0), 2.0, v);
  v.dr_centralise = true;
  v.dr_show_white_line_position = true;
  Scene sc(t.point_count());
  DrSceneInputs in;
  in.split = s.view();
  in.left_white_line = 7;
  place_dead_reckoned_track(t, in, v, sc.rows());
  EXPECT_EQ(v.dr_white_line_point, 7);
  EXPECT_EQ(v.white_line_point, 7);
  EXPECT_EQ(sc.xyz[21], 0.0);
  EXPECT_EQ(sc.xyz[22], 0.0);
  EXPECT_LT(sc.xyz[0], 0.0);
  EXPECT_EQ(sc.stack[6 * 3 + 5], -0.6 - v.dr_centre_z);
}

// The white-line point by the line's place: before every point it is point 0, past the last
// point the last one, between two points the earlier one.
TEST(DrScene, WhiteLinePointByTheLinesPlace) {
  Split s(21);
  const struct {
    std::int64_t line, point;
  } cases[] = {{-3, 0}, {0, 0}, {7, 7}, {20, 20}, {500, 20}};
  for (const auto& c : cases) {
    Visualisation v = dr_instance(20);
    const DeadReckonedTrack t = flat_track(s, std::vector<double>(21, 30.0), 2.0, v);
    Scene sc(t.point_count());
    DrSceneInputs in;
    in.split = s.view();
    in.left_white_line = c.line;
    place_dead_reckoned_track(t, in, v, sc.rows());
    EXPECT_EQ(v.dr_white_line_point, c.point) << c.line;
  }
}

// The plot's speeds are the fixes' own: speeds computed from fix to fix, put into the mean
// velocity channel, come back normalised; VeDBA below the threshold is green.
TEST(DrSpeedPlot, AgainstSpeedsComputedFromTheFixes) {
  Split s(60);
  std::vector<LongLat> fixes;
  LongLat p{-3.0, 51.0};
  std::vector<double> speed, vedba;
  for (int f = 0; f < 6; ++f) {
    const LongLat q = dr_destination(p, 5.0 * (f + 1), 45.0);
    const double spd = long_lat_to_distance(p.lon, p.lat, q.lon, q.lat) / 10.0;  // 10 s between fixes
    p = q;
    const std::int64_t e = 10 * f + 3;
    s.at(CH_GPS_FIX_NUMBER, e) = f + 1;
    s.at(CH_GPS_MEAN_VEL, e) = static_cast<std::int32_t>(std::lround(spd * 4096));
    s.at(CH_VEDBA_SMOOTH, e) = 400 * (f + 1);
    speed.push_back(std::lround(spd * 4096) / 4096.0);
    vedba.push_back(400 * (f + 1) / 4096.0);
  }
  Visualisation v = dr_instance(59);
  std::vector<double> xy(120);
  std::vector<float> rgba(240);
  ASSERT_EQ(dr_vedba_gps_speed_plot(s.view(), 0, 59, 0.3, true, xy, rgba, v), 6);
  const double smax = *std::max_element(speed.begin(), speed.end());
  const double vmax = *std::max_element(vedba.begin(), vedba.end());
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(xy[2 * k], (vedba[k] / vmax - 0.5) * 2, 1e-12);
    EXPECT_NEAR(xy[2 * k + 1], (speed[k] / smax - 0.5) * 2, 1e-12);
    EXPECT_EQ(rgba[4 * k + 1], vedba[k] < 0.3 ? 1.0f : 0.0f);
  }
  EXPECT_NEAR(v.dr_spd_max, 3.0, 0.01);  // 30 m in the last 10 s
  // Without zero origin and all speeds alike: the flat axis sits in the middle, never 0 / 0.
  Split flat(20);
  for (std::int64_t e = 0; e < 20; e += 5) {
    flat.at(CH_GPS_FIX_NUMBER, e) = static_cast<std::int32_t>(e / 5 + 1);
    flat.at(CH_GPS_MEAN_VEL, e) = 4096;
    flat.at(CH_VEDBA_SMOOTH, e) = 4096;
  }
  ASSERT_EQ(dr_vedba_gps_speed_plot(flat.view(), 0, 19, 0.3, false, xy, rgba, v), 4);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(xy[static_cast<std::size_t>(k)], 0.0);
}

}  // namespace
}  // namespace trevant::dead_reckoning_vis_test
