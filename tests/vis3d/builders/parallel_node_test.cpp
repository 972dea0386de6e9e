// Parallel coordinates and node-to-node sequences on small hand-worked splits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/channels.h"
#include "split_fixture.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Axis a reads the channel kAxes[a] and is drawn at x = a - 2.5, so the six axes span -2.5 … 2.5.
constexpr std::array<int, 6> kAxes{CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_MAG_X, CH_MAG_Y, CH_MAG_Z};

// Each test starts from the creation values, so selections are open and no start node is set until
// a test sets one.
Visualisation fresh() {
  Visualisation v;
  assign_creation_values(v);
  return v;
}

// ---- parallel coordinates ----

// Three events: event 0 at every axis minimum, event 1 at every maximum, event 2 in between.
test::Split extremes() {
  // The span is -4096 … 8192, 12288 wide; 2048 lies 6144 above the minimum, halfway, so its
  // normalised value is 0.5.
  test::Split s(3);
  for (int a = 0; a < 6; ++a) {
    s.at(kAxes[a], 0) = -4096;
    s.at(kAxes[a], 1) = 8192;
    s.at(kAxes[a], 2) = 2048;  // n = 0.5: y = 0
  }
  return s;
}

TEST(ParallelCoordinates, EventsAtTheMinimaAndMaximaSitAtTheAxisEndsWithTheirColoursAndBins) {
  const test::Split s = extremes();
  Visualisation v = fresh();
  ParallelLines lines;
  // The stop event, 3, is one past the last event read, so exactly three events are drawn.
  build_parallel_coords(s.view(), 0, 3, v, lines);  // events 0, 1, 2 (the stop event is left out)
  ASSERT_EQ(v.parallel_vertex_count, 30);  // 3 events x 5 segments x 2 vertices
  ASSERT_EQ(lines.parallel_coords.size(), 60u);
  ASSERT_EQ(lines.parallel_coords_c.size(), 120u);
  // A segment holds two vertices of two floats, so segment k's start x is at 4k and its end x at
  // 4k + 2; event 1's ten vertices follow event 0's, hence hi = lo + 10.
  for (int seg = 0; seg < 5; ++seg) {
    // x of axis a is a - 2.5.
    EXPECT_FLOAT_EQ(lines.parallel_coords[static_cast<std::size_t>(seg * 4)], seg - 2.5f);
    EXPECT_FLOAT_EQ(lines.parallel_coords[static_cast<std::size_t>(seg * 4 + 2)], seg - 1.5f);
    for (int vert = 0; vert < 2; ++vert) {
      const auto lo = static_cast<std::size_t>(seg * 2 + vert), hi = lo + 10;
      EXPECT_FLOAT_EQ(lines.parallel_coords[lo * 2 + 1], -1.0f);
      EXPECT_FLOAT_EQ(lines.parallel_coords[hi * 2 + 1], 1.0f);
      // The colour follows y: red is (y + 1) × 0.25 + 0.5 and green is 1 - red, so y = -1 gives
      // 0.5, 0.5 and y = 1 gives 1, 0; alpha is always 0.1.
      const std::array<float, 4> grey_gold{0.5f, 0.5f, 0.0f, 0.1f}, red{1.0f, 0.0f, 0.0f, 0.1f};
      for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(lines.parallel_coords_c[lo * 4 + c], grey_gold[c]);
        EXPECT_FLOAT_EQ(lines.parallel_coords_c[hi * 4 + c], red[c]);
      }
    }
  }
  // Each axis has 100 bins and a value n in 0 … 1 falls in bin trunc(n × 99): the minimum in 0,
  // the maximum in 99, the midpoint in 49.
  for (std::size_t a = 0; a < 6; ++a) {
    EXPECT_EQ(v.parallel_axis_hist[a][0], 1);
    EXPECT_EQ(v.parallel_axis_hist[a][99], 1);
    EXPECT_EQ(v.parallel_axis_hist[a][49], 1);  // trunc(0.5 x 99)
    EXPECT_EQ(v.parallel_axis_max_count[a], 1);
  }
}

TEST(ParallelCoordinates, ALongRangeIsSteppedAndTheStopEventIsLeftOut) {
  // All six axes are set: axis 0 cycles 0 … 6, and the other five stay at zero, so they are
  // constant.
  test::Split s(25001);
  for (std::int64_t i = 0; i < s.n; ++i) s.at(CH_ACC_X, i) = static_cast<std::int32_t>(i % 7);
  Visualisation v = fresh();
  ParallelLines lines;
  // 25,000 / 10,000 truncates to a step of 2; with the stop event left out, that is 12,500 events.
  build_parallel_coords(s.view(), 0, 25000, v, lines);  // step 25,000 / 10,000 = 2: events 0, 2, ... 24,998
  int total = 0;
  for (int c : v.parallel_axis_hist[0]) total += c;
  EXPECT_EQ(total, 12500);
  // Axis 0 to axis 1 is each event's only segment, because every later segment starts at a
  // constant axis.
  EXPECT_EQ(v.parallel_vertex_count, 12500 * 2);  // only axis 0 varies: one segment per event
}

TEST(ParallelCoordinates, AConstantAxisStartsNoSegmentAndHasNoHistogram) {
  test::Split s = extremes();
  // Axis 2, at x = -0.5, now has a zero range: its outgoing segment is dropped, giving four
  // segments per event, and its normalised value must not become NaN.
  for (int i = 0; i < 3; ++i) s.at(CH_ACC_Z, i) = 77;  // axis 2 constant
  Visualisation v = fresh();
  ParallelLines lines;
  build_parallel_coords(s.view(), 0, 3, v, lines);
  EXPECT_EQ(v.parallel_vertex_count, 3 * 4 * 2);
  EXPECT_EQ(v.parallel_axis_max_count[2], 0);
  for (std::size_t i = 0; i < lines.parallel_coords.size(); i += 4)
    EXPECT_NE(lines.parallel_coords[i], -0.5f) << "a segment starts at the constant axis";
  for (float f : lines.parallel_coords) EXPECT_FALSE(std::isnan(f));
}

// The colour an event's segments should have, worked independently of the build: grey when any
// of its six values lies outside its band, else the value's own colour.
struct Band {
  // The axis index, then the selection bounds in the same upper, lower order as
  // parallel_selection.
  int axis;
  float upper, lower;
};

TEST(ParallelCoordinates, ANarrowedBandGreysExactlyTheEventsOutsideItAlsoWithAConstantAxis) {
  // Six events; axis 0 runs 0 ... 5 (y = -1, -0.6, -0.2, 0.2, 0.6, 1); axis 4 constant.
  test::Split s(7);
  // Events 0 … 5 are drawn (stop 6). Axis 1 runs 5 … 0, axis 2 alternates 0 and 3, axis 3
  // alternates 0 and 1 (y = -1 and 1), axis 4 is constant at 9, and axis 5 cycles 0 … 2.
  for (std::int64_t i = 0; i < 7; ++i) {
    s.at(CH_ACC_X, i) = static_cast<std::int32_t>(i);
    s.at(CH_ACC_Y, i) = static_cast<std::int32_t>(5 - i % 6);
    s.at(CH_ACC_Z, i) = static_cast<std::int32_t>((i * 3) % 6);
    s.at(CH_MAG_X, i) = static_cast<std::int32_t>(i % 2);
    s.at(CH_MAG_Y, i) = 9;
    s.at(CH_MAG_Z, i) = static_cast<std::int32_t>(i % 3);
  }
  // Axis 0's y values are -1, -0.6, -0.2, 0.2, 0.6 and 1. So ±0.3 keeps events 2 and 3, -1 … -0.5
  // keeps events 0 and 1, and on axis 3 the band 0.5 … 1 keeps only the odd events, at y = 1.
  const std::vector<std::pair<Band, std::vector<bool>>> cases{
      {{0, 1.0f, -1.0f}, {true, true, true, true, true, true}},
      {{0, 0.3f, -0.3f}, {false, false, true, true, false, false}},
      {{0, -0.5f, -1.0f}, {true, true, false, false, false, false}},
      {{4, 1.0f, 0.0f}, {true, true, true, true, true, true}},   // the constant axis sits at 0
      {{4, 1.0f, 0.1f}, {false, false, false, false, false, false}},
      {{3, 1.0f, 0.5f}, {false, true, false, true, false, true}},
  };
  for (const auto& [band, inside] : cases) {
    Visualisation v = fresh();
    v.parallel_selection[static_cast<std::size_t>(band.axis)] = {band.upper, band.lower};
    ParallelLines lines;
    build_parallel_coords(s.view(), 0, 6, v, lines);
    // With axis 4 constant, each event draws four segments: 6 × 4 × 2 = 48 vertices.
    ASSERT_EQ(v.parallel_vertex_count, 6 * 4 * 2);  // the constant axis 4 starts no segment
    for (std::size_t seg = 0; seg < 24; ++seg) {
      // Segments are stored event by event, four per event, so seg / 4 is the event.
      const std::size_t event = seg / 4;
      for (std::size_t vert = 0; vert < 2; ++vert) {
        const std::size_t vx = seg * 2 + vert;
        const float y = lines.parallel_coords[vx * 2 + 1];
        const float* c = &lines.parallel_coords_c[vx * 4];
        if (inside[event]) {
          // Inside the band the colour comes from the vertex's own y; outside it, both red and
          // green are 0.2, on all of the event's vertices, even those on other axes.
          EXPECT_FLOAT_EQ(c[0], (y + 1) * 0.25f + 0.5f) << "band on axis " << band.axis << " event " << event;
          EXPECT_FLOAT_EQ(c[1], 1 - c[0]);
        } else {
          EXPECT_FLOAT_EQ(c[0], 0.2f) << "band on axis " << band.axis << " event " << event;
          EXPECT_FLOAT_EQ(c[1], 0.2f);
        }
        EXPECT_FLOAT_EQ(c[2], 0.0f);
        EXPECT_FLOAT_EQ(c[3], 0.1f);
      }
    }
  }
}

// ---- node-to-node ----

test::Split marked(const std::vector<int>& values) {
  // Only the marked-value channel is written; the acceleration channels keep the split's values
  // unless a test sets them.
  test::Split s(static_cast<std::int64_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) s.at(CH_MARKED_EVENTS, static_cast<std::int64_t>(i)) = values[i];
  return s;
}

// Setting node_to_node_start_set keeps the build from choosing a start node, so the given start
// and path length L are used.
Visualisation node_vis(int start, int length) {
  Visualisation v = fresh();
  v.node_to_node_start_node = start;
  v.node_to_node_start_set = true;
  v.node_to_node_max_length = length;
  return v;
}

using Lists = std::vector<std::vector<std::int32_t>>;

TEST(NodeToNode, TheWorkedSixteenValuesGiveTwoPathsWithTheirRuns) {
  const test::Split s = marked({3, 3, 1, 1, 2, 3, 3, 4, 4, 4, 4, 4, 5, 6, 7, 8});
  // Stop 15 is the last event, and a stop past the end, 20, gives the same paths and runs.
  for (std::int64_t stop : {15, 20}) {
    Visualisation v = node_vis(3, 5);
    build_node_to_node({s.view(), 0, stop, nullptr}, v);
    EXPECT_EQ(v.node_to_node_sequences, (Lists{{3, 1, 2, 3}, {3, 4, 5, 6, 7, 8}})) << stop;
    // In the first path, the start run 3, 3 is 2 long, then 1, 1 is 2, 2 is 1, and the closing 3
    // gets 0. In the second path, L = 5 caps it at 3, 4, 5, 6, 7, and 8 closes it.
    EXPECT_EQ(v.node_to_node_run_lengths, (Lists{{2, 2, 1, 0}, {2, 5, 1, 1, 1, 0}})) << stop;
  }
}

TEST(NodeToNode, TheLastEventReadIsTheStopEvent) {
  // Values past the range must not extend the last run: the range ends at event 3.
  const test::Split s = marked({3, 1, 1, 1, 1, 1, 1, 1});
  Visualisation v = node_vis(3, 5);
  build_node_to_node({s.view(), 0, 3, nullptr}, v);
  EXPECT_EQ(v.node_to_node_sequences, (Lists{{3, 1}}));
  EXPECT_EQ(v.node_to_node_run_lengths, (Lists{{1, 3}}));
}

TEST(NodeToNode, AOneEventStartRunHoldsOnlyItsOwnEvent) {
  // The start run at event 0 is one event long. The 3 at event 4 starts at stop - 1, too late to
  // start a second path.
  const test::Split s = marked({3, 1, 1, 2, 3, 0});
  Visualisation v = node_vis(3, 5);
  build_node_to_node({s.view(), 0, 5, nullptr}, v);
  EXPECT_EQ(v.node_to_node_sequences, (Lists{{3, 1, 2, 3}}));
  EXPECT_EQ(v.node_to_node_run_lengths, (Lists{{1, 2, 1, 0}}));
}

TEST(NodeToNode, EachNodesVarianceIsTheMeanOfThePopulationVariancesOfItsAcceleration) {
  // Events 0 and 1 form the start run and events 2 and 3 are node 1; the closing 3 at event 4 adds
  // a third entry.
  test::Split s = marked({3, 3, 1, 1, 3});
  // Start run: only its second event is collected (variance 0); node 1: x 0 and 4096 (var 0.25),
  // y 0 and 8192 (var 1), z constant.
  s.at(CH_ACC_X, 3) = 4096;
  s.at(CH_ACC_Y, 3) = 8192;
  Visualisation v = node_vis(3, 5);
  build_node_to_node({s.view(), 0, 4, nullptr}, v);
  ASSERT_EQ(v.node_to_node_variances.size(), 1u);
  EXPECT_FLOAT_EQ(v.node_to_node_variances[0][0], 0.0f);
  // Node 1: x is 0 and 1 after ÷4096 (variance 0.25), y is 0 and 2 (variance 1), z is 0 (variance
  // 0); the mean is 1.25 / 3.
  EXPECT_FLOAT_EQ(v.node_to_node_variances[0][1], 1.25f / 3.0f);
}

// An independent reading of the same rules: runs of equal values from the first event of the
// range, a path from each run of the start node (not within the last two events) through at most L
// runs, closed by the next run's value. A node's variance: the mean of the three population
// variances (two passes in doubles) of its run's acceleration, the start run without its first event.
struct RunPaths {
  // One entry per path, parallel to node_to_node_sequences, node_to_node_run_lengths and
  // node_to_node_variances.
  Lists nodes, runs;
  std::vector<std::vector<double>> variances;
};
// Splits start … stop into runs, then walks from each usable run of s and records the nodes, run
// lengths and variances of each path.
RunPaths run_split(const test::Split& split, std::int64_t start, std::int64_t stop, int s, int L) {
  const auto m = [&](std::int64_t i) { return split.channel(CH_MARKED_EVENTS)[static_cast<std::size_t>(i)]; };
  std::vector<std::pair<int, std::int64_t>> runs;  // value, first event
  // A new run begins at the range's first event and wherever the value changes, so runs before
  // start are never seen.
  for (std::int64_t i = start; i <= stop; ++i)
    if (runs.empty() || m(i) != runs.back().first) runs.push_back({m(i), i});
  // A run ends where the next one begins; the last run is cut at stop, giving stop + 1 - first.
  auto length = [&](std::size_t r) { return (r + 1 < runs.size() ? runs[r + 1].second : stop + 1) - runs[r].second; };
  // Two passes in doubles on values ÷4096: first the mean, then the mean squared deviation. A
  // count of 0 skips every channel and gives 0.
  auto variance = [&](std::int64_t from, std::int64_t count) {
    double sum = 0;
    for (int c : {CH_ACC_X, CH_ACC_Y, CH_ACC_Z}) {
      if (count == 0) continue;
      double mean = 0, spread = 0;
      for (std::int64_t i = from; i < from + count; ++i) mean += split.channel(c)[static_cast<std::size_t>(i)] / 4096.0;
      mean /= static_cast<double>(count);
      for (std::int64_t i = from; i < from + count; ++i) spread += std::pow(split.channel(c)[static_cast<std::size_t>(i)] / 4096.0 - mean, 2);
      sum += spread / static_cast<double>(count);
    }
    return sum / 3;
  };
  RunPaths out;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    // Skips runs of other values and start runs beginning at stop - 1 or stop.
    if (runs[r].first != s || runs[r].second >= stop - 1) continue;
    std::vector<std::int32_t> n{s}, l{static_cast<std::int32_t>(length(r))};
    // The start run's variance leaves out its first event, so a one-event start run gets 0.
    std::vector<double> var{variance(runs[r].second + 1, length(r) - 1)};
    std::size_t q = r + 1;
    // The walk stops at the next run of s or when the path holds L nodes, the start counted.
    while (q < runs.size() && runs[q].first != s && static_cast<int>(n.size()) < L) {
      n.push_back(runs[q].first);
      l.push_back(static_cast<std::int32_t>(length(q)));
      var.push_back(variance(runs[q].second, length(q)));
      ++q;
    }
    // The run that stopped the walk closes the path with length 0 and variance 0; if the runs ran
    // out, nothing closes it.
    if (q < runs.size()) {
      n.push_back(runs[q].first);
      l.push_back(0);
      var.push_back(0);
    }
    // A start run with nothing after it gives no path.
    if (n.size() > 1) {
      out.nodes.push_back(n);
      out.runs.push_back(l);
      out.variances.push_back(var);
    }
  }
  return out;
}

// Runs of one to a few events, now and then a long one (past 64 events); values 1 ... 4 and 33,
// which shares its low five bits with 1; acceleration at random; ranges from an event after 0.
TEST(NodeToNode, RandomSequencesMatchAnIndependentRunSplitAndALinearGrouping) {
  // Even trials are 10 … 69 events long, odd ones 10 … 409. Every third trial draws 33 as well.
  // The stop drops 0 … 2 events; every fourth trial starts at 0, the rest at 0 … 7. L is 2 … 5 on
  // even trials, 2 … 20 on odd ones.
  std::mt19937 rng(51);
  constexpr std::array<int, 5> kValues{1, 2, 3, 4, 33};
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<int> m;
    const std::size_t size = 10 + rng() % (trial % 2 == 0 ? 60 : 400);
    while (m.size() < size) {
      const int value = kValues[rng() % (trial % 3 == 0 ? 5 : 4)];
      // One run in sixteen is 1 … 90 long, the rest 1 … 3; equal neighbours merge into longer
      // runs, and run_split counts them as one.
      const std::size_t run = rng() % 16 == 0 ? 1 + rng() % 90 : 1 + rng() % 3;
      m.insert(m.end(), std::min(run, size - m.size()), value);
    }
    const auto stop = static_cast<std::int64_t>(m.size() - 1 - rng() % 3);
    const std::int64_t start = trial % 4 == 0 ? 0 : static_cast<std::int64_t>(rng() % 8);
    const int L = static_cast<int>(2 + rng() % (trial % 2 == 0 ? 4 : 19));
    test::Split s = marked(m);
    for (int c : {CH_ACC_X, CH_ACC_Y, CH_ACC_Z})
      for (std::int64_t i = 0; i < s.n; ++i) s.at(c, i) = static_cast<std::int32_t>(rng() % 20001) - 10000;
    Visualisation v = node_vis(1, L);
    build_node_to_node({s.view(), start, stop, nullptr}, v);
    const RunPaths want = run_split(s, start, stop, 1, L);
    ASSERT_EQ(v.node_to_node_sequences, want.nodes) << "trial " << trial;
    ASSERT_EQ(v.node_to_node_run_lengths, want.runs) << "trial " << trial;
    ASSERT_EQ(v.node_to_node_variances.size(), want.variances.size()) << "trial " << trial;
    for (std::size_t p = 0; p < want.variances.size(); ++p) {
      ASSERT_EQ(v.node_to_node_variances[p].size(), want.variances[p].size()) << "trial " << trial << " path " << p;
      for (std::size_t k = 0; k < want.variances[p].size(); ++k)
        EXPECT_NEAR(v.node_to_node_variances[p][k], want.variances[p][k], 1e-6 * std::max(1.0, want.variances[p][k]))
            << "trial " << trial << " path " << p << " node " << k;
    }
    // Grouping by comparing each path with every unique path in turn.
    Lists unique;
    // of maps each path to its unique path; instances counts paths per unique path and starts as
    // {0}, so a build without paths expects {0}.
    std::vector<std::int32_t> of, instances{0};
    for (const auto& path : want.nodes) {
      const auto at = std::find(unique.begin(), unique.end(), path);
      if (at == unique.end()) {
        of.push_back(static_cast<std::int32_t>(unique.size()));
        // The first unique path takes the initial zero count; each later one adds a slot.
        if (!unique.empty()) instances.push_back(0);
        unique.push_back(path);
      } else {
        of.push_back(static_cast<std::int32_t>(at - unique.begin()));
      }
      ++instances[static_cast<std::size_t>(of.back())];
    }
    if (!want.nodes.empty()) {
      // Entry 0 of node_to_node_unique is not compared; entry j + 1 is unique path j's length
      // followed by its nodes.
      ASSERT_EQ(v.node_to_node_unique.size(), unique.size() + 1) << "trial " << trial;
      for (std::size_t j = 0; j < unique.size(); ++j) {
        std::vector<std::int32_t> entry{static_cast<std::int32_t>(unique[j].size())};
        entry.insert(entry.end(), unique[j].begin(), unique[j].end());
        ASSERT_EQ(v.node_to_node_unique[j + 1], entry) << "trial " << trial << " unique " << j;
      }
    }
    ASSERT_EQ(v.node_to_node_sequence_unique, of) << "trial " << trial;
    ASSERT_EQ(v.node_to_node_unique_instances, instances) << "trial " << trial;
  }
}

// A rebuild reuses the lists' storage: longer and shorter builds in turn on one instance give what
// a fresh instance gives.
TEST(NodeToNode, ARebuildOfTheSameInstanceKeepsNothingOfTheBuildBefore) {
  std::mt19937 rng(52);
  // One instance is rebuilt 60 times, with lengths alternating between 2 … 81 and 2 … 13 events,
  // so each list both grows and shrinks.
  Visualisation kept = node_vis(1, 3);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<int> m(static_cast<std::size_t>(2 + rng() % (trial % 2 == 0 ? 80 : 12)));
    for (int& x : m) x = static_cast<int>(1 + rng() % 3);
    const test::Split s = marked(m);
    const std::int64_t stop = static_cast<std::int64_t>(m.size()) - 1;
    Visualisation fresh_vis = node_vis(1, 3);
    // Both builds see the same split; every list of the kept instance must equal the fresh one's.
    build_node_to_node({s.view(), 0, stop, nullptr}, kept);
    build_node_to_node({s.view(), 0, stop, nullptr}, fresh_vis);
    ASSERT_EQ(kept.node_to_node_sequences, fresh_vis.node_to_node_sequences) << "trial " << trial;
    ASSERT_EQ(kept.node_to_node_run_lengths, fresh_vis.node_to_node_run_lengths) << "trial " << trial;
    ASSERT_EQ(kept.node_to_node_variances, fresh_vis.node_to_node_variances) << "trial " << trial;
    ASSERT_EQ(kept.node_to_node_unique, fresh_vis.node_to_node_unique) << "trial " << trial;
    ASSERT_EQ(kept.node_to_node_unique_instances, fresh_vis.node_to_node_unique_instances) << "trial " << trial;
    ASSERT_EQ(kept.node_to_node_sequence_unique, fresh_vis.node_to_node_sequence_unique) << "trial " << trial;
  }
}

TEST(NodeToNode, EqualPathsGroupAsOneUniquePathAndTerminatingNodesTell) {
  // Paths [2, 1, 2], [2, 1, 2], [2, 1, 3] (closed by the length 2).
  const test::Split s = marked({2, 1, 2, 1, 2, 1, 3, 0});
  // L = 2, so each path holds the start and one run before it is closed: runs of 2 at events 0, 2
  // and 4 give [2, 1, 2], [2, 1, 2] and [2, 1, 3].
  Visualisation v = node_vis(2, 2);
  std::vector<std::string> console;
  build_node_to_node({s.view(), 0, 7, &console}, v);
  EXPECT_EQ(v.node_to_node_sequences, (Lists{{2, 1, 2}, {2, 1, 2}, {2, 1, 3}}));
  // After entry 0, each unique entry is the path's length, 3, then its nodes.
  EXPECT_EQ(v.node_to_node_unique, (Lists{{1}, {3, 2, 1, 2}, {3, 2, 1, 3}}));
  EXPECT_EQ(v.node_to_node_unique_instances, (std::vector<std::int32_t>{2, 1}));
  // Paths 0 and 1 share unique path 0; path 2 is unique path 1, hence counts 2 and 1.
  EXPECT_EQ(v.node_to_node_sequence_unique, (std::vector<std::int32_t>{0, 0, 1}));
  EXPECT_EQ(v.node_to_node_assigned, (std::vector<std::uint8_t>{1, 1, 1}));
  // The console line ends each node with two spaces, and the text must match exactly.
  EXPECT_NE(std::find(console.begin(), console.end(), "Unique sequence 0, having 2 instances --> 2  1  2  "), console.end());
  EXPECT_NE(std::find(console.begin(), console.end(), "Total number of unique stored sequences: 2"), console.end());
}

TEST(NodeToNode, NoStartNodeInTheRangeLeavesOneZeroInstanceCount) {
  const test::Split s = marked({1, 1, 2, 2, 1});
  // Start node 5 never occurs, so no path is built.
  Visualisation v = node_vis(5, 5);
  std::vector<std::string> console;
  build_node_to_node({s.view(), 0, 4, &console}, v);
  EXPECT_TRUE(v.node_to_node_sequences.empty());
  EXPECT_TRUE(v.node_to_node_unique.empty());
  EXPECT_EQ(v.node_to_node_unique_instances, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(console.back(), "No sequences found");
  EXPECT_EQ(console[0], "0 --> 3");
  EXPECT_EQ(console[1], "1 --> 2");
}

TEST(NodeToNode, TheStartNodeIsChosenOnceAndSettingsAreHeldInRange) {
  // With no start node set, the build picks 2 from the values 0, 2 and 4, and 40 is held down to
  // 20.
  const test::Split s = marked({0, 4, 2, 2, 4});
  Visualisation v = fresh();
  v.node_to_node_max_length = 40;
  build_node_to_node({s.view(), 0, 4, nullptr}, v);
  EXPECT_EQ(v.node_to_node_start_node, 2);
  EXPECT_TRUE(v.node_to_node_start_set);
  EXPECT_EQ(v.node_to_node_max_length, 20);
  // node_to_node_start_set stays true, so a start node of 0 is raised to 1 rather than chosen
  // again, and a length of 1 is raised to 2.
  v.node_to_node_start_node = 0;
  v.node_to_node_max_length = 1;
  build_node_to_node({s.view(), 0, 4, nullptr}, v);
  EXPECT_EQ(v.node_to_node_start_node, 1);
  EXPECT_EQ(v.node_to_node_max_length, 2);
}

}  // namespace
}  // namespace trevant
