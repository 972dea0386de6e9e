/*
 * Draws two of the frame's layers with GL 1.1 from the shapes in scene_panels.h.
 * main_menu_keypads_limits_layer paints the engaged instance's open limits panels, then the open
 * keypads over them, then the add or change menu. axis_gizmo_layer paints the rotation sphere
 * while an instance is held and the axis gizmo of the engaged instance. Both read the panels'
 * flags, origins and box numbers off SceneFrameState through the member pointers of
 * scene_panel_states. Because the sphere and gizmo change the projection and viewport,
 * ReSizeGLScene is called again before each layer returns. install_scene_panels hooks the layers
 * into render_layers by name.
 */
#include "render/frame/scene_panels_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "input/input_state.h"
#include "render/frame/calibration_screens_gl.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_setup.h"
#include "render/frame/frame_setup_gl.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// The perspective of the instances: field of view, window aspect, near 2 and far `perspective_far`.
void perspective_projection(const render_frame_inputs& in) {
  // Height is held to at least 1 so the aspect ratio never divides by zero for a collapsed window.
  const int h = std::max(in.opengl_3d_height_val, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The near plane is kGizmoNear, the same 2 that gizmo_depth and gizmo_scale are worked out
  // against.
  gluPerspective(in.app.render.scene.GLpersp_FOV, static_cast<double>(in.opengl_3d_width_val) / h, kGizmoNear,
                 in.perspective_far);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The cone runs along local z from kGizmoConeStart to the axis end, narrowing to radius 0, so
// callers must first rotate z onto the axis it caps.
void cone_tip(GLUquadric* q) {
  glTranslated(0, 0, kGizmoConeStart);
  gluCylinder(q, kGizmoConeRadius, 0, kGizmoAxisLength - kGizmoConeStart, 12, 1);
}

}  // namespace

// which_3d_engaged counts from 1, and 0 or less means none. It is checked against both the created
// count and the vector size, so neither can let an index run past myViz; e = 3 reads myViz[2].
const Visualisation* engaged_instance(const App& app) {
  const VisModelState& m = app.vis3d;
  const int e = m.which_3d_engaged;
  if (e < 1 || e > m.myVizCreated || e > static_cast<int>(m.myViz.size())) return nullptr;
  return &m.myViz[static_cast<std::size_t>(e - 1)];
}

bool magnetometer_screen_open(const App& app) {
  // The screen the calibration layer draws: the ellipsoid's state alone (kept when the global
  // button closes the screen) opens none, and hid every instance and menu with nothing drawn.
  return open_calibration_screen(app) != CalibrationScreen::None;
}

// Unlike which_3d_engaged this slot counts from 0, bounded by the smaller of the created count and
// the vector size: with 5 created and 3 stored, only 0 to 2 pass.
int changing_instance_slot(const App& app) {
  const int c = app.render.changing_instance;
  return c >= 0 && c < std::min(app.vis3d.myVizCreated, static_cast<int>(app.vis3d.myViz.size())) ? c : -1;
}

void draw_keypad(const WidgetContext& w, ScenePt centre, std::string_view typed, bool negative, double font_size) {
  const Rgb c = w.text;
  const auto keys = keypad_keys();
  for (int k = 0; k < kKeypadKeys; ++k) {
    const KeypadKey& key = keys[static_cast<std::size_t>(k)];
    draw_number_panel(w, c, false, false, 0, k == 0, kKeypadName, kKeypadHalfWidth, key.label, centre.x, centre.y,
                      key.dx, key.dy, font_size);
  }
  // The value line; its key square lies on the last key's.
  const KeypadKey& last = keys.back();
  // The value shown comes from keypad_value, so an empty or non-numeric text shows 0, while the
  // minus flag still lets a lone typed minus show.
  draw_number_panel(w, c, keypad_minus(typed, negative), true, keypad_value(typed), false, kKeypadName,
                    kKeypadHalfWidth, "", centre.x, centre.y, last.dx, last.dy, font_size);
}

void draw_limits(const WidgetContext& w, const LimitsPanel& p, int chosen, int hovered, int tick_hovered) {
  const Rgb c = w.text;
  // A dark backing with an edge, as the information panels have: the track or the plot behind the
  // panel does not run through its labels.
  const Rect back = limits_panel_area(p);
  // The fill is an eighth of the text colour and the edge half, both just behind kOverlayZ with
  // the edge nearer, so labels and values drawn at the overlay depth sit on top.
  glColor3f(c.r / 8, c.g / 8, c.b / 8);
  quad_rect(back, kOverlayZ - 0.01);
  glColor3f(c.r / 2, c.g / 2, c.b / 2);
  outline_rect(back, kOverlayZ - 0.005);
  const ScenePt top = limits_row_line(p.origin, 0);
  draw_limits_panel(w, c, true, p.header, p.header_half_width, "", top.x, top.y, p.label_offset.x, p.label_offset.y,
                    kLimitsLabelFontSize);
  // The individual marked-events line is drawn once for the panel, not per row.
  if (p.individual)
    draw_limits_panel(w, c, false, "", 0, kIndividualSettingsLine, p.origin.x, p.origin.y, -0.15, -0.8,
                      kLimitsLabelFontSize);
  // Box number 0 marks a value that cannot be edited, so it is never lit even though chosen and
  // hovered also use 0 for none.
  auto lit = [&](int box) { return box != 0 && (box == chosen || box == hovered); };
  for (const LimitsRow& r : p.rows) {
    const ScenePt line = limits_row_line(p.origin, r.row);
    draw_limits_panel(w, c, false, "", 0, r.label, line.x, line.y, p.label_offset.x, p.label_offset.y,
                      kLimitsLabelFontSize);
    if (r.outside_label)
      draw_limits_panel(w, c, false, "", 0, kOutsideLimitsLabel, line.x, line.y, p.label_offset.x + 1.18,
                        p.label_offset.y, kLimitsLabelFontSize);
    LimitsValuesArgs a;
    a.colour = c;
    a.show_left_numeric = true;
    a.dr_marked_events_vedba = r.tick_box != 0;
    a.dr_marked_events_vedba_yes = r.tick;
    a.fill1 = lit(r.left_box);
    a.fill2 = lit(r.right_box);
    a.fill3 = r.tick_box != 0 && r.tick_box == tick_hovered;
    // The values panel draws the box border only when both values are editable; the single
    // right-box case gets its own outline below.
    a.button_border = r.left_box != 0 && r.right_box != 0;
    a.centre_x = p.origin.x;
    a.centre_y = limits_values_y(p.origin, r.row) - 0.55;
    a.button_off_y = 0.55;
    a.font_size = kLimitsFontSize;
    a.val1 = r.val1;
    a.val2 = r.val2;
    a.bw2 = p.box_half_width;
    a.box_pos_left = p.box_left;
    a.box_pos_right = p.box_right;
    a.n_max = p.n_max;
    draw_limits_values_panel(w, a);
    if (!a.button_border && r.right_box != 0) {  // only the right box is editable
      // A lit right box gets its edge with green doubled; an unlit one uses the swapped text
      // colour.
      const Rgb edge = a.fill2 ? Rgb{c.r, 2 * c.g, c.b} : swapped(c);
      glColor3f(edge.r, edge.g, edge.b);
      outline_rounded(limits_value_box(p, r, true), kOverlayZ);
    }
  }
}

void main_menu_keypads_limits_layer(const render_frame_inputs& in, RenderOutputs& out) {
  const App& app = in.app;
  const SceneFrameState& s = app.render.scene;
  const InstanceScene& scene = app.vis3d.scene;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
  LayerDrawingState drawing;
  // With no engaged instance the limits panels are skipped, but open keypads and the menu are
  // still drawn.
  const Visualisation* v = engaged_instance(app);

  // Limits panels of the engaged instance, then the keypads over them, then the menu.
  if (v != nullptr) {
    const std::span<const std::string> names = app.bookmarks.bookmark_category_names;
    // Only the threshold panel has tick boxes, so only it passes a tick-hover number; the others
    // pass 0, which matches nothing.
    for (const ScenePanelState& p : scene_panel_states())
      if (s.*p.limits_open)
        draw_limits(w, limits_panel(p.panel, panel_origin(s, p), *v, names), s.*p.box, s.*p.box_ready,
                    p.panel == ScenePanel::DrThreshold ? s.which_3d_view_dr_threshold_coeff_vedba_box_ready : 0);
  }
  for (const ScenePanelState& p : scene_panel_states())
    if (s.*p.keypad_open)
      draw_keypad(w, keypad_centre(p.panel, panel_origin(s, p)), s.which_3d_input_string, s.which_input_3d_string_neg,
                  s.which_3d_font_size);

  // The add menu wins when both flags are set: its header and its lines are used.
  if (scene.which_3d_main_menu || s.which_3d_change_vis_ready_enabled) {
    const ScenePt centre = frame_pixel_to_scene(scene.which_3d_main_menu_x, scene.which_3d_main_menu_y,
                                                in.opengl_3d_width_val, in.opengl_3d_height_val);
    // add_lines owns the strings that the views in lines point into, so it must live until the
    // menu is drawn.
    const std::vector<std::string> add_lines = add_menu_lines(app.io.quillan, app.vis3d.myVizCreated);
    std::vector<std::string_view> lines(add_lines.begin(), add_lines.end());
    // In change mode the views are replaced with the type lines of main_menu_lines.
    if (!scene.which_3d_main_menu) lines.assign(main_menu_lines(app.io.quillan).begin(), main_menu_lines(app.io.quillan).end());
    draw_button_panel(w, s.which_3d_bkgd_enabled, w.text, scene.which_3d_main_menu_ready,
                      scene.which_3d_main_menu ? kAddMenuHeader : kChangeMenuHeader, kMainMenuHalfWidth,
                      s.which_3d_main_menu_selected, lines, centre.x, centre.y, s.which_3d_text_colour_switch);
  }
  store_text_counters(buffers, out);
}

void draw_rotation_sphere(const render_frame_inputs& in, const Visualisation& v, float grey) {
  const SceneFrameState& s = in.app.render.scene;
  // In perspective, positions and sizes are multiplied by gizmo_scale so the sphere matches the
  // orthographic scene; orthographically k stays 1.
  double k = 1;  // scene units to drawn units
  if (in.GLpersp) {
    perspective_projection(in);
    k = gizmo_scale(s.GLpersp_FOV, in.perspective_far);
  } else {
    ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
  }
  const std::vector<float> xyz = rotation_sphere_points(v.rotation_sphere_size, s.sphere_num_points);
  const Matrix4f turn = instance_turn(v);
  glPushMatrix();
  // Translate, then scale by k, then turn, then the instance's own scale: the points turn about
  // the instance centre before any sizing applies.
  glTranslated(v.pos_x * k, v.pos_y * k, strip_overlay_z(in.GLpersp, in.perspective_far));
  glScaled(k, k, k);
  glMultMatrixf(turn.data());
  glScalef(v.scale, v.scale, v.scale);
  glColor4f(grey, grey, grey, 0.5f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, xyz.data());
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(xyz.size() / 3));
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
}

void draw_axis_gizmo(const render_frame_inputs& in, const WidgetContext& w, const Visualisation& v) {
  const App& app = in.app;
  const SceneFrameState& s = app.render.scene;
  const int width = in.opengl_3d_width_val, height = std::max(in.opengl_3d_height_val, 1);
  // The viewport moves to the ortho marker offset; ReSizeGLScene at the end puts it back for later
  // drawing.
  glViewport(app.render.ortho_marker_x, app.render.ortho_marker_y, width, height);
  perspective_projection(in);
  const double g = gizmo_scale(s.GLpersp_FOV, in.perspective_far);
  const Matrix4f turn = instance_turn(v);
  glTranslated(0, 0, gizmo_depth(in.perspective_far));
  // Scaled by g at gizmo_depth, the gizmo's lengths read as orthographic scene units.
  glScaled(g, g, g);

  glPushMatrix();
  glMultMatrixf(turn.data());
  glLineWidth(2.0f);
  const struct {
    float r, g, b;
    double x, y, z;
  } axes[] = {{1, 0.5f, 0.5f, 1, 0, 0}, {0.5f, 1, 0.5f, 0, 1, 0}, {0.5f, 0.5f, 1, 0, 0, 1}};
  glBegin(GL_LINES);
  for (const auto& a : axes) {
    glColor3f(a.r, a.g, a.b);
    glVertex3d(0, 0, 0);
    glVertex3d(a.x * kGizmoAxisLength, a.y * kGizmoAxisLength, a.z * kGizmoAxisLength);
  }
  glEnd();
  // One quadric serves all three cones and is freed once they are drawn.
  GLUquadric* q = gluNewQuadric();
  glColor3f(axes[0].r, axes[0].g, axes[0].b);
  glPushMatrix();
  glRotated(90, 0, 1, 0);  // z onto x
  cone_tip(q);
  glPopMatrix();
  glColor3f(axes[1].r, axes[1].g, axes[1].b);
  glPushMatrix();
  glRotated(-90, 1, 0, 0);  // z onto y
  cone_tip(q);
  glPopMatrix();
  glColor3f(axes[2].r, axes[2].g, axes[2].b);
  glPushMatrix();
  cone_tip(q);
  glPopMatrix();
  gluDeleteQuadric(q);
  // Popping the turn here leaves the disc below unturned, so it always faces the viewer.
  glPopMatrix();

  // The handle facing the viewer.
  glScaled(kGizmoDiscScale, kGizmoDiscScale, kGizmoDiscScale);
  const auto rim = disc_rim(0, 0, kGizmoDiscRadius, kGizmoDiscRadius);
  glBegin(GL_TRIANGLE_FAN);
  glColor3f(0.7f, 0.7f, 0.7f);
  // The fan's centre is lighter than its rim, and z 0.05 sets it in front of the axes' origin.
  glVertex3d(0, 0, 0.05);
  glColor3f(0.3f, 0.3f, 0.3f);
  for (const ScenePt& p : rim) glVertex3d(p.x, p.y, 0.05);
  glEnd();
  // While the handle is hovered it gets a yellow rim and the view menus.
  if (s.which_3d_ortho_ready) {
    glColor3f(0.7f, 0.7f, 0);
    glBegin(GL_LINE_STRIP);
    for (const ScenePt& p : rim) glVertex3d(p.x, p.y, 0.05);
    glEnd();
    draw_mouse_vis_menus(w, 0.05, w.text, 0.2, 0.2, 0.3, true, true, true);
  }
  glLineWidth(1.0f);
  // Restores the scene's viewport and orthographic projection changed above.
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
}

void axis_gizmo_layer(const render_frame_inputs& in, RenderOutputs& out) {
  const App& app = in.app;
  const Visualisation* v = engaged_instance(app);
  // Nothing is drawn, and no text counters are stored, without an engaged instance or while a
  // calibration screen covers the scene.
  if (v == nullptr || magnetometer_screen_open(app)) return;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  {
    LayerDrawingState drawing;
    // grey_level is a percentage: 50 gives a grey of 0.5.
    if (app.render.scene.mouse_down_selected && shows_rotation_sphere(*v)) draw_rotation_sphere(in, *v, static_cast<float>(v->grey_level) / 100.0f);
  }
  if (app.vis3d.opengl_new_system_enable && shows_axis_gizmo(*v)) {
    LayerDrawingState drawing;
    draw_axis_gizmo(in, w, *v);
  }
  // The sphere may have left the perspective projection in place; this returns to the scene's one.
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
  store_text_counters(buffers, out);
}

void install_scene_panels(App& app) {
  for (RenderLayer& layer : app.render.render_layers) {
    // A layer that already has a draw function keeps it.
    if (layer.draw) continue;
    if (layer.name == "main_menu_keypads_limits") layer.draw = main_menu_keypads_limits_layer;
    if (layer.name == "axis_gizmo") layer.draw = axis_gizmo_layer;
  }
}

}  // namespace trevant
