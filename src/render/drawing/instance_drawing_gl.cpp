#include "render/drawing/instance_drawing_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "calibration/calibration_state.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "render/drawing/centroids_gl.h"
#include "render/drawing/drawing_state.h"
#include "render/drawing/instance_drawing.h"
#include "render/frame/font.h"
#include "render/frame/font_gl.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_setup.h"
#include "render/frame/frame_setup_gl.h"
#include "render/frame/scene_panels.h"
#include "render/frame/scene_panels_gl.h"
#include "render/frame/widgets.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/builders/sky_sphere.h"
#include "vis3d/model/bearing_error_rose.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr float kPointSize = 2.0f;
constexpr float kWhiteLinePointSize = 9.0f;
constexpr float kHullCentreSize = 6.0f;
constexpr double kLabelSize = 0.7;  // of the frame's font size
constexpr double kLimitOffset = -0.06;  // the limits sit beside their axis ends
// The depth the ground kept under writing takes: short of the far plane, where the backdrop lies,
// and beyond anything the scene draws.
constexpr double kWritingGroundDepth = 1.0 - 1.0 / (1 << 20);
constexpr double kCompassArrowScale = 0.5, kCompassArrowAhead = 0.5, kCompassMeshSize = 0.8;

struct Context;
void draw_turned_compass(const Context& c, const Visualisation& v);

// The box of one line of text appended to the buffers with a capital's height all round, in
// the x-y plane at z of the drawing's space.
struct WritingBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, z = 0;
};

struct Context {
  const render_frame_inputs& in;
  const App& app;
  const WidgetContext& w;
  TextBuffers& text;
  std::vector<WritingBox>& writing;  // the boxes of the lines appended since the last draw
};

// `count` vertices from client arrays: three floats of position and four of colour each.
void draw_rgba_arrays(GLenum mode, const float* xyz, const float* rgba, std::size_t count) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, xyz);
  glColorPointer(4, GL_FLOAT, 0, rgba);
  glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// ---- frame and labels ----

void draw_frame(InstanceFrame f, Rgb text) {
  if (f == InstanceFrame::None) return;
  glColor4f(text.r, text.g, text.b, 0.6f);
  glBegin(GL_LINES);
  glVertex3d(-1, 0, 0);
  glVertex3d(1, 0, 0);
  glVertex3d(0, -1, 0);
  glVertex3d(0, 1, 0);
  if (f == InstanceFrame::Axes3d) {
    glVertex3d(0, 0, -1);
    glVertex3d(0, 0, 1);
  }
  glEnd();
}

// The box of a line of `characters` written from (x, y, z) at `size`.
void note_writing(const Context& c, std::size_t characters, double x, double y, double z, double size) {
  if (characters == 0) return;
  const double cap = kGlyphGridHeight / kGlyphGridUnitsPerSize * size, m = cap;
  c.writing.push_back({x - m, y - kTextTailDepth * size - m, x + static_cast<double>(characters) * kGlyphAdvance * size + m,
                       y + cap + m, z});
}

// Appends the glyphs of one glyph string at (x, y, z); glyphs outside the font are left out,
// their place kept.
void append_glyphs(const Context& c, std::span<const std::int32_t> glyphs, double x, double y, double z, double size) {
  int step = 0;
  for (const std::int32_t g : glyphs) {
    if (drawable_glyph(g)) add_glyph(c.w.font, c.text, g, step, x, y, z, size);
    ++step;
  }
  note_writing(c, glyphs.size(), x, y, z, size);
}

void append_line(const Context& c, std::string_view text, double x, double y, double z, double size) {
  append_text(c.w.font, c.text, text, x, y, z, size);
  note_writing(c, text.size(), x, y, z, size);
}

void reset_text(const Context& c) {
  c.text.reset();
  c.writing.clear();
}

// Over a patterned backdrop, the ground about each appended line is kept plain: its box writes
// depth a hair short of the far plane and no colour. The backdrop, which fills only the pixels no
// layer of the scene touched, leaves the box the colour the scene clears to, so the smoothed
// strokes, blended over that colour, read as they do with no pattern; no pixel the scene drew
// changes, and what is drawn later still draws over it.
void keep_ground_under_writing(const Context& c) {
  if (!patterned_backdrop(c.w.background_mode) || c.writing.empty()) return;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthRange(kWritingGroundDepth, kWritingGroundDepth);
  glBegin(GL_QUADS);
  for (const WritingBox& b : c.writing) {
    glVertex3d(b.x0, b.y0, b.z);
    glVertex3d(b.x1, b.y0, b.z);
    glVertex3d(b.x1, b.y1, b.z);
    glVertex3d(b.x0, b.y1, b.z);
  }
  glEnd();
  glDepthRange(0.0, 1.0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Draws what was appended, in the text colour; nothing when nothing was (every draw costs the
// software renderer a pass over its buffers).
void draw_appended_text(const Context& c) {
  if (c.text.strip_counter > 0) {
    keep_ground_under_writing(c);
    glColor3f(c.w.text.r, c.w.text.g, c.w.text.b);
    draw_text_buffers(c.text, 0, 1, 2, 1, 1, 1);
  }
  reset_text(c);
}

// The axis labels, and the limits at the two ends of each axis, as one block of text.
void draw_axis_labels(const Context& c, const Visualisation& v, const CommonLimits& linked) {
  const double size = c.w.font_size * kLabelSize;
  reset_text(c);
  for (const AxisLabel& l : axis_labels(v))
    append_glyphs(c, label_glyphs(v, *l.table, l.label, l.axis), l.at[0], l.at[1], l.at[2], size);
  AxisLimits l = axis_limits(v, linked);
  // Along x and z a label takes its text's width, along y a line and a half of capitals.
  const auto width = [&](std::size_t a) {
    return static_cast<double>(std::max(limit_text(l.values[2 * a]).size(), limit_text(l.values[2 * a + 1]).size()) + 1) *
           kGlyphAdvance * size;
  };
  const double line = 1.5 * kGlyphGridHeight / kGlyphGridUnitsPerSize * size;
  keep_limit_labels_apart(l, {width(0), line, width(2)});
  for (int a = 0; a < l.axes; ++a) {
    const auto i = static_cast<std::size_t>(a);
    if (!l.shown[i]) continue;
    for (int end = 0; end < 2; ++end) {
      std::array<double, 3> at{};
      at[i] = l.at[2 * i + static_cast<std::size_t>(end)];
      at[i == 1 ? 0 : 1] += kLimitOffset;  // beside the axis: below x and z, left of y
      append_line(c, limit_text(l.values[2 * i + static_cast<std::size_t>(end)]), at[0], at[1], at[2],
                  size);
    }
  }
  draw_appended_text(c);
}

// The start and stop times below the frame, not turned with the instance.
void draw_time_labels(const Context& c, const Visualisation& v) {
  const double size = c.w.font_size * kLabelSize;
  reset_text(c);
  append_glyphs(c, glyph_string(v.start_time_glyphs), -1, -1.35, 0, size);
  append_glyphs(c, glyph_string(v.stop_time_glyphs), -1, -1.5, 0, size);
  draw_appended_text(c);
}

// Below the spherical histogram's frame: while its events are given their facets, how far that
// has come (the scene is drawn on as it runs); then the share of the split's events that fell in
// a facet (the facets' acceptance angles leave gaps, and the events in them count nowhere).
void draw_facet_share(const Context& c, int slot, const Visualisation& v) {
  if (v.type != 5) return;
  std::string t;
  if (c.app.builders.legacy.which_3d_dubai_plot_processing == slot + 1)
    t = "Facets: " + c.app.vis3d.older.sky_scraper_calculate.text();
  else if (v.facets_ready)
    t = "Events in facets: " + platform::format_fixed(100.0 * v.facet_share, 1) + " %";
  if (t.empty()) return;
  reset_text(c);
  append_line(c, t, -1, -1.2, 0, c.w.font_size * kLabelSize);
  draw_appended_text(c);
}

// ---- blocks ----

void draw_points(const Context& c, int slot, const Visualisation& v) {
  const BuilderPools& pools = c.app.builders.pools;
  const std::span<const double> xyz = pools.points(slot), rgba = pools.colours(slot);
  const std::int64_t n = drawable_points(v.point_count, xyz.size(), rgba.size());
  if (n == 0) return;
  glPointSize(kPointSize);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_DOUBLE, 0, xyz.data());
  glColorPointer(4, GL_DOUBLE, 0, rgba.data());
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(n));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPointSize(1.0f);
}

// "White line position": a large point on the last point before the left white line (the
// builder counts the points before it; 0 when there is none).
void draw_white_line_point(const Context& c, int slot, const Visualisation& v) {
  if (!v.show_white_line_position || v.white_line_point < 1) return;
  const std::span<const double> xyz = c.app.builders.pools.points(slot);
  const std::int64_t n = drawable_points(v.point_count, xyz.size(), xyz.size() / 3 * 4);
  const std::int64_t p = v.white_line_point - 1;
  if (p >= n) return;
  glPointSize(kWhiteLinePointSize);
  glColor4f(c.w.text.r, c.w.text.g, c.w.text.b, 1.0f);
  glBegin(GL_POINTS);
  glVertex3dv(xyz.data() + 3 * p);
  glEnd();
  glPointSize(1.0f);
}

// The full-magnetometry spheres' tick marks (two segments per sphere, green when selected).
void draw_full_mag_ticks(const Context& c) {
  const FullMagState& s = c.app.builders.full_mag;
  const std::size_t vertices =
      std::min(s.all_mag_array_selected_indicator.size() / 3, s.all_mag_array_selected_indicator_col.size() / 4);
  if (vertices < 2) return;
  glLineWidth(2.0f);
  draw_rgba_arrays(GL_LINES, s.all_mag_array_selected_indicator.data(), s.all_mag_array_selected_indicator_col.data(),
                   vertices - vertices % 2);
  glLineWidth(1.0f);
}

// Coloured primitives from `xyz` (3 per vertex) with one colour-map colour per `per` vertices.
void draw_levelled(const Context& c, GLenum mode, std::span<const float> xyz, std::span<const float> level, int per,
                   int map, float alpha) {
  if (level.empty()) return;
  std::vector<float> rgba;
  rgba.reserve(level.size() * static_cast<std::size_t>(per) * 4);
  for (const float l : level) {
    const std::array<float, 3> col = colourmap_colour(c.app.vis3d.colourmap_bank_array, map, l);
    for (int k = 0; k < per; ++k) rgba.insert(rgba.end(), {col[0], col[1], col[2], alpha});
  }
  draw_rgba_arrays(mode, xyz.data(), rgba.data(), level.size() * static_cast<std::size_t>(per));
}

void draw_histogram_1d2d(const Context& c, int slot, const Visualisation& v) {
  const HistogramBars bars =
      histogram_bars(c.app.builders.pools.bin_heights(slot), v.bins_x, v.bins_y, v.y_axis_enabled);
  // The bars' opacity: "2-D histogram opacity (%)" of the 3-D page.
  const auto opacity = static_cast<float>(std::clamp(c.app.render.opengl_2dhist_opacity_val, 0.0, 1.0));
  // With "K-means" on, each bin of a 2-D histogram in its node's colour (the tags of the last run).
  const std::size_t cells = static_cast<std::size_t>(std::max(v.bins_x, 0)) * static_cast<std::size_t>(std::max(v.bins_y, 0));
  if (v.kmeans_enabled && v.y_axis_enabled && v.kmeans_bin_tag.size() >= cells && !bars.cell.empty()) {
    const auto& nodes = c.app.builders.kmeans_node_colour;
    std::vector<float> rgba;
    rgba.reserve(bars.cell.size() * 16);
    for (const std::int32_t b : bars.cell) {
      const std::int32_t t = v.kmeans_bin_tag[static_cast<std::size_t>(b)];
      std::array<float, 4> col{0.4f, 0.4f, 0.4f, opacity};
      if (t > 0) {
        const std::size_t n = static_cast<std::size_t>(t - 1) % kKmeansNodes;
        col = {nodes[4 * n], nodes[4 * n + 1], nodes[4 * n + 2], opacity};
      }
      for (int k = 0; k < 4; ++k) rgba.insert(rgba.end(), col.begin(), col.end());
    }
    draw_rgba_arrays(GL_QUADS, bars.xyz.data(), rgba.data(), bars.cell.size() * 4);
  } else {
    draw_levelled(c, GL_QUADS, bars.xyz, bars.level, 4, v.colourmap_index, opacity);
  }
  // "Cumulative frequency": the running count of the first row over its largest, in the text colour.
  if (v.opt_1d2d_hist_cumu_freq) {
    const std::vector<float> curve = cumulative_curve(v.hist_cumulative, v.bins_x, v.cumulative_max, v.y_axis_enabled);
    if (!curve.empty()) {
      glColor4f(c.w.text.r, c.w.text.g, c.w.text.b, 0.9f);
      glLineWidth(2.0f);
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, curve.data());
      glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(curve.size() / 3));
      glDisableClientState(GL_VERTEX_ARRAY);
      glLineWidth(1.0f);
    }
  }
  // The convex hull of the occupied bins (column, row) at the floor.
  const std::size_t corners = std::min(v.hull_points_x.size(), v.hull_points_y.size());
  if (!v.y_axis_enabled || corners < 2 || bars.level.empty()) return;
  const double wx = 2.0 / v.bins_x, wy = 2.0 / v.bins_y;
  glColor3f(c.w.text.r, c.w.text.g, c.w.text.b);
  glBegin(GL_LINE_LOOP);
  for (std::size_t i = 0; i < corners; ++i)
    glVertex3d(-1 + (v.hull_points_x[i] + 0.5) * wx, -1 + (v.hull_points_y[i] + 0.5) * wy, 0);
  glEnd();
  // Its centre: the middle of the occupied bins' extents.
  glPointSize(kHullCentreSize);
  glBegin(GL_POINTS);
  glVertex3d(-1 + (v.hull_centre_x + 0.5) * wx, -1 + (v.hull_centre_y + 0.5) * wy, 0);
  glEnd();
  glPointSize(1.0f);
}

// The whole triangles of an index list over `vertex_count` vertices: the list itself when every
// index lies below the count, else its checked copy in `checked`.
std::span<const std::uint32_t> whole_triangles(std::span<const std::uint32_t> listed, std::size_t vertex_count,
                                               std::vector<std::uint32_t>& checked) {
  const std::span<const std::uint32_t> inds = listed.first(listed.size() - listed.size() % 3);
  if (indices_within(inds, vertex_count)) return inds;
  checked = checked_triangles(listed, vertex_count);
  return checked;
}

void draw_spherical_histogram(const Context& c, int slot, const Visualisation& v) {
  // The layer the "Height" row chose, in its logarithmic form when that is on; one block per facet
  // at the facet's own direction.
  const BuilderPools& pools = c.app.builders.pools;
  const std::size_t facets = static_cast<std::size_t>(sky_facet_count(held_sky_resolution(v.dubai_resolution)));
  const std::vector<float> level =
      sky_facet_levels(v.dubai_logarithmic ? pools.sky_log(slot) : pools.sky(slot), v.channel_y, facets);
  if (level.empty()) return;
  const SkyBlocks blocks = sky_facet_blocks(v.dubai_resolution, level);
  draw_levelled(c, GL_QUADS, blocks.xyz, blocks.level, 4, v.colourmap_index, 1.0f);
}

void draw_rose(const Context& c, int slot, const Visualisation& v) {
  const std::span<const double> heights = c.app.builders.pools.bin_heights(slot);
  const auto& colours = c.app.bookmarks.marked_events_colours_array;
  for (int k = 0; k < kRoseClasses; ++k) {
    const std::vector<float> t = rose_sectors(heights, k);
    if (t.empty()) continue;
    // Class 0 holds every event; class k the events marked k.
    if (k == 0 || static_cast<std::size_t>(k - 1) >= colours.size()) {
      glColor4f(c.w.text.r, c.w.text.g, c.w.text.b, 0.5f);
    } else {
      const auto& m = colours[static_cast<std::size_t>(k - 1)];
      glColor4f(m[0] / 255.0f, m[1] / 255.0f, m[2] / 255.0f, 0.5f);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, t.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(t.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  // The outer circle.
  glColor4f(c.w.text.r, c.w.text.g, c.w.text.b, 0.6f);
  glBegin(GL_LINE_LOOP);
  for (int b = 0; b < kRoseBins; ++b) {
    const double a = 2 * std::numbers::pi * b / kRoseBins;
    glVertex3d(std::sin(a), std::cos(a), 0);
  }
  glEnd();
  // The mean heading of the events (class 0, or the filter's class) as a line from the centre as
  // long as its r, and the axial mean as a line through the centre; a rose of bearing errors
  // weighs errors, not headings, and has neither.
  if (is_bearing_error_rose(v)) return;
  const auto cls = static_cast<std::size_t>(v.marked_events_filter >= 1 && v.marked_events_filter < kRoseClasses ? v.marked_events_filter : 0);
  const double deg = std::numbers::pi / 180;
  const double m = v.rose_mean_angle[cls] * deg, r = std::clamp(v.rose_mean_r[cls], 0.0, 1.0);
  const double ax = v.rose_axial_mean * deg, ar = std::clamp(v.rose_axial_r, 0.0, 1.0);
  glLineWidth(2.0f);
  glColor4f(c.w.text.r, c.w.text.g, c.w.text.b, 1.0f);
  glBegin(GL_LINES);
  glVertex3d(0, 0, 0);
  glVertex3d(r * std::sin(m), r * std::cos(m), 0);
  glEnd();
  glLineWidth(1.0f);
  glColor4f(c.w.text.r, c.w.text.g, c.w.text.b, 0.5f);
  glBegin(GL_LINES);
  glVertex3d(-ar * std::sin(ax), -ar * std::cos(ax), 0);
  glVertex3d(ar * std::sin(ax), ar * std::cos(ax), 0);
  glEnd();
}

// The blocks of a 3-D histogram with their colours, kept per slot from one frame to the next: they
// are made again only when the counts, the side or the colours of the map they were made from
// change (a build or a morph step), so a frame of the same histogram only draws.
struct Hist3dArrays {
  std::uint64_t made_from = 0;
  std::vector<float> xyz, rgba;
};

// FNV-1a over the side, the map, the cells in use and the map's colours.
std::uint64_t hist3d_fingerprint(std::span<const std::int32_t> counts, int n, std::span<const double> bank, int map) {
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](std::uint64_t x) { h = (h ^ x) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(n));
  mix(static_cast<std::uint64_t>(map));
  const std::size_t side = n >= 1 && n <= kHist3dSide ? static_cast<std::size_t>(n) : 0;
  const std::size_t cells = std::min(side * side * side, counts.size());
  for (std::size_t i = 0; i < cells; ++i) mix(static_cast<std::uint32_t>(counts[i]));
  const std::size_t one_map = static_cast<std::size_t>(kColourmapValues);
  const std::size_t from = static_cast<std::size_t>(std::max(map, 0)) * one_map;
  for (std::size_t i = from; i < std::min(from + one_map, bank.size()); ++i)
    mix(std::bit_cast<std::uint64_t>(bank[i]));
  return h;
}

void draw_histogram_3d(const Context& c, int slot, const Visualisation& v) {
  static std::vector<Hist3dArrays> kept;
  if (slot < 0) return;
  if (kept.size() <= static_cast<std::size_t>(slot)) kept.resize(static_cast<std::size_t>(slot) + 1);
  Hist3dArrays& a = kept[static_cast<std::size_t>(slot)];
  const std::span<const std::int32_t> counts = c.app.builders.pools.hist3d(slot);
  const std::span<const double> bank = c.app.vis3d.colourmap_bank_array;
  const std::uint64_t now = hist3d_fingerprint(counts, v.hist3d_bins, bank, v.colourmap_index);
  if (now != a.made_from || a.xyz.empty()) {
    Hist3dCells blocks = hist3d_blocks(counts, v.hist3d_bins);
    a.xyz = std::move(blocks.xyz);
    a.rgba.clear();
    a.rgba.reserve(blocks.level.size() * 16);
    for (const float l : blocks.level) {
      const std::array<float, 3> col = colourmap_colour(bank, v.colourmap_index, l);
      for (int k = 0; k < 4; ++k) a.rgba.insert(a.rgba.end(), {col[0], col[1], col[2], 1.0f});
    }
    a.made_from = now;
  }
  if (!a.rgba.empty()) draw_rgba_arrays(GL_QUADS, a.xyz.data(), a.rgba.data(), a.rgba.size() / 4);
}

// ---- the XYZ dot plot's axis histograms, exclude sphere and k-means nodes ----

constexpr float kNodeCentreSize = 10.0f;

void draw_lines(std::span<const float> xyz) {
  if (xyz.size() < 6) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, xyz.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(xyz.size() / 3));
  glDisableClientState(GL_VERTEX_ARRAY);
}

void draw_dotplot_aids(const Context& c, const Visualisation& v) {
  const Rgb t = c.w.text;
  // The axis histograms along the frame's three edges.
  glColor4f(t.r, t.g, t.b, 0.35f);
  const std::array<const std::vector<float>*, 3> hist{&v.axis_hist_x, &v.axis_hist_y, &v.axis_hist_z};
  for (int a = 0; a < 3; ++a) {
    // Scaled by the builder's largest count of the axis.
    const std::vector<float> bars = axis_histogram_bars(*hist[static_cast<std::size_t>(a)], v.axis_hist_bins, a,
                                                        v.axis_hist_limits[static_cast<std::size_t>(a) + 3]);
    if (bars.empty()) continue;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, bars.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(bars.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  // The exclude sphere where the clustering leaves points out: its centre among the drawn points.
  if (v.exclude_sphere) {
    glColor4f(t.r, t.g, t.b, 0.7f);
    draw_lines(wire_sphere(v.exclude_sphere_x, v.exclude_sphere_y, v.exclude_sphere_z, v.exclude_sphere_diameter * 0.5));
  }
  // The k-means node centres in their node colours, and the nodes added by hand.
  const auto& colours = c.app.builders.kmeans_node_colour;
  const int k = std::clamp(v.kmeans_k, 0, static_cast<int>(kKmeansNodes));
  glPointSize(kNodeCentreSize);
  glBegin(GL_POINTS);
  if (v.kmeans_enabled && v.kmeans_manual_seed < 2)
    for (int n = 0; n < k; ++n) {
      const auto i = static_cast<std::size_t>(n);
      glColor4f(colours[4 * i], colours[4 * i + 1], colours[4 * i + 2], 1.0f);
      glVertex3d(v.kmeans_node_x[i], v.kmeans_node_y[i], v.kmeans_node_z[i]);
    }
  glColor4f(t.r, t.g, t.b, 1.0f);
  const int added = std::clamp(v.kmeans_nodes_added, 0, static_cast<int>(kKmeansNodes));
  for (int n = 0; n < added; ++n) {
    const auto i = static_cast<std::size_t>(n);
    glVertex3d(v.kmeans_manual_x[i], v.kmeans_manual_y[i], v.kmeans_manual_z[i]);
  }
  glEnd();
  glPointSize(1.0f);
}

// ---- the 1-D/2-D histogram's islands, picked bins and water-level curves ----

void draw_histogram_islands(const Context& c, int slot, const Visualisation& v) {
  const Rgb t = c.w.text;
  // The rows flagged for "Mark flagged rows", cyan across the floor.
  if (const std::vector<float> rows = flagged_row_quads(v.row_flags, v.y_axis_enabled ? v.bins_y : 1); !rows.empty()) {
    glColor4f(0.1f, 0.9f, 0.9f, 0.35f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, rows.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(rows.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  if (v.y_axis_enabled) {
    const IslandQuads q = island_quads(c.app.builders.pools.bin_heights(slot),
                                       v.islands_enabled ? std::span<const std::int32_t>(v.hist_island_id)
                                                         : std::span<const std::int32_t>(),
                                       v.hist_bin_selected, v.bins_x, v.bins_y);
    if (!q.island.empty()) {
      // Each island in a node colour, the chosen island white, the picked bins yellow.
      const auto& colours = c.app.builders.kmeans_node_colour;
      std::vector<float> rgba;
      rgba.reserve(q.island.size() * 16);
      for (const std::int32_t id : q.island) {
        std::array<float, 4> col{1.0f, 0.9f, 0.1f, 0.9f};
        if (id == v.island_selected + 1) {
          col = {1.0f, 1.0f, 1.0f, 0.9f};
        } else if (id >= 2) {
          const auto n = static_cast<std::size_t>(id - 2) % kKmeansNodes;
          col = {colours[4 * n], colours[4 * n + 1], colours[4 * n + 2], 0.6f};
        }
        for (int corner = 0; corner < 4; ++corner) rgba.insert(rgba.end(), col.begin(), col.end());
      }
      draw_rgba_arrays(GL_QUADS, q.xyz.data(), rgba.data(), q.island.size() * 4);
    }
  }
  if (!v.hull_and_levels) return;
  const WaterCurves w = water_level_curves(v.level_volume, v.level_bins, v.hull_total, v.hull_area);
  if (w.data.empty()) return;
  glColor4f(t.r, t.g, t.b, 0.5f);
  glBegin(GL_LINE_LOOP);
  glVertex3d(kCurveLeft, -1, 0);
  glVertex3d(kCurveRight, -1, 0);
  glVertex3d(kCurveRight, 1, 0);
  glVertex3d(kCurveLeft, 1, 0);
  glEnd();
  glEnableClientState(GL_VERTEX_ARRAY);
  glColor4f(0.2f, 0.6f, 1.0f, 1.0f);
  glVertexPointer(2, GL_FLOAT, 0, w.data.data());
  glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(w.data.size() / 2));
  glColor4f(1.0f, 0.5f, 0.1f, 1.0f);
  glVertexPointer(2, GL_FLOAT, 0, w.hull.data());
  glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(w.hull.size() / 2));
  glDisableClientState(GL_VERTEX_ARRAY);
  const double size = c.w.font_size * kLabelSize;
  reset_text(c);
  append_line(c, "% data", kCurveLeft, 1.08, 0, size);
  append_line(c, "% convex hull", kCurveLeft, 1.16, 0, size);
  draw_appended_text(c);
}

void draw_point_compass(const Context& c, const Visualisation& v) {
  // The heading at the left white line turns the animal and its arrow (north up, clockwise), and
  // is written below them.
  const App& app = c.in.app;
  const std::int64_t at = app.store.split_ready() ? app.mainloop.Left_extreme_value + app.overlay.values_slider_value : -1;
  const CompassReading reading = compass_reading(app.store.split_ready() ? std::span<const std::int32_t>(app.store.channel(CH_HEADING))
                                                                         : std::span<const std::int32_t>(),
                                                 at);
  reset_text(c);
  append_line(c, reading.text, -1, -1.2, 0, c.w.font_size * kLabelSize);
  draw_appended_text(c);
  glPushMatrix();
  glRotated(-reading.degrees, 0, 0, 1);
  draw_turned_compass(c, v);
  glPopMatrix();
}

void draw_turned_compass(const Context& c, const Visualisation& v) {
  // The arrow (pointing towards -y) ahead of the animal.
  glPushMatrix();
  glTranslated(0, -kCompassArrowAhead, 0);
  glScaled(kCompassArrowScale, kCompassArrowScale, kCompassArrowScale);
  draw_3d_arrow();
  glPopMatrix();
  const auto slot = animal_mesh_slot(v.animal_mesh_index, c.in.mesh_vertices);
  if (!slot || *slot >= c.in.meshVertIndices.size()) return;
  const std::vector<float>& verts = c.in.mesh_vertices[*slot];
  const std::vector<std::uint32_t>& listed = c.in.meshVertIndices[*slot];
  const std::size_t vertex_count = verts.size() / 3;
  std::vector<std::uint32_t> checked;
  const std::span<const std::uint32_t> inds = whole_triangles(listed, vertex_count, checked);
  if (inds.empty()) return;
  // The mesh fills most of the instance's cube.
  float extent = 0;
  for (std::size_t i = 0; i < vertex_count * 3; ++i)
    if (std::isfinite(verts[i])) extent = std::max(extent, std::abs(verts[i]));
  if (extent <= 0) return;
  const float k = static_cast<float>(kCompassMeshSize) / extent;
  glPushMatrix();
  glScalef(k, k, k);
  glColor4f(0.6f, 0.6f, 0.6f, 0.8f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, verts.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(inds.size()), GL_UNSIGNED_INT, inds.data());
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
}

void draw_device_orientations(const Context& c, const Visualisation& v) {
  if (!housing_choice_valid(v.device_orientation_selection)) return;
  const Model& housing = housing_model(v.device_orientation_selection);
  for (int k = 0; k < kDeviceOrientationCount; ++k) {
    const auto turns = orientation_turns(c.in.orientation_orv_visual_matrices, k);
    if (!turns) continue;
    const auto centre = orientation_cell_centre(k);
    glPushMatrix();
    glTranslated(centre[0], centre[1], 0);
    if (k == v.device_24_orientation) {
      const double h = kOrientationCellStep / 2;
      glColor3f(c.w.text.r, c.w.text.g, c.w.text.b);
      glBegin(GL_LINE_LOOP);
      glVertex3d(-h, -h, 0);
      glVertex3d(h, -h, 0);
      glVertex3d(h, h, 0);
      glVertex3d(-h, h, 0);
      glEnd();
    }
    glScaled(kOrientationHousingScale, kOrientationHousingScale, kOrientationHousingScale);
    for (int t = 0; t < turns->count; ++t) {
      const auto i = static_cast<std::size_t>(t);
      glRotatef(turns->degrees[i], turns->axis[i] == 0 ? 1.0f : 0.0f, turns->axis[i] == 1 ? 1.0f : 0.0f,
                turns->axis[i] == 2 ? 1.0f : 0.0f);
    }
    draw_model(housing);
    glPopMatrix();
  }
}

// ---- the GPS track ----

void draw_gps_track(const Context& c, int slot, const Visualisation& v) {
  const BuilderPools& pools = c.app.builders.pools;
  const std::span<const double> track = pools.gps(slot), shadow = pools.gps_shadow(slot), rgba = pools.gps_colour(slot);
  const std::int64_t n = gps_track_points(v, track.size(), shadow.size(), rgba.size());
  if (n < 1) return;
  const auto count = static_cast<GLsizei>(n);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_DOUBLE, 0, shadow.data());
  glColor4f(0.5f, 0.5f, 0.5f, 0.6f);
  glDrawArrays(GL_LINE_STRIP, 0, count);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_DOUBLE, 0, track.data());
  glColorPointer(4, GL_DOUBLE, 0, rgba.data());
  glDrawArrays(n > 1 ? GL_LINE_STRIP : GL_POINTS, 0, count);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// ---- parallel coordinates ----

// Primitives from x, y pairs in one colour.
void draw_xy(GLenum mode, std::span<const float> xy) {
  if (xy.size() < 2) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, xy.data());
  glDrawArrays(mode, 0, static_cast<GLsizei>(xy.size() / 2));
  glDisableClientState(GL_VERTEX_ARRAY);
}

void draw_parallel_coordinates(const Context& c, const Visualisation& v) {
  const Rgb t = c.w.text;
  const ParallelFrame f = parallel_frame(v);
  glPushMatrix();
  glScaled(kParallelXScale, 1, 1);
  const ParallelLines& lines = c.app.builders.parallel;
  const std::size_t n = parallel_line_vertices(v, lines);
  if (n > 0) {
    // The lines as built (kept from one frame to the next), plain one-pixel lines: tens of
    // thousands of smoothed lines cost the software renderer many times as much, and over each
    // other their blend hides the smoothing.
    glDisable(GL_LINE_SMOOTH);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, lines.parallel_coords.data());
    glColorPointer(4, GL_FLOAT, 0, lines.parallel_coords_c.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(n));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_LINE_SMOOTH);
  }
  // The axes and their histograms over the lines, which many events make opaque.
  glColor4f(t.r, t.g, t.b, 0.8f);
  draw_xy(GL_LINES, f.axes);
  glColor4f(t.r, t.g, t.b, 0.55f);
  draw_xy(GL_QUADS, f.bars);
  // The bands; the one the mouse moves stands out.
  for (int a = 0; a < kParallelAxes; ++a) {
    const bool selected = a == v.parallel_selected_axis;
    if (selected) glColor4f(1.0f, 0.85f, 0.1f, 1.0f);
    else glColor4f(t.r, t.g, t.b, 0.35f);
    glLineWidth(selected ? 2.0f : 1.0f);
    draw_xy(GL_LINE_LOOP, std::span<const float>(f.bands).subspan(static_cast<std::size_t>(a) * 8, 8));
  }
  glLineWidth(1.0f);
  glPopMatrix();
}

// ---- node-to-node paths ----

constexpr float kNodeMarkerSize = 9.0f;
constexpr double kNodeCountSize = 2.5;   // of the label size
constexpr double kNodeValueSize = 2.0;
constexpr double kNodeTextAbove = 0.07;  // the node value above its marker

// The colour of marked-event value `value` (1 ... 20), or the text colour.
std::array<float, 3> marked_colour(const Context& c, std::int32_t value) {
  const auto& colours = c.app.bookmarks.marked_events_colours_array;
  if (value < 1 || static_cast<std::size_t>(value - 1) >= colours.size())
    return {c.w.text.r, c.w.text.g, c.w.text.b};
  const auto& m = colours[static_cast<std::size_t>(value - 1)];
  return {m[0] / 255.0f, m[1] / 255.0f, m[2] / 255.0f};
}

void draw_node_paths(const Context& c, const Visualisation& v) {
  const NodePathsDrawing d = node_paths(v);
  const double size = c.w.font_size * kLabelSize;
  if (d.rows.empty()) {
    // Nothing to draw says why: no event of the start node among the marked events of the range.
    reset_text(c);
    append_line(c, "No paths from node " + std::to_string(v.node_to_node_start_node), kNodePathCountX,
                0.75, 0, size * kNodeValueSize);
    draw_appended_text(c);
    return;
  }
  const Rgb t = c.w.text;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, d.markers.data());
  glColor4f(t.r, t.g, t.b, 0.6f);
  for (const NodePathRow& r : d.rows)
    glDrawArrays(GL_LINE_STRIP, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
  std::vector<float> rgba;
  rgba.reserve(d.values.size() * 4);
  for (const std::int32_t value : d.values) {
    const std::array<float, 3> m = marked_colour(c, value);
    rgba.insert(rgba.end(), {m[0], m[1], m[2], 1.0f});
  }
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, 0, rgba.data());
  glPointSize(kNodeMarkerSize);
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(d.values.size()));
  glPointSize(1.0f);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // Each path's instance count at its left, each node's value above it.
  reset_text(c);
  for (const NodePathRow& r : d.rows)
    append_line(c, std::to_string(r.instances), kNodePathCountX, r.y, 0, size * kNodeCountSize);
  for (std::size_t i = 0; i < d.values.size(); ++i) {
    const std::string value = std::to_string(d.values[i]);
    append_line(c, value, centred_text_x(d.markers[2 * i], value.size(), size * kNodeValueSize),
                d.markers[2 * i + 1] + kNodeTextAbove, 0, size * kNodeValueSize);
  }
  draw_appended_text(c);
}

// ---- the behavioural cascade ----

constexpr double kSelectedSphereGrowth = 1.35;
constexpr int kRingSegments = 72;

void draw_cascade(const Context& c, const Visualisation& v) {
  const CascadeState& cs = c.app.builders.cascade;
  const CascadeLayout l = cascade_layout(cs);
  if (l.spheres.empty()) return;
  const Rgb t = c.w.text;
  glColor4f(t.r, t.g, t.b, 0.35f);
  for (const CascadeRing& r : l.rings) {
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < kRingSegments; ++k) {
      const double a = 2 * std::numbers::pi * k / kRingSegments;
      glVertex3d(r.x + r.radius * std::sin(a), r.y + r.radius * std::cos(a), 0);
    }
    glEnd();
  }
  // The spheres: the fixed sphere, lit from the viewer by its vertices' z.
  const std::vector<float>& verts = c.in.icosohedron_verts;
  std::vector<std::uint32_t> checked;
  const std::span<const std::uint32_t> inds = whole_triangles(c.in.icosohedron_inds, verts.size() / 3, checked);
  if (inds.empty()) return;
  std::vector<float> shade(verts.size() / 3);
  for (std::size_t i = 0; i < shade.size(); ++i) shade[i] = 0.55f + 0.45f * std::clamp(verts[3 * i + 2], 0.0f, 1.0f);
  std::vector<float> rgba(shade.size() * 4);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, verts.data());
  glColorPointer(4, GL_FLOAT, 0, rgba.data());
  for (const CascadeSphere& s : l.spheres) {
    const bool selected = s.root == v.bh_root && s.layer == v.bh_layer && s.cell == v.bh_cell;
    const auto root = static_cast<std::size_t>(s.root);
    const int layers = static_cast<int>(cs.bc_spheres_per_rung[root].size());
    const std::array<float, 3> col =
        selected ? std::array<float, 3>{1.0f, 1.0f, 1.0f}
                 : cascade_layer_colour(cs, c.app.vis3d.colourmap_bank_array, v.colourmap_index, s.layer, layers);
    for (std::size_t i = 0; i < shade.size(); ++i)
      for (std::size_t k = 0; k < 3; ++k) rgba[4 * i + k] = col[k] * shade[i];
    for (std::size_t i = 0; i < shade.size(); ++i) rgba[4 * i + 3] = 1.0f;
    const double radius = s.radius * (selected ? kSelectedSphereGrowth : 1.0);
    glPushMatrix();
    glTranslated(s.x, s.y, 0);
    glScaled(radius, radius, radius);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(inds.size()), GL_UNSIGNED_INT, inds.data());
    glPopMatrix();
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void draw_block(const Context& c, int slot, const Visualisation& v) {
  switch (instance_block(v.type)) {
    case InstanceBlock::Points:
      draw_points(c, slot, v);
      draw_white_line_point(c, slot, v);
      if (v.type == kFullMagType && v.all_mag_loaded) draw_full_mag_ticks(c);
      if (v.type == 2 || v.type == 12) draw_dotplot_aids(c, v);
      break;
    case InstanceBlock::Histogram1d2d:
      draw_histogram_1d2d(c, slot, v);
      draw_histogram_islands(c, slot, v);
      break;
    case InstanceBlock::SphericalHistogram: draw_spherical_histogram(c, slot, v); break;
    case InstanceBlock::RosePlot: draw_rose(c, slot, v); break;
    case InstanceBlock::Histogram3d: draw_histogram_3d(c, slot, v); break;
    case InstanceBlock::PointCompass: draw_point_compass(c, v); break;
    case InstanceBlock::DeviceOrientation: draw_device_orientations(c, v); break;
    case InstanceBlock::ParallelCoordinates: draw_parallel_coordinates(c, v); break;
    case InstanceBlock::NodeToNode: draw_node_paths(c, v); break;
    case InstanceBlock::BehaviouralCascade: draw_cascade(c, v); break;
    case InstanceBlock::GpsTrack: draw_gps_track(c, slot, v); break;
    case InstanceBlock::None:
    case InstanceBlock::DeadReckoning:
      break;
  }
}

}  // namespace

double instances_projection(const render_frame_inputs& in) {
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
  if (!in.GLpersp) return 1;
  const int h = std::max(in.opengl_3d_height_val, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(in.app.render.scene.GLpersp_FOV, static_cast<double>(in.opengl_3d_width_val) / h, kGizmoNear,
                 in.perspective_far);
  glMatrixMode(GL_MODELVIEW);
  return gizmo_scale(in.app.render.scene.GLpersp_FOV, in.perspective_far);
}

void place_instance(const render_frame_inputs& in, const Visualisation& v, double k, bool turned) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(v.pos_x * k, v.pos_y * k, strip_overlay_z(in.GLpersp, in.perspective_far));
  glScaled(k, k, k);
  if (turned) {
    const Matrix4f turn = instance_turn(v);
    glMultMatrixf(turn.data());
  }
  glScalef(v.scale, v.scale, v.scale);
}

namespace {

// The instances of the slots `changing` picks (the changing instance alone, or all others), in
// slot order.
void draw_instances(const render_frame_inputs& in, RenderOutputs& out, bool changing) {
  const App& app = in.app;
  const VisModelState& m = app.vis3d;
  // A calibration screen has the scene to itself (its spheres, buttons and instructions).
  if (!m.opengl_new_system_enable || magnetometer_screen_open(app)) return;
  const int created = std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size()));
  const int e = changing_instance_slot(app);
  if (changing && e < 0) return;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  std::vector<WritingBox> writing;
  const Context c{in, app, w, buffers, writing};
  const CommonLimits linked =
      common_linked_limits(std::span<const Visualisation>(m.myViz).first(static_cast<std::size_t>(created)));
  {
    LayerDrawingState drawing;
    const double k = instances_projection(in);
    for (int slot = changing ? e : 0; slot < (changing ? e + 1 : created); ++slot) {
      if (!changing && slot == e) continue;
      const Visualisation& v = m.myViz[static_cast<std::size_t>(slot)];
      const InstanceBlock block = instance_block(v.type);
      // "Hide" hides every type: its menu stays, where "Hide: On" brings it back.
      if (block == InstanceBlock::None || v.hidden) continue;
      if (block == InstanceBlock::DeadReckoning) {
        if (!app.drawing.draw_type11_block) continue;
        ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
        app.drawing.draw_type11_block(in, slot);
        // The block leaves blending and smoothing off and may change the projection: the later
        // instances get the layer's state back.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(1.0f);
        instances_projection(in);
        continue;
      }
      place_instance(in, v, k);
      draw_frame(instance_frame(v.type), w.text);
      draw_block(c, slot, v);
      if (app.calibration.view_centroids_cb_val && instance_frame(v.type) == InstanceFrame::Axes3d)
        draw_centroid_lines(app.calibration.centroids);
      draw_axis_labels(c, v, linked);
      if (v.start_time_glyphs[0] != 0 || v.stop_time_glyphs[0] != 0 || v.type == 5) {
        place_instance(in, v, k, false);
        draw_time_labels(c, v);
        draw_facet_share(c, slot, v);
      }
    }
  }
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
  store_text_counters(buffers, out);
}

}  // namespace

void instance_drawing_layer(const render_frame_inputs& in, RenderOutputs& out) { draw_instances(in, out, false); }

void changing_instance_layer(const render_frame_inputs& in, RenderOutputs& out) { draw_instances(in, out, true); }

void install_instance_drawing(App& app) {
  for (RenderLayer& layer : app.render.render_layers)
    if (!layer.draw && layer.name == "instance_drawing")
      layer.draw = instance_drawing_layer;
    else if (!layer.draw && layer.name == "changing_instance")
      layer.draw = changing_instance_layer;
}

}  // namespace trevant
