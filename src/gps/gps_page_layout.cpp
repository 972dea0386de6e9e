// The GPS page (`tab_gps` of tabControl2): loading, the count and transfer state, the track
// sliders, the environment columns and several files' lists and colours.
#include "app/app.h"
#include "gps/gps_ops.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {

// Ensures the GPS page exists, gives each control a tool tip, then lays the controls out in four
// titled groups. The three load buttons and the preload button get help text built from shared
// constants followed by the control's name in brackets; every other control's tip is only its own
// name.
void place_gps_page(App& app) {
  InputState& io = app.io;
  GpsState& g = app.gps;
  // The page is added only when tabControl2 holds none with this key, so a second call reuses it
  // instead of adding a duplicate tab.
  if (app.main_window.tabControl2.page_index(kGpsPage) < 0) app.main_window.tabControl2.add_page(kGpsPage, "GPS");

  // Appends the control's name() in brackets to the given text, so every help tip also identifies
  // its control.
  const auto tip = [](platform::Control& c, const std::string& text) { c.set_tool_tip(text + " (" + c.name() + ")"); };
  tip(io.load_gps_raw_file, std::string(kGpsWhenToLoad) + "\n" + kGpsFileLayouts);
  // Shares the single-file layouts text with the plain load button, preceded by its own first line
  // instead of kGpsWhenToLoad.
  tip(g.preload_imu_mag_button, std::string("Reads a GPS file, also after the tag file is analysed.\n") + kGpsFileLayouts);
  tip(io.load_dr_gps_raw_file, std::string(kGpsWhenToLoad) + "\n" + kDrFileLayout);
  tip(io.load_gps_multi_raw_file, std::string(kGpsWhenToLoad) + "\n" + kMultiGpsFileLayouts);
  // The remaining controls carry only their own name as the tip.
  io.number_GPS.set_tool_tip("number_GPS");
  io.GPS_yes_no.set_tool_tip("GPS_yes_no");
  io.export_GPS.set_tool_tip("export_GPS");
  g.gps_resample_tb.set_tool_tip("gps_resample_tb");
  io.GPS_left.set_tool_tip("GPS_left");
  io.GPS_right.set_tool_tip("GPS_right");
  io.GPS_slide.set_tool_tip("GPS_slide");
  g.gps_ptp_slider.set_tool_tip("gps_ptp_slider");
  g.gps_environ_combo.set_tool_tip("gps_environ_combo");
  app.vis3d.gps_environ_col_combo.set_tool_tip("gps_environ_col_combo");
  app.vis3d.gps_environ_col_combo.set_enabled(false);  // until a file with environment columns loads
  g.gps_environ_col_dyn_cb.set_tool_tip("gps_environ_col_dyn_cb");
  g.opengl_gps_colour.set_tool_tip("opengl_gps_colour");
  g.gps_environ_selecting_specific_behaviour_combo.set_tool_tip("gps_environ_selecting_specific_behaviour_combo");
  g.gps_environ_selecting_specific_behaviour_cb.set_tool_tip("gps_environ_selecting_specific_behaviour_cb");
  g.gps_environ_selecting_specific_behaviour_search.set_tool_tip("gps_environ_selecting_specific_behaviour_search");
  g.multi_gps_num_files_tb.set_tool_tip("multi_gps_num_files_tb");
  g.multi_gps_file_select_combo.set_tool_tip("multi_gps_file_select_combo");
  g.multi_gps_comboBox1.set_tool_tip("multi_gps_comboBox1");
  g.multi_gps_file_enable_combo.set_tool_tip("multi_gps_file_enable_combo");
  g.multi_gps_enable_cb.set_tool_tip("multi_gps_enable_cb");
  g.multi_gps_thickness_slider.set_tool_tip("multi_gps_thickness_slider");
  g.gps_multi_plain_colour_red_tb.set_tool_tip("gps_multi_plain_colour_red_tb");
  g.gps_multi_plain_colour_green_tb.set_tool_tip("gps_multi_plain_colour_green_tb");
  g.gps_multi_plain_colour_blue_tb.set_tool_tip("gps_multi_plain_colour_blue_tb");
  g.gps_multi_plain_colour_set_button.set_tool_tip("gps_multi_plain_colour_set_button");
  g.multi_gps_colour_rect_view_button.set_tool_tip("multi_gps_colour_rect_view_button");
  g.multi_gps_colour_rect_view_rect.set_tool_tip("multi_gps_colour_rect_view_rect");
  g.rugby_set_combo.set_tool_tip("rugby_set_combo");

  // Each entry below gives a control, its caption (empty where none is shown beside it), one of
  // these four group titles and a row number within that group.
  const std::string load = "Load GPS", fixes = "Fixes", env = "Environment columns", multi = "Several GPS files";
  // Both Load GPS pairs take row numbers 0 and 1; the Fixes group puts the count and presence
  // boxes on 0, rejected lines with export on 1, and the four track sliders on rows 2 to 5, one
  // each; the environment group puts the column list with its colour map on 0.
  platform::place_rows(kGpsPage, {
      {&io.load_gps_raw_file, "", load, 0},
      {&g.preload_imu_mag_button, "", load, 0},
      {&io.load_dr_gps_raw_file, "", load, 1},
      {&io.load_gps_multi_raw_file, "", load, 1},
      {&io.number_GPS, "Fixes loaded", fixes, 0},
      {&io.GPS_yes_no, "GPS present", fixes, 0},
      {&g.gps_resample_tb, "Lines rejected", fixes, 1},
      {&io.export_GPS, "", fixes, 1},
      {&io.GPS_left, "First fix", fixes, 2},
      {&io.GPS_right, "Last fix", fixes, 3},
      {&io.GPS_slide, "Fix shown", fixes, 4},
      {&g.gps_ptp_slider, "Fix to fix", fixes, 5},
      {&g.gps_environ_combo, "Column", env, 0},
      {&app.vis3d.gps_environ_col_combo, "Colour map", env, 0},
      {&g.gps_environ_col_dyn_cb, "", env, 0},
      {&g.opengl_gps_colour, "Track colour by", env, 1},
      {&g.gps_environ_selecting_specific_behaviour_combo, "Behaviour column", env, 2},
      {&g.gps_environ_selecting_specific_behaviour_cb, "", env, 2},
      {&g.gps_environ_selecting_specific_behaviour_search, "", env, 2},
      {&g.multi_gps_num_files_tb, "Files", multi, 0},
      {&g.multi_gps_enable_cb, "", multi, 0},
      {&g.multi_gps_thickness_slider, "Line thickness, px", multi, 0},
      {&g.multi_gps_file_select_combo, "File", multi, 1},
      {&g.multi_gps_file_enable_combo, "", multi, 1},
      {&g.gps_multi_plain_colour_red_tb, "Red 0-255", multi, 2},
      {&g.gps_multi_plain_colour_green_tb, "Green 0-255", multi, 2},
      {&g.gps_multi_plain_colour_blue_tb, "Blue 0-255", multi, 2},
      {&g.gps_multi_plain_colour_set_button, "", multi, 2},
      {&g.multi_gps_colour_rect_view_button, "", multi, 3},
      {&g.multi_gps_colour_rect_view_rect, "Colour", multi, 3},
      {&g.multi_gps_comboBox1, "Track file", multi, 4},
      {&g.rugby_set_combo, "Player", multi, 4},
  });
}

}  // namespace trevant
