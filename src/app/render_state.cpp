/*
 * Maps GL failures to messages, fixes the order of a frame's named layers, and builds the 3-D
 * window's controls with their names, starting texts and ranges before placing them on their
 * pages. The layer list is built with empty draw functions, which later subsystems fill by name.
 * The three flags on each layer decide whether a frame may reuse the kept pixels of the scene, of
 * the panels, or of the scene without the changing instance.
 */
#include "app/render_state.h"

#include <initializer_list>

namespace trevant {

// Each failing step has a fixed message naming it; `None` gets no message.
const char* gl_failure_message(GlFailure f) {
  switch (f) {
    case GlFailure::ChoosePixelFormat: return "ChoosePixelFormat Failed";
    case GlFailure::SetPixelFormat: return "SetPixelFormat Failed";
    case GlFailure::CreateContext: return "wglCreateContext Failed";
    case GlFailure::MakeCurrent: return "wglMakeCurrent Failed";
    case GlFailure::None: break;
  }
  return "";
}

// Gives seventeen layers. Field order in each initializer is name, draw, over_scene, over_panels,
// over_others. "statistics_table" is the first layer with over_scene set, so it ends the scene.
// "instance_menus" is the first with over_panels set, so it ends the panels.
std::vector<RenderLayer> render_layer_order() {
  std::vector<RenderLayer> layers;
  // The scene: its pixels are kept. The changing instance comes after all the rest of it, whose
  // pixels and depth are kept while that instance alone changes; the backdrop comes last, on the
  // pixels the others left.
  for (const char* name : {"frame_set_up", "strip_2d", "cursor", "calibration_screens", "fft_scrape", "instance_drawing"})
    layers.push_back({name, {}, false});
  // These two keep over_scene false, so they still belong to the scene and to its kept pixels.
  // Setting over_others places them after the kept pixels of the other scene layers.
  for (const char* name : {"changing_instance", "backdrop"}) layers.push_back({name, {}, false, false, true});
  // The panels drawn over it: their pixels are kept too.
  for (const char* name : {"statistics_table", "strip_controls", "global_buttons", "help_designer_keyboard_panels"})
    layers.push_back({name, {}, true, false});
  // Drawn over the panels.
  for (const char* name : {"instance_menus", "scene_keyboard", "axis_gizmo", "main_menu_keypads_limits", "read_back"})
    layers.push_back({name, {}, true, true});
  return layers;
}

// The text boxes' starting strings for GL size, auto-spin rates and auto-spin frame limit match
// the defaults of their cached values (1111, 500, 0.2, 10000). The offset track bars start at 250,
// which their labels read as zero offset.
Render3dState::Render3dState(platform::ControlRegistry& r)
    : go_3d(r, "go_3d", "Show 3D"),
      sync_2d_3d_cb(r, "sync_2d_3d_cb", "Sync 2D/3D"),
      enable_perspective_cb(r, "enable_perspective_cb", "Perspective"),
      opengl_3d_width(r, "opengl_3d_width", "1111"),
      opengl_3d_height(r, "opengl_3d_height", "500"),
      capture_opengl_image2(r, "capture_opengl_image2", "Capture 3D"),
      export_captured_opengl2(r, "export_captured_opengl2", "Save 3D Img"),
      capture_opengl_image_invert(r, "capture_opengl_image_invert", "Invert cols"),
      capture_opengl_invert_immediate_cb(r, "capture_opengl_invert_immediate_cb", "Invert on capture"),
      capture_opengl_immediate_cb(r, "capture_opengl_immediate_cb", "Save on capture"),
      confirms(r, "confirms", "Confirm saved files"),
      display_percentage_visuals_cb(r, "display_percentage_visuals_cb", "Show the view's position in the strip"),
      tabControl3d(r, "tabControl3d"),
      opengl_polling_interval(r, "opengl_polling_interval", "30"),
      opengl_autorotate_max_frames(r, "opengl_autorotate_max_frames", "10000"),
      opengl_2dhist_opacity(r, "opengl_2dhist_opacity", "100"),
      urchin1_start(r, "urchin1_start", "0"),
      urchin1_stop(r, "urchin1_stop", "0"),
      urchin2_start(r, "urchin2_start", "0"),
      urchin2_stop(r, "urchin2_stop", "0"),
      opengl_autospin_x_tb(r, "opengl_autospin_x_tb", "0.2"),
      opengl_autospin_y_tb(r, "opengl_autospin_y_tb", "0.2"),
      opengl_autospin_z_tb(r, "opengl_autospin_z_tb", "0.2"),
      ellipsoid_correction_sep(r, "ellipsoid_correction_sep", 0, 100, 67),
      ellipsoid_correction_horiz(r, "ellipsoid_correction_horiz", 0, 100, 50),
      ellipsoid_correction_vert(r, "ellipsoid_correction_vert", 0, 100, 50),
      opengl_sphere_thickness(r, "opengl_sphere_thickness", 1, 10, 1),
      opengl_sphere_points(r, "opengl_sphere_points", 4, 60, 20),
      opengl_vectors_colour_invert_cb(r, "opengl_vectors_colour_invert_cb", "Axis arrows in inverse colours"),
      opengl_rotate2_x(r, "opengl_rotate2_x", 0, 3600, 0),
      opengl_rotate2_y(r, "opengl_rotate2_y", 0, 3600, 0),
      opengl_rotate2_z(r, "opengl_rotate2_z", 0, 3600, 0),
      opengl_line_intensity_double(r, "opengl_line_intensity_double", 0, 100, 50),
      opengl_sphere_trans(r, "opengl_sphere_trans", 0, 100, 50),
      opengl_offset_x(r, "opengl_offset_x", 0, 500, 250),
      opengl_offset_y(r, "opengl_offset_y", 0, 500, 250),
      opengl_offset_z(r, "opengl_offset_z", 0, 500, 250),
      offset_tb_x(r, "offset_tb_x", "0"),
      offset_tb_y(r, "offset_tb_y", "0"),
      offset_tb_z(r, "offset_tb_z", "0"),
      opengl_colour_min(r, "opengl_colour_min", 0, 1000, 0),
      opengl_colour_max(r, "opengl_colour_max", 0, 1000, 1000),
      opengl_xyz_states_scale(r, "opengl_xyz_states_scale", 1, 100, 50),
      opengl_xyz_states(r, "opengl_xyz_states", "Show XYZ states"),
      opengl_display_by_fft_loops(r, "opengl_display_by_fft_loops", "Scene range from the boxes (FFT loops)"),
      opengl_start(r, "opengl_start", "0"),
      opengl_stop(r, "opengl_stop", "1000") {
  go_3d.set_back_colour({0, 255, 0});
  // Called last so that every control it places and gives a tool tip to has been built.
  place_controls();
}

Render3dState::~Render3dState() = default;

}  // namespace trevant
