// The "3-D view" page (`tab_3d_view` of tabControl1): the colour map of every kind of plot and the
// older 3-D pages' switches that spoken commands and the data slide use. The scene itself is a
// window of its own.
#include "app/app.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {

// Collects one list of labelled rows for the 3-D view page and hands it to platform::place_rows in
// a single call, so the order of the vector is the order in which the rows reach the page.
void place_3d_view_page(App& app) {
  VisModelState& m = app.vis3d;
  Legacy3dControls& l = app.legacy_3d;
  // Each heading string is shared by every row under it, and rows with the same heading are listed
  // one after another.
  const std::string maps = "Colour maps";
  const std::string shown = "Shown in the older 3-D view";
  const std::string ball = "Ball with height modulation";
  const std::string rotate = "Auto-rotation";
  const std::string slide = "Data slide";
  // Each row holds a pointer to a control owned by app.vis3d or app.legacy_3d, its label, its
  // heading and a number that counts up from 0 within that heading; the three ball check boxes
  // numbered 2 carry empty labels.
  std::vector<platform::PageRow> rows = {
      {&m.opengl_1d2d_dotplot_colourmap, "X-Y dot plot", maps, 0},
      {&m.opengl_3d_dotplot_colourmap, "XYZ dot plot", maps, 0},
      {&m.opengl_ball_colourmap, "Ball", maps, 0},
      {&m.opengl_osphere_col_map_combo, "Orientation sphere", maps, 1},
      {&m.opengl_2dhist_colourmap_select, "1-D/2-D histogram", maps, 1},
      {&m.opengl_3dhist_colourmap_select, "3-D histogram", maps, 1},
      {&m.opengl_dubai_toppad_colourmap, "Sky-scraper tops", maps, 2},
      {&m.opengl_urchin_colourmap_select, "Urchin", maps, 2},
      {&m.opengl_gps_colourmap, "GPS track", maps, 3},
      {&m.opengl_gps_elevation_colourmap_combo, "GPS elevation", maps, 3},
      {&m.opengl_tort_colourmap, "Tortuosity", maps, 4},
      {&l.opengl_display_raw, "Raw vectors", shown, 0},
      {&l.opengl_display_second_mag_sphere_norm, "Second magnetic sphere", shown, 0},
      {&l.opengl_sphere, "Sphere", shown, 0},
      {&l.opengl_sphere2, "Second sphere", shown, 0},
      {&l.opengl_ball_cb, "", ball, 0},
      {&l.opengl_ball_which, "Vector", ball, 0},
      {&l.opengl_ball_height, "Height by", ball, 1},
      {&l.opengl_ball_colour, "Colour by", ball, 1},
      {&l.opengl_ball_colour_cb, "", ball, 2},
      {&l.opengl_ball_data_full_cb, "", ball, 2},
      {&l.opengl_ball_full_range_colour_cb, "", ball, 2},
      {&l.opengl_ball_radius, "Radius (1/200)", ball, 3},
      {&l.opengl_ball_opacity, "Opacity (%)", ball, 3},
      {&l.opengl_ball_monocol_slider, "Single colour (per mille of the map)", ball, 3},
      {&l.sky_scraper_slide, "Slide the view:", slide, 0},
      {&l.slide_external_button, "(the main window's copy)", slide, 0},
      {&l.sky_scraper_calculate_start, "First event", slide, 1},
      {&l.sky_scraper_calculate_width, "Events in view", slide, 1},
  };
  // The auto-rotation boxes are numbered in the loop below instead of by hand, and are appended
  // after the data-slide rows.
  const std::vector<std::pair<platform::CheckBox*, const char*>> rotating = {
      {&l.opengl_osphere_autorotate, "Orientation sphere"},
      {&l.opengl_tortuosity_autorotate, "Tortuosity"},
      {&l.opengl_ball_autorotate, "Ball"},
      {&l.opengl_solid_sphere_position_autorotate, "Solid sphere"},
      {&l.opengl_main_spheres_autorotate, "Main spheres"},
      {&l.opengl_gps_autorotate, "GPS track"},
      {&l.opengl_autospin, "Whole scene"},
      {&l.opengl_urchin_autorotate, "Urchin"},
      {&l.opengl_box4_3d_dot_autorotate, "XYZ dot plot"},
      {&l.opengl_1d2d_autorotate, "X-Y dot plot"},
      {&l.opengl_box4_1d2d_histplot_autorotate, "1-D/2-D histogram"},
      {&l.opengl_even_select_3d_graph_rot_autorotate, "3-D graph"},
      {&l.opengl_sky_flat_rotate_autorotate, "Sky-scraper"},
  };
  int k = 0;
  // k++ / 4 puts four boxes on each number: the first four get 0, the next four 1, the next four
  // 2, and the thirteenth, Sky-scraper, gets 3 alone.
  for (const auto& [box, what] : rotating) rows.push_back({box, what, rotate, k++ / 4});
  // install_vis_model calls this once, behind its guard against a second install.
  platform::place_rows(kVis3dViewPage, rows);
}

}  // namespace trevant
