// The instance drawing's rules on plain values: which types draw a block, the labels read from the
// record's glyph tables, and the checks on counts, map indices, index lists, meshes, housings and
// orientation entries that keep damaged records and pools from reaching GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "render/drawing/instance_drawing.h"
#include "render/frame/font.h"
#include "../../vis3d/builders/split_fixture.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/histogram.h"
#include "vis3d/builders/cascade.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/builders/sky_sphere.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// ---- blocks ----

TEST(InstanceBlocks, RemovedAndUnknownTypesDrawNothingNotEvenAFrame) {
  for (int type : {0, -1, 17, 49, 51, 1000}) {
    EXPECT_EQ(instance_block(type), InstanceBlock::None) << type;
    EXPECT_EQ(instance_frame(type), InstanceFrame::None) << type;
  }
}

TEST(InstanceBlocks, TheTrackCascadeParallelAxesAndPathsHaveBlocksAndOnlyTheTrackTheCommonFrame) {
  const struct {
    int type;
    InstanceBlock block;
    InstanceFrame frame;
  } cases[] = {{9, InstanceBlock::GpsTrack, InstanceFrame::Axes3d},
               {14, InstanceBlock::BehaviouralCascade, InstanceFrame::None},
               {16, InstanceBlock::ParallelCoordinates, InstanceFrame::None},
               {50, InstanceBlock::NodeToNode, InstanceFrame::None}};
  for (const auto& c : cases) {
    EXPECT_EQ(instance_block(c.type), c.block) << c.type;
    EXPECT_EQ(instance_frame(c.type), c.frame) << c.type;
  }
}

TEST(InstanceBlocks, EachPoolKindHasItsBlock) {
  for (int type : {1, 2, 3, 6, 12, 15}) EXPECT_EQ(instance_block(type), InstanceBlock::Points) << type;
  EXPECT_EQ(instance_block(4), InstanceBlock::Histogram1d2d);
  EXPECT_EQ(instance_block(5), InstanceBlock::SphericalHistogram);
  EXPECT_EQ(instance_block(7), InstanceBlock::RosePlot);
  EXPECT_EQ(instance_block(8), InstanceBlock::Histogram3d);
  EXPECT_EQ(instance_block(10), InstanceBlock::PointCompass);
  EXPECT_EQ(instance_block(11), InstanceBlock::DeadReckoning);
  EXPECT_EQ(instance_block(13), InstanceBlock::DeviceOrientation);
  EXPECT_EQ(instance_frame(1), InstanceFrame::Axes2d);
  EXPECT_EQ(instance_frame(2), InstanceFrame::Axes3d);
}

// ---- labels ----

TEST(InstanceLabels, TheXyzPlotPrintsTheNamesItsChannelsSelect) {
  VisTable viz(1);
  reconstruct_all_axes_labels(viz, {});
  Visualisation& v = viz[0];
  v.type = 2;
  v.channel_x = 0, v.channel_y = 4, v.channel_z = 48, v.channel_colour = 49;
  std::vector<std::string> texts;
  for (const AxisLabel& l : axis_labels(v)) {
    std::string s;
    for (const std::int32_t g : label_glyphs(v, *l.table, l.label, l.axis))
      s += static_cast<char>(reverse_form1_convert_ascii_to_font(g));
    texts.push_back(s);
  }
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2], "Altitude");  // z entry 48 of the dot-plot list
  EXPECT_EQ(texts[3], "Marked Events");  // colour entry 49
  EXPECT_FALSE(texts[0].empty());
}

// In one-channel mode the channel is drawn up the plot; its name stood at the time axis's end.
TEST(InstanceLabels, TheXYPlotsOneChannelIsNamedAtTheEndOfTheAxisItRunsUp) {
  Visualisation v;
  v.type = 1;
  v.channel_y_2 = true;
  std::vector<AxisLabel> l = axis_labels(v);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_GT(l[0].at[0], 1.0);  // the first channel across
  EXPECT_GT(l[1].at[1], 1.0);  // the second up
  v.channel_y_2 = false;
  l = axis_labels(v);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].label, v.channel_x);
  EXPECT_EQ(l[0].at[0], 0.0);
  EXPECT_GT(l[0].at[1], 1.0);
}

TEST(InstanceLabels, ALabelIndexOutsideItsListPrintsNothing) {
  VisTable viz(1);
  reconstruct_all_axes_labels(viz, {});
  const Visualisation& v = viz[0];
  for (int n : {-1, kDot3dXLabels.labels_per_axis, 1 << 30, std::numeric_limits<int>::min()})
    EXPECT_TRUE(label_glyphs(v, kDot3dXLabels, n, 0).empty()) << n;
  // An axis the table has no block for.
  EXPECT_TRUE(label_glyphs(v, kDot3dXLabels, 0, 7).empty());
  // A table never written.
  EXPECT_TRUE(label_glyphs(Visualisation{}, kHist3dLabels, 0, 0).empty());
}

TEST(InstanceLabels, ADamagedGlyphCountPrintsNothing) {
  Visualisation v;
  translate_label(v, kDot3dXLabels, "Pitch", 0, 0);
  ASSERT_EQ(label_glyphs(v, kDot3dXLabels, 0, 0).size(), 5u);
  for (std::int32_t count : {-1, kDot3dXLabels.max_glyphs + 1, std::numeric_limits<std::int32_t>::max()}) {
    v.dot_3d_x_label_glyphs[0] = count;
    EXPECT_TRUE(label_glyphs(v, kDot3dXLabels, 0, 0).empty()) << count;
  }
  std::array<std::int32_t, 50> times{};
  times[0] = 50;  // one more than the cells hold
  EXPECT_TRUE(glyph_string(times).empty());
  times[0] = 49;
  EXPECT_EQ(glyph_string(times).size(), 49u);
}

TEST(InstanceLabels, GlyphCodesOutsideTheFontAreNotDrawn) {
  EXPECT_TRUE(drawable_glyph(0));
  EXPECT_TRUE(drawable_glyph(84));
  EXPECT_FALSE(drawable_glyph(85));
  EXPECT_FALSE(drawable_glyph(-1));
  EXPECT_FALSE(drawable_glyph(std::numeric_limits<std::int32_t>::min()));
}

// The X-Y dot plot's end labels named the data's minimum and maximum at +-1 while its points sit
// at value x 0.5 (scale mode 0) or within +-0.5 (modes 1, 2): the point x = 0.836 lay halfway to
// the end labelled 0.836.
TEST(InstanceLabels, ADotPlotsLabelAtEachEndSitsWhereAPointOfThatValueIsDrawn) {
  for (int mode : {0, 1, 2})
    for (bool two_channels : {true, false}) {
      SCOPED_TRACE(testing::Message() << "scale mode " << mode << (two_channels ? " X-Y" : " X"));
      // Temperature 10, 15, 20, 30 degrees against pitch 1, -2, 5, 0.
      test::Split split(4);
      test::Rows rows(4);
      const int temp[4] = {1000, 1500, 2000, 3000}, pitch[4] = {500, -1000, 2500, 0};
      for (int i = 0; i < 4; ++i) split.at(CH_TEMPERATURE, i) = temp[i], split.at(CH_PITCH, i) = pitch[i];
      Visualisation v;
      v.type = 1;
      v.tracking = true;
      v.start_event = 0, v.stop_event = 3;
      v.channel_x = 22, v.channel_y = 38;
      v.channel_y_2 = two_channels;
      v.scale_mode = mode;
      v.limits_2d3d[8] = 0, v.limits_2d3d[9] = 40, v.limits_2d3d[10] = -10, v.limits_2d3d[11] = 10;
      const std::vector<std::uint8_t> selected(kSkySphereCells, 1);
      build_dotplot_1d2d({split.view(), {}, selected, 0}, {}, v, rows.rows());
      const AxisLimits l = axis_limits(v, CommonLimits{});
      // The drawn coordinate of the points holding each axis's minimum and maximum.
      struct End {
        std::size_t limit;
        int point, coordinate;
      };
      std::vector<End> ends = {{2, two_channels ? 1 : 0, 1}, {3, two_channels ? 2 : 3, 1}};
      if (two_channels) ends.insert(ends.end(), {{0, 0, 0}, {1, 3, 0}});
      for (const End& e : ends) {
        EXPECT_DOUBLE_EQ(l.at[e.limit], rows.xyz[static_cast<std::size_t>(3 * e.point + e.coordinate)]) << "limit " << e.limit;
      }
    }
}

// A 3-D histogram with locked limits printed the data's limits (-0.900 / 0.836) at its axis ends
// while its bins and the export spanned the locked -0.5 ... 0.5: the ends read the range the bins
// were counted over, locked or not.
TEST(InstanceLabels, AThreeDHistogramsEndsShowTheRangeItsBinsSpan) {
  const std::vector<double> x = {-0.9, 0.2, 0.836}, y = {-2, 0, 3}, z = {0.1, 0.3, 0.2};
  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "from the data");
    test::Split split(3);
    Hist3dInput in(split.view(), {}, 0);
    in.x = AxisReader::doubles(x.data(), 1);
    in.y = AxisReader::doubles(y.data(), 1);
    in.z = AxisReader::doubles(z.data(), 1);
    Visualisation v;
    v.type = 8;
    v.tracking = true;
    v.stop_event = 2;
    v.hist3d_bins = 4;
    v.limits_locked = locked;
    const double user[] = {-0.5, 0.5, -1, 1, 0, 0.25};
    std::copy(std::begin(user), std::end(user), v.limits_2d3d.begin() + 8);
    std::vector<std::int32_t> bins(kHist3dBins);
    std::vector<double> target(kHist3dBins), origin(kHist3dBins);
    build_hist3d(in, v, bins, target, origin);
    const AxisLimits l = axis_limits(v, CommonLimits{});
    ASSERT_EQ(l.axes, 3);
    const std::array<double, 6> want = locked ? std::array<double, 6>{-0.5, 0.5, -1, 1, 0, 0.25}
                                              : std::array<double, 6>{-0.9, 0.836, -2, 3, 0.1, 0.3};
    EXPECT_EQ(l.values, want);
    for (int a = 0; a < 3; ++a) {  // the export's first and last edges
      const Hist3dAxis axis = hist3d_axis(v, a);
      EXPECT_EQ(l.values[static_cast<std::size_t>(2 * a)], axis.edge(0));
      EXPECT_EQ(l.values[static_cast<std::size_t>(2 * a + 1)], axis.edge(axis.n));
    }
  }
}

// An X-Y plot of a small range printed its two end labels on one another: labels closer than a
// label's room move apart about their middle, those further apart stay at their values.
TEST(InstanceLabels, EndLabelsOfASmallRangeMoveApartAndOthersStayAtTheirValues) {
  struct Case {
    double lo, hi, room;
    double want_lo, want_hi;
  };
  const Case cases[] = {
      {0.10, 0.12, 0.4, -0.09, 0.31},  // a small range: apart about 0.11
      {0.50, 0.50, 0.2, 0.40, 0.60},   // one value
      {0.30, 0.20, 0.4, 0.45, 0.05},   // a turned axis keeps its order
      {-1.0, 1.0, 0.4, -1.0, 1.0},     // room enough: unchanged
  };
  for (const Case& c : cases) {
    AxisLimits l;
    l.axes = 2;
    l.shown = {true, true, false};
    l.at = {c.lo, c.hi, c.lo, c.hi, 0, 0};
    keep_limit_labels_apart(l, {c.room, c.room, c.room});
    for (std::size_t a = 0; a < 2; ++a) {
      EXPECT_NEAR(l.at[2 * a], c.want_lo, 1e-12) << c.lo << " " << c.hi;
      EXPECT_NEAR(l.at[2 * a + 1], c.want_hi, 1e-12) << c.lo << " " << c.hi;
    }
    EXPECT_EQ(l.at[4], 0);  // an axis the instance does not draw is left alone
  }
}

// The point compass drew a fixed arrow whatever the data: it reads the heading at the white line,
// or says why it has none.
TEST(PointCompass, ReadsTheHeadingAtTheWhiteLineOrSaysWhyThereIsNone) {
  const std::vector<std::int32_t> heading = {0, 90 * 4096, 4096 * 271 + 2048};
  const CompassReading a = compass_reading(heading, 2);
  EXPECT_TRUE(a.shown);
  EXPECT_DOUBLE_EQ(a.degrees, 271.5);
  EXPECT_EQ(a.text, "Heading 271.5 deg at event 3");
  for (std::int64_t at : {-1, 3}) {
    const CompassReading none = compass_reading(heading, at);
    EXPECT_FALSE(none.shown);
    EXPECT_EQ(none.degrees, 0);
    EXPECT_EQ(none.text, "No heading: no split loaded at the white line");
  }
}

TEST(InstanceLabels, ALinkedInstancePrintsTheCommonLimitsAndAnUnlinkedOneItsOwn) {
  Visualisation v;
  v.type = 2;
  v.limits_2d3d[0] = -2, v.limits_2d3d[1] = 3, v.limits_2d3d[4] = std::nan("");
  CommonLimits linked;
  linked.any = true;
  linked.limits = {-10, 10, -20, 20, -30, 30, 0, 1};
  AxisLimits l = axis_limits(v, linked);
  ASSERT_EQ(l.axes, 3);
  EXPECT_EQ(l.values[0], -2);
  EXPECT_EQ(l.values[1], 3);
  EXPECT_TRUE(l.shown[0]);
  EXPECT_FALSE(l.shown[2]);  // a limit that is not a number prints nothing
  v.vis_link = true;  // as the "Link" row sets it
  l = axis_limits(v, linked);
  EXPECT_EQ(l.values, (std::array<double, 6>{-10, 10, -20, 20, -30, 30}));
  EXPECT_TRUE(l.shown[2]);
  v.type = 1;
  EXPECT_EQ(axis_limits(v, linked).axes, 2);
  v.type = 5;
  EXPECT_EQ(axis_limits(v, linked).axes, 0);
  EXPECT_EQ(limit_text(-2.5), "-2.500");
  EXPECT_LE(limit_text(123456789.0).size(), 7u);
}

// ---- pools ----

TEST(InstancePools, PointCountsAreHeldToThePoolRows) {
  struct Case {
    std::int64_t count;
    std::size_t points, colours;
    std::int64_t drawn;
  };
  const Case cases[] = {
      {10, 30, 40, 10},                   // the rows hold every point
      {1'000'000, 30, 40, 10},            // a count past the rows
      {10, 30, 0, 0},                     // no colour pool
      {10, 0, 40, 0},                     // no point pool (builder never ran)
      {10, 31, 23, 5},                    // part rows are not drawn
      {-5, 30, 40, 0},                    // a negative count
      {std::numeric_limits<std::int32_t>::max(), 300, 400, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drawable_points(c.count, c.points, c.colours), c.drawn) << c.count << " " << c.points << " " << c.colours;
}

TEST(InstancePools, AColourMapIndexOutsideTheBankIsNotLookedUp) {
  std::vector<double> bank(kColourmapBankValues, 0.25);
  // Map 49's last entry is red.
  const std::size_t last = (49u * kColourmapEntries + 999u) * 3u;
  bank[last] = 1, bank[last + 1] = 0, bank[last + 2] = 0;
  EXPECT_EQ(colourmap_colour(bank, 49, 1.0), (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(colourmap_colour(bank, 0, 0.5), (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
  for (int map : {-1, 50, 1 << 24, std::numeric_limits<int>::min()}) {
    EXPECT_FALSE(colourmap_index_valid(map));
    EXPECT_EQ(colourmap_colour(bank, map, 0.5), (std::array<float, 3>{0.5f, 0.5f, 0.5f})) << map;
  }
  // A bank not made yet.
  EXPECT_EQ(colourmap_colour({}, 3, 1.0), (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(colourmap_colour(bank, 3, std::nan("")), colourmap_colour(bank, 3, 1.0));
}

// ---- index lists ----

TEST(InstanceIndexLists, TrianglesNamingAVertexPastTheListAreDropped) {
  const std::vector<std::uint32_t> inds{0, 1, 2, 2, 3, 4, 0, 9, 1, 4, 3, 0xFFFFFFFFu, 1, 2};
  EXPECT_FALSE(indices_within(inds, 5));
  EXPECT_EQ(checked_triangles(inds, 5), (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 4}));
  EXPECT_TRUE(indices_within(std::vector<std::uint32_t>{0, 1, 2}, 3));
  EXPECT_TRUE(checked_triangles(inds, 0).empty());
}

TEST(InstanceMeshes, AnAnimalMeshIndexOutsideOneToNineOrAnEmptyMeshDrawsNothing) {
  std::vector<std::vector<float>> meshes(9, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
  meshes[3].clear();
  EXPECT_EQ(animal_mesh_slot(1, meshes), 0u);
  EXPECT_EQ(animal_mesh_slot(9, meshes), 8u);
  for (int index : {0, 10, -1, 4}) EXPECT_FALSE(animal_mesh_slot(index, meshes)) << index;
  meshes.resize(2);  // fewer meshes were found than the index names
  EXPECT_FALSE(animal_mesh_slot(5, meshes));
}

TEST(InstanceHousings, AHousingChoiceOutsideZeroToThreeDrawsNothing) {
  for (int c = 0; c <= 3; ++c) EXPECT_TRUE(housing_choice_valid(c));
  for (int c : {-1, 4, 100}) EXPECT_FALSE(housing_choice_valid(c));
}

TEST(InstanceOrientations, TheTableEntriesGiveTheirTurnsAndDamagedOnesNone) {
  // Orientation 0: no turn; 1: 90 about x; 5: 90 about x then -90 about z.
  const std::vector<std::int32_t> table{0, 0, 0, 0, 0, 1, 90, 0, 0, 0, 3, 0, 0, 0, 0, 1, 10, 7, 0, 0,
                                        1, 45, 1, 0, 0, 2, 90, 0, -90, 2};
  auto t = orientation_turns(table, 0);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->count, 0);
  t = orientation_turns(table, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->count, 1);
  EXPECT_EQ(t->degrees[0], 90);
  EXPECT_EQ(t->axis[0], 0);
  t = orientation_turns(table, 5);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->count, 2);
  EXPECT_EQ(t->degrees[1], -90);
  EXPECT_EQ(t->axis[1], 2);
  EXPECT_FALSE(orientation_turns(table, 2));   // three turns
  EXPECT_FALSE(orientation_turns(table, 3));   // axis 7
  EXPECT_FALSE(orientation_turns(table, 6));   // past the table
  EXPECT_FALSE(orientation_turns(table, -1));
  EXPECT_FALSE(orientation_turns(table, 24));
}

TEST(InstanceOrientations, TheTwentyFourCellsLieApartInsideTheInstance) {
  for (int a = 0; a < kDeviceOrientationCount; ++a) {
    const auto ca = orientation_cell_centre(a);
    EXPECT_LE(std::abs(ca[0]) + kOrientationCellStep / 2, 1.0 + 1e-9);
    EXPECT_LE(std::abs(ca[1]) + kOrientationCellStep / 2, 1.0 + 1e-9);
    for (int b = a + 1; b < kDeviceOrientationCount; ++b) {
      const auto cb = orientation_cell_centre(b);
      EXPECT_GE(std::max(std::abs(ca[0] - cb[0]), std::abs(ca[1] - cb[1])), kOrientationCellStep - 1e-9);
    }
  }
}

// ---- histograms ----

TEST(InstanceHistograms, BarsStandWhereTheirBinLiesAndReachTheirShareOfTheHighest) {
  std::vector<double> heights(300 * 300, 0.0);
  heights[1 * 4 + 3] = 2;  // row 1, column 3 of a 4 x 2 grid
  heights[0] = 4;
  const HistogramBars b = histogram_bars(heights, 4, 2, true);
  ASSERT_EQ(b.level.size(), 2u);
  EXPECT_FLOAT_EQ(b.level[0], 1.0f);
  EXPECT_FLOAT_EQ(b.level[1], 0.5f);
  EXPECT_EQ(b.cell, (std::vector<std::int32_t>{0, 7}));  // the bins the bars stand on (for their clusters)
  // The second bar: x 0.5 ... 1, y 0 ... 1, at height 0.5.
  const std::vector<float> second(b.xyz.begin() + 12, b.xyz.end());
  EXPECT_EQ(second, (std::vector<float>{0.5f, 0, 0.5f, 1, 0, 0.5f, 1, 1, 0.5f, 0.5f, 1, 0.5f}));
}

TEST(InstanceHistograms, TheCumulativeCurveRisesThroughEachBinsRightEdgeToOne) {
  const std::array<std::int32_t, 400> cumulative{1, 3, 3, 4};
  EXPECT_EQ(cumulative_curve(cumulative, 4, 4, false),
            (std::vector<float>{-1, -1, 0, -0.5f, -0.5f, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0, 1, 1, 0}));
  // On a 2-D histogram it lies over the tallest bars.
  EXPECT_EQ(cumulative_curve(cumulative, 2, 4, true), (std::vector<float>{-1, -1, 1, 0, -0.5f, 1, 1, 0.5f, 1}));
  EXPECT_TRUE(cumulative_curve(cumulative, 4, 0, false).empty());
  EXPECT_TRUE(cumulative_curve(cumulative, 401, 4, false).empty());
}

TEST(InstanceHistograms, BinCountsPastThePoolOrTheGridDrawNothing) {
  const std::vector<double> small(100, 1.0);
  EXPECT_TRUE(histogram_bars(small, 20, 20, true).level.empty());  // 400 bins, 100 held
  const std::vector<double> full(300 * 300, 1.0);
  for (auto [x, y] : {std::pair{0, 5}, {5, -1}, {301, 2}, {2, 301}, {1 << 20, 1 << 20}})
    EXPECT_TRUE(histogram_bars(full, x, y, true).level.empty()) << x << " " << y;
  EXPECT_EQ(histogram_bars(full, 300, 300, true).level.size(), 90000u);
  std::vector<double> odd(10, std::numeric_limits<double>::quiet_NaN());
  odd[2] = 1;
  EXPECT_EQ(histogram_bars(odd, 10, 0, false).level.size(), 1u);  // 1-D ignores bins_y
}

TEST(InstanceHistograms, Hist3dCellsFollowTheBuildersIndexAndStayInsideTheCube) {
  const int n = 4;
  std::vector<std::int32_t> counts(100 * 100 * 100, 0);
  counts[(3 * n + 1) * n + 2] = 8;  // bin (2, 1, 3)
  counts[0] = 2;
  const Hist3dCells c = hist3d_cells(counts, n);
  ASSERT_EQ(c.level.size(), 2u);
  EXPECT_FLOAT_EQ(c.level[0], 0.25f);
  EXPECT_EQ(std::vector<float>(c.xyz.begin() + 3, c.xyz.end()), (std::vector<float>{0.25f, -0.25f, 0.75f}));
  EXPECT_TRUE(hist3d_cells(counts, 101).level.empty());
  EXPECT_TRUE(hist3d_cells(counts, 0).level.empty());
  EXPECT_TRUE(hist3d_cells(std::vector<std::int32_t>(63, 1), 4).level.empty());  // 64 cells, 63 held
}

TEST(InstanceRose, SectorsTurnClockwiseFromNorthAndDamagedClassesDrawNothing) {
  std::vector<double> heights(10 * 72, 0.0);
  heights[2 * 72 + 18] = 0.5;  // class 2, the sector centred on 90 degrees: east
  heights[2 * 72 + 0] = 7.0;   // the sector centred on north, held to the rim
  const std::vector<float> t = rose_sectors(heights, 2);
  ASSERT_EQ(t.size(), 12u);
  EXPECT_NEAR(t[2], -std::sin(2.5 * std::numbers::pi / 180), 1e-6);  // north: from -2.5 degrees, radius 1
  EXPECT_NEAR(t[3], std::cos(2.5 * std::numbers::pi / 180), 1e-6);
  EXPECT_NEAR((t[8] + t[10]) / 2, 0.5 * std::cos(2.5 * std::numbers::pi / 180), 1e-6);  // east, radius 0.5
  EXPECT_NEAR((t[9] + t[11]) / 2, 0.0, 1e-6);
  EXPECT_TRUE(rose_sectors(heights, 10).empty());
  EXPECT_TRUE(rose_sectors(heights, -1).empty());
  EXPECT_TRUE(rose_sectors(std::vector<double>(72 * 2), 2).empty());
}

TEST(InstanceSky, FacetLevelsComeFromTheChosenLayerAndDamagedLayersGiveNone) {
  std::vector<double> sky(13 * 55000, 0.0);
  sky[2 * 55000 + 7] = 4;
  sky[2 * 55000 + 8] = 2;
  const std::vector<float> l = sky_facet_levels(sky, 2, 1280);
  ASSERT_EQ(l.size(), 1280u);
  EXPECT_FLOAT_EQ(l[7], 1.0f);
  EXPECT_FLOAT_EQ(l[8], 0.5f);
  EXPECT_TRUE(sky_facet_levels(sky, 13, 1280).empty());
  EXPECT_TRUE(sky_facet_levels(sky, -1, 1280).empty());
  EXPECT_TRUE(sky_facet_levels({}, 0, 1280).empty());
}

// ---- the GPS track ----

TEST(InstanceGps, TheTrackDrawsTheBuiltFixesHeldToThePoolRows) {
  const struct {
    std::int32_t fixes, segments;
    std::size_t position, shadow, colour;
    std::int64_t drawn;
  } cases[] = {
      {10, 4, 30, 30, 40, 5},     // five fixes of ten drawn
      {10, 9, 30, 30, 40, 10},
      {0, 4, 30, 30, 40, 0},      // no fixes loaded
      {10, 0, 30, 30, 40, 1},     // one fix: a point
      {10, -3, 30, 30, 40, 0},    // a damaged count
      {10, 9, 30, 12, 40, 4},     // a short shadow pool
      {10, 9, 30, 30, 7, 1},      // a part colour row is not a row
      {10, 1 << 30, 30, 30, 40, 10},
  };
  for (const auto& c : cases) {
    Visualisation v;
    v.gps_fix_count = c.fixes;
    v.gps_segment_count = c.segments;
    EXPECT_EQ(gps_track_points(v, c.position, c.shadow, c.colour), c.drawn) << c.fixes << " " << c.segments;
  }
}

// ---- parallel coordinates ----

// Two events by hand: one at every axis minimum (y = -1), one at every maximum (y = +1).
ParallelLines extreme_lines() {
  ParallelLines l;
  for (float y : {-1.0f, 1.0f})
    for (int a = 1; a < 6; ++a) {
      l.parallel_coords.insert(l.parallel_coords.end(), {a - 3.5f, y, a - 2.5f, y});
      for (int k = 0; k < 2; ++k) l.parallel_coords_c.insert(l.parallel_coords_c.end(), {1, 0, 0, 0.1f});
    }
  return l;
}

TEST(ParallelDrawing, TheAxesStandUnderTheLineEndsAndFillTheInstanceWidth) {
  Visualisation v;
  const ParallelLines lines = extreme_lines();
  const ParallelFrame f = parallel_frame(v);
  ASSERT_EQ(f.axes.size(), 6u * 4);
  const std::array<float, 6> x{-2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f};
  for (std::size_t a = 0; a < 6; ++a) {
    EXPECT_FLOAT_EQ(f.axes[4 * a], x[a]);
    EXPECT_FLOAT_EQ(f.axes[4 * a + 1], -1.0f);
    EXPECT_FLOAT_EQ(f.axes[4 * a + 2], x[a]);
    EXPECT_FLOAT_EQ(f.axes[4 * a + 3], 1.0f);
  }
  // Every line vertex lies on an axis, at its bottom for the minima and its top for the maxima.
  for (std::size_t i = 0; i < lines.parallel_coords.size() / 2; ++i) {
    const float vx = lines.parallel_coords[2 * i];
    EXPECT_NE(std::find(x.begin(), x.end(), vx), x.end()) << i;
    EXPECT_FLOAT_EQ(lines.parallel_coords[2 * i + 1], i < 10 ? -1.0f : 1.0f);
  }
  EXPECT_DOUBLE_EQ(parallel_axis_x(0) * kParallelXScale, -1.0);
  EXPECT_DOUBLE_EQ(parallel_axis_x(5) * kParallelXScale, 1.0);
}

TEST(ParallelDrawing, TheLowestAndHighestBinsReachTheAxisEndsScaledByTheLargestBin) {
  Visualisation v;
  v.parallel_axis_hist[2][0] = 2;   // the events at the minimum
  v.parallel_axis_hist[2][99] = 4;  // the events at the maximum
  v.parallel_axis_hist[2][50] = 9;  // more than the largest: a damaged count, held to it
  v.parallel_axis_hist[2][60] = -3;
  v.parallel_axis_max_count[2] = 4;
  v.parallel_axis_hist[4][10] = 5;  // no largest bin: no bars
  const ParallelFrame f = parallel_frame(v);
  ASSERT_EQ(f.bars.size(), 3u * 8);
  auto bar = [&](std::size_t k) { return std::span<const float>(f.bars).subspan(8 * k, 8); };
  // Bin 0: from the axis's bottom, half the largest bar's width, centred on axis 2 (x = -0.5).
  EXPECT_FLOAT_EQ(bar(0)[1], -1.0f);
  EXPECT_FLOAT_EQ(bar(0)[5], -0.98f);
  EXPECT_FLOAT_EQ(bar(0)[0], -0.5f - 0.125f);
  EXPECT_FLOAT_EQ(bar(0)[2], -0.5f + 0.125f);
  EXPECT_FLOAT_EQ(bar(1)[0], -0.5f - 0.25f);  // bin 50 held to the largest
  EXPECT_FLOAT_EQ(bar(2)[5], 1.0f);           // bin 99 ends at the top
  EXPECT_FLOAT_EQ(bar(2)[0], -0.5f - 0.25f);
}

TEST(ParallelDrawing, EachBandSpansItsLimitsHeldToTheAxis) {
  Visualisation v;
  v.parallel_selection[0] = {0.5f, -0.25f};
  v.parallel_selection[1] = {-0.5f, 0.25f};  // upper below lower: the same span
  v.parallel_selection[2] = {7.0f, -9.0f};
  v.parallel_selection[3] = {std::nanf(""), -1.0f};
  const ParallelFrame f = parallel_frame(v);
  ASSERT_EQ(f.bands.size(), 6u * 8);
  const std::array<std::array<float, 2>, 6> span{{{-0.25f, 0.5f}, {-0.5f, 0.25f}, {-1, 1}, {-1, 0}, {-1, 1}, {-1, 1}}};
  for (std::size_t a = 0; a < 6; ++a) {
    EXPECT_FLOAT_EQ(f.bands[8 * a + 1], span[a][0]) << a;
    EXPECT_FLOAT_EQ(f.bands[8 * a + 5], span[a][1]) << a;
    EXPECT_FLOAT_EQ(f.bands[8 * a], static_cast<float>(a) - 2.5f - 0.06f) << a;
  }
}

TEST(ParallelDrawing, TheDrawnLineVerticesAreWholeSegmentsTheListsHold) {
  const ParallelLines lines = extreme_lines();  // 20 vertices
  ParallelLines short_colours = lines;
  short_colours.parallel_coords_c.resize(4 * 7);
  const struct {
    std::int32_t count;
    const ParallelLines* lines;
    std::size_t drawn;
  } cases[] = {{20, &lines, 20}, {12, &lines, 12}, {13, &lines, 12}, {1 << 30, &lines, 20},
               {0, &lines, 0},   {-4, &lines, 0},  {20, &short_colours, 6}};
  for (const auto& c : cases) {
    Visualisation v;
    v.parallel_vertex_count = c.count;
    EXPECT_EQ(parallel_line_vertices(v, *c.lines), c.drawn) << c.count;
  }
}

// ---- node-to-node paths ----

TEST(NodePathsDrawing, UniquePathsAreRowsMostFrequentFirstWithTheirNodesAcrossTheWidth) {
  Visualisation v;
  v.node_to_node_unique = {{1}, {4, 3, 1, 2, 3}, {6, 3, 4, 5, 6, 7, 8}};
  v.node_to_node_unique_instances = {1, 2};
  const NodePathsDrawing d = node_paths(v);
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0].unique, 1);
  EXPECT_EQ(d.rows[0].instances, 2);
  EXPECT_EQ(d.rows[1].unique, 0);
  EXPECT_EQ(d.rows[1].instances, 1);
  // Four rows' room at the least: rows at 0.75 and 0.25.
  EXPECT_FLOAT_EQ(d.rows[0].y, 0.75f);
  EXPECT_FLOAT_EQ(d.rows[1].y, 0.25f);
  EXPECT_EQ(d.values, (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8, 3, 1, 2, 3}));
  ASSERT_EQ(d.markers.size(), 20u);
  // The longest path spans -0.6 ... 1 in steps of 0.32; the shorter starts at the same place.
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(d.markers[2 * k], -0.6 + 0.32 * static_cast<double>(k), 1e-6);
  EXPECT_EQ(d.rows[1].first, 6u);
  EXPECT_EQ(d.rows[1].count, 4u);
  EXPECT_NEAR(d.markers[2 * 6], -0.6, 1e-6);
  EXPECT_FLOAT_EQ(d.markers[2 * 6 + 1], 0.25f);
}

TEST(NodePathsDrawing, DamagedEntriesDrawOnlyTheNodesTheyHoldAndAtMostTwelveRows) {
  Visualisation v;
  v.node_to_node_unique = {{1}, {9, 3, 1}, {-2, 5}, {}, {0}, {3, 1, 2, 1}};
  v.node_to_node_unique_instances = {1};  // the later counts are missing
  NodePathsDrawing d = node_paths(v);
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0].count, 2u);  // a length past its nodes
  EXPECT_EQ(d.rows[1].unique, 4);
  EXPECT_EQ(d.rows[1].instances, 0);
  // Thirty paths: the twelve most frequent.
  v.node_to_node_unique = {{1}};
  v.node_to_node_unique_instances.clear();
  for (int j = 0; j < 30; ++j) {
    v.node_to_node_unique.push_back({2, 1, j + 2});
    v.node_to_node_unique_instances.push_back(j % 10 == 3 ? 50 : 1);
  }
  d = node_paths(v);
  ASSERT_EQ(d.rows.size(), static_cast<std::size_t>(kNodePathRows));
  EXPECT_EQ(d.rows[0].unique, 3);
  EXPECT_EQ(d.rows[1].unique, 13);
  EXPECT_EQ(d.rows[2].unique, 23);
  EXPECT_EQ(d.rows[3].unique, 0);
  // A path longer than any the builder makes keeps its first nodes.
  v.node_to_node_unique = {{1}, std::vector<std::int32_t>(200, 4)};
  v.node_to_node_unique[1][0] = 199;
  EXPECT_EQ(node_paths(v).values.size(), static_cast<std::size_t>(kNodePathMostNodes));
  EXPECT_TRUE(node_paths(Visualisation{}).rows.empty());
}

// ---- the behavioural cascade ----

// Root 1: addresses 1 | 3, 5 | 7 in three layers; root 2: its address alone.
CascadeState two_roots() {
  CascadeState c;
  c.behavioural_cascade_roots = {1, 2};
  c.behaviour_cascade_addresses = {{1, 3, 5, 7}, {2}};
  c.bc_spheres_per_rung = {{1, 2, 1}, {1}};
  c.bc_rung_spheres = {{0, 1, 3}, {0}};
  return c;
}

TEST(CascadeDrawing, EachRootIsARingPerLayerWithOneSpherePerAddressInListOrder) {
  const CascadeLayout l = cascade_layout(two_roots());
  ASSERT_EQ(l.spheres.size(), 5u);
  // Root 1 in the left half (centre -0.5), rings 0.225 apart; root 2 in the right half.
  const struct {
    int root, layer, cell;
    std::int64_t address;
    float x, y;
  } expected[] = {{0, 0, 0, 1, -0.5f, 0.0f},
                  {0, 1, 0, 3, -0.5f, 0.225f},
                  {0, 1, 1, 5, -0.5f, -0.225f},
                  {0, 2, 0, 7, -0.5f, 0.45f},
                  {1, 0, 0, 2, 0.5f, 0.0f}};
  for (std::size_t i = 0; i < 5; ++i) {
    const CascadeSphere& s = l.spheres[i];
    EXPECT_EQ(s.root, expected[i].root) << i;
    EXPECT_EQ(s.layer, expected[i].layer) << i;
    EXPECT_EQ(s.cell, expected[i].cell) << i;
    EXPECT_EQ(s.address, expected[i].address) << i;
    EXPECT_NEAR(s.x, expected[i].x, 1e-6) << i;
    EXPECT_NEAR(s.y, expected[i].y, 1e-6) << i;
    EXPECT_GT(s.radius, 0.0f) << i;
  }
  ASSERT_EQ(l.rings.size(), 2u);
  EXPECT_NEAR(l.rings[1].radius, 0.45, 1e-6);
  // Spheres of one root do not touch.
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = i + 1; j < 4; ++j)
      EXPECT_GT(std::hypot(l.spheres[i].x - l.spheres[j].x, l.spheres[i].y - l.spheres[j].y),
                l.spheres[i].radius + l.spheres[j].radius);
}

TEST(CascadeDrawing, ThePointOverASphereFindsItsLayerAndCell) {
  const CascadeLayout l = cascade_layout(two_roots());
  const auto s = cascade_sphere_at(l, -0.5 + 0.01, -0.225 - 0.02);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->layer, 1);
  EXPECT_EQ(s->cell, 1);
  EXPECT_EQ(s->address, 5);
  EXPECT_EQ(cascade_sphere_at(l, 0.5, 0.1)->root, 1);
  EXPECT_FALSE(cascade_sphere_at(l, 0, 0).has_value());
  EXPECT_FALSE(cascade_sphere_at(l, -0.5, 0.11).has_value());
}

TEST(CascadeDrawing, CountsPastTheAddressListDrawOnlyTheAddressesHeld) {
  CascadeState c = two_roots();
  c.bc_spheres_per_rung[0] = {1, 5, -2};  // more than the list holds, and a damaged count
  c.bc_rung_spheres[0] = {0, 1, 6};
  c.behavioural_cascade_roots.push_back(3);  // a root without lists
  c.bc_rung_spheres[1] = {-4};  // a first sphere before the list
  const CascadeLayout l = cascade_layout(c);
  ASSERT_EQ(l.spheres.size(), 4u);
  EXPECT_EQ(l.spheres[3].address, 7);
  EXPECT_EQ(l.spheres[3].cell, 2);
  EXPECT_TRUE(cascade_layout(CascadeState{}).spheres.empty());
}

TEST(CascadeDrawing, ALayerTakesItsRingColourWhenKeptElseTheColourMapsEntry) {
  CascadeState c;
  std::vector<double> bank(kColourmapBankValues, 0.0);
  fill_builtin_colourmaps(bank);
  const std::array<float, 3> top = colourmap_colour(bank, 0, 1.0), half = colourmap_colour(bank, 0, 0.5);
  EXPECT_EQ(cascade_layer_colour(c, bank, 0, 2, 3), top);
  EXPECT_EQ(cascade_layer_colour(c, bank, 0, 0, 1), top);  // a root alone
  EXPECT_EQ(cascade_layer_colour(c, bank, 0, 0, 2), half);
  c.bh_ring_structure_colour = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  EXPECT_EQ(cascade_layer_colour(c, bank, 0, 1, 3), (std::array<float, 3>{0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(cascade_layer_colour(c, bank, 0, 2, 3), top);  // no ring colour kept for layer 2
}

}  // namespace
}  // namespace trevant

namespace trevant {
namespace {

// The middle of quad q (4 corners, 3 values each) of `xyz`.
std::array<double, 3> quad_centre(const std::vector<float>& xyz, std::size_t q) {
  std::array<double, 3> c{};
  for (std::size_t k = 0; k < 4; ++k)
    for (std::size_t a = 0; a < 3; ++a) c[a] += xyz[12 * q + 3 * k + a] / 4.0;
  return c;
}

TEST(SkyBlocks, EachFacetsBlockStandsAtTheBuildersDirectionForThatFacet) {
  for (const int r : {8, 20, 100}) {
    const FacetGeometry g = facet_geometry(r);
    std::vector<float> level(static_cast<std::size_t>(g.facets()));
    for (std::size_t f = 0; f < level.size(); ++f) level[f] = static_cast<float>(f % 3) / 2;
    const SkyBlocks b = sky_facet_blocks(r, level);
    ASSERT_EQ(b.level.size(), level.size() * 5) << r;
    for (std::int32_t f = 0; f < g.facets(); ++f) {
      const auto i = static_cast<std::size_t>(f);
      const std::array<double, 3> top = quad_centre(b.xyz, 5 * i);
      const double radius = kSkyBlockBase + kSkyBlockRise * level[i];
      const std::array<double, 3> d = g.scene_direction(f);
      for (std::size_t a = 0; a < 3; ++a) ASSERT_NEAR(top[a], radius * d[a], 1e-5) << r << " facet " << f;
      EXPECT_EQ(b.level[5 * i], level[i]);
    }
  }
  EXPECT_TRUE(sky_facet_blocks(20, {}).xyz.empty());
}

TEST(Hist3dBlocks, AnOccupiedCellIsACubeAtItsCentreThatGrowsWithItsCount) {
  const int n = 4;
  std::vector<std::int32_t> counts(64, 0);
  counts[0] = 1;                    // (0, 0, 0), the least
  counts[(3 * n + 2) * n + 1] = 4;  // (1, 2, 3), the largest
  const Hist3dCells b = hist3d_blocks(counts, n);
  ASSERT_EQ(b.level.size(), 12u);
  const double w = 2.0 / n;
  const auto side = [&](std::size_t cube) {
    double lo = 1e9, hi = -1e9;
    for (std::size_t k = 0; k < 24; ++k) {
      lo = std::min(lo, static_cast<double>(b.xyz[72 * cube + 3 * k]));
      hi = std::max(hi, static_cast<double>(b.xyz[72 * cube + 3 * k]));
    }
    return hi - lo;
  };
  EXPECT_NEAR(side(0), w * (kHist3dBlockLeast + (kHist3dBlockMost - kHist3dBlockLeast) * 0.25), 1e-6);
  EXPECT_NEAR(side(1), w * kHist3dBlockMost, 1e-6);
  const std::array<double, 3> mid = quad_centre(b.xyz, 6);  // the larger cube's +z face
  EXPECT_NEAR(mid[0], -1 + 1.5 * w, 1e-6);
  EXPECT_NEAR(mid[1], -1 + 2.5 * w, 1e-6);
  EXPECT_NEAR(mid[2], -1 + 3.5 * w + 0.5 * w * kHist3dBlockMost, 1e-6);
  EXPECT_TRUE(hist3d_blocks(counts, 5).xyz.empty()) << "125 cells are more than the counts hold";
}

TEST(HistogramIslands, IslandBinsAndPickedBinsLieOnTheirBarsAndThePickedRowsCountFromTheTop) {
  // 2 x 2 bins: heights 1, 2 / 0, 4; bin (0, 0) in island 2, the picked flag of row 0 (the top row
  // of the flags) marks bin (1, 1).
  const std::vector<double> heights{1, 2, 0, 4};
  const std::vector<std::int32_t> island{2, 0, 0, 0};
  const std::vector<std::uint8_t> picked{0, 1, 0, 0};
  const IslandQuads q = island_quads(heights, island, picked, 2, 2);
  ASSERT_EQ(q.island, (std::vector<std::int32_t>{2, 0}));
  const std::array<double, 3> a = quad_centre(q.xyz, 0), b = quad_centre(q.xyz, 1);
  EXPECT_NEAR(a[0], -0.5, 1e-6);
  EXPECT_NEAR(a[1], -0.5, 1e-6);
  EXPECT_NEAR(a[2], 0.25 + 0.005, 1e-6);
  EXPECT_NEAR(b[0], 0.5, 1e-6);
  EXPECT_NEAR(b[1], 0.5, 1e-6);
  EXPECT_NEAR(b[2], 1.005, 1e-6);
  EXPECT_TRUE(island_quads(heights, island, picked, 3, 3).xyz.empty()) << "9 bins are more than the heights hold";
}

TEST(HistogramWaterCurves, TheCurvesRunFromTheDataAndHullSharesAtEachLevel) {
  const std::vector<float> volume{4, 2, 0};
  const std::vector<std::int32_t> bins{3, 1, 0};
  const WaterCurves w = water_level_curves(volume, bins, 4.0, 3);
  ASSERT_EQ(w.data.size(), 6u);
  EXPECT_FLOAT_EQ(w.data[0], static_cast<float>(kCurveLeft));
  EXPECT_FLOAT_EQ(w.data[1], 1.0f);   // 100 % of the data
  EXPECT_FLOAT_EQ(w.data[3], 0.0f);   // 50 %
  EXPECT_FLOAT_EQ(w.hull[3], static_cast<float>(-1 + 2.0 / 3));
  EXPECT_FLOAT_EQ(w.data[4], static_cast<float>(kCurveRight));
  EXPECT_TRUE(water_level_curves(volume, bins, 0.0, 3).data.empty());
}

TEST(XyzAids, AxisBarsStandOnTheirAxesAndTheWireSphereKeepsItsRadius) {
  const std::vector<float> counts{2, 0, 4, 1};
  const std::vector<float> x = axis_histogram_bars(counts, 4, 0);
  ASSERT_EQ(x.size(), 3u * 12);
  EXPECT_FLOAT_EQ(x[1 * 12 + 7], static_cast<float>(-1 + kAxisBarTall));  // the tallest bar's top
  EXPECT_TRUE(axis_histogram_bars(counts, 5, 0).empty());
  // Given the builder's largest count (8), the bar of 4 stands half as tall.
  EXPECT_FLOAT_EQ(axis_histogram_bars(counts, 4, 0, 8)[1 * 12 + 7], static_cast<float>(-1 + kAxisBarTall / 2));
  const std::vector<float> s = wire_sphere(0.1, 0.2, 0.3, 0.5);
  ASSERT_FALSE(s.empty());
  for (std::size_t i = 0; i < s.size(); i += 3)
    EXPECT_NEAR(std::hypot(s[i] - 0.1, s[i + 1] - 0.2, s[i + 2] - 0.3), 0.5, 1e-5);
}

}  // namespace
}  // namespace trevant
