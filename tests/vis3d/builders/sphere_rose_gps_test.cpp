// The spherical histogram's facets and layers, the orientation sphere, the rose plot, the GPS
// track and the older pages' ball, colours and capture, on plain splits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <opencv2/core.hpp>
#include <random>
#include <vector>

#include "split_fixture.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/gps_graph.h"
#include "vis3d/builders/legacy_views.h"
#include "vis3d/builders/orientation_sphere.h"
#include "vis3d/builders/pools.h"
#include "vis3d/builders/rose.h"
#include "vis3d/builders/sky_sphere.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Checks the builders' pure functions on test::Split data: sky-sphere facet geometry and
// assignment, layer filling, orientation-sphere rows and work channels, rose binning and
// statistics, GPS graph positions and bounds, pool copying and the older pages' ball, channel
// table, capture and export. Most expected values come from independent references, such as a
// brute-force and a scene-order facet scan, OpenCV rotation matrices and a hand count of rose
// sectors, or from small worked cases. Heading is stored as degrees·4096 and pitch as degrees·500,
// and acceleration is divided by 4096.
constexpr double kPi = std::numbers::pi;

// ---- facets ----

TEST(SkyFacets, ResolutionEightHasFourRingsOfThreeSevenSevenThree) {
  // Ring j sits at polar angle (2j + 1)π/R and holds int(R·sin t) facets. For R = 8 that is
  // int(3.06) = 3 and int(7.39) = 7.
  const FacetGeometry g = facet_geometry(8);
  ASSERT_EQ(g.rings(), 4);
  const double polar[] = {kPi / 8, 3 * kPi / 8, 5 * kPi / 8, 7 * kPi / 8};
  const int facets[] = {3, 7, 7, 3};
  for (int r = 0; r < 4; ++r) {
    EXPECT_NEAR(g.ring_polar[static_cast<std::size_t>(r)], polar[r], 1e-12) << r;
    EXPECT_EQ(g.ring_facets[static_cast<std::size_t>(r)], facets[r]) << r;
  }
  EXPECT_EQ(g.facets(), 20);
  // Ring 2 starts after 3 + 7 facets.
  EXPECT_EQ(g.ring_first[2], 10);
  // Facet 3 (ring 1, azimuth 0) points along (cos(t - pi), sin t, 0) in the event's frame and
  // (sin t, cos(t - pi), 0) in the scene's.
  EXPECT_NEAR(g.direction[9], std::cos(3 * kPi / 8 - kPi), 1e-12);
  EXPECT_NEAR(g.direction[10], std::sin(3 * kPi / 8), 1e-12);
  EXPECT_NEAR(g.scene_direction(3)[0], std::sin(3 * kPi / 8), 1e-12);
  EXPECT_NEAR(g.cos_acceptance, std::cos(std::asin(2 * kPi / 8)), 1e-15);
}

TEST(SkyFacets, ResolutionIsHeldSoTheFacetsFitTheLayers) {
  struct Case {
    int asked, held;
  } cases[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {415, 415}, {416, 415}, {100000, 415}};
  for (const Case& c : cases) {
    const FacetGeometry g = facet_geometry(c.asked);
    EXPECT_EQ(g.resolution, c.held) << c.asked;
    EXPECT_LE(g.facets(), static_cast<std::int32_t>(kSkyFacets)) << c.asked;
    EXPECT_GT(g.facets(), 0) << c.asked;
    EXPECT_EQ(sky_facet_count(c.asked), g.facets()) << c.asked;
    // Below R = 7 the acceptance sine would exceed 1: the half sphere is accepted, no NaN.
    EXPECT_TRUE(std::isfinite(g.cos_acceptance)) << c.asked;
  }
}

// An independent reference in the scene's order: the facet direction (cos a sin t, cos(t - pi),
// sin a sin t) against the event vector read as (y, x, z), every facet in turn.
std::int32_t reference_facet_scene_order(int r, double x, double y, double z) {
  const double c = std::cos(std::asin(2 * kPi / r));
  const double len = std::sqrt(x * x + y * y + z * z);
  std::int32_t f = 0;
  for (double t = kPi / r; t < kPi; t += 2 * kPi / r) {
    const int n = static_cast<int>(r * std::sin(t));
    for (int k = 0; k < n; ++k, ++f) {
      const double a = k * (2 * kPi / n);
      const double d[3] = {std::cos(a) * std::sin(t), std::cos(t - kPi), std::sin(a) * std::sin(t)};
      if ((d[0] * y + d[1] * x + d[2] * z) / len > c) return f;
    }
  }
  return -1;
}

TEST(SkyFacets, FastAssignmentEqualsBruteForceInBothFacetOrders) {
  // Resolution 100 gives many narrow cones, so boundary cases are frequent.
  const FacetGeometry g = facet_geometry(100);
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal;
  int disagreements_event_order = 0, disagreements_scene_order = 0;
  for (int i = 0; i < 100000; ++i) {
    // The unequal scales spread the vectors unevenly over the sphere.
    const double x = normal(rng) * 3, y = normal(rng), z = normal(rng) * 0.5;
    const std::int32_t fast = facet_of(g, x, y, z);
    if (fast != facet_of_brute_force(g, x, y, z)) ++disagreements_event_order;
    // The full-scan reference is slow, so it checks every tenth vector (10000 of them).
    if (i % 10 == 0 && fast != reference_facet_scene_order(100, x, y, z)) ++disagreements_scene_order;
  }
  EXPECT_EQ(disagreements_event_order, 0);
  EXPECT_EQ(disagreements_scene_order, 0);
  // Vectors on the poles and on ring boundaries too.
  for (const auto& v : std::vector<std::array<double, 3>>{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 0}})
    EXPECT_EQ(facet_of(g, v[0], v[1], v[2]), facet_of_brute_force(g, v[0], v[1], v[2]));
}

TEST(SkyFacets, AnEventInTwoConesGoesToTheEarlierFacet) {
  const FacetGeometry g = facet_geometry(100);
  // Halfway between two neighbours of the equator's ring: inside both cones, and too far from
  // the rings before it.
  const int ring = 24;
  // Ring 24 of R = 100 sits at 49π/100.
  ASSERT_NEAR(g.ring_polar[ring], kPi / 2 - kPi / 100, 1e-12);
  const std::int32_t f = g.ring_first[ring] + 5;
  const double* a = g.direction.data() + 3 * f;
  // The sum of two neighbouring unit directions bisects them.
  const double x = a[0] + a[3], y = a[1] + a[4], z = a[2] + a[5];
  ASSERT_TRUE(g.accepts(f, x, y, z));
  ASSERT_TRUE(g.accepts(f + 1, x, y, z));
  // When two cones accept the vector, the lower facet number wins.
  EXPECT_EQ(facet_of(g, x, y, z), f);
  // With the wide cones of R = 8 the pole (-1, 0, 0) lies in all three facets of ring 0: facet 0.
  const FacetGeometry coarse = facet_geometry(8);
  for (std::int32_t k = 0; k < 3; ++k) ASSERT_TRUE(coarse.accepts(k, -1, 0, 0));
  EXPECT_EQ(facet_of(coarse, -1, 0, 0), 0);
  EXPECT_EQ(facet_of(coarse, 0, 0, 0), -1);
}

TEST(SkyFacets, AssignmentStopsWhenItsProgressSaysSo) {
  const FacetGeometry g = facet_geometry(20);
  std::vector<std::int32_t> facet(100, -1);
  int calls = 0;
  // Every event maps to (−1, 0, 0), which lies in facet 0 at R = 20. Progress is reported after
  // each block of 10 events, and the third report returns false, so 30 events are assigned and the
  // call returns false.
  const bool done = assign_facets(
      g, [](std::int64_t) { return std::array<double, 3>{-1, 0, 0}; }, 0, 99, facet,
      [&calls](std::int64_t, std::int64_t) { return ++calls < 3; }, 10);
  EXPECT_FALSE(done);
  EXPECT_EQ(facet[29], 0);
  EXPECT_EQ(facet[30], -1);  // not reached
}

// ---- layers ----

struct SkyBuffers {
  // Layers are stored one after another, kSkyFacets cells each. min and max hold one entry per
  // layer, and layers() returns views over these buffers, which must outlive its use.
  std::vector<double> sky = std::vector<double>(kSkyCells), log = std::vector<double>(kSkyCells);
  std::vector<std::uint8_t> present = std::vector<std::uint8_t>(kSkyCells);
  std::vector<double> min = std::vector<double>(kSkyLayers), max = std::vector<double>(kSkyLayers);
  SkyLayers layers() { return {sky, log, present, min, max}; }
};

TEST(SkyLayers, CountsNormaliseAndLogCopiesFollowTheFacets) {
  test::Split s(6);
  // 4096 is 1 g of VeDBA for each event.
  for (int i = 0; i < 6; ++i) s.at(CH_VEDBA, i) = 4096;
  s.at(CH_ROLL, 0) = -1000;  // 2 degrees, counted as its absolute value
  // Facets of the events: 0, 0, 0, 1, 2, none.
  const std::int32_t f[] = {0, 0, 0, 1, 2, -1};
  SkyBuffers b;
  SkyLayerInputs in{s.view(), {}, 0, 5, false, 0};
  // Four facets are in use. Facet 3 gets no event and so sets the minimum of 0.
  const SkyLayerResult r = fill_sky_layers(in, [&f](std::int64_t i) { return f[i]; }, 4, b.layers());
  EXPECT_EQ(r.sky_max, 3);
  EXPECT_EQ(b.min[0], 0);  // facet 3 holds nothing
  EXPECT_EQ(b.max[0], 3);
  EXPECT_DOUBLE_EQ(b.sky[0], 1.0);
  // Normalised as (v − min)/(max − min): (1 − 0)/(3 − 0).
  EXPECT_DOUBLE_EQ(b.sky[1], 1.0 / 3);
  EXPECT_DOUBLE_EQ(b.sky[3], 0.0);
  // log 3, log 1, log 1: normalised from 0 to log 3; the empty facet has none.
  EXPECT_DOUBLE_EQ(b.log[0], 1.0);
  EXPECT_DOUBLE_EQ(b.log[1], 0.0);
  EXPECT_EQ(b.present[1], 1);
  EXPECT_EQ(b.present[3], 0);
  EXPECT_DOUBLE_EQ(b.max[12], 2.0);
  EXPECT_DOUBLE_EQ(b.max[5], 3.0);  // VeDBA 1 g per event
}

// If every facet holds the same value, max − min is 0 and the values are kept raw rather than
// divided.
TEST(SkyLayers, ALayerWhoseFacetsAllHoldTheSameValueStaysRaw) {
  test::Split s(4);
  for (int i = 0; i < 4; ++i) s.at(CH_VEDBA, i) = 2 * 4096;
  SkyBuffers b;
  const SkyLayerInputs in{s.view(), {}, 0, 3, false, 0};
  // i mod 2 puts 2 events in each of the two facets.
  fill_sky_layers(in, [](std::int64_t i) { return static_cast<std::int32_t>(i % 2); }, 2, b.layers());
  EXPECT_DOUBLE_EQ(b.sky[0], 2.0);  // count layer: 2 and 2
  EXPECT_DOUBLE_EQ(b.sky[1], 2.0);
  EXPECT_DOUBLE_EQ(b.sky[5 * kSkyFacets], 4.0);  // VeDBA: 4 g and 4 g
}

TEST(SkyLayers, MarkedEventsOnlyCountTheirValue) {
  test::Split s(4);
  const std::int32_t marked[] = {0, 1, 2, 2};
  for (int i = 0; i < 4; ++i) s.at(CH_MARKED_EVENTS, i) = marked[i];
  struct Case {
    bool only;
    std::int32_t value;
    double count;
  } cases[] = {{false, 0, 4}, {true, 0, 3}, {true, 2, 2}, {true, 5, 0}};
  for (const Case& c : cases) {
    SkyBuffers b;
    SkyLayerInputs in{s.view(), {}, 0, 3, c.only, c.value};
    fill_sky_layers(in, [](std::int64_t) { return 0; }, 1, b.layers());
    EXPECT_EQ(b.max[0], c.count) << c.only << " " << c.value;
  }
}

// ---- orientation sphere ----

struct OsphereFixture {
  // The split, the rows and the three work channels all have n entries. The view tracks every
  // event, and the colour bank is 3000 entries of 0.5.
  explicit OsphereFixture(std::int64_t n) : split(n), rows(n), w1(n), w2(n), w3(n) {
    assign_creation_values(v);
    v.tracking = true;
    v.start_event = 0;
    v.stop_event = static_cast<std::int32_t>(n - 1);
    bank.assign(3000, 0.5);
  }
  // With abs_diff set, work channel 1 stores the absolute pitch change.
  void build(bool abs_diff = false) {
    OsphereInputs in;
    in.split = split.view();
    in.abs_diff = abs_diff;
    ColourInputs c;
    c.bank = bank;
    build_orientation_sphere(in, {w1, w2, w3}, c, v, rows.rows());
  }
  test::Split split;
  test::Rows rows;
  std::vector<std::int32_t> w1, w2, w3;
  std::vector<double> bank;
  Visualisation v;
};

TEST(OrientationSphere, PitchAndHeadingTurnTheBodyAxis) {
  struct Case {
    double pitch, heading, x, y, z;
  } cases[] = {{0, 0, 0.5, 0, 0}, {90, 0, 0, 0.5, 0}, {0, 90, 0, 0, 0.5}, {0, 180, -0.5, 0, 0}};
  for (const Case& c : cases) {
    OsphereFixture f(1);
    f.split.at(CH_PITCH, 0) = static_cast<std::int32_t>(c.pitch * 500);
    f.split.at(CH_HEADING, 0) = static_cast<std::int32_t>(c.heading * 4096);
    f.build();
    ASSERT_EQ(f.v.point_count, 1);
    EXPECT_NEAR(f.rows.xyz[0], c.x, 1e-12) << c.pitch << " " << c.heading;
    EXPECT_NEAR(f.rows.xyz[1], c.y, 1e-12) << c.pitch << " " << c.heading;
    EXPECT_NEAR(f.rows.xyz[2], c.z, 1e-12) << c.pitch << " " << c.heading;
    EXPECT_EQ(f.rows.target[0], f.rows.xyz[0]);
  }
}

// The expected point rotates the body x axis about z by pitch, then about y by heading, and scales
// it by 0.5.
TEST(OrientationSphere, RandomPointsEqualMatrixRotations) {
  const int n = 200;
  OsphereFixture f(n);
  std::mt19937 rng(3);
  std::uniform_int_distribution<std::int32_t> pitch(-90 * 500, 90 * 500), heading(0, 360 * 4096 - 1);
  for (int i = 0; i < n; ++i) f.split.at(CH_PITCH, i) = pitch(rng), f.split.at(CH_HEADING, i) = heading(rng);
  f.build();
  for (int i = 0; i < n; ++i) {
    // Raw pitch / 500 and raw heading / 4096 give degrees, which are then converted to radians.
    const double p = f.split.at(CH_PITCH, i) / 500.0 * kPi / 180, h = f.split.at(CH_HEADING, i) / 4096.0 * kPi / 180;
    const cv::Matx33d about_z(std::cos(p), -std::sin(p), 0, std::sin(p), std::cos(p), 0, 0, 0, 1);
    const cv::Matx33d about_y(std::cos(h), 0, -std::sin(h), 0, 1, 0, std::sin(h), 0, std::cos(h));
    const cv::Vec3d want = 0.5 * (about_y * (about_z * cv::Vec3d(1, 0, 0)));
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(f.rows.xyz[static_cast<std::size_t>(3 * i + a)], want[a], 1e-12) << i;
  }
}

// The heading change is folded: 359 to 1 gives 2 degrees, not 358, and 1 to 91 gives 90.
TEST(OrientationSphere, WorkChannelsFoldTheHeadingAndKeepZeroLengthPointsDefined) {
  OsphereFixture f(3);
  f.split.at(CH_HEADING, 0) = 359 * 4096;
  f.split.at(CH_HEADING, 1) = 1 * 4096;
  f.split.at(CH_HEADING, 2) = 91 * 4096;
  f.split.at(CH_PITCH, 1) = 500;
  f.w1[0] = 77;
  f.build();
  EXPECT_EQ(f.w2[1], 2 * 4096);
  EXPECT_EQ(f.w2[2], 90 * 4096);
  // The first event has no predecessor, so its pitch change is 0 and overwrites the 77.
  EXPECT_EQ(f.w1[0], 0);
  EXPECT_EQ(f.w1[1], 500);
  // 0 − 500: a signed difference unless abs_diff is set.
  EXPECT_EQ(f.w1[2], -500);
  EXPECT_EQ(f.w3[2], 0);  // 90 degrees apart: cosine 0
  f.build(true);
  EXPECT_EQ(f.w1[2], 500);
  // The radius growing with time: the first point has length 0 (pitch 0), its neighbour's
  // cosine with it is 0, not a division by zero.
  OsphereFixture t(3);
  // With a radius growing over time, point i gets radius 0.5·i/3, so point 0 has length 0.
  t.v.osphere_time_rad = true;
  t.build();
  EXPECT_EQ(t.rows.xyz[0], 0.0);
  EXPECT_EQ(t.w3[1], 0);
  EXPECT_NEAR(t.rows.xyz[6], 0.5 * 2.0 / 3, 1e-12);
}

// ---- rose ----

struct RoseFixture {
  // Headings are given in degrees and stored rounded as ·4096.
  explicit RoseFixture(const std::vector<double>& headings) : split(static_cast<std::int64_t>(headings.size())) {
    assign_creation_values(v);
    for (std::size_t i = 0; i < headings.size(); ++i)
      split.at(CH_HEADING, static_cast<std::int64_t>(i)) = static_cast<std::int32_t>(std::lround(headings[i] * 4096));
  }
  void build() {
    RoseInputs in{split.view(), 0, split.n - 1, false, {}, {}};
    build_rose(in, v, bins);
  }
  test::Split split;
  Visualisation v;
  // The bins are prefilled with 9.0, so a bin the build does not overwrite shows up.
  std::vector<double> bins = std::vector<double>(kBinHeightsRose, 9.0);
};

TEST(RosePlot, FourHeadingsFallIntoTheirSectorsWithTheirMean) {
  // Sectors are 5 degrees wide and centred on multiples of 5. 359 and 1 go to sector 0, 90 to 18
  // and 270 to 54, and each bin is its count over the largest count, 2.
  RoseFixture f({359, 1, 90, 270});
  f.build();
  EXPECT_EQ(f.v.rose_class_max[0], 2);
  EXPECT_EQ(f.v.rose_class_total[0], 4);
  EXPECT_DOUBLE_EQ(f.bins[0], 1.0);   // 2 / 2
  EXPECT_DOUBLE_EQ(f.bins[18], 0.5);  // 1 / 2
  EXPECT_DOUBLE_EQ(f.bins[54], 0.5);
  EXPECT_DOUBLE_EQ(f.bins[1], 0.0);
  // Every bin from 720 on must be cleared of the prefill.
  for (std::size_t k = 720; k < kBinHeightsRose; ++k) ASSERT_EQ(f.bins[k], 0.0) << k;
  EXPECT_NEAR(f.v.rose_mean_angle[0], 0.0, 1e-6);
  // The unit vectors of 359 and 1 sum to 2·cos(1°), and those of 90 and 270 cancel; divided by 4
  // events.
  EXPECT_NEAR(f.v.rose_mean_r[0], 2 * std::cos(kPi / 180) / 4, 1e-6);
}

// Opposite headings cancel in the plain mean but agree on one axis, with axial length 1.
TEST(RosePlot, OppositeHeadingsGiveAnAxialMeanOfNinety) {
  RoseFixture f({90, 270});
  f.build();
  EXPECT_NEAR(f.v.rose_axial_mean, 90.0, 1e-6);
  EXPECT_NEAR(f.v.rose_axial_r, 1.0, 1e-9);
  EXPECT_NEAR(f.v.rose_mean_r[0], 0.0, 1e-9);
}

TEST(RosePlot, AHeadingOfThreeSixtyOrANegativeBearingWrapsIntoTheCircle) {
  EXPECT_EQ(wrapped_heading(360), 0.0);
  EXPECT_EQ(wrapped_heading(-90), 270.0);
  EXPECT_EQ(wrapped_heading(725), 5.0);
  // 360 wraps to 0 and −1 to 359, so both fall into sector 0.
  RoseFixture f({360, -1});
  f.build();
  EXPECT_EQ(f.v.rose_class_total[0], 2);
  EXPECT_DOUBLE_EQ(f.bins[0], 1.0);  // 360 and 359 both in the north sector
  // Bearing errors: the lists of unequal length use the shorter; a negative bearing wraps.
  RoseFixture b({});
  // Only two pairs exist in both lists. Their differences are 2 and −0.5 degrees.
  const std::vector<float> dr{-10.0f, 20.0f, 30.0f}, gps{-12.0f, 20.5f};
  RoseInputs in{b.split.view(), 0, -1, true, dr, gps};
  build_rose(in, b.v, b.bins);
  EXPECT_EQ(b.v.rose_class_total[0], 2000 + 500);
  EXPECT_EQ(b.v.rose_class_max_previous[0], 2000);
  EXPECT_DOUBLE_EQ(b.bins[70], 1.0);  // 350 degrees: bins 139, 140 fold into sector 70
}

TEST(RosePlot, RandomHeadingsMatchAnIndependentCount) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> deg(0, 360);
  std::vector<double> h(5000);
  for (double& x : h) x = deg(rng);
  RoseFixture f(h);
  f.build();
  std::vector<int> sectors(72, 0);
  for (int i = 0; i < f.split.n; ++i) {
    const double d = f.split.at(CH_HEADING, i) / 4096.0;
    // An independent sector count: floor(((d + 2.5) mod 360)/5).
    ++sectors[static_cast<std::size_t>(std::fmod(d + 2.5, 360.0) / 5.0)];
  }
  const int mx = *std::max_element(sectors.begin(), sectors.end());
  EXPECT_EQ(f.v.rose_class_max[0], mx);
  for (int k = 0; k < 72; ++k) EXPECT_DOUBLE_EQ(f.bins[static_cast<std::size_t>(k)], sectors[static_cast<std::size_t>(k)] / double(mx)) << k;
}

TEST(RosePlot, MarkedEventClassesCountApart) {
  RoseFixture f({10, 10, 100, 200});
  f.split.at(CH_MARKED_EVENTS, 1) = 2;
  f.split.at(CH_MARKED_EVENTS, 2) = 2;
  f.split.at(CH_MARKED_EVENTS, 3) = 3;
  // With filter 10 the unmarked event is not counted in class 0.
  f.v.marked_events_filter = 10;
  f.build();
  EXPECT_EQ(f.v.rose_class_total[0], 0);
  EXPECT_EQ(f.v.rose_class_total[2], 2);
  EXPECT_EQ(f.v.rose_class_total[3], 1);
  // Class k's 72 sectors start at bin 72·k.
  EXPECT_DOUBLE_EQ(f.bins[2 * 72 + 2], 1.0);  // 10 degrees: sector 2 of class 2
  EXPECT_DOUBLE_EQ(f.bins[3 * 72 + 40], 1.0);
}

// ---- GPS ----

std::vector<double> fixes(const std::vector<std::array<double, 3>>& f) {
  std::vector<double> t;
  for (const auto& x : f) t.insert(t.end(), {x[0], x[1], x[2], 1, 1, 2020});
  return t;
}

TEST(GpsGraph, ThreeFixesSpanTheBoxWithTheLatitudeHalved) {
  const auto t = fixes({{10, 50, 0}, {10.002, 50.001, 10}, {10.004, 50.002, 20}});
  Visualisation v;
  assign_creation_values(v);
  GpsGraphRows rows;
  // The arguments are the table, the fix count and the 1-based first and last rows. Rows 1 to 3
  // become gps_first 0 and gps_last 2.
  const GpsGraphBounds b = build_gps_graph({t, 3, 1, 3}, v, rows);
  // The longitude span is 0.004 and the latitude span 0.002, so the latitude axis is scaled by
  // 0.5.
  EXPECT_NEAR(b.gps_lat_fact, 0.5, 1e-9);
  EXPECT_EQ(b.gps_long_fact, 1.0);
  // x spans −1 to 1. Heights 0, 10 and 20 map to 0, 0.5 and 1 at the default vertical scale, and
  // the shadow lies at height 0.
  const double x[] = {-1, 0, 1}, y[] = {-0.5, 0, 0.5}, z[] = {0, 0.5, 1};
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(rows.position[static_cast<std::size_t>(3 * r)], x[r], 1e-9);
    EXPECT_NEAR(rows.position[static_cast<std::size_t>(3 * r + 1)], y[r], 1e-9);
    EXPECT_NEAR(rows.position[static_cast<std::size_t>(3 * r + 2)], z[r], 1e-9);
    EXPECT_EQ(rows.shadow[static_cast<std::size_t>(3 * r + 2)], 0.0);
  }
  EXPECT_EQ(v.gps_first, 0);
  EXPECT_EQ(v.gps_last, 2);
  EXPECT_EQ(v.gps_segment_count, 2);
  // Four colour values for each of the 3 fixes.
  EXPECT_EQ(rows.colour.size(), 12u);
}

TEST(GpsGraph, AMeridianTrackDrawsAndFlattenJoinsPointAndShadow) {
  const auto t = fixes({{10, 50, 5}, {10, 50.01, 7}, {10, 50.02, 9}});
  Visualisation v;
  assign_creation_values(v);
  v.gps_flatten = true;
  GpsGraphRows rows;
  const GpsGraphBounds b = build_gps_graph({t, 3, 1, 3}, v, rows);
  // Longitude range 0 becomes 0.01: the track lies at x = -1 times the factor.
  EXPECT_NEAR(b.gps_long_fact, 0.5, 1e-9);
  for (double c : rows.position) EXPECT_TRUE(std::isfinite(c));
  // With flatten set, each point lies on its shadow.
  EXPECT_EQ(rows.position, rows.shadow);
}

TEST(GpsGraph, TheViewsFixNumbersAreTableRowsPlusOneAndTheSinglePointIsHeld) {
  const auto t = fixes({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
  struct Case {
    std::int64_t first_coord, last_coord;
    std::int32_t single, first, last, held;
  } cases[] = {{2, 4, 0, 1, 3, 1}, {2, 4, 99, 1, 3, 3}, {0, 0, 0, 0, 0, 0}, {7, 9, 2, 4, 4, 4}, {1, 5, -3, 0, 4, 0}};
  for (const Case& c : cases) {
    Visualisation v;
    assign_creation_values(v);
    v.gps_single_point = true;
    v.gps_single_point_index = c.single;
    GpsGraphRows rows;
    build_gps_graph({t, 5, c.first_coord, c.last_coord}, v, rows);
    EXPECT_EQ(v.gps_first, c.first) << c.first_coord;
    EXPECT_EQ(v.gps_last, c.last) << c.first_coord;
    EXPECT_EQ(v.gps_single_point_index, c.held) << c.single;
    const std::size_t r = static_cast<std::size_t>(c.held - c.first);
    // The held single point is drawn at the origin of x and y.
    EXPECT_EQ(rows.position[3 * r], 0.0);
    EXPECT_EQ(rows.position[3 * r + 1], 0.0);
    // All 5 fixes are drawn, 3 values each, whatever the range.
    EXPECT_EQ(rows.position.size(), 15u);
  }
}

// "Centralise" with "Auto scale" fits the fixes in the view to the box (their own extents);
// "Centralise" alone keeps the whole track's scale and moves the drawn fixes to the middle, their
// lowest on the floor; "Auto scale" alone, or the whole track, draws at the whole track's scale.
TEST(GpsGraph, CentraliseAndAutoScaleFitTheViewsFixes) {
  const auto t = fixes({{0, 0, 0}, {1, 1, 10}, {2, 2, 20}, {3, 3, 30}, {4, 4, 40}});
  struct Case {
    const char* what;
    bool centralise, auto_scale, full;
    double x[3], z[3];  // of the drawn fixes 2, 3 and 4 (table rows 1 to 3); y = x here
  };
  const double h = 1.0;  // the creation's vertical scale of 100 %
  const Case cases[] = {
      {"neither", false, false, false, {-0.5, 0, 0.5}, {0.25 * h, 0.5 * h, 0.75 * h}},
      {"auto scale alone", false, true, false, {-0.5, 0, 0.5}, {0.25 * h, 0.5 * h, 0.75 * h}},
      {"centralise alone", true, false, false, {-0.5, 0, 0.5}, {0, 0.25 * h, 0.5 * h}},
      {"both", true, true, false, {-1, 0, 1}, {0, 0.5 * h, h}},
      {"both, whole track", true, true, true, {-0.5, 0, 0.5}, {0.25 * h, 0.5 * h, 0.75 * h}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Visualisation v;
    assign_creation_values(v);
    ASSERT_EQ(v.gps_vertical_scale, 100);
    v.gps_centralise = c.centralise;
    v.gps_auto_scale = c.auto_scale;
    v.gps_toggle_full_gps = c.full;
    GpsGraphRows rows;
    const GpsGraphBounds b = build_gps_graph({t, 5, 2, 4}, v, rows);
    EXPECT_EQ(b.gps_long_fact, 1.0);
    EXPECT_EQ(b.gps_lat_fact, 1.0);
    // Drawn fixes are offset by one row when the whole track is drawn.
    const std::size_t first = c.full ? 1 : 0;  // the whole track draws from table row 0
    for (std::size_t r = 0; r < 3; ++r) {
      EXPECT_NEAR(rows.position[3 * (first + r)], c.x[r], 1e-9) << r;
      EXPECT_NEAR(rows.position[3 * (first + r) + 1], c.x[r], 1e-9) << r;
      EXPECT_NEAR(rows.position[3 * (first + r) + 2], c.z[r], 1e-9) << r;
    }
  }
}

TEST(GpsGraph, NoFixOrOneFixHasADefinedResult) {
  Visualisation v;
  assign_creation_values(v);
  GpsGraphRows rows;
  // An empty table gives no rows and a fix count of 0.
  build_gps_graph({{}, 0, 1, 1}, v, rows);
  EXPECT_TRUE(rows.position.empty());
  EXPECT_EQ(v.gps_fix_count, 0);
  const auto one = fixes({{10, 50, 3}});
  build_gps_graph({one, 1, 1, 1}, v, rows);
  ASSERT_EQ(rows.position.size(), 3u);
  // A single fix sits at x = −1 on the floor and has no segment.
  EXPECT_EQ(rows.position[0], -1.0);
  EXPECT_EQ(rows.position[2], 0.0);
  EXPECT_EQ(v.gps_segment_count, 0);
  // A table shorter than its count is read only as far as it goes.
  build_gps_graph({one, 40, 1, 40}, v, rows);
  EXPECT_EQ(v.gps_fix_count, 1);
}

TEST(GpsGraph, ACopiedTypeNineInstanceCarriesItsRows) {
  InstancePools from, to;
  from.new_3d_data_array_gps = {1, 2, 3};
  from.new_3d_data_array_shadow_gps = {1, 2, 0};
  from.new_3d_data_array_gps_colour = {1, 1, 1, 1};
  from.dubai_facet_new_vis = {0, 4};
  std::string failed;
  // The string would collect the names of pools that failed to copy; this test does not read it.
  copy_instance_pools(from, to, failed);
  EXPECT_EQ(to.new_3d_data_array_gps, from.new_3d_data_array_gps);
  EXPECT_EQ(to.new_3d_data_array_shadow_gps, from.new_3d_data_array_shadow_gps);
  EXPECT_EQ(to.new_3d_data_array_gps_colour, from.new_3d_data_array_gps_colour);
  EXPECT_EQ(to.dubai_facet_new_vis, from.dubai_facet_new_vis);
}

// ---- the older pages ----

TEST(LegacyViews, TheBallEqualsTypeThreeOnTheSameDataAndSettings) {
  const std::int64_t n = 50;
  test::Split s(n);
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::int32_t> acc(-4096, 4096), vedba(0, 8192);
  for (std::int64_t i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) s.at(CH_ACC_STATIC_X + c, i) = acc(rng);
    s.at(CH_ACC_STATIC_Z, i) |= 1;  // never a zero vector
    s.at(CH_VEDBA, i) = vedba(rng);
  }
  // The pass data holds kPassDataVectors blocks of 3 values per event.
  std::vector<double> pass(static_cast<std::size_t>(kPassDataVectors * 3 * n));
  fill_pass_data_acc(s.view(), pass);
  const std::vector<std::uint8_t> selected(kSkySphereCells, 1);
  // Type 3: static acceleration, height VeDBA (common list 25), modulation 100 %.
  Visualisation v;
  assign_creation_values(v);
  v.tracking = true;
  v.start_event = 10;
  v.stop_event = 40;
  v.channel_x = 0;
  v.channel_y = 25;
  v.height_modulation = 100;
  test::Rows rows(n);
  // Both builders see the same split, pass data and all sky cells selected, over events 10 to 40.
  build_ball({s.view(), {}, selected, pass, 0}, {}, v, rows.rows());
  // The older ball: static acceleration, height VeDBA (legacy 2), radius slider 200 (k = 1).
  LegacyViewsState st;
  build_legacy_ball({s.view(), {}, pass, selected, 10, 40, 0, 2, 1.0}, st);
  ASSERT_EQ(st.ball_events.size(), static_cast<std::size_t>(v.point_count));
  // The legacy ball must give the same number of points as type 3, with matching positions.
  for (std::size_t k = 0; k < 3 * st.ball_events.size(); ++k) EXPECT_NEAR(st.ball_data[k], rows.xyz[k], 1e-12) << k;
}

TEST(LegacyViews, TheLegacyChannelTableReadsItsChannels) {
  test::Split s(1);
  s.at(CH_TEMPERATURE, 0) = 2500;
  s.at(CH_PRESSURE, 0) = 101300;
  s.at(CH_MAG_Y, 0) = 500;
  s.at(CH_OSPHERE_WORK1, 0) = 1000;
  s.at(CH_ACC_X, 0) = 3 * 4096;
  s.at(CH_ACC_Y, 0) = 4 * 4096;
  const MagnetometerOffsets mag{0, 100, 0};
  struct Case {
    int index;
    double value;
  } cases[] = {{0, 5.0}, {6, 25.0}, {7, 101.3}, {15, 400.0 / 4096}, {33, 2.0}, {8, 3.0}, {31, 0.0}, {99, 0.0}, {-1, 0.0}};
  for (const Case& c : cases) EXPECT_NEAR(legacy_channel_value(s.view(), c.index, 0, mag), c.value, 1e-12) << c.index;
}

TEST(LegacyViews, NopColoursAreTheBoxesOverTwoFiftyFive) {
  LegacyViewsState st;
  std::vector<double> pass(static_cast<std::size_t>(kPassDataVectors * 3 * 10), 0.0);
  // Block 4 of the pass data has x = i for each of the 10 events.
  for (int i = 0; i < 10; ++i) pass[static_cast<std::size_t>(4 * 3 * 10 + 3 * i)] = i;
  nop_capture(pass, 10, 7, 3, st);  // a range given backwards is held to its first event
  EXPECT_EQ(st.nop_size, 1);
  nop_capture(pass, 10, 2, 4, st);
  ASSERT_EQ(st.nop_size, 3);
  EXPECT_EQ(st.nop_data[0], 2.0);
  // Event 4 is the third captured, so its x is at index 6.
  EXPECT_EQ(st.nop_data[6], 4.0);
  // Each box is divided by 255, and alpha is 1.
  nop_set_colour(st, 255, 0, 51);
  EXPECT_EQ(st.nop_data_colour[0], 1.0);
  EXPECT_EQ(st.nop_data_colour[1], 0.0);
  EXPECT_DOUBLE_EQ(st.nop_data_colour[2], 0.2);
  EXPECT_EQ(st.nop_data_colour[3], 1.0);
  // Values above 255 are held to 1 and negative values to 0.
  nop_set_colour(st, 900, -4, 0);
  EXPECT_EQ(st.nop_data_colour[4], 1.0);
  EXPECT_EQ(st.nop_data_colour[5], 0.0);
}

TEST(LegacyViews, TheFacetExportMatchesItsGolden) {
  const FacetGeometry g = facet_geometry(2);  // one ring of two facets
  std::vector<double> sky(kLegacySkyLayers * kSkyFacets), log(kLegacySkyLayers * kSkyFacets);
  // Normalised values are written back as v·(max − min) + min: 1.0 gives 6 and 0.25 gives 3.
  sky[0] = 1.0, sky[1] = 0.25;
  log[0] = 0.5;
  const std::vector<double> min(kLegacySkyLayers, 2.0), max(kLegacySkyLayers, 6.0);
  EXPECT_EQ(dubai_export_text(g, sky, log, min, max, 0, false),
            "Dubai plot\n"
            "Ring,Facets per ring,,Data\n"
            "0,2,,6,3,\n"
            "\n\n"
            "Ring number,Facet number,X,Y,Z,Histogram value\n"
            "0,0,6.123234e-17,1,0,6\n"
            "0,1,6.123234e-17,-1,1.2246468e-16,3\n");
  // The log flag changes only the header line checked here.
  EXPECT_TRUE(dubai_export_text(g, sky, log, min, max, 0, true).starts_with("Dubai plot (logarithimic, normalised 0-1)\nRing,"));
}

}  // namespace
}  // namespace trevant
