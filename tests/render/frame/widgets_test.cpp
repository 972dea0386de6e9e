// The widgets' looks and shapes and the frame set-up's rules on plain values: button colours by
// state, hover growth, rounded outlines, keyboard keys, menu lines, the value line and limits
// boxes, the colour ramp, the text and clear colours, the global button table with its bar and
// help lines, the statistics lines and the background patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <iterator>
#include <set>
#include <utility>
#include <string_view>

#include "render/frame/frame_setup.h"
#include "render/frame/widgets.h"

namespace trevant {
namespace {

constexpr Rgb kText{0.8f, 0.5f, 0.3f};

TEST(Widgets, ButtonColoursFollowTheFirstMatchingState) {
  const Rgba text = opaque(kText);
  const struct {
    ButtonState s;
    int row;
    Rgba fill;
    bool outline;
  } cases[] = {
      {{.ready = true, .on_hold = true, .vis_rot = true}, 0, kHoverGreen, true},
      {{.ready = true, .vis_rot = true}, 1, kHoverGreen, true},
      {{.vis_rot = true}, 2, kRotationCyan, false},
      {{.ready = true, .tracking = true, .real_tracking = true}, 3, kHoverGreen, true},
      {{.tracking = true, .real_tracking = true}, 4, kTrackingMagenta, true},
      {{.on_hold = true}, 5, kHoverGreen, true},
      {{.ready = true}, 6, kHoverGreen, true},
      {{}, 7, text, false},
      {{.tracking = true}, 8, kHoverGreen, true},
      {{.delete_ = true}, 9, kDeleteRed, true},
      {{.ready = true, .delete_ = true}, 10, kHoverGreen, true},  // delete and hovered is green
  };
  for (const auto& c : cases) {
    const ButtonLook k = button_look(c.s, kText, 0.03);
    EXPECT_EQ(k.row, c.row);
    EXPECT_EQ(k.fill, c.fill) << "row " << c.row;
    EXPECT_EQ(k.outline, c.outline) << "row " << c.row;
  }
  EXPECT_EQ(button_look({.on_hold = true}, kText, 0.03).outline_width, 4.0f);
  EXPECT_EQ(button_look({.on_hold = true}, kText, 0.01).outline_width, 1.0f);
  EXPECT_FALSE(button_look({.tracking = true, .real_tracking = true}, kText, 0.03).hollow_frame);
  EXPECT_TRUE(button_look({.tracking = true}, kText, 0.03).hollow_tracking_bar);
}

TEST(Widgets, HoveredElementsGrow) {
  const Rect idle = button_rect(0.5, 0.5, 0.1, 0.05, false), hovered = button_rect(0.5, 0.5, 0.1, 0.05, true);
  EXPECT_NEAR(hovered.width() / idle.width(), 1.1, 1e-12);
  EXPECT_NEAR(hovered.height() / idle.height(), 1.1, 1e-12);
  const auto shape = [](ButtonMenu m, bool ready) { return formulate_button_shape(m, ready, 0, 0, 0.1, 0.05, 0.3, 0.2, 1); };
  EXPECT_NEAR(shape(ButtonMenu::Square, true).rx / shape(ButtonMenu::Square, false).rx, 1.1, 1e-12);
  EXPECT_NEAR(shape(ButtonMenu::Disc, true).rx / shape(ButtonMenu::Disc, false).rx, 1.32, 1e-12);
  EXPECT_NEAR(shape(ButtonMenu::Disc, true).ry / shape(ButtonMenu::Disc, false).ry, 1.32, 1e-12);
  EXPECT_EQ(shape(ButtonMenu::Disc, true).fill, kHoverGreen);
  EXPECT_EQ(shape(ButtonMenu::Disc, false).fill, kWideOrange);
  // The wide bar is twice as wide as its size; pink unless its colour is the orange code.
  EXPECT_NEAR(shape(ButtonMenu::Wide, false).rx, 0.2, 1e-12);
  EXPECT_EQ(shape(ButtonMenu::Wide, false).fill, kWidePink);
  EXPECT_EQ(formulate_button_shape(ButtonMenu::Wide, false, 0, 0, 1, 1, 0, 0, kWideOrangeCode).fill, kWideOrange);
  const auto rim = disc_rim(1, 2, 0.3, 0.1);
  EXPECT_DOUBLE_EQ(rim.front().x, rim.back().x);
  EXPECT_DOUBLE_EQ(rim.front().y, rim.back().y);
  EXPECT_TRUE(inside_disc(1.29, 2, 1, 2, 0.3, 0.1));
  EXPECT_FALSE(inside_disc(1, 2.11, 1, 2, 0.3, 0.1));
}

TEST(Widgets, RoundedOutlinesCloseOnTheirBoxEdge) {
  for (const RoundedBox& b : {rounded_bar(0.2, -0.3, 0.25), rounded_key_square(-1, 1)}) {
    const Outline o = rounded_outline(b);
    ASSERT_GT(o.count, 20);
    EXPECT_DOUBLE_EQ(o.points[0].x, o.points[static_cast<std::size_t>(o.count - 1)].x);
    EXPECT_DOUBLE_EQ(o.points[0].y, o.points[static_cast<std::size_t>(o.count - 1)].y);
    const Rect r = b.bounds();
    for (int i = 0; i < o.count; ++i) {
      const ScenePt p = o.points[static_cast<std::size_t>(i)];
      EXPECT_TRUE(p.x >= r.x0 - 1e-3 && p.x <= r.x1 + 1e-3 && p.y >= r.y0 - 1e-3 && p.y <= r.y1 + 1e-3);
      // Every point lies on the edge: inside a hair in, outside a hair out along the centre line.
      const double dx = p.x - b.cx, dy = p.y - b.cy, len = std::hypot(dx, dy);
      EXPECT_TRUE(b.contains(b.cx + dx * (1 - 1e-3 / len), b.cy + dy * (1 - 1e-3 / len)));
      EXPECT_FALSE(b.contains(b.cx + dx * (1 + 2e-3 / len), b.cy + dy * (1 + 2e-3 / len)));
    }
  }
  const Rect bar = rounded_bar(0, 0, 0.25).bounds();
  EXPECT_NEAR(bar.height(), 0.07, 1e-12);
  EXPECT_NEAR(bar.width(), 0.535, 1e-12);
  EXPECT_NEAR(rounded_key_square(0, 0).bounds().width(), 0.12, 1e-12);
  // The corners are round: the bounding corner is outside.
  EXPECT_FALSE(rounded_key_square(0, 0).contains(0.059, 0.059));
}

TEST(Widgets, KeyboardKeysAndMenuLines) {
  EXPECT_EQ(keyboard_key_at(-1.9, 0.35), 0);
  EXPECT_EQ(keyboard_key_at(-0.1, -0.05), 29);
  EXPECT_EQ(keyboard_key_at(0.1, 0.35), -1);
  const Rect k = keyboard_key(3, 1);
  EXPECT_NEAR(k.x0, -1.4, 1e-12);
  EXPECT_NEAR(k.y1, 0.25, 1e-12);
  EXPECT_NEAR(menu_line_y(0.5, 2), 0.36, 1e-12);
  EXPECT_NEAR(menu_header_y(0.5), 0.57, 1e-12);
  EXPECT_EQ(highlighted_menu_line(false, 1, 4), -1);
  EXPECT_EQ(highlighted_menu_line(true, 1, 4), 1);
  EXPECT_EQ(highlighted_menu_line(true, 4, 4), -1);
}

TEST(Widgets, EachKeyTypesTheTextDrawnOnItAndNoKeyTypesOffTheGrid) {
  // Key c + 10 r, by hand from the drawn rows "QWERTYUIOP", "ASDFGHJKL" + Space, "ZXCVBNM-" + Del, Ent.
  const std::pair<int, std::string_view> cases[] = {
      {0, "Q"},  {9, "P"},      {10, "A"}, {18, "L"}, {19, "Space"}, {20, "Z"},
      {27, "-"}, {28, "Del"},   {29, "Ent"}, {-1, ""}, {30, ""},
  };
  for (const auto& [key, text] : cases) EXPECT_EQ(keyboard_key_label(key), text) << key;
}

TEST(Widgets, EachKeyboardKeyTypesTheLetterDrawnOnItAndTheLastThreeEditTheName) {
  const struct {
    int key;
    KeyboardAction action;
    char typed;
  } cases[] = {
      {0, KeyboardAction::Type, 'Q'},   {9, KeyboardAction::Type, 'P'},     {10, KeyboardAction::Type, 'A'},
      {18, KeyboardAction::Type, 'L'},  {19, KeyboardAction::Type, ' '},    {20, KeyboardAction::Type, 'Z'},
      {26, KeyboardAction::Type, 'M'},  {27, KeyboardAction::Type, '-'},    {28, KeyboardAction::Delete, 0},
      {29, KeyboardAction::Enter, 0},   {-1, KeyboardAction::None, 0},      {30, KeyboardAction::None, 0},
  };
  for (const auto& c : cases) {
    const KeyboardKeyMeaning m = keyboard_key_meaning(c.key);
    EXPECT_EQ(m.action, c.action) << c.key;
    EXPECT_EQ(m.typed, c.typed) << c.key;
  }
}

// A number too long for its box was cut to a wrong magnitude: 1234567.5 read "123456".
TEST(Widgets, ValueLineAndLimitsBoxesKeepTheMagnitude) {
  const struct {
    double value;
    bool negative;
    std::string line;
  } lines[] = {{0, false, "0.000000"},      // an empty entry
               {0, true, "-0."},            // a lone minus
               {std::numbers::pi, false, "3.141593"},
               {1234567.5, false, "1234567."},
               {123456789.5, false, "1.2346e8"}};
  for (const auto& c : lines) EXPECT_EQ(value_line_text(c.value, c.negative), c.line) << c.value;
  EXPECT_EQ(limits_value_text(std::numbers::pi, 6), "3.1415");
  EXPECT_EQ(limits_value_text(1234567.5, 6), "1.23e6");
  EXPECT_EQ(limits_value_text(-0.25, 6), "-0.250");
  EXPECT_NEAR(centred_text_x(1.0, 6, 0.5), 1.0 - 0.18, 1e-12);
}

// The ramp's formula gave negative colours outside 0 ... 1.
TEST(Widgets, ColourRampRunsBlueToRedAndHoldsItsInput) {
  const struct {
    double h;
    Rgb c;
  } cases[] = {{0, {0, 0, 1}},   {0.25, {0, 1, 1}}, {0.5, {0, 1, 0}}, {0.75, {1, 1, 0}},
               {1, {1, 0, 0}},   {-3, {0, 0, 1}},   {7, {1, 0, 0}},   {NAN, {0, 0, 1}}};
  for (const auto& c : cases) EXPECT_EQ(elevation_ramp(c.h), c.c) << c.h;
}

// ---- frame set-up ----

TEST(FrameSetUp, TextAndClearColours) {
  EXPECT_EQ(frame_text_colour(7), frame_text_colour(0));
  EXPECT_EQ(frame_text_colour(-1), (Rgb{0.8f, 0.5f, 0.3f}));
  EXPECT_EQ(frame_text_colour(5), (Rgb{0, 0, 0}));
  EXPECT_EQ(frame_button_colour(5), (Rgb{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(frame_clear_colour(0, kText, 1), (Rgba{0, 0, 0, 0.5f}));
  EXPECT_EQ(frame_clear_colour(1, kText, 0.5f), (Rgba{0.2f, 0.125f, 0.075f, 0.5f}));
  EXPECT_EQ(frame_clear_colour(3, kText, 1), (Rgba{1, 1, 1, 1}));
  EXPECT_FALSE(frame_clear_colour(4, kText, 1).has_value());
  EXPECT_FALSE(frame_clear_colour(-1, kText, 1).has_value());
}

TEST(FrameSetUp, OverlayDepthsAndTheMousePosition) {
  EXPECT_EQ(strip_overlay_z(false, 100), -6.0);
  EXPECT_EQ(strip_overlay_z(true, 100), -49.0);
  EXPECT_EQ(strip_overlay_z(true, 101), -49.0);
  // Halves of the window in whole pixels: (500 - 333) / 667 x 3 for a 667-pixel-high window.
  const ScenePt p = frame_pixel_to_scene(500, 100, 1001, 667);
  EXPECT_NEAR(p.x, 0.0, 1e-12);
  EXPECT_NEAR(p.y, (333 - 100) / 667.0 * 3, 1e-12);
}

TEST(FrameSetUp, GlobalButtonTable) {
  const ScenePt o = global_button_origin(1000, 500);
  EXPECT_NEAR(o.x, 0.08 - 3.0, 1e-12);
  EXPECT_NEAR(o.y, 1.42, 1e-12);
  GlobalButtonInputs in;
  in.hovered[4] = true;
  in.background_mode = 2;
  in.full_opengl = true;
  const auto rows = global_button_rows(in, o);
  ASSERT_EQ(rows.size(), 11u);
  for (int k = 0; k < 11; ++k) EXPECT_NEAR(rows[static_cast<std::size_t>(k)].centre.x, o.x + 0.08 * k, 1e-12);
  EXPECT_TRUE(rows[0].tracking);
  EXPECT_TRUE(rows[4].tracking);
  EXPECT_TRUE(rows[4].middle);
  EXPECT_TRUE(rows[3].middle);
  EXPECT_FALSE(rows[5].middle);
  EXPECT_TRUE(rows[7].middle);
  const HelpLines h = global_help_lines(rows, o, false);
  ASSERT_EQ(h.count, 3);
  EXPECT_EQ(h.lines[0].text, "Toggle background (Mousewheel adjusts intensity)");
  EXPECT_NEAR(h.lines[0].at.x, o.x + 0.88, 1e-12);
  EXPECT_NEAR(h.lines[2].at.y, o.y - 0.18, 1e-12);
  // Nothing hovered: the projection's name.
  GlobalButtonInputs idle;
  EXPECT_EQ(global_help_lines(global_button_rows(idle, o), o, true).lines[0].text, "Perspective view");
  EXPECT_EQ(global_help_lines(global_button_rows(idle, o), o, false).lines[0].text, "Orthographic view");
  idle.colour_save_invert = true;
  EXPECT_EQ(global_button_rows(idle, o)[5].help[0], "Capture screen colour invert (MW toggle)");
  idle.strip_shown = true;
  idle.subsample_enabled = true;
  EXPECT_EQ(global_button_rows(idle, o)[10].help[1], "Mousewheel to toggle sub-sampling (enabled)");
  // The bar: 0.8 wide, or from edge to edge.
  EXPECT_NEAR(global_button_bar(o, false).width(), 0.8, 1e-12);
  EXPECT_NEAR(global_button_bar(o, true).x1, 2.96, 1e-12);
}

TEST(FrameSetUp, StatisticsLinesShowValuesInView) {
  const float shares[10] = {0.5f, 0, 0.25f, 0, 0, 0, 0, 0, 0, 0.25f};
  const std::string labels[9] = {"Resting", "Diving", "c", "d", "e", "f", "g", "h", "Feeding"};
  std::array<std::array<std::int32_t, 3>, 9> colours{};
  colours[1] = {255, 0, 51};
  const auto lines = marked_stats_lines(shares, 1000, labels, colours);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "Unmarked 500 (50.000000 %)");
  EXPECT_EQ(lines[0].swatch, (Rgb{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(lines[1].text, "Diving 250 (25.000000 %)");
  EXPECT_EQ(lines[1].swatch, (Rgb{1, 0, 0.2f}));
  EXPECT_EQ(lines[2].value, 9);
}

// The edges of the grid as a set, each written from its lower end, in units of 1e-4.
std::set<std::array<long, 4>> edge_set(const std::vector<float>& xy, const Rect& window) {
  std::set<std::array<long, 4>> edges;
  for (std::size_t i = 0; i + 3 < xy.size(); i += 4) {
    if (!window.contains(xy[i], xy[i + 1]) && !window.contains(xy[i + 2], xy[i + 3])) continue;
    std::array<long, 4> e{std::lround(xy[i] * 1e4), std::lround(xy[i + 1] * 1e4), std::lround(xy[i + 2] * 1e4),
                          std::lround(xy[i + 3] * 1e4)};
    if (std::make_pair(e[2], e[3]) < std::make_pair(e[0], e[1])) e = {e[2], e[3], e[0], e[1]};
    edges.insert(e);
  }
  return edges;
}

TEST(FrameSetUp, HexagonGridDrawsTheSameEdgesOnceAndLeavesOutOnlyWhatCannotShow) {
  EXPECT_EQ(hexagon_count(false), 60000);
  EXPECT_EQ(hexagon_count(true), 20000);
  const Rect everything{-1e9, -1e9, 1e9, 1e9}, window{-2, -1.5, 2, 1.5};
  for (const bool fade : {false, true}) {
    std::vector<float> each, once, kept;
    hexagon_grid_lines_each_edge(fade, each);
    EXPECT_EQ(each.size(), static_cast<std::size_t>(hexagon_count(fade)) * 6 * 4);
    hexagon_grid_lines(fade, everything, 0, once);
    // The same edges, shared ones once (where set B is missing, A has fewer neighbours).
    EXPECT_EQ(edge_set(once, everything), edge_set(each, everything)) << fade;
    EXPECT_EQ(edge_set(once, everything).size(), once.size() / 4) << fade;
    EXPECT_LT(once.size(), each.size() * 2 / 3);
    hexagon_grid_lines(fade, window, 0.01, kept);
    // Every edge that touches the window is kept; the fade turns the grid, so it keeps all.
    EXPECT_EQ(edge_set(kept, window), edge_set(each, window)) << fade;
    if (fade)
      EXPECT_EQ(kept.size(), once.size());
    else
      EXPECT_LT(kept.size(), once.size() / 10);
  }
}

// The kept patterns are the fresh ones after every change of an input, and a frame with the
// same inputs builds nothing.
TEST(FrameSetUp, KeptPatternsEqualFreshOnesAfterAnInputChange) {
  HexagonGridCache grid;
  struct GridInputs {
    bool fade;
    Rect visible;
    double margin;
  };
  const GridInputs grids[] = {{false, {-2, -1.5, 2, 1.5}, 0.01},  {false, {-2, -1.5, 2, 1.5}, 0.01},
                              {false, {-3, -1.5, 3, 1.5}, 0.01},  {false, {-3, -1.5, 3, 1.5}, 0.02},
                              {true, {-3, -1.5, 3, 1.5}, 0.02},   {false, {-3, -1.5, 3, 1.5}, 0.02}};
  const int grid_builds[] = {1, 1, 2, 3, 4, 5};
  for (std::size_t k = 0; k < std::size(grids); ++k) {
    const GridInputs& g = grids[k];
    std::vector<float> fresh;
    hexagon_grid_lines(g.fade, g.visible, g.margin, fresh);
    EXPECT_EQ(grid.lines(g.fade, g.visible, g.margin), fresh) << k;
    EXPECT_EQ(grid.builds(), grid_builds[k]) << k;
  }
  NoiseMosaicCache mosaic;
  const std::pair<Rgb, float> noises[] = {{kText, 1.0f}, {kText, 1.0f}, {kText, 0.5f}, {Rgb{0.3f, 0.6f, 0.7f}, 0.5f}};
  const int noise_builds[] = {1, 1, 2, 3};
  for (std::size_t k = 0; k < std::size(noises); ++k) {
    std::vector<std::uint8_t> fresh;
    noise_mosaic(noises[k].first, noises[k].second, fresh);
    EXPECT_EQ(mosaic.image(noises[k].first, noises[k].second), fresh) << k;
    EXPECT_EQ(mosaic.builds(), noise_builds[k]) << k;
  }
}

// Reseeding the shared generator each frame would change every other user's sequence.
TEST(FrameSetUp, NoiseMosaicRepeatsAndLeavesTheSharedGeneratorAlone) {
  std::srand(11);
  const int first = std::rand();
  std::srand(11);
  std::vector<std::uint8_t> rgb1, rgb2;
  noise_mosaic(kText, 1, rgb1);
  EXPECT_EQ(std::rand(), first);
  noise_mosaic(kText, 1, rgb2);
  EXPECT_EQ(rgb1, rgb2);
  ASSERT_EQ(rgb1.size(), 400u * 400u * 3u);
  // n from 1 to 100: red from 0.8 x 0.005 to 0.8 x 0.5.
  std::uint8_t red_lo = 255, red_hi = 0;
  for (std::size_t i = 0; i < rgb1.size(); i += 3) red_lo = std::min(red_lo, rgb1[i]), red_hi = std::max(red_hi, rgb1[i]);
  EXPECT_EQ(red_lo, 1);    // 0.004 x 255
  EXPECT_EQ(red_hi, 102);  // 0.4 x 255
}

}  // namespace
}  // namespace trevant
