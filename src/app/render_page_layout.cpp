// Where the 3-D window's controls sit: the show/hide, size and capture controls on the "3-D view"
// page, and the frame timer, auto-spin and sweep boxes on the "3D controls" sub-pages.
#include "app/render_state.h"

namespace trevant {

// The two sub-pages are added before any control is placed on them, and the tab control goes on
// the "3D controls" page. Each `place_rows` call puts its controls under labelled group headings
// on one page. The channel-select page is filled by two calls (frames and urchin ranges, then the
// older scene), and the rotation page by three (auto-spin, spheres, second rotation). Tool tips
// are set only after all placing is done.
void Render3dState::place_controls() {
  tabControl3d.add_page(kVis3dChannelSelectPage, "Channel select");
  tabControl3d.add_page(kVis3dRotTransPage, "Rotation and translation");
  tabControl3d.placement() = platform::Placement{kVis3dControlsPage, 2, 2, 0, 0};

  const std::string window = "3-D window";
  const std::string capture = "3-D screenshot";
  // The "3-D view" page holds two groups: the window's show, sync, perspective and size controls,
  // then the screenshot controls.
  platform::place_rows("tab_3d_view", {
      {&go_3d, "", window, 0},
      {&sync_2d_3d_cb, "", window, 0},
      {&enable_perspective_cb, "", window, 0},
      {&display_percentage_visuals_cb, "", window, 0},
      {&opengl_3d_width, "GL width (pixels):", window, 1},
      {&opengl_3d_height, "GL height (pixels):", window, 1},
      {&capture_opengl_image2, "", capture, 0},
      {&capture_opengl_image_invert, "", capture, 0},
      {&export_captured_opengl2, "", capture, 0},
      {&capture_opengl_invert_immediate_cb, "", capture, 1},
      {&capture_opengl_immediate_cb, "", capture, 1},
      {&confirms, "", capture, 1},
  });
  const std::string frames = "Frames";
  const std::string urchins = "Urchin ranges";
  platform::place_rows(kVis3dChannelSelectPage, {
      {&opengl_polling_interval, "Frame timer (ms, 5-1000):", frames, 0},
      {&opengl_autorotate_max_frames, "Auto-spin stops after (frames):", frames, 1},
      {&opengl_2dhist_opacity, "2-D histogram opacity (%):", frames, 2},
      {&urchin1_start, "Urchin 1 first event:", urchins, 0},
      {&urchin1_stop, "last event:", urchins, 0},
      {&urchin2_start, "Urchin 2 first event:", urchins, 1},
      {&urchin2_stop, "last event:", urchins, 1},
  });
  const std::string spin = "Auto-spin rates (degrees per frame)";
  platform::place_rows(kVis3dRotTransPage, {
      {&opengl_autospin_x_tb, "X:", spin, 0},
      {&opengl_autospin_y_tb, "Y:", spin, 0},
      {&opengl_autospin_z_tb, "Z:", spin, 0},
  });
  const std::string spheres = "Magnetometer correction spheres";
  platform::place_rows(kVis3dRotTransPage, {
      {&ellipsoid_correction_sep, "Ellipsoid spheres apart:", spheres, 0},
      {&ellipsoid_correction_horiz, "across:", spheres, 0},
      {&ellipsoid_correction_vert, "up:", spheres, 1},
      {&opengl_sphere_thickness, "Globe line width:", spheres, 1},
      {&opengl_sphere_points, "Globe and rotation sphere points:", spheres, 2},
      {&opengl_vectors_colour_invert_cb, "", spheres, 3},
  });
  const std::string older = "Older scene";
  const std::string offsets = "Older scene acceleration offsets";
  // Each offset track bar shares its row number with the text box that gives the same offset in g.
  // The track bar's label reads its value as 250 plus the offset in thousandths of g.
  platform::place_rows(kVis3dChannelSelectPage, {
      {&opengl_line_intensity_double, "Line intensity (%):", older, 0},
      {&opengl_sphere_trans, "Sphere transparency (%):", older, 0},
      {&opengl_colour_min, "Colour range from (per mille):", older, 1},
      {&opengl_colour_max, "to:", older, 1},
      {&opengl_xyz_states, "", older, 2},
      {&opengl_xyz_states_scale, "XYZ states scale:", older, 2},
      {&opengl_display_by_fft_loops, "", older, 3},
      {&opengl_start, "First event:", older, 3},
      {&opengl_stop, "Last event:", older, 3},
      {&opengl_offset_x, "X (thousandths of g + 250):", offsets, 0},
      {&offset_tb_x, "X (g):", offsets, 0},
      {&opengl_offset_y, "Y:", offsets, 1},
      {&offset_tb_y, "Y (g):", offsets, 1},
      {&opengl_offset_z, "Z:", offsets, 2},
      {&offset_tb_z, "Z (g):", offsets, 2},
  });
  const std::string second = "Second rotation (tenths of a degree)";
  platform::place_rows(kVis3dRotTransPage, {
      {&opengl_rotate2_x, "X:", second, 0},
      {&opengl_rotate2_y, "Y:", second, 0},
      {&opengl_rotate2_z, "Z:", second, 0},
  });
  // Every control placed by the older-scene and second-rotation calls, eighteen in all, shows its
  // registered name as its tool tip.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &opengl_rotate2_x, &opengl_rotate2_y, &opengl_rotate2_z, &opengl_line_intensity_double,
           &opengl_sphere_trans, &opengl_offset_x, &opengl_offset_y, &opengl_offset_z, &offset_tb_x, &offset_tb_y,
           &offset_tb_z, &opengl_colour_min, &opengl_colour_max, &opengl_xyz_states_scale, &opengl_xyz_states,
           &opengl_display_by_fft_loops, &opengl_start, &opengl_stop})
    c->set_tool_tip(c->name());
  // Gives the same name tool tip to the remaining twenty-nine: every other control placed above,
  // plus the tab control. Together the two loops cover each control this method places.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &go_3d, &sync_2d_3d_cb, &enable_perspective_cb, &display_percentage_visuals_cb, &opengl_3d_width, &opengl_3d_height,
           &capture_opengl_image2, &capture_opengl_image_invert, &export_captured_opengl2,
           &capture_opengl_invert_immediate_cb, &capture_opengl_immediate_cb, &confirms, &tabControl3d,
           &opengl_polling_interval, &opengl_autorotate_max_frames, &opengl_2dhist_opacity, &urchin1_start,
           &urchin1_stop, &urchin2_start, &urchin2_stop, &opengl_autospin_x_tb,
           &opengl_autospin_y_tb, &opengl_autospin_z_tb, &ellipsoid_correction_sep, &ellipsoid_correction_horiz,
           &ellipsoid_correction_vert, &opengl_sphere_thickness, &opengl_sphere_points,
           &opengl_vectors_colour_invert_cb})
    c->set_tool_tip(c->name());
  // The older scene's XYZ states are drawn by nothing here: the two controls stay on their page,
  // greyed, and say so.
  for (platform::Control* c : std::initializer_list<platform::Control*>{&opengl_xyz_states, &opengl_xyz_states_scale}) {
    c->set_enabled(false);
    c->set_tool_tip("Does nothing: the older scene's XYZ states are not drawn in this program (" + c->name() + ")");
  }
}

}  // namespace trevant
