// The dead-reckoning integrator and its GPS correction, checked against computations made here:
// GeographicLib's geodesic on a sphere, flat east/north running sums, and tracks built from a
// known true path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "gps/dead_reckoning.h"
#include "gps/gps_record.h"

#ifdef TREVANT_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#endif

namespace trevant {
namespace {

constexpr double kPi = 3.141592653589793;

// Channels of a split, filled by each test and viewed as spans by input().
struct Channels {
  std::vector<std::int32_t> heading, vedba, pressure, pitch, marked, fix_number, fix_present;
  std::vector<double> fixes;  // 6 per fix

  explicit Channels(std::size_t n)
      : heading(n), vedba(n), pressure(n), pitch(n), marked(n), fix_number(n), fix_present(n) {}

  DeadReckoningInput input() const {
    DeadReckoningInput in;
    in.heading = heading;
    in.vedba = vedba;
    in.vedba_smooth = vedba;
    in.pressure = pressure;
    in.pitch = pitch;
    in.marked = marked;
    in.fix_number = fix_number;
    in.fix_present = fix_present;
    in.fix_long_lat_height = fixes;
    in.start_event = 0;
    in.stop_event = static_cast<std::int64_t>(heading.size()) - 1;
    return in;
  }
  void add_fix(std::size_t event, LongLat p) {
    fixes.insert(fixes.end(), {p.lon, p.lat, 0.0, 1.0, 1.0, 2020.0});
    fix_number[event] = static_cast<std::int32_t>(fixes.size() / 6);
    fix_present[event] = 1;
  }
};

// Full builder with constant steps of C metres (threshold mode off), flat track.
DeadReckoningSettings constant_steps(double c) {
  DeadReckoningSettings s;
  s.use_pitch_2 = false;
  s.threshold_mode[0] = false;
  s.threshold_coeff[1] = c;
  return s;
}

// Full builder whose step is the VeDBA channel in g (T = 0, C = 1): steps of q / 4096 m.
DeadReckoningSettings vedba_steps() {
  DeadReckoningSettings s;
  s.use_pitch_2 = false;
  s.threshold_coeff[0] = 0;
  s.threshold_coeff[1] = 1;
  return s;
}

double metres(LongLat a, LongLat b) { return long_lat_to_distance(a.lon, a.lat, b.lon, b.lat); }

TEST(DeadReckoning, EastwardMetreStepsMoveTheKnownLongitude) {
  Channels c(1001);
  for (auto& h : c.heading) h = 90 * 4096;
  DeadReckoningSettings s;
  s.use_pitch_2 = false;
  s.full_builder = false;  // simple builder: 1 m per event
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(t.point_count(), 1001u);
  EXPECT_NEAR(t.position.back().lon, 0.0089832, 1e-7);
  EXPECT_NEAR(t.position.back().lon, 1000.0 / 6378100.0 * 180.0 / kPi, 1e-12);
  EXPECT_NEAR(t.position.back().lat, 0.0, 1e-15);
}

TEST(DeadReckoning, NorthwardTrackAtKnownSpeedGainsTheKnownLatitude) {
  Channels c(501);
  c.vedba.assign(501, 2 * 4096);  // 2 m per event
  DeadReckoningSettings s = vedba_steps();
  s.start = {10.0, 40.0};
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(t.point_count(), 501u);
  EXPECT_NEAR(t.position.back().lat - 40.0, 1000.0 / 6378100.0 * 180.0 / kPi, 1e-11);
  EXPECT_NEAR(t.position.back().lon, 10.0, 1e-12);
}

TEST(DeadReckoning, ClosedSquareReturnsToItsStart) {
  Channels c(401);
  for (std::size_t e = 1; e < c.heading.size(); ++e) c.heading[e] = static_cast<std::int32_t>(((e - 1) / 100) * 90 * 4096);
  DeadReckoningSettings s = constant_steps(1.0);
  s.start = {-3.1, 0.0};
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(t.point_count(), 401u);
  // On the equator a 100 m square of great-circle sides closes to far below a millimetre (away
  // from it the east and west sides bend by about side^2 tan(lat) / R, 2 mm at 51 degrees).
  EXPECT_LT(metres(t.position.front(), t.position.back()), 1e-3);
  EXPECT_GT(metres(t.position.front(), t.position[200]), 141.0);
}

TEST(DeadReckoning, KilometreTrackAgreesWithFlatRunningSums) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<std::int32_t> head(0, 360 * 4096 - 1), step(1024, 3 * 4096);
  Channels c(2000);
  for (std::size_t e = 0; e < c.heading.size(); ++e) {
    c.heading[e] = head(gen) / 8 + 30 * 4096;  // headings wander between 30 and 75 degrees
    c.vedba[e] = step(gen);
  }
  DeadReckoningSettings s = vedba_steps();
  s.start = {5.0, -20.0};
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  double east = 0, north = 0, path = 0;
  for (std::size_t e = 1; e < c.heading.size(); ++e) {
    const double len = c.vedba[e] / 4096.0, th = c.heading[e] / 4096.0 * kPi / 180.0;
    east += len * std::sin(th);
    north += len * std::cos(th);
    path += len;
  }
  ASSERT_GT(path, 1000.0);
  const double r = 6378100.0, lat0 = -20.0 * kPi / 180.0;
  const double dn = (t.position.back().lat + 20.0) * kPi / 180.0 * r;
  const double de = (t.position.back().lon - 5.0) * kPi / 180.0 * r * std::cos(lat0 + dn / r / 2);
  const double chord = std::hypot(east, north);
  EXPECT_NEAR(de, east, 1e-3 * chord);
  EXPECT_NEAR(dn, north, 1e-3 * chord);
}

#ifdef TREVANT_HAVE_GEOGRAPHICLIB
TEST(DeadReckoning, DestinationStepAgreesWithGeodesicDirectOnItsSphere) {
  const GeographicLib::Geodesic sphere(6378100.0, 0.0);
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> ulat(-85, 85), ulon(-180, 180), uaz(0, 360), ustep(0, 5000);
  for (int k = 0; k < 2000; ++k) {
    const LongLat a{ulon(gen), ulat(gen)};
    const double az = uaz(gen), step = ustep(gen);
    double lat2 = 0, lon2 = 0;
    sphere.Direct(a.lat, a.lon, az, step, lat2, lon2);
    const LongLat b = dr_destination(a, step, az);
    EXPECT_NEAR(b.lat, lat2, 1e-9);
    EXPECT_NEAR(std::remainder(b.lon - lon2, 360.0), 0.0, 1e-9);
  }
}

TEST(DeadReckoning, LongTrackAgreesWithChainedGeodesicDirect) {
  const GeographicLib::Geodesic sphere(6378100.0, 0.0);
  std::mt19937 gen(5);
  std::uniform_int_distribution<std::int32_t> head(0, 360 * 4096 - 1), step(1, 20 * 4096);
  Channels c(100001);
  for (std::size_t e = 0; e < c.heading.size(); ++e) {
    c.heading[e] = head(gen);
    c.vedba[e] = step(gen);
  }
  DeadReckoningSettings s = vedba_steps();
  s.start = {-60.0, 30.0};
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(t.point_count(), c.heading.size());
  double lat = 30.0, lon = -60.0;
  for (std::size_t e = 1; e < c.heading.size(); ++e)
    sphere.Direct(lat, lon, c.heading[e] / 4096.0, c.vedba[e] / 4096.0, lat, lon);
  EXPECT_NEAR(t.position.back().lat, lat, 1e-7);
  EXPECT_NEAR(std::remainder(t.position.back().lon - lon, 360.0), 0.0, 1e-7);
}

// The distance side graph and the segment path length are the metres walked between points.
TEST(DeadReckoning, DistancesAgreeWithSummedGeodesicInverse) {
  const GeographicLib::Geodesic sphere(6371000.0, 0.0);
  std::mt19937 gen(9);
  std::uniform_int_distribution<std::int32_t> head(0, 360 * 4096 - 1), step(0, 4 * 4096);
  Channels c(3001);
  for (std::size_t e = 0; e < c.heading.size(); ++e) {
    c.heading[e] = head(gen);
    c.vedba[e] = step(gen);
  }
  c.add_fix(0, {1.0, 50.0});
  c.add_fix(1500, {1.001, 50.0});  // one segment: events 1..1500
  DeadReckoningSettings s = vedba_steps();
  s.start = {1.0, 50.0};
  s.height_graph = 2;
  s.wind_vector = true;  // drift makes two steps per event: their sum is measured, not assumed
  s.wind_direction = 40;
  s.wind_speed = 0.3;
  const DeadReckonedTrack plain = build_dead_reckoning(c.input(), s);
  double sum = 0, seg = 0;
  for (std::size_t n = 1; n < plain.point_count(); ++n) {
    double d = 0;
    sphere.Inverse(plain.position[n - 1].lat, plain.position[n - 1].lon, plain.position[n].lat, plain.position[n].lon, d);
    sum += d;
    EXPECT_NEAR(plain.height_graph_x[n], sum, 1e-6 * sum + 1e-9) << n;
    if (plain.reference[n] <= 1500) seg = sum;
  }
  s.gps_correction = true;
  const DeadReckonedTrack corrected = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(corrected.lists.size(), 1u);
  EXPECT_NEAR(corrected.lists.dr_path_distance[0], seg, 1e-6 * seg);
}
#endif

TEST(DeadReckoning, ThresholdRulesPerClass) {
  struct Case {
    const char* what;
    double vedba_g;
    bool mode;
    double step;
  };
  const Case cases[] = {
      {"above T moves (v - T) x C", 0.35, true, 0.5},
      {"below T stays", 0.05, true, 0.0},
      {"mode off moves C", 0.05, false, 2.0},
      {"mode off moves C above T too", 0.35, false, 2.0},
  };
  for (const Case& k : cases) EXPECT_NEAR(dr_threshold_step(k.vedba_g, 0.1, 2.0, k.mode), k.step, 1e-12) << k.what;

  // Through the builder, with marked-event classes: class 0 never moves, class 2 has its own T and C.
  Channels c(5);
  for (auto& h : c.heading) h = 0;
  c.vedba = {0, 1434, 1434, 1434, 204};  // 0.35 g x 4096 (1433.6) and 0.05 g
  c.marked = {0, 2, 0, 2, 2};
  DeadReckoningSettings s;
  s.use_pitch_2 = false;
  s.marked_events = true;
  s.threshold_coeff[4] = 0.1;
  s.threshold_coeff[5] = 2.0;
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(t.point_count(), 3u);  // events 1 and 3 move; 2 is class 0, 4 lies below T
  EXPECT_EQ(t.reference[1], 1);
  EXPECT_EQ(t.reference[2], 3);
  EXPECT_EQ(t.info[1], 2);
  const double step = (1434 / 4096.0 - 0.1) * 2.0;
  EXPECT_NEAR(metres(t.position[0], t.position[1]), step * 6371000.0 / 6378100.0, 1e-9);
}

TEST(DeadReckoning, VedbaLimitClipsTheStep) {
  Channels c(3);
  c.vedba = {0, 4 * 4096, 4 * 4096};
  DeadReckoningSettings s = vedba_steps();
  s.vedba_limit = true;
  s.vedba_limit_value = 1.5;
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(t.point_count(), 3u);
  EXPECT_NEAR(t.position[2].lat, 3.0 / 6378100.0 * 180.0 / kPi, 1e-13);
}

TEST(DeadReckoning, DriftAddsItsStepEvenWhenTheAnimalIsStill) {
  Channels c(11);
  DeadReckoningSettings s = vedba_steps();  // VeDBA 0: no own steps
  s.wind_vector = true;
  s.wind_direction = 90;
  s.wind_speed = 0.5;
  s.wind_multiplier = 2.0;
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(t.point_count(), 11u);
  EXPECT_NEAR(t.position.back().lon, 10.0 / 6378100.0 * 180.0 / kPi, 1e-13);
}

TEST(DeadReckoning, PitchHeightsGainAndShortenTheStep) {
  Channels c(11);
  c.pitch.assign(11, 30 * 500);
  c.vedba.assign(11, 4096);  // 1 m
  DeadReckoningSettings s = vedba_steps();
  s.use_pitch_2 = true;
  s.pressure_not_pitch = false;
  s.start_alt = 7.0;
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(t.point_count(), 11u);
  EXPECT_NEAR(t.height[0], 7.0, 1e-12);
  EXPECT_NEAR(t.height[1], 7.5, 1e-12);
  EXPECT_NEAR(t.kept_altitude[10], 12.0, 1e-12);
  EXPECT_NEAR(t.position[1].lat * kPi / 180.0 * 6378100.0, std::sqrt(3.0) / 2.0, 1e-9);
  // A pitch offset of -30 degrees levels the track.
  s.pitch_offset = -30;
  const DeadReckonedTrack level = build_dead_reckoning(c.input(), s);
  EXPECT_NEAR(level.height.back(), 7.0, 1e-12);
}

TEST(DeadReckoning, PressureHeightsInHbarOrMetres) {
  EXPECT_NEAR(dr_barometric_altitude(1000.0, 1000.0), 0.0, 1e-12);
  EXPECT_NEAR(dr_barometric_altitude(900.0, 1000.0), (1 - std::pow(0.9, 0.19029495718363465)) * 44330.0, 1e-9);
  EXPECT_NEAR(dr_barometric_altitude(1013.25, 1013.25), 0.0, 1e-12);
  // A bad reference pressure falls back to 1000 hbar.
  EXPECT_NEAR(dr_barometric_altitude(1000.0, 0.0), 0.0, 1e-12);

  Channels c(4);
  c.vedba.assign(4, 4096);
  c.pressure = {0, 100000000, 95000000, 90000000};  // 1000, 950, 900 hbar
  DeadReckoningSettings s = vedba_steps();
  s.use_pitch_2 = true;
  const DeadReckonedTrack hbar = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(hbar.point_count(), 4u);
  EXPECT_NEAR(hbar.height[0], 1000.0, 1e-9);  // the first moving event's pressure
  EXPECT_NEAR(hbar.height[2], 950.0, 1e-9);
  s.altitude_metres = true;
  const DeadReckonedTrack alt = build_dead_reckoning(c.input(), s);
  EXPECT_NEAR(alt.height[0], 0.0, 1e-9);
  EXPECT_NEAR(alt.height[3], dr_barometric_altitude(900.0, 1000.0), 1e-9);
  s.stack_source_vedba = true;  // drawn height VeDBA, the altitude kept aside
  const DeadReckonedTrack stack = build_dead_reckoning(c.input(), s);
  EXPECT_NEAR(stack.height[3], 1.0, 1e-12);
  EXPECT_NEAR(stack.kept_altitude[3], alt.height[3], 1e-9);
}

// The flat builders never wrote a height: a flat rebuild showed the heights of the last 3-D one.
TEST(DeadReckoning, FlatTracksStoreZeroHeights) {
  Channels c(6);
  c.vedba.assign(6, 4096);
  c.pressure.assign(6, 90000000);
  for (bool full : {true, false}) {
    DeadReckoningSettings s = vedba_steps();
    s.full_builder = full;
    s.start_alt = 50;
    const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
    ASSERT_EQ(t.point_count(), 6u);
    for (double h : t.height) EXPECT_EQ(h, 0.0);
  }
}

// A marked value outside 1..10 indexed the coefficient table past its end.
TEST(DeadReckoning, MarkedValuesOutsideTheClassesDoNotMove) {
  Channels c(5);
  c.vedba.assign(5, 4096);
  c.marked = {0, 11, -3, 1000000, 1};
  for (bool full : {true, false}) {
    DeadReckoningSettings s = vedba_steps();
    s.full_builder = full;
    s.marked_events = true;
    for (std::size_t k = 0; k < 22; ++k) s.threshold_coeff[k] = k % 2 ? 1.0 : 0.0;
    const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
    ASSERT_EQ(t.point_count(), 2u) << full;
    EXPECT_EQ(t.reference[1], 4);
  }
}

TEST(DeadReckoning, BadRangesGiveFewerPointsNeverNaN) {
  Channels c(20);
  c.vedba.assign(20, 4096);
  struct Case {
    const char* what;
    std::int64_t start, stop;
    std::size_t points;
  };
  const Case cases[] = {
      {"empty range", 10, 5, 1}, {"one event", 7, 7, 1}, {"range past the channels", 15, 1000, 5}, {"negative start", -5, 3, 4}};
  for (const Case& k : cases) {
    DeadReckoningInput in = c.input();
    in.start_event = k.start;
    in.stop_event = k.stop;
    const DeadReckonedTrack t = build_dead_reckoning(in, vedba_steps());
    EXPECT_EQ(t.point_count(), k.points) << k.what;
  }
  // Not-finite settings: a NaN step or start moves nothing and places nothing at NaN.
  DeadReckoningSettings s = constant_steps(std::nan(""));
  s.start = {std::nan(""), std::numeric_limits<double>::infinity()};
  s.wind_vector = true;
  s.wind_speed = std::nan("");
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  EXPECT_EQ(t.point_count(), 1u);
  EXPECT_TRUE(std::isfinite(t.position[0].lon) && std::isfinite(t.position[0].lat));
  Channels p(3);
  p.vedba.assign(3, 4096);
  p.pressure.assign(3, -5000000);  // damaged pressure: below 0
  DeadReckoningSettings ps = vedba_steps();
  ps.use_pitch_2 = true;
  ps.altitude_metres = true;
  for (double h : build_dead_reckoning(p.input(), ps).height) EXPECT_TRUE(std::isfinite(h));
}

TEST(DrGpsCorrectionFn, DisplayAngleAndRangeDifference) {
  struct Case {
    const char* what;
    double dr_bearing, dr_len, gps_bearing, gps_len;
    double beta, table_bearing, display, range_diff;
  };
  const Case cases[] = {
      {"DR 10 % longer: the display angle turns by 180", 0, 110, 0, 100, 0, 0, 180, 10},
      {"DR heading 10 against GPS 350", 10, 100, 350, 101, 340, -20, 340, 1},
      {"GPS heading 10 against DR 350", 350, 100, 10, 101, -340, 20, 20, 1},
      {"DR shorter and turned", 100, 90, 80, 100, -20, -20, 340, 10},
      {"DR longer, display wraps below 0", 200, 120, 10, 100, -190, 170, 350, 20},
  };
  for (const Case& k : cases) {
    const LongLat o{2.0, 45.0};
    const std::vector<LongLat> pts{o, dr_destination(o, k.dr_len, k.dr_bearing)};
    DrCorrectionLists l;
    const double beta = dr_gps_correction_fn(o, dr_destination(o, k.gps_len, k.gps_bearing), pts, 0, 1, l);
    EXPECT_NEAR(beta, k.beta, 1e-6) << k.what;
    EXPECT_NEAR(dr_wrap_180(beta), k.table_bearing, 1e-6) << k.what;
    ASSERT_EQ(l.display_angle.size(), 1u);
    EXPECT_NEAR(std::remainder(l.display_angle[0] - k.display, 360.0), 0.0, 1e-3) << k.what;
    EXPECT_GE(l.display_angle[0], 0.0f) << k.what;
    EXPECT_LT(l.display_angle[0], 360.0f) << k.what;
    // Steps are taken on the dead-reckoning sphere, lengths measured on the haversine one.
    EXPECT_NEAR(l.range_difference[0], k.range_diff * 6371000.0 / 6378100.0, 1e-3) << k.what;
    EXPECT_NEAR(l.dr_distance[0] / l.gps_distance[0], k.dr_len / k.gps_len, 1e-3) << k.what;
  }
}

// A true path with fixes every `every` events, and DR channels with a heading bias and a step
// factor: heading channel = true heading + bias, step = true step x factor (all exact in the
// channels' fixed point).
struct BiasedPath {
  Channels c;
  std::vector<LongLat> truth;
  BiasedPath(std::size_t n, std::size_t every, double bias_deg, double factor, std::uint32_t seed) : c(n), truth(n) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<std::int32_t> step(4096, 3 * 4096), turn(-4 * 4096, 4 * 4096);
    std::int32_t heading = 40 * 4096;
    truth[0] = {-3.0, 51.0};
    for (std::size_t e = 0; e < n; ++e) {
      heading += turn(gen);
      c.heading[e] = heading + static_cast<std::int32_t>(bias_deg * 4096);
      c.vedba[e] = step(gen);
      if (e > 0) truth[e] = dr_destination(truth[e - 1], c.vedba[e] / 4096.0 / factor, heading / 4096.0);
      if (e % every == 0) c.add_fix(e, truth[e]);
    }
  }
  DeadReckoningSettings settings() const {
    DeadReckoningSettings s = vedba_steps();
    s.gps_correction = true;
    s.start_at_first_gps = true;
    s.gps_link_extremes = true;
    s.start = {0, 0};  // replaced by the first fix
    return s;
  }
};

TEST(DeadReckoningCorrection, BiasedSegmentsArePulledOntoTheTruePath) {
  const BiasedPath b(401, 10, 10.0, 1.2, 21);
  const DeadReckoningSettings s = b.settings();
  const DeadReckonedTrack t = build_dead_reckoning(b.c.input(), s);
  ASSERT_EQ(t.lists.size(), 40u);
  ASSERT_EQ(t.gps_dr_correction.size(), 80u);
  EXPECT_EQ(t.spread_segments, 0);  // fair chords: every segment rotated and scaled
  for (std::size_t k = 0; k < t.lists.size(); ++k) {
    EXPECT_NEAR(std::remainder(t.lists.beta[k] + 10.0, 360.0), 0.0, 0.1) << k;
    EXPECT_NEAR(t.gps_dr_correction[2 * k], -10.0, 0.1) << k;
    EXPECT_NEAR(t.lists.rho[k], 1.2, 1e-3) << k;
    EXPECT_EQ(t.lists.end_fix[k], t.lists.start_fix[k] + 1) << k;
  }
  // Every corrected point lies on the true path; the uncorrected track strays far from it.
  ASSERT_EQ(t.point_count(), 401u);
  double worst = 0;
  for (std::size_t n = 0; n < t.point_count(); ++n)
    worst = std::max(worst, metres(t.position[n], b.truth[static_cast<std::size_t>(t.reference[n])]));
  EXPECT_LT(worst, 0.5);
  DeadReckoningSettings off = s;
  off.gps_correction = false;
  const DeadReckonedTrack raw = build_dead_reckoning(b.c.input(), off);
  EXPECT_GT(metres(raw.position.back(), b.truth.back()), 50.0);
}

TEST(DeadReckoningCorrection, UndersampleAndFirstLastOnlySetTheSegmentLength) {
  const BiasedPath b(401, 10, 10.0, 1.2, 4);
  struct Case {
    const char* what;
    std::int32_t undersample;
    bool first_last;
    std::size_t segments;
  };
  const Case cases[] = {{"3 fixes a segment", 3, false, 13},
                        {"undersample 0 is held to 1", 0, false, 40},
                        {"negative undersample is held to 1", -7, false, 40},
                        {"first to last fix only", 1, true, 1}};
  for (const Case& k : cases) {
    DeadReckoningSettings s = b.settings();
    s.gps_undersample = k.undersample;
    s.gps_first_last_only = k.first_last;
    const DeadReckonedTrack t = build_dead_reckoning(b.c.input(), s);
    EXPECT_EQ(t.lists.size(), k.segments) << k.what;
    if (k.first_last) {
      EXPECT_EQ(t.gps_undersample, 40);
      EXPECT_EQ(t.lists.end_fix.back(), 41);
      EXPECT_LT(metres(t.position.back(), b.truth.back()), 0.5);
    }
  }
}

// Fix numbers held on every event up to the next fix ended a segment on every event.
TEST(DeadReckoningCorrection, FixNumberHeldOverEventsCountsOnce) {
  const BiasedPath once(201, 10, 10.0, 1.2, 17);
  BiasedPath held = once;
  for (std::size_t e = 1; e < held.c.fix_number.size(); ++e)
    if (held.c.fix_number[e] == 0) held.c.fix_number[e] = held.c.fix_number[e - 1];
  for (bool first_last : {false, true}) {
    DeadReckoningSettings s = once.settings();
    s.gps_first_last_only = first_last;
    const DeadReckonedTrack a = build_dead_reckoning(once.c.input(), s);
    const DeadReckonedTrack b = build_dead_reckoning(held.c.input(), s);
    EXPECT_EQ(a.lists.size(), first_last ? 1u : 20u);
    EXPECT_EQ(a.lists.end_fix, b.lists.end_fix);
    EXPECT_EQ(a.gps_dr_correction, b.gps_dr_correction);
  }
}

TEST(DeadReckoningCorrection, GroundTruthValueChoosesTheFixes) {
  BiasedPath b(201, 10, 0.0, 1.0, 8);
  for (std::size_t e = 0; e < b.c.marked.size(); ++e) b.c.marked[e] = (e % 30 == 0) ? 3 : 1;
  DeadReckoningSettings s = b.settings();
  s.gps_ground_truth_marked_events = true;
  s.gps_ground_truth_value = 3;
  s.gps_link_extremes = false;
  const DeadReckonedTrack t = build_dead_reckoning(b.c.input(), s);
  ASSERT_EQ(t.lists.size(), 6u);  // fixes on events 30, 60, ..., 180
  for (std::size_t k = 0; k < t.lists.size(); ++k) EXPECT_EQ(t.lists.end_fix[k], static_cast<std::int32_t>(3 * (k + 1) + 1)) << k;
}

// Two fixes at one place made rho infinite and every corrected step 0 (or NaN).
TEST(DeadReckoningCorrection, ZeroLengthFixChordLeavesTheSegmentUncorrected) {
  Channels c(21);
  c.vedba.assign(21, 4096);
  for (std::size_t e = 0; e < 21; ++e) c.heading[e] = static_cast<std::int32_t>((e <= 10 ? 0 : 180) * 4096);
  c.add_fix(0, {1.0, 1.0});
  c.add_fix(20, {1.0, 1.0});
  DeadReckoningSettings s = vedba_steps();
  s.gps_correction = true;
  s.start_at_first_gps = true;
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), s);
  ASSERT_EQ(t.lists.size(), 1u);
  EXPECT_EQ(t.lists.rho[0], 1.0);
  EXPECT_EQ(t.lists.beta[0], 0.0);
  for (const LongLat& p : t.position) EXPECT_TRUE(std::isfinite(p.lon) && std::isfinite(p.lat));
  EXPECT_NEAR(metres(t.position[10], {1.0, 1.0}), 10.0 * 6371000.0 / 6378100.0, 1e-6);
}

// A point of the track on event e, or nullptr.
const LongLat* point_on(const DeadReckonedTrack& t, std::int64_t e) {
  for (std::size_t k = 0; k < t.point_count(); ++k)
    if (t.reference[k] == e) return &t.position[k];
  return nullptr;
}

DeadReckoningSettings corrected(DeadReckoningSettings s) {
  s.gps_correction = true;
  s.start_at_first_gps = true;
  s.gps_link_extremes = true;
  return s;
}

// A segment in which nothing moved added no point: its end moved the previous fix's point onto
// the new fix, and the next segment was carried by an event far earlier.
TEST(DeadReckoningCorrection, RestingSegmentKeepsBothFixesPointsOnTheFixes) {
  Channels c(41);
  for (std::size_t e = 0; e < 41; ++e) {
    c.heading[e] = 60 * 4096;
    c.vedba[e] = e > 10 && e <= 20 ? 0 : 4096;  // resting between the fixes of events 10 and 20
  }
  const LongLat fixes[] = {{2.0, 50.0}, {2.0001, 50.00006}, {2.00012, 50.00007}, {2.0003, 50.0001}};
  for (std::size_t k = 0; k < 4; ++k) c.add_fix(10 * k, fixes[k]);
  const DeadReckonedTrack t = build_dead_reckoning(c.input(), corrected(vedba_steps()));
  ASSERT_EQ(t.lists.size(), 3u);
  for (std::size_t k = 0; k < 4; ++k) {
    const LongLat* p = point_on(t, static_cast<std::int64_t>(10 * k));
    ASSERT_NE(p, nullptr) << "fix " << k + 1;
    EXPECT_LT(metres(*p, fixes[k]), 1e-6) << "fix " << k + 1;
  }
  EXPECT_EQ(point_on(t, 15), nullptr);  // resting events add no point
}

// A track leaving and coming back to one place, and its points between the two fixes.
struct SegmentTrack {
  Channels c;
  double largest_step = 0, path = 0;
  // Steps (metres) and headings (degrees) of events 1..n; fixes on events 0 and n.
  SegmentTrack(const std::vector<std::pair<double, double>>& steps, LongLat start, LongLat end) : c(steps.size() + 1) {
    for (std::size_t e = 1; e <= steps.size(); ++e) {
      c.vedba[e] = static_cast<std::int32_t>(std::lround(steps[e - 1].first * 4096));
      c.heading[e] = static_cast<std::int32_t>(std::lround(steps[e - 1].second * 4096));
      largest_step = std::max(largest_step, c.vedba[e] / 4096.0);
      path += c.vedba[e] / 4096.0;
    }
    c.add_fix(0, start);
    c.add_fix(steps.size(), end);
  }
};

// With two fixes at one place the segment stayed uncorrected and its end snapped onto the fix: a
// jump of the whole misclosure in one step.
TEST(DeadReckoningCorrection, ZeroGpsChordSpreadsTheMisclosureAlongThePath) {
  std::vector<std::pair<double, double>> steps(100, {1.1, 90.0});
  for (std::size_t k = 50; k < 100; ++k) steps[k] = {1.1, 0.0};  // an L: 55 m east, then 55 m north
  const LongLat fix{-1.0, 45.0};
  const SegmentTrack s(steps, fix, fix);
  const DeadReckoningSettings settings = corrected(vedba_steps());
  DeadReckoningSettings off = settings;
  off.gps_correction = false;
  const double misclosure = metres(build_dead_reckoning(s.c.input(), off).position.back(), fix);
  ASSERT_GT(misclosure, 70.0);
  const DeadReckonedTrack t = build_dead_reckoning(s.c.input(), settings);
  ASSERT_EQ(t.point_count(), 101u);
  EXPECT_LT(metres(t.position.back(), fix), 1e-6);
  const double bound = s.largest_step + misclosure / 100.0;
  for (std::size_t k = 1; k < t.point_count(); ++k)
    EXPECT_LE(metres(t.position[k - 1], t.position[k]), bound * 1.001) << "step " << k;
  EXPECT_EQ(t.spread_segments, 0);  // not a short DR chord: nothing to report
}

// Rotate-and-scale divided every step by DR chord / GPS chord: an out-and-back of 0.2 m chord to
// a fix 50 m away became a path of 25 km.
TEST(DeadReckoningCorrection, OutAndBackStaysNearItsFixes) {
  std::vector<std::pair<double, double>> steps(100, {1.0, 0.0});
  for (std::size_t k = 50; k < 100; ++k) steps[k] = {k == 99 ? 0.8 : 1.0, 180.0};  // back to 0.2 m short
  const LongLat start{10.0, 0.0};
  const LongLat end = dr_destination(start, 50.0, 90.0);
  const SegmentTrack s(steps, start, end);
  const DeadReckonedTrack t = build_dead_reckoning(s.c.input(), corrected(vedba_steps()));
  ASSERT_EQ(t.lists.size(), 1u);
  EXPECT_LT(t.lists.dr_distance[0], 0.1 * t.lists.dr_path_distance[0]);
  EXPECT_EQ(t.spread_segments, 1);
  const double chord = metres(start, end);
  for (std::size_t k = 0; k < t.point_count(); ++k) {
    EXPECT_LE(metres(t.position[k], start), chord + s.path) << k;
    EXPECT_LE(metres(t.position[k], end), chord + s.path) << k;
  }
  EXPECT_LT(metres(t.position.back(), end), 1e-6);
  // The correction's record is what the comparison of the chords gave.
  EXPECT_NEAR(t.lists.rho[0], t.lists.dr_distance[0] / t.lists.gps_distance[0], 1e-6);
  EXPECT_NEAR(t.gps_dr_correction[1], t.lists.gps_distance[0] - t.lists.dr_distance[0], 1e-3);
}

// Without linked extremes the first segment started at fix 0 and read the fix before the table.
TEST(DeadReckoningCorrection, MissingAndOutOfTableFixesEndNoSegment) {
  BiasedPath b(101, 10, 5.0, 1.1, 2);
  struct Case {
    const char* what;
    bool link;
    bool drop_fixes;
    std::int32_t bogus;
    std::size_t segments;
  };
  const Case cases[] = {{"extremes not linked", false, false, 0, 10},
                        {"no fix in range", true, true, 0, 0},
                        {"fix numbers past the table", true, false, 500, 10},
                        {"negative fix numbers", false, false, -4, 10}};
  for (const Case& k : cases) {
    BiasedPath p = b;
    if (k.drop_fixes) std::fill(p.c.fix_number.begin(), p.c.fix_number.end(), 0);
    for (std::size_t e = 5; e < p.c.fix_number.size(); e += 10) p.c.fix_number[e] = k.bogus;
    DeadReckoningSettings s = p.settings();
    s.gps_link_extremes = k.link;
    s.start_at_first_gps = false;
    s.start = {-3.0, 51.0};
    const DeadReckonedTrack t = build_dead_reckoning(p.c.input(), s);
    EXPECT_EQ(t.lists.size(), k.segments) << k.what;
    EXPECT_EQ(t.point_count(), 101u) << k.what;
    for (const LongLat& q : t.position) ASSERT_TRUE(std::isfinite(q.lon) && std::isfinite(q.lat)) << k.what;
  }
}

// A fix without a finite position spread NaN over the points of its segment and the next one
// (199 of 301 points): it is skipped, and the segment goes on to the next fix.
TEST(DeadReckoningCorrection, AFixWithoutAFinitePositionIsSkippedAndSpreadsNoNaN) {
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    BiasedPath b(301, 10, 10.0, 1.2, 5);
    b.c.fixes[6 * 15 + 1] = bad;  // fix 16's latitude, at event 150
    const DeadReckonedTrack t = build_dead_reckoning(b.c.input(), b.settings());
    ASSERT_EQ(t.point_count(), 301u);
    for (const LongLat& q : t.position) ASSERT_TRUE(std::isfinite(q.lon) && std::isfinite(q.lat)) << bad;
    // 31 fixes, one skipped: 29 segments, the one across event 150 two fixes long.
    ASSERT_EQ(t.lists.size(), 29u);
    EXPECT_EQ(t.lists.end_fix[14], 17);
    double worst = 0;
    for (std::size_t n = 0; n < t.point_count(); ++n)
      worst = std::max(worst, metres(t.position[n], b.truth[static_cast<std::size_t>(t.reference[n])]));
    EXPECT_LT(worst, 1.0);
  }
}

// The pitch height of a rewound segment was integrated twice.
TEST(DeadReckoningCorrection, SecondRunRestartsThePitchHeight) {
  BiasedPath b(41, 10, 0.0, 1.0 / std::cos(kPi / 6), 6);  // flat fix chords match the pitched steps
  b.c.pitch.assign(41, 30 * 500);
  DeadReckoningSettings s = b.settings();
  s.use_pitch_2 = true;
  s.pressure_not_pitch = false;
  const DeadReckonedTrack t = build_dead_reckoning(b.c.input(), s);
  double climb = 0;
  for (std::size_t e = 1; e < 41; ++e) climb += b.c.vedba[e] / 4096.0 * 0.5;
  ASSERT_EQ(t.lists.size(), 4u);
  EXPECT_NEAR(t.height.back(), climb, 1e-3 * climb);
}

// A rebuild into an instance's kept track leaves nothing of the earlier, longer build behind.
TEST(DeadReckoningCorrection, RebuildIntoAKeptTrackEqualsAFreshBuild) {
  const BiasedPath b(301, 10, 10.0, 1.2, 13);
  DeadReckoningSettings s = b.settings();
  s.height_graph = 2;
  DeadReckonedTrack kept;
  build_dead_reckoning(b.c.input(), s, kept);
  DeadReckoningInput shorter = b.c.input();
  shorter.stop_event = 155;
  s.gps_undersample = 2;
  build_dead_reckoning(shorter, s, kept);
  const DeadReckonedTrack fresh = build_dead_reckoning(shorter, s);
  ASSERT_EQ(kept.point_count(), fresh.point_count());
  ASSERT_EQ(kept.lists.size(), 7u);
  EXPECT_EQ(kept.lists.end_fix, fresh.lists.end_fix);
  EXPECT_EQ(kept.gps_dr_correction, fresh.gps_dr_correction);
  for (std::size_t n = 0; n < kept.point_count(); ++n) {
    EXPECT_EQ(kept.position[n].lon, fresh.position[n].lon);
    EXPECT_EQ(kept.position[n].lat, fresh.position[n].lat);
    EXPECT_EQ(kept.reference[n], fresh.reference[n]);
    EXPECT_EQ(kept.height_graph_x[n], fresh.height_graph_x[n]);
  }
}

TEST(DrErrorPlot, SegmentsSpreadAcrossAndValuesNormalised) {
  const std::vector<double> corr{-10, 4, 10, 0, 0, 8};
  const DrErrorPlot p = dr_bearing_range_error_plot(corr);
  ASSERT_EQ(p.bearing_xy.size(), 6u);
  const double want_x[] = {-1.0, -1.0 / 3.0, 1.0 / 3.0};
  const double want_b[] = {-1, 1, 0}, want_r[] = {0, -1, 1};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(p.bearing_xy[2 * k], want_x[k], 1e-12);
    EXPECT_NEAR(p.bearing_xy[2 * k + 1], want_b[k], 1e-12);
    EXPECT_NEAR(p.range_xy[2 * k + 1], want_r[k], 1e-12);
  }
  EXPECT_NEAR(p.bearing_mean_y, 0.0, 1e-12);
  EXPECT_NEAR(p.range_mean_y, 0.0, 1e-12);
  EXPECT_EQ(p.range_min, 0.0);
  EXPECT_EQ(p.range_max, 8.0);
}

// One segment divided by an empty range: every plotted value was NaN.
TEST(DrErrorPlot, OneSegmentSitsInTheMiddle) {
  const DrErrorPlot p = dr_bearing_range_error_plot(std::vector<double>{12.0, -3.0});
  ASSERT_EQ(p.bearing_xy.size(), 2u);
  EXPECT_EQ(p.bearing_xy[1], 0.0);
  EXPECT_EQ(p.range_xy[1], 0.0);
  EXPECT_EQ(p.bearing_mean_y, 0.0);
  EXPECT_TRUE(dr_bearing_range_error_plot({}).bearing_xy.empty());
}

TEST(DrCorrectionHairs, DirectionLengthAndColourPerSegment) {
  DrCorrectionLists l;
  l.middle_point = {1, 2, 50};  // the third names a point the scene does not hold
  l.range_difference = {2.0f, 6.0f, 4.0f};
  l.display_angle = {90.0f, 0.0f, 0.0f};
  l.dr_bearing = {180.0f, 270.0f, 0.0f};
  const std::vector<double> scene{0, 0, 0, 0.1, 0.2, 0.3, -0.5, 0.5, 0.0};
  const DrCorrectionHairs rel = dr_correction_hairs(l, scene, true, 0.1);
  ASSERT_EQ(rel.ends.size(), 12u);
  const float want_rel[] = {0.1f, 0.2f, 0.3f, 0.15f, 0.2f, 0.3f, -0.5f, 0.5f, 0.0f, -0.5f, 0.65f, 0.0f};
  for (std::size_t i = 0; i < 12; ++i) EXPECT_NEAR(rel.ends[i], want_rel[i], 1e-6) << i;
  EXPECT_EQ(rel.colour_index, (std::vector<std::int32_t>{0, 999}));
  const DrCorrectionHairs abs = dr_correction_hairs(l, scene, false, 0.1);
  EXPECT_NEAR(abs.ends[4], 0.2 - 0.05, 1e-6);   // DR bearing 180: points south
  EXPECT_NEAR(abs.ends[9], -0.5 - 0.15, 1e-6);  // DR bearing 270: points west
}

// One segment divided by an empty range of differences: a NaN colour index.
TEST(DrCorrectionHairs, OneSegmentTakesTheFirstColourAndMiddleLength) {
  DrCorrectionLists l;
  l.middle_point = {0};
  l.range_difference = {3.0f};
  l.display_angle = {0.0f};
  l.dr_bearing = {0.0f};
  const DrCorrectionHairs h = dr_correction_hairs(l, std::vector<double>{1, 1, 1}, true, 0.1);
  ASSERT_EQ(h.colour_index.size(), 1u);
  EXPECT_EQ(h.colour_index[0], 0);
  EXPECT_NEAR(h.ends[4], 1.05, 1e-6);
  EXPECT_TRUE(dr_correction_hairs(DrCorrectionLists{}, {}, true, 0.1).ends.empty());
}

}  // namespace
}  // namespace trevant
