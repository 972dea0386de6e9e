// The histograms' kernels on small grids and splits: the 3 x 2 fixture worked by hand (bin widths,
// the last bin, log heights, locked limits, cumulative frequency, the water-level curves), counts
// against a per-event computation written here, the hull against OpenCV's and hand-worked areas,
// islands against OpenCV's connected components and against re-scanning, bin k-means against a
// textbook weighted Lloyd's iteration, the selections, the 3-D histogram against hand-worked and
// independent indices, and the day-series variants against their normal builders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <random>
#include <set>
#include <vector>

#include "island_rescan.h"
#include "split_fixture.h"
#include "vis3d/builders/day_series.h"
#include "vis3d/builders/histogram.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/visualisation.h"

namespace trevant::histogram_test {
namespace {

using test::Rows;
using test::Split;

// A type 4 instance over events 0 ... n - 1 with both axes on; tests change fields after it is
// made.
Visualisation hist_instance(std::int64_t n, int bins_x, int bins_y) {
  Visualisation v;
  assign_creation_values(v);
  v.type = 4;
  v.tracking = true;
  v.start_event = 0;
  v.stop_event = static_cast<std::int32_t>(n - 1);
  v.bins_x = bins_x;
  v.bins_y = bins_y;
  v.y_axis_enabled = true;
  return v;
}

// A histogram over two value lists (x and y per event) with an all-zero split for the filter.
struct HistCase {
  // split and v read x.size() after xs is moved into x, and in reads split.view(); both rely on x,
  // split, v and in staying declared in that order below.
  HistCase(std::vector<double> xs, std::vector<double> ys, int bins_x, int bins_y)
      : x(std::move(xs)), y(std::move(ys)), split(static_cast<std::int64_t>(x.size())),
        v(hist_instance(static_cast<std::int64_t>(x.size()), bins_x, bins_y)),
        in(split.view(), {}, 0) {
    // The inputs read x and y from the test's vectors, one double per event, in place of split
    // channels.
    in.x = AxisReader::doubles(x.data(), 1);
    in.y = AxisReader::doubles(y.data(), 1);
  }
  std::vector<double> build() {
    std::vector<std::string> console;
    // Filled with -1 so that any bin the count leaves unwritten shows in the comparison.
    std::vector<double> counts(static_cast<std::size_t>(v.bins_x * v.bins_y), -1.0);
    // hist_limits sets the limits and bin widths that count_1d2d bins by, so it must run first.
    hist_limits(in, v, console);
    count_1d2d(in, v, counts);
    return counts;
  }
  std::vector<double> x, y;
  Split split;
  Visualisation v;
  Hist1d2dInput in;
};

// Rows [1, 1, 0] and [0, 0, 2]: x 0, 1, 2, 2 and y 0, 0, 1, 1.
HistCase three_by_two() { return HistCase({0, 1, 2, 2}, {0, 0, 1, 1}, 3, 2); }

std::vector<double> heights_of(const std::vector<double>& counts, bool log) {
  std::vector<double> h(counts.size());
  hist_heights(counts, log, h);
  return h;
}

// ---- 1-D/2-D histogram ----

TEST(Hist1d2d, TheThreeByTwoFixtureCountsItsRowsAndPutsTheMaximumInTheLastBin) {
  HistCase c = three_by_two();
  // An x width of 2.0002 / 3 ≈ 0.66673 puts x = 1 at 1.4999, bin 1, and x = 2 at 2.9997, bin 2; a
  // y width of 0.50005 puts y = 1 in bin 1.
  EXPECT_EQ(c.build(), (std::vector<double>{1, 1, 0, 0, 0, 2}));
  EXPECT_DOUBLE_EQ(c.v.bin_width_x, 2.0002 / 3);
  EXPECT_DOUBLE_EQ(c.v.bin_width_y, 1.0001 / 2);
  // The x maximum is grown by 0.0001 of the range 2, so x = 2 falls inside the last bin.
  EXPECT_DOUBLE_EQ(c.v.limits_1d2d[1], 2.0002);
  // The first build copies the data limits into the user's.
  EXPECT_TRUE(c.v.user_limits_set);
  EXPECT_DOUBLE_EQ(c.v.limits_1d2d[9], 2.0002);
  EXPECT_DOUBLE_EQ(c.v.user_bin_width_x, 2.0002 / 3);
  EXPECT_FALSE(c.v.limits_exceed_x);
}

TEST(Hist1d2d, ACountOfOneWithLogHeightsIsUnoccupied) {
  HistCase c = three_by_two();
  // log(1) = 0, so a bin of one event gets height zero.
  const std::vector<double> h = heights_of(c.build(), true);
  EXPECT_EQ(h[0], 0.0);
  EXPECT_DOUBLE_EQ(h[5], std::log(2.0));
  hist_hull(c.v, h);
  EXPECT_EQ(c.v.hull_area, 1);  // the one bin of two events
  // The hull reduces to column 2, the one bin of height above zero.
  EXPECT_EQ(c.v.hull_points_x, (std::vector<float>{2}));
}

// The exceed flags are set whenever the data range (maxima grown to 2.0002 and 1.0001) reaches
// past the user's, even when no event is dropped, as in the second case.
TEST(Hist1d2d, LockedLimitsLeaveOutEventsBeyondThemAndSetTheExceedFlags) {
  struct Case {
    const char* name;
    std::array<double, 4> user;  // x min, x max, y min, y max
    std::vector<double> counts;
    bool exceed_x, exceed_y;
  };
  const Case cases[] = {
      // x width 0.5: x 1 falls in bin 2, the events at x 2 lie beyond the user maximum.
      {"x up to 1.5", {0, 1.5, 0, 1.0001}, {1, 0, 1, 0, 0, 0}, true, false},
      // A value equal to the user maximum lands in the last bin, not past the row.
      {"x up to exactly 2", {0, 2, 0, 1}, {1, 1, 0, 0, 0, 2}, true, true},
      {"y from 0.5", {0, 2.0002, 0.5, 1.0001}, {0, 0, 0, 0, 0, 2}, false, true},
  };
  for (const Case& k : cases) {
    HistCase c = three_by_two();
    c.v.user_limits_set = true;
    c.v.opt_1d2d_hist_lock_ranges = true;
    // The user limits go into limits_1d2d 8 ... 11.
    std::copy(k.user.begin(), k.user.end(), c.v.limits_1d2d.begin() + 8);
    EXPECT_EQ(c.build(), k.counts) << k.name;
    EXPECT_EQ(c.v.limits_exceed_x, k.exceed_x) << k.name;
    EXPECT_EQ(c.v.limits_exceed_y, k.exceed_y) << k.name;
  }
}

TEST(Hist1d2d, RandomDataEqualAnIndependentPerEventBinning) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-3, 11);
  std::vector<double> x(5000), y(5000);
  // y is rounded to quarters, so many events share values.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = d(rng), y[i] = std::round(d(rng) * 4) / 4;
  for (const bool two_d : {true, false}) {
    HistCase c(x, y, 17, 9);
    c.v.y_axis_enabled = two_d;
    const std::vector<double> counts = c.build();
    // Written from the rule: limits over every event, the maxima grown by 0.0001 of the range,
    // bins of range / bins, the bin the integer part of the distance over the width.
    const auto [xl, xh] = std::minmax_element(x.begin(), x.end());
    const auto [yl, yh] = std::minmax_element(y.begin(), y.end());
    // The same expressions as the build's limits, so the reference differs only in how it picks
    // bins.
    const double wx = (*xh + 0.0001 * (*xh - *xl) - *xl) / 17, wy = (*yh + 0.0001 * (*yh - *yl) - *yl) / 9;
    std::vector<double> want(17 * 9, 0.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const int bx = static_cast<int>((x[i] - *xl) / wx), by = static_cast<int>((y[i] - *yl) / wy);
      // In 1-D the row is dropped and only the column counts.
      want[static_cast<std::size_t>(two_d ? by * 17 + bx : bx)] += 1;
    }
    EXPECT_EQ(counts, want) << (two_d ? "2-D" : "1-D");
  }
}

TEST(Hist1d2d, ATimeAxisShorterThanItsBinsGivesEveryEventABinOnTheRow) {
  // With x_kind Time the bin comes from the event's position, not its x value, which is why every
  // x is 0.
  HistCase c({0, 0, 0}, {0, 1, 2}, 10, 1);
  c.v.y_axis_enabled = false;
  c.in.x_kind = HistX::Time;
  EXPECT_EQ(c.build(), (std::vector<double>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
  HistCase d({0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6}, 3, 1);  // 7 events, 2 per bin, the last on the row
  d.v.y_axis_enabled = false;
  d.in.x_kind = HistX::Time;
  // Seven events over 3 bins give 2, 2 and the 3 that remain, in the last bin.
  EXPECT_EQ(d.build(), (std::vector<double>{2, 2, 3}));
}

TEST(Hist1d2d, AConstantChannelFillsOneBinColumnAndAnEmptyRangeCountsNothing) {
  HistCase c({5, 5, 5}, {0, 1, 2}, 4, 3);
  // Constant x 5 has range 0, and a width of 1.0 keeps every event in column 0; y 0, 1 and 2 over
  // 3 rows give one per row, bins 0, 4 and 8.
  EXPECT_EQ(c.build(), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(c.v.bin_width_x, 1.0);
  HistCase e({1, 2}, {1, 2}, 2, 2);
  e.v.start_event = 1, e.v.stop_event = 0;
  // A start after the stop counts nothing, yet the counts read 0, not -1, so they are still
  // cleared.
  EXPECT_EQ(e.build(), (std::vector<double>(4, 0.0)));
}

TEST(Hist1d2d, TheOneDHistogramOfATwoDHistogramCountsEveryRowNotTheFirstRowAlone) {
  // Rows [1, 1, 0] and [0, 0, 2]: the counts along x are 1, 1, 2 (the first row alone held 1, 1, 0).
  HistCase c = three_by_two();
  ASSERT_TRUE(c.v.y_axis_enabled);
  hist_cumulative(c.v, c.build());
  EXPECT_EQ(c.v.hist_counts_1d[0], 1);
  EXPECT_EQ(c.v.hist_counts_1d[1], 1);
  EXPECT_EQ(c.v.hist_counts_1d[2], 2);
  EXPECT_EQ(c.v.hist_cumulative[0], 1);
  EXPECT_EQ(c.v.hist_cumulative[1], 2);
  EXPECT_EQ(c.v.hist_cumulative[2], 4);
  EXPECT_EQ(c.v.cumulative_max, 4);
  // 95 % of 4 is 3.8, first reached by the cumulative count at bin 2.
  EXPECT_DOUBLE_EQ(c.v.cumulative_95_bin, 2.0);
  EXPECT_DOUBLE_EQ(c.v.cumulative_rise_95, 0.7125);
}

TEST(Hist1d2d, TheOneDModesOwnBinsAreItsOneDHistogram) {
  HistCase c({0, 1, 2, 2}, {0, 0, 1, 1}, 3, 2);
  c.v.y_axis_enabled = false;
  // All four events share one row, so the counts along x are 1, 1, 2, the same as the summed rows
  // of the 2-D case.
  hist_cumulative(c.v, c.build());
  EXPECT_EQ(c.v.hist_cumulative[2], 4);
  EXPECT_EQ(c.v.hist_counts_1d[2], 2);
  EXPECT_DOUBLE_EQ(c.v.cumulative_95_bin, 2.0);
}

TEST(Hist1d2d, TheFixturesWaterCurvesGiveDataAndHullShares) {
  HistCase c = three_by_two();
  const std::vector<double> h = heights_of(c.build(), false);
  // Heights [1, 1, 0, 0, 0, 2]: the hull of the occupied bins (0, 0), (1, 0) and (2, 1) covers 3
  // bins, the heights total 4, and the distinct water levels are 1 and 2.
  hist_hull(c.v, h);
  hist_water_curves(c.v, h);
  EXPECT_EQ(c.v.hull_area, 3);
  EXPECT_EQ(c.v.hull_total, 4.0);
  EXPECT_EQ(c.v.water_levels, (std::vector<float>{1, 2}));
  // At 50 % of the top height 2, that is level 1, only bin 5 stands above, by 1 of the 4 total,
  // giving 25 % of the data; all 3 hull bins reach height 1 (100 %), while at 100 % only bin 5
  // does, giving 1 / 3.
  const double data[] = {100, 25, 0}, hull[] = {100, 100, 100.0 / 3};
  const int levels[] = {0, 50, 100};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(percent_data(c.v, levels[k]), data[k], 1e-9) << levels[k];
    EXPECT_NEAR(percent_hull(c.v, levels[k]), hull[k], 1e-6) << levels[k];
  }
}

TEST(Hist1d2d, WaterCurvesEqualTheSumsOverEveryBinAtEachLevel) {
  std::mt19937 rng(3);
  Visualisation v = hist_instance(1, 40, 30);
  std::vector<double> h(1200);
  // About a third of the bins are zero; the rest are log(1 + k) for k from 0 to 49.
  for (double& x : h) x = rng() % 3 == 0 ? 0.0 : std::log(1.0 + rng() % 50);
  hist_water_curves(v, h);
  const double top = *std::max_element(h.begin(), h.end());
  for (int p = 0; p <= 100; ++p) {
    // 101 levels, from 0 to 100 % of the highest bin.
    const double level = p / 100.0 * top;
    double volume = 0;
    int bins = 0;
    for (double x : h)
      if (x >= level) volume += x - level, bins += x > 0;
    EXPECT_NEAR(v.level_volume[static_cast<std::size_t>(p)], volume, 1e-3 * (1 + volume)) << p;
    EXPECT_EQ(v.level_bins[static_cast<std::size_t>(p)], bins) << p;
  }
}

// ---- hull ----

std::vector<double> grid_with(int bins_x, int bins_y, std::initializer_list<BinPoint> occupied) {
  // Row-major, bin y * bins_x + x, height 1.
  std::vector<double> h(static_cast<std::size_t>(bins_x * bins_y), 0.0);
  for (const BinPoint& p : occupied) h[static_cast<std::size_t>(p.y * bins_x + p.x)] = 1;
  return h;
}

TEST(HistHull, HullVerticesEqualOpenCvsOnRandomGrids) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<BinPoint> pts;
    std::vector<cv::Point> cv_pts;
    const int n = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      const BinPoint p{static_cast<int>(rng() % 25), static_cast<int>(rng() % 25)};
      pts.push_back(p);
      cv_pts.emplace_back(p.x, p.y);
    }
    std::set<std::pair<int, int>> ours, theirs;
    for (const BinPoint& p : convex_hull(pts)) ours.insert({p.x, p.y});
    std::vector<cv::Point> hull;
    cv::convexHull(cv_pts, hull);
    for (const cv::Point& p : hull) theirs.insert({p.x, p.y});
    // For hulls of two or fewer vertices, only inclusion in OpenCV's vertex set is required.
    if (theirs.size() > 2 || ours.size() > 2) EXPECT_EQ(ours, theirs) << "trial " << trial;
    else EXPECT_TRUE(std::includes(theirs.begin(), theirs.end(), ours.begin(), ours.end()) || ours == theirs) << trial;
  }
}

TEST(HistHull, CollinearPointsAreDroppedAndTheHullRunsCounterClockwiseFromTheLowestColumn) {
  // (1, 0) lies on edge (0, 0)-(2, 0), (0, 1) on edge (0, 2)-(0, 0), and (1, 1) lies inside.
  const std::vector<BinPoint> hull = convex_hull({{2, 0}, {0, 0}, {1, 0}, {2, 2}, {0, 2}, {1, 1}, {0, 1}});
  EXPECT_EQ(hull, (std::vector<BinPoint>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
}

TEST(HistHull, AreasOfHandWorkedTrianglesCountEveryBinOfTheirSteepEdges) {
  struct Case {
    const char* name;
    std::initializer_list<BinPoint> occupied;
    int area;
  };
  // First case: the bins with x + y ≤ 4, 5 + 4 + 3 + 2 + 1 = 15. Second, row by row x runs up to 2
  // - y / 3: 3 + 2 + 2 + 2 + 1 + 1 + 1 = 12.
  const Case cases[] = {
      {"(0,0), (4,0), (0,4)", {{0, 0}, {4, 0}, {0, 4}}, 15},
      // The falling edge from (2, 0) to (0, 6) is steep: stepped by column it left rows 1 and 2 short.
      {"(0,0), (2,0), (0,6)", {{0, 0}, {2, 0}, {0, 6}}, 12},
      {"one bin", {{3, 3}}, 1},
      {"a row of three", {{1, 2}, {2, 2}, {3, 2}}, 3},
  };
  for (const Case& c : cases) {
    Visualisation v = hist_instance(1, 7, 7);
    hist_hull(v, grid_with(7, 7, c.occupied));
    EXPECT_EQ(v.hull_area, c.area) << c.name;
  }
}

// ---- islands ----

TEST(HistIslands, IslandsEqualOpenCvsEightConnectedComponents) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 30; ++trial) {
    Visualisation v = hist_instance(1, 37, 23);
    v.water_mark = true;
    // A water level of 40 keeps the bins strictly above 0.4 of the maximum, as the mask built
    // below reads.
    v.water_level = 40;
    std::vector<double> h(37 * 23);
    for (double& x : h) x = static_cast<double>(rng() % 100);
    v.hist_max_height = *std::max_element(h.begin(), h.end());
    hist_islands(v, h);
    cv::Mat mask(23, 37, CV_8U), labels;
    for (int c = 0; c < 37 * 23; ++c) mask.at<std::uint8_t>(c / 37, c % 37) = h[static_cast<std::size_t>(c)] > 0.4 * v.hist_max_height;
    // connectedComponents counts the background as label 0, hence n - 1.
    const int n = cv::connectedComponents(mask, labels, 8, CV_32S);
    EXPECT_EQ(v.islands_present, n - 1) << trial;
    // Maps in both directions must stay consistent, so the labels match one to one whatever their
    // numbering.
    std::map<int, int> ours_to_cv, cv_to_ours;
    for (int c = 0; c < 37 * 23; ++c) {
      const int a = v.hist_island_id[static_cast<std::size_t>(c)], b = labels.at<int>(c / 37, c % 37);
      ASSERT_EQ(a == 0, b == 0) << trial << " bin " << c;
      if (a == 0) continue;
      EXPECT_EQ(ours_to_cv.emplace(a, b).first->second, b);
      EXPECT_EQ(cv_to_ours.emplace(b, a).first->second, a);
    }
  }
}

TEST(HistIslands, TheBreadthFirstFillEqualsTheRescanningPasses) {
  std::mt19937 rng(9);
  for (int trial = 0; trial < 20; ++trial) {
    Visualisation v = hist_instance(1, 50, 40);
    v.water_mark = true;
    v.water_level = 60;
    std::vector<double> h(2000);
    for (double& x : h) x = static_cast<double>(rng() % 10);
    v.hist_max_height = 9;
    hist_islands(v, h);
    int islands = 0;
    // The mask is the instance's own water mask, so only the labelling is compared, ids and their
    // numbering included.
    const std::vector<std::int32_t> mask(v.hist_water_mask.begin(), v.hist_water_mask.begin() + 2000);
    const std::vector<std::int32_t> want = test::islands_by_rescanning(mask, 50, 40, islands);
    EXPECT_EQ(std::vector<std::int32_t>(v.hist_island_id.begin(), v.hist_island_id.begin() + 2000), want) << trial;
    EXPECT_EQ(v.islands_present, islands);
  }
}

TEST(HistIslands, WithoutTheWaterMarkNoBinIsMarkedAndNoIslandFound) {
  Visualisation v = hist_instance(1, 3, 3);
  v.water_mark = false;
  v.hist_max_height = 1;
  hist_islands(v, std::vector<double>(9, 1.0));
  EXPECT_EQ(v.islands_present, 0);
}

// ---- bin k-means ----

// Lloyd's iteration over the occupied bins, weighted by height, the centres kept whole bins.
struct Lloyd {
  // Tag 0 marks an empty bin, otherwise the centre index plus 1; centres are whole row and column
  // numbers.
  std::vector<int> tag;
  std::vector<std::int64_t> row, col;
};
Lloyd textbook_lloyd(const std::vector<double>& h, int bx, int k, std::vector<std::uint32_t> seeds, int by) {
  Lloyd l;
  for (int j = 0; j < k; ++j) {
    // Seeds are consumed two per centre, column then row, the order in which the lambda below
    // feeds hist_bin_kmeans.
    l.col.push_back(seeds[static_cast<std::size_t>(2 * j)] % static_cast<std::uint32_t>(bx));
    l.row.push_back(seeds[static_cast<std::size_t>(2 * j + 1)] % static_cast<std::uint32_t>(by));
  }
  l.tag.assign(h.size(), 0);
  for (int pass = 0; pass < 300; ++pass) {
    std::vector<int> next(h.size(), 0);
    for (std::size_t c = 0; c < h.size(); ++c) {
      if (h[c] <= 0) continue;
      const double x = static_cast<double>(c % static_cast<std::size_t>(bx)), y = static_cast<double>(c / static_cast<std::size_t>(bx));
      double best = std::numeric_limits<double>::infinity();
      for (int j = 0; j < k; ++j) {
        const double d = std::hypot(x - static_cast<double>(l.col[static_cast<std::size_t>(j)]), y - static_cast<double>(l.row[static_cast<std::size_t>(j)]));
        // The strict < keeps the lowest-numbered centre on a tie.
        if (d < best) best = d, next[c] = j + 1;
      }
    }
    for (int j = 0; j < k; ++j) {
      double w = 0, wy = 0, wx = 0;
      for (std::size_t c = 0; c < h.size(); ++c)
        if (next[c] == j + 1) {
          w += h[c];
          wy += h[c] * static_cast<double>(c / static_cast<std::size_t>(bx));
          wx += h[c] * static_cast<double>(c % static_cast<std::size_t>(bx));
        }
      // The weighted mean is truncated to a whole bin; a centre that gained no bins stays where it
      // is.
      if (w > 0) l.row[static_cast<std::size_t>(j)] = static_cast<std::int64_t>(wy / w), l.col[static_cast<std::size_t>(j)] = static_cast<std::int64_t>(wx / w);
    }
    // The loop stops on the first pass that assigns the same tags as the one before, or after 300
    // passes.
    const bool changed = next != l.tag;
    l.tag = next;
    if (!changed) break;
  }
  return l;
}

TEST(HistBinKmeans, BinClustersEqualATextbookWeightedLloydIteration) {
  std::mt19937 rng(21);
  for (int trial = 0; trial < 10; ++trial) {
    const int bx = 30, by = 20, k = 2 + trial % 5;
    std::vector<double> h(static_cast<std::size_t>(bx * by));
    // About a quarter of the bins are occupied, with heights 1 ... 9.
    for (double& x : h) x = rng() % 4 == 0 ? static_cast<double>(1 + rng() % 9) : 0.0;
    std::vector<std::uint32_t> seeds;
    for (int j = 0; j < 2 * k; ++j) seeds.push_back(rng());
    Visualisation v = hist_instance(1, bx, by);
    v.kmeans_k = k;
    std::size_t next = 0;
    // The lambda hands out the seeds in order, the same values the reference reduces by the grid
    // size.
    hist_bin_kmeans(v, h, [&] { return seeds[next++]; });
    const Lloyd want = textbook_lloyd(h, bx, k, seeds, by);
    EXPECT_EQ(std::vector<int>(v.kmeans_bin_tag.begin(), v.kmeans_bin_tag.begin() + bx * by), want.tag) << trial;
    for (int j = 0; j < k; ++j) {
      EXPECT_EQ(v.kmeans_node_x[static_cast<std::size_t>(j)], static_cast<float>(want.col[static_cast<std::size_t>(j)])) << trial;
      EXPECT_EQ(v.kmeans_node_y[static_cast<std::size_t>(j)], static_cast<float>(want.row[static_cast<std::size_t>(j)])) << trial;
    }
  }
}

TEST(HistBinKmeans, NodesSitOnTheirClumpsWithoutDrifting) {
  // Two clumps of equal bins: the weighted means are their centres, (2, 2) and (7, 7).
  Visualisation v = hist_instance(1, 10, 10);
  v.kmeans_k = 2;
  std::vector<double> h(100, 0.0);
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 3; ++x) h[static_cast<std::size_t>(y * 10 + x)] = h[static_cast<std::size_t>((y + 5) * 10 + x + 5)] = 1;
  // Seeds (0, 0) and (9, 9) place one centre nearest each clump; the means of 1, 2, 3 and of 6, 7,
  // 8 are exactly 2 and 7.
  std::vector<std::uint32_t> seeds = {0, 0, 9, 9};
  std::size_t next = 0;
  hist_bin_kmeans(v, h, [&] { return seeds[next++]; });
  EXPECT_EQ(v.kmeans_node_x[0], 2.0f);
  EXPECT_EQ(v.kmeans_node_y[0], 2.0f);
  EXPECT_EQ(v.kmeans_node_x[1], 7.0f);
  EXPECT_EQ(v.kmeans_node_y[1], 7.0f);
}

// ---- selections ----

TEST(HistSelections, TheIslandSelectionMarksExactlyItsEvents) {
  // Two islands along x: bins 0 and 2 of a 3 x 1 grid, bin 1 between them empty.
  HistCase c({0, 0, 2, 2, 2}, {0, 0, 0, 0, 0}, 3, 1);
  // Counts [2, 0, 3].
  const std::vector<double> counts = c.build();
  c.v.hist_max_height = 3;
  c.v.water_mark = true;
  hist_islands(c.v, counts);
  ASSERT_EQ(c.v.islands_present, 2);
  struct Case {
    int island;
    std::vector<std::int32_t> marked;
  };
  // Island 3 does not exist and 0 names none; both mark nothing.
  const Case cases[] = {{1, {7, 7, 0, 0, 0}}, {2, {0, 0, 7, 7, 7}}, {3, {0, 0, 0, 0, 0}}, {0, {0, 0, 0, 0, 0}}};
  for (const Case& k : cases) {
    std::vector<std::int32_t> marked(5, 0), tags(5, 0);
    c.v.select_island_request = true;
    c.v.island_selected = k.island;
    c.v.selection_tag = 7;
    std::vector<std::string> console;
    // The call returns true while a request is handled, writes the tag to both marked and tags,
    // and logs one console line.
    EXPECT_TRUE(hist_selections(c.in, c.v, marked, tags, console));
    EXPECT_EQ(marked, k.marked) << "island " << k.island;
    EXPECT_EQ(tags, k.marked) << "island " << k.island;
    EXPECT_FALSE(c.v.select_island_request);
    EXPECT_EQ(console, (std::vector<std::string>{"mode tag --> 7"}));
  }
}

TEST(HistSelections, BinsRowsAndIslandTagsReachTheirEvents) {
  HistCase c = three_by_two();
  const std::vector<double> counts = c.build();
  c.v.hist_max_height = 2;
  c.v.water_mark = true;
  c.v.water_level = 60;  // only the bin of two events stands above
  hist_islands(c.v, counts);
  std::vector<std::int32_t> marked(4, 0), tags(4, 0);
  std::vector<std::string> console;
  // Bin (1, 0) selected: rows counted from the top, so flag row 1.
  grow_cells(c.v.hist_bin_selected, kHistogramBins2d);
  // In the 2-row grid, row 1 from the top is data row 0, so bin (1, 0) holds event 1 alone.
  c.v.hist_bin_selected[1 * 3 + 1] = 1;
  c.v.select_bins_request = true;
  c.v.selection_tag = 4;
  hist_selections(c.in, c.v, marked, tags, console);
  EXPECT_EQ(marked, (std::vector<std::int32_t>{0, 4, 0, 0}));
  c.v.tag_islands_request = true;
  hist_selections(c.in, c.v, marked, tags, console);
  // Events outside every island get -1; events 2 and 3, in the island's bin, get its id 1.
  EXPECT_EQ(tags, (std::vector<std::int32_t>{-1, -1, 1, 1}));
  // Row flag 1 reaches events 2 and 3, whose y is 1; event 1 keeps the 4 from the bin selection.
  c.v.row_flags[1] = true;
  c.v.row_marked_event_value = 9;
  hist_selections(c.in, c.v, marked, tags, console);
  EXPECT_EQ(marked, (std::vector<std::int32_t>{0, 4, 9, 9}));
  // The row value is reset once used.
  EXPECT_EQ(c.v.row_marked_event_value, 0);
  EXPECT_FALSE(hist_selections(c.in, c.v, marked, tags, console));  // nothing asked
}

// ---- 3-D histogram ----

struct Hist3dCase {
  Hist3dCase(std::vector<double> xs, std::vector<double> ys, std::vector<double> zs, int n)
      : x(std::move(xs)), y(std::move(ys)), z(std::move(zs)), split(static_cast<std::int64_t>(x.size())),
        in(split.view(), {}, 0), bins(kHist3dBins, -1), target(kHist3dBins), origin(kHist3dBins, 5.0) {
    v.type = 8;
    v.tracking = true;
    v.stop_event = static_cast<std::int32_t>(x.size() - 1);
    v.hist3d_bins = n;
    in.x = AxisReader::doubles(x.data(), 1);
    in.y = AxisReader::doubles(y.data(), 1);
    in.z = AxisReader::doubles(z.data(), 1);
  }
  Hist3dResult build() { return build_hist3d(in, v, bins, target, origin); }
  std::vector<double> x, y, z;
  Split split;
  Visualisation v;
  Hist3dInput in;
  std::vector<std::int32_t> bins;
  std::vector<double> target, origin;
};

TEST(Hist3d, ThreeEventsOfTwoBinsAxesLandInBinsZeroSevenAndTwo) {
  // Index (z * 2 + y) * 2 + x: (0, 0, 0) goes to 0, (1, 1, 1) to 7 and (0, 1, 0) to 2.
  Hist3dCase c({0, 1, 0}, {0, 1, 1}, {0, 1, 0}, 2);
  EXPECT_EQ(c.build().out_of_bounds, 0);
  EXPECT_EQ(std::vector<std::int32_t>(c.bins.begin(), c.bins.begin() + 8), (std::vector<std::int32_t>{1, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(c.bins[8], -1);  // only the n^3 bins are zeroed
  EXPECT_EQ(c.target[7], 1.0);
  EXPECT_EQ(c.origin[0], 0.0);  // the first build zeroes the morph start
  EXPECT_EQ(c.origin[8], 5.0);
  EXPECT_EQ(c.v.hist3d_max_count, 1);
  EXPECT_EQ(c.v.hist3d_min_count, 0);
  EXPECT_DOUBLE_EQ(hist3d_axis(c.v, 0).edge(1), 0.5);  // two bins over 0 ... 1
}

TEST(Hist3d, AConstantAxisOrALockedValueJustOutsideCountsNothing) {
  // y is constant at 3, a range of 0, so nothing is counted.
  Hist3dCase constant({0, 1, 0}, {3, 3, 3}, {0, 1, 0}, 2);
  constant.build();
  EXPECT_EQ(constant.v.hist3d_max_count, 0);
  // User limits 0 ... 1 on each axis sit in limits_2d3d 8 ... 13; x 1.0000001 lies past the
  // maximum, so only the other two events count.
  Hist3dCase locked({0, 1, 1.0000001}, {0, 1, 0.5}, {0, 1, 0.5}, 2);
  locked.v.limits_locked = true;
  const double user[] = {0, 1, 0, 1, 0, 1};
  std::copy(std::begin(user), std::end(user), locked.v.limits_2d3d.begin() + 8);
  locked.build();
  EXPECT_EQ(std::accumulate(locked.bins.begin(), locked.bins.begin() + 8, 0), 2);
}

TEST(Hist3d, AValueThatIsNotANumberIsCountedOutOfBoundsNotConverted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The third event's x and the fourth's y are NaN.
  Hist3dCase c({0, 1, nan, 0.5}, {0, 1, 0.5, nan}, {0, 1, 0.5, 0.5}, 3);
  const Hist3dResult r = c.build();
  EXPECT_EQ(r.out_of_bounds, 2);
  EXPECT_FALSE(r.locked);
  EXPECT_EQ(std::accumulate(c.bins.begin(), c.bins.begin() + 27, 0), 2);
}

// The counts followed (v + half - min)(n - 1) / range while the export labelled bin i from
// min + i range / n: a file read by its labels gave other counts. Now n equal bins over the range,
// the maximum in the last.
TEST(Hist3d, RandomDataEqualAnIndependentIndex) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> d(-5, 5);
  std::vector<double> x(3000), y(3000), z(3000);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = d(rng), y[i] = d(rng) * 3, z[i] = std::round(d(rng));
  Hist3dCase c(x, y, z, 7);
  c.build();
  auto lim = [](const std::vector<double>& a) { return std::minmax_element(a.begin(), a.end()); };
  const auto [xl, xh] = lim(x);
  const auto [yl, yh] = lim(y);
  const auto [zl, zh] = lim(z);
  std::vector<std::int32_t> want(343, 0);
  // The first edge above v, counted from the bottom: v's bin is the one below it.
  auto bin = [](double v, double lo, double hi) {
    int k = 0;
    while (k < 6 && v >= lo + (hi - lo) * (k + 1) / 7) ++k;
    return k;
  };
  for (std::size_t i = 0; i < x.size(); ++i)
    ++want[static_cast<std::size_t>((bin(z[i], *zl, *zh) * 7 + bin(y[i], *yl, *yh)) * 7 + bin(x[i], *xl, *xh))];
  EXPECT_EQ(std::vector<std::int32_t>(c.bins.begin(), c.bins.begin() + 343), want);
}

// A value on an edge goes to the bin above it, the maximum to the last bin; outside the range
// or not a number, no bin.
TEST(Hist3d, AnAxisPutsAnEdgeIntoTheBinAboveItAndTheMaximumIntoTheLast) {
  struct Case {
    double lo, hi;
    std::int64_t n;
    double value;
    std::int64_t bin;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 0.3 = 3 * 1 / 10 is edge 3 and goes to bin 3, while the double just below goes to 2; with
  // three bins over -1 ... 1 the edges are -1 / 3 and 1 / 3; 2 ... 2 is empty, so no bin; 0.1 +
  // 0.6 * 3 / 6 = 0.4 is edge 3.
  const Case cases[] = {
      {0, 1, 10, 0, 0},      {0, 1, 10, 1, 9},      {0, 1, 10, 0.3, 3},    {0, 1, 10, std::nextafter(0.3, 0.0), 2},
      {0, 1, 10, 0.7, 7},    {-1, 1, 3, 1.0 / 3, 2}, {-1, 1, 3, -1.0 / 3, 1}, {0, 1, 10, -1e-12, -1},
      {0, 1, 10, 1.0000001, -1}, {0, 1, 10, nan, -1}, {2, 2, 10, 2, -1},     {0.1, 0.7, 6, 0.4, 3},
  };
  for (const Case& c : cases) {
    const Hist3dAxis a{c.lo, c.hi, c.n};
    const std::int64_t b = a.bin(c.value);
    EXPECT_EQ(b, c.bin) << c.lo << " " << c.hi << " " << c.n << " " << c.value;
    if (b >= 0) {  // the bin's own edges hold the value
      EXPECT_LE(a.edge(b), c.value);
      // The maximum equals hi and is allowed only in the last bin.
      EXPECT_TRUE(c.value < a.edge(b + 1) || (b == c.n - 1 && c.value == c.hi));
    }
  }
}

TEST(Hist3d, SettingsAreHeldToTheirRanges) {
  Visualisation v;
  // Each value starts outside its range.
  v.bins_x = 0, v.bins_y = 301, v.hist3d_bins = 101, v.water_level = 140;
  hold_histogram_settings(v);
  EXPECT_EQ(v.bins_x, 1);
  EXPECT_EQ(v.bins_y, 300);
  EXPECT_EQ(v.hist3d_bins, 100);
  EXPECT_EQ(v.water_level, 100);
}

// ---- day series ----

// A day store of `slots` slots holding the given values, 5 values a day with the value second.
std::vector<double> day_store(const std::vector<std::vector<double>>& slots, std::int64_t length) {
  // Layout: (slot * length + day) * 5 + 1.
  std::vector<double> s(slots.size() * static_cast<std::size_t>(length) * 5, 0.0);
  for (std::size_t c = 0; c < slots.size(); ++c)
    for (std::size_t i = 0; i < slots[c].size(); ++i) s[(c * static_cast<std::size_t>(length) + i) * 5 + 1] = slots[c][i];
  return s;
}

TEST(DaySeries, TheDayHistogramEqualsTheNormalOnesCountsAndSpreadsOverBinsLessOne) {
  // x 0, 1, 2, 2 as slot 0 and y as slot 1; over (bins - 1) the maximum lands in the last bin.
  const std::vector<double> store = day_store({{0, 1, 2, 2}, {0, 0, 1, 1}}, 4);
  HistCase c = three_by_two();
  // The day-series rule bins over (bins - 1) and grows no maximum.
  c.in.rule = HistRule::DaySeries;
  // The arguments are the store, its length in days, its slot count and the slot read.
  c.in.x = day_slot_axis(store, 4, 2, 0);
  c.in.y = day_slot_axis(store, 4, 2, 1);
  EXPECT_EQ(c.build(), (std::vector<double>{1, 1, 0, 0, 0, 2}));  // x: (x - 0) / 2 x (3 - 1) = x
  EXPECT_DOUBLE_EQ(c.v.limits_1d2d[1], 2.0);                        // no grown maximum
}

TEST(DaySeries, TheDayHistogramCountsNothingWhileEitherRangeIsEmptyAlsoInOneDimension) {
  for (const bool two_d : {true, false}) {
    // Slot 1 is constant at 4, an empty y range.
    const std::vector<double> store = day_store({{0, 1, 2}, {4, 4, 4}}, 3);
    HistCase c({0, 0, 0}, {0, 0, 0}, 3, 2);
    c.v.y_axis_enabled = two_d;
    c.in.rule = HistRule::DaySeries;
    c.in.x = day_slot_axis(store, 3, 2, 0);
    c.in.y = day_slot_axis(store, 3, 2, 1);
    const std::vector<double> counts = c.build();
    // Nothing counts even in 1-D, where y is not binned.
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0.0), 0.0) << two_d;
  }
}

TEST(DaySeries, TheDayPositionStepsEachTimeTheRunningCountPassesTheNextMultiple) {
  HistCase c({0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6}, 3, 1);
  c.v.y_axis_enabled = false;
  c.in.rule = HistRule::DaySeries;
  c.in.x_kind = HistX::Time;  // 7 days over 3 bins: the bin steps at days 3 and 5 (past 7/3 and 14/3)
  EXPECT_EQ(c.build(), (std::vector<double>{2, 2, 3}));
}

TEST(DaySeries, TheDayDotPlotEqualsTheNormalOneWhenTheSlotsHoldTheChannels) {
  Split s(6);
  // Temperature 100 (i² - 3) and pitch 500 (i mod 4), read through channels 22 and 38, give -3,
  // -2, 1, 6, 13, 22 and 0, 1, 2, 3, 0, 1, the values the two slots hold.
  for (int i = 0; i < 6; ++i) s.at(CH_TEMPERATURE, i) = 100 * (i * i - 3), s.at(CH_PITCH, i) = 500 * (i % 4);
  const std::vector<double> store = day_store({{-3, -2, 1, 6, 13, 22}, {0, 1, 2, 3, 0, 1}}, 6);
  for (const int mode : {0, 1, 2}) {
    Visualisation normal = hist_instance(6, 1, 1), day = normal;
    normal.type = day.type = 1;
    normal.colour_by_channel = day.colour_by_channel = true;
    normal.colourmap_index = day.colourmap_index = 0;
    normal.channel_x = normal.channel_colour = 22, normal.channel_y = 38, normal.channel_y_2 = true;
    day.channel_x = day.channel_colour = 0, day.channel_y = 1;
    normal.scale_mode = day.scale_mode = mode;
    // Both instances take the same user limits, -4 ... 30 on x and 0 ... 4 on y.
    normal.limits_2d3d[8] = day.limits_2d3d[8] = -4, normal.limits_2d3d[9] = day.limits_2d3d[9] = 30;
    normal.limits_2d3d[10] = day.limits_2d3d[10] = 0, normal.limits_2d3d[11] = day.limits_2d3d[11] = 4;
    Rows a(6), b(6);
    // A grey ramp for the colour map.
    std::vector<double> bank(3 * 1000);
    // A grey ramp: entry e / 3 over 1000, repeated for the three components.
    for (std::size_t e = 0; e < bank.size(); ++e) bank[e] = static_cast<double>(e / 3) / 1000.0;
    ColourInputs colours;
    colours.bank = bank;
    build_dotplot_1d2d(DotPlotInputs{s.view(), {}, {}, 0}, colours, normal, a.rows());
    const DaySeriesInputs in{s.view(), {}, store, 6, 2};
    build_day_dotplot_1d2d(in, colours, day, b.rows());
    EXPECT_EQ(day.point_count, normal.point_count);
    for (int k = 0; k < 18; ++k) EXPECT_NEAR(b.xyz[static_cast<std::size_t>(k)], a.xyz[static_cast<std::size_t>(k)], 1e-12) << mode << " " << k;
    EXPECT_EQ(b.rgba, a.rgba);
    // Row 5 (value 22) takes a higher first component than row 0 (value -3).
    EXPECT_GT(b.rgba[4 * 5], b.rgba[0]);  // the colours follow the values
  }
}

TEST(DaySeries, AConstantSlotInScaleModeOneGivesZeroAndUnsetAxesAreZero) {
  Split s(3);
  // Slot 0 is constant at 2; slot 1 holds 1, 5, 3.
  const std::vector<double> store = day_store({{2, 2, 2}, {1, 5, 3}}, 3);
  const DaySeriesInputs in{s.view(), {}, store, 3, 2};
  Visualisation v = hist_instance(3, 1, 1);
  v.scale_mode = 1;
  v.channel_x = 0, v.channel_y = 1;
  Rows r(3);
  build_day_dotplot_1d2d(in, ColourInputs{}, v, r.rows());
  EXPECT_EQ(r.xyz[0], 0.0);
  EXPECT_EQ(r.xyz[3], 0.0);
  // Row 1 holds slot 1's maximum of 5, which lands at 0.5.
  EXPECT_DOUBLE_EQ(r.xyz[4], 0.5);
  Visualisation w = hist_instance(3, 1, 1);
  w.scale_mode = 0;
  w.channel_x = 1, w.channel_y = 7, w.channel_z = 2;  // y and z are no slots
  Rows q(3);
  // Preset to 9 so the zeroed axes are seen to be written.
  q.xyz.assign(9, 9.0);
  build_day_dotplot_xyz(in, ColourInputs{}, {}, w, q.rows());
  // In mode 0, x is half the slot value: 1, 5, 3 become 0.5, 2.5, 1.5.
  EXPECT_EQ(q.xyz, (std::vector<double>{0.5, 0, 0, 2.5, 0, 0, 1.5, 0, 0}));
}

TEST(DaySeries, TheDayCubeEqualsTheNormalOneWhenTheSlotsHoldTheValues) {
  std::mt19937 rng(17);
  std::vector<double> x(200), y(200), z(200);
  // 200 days of whole values in three slots, the same values read directly and from the day store.
  for (std::size_t i = 0; i < 200; ++i) x[i] = rng() % 13, y[i] = rng() % 7, z[i] = rng() % 29;
  Hist3dCase normal(x, y, z, 5), day(x, y, z, 5);
  const std::vector<double> store = day_store({x, y, z}, 200);
  day.in.x = day_slot_axis(store, 200, 3, 0);
  day.in.y = day_slot_axis(store, 200, 3, 1);
  day.in.z = day_slot_axis(store, 200, 3, 2);
  normal.build();
  day.build();
  // The whole bins array is compared, the entries past the 125 used, still at -1, included.
  EXPECT_EQ(day.bins, normal.bins);
}

}  // namespace
}  // namespace trevant::histogram_test
