#include "render/drawing/instance_drawing_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "app/app.h"
#include "render/drawing/instance_drawing.h"
#include "render/frame/font_gl.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_setup.h"
#include "render/frame/frame_setup_gl.h"
#include "render/frame/scene_panels.h"

namespace trevant {
namespace {

constexpr float kPointSize = 2.0f;
constexpr float kHistogramCellSize = 3.0f;
constexpr double kLabelSize = 0.7;  // of the frame's font size
constexpr double kLimitOffset = -0.06;  // the limits sit beside their axis ends
constexpr double kCompassArrowScale = 0.5, kCompassArrowAhead = 0.5, kCompassMeshSize = 0.8;

struct Context {
  const render_frame_inputs& in;
  const App& app;
  const WidgetContext& w;
  TextBuffers& text;
};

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

// Appends the glyphs of one glyph string at (x, y, z); glyphs outside the font are left out,
// their place kept.
void append_glyphs(const Context& c, std::span<const std::int32_t> glyphs, double x, double y, double z, double size) {
  int step = 0;
  for (const std::int32_t g : glyphs) {
    if (drawable_glyph(g)) add_glyph(c.w.font, c.text, g, step, x, y, z, size);
    ++step;
  }
}

// Draws what was appended, in the text colour; nothing when nothing was (every draw costs the
// software renderer a pass over its buffers).
void draw_appended_text(const Context& c) {
  if (c.text.strip_counter > 0) {
    glColor3f(c.w.text.r, c.w.text.g, c.w.text.b);
    draw_text_buffers(c.text, 0, 1, 2, 1, 1, 1);
  }
  c.text.reset();
}

// The axis labels, and the limits at the two ends of each axis, as one block of text.
void draw_axis_labels(const Context& c, const Visualisation& v, const CommonLimits& linked) {
  const double size = c.w.font_size * kLabelSize;
  c.text.reset();
  for (const AxisLabel& l : axis_labels(v))
    append_glyphs(c, label_glyphs(v, *l.table, l.label, l.axis), l.at[0], l.at[1], l.at[2], size);
  const AxisLimits l = axis_limits(v, linked);
  for (int a = 0; a < l.axes; ++a) {
    const auto i = static_cast<std::size_t>(a);
    if (!l.shown[i]) continue;
    for (int end = 0; end < 2; ++end) {
      std::array<double, 3> at{};
      at[i] = end == 0 ? -1 : 1;
      at[i == 1 ? 0 : 1] += kLimitOffset;  // beside the axis: below x and z, left of y
      append_text(c.w.font, c.text, limit_text(l.values[2 * i + static_cast<std::size_t>(end)]), at[0], at[1], at[2],
                  size);
    }
  }
  draw_appended_text(c);
}

// The start and stop times below the frame, not turned with the instance.
void draw_time_labels(const Context& c, const Visualisation& v) {
  const double size = c.w.font_size * kLabelSize;
  c.text.reset();
  append_glyphs(c, glyph_string(v.start_time_glyphs), -1, -1.35, 0, size);
  append_glyphs(c, glyph_string(v.stop_time_glyphs), -1, -1.5, 0, size);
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

// The full-magnetometry spheres' tick marks (two segments per sphere, green when selected).
void draw_full_mag_ticks(const Context& c) {
  const FullMagState& s = c.app.builders.full_mag;
  const std::size_t vertices =
      std::min(s.all_mag_array_selected_indicator.size() / 3, s.all_mag_array_selected_indicator_col.size() / 4);
  if (vertices < 2) return;
  glLineWidth(2.0f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, s.all_mag_array_selected_indicator.data());
  glColorPointer(4, GL_FLOAT, 0, s.all_mag_array_selected_indicator_col.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices - vertices % 2));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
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
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, xyz.data());
  glColorPointer(4, GL_FLOAT, 0, rgba.data());
  glDrawArrays(mode, 0, static_cast<GLsizei>(level.size() * static_cast<std::size_t>(per)));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void draw_histogram_1d2d(const Context& c, int slot, const Visualisation& v) {
  const HistogramBars bars =
      histogram_bars(c.app.builders.pools.bin_heights(slot), v.bins_x, v.bins_y, v.y_axis_enabled);
  draw_levelled(c, GL_QUADS, bars.xyz, bars.level, 4, v.colourmap_index, 1.0f);
  // The convex hull of the occupied bins (column, row) at the floor.
  const std::size_t corners = std::min(v.hull_points_x.size(), v.hull_points_y.size());
  if (!v.y_axis_enabled || corners < 2 || bars.level.empty()) return;
  const double wx = 2.0 / v.bins_x, wy = 2.0 / v.bins_y;
  glColor3f(c.w.text.r, c.w.text.g, c.w.text.b);
  glBegin(GL_LINE_LOOP);
  for (std::size_t i = 0; i < corners; ++i)
    glVertex3d(-1 + (v.hull_points_x[i] + 0.5) * wx, -1 + (v.hull_points_y[i] + 0.5) * wy, 0);
  glEnd();
}

void draw_spherical_histogram(const Context& c, int slot, const Visualisation& v) {
  const std::vector<float>& verts = c.in.icosohedron_verts;
  const std::span<const std::uint32_t> listed = c.in.icosohedron_inds;
  const std::size_t vertex_count = verts.size() / 3;
  std::vector<std::uint32_t> checked;
  std::span<const std::uint32_t> inds = listed.first(listed.size() - listed.size() % 3);
  if (!indices_within(inds, vertex_count)) inds = checked = checked_triangles(listed, vertex_count);
  const std::vector<float> level = sky_facet_levels(c.app.builders.pools.sky(slot), v.dubai_resolution, inds.size() / 3);
  if (level.empty()) return;
  std::vector<float> xyz;
  xyz.reserve(inds.size() * 3);
  for (const std::uint32_t i : inds) xyz.insert(xyz.end(), verts.begin() + 3 * i, verts.begin() + 3 * i + 3);
  draw_levelled(c, GL_TRIANGLES, xyz, level, 3, v.colourmap_index, 1.0f);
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
}

void draw_histogram_3d(const Context& c, int slot, const Visualisation& v) {
  const Hist3dCells cells = hist3d_cells(c.app.builders.pools.hist3d(slot), v.hist3d_bins);
  glPointSize(kHistogramCellSize);
  draw_levelled(c, GL_POINTS, cells.xyz, cells.level, 1, v.colourmap_index, 1.0f);
  glPointSize(1.0f);
}

void draw_point_compass(const Context& c, const Visualisation& v) {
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
  std::span<const std::uint32_t> inds = std::span<const std::uint32_t>(listed).first(listed.size() - listed.size() % 3);
  if (!indices_within(inds, vertex_count)) inds = checked = checked_triangles(listed, vertex_count);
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

void draw_block(const Context& c, int slot, const Visualisation& v) {
  switch (instance_block(v.type)) {
    case InstanceBlock::Points:
      draw_points(c, slot, v);
      if (v.type == kFullMagType && v.all_mag_loaded) draw_full_mag_ticks(c);
      break;
    case InstanceBlock::Histogram1d2d: draw_histogram_1d2d(c, slot, v); break;
    case InstanceBlock::SphericalHistogram: draw_spherical_histogram(c, slot, v); break;
    case InstanceBlock::RosePlot: draw_rose(c, slot, v); break;
    case InstanceBlock::Histogram3d: draw_histogram_3d(c, slot, v); break;
    case InstanceBlock::PointCompass: draw_point_compass(c, v); break;
    case InstanceBlock::DeviceOrientation: draw_device_orientations(c, v); break;
    case InstanceBlock::None:
    case InstanceBlock::FrameOnly:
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

void instance_drawing_layer(const render_frame_inputs& in, RenderOutputs& out) {
  const App& app = in.app;
  const VisModelState& m = app.vis3d;
  if (!m.opengl_new_system_enable) return;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  const Context c{in, app, w, buffers};
  const int created = std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size()));
  const CommonLimits linked =
      common_linked_limits(std::span<const Visualisation>(m.myViz).first(static_cast<std::size_t>(created)));
  {
    LayerDrawingState drawing;
    const double k = instances_projection(in);
    for (int slot = 0; slot < created; ++slot) {
      const Visualisation& v = m.myViz[static_cast<std::size_t>(slot)];
      const InstanceBlock block = instance_block(v.type);
      if (block == InstanceBlock::None) continue;
      if (block == InstanceBlock::DeadReckoning) {
        if (v.hidden || !app.drawing.draw_type11_block) continue;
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
      draw_axis_labels(c, v, linked);
      if (v.start_time_glyphs[0] != 0 || v.stop_time_glyphs[0] != 0) {
        place_instance(in, v, k, false);
        draw_time_labels(c, v);
      }
    }
  }
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
  store_text_counters(buffers, out);
}

void install_instance_drawing(App& app) {
  for (RenderLayer& layer : app.render.render_layers)
    if (layer.name == "instance_drawing" && !layer.draw) layer.draw = instance_drawing_layer;
}

}  // namespace trevant
