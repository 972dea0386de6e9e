#include "render/frame/scene_info_gl.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/app.h"
#include "render/frame/font_gl.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_setup.h"
#include "render/frame/frame_setup_gl.h"
#include "render/frame/scene_panels_gl.h"

namespace trevant {
namespace {

void text(const WidgetContext& w, std::string_view s, double x, double y, double z, double size, Rgb c) {
  write_characters_to_screen(w.font, *w.buffers, 1.0f, 0, 1, 2, 1, 1, 1, c.r, c.g, c.b, 1.0f, s, x, y, z, size);
}

void frame_rect(const Rect& r, double z) {
  glBegin(GL_LINE_LOOP);
  glVertex3d(r.x0, r.y0, z);
  glVertex3d(r.x1, r.y0, z);
  glVertex3d(r.x1, r.y1, z);
  glVertex3d(r.x0, r.y1, z);
  glEnd();
}

void draw_help(const WidgetContext& w, double size) {
  glColor3f(0.02f, 0.02f, 0.02f);
  quad_rect({-2.5, -1.48, 0.4, 0.02}, kOverlayZ - 0.01);
  const auto lines = help_page_lines();
  for (int k = 0; k < kHelpLines; ++k)
    text(w, lines[static_cast<std::size_t>(k)], -2.4, 0.1 - 0.1 * k, kOverlayZ, size, w.text);
}

void draw_keyboard(const WidgetContext& w, const SceneFrameState& s) {
  const double size = w.font_size;
  const bool hovered = s.which_3d_colourmap_designer_name_map_key_ready || s.which_3d_name_instance_keyboard_key_ready;
  if (hovered) {
    glColor3f(w.text.r, w.text.g, w.text.b);
    quad_rect(keyboard_key(s.which_3d_colourmap_name_x, s.which_3d_colourmap_name_y), kOverlayZ - 0.01);
  }
  glPushMatrix();
  glTranslated(0, 0, kOverlayZ - 0.02);
  glColor3f(0.1f, 0.1f, 0.1f);
  show_keyboard();
  glPopMatrix();
  const struct {
    std::string_view keys;
    double y;
  } rows[] = {{"QWERTYUIOP", 0.32}, {"ASDFGHJKL", 0.12}, {"ZXCVBNM-", -0.08}};
  for (const auto& r : rows)
    for (std::size_t i = 0; i < r.keys.size(); ++i)
      text(w, r.keys.substr(i, 1), -2 + 0.2 * static_cast<double>(i) + 0.09, r.y, kOverlayZ, size, w.text);
  text(w, "Del", -0.355, -0.08, kOverlayZ, 0.85 * size, w.text);
  text(w, "Ent", -0.155, -0.08, kOverlayZ, 0.85 * size, w.text);
  text(w, "Space", -0.185, 0.12, kOverlayZ, 0.85 * size, w.text);
  const Rgb half{w.text.r / 2, w.text.g / 2, w.text.b / 2};
  glColor3f(half.r, half.g, half.b);
  frame_rect({-1.52, -0.35, -0.57, -0.25}, kOverlayZ);
  const std::string& typed =
      s.which_3d_name_instance_keyboard_selected ? s.which_3d_name_instance_chars : s.which_3d_colourname_name_chars;
  text(w, typed, -1.49, -0.32, kOverlayZ, 0.85 * size, w.text);
}

void draw_selected(const WidgetContext& w, const Visualisation& v, int background_mode) {
  const ScenePt corner = selected_box_corner(v.type);
  glColor3f(0.1f, 0.1f, 0.1f);
  quad_rect({v.pos_x + 0.08, v.pos_y + corner.y, v.pos_x + corner.x, v.pos_y - 0.08}, kOverlayZ - 0.01);
  const Rgb c = background_mode == 3 ? Rgb{1, 1, 1} : w.text;
  double y = -0.12;
  for (const std::string& line : selected_instance_lines(v)) {
    text(w, line, 0.09 + v.pos_x, y + v.pos_y, kOverlayZ, 0.2, c);
    y -= 0.04;
  }
}

void draw_engaged_sphere(const render_frame_inputs& in, const WidgetContext& w, const Visualisation& v) {
  const float grey = static_cast<float>(v.grey_level) / (v.type == 11 ? 50.0f : 200.0f);
  draw_rotation_sphere(in, v, grey);
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
  const double size = v.rotation_sphere_size;
  if (v.type == 2) {
    const std::string s = "Sphere scale: " + to_string_with_precision(2.0 * size, 2);
    text(w, s, v.pos_x - 0.4 - size, v.pos_y - 0.4 - size, kOverlayZ, 0.3, Rgb{0.7f, 0.7f, 0.7f});
  }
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
  glLineWidth(1.0f);
  glColor3f(1, 0, 0);
  frame_rect(r, z);
}

}  // namespace

void draw_pie(std::span<const float> shares, std::span<const std::int32_t> sizes,
              std::span<const std::array<std::int32_t, 3>> colours, double x, double y, double z) {
  const std::vector<PieSlice> slices = pie_slices(shares, sizes);
  glPushMatrix();
  glTranslated(x, y, z);
  glRotated(-60, 1, 0, 0);
  glScaled(0.25, 0.25, 0.25);
  for (const PieSlice& s : slices) {
    const auto c = pie_colours(s.value, colours);
    auto rim = [&](auto&& emit) {
      for (int j = s.first; j <= s.last; ++j) emit(pie_rim(j));
      if (s.closed) emit(ScenePt{0, 1});
    };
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
  const bool mag_screen = s.which_3d_mag_corr_bm_selection || app.calibration.ellipsoid.which_3d_multi_mag_synth;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  const int width = in.opengl_3d_width_val, height = std::max(in.opengl_3d_height_val, 1);
  const double xl0 = -((width / 2) / static_cast<double>(height)) * 3, yt0 = ((height / 2) / static_cast<double>(height)) * 3;
  const VisModelState& m = app.vis3d;
  const std::span<const Visualisation> created(m.myViz.data(), static_cast<std::size_t>(std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size()))));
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
        if (s.pie_full) draw_pie(pie.piet_f, pie.piet_i, colours, xl0 + 2.3, -1.3, strip_overlay_z(false, in.perspective_far));
      }
      if (s.which_3d_colourmap_designer_name_map_selected || s.which_3d_name_instance_keyboard_selected) draw_keyboard(w, s);
      if (s.which_3d_selected > 0 && s.which_3d_selected <= static_cast<int>(created.size()) &&
          !s.which_3d_change_vis_ready_enabled)
        draw_selected(w, created[static_cast<std::size_t>(s.which_3d_selected - 1)], s.which_3d_bkgd_enabled);
      if (s.which_3d_adjust_wheel_sensitivity && engaged != nullptr)
        text(w, "Mouse wheel sensitivity: " + std::to_string(engaged->mouse_sensitivity), 0, -1.0, kOverlayZ,
             s.which_3d_font_size, w.text);
    }
    if (s.opengl_window_enter && !s.which_3d_change_vis_ready_enabled && !mag_screen) {
      if (engaged != nullptr && shows_engaged_sphere(*engaged)) draw_engaged_sphere(in, w, *engaged);
      NoticeInputs ni;
      ni.created = created;
      ni.engaged = engaged;
      ni.colourmap_designer = s.which_3d_enable_colourmap_designer;
      ni.acc_mag_rotation_corrected = s.acc_mag_rotation_corrected;
      ni.hovered = {s.which_3d_bkgd2b_ready, s.which_3d_bkgd2c_ready, s.which_3d_bkgd2d_ready, s.which_3d_bkgd3d_ready,
                    s.which_3d_notice_dubai_ready};
      const double x0 = xl0 + 0.08;
      for (const Notice& n : scene_notices(ni)) {
        draw_notice_icon(notice_icon(x0, yt0, n.d), kOverlayZ);
        text(w, n.text(), x0 + 0.05, yt0 - n.d - 0.028, kOverlayZ, s.which_3d_font_size, w.text);
      }
    }
  }
  ReSizeGLScene(width, height);
  store_text_counters(buffers, out);
}

void install_scene_info(App& app) {
  for (RenderLayer& layer : app.render.render_layers)
    if (!layer.draw && layer.name == "help_designer_keyboard_panels") layer.draw = help_designer_keyboard_panels_layer;
}

}  // namespace trevant
