/*
 * Draws one dead-reckoning view (type 11) with immediate-mode OpenGL and builds that view's menu
 * rows. draw_dead_reckoning_scene checks the slot, then fills a Ctx with the app, the slot's
 * settings, its builder pools, the frame's widget context and a point count clamped to what the
 * pools hold. It then calls the element drawers in a fixed order, with the pure helpers of
 * dead_reckoning_scene.h supplying positions and label text. The drift control and side plots load
 * their own modelview matrices, so the common transform is loaded again before the axes and later
 * elements. A static menu table pairs each hover-flag name with a bar label, a help caption and a
 * value formatter, read by dr_scene_menu_items and dr_scene_menu_rows.
 */
#include "render/frame/dead_reckoning_scene_gl.h"

#include <GL/gl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "gps/dead_reckoning.h"
#include "gps/gps_state.h"
#include "gps/gps_track.h"
#include "render/frame/dead_reckoning_scene.h"
#include "render/frame/font_gl.h"
#include "render/frame/frame_setup_gl.h"
#include "app/render_state.h"
#include "render/frame/widgets_gl.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Capacity in text points; the point storage holds three doubles for each.
constexpr std::size_t kTextPoints = 60000;

// The view's own text buffers: the block writes its labels outside the frame's scratch text.
TextBuffers& text_buffers() {
  static std::vector<double> points(3 * kTextPoints);
  static std::vector<std::int32_t> strips(kTextPoints);
  static TextBuffers b{points, strips};
  // Reset on every call, so each frame's labels start from empty buffers, while the static storage
  // is allocated only once.
  b.reset();
  return b;
}

// Per-frame state handed to every drawer. `n` is the smallest of point_count and the vertices both
// track pools can hold, so any index below it addresses an existing position and colour.
struct Ctx {
  const App& app;
  const Visualisation& v;
  const InstancePools& pools;
  WidgetContext w;
  std::int64_t n = 0;      // track points drawn
  double zb = 0, zt = 0;   // the box's floor and top
  double size = 0.1;       // label size
};

Rgb colourmap_colour(const App& app, int map, double f) {
  const std::vector<double>& bank = app.vis3d.colourmap_bank_array;
  // Maps f in 0...1 onto one of 1000 colour-map entries, treating non-finite f as 0; f = 0.5 picks
  // entry 499.
  const int e = std::clamp(static_cast<int>(999 * (std::isfinite(f) ? f : 0.0)), 0, 999);
  // Each map occupies kColourmapValues doubles, with three (r, g, b) per entry.
  const std::size_t at = static_cast<std::size_t>(map) * kColourmapValues + 3 * static_cast<std::size_t>(e);
  // A negative map or an entry past the bank's end draws white.
  if (map < 0 || at + 2 >= bank.size()) return {1, 1, 1};
  return {static_cast<float>(bank[at]), static_cast<float>(bank[at + 1]), static_cast<float>(bank[at + 2])};
}

void colour(Rgb c, float a = 1.0f) { glColor4f(c.r, c.g, c.b, a); }

void text(Ctx& c, const std::string& s, double x, double y, double z, double size) {
  write_characters_to_screen(c.w.font, *c.w.buffers, 1.0f, 0, 1, 2, 1, 1, 1, c.w.text.r, c.w.text.g, c.w.text.b,
                             1.0f, s, x, y, z, size);
  // Resetting after each string keeps one label's points from being drawn again with the next.
  c.w.buffers->reset();
}

// Primitive 0 draws points, 2 draws separate segments, and any other value draws one connected
// strip.
GLenum track_mode(int primitive) {
  if (primitive == 0) return GL_POINTS;
  if (primitive == 2) return GL_LINES;
  return GL_LINE_STRIP;
}

// Points as client arrays in one call: `xyz` 3 doubles per vertex, colours 4 per vertex.
template <class C>
void draw_arrays(GLenum mode, const double* xyz, int dims, const C* rgba, int channels, std::int64_t count) {
  // Nothing is bound or drawn for an empty count; the colour array is enabled only when `rgba` is
  // given, and C selects GL_FLOAT or GL_DOUBLE.
  if (count <= 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(dims, GL_DOUBLE, 0, xyz);
  if (rgba) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(channels, std::is_same_v<C, float> ? GL_FLOAT : GL_DOUBLE, 0, rgba);
  }
  // The count is clamped to the largest GLsizei so the narrowing cast cannot wrap.
  glDrawArrays(mode, 0, static_cast<GLsizei>(std::min<std::int64_t>(count, 0x7fffffff)));
  // Both client arrays are switched off afterwards, so later glBegin drawing does not pick up
  // stale pointers.
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void common_transform(const render_frame_inputs& in, const Visualisation& v, double z_scale = 1.0) {
  const DrSceneTransform t = dr_scene_transform(v, in.GLpersp, in.perspective_far);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(t.x, t.y, t.z);
  glRotated(t.angle_x, 1, 0, 0);
  glRotated(t.angle_y, 0, 1, 0);
  glRotated(t.angle_z, 0, 0, 1);
  // `z_scale` stretches only the height axis, which the DEM uses to follow the vertical scale.
  glScaled(t.scale, t.scale, t.scale * z_scale);
}

// A side plot's frame: identity, translated to its centre at the scene depth, scaled to its half size.
void side_transform(const render_frame_inputs& in, const DrSidePlot& p) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(p.x, p.y, dr_scene_depth(in.GLpersp, in.perspective_far));
  glScaled(p.half, p.half, p.half);
}

void line(double x0, double y0, double z0, double x1, double y1, double z1) {
  glVertex3d(x0, y0, z0);
  glVertex3d(x1, y1, z1);
}

// Draws L-shaped axes along the bottom and left edges of the plot's unit square, with the x title
// below and the y title above. Call it after side_transform so the square is the plot's frame.
void plot_axes(Ctx& c, const char* x_title, const char* y_title) {
  colour(c.w.text);
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  line(-1, -1, 0, 1, -1, 0);
  line(-1, -1, 0, -1, 1, 0);
  glEnd();
  text(c, x_title, -0.5, -1.25, 0, c.size * 2);
  text(c, y_title, -1.0, 1.1, 0, c.size * 2);
}

std::string number(double v, int decimals) {
  char b[48];
  // Non-finite values print as 0 with the requested decimals.
  const auto r = std::to_chars(b, b + sizeof b, std::isfinite(v) ? v : 0.0, std::chars_format::fixed, decimals);
  return std::string(b, r.ptr);
}

// ---- the elements, in drawing order ----

// The whole file's acceleration or magnetometer (the full-magnetometry load) as a cloud scaled
// into the box, with the loaded spheres' tick marks.
void draw_whole_file_cloud(Ctx& c) {
  // The cloud is drawn only when the view asks for it and the full-magnetometry builder has
  // defined and sized its data.
  if (!c.v.all_mag_alignment) return;
  const FullMagState& s = c.app.builders.full_mag;
  if (!s.defined_total_mag_dr_data || !s.loaded.sized()) return;
  const std::vector<float>& pool = dr_cloud_is_magnetometer(c.v) ? s.loaded.all_mag_array : s.loaded.all_dr_acc_array;
  // A negative total counts as zero points.
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(s.loaded.all_mag_total, 0));
  // The span is limited both to the stated total and to whole xyz triples actually stored.
  const std::span<const float> xyz = std::span<const float>(pool).first(std::min(3 * n, pool.size() / 3 * 3));
  if (xyz.empty()) return;
  // Scales the cloud so its largest finite component reaches 1, fitting it inside the box.
  const double f = dr_cloud_scale(xyz);
  glPushMatrix();
  glScaled(f, f, f);
  glPointSize(1.0f);
  colour(c.w.text, 0.5f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, xyz.data());
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(std::min<std::size_t>(xyz.size() / 3, 0x7fffffff)));
  // Tick vertices are limited by both the positions (3 floats each) and the colours (4 floats
  // each).
  const std::size_t ticks = std::min(s.all_mag_array_selected_indicator.size() / 3, s.all_mag_array_selected_indicator_col.size() / 4);
  if (ticks >= 2) {
    glLineWidth(2.0f);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, s.all_mag_array_selected_indicator.data());
    glColorPointer(4, GL_FLOAT, 0, s.all_mag_array_selected_indicator_col.data());
    // The count is rounded down to an even number so GL_LINES gets only complete pairs.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(ticks - ticks % 2));
    glDisableClientState(GL_COLOR_ARRAY);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
}

void draw_track(Ctx& c, GLenum mode) {
  // Point size is kept at least 1 and line width at least 0.1.
  glPointSize(std::max(c.v.dr_point_size, 1.0f));
  glLineWidth(std::max(c.v.dr_line_width, 0.1f));
  draw_arrays(mode, c.pools.new_3d_data_array.data(), 3, c.pools.new_3d_data_colour_array.data(), 4, c.n);
}

// A track of this many points or more is drawn plain while the hand turns its view.
constexpr std::int64_t kPlainWhileTurnedPoints = 200'000;

// The hand holds this track's view (a left drag on it): its frames follow the mouse.
bool turned_by_hand(const App& app, int slot, std::int64_t points) {
  // The plain path requires a large track, a mouse-down selection and this view as the engaged
  // one; which_3d_engaged is compared against slot + 1, so it counts from 1.
  return points >= kPlainWhileTurnedPoints && app.render.scene.mouse_down_selected &&
         app.vis3d.which_3d_engaged == slot + 1;
}

// The track as a plain strip (one pixel wide, neither smoothed nor blended) in its own colours,
// nothing else of the scene: it keeps up with the hand, and the full drawing follows on release.
void draw_plain_track(Ctx& c, GLenum mode) {
  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1.0f);
  glPointSize(1.0f);
  draw_arrays(mode, c.pools.new_3d_data_array.data(), 3, c.pools.new_3d_data_colour_array.data(), 4, c.n);
}

void draw_white_line_point(Ctx& c) {
  const std::int64_t p = c.v.dr_white_line_point;
  // The point is drawn only when enabled and its index falls within the drawn points.
  if (!c.v.dr_show_white_line_position || p < 0 || p >= c.n) return;
  // The marker is 8 pixels larger than the track's points so it stands out from them.
  glPointSize(std::max(c.v.dr_point_size, 1.0f) + 8.0f);
  colour(dr_white_line_point_colour(c.w.background_mode));
  glBegin(GL_POINTS);
  glVertex3dv(c.pools.new_3d_data_array.data() + 3 * p);
  glEnd();
}

void draw_hairs(Ctx& c) {
  const DrBuilderState& d = c.app.builders.dr;
  if (!c.v.dr_correction_hairs) return;
  // Each hair is two xyz vertices (6 floats) and two RGBA colours (8 floats). The count is limited
  // by the builder's stated count and by both arrays.
  const std::int64_t hairs = std::min<std::int64_t>(
      {d.dr_correction_hairs_count, static_cast<std::int64_t>(d.dr_correction_hairs_3d.size() / 6),
       static_cast<std::int64_t>(d.dr_correction_hairs_3d_colour.size() / 8)});
  if (hairs <= 0) return;
  glLineWidth(1.0f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, d.dr_correction_hairs_3d.data());
  glColorPointer(4, GL_FLOAT, 0, d.dr_correction_hairs_3d_colour.data());
  // Each hair contributes two vertices to the segment list.
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * hairs));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void draw_dem(Ctx& c, const render_frame_inputs& in) {
  const ElevationMesh& m = c.app.gps.terrain.mesh;
  if (!c.v.dr_dem) return;
  // Vertices are limited by the mesh's stated count, the positions (3 each) and the colours (4
  // each).
  const std::int64_t vertices = std::min<std::int64_t>(
      {m.elevation_vertices, static_cast<std::int64_t>(m.elev_vertices.size() / 3), static_cast<std::int64_t>(m.elev_vertices_col.size() / 4)});
  if (vertices <= 0) return;
  glPushMatrix();
  // The push and pop around this call restore the track's matrix afterwards; the DEM's heights are
  // stretched by vertical scale times 0.03, so a scale of 100 gives 3.
  common_transform(in, c.v, c.v.dr_vertical_scale * 0.03);
  // The count is trimmed to whole triangles.
  draw_arrays(GL_TRIANGLES, m.elev_vertices.data(), 3, m.elev_vertices_col.data(), 4, vertices - vertices % 3);
  glPopMatrix();
}

void draw_shadow(Ctx& c, GLenum mode) {
  // Shadows exist only in 3-D, where the track has height.
  if (!c.v.dr_shadow || !c.v.dr_use_pitch_2) return;
  glPushMatrix();
  const double drop = c.v.dr_vertical_scale / 100.0;
  // Shifts the copy by the box's half height, down for heights or up when heights read as depth.
  glTranslated(0, 0, c.v.dr_pressure_inverted ? drop : -drop);
  glPointSize(std::max(c.v.dr_point_size, 1.0f));
  glLineWidth(std::max(c.v.dr_line_width, 0.1f));
  if (c.v.dr_shadow_mono) {
    const int engaged = c.app.vis3d.which_3d_engaged - 1;
    // In mono mode the colour comes from the engaged view's settings when that index is valid,
    // otherwise from this view.
    const Visualisation& e = engaged >= 0 && engaged < kVisualisationSlots ? c.app.vis3d.myViz[static_cast<std::size_t>(engaged)] : c.v;
    // The shadow's colour value is stored per mille, so 500 picks the middle of the colour map.
    colour(colourmap_colour(c.app, e.colourmap_index, e.dr_shadow_colour_value / 1000.0), 0.6f);
    draw_arrays<double>(mode, c.pools.new_3d_data_array.data(), 3, nullptr, 4, c.n);
  } else {
    draw_arrays(mode, c.pools.new_3d_data_array.data(), 3, c.pools.new_3d_data_colour_array.data(), 4, c.n);
  }
  glPopMatrix();
}

// Draws the 12 edges of the box from -1 to 1 in x and y: the rectangle at each height plus the
// four verticals.
void box_edges(double z0, double z1) {
  glBegin(GL_LINES);
  for (const double z : {z0, z1}) {
    line(-1, -1, z, 1, -1, z);
    line(1, -1, z, 1, 1, z);
    line(1, 1, z, -1, 1, z);
    line(-1, 1, z, -1, -1, z);
  }
  for (const double x : {-1.0, 1.0})
    for (const double y : {-1.0, 1.0}) line(x, y, z0, x, y, z1);
  glEnd();
}

void draw_box_and_markers(Ctx& c) {
  if (c.v.dr_backing_box) {
    colour(c.w.text, 0.8f);
    glLineWidth(1.0f);
    box_edges(c.zb, c.zt);
  }
  if (!c.v.dr_show_bookmark_categories) return;
  const BookmarkState& bm = c.app.bookmarks;
  // Only as many labels as all four label arrays hold are drawn.
  const std::size_t labels = std::min({bm.show_bookmark_category_labels_x.size(), bm.show_bookmark_category_labels_y.size(),
                                       bm.show_bookmark_category_labels_z.size(), bm.show_bookmark_category_labels_categ.size()});
  for (std::size_t i = 0; i < labels; ++i) {
    // Categories are stored counting from 1. Zero, out-of-range and disabled categories are
    // skipped.
    const int k = bm.show_bookmark_category_labels_categ[i] - 1;
    if (k < 0 || k >= kBookmarkCategories || !bm.bookmark_categ_2d_enabled[static_cast<std::size_t>(k)]) continue;
    const auto& rgb = bm.bookmark_categ_colour_array[static_cast<std::size_t>(k)];
    const double x = bm.show_bookmark_category_labels_x[i], y = bm.show_bookmark_category_labels_y[i];
    // Each marker is a stalk rising dr_label_height from the box floor, with the category name at
    // its top.
    const double top = c.zb + c.v.dr_label_height;
    glColor4f(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    line(x, y, c.zb, x, y, top);
    glEnd();
    // The name is written only when the names list reaches this category; the buffer is reset
    // either way.
    if (static_cast<std::size_t>(k) < bm.bookmark_category_names.size())
      write_characters_to_screen(c.w.font, *c.w.buffers, 1.0f, 0, 1, 2, 1, 1, 1, rgb[0] / 255.0f, rgb[1] / 255.0f,
                                 rgb[2] / 255.0f, 1.0f, bm.bookmark_category_names[static_cast<std::size_t>(k)], x, y, top,
                                 c.size);
    c.w.buffers->reset();
  }
}

void draw_stack(Ctx& c) {
  // Each stack row is two xyz vertices (6 doubles) and two RGBA colours (8 floats). Rows are
  // limited by the drawn points as well as by both arrays.
  const std::int64_t rows = std::min<std::int64_t>(
      {c.n, static_cast<std::int64_t>(c.pools.new_3d_data_array_dr_stack.size() / 6),
       static_cast<std::int64_t>(c.pools.new_3d_data_array_dr_stack_colour.size() / 8)});
  if (!c.v.dr_use_pitch_2 || rows <= 0) return;
  glLineWidth(1.0f);
  draw_arrays(GL_LINES, c.pools.new_3d_data_array_dr_stack.data(), 3, c.pools.new_3d_data_array_dr_stack_colour.data(), 4, 2 * rows);
}

void circle(double x, double y, double z, double r) {
  glBegin(GL_LINE_LOOP);
  // The 24 steps of 0.2618 rad add up to about 2π, so the loop closes on its start.
  for (int k = 0; k < 24; ++k) glVertex3d(x + r * std::cos(k * 0.2618), y + r * std::sin(k * 0.2618), z);
  glEnd();
}

void draw_drift_control(Ctx& c, const render_frame_inputs& in) {
  if (!c.v.dr_wind_vector_2) return;
  const DrDriftArrow a = dr_drift_arrow(c.v);
  // The control is drawn in scene coordinates at the scene depth, with an identity modelview, so
  // it does not turn or scale with the track.
  const double z = dr_scene_depth(in.GLpersp, in.perspective_far);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const auto& ready = c.app.builders.dr.which_3d_dr_ready;
  const auto it = ready.find(kDrWindControlItem);
  // The hover flag is read from the builder's map; a missing key counts as not hovered.
  const bool hovered = it != ready.end() && it->second;
  colour(hovered ? Rgb{0, 1, 0} : c.w.text);
  glLineWidth(2.0f);
  glBegin(GL_LINES);
  line(a.x0, a.y0, z, a.x1, a.y1, z);
  line(a.x1, a.y1, z, a.head[0], a.head[1], z);
  line(a.x1, a.y1, z, a.head[2], a.head[3], z);
  glEnd();
  glLineWidth(1.0f);
  circle(a.x0, a.y0, z, a.circle_radius);
  circle(a.x1, a.y1, z, a.circle_radius);
  if (!hovered) return;
  for (std::size_t k = 0; k < kDrDriftHints.size(); ++k)
    text(c, kDrDriftHints[k], a.x0 + 0.1, a.y0 - 0.15 - 0.08 * static_cast<double>(k), z, c.w.font_size * 0.4);
}

void draw_speed_plot(Ctx& c, const render_frame_inputs& in) {
  // Points are limited by the view's count, the x, y pairs and the RGBA colours.
  const std::int64_t points = std::min<std::int64_t>(
      {c.v.dr_spd_point_count, static_cast<std::int64_t>(c.pools.vedba_gps_spd_plot_data.size() / 2),
       static_cast<std::int64_t>(c.pools.vedba_gps_spd_plot_data_colour.size() / 4)});
  if (!c.v.dr_gps_vedba_gps_spd) return;
  // Replaces the modelview with the plot's frame, so the plot does not turn with the track.
  side_transform(in, dr_side_plot(c.v, 0));
  glPointSize(5.0f);
  draw_arrays(GL_POINTS, c.pools.vedba_gps_spd_plot_data.data(), 2, c.pools.vedba_gps_spd_plot_data_colour.data(), 4, points);
  plot_axes(c, kDrVedbaAxisTitle, kDrSpeedAxisTitle);
  // The x-axis range is written under the bottom axis and the y-axis range beside the left axis.
  text(c, number(c.v.dr_spd_vedba_min, 2), -1.0, -1.12, 0, c.size * 1.5);
  text(c, number(c.v.dr_spd_vedba_max, 2), 0.8, -1.12, 0, c.size * 1.5);
  text(c, number(c.v.dr_spd_min, 2), -1.35, -1.0, 0, c.size * 1.5);
  text(c, number(c.v.dr_spd_max, 2), -1.35, 0.95, 0, c.size * 1.5);
}

void draw_error_plot(Ctx& c, const render_frame_inputs& in, int slot) {
  if (!c.v.dr_graph_bearing_range_error) return;
  const DrBuilderState& d = c.app.builders.dr;
  side_transform(in, dr_side_plot(c.v, 1));
  const double means[2] = {c.v.dr_bearing_error_mean, c.v.dr_range_error_mean};
  for (int r = 0; r < 2; ++r) {
    // The builder stores two series per slot, bearing at 2 * slot and range at 2 * slot + 1; slot
    // 2 reads entries 4 and 5.
    const std::span<const double> xy(d.dr_bearing_range_error_data[static_cast<std::size_t>(2 * slot + r)]);
    const std::span<const float> rgba(d.dr_bearing_range_error_data_colour[static_cast<std::size_t>(2 * slot + r)]);
    const std::int64_t entries = std::min<std::int64_t>(
        {c.v.dr_segment_count, static_cast<std::int64_t>(xy.size() / 2), static_cast<std::int64_t>(rgba.size() / 4)});
    glPointSize(5.0f);
    draw_arrays(GL_POINTS, xy.data(), 2, rgba.data(), 4, entries);
    glLineWidth(1.0f);
    draw_arrays(GL_LINE_STRIP, xy.data(), 2, rgba.data(), 4, entries);
    // A mean line is drawn only for a series with entries, at the stored mean in plot units.
    if (entries <= 0) continue;
    colour(kDrErrorMeanColour);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    line(-1, means[r], 0, 1, means[r], 0);
    glEnd();
  }
  plot_axes(c, kDrErrorPlotTitles[0], kDrErrorPlotTitles[1]);
  text(c, kDrErrorPlotTitles[2], -1.0, 1.3, 0, c.size * 2);
  // The bounds the builder kept: bearing error (degrees) on the left, range error (m) on the right.
  text(c, number(c.v.dr_bearing_error_min, 1), -1.35, -1.0, 0, c.size * 1.5);
  text(c, number(c.v.dr_bearing_error_max, 1), -1.35, 0.95, 0, c.size * 1.5);
  text(c, number(c.v.dr_range_error_min, 1), 1.05, -1.0, 0, c.size * 1.5);
  text(c, number(c.v.dr_range_error_max, 1), 1.05, 0.95, 0, c.size * 1.5);
}

void draw_height_graph(Ctx& c, const render_frame_inputs& in) {
  const std::string title = dr_height_graph_title(c.v.dr_height_graph);
  // Only height-graph modes 1 and 2 have a title; any other mode skips the graph.
  if (title.empty()) return;
  // Each row is two x, y vertices (4 doubles) and two RGB colours (6 values), matching the 3
  // colour channels passed below.
  const std::int64_t rows = std::min<std::int64_t>(
      {c.n, static_cast<std::int64_t>(c.pools.new_3d_data_array_dr_height_map.size() / 4),
       static_cast<std::int64_t>(c.pools.new_3d_data_array_dr_height_map_colour.size() / 6)});
  side_transform(in, dr_side_plot(c.v, 2));
  glLineWidth(1.0f);
  draw_arrays(GL_LINES, c.pools.new_3d_data_array_dr_height_map.data(), 2,
              c.pools.new_3d_data_array_dr_height_map_colour.data(), 3, 2 * rows);
  plot_axes(c, title.c_str(), c.v.dr_altitude_metres ? "Altitude" : "Height");
  text(c, number(c.v.dr_height_graph_min, 1), -1.35, -1.0, 0, c.size * 1.5);
  text(c, number(c.v.dr_height_graph_max, 1), -1.35, 0.95, 0, c.size * 1.5);
}

void draw_axes(Ctx& c) {
  if (!c.v.dr_long_lat_labels_2) return;
  // Axes lie on the floor, or on the top when heights read as depth, so the grid sits at ground
  // level either way.
  const double z = c.v.dr_pressure_inverted ? c.zt : c.zb;
  colour(c.w.text);
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  line(-1, -1, z, 1, -1, z);
  line(-1, -1, z, -1, 1, z);
  // In 3-D a vertical edge at the south-west corner carries the height ticks.
  if (c.v.dr_use_pitch_2) line(-1, -1, c.zb, -1, -1, c.zt);
  glEnd();
  // Orientation labels replace the grid labels and titles entirely.
  if (c.v.dr_show_text_orientations) {
    for (const DrPlacedText& t : dr_text_orientation_labels()) text(c, t.text, t.x, t.y, z, c.size);
    return;
  }
  const DrSceneAxes a = dr_scene_axes(c.v);
  glBegin(GL_LINES);
  // Ticks extend 0.05 outside the south and west edges, one per grid label.
  for (const DrGridLabel& g : a.east) line(g.at, -1, z, g.at, -1.05, z);
  for (const DrGridLabel& g : a.north) line(-1, g.at, z, -1.05, g.at, z);
  glEnd();
  for (const DrGridLabel& g : a.east) text(c, g.text, g.at - 0.05, -1.15, z, c.size);
  for (const DrGridLabel& g : a.north) text(c, g.text, -1.4, g.at, z, c.size);
  text(c, a.east_title, -0.3, -1.35, z, c.size * 1.3);
  text(c, a.north_title, -1.6, 1.1, z, c.size * 1.3);
  if (!a.vertical_title.empty()) text(c, a.vertical_title, -1.1, -1.1, c.zt + 0.05, c.size * 1.3);
  glBegin(GL_LINES);
  // Height ticks point diagonally outward from the south-west corner at each labelled height.
  for (const DrGridLabel& g : a.up) line(-1, -1, g.at, -1.05, -1.05, g.at);
  glEnd();
  for (const DrGridLabel& g : a.up) text(c, g.text, -1.3, -1.1, g.at, c.size);
}

void draw_overlay(Ctx& c, GLenum mode) {
  const std::vector<double>& o = c.pools.new_3d_data_array_gps;
  if (!c.v.dr_overlay_gps) return;
  // The number of fixes is limited by the stored triples and by the overlay count, with negative
  // counts treated as 0.
  const auto count = static_cast<std::int32_t>(std::min<std::size_t>(o.size() / 3, static_cast<std::size_t>(std::max(c.v.dr_gps_overlay_count, 0))));
  std::vector<double> xyz;
  for (const std::int32_t i : dr_overlay_fixes(count, c.v.dr_gps_undersample)) {
    const double* p = o.data() + 3 * static_cast<std::size_t>(i);
    // In 2-D the fixes are flattened to z = 0 to match the flat track.
    xyz.insert(xyz.end(), {p[0], p[1], c.v.dr_use_pitch_2 ? p[2] : 0.0});
  }
  const auto fixes = static_cast<std::int64_t>(xyz.size() / 3);
  if (fixes == 0) return;
  const float thick = std::max(c.v.dr_overlay_thickness, 0.1f);
  colour(colourmap_colour(c.app, c.v.colourmap_index, c.v.dr_overlay_colour_value / 1000.0));
  glLineWidth(thick);
  glPointSize(thick);
  // The overlay is drawn with the track's primitive in one colour-map colour.
  draw_arrays<double>(mode, xyz.data(), 3, nullptr, 4, fixes);
  if (c.v.dr_gps_correction) {
    colour(kDrOverlayJoinColour);
    glLineWidth(1.0f);
    // With GPS correction on, a thin strip joins the fixes; the overlay colour is then restored
    // for the points.
    draw_arrays<double>(GL_LINE_STRIP, xyz.data(), 3, nullptr, 4, fixes);
    colour(colourmap_colour(c.app, c.v.colourmap_index, c.v.dr_overlay_colour_value / 1000.0));
  }
  // Fix points are drawn 4 pixels thicker than the overlay line so each fix shows.
  glPointSize(thick + 4.0f);
  draw_arrays<double>(GL_POINTS, xyz.data(), 3, nullptr, 4, fixes);
}

// The general menu's decorations on the track: a ring and cross at the white-line point (glyph)
// and the heading of every fiftieth step (vector).
void draw_decorations(Ctx& c) {
  const double* xyz = c.pools.new_3d_data_array.data();
  colour(c.w.text);
  glLineWidth(1.0f);
  if (c.v.glyph && c.v.dr_white_line_point >= 0 && c.v.dr_white_line_point < c.n) {
    const double* p = xyz + 3 * static_cast<std::int64_t>(c.v.dr_white_line_point);
    circle(p[0], p[1], p[2], 0.06);
    glBegin(GL_LINES);
    line(p[0] - 0.08, p[1], p[2], p[0] + 0.08, p[1], p[2]);
    line(p[0], p[1] - 0.08, p[2], p[0], p[1] + 0.08, p[2]);
    glEnd();
  }
  if (!c.v.vector || c.n < 2) return;
  // The step spreads about fifty heading ticks along the track; for example, 1000 points give a
  // step of 20.
  const std::int64_t step = std::max<std::int64_t>(1, c.n / 50);
  glBegin(GL_LINES);
  for (std::int64_t i = 0; i + 1 < c.n; i += step) {
    const double* a = xyz + 3 * i;
    const double* b = xyz + 3 * (i + 1);
    const double dx = b[0] - a[0], dy = b[1] - a[1], len = std::hypot(dx, dy);
    // Zero-length steps and steps with non-finite positions are skipped.
    if (!(len > 0)) continue;
    // Each tick is 0.08 long in the direction of travel in x, y, at the point's own height.
    line(a[0], a[1], a[2], a[0] + 0.08 * dx / len, a[1] + 0.08 * dy / len, a[2]);
  }
  glEnd();
}

void draw_plates_and_grids(Ctx& c) {
  const double z = c.v.dr_pressure_inverted ? c.zt : c.zb;  // the ground, mirrored for depth
  const int d = std::max(c.v.dr_axis_divisions, 1);
  glPushMatrix();
  // With centralise on, the plates and grids shift by the stored centre.
  if (c.v.dr_centralise) glTranslated(-c.v.dr_centre_x, -c.v.dr_centre_y, 0);
  if (c.v.dr_backing_box) {
    const bool emphasised = c.v.dr_backing_box_variant != 0;
    colour(c.w.text, 0.15f);
    glBegin(GL_QUADS);
    // Translucent walls on the north side, then the west side, give the box a back.
    for (const double y : {1.0}) {
      glVertex3d(-1, y, c.zb);
      glVertex3d(1, y, c.zb);
      glVertex3d(1, y, c.zt);
      glVertex3d(-1, y, c.zt);
    }
    glVertex3d(-1, -1, c.zb);
    glVertex3d(-1, 1, c.zb);
    glVertex3d(-1, 1, c.zt);
    glVertex3d(-1, -1, c.zt);
    glEnd();
    colour(c.w.text, 0.8f);
    // The emphasised variant thickens the edges to 3.
    glLineWidth(emphasised ? 3.0f : 1.0f);
    box_edges(c.zb, c.zt);
  }
  if (c.v.dr_solid_grid) {
    colour(Rgb{0.2f, 0.25f, 0.2f}, 0.5f);
    glBegin(GL_QUADS);
    glVertex3d(-1, -1, z);
    glVertex3d(1, -1, z);
    glVertex3d(1, 1, z);
    glVertex3d(-1, 1, z);
    glEnd();
  }
  // A solid grid also draws the grid lines over its plate; lines match the axis divisions, so
  // labels and lines align.
  if (c.v.dr_ground_grid || c.v.dr_solid_grid) {
    colour(c.w.text, 0.6f);
    glLineWidth(0.2f);
    glBegin(GL_LINES);
    for (int i = 0; i <= d; ++i) {
      const double at = -1.0 + 2.0 * i / d;
      line(at, -1, z, at, 1, z);
      line(-1, at, z, 1, at, z);
    }
    glEnd();
  }
  glPopMatrix();
}

std::string on_off(bool b) { return b ? "(Enabled)" : "(Disabled)"; }
std::string num(double v) {
  char b[48];
  // Settings print in general format with up to 8 significant digits; non-finite values print as
  // 0.
  const auto r = std::to_chars(b, b + sizeof b, std::isfinite(v) ? v : 0.0, std::chars_format::general, 8);
  return std::string(b, r.ptr);
}

// A row of the menu: its item (the hover flag's name), the short label its bar shows (the label
// and the value fit a bar), the setting's full caption written on the help line while the row is
// hovered (empty: the label says it all) and its value.
struct MenuItem {
  const char* item;
  const char* label;
  const char* caption;
  std::string (*value)(const Visualisation&);
};

std::string threshold_coeff_value(const Visualisation& v, bool units) {
  // The marked-event mode overrides the threshold and coefficient. Without threshold mode only the
  // constant c[1] applies, and `units` adds g and m/g for the help line.
  if (v.dr_marked_events) return "per marked-event value";
  const auto& c = v.dr_threshold_coeff;
  if (!v.dr_threshold_mode[0]) return "constant " + num(c[1]) + " m";
  return units ? "T " + num(c[0]) + " g, C " + num(c[1]) + " m/g" : "T " + num(c[0]) + ", C " + num(c[1]);
}

// Built once; row order is the menu's order, and each `item` is also the key looked up among the
// hover flags.
const std::vector<MenuItem>& menu_items() {
  static const std::vector<MenuItem> items{
      {"use_pitch_2", "Toggle 3 dimensional", "", [](const Visualisation& v) { return on_off(v.dr_use_pitch_2); }},
      {"pressure_not_pitch", "Heights from", "", [](const Visualisation& v) { return std::string(v.dr_pressure_not_pitch ? "pressure" : "pitch"); }},
      {"pressure_inverted", "Heights as depth", "Pressure heights as depth (downward)", [](const Visualisation& v) { return on_off(v.dr_pressure_inverted); }},
      {"altitude_metres", "Altitude in metres", "Pressure as altitude in metres (off: hbar)", [](const Visualisation& v) { return on_off(v.dr_altitude_metres); }},
      {"pitch_offset", "Pitch offset (degrees):", "", [](const Visualisation& v) { return num(v.dr_pitch_offset); }},
      {"vertical_scale", "Vertical scale (%):", "", [](const Visualisation& v) { return num(v.dr_vertical_scale); }},
      {"stack_source", "", "Drawn height (click to switch): altitude or smoothed VeDBA", [](const Visualisation& v) {
         return std::string(v.dr_stack_source == 0 ? "Altitude (Pressure) selected" : "VeDBA Smoothed selected"); }},
      {"smooth_raw_vedba", "VeDBA", "", [](const Visualisation& v) { return std::string(v.dr_smooth_raw_vedba ? "smoothed" : "raw"); }},
      {"vedba_limit", "VeDBA limit (g):", "VeDBA clipped at the limit (click: on/off, wheel: the limit)", [](const Visualisation& v) {
         return on_off(v.dr_vedba_limit) + " " + num(v.dr_vedba_limit_value); }},
      {"threshold_coeff", "Set VeDBA T/C", "Set VeDBA threshold/coeff", [](const Visualisation& v) { return threshold_coeff_value(v, false); }},
      {"full_builder", "Builder", "Builder: full (steps (VeDBA - T) x C) or simple (1 m steps, or C per marked-event value)", [](const Visualisation& v) {
         return std::string(v.dr_full_builder ? "full (VeDBA steps)" : "simple (1 m steps)"); }},
      {"marked_events", "By Marked Events only", "Dead-reckon by Marked Events only", [](const Visualisation& v) { return on_off(v.dr_marked_events); }},
      {"wind_vector_2", "Wind vector", "Apply wind vector", [](const Visualisation& v) {
         return std::string(v.dr_wind_vector_2 ? "(enabled)" : "(disabled)") + " x" + num(v.dr_wind_multiplier); }},
      {"gps_correction", "GPS correction", "", [](const Visualisation& v) { return on_off(v.dr_gps_correction); }},
      {"gps_undersample", "GPS undersample:", "GPS undersample (fixes per correction segment):", [](const Visualisation& v) { return num(v.dr_gps_undersample); }},
      {"gps_first_last_only", "First/last fix only", "Correct from the first and the last fix only (one segment)", [](const Visualisation& v) {
         return on_off(v.dr_gps_first_last_only); }},
      {"gps_ground_truth", "Ground truth value:", "Ground truth using GPS with Marked Events value:", [](const Visualisation& v) {
         return num(v.dr_gps_ground_truth_value) + " " + on_off(v.dr_gps_ground_truth_marked_events); }},
      {"inherit_last_gps", "Inherit GPS start", "Inherit starting GPS coords", [](const Visualisation& v) { return on_off(v.dr_inherit_last_gps); }},
      {"overlay_gps", "Overlay GPS", "Overlay GPS onto DR trace", [](const Visualisation& v) { return on_off(v.dr_overlay_gps); }},
      {"define_long_lat_alt", "Start:", "Set initial Long/Lat/Alt coords:", [](const Visualisation& v) {
         return number(v.dr_start_long, 5) + ", " + number(v.dr_start_lat, 5) + ", " + num(v.dr_start_alt); }},
      {"colour_by_channel", "Mono colour mode", "Mono colour mode. Left click to toggle", [](const Visualisation& v) { return on_off(!v.colour_by_channel); }},
      {"mono_colour", "Mono colour:", "Mono colour (colour-map position):", [](const Visualisation& v) { return num(v.dr_mono_colour_value / 1000.0); }},
      {"colour_by_alt_3", "Colour by:", "", [](const Visualisation& v) {
         static const char* const names[] = {"none", "VeDBA", "VeSBA+", "PPAM", "altitude", "time", "marked events"};
         // An out-of-range colour-by index shows as "none".
         return std::string(v.dr_colour_by_alt_3 >= 0 && v.dr_colour_by_alt_3 <= 6 ? names[v.dr_colour_by_alt_3] : "none"); }},
      {"long_lat_labels", "Lock long/lat (Ctrl)", "Ctrl +  Left click to toggle lock to current long/lat limits", [](const Visualisation& v) {
         return std::string(v.dr_long_lat_labels ? "(locked)" : "(unlocked)"); }},
      {"centralise", "Centralise", "Centralise on the left white line", [](const Visualisation& v) { return on_off(v.dr_centralise); }},
      {"show_white_line_position", "Show white line point", "Toggle show left white line position on track", [](const Visualisation& v) {
         return on_off(v.dr_show_white_line_position); }},
      {"height_graph", "Height graph:", "", [](const Visualisation& v) {
         return std::string(v.dr_height_graph == 1 ? "time" : v.dr_height_graph == 2 ? "distance" : "off"); }},
      {"gps_vedba_gps_spd", "VeDBA vs speed", "VeDBA against GPS speed (Ctrl + click: Zero BL)", [](const Visualisation& v) {
         return on_off(v.dr_gps_vedba_gps_spd) + (v.dr_gps_vedba_gps_spd && v.dr_vedba_gps_spd_zero_origin ? " Zero BL" : ""); }},
      {"graph_bearing_range_error", "Error plot", "Bearing and range error plot", [](const Visualisation& v) { return on_off(v.dr_graph_bearing_range_error); }},
      {"correction_hairs", "Correction hairs", "", [](const Visualisation& v) { return on_off(v.dr_correction_hairs); }},
      {"hair_direction", "Hair direction", "Alt + MW to toggle between direction is relative or DR-absolute", [](const Visualisation& v) {
         return std::string(v.dr_correction_hairs_relative ? "(relative)" : "(DR-absolute)"); }},
      {"hair_length", "Correction hair length:", "", [](const Visualisation& v) { return num(v.dr_correction_hair_length); }},
      {"show_bookmark_categories", "Bookmark categories", "Show bookmark categories along the track", [](const Visualisation& v) {
         return on_off(v.dr_show_bookmark_categories); }},
      {"store_in_main_array", "Store in main array", "Store the track in the main array (value boxes, traces, saves)", [](const Visualisation& v) {
         return on_off(v.dr_store_in_main_array); }},
      {"metres_display", "Positions in", "Positions (grid, exports, main array) in metres from the first point or in degrees",
       [](const Visualisation& v) { return std::string(v.dr_metres_display ? "metres" : "degrees"); }},
      {"bearing_error_roseplot", "Bearing error rose", "Bearing error rose plot", [](const Visualisation& v) { return on_off(v.bearing_error_roseplot); }},
      {"kml_pseudo_altitude", "KML pseudo altitude:", "Mousewheel / Ctrl + mousewheel to adjust pseudo altitude:", [](const Visualisation& v) {
         return num(v.dr_kml_pseudo_altitude); }},
      {"kml_clamp_to_ground", "Clamp to ground", "Shift + mousewheel to toggle 'Clamp to ground'", [](const Visualisation& v) { return on_off(v.dr_kml_clamp_to_ground); }},
      {"primitive", "Track drawn as", "", [](const Visualisation& v) {
         return std::string(v.dr_primitive == 0 ? "points" : v.dr_primitive == 2 ? "lines" : "a line strip"); }},
      {"shadow", "Shadow", "Shadow (Ctrl + click: mono colour)", [](const Visualisation& v) { return on_off(v.dr_shadow) + (v.dr_shadow_mono ? " mono" : ""); }},
      {"backing_box", "Backing box", "Backing box (Ctrl + click: emphasised edges)", [](const Visualisation& v) {
         return on_off(v.dr_backing_box) + (v.dr_backing_box_variant != 0 ? " emphasised" : ""); }},
      {"ground_grid", "Ground grid", "Ground grid (Ctrl + click: solid)", [](const Visualisation& v) {
         return on_off(v.dr_ground_grid || v.dr_solid_grid) + (v.dr_solid_grid ? " solid" : ""); }},
      {"axes_labels", "Axes", "Axes and labels (Ctrl + click: orientation labels)", [](const Visualisation& v) {
         return on_off(v.dr_long_lat_labels_2) + (v.dr_show_text_orientations ? " orientations" : ""); }},
      {"dem", "DEM", "DEM (click: on/off; the wheel: its sub-sample)", [](const Visualisation& v) { return on_off(v.dr_dem); }},
      {"whole_file_cloud", "Whole-file cloud:", "Whole-file data cloud (a Full magnetometry load):", [](const Visualisation& v) {
         return std::string(!v.all_mag_alignment ? "off" : dr_cloud_is_magnetometer(v) ? "magnetometer" : "acceleration"); }},
      {"overlay_colour", "GPS overlay colour", "", [](const Visualisation& v) { return num(v.dr_overlay_colour_value / 1000.0); }},
      {"overlay_thickness", "GPS line thickness:", "", [](const Visualisation& v) { return num(v.dr_overlay_thickness); }},
      {"continuous_to_split", "Continuous export to split:", "Continuous calc of DR from this point and export to split ", [](const Visualisation& v) {
         // A value of 0 or less shows "last".
         return v.dr_continuous_to_split > 0 ? num(static_cast<double>(v.dr_continuous_to_split)) : std::string("last"); }},
      {"export", "Export dead-reckoned track", "Export dead-reckoned track (CSV; Shift + click writes only a console line: no whole-track file)", [](const Visualisation&) {
         return std::string("CSV"); }},
      {"kml_export", "Export KML", "Left click to export DR track as a .kml file (Google Earth) / Ctrl + Left click to export correction data to file",
       [](const Visualisation&) { return std::string("(Ctrl: corrections)"); }},
  };
  return items;
}

// The label and the value as one text; a label ending in its own colon takes the value after a blank.
std::string caption_with_value(std::string_view label, const std::string& value) {
  while (label.ends_with(' ')) label.remove_suffix(1);
  // For example, "Start:" with "1, 2, 3" gives "Start: 1, 2, 3", and "Shadow" with "(Enabled)"
  // gives "Shadow: (Enabled)".
  if (label.empty()) return value;
  if (value.empty()) return std::string(label);
  return std::string(label) + (label.ends_with(':') ? " " : ": ") + value;
}

}  // namespace

void draw_dead_reckoning_scene(const render_frame_inputs& in, int slot) {
  const App& app = in.app;
  // Out-of-range slots and views that are not type 11 or are hidden draw nothing.
  if (slot < 0 || slot >= kVisualisationSlots) return;
  const Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(slot)];
  if (v.type != 11 || v.hidden) return;
  const InstancePools& pools = app.builders.pools[slot];
  TextBuffers& buffers = text_buffers();
  Ctx c{app, v, pools, frame_widget_context(in, buffers)};
  // Negative point counts become 0, and the count is limited by both track pools.
  c.n = std::min<std::int64_t>({std::max(v.point_count, 0), static_cast<std::int64_t>(pools.new_3d_data_array.size() / 3),
                                static_cast<std::int64_t>(pools.new_3d_data_colour_array.size() / 4)});
  // The box spans ±vertical scale / 100 in 3-D and collapses to z = 0 in 2-D.
  const double vs = v.dr_use_pitch_2 ? v.dr_vertical_scale / 100.0 : 0.0;
  c.zb = -vs;
  c.zt = vs;
  c.size = c.w.font_size * 0.3;
  const GLenum mode = track_mode(v.dr_primitive);

  LayerDrawingState drawing;
  common_transform(in, v);
  // While the hand turns a large track, only the plain track is drawn, and every other element is
  // skipped for that frame.
  if (turned_by_hand(app, slot, c.n)) {
    draw_plain_track(c, mode);
    glLoadIdentity();
    return;
  }
  draw_whole_file_cloud(c);            // 1
  draw_track(c, mode);                 // 2
  draw_white_line_point(c);            // 3
  draw_hairs(c);                       // 4
  draw_dem(c, in);                     // 5
  draw_shadow(c, mode);                // 6
  draw_box_and_markers(c);             // 7
  draw_stack(c);                       // 8
  draw_drift_control(c, in);           // 9
  draw_speed_plot(c, in);              // 10
  draw_error_plot(c, in, slot);        // 11
  draw_height_graph(c, in);            // 12
  // The drift control and side plots left their own matrices loaded, so the view's transform is
  // restored for the box-space elements.
  common_transform(in, v);
  draw_axes(c);                        // 13
  draw_overlay(c, mode);               // 14
  draw_decorations(c);                 // 15
  draw_plates_and_grids(c);            // 16
  glPointSize(1.0f);
  // Point size and modelview are left at their defaults for whatever draws next.
  glLoadIdentity();
}

std::vector<std::string> dr_scene_menu_items() {
  std::vector<std::string> out;
  // Returns the hover-flag names in menu order.
  for (const MenuItem& m : menu_items()) out.emplace_back(m.item);
  return out;
}

std::vector<DrMenuRow> dr_scene_menu_rows(const App& app, int slot) {
  std::vector<DrMenuRow> rows;
  // A bad slot or a view of another type gives no rows.
  if (slot < 0 || slot >= kVisualisationSlots) return rows;
  const Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(slot)];
  if (v.type != 11) return rows;
  const auto& ready = app.builders.dr.which_3d_dr_ready;
  for (const MenuItem& m : menu_items()) {
    const auto it = ready.find(m.item);
    std::string value = m.value(v);
    std::string help;
    // Two rows show a different value on the help line than on the bar: the thresholds with units,
    // and the start coordinates in 8 significant digits rather than 5 decimals.
    if (std::string_view(m.item) == "threshold_coeff")
      help = caption_with_value(m.caption, threshold_coeff_value(v, true));
    else if (std::string_view(m.item) == "define_long_lat_alt")
      help = caption_with_value(m.caption, num(v.dr_start_long) + ", " + num(v.dr_start_lat) + ", " + num(v.dr_start_alt));
    else if (*m.caption != '\0') help = caption_with_value(m.caption, value);
    rows.push_back({m.label, std::move(value), it != ready.end() && it->second, std::move(help)});
  }
  return rows;
}

}  // namespace trevant
