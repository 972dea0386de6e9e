// k-means, its colours and cluster numbers, the marked events and bit layers from the clusters,
// the distant loops and the neighbour check, against references written here: a textbook Lloyd's
// iteration, hand-designed excursions and a brute-force comparison of every pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vis3d/builders/kmeans.h"
#include "vis3d/model/visualisation.h"

namespace trevant::kmeans_test {
namespace {

// Per-point scratch for n points: tags start at 0, every KmeansWork vector has n entries, and rgba
// holds four channels per point. The channels start at -1.0, outside any colour value, so a
// channel left unwritten shows up in the checks.
struct Work {
  explicit Work(std::size_t n) : tags(n, 0) {
    w.kmeans_prev_node_tag.assign(n, 0);
    for (auto* f : {&w.kmeans_dist, &w.kmeans_dist_x, &w.kmeans_dist_y, &w.kmeans_dist_z}) f->assign(n, 0.0f);
    w.kmeans_grey.assign(n, 0);
    rgba.assign(4 * n, -1.0);
  }
  std::vector<std::int32_t> tags;
  KmeansWork w;
  std::vector<double> rgba;
};

// The event number of each point is its index, which the loop tests read back as loop_event.
KmeansPoints points_of(const std::vector<std::array<double, 3>>& p) {
  KmeansPoints pts;
  pts.resize(p.size());
  for (std::size_t q = 0; q < p.size(); ++q) {
    pts.x[q] = p[q][0], pts.y[q] = p[q][1], pts.z[q] = p[q][2];
    pts.event[q] = static_cast<std::int32_t>(q);
  }
  return pts;
}

// Four Gaussian clouds with standard deviation 0.12 around fixed centres, per_blob points each.
// The shuffle uses the same generator, so the point order depends only on the seed; 600 per blob
// gives 2400 points.
std::vector<std::array<double, 3>> blobs(int per_blob, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> g(0, 0.12);
  const double centres[4][3] = {{-0.5, -0.4, 0.1}, {0.45, 0.3, -0.2}, {0.0, 0.5, 0.5}, {0.3, -0.5, -0.4}};
  std::vector<std::array<double, 3>> p;
  for (const auto& c : centres)
    for (int i = 0; i < per_blob; ++i) p.push_back({c[0] + g(rng), c[1] + g(rng), c[2] + g(rng)});
  std::shuffle(p.begin(), p.end(), rng);
  return p;
}

// The maker ignores its argument, so every source it makes replays the same mt19937 sequence from
// seed. This is why the two runs below, with different arguments, must agree. The shared_ptr keeps
// one generator state across copies of the returned lambda.
RandomSourceMaker fixed_maker(unsigned seed) {
  return [seed](unsigned) -> RandomSource {
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng] { return static_cast<std::uint32_t>((*rng)()); };
  };
}

// Textbook Lloyd's iteration: every point to its nearest centre (the lower one on ties), every
// centre with members to their mean, until fewer than 0.001 of the points change or 50 passes.
struct Lloyd {
  std::vector<int> labels;
  std::vector<std::array<double, 3>> centres;
  // Counts every pass run, including the one that ends the loop.
  int passes = 0;
};
// Labels start at 0, so changes in the first pass are counted against node 0. The strict < keeps
// the lower centre on a tie. A centre with no members stays where it is. With 2400 points, two
// changes (0.00083) end the loop but three (0.00125) do not.
Lloyd textbook_lloyd(const std::vector<std::array<double, 3>>& p, std::vector<std::array<double, 3>> centres) {
  Lloyd out;
  out.labels.assign(p.size(), 0);
  for (int pass = 0; pass < 50; ++pass) {
    ++out.passes;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      int best = 0;
      double best_d = std::numeric_limits<double>::infinity();
      for (std::size_t c = 0; c < centres.size(); ++c) {
        const double d = (p[i][0] - centres[c][0]) * (p[i][0] - centres[c][0]) +
                         (p[i][1] - centres[c][1]) * (p[i][1] - centres[c][1]) +
                         (p[i][2] - centres[c][2]) * (p[i][2] - centres[c][2]);
        if (d < best_d) best_d = d, best = static_cast<int>(c);
      }
      if (best != out.labels[i]) ++changed;
      out.labels[i] = best;
    }
    for (std::size_t c = 0; c < centres.size(); ++c) {
      std::array<double, 3> sum{};
      int members = 0;
      for (std::size_t i = 0; i < p.size(); ++i)
        if (out.labels[i] == static_cast<int>(c)) {
          for (int a = 0; a < 3; ++a) sum[static_cast<std::size_t>(a)] += p[i][static_cast<std::size_t>(a)];
          ++members;
        }
      if (members > 0)
        for (int a = 0; a < 3; ++a) centres[c][static_cast<std::size_t>(a)] = sum[static_cast<std::size_t>(a)] / members;
    }
    if (static_cast<double>(changed) / static_cast<double>(p.size()) < 0.001) break;
  }
  out.centres = centres;
  return out;
}

// kmeans_manual_seed 0 selects random seeds drawn from the RandomSource.
Visualisation random_seeded(int k) {
  Visualisation v;
  assign_creation_values(v);
  v.kmeans_enabled = true;
  v.kmeans_manual_seed = 0;
  v.kmeans_k = k;
  return v;
}

// ---- k-means ----

TEST(Kmeans, EqualsTextbookLloydFromTheSameRandomSeeds) {
  for (int k : {1, 3, 4, 7}) {
    const auto p = blobs(600, 21 + static_cast<unsigned>(k));
    Visualisation v = random_seeded(k);
    std::vector<std::string> console;
    // Every k here lies within 1 to 50, so kmeans_seeds leaves it unchanged and the reference gets
    // the same number of centres.
    ASSERT_TRUE(kmeans_seeds(v, fixed_maker(99)(0), console));
    // The seeds as a generator gives them: (random mod 200 - 100) / 100 per coordinate.
    std::vector<std::array<double, 3>> seeds(static_cast<std::size_t>(k));
    // A second source from the same maker replays the sequence kmeans_seeds consumed, read as x,
    // y, z for each seed in turn. Each coordinate is one of -1.00 to 0.99 in steps of 0.01,
    // computed in float as the generator does.
    const RandomSource r = fixed_maker(99)(0);
    for (auto& s : seeds)
      for (auto& c : s) c = static_cast<float>(static_cast<int>(r() % 200) - 100) / 100.0f;
    const Lloyd want = textbook_lloyd(p, seeds);
    KmeansPoints pts = points_of(p);
    Work w(p.size());
    const int passes = kmeans_passes(v, pts, w.tags, w.w);
    EXPECT_EQ(passes, want.passes) << k;
    // Tags must match the reference labels exactly, point by point, while centres need only agree
    // within 1e-6.
    for (std::size_t i = 0; i < p.size(); ++i) ASSERT_EQ(w.tags[i], want.labels[i]) << "k " << k << " point " << i;
    for (std::size_t c = 0; c < static_cast<std::size_t>(k); ++c) {
      EXPECT_NEAR(v.kmeans_node_x[c], want.centres[c][0], 1e-6);
      EXPECT_NEAR(v.kmeans_node_y[c], want.centres[c][1], 1e-6);
      EXPECT_NEAR(v.kmeans_node_z[c], want.centres[c][2], 1e-6);
    }
  }
}

TEST(Kmeans, AFixedSeedGeneratorGivesTheSameClustersTwice) {
  const auto p = blobs(300, 4);
  std::vector<std::int32_t> first;
  for (int run = 0; run < 2; ++run) {
    Visualisation v = random_seeded(6);
    std::vector<std::string> console;
    kmeans_seeds(v, fixed_maker(7)(static_cast<unsigned>(run)), console);
    KmeansPoints pts = points_of(p);
    Work w(p.size());
    kmeans_passes(v, pts, w.tags, w.w);
    if (run == 0) first = w.tags;
    else EXPECT_EQ(w.tags, first);
  }
}

TEST(Kmeans, TwoCentresAtTheSameDistanceGiveThePointToTheLowerNode) {
  // Seeds are at x = first and x = -first, so the origin is equally far from both in either order.
  // The preset tag of 1 makes the pass itself move the point to node 0.
  for (double first : {-0.5, 0.5}) {
    Visualisation v = random_seeded(2);
    v.kmeans_manual_seed = 1;
    v.kmeans_nodes_added = 2;
    v.kmeans_manual_x[0] = static_cast<float>(first), v.kmeans_manual_x[1] = static_cast<float>(-first);
    std::vector<std::string> console;
    ASSERT_TRUE(kmeans_seeds(v, fixed_maker(1)(0), console));
    ASSERT_EQ(console.size(), 2u);
    // rfind with position 0 succeeds only if the line starts with the text.
    EXPECT_EQ(console[0].rfind("Manual node XYZ --> ", 0), 0u);
    KmeansPoints pts = points_of({{0, 0, 0}});
    Work w(1);
    w.tags[0] = 1;
    kmeans_passes(v, pts, w.tags, w.w);
    EXPECT_EQ(w.tags[0], 0) << first;
    EXPECT_EQ(v.kmeans_count[0], 1);
    EXPECT_EQ(v.kmeans_count[1], 0);
  }
}

TEST(Kmeans, ARunThatConvergesOnTheFirstPassStillMovesTheCentres) {
  Visualisation v = random_seeded(2);
  v.kmeans_manual_seed = 1;
  v.kmeans_nodes_added = 2;
  // Seeds at -1 and 1 give means of (-0.4 - 0.2) / 2 = -0.3 and 0.3 / 1 = 0.3 for the two
  // clusters.
  v.kmeans_manual_x[0] = -1, v.kmeans_manual_x[1] = 1;
  std::vector<std::string> console;
  kmeans_seeds(v, fixed_maker(1)(0), console);
  KmeansPoints pts = points_of({{-0.4, 0, 0}, {-0.2, 0, 0}, {0.3, 0, 0}});
  Work w(3);
  w.tags = {0, 0, 1};  // already where they belong
  // No tag changes, so the run ends after one pass, yet the centres below have still moved to the
  // means.
  EXPECT_EQ(kmeans_passes(v, pts, w.tags, w.w), 1);
  EXPECT_FLOAT_EQ(v.kmeans_node_x[0], -0.3f);
  EXPECT_FLOAT_EQ(v.kmeans_node_x[1], 0.3f);
}

TEST(Kmeans, PointsInsideTheExcludeSphereKeepTheirTagAndTurnGrey) {
  Visualisation v = random_seeded(1);
  v.kmeans_manual_seed = 1;
  v.kmeans_nodes_added = 1;
  v.exclude_sphere = true;
  v.exclude_sphere_diameter = 0.4;  // radius 0.2 about the origin
  std::vector<std::string> console;
  kmeans_seeds(v, fixed_maker(1)(0), console);
  // Only the first point lies within radius 0.2, so the centre is the mean of 0.5 and 0.7. Tag 7
  // is left untouched even though it is not a valid node for k = 1.
  KmeansPoints pts = points_of({{0.05, 0, 0}, {0.5, 0, 0}, {0.7, 0, 0}});
  mark_excluded(v, pts);
  Work w(3);
  w.tags[0] = 7;
  kmeans_passes(v, pts, w.tags, w.w);
  kmeans_colours(v, pts, w.tags, kmeans_node_colours(), w.w, w.rgba);
  EXPECT_EQ(w.tags[0], 7);
  EXPECT_FLOAT_EQ(v.kmeans_node_x[0], 0.6f) << "the centre is the mean of the points outside";
  // The excluded point gets 0.3 in its first channel and alpha 0.5, and only it is flagged grey.
  EXPECT_EQ(w.rgba[0], 0.3);
  EXPECT_EQ(w.rgba[3], 0.5);
  EXPECT_EQ(w.w.kmeans_grey[0], 1);
  EXPECT_EQ(w.w.kmeans_grey[1], 0);
}

TEST(Kmeans, ASeedingWithoutAddedNodesDoesNotRun) {
  Visualisation v = random_seeded(5);
  v.kmeans_manual_seed = 1;
  v.kmeans_nodes_added = 0;
  std::vector<std::string> console;
  EXPECT_FALSE(kmeans_seeds(v, fixed_maker(1)(0), console));
  // k stays as the menu's "Nodes" row shows it (it silently became 0), and the console says why.
  EXPECT_EQ(v.kmeans_k, 5);
  EXPECT_EQ(console, std::vector<std::string>{"K-means: no manual node added; nothing clustered"});
}

// A new instance seeded from manual nodes, of which it has none, clustered nothing at its defaults.
TEST(Kmeans, ANewInstanceClustersIntoItsTenNodesAtItsDefaults) {
  Visualisation v;
  assign_creation_values(v);
  EXPECT_EQ(v.kmeans_manual_seed, 0);
  std::vector<std::string> console;
  EXPECT_TRUE(kmeans_seeds(v, fixed_maker(1)(0), console));
  EXPECT_EQ(v.kmeans_k, 10);
}

TEST(Kmeans, KOutsideOneToFiftyIsHeldForRandomSeeds) {
  // Out-of-range values are clamped: 0 and -3 become 1, and 51 and 500 become 50.
  for (auto [k, want] : {std::pair{0, 1}, {-3, 1}, {51, 50}, {500, 50}}) {
    Visualisation v = random_seeded(k);
    std::vector<std::string> console;
    kmeans_seeds(v, fixed_maker(1)(0), console);
    EXPECT_EQ(v.kmeans_k, want);
  }
}

// ---- colours and cluster numbers ----

TEST(KmeansColours, ANodeWhoseMembersLieAtOneDistanceShadesWithFactorOneNotNan) {
  Visualisation v = random_seeded(1);
  KmeansPoints pts = points_of({{0.1, 0, 0}});
  Work w(1);
  // A lone member is both the nearest and the farthest, so the spread of distances is zero. The
  // colour must come out at full strength (factor 1), not NaN.
  w.w.kmeans_dist[0] = 0.25f;
  kmeans_colours(v, pts, w.tags, kmeans_node_colours(), w.w, w.rgba);
  EXPECT_EQ(w.rgba[0], 1.0);  // node 1 is red
  EXPECT_EQ(w.rgba[1], 0.0);
  EXPECT_EQ(w.rgba[3], 1.0);
}

TEST(KmeansColours, ShadesFromFullColourAtTheCentreToFourTenthsAtTheFarthestMember) {
  Visualisation v = random_seeded(1);
  KmeansPoints pts = points_of({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  Work w(3);
  // The shade falls linearly from 1.0 at distance 0 to 0.4 at the farthest member; halfway, at 0.5
  // of 1.0, it is 1 - 0.6 * 0.5 = 0.7.
  w.w.kmeans_dist = {0.0f, 0.5f, 1.0f};
  kmeans_colours(v, pts, w.tags, kmeans_node_colours(), w.w, w.rgba);
  EXPECT_DOUBLE_EQ(w.rgba[0], 1.0);
  EXPECT_DOUBLE_EQ(w.rgba[4], 0.7);
  EXPECT_DOUBLE_EQ(w.rgba[8], 0.4);
}

TEST(KmeansClusterNumbers, ADarkNodeColourIsAClusterNotAGreyedPoint) {
  Visualisation v = random_seeded(2);
  auto colours = kmeans_node_colours();
  // Colours take four floats per node, so entries 4 to 6 are node 2's RGB.
  for (int a = 0; a < 3; ++a) colours[4 + static_cast<std::size_t>(a)] = 0.25f;  // node 2 dark grey
  KmeansPoints pts = points_of({{0, 0, 0}, {0, 0, 0}});
  Work w(2);
  w.tags = {1, 1};
  w.w.kmeans_dist = {0.1f, 0.9f};
  kmeans_colours(v, pts, w.tags, colours, w.w, w.rgba);
  ASSERT_LT(w.rgba[4], 0.3001);
  std::vector<std::int32_t> clusters(2);
  // The cluster number is tag + 1 for both points. Darkness of the colour does not count as grey;
  // only the grey flags do.
  cluster_numbers(pts, w.tags, w.w.kmeans_grey, clusters);
  EXPECT_EQ(clusters, (std::vector<std::int32_t>{2, 2}));
}

TEST(KmeansClusterNumbers, GreyedPointsHighlightAndIncludeSphereGiveNoCluster) {
  Visualisation v = random_seeded(2);
  // Node 1 is tag 0, so the highlight greys the tag 1 point. The third point, at 0.3, lies outside
  // the include radius of 0.2.
  v.kmeans_highlight = true;
  v.kmeans_highlight_node = 1;
  v.include_sphere = true;
  v.include_sphere_diameter = 0.4f;  // radius 0.2 about the node centre
  KmeansPoints pts = points_of({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  Work w(3);
  w.tags = {0, 1, 0};
  w.w.kmeans_dist = {0.1f, 0.1f, 0.3f};
  kmeans_colours(v, pts, w.tags, kmeans_node_colours(), w.w, w.rgba);
  // Preset to 9 so the check also shows that entries past the three points are written as 0.
  std::vector<std::int32_t> clusters(5, 9);
  cluster_numbers(pts, w.tags, w.w.kmeans_grey, clusters);
  EXPECT_EQ(clusters, (std::vector<std::int32_t>{1, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(w.rgba[4], 0.2) << "highlight grey without the exclude sphere";
  EXPECT_DOUBLE_EQ(w.rgba[11], 0.5) << "outside the include sphere: alpha 0.5";
}

// ---- marked events and bit layers ----

TEST(KmeansMarkedEvents, ModeThreeWithValueSevenMarksExactlyClusterThreesEvents) {
  const std::vector<std::int32_t> clusters = {0, 3, 1, 3, 2, 0, 3};
  std::vector<std::int32_t> marked = {1, 1, 5, 0, 0, 4, 9};
  // Entries with cluster 3 become 7; every other entry keeps its old value.
  clusters_to_marked(clusters, 3, 7, marked);
  EXPECT_EQ(marked, (std::vector<std::int32_t>{1, 7, 5, 7, 0, 4, 7}));
}

TEST(KmeansMarkedEvents, ModeZeroReplacesEveryValue) {
  const std::vector<std::int32_t> clusters = {0, 3, 1, 2};
  std::vector<std::int32_t> marked = {4, 4, 4, 4};
  clusters_to_marked(clusters, 0, 7, marked);
  EXPECT_EQ(marked, clusters);
}

TEST(KmeansBitLayers, OnlyTheClusterLayersAreClearedAndAClusterAboveSixteenSetsNoBit) {
  // Bits 0 to 15 are layers 1 to 16. Layers 1 to min(k, 16) are cleared, and a cluster c from 1 to
  // 16 then sets bit c - 1; any other bits are kept.
  struct Case {
    int k, cluster;
    std::int32_t before, after;
  };
  const Case cases[] = {
      {4, 2, 0xF00F, 0xF002},        // layers 1-4 cleared, layer 2 set, 13-16 kept
      {5, 3, 0xFFE1, 0xFFE4},        // layer 1 cleared, 3 set, 6-16 kept
      {20, 17, 0x8001, 0x0000},      // every layer is a cluster layer; 17 has none
      {16, 16, 0x0001, 0x8000},      // the highest layer
      {3, 0, 0x0107, 0x0100},        // a greyed point clears its cluster layers only
  };
  for (const Case& c : cases) {
    KmeansPoints pts = points_of({{0, 0, 0}});
    const std::vector<std::int32_t> clusters = {c.cluster};
    std::vector<std::int32_t> bitwise = {c.before};
    clusters_to_bit_layers(pts, clusters, c.k, bitwise);
    EXPECT_EQ(bitwise[0], c.after) << "k " << c.k << " cluster " << c.cluster;
  }
}

// ---- distant loops ----

struct LoopFixture {
  // x positions along a line through the sphere (radius 0.5 about the origin).
  explicit LoopFixture(const std::vector<double>& xs) : pts(points_of({})), w(xs.size()) {
    std::vector<std::array<double, 3>> p;
    for (double x : xs) p.push_back({x, 0, 0});
    pts = points_of(p);
    v = random_seeded(1);
    v.exclude_sphere = true;
    // Radius 0.5 about the origin: points with |x| of at most 0.5 are inside, the rest are on an
    // excursion.
    v.exclude_sphere_diameter = 1.0;
    v.distant_loops = true;
    mark_excluded(v, pts);
    vedba.resize(xs.size());
    vesba.resize(xs.size());
    // VeDBA at event q is 4096 * q and VeSBA is 2048 everywhere, so the apex values read back as q
    // and 0.5 after dividing by 4096.
    for (std::size_t q = 0; q < xs.size(); ++q) vedba[q] = static_cast<std::int32_t>(4096 * q), vesba[q] = 2048;
  }
  KmeansPoints pts;
  Work w;
  Visualisation v;
  std::vector<std::int32_t> vedba, vesba;
};

TEST(DistantLoops, ThreeDesignedExcursionsGiveThreeLoopsWithTheirApexes) {
  // Starts outside (not a loop), then three excursions, the second with a tie (the later point is
  // its apex), then leaves without coming back (not a loop).
  LoopFixture f({0.9, 0.0, 0.6, 0.9, 0.7, 0.1, 0.8, 0.8, 0.0, -0.55, -0.7, -0.65, 0.0, 0.95});
  ASSERT_TRUE(distant_loops(f.v, f.pts, f.w.tags, f.w.w, f.vedba, f.vesba));
  ASSERT_EQ(f.v.loops_total, 3);
  EXPECT_EQ(f.v.loop_event, (std::vector<std::int32_t>{3, 7, 10}));
  EXPECT_FLOAT_EQ(f.v.loop_distance[0], 0.9f);
  EXPECT_FLOAT_EQ(f.v.loop_x[2], -0.7f);
  EXPECT_FLOAT_EQ(f.v.loop_vedba[1], 7.0f);
  EXPECT_FLOAT_EQ(f.v.loop_vesba[1], 0.5f);
  loop_statistics(f.v);
  // All three loops belong to one sphere and to node 0. The loop x mean expected is twice the mean
  // apex x.
  EXPECT_EQ(f.v.loop_sphere_count, 1);
  EXPECT_EQ(f.v.loop_node_count[0], 3);
  EXPECT_FLOAT_EQ(f.v.loop_mean_vedba[0], (3 + 7 + 10) / 3.0f);
  EXPECT_FLOAT_EQ(f.v.loop_mean_x[0], 2 * (0.9f + 0.8f - 0.7f) / 3);
  const double mean = (0.9 + 0.8 + 0.7) / 3;
  // Population variance, dividing by the three loops, of the apex distances 0.9, 0.8 and 0.7.
  const double var = (std::pow(0.9 - mean, 2) + std::pow(0.8 - mean, 2) + std::pow(0.7 - mean, 2)) / 3;
  EXPECT_NEAR(f.v.loop_dist_sd[0], std::sqrt(var), 1e-6);
  EXPECT_NEAR(f.v.loop_sd_max, std::sqrt(var), 1e-6);
}

TEST(DistantLoops, AGreyedApexIsNotCounted) {
  LoopFixture f({0.0, 0.9, 0.0, 0.8, 0.0});
  // The first apex, event 1, is greyed, so only the excursion with its apex at event 3 remains.
  f.w.w.kmeans_grey[1] = 1;
  distant_loops(f.v, f.pts, f.w.tags, f.w.w, f.vedba, f.vesba);
  EXPECT_EQ(f.v.loops_total, 1);
  EXPECT_EQ(f.v.loop_event[0], 3);
}

TEST(DistantLoops, WithoutTheSunDistanceTheMeasureIsTheApexsDistanceFromItsNodeCentre) {
  LoopFixture f({0.0, 0.9, 0.0, 0.6, 0.0});
  f.v.loop_sun_distance = false;
  // With the centre at x = 0.7, apexes at 0.9 and 0.6 measure 0.2 and 0.1, giving a mean of 0.15
  // and a deviation of 0.05.
  f.v.kmeans_node_x[0] = 0.7f;
  distant_loops(f.v, f.pts, f.w.tags, f.w.w, f.vedba, f.vesba);
  loop_statistics(f.v);
  EXPECT_NEAR(f.v.loop_dist_mean[0], (0.2 + 0.1) / 2, 1e-6);
  EXPECT_NEAR(f.v.loop_dist_sd[0], 0.05, 1e-6);
  // y and z are 0 for both the points and the centre, so with x off every measure is 0 and the
  // mean drops to 0.
  f.v.loop_axis_x = false;  // the only axis that differs is switched off
  loop_statistics(f.v);
  EXPECT_NEAR(f.v.loop_dist_mean[0], 0.0, 1e-6);
}

TEST(DistantLoops, TheTenThousandthLoopFillsTheStoreAndStopsTheWalk) {
  std::vector<double> xs;
  // Pairs of inside/outside points give 10005 complete excursions, each closed by the next 0; the
  // final 0 closes the last.
  for (int l = 0; l < 10005; ++l) xs.push_back(0), xs.push_back(0.8);
  xs.push_back(0);
  LoopFixture f(xs);
  // A false return reports that the 10000-loop store filled before the walk ended.
  EXPECT_FALSE(distant_loops(f.v, f.pts, f.w.tags, f.w.w, f.vedba, f.vesba));
  EXPECT_EQ(f.v.loops_total, 10000);
  EXPECT_EQ(f.v.loop_event.size(), 10000u);
}

// ---- node statistics ----

TEST(KmeansNodeStatistics, WithoutSpheresMeansAndDeviationsOfTheMembers) {
  Visualisation v = random_seeded(2);
  KmeansPoints pts = points_of({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  Work w(3);
  w.tags = {0, 0, 1};
  // Node 0 has the distances 1 and 3, mean 2, and deviation 1 about that mean, which is what
  // kmeans_rms_dist holds here. Node 1's single member has deviation 0.
  w.w.kmeans_dist = {1.0f, 3.0f, 5.0f};
  w.w.kmeans_dist_x = {2.0f, 4.0f, 9.0f};
  // Counts are set by hand here, since no pass has run to fill them.
  v.kmeans_count[0] = 2, v.kmeans_count[1] = 1;
  node_statistics(v, pts, w.tags, w.w);
  EXPECT_FLOAT_EQ(v.kmeans_mean_dist[0], 2.0f);
  EXPECT_FLOAT_EQ(v.kmeans_rms_dist[0], 1.0f);
  EXPECT_FLOAT_EQ(v.kmeans_mean_x[0], 3.0f);
  EXPECT_FLOAT_EQ(v.kmeans_sd_x[0], 1.0f);
  EXPECT_FLOAT_EQ(v.kmeans_mean_x[1], 9.0f);
  EXPECT_FLOAT_EQ(v.kmeans_sd_x[1], 0.0f);
}

TEST(KmeansNodeStatistics, WithTheIncludeSphereTheRootMeanSquareOfTheQualifyingDistances) {
  Visualisation v = random_seeded(1);
  v.include_sphere = true;
  // Radius 1: the two distances of exactly 1 qualify, the boundary included, while 3 does not. The
  // root mean square of 1 and 1 is 1.
  v.include_sphere_diameter = 2.0f;
  KmeansPoints pts = points_of({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  Work w(3);
  w.w.kmeans_dist = {1.0f, 1.0f, 3.0f};
  node_statistics(v, pts, w.tags, w.w);
  EXPECT_EQ(v.kmeans_count[0], 2);
  EXPECT_FLOAT_EQ(v.kmeans_rms_dist[0], 1.0f);
  EXPECT_FLOAT_EQ(v.kmeans_mean_dist[0], 0.0f);
}

// ---- neighbour check ----

std::vector<std::int32_t> brute_force_neighbours(const std::vector<double>& x, const std::vector<double>& y,
                                                 const std::vector<double>& z, double distance) {
  // Four neighbour slots per point, -1 when empty. add skips a point already listed and drops any
  // neighbour once all four slots are taken. Pairs are visited in i, then j order, so this fixes
  // exactly which neighbours fill the slots and in what order; the grid version must match it. The
  // distance test is inclusive.
  const std::size_t n = x.size();
  std::vector<std::int32_t> lists(4 * n, -1);
  auto add = [&](std::size_t to, std::int32_t who) {
    for (std::size_t s = 0; s < 4; ++s) {
      if (lists[4 * to + s] == who) return;
      if (lists[4 * to + s] < 0) {
        lists[4 * to + s] = who;
        return;
      }
    }
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      if (i == j) continue;
      const double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
      if (std::sqrt(dx * dx + dy * dy + dz * dz) <= distance) {
        add(i, static_cast<std::int32_t>(j));
        add(j, static_cast<std::int32_t>(i));
      }
    }
  return lists;
}

TEST(NeighbourCheck, GridListsEqualBruteForceOnTwentyThousandRandomPoints) {
  const std::size_t n = 20000;
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> x(n), y(n), z(n);
  for (std::size_t q = 0; q < n; ++q) x[q] = u(rng), y[q] = u(rng), z[q] = u(rng);
  // Points fill a cube of side 2, so the expected count is 20000 * (4/3 * pi * 0.08^3) / 8, about
  // 5.4.
  const double distance = 0.08;  // about five neighbours a point: some lists fill
  std::vector<std::int32_t> lists(4 * n);
  neighbour_lists(x, y, z, distance, lists);
  EXPECT_EQ(lists, brute_force_neighbours(x, y, z, distance));
  // Both counts require empty slots, so the comparison also covers lists that did not fill.
  EXPECT_GT(std::count_if(lists.begin(), lists.end(), [](std::int32_t j) { return j < 0; }), 0);
  EXPECT_GT(std::count(lists.begin() + 3, lists.end(), -1), 0);
}

TEST(NeighbourCheck, CoincidentPointsAndNegativeCoordinatesAreNeighbours) {
  // Points 0 and 1 coincide, point 2 is 0.09 from both (within 0.1), and point 3 is far from all.
  // The coordinates cross zero on x and are negative on z.
  const std::vector<double> x = {-0.05, -0.05, 0.04, 3.0}, y = {0, 0, 0, 0}, z = {-1, -1, -1, -1};
  std::vector<std::int32_t> lists(16);
  neighbour_lists(x, y, z, 0.1, lists);
  EXPECT_EQ(lists, brute_force_neighbours(x, y, z, 0.1));
  // Point 0's list begins with 1, then 2, and point 3's list has no entry.
  EXPECT_EQ(lists[0], 1);
  EXPECT_EQ(lists[1], 2);
  EXPECT_EQ(lists[12], -1);
}

}  // namespace
}  // namespace trevant::kmeans_test
