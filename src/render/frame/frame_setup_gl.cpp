/*
 * Draws the 3-D frame's set-up layers with fixed-function OpenGL and installs them by name.
 * frame_set_up clears colour and depth and sets the projection. backdrop fills, on the far plane,
 * only the pixels the scene left at the cleared depth, with the pattern's ground, a colour
 * gradient and the hexagon or noise pattern. cursor draws the crosshair, statistics_table writes
 * the marked-event tables, and global_buttons draws the bar, the buttons and the help text. The
 * text-writing layers copy the counters from RenderOutputs into a TextBuffers, draw through a
 * WidgetContext pointing at it, then store the counters back.
 */
#include "render/frame/frame_setup_gl.h"
#include "render/frame/fft_scrape_scene.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "app/mainloop_state.h"
#include "render/frame/calibration_screens_gl.h"
#include "render/frame/font_gl.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_info_gl.h"
#include "render/frame/scene_panels_gl.h"
#include "render/frame/strip_2d_gl.h"
#include "render/frame/strip_geometry.h"
#include "render/frame/widgets.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/marked_stats.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

const SceneFrameState& scene_state(const render_frame_inputs& in) { return in.app.render.scene; }

void scene_projection(const render_frame_inputs& in) {
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
}

void draw_cursor(const SceneFrameState& s, int width, int height) {
  // The mouse's scene point, with the window's halves taken as whole pixels.
  const ScenePt p = frame_pixel_to_scene(s.send_mouseX, s.send_mouseY, width, height);
  const double size = s.show_3d_cursor_size, z = kCursorZ;
  auto diagonals = [&](double h) {
    glBegin(GL_LINES);
    glVertex3d(p.x - h, p.y - h, z);
    glVertex3d(p.x + h, p.y + h, z);
    glVertex3d(p.x - h, p.y + h, z);
    glVertex3d(p.x + h, p.y - h, z);
    glEnd();
  };
  // Draws an outer blue cross of half-size size, then an inner green one of 0.3 x size, then a
  // blue circle of radius size.
  glColor3f(0.2f, 0.5f, 1.0f);
  diagonals(size);
  glColor3f(0.5f, 1.0f, 0.2f);
  diagonals(0.3 * size);
  glColor3f(0.2f, 0.5f, 1.0f);
  glBegin(GL_LINE_STRIP);
  // Angles run 0, 0.1256, ..., 6.28, giving 51 points; the last falls just short of a full turn,
  // leaving a gap of about 0.003 radians.
  for (double a = 0; a < 6.29; a += 0.1256) glVertex3d(p.x + size * std::cos(a), p.y + size * std::sin(a), z);
  glEnd();
}

void draw_marked_stats(const render_frame_inputs& in, const WidgetContext& w) {
  const App& app = in.app;
  const int width = in.opengl_3d_width_val, height = std::max(in.opengl_3d_height_val, 1);
  // The table's corner lies 1 unit in from the right edge and 0.8 below the top: (1.0, 0.7) in 800
  // x 600.
  const ScenePt o{-1 + (width / 2) / static_cast<double>(height) * 3, (height / 2) / static_cast<double>(height) * 3 - 0.8};
  const Rgb text = stats_text_colour(scene_state(in).which_3d_bkgd_enabled);
  // Table text is drawn at 0.7 times the frame's font size.
  const double size = scene_state(in).which_3d_font_size * 0.7;
  const double z = kOverlayZ;
  const PieLists& pie = app.builders.pie;
  const std::span<const std::string> labels = app.bookmarks.MarkedEvents_labels;
  const std::span<const std::array<std::int32_t, 3>> colours = app.bookmarks.marked_events_colours_array;
  // The view's event span is the right extreme minus the left, taken in double.
  const double view_events = static_cast<double>(app.mainloop.Right_extreme_value) - app.mainloop.Left_extreme_value;
  const std::vector<StatsLine> view = marked_stats_lines(pie.pie_f, view_events, labels, colours);
  // The full-split block spreads its own shares over the store's target events.
  const std::vector<StatsLine> split = marked_stats_lines(pie.piet_f, static_cast<double>(app.store.target_events), labels, colours);
  // The whole split's block follows below the view's.
  double y = o.y;
  // The lambda moves y by reference, so the second block starts where the first ended.
  auto block = [&](std::string_view heading, const std::vector<StatsLine>& lines) {
    // The heading sits 0.09 above the block's first line.
    write_characters_to_screen(w.font, *w.buffers, 1.0f, 0, 1, 2, 1, 1, 1, text.r, text.g, text.b, 1.0f, heading, o.x,
                               y + 0.09, z, size);
    for (const StatsLine& l : lines) {
      glColor3f(l.swatch.r, l.swatch.g, l.swatch.b);
      glBegin(GL_QUADS);
      // Each swatch is 0.1 wide and 0.05 tall, with the line's text starting 0.13 to the right.
      glVertex3d(o.x, y, z);
      glVertex3d(o.x + 0.1, y, z);
      glVertex3d(o.x + 0.1, y + 0.05, z);
      glVertex3d(o.x, y + 0.05, z);
      glEnd();
      write_characters_to_screen(w.font, *w.buffers, 1.0f, 0, 1, 2, 1, 1, 1, text.r, text.g, text.b, 1.0f, l.text,
                                 o.x + 0.13, y, z, size);
      // Each line steps down 0.08, and each block then drops a further 0.16.
      y -= 0.08;
    }
    y -= 0.16;
  };
  block("2D data in-view", view);
  block("Full split", split);
}

void draw_hexagons(const render_frame_inputs& in, const SceneFrameState& s, Rgb text) {
  const double half_w = scene_half_width(in.opengl_3d_width_val, in.opengl_3d_height_val);
  static thread_local HexagonGridCache grid;  // rebuilt when the window's size or the fade changes
  const bool fade = s.which_3d_bkgd_enabled_first;
  // Lines 5 pixels wide reach 3 pixels (with their smoothing) beyond the centre line.
  const double margin = 3.0 * 3.0 / std::max(in.opengl_3d_height_val, 1);
  // The rectangle is the window's scene extent: x to ±scene_half_width and y to ±1.5.
  const std::vector<float>& xy = grid.lines(fade, Rect{-half_w, -1.5, half_w, 1.5}, margin);
  float k = s.which_3d_bkgd_intensity;
  // While fading in, the colour scales by the fade value over 6, and the grid turns by that value
  // in degrees about x, y and z.
  if (fade) k *= s.which_3d_bkgd_intensity_first_val / 6.0f;
  glColor3f(text.r * k, text.g * k, text.b * k);
  glPushMatrix();
  glTranslated(0, 0, kBackgroundPatternZ);
  if (fade) {
    const double a = s.which_3d_bkgd_intensity_first_val;
    glRotated(a, 1, 0, 0);
    glRotated(a, 0, 1, 0);
    glRotated(a, 0, 0, 1);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, xy.data());
  // Two floats per vertex, so the vertex count is half the float count.
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(xy.size() / 2));
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
}

void draw_noise(const SceneFrameState& s, Rgb text) {
  static thread_local NoiseMosaicCache mosaic;  // rebuilt when the text colour or intensity changes
  const std::vector<std::uint8_t>& rgb = mosaic.image(text, s.which_3d_bkgd_intensity);
  // One texture of a texel per square, sampled without filtering; made and freed in the frame.
  constexpr int kSide = 512;  // the power of two that holds the 400 squares
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  // Allocates the full 512 x 512 without data, then fills only the 400 x 400 corner.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kSide, kSide, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kNoiseSquares, kNoiseSquares, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // GL_REPLACE makes the texel colour replace the current colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  // 400 / 512 = 0.78125, so only the filled corner is sampled. The quad spans -5 to 5, giving 10 /
  // 400 = 0.025 per texel, the size of one square.
  const double edge = 5.0, used = static_cast<double>(kNoiseSquares) / kSide;
  const double z = kBackgroundPatternZ;
  glBegin(GL_QUADS);
  glTexCoord2d(0, 0);
  glVertex3d(-edge, -edge, z);
  glTexCoord2d(used, 0);
  glVertex3d(edge, -edge, z);
  glTexCoord2d(used, used);
  glVertex3d(edge, edge, z);
  glTexCoord2d(0, used);
  glVertex3d(-edge, edge, z);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The texture is created and deleted within every call, so no GL object is held between frames.
  glDeleteTextures(1, &texture);
}

// A panel of the global buttons' colours (the bar, the help lines' panel): filled, then outlined.
void bar_panel(const Rect& r, Rgb fill, Rgb edge) {
  glColor3f(fill.r, fill.g, fill.b);
  glBegin(GL_QUADS);
  glVertex3d(r.x0, r.y0, kOverlayZ);
  glVertex3d(r.x1, r.y0, kOverlayZ);
  glVertex3d(r.x1, r.y1, kOverlayZ);
  glVertex3d(r.x0, r.y1, kOverlayZ);
  glEnd();
  glColor3f(edge.r, edge.g, edge.b);
  glBegin(GL_LINE_LOOP);
  glVertex3d(r.x0, r.y0, kOverlayZ);
  glVertex3d(r.x1, r.y0, kOverlayZ);
  glVertex3d(r.x1, r.y1, kOverlayZ);
  glVertex3d(r.x0, r.y1, kOverlayZ);
  glEnd();
}

}  // namespace

// Resets the model-view matrix and turns on alpha blending and line smoothing; the destructor
// turns them off and restores width 1, so the state lasts for the object's scope.
LayerDrawingState::LayerDrawingState() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(1.0f);
}

LayerDrawingState::~LayerDrawingState() {
  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1.0f);
}

TextBuffers frame_text_buffers(RenderOutputs& out) {
  TextBuffers b;
  b.alpha_numeric_draw_list = out.alpha_numeric_draw_list;
  b.alpha_numeric_draw_list_strips = out.alpha_numeric_draw_list_strips;
  // A missing strip counter reads as 0, and store_text_counters then leaves it unwritten.
  b.strip_counter = out.strip_counter ? *out.strip_counter : 0;
  b.main_array_pointer = out.main_array_pointer;
  return b;
}

// Must run after the drawing: the counters advanced in the local TextBuffers reach RenderOutputs
// only here.
void store_text_counters(const TextBuffers& b, RenderOutputs& out) {
  if (out.strip_counter) *out.strip_counter = b.strip_counter;
  out.main_array_pointer = b.main_array_pointer;
}

WidgetContext frame_widget_context(const render_frame_inputs& in, TextBuffers& buffers) {
  const App& app = in.app;
  const SceneFrameState& s = app.render.scene;
  WidgetContext w;
  w.text = frame_text_colour(s.which_3d_text_colour_switch);
  w.text_scheme = s.which_3d_text_colour_switch;
  w.background_mode = s.which_3d_bkgd_enabled;
  w.font = {app.constructor_arrays.font_array_data, app.constructor_arrays.font_jump};
  // The context points at the caller's buffers, so it must not outlive them.
  w.buffers = &buffers;
  const Render3dState& r = app.render;
  w.mouse = {r.opengl_new_3d_mouse_and_buttons_array, r.opengl_new_3d_mouse_and_buttons_array_left,
             r.opengl_new_3d_mouse_and_buttons_array_middle, r.opengl_new_3d_mouse_and_buttons_array_right};
  w.font_size = s.which_3d_font_size;
  return w;
}

void frame_set_up_layer(const render_frame_inputs& in, RenderOutputs&) {
  const SceneFrameState& s = scene_state(in);
  const Rgb text = frame_text_colour(s.which_3d_text_colour_switch);
  // The hexagons and the noise clear as no pattern does: the backdrop layer paints their ground
  // where the scene drew nothing, and what the scene blends, it blends over the same colour.
  const bool pattern = patterned_backdrop(s.which_3d_bkgd_enabled);
  // Under a pattern the clear takes mode 0's colour, (0, 0, 0, 0.5). Without the new system, or
  // when the mode gives nullopt, the previous clear colour stays.
  if (in.app.vis3d.opengl_new_system_enable)
    if (const auto c = frame_clear_colour(pattern ? 0 : s.which_3d_bkgd_enabled, text, s.which_3d_bkgd_intensity))
      glClearColor(c->r, c->g, c->b, c->a);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  // Depth clears to 1.0 and LEQUAL passes equal depths; the backdrop layer depends on untouched
  // pixels still holding 1.0.
  glDepthFunc(GL_LEQUAL);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glShadeModel(GL_SMOOTH);
  scene_projection(in);
  // Blending and smoothing are off, with width 1, for the clear; LayerDrawingState turns them back
  // on inside each layer.
  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The system cursor is blanked by the window while the drawn cursor is on.
}

void backdrop_layer(const render_frame_inputs& in, RenderOutputs&) {
  const SceneFrameState& s = scene_state(in);
  const bool pattern = patterned_backdrop(s.which_3d_bkgd_enabled);
  // The gradient colour is drawn only under the new system and only when some component is
  // nonzero.
  const bool colour = in.app.vis3d.opengl_new_system_enable &&
                      (s.which_3d_bkgd_col1 != 0 || s.which_3d_bkgd_col2 != 0 || s.which_3d_bkgd_col3 != 0);
  // With nothing to draw, the layer returns before touching the depth state.
  if (!pattern && !colour) return;
  const Rgb text = frame_text_colour(s.which_3d_text_colour_switch);
  LayerDrawingState drawing;
  // Drawn last in the scene, on the far plane, only where the depth test finds the cleared depth:
  // the pixels no layer of the scene touched. What the scene drew, translucent or not, stays as
  // it is drawn over the cleared colour, whatever the pattern's fade has turned.
  glEnable(GL_DEPTH_TEST);
  // A range of 1 to 1 puts every fragment at depth 1.0, and EQUAL passes it only where the buffer
  // still holds the cleared 1.0. The mask keeps the backdrop from writing depth.
  glDepthRange(1.0, 1.0);
  glDepthFunc(GL_EQUAL);
  glDepthMask(GL_FALSE);
  const auto quad = [](double z) {
    glVertex3d(-10, -5, z);
    glVertex3d(10, -5, z);
    glVertex3d(10, 5, z);
    glVertex3d(-10, 5, z);
  };
  // The pattern's ground, in the colour the set-up clears to without a pattern.
  if (pattern)
    if (const auto c = frame_clear_colour(s.which_3d_bkgd_enabled, text, s.which_3d_bkgd_intensity)) {
      // Blending is off so the ground's 0.5 alpha is written as it is rather than mixed with the
      // cleared colour.
      glDisable(GL_BLEND);
      glColor4f(c->r, c->g, c->b, c->a);
      glBegin(GL_QUADS);
      quad(kBackdropZ);
      glEnd();
      glEnable(GL_BLEND);
    }
  if (colour) {
    // The bottom edge at y = -1.5 takes the chosen colour and the top edge at 1.5 that colour
    // times the gradient factor; smooth shading blends between them.
    const float g = s.which_3d_bkgd_grad;
    glBegin(GL_QUADS);
    glColor3f(s.which_3d_bkgd_col1, s.which_3d_bkgd_col2, s.which_3d_bkgd_col3);
    glVertex3d(-10, -1.5, kBackdropZ);
    glVertex3d(10, -1.5, kBackdropZ);
    glColor3f(s.which_3d_bkgd_col1 * g, s.which_3d_bkgd_col2 * g, s.which_3d_bkgd_col3 * g);
    glVertex3d(10, 1.5, kBackdropZ);
    glVertex3d(-10, 1.5, kBackdropZ);
    glEnd();
  }
  // The background pattern over the colour, with wide lines.
  if (pattern) {
    glLineWidth(5.0f);
    // Mode 1 draws the hexagon grid; any other patterned mode draws the noise.
    if (s.which_3d_bkgd_enabled == 1)
      draw_hexagons(in, s, text);
    else
      draw_noise(s, text);
    glLineWidth(1.0f);
  }
  // Restores the depth state the set-up left, for the layers drawn after the backdrop.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glDepthRange(0.0, 1.0);
}

void cursor_layer(const render_frame_inputs& in, RenderOutputs&) {
  const SceneFrameState& s = scene_state(in);
  // Drawn only while the cursor option is on and the mouse is inside the window.
  if (!s.show_3d_cursor || !s.opengl_window_enter) return;
  LayerDrawingState drawing;
  draw_cursor(s, in.opengl_3d_width_val, in.opengl_3d_height_val);
}

void statistics_table_layer(const render_frame_inputs& in, RenderOutputs& out) {
  if (!scene_state(in).pie_marked_events_stats) return;
  // The counters are copied out, advanced by the table's text, and stored back after the drawing
  // scope ends.
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  {
    LayerDrawingState drawing;
    draw_marked_stats(in, w);
  }
  store_text_counters(buffers, out);
}

void global_buttons_layer(const render_frame_inputs& in, RenderOutputs& out) {
  const App& app = in.app;
  const SceneFrameState& s = scene_state(in);
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  const int width = in.opengl_3d_width_val, height = in.opengl_3d_height_val;
  {
    LayerDrawingState drawing;
    const ScenePt origin = global_button_origin(width, height);
    const GlobalButtonInputs inputs = global_button_inputs(s, app.render.strip, app.render.full_opengl,
                                                             app.builders.which_3d_show_2d_trace);
    const auto rows = global_button_rows(inputs, origin);
    bool any_hovered = false;
    for (const GlobalButtonRow& r : rows) any_hovered = any_hovered || r.ready;
    // The bar widens while any button is hovered or the 2-D trace box is ticked.
    const bool widened = any_hovered || app.builders.enable_2d_trace_cb_val;
    const Rect bar = global_button_bar(origin, widened);
    const Rgb fill = global_button_bar_fill(w.text, w.text_scheme);
    const Rgb edge = global_button_bar_outline(w.text, w.text_scheme);
    bar_panel(bar, fill, edge);

    // The calibration screens may have changed the projection.
    scene_projection(in);
    const Rgb button_colour = frame_button_colour(w.text_scheme);
    for (const GlobalButtonRow& r : rows) {
      // Each button is tinted by its hover flag and shows its tracked state; a hovered one also
      // gets its mouse-button icons.
      button(w, kOverlayZ, in.GLpersp, button_colour, r.ready, r.centre.x, r.centre.y, kGlobalButtonHalfSize,
             kGlobalButtonHalfSize, false, r.tracking, false, false, false);
      if (r.ready) draw_mouse(w, kOverlayZ, w.text, 1.0, r.left, r.middle, r.right);
    }
    HelpLines help = global_help_lines(rows, origin, in.GLpersp);
    // A hovered element of the 2-D strip writes its help line in that place, over the bar.
    const StripHover strip = app.builders.which_3d_show_2d_trace && s.opengl_window_enter
                                 ? strip_hovered(app.render.strip)
                                 : StripHover::None;
    // A strip element counts as hovered only while the 2-D trace is shown and the mouse is in the
    // window. Its line replaces the global help only when no global button is hovered, and count 0
    // drops the global lines.
    if (!any_hovered && strip != StripHover::None) {
      help.count = 0;
      const auto& names = app.bookmarks.bookmark_category_names;
      const int cat = app.bookmarks.bookmark_category_combo.selected_index();
      // A negative or out-of-range index gives an empty category.
      const std::string_view category = cat >= 0 && static_cast<std::size_t>(cat) < names.size()
                                            ? std::string_view(names[static_cast<std::size_t>(cat)])
                                            : std::string_view();
      const std::string line = strip_help_line(strip, in.marked_events_val, app.bookmarks.MarkedEvents_labels, category);
      // at holds a view of line, which lives until the end of this block.
      const HelpLine at{line, {origin.x + 0.88, origin.y - 0.02}};
      // A plain-ground panel goes behind the line only while the bar is short, since only then
      // does the line fall off the bar; the panel sits just behind the text's depth.
      if (!widened) plain_ground_panels(w, std::array{help_line_area(at, s.which_3d_font_size)}, kOverlayZ - 0.02);
      write_characters_to_screen(w.font, buffers, 1.0f, 0, 1, 2, 1, 1, 1, w.text.r, w.text.g, w.text.b, 1.0f, line,
                                 at.at.x, at.at.y, kOverlayZ, s.which_3d_font_size);
    }
    // The first line lies beyond the bar's end while the bar is short: over a patterned backdrop
    // it lies on a panel of the plain ground, as the notices do.
    if (!widened && help.count > 0)
      plain_ground_panels(w, std::array{help_line_area(help.lines[0], s.which_3d_font_size)}, kOverlayZ - 0.02);
    // The lines after the first get a panel in the bar's colours.
    if (const std::optional<Rect> panel = help_lines_panel(help, s.which_3d_font_size)) bar_panel(*panel, fill, edge);
    for (int i = 0; i < help.count; ++i) {
      const HelpLine& l = help.lines[static_cast<std::size_t>(i)];
      write_characters_to_screen(w.font, buffers, 1.0f, 0, 1, 2, 1, 1, 1, w.text.r, w.text.g, w.text.b, 1.0f, l.text,
                                 l.at.x, l.at.y, kOverlayZ, s.which_3d_font_size);
    }
  }
  // Stores the advanced counters once the drawing scope has closed.
  store_text_counters(buffers, out);
}

void install_scene_frame(App& app) {
  ConstructorArrays& ca = app.constructor_arrays;
  // The font arrays are built before any layer writes text.
  create_font_array(ca.font_array_data, ca.font_jump);
  for (RenderLayer& layer : app.render.render_layers) {
    // A layer that already has a draw function keeps it, and names must match exactly.
    if (layer.draw) continue;
    if (layer.name == "frame_set_up") layer.draw = frame_set_up_layer;
    if (layer.name == "backdrop") layer.draw = backdrop_layer;
    if (layer.name == "cursor") layer.draw = cursor_layer;
    if (layer.name == "statistics_table") layer.draw = statistics_table_layer;
    if (layer.name == "global_buttons") layer.draw = global_buttons_layer;
  }
  // The other scenes then install their own layers.
  install_strip_2d(app);
  install_scene_panels(app);
  install_scene_info(app);
  install_calibration_screens(app);
  install_fft_scrape_scene(app);
}

}  // namespace trevant
