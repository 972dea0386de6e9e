/*
 * Draws the scene's information layers with GL: the help page, the marked-event pies, the
 * colour-map designer, the k-means panels, the selected instance's box, the colour bars, the name
 * tags, the building sign, the notices and the on-screen keyboard. The GL-free helpers of
 * scene_info.h work out the lines, slices and rectangles, and the functions here turn them into
 * quads, strokes, images and text at depths just behind kOverlayZ. install_scene_info puts the two
 * layer functions into the render layers by name. Each layer takes its text buffers from the
 * outputs before drawing and stores the text counters back after its drawing block.
 */
#include "render/frame/scene_info_gl.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "render/frame/calibration_screens_gl.h"
#include "render/frame/font_gl.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_setup.h"
#include "render/frame/frame_setup_gl.h"
#include "render/frame/scene_panels_gl.h"
#include "render/frame/scene_places.h"
#include "render/frame/strip_geometry.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/marked_stats.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// A dark panel from (-2.5, -1.48) to (0.4, 0.02) lies just behind the text; the fifteen lines run
// from y 0.1 down in steps of 0.1, so the last is at -1.3.
void draw_help(const WidgetContext& w, double size) {
  glColor3f(0.02f, 0.02f, 0.02f);
  quad_rect({-2.5, -1.48, 0.4, 0.02}, kOverlayZ - 0.01);
  const auto lines = help_page_lines();
  for (int k = 0; k < kHelpLines; ++k)
    text_at(w, lines[static_cast<std::size_t>(k)], -2.4, 0.1 - 0.1 * k, kOverlayZ, size, w.text);
}

void draw_keyboard(const WidgetContext& w, const SceneFrameState& s) {
  const double size = w.font_size;
  // Both keyboards highlight the same key, read from which_3d_colourmap_name_x and _y, whichever
  // of the two has its key ready.
  const bool hovered = s.which_3d_colourmap_designer_name_map_key_ready || s.which_3d_name_instance_keyboard_key_ready;
  // The keys and the typed name's box are filled: what lies behind them does not show through.
  glColor3f(0.05f, 0.05f, 0.05f);
  // The fill spans the whole grid: key (0, 0) gives its left and top edges and the last key its
  // right and bottom ones.
  const Rect first = keyboard_key(0, 0), last = keyboard_key(kKeyboardColumns - 1, kKeyboardRows - 1);
  quad_rect({first.x0, last.y0, last.x1, first.y1}, kOverlayZ - 0.03);
  // The typed name's box, filled here and outlined at half the text's brightness further down.
  quad_rect({-1.52, -0.35, -0.57, -0.25}, kOverlayZ - 0.03);
  if (hovered) {
    glColor3f(w.text.r, w.text.g, w.text.b);
    // The highlight lies at kOverlayZ - 0.01, in front of the fill (-0.03) and the key strokes
    // (-0.02), behind the letters.
    quad_rect(keyboard_key(s.which_3d_colourmap_name_x, s.which_3d_colourmap_name_y), kOverlayZ - 0.01);
  }
  glPushMatrix();
  // show_keyboard draws the key outlines about the origin; the translation only sets their depth
  // between the fill and the highlight.
  glTranslated(0, 0, kOverlayZ - 0.02);
  glColor3f(0.1f, 0.1f, 0.1f);
  show_keyboard();
  glPopMatrix();
  for (int r = 0; r < kKeyboardRows; ++r) {
    const std::string_view keys = keyboard_letter_rows()[static_cast<std::size_t>(r)];
    for (std::size_t i = 0; i < keys.size(); ++i)
      text_at(w, keys.substr(i, 1), -2 + 0.2 * static_cast<double>(i) + 0.09, 0.32 - 0.2 * r, kOverlayZ, size, w.text);
  }
  text_at(w, "Del", -0.355, -0.08, kOverlayZ, 0.85 * size, w.text);
  text_at(w, "Ent", -0.155, -0.08, kOverlayZ, 0.85 * size, w.text);
  text_at(w, "Space", -0.185, 0.12, kOverlayZ, 0.85 * size, w.text);
  const Rgb half{w.text.r / 2, w.text.g / 2, w.text.b / 2};
  glColor3f(half.r, half.g, half.b);
  outline_rect({-1.52, -0.35, -0.57, -0.25}, kOverlayZ);
  // The instance-naming keyboard shows its own typed name; otherwise the colour-map name being
  // typed is shown.
  const std::string& typed =
      s.which_3d_name_instance_keyboard_selected ? s.which_3d_name_instance_chars : s.which_3d_colourname_name_chars;
  text_at(w, typed, -1.49, -0.32, kOverlayZ, 0.85 * size, w.text);
}

// The lines start 0.12 below and 0.09 right of the instance and step down kSelectedLineStep;
// selected_box sizes its panel from these same offsets, so a change to one needs the same change
// in the other.
void draw_selected(const WidgetContext& w, const Visualisation& v, int background_mode) {
  const std::vector<std::string> lines = selected_instance_lines(v);
  glColor3f(0.1f, 0.1f, 0.1f);
  quad_rect(selected_box(v, lines), kOverlayZ - 0.01);
  // Background mode 3 writes the lines in white instead of the frame's text colour.
  const Rgb c = background_mode == 3 ? Rgb{1, 1, 1} : w.text;
  double y = -0.12;
  for (const std::string& line : lines) {
    text_at(w, line, 0.09 + v.pos_x, y + v.pos_y, kOverlayZ, kSelectedTextSize, c);
    y -= kSelectedLineStep;
  }
}

void draw_engaged_sphere(const render_frame_inputs& in, const WidgetContext& w, const Visualisation& v) {
  // A type-11 instance's grey level is divided by 50, any other by 200: a level of 100 gives 2.0
  // and 0.5.
  const float grey = static_cast<float>(v.grey_level) / (v.type == 11 ? 50.0f : 200.0f);
  draw_rotation_sphere(in, v, grey);
  // The projection is set up again for the view's size before the texts that follow the sphere are
  // written.
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
  const double size = v.rotation_sphere_size;
  if (v.type == 2) {
    // Twice the sphere size with two decimals: a size of 0.75 reads "Sphere scale: 1.50".
    const std::string s = "Sphere scale: " + to_string_with_precision(2.0 * size, 2);
    // Below the start and stop time labels (at -1.35 and -1.5 of the instance's scale), not on them.
    const double k = static_cast<double>(v.scale);
    text_at(w, s, v.pos_x - k, v.pos_y - 1.5 * k - 0.12, kOverlayZ, 0.3, Rgb{0.7f, 0.7f, 0.7f});
  }
  // The arrows are drawn only while the out-of-sphere setting is on and the type shows them; the
  // vector holds x, y pairs, so its length halved is the vertex count.
  if (in.app.render.scene.which_3d_vis_selected_out_of_sphere && shows_out_of_sphere_arrows(v.type)) {
    const std::vector<float> xy = out_of_sphere_arrows(size);
    glPushMatrix();
    glTranslated(v.pos_x, v.pos_y, strip_overlay_z(false, in.perspective_far));
    glColor3f(0.3f, 0.3f, 0.3f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(xy.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
  }
}

// A red square crossed by a white X of 4-pixel strokes, then a red outline over the X's ends.
void draw_notice_icon(const Rect& r, double z) {
  glColor3f(1, 0, 0);
  quad_rect(r, z);
  glColor3f(1, 1, 1);
  glLineWidth(4.0f);
  glBegin(GL_LINES);
  glVertex3d(r.x0, r.y0, z);
  glVertex3d(r.x1, r.y1, z);
  glVertex3d(r.x0, r.y1, z);
  glVertex3d(r.x1, r.y0, z);
  glEnd();
  // The width is put back to 1 so later strokes of the layer are not drawn thick.
  glLineWidth(1.0f);
  glColor3f(1, 0, 0);
  outline_rect(r, z);
}

// A colour map of up to 1,000 entries as one row (or column) of texels.
constexpr int kBarTexels = 1024;

void draw_info_box(const WidgetContext& w, const InfoBox& b, double size) {
  const Rgb t = w.text;
  // The fill is an eighth of the text colour and the outline half of it, so the box follows the
  // text's colour on every backdrop.
  glColor3f(t.r / 8, t.g / 8, t.b / 8);
  quad_rect(b.box, kOverlayZ - 0.01);
  glColor3f(t.r / 2, t.g / 2, t.b / 2);
  outline_rect(b.box, kOverlayZ - 0.005);
  // Plain strokes: a fifty-node panel holds some 6,500 glyphs, and smoothed they cost four times
  // the rest of the frame.
  glDisable(GL_LINE_SMOOTH);
  for (const InfoLine& l : b.lines) text_at(w, l.text, l.x, l.y, kOverlayZ, size, t);
  glEnable(GL_LINE_SMOOTH);
}

void draw_designer(const render_frame_inputs& in, const WidgetContext& w, bool engaged) {
  const App& app = in.app;
  const SceneFrameState& s = app.render.scene;
  const VisModelState& m = app.vis3d;
  const ColourmapDefinition def = m.designer_definition();
  // The map being designed: bar i in colour i, one texel each of a single image.
  if (m.colourmap_bank.size() >= static_cast<std::size_t>(kColourmapValues)) {
    // The image is 1024 texels wide, zero beyond entry 999; only the filled 999/1024 of it is
    // stretched over the bars, from x -2 to 1.996.
    std::vector<std::uint8_t> rgb(3 * kBarTexels, 0);
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(kDesignerBars); ++i)
      rgb[i] = static_cast<std::uint8_t>(std::lround(std::clamp(m.colourmap_bank[i], 0.0, 1.0) * 255));
    const Rect first = designer_bar(0), last = designer_bar(kDesignerBars - 1);
    draw_image_rect({first.x0, first.y0, last.x1, last.y1}, kOverlayZ - 0.02, rgb, kBarTexels, 1,
                    static_cast<double>(kDesignerBars) / kBarTexels, 1);
  }
  glColor3f(0.4f, 0.4f, 0.4f);
  glBegin(GL_LINES);
  // One tick per stop (k steps by 3, each stop's red button), from the blue buttons' row at 0.63
  // up to just below the map's foot at 0.72.
  for (int k = 0; k < kDesignerStopButtons; k += 3) {
    const double x = designer_stop_button(def, k).x;
    glVertex3d(x, 0.63, kOverlayZ - 0.02);
    glVertex3d(x, 0.715, kOverlayZ - 0.02);
  }
  glEnd();
  text_at(w, designer_title(m.colourmap_name_set, in.colourmap_name_string_dyn, engaged), -1.53, 1.01, kOverlayZ,
          s.which_3d_font_size, w.text);
  const double z_s = strip_overlay_z(false, in.perspective_far);
  for (int k = 0; k < kDesignerStopButtons; ++k) {
    const ScenePt c = designer_stop_button(def, k);
    FormulateButtonArgs a;
    a.z_range = z_s;
    a.colour = w.text;
    // which_3d_colourmap_controls_val counts buttons from 1, with 0 for none, so button k is ready
    // when it equals k + 1.
    a.ready = a.ready_mouse = k == s.which_3d_colourmap_controls_val - 1;
    a.button3 = k == s.which_3d_colourmap_controls_val_selected - 1 && s.which_3d_colourmap_controls_hold;
    a.xx = c.x;
    a.yy = c.y;
    a.size_xx = a.size_yy = kDesignerStopHalfSize;
    a.mouse_buttons_x = c.x + 0.05;
    a.mouse_buttons_y = c.y;
    a.mouse1 = a.mouse2 = true;
    formulate_button(w, a);
  }
  // Both arrays are in designer_buttons' order; the store, import and export buttons never show as
  // held.
  const bool ready[kDesignerButtons] = {s.which_3d_colourmap_designer_store_map_ready,
                                        s.which_3d_colourmap_designer_import_map_ready,
                                        s.which_3d_colourmap_designer_export_map_ready,
                                        s.which_3d_colourmap_designer_name_map_ready,
                                        s.which_3d_colourmap_designer_show_custom_maps_ready};
  const bool held[kDesignerButtons] = {false, false, false, s.which_3d_colourmap_designer_name_map_selected,
                                       s.which_3d_colourmap_designer_show_custom_maps_selected};
  const auto buttons = designer_buttons();
  for (int i = 0; i < kDesignerButtons; ++i) {
    const DesignerButton& b = buttons[static_cast<std::size_t>(i)];
    FormulateButtonArgs a;
    a.z_range = kOverlayZ - 0.01;
    a.colour = w.text;
    a.ready = a.ready_mouse = ready[i];
    a.button3 = held[i];
    a.xx = kDesignerButtonX;
    a.yy = b.y;
    a.size_xx = a.size_yy = kDesignerButtonHalfSize;
    // Each button's mouse icon sits 0.12 left of it; its label starts at x 2.15, 0.03 below its
    // centre.
    a.mouse_buttons_x = kDesignerButtonX - 0.12;
    a.mouse_buttons_y = b.y;
    a.mouse1 = true;
    formulate_button(w, a);
    text_at(w, b.label, 2.15, b.y - 0.03, kOverlayZ, s.which_3d_font_size, w.text);
  }
  text_at(w, "Count  " + std::to_string(m.colourmaps_global_count), 2.15, 0.52, kOverlayZ, s.which_3d_font_size, w.text);
  const std::vector<std::string> values = designer_stop_value_lines(s.which_3d_colourmap_controls_val, def);
  // designer_stop_value_lines is empty outside the 21 buttons, so the button index used below is
  // always 0 ... 20.
  if (!values.empty()) {
    const ScenePt c = designer_stop_button(def, s.which_3d_colourmap_controls_val - 1);
    glColor3f(0.2f, 0.2f, 0.2f);
    quad_rect({c.x + 0.08, c.y - 0.26, c.x + 0.4, c.y - 0.08}, kOverlayZ - 0.01);
    for (std::size_t i = 0; i < values.size(); ++i)
      text_at(w, values[i], c.x + 0.09, c.y - 0.12 - 0.04 * static_cast<double>(i), kOverlayZ, 0.2, w.text);
  }
}

void draw_colour_bar(const App& app, const WidgetContext& w, const Visualisation& v, double font_size) {
  // The bank array is the stored maps and colourmap_bank the designer's working map;
  // colour_bar_map picks the one the instance shows.
  const std::span<const double> map = colour_bar_map(v, app.vis3d.colourmap_bank_array, app.vis3d.colourmap_bank);
  if (map.empty()) return;  // a map index outside the bank
  const double x = v.pos_x, y = v.pos_y;
  // Entry k colours the row from k/1000 - 0.5 up: one texel each of a single image.
  std::vector<std::uint8_t> rgb(3 * kBarTexels, 0);
  for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(kColourBarLines); ++i)
    rgb[i] = static_cast<std::uint8_t>(std::lround(std::clamp(map[i], 0.0, 1.0) * 255));
  // A column 0.1 wide and 1 high from the instance's centre up and down 0.5: the image is one
  // texel wide and 1024 tall, of which the 1000 filled rows are used.
  draw_image_rect({x, y - 0.5, x + 0.1, y + 0.5}, kOverlayZ - 0.01, rgb, 1, kBarTexels, 1,
                  static_cast<double>(kColourBarLines) / kBarTexels);
  // Unlike the selected box, background mode 3 writes the bar's texts in black, and every other
  // mode in white.
  const Rgb c = w.background_mode == 3 ? Rgb{0, 0, 0} : Rgb{1, 1, 1};
  const ColourBarLabels l = colour_bar_labels(v, scene_label_lists().colour_by);
  // A range-error bar has no title: its values sit on the bar's left edge and "Range error" above
  // the upper one, at 0.61.
  if (l.range_error) {
    text_at(w, l.upper, x, y + 0.55, kOverlayZ, font_size, c);
    text_at(w, l.lower, x, y - 0.53, kOverlayZ, font_size, c);
    text_at(w, "Range error", x - 0.03, y + 0.61, kOverlayZ, font_size, c);
    return;
  }
  if (!l.title.empty()) text_at(w, l.title, x, y + 0.55, kOverlayZ, font_size, c);
  // The ordinary values sit 0.2 right of the bar's left edge, the upper one at 0.48 so the title
  // at 0.55 keeps its own line.
  text_at(w, l.upper, x + 0.2, y + 0.48, kOverlayZ, font_size, c);
  text_at(w, l.lower, x + 0.2, y - 0.53, kOverlayZ, font_size, c);
}

// On a panel of the background's colour over its area (name_tag_rect): an instance's axis lines
// and labels behind it no longer run through its letters.
void draw_name_tag(const WidgetContext& w, int i, const Visualisation& v, ScenePt c, int background_mode) {
  const std::string t = name_tag_text(i, v);
  const double n = static_cast<double>(t.size());
  // The panel takes the backdrop's plain colour, white in mode 3 and black otherwise, behind both
  // outline and text.
  if (background_mode == 3) glColor3f(1, 1, 1);
  else glColor3f(0, 0, 0);
  quad_rect(name_tag_rect(i, v, c), kOverlayZ - 0.02);
  glColor3f(swapped(w.text).r, swapped(w.text).g, swapped(w.text).b);
  // The rounded bar's half length grows by kNameTagHalfStep per character after the first: eleven
  // characters give 0.2.
  outline_rounded(rounded_bar(c.x, c.y, (n - 1) * kNameTagHalfStep), kOverlayZ - 0.01);
  // The text starts half its character steps left of the centre, less 0.01, so eleven characters
  // start 0.195 left; the baseline is 0.0175 below the centre.
  text_at(w, t, c.x - (n - 1) / 2 * kNameTagCharStep - 0.01, c.y - 0.0175, kOverlayZ, kNameTagSize, w.text);
}

std::span<const Visualisation> created_instances(const VisModelState& m) {
  // The first myVizCreated instances, the count held to 0 ... the array's size: a negative count
  // gives none and one beyond the array gives all.
  return {m.myViz.data(), static_cast<std::size_t>(std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size())))};
}

NoticeInputs notice_inputs(const App& app) {
  const SceneFrameState& s = app.render.scene;
  NoticeInputs ni;
  ni.created = created_instances(app.vis3d);
  ni.engaged = engaged_instance(app);
  ni.colourmap_designer = s.which_3d_enable_colourmap_designer;
  ni.acc_mag_rotation_corrected = s.acc_mag_rotation_corrected;
  // The five hover flags in the notices' table order; scene_notices relies on this order to pick
  // the full text.
  ni.hovered = {s.which_3d_bkgd2b_ready, s.which_3d_bkgd2c_ready, s.which_3d_bkgd2d_ready, s.which_3d_bkgd3d_ready,
                s.which_3d_notice_dubai_ready};
  return ni;
}

// The notices' column at the view's top left.
ScenePt notices_origin(int width, int height) {
  // Integer halving of the width and height comes before the division: 1001 × 600 gives x -2.5 +
  // 0.08 = -2.42 and y 1.5, while a height of 601 gives a top of about 1.4975.
  height = std::max(height, 1);
  return {-((width / 2) / static_cast<double>(height)) * 3 + 0.08, ((height / 2) / static_cast<double>(height)) * 3};
}

}  // namespace

std::string drawn_building_sign(const App& app) {
  const int k = app.render.scene.building_sign_slot;
  const std::span<const Visualisation> created = created_instances(app.vis3d);
  // An empty string when the slot lies outside the created instances or names one not created; the
  // layer then draws no sign.
  if (k < 0 || k >= static_cast<int>(created.size()) || !created[static_cast<std::size_t>(k)].created) return {};
  return building_sign_text(k, created[static_cast<std::size_t>(k)]);
}

namespace {
// The sign in its box (building_sign_box), over the instances.
void draw_building_sign(const WidgetContext& w, std::string_view sign) {
  constexpr Rgb kSignColour{1.0f, 0.85f, 0.0f};
  const Rect box = building_sign_box(sign);
  glColor3f(0.08f, 0.08f, 0.08f);
  // The box is filled dark behind its yellow outline so instances behind it do not show through
  // the sign.
  quad_rect(box, kOverlayZ - 0.02);
  glColor3f(kSignColour.r, kSignColour.g, kSignColour.b);
  outline_rect(box, kOverlayZ - 0.01);
  text_at(w, sign, box.x0 + 0.05, kBuildingSignBaseline, kOverlayZ, kBuildingSignTextSize, kSignColour);
}
}  // namespace

std::vector<Rect> drawn_notice_areas(const App& app, int width, int height) {
  const ScenePt o = notices_origin(width, height);
  // Drawn with as_drawn left false, a hovered notice takes only its title's area, so the tags kept
  // clear of it never move with the mouse.
  return notice_areas(notice_inputs(app), o.x, o.y, app.render.scene.which_3d_font_size);
}

std::vector<ScenePt> drawn_name_tag_places(const App& app, int width, int height) {
  // The strip frame's right edge is the view's half width and its top the view's top edge for the
  // tag search.
  const StripFrame f = strip_frame(width, height);
  return name_tag_places(created_instances(app.vis3d), scene_furniture_areas(app, width, height),
                         f.xr0, f.yt0);
}

void draw_pie(std::span<const float> shares, std::span<const std::int32_t> sizes,
              std::span<const std::array<std::int32_t, 3>> colours, double x, double y, double z) {
  // The pie lies 0.25 times its unit rim in size, tilted 60 degrees about x, so a slice over steps
  // 0 ... 2500 is a quarter turn.
  const std::vector<PieSlice> slices = pie_slices(shares, sizes);
  glPushMatrix();
  glTranslated(x, y, z);
  glRotated(-60, 1, 0, 0);
  glScaled(0.25, 0.25, 0.25);
  for (const PieSlice& s : slices) {
    const auto c = pie_colours(s.value, colours);
    auto rim = [&](auto&& emit) {
      // Steps first ... last inclusive, then (0, 1) on the closed last slice, so the pie meets
      // itself at angle 0.
      for (int j = s.first; j <= s.last; ++j) emit(pie_rim(j));
      if (s.closed) emit(ScenePt{0, 1});
    };
    // Bottom, wall and top are drawn in that order, each slice's top last, with the wall a strip
    // between depths 0 and -0.1.
    glColor3f(c[2].r, c[2].g, c[2].b);  // bottom
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(0, 0, -0.1);
    rim([](ScenePt p) { glVertex3d(p.x, p.y, -0.1); });
    glEnd();
    glColor3f(c[1].r, c[1].g, c[1].b);  // wall
    glBegin(GL_QUAD_STRIP);
    rim([](ScenePt p) {
      glVertex3d(p.x, p.y, 0);
      glVertex3d(p.x, p.y, -0.1);
    });
    glEnd();
    glColor3f(c[0].r, c[0].g, c[0].b);  // top
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(0, 0, 0);
    rim([](ScenePt p) { glVertex3d(p.x, p.y, 0); });
    glEnd();
  }
  glPopMatrix();
}

void help_designer_keyboard_panels_layer(const render_frame_inputs& in, RenderOutputs& out) {
  const App& app = in.app;
  const SceneFrameState& s = app.render.scene;
  // While a calibration screen is open this layer draws none of its parts.
  const bool mag_screen = open_calibration_screen(app) != CalibrationScreen::None;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  const int width = in.opengl_3d_width_val, height = std::max(in.opengl_3d_height_val, 1);
  // The view's left edge and top in scene units, in the same integer-halved form as notices_origin
  // (without its 0.08 inset).
  const double xl0 = -((width / 2) / static_cast<double>(height)) * 3, yt0 = ((height / 2) / static_cast<double>(height)) * 3;
  const VisModelState& m = app.vis3d;
  const std::span<const Visualisation> created = created_instances(m);
  const Visualisation* engaged = engaged_instance(app);
  {
    LayerDrawingState drawing;
    ReSizeGLScene(width, height);
    if (m.opengl_new_system_enable && !mag_screen) {
      if (s.which_3d_show_3d_help) draw_help(w, s.which_3d_font_size);
      if (s.show_marked_events_pie_charts) {
        const PieLists& pie = app.builders.pie;
        const auto colours = std::span<const std::array<std::int32_t, 3>>(app.bookmarks.marked_events_colours_array);
        draw_pie(pie.pie_f, pie.pie_i, colours, xl0 + 1.7, -1.3, 0);
        // The second pie of the piet lists is drawn only while pie_full is set, at the strip's
        // overlay depth instead of 0.
        if (s.pie_full) draw_pie(pie.piet_f, pie.piet_i, colours, xl0 + 2.3, -1.3, strip_overlay_z(false, in.perspective_far));
      }
      if (s.which_3d_enable_colourmap_designer) draw_designer(in, w, engaged != nullptr);
      if (engaged != nullptr)
        for (const InfoBox& b : kmeans_panels(*engaged, xl0 + 0.08, yt0 - 0.8, xl0)) draw_info_box(w, b, kKmeansPanelTextSize);
      // which_3d_selected counts instances from 1, with 0 for none, and must not pass the created
      // ones.
      if (s.which_3d_selected > 0 && s.which_3d_selected <= static_cast<int>(created.size()) &&
          !s.which_3d_change_vis_ready_enabled)
        draw_selected(w, created[static_cast<std::size_t>(s.which_3d_selected - 1)], s.which_3d_bkgd_enabled);
      if (s.which_3d_adjust_wheel_sensitivity && engaged != nullptr)
        text_at(w, "Mouse wheel sensitivity: " + std::to_string(engaged->mouse_sensitivity), 0, -1.0, kOverlayZ,
             s.which_3d_font_size, w.text);
      for (const Visualisation& v : created)
        if (shows_colour_bar(v)) draw_colour_bar(app, w, v, s.which_3d_font_size);
      const std::vector<ScenePt> tags = drawn_name_tag_places(app, width, height);
      // The same rule that picks which tags name_tag_places moves; the places are indexed as the
      // created instances.
      const auto tagged = [&](std::size_t i) { return created[i].created && !created[i].hidden && created[i].show_hide_label; };
      // Over a patterned backdrop the plain ground reaches a little beyond each tag's outline (whose
      // smoothed edge falls outside its panel): the tag is seen on black all round, as with no
      // pattern. Every tag's ground first, so none cuts into a neighbour's outline.
      std::vector<Rect> grounds;
      for (std::size_t i = 0; i < created.size(); ++i)
        if (tagged(i)) grounds.push_back(name_tag_ground(name_tag_rect(static_cast<int>(i), created[i], tags[i])));
      // The grounds lie at -0.025, behind every tag's panel at -0.02, so no ground covers a
      // neighbour's outline.
      plain_ground_panels(w, grounds, kOverlayZ - 0.025);
      for (std::size_t i = 0; i < created.size(); ++i)
        if (tagged(i)) draw_name_tag(w, static_cast<int>(i), created[i], tags[i], s.which_3d_bkgd_enabled);
      // The sign is drawn last in this block so that it lies over the instances and tags.
      if (const std::string sign = drawn_building_sign(app); !sign.empty()) draw_building_sign(w, sign);
    }
    // Notices and the engaged sphere appear only while the mouse is in the window and the
    // change-instance menu is not up.
    if (s.opengl_window_enter && !s.which_3d_change_vis_ready_enabled && !mag_screen) {
      if (engaged != nullptr && shows_engaged_sphere(*engaged)) draw_engaged_sphere(in, w, *engaged);
      const double x0 = notices_origin(width, height).x;
      // Over a patterned backdrop each notice lies on a panel of the plain ground, as the name
      // tags do: the pattern's lines, in the text's colour, would run through its letters. A
      // hovered notice's full text, longer than its title, is a passing box over the scene: its
      // panel, of the ground, holds the whole text with every backdrop, so the name tags and
      // instances it passes over do not run through its letters either.
      const std::vector<Notice> notices = scene_notices(notice_inputs(app));
      // One area a notice, in their order, then the rotation corrections'.
      const std::vector<Rect> drawn = notice_areas(notice_inputs(app), x0, yt0, s.which_3d_font_size, true);
      plain_ground_panels(w, drawn, kOverlayZ - 0.02);
      // Written over whatever the layer drew before (a tag's letters lie nearer than a panel would).
      const GLboolean depth_test = glIsEnabled(GL_DEPTH_TEST);
      // With the depth test off, a hovered notice's panel covers tags drawn nearer; the test is
      // turned back on only if it was on before.
      glDisable(GL_DEPTH_TEST);
      // The drawn areas hold one per notice first, so index k pairs each notice with its own area.
      for (std::size_t k = 0; k < notices.size() && k < drawn.size(); ++k) {
        if (!notices[k].hovered) continue;
        if (s.which_3d_bkgd_enabled == 3) glColor3f(1, 1, 1);
        else glColor3f(0, 0, 0);
        quad_rect(drawn[k], kOverlayZ - 0.02);
      }
      if (depth_test) glEnable(GL_DEPTH_TEST);
      for (const Notice& n : notices) {
        draw_notice_icon(notice_icon(x0, yt0, n.d), kOverlayZ);
        // A hovered notice writes its full text here, over the panel just drawn.
        text_at(w, n.text(), x0 + kNoticeTextDx, yt0 - n.d - kNoticeBaselineDy, kOverlayZ, s.which_3d_font_size, w.text);
      }
      for (const Visualisation& v : created) {
        // Every created type-12 instance writes its two lines at the same depth,
        // kRotationCorrectionD below the top.
        if (!v.created || v.type != 12) continue;
        draw_notice_icon(notice_icon(x0, yt0, kRotationCorrectionD), kOverlayZ);
        const double baseline = yt0 - kRotationCorrectionD - kNoticeBaselineDy;
        text_at(w, rotation_correction_line(v.correction_angles), x0 + kNoticeTextDx, baseline, kOverlayZ,
                kRotationCorrectionTextSize, w.text);
        text_at(w, kRotationCorrectionDragLine, x0 + kNoticeTextDx, baseline - kRotationCorrectionLineStep, kOverlayZ,
                kRotationCorrectionTextSize, w.text);
      }
    }
  }
  // The view's projection is set once more after the drawing block, before the text counters are
  // stored.
  ReSizeGLScene(width, height);
  store_text_counters(buffers, out);
}

void scene_keyboard_layer(const render_frame_inputs& in, RenderOutputs& out) {
  const App& app = in.app;
  const SceneFrameState& s = app.render.scene;
  // The keyboard layer draws only with the new system, no calibration screen, and one of the two
  // keyboards selected.
  if (!app.vis3d.opengl_new_system_enable || open_calibration_screen(app) != CalibrationScreen::None) return;
  if (!s.which_3d_colourmap_designer_name_map_selected && !s.which_3d_name_instance_keyboard_selected) return;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  {
    LayerDrawingState drawing;
    ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
    draw_keyboard(w, s);
  }
  store_text_counters(buffers, out);
}

void install_scene_info(App& app) {
  for (RenderLayer& layer : app.render.render_layers) {
    // Layers that already have a drawing function keep it; only an exact name match fills an empty
    // one.
    if (layer.draw) continue;
    if (layer.name == "help_designer_keyboard_panels") layer.draw = help_designer_keyboard_panels_layer;
    if (layer.name == "scene_keyboard") layer.draw = scene_keyboard_layer;
  }
}

}  // namespace trevant
