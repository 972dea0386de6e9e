// Where the 3-D window's controls sit: the show/hide, size and capture controls on the "3-D view"
// page, and the frame timer, auto-spin and sweep boxes on the "3D controls" sub-pages.
#include "render/frame/render_state.h"

namespace trevant {

// Adds the two sub-pages to tabControl3d before anything is placed on them; the later place_rows
// calls address them by the same page keys. The tab control itself is placed on kVis3dControlsPage
// at 2, 2.
void Render3dState::place_controls() {
  tabControl3d.add_page(kVis3dChannelSelectPage, "Channel select");
  tabControl3d.add_page(kVis3dRotTransPage, "Rotation and translation");
  tabControl3d.placement() = platform::Placement{kVis3dControlsPage, 2, 2, 0, 0};

  const std::string window = "3-D window";
  const std::string capture = "3-D screenshot";
  // Each entry gives a control, its caption (empty for none), the group it sits under and a number
  // within that group. Here the three window controls share 0, the width and height boxes share 1,
  // and the capture controls split between 0 and 1.
  platform::place_rows("tab_3d_view", {
      {&go_3d, "", window, 0},
      {&sync_2d_3d_cb, "", window, 0},
      {&enable_perspective_cb, "", window, 0},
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
  // Each control placed above, and tabControl3d, gets its own name as its tool tip. A control
  // added to a page without also being listed here gets no tip from this function.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &go_3d, &sync_2d_3d_cb, &enable_perspective_cb, &opengl_3d_width, &opengl_3d_height,
           &capture_opengl_image2, &capture_opengl_image_invert, &export_captured_opengl2,
           &capture_opengl_invert_immediate_cb, &capture_opengl_immediate_cb, &confirms, &tabControl3d,
           &opengl_polling_interval, &opengl_autorotate_max_frames, &opengl_2dhist_opacity, &urchin1_start,
           &urchin1_stop, &urchin2_start, &urchin2_stop, &opengl_autospin_x_tb,
           &opengl_autospin_y_tb, &opengl_autospin_z_tb})
    c->set_tool_tip(c->name());
}

}  // namespace trevant
