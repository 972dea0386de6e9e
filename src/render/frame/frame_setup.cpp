/*
 * Works out, without GL, what the 3-D frame's set-up layers draw: colours by text scheme and
 * background mode, scene points of pixels, the eleven global buttons with their help texts, bar
 * and help panel, the marked-event table lines, and the hexagon and noise backgrounds. The button
 * path runs through four steps. global_button_inputs gathers the hover and state flags,
 * global_button_rows places each button and sets its texts, global_help_lines takes the first
 * hovered row's lines, and help_lines_panel boxes those that fall below the bar. HexagonGridCache
 * and NoiseMosaicCache keep their last result and rebuild only when an input differs.
 */
#include "render/frame/frame_setup.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "render/frame/font.h"

namespace trevant {

Rgb frame_text_colour(int scheme) {
  switch (scheme) {
    case 1: return {0.3f, 0.6f, 0.7f};
    case 2: return {0.9f, 0.9f, 0.1f};
    case 3: return {0.3f, 0.6f, 0.9f};
    case 4: return {0.7f, 0.7f, 0.7f};
    case 5: return {0, 0, 0};
    default: return {0.8f, 0.5f, 0.3f};
  }
}

// Scheme 5 writes black text, so its buttons take grey instead.
Rgb frame_button_colour(int scheme) { return scheme == 5 ? Rgb{0.5f, 0.5f, 0.5f} : frame_text_colour(scheme); }

std::optional<Rgba> frame_clear_colour(int mode, Rgb t, float intensity) {
  switch (mode) {
    case 0: return Rgba{0, 0, 0, 0.5f};
    case 1:
    // Modes 1 and 2 dim the text colour: text (0.8, 0.5, 0.3) at intensity 1 gives (0.4, 0.25,
    // 0.15, 0.5).
    case 2: return Rgba{t.r * intensity * 0.5f, t.g * intensity * 0.5f, t.b * intensity * 0.5f, 0.5f};
    case 3: return Rgba{1, 1, 1, 1};
    // On nullopt, frame_set_up_layer skips glClearColor, so the previous clear colour stays.
    default: return std::nullopt;
  }
}

// Only mode 3 clears to white, so only there does the table text turn black.
Rgb stats_text_colour(int mode) { return mode == 3 ? Rgb{0, 0, 0} : Rgb{1, 1, 1}; }

double strip_overlay_z(bool GLpersp, int perspective_far) {
  // The subtraction runs in long long so it cannot overflow int, and the halving truncates: far
  // 100 gives -49, far 5 gives -1.
  return GLpersp ? -static_cast<double>((static_cast<long long>(perspective_far) - 2) / 2) : -6.0;
}

ScenePt frame_pixel_to_scene(int px, int py, int width, int height) {
  if (height <= 0) height = 1;
  const double h = height;
  // The halves are whole pixels and both axes scale by the height. In 800 x 600, pixel (800, 0)
  // gives (2.0, 1.5). An odd width such as 801 centres on pixel 400, not 400.5 as in
  // pixel_to_scene.
  return {(px - width / 2) / h * 3.0, -(py - height / 2) / h * 3.0};
}

ScenePt global_button_origin(int width, int height) {
  if (height <= 0) height = 1;
  const double h = height;
  // For 800 x 600, x = 0.08 - 400 / 600 x 3 = -1.92 and y = 300 / 600 x 3 - 0.08 = 1.42.
  return {0.08 - (width / 2) / h * 3.0, (height / 2) / h * 3.0 - 0.08};
}

GlobalButtonInputs global_button_inputs(const SceneFrameState& s, const Strip2dState& strip, bool full_opengl,
                                       bool strip_shown) {
  GlobalButtonInputs in;
  // The order of this list decides which hover flag belongs to which button k, and it must stay in
  // step with the texts that global_button_rows gives each k.
  in.hovered = {s.which_3d_bkgd2_ready,         s.which_3d_bkgd7_ready,          s.which_3d_bkgd5_ready,
                s.which_3d_bkgd6_ready,         s.which_3d_bkgd_ready,           s.which_3d_bkgd4_ready,
                s.which_3d_bkgd_mag_corr_ready, s.which_3d_bkgd_pie_chart_ready, s.which_3d_bkgd_acc_sm_sphere_ready,
                s.which_3d_bkgd_mag_sm_sphere_ready, s.which_3d_bkgd3_ready};
  in.full_opengl = full_opengl;
  in.colourmap_designer = s.which_3d_enable_colourmap_designer;
  in.show_3d_help = s.which_3d_show_3d_help;
  in.screen_capture = s.which_3d_enable_screen_capture;
  in.background_mode = s.which_3d_bkgd_enabled;
  in.colour_save_invert = s.which_3d_colour_save_invert;
  in.show_3d_cursor = s.show_3d_cursor;
  in.strip_shown = strip_shown;
  in.subsample_enabled = strip.which_3d_2d_graphs_subsample_enabled;
  return in;
}

std::array<GlobalButtonRow, kGlobalButtons> global_button_rows(const GlobalButtonInputs& in, ScenePt origin) {
  // Every row starts with its centre 0.08 further right per k, its hover flag, and the left mouse
  // button shown; the per-row tracking, middle-button and help settings follow.
  std::array<GlobalButtonRow, kGlobalButtons> rows{};
  // Any nonzero background mode counts as on.
  const bool background_on = in.background_mode != 0;
  for (int k = 0; k < kGlobalButtons; ++k) {
    GlobalButtonRow& r = rows[static_cast<std::size_t>(k)];
    r.k = k;
    r.centre = {origin.x + kGlobalButtonStep * k, origin.y};
    r.ready = in.hovered[static_cast<std::size_t>(k)];
    r.left = true;
  }
  rows[0].tracking = in.full_opengl;
  rows[0].help[0] = "Toggle 3D full window ";
  rows[1].help[0] = "Toggle colour";
  if (in.show_3d_cursor) {
    rows[1].help[1] = "Ctrl + Left click toggle drawn cursor";
    rows[1].help[2] = "Ctrl + MW adjust cursor size";
    // With the cursor on, row 1 gains a third line, placed 0.8 from the origin instead of the
    // default 0.9.
    rows[1].line3_x_offset = 0.8;
  } else {
    rows[1].help[1] = "Ctrl + Left click toggle drawn cursor";
  }
  rows[2].tracking = in.colourmap_designer;
  rows[2].help[0] = "Colour map Generator";
  rows[3].tracking = in.show_3d_help;
  rows[3].middle = background_on;
  rows[3].help[0] = "Show 3D help";
  rows[4].tracking = background_on;
  rows[4].middle = background_on;
  rows[4].help = {"Toggle background (Mousewheel adjusts intensity)",
                  "Ctrl/Shift/Alt + mousewheel to adjust Red/Green/Blue of background",
                  "Ctrl + Shift + MW adjust background colour gradient"};
  rows[5].tracking = in.screen_capture;
  rows[5].help[0] = in.colour_save_invert ? "Capture screen colour invert (MW toggle)"
                                          : "Capture screen non-colour invert (MW toggle)";
  rows[6].help[0] = "Initiate magnetometer correction algorithm";
  rows[7].middle = true;
  rows[7].help = {"Show Marked Events pie chart(s)", "Mousewheel to toggle view full split Marked Events",
                  "Ctrl + Mousewheel to perma-fix Marked Events stats"};
  rows[8].help[0] = "Create Smoothed Accel sphere";
  rows[9].help[0] = "Create Smoothed Mag sphere";
  rows[10].help[0] = "Toggle 2D graphs";
  // Without the strip, row 10's second line stays empty and is not drawn, while its third line
  // still is.
  if (in.strip_shown)
    rows[10].help[1] = in.subsample_enabled ? "Mousewheel to toggle sub-sampling (enabled)"
                                            : "Mousewheel to toggle sub-sampling (disabled)";
  rows[10].help[2] = "Right-click to toggle minimise 2D graphs";
  return rows;
}

Rect global_button_bar(ScenePt o, bool widened) {
  const double left = o.x - 0.04;
  // The bar is 0.08 tall about the origin. Widened, it runs to -left, the mirror of its left edge:
  // origin x -1.92 gives -1.96 to 1.96, and otherwise -1.96 to -1.16.
  return {left, o.y - 0.04, widened ? -left : o.x + 0.76, o.y + 0.04};
}

Rgb global_button_bar_fill(Rgb t, int scheme) {
  // Under scheme 5 the fill is the text colour's complement, white for black text. Otherwise it is
  // a third of the text colour, so (0.8, 0.5, 0.3) gives about (0.27, 0.17, 0.1).
  if (scheme == 5) return {1 - t.r / 3, 1 - t.g / 3, 1 - t.b / 3};
  return {t.r / 3, t.g / 3, t.b / 3};
}

Rgb global_button_bar_outline(Rgb t, int scheme) {
  // A quarter of the text colour, or the complement of that quarter under scheme 5.
  if (scheme == 5) return {1 - t.r / 4, 1 - t.g / 4, 1 - t.b / 4};
  return {t.r / 4, t.g / 4, t.b / 4};
}

HelpLines global_help_lines(const std::array<GlobalButtonRow, kGlobalButtons>& rows, ScenePt o, bool GLpersp) {
  HelpLines h;
  // The first hovered row in k order wins and the function returns with its lines; any later
  // hovered rows are ignored.
  for (const GlobalButtonRow& r : rows) {
    if (!r.ready) continue;
    // The three positions are fixed, but count grows only for non-empty texts, so a row whose
    // second line is empty puts its third text in lines[1] at the third position.
    const ScenePt at[3] = {{o.x + 0.88, o.y - 0.02}, {o.x + 0.9, o.y - 0.1}, {o.x + r.line3_x_offset, o.y - 0.18}};
    for (int i = 0; i < 3; ++i)
      if (!r.help[static_cast<std::size_t>(i)].empty())
        h.lines[static_cast<std::size_t>(h.count++)] = {r.help[static_cast<std::size_t>(i)], at[i]};
    return h;
  }
  h.lines[0] = {GLpersp ? "Perspective view" : "Orthographic view", {o.x + 0.88, o.y - 0.02}};
  h.count = 1;
  return h;
}

Rect help_line_area(const HelpLine& l, double font_size) {
  // Glyphs stand on the line's point and rise a capital's height; a margin of a third of that
  // all round keeps the strokes off the panel's edge, below the tails of letters such as "g".
  const double cap = kGlyphGridHeight / kGlyphGridUnitsPerSize * font_size;
  const double margin = cap / 3;
  // The bottom drops by the margin or by the tail depth, whichever is larger. The width is the
  // character count times one glyph advance, so every character is taken as equally wide.
  return {l.at.x - margin, l.at.y - std::max(margin, kTextTailDepth * font_size),
          l.at.x + static_cast<double>(l.text.size()) * kGlyphAdvance * font_size + margin, l.at.y + cap + margin};
}

std::optional<Rect> help_lines_panel(const HelpLines& help, double font_size) {
  std::optional<Rect> box;
  // Starts at 1 because the first line sits in the bar, which already serves as its ground.
  for (int i = 1; i < help.count; ++i) {
    const HelpLine& l = help.lines[static_cast<std::size_t>(i)];
    if (l.text.empty()) continue;
    const Rect r = help_line_area(l, font_size);
    // Grows the box to the union of every non-empty line's area; with no such line it stays
    // nullopt.
    box = box ? Rect{std::min(box->x0, r.x0), std::min(box->y0, r.y0), std::max(box->x1, r.x1), std::max(box->y1, r.y1)}
              : r;
  }
  return box;
}

std::vector<StatsLine> marked_stats_lines(std::span<const float> shares, double events,
                                          std::span<const std::string> labels,
                                          std::span<const std::array<std::int32_t, 3>> colours) {
  std::vector<StatsLine> out;
  // Takes at most ten values, 0 to 9, however long the span.
  for (std::size_t v = 0; v < shares.size() && v < 10; ++v) {
    const double share = shares[v];
    // Zero, negative and NaN shares all fail share > 0 and drop out.
    if (!(share > 0)) continue;
    StatsLine line;
    line.value = static_cast<int>(v);
    if (v == 0) {
      line.swatch = {0.5f, 0.5f, 0.5f};
    } else if (v - 1 < colours.size()) {
      const auto& c = colours[v - 1];
      line.swatch = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
    }
    const std::string label = v == 0 ? "Unmarked" : v - 1 < labels.size() ? labels[v - 1] : std::string();
    // A share of 0.25 with 1000 events gives 250.
    const double count = share * events;
    // The count is clamped inside the range of long long before the cast, which truncates toward
    // zero; a non-finite count becomes 0.
    const long long whole = std::isfinite(count) ? static_cast<long long>(std::clamp(count, -9e18, 9e18)) : 0;
    line.text = label + " " + std::to_string(whole) + " (" + to_string_with_precision(share * 100.0, 6) + " %)";
    out.push_back(std::move(line));
  }
  return out;
}

// ---- background patterns ----

int hexagon_count(bool fade_in) { return fade_in ? 2 * 100 * 100 : 200 * 200 + 100 * 200; }

namespace {

// The corners of a hexagon of the grid, from the top clockwise, back to the top.
struct HexCorners {
  // The seventh entry repeats the first, so edge e runs from corner e to corner e + 1 for e from 0
  // to 5.
  double x[7], y[7];
};
HexCorners hex_corners() {
  // 0.866 approximates √3 / 2, the half-width of a hexagon of radius r with a corner at the top.
  const double r = kHexRadius, hw = 0.866 * r;
  return {{0, hw, hw, 0, -hw, -hw, 0}, {r, r / 2, -r / 2, -r, -r / 2, r / 2, r}};
}

// The two sets of centres: A (i, j) at (2 hw i, 3 r j), B (i, j) at (hw + 2 hw i, 1.5 r + 3 r j).
struct HexLattice {
  int a_lo, a_hi, b_i_lo, b_i_hi, b_j_lo, b_j_hi;
  // A uses one range for i and j alike; B has a separate range for each.
  bool a(int i, int j) const { return i >= a_lo && i <= a_hi && j >= a_lo && j <= a_hi; }
  bool b(int i, int j) const { return i >= b_i_lo && i <= b_i_hi && j >= b_j_lo && j <= b_j_hi; }
};
HexLattice hex_lattice(bool fade_in) {
  // With the fade, 100 x 100 A plus 100 x 100 B gives 20,000 hexagons; without it, 200 x 200 A
  // plus 100 x 200 B gives 60,000, matching hexagon_count.
  return fade_in ? HexLattice{-50, 49, -50, 49, -50, 49} : HexLattice{-100, 99, -50, 49, -100, 99};
}

}  // namespace

void hexagon_grid_lines_each_edge(bool fade_in, std::vector<float>& xy) {
  // Clears the output first, so the vector holds only this grid.
  xy.clear();
  const HexCorners k = hex_corners();
  const HexLattice l = hex_lattice(fade_in);
  const double r = kHexRadius, hw = 0.866 * r;
  auto hexagon = [&](double cx, double cy) {
    for (int e = 0; e < 6; ++e)
      for (const float v : {static_cast<float>(cx + k.x[e]), static_cast<float>(cy + k.y[e]),
                            static_cast<float>(cx + k.x[e + 1]), static_cast<float>(cy + k.y[e + 1])})
        xy.push_back(v);
  };
  for (int i = l.a_lo; i <= l.a_hi; ++i)
    for (int j = l.a_lo; j <= l.a_hi; ++j) hexagon(2 * hw * i, 3 * r * j);
  for (int i = l.b_i_lo; i <= l.b_i_hi; ++i)
    for (int j = l.b_j_lo; j <= l.b_j_hi; ++j) hexagon(hw + 2 * hw * i, 1.5 * r + 3 * r * j);
}

void hexagon_grid_lines(bool fade_in, const Rect& visible, double margin, std::vector<float>& xy) {
  xy.clear();
  const HexCorners k = hex_corners();
  const HexLattice l = hex_lattice(fade_in);
  const double r = kHexRadius, hw = 0.866 * r;
  // Also grown by the hexagon's half-width and radius, so a hexagon whose centre lies outside keep
  // cannot reach visible plus margin.
  const Rect keep{visible.x0 - margin - hw, visible.y0 - margin - r, visible.x1 + margin + hw, visible.y1 + margin + r};
  // Neighbours share edges: a hexagon draws its three right-hand edges (to the upper-right,
  // right and lower-right neighbours) and a left-hand edge only where that neighbour is not in
  // the grid. A neighbour left out for lying outside `keep` takes only edges that cannot show.
  auto hexagon = [&](double cx, double cy, bool lower_left, bool left, bool upper_left) {
    if (!fade_in && !keep.contains(cx, cy)) return;
    // Edges 0 to 2 face the upper-right, right and lower-right neighbours. Edges 3, 4 and 5 are
    // shared with the lower-left, left and upper-left neighbours and are drawn only where that
    // neighbour is missing.
    const bool draw[6] = {true, true, true, !lower_left, !left, !upper_left};
    for (int e = 0; e < 6; ++e) {
      if (!draw[e]) continue;
      xy.push_back(static_cast<float>(cx + k.x[e]));
      xy.push_back(static_cast<float>(cy + k.y[e]));
      xy.push_back(static_cast<float>(cx + k.x[e + 1]));
      xy.push_back(static_cast<float>(cy + k.y[e + 1]));
    }
  };
  for (int i = l.a_lo; i <= l.a_hi; ++i)
    for (int j = l.a_lo; j <= l.a_hi; ++j)
      hexagon(2 * hw * i, 3 * r * j, l.b(i - 1, j - 1), l.a(i - 1, j), l.b(i - 1, j));
  for (int i = l.b_i_lo; i <= l.b_i_hi; ++i)
    for (int j = l.b_j_lo; j <= l.b_j_hi; ++j)
      hexagon(hw + 2 * hw * i, 1.5 * r + 3 * r * j, l.a(i, j), l.b(i - 1, j), l.a(i, j + 1));
}

void noise_mosaic(Rgb t, float intensity, std::vector<std::uint8_t>& rgb) {
  // The buffer holds 400 x 400 x 3 = 480,000 bytes.
  rgb.resize(static_cast<std::size_t>(kNoiseSquares) * kNoiseSquares * 3);
  // A generator of the mosaic's own, seeded afresh for every frame.
  std::minstd_rand gen(3);
  const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int i = 0; i < kNoiseSquares; ++i)
    for (int j = 0; j < kNoiseSquares; ++j) {
      // n runs from 1 to 100. With n 100 at intensity 1, k is 0.5, so a text red of 0.8 becomes
      // 0.4 x 255 = 102.
      const auto n = static_cast<float>(gen() % 100 + 1);
      const float k = n * 0.005f * intensity;
      std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(j) * kNoiseSquares + static_cast<std::size_t>(i)) * 3;
      p[0] = byte(t.r * k);
      p[1] = byte(t.g * k);
      p[2] = byte(t.b * k);
    }
}

const std::vector<float>& HexagonGridCache::lines(bool fade_in, const Rect& visible, double margin) {
  // The comparisons are exact, so any change at all, even a rounding difference in the rectangle,
  // triggers a rebuild.
  const bool same = built_ && fade_in == fade_in_ && visible.x0 == visible_.x0 && visible.y0 == visible_.y0 &&
                    visible.x1 == visible_.x1 && visible.y1 == visible_.y1 && margin == margin_;
  if (!same) {
    hexagon_grid_lines(fade_in, visible, margin, xy_);
    built_ = true;
    fade_in_ = fade_in;
    visible_ = visible;
    margin_ = margin;
    ++builds_;
  }
  // The returned vector is the cache's own; a later call that rebuilds overwrites its contents.
  return xy_;
}

const std::vector<std::uint8_t>& NoiseMosaicCache::image(Rgb text, float intensity) {
  // Rebuilds on the first call or when the colour or intensity differs exactly; the returned bytes
  // belong to the cache and change on the next rebuild.
  if (!built_ || !(text == text_) || intensity != intensity_) {
    noise_mosaic(text, intensity, rgb_);
    built_ = true;
    text_ = text;
    intensity_ = intensity;
    ++builds_;
  }
  return rgb_;
}

}  // namespace trevant
