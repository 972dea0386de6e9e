// The calibration screens on plain values: which screen is open, the split window and the
// bookmarks screen 1 draws with the vertices it reads, the wire globe, the search map's cells,
// the central square's markers, the instruction lines and the view buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/frame/calibration_screens.h"

namespace trevant {
namespace {

TEST(CalibrationScreen, TheSeveralSelectionsViewThenTheSphereThenTheEllipsoidThenTheBookmarks) {
  const struct {
    bool bm, max_ellipse, synth, multi;
    CalibrationScreen screen;
  } cases[] = {
      {false, false, false, false, CalibrationScreen::None},
      {false, true, false, false, CalibrationScreen::None},
      {true, false, false, false, CalibrationScreen::Bookmarks},
      {true, true, false, false, CalibrationScreen::Ellipsoid},
      {true, true, true, false, CalibrationScreen::Synth},
      {true, true, true, true, CalibrationScreen::MultiSynth},
      {false, false, false, true, CalibrationScreen::MultiSynth},
  };
  for (const auto& c : cases)
    EXPECT_EQ(calibration_screen(c.bm, c.max_ellipse, c.synth, c.multi), c.screen) << c.bm << c.max_ellipse << c.synth << c.multi;
}

TEST(CalibrationSplitWindow, OddSplitsStartOnWholeLengthsAndEvenOnesHalfWayAlong) {
  EXPECT_EQ(calibration_split_window(1, 1000).w0, 0);
  EXPECT_EQ(calibration_split_window(1, 1000).w1, 1000);
  EXPECT_EQ(calibration_split_window(2, 1000).w0, 500);
  EXPECT_EQ(calibration_split_window(3, 1000).w0, 1000);
  EXPECT_EQ(calibration_split_window(4, 1001).w0, 1001 + 500);
  EXPECT_EQ(calibration_split_window(4, 1001).w1, 1001 + 500 + 1001);
  EXPECT_EQ(calibration_split_window(0, 1000).w1, 0);  // no split loaded
}

Bookmark mark(int start, int stop, int order) {
  Bookmark b;
  b.start = start;
  b.stop = stop;
  b.order = order;
  return b;
}

TEST(Screen1Bookmarks, RunFromTheFirstToTheLastLyingInsideAndReadOnlyWithinTheSplitsRow) {
  const EventWindow w = calibration_split_window(2, 1000);  // events 500 ... 1499
  std::vector<Bookmark> items = {
      mark(400, 600, 0),    // straddles the start, before the first inside one: not drawn
      mark(600, 700, 1),    // inside
      mark(1400, 1600, 2),  // straddles the end between two inside ones: drawn, held to the row
      mark(1450, 1490, 3),  // inside: the last one
      mark(1480, 1700, 4),  // after the last inside one: not drawn
      mark(2000, 2100, 5),  // outside
  };
  EXPECT_TRUE(screen1_bookmarks(items, {}, w, 1000, false).empty()) << "no category list: no category is enabled";

  bool flags[14];
  std::fill(std::begin(flags), std::end(flags), true);
  const std::vector<DrawnBookmark> drawn = screen1_bookmarks(items, flags, w, 1000, false);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].index, 1);
  EXPECT_EQ(drawn[0].run.first, 100);  // 600 - 500
  EXPECT_EQ(drawn[0].run.count, 99);   // stop - start - 1
  EXPECT_EQ(drawn[1].index, 2);
  EXPECT_EQ(drawn[1].run.first, 900);
  EXPECT_EQ(drawn[1].run.count, 100);  // held at the row's end (1000 events), not 199
  EXPECT_EQ(drawn[2].index, 3);
  EXPECT_EQ(drawn[2].run.first, 950);
  EXPECT_EQ(drawn[2].run.count, 39);

  // A shorter last split: the row holds 950 events, so the last bookmark has none to read.
  const std::vector<DrawnBookmark> short_split = screen1_bookmarks(items, flags, w, 950, false);
  ASSERT_EQ(short_split.size(), 2u);
  EXPECT_EQ(short_split[1].run.first + short_split[1].run.count, 950);
}

TEST(Screen1Bookmarks, SkipDisabledOnesCategoriesOffUnselectedOnesAndOrderNumbersBeyondTheStore) {
  const EventWindow w{0, 1000};
  std::vector<Bookmark> items = {mark(10, 20, 0), mark(30, 40, 1), mark(50, 60, 7), mark(70, 80, 3), mark(90, 99, 4)};
  items[1].enabled = 0;
  items[3].category = 5;
  items[4].selected_mag_correction = 1;
  items[0].selected_mag_correction = 1;
  bool flags[14];
  std::fill(std::begin(flags), std::end(flags), true);
  flags[5] = false;
  std::vector<int> shown;
  for (const DrawnBookmark& d : screen1_bookmarks(items, flags, w, 1000, false)) shown.push_back(d.index);
  EXPECT_EQ(shown, (std::vector<int>{0, 4}));  // 1 disabled, 2 orders beyond the store, 3 category off
  shown.clear();
  items[0].selected_mag_correction = 0;
  for (const DrawnBookmark& d : screen1_bookmarks(items, flags, w, 1000, true)) shown.push_back(d.index);
  EXPECT_EQ(shown, (std::vector<int>{4}));
  // A category number outside the list counts as not enabled.
  items[4].category = 14;
  EXPECT_TRUE(screen1_bookmarks(items, flags, w, 1000, true).empty());
}

TEST(Screen1Bookmarks, NoneInsideTheWindowDrawsNone) {
  bool flags[14];
  std::fill(std::begin(flags), std::end(flags), true);
  const std::vector<Bookmark> items = {mark(-5, 20, 0), mark(990, 1010, 1)};
  EXPECT_TRUE(screen1_bookmarks(items, flags, {0, 1000}, 1000, false).empty());
}

TEST(PassDataRow, IsEmptyUnlessTheStoreHoldsTheWholeRow) {
  const std::vector<double> store(9 * 3 * 10);
  EXPECT_EQ(pass_data_row(store, 7, 10).size(), 30u);
  EXPECT_EQ(pass_data_row(store, 7, 10).data(), store.data() + 7 * 30);
  EXPECT_TRUE(pass_data_row(store, 8, 11).empty());  // the last row would end past the store
  EXPECT_TRUE(pass_data_row(store, 7, 0).empty());
  EXPECT_EQ(view_run(-5, 4, 10).first, 0);
  EXPECT_EQ(view_run(-5, 4, 10).count, 5);
  EXPECT_EQ(view_run(8, 40, 10).count, 2);
  EXPECT_EQ(view_run(12, 40, 10).count, 0);
}

TEST(WireGlobe, CountsRingsAndMeridiansAndHoldsADensityOfZeroToOne) {
  const struct {
    int n;
    std::size_t rings, ring_points, meridians, meridian_points;
  } cases[] = {{4, 5, 9, 8, 5}, {20, 21, 41, 40, 21}, {0, 2, 3, 2, 2}, {-3, 2, 3, 2, 2}};
  for (const auto& c : cases) {
    const LineStrips g = wire_globe(c.n);
    ASSERT_EQ(g.counts.size(), c.rings + c.meridians) << c.n;
    for (std::size_t i = 0; i < g.counts.size(); ++i)
      EXPECT_EQ(static_cast<std::size_t>(g.counts[i]), i < c.rings ? c.ring_points : c.meridian_points) << c.n << ' ' << i;
    EXPECT_EQ(g.xyz.size(), 3 * (c.rings * c.ring_points + c.meridians * c.meridian_points)) << c.n;
    for (std::size_t p = 0; p < g.xyz.size(); p += 3)
      EXPECT_NEAR(std::hypot(g.xyz[p], g.xyz[p + 1], g.xyz[p + 2]), 0.4, 1e-6) << c.n;
  }
  // n = 4: the second ring lies at polar angle pi/4 (pi taken as 3.14).
  const LineStrips g = wire_globe(4);
  EXPECT_NEAR(g.xyz[3 * 9 + 1], 0.4 * std::cos(3.14 / 4), 1e-6);
}

TEST(SearchMap, SpeedZeroOrBelowFinishesAsSpeedOneAndCellsStayOnTheGrid) {
  const std::vector<SearchCell> one = search_map_cells(1);
  EXPECT_EQ(one.size(), 358u * 358u);  // -179 ... 178
  EXPECT_EQ(search_map_cells(0).size(), one.size());
  EXPECT_EQ(search_map_cells(-4).size(), one.size());
  EXPECT_EQ(search_map_cells(2).size(), 179u * 179u);
  EXPECT_EQ(search_map_cells(90).size(), 9u);  // -179, -89, 1 (91 is not below 90) each way
  for (const SearchCell& c : one) ASSERT_LT(c.grid, kSearchGridCells);
  EXPECT_EQ(one.front().grid, 0u);
  EXPECT_EQ(one[1].a, -178);
  EXPECT_EQ(one.back().grid, 357u + 360u * 357u);
}

TEST(CentralSquare, MarkersOutsideItAreHeldToItsEdge) {
  const struct {
    double in, out;
  } cases[] = {{0.1, 0.1}, {0.5, 0.4}, {-2.0, -0.4}, {0.4, 0.4}, {-0.39, -0.39}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(square_marker(c.in), c.out) << c.in;
}

TEST(CalibrationTexts, EachScreenHasItsLinesSizesAndButtons) {
  const ScreenTexts one = calibration_instructions(CalibrationScreen::Bookmarks);
  ASSERT_EQ(one.lines.size(), 3u);
  EXPECT_DOUBLE_EQ(one.size_factor, 1.5);
  EXPECT_DOUBLE_EQ(one.lines[2].dy, 0.32);
  const ScreenTexts two = calibration_instructions(CalibrationScreen::Ellipsoid);
  ASSERT_EQ(two.lines.size(), 8u);
  EXPECT_DOUBLE_EQ(two.lines[2].dx, 0.5);
  EXPECT_DOUBLE_EQ(two.lines[7].dy, 2.66);
  const ScreenTexts three = calibration_instructions(CalibrationScreen::MultiSynth, 1, 4);
  ASSERT_EQ(three.lines.size(), 7u);
  EXPECT_EQ(three.lines[4].text,
            "Ctrl + mousewheel on the yellow button to flip through all selected mag spheres (2 of 4)");
  EXPECT_DOUBLE_EQ(three.lines[6].dy, 0.56);
  EXPECT_EQ(calibration_instructions(CalibrationScreen::Synth).lines.size(), 4u);
  EXPECT_EQ(calibration_view_buttons(CalibrationScreen::Bookmarks), 1);
  EXPECT_EQ(calibration_view_buttons(CalibrationScreen::Ellipsoid), 2);
  EXPECT_EQ(calibration_view_buttons(CalibrationScreen::MultiSynth), 2);
  EXPECT_EQ(calibration_view_buttons(CalibrationScreen::Synth), 1);
  const Rect lower = calibration_view_button(1.5, 1, false);
  EXPECT_TRUE(lower.contains(0, 1.5 - 0.73));
  EXPECT_FALSE(lower.contains(0, 1.5 - 0.65));
  EXPECT_NEAR(lower.width(), 0.14, 1e-12);
}

}  // namespace
}  // namespace trevant
