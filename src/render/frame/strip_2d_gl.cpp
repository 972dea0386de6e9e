/*
 * Draws the 2-D strip over the 3-D scene as two render layers. strip_2d_layer draws the bookmark
 * bands, split navigator, position box, traces, view bar with its white lines, and the bookmark
 * readout. strip_controls_layer draws the values table and the strip's buttons, handles, lists and
 * locked-channel panel. Both build a View from the frame inputs (shown event range, strip frame,
 * overlay depth, x origin and scale), draw into text buffers taken from the outputs and store
 * their counters afterwards. install_strip_2d attaches both to layers with no draw yet; the
 * strip_2d layer owns a StripEnvelopes that it exposes through t_envelopes only while it draws, so
 * column_trace can reuse per-curve extremes when it draws a dense trace as one vertical span per
 * pixel column.
 */
#include "render/frame/strip_2d_gl.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "app/mainloop_state.h"
#include "render/frame/font_gl.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_setup.h"
#include "render/frame/frame_setup_gl.h"
#include "render/frame/strip_envelopes.h"
#include "render/frame/strip_geometry.h"
#include "render/frame/widgets_gl.h"
#include "app/display_state.h"
#include "traces/display/value_boxes.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/strip_groups.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

// Outlines and texts: white, black on the white background.
Rgb white_or_black(int mode) { return mode == 3 ? Rgb{0, 0, 0} : Rgb{1, 1, 1}; }

// Writes s at (x, y, z) in colour c at full alpha; the 0, 1, 2, 1, 1, 1 arguments are the same
// ones glyphs passes to draw_text_buffers.
void text(const WidgetContext& w, std::string_view s, double x, double y, double z, double size, Rgb c) {
  write_characters_to_screen(w.font, *w.buffers, 1.0f, 0, 1, 2, 1, 1, 1, c.r, c.g, c.b, 1.0f, s, x, y, z, size);
}

// A glyph string (a group's name) after `skip` characters from x.
void glyphs(const WidgetContext& w, std::span<const std::int32_t> g, int skip, double x, double y, double z, double size,
            Rgb c) {
  // Empties the shared buffers first, so that only this string's glyphs are drawn, and all of them
  // in colour c.
  w.buffers->reset();
  for (std::size_t i = 0; i < g.size(); ++i)
    add_glyph(w.font, *w.buffers, g[i], skip + static_cast<int>(i), x, y, z, size);
  glColor3f(c.r, c.g, c.b);
  glLineWidth(1.0f);
  draw_text_buffers(*w.buffers, 0, 1, 2, 1, 1, 1);
}

// A closed four-sided loop through the rectangle's corners at depth z.
void outline(const Rect& r, double z) {
  glBegin(GL_LINE_LOOP);
  glVertex3d(r.x0, r.y0, z);
  glVertex3d(r.x1, r.y0, z);
  glVertex3d(r.x1, r.y1, z);
  glVertex3d(r.x0, r.y1, z);
  glEnd();
}

void vline(double x, double y0, double y1, double z) {
  glBegin(GL_LINES);
  glVertex3d(x, y0, z);
  glVertex3d(x, y1, z);
  glEnd();
}

// Per-frame numbers shared by the drawing steps: left and right bound the shown events inclusively
// (span = right + 1 - left), n is the events per row (row r's data starts at r * n), f is the
// strip's frame, zs its depth, and x0 and s its horizontal origin and scale.
struct View {
  std::int64_t left = 0, right = 0, n = 0;
  StripFrame f;
  double zs = 0, x0 = 0, s = 0;
  int width = 0, height = 0;
};

// Built anew by each layer from the frame's inputs and the app's state; nothing is kept between
// frames.
View view_of(const render_frame_inputs& in) {
  const App& app = in.app;
  const Strip2dState& st = app.render.strip;
  View v;
  v.left = app.mainloop.Left_extreme_value;
  v.right = app.mainloop.Right_extreme_value;
  v.n = app.store.target_events;
  v.width = in.opengl_3d_width_val;
  // At least 1, so that a zero-height view still gives strip_frame and the pixel conversions a
  // nonzero height.
  v.height = std::max(in.opengl_3d_height_val, 1);
  v.f = strip_frame(v.width, v.height);
  v.zs = strip_overlay_z(in.GLpersp, in.perspective_far);
  v.x0 = strip_x0(v.f.a, st._3d_2d_trace_width, st._3d_2d_trace_left);
  v.s = strip_scale(v.f.a, st._3d_2d_trace_width);
  return v;
}

// Bookmark bands: each run of equal bookmark numbers between left and right becomes a filled
// rectangle coloured by band_colour. Nothing is drawn before the store's split is ready or when
// there are no runs.
void draw_bands(const App& app, const View& v, int mode) {
  if (!app.store.split_ready()) return;
  const Strip2dState& st = app.render.strip;
  const auto numbers = app.store.channel(CH_BOOKMARK_NUMBER);
  const auto categories = app.store.channel(CH_BOOKMARK_CATEGORY);
  const std::vector<BandRun> runs = bookmark_band_runs(numbers, v.left, v.right);
  if (runs.empty()) return;
  BandColourInputs ci;
  ci.by_bookmark = app.display.colour_2D_by_bookmark_cb_val;
  ci.by_category = app.display.colour_2D_by_category_cb_val;
  const std::vector<Bookmark>& items = app.bookmarks.store.items;
  // Maps a bookmark number to its stored colour; a number outside the list gives no colour,
  // leaving the choice to band_colour.
  ci.bookmark_colour = [&items](std::int64_t b) -> std::optional<Rgb> {
    if (b < 0 || b >= static_cast<std::int64_t>(items.size())) return std::nullopt;
    const auto& c = items[static_cast<std::size_t>(b)].colour;
    return Rgb{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  };
  ci.category_colours = app.bookmarks.bookmark_categ_colour_array;
  const Rgb edge = white_or_black(mode);
  glPushMatrix();
  // Bands are drawn at z 0 inside this translation, so all of them lie at the strip's depth zs.
  glTranslated(0, 0, v.zs);
  for (const BandRun& r : runs) {
    const Rect band = bookmark_band_rect(v.f, st, r, v.left, v.right);
    // The run's category is that of its first event, or -1 when i0 lies past the category channel.
    const std::int32_t category = static_cast<std::size_t>(r.i0) < categories.size() ? categories[static_cast<std::size_t>(r.i0)] : -1;
    const Rgba c = band_colour(r, category, ci);
    glColor4f(c.r, c.g, c.b, c.a);
    quad_rect(band, 0);
    if (app.display.bookmark_limit_lines_cb_val) {
      // Runs where bookmarks overlap get 3-pixel edges, others 1; the width is reset afterwards so
      // later lines are not widened.
      glLineWidth(r.v == kOverlappingBookmarks ? 3.0f : 1.0f);
      glColor4f(edge.r, edge.g, edge.b, 0.5f);
      vline(band.x0, band.y0, band.y1, 0);
      vline(band.x1, band.y0, band.y1, 0);
      glLineWidth(1.0f);
    }
  }
  glPopMatrix();
}

// The bookmark readout is a dark panel with a yellow outline at the mouse's scene point; its lines
// go downward kReadoutLineStep apart from a first line chosen by readout_first_line_y for the line
// count, and are written at 0.7 of the font size.
void draw_readout(const render_frame_inputs& in, const WidgetContext& w, const View& v) {
  const App& app = in.app;
  const ScenePt p = frame_pixel_to_scene(app.render.scene.send_mouseX, app.render.scene.send_mouseY, v.width, v.height);
  const std::vector<std::string> lines =
      bookmark_readout_lines(app.render.strip, app.bookmarks.bookmark_category_names, in.freq_det_val_value, in.split_val);
  const double y = readout_first_line_y(p.y, lines.size(), v.f);
  const double size = 0.7 * w.font_size;
  const Rect panel = readout_panel(lines, p.x, y, size);
  glColor3f(0.08f, 0.08f, 0.08f);
  quad_rect(panel, kOverlayZ);
  glColor3f(0.5f, 0.5f, 0);
  outline(panel, kOverlayZ);
  for (std::size_t k = 0; k < lines.size(); ++k)
    text(w, lines[k], p.x, y - kReadoutLineStep * static_cast<double>(k), kOverlayZ, size, {1, 1, 0});
}

// Split navigator: one upper cell per file and files - 1 lower cells, then filled cells for the
// current split, the chosen split and the hovered split, in that order. Each later fill is drawn
// over the earlier ones, so where they coincide the hovered colour wins over the chosen one, and
// the chosen over the current one.
void draw_navigator(const render_frame_inputs& in, const WidgetContext& w, int mode) {
  const App& app = in.app;
  const Strip2dState& st = app.render.strip;
  const std::int64_t files = app.store.number_of_files;
  const Rgb wb = white_or_black(mode);
  if (mode == 3) glColor3f(1, 0.8f, 1);
  else glColor3f(0, 0.08f, 0);
  quad_rect(kNavigatorPanel, 0);
  glColor3f(wb.r, wb.g, wb.b);
  for (std::int64_t k = 0; k < files; ++k) outline(navigator_upper_cell(static_cast<int>(k), files), 0.2);
  for (std::int64_t k = 0; k + 1 < files; ++k) outline(navigator_lower_cell(static_cast<int>(k), files), 0.2);
  // navigator_split_cell returns nothing for a split with no cell, and such a fill is skipped.
  auto fill = [&](std::int64_t split_from_0, Rgb c) {
    if (const auto r = navigator_split_cell(split_from_0, files)) {
      glColor3f(c.r, c.g, c.b);
      quad_rect(*r, 0.2);
    }
  };
  // split_val counts from 1 and the cells from 0, so split 1 fills cell 0.
  fill(in.split_val - 1, {0.3f, 1, 0});
  const int chosen = app.render.which_3d_2d_graphs_split_navigate_split_hit_val_sel;
  fill(chosen, {0.3f, 0.5f, 0});
  if (st.which_3d_2d_graphs_split_navigate_split_hit_ready) fill(st.which_3d_2d_graphs_split_navigate_split_hit_val, {0.5f, 0.3f, 0});
  // Arrows are green while hovered and red otherwise.
  auto arrow = [](const std::array<ScenePt, 3>& t, bool hovered) {
    if (hovered) glColor3f(0, 1, 0);
    else glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    for (const ScenePt& p : t) glVertex3d(p.x, p.y, 0.2);
    glEnd();
  };
  arrow(kNavigatorLeftArrow, st.which_3d_2d_graphs_split_navigate_left_tri_ready);
  arrow(kNavigatorRightArrow, st.which_3d_2d_graphs_split_navigate_right_tri_ready);
  const Rgb bc = frame_button_colour(w.text_scheme);
  const Rgb label = mode == 3 ? Rgb{1, 1, 1} : Rgb{0, 0, 0};
  button(w, 0.2, in.GLpersp, bc, st.which_3d_2d_graphs_split_navigate_load_controls_ready, kNavigatorLoad.x,
         kNavigatorLoad.y, kNavigatorButtonHalfWidth, kNavigatorButtonHalfHeight, false, false, false, false, false);
  button(w, 0.2, in.GLpersp, bc, st.which_3d_2d_graphs_split_navigate_cancel_controls_ready, kNavigatorCancel.x,
         kNavigatorCancel.y, kNavigatorButtonHalfWidth, kNavigatorButtonHalfHeight, false, false, false, false, false);
  text(w, "Load split", 0.36, 0.175, 0.3, w.font_size, label);
  text(w, "Cancel", -0.57, 0.175, 0.3, w.font_size, label);
  text(w, "Split #" + std::to_string(chosen + 1) + "  /  " + in.timedatestring, -0.55, 0.3, 0.2, w.font_size, wb);
  text(w, "Total Events in file: " + std::to_string(app.store.total_events), -0.4, 0.7, 0.2, w.font_size, wb);
  text(w, "1", -1.0, 0.62, 0.2, w.font_size, wb);
  // The last split's number: with 3 files there are 3 upper and 2 lower cells, so 2 * 3 - 1 = 5;
  // with no files the max gives 0.
  text(w, std::to_string(std::max<std::int64_t>(2 * files - 1, 0)), 0.95, 0.62, 0.2, w.font_size, wb);
}

// Position box: its lines go downward 0.04 apart at 0.8 of the font size, then the optional bar
// filled in the text colour (black on the white background), then the box's outline.
void draw_position_box(const render_frame_inputs& in, const WidgetContext& w, const View& v, int mode) {
  const App& app = in.app;
  const PositionBox b = position_box(v.f, v.left, v.right, v.n, app.store.total_events, in.split_val,
                                     app.store.initial_events_per_file);
  const Rgb wb = white_or_black(mode);
  for (std::size_t k = 0; k < b.lines.size(); ++k)
    text(w, b.lines[k], b.first_line.x, b.first_line.y - 0.04 * static_cast<double>(k), kOverlayZ, 0.8 * w.font_size, wb);
  if (b.bar) {
    const Rgb c = mode == 3 ? Rgb{0, 0, 0} : w.text;
    glColor3f(c.r, c.g, c.b);
    quad_rect(*b.bar, kOverlayZ);
  }
  glColor3f(wb.r, wb.g, wb.b);
  outline(b.outline, kOverlayZ);
}

// A trace of more vertices than twice its pixel columns, drawn per column: a span from the
// column's lowest to its highest vertex (from the curve's envelope), on the column's middle, from
// the end nearer the last point drawn, joined to the next column's span. `out` gets x, y pairs in
// the trace's own units; false (nothing written) for a trace of few vertices a column, drawn
// vertex by vertex.
bool column_trace(const App& app, const View& v, int row, int k, const StridedRange& r, StripEnvelopes* envelopes,
                  std::vector<float>& out) {
  const BuildersState& b = app.builders;
  // The strip spans units -2 to 2, so 4 * px_per_u is its width in pixels.
  const double px_per_u = v.s * v.height / 3.0;  // pixels per strip unit
  const double span = static_cast<double>(v.right + 1 - v.left);
  if (!(px_per_u > 0) || span <= 0 || static_cast<double>(r.count) <= 2 * 4 * px_per_u) return false;
  const std::int64_t n = v.n, base = static_cast<std::int64_t>(row) * n;
  // Pixel column (from the window's left) of strip unit u, and back.
  const double left_px = v.x0 * v.height / 3.0 + v.width / 2.0;
  auto u_of_px = [&](double px) { return (px - left_px) / px_per_u; };
  // The first strided vertex whose event lies at or right of pixel edge `px`.
  auto first_at = [&](double px) {
    // Maps u from -2...2 onto the events left...left + span, then to the first strided index at or
    // after that event, clamped so that an edge outside the range gives its first vertex or one
    // past its end.
    const double event = static_cast<double>(v.left) + span * (u_of_px(px) + 2.0) / 4.0;
    const double j = std::ceil((std::ceil(event) + static_cast<double>(base)) / k);
    return static_cast<std::int64_t>(std::clamp(j, static_cast<double>(r.first), static_cast<double>(r.first + r.count)));
  };
  auto px_of_vertex = [&](std::int64_t j) {
    const double event = static_cast<double>(j * k - base);
    return left_px + px_per_u * ((event - static_cast<double>(v.left)) * 4.0 / span - 2.0);
  };
  const std::span<const float> d = b.graph_data_d;
  // The y of strided vertex j: the data are x, y pairs, and vertex j is pair j * k.
  auto y = [&](std::int64_t j) { return d[static_cast<std::size_t>(2 * j * k + 1)]; };
  out.clear();
  const auto c_first = static_cast<std::int64_t>(std::floor(px_of_vertex(r.first)));
  const auto c_last = static_cast<std::int64_t>(std::floor(px_of_vertex(r.first + r.count - 1)));
  std::int64_t j0 = r.first;
  for (std::int64_t c = c_first; c <= c_last && j0 < r.first + r.count; ++c) {
    // The last column takes every remaining vertex, so rounding at the right edge cannot drop any;
    // the max keeps j1 from going back before j0.
    const std::int64_t j1 = c == c_last ? r.first + r.count : std::max(j0, first_at(static_cast<double>(c + 1)));
    // A column that no vertex falls in adds nothing, and the strip simply joins across it.
    if (j1 <= j0) continue;
    const auto u = static_cast<float>(u_of_px(static_cast<double>(c) + 0.5));
    const float first = y(j0);
    if (j1 - j0 == 1) {
      out.insert(out.end(), {u, first});
    } else {
      float lo = first, hi = first;
      if (envelopes != nullptr) {
        // Extremes over j0...j1 - 1 inclusive come from the envelopes when the layer supplies
        // them; otherwise the loop below scans each vertex in turn.
        std::tie(lo, hi) = envelopes->min_max(d, n, row, k, j0, j1 - 1);
      } else {
        for (std::int64_t j = j0 + 1; j < j1; ++j) lo = std::min(lo, y(j)), hi = std::max(hi, y(j));
      }
      // The span from the end nearer the trace's last vertex: one join and one span a column.
      const float from = out.size() < 2 ? first : out.back();
      // Example: the last point written has y 4.5 and the column's vertices are 3, 1, 5, so lo = 1
      // and hi = 5; 4.5 is nearer 5, so the span is written 5 then 1.
      if (std::abs(from - hi) < std::abs(from - lo)) std::swap(lo, hi);
      out.insert(out.end(), {u, lo, u, hi});
    }
    // The next column starts at the first vertex this one did not take.
    j0 = j1;
  }
  return true;
}

// The envelopes of the strip layer being drawn (install_strip_2d's layer keeps them from one
// frame to the next); without them each column's extremes come from its every vertex.
thread_local StripEnvelopes* t_envelopes = nullptr;

// Draws each enabled trace of strip_traces as a line strip from the strided vertex array, then the
// marked events as coloured vertical lines.
void draw_traces(const App& app, const View& v, int mode) {
  const Strip2dState& st = app.render.strip;
  const BuildersState& b = app.builders;
  const std::span<const float> sliders = b._3d_2d_amp_offs_sliders;
  const int fields = app.vis3d._3d_2d_amp_offs_sliders_fields;
  const std::vector<std::uint8_t>& enabled = app.vis3d._3d_2d_channels_enabled;
  auto on = [&](int g) { return static_cast<std::size_t>(g) < enabled.size() && enabled[static_cast<std::size_t>(g)] != 0; };
  // k is the stride: only every k-th event's vertex is used.
  const int k = subsample_step(st.which_3d_2d_graphs_subsample_enabled, v.left, v.right, v.width);
  const double h3 = st._3d_2d_reduce_vertical_height_to_one_third ? 0.33 : 1.0;
  const std::vector<std::int32_t>& scheme = app.display.colourscheme_2d_array;
  const std::size_t vertices = b.graph_data_d.size() / 2;
  // Plain one-pixel lines: a smoothed line costs the software renderer several times as much, and
  // a strided trace of a long view is tens of thousands of short segments.
  glDisable(GL_LINE_SMOOTH);
  glEnableClientState(GL_VERTEX_ARRAY);
  // A stride of 8 * k bytes steps over k (x, y) float pairs, so GL vertex j is pair j * k, the
  // same indexing column_trace uses.
  glVertexPointer(2, GL_FLOAT, static_cast<GLsizei>(8 * k), b.graph_data_d.data());
  // Reused for every trace; column_trace clears it before writing.
  thread_local std::vector<float> columns;  // keeps its room from one frame to the next
  for (const StripTrace& t : strip_traces(mode)) {
    // Traces are skipped when their group is off, when the enable field is 0, when the range is
    // empty, or when the scheme has no entry for their colour.
    if (!on(t.group) || strip_field(sliders, fields, t.group, t.enable_field) == 0) continue;
    const StridedRange r = strip_row_range(t.row, v.left, v.right, v.n, k, vertices);
    if (r.count < 1) continue;
    const std::size_t e = static_cast<std::size_t>(t.colour_entry) * 3;
    if (e + 2 >= scheme.size()) continue;
    const float c0 = static_cast<float>(scheme[e]) / 255.0f, c1 = static_cast<float>(scheme[e + 1]) / 255.0f,
                c2 = static_cast<float>(scheme[e + 2]) / 255.0f;
    // The scheme's three bytes, each divided by 255, are used in stored order for swapped traces
    // and in reverse order for the others, at 0.7 alpha.
    if (t.swapped) glColor4f(c0, c1, c2, 0.7f);
    else glColor4f(c2, c1, c0, 0.7f);
    // With the reduced height every trace sits at -1.4; otherwise an offset position p becomes 3p
    // - 1.5, so 0.5 gives 0.
    const double yg = st._3d_2d_reduce_vertical_height_to_one_third
                          ? -1.4
                          : strip_slider_position(sliders, fields, t.group, kStripOffset) * 3.0 - 1.5;
    // The amplitude is scaled to a third when the height is reduced, times the amplitude factor
    // where the trace uses one, and negated when its invert field is 1.
    double sy = h3 * strip_slider_position(sliders, fields, t.group, kStripAmplitude);
    if (t.amplitude_factor) sy *= strip_field(sliders, fields, t.group, kStripAmplitudeFactor);
    if (t.invert_field >= 0 && strip_field(sliders, fields, t.group, t.invert_field) == 1) sy = -sy;
    glPushMatrix();
    glTranslated(v.x0, yg, v.zs);
    glScaled(v.s, sy, 1);
    // Applied after the scaling, so groups 2 and 3 are shifted down by their baseline in the
    // trace's own units.
    if (t.group == 2 || t.group == 3) glTranslated(0, -strip_field(sliders, fields, t.group, kStripBaseline), 0);
    if (column_trace(app, v, t.row, k, r, t_envelopes, columns)) {
      glVertexPointer(2, GL_FLOAT, 0, columns.data());
      glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(columns.size() / 2));
      // Restores the strided pointer, because the next trace may be drawn from graph_data_d by
      // index.
      glVertexPointer(2, GL_FLOAT, static_cast<GLsizei>(8 * k), b.graph_data_d.data());
    } else {
      glDrawArrays(GL_LINE_STRIP, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
    }
    glPopMatrix();
  }
  // The marked events: vertical lines in their own colours.
  if (on(kMarkedEventsGroup)) {
    // The pair count is limited by the visible strided events and the stored count, and by what
    // both arrays hold: two 2-float vertices and two 4-float colours per pair.
    const std::int64_t pairs = std::min<std::int64_t>(
        {(v.right - v.left + 1) / k, b.graph_data_d2c_count, static_cast<std::int64_t>(b.graph_data_d2.size() / 4),
         static_cast<std::int64_t>(b.graph_data_d2c.size() / 8)});
    if (pairs > 0) {
      glEnableClientState(GL_COLOR_ARRAY);
      glVertexPointer(2, GL_FLOAT, 0, b.graph_data_d2.data());
      glColorPointer(4, GL_FLOAT, 0, b.graph_data_d2c.data());
      // The records' x (-2 ... 2) across the band's rectangle; their y are the band's ends.
      const Rect band = marked_event_band_rect(v.f, app.render.strip, b._3d_marked_events_end1, b._3d_marked_events_end2);
      glPushMatrix();
      // Scaling by a quarter of the band's width and centring on it maps the records' x of -2...2
      // onto the band's left and right edges.
      glTranslated((band.x0 + band.x1) / 2, 0, 2 * v.zs - 0.1);
      glScaled((band.x1 - band.x0) / 4, 1, 1);
      glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * pairs));
      glPopMatrix();
      glDisableClientState(GL_COLOR_ARRAY);
    }
  }
  // Restores the client state and the line smoothing that were turned off above.
  glDisableClientState(GL_VERTEX_ARRAY);
  glEnable(GL_LINE_SMOOTH);
}

// Draws, within the strip's x scaling (f.a / 1.5), the view bar: orange while the view is
// subsampled and red otherwise, with a line at its left edge. Then its outline, and the two white
// lines with their fill when both sliders give a position.
void draw_view_bar_and_white_lines(const App& app, const View& v, int mode) {
  const Strip2dState& st = app.render.strip;
  const double w = st._3d_2d_trace_width, l = st._3d_2d_trace_left;
  const Rgb wb = white_or_black(mode);
  glPushMatrix();
  glTranslated(0, 0, v.zs);
  glScaled(v.f.a / 1.5, 1, 1);
  if (const auto bar = view_bar(v.left, v.right, v.n, w, l)) {
    if (subsampled_view(st.which_3d_2d_graphs_subsample_enabled, v.left, v.right, v.width)) glColor3f(1, 0.7f, 0.2f);
    else glColor3f(1, 0, 0);
    quad_rect(*bar, 0);
    vline(bar->x0, bar->y0, bar->y1, 0);
  }
  glColor3f(wb.r, wb.g, wb.b);
  outline(view_bar_outline(w, l), 0);
  const auto x1 = white_line_x(app.overlay.values_slider_value, v.left, v.right, w, l);
  const auto x2 = white_line_x(app.overlay.values2_slider_value, v.left, v.right, w, l);
  if (x1 && x2) {
    const double top = st._3d_white_lines_end1, bottom = st._3d_white_lines_end2;
    // The fill strength is a percentage, so 50 gives alpha 0.5.
    glColor4f(0, 0, 0.3f, st._3d_2d_graphs_white_lines_fill_strength / 100.0f);
    quad_rect({std::min(*x1, *x2), bottom, std::max(*x1, *x2), top}, 0);
    if (mode == 3) glColor4f(0, 0, 0, 0.6f);
    else glColor4f(1, 1, 1, 0.6f);
    vline(*x1, bottom, top, 0);
    vline(*x2, bottom, top, 0);
  }
  glPopMatrix();
}

// Values table: nothing while there are no value boxes or shown_values_table gives no layout.
// Everything is drawn scaled by the overlay's display scale.
void draw_values_table(const App& app, const WidgetContext& w, const View& v, int mode) {
  const ValueBoxesState* boxes = value_boxes_state(app);
  const std::optional<ValuesTableLayout> shown = shown_values_table(app, v.width, v.height);
  if (boxes == nullptr || !shown) return;
  const ValuesTableLayout& t = *shown;
  const Strip2dState& st = app.render.strip;
  const double sc = st.which_3d_2d_overlay_display_scale;
  const double z = kOverlayZ;
  glPushMatrix();
  glScaled(sc, sc, 1);
  if (st._3d_2d_display_overlay_opaque) {
    glColor4f(0.01f, 0.05f, 0.2f, 0.3f);
    // The backdrop sits just behind the table's text (z - 0.01), and only while the overlay is
    // opaque.
    quad_rect(t.backdrop(), z - 0.01);
  }
  const Rgb header{1, 0.647f, 0};
  const std::array<std::string_view, 4> headings{"Item", "Left click", "Right click", "Difference"};
  for (std::size_t i = 0; i < headings.size(); ++i) text(w, headings[i], t.ox + kValuesTableColumns[i], t.oy, z, 0.3, header);
  const auto& values = boxes->_3d_display_overlay_values_struct_variables_values;
  const std::vector<std::string>& times = app.overlay.trace_slider_time_extd;
  for (const ValuesTableRow& r : t.rows) {
    // Highlighted rows are yellow and the others take the mode's text colour.
    const Rgb c = r.highlighted ? Rgb{1, 1, 0} : white_or_black(mode);
    text(w, r.label, t.ox, r.y, z, 0.25, c);
    std::array<std::string, 3> cells;
    if (r.time_row) {
      // The time row takes the first three slider times; any cell without a time stays empty.
      for (std::size_t i = 0; i < 3 && i < times.size(); ++i) cells[i] = times[i];
    } else {
      // A group outside the values list gets an empty span for values_table_cells.
      const std::span<const double> v =
          static_cast<std::size_t>(r.group) < values.size() ? std::span<const double>(values[static_cast<std::size_t>(r.group)])
                                                             : std::span<const double>();
      cells = values_table_cells(r, v);
    }
    // Empty cells are not written.
    for (std::size_t i = 0; i < 3; ++i)
      if (!cells[i].empty()) text(w, cells[i], t.ox + kValuesTableColumns[i + 1], r.y, z, 0.25, c);
  }
  glColor4f(1, 0.647f, 0, 0.5f);
  glBegin(GL_LINES);
  const Rect back = t.backdrop();
  // One rule under the headings across the backdrop, and one vertical rule at ox + 1.12 down the
  // backdrop's full height.
  glVertex3d(back.x0, t.oy - 0.02, z);
  glVertex3d(back.x1, t.oy - 0.02, z);
  glVertex3d(t.ox + 1.12, back.y1, z);
  glVertex3d(t.ox + 1.12, back.y0, z);
  glEnd();
  glPopMatrix();
}

// Reads the member flag that strip_button_hover_flag names for button b.
bool button_hovered(const Strip2dState& s, StripButton b) { return s.*strip_button_hover_flag(b); }

// Which strip buttons show as on; CreateMarkedEvents never does. A value outside the listed cases
// also gives false.
bool button_state(const App& app, StripButton b) {
  const Strip2dState& s = app.render.strip;
  switch (b) {
    case StripButton::GraphControls: return app.render.full_opengl;
    case StripButton::WhiteLines: return s.which_3d_white_lines_adjust_height;
    case StripButton::CreateMarkedEvents: return false;
    case StripButton::SplitNavigation: return s._3d_2d_split_navigate_enabled;
    case StripButton::ValuesTable: return s._3d_2d_display_overlay_enabled;
    case StripButton::StripPosition: return s._3d_2d_adjust_position;
    case StripButton::BookmarkBand: return s.which_3d_bookmarks_adjust_height;
    case StripButton::MarkedEventBand: return s.which_3d_marked_events_adjust_height;
  }
  return false;
}

// Vertical line from end2 to end1 with a horizontal tick 2 * kHandleTick wide at each end.
void draw_handle(double x, double end1, double end2) {
  const double z = kOverlayZ;
  glBegin(GL_LINES);
  glVertex3d(x, end2, z);
  glVertex3d(x, end1, z);
  for (double y : {end1, end2}) {
    glVertex3d(x - kHandleTick, y, z);
    glVertex3d(x + kHandleTick, y, z);
  }
  glEnd();
}

// List of values the table can show: a panel, then for each row from values_list_rows a hollow
// button that is marked while the item's selected flag is nonzero, and the item's name written
// over a band in the panel's colour.
void draw_values_list(const App& app, const WidgetContext& w, bool persp, int mode) {
  const Strip2dState& st = app.render.strip;
  const VisModelState& m = app.vis3d;
  const Rgb wb = white_or_black(mode), inside = mode == 3 ? Rgb{1, 1, 1} : Rgb{0, 0, 0};
  glColor3f(inside.r, inside.g, inside.b);
  quad_rect(kValuesListPanel, 0.5);
  glColor3f(wb.r, wb.g, wb.b);
  outline(kValuesListPanel, 0.5);
  const auto& list = m._3d_2d_overlay_display_select_list;
  const auto& selected = m._3d_2d_overlay_display_select_list_selected;
  for (const ListRow& r : values_list_rows(st.which_3d_2d_overlay_display_select, static_cast<int>(list.size()))) {
    const bool shown = static_cast<std::size_t>(r.item) < selected.size() && selected[static_cast<std::size_t>(r.item)] != 0;
    hollow_button(w, 0.5, persp, frame_button_colour(w.text_scheme), false, r.button.x, r.button.y, 0.03, 0.03, false,
                  shown, false, false, false);
    glColor3f(inside.r, inside.g, inside.b);
    quad_rect(r.band, 0.5);
    text(w, list[static_cast<std::size_t>(r.item)], r.name.x, r.name.y, 0.5, 0.25, wb);
  }
}

// Channel list: each row from channel_list_rows is drawn green when its channel is enabled and red
// when not, over a band at z -0.1 so that it lies behind the text.
void draw_channel_list(const App& app, const WidgetContext& w, const View& v, int mode) {
  const Strip2dState& st = app.render.strip;
  const VisModelState& m = app.vis3d;
  const Rgb back = mode == 3 ? Rgb{1, 1, 1} : Rgb{0, 0, 0};
  for (const ListRow& r : channel_list_rows(v.f, st.which_3d_2d_graphs_controls, m.which_3d_2d_graphs_controls_total,
                                            m._3d_2d_channels_enabled, w.font_size)) {
    const bool on = static_cast<std::size_t>(r.item) < m._3d_2d_channels_enabled.size() &&
                    m._3d_2d_channels_enabled[static_cast<std::size_t>(r.item)] != 0;
    const Rgb c = on ? Rgb{0.3f, 1, 0} : Rgb{1, 0.3f, 0};
    glColor3f(back.r, back.g, back.b);
    quad_rect(r.band, -0.1);
    text(w, channel_list_prefix(r.j, on), r.text.x, r.text.y, kOverlayZ, w.font_size, c);
    glyphs(w, group_glyph_name(m._3d_2d_smoothing_channels, r.item), 0, r.name.x, r.name.y, kOverlayZ, w.font_size, c);
  }
}

// Controls of the locked group: its name, then either "(Disabled)" or its sliders and rows of
// small buttons. Nothing is drawn for an invalid group.
void draw_locked_panel(const render_frame_inputs& in, const WidgetContext& w, const View& v, int mode) {
  const App& app = in.app;
  const Strip2dState& st = app.render.strip;
  const VisModelState& m = app.vis3d;
  const int c = app.builders.which_3d_2d_graphs_controls_locked_val;
  if (!strip_group_valid(c)) return;
  const Rgb wb = white_or_black(mode);
  const double xc = v.f.xc();
  glyphs(w, group_glyph_name(m._3d_2d_smoothing_channels, c), 0, xc - 0.05, -0.98, kOverlayZ, w.font_size, wb);
  const std::span<const float> sliders = app.builders._3d_2d_amp_offs_sliders;
  const int fields = m._3d_2d_amp_offs_sliders_fields;
  auto field = [&](int f) { return strip_field(sliders, fields, c, f); };
  const bool on = static_cast<std::size_t>(c) < m._3d_2d_channels_enabled.size() && m._3d_2d_channels_enabled[static_cast<std::size_t>(c)] != 0;
  // A channel that is off, or whose available field is not above 0 (NaN included), shows only
  // "(Disabled)".
  if (!on || !(field(kStripControlsAvailable) > 0)) {
    text(w, "(Disabled)", xc - 0.05, -1.06, kOverlayZ, w.font_size, wb);
    return;
  }
  auto slider = [&](StripSlider which, double position, bool hovered, bool pending) {
    const SliderPlace p = strip_slider_place(which, v.f, position);
    if (mode == 3) {
      if (hovered) glColor3f(0, 0.3f, 0.3f);
      else glColor3f(0, 0, 0);
    } else if (hovered) {
      glColor3f(1, 1, 0.7f);
    } else {
      glColor3f(1, 1, 1);
    }
    quad_rect(p.track, kOverlayZ);
    // The knob is red while a change is pending; otherwise its colour depends on the mode.
    if (pending) glColor3f(1, 0, 0);
    else if (mode == 3) glColor3f(0.8f, 0.8f, 0.3f);
    else glColor3f(0.2f, 0.8f, 0.7f);
    quad_rect(p.knob, kOverlayZ);
  };
  slider(StripSlider::Amplitude, strip_slider_position(sliders, fields, c, kStripAmplitude),
         st.which_3d_2d_graphs_controls_amplitude_ready, false);
  slider(StripSlider::Offset, strip_slider_position(sliders, fields, c, kStripOffset),
         st.which_3d_2d_graphs_controls_offset_ready, false);
  if (field(kStripSmoothingPresent) == 1) {
    const float maximum = field(kStripSmoothingMaximum);
    // The slider position is level / maximum, or 0 when the maximum is not positive; for example,
    // level 4 with maximum 16 gives 0.25.
    const double position = maximum > 0 ? field(kStripSmoothingLevel) / maximum : 0.0;
    slider(StripSlider::Smoothing, position, st.which_3d_2d_graphs_controls_smoothing_ready, field(kStripSmoothingPending) == 1);
    if (st.which_3d_2d_graphs_controls_smoothing_ready) {
      const float level = field(kStripSmoothingLevel);
      // The level is clamped to ±1e9 and truncated, a non-finite level counts as 0, and anything
      // below 2 is shown as 2: 7.6 shows 7 and 1 shows 2.
      const long long shown = std::max<long long>(2, std::isfinite(level) ? static_cast<long long>(std::clamp(level, -1e9f, 1e9f)) : 0);
      text(w, std::to_string(shown), v.f.xs() + 0.35, -1.145, kOverlayZ, w.font_size, w.text);
    }
  }
  const Rgb bc = frame_button_colour(w.text_scheme);
  const struct {
    int row, count, ready, tracking;
  } rows[] = {{1, kStripRow1Count, kStripRawOn, kStripRow1States},
              {2, kStripRow2Count, kStripSmoothedOn, kStripRow2States},
              {3, kStripRow3Count, kStripInverted, kStripRow3States}};
  // Each row's button count comes from its count field; button mm reads the fields at r.ready + mm
  // and r.tracking + mm, each counted as set only when exactly 1.
  for (const auto& r : rows)
    for (int mm = 0; mm < small_button_count(field(r.count)); ++mm) {
      const ScenePt p = small_button_centre(v.f, r.row, mm);
      button(w, kOverlayZ, in.GLpersp, bc, field(r.ready + mm) == 1, p.x, p.y, kSmallButtonHalf, kSmallButtonHalf, false,
             field(r.tracking + mm) == 1, false, false, false);
    }
}

// Strip controls, drawn only while the pointer is in the window: plain ground panels, each strip
// button (with a mouse icon while hovered), the height handles of the bands being adjusted, then
// the values list and either the channel list or the locked panel.
void draw_controls(const render_frame_inputs& in, const WidgetContext& w, const View& v, int mode) {
  const App& app = in.app;
  const Strip2dState& st = app.render.strip;
  const Rgb bc = frame_button_colour(w.text_scheme);
  // The squares at the strip's edges are in the text's colour, as the pattern's lines are: over a
  // patterned backdrop they lie in boxes of the plain ground (the graph controls' square in the
  // band, the others together above it), a little wider than a hovered square's smoothed edge.
  constexpr double kGround = 0.01;
  const auto grown = [](const Rect& r) { return Rect{r.x0 - kGround, r.y0 - kGround, r.x1 + kGround, r.y1 + kGround}; };
  // The panels go just behind the buttons (kOverlayZ - 0.02), so the squares are drawn over them.
  plain_ground_panels(w,
                      std::array{grown(strip_button_rect(StripButton::GraphControls, v.f, true)),
                                 grown(strip_taken_areas(v.f, st)[1])},
                      kOverlayZ - 0.02);
  for (int k = 0; k < kStripButtons; ++k) {
    const auto b = static_cast<StripButton>(k);
    const StripButtonPlace p = strip_button_place(b, v.f);
    const bool ready = button_hovered(st, b);
    button(w, kOverlayZ, in.GLpersp, bc, ready, p.centre.x, p.centre.y, p.half_w, p.half_h, false, button_state(app, b),
           false, false, false);
    if (ready) draw_mouse(w, kOverlayZ, w.text, 1.0, p.left, p.middle, p.right);
  }
  const Rgb wb = white_or_black(mode);
  // Handles are 3 pixels wide; the width is reset to 1 afterwards.
  glLineWidth(3.0f);
  glColor3f(wb.r, wb.g, wb.b);
  if (st.which_3d_white_lines_adjust_height)
    draw_handle(handle_x(StripHandle::WhiteLines, v.f), st._3d_white_lines_end1, st._3d_white_lines_end2);
  if (st.which_3d_marked_events_adjust_height)
    draw_handle(handle_x(StripHandle::MarkedEvents, v.f), app.builders._3d_marked_events_end1,
                app.builders._3d_marked_events_end2);
  if (st.which_3d_bookmarks_adjust_height)
    draw_handle(handle_x(StripHandle::Bookmarks, v.f), st._3d_bookmarks_end1, st._3d_bookmarks_end2);
  glLineWidth(1.0f);
  if (st._3d_2d_display_overlay_controls_enabled) draw_values_list(app, w, in.GLpersp, mode);
  // The locked test here and on the next line makes these two exclusive: the channel list shows
  // only while unlocked and the locked panel only while locked.
  if (st.which_3d_2d_graphs_controls_ready && !st.which_3d_2d_graphs_controls_locked) draw_channel_list(app, w, v, mode);
  if (st.which_3d_2d_graphs_controls_locked) draw_locked_panel(in, w, v, mode);
  // The hovered element's help line is written over the global buttons' bar (frame_setup_gl).
}

}  // namespace

// The values table's layout while the overlay is enabled and value boxes exist, else none. It is
// placed above the strip's first taken area, using the display scale and the frame's yt0.
std::optional<ValuesTableLayout> shown_values_table(const App& app, int width, int height) {
  const ValueBoxesState* boxes = value_boxes_state(app);
  const Strip2dState& st = app.render.strip;
  if (!st._3d_2d_display_overlay_enabled || boxes == nullptr) return std::nullopt;
  const VisModelState& m = app.vis3d;
  const StripFrame f = strip_frame(width, height);
  // Above the strip's band: its values and times lay on the traces.
  return values_table_above(
      values_table_layout(m._3d_2d_overlay_display_select_list_selected,
                          m._3d_2d_overlay_display_select_list_selected_integer,
                          boxes->_3d_display_overlay_values_struct_values,
                          boxes->_3d_display_overlay_values_struct_row_labels, st._3d_2d_display_overlay_x,
                          st._3d_2d_display_overlay_y),
      st.which_3d_2d_overlay_display_scale, strip_taken_areas(f, st)[0].y1, f.yt0);
}

// Nothing is drawn while the strip is hidden. The order is the layering: bands first under
// everything, then the navigator, the position box, the traces and the view bar.
void strip_2d_layer(const render_frame_inputs& in, RenderOutputs& out) {
  const App& app = in.app;
  if (!app.builders.which_3d_show_2d_trace) return;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  const int mode = app.render.scene.which_3d_bkgd_enabled;
  const Strip2dState& st = app.render.strip;
  const View v = view_of(in);
  {
    // Text counters are stored only after this block, when the drawing state has gone out of
    // scope.
    LayerDrawingState drawing;
    ReSizeGLScene(v.width, v.height);
    if (!app.display.bookmarks_hide_cb_val) draw_bands(app, v, mode);
    if (st._3d_2d_split_navigate_enabled) draw_navigator(in, w, mode);
    if (st.display_percentage_visuals_cb_val) draw_position_box(in, w, v, mode);
    draw_traces(app, v, mode);
    draw_view_bar_and_white_lines(app, v, mode);
    // Last, on its panel, over the traces and the white lines it reads out.
    if (!app.display.bookmarks_hide_cb_val && st.bookmark_2d_indicator_found) draw_readout(in, w, v);
  }
  store_text_counters(buffers, out);
}

// The values table while the overlay is enabled, and the controls while scene.opengl_window_enter
// is set.
void strip_controls_layer(const render_frame_inputs& in, RenderOutputs& out) {
  const App& app = in.app;
  if (!app.builders.which_3d_show_2d_trace) return;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  const int mode = app.render.scene.which_3d_bkgd_enabled;
  const View v = view_of(in);
  {
    LayerDrawingState drawing;
    ReSizeGLScene(v.width, v.height);
    if (app.render.strip._3d_2d_display_overlay_enabled) draw_values_table(app, w, v, mode);
    if (app.render.scene.opengl_window_enter) draw_controls(in, w, v, mode);
  }
  store_text_counters(buffers, out);
}

// Only layers that have no draw yet are given one, so a draw installed earlier is kept.
void install_strip_2d(App& app) {
  for (RenderLayer& layer : app.render.render_layers) {
    if (layer.draw) continue;
    // The layer keeps the envelopes of the strip's curves from one frame to the next.
    if (layer.name == "strip_2d")
      layer.draw = [envelopes = std::make_shared<StripEnvelopes>()](const render_frame_inputs& in, RenderOutputs& out) {
        // The thread-local pointer is set only for this call and cleared afterwards, so any other
        // drawing of the strip scans each column's vertices instead of using the envelopes.
        t_envelopes = envelopes.get();
        strip_2d_layer(in, out);
        t_envelopes = nullptr;
      };
    // The controls layer keeps no state between frames, so it takes the plain function.
    if (layer.name == "strip_controls") layer.draw = strip_controls_layer;
  }
}

}  // namespace trevant
