// The visualisation exports: golden texts from small hand-made records, and the files they make
// on a headless application object (names, the overwrite question, the balloon, the counter) and
// the order in which the mouse-up runs the requested ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "platform/scripted_dialogs.h"
#include "split_fixture.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/builders/pools.h"
#include "vis3d/builders/viz_export_requests.h"
#include "vis3d/builders/viz_exports.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

Visualisation fresh() {
  Visualisation v;
  assign_creation_values(v);
  return v;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// ---- XYZ plot ----

// Two points of four events: export lists, second-smoothed acceleration, depth difference, pitch
// and pressure chosen so that every column is worked by hand.
struct PlotFixture {
  PlotFixture() {
    v.point_count = 2;
    v.rotation_sphere_size = 2;
    v.second_smoothing = v.force_scaling = v.depth_diff_scaling = true;
    v.body_mass = 2;
    v.dotplot_export_x = {0.5f, 1.5f};
    v.dotplot_export_y = {0.25f, -1.0f};
    v.dotplot_export_z = {1.0f, 2.0f};
    v.dotplot_export_events = {1, 3};
    s.points = points;
    s.events = 4;
    s.second_smoothed_acc = smoothed;
    s.second_pitch_smoothed = pitch;
    s.second_depth_diff = depth;
    s.pressure_smooth = pressure;
  }
  std::string text() {
    CsvText out;
    write_3d_plot_data(out, v, s);
    return out.text();
  }
  Visualisation v = fresh();
  std::vector<double> points = {1, 2, 3, -0.5, 0.25, 4};
  std::vector<double> smoothed = {0, 0.25, 0, 0.5, 0, 0.125, 0, -0.5, 0, 1, 0, 1};  // X, then Y, then Z
  std::vector<double> pitch = {0, 30, 0, 90}, depth = {0, 0.5, 0, 2};
  std::vector<std::int32_t> pressure = {0, 100000, 0, 200000};
  Plot3dSources s;
};

constexpr const char* kPlotHeaderAll =
    "X,Y,Z,(-gravity): X - X_sm,(-gravity): Y - Y_sm,(-gravity): Z - Z_sm,(force): (X - X_sm) * mass * 9.81,"
    "(force): (Y - Y_sm ) * mass * 9.81,(force): (Z - Z_sm) * mass * 9.81,Depth (m) (pressure * 10.3),"
    "Diff depth (m/s),Speed (m/s),Pitch (Deg),(work done/s aka power): (X - X_sm) * mass * diff_depth * samp_freq "
    "/ diff_step / sin(pitch_sm),(work done/s aka power): (Y - Y_sm) * mass * diff_depth * samp_freq / diff_step / "
    "sin(pitch_sm),(work done/s aka power): (Z - Z_sm) * mass * diff_depth * samp_freq / diff_step / sin(pitch_sm)\n";

TEST(Plot3dExport, PointsOverTheSphereSizeWithoutSecondSmoothingInTwelveDigits) {
  PlotFixture f;
  f.v.second_smoothing = f.v.force_scaling = f.v.depth_diff_scaling = false;
  f.points[0] = 2.0 / 3.0;
  EXPECT_EQ(f.text(), "X,Y,Z\n0.333333333333,1,1.5\n-0.25,0.125,2\n");
}

TEST(Plot3dExport, EveryColumnOfTheSecondSmoothingForceAndDepthModes) {
  PlotFixture f;
  // dx = export - smoothed at the point's event; force = dx * 2 * 9.81; depth 10.3 per 100,000;
  // speed = q / sin(pitch); power = force * q.
  EXPECT_EQ(f.text(), std::string(kPlotHeaderAll) +
                          "0.5,0.25,1,0.25,0.125,0,4.905,2.4525,0,10.3,0.5,1,30,2.4525,1.22625,0,\n"
                          "1.5,-1,2,1,-0.5,1,19.62,-9.81,19.62,20.6,2,2,90,39.24,-19.62,39.24,\n");
}

// The export lists hold a point only for axes of list entries 4 to 49: a missing list leaves its
// columns empty instead of reading past it.
TEST(Plot3dExport, AnAxisMissingFromTheExportListsLeavesItsDependentColumnsEmpty) {
  PlotFixture f;
  f.v.dotplot_export_y.clear();
  f.v.dotplot_export_events.resize(1);  // the second point has no event either
  const auto l = lines_of(f.text());
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1], "0.5,,1,0.25,,0,4.905,,0,10.3,0.5,1,30,2.4525,,0,");
  EXPECT_EQ(l[2], "1.5,,2,,,,,,,,,,,,,,");
}

TEST(Plot3dExport, ForceColumnsWithoutSecondSmoothingAreSeparatedFromThePointAndDepthStaysEmpty) {
  PlotFixture f;
  f.v.second_smoothing = false;
  const auto l = lines_of(f.text());
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1], "0.5,1,1.5,9.81,19.62,29.43,,,,,,,,");
}

// ---- 2-D histogram ----

TEST(Hist2dExport, ThreeByTwoBinsWriteTwoRowsOfThreeTopRowFirstAndStoreTheBinWidths) {
  Visualisation v = fresh();
  v.bins_x = 3, v.bins_y = 2;
  v.channel_x = 4, v.channel_y = 5;
  v.limits_1d2d[0] = 0, v.limits_1d2d[1] = 3, v.limits_1d2d[2] = 10, v.limits_1d2d[3] = 20;
  // Heights are stored x fastest within each y row. The text writes the highest y row first, so
  // {4, 5, 6.12...} comes before {1, 2, 3}.
  const std::vector<double> heights = {1, 2, 3, 4, 5, 6.123456789};
  CsvText out;
  write_2d_hist_data(out, v, heights, hist_axis_names({}));
  // Channel entries 4 and 5 are named "Accel X" and "Accel X smooth". The widths come from the
  // limits, (3 - 0) / 3 = 1 and (20 - 10) / 2 = 5, and are stored back into the record. The value
  // 6.123456789 prints with eight significant digits, as 6.1234568.
  EXPECT_EQ(out.text(),
            "X Axis label:,Accel X\nY Axis label:,Accel X smooth\nHistogram x start/stop,0,3\n"
            "Histogram y start/stop,10,20\n\n4,5,6.1234568,\n1,2,3,\n");
  EXPECT_EQ(v.bin_width_x, 1.0);
  EXPECT_EQ(v.bin_width_y, 5.0);
}

TEST(Hist2dExport, UserLimitsKeepTheBinWidthsAndDifferentialsAreNamedAfterTheLists) {
  Visualisation v = fresh();
  v.bins_x = 1, v.bins_y = 1;
  // With locked ranges the limits come from entries 8 to 11 instead of 0 to 3. bin_width_x keeps
  // its set value of 9 rather than being recomputed from them.
  v.opt_1d2d_hist_lock_ranges = true;
  v.bin_width_x = 9;
  v.limits_1d2d[8] = -1, v.limits_1d2d[9] = 1, v.limits_1d2d[10] = 2, v.limits_1d2d[11] = 4;
  // Entry 52 on x and entry 50 on y each fall one past their base list, so each is named "Diff "
  // followed by the first view name.
  v.channel_x = 52, v.channel_y = 50;  // the first differential of each list
  const std::vector<std::string> views = {"Pitch diff"};
  CsvText out;
  write_2d_hist_data(out, v, std::vector<double>{7}, hist_axis_names(views));
  EXPECT_EQ(out.text(),
            "X Axis label:,Diff Pitch diff\nY Axis label:,Diff Pitch diff\nHistogram x start/stop,-1,1\n"
            "Histogram y start/stop,2,4\n\n7,\n");
  EXPECT_EQ(v.bin_width_x, 9.0);
}

TEST(HistAxisNames, TheListsEndAtFiftyOneAndFortyNine) {
  // With no view names the x list holds 52 names and the y list holds 50. axis_name gives an empty
  // string for an index past the list instead of reading beyond it.
  const HistAxisNames n = hist_axis_names({});
  ASSERT_EQ(n.x.size(), 52u);
  ASSERT_EQ(n.y.size(), 50u);
  EXPECT_EQ(n.x[37], "Geomag vectorial sum smooth");
  EXPECT_EQ(n.x[49], "PPAM Smoothed");
  EXPECT_EQ(n.x[51], "Consecutiveness of nodes");
  EXPECT_EQ(axis_name(n.y, 50), "");
}

// ---- rose plot ----

struct RoseFixture {
  // Holds one zeroed height per rose cell. The filtered test indexes a cell as class × 72 +
  // sector, so the cells cover several classes.
  RoseFixture() : heights(kBinHeightsRose, 0.0) {}
  std::string text() {
    CsvText out;
    write_rose_data(out, v, heights);
    return out.text();
  }
  Visualisation v = fresh();
  std::vector<double> heights;
};

TEST(RoseExport, FilterZeroWritesSeventyTwoSectorsFromNorthWithTheCounts) {
  RoseFixture f;
  f.v.marked_events_filter = 0;
  f.v.rose_class_max_previous[0] = 4;
  f.v.rose_mean_angle[0] = 10;
  f.v.rose_mean_r[0] = 0.5;
  // Each written count is the height times the class's rose_class_max_previous. That gives 0.5 × 4
  // = 2 in the first sector (357.5 to 2.5) and 1 × 4 = 4 in the last (352.5 to 357.5). The 72
  // sectors are 5 degrees wide, each centred on a multiple of 5.
  f.heights[0] = 0.5;
  f.heights[71] = 1;
  const auto l = lines_of(f.text());
  ASSERT_EQ(l.size(), 3u + 72u);
  EXPECT_EQ(l[0], "Rose-plot");
  EXPECT_EQ(l[1], "Mean heading,10");
  EXPECT_EQ(l[2], "r value,0.5");
  EXPECT_EQ(l[3], "357.5 to 2.5,2");
  EXPECT_EQ(l[4], "2.5 to 7.5,0");
  EXPECT_EQ(l[5], "7.5 to 12.5,0");
  EXPECT_EQ(l[74], "352.5 to 357.5,4");
}

TEST(RoseExport, BearingErrorModeDividesByAThousandWithoutTheMean) {
  RoseFixture f;
  // A rose made from the dead-reckoning view in slot 0 (the export once asked the dead-reckoning
  // view's own flag, which a rose never has).
  f.v.type = 7;
  // In this mode the scale is rose_class_max_previous / 1000 = 4, so the counts are 0.5 × 4 = 2
  // and 1 × 4 = 4. The mean-heading and r-value lines are left out, leaving only the title above
  // the 72 sectors.
  f.v.bearing_error_source = 0;
  f.v.rose_class_max_previous[0] = 4000;
  f.heights[0] = 0.5;
  f.heights[1] = 1;
  const auto l = lines_of(f.text());
  ASSERT_EQ(l.size(), 1u + 72u);
  EXPECT_EQ(l[1], "357.5 to 2.5,2");
  EXPECT_EQ(l[2], "2.5 to 7.5,4");
}

TEST(RoseExport, AFilterWritesEachMarkedClassThatHasABlock) {
  RoseFixture f;
  f.v.marked_events_filter = 10;
  f.v.rose_class_max[3] = 2, f.v.rose_class_max_previous[3] = 2;
  f.v.rose_class_max[5] = 1, f.v.rose_class_max_previous[5] = 1;
  f.v.rose_mean_angle[3] = 90;
  f.heights[3 * 72 + 1] = 1;
  const auto l = lines_of(f.text());
  ASSERT_EQ(l.size(), 1u + 2u * (3u + 72u));
  EXPECT_EQ(l[1], "Marked Events = 3");
  EXPECT_EQ(l[2], "Mean heading,90");
  EXPECT_EQ(l[5], "2.5 to 7.5,2");
  EXPECT_EQ(l[76], "Marked Events = 5");
}

// ---- 1-D histogram and the convex hull ----

TEST(Hist1dExport, BinsWithSixDecimalRangesCountsAndTheNinetyFiveBin) {
  Visualisation v = fresh();
  v.bins_x = 3;
  v.bin_width_x = 0.5;
  v.limits_1d2d[0] = -1;
  // Bin i starts at limits_1d2d[0] + i × bin_width_x: bin 0 runs from -1 to -0.5, and so on,
  // printed to six decimals. Each bin row then gives its count and cumulative count, and a closing
  // line names the bin recorded as the 95% point.
  v.hist_counts_1d[0] = 4, v.hist_counts_1d[1] = 1, v.hist_counts_1d[2] = 5;
  v.hist_cumulative[0] = 4, v.hist_cumulative[1] = 5, v.hist_cumulative[2] = 10;
  v.cumulative_95_bin = 2;
  CsvText out;
  write_1d_hist_cumu_freq(out, v);
  EXPECT_EQ(out.text(),
            "1D Histogram\n\nBin #,Bin,Frequency,Cumulative Frequency\n0,-1.000000 to -0.500000,4,4\n"
            "1,-0.500000 to 0.000000,1,5\n2,0.000000 to 0.500000,5,10\n\n95% Cumulative frequency at bin #2\n");
  // The user's limits: their width and minimum.
  v.opt_1d2d_hist_lock_ranges = true;
  // Locked ranges take user_bin_width_x as the width and entry 8 as the minimum. Bin 0 therefore
  // becomes 10 to 12, while its counts stay 4 and 4.
  v.user_bin_width_x = 2;
  v.limits_1d2d[8] = 10;
  CsvText locked;
  write_1d_hist_cumu_freq(locked, v);
  EXPECT_EQ(lines_of(locked.text())[3], "0,10.000000 to 12.000000,4,4");
}

TEST(HullExport, PercentagesOfTheHullTotalAndArea) {
  Visualisation v = fresh();
  v.hull_total = 200, v.hull_area = 4;
  v.level_volume.assign(101, 0.0f);
  v.level_bins.assign(101, 0);
  // % data is level_volume / hull_total × 100, and % hull occupancy is level_bins / hull_area ×
  // 100. Level 0 gives 200/200 and 4/4, both 100; level 50 gives 50/200 = 25 and 3/4 = 75. The 101
  // level rows sit below a title, a blank line and a header, with a closing blank line after them.
  v.level_volume[0] = 200, v.level_bins[0] = 4;
  v.level_volume[50] = 50, v.level_bins[50] = 3;
  CsvText out;
  write_convex_hull_levels(out, v);
  const auto l = lines_of(out.text());
  ASSERT_EQ(l.size(), 3u + 101u + 1u);
  EXPECT_EQ(l[0], "Convex hull % data and % hull occupancy");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], "Level,% data,% hull occupancy");
  EXPECT_EQ(l[3], "0,100.000000,100.000000");
  EXPECT_EQ(l[53], "50,25.000000,75.000000");
  EXPECT_EQ(l[103], "100,0.000000,0.000000");
  EXPECT_EQ(l[104], "");
}

TEST(HullExport, AnEmptyHullWritesZeroPercentNotADivisionByZero) {
  Visualisation v = fresh();
  // hull_total and hull_area stay at their creation values while every level holds volume 5 and
  // two bins. Level 0 still writes 0 percent, and no row contains nan or inf.
  v.level_volume.assign(101, 5.0f);
  v.level_bins.assign(101, 2);
  CsvText out;
  write_convex_hull_levels(out, v);
  const std::string t = out.text();
  EXPECT_EQ(lines_of(t)[3], "0,0.000000,0.000000");
  EXPECT_EQ(t.find("nan"), std::string::npos);
  EXPECT_EQ(t.find("inf"), std::string::npos);
}

// ---- 3-D histogram ----

TEST(Hist3dExport, TwoBinsWriteTheZBinsOnceAndTheCountsOrderedZAlongY) {
  Visualisation v = fresh();
  v.hist3d_bins = 2;
  v.hist3d_range = {0, 2, 10, 14, -1, 1};
  // Each X bin gets a block with Y bins down and Z bins across. For X bin 0, Y bin 10 to 12 reads
  // indices 0 and 4 (values 1 and 5), and Y bin 12 to 14 reads indices 2 and 6 (values 3 and 7). X
  // bin 1 adds one to each index. The Z-bin header row appears only in the first block.
  const std::vector<std::int32_t> bins = {1, 2, 3, 4, 5, 6, 7, 8};  // (ix, iy, iz) at (iz * 2 + iy) * 2 + ix
  CsvText out;
  write_3d_hist_data(out, v, bins);
  EXPECT_EQ(out.text(),
            "Number of bins (X/Y/Z) = 2\nX range 0 to 2\nY range 10 to 14\nZ range -1 to 1\n" +
                std::string(kHist3dBinRule) +
                "\n"
                "\nX bin 0 to 1 Ordered Z along horizontal Y down\nZ bins,-1 to 0,0 to 1,\n"
            "Y bin 10 to 12,1,5,\nY bin 12 to 14,3,7,\n"
            "\nX bin 1 to 2 Ordered Z along horizontal Y down\n"
            "Y bin 10 to 12,2,6,\nY bin 12 to 14,4,8,\n");
}

// ---- node-to-node ----

TEST(NodeToNodeExport, TwoEqualPathsFromTheBuilderShareOneNewSequence) {
  test::Split s(6);
  const int marks[] = {2, 1, 2, 1, 2, 0};
  // Over events 0 to 4, starting at node 2 with a max length of 2, the marks give the path 2, 1, 2
  // from event 0 and again from event 2.
  for (int i = 0; i < 6; ++i) s.at(CH_MARKED_EVENTS, i) = marks[i];
  Visualisation v = fresh();
  v.tracking = true;
  v.node_to_node_start_node = 2;
  v.node_to_node_start_set = true;
  v.node_to_node_max_length = 2;
  build_node_to_node({s.view(), 0, 4, nullptr}, v);
  ASSERT_EQ(v.node_to_node_sequences, (std::vector<std::vector<std::int32_t>>{{2, 1, 2}, {2, 1, 2}}));
  CsvText out;
  // Both sequences are first listed in triplets, one row each. As they are equal, they then form a
  // single unique group under one "New sequence" heading, with both rows repeated in it.
  write_node_to_node_data(out, v);
  const std::string triplets =
      "(node# / persistence within node / variance of those datapoints within the node)\n";
  EXPECT_EQ(out.text(), "Total number of sequences, 2\nAll sequences listed chronologically in triplets " + triplets +
                            "2,1,0,1,1,0,\n2,1,0,1,1,0,\n"
                            "Total number of unique sequences, 1\n"
                            "All sequences within a common grouping listed chronologically in triplets " +
                            triplets + "New sequence\n2,1,0,1,1,0,\n2,1,0,1,1,0,\n");
}

// ---- distant loops ----

TEST(ButterflyExport, ReferenceAndDynamicSpheresWithTheirPeakPoints) {
  Visualisation v = fresh();
  v.loop_sun_distance = true;
  v.ref_loops_total = 2, v.ref_loop_sphere_count = 1;
  // Reference sphere 1 (slot 0) owns both reference loops. Its mean X line ends with a comma,
  // while the other statistic lines do not.
  v.ref_loop_node = {0, 0};
  v.ref_loop_x = {1, 2}, v.ref_loop_y = {0.5f, 0.25f}, v.ref_loop_z = {0, 0};
  v.ref_loop_vedba = {0.1f, 0.2f}, v.ref_loop_vesba = {0.3f, 0.4f};
  v.ref_loop_node_count[0] = 2;
  v.ref_loop_mean_x[0] = 1.5f, v.ref_loop_mean_y[0] = 0.375f;
  v.ref_loop_dist_var[0] = 0.25f, v.ref_loop_dist_sd[0] = 0.5f;
  v.ref_loop_mean_vedba[0] = 0.15f, v.ref_loop_vedba_var[0] = 0.0025f, v.ref_loop_vedba_sd[0] = 0.05f;
  v.ref_loop_mean_vesba[0] = 0.35f, v.ref_loop_vesba_var[0] = 0.0025f, v.ref_loop_vesba_sd[0] = 0.05f;
  v.loops_total = 1, v.loop_sphere_count = 2;
  // The dynamic loop's node 1 puts it in the second written sphere. Sphere # 1 therefore prints
  // zeros and a peak header with no rows.
  v.loop_node = {1};
  v.loop_x = {3}, v.loop_y = {-1}, v.loop_z = {0.5f}, v.loop_vedba = {1}, v.loop_vesba = {2};
  v.loop_node_count[1] = 1;
  v.loop_mean_x[1] = 3, v.loop_mean_y[1] = -1, v.loop_mean_z[1] = 0.5f;
  v.loop_mean_vedba[1] = 1, v.loop_mean_vesba[1] = 2;
  // The sun location is written as twice the stored centre (0.25 becomes 0.5 and -0.5 becomes -1).
  // The diameter 1.5 appears unchanged after "Radius (g)".
  v.exclude_sphere_x = 0.25, v.exclude_sphere_y = 0, v.exclude_sphere_z = -0.5;
  v.exclude_sphere_diameter = 1.5;
  v.sphere_percentage = 12.5f;
  CsvText out;
  write_butterfly_data(out, v);
  // This is the body of a sphere with no loops, written after its "X,0," line.
  const std::string zeros = "Y,0\nZ,0\nVar,0\nSD,0\nVeDBA Mean,0\nVeDBA Var,0\nVeDBA SD,0\nVeSBA Mean,0\n"
                            "VeSBA Var,0\nVeSBA SD,0\n";
  const std::string peaks = "Peak points for this sphere (Acc smoothed) X,Y,Z,VeDBA,VeSBA\n";
  EXPECT_EQ(out.text(),
            "Reference spheres\nNumber of loops total: 2\nNumber of spheres at k-means clusters: 1\n\n"
            "Sphere # 1 has 2 complete loops\n\nPeak points selected based on distance from the sun\n\n"
            "\nSphere # 1\nX,1.5,\nY,0.375\nZ,0\nVar,0.25\nSD,0.5\nVeDBA Mean,0.15\nVeDBA Var,0.0025\n"
            "VeDBA SD,0.05\nVeSBA Mean,0.35\nVeSBA Var,0.0025\nVeSBA SD,0.05\n\n" +
                peaks + "1 , 0.5 , 0 , 0.1 , 0.3\n2 , 0.25 , 0 , 0.2 , 0.4\n" +
                "\n#######################################\n\nDynamic spheres\nNumber of loops total: 1\n"
                "Number of spheres at k-means clusters: 2\n\nSun location (Acc smoothed) (g)\nX,0.5\nY,0\nZ,-1\n"
                "Radius (g),1.5\n% data swallowed,12.5\n\n"
                "Sphere # 1 has 0 complete loops\nSphere # 2 has 1 complete loops\n"
                "\nSphere # 1\nX,0,\n" + zeros + "\n" + peaks +
                "\nSphere # 2\nX,3,\nY,-1\nZ,0.5\nVar,0\nSD,0\nVeDBA Mean,1\nVeDBA Var,0\nVeDBA SD,0\n"
                "VeSBA Mean,2\nVeSBA Var,0\nVeSBA SD,0\n\n" + peaks + "3 , -1 , 0.5 , 1 , 2\n");
}

TEST(ButterflyExport, LoopCountsPastTheStoreReadNothingBeyondIt) {
  Visualisation v = fresh();
  v.loop_sun_distance = false;
  // Reference counts larger than what is stored, and negative dynamic counts, must not read past
  // the store. The loop-count lines stop at sphere # 50.
  v.ref_loops_total = 5, v.ref_loop_sphere_count = 1000;  // nothing stored behind either
  v.ref_loop_node_count[0] = 5;
  v.loops_total = -3, v.loop_sphere_count = -1;
  CsvText out;
  write_butterfly_data(out, v);
  const std::string t = out.text();
  // With loop_sun_distance false, the peak-point heading names the vectorial sum instead of the
  // distance from the sun.
  EXPECT_NE(t.find("Peak points selected based on the vectorial sum of smoothed acceleration from the visual's origin"),
            std::string::npos);
  EXPECT_NE(t.find("Sphere # 50 has 0 complete loops"), std::string::npos);
  EXPECT_EQ(t.find("Sphere # 51 "), std::string::npos);
}

// ---- k-means statistics ----

TEST(KmeansStatsExport, NodesWithMeansAndTheirDeviationsUnderVariance) {
  Visualisation v = fresh();
  v.kmeans_k = 2;
  // The channel names come from kmeans_axis_names for x entry 4, y entry 50 and z entry 7.
  v.channel_x = 4, v.channel_y = 50, v.channel_z = 7;
  v.kmeans_mean_x[0] = 0.5f, v.kmeans_sd_x[0] = 0.25f;
  v.kmeans_mean_y[0] = -1, v.kmeans_sd_y[0] = 2;
  v.kmeans_mean_z[1] = 3, v.kmeans_sd_z[1] = 0.125f;
  CsvText out;
  write_kmeans_node_stats(out, v, kmeans_axis_names({}));
  // Nodes are numbered from 1, with one row per channel. The column headed Variance carries the sd
  // field, and statistics left unset print 0.
  EXPECT_EQ(out.text(),
            "3D plot k-means node stats\nNumber of nodes: 2\n\nChannel 1:,Accel X\nChannel 2:,Compass heading 3D\n"
            "Channel 3:,Accel Y sn1moothed\n\n,,Mean,Variance\n"
            "Node # 1,Ch1,0.5,0.25\n,Ch2,-1,2\n,Ch3,0,0\n"
            "Node # 2,Ch1,0,0\n,Ch2,0,0\n,Ch3,3,0.125\n");
}

TEST(KmeansAxisNames, ListsEndAtFiftyAndFortyNineThenTheDifferentials) {
  const std::vector<std::string> views = {"Roll d"};
  // x has base entries up to 50 and its differential at 51, while y and z end at 49 with their
  // differential at 50. One view name adds one differential to each list, so z entry 52 lies past
  // the end and gives an empty name.
  const KmeansAxisNames n = kmeans_axis_names(views);
  EXPECT_EQ(axis_name(n.x, 5), "Accel X smoothed");
  EXPECT_EQ(axis_name(n.x, 50), "Time");
  EXPECT_EQ(axis_name(n.x, 51), "Diff Roll d");
  EXPECT_EQ(axis_name(n.y, 48), "Altitude");
  EXPECT_EQ(axis_name(n.z, 49), "Climb rate");
  EXPECT_EQ(axis_name(n.z, 50), "Diff Roll d");
  EXPECT_EQ(axis_name(n.x, 7), "Accel Y smoothed");
  EXPECT_EQ(axis_name(n.z, 52), "");
}

// ---- on the application object ----

class VizExportsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Files go to the temporary folder placed in textBox3. Their names combine split_filename
    // "tag1" with the counter "7".
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_builders(*app);
    app->io.textBox3.set_text(dir.path().string());
    app->display.split_filename.set_text("tag1");
    app->display.split_counter.set_text("7");
    app->vis3d.opengl_new_system_enable = true;
    // There is one visualisation, in slot 0, of type 2. Its 3-D bins, k and x bins are set to
    // small counts so each export has something to write.
    VisModelState& m = app->vis3d;
    m.myVizCreated = 1;
    Visualisation& v = m.myViz[0];
    assign_creation_values(v);
    v.type = 2;
    v.hist3d_bins = 1;
    v.kmeans_k = 1;
    v.bins_x = 2;
  }
  std::filesystem::path file(const std::string& name) const { return dir.path() / name; }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(VizExportsTest, NoKeepsTheFileAndMovesTheCounterPastItYesReplacesItAndAdvances) {
  // No file exists yet, so no question is asked. The counter moves to 8 and the "File(s) created"
  // balloon shows.
  export_3d_hist_data_new_vis(*app, 0);
  const auto path = file("3d_hist_tag1_data_7.csv");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(app->display.split_counter.text(), "8");
  EXPECT_TRUE(dialogs.was_shown("File(s) created"));

  // Resetting the counter makes the same name again. Answering no keeps the "kept" text, still
  // moves the counter to 8, and shows no balloon.
  app->display.split_counter.set_text("7");
  std::ofstream(path) << "kept";
  dialogs.clear();
  dialogs.yes_no_answers.push_back(false);
  export_3d_hist_data_new_vis(*app, 0);
  ASSERT_EQ(dialogs.questions(), std::vector<std::string>{"Overwrite existing 3d_hist file? (" + path.string() + ", csv)"});
  EXPECT_EQ(test::read_file(path), "kept");
  EXPECT_EQ(app->display.split_counter.text(), "8");  // the next export does not ask about it again
  EXPECT_FALSE(dialogs.was_shown("File(s) created"));

  app->display.split_counter.set_text("7");
  dialogs.clear();
  // Answering yes replaces the file with the export, whose first line is the bin count, and shows
  // the balloon.
  dialogs.yes_no_answers.push_back(true);
  export_3d_hist_data_new_vis(*app, 0);
  EXPECT_EQ(test::read_file(path).rfind("Number of bins (X/Y/Z) = 1\n", 0), 0u);
  EXPECT_EQ(app->display.split_counter.text(), "8");
  EXPECT_TRUE(dialogs.was_shown("File(s) created"));
}

TEST_F(VizExportsTest, EachExportNamesItsFileByItsPatternAndAsksItsOwnQuestion) {
  // Each case pairs an export with the file name it builds from "tag1" and counter 7, and with the
  // start of its overwrite question. It also records whether a successful write shows the balloon,
  // which the rose, 1-D histogram and hull exports do not.
  struct Case {
    void (*run)(App&, int);
    std::string name, question_start;
    bool balloon;
  };
  const std::string plain = "Overwrite existing file? ";
  const std::vector<Case> cases = {
      {which_3d_3d_export, "3d_plot_data_tag1_data_7.csv", plain, true},
      {which_3d_2d_hist_export, "2D_hist_plot_data_tag1_data_7.csv", plain, true},
      {which_3d_export_roseplot_hist_data, "tag1_rose_plot_7.csv", plain, false},
      {which_3d_export_1d2d_hist_cumu_freq, "tag1_x_hist_and_cumu_freq_7.csv", plain, false},
      {which_3d_export_1d2d_hist_convex_hull, "tag1_convex_hull_7.csv", plain, false},
      {export_3d_hist_data_new_vis, "3d_hist_tag1_data_7.csv", "Overwrite existing 3d_hist file? (", true},
      {export_node_to_node_pattern_data_new_vis, "node_to_node_pattern_tag1_data_7.csv",
       "Overwrite existing node pattern file? (", true},
      {export_butterfly_node_data, "tag1_butterfly_data_7.csv", "Overwrite existing sphere / loops file? (", true},
      {export_3d_dotplot_cluster_stats_fn, "tag1_kmeans_node_stats_data_7.csv",
       "Overwrite existing 3D dotplot kmeans node file? (", true},
  };
  // Each export runs twice on counter 7. The first run writes the file. The second run finds it,
  // asks one question beginning with the prefix and the full path, and on no still advances the
  // counter to 8.
  for (const Case& c : cases) {
    app->display.split_counter.set_text("7");
    dialogs.clear();
    c.run(*app, 0);
    ASSERT_TRUE(std::filesystem::exists(file(c.name))) << c.name;
    EXPECT_EQ(app->display.split_counter.text(), "8") << c.name;
    EXPECT_EQ(dialogs.was_shown("File(s) created"), c.balloon) << c.name;
    // Again: the question names the file.
    app->display.split_counter.set_text("7");
    dialogs.clear();
    dialogs.yes_no_answers.push_back(false);
    c.run(*app, 0);
    ASSERT_EQ(dialogs.questions().size(), 1u) << c.name;
    EXPECT_EQ(dialogs.questions()[0].rfind(c.question_start + file(c.name).string(), 0), 0u) << dialogs.questions()[0];
    EXPECT_EQ(app->display.split_counter.text(), "8") << c.name;  // past the file kept
  }
}

TEST_F(VizExportsTest, AFailedWriteIsSaidWithoutBalloonAndKeepsTheCounter) {
  // The name points into a folder that does not exist, so the file cannot be written. Both exports
  // show a message, show no balloon and leave the counter at 7.
  app->display.split_filename.set_text("no_such_folder/tag1");
  for (auto* run : {export_butterfly_node_data, which_3d_export_roseplot_hist_data}) {
    dialogs.clear();
    run(*app, 0);
    EXPECT_FALSE(dialogs.messages().empty());
    EXPECT_FALSE(dialogs.was_shown("File(s) created"));
    EXPECT_EQ(app->display.split_counter.text(), "7");
  }
}

TEST_F(VizExportsTest, ACounterThatIsNoNumberBecomesFiftyOne) {
  // The text "abc" goes into the file name unchanged, and afterwards the counter is set to 51.
  app->display.split_counter.set_text("abc");
  which_3d_export_1d2d_hist_convex_hull(*app, 0);
  EXPECT_TRUE(std::filesystem::exists(file("tag1_convex_hull_abc.csv")));
  EXPECT_EQ(app->display.split_counter.text(), "51");
}

TEST_F(VizExportsTest, RequestedExportsRunInTheirOrderOnceAndEveryFlagIsCleared) {
  BuildersState& f = app->builders;
  f.which_3d_mouse_export_3d_point_ready_go = true;
  f.export_3d_dotplot_cluster_stats_go = true;
  app->vis3d.scene.menu.which_3d_kmeans_negate_sphere_export_SD_references = true;
  f.export_node_to_node_pattern_go = true;
  f.which_3d_roseplot_export_histogram_ready_go = true;
  f.export_bh_structure_go = f.import_bh_structure_go = true;
  f.which_3d_1d2d_hist_export_ready_go = true;  // the instance has no y axis: not written
  app->vis3d.myViz[0].y_axis_enabled = false;
  // The files take counters 7 to 11 in this order: rose, node pattern, butterfly, k-means stats,
  // 3-D plot. No 2-D histogram is written because the instance has no y axis, and every flag, the
  // structure export and import included, ends up cleared.
  run_requested_exports(*app, 0);
  // The counter numbers the files in the order they were written.
  for (const char* name : {"tag1_rose_plot_7.csv", "node_to_node_pattern_tag1_data_8.csv", "tag1_butterfly_data_9.csv",
                           "tag1_kmeans_node_stats_data_10.csv", "3d_plot_data_tag1_data_11.csv"})
    EXPECT_TRUE(std::filesystem::exists(file(name))) << name;
  EXPECT_EQ(app->display.split_counter.text(), "12");
  EXPECT_FALSE(std::filesystem::exists(file("2D_hist_plot_data_tag1_data_12.csv")));
  EXPECT_FALSE(f.which_3d_mouse_export_3d_point_ready_go || f.export_3d_dotplot_cluster_stats_go ||
               app->vis3d.scene.menu.which_3d_kmeans_negate_sphere_export_SD_references ||
               f.export_node_to_node_pattern_go || f.which_3d_roseplot_export_histogram_ready_go ||
               f.export_bh_structure_go || f.import_bh_structure_go || f.which_3d_1d2d_hist_export_ready_go);
  // All flags are now clear, so a second run writes nothing and the counter stays at 12.
  run_requested_exports(*app, 0);
  EXPECT_EQ(app->display.split_counter.text(), "12");

  // With a y axis the 2-D histogram comes last, after the 3-D plot.
  app->vis3d.myViz[0].y_axis_enabled = true;
  f.which_3d_1d2d_hist_export_ready_go = true;
  f.which_3d_mouse_export_3d_point_ready_go = true;
  f.which_3d_export_1d2d_export_1d_graph_and_cumu_freq_go = true;
  f.which_3d_1d2d_find_convex_hull_ready_export_go = true;
  f.export_3d_hist_data_new_vis_go = true;
  // This batch writes, in order, the 1-D histogram with cumulative frequency, the hull, the 3-D
  // histogram, the 3-D plot and the 2-D histogram, at counters 12 to 16.
  run_requested_exports(*app, 0);
  for (const char* name : {"tag1_x_hist_and_cumu_freq_12.csv", "tag1_convex_hull_13.csv", "3d_hist_tag1_data_14.csv",
                           "3d_plot_data_tag1_data_15.csv", "2D_hist_plot_data_tag1_data_16.csv"})
    EXPECT_TRUE(std::filesystem::exists(file(name))) << name;
}

TEST_F(VizExportsTest, WithoutAnEngagedInstanceTheFlagsAreClearedAndNothingIsWritten) {
  app->builders.export_3d_hist_data_new_vis_go = true;
  // Indices -1 and 5 lie outside the single created slot. The request flag is still cleared, and
  // the counter stays at 7, so no file was named.
  run_requested_exports(*app, -1);
  run_requested_exports(*app, 5);
  EXPECT_FALSE(app->builders.export_3d_hist_data_new_vis_go);
  EXPECT_EQ(app->display.split_counter.text(), "7");
}

}  // namespace
}  // namespace trevant
