// The pages "GPS sync" (`tab_gps_sync`) and "GPS track and terrain" (`tab_gps_terrain`) of
// tabControl2, after the GPS page.
#include "app/app.h"
#include "gps/gps_ops.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_ops.h"
#include "gps/gps_sync_state.h"

namespace trevant {

// Makes sure tabControl2 holds the three GPS pages, gives each listed control a tool tip, then
// lays out the controls of the "GPS sync" and "GPS track and terrain" pages by group and row. Page
// creation is guarded by page_index, so a second call adds no duplicate pages. The controls
// themselves are fields of the application's GPS state, so their addresses stay valid as long as
// app does.
void place_gps_sync_pages(App& app) {
  // References, not copies, so the tool tips and placement act on the very controls that the
  // handlers elsewhere in app.gps read and write.
  GpsSyncState& s = app.gps.sync;
  GpsTerrainState& t = app.gps.terrain;
  // Every page lookup and insertion below goes through this one tab control, so all three pages
  // end up side by side in it.
  platform::TabControl& tabs = app.main_window.tabControl2;
  // A negative page_index means the page is absent. The GPS page is checked first so that, when
  // none of the three exist yet, it is added before the two sync pages and they are added in the
  // order sync, then terrain.
  if (tabs.page_index(kGpsPage) < 0) tabs.add_page(kGpsPage, "GPS");
  if (tabs.page_index(kGpsSyncPage) < 0) tabs.add_page(kGpsSyncPage, "GPS sync");
  if (tabs.page_index(kGpsTerrainPage) < 0) tabs.add_page(kGpsTerrainPage, "GPS track and terrain");

  // Each control's tool tip is set to its own name() and not to a caption. Hovering therefore
  // shows the identifier the handlers use, such as gps_ptp_inc. A control left out of this list
  // gets no tool tip but is still placed below.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &s.gps_sync_to_orv_button, &s.gps_perform_full_sync, &s.gps_sync_label, &s.gps_sync_orv_val,
           &s.gps_sync_gps_val, &s.gps_link_extremes_cb, &s.gps_window_range_start, &s.gps_window_range_stop, &s.gps_export_windows,
           &s.gps_3dwindow_range_start, &s.gps_3dwindow_range_stop, &s.gps_ptp_current, &s.gps_ptp_set, &s.gps_ptp_dec,
           &s.gps_ptp_inc, &s.gps_ptp_window, &s.gps_ptp_window_set, &s.gps_ptp_slider_window, &s.gps_ptp_loaded_start,
           &s.gps_ptp_loaded_stop, &s.gps_ptp_longitude, &s.gps_ptp_latitude, &s.gps_ptp_altitude,
           &s.gps_vel_stepping_tb, &s.gps_vel_stepping_slider, &s.gps_vel_stepping_set_button,
           &s.gps_mean_velocity_window_tb, &s.gps_mean_velocity_window_slider, &s.gps_mean_velocity_window_button,
           &s.DR_GPS_start_set_button, &s.DR_GPS_coord_start_tb, &s.DR_GPS_long_start_tb, &s.DR_GPS_lat_start_tb,
           &s.DR_GPS_alt_start_tb, &s.DR_GPS_event_start_tb, &s.DR_GPS_time_start_tb, &s.DR_GPS_stop_set_button,
           &s.DR_GPS_event_stop_tb, &s.DR_GPS_time_stop_tb, &s.DR_GPS_go_button,
           &t.gps_long_min_lim_val_tb, &t.gps_lat_min_lim_val_tb, &t.gps_long_max_lim_val_tb, &t.gps_lat_max_lim_val_tb,
           &t.gps_filter_limits_button, &t.gps_resample_button, &t.list_gps_3d_data_button, &t.gps_long_min_val_tb,
           &t.gps_long_max_val_tb, &t.gps_lat_min_val_tb, &t.gps_lat_max_val_tb, &t.long_offset_val_tb,
           &t.lat_offset_val_tb, &t.long_min_val_tb, &t.long_max_val_tb, &t.lat_min_val_tb, &t.lat_max_val_tb,
           &t.opengl_gps_lighting_const_tb, &t.opengl_gps_lighting_const_set_button,
           &t.opengl_gps_elevation_ground_offset_tb, &t.opengl_gps_elevation_ground_offset_button,
           &t.opengl_gps_altitude_by_depth_and_land_water_level_tb,
           &t.opengl_gps_altitude_by_depth_and_land_water_level_set_button, &t.long_diff_tb, &t.lat_diff_tb,
           &t.aspect_ratio_tb, &t.divisions_long_tb, &t.divisions_lat_tb, &t.gps_visualiser_prepare_process_button,
           &t.gps_visualiser_percentage_increase_tb, &t.gps_visualiser_prepare_percentage_increase_button,
           &t.gps_visualiser_create_file_button, &t.gps_visualiser_reload_file_create_elevation_file_button,
           &t.gps_environ_selecting_specific_behaviour_values_cb, &t.gps_environ_greater_cb, &t.gps_environ_greater_tb,
           &t.gps_environ_less_cb, &t.gps_environ_less_tb, &t.gps_environ_selecting_specific_behaviour_clear_button,
           &t.gps_environ_selecting_specific_behaviour_tb})
    c->set_tool_tip(c->name());

  // Each group title is held once in a local string and reused for every row of that group. This
  // keeps the title text identical across entries instead of repeating a literal that could drift.
  const std::string sync = "Sync with the tag data", ptp = "Point to point", range = "Fix range", vel = "Mean velocity",
                    start = "Set start point", stop = "Set stop point";
  // Each entry gives the control, the caption shown beside it (empty for buttons, check boxes and
  // labels that carry their own text), its group title and its row within that group. List order
  // does not have to follow row order. In the "Fix range" group, for example, gps_export_windows
  // is listed before the two 3-D fix boxes but sits in row 3, after their row 2, below the first
  // and last fix boxes in row 1 and the link check box in row 0.
  platform::place_rows(kGpsSyncPage, {
      {&s.gps_sync_to_orv_button, "", sync, 0},
      {&s.gps_sync_label, "", sync, 0},
      {&s.gps_sync_orv_val, "Event reached", sync, 1},
      {&s.gps_sync_gps_val, "Fix reached", sync, 1},
      {&s.gps_perform_full_sync, "", sync, 2},
      {&s.gps_link_extremes_cb, "", range, 0},
      {&s.gps_window_range_start, "First fix", range, 1},
      {&s.gps_window_range_stop, "Last fix", range, 1},
      {&s.gps_export_windows, "", range, 3},
      {&s.gps_3dwindow_range_start, "3-D first fix", range, 2},
      {&s.gps_3dwindow_range_stop, "3-D last fix", range, 2},
      {&s.gps_ptp_current, "Fix", ptp, 0},
      {&s.gps_ptp_set, "", ptp, 0},
      {&s.gps_ptp_dec, "", ptp, 0},
      {&s.gps_ptp_inc, "", ptp, 0},
      {&s.gps_ptp_window, "Window, events", ptp, 1},
      {&s.gps_ptp_window_set, "", ptp, 1},
      {&s.gps_ptp_slider_window, "Window, events", ptp, 2},
      {&s.gps_ptp_loaded_start, "First fix in split", ptp, 3},
      {&s.gps_ptp_loaded_stop, "Last fix in split", ptp, 3},
      {&s.gps_ptp_longitude, "Longitude, deg", ptp, 4},
      {&s.gps_ptp_latitude, "Latitude, deg", ptp, 4},
      {&s.gps_ptp_altitude, "Height, m", ptp, 4},
      {&s.gps_vel_stepping_tb, "Step, fixes (1-50)", vel, 0},
      {&s.gps_vel_stepping_set_button, "", vel, 0},
      {&s.gps_vel_stepping_slider, "Step, fixes", vel, 1},
      {&s.gps_mean_velocity_window_tb, "Smoothing, events (3-10000)", vel, 2},
      {&s.gps_mean_velocity_window_button, "", vel, 2},
      {&s.gps_mean_velocity_window_slider, "Smoothing, events", vel, 3},
      {&s.DR_GPS_start_set_button, "", start, 0},
      {&s.DR_GPS_go_button, "", start, 0},
      {&s.DR_GPS_coord_start_tb, "Fix", start, 1},
      {&s.DR_GPS_event_start_tb, "Event", start, 1},
      {&s.DR_GPS_time_start_tb, "Time", start, 1},
      {&s.DR_GPS_long_start_tb, "Longitude, deg", start, 2},
      {&s.DR_GPS_lat_start_tb, "Latitude, deg", start, 2},
      {&s.DR_GPS_alt_start_tb, "Height, m", start, 2},
      {&s.DR_GPS_stop_set_button, "", stop, 0},
      {&s.DR_GPS_event_stop_tb, "Event", stop, 0},
      {&s.DR_GPS_time_stop_tb, "Time", stop, 0},
  });

  // The titles for the terrain page follow the same pattern as the sync page: one string per
  // group, shared by all of that group's entries.
  const std::string filter = "Filter and resample", bounds = "Bounds", scene = "Terrain in the scene",
                    grid = "Elevation service grid", search = "Environment search";
  // The entries read as filter limits and their three buttons, then the track and elevation bounds
  // with the grid centre, then the scene constants with their set buttons, then the elevation grid
  // steps from prepare through percentage increase to create and reload, and finally the
  // environment search. Entries that share a group and row number, such as the three buttons in
  // row 2 of "Filter and resample", go on the same row.
  platform::place_rows(kGpsTerrainPage, {
      {&t.gps_long_min_lim_val_tb, "Longitude min, deg", filter, 0},
      {&t.gps_long_max_lim_val_tb, "Longitude max, deg", filter, 0},
      {&t.gps_lat_min_lim_val_tb, "Latitude min, deg", filter, 1},
      {&t.gps_lat_max_lim_val_tb, "Latitude max, deg", filter, 1},
      {&t.gps_filter_limits_button, "", filter, 2},
      {&t.gps_resample_button, "", filter, 2},
      {&t.list_gps_3d_data_button, "", filter, 2},
      {&t.gps_long_min_val_tb, "Track longitude min", bounds, 0},
      {&t.gps_long_max_val_tb, "max", bounds, 0},
      {&t.gps_lat_min_val_tb, "Track latitude min", bounds, 1},
      {&t.gps_lat_max_val_tb, "max", bounds, 1},
      {&t.long_min_val_tb, "Elevation longitude min", bounds, 2},
      {&t.long_max_val_tb, "max", bounds, 2},
      {&t.lat_min_val_tb, "Elevation latitude min", bounds, 3},
      {&t.lat_max_val_tb, "max", bounds, 3},
      {&t.long_offset_val_tb, "Grid centre longitude", bounds, 4},
      {&t.lat_offset_val_tb, "latitude", bounds, 4},
      {&t.opengl_gps_lighting_const_tb, "Light gradient", scene, 0},
      {&t.opengl_gps_lighting_const_set_button, "", scene, 0},
      {&t.opengl_gps_elevation_ground_offset_tb, "Ground offset, m", scene, 1},
      {&t.opengl_gps_elevation_ground_offset_button, "", scene, 1},
      {&t.opengl_gps_altitude_by_depth_and_land_water_level_tb, "Water level, m", scene, 2},
      {&t.opengl_gps_altitude_by_depth_and_land_water_level_set_button, "", scene, 2},
      {&t.gps_visualiser_prepare_process_button, "", grid, 0},
      {&t.long_diff_tb, "Longitude range, deg", grid, 1},
      {&t.lat_diff_tb, "Latitude range, deg", grid, 1},
      {&t.aspect_ratio_tb, "Aspect ratio", grid, 1},
      {&t.divisions_long_tb, "Longitude divisions", grid, 2},
      {&t.divisions_lat_tb, "Latitude divisions", grid, 2},
      {&t.gps_visualiser_percentage_increase_tb, "Increase, %", grid, 3},
      {&t.gps_visualiser_prepare_percentage_increase_button, "", grid, 3},
      {&t.gps_visualiser_create_file_button, "", grid, 4},
      {&t.gps_visualiser_reload_file_create_elevation_file_button, "", grid, 5},
      {&t.gps_environ_selecting_specific_behaviour_values_cb, "", search, 0},
      {&t.gps_environ_greater_cb, "", search, 1},
      {&t.gps_environ_greater_tb, "Greater than value", search, 1},
      {&t.gps_environ_less_cb, "", search, 2},
      {&t.gps_environ_less_tb, "Less than value", search, 2},
      {&t.gps_environ_selecting_specific_behaviour_clear_button, "", search, 3},
      {&t.gps_environ_selecting_specific_behaviour_tb, "Search log", search, 4},
  });
}

}  // namespace trevant
