// The calibration screens on plain values: which screen is open, the split window and the
// bookmarks screen 1 draws with the vertices it reads, the wire globe, the search map's cells,
// the central square's markers, the instruction lines and the view buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "render/frame/calibration_screens.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_info.h"
#include "render/frame/strip_geometry.h"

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

TEST(SideBoxes, APointInABoxGivesTheCentreWhoseLinesCrossThereAndOutsideGivesNone) {
  const std::array<double, 3> before{0.1, 0.2, 0.3};
  const struct {
    ScenePt p;
    bool inside;
    std::array<double, 3> centre;
  } cases[] = {
      {{1.5, 0.8}, true, {0, 0, 0.3}},          // the upper box's middle: x and y
      {{1.7, 1.1}, true, {-0.2, -0.3, 0.3}},
      {{1.0, 0.1}, true, {0.5, 0.7, 0.3}},
      {{1.5, -0.8}, true, {0, 0.2, 0}},         // the lower box's middle: x and z
      {{1.2, -0.4}, true, {0.3, 0.2, 0.4}},
      {{0.5, 0.8}, false, {}},                  // left of both
      {{1.5, 1.7}, false, {}},                  // above the upper box
      {{2.4, -0.8}, false, {}},
  };
  // A view tall enough for the whole boxes (its top at 1.77: the bar's foot 0.05 above 1.6).
  const SideBoxes whole = calibration_side_boxes(std::nullopt, 1.77);
  ASSERT_EQ(whole.scale, 1.0);
  for (const auto& c : cases) {
    const auto got = side_box_centre(whole, c.p, before);
    ASSERT_EQ(got.has_value(), c.inside) << c.p.x << ", " << c.p.y;
    if (!got) continue;
    for (int a = 0; a < 3; ++a) EXPECT_NEAR((*got)[static_cast<std::size_t>(a)], c.centre[static_cast<std::size_t>(a)], 1e-12);
    // The drawn lines cross under the point.
    const bool upper = c.p.y >= 0;
    const Rect box = whole.box(upper);
    const ScenePt cross = side_box_marker(whole, upper, *got);
    EXPECT_NEAR(cross.x, c.p.x - (box.x0 + box.x1) / 2, 1e-12);
    EXPECT_NEAR(cross.y, c.p.y - (box.y0 + box.y1) / 2, 1e-12);
  }
  // A centre beyond the box puts its lines on the box's edge.
  EXPECT_NEAR(side_box_marker(whole, true, {-2, 3, 0}).x, 0.8, 1e-12);
  EXPECT_NEAR(side_box_marker(whole, false, {0, 0, -5}).y, -0.8, 1e-12);

  // Shrunk above the strip, the lines still cross under the point the centre was taken from.
  const SideBoxes small = calibration_side_boxes(kStripAreaTop, 1.5);
  ASSERT_LT(small.scale, 1.0);
  for (const bool upper : {true, false}) {
    const Rect& box = small.box(upper);
    for (const ScenePt f : {ScenePt{0.5, 0.5}, ScenePt{0.1, 0.9}, ScenePt{0.8, 0.3}}) {
      const ScenePt p{box.x0 + f.x * (box.x1 - box.x0), box.y0 + f.y * (box.y1 - box.y0)};
      const auto got = side_box_centre(small, p, before);
      ASSERT_TRUE(got.has_value());
      const ScenePt cross = side_box_marker(small, upper, *got);
      EXPECT_NEAR(cross.x, p.x - (box.x0 + box.x1) / 2, 1e-12);
      EXPECT_NEAR(cross.y, p.y - (box.y0 + box.y1) / 2, 1e-12);
    }
  }
  EXPECT_FALSE(side_box_centre(small, {kSideBoxX, small.lower.y0 - 0.01}, before).has_value());
}

// The upper box reached above the view's top, through the global buttons' bar: both boxes lie
// below the bar (with a gap) and above the shown strip or the view's foot, one above the other.
TEST(SideBoxes, LieBelowTheGlobalButtonsBarAndAboveTheStripOrTheViewsFoot) {
  const double odd = ((483 / 2) / 483.0) * 3;  // a view of 483 pixels: its top a little below 1.5
  for (const double top : {1.5, odd})
    for (const std::optional<double> strip : {std::optional<double>{}, std::optional<double>{kStripAreaTop},
                                              std::optional<double>{-1.0}}) {
      SCOPED_TRACE(std::to_string(top) + (strip ? " strip at " + std::to_string(*strip) : " no strip"));
      const SideBoxes b = calibration_side_boxes(strip, top);
      EXPECT_LE(b.upper.y1, top - kGlobalBarDepth - kRingAboveStrip + 1e-12);
      EXPECT_GE(b.lower.y0, (strip ? *strip : -top) + kRingAboveStrip - 1e-12);
      EXPECT_NEAR(b.upper.y0, b.lower.y1, 1e-12);
      EXPECT_NEAR(b.upper.x1 - b.upper.x0, b.upper.y1 - b.upper.y0, 1e-12);  // square
      EXPECT_NEAR(b.half(), (b.upper.x1 - b.upper.x0) / 2, 1e-12);
    }
}

// The instructions ran off the view's right edge at 1366 x 768 (a view of 1111 x 483 pixels):
// wrapped, every line ends inside the view, no word is lost, no two lines share a row, and the
// lower block stays where it was or above.
TEST(CalibrationTexts, WrappedInstructionsEndInsideTheViewAndKeepEveryWord) {
  struct Case {
    CalibrationScreen screen;
    int width, height;
    double font_size;
  };
  const Case cases[] = {{CalibrationScreen::Bookmarks, 1111, 483, 0.3}, {CalibrationScreen::Ellipsoid, 1111, 483, 0.3},
                        {CalibrationScreen::MultiSynth, 1111, 483, 0.3}, {CalibrationScreen::Synth, 1111, 483, 0.3},
                        {CalibrationScreen::Ellipsoid, 800, 600, 0.5},   {CalibrationScreen::Bookmarks, 1900, 700, 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.screen)) + " at " + std::to_string(c.width));
    const double xl0 = -((c.width / 2) / static_cast<double>(c.height)) * 3;
    const double left = xl0 + 0.08, right = -xl0 - 0.05;
    const ScreenTexts raw = calibration_instructions(c.screen, 0, 3);
    const ScreenTexts wrapped = wrap_instructions(raw, left, right, c.font_size);
    const double char_width = 0.12 * c.font_size * raw.size_factor;
    std::string words_in, words_out;
    for (const InstructionLine& l : raw.lines) words_in += l.text + " ";
    double lowest_raw = 0, lowest_wrapped = 0;  // of the lower block
    for (const InstructionLine& l : raw.lines) lowest_raw = std::max(lowest_raw, l.dy >= 1 ? l.dy : 0.0);
    for (std::size_t i = 0; i < wrapped.lines.size(); ++i) {
      const InstructionLine& l = wrapped.lines[i];
      EXPECT_LE(left + l.dx + char_width * static_cast<double>(l.text.size()), right + 1e-9) << l.text;
      words_out += l.text + " ";
      if (l.dy >= 1) lowest_wrapped = std::max(lowest_wrapped, l.dy);
      for (std::size_t j = 0; j < i; ++j) EXPECT_GE(std::abs(wrapped.lines[j].dy - l.dy), kInstructionLineStep - 1e-9) << l.text;
    }
    EXPECT_EQ(words_out, words_in);
    EXPECT_LE(lowest_wrapped, lowest_raw + 1e-9);
  }
}

// At 1366 x 768 (a view of 1111 x 483 pixels) the ellipsoid screen's lower lines ran over the
// shown strip, and a refused step's spread figures ran under the view buttons.
// With a larger font (0.33) the ellipsoid screen's last upper line wrapped down onto the view
// buttons: a piece that would lie on them ends left of them.
TEST(CalibrationTexts, LinesStayAboveTheShownStripAndClearOfTheViewButtons) {
  const double xl0 = -((1111 / 2) / 483.0) * 3, strip_top = -0.58;
  const std::string spread =
      "Field strength spread: Calc primary mag offsets: before 0.0523 %, after 20.8 % (as loaded 0.0523 %), refused";
  const struct {
    double yt0, font;
  } views[] = {{1.5, 0.3}, {((483 / 2) / 483.0) * 3, 0.3}, {((483 / 2) / 483.0) * 3, 0.33}, {1.5, 0.36}};
  for (const auto& view : views)
  for (const CalibrationScreen screen : {CalibrationScreen::Bookmarks, CalibrationScreen::Ellipsoid}) {
    const double yt0 = view.yt0, font = view.font;
    SCOPED_TRACE(std::to_string(static_cast<int>(screen)) + " top " + std::to_string(yt0) + " font " + std::to_string(font));
    const ScreenTexts raw = calibration_instructions(screen);
    const double size = font * raw.size_factor;
    std::vector<Rect> buttons;
    for (int b = 0; b < calibration_view_buttons(screen); ++b) buttons.push_back(calibration_view_button(yt0, b, true));
    const std::vector<PlacedLine> lines = calibration_text_layout(raw, spread, xl0, yt0, font, strip_top, std::nullopt, buttons);
    std::string words;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const PlacedLine& l = lines[i];
      words += l.text + " ";
      EXPECT_GE(l.y, strip_top + kInstructionLineStep - 1e-9) << l.text;
      EXPECT_LE(placed_line_rect(l, size).x1, -xl0) << l.text;
      for (std::size_t b = 0; b < buttons.size(); ++b)
        EXPECT_FALSE(rects_meet(placed_line_rect(l, size), buttons[b])) << l.text << " over button " << b;
      for (std::size_t j = 0; j < i; ++j) EXPECT_GE(std::abs(lines[j].y - l.y), kInstructionLineStep - 1e-9) << l.text;
    }
    std::string words_in;
    for (const InstructionLine& l : raw.lines) words_in += l.text + " ";
    for (const std::string& w : {words_in, spread + " "}) EXPECT_NE(words.find(w.substr(0, 20)), std::string::npos);
    // Without the strip the lower lines stay at the bottom, where the wrapping put them.
    const ScreenTexts wrapped = wrap_instructions(raw, xl0 + 0.08, -xl0 - 0.05, font);
    const std::vector<PlacedLine> free = calibration_text_layout(raw, spread, xl0, yt0, font, -yt0 - 1);
    if (wrapped.lines.back().dy >= 1) {
      EXPECT_NEAR(free.back().y, yt0 - 0.1 - wrapped.lines.back().dy, 1e-12);
    }
  }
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
            "Ctrl + mousewheel on the upper button to flip through all selected mag spheres (2 of 4)");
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

TEST(SearchMap, TheImageHoldsEveryCellsColourAtItsPlace) {
  std::vector<double> grid(kSearchGridCells);
  for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = static_cast<double>(i % 101) / 100.0 - 0.2;
  for (const int speed : {1, 7}) {
    const SearchMapImage img = search_map_image(grid, speed);
    const std::vector<SearchCell> cells = search_map_cells(speed);
    ASSERT_EQ(static_cast<std::size_t>(img.cells) * static_cast<std::size_t>(img.cells), cells.size()) << speed;
    EXPECT_EQ(img.texture_side & (img.texture_side - 1), 0) << "a power of two";
    EXPECT_GE(img.texture_side, img.cells);
    EXPECT_DOUBLE_EQ(img.x0, -179 / 180.0);
    EXPECT_DOUBLE_EQ(img.x1, (cells.back().a + speed) / 180.0);
    for (const SearchCell& c : cells) {
      const std::size_t i = static_cast<std::size_t>((c.a + 179) / speed), j = static_cast<std::size_t>((c.b + 179) / speed);
      const std::uint8_t* p = &img.rgb[3 * (j * static_cast<std::size_t>(img.texture_side) + i)];
      const double v = grid[c.grid];
      // The ramp's own stops, worked by hand: blue 0, cyan 0.25, green 0.5, yellow 0.75, red 1.
      const double r = v <= 0 ? 0.5 : std::clamp(4 * v - 2, 0.0, 1.0);
      const double g = v <= 0 ? 0.5 : (v < 0.25 ? 4 * v : v <= 0.75 ? 1.0 : std::max(0.0, 4 - 4 * v));
      const double b = v <= 0 ? 0.5 : std::clamp(2 - 4 * v, 0.0, 1.0);
      ASSERT_NEAR(p[0], r * 255, 1.01) << speed << ' ' << c.a << ' ' << c.b << ' ' << v;
      ASSERT_NEAR(p[1], g * 255, 1.01) << speed << ' ' << c.a << ' ' << c.b << ' ' << v;
      ASSERT_NEAR(p[2], b * 255, 1.01) << speed << ' ' << c.a << ' ' << c.b << ' ' << v;
    }
  }
  // A grid shorter than the map: the cells past it are grey.
  const SearchMapImage short_grid = search_map_image(std::vector<double>(10, 0.5), 1);
  EXPECT_EQ(short_grid.rgb[3 * 20], 128);
}

TEST(PointsPerPixel, KeepTheSamePixelsAsAllThePoints) {
  // An orthographic view of +-2 on a 64 x 48 window, turned a little about z.
  std::array<double, 16> clip{};
  const double c = std::cos(0.3), s = std::sin(0.3);
  clip[0] = 0.5 * c;
  clip[1] = 0.5 * s;
  clip[4] = -0.5 * s;
  clip[5] = 0.5 * c;
  clip[10] = -0.1;
  clip[15] = 1;
  std::vector<double> xyz;
  for (int i = 0; i < 20000; ++i) {
    const double a = i * 0.731, r = 2.4 * std::fmod(i * 0.618, 1.0);
    // Values a float holds exactly, so the kept copies land where the originals did; some lie
    // beyond the window's edges and the depth range.
    for (const double v : {r * std::cos(a), r * std::sin(a), (i % 50) * 0.5 - 12}) xyz.push_back(static_cast<float>(v));
  }
  // Every point's pixel (or "outside"), worked one by one.
  auto pixel_of = [&](double x, double y, double z) -> long {
    const double cx = clip[0] * x + clip[4] * y, cy = clip[1] * x + clip[5] * y, cz = clip[10] * z;
    if (std::abs(cz) > 1) return -1;
    const double px = std::floor((cx + 1) / 2 * 64), py = std::floor((cy + 1) / 2 * 48);
    if (px < 0 || px >= 64 || py < 0 || py >= 48) return -1;
    return static_cast<long>(py * 64 + px);
  };
  std::set<long> all, kept_pixels;
  std::size_t outside = 0;
  for (std::size_t p = 200 * 3; p < xyz.size(); p += 3) {
    const long k = pixel_of(xyz[p], xyz[p + 1], xyz[p + 2]);
    if (k < 0) ++outside;
    else all.insert(k);
  }
  const std::vector<float> kept = first_point_per_pixel(xyz, 200, 100000, clip, 64, 48);
  std::size_t kept_outside = 0;
  for (std::size_t p = 0; p < kept.size(); p += 3) {
    const long k = pixel_of(kept[p], kept[p + 1], kept[p + 2]);
    if (k < 0) {
      ++kept_outside;
      continue;
    }
    EXPECT_TRUE(kept_pixels.insert(k).second) << "one point per pixel";
  }
  EXPECT_EQ(kept_pixels, all);
  EXPECT_EQ(kept_outside, outside);
  EXPECT_LT(kept.size() / 3, 20000u - 200u);
  EXPECT_TRUE(first_point_per_pixel(xyz, 30000, 5, clip, 64, 48).empty());
}

// The bookmark screen's dashed ring and the ellipsoid screen's marker lines (radius 1) ran down
// into the shown strip: while it is shown they end above its top, round the central square.
TEST(CalibrationRing, EndsAboveTheShownStripRoundTheCentralSquare) {
  struct Case {
    std::optional<double> strip_top;
    double want;
  };
  const Case cases[] = {
      {std::nullopt, 1.0},           // no strip: the whole ring
      {-1.3, 1.0},                   // a strip lower than the ring
      {kStripAreaTop, 0.5},          // the strip as it opens
      {-0.2, 0.4},                   // raised white lines: never inside the central square
  };
  for (const Case& c : cases) {
    const double r = calibration_ring_radius(c.strip_top);
    EXPECT_NEAR(r, c.want, 1e-12);
    if (c.strip_top && c.want > 0.4) {
      EXPECT_GE(-r, *c.strip_top + kRingAboveStrip - 1e-12);
    }
  }
}

}  // namespace
}  // namespace trevant
