/*
 * Draws whichever magnetometer calibration screen is open as one render layer in fixed-function
 * GL. calibration_screens_layer picks the screen from application state and bundles the frame
 * inputs, widget context, view edges, zoom and arcball rotation into a Screen. It then hands that
 * to one draw function, which puts texts and view buttons first and then rings, spheres, point
 * clouds and markers at depth kScreenZ. screen_lines computes the text layout both for drawing and
 * for the exported area and ring-radius functions, so the mouse and the ring see the same
 * rectangles the screen draws. The bookmark and synthetic-sphere screens enable clip plane 0
 * through clip_above_the_strip and disable it again when they finish.
 */
#include "render/frame/calibration_screens_gl.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "app/mainloop_state.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_setup.h"
#include "render/frame/frame_setup_gl.h"
#include "render/frame/scene_places.h"
#include "render/frame/strip_geometry.h"
#include "render/frame/widgets_gl.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

// Every screen drawing is translated to this depth, so rings, spheres, markers and the search map
// share one plane.
constexpr double kScreenZ = -6.0;

// Per-frame bundle handed to each draw function; it holds references, so it lives only inside the
// calibration_screens_layer call that builds it. xl0 and yt0 are the view's left and top edges,
// zoom scales the spheres' contents and turn is the arcball rotation.
struct Screen {
  const render_frame_inputs& in;
  const App& app;
  const SceneFrameState& s;
  const WidgetContext& w;
  double xl0 = 0, yt0 = 0;
  double zoom = 1;
  const Matrix4f& turn;
};

// g.xyz holds all strips back to back as float triples and counts gives each strip's length, so
// first advances by each count and strips are never joined; counts {4, 3} draws vertices 0..3,
// then 4..6.
void draw_strips(const LineStrips& g) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g.xyz.data());
  GLint first = 0;
  for (const int n : g.counts) {
    glDrawArrays(GL_LINE_STRIP, first, n);
    first += n;
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

// The dashed ring about the screen's centre, clear of the strip while it is shown.
double ring_radius(const App& app, int width, int height) {
  // The strip top is absent while the strip is hidden, and the radius is worked out from that.
  return calibration_ring_radius(calibration_strip_top(app, width, height));
}

void draw_ring(double x, double y, double z, double radius) {
  // Built once on first use and shared by every ring; its 2D vertices are scaled by radius in x
  // and y, and as GL_LINES each pair of vertices is one dash.
  static const std::vector<float> ring = dashed_ring();
  glPushMatrix();
  glTranslated(x, y, z);
  glScaled(radius, radius, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, ring.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(ring.size() / 2));
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
}

// Points of 3 doubles each, `count` from vertex `first` of `xyz`, in `rgba` (4 doubles per point)
// or the current colour.
void draw_points(std::span<const double> xyz, std::int64_t first, std::int64_t count, std::span<const double> rgba = {}) {
  // n is clamped to the points left after first: 30 doubles hold 10 points, so first 8 with count
  // 5 gives n = min(5, 2) = 2.
  const auto n = std::min<std::int64_t>(count, static_cast<std::int64_t>(xyz.size() / 3) - first);
  if (first < 0 || n <= 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  // Both pointers are offset by first, which is why glDrawArrays starts at 0.
  glVertexPointer(3, GL_DOUBLE, 0, xyz.data() + 3 * first);
  // Per-point colours are used only if rgba covers every drawn point, 4 * (first + n) doubles;
  // otherwise the caller's current colour stays.
  const bool coloured = rgba.size() >= static_cast<std::size_t>(4 * (first + n));
  if (coloured) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_DOUBLE, 0, rgba.data() + 4 * first);
  }
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(n));
  if (coloured) glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Float overload: always from the start of xyz, with no offset and no colour array.
void draw_points(std::span<const float> xyz, std::int64_t count) {
  const auto n = std::min<std::int64_t>(count, static_cast<std::int64_t>(xyz.size() / 3));
  if (n <= 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, xyz.data());
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(n));
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Three lines along x, y and z from -1.3 to 1.3, each with a two-stroke arrowhead at its positive
// end, scaled by zoom / 2. Colours are red, green and blue, or cyan, magenta and yellow when
// invert is set. off is the direction the barbs spread in: y for the x axis, x for the others.
void draw_axis_arrows(double zoom, bool invert) {
  glPushMatrix();
  glScaled(zoom / 2, zoom / 2, zoom / 2);
  glLineWidth(1.5f);
  glBegin(GL_LINES);
  const struct {
    float r, g, b;
    double ax[3], off[3];
  } axes[] = {{invert ? 0.0f : 1.0f, invert ? 1.0f : 0.0f, invert ? 1.0f : 0.0f, {1, 0, 0}, {0, 1, 0}},
              {invert ? 1.0f : 0.0f, invert ? 0.0f : 1.0f, invert ? 1.0f : 0.0f, {0, 1, 0}, {1, 0, 0}},
              {invert ? 1.0f : 0.0f, invert ? 1.0f : 0.0f, invert ? 0.0f : 1.0f, {0, 0, 1}, {1, 0, 0}}};
  for (const auto& a : axes) {
    glColor3f(a.r, a.g, a.b);
    glVertex3d(-1.3 * a.ax[0], -1.3 * a.ax[1], -1.3 * a.ax[2]);
    glVertex3d(1.3 * a.ax[0], 1.3 * a.ax[1], 1.3 * a.ax[2]);
    for (const double side : {0.05, -0.05}) {
      glVertex3d(1.3 * a.ax[0], 1.3 * a.ax[1], 1.3 * a.ax[2]);
      glVertex3d(1.25 * a.ax[0] + side * a.off[0], 1.25 * a.ax[1] + side * a.off[1], 1.25 * a.ax[2] + side * a.off[2]);
    }
  }
  glEnd();
  // Line width goes back to 1 for the drawings that follow.
  glLineWidth(1.0f);
  glPopMatrix();
}

// a b, both 4 x 4 column-major.
std::array<double, 16> times(const std::array<double, 16>& a, const std::array<double, 16>& b) {
  std::array<double, 16> r{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) r[static_cast<std::size_t>(4 * col + row)] += a[static_cast<std::size_t>(4 * k + row)] * b[static_cast<std::size_t>(4 * col + k)];
  return r;
}

// Per-thread cache keyed on max(n, 1): the globe is rebuilt only when that key changes, so 0 and 1
// share one entry. The returned reference is overwritten by a later call on the same thread with a
// different key.
const LineStrips& globe(int n) {
  static thread_local int made = -1;
  static thread_local LineStrips g;
  if (made != std::max(n, 1)) {
    g = wire_globe(n);
    made = std::max(n, 1);
  }
  return g;
}

// The screen's lines where they are written, and their size.
struct ScreenLines {
  std::vector<PlacedLine> lines;
  // Text size for every line: the instructions' size_factor times the scene font size.
  double size = 0;
};

// width / 2 is integer division before the ratio: width 801 and height 600 give -(400 / 600) * 3 =
// -2.0, and view_top of height 601 gives 300 / 601 * 3, about 1.4975. calibration_screens_layer
// repeats these formulas for the Screen's xl0 and yt0, so both must change together.
double view_left(int width, int height) { return -((width / 2) / static_cast<double>(std::max(height, 1))) * 3; }
double view_top(int height) { return ((std::max(height, 1) / 2) / static_cast<double>(std::max(height, 1))) * 3; }

ScreenLines screen_lines(const App& app, int width, int height, CalibrationScreen which, int selection = 0,
                         int selections = 0) {
  const double xl0 = view_left(width, height), yt0 = view_top(height);
  // Wrapped inside the view: the lines ran off its right edge over the instances there. The field
  // strength's spread before and after the last calibration step, against the load, on the first
  // two screens; the lower lines above the strip while it is shown.
  const bool spread = which == CalibrationScreen::Bookmarks || which == CalibrationScreen::Ellipsoid;
  // A running scan says how far it has got in that place.
  const EllipsoidWork& e = app.calibration.ellipsoid;
  const std::string note = e.ellipsoid_mag_variance_calculating
                               ? mag_scan_progress_text(e.scan_cells_done, e.scan_cells_total)
                               : "Field strength spread: " + app.calibration.mag_spread_label.text();
  const Strip2dState& strip = app.render.strip;
  // With the strip shown, lines stay above the highest of its four extents; otherwise the floor is
  // one unit below the view's bottom edge, -yt0.
  const double floor = app.builders.which_3d_show_2d_trace
                           ? std::max({strip._3d_white_lines_end1, strip._3d_white_lines_end2, strip._3d_bookmarks_end1,
                                       strip._3d_bookmarks_end2})
                           : -yt0 - 1;
  const ScreenTexts raw = calibration_instructions(which, selection, selections);
  const double font = app.render.scene.which_3d_font_size;
  // Left of the synthetic-sphere screens' side boxes, and beside the view buttons.
  std::optional<double> right;
  // Only the synthetic-sphere screens get a right limit: the smaller of just inside the right edge
  // (-xl0, as the view is centred) and the upper side box's left edge less kRingAboveStrip.
  if (which == CalibrationScreen::Synth || which == CalibrationScreen::MultiSynth)
    right = std::min(-xl0 - 0.05, drawn_side_boxes(app, width, height).upper.x0 - kRingAboveStrip);
  std::vector<Rect> buttons;
  // The view buttons go to the layout so that lines are placed around them.
  for (int i = 0; i < calibration_view_buttons(which); ++i) buttons.push_back(calibration_view_button(yt0, i, true));
  // The spread note goes in only on the spread screens; the others get an empty note.
  return {calibration_text_layout(raw, spread ? note : std::string(), xl0, yt0, font, floor, right, buttons),
          raw.size_factor * font};
}

// hovered must hold one flag per view button of which; the callers pass arrays of one or two.
void draw_texts_and_buttons(const Screen& c, CalibrationScreen which, const bool* hovered, int selection = 0,
                            int selections = 0) {
  const ScreenLines t = screen_lines(c.app, c.in.opengl_3d_width_val, c.in.opengl_3d_height_val, which, selection, selections);
  for (const PlacedLine& l : t.lines) text_at(c.w, l.text, l.x, l.y, kOverlayZ, t.size, c.w.text);
  for (int i = 0; i < calibration_view_buttons(which); ++i) {
    // On the multi-sphere screen the second button's colour is the text colour with green and blue
    // swapped.
    const Rgb colour = which == CalibrationScreen::MultiSynth && i == 1 ? Rgb{c.w.text.r, c.w.text.b, c.w.text.g} : c.w.text;
    button(c.w, kOverlayZ - 0.01, false, colour, hovered[i], 0, c.yt0 - (i == 0 ? 0.65 : 0.73), kViewButtonHalfWidth,
           kViewButtonHalfHeight, false, false, false, false, false);
  }
}

// While the strip is shown, what follows is cut off (GL_CLIP_PLANE0) kRingAboveStrip above its top.
void clip_above_the_strip(const Screen& c) {
  // No floor means nothing is clipped and the plane stays off.
  const std::optional<double> floor =
      calibration_view_floor(calibration_strip_top(c.app, c.in.opengl_3d_width_val, c.in.opengl_3d_height_val));
  if (!floor) return;
  // GL keeps points where 0*x + 1*y + 0*z - floor >= 0, the plane being taken in the eye space of
  // the modelview current at this call; callers must disable GL_CLIP_PLANE0 when done.
  const std::array<double, 4> plane{0, 1, 0, -*floor};  // y - floor >= 0
  glClipPlane(GL_CLIP_PLANE0, plane.data());
  glEnable(GL_CLIP_PLANE0);
}

// ---- screen 1 ----

void bookmark_sphere(const Screen& c, double x, std::span<const double> row, std::span<const DrawnBookmark> marks) {
  // With no marks the sphere is skipped entirely, globe and arrows included.
  if (marks.empty()) return;
  const std::vector<Bookmark>& items = c.app.bookmarks.store.items;
  glPushMatrix();
  glTranslated(x, 0, kScreenZ);
  glMultMatrixf(c.turn.data());
  glPointSize(3.0f);
  glPushMatrix();
  // zoom scales only the points; the globe stays at unit size and the arrows apply zoom / 2
  // themselves.
  glScaled(c.zoom, c.zoom, c.zoom);
  for (const DrawnBookmark& m : marks) {
    // colour_of indexes the bookmark store, so it must be a valid item index.
    const auto& col = items[static_cast<std::size_t>(m.colour_of)].colour;
    glColor4d(col[0], col[1], col[2], col[3]);
    draw_points(row, m.run.first, m.run.count);
  }
  glPopMatrix();
  glPointSize(1.0f);
  glLineWidth(1.0f);
  glColor4f(0.4f, 0.4f, 0.4f, 0.5f);
  draw_strips(globe(c.s.sphere_num_points));
  draw_axis_arrows(c.zoom, c.s.opengl_vectors_colour_invert_cb_val);
  glPopMatrix();
}

void draw_bookmark_screen(const Screen& c) {
  const bool hovered[] = {c.s.which_3d_mag_corr_stage2_ready};
  draw_texts_and_buttons(c, CalibrationScreen::Bookmarks, hovered);
  const std::int64_t n = c.app.store.target_events;
  // The magnetometer row of the pass data, sized for the target event count n.
  const std::span<const double> row = pass_data_row(c.in.pass_data, kMagnetometerRow, n);
  // The spheres, cut off above the shown strip: their axis lines ran down into the traces.
  clip_above_the_strip(c);
  // The left sphere: the view's points.
  glPushMatrix();
  glTranslated(-1.7, 0, kScreenZ);
  glMultMatrixf(c.turn.data());
  glPushMatrix();
  glScaled(c.zoom, c.zoom, c.zoom);
  glPointSize(3.0f);
  glColor3f(0.5f, 0.5f, 0.5f);
  // The run of events between the main loop's left and right extremes.
  const VertexRun view = view_run(c.app.mainloop.Left_extreme_value, c.app.mainloop.Right_extreme_value, n);
  // Opaque and of one colour and size, the view's points (it may hold millions) are drawn once per
  // pixel they fall on.
  std::array<double, 16> projection{}, modelview{};
  // Read after the translate, rotation and scale, so the product maps this sphere's points to clip
  // space for the per-pixel thinning.
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
  const std::vector<float> once =
      first_point_per_pixel(row, view.first, view.count, times(projection, modelview), c.in.opengl_3d_width_val, c.in.opengl_3d_height_val);
  // Blending is off for these opaque points and back on afterwards, since the rest of the layer
  // draws with it.
  glDisable(GL_BLEND);
  draw_points(once, static_cast<std::int64_t>(once.size() / 3));
  glEnable(GL_BLEND);
  glPointSize(1.0f);
  glPopMatrix();
  glColor4f(0.4f, 0.4f, 0.4f, 0.5f);
  draw_strips(globe(c.s.sphere_num_points));
  draw_axis_arrows(c.zoom, c.s.opengl_vectors_colour_invert_cb_val);
  glPopMatrix();
  glColor4f(0.8f, 0.8f, 0.8f, 0.5f);
  // The ring is drawn unrotated about the screen centre, outside the rotated sphere.
  draw_ring(0, 0, kScreenZ, ring_radius(c.app, c.in.opengl_3d_width_val, c.in.opengl_3d_height_val));
  // The centre and right spheres: the bookmarks inside the loaded split.
  const EventWindow window = calibration_split_window(c.in.split_val, c.app.store.initial_events_per_file);
  const std::vector<Bookmark>& items = c.app.bookmarks.store.items;
  const auto& categories = c.app.bookmarks.bookmark_categ_2d_enabled;
  // The false and true flags pick the centre sphere's and the right sphere's sets.
  bookmark_sphere(c, 0, row, screen1_bookmarks(items, categories, window, n, false));
  bookmark_sphere(c, 1.7, row, screen1_bookmarks(items, categories, window, n, true));
  // Turns off the plane clip_above_the_strip may have enabled; disabling it when it never was has
  // no effect.
  glDisable(GL_CLIP_PLANE0);
}

// ---- screen 2 ----

void draw_search_map(const Screen& c) {
  const EllipsoidWork& e = c.app.calibration.ellipsoid;
  // The live grid while a scan runs, the final grid otherwise.
  const std::vector<double>& grid = e.ellipsoid_mag_variance_calculating ? e.ellipsoid_range_search : e.ellipsoid_range_search_final;
  // The cells are smaller than a pixel at speed 1 (358 x 358 of them): one texel each on a single
  // textured quad, in place of a quad each.
  const SearchMapImage img = search_map_image(grid, e.ellipse_cor_speed);
  // The used fraction of the texture in each direction: if cells were 358 on a side of 512, u
  // would be about 0.70.
  const double u = static_cast<double>(img.cells) / img.texture_side;
  glPushMatrix();
  glTranslated(0, 0, kScreenZ);
  glScaled(0.4, 0.4, 0.4);
  draw_image_rect({img.x0, img.x0, img.x1, img.x1}, 0, img.rgb, img.texture_side, img.texture_side, u, u);
  glPopMatrix();
}

// The two lines through (x, y) across the ring of radius r.
void marker_chords(double x, double y, double r) {
  // Half-lengths of the chords at x and at y; outside the ring the square root's argument is
  // clamped to 0, so the chord collapses to a point. For r = 1 and x = 0.6, hx = 0.8.
  const double hx = std::sqrt(std::max(0.0, r * r - x * x)), hy = std::sqrt(std::max(0.0, r * r - y * y));
  glBegin(GL_LINES);
  glVertex3d(x, -hx, kScreenZ);
  glVertex3d(x, hx, kScreenZ);
  glVertex3d(-hy, y, kScreenZ);
  glVertex3d(hy, y, kScreenZ);
  glEnd();
}

void draw_ellipsoid_screen(const Screen& c) {
  const EllipsoidWork& e = c.app.calibration.ellipsoid;
  const CalibrationState& cal = c.app.calibration;
  // Clear of the strip and of the instructions above and below it.
  const double radius = ellipsoid_ring_radius(c.app, c.in.opengl_3d_width_val, c.in.opengl_3d_height_val);
  glColor3f(0.5f, 0.5f, 0.5f);
  draw_ring(0, 0, kScreenZ, radius);
  if (e.ellipsoid_scan_map) draw_search_map(c);
  const bool hovered[] = {c.s.which_3d_mag_corr_stage3_ready, c.s.which_3d_mag_corr_synth_ready};
  draw_texts_and_buttons(c, CalibrationScreen::Ellipsoid, hovered);
  // The central square with the clicked position and the best search cell.
  glLineWidth(3.0f);
  const ScenePt click =
      frame_pixel_to_scene(c.s.max_ellipse_mousex, c.s.max_ellipse_mousey, c.in.opengl_3d_width_val, c.in.opengl_3d_height_val);
  glColor3f(0.7f, 0.7f, 0.7f);
  // The clicked position, in grey, as two chords across the ring.
  marker_chords(square_marker(click.x), square_marker(click.y), radius);
  glColor3f(0.7f, 0.0f, 0.7f);
  // The best cell's position in magenta, divided by 180 and scaled by 0.4, the half-size of the
  // square outlined below.
  marker_chords(square_marker(0.4 * e.ellipsoid_min_var_x / 180.0), square_marker(0.4 * e.ellipsoid_min_var_y / 180.0),
                radius);
  // The square's outline is brighter while the selection lies inside it.
  const double k = c.s.which_3d_mag_corr_bm_selection_in_square ? 1.0 : 0.7;
  glColor3d(c.w.text.r * k, c.w.text.g * k, c.w.text.b * k);
  outline_rect({-0.4, -0.4, 0.4, 0.4}, kScreenZ);
  glLineWidth(1.0f);
  // The fitted points and the corrected ones.
  const auto points = static_cast<std::int64_t>(std::min({static_cast<std::size_t>(std::max<std::int64_t>(e.ellipsoid_correct_colour_point_counter, 0)),
                                                          e.cloud_x.size(), e.cloud_y.size(), e.cloud_z.size()}));
  // Interleaved into x, y, z triples as draw_points needs.
  std::vector<double> cloud(static_cast<std::size_t>(3 * points));
  for (std::int64_t i = 0; i < points; ++i) {
    const auto p = static_cast<std::size_t>(i);
    cloud[3 * p] = e.cloud_x[p];
    cloud[3 * p + 1] = e.cloud_y[p];
    cloud[3 * p + 2] = e.cloud_z[p];
  }
  // The sliders are centred on 50, ten steps per unit: 70 gives 2.0, 50 gives 0.
  const double sep = (c.s.ellipsoid_correction_sep_val - 50) / 10.0, horiz = (c.s.ellipsoid_correction_horiz_val - 50) / 10.0;
  const double vert = (c.s.ellipsoid_correction_vert_val - 50) / 10.0;
  const auto thick = static_cast<float>(std::max(c.s.opengl_sphere_thickness_val, 1));
  // side 1 is drawn at +sep + horiz with the cloud and the max-ellipse line, side -1 at -sep +
  // horiz with the origin-range copy; both take the same point count and colour array.
  for (const int side : {1, -1}) {
    glPushMatrix();
    glTranslated(side * sep + horiz, vert, kScreenZ);
    glMultMatrixf(c.turn.data());
    glPushMatrix();
    glScaled(c.zoom, c.zoom, c.zoom);
    if (side == 1) {
      glLineWidth(3.0f);
      glColor3f(c.w.text.g, c.w.text.r, c.w.text.b);
      glBegin(GL_LINES);
      // A line through the origin from -2 to +2 times the max-ellipse vector, in the text colour
      // with red and green swapped.
      glVertex3d(-2 * cal.max_ellipse_x, -2 * cal.max_ellipse_y, -2 * cal.max_ellipse_z);
      glVertex3d(2 * cal.max_ellipse_x, 2 * cal.max_ellipse_y, 2 * cal.max_ellipse_z);
      glEnd();
    }
    glPointSize(3.0f);
    glColor3f(1, 1, 1);
    draw_points(side == 1 ? std::span<const double>(cloud) : std::span<const double>(e.ellipsoid_origin_range_copy), 0,
                points, e.ellipsoid_origin_range_colour);
    glPopMatrix();
    glPointSize(thick);
    glLineWidth(thick);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    draw_strips(globe(c.s.sphere_num_points));
    glPointSize(1.0f);
    glLineWidth(1.0f);
    glPopMatrix();
  }
}

// ---- screens 3 and 4 ----

void synth_points(const Screen& c, bool multi, double zoom, const std::vector<double>& cloud, std::int64_t cloud_points) {
  const EllipsoidWork& e = c.app.calibration.ellipsoid;
  glPushMatrix();
  // The measured points get the extra synth scale; the reference sphere after them does not.
  glScaled(zoom * e.which_3d_mag_synth_scale, zoom * e.which_3d_mag_synth_scale, zoom * e.which_3d_mag_synth_scale);
  glColor4f(0.8f, 0.5f, 0.8f, 0.8f);
  if (multi)
    draw_points(std::span<const float>(e.all_mag_array_single), e.all_mag_array_single_size);
  else
    draw_points(cloud, 0, cloud_points);
  glPopMatrix();
  // The multi screen has its own sphere scale; the single screen's sphere uses zoom alone.
  const double sphere = multi ? zoom * c.s.all_mag_synth_sphere_scale : zoom;
  glPushMatrix();
  glScaled(sphere, sphere, sphere);
  // Intensity sets both the grey level and the alpha.
  const float g = c.s.which_3d_mag_synth_intensity;
  glColor4f(g, g, g, g);
  draw_points(std::span<const float>(e.mag_sphere_synth), static_cast<std::int64_t>(e.mag_sphere_synth.size() / 3));
  glPopMatrix();
}

void draw_synth_screen(const Screen& c, bool multi) {
  const EllipsoidWork& e = c.app.calibration.ellipsoid;
  const CalibrationState& cal = c.app.calibration;
  const int selections = static_cast<int>(e.all_mag_loaded_select_short_list.size());
  if (multi) {
    const bool hovered[] = {c.s.which_3d_mag_corr_stage2_multi_synth_ready, c.s.which_3d_mag_corr_stage2_multi_synth_cancel_ready};
    // The current selection and the number of selections go to the instruction texts.
    draw_texts_and_buttons(c, CalibrationScreen::MultiSynth, hovered, e.all_mag_final_selected, selections);
  } else {
    const bool hovered[] = {c.s.which_3d_mag_corr_stage2_synth_ready};
    draw_texts_and_buttons(c, CalibrationScreen::Synth, hovered);
  }
  // The sphere centre: the current selection's, or the single sphere's.
  double cx = e.which_3d_mag_synth_x, cy = e.which_3d_mag_synth_y, cz = e.which_3d_mag_synth_z;
  if (multi) {
    // A negative selection is clamped to the first entry.
    const auto k = static_cast<std::size_t>(std::max(e.all_mag_final_selected, 0));
    cx = cell(cal.all_mag_loaded_select_short_list_which_3d_mag_synth_x, k);
    cy = cell(cal.all_mag_loaded_select_short_list_which_3d_mag_synth_y, k);
    cz = cell(cal.all_mag_loaded_select_short_list_which_3d_mag_synth_z, k);
  }
  std::vector<double> cloud;
  std::int64_t points = 0;
  // Only the single screen builds a cloud; the multi screen draws its own float array, so cloud
  // stays empty with 0 points.
  if (!multi) {
    points = static_cast<std::int64_t>(std::min({static_cast<std::size_t>(std::max<std::int64_t>(e.ellipsoid_correct_colour_point_counter, 0)),
                                                 e.cloud_x.size(), e.cloud_y.size(), e.cloud_z.size()}));
    cloud.resize(static_cast<std::size_t>(3 * points));
    for (std::size_t p = 0; p < static_cast<std::size_t>(points); ++p) {
      cloud[3 * p] = e.cloud_x[p];
      cloud[3 * p + 1] = e.cloud_y[p];
      cloud[3 * p + 2] = e.cloud_z[p];
    }
  }
  // The main view, cut off above the shown strip: its axis lines and points ran into the traces.
  const int width = c.in.opengl_3d_width_val, height = c.in.opengl_3d_height_val;
  clip_above_the_strip(c);
  glPushMatrix();
  glTranslated(0, 0, kScreenZ);
  glMultMatrixf(c.turn.data());
  synth_points(c, multi, c.zoom, cloud, points);
  // Axis lines of length 2 crossing at the negated centre (-cx, -cy, -cz).
  glBegin(GL_LINES);
  glColor3f(1, 0, 0);
  glVertex3d(-cx - 1, -cy, -cz);
  glVertex3d(-cx + 1, -cy, -cz);
  glColor3f(0, 1, 0);
  glVertex3d(-cx, -cy - 1, -cz);
  glVertex3d(-cx, -cy + 1, -cz);
  glColor3f(0, 0, 1);
  glVertex3d(-cx, -cy, -cz - 1);
  glVertex3d(-cx, -cy, -cz + 1);
  glEnd();
  glPopMatrix();
  // The side boxes: seen along z above, along y below, both above the shown strip.
  const SideBoxes boxes = drawn_side_boxes(c.app, width, height);
  for (const bool upper : {true, false}) {
    const Rect& box = boxes.box(upper);
    const double h = boxes.half();
    glPushMatrix();
    glTranslated((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, kScreenZ);
    glPushMatrix();
    if (!upper) glRotated(90, 1, 0, 0);
    // Half the main zoom times the boxes' own scale.
    synth_points(c, multi, c.zoom / 2 * boxes.scale, cloud, points);
    glPopMatrix();
    glColor4f(0.8f, 0.8f, 0.8f, 0.8f);
    outline_rect({-h, -h, h, h}, 0);
    // The centre's cross in the box: the vertical line is green in the upper box and blue in the
    // lower, the horizontal line red in both.
    const ScenePt cross = side_box_marker(boxes, upper, {cx, cy, cz});
    glBegin(GL_LINES);
    if (upper) glColor3f(0, 1, 0);
    else glColor3f(0, 0, 1);
    glVertex3d(cross.x, -h, 0);
    glVertex3d(cross.x, h, 0);
    glColor3f(1, 0, 0);
    glVertex3d(-h, cross.y, 0);
    glVertex3d(h, cross.y, 0);
    glEnd();
    glPopMatrix();
  }
  glDisable(GL_CLIP_PLANE0);
}

}  // namespace

std::optional<double> calibration_strip_top(const App& app, int width, int height) {
  // No strip top while the 2D trace is hidden.
  if (!app.builders.which_3d_show_2d_trace) return std::nullopt;
  return strip_taken_areas(strip_frame(width, height), app.render.strip)[0].y1;
}

SideBoxes drawn_side_boxes(const App& app, int width, int height) {
  return calibration_side_boxes(calibration_strip_top(app, width, height), view_top(height));
}

std::vector<Rect> calibration_screen_line_areas(const App& app, CalibrationScreen which, int width, int height) {
  const EllipsoidWork& e = app.calibration.ellipsoid;
  const bool multi = which == CalibrationScreen::MultiSynth;
  // The multi screen gets the same selection and count the drawing passes, so these areas match
  // the drawn lines; other screens pass zero.
  const ScreenLines t = screen_lines(app, width, height, which, multi ? e.all_mag_final_selected : 0,
                                     multi ? static_cast<int>(e.all_mag_loaded_select_short_list.size()) : 0);
  std::vector<Rect> out;
  for (const PlacedLine& l : t.lines) out.push_back(placed_line_rect(l, t.size));
  return out;
}

std::vector<Rect> ellipsoid_screen_text_areas(const App& app, int width, int height) {
  std::vector<Rect> out = calibration_screen_line_areas(app, CalibrationScreen::Ellipsoid, width, height);
  // view_top gives the same button rectangles screen_lines lays out around.
  for (int i = 0; i < calibration_view_buttons(CalibrationScreen::Ellipsoid); ++i)
    out.push_back(calibration_view_button(view_top(height), i, true));
  return out;
}

double ellipsoid_ring_radius(const App& app, int width, int height) {
  return calibration_ring_radius(calibration_strip_top(app, width, height), ellipsoid_screen_text_areas(app, width, height));
}

CalibrationScreen open_calibration_screen(const App& app) {
  const EllipsoidWork& e = app.calibration.ellipsoid;
  return calibration_screen(app.render.scene.which_3d_mag_corr_bm_selection, e.max_ellipse, e.which_3d_mag_synth,
                            e.which_3d_multi_mag_synth);
}

void calibration_screens_layer(const render_frame_inputs& in, RenderOutputs& out) {
  const App& app = in.app;
  const CalibrationScreen which = open_calibration_screen(app);
  // Nothing is drawn, and no GL state changes, when no screen is open.
  if (which == CalibrationScreen::None) return;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  const int width = in.opengl_3d_width_val, height = std::max(in.opengl_3d_height_val, 1);
  {
    // Scoped so that it ends before the view is resized again and the text counters are stored.
    LayerDrawingState drawing;
    ReSizeGLScene(width, height);
    // These are view_left and view_top written out, with height already at least 1.
    const Screen c{in,  app, app.render.scene, w, -((width / 2) / static_cast<double>(height)) * 3,
                   ((height / 2) / static_cast<double>(height)) * 3, app.render.scene.which_3d_mag_corr_bm_scale,
                   app.vis3d.scene.arcball.mag_corr_quat};
    switch (which) {
      case CalibrationScreen::Bookmarks: draw_bookmark_screen(c); break;
      case CalibrationScreen::Ellipsoid: draw_ellipsoid_screen(c); break;
      case CalibrationScreen::MultiSynth: draw_synth_screen(c, true); break;
      case CalibrationScreen::Synth: draw_synth_screen(c, false); break;
      case CalibrationScreen::None: break;
    }
  }
  // The view is set up again after the screen's drawing state is gone.
  ReSizeGLScene(width, height);
  store_text_counters(buffers, out);
}

void install_calibration_screens(App& app) {
  for (RenderLayer& layer : app.render.render_layers)
    if (!layer.draw && layer.name == "calibration_screens") layer.draw = calibration_screens_layer;
}

}  // namespace trevant
