// State of the GPS sync with the tag data (page "GPS sync") and of the reshaping of the track
// and its terrain (page "GPS track and terrain"), held by the GPS state on the application
// object.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <vector>

#include "gps/gps_sync.h"
#include "gps/gps_track.h"
#include "platform/control.h"

namespace trevant {

// Gathers the controls of the GPS sync page, the values cached from its sliders and check box, and
// the state of a split or full sync.
struct GpsSyncState {
  // Each control is registered with r under a name equal to its field's name, with the caption or
  // starting text shown. The list follows the declaration order, which is the order members are
  // built in.
  explicit GpsSyncState(platform::ControlRegistry& r)
      : gps_sync_to_orv_button(r, "gps_sync_to_orv_button", "Split-by-split GPS to ORV data sync"),
        gps_perform_full_sync(r, "gps_perform_full_sync", "Perform full GPS sync for histogram"),
        gps_sync_label(r, "gps_sync_label", "Syncing GPS"),
        gps_sync_orv_val(r, "gps_sync_orv_val", "0"),
        gps_sync_gps_val(r, "gps_sync_gps_val", "0"),
        gps_link_extremes_cb(r, "gps_link_extremes_cb", "Link fixes to the white lines"),
        gps_window_range_start(r, "gps_window_range_start", "0"),
        gps_window_range_stop(r, "gps_window_range_stop", "0"),
        gps_export_windows(r, "gps_export_windows", "Save the window of each fix"),
        gps_3dwindow_range_start(r, "gps_3dwindow_range_start", "0"),
        gps_3dwindow_range_stop(r, "gps_3dwindow_range_stop", "0"),
        gps_ptp_current(r, "gps_ptp_current", "0"),
        gps_ptp_set(r, "gps_ptp_set", "Set"),
        gps_ptp_dec(r, "gps_ptp_dec", "Dec"),
        gps_ptp_inc(r, "gps_ptp_inc", "Inc"),
        gps_ptp_window(r, "gps_ptp_window", "1000"),
        gps_ptp_window_set(r, "gps_ptp_window_set", "Set"),
        gps_ptp_slider_window(r, "gps_ptp_slider_window", 10, 100000, 1000),
        gps_ptp_loaded_start(r, "gps_ptp_loaded_start", "0"),
        gps_ptp_loaded_stop(r, "gps_ptp_loaded_stop", "0"),
        gps_ptp_longitude(r, "gps_ptp_longitude", "0"),
        gps_ptp_latitude(r, "gps_ptp_latitude", "0"),
        gps_ptp_altitude(r, "gps_ptp_altitude", "0"),
        gps_vel_stepping_tb(r, "gps_vel_stepping_tb", "1"),
        gps_vel_stepping_slider(r, "gps_vel_stepping_slider", 1, 50, 1),
        gps_vel_stepping_set_button(r, "gps_vel_stepping_set_button", "Set"),
        gps_mean_velocity_window_tb(r, "gps_mean_velocity_window_tb", "3"),
        gps_mean_velocity_window_slider(r, "gps_mean_velocity_window_slider", 3, 10000, 3),
        gps_mean_velocity_window_button(r, "gps_mean_velocity_window_button", "Set"),
        DR_GPS_start_set_button(r, "DR_GPS_start_set_button", "Set"),
        DR_GPS_coord_start_tb(r, "DR_GPS_coord_start_tb"),
        DR_GPS_long_start_tb(r, "DR_GPS_long_start_tb"),
        DR_GPS_lat_start_tb(r, "DR_GPS_lat_start_tb"),
        DR_GPS_alt_start_tb(r, "DR_GPS_alt_start_tb"),
        DR_GPS_event_start_tb(r, "DR_GPS_event_start_tb"),
        DR_GPS_time_start_tb(r, "DR_GPS_time_start_tb"),
        DR_GPS_stop_set_button(r, "DR_GPS_stop_set_button", "Set"),
        DR_GPS_event_stop_tb(r, "DR_GPS_event_stop_tb"),
        DR_GPS_time_stop_tb(r, "DR_GPS_time_stop_tb"),
        DR_GPS_go_button(r, "DR_GPS_go_button", "Go") {
    // The full-sync button and the syncing label start hidden and the link check box starts
    // disabled; they stay so until other code changes them.
    gps_perform_full_sync.set_visible(false);
    gps_sync_label.set_visible(false);
    gps_link_extremes_cb.set_enabled(false);
    // Boxes that only show results are read-only. The user types only into the two window ranges,
    // the ptp current and window boxes, and the stepping and mean-window boxes.
    for (platform::TextBox* b : {&gps_sync_orv_val, &gps_sync_gps_val, &gps_ptp_loaded_start, &gps_ptp_loaded_stop,
                                 &gps_ptp_longitude, &gps_ptp_latitude, &gps_ptp_altitude, &DR_GPS_coord_start_tb,
                                 &DR_GPS_long_start_tb, &DR_GPS_lat_start_tb, &DR_GPS_alt_start_tb, &DR_GPS_event_start_tb,
                                 &DR_GPS_time_start_tb, &DR_GPS_event_stop_tb, &DR_GPS_time_stop_tb})
      b->set_read_only(true);
  }
  // Not copyable; code that shares the state holds it by reference.
  GpsSyncState(const GpsSyncState&) = delete;
  GpsSyncState& operator=(const GpsSyncState&) = delete;

  platform::Button gps_sync_to_orv_button;
  platform::Button gps_perform_full_sync;
  platform::Label gps_sync_label;
  platform::TextBox gps_sync_orv_val;  // event reached
  platform::TextBox gps_sync_gps_val;  // fix reached
  platform::CheckBox gps_link_extremes_cb;
  platform::TextBox gps_window_range_start, gps_window_range_stop;
  platform::Button gps_export_windows;  // the trace window around each fix of the range, saved
  platform::TextBox gps_3dwindow_range_start, gps_3dwindow_range_stop;
  // Point to point.
  platform::TextBox gps_ptp_current;
  platform::Button gps_ptp_set, gps_ptp_dec, gps_ptp_inc;
  platform::TextBox gps_ptp_window;
  platform::Button gps_ptp_window_set;
  // Its last number, 1000, matches the text of gps_ptp_window and the starting
  // gps_ptp_slider_window_val.
  platform::TrackBar gps_ptp_slider_window;
  platform::TextBox gps_ptp_loaded_start, gps_ptp_loaded_stop;
  platform::TextBox gps_ptp_longitude, gps_ptp_latitude, gps_ptp_altitude;
  // Mean velocity.
  platform::TextBox gps_vel_stepping_tb;
  // Its last number, 1, matches the box's text "1" and gps_vel_stepping_slider_val.
  platform::TrackBar gps_vel_stepping_slider;
  platform::Button gps_vel_stepping_set_button;
  platform::TextBox gps_mean_velocity_window_tb;
  // Its last number, 3, matches the box's text "3" and gps_mean_velocity_window_slider_val.
  platform::TrackBar gps_mean_velocity_window_slider;
  platform::Button gps_mean_velocity_window_button;
  // "Set start point".
  platform::Button DR_GPS_start_set_button;
  // All six start boxes and both stop boxes are read-only; only the Set and Go buttons act here.
  platform::TextBox DR_GPS_coord_start_tb, DR_GPS_long_start_tb, DR_GPS_lat_start_tb, DR_GPS_alt_start_tb;
  platform::TextBox DR_GPS_event_start_tb, DR_GPS_time_start_tb;
  platform::Button DR_GPS_stop_set_button;
  platform::TextBox DR_GPS_event_stop_tb, DR_GPS_time_stop_tb;
  platform::Button DR_GPS_go_button;

  // Caches.
  int gps_vel_stepping_slider_val = 1;
  // Starting values match the controls' starting values, so cache and controls agree before any
  // change.
  int gps_mean_velocity_window_slider_val = 3;
  int gps_ptp_slider_val = 0;
  int gps_ptp_slider_window_val = 1000;
  bool gps_link_extremes_cb_val = false;

  // Sync state.
  std::int64_t gps_coord_counter = 0;
  std::int32_t gps_timer_value_previous = 0;
  bool gps_resync_done = false;  // a split sync ran: every later split load syncs again
  bool resync_gps = false;
  bool gps_ptp_values_sliders = false;
  GpsFixRange loaded;  // gps_ptp_loaded_start_val, gps_ptp_loaded_stop_val
  // The full sync.
  bool gps_full_sync_done = false;
  // gps_full_sync_done above tells whether this holds a finished full sync.
  GpsFullSync full;

  // Runs after the mean velocity is smoothed: the dead-reckoning instances (type 11) with
  // tracking on are rebuilt there.
  std::function<void()> after_smooth_gps_vel;
};

// Gathers the controls of the track-and-terrain page with the data the track and elevation
// functions build: the normalised track vertices and their bounds, the search marks, the elevation
// grid with its backup and mesh, and the scene settings those builders read.
struct GpsTerrainState {
  // Each control is registered with r under its field's name, with the caption or starting text
  // shown; the four filter limits start at "0.0" and both grid divisions at "500".
  explicit GpsTerrainState(platform::ControlRegistry& r)
      : gps_long_min_lim_val_tb(r, "gps_long_min_lim_val_tb", "0.0"),
        gps_lat_min_lim_val_tb(r, "gps_lat_min_lim_val_tb", "0.0"),
        gps_long_max_lim_val_tb(r, "gps_long_max_lim_val_tb", "0.0"),
        gps_lat_max_lim_val_tb(r, "gps_lat_max_lim_val_tb", "0.0"),
        gps_filter_limits_button(r, "gps_filter_limits_button", "Apply GPS filter"),
        gps_resample_button(r, "gps_resample_button", "Resample GPS coords"),
        list_gps_3d_data_button(r, "list_gps_3d_data_button", "Spill the beans"),
        gps_long_min_val_tb(r, "gps_long_min_val_tb", "0"),
        gps_long_max_val_tb(r, "gps_long_max_val_tb", "0"),
        gps_lat_min_val_tb(r, "gps_lat_min_val_tb", "0"),
        gps_lat_max_val_tb(r, "gps_lat_max_val_tb", "0"),
        long_offset_val_tb(r, "long_offset_val_tb", "0"),
        lat_offset_val_tb(r, "lat_offset_val_tb", "0"),
        long_min_val_tb(r, "long_min_val_tb", "0"),
        long_max_val_tb(r, "long_max_val_tb", "0"),
        lat_min_val_tb(r, "lat_min_val_tb", "0"),
        lat_max_val_tb(r, "lat_max_val_tb", "0"),
        opengl_gps_lighting_const_tb(r, "opengl_gps_lighting_const_tb", "0.5"),
        opengl_gps_lighting_const_set_button(r, "opengl_gps_lighting_const_set_button", "Light gradient set"),
        opengl_gps_elevation_ground_offset_tb(r, "opengl_gps_elevation_ground_offset_tb", "0"),
        opengl_gps_elevation_ground_offset_button(r, "opengl_gps_elevation_ground_offset_button", "Ground offset set"),
        opengl_gps_altitude_by_depth_and_land_water_level_tb(r, "opengl_gps_altitude_by_depth_and_land_water_level_tb", "0"),
        opengl_gps_altitude_by_depth_and_land_water_level_set_button(
            r, "opengl_gps_altitude_by_depth_and_land_water_level_set_button", "Set"),
        long_diff_tb(r, "long_diff_tb", "0"),
        lat_diff_tb(r, "lat_diff_tb", "0"),
        aspect_ratio_tb(r, "aspect_ratio_tb", "0"),
        divisions_long_tb(r, "divisions_long_tb", "500"),
        divisions_lat_tb(r, "divisions_lat_tb", "500"),
        gps_visualiser_prepare_process_button(r, "gps_visualiser_prepare_process_button", "Process - generate GPS grid"),
        gps_visualiser_percentage_increase_tb(r, "gps_visualiser_percentage_increase_tb", "0"),
        gps_visualiser_prepare_percentage_increase_button(r, "gps_visualiser_prepare_percentage_increase_button",
                                                          "Add percentage increase to limits"),
        gps_visualiser_create_file_button(r, "gps_visualiser_create_file_button", "Create file for GPS Visualiser website"),
        gps_visualiser_reload_file_create_elevation_file_button(
            r, "gps_visualiser_reload_file_create_elevation_file_button",
            "Reload file from GPS Visualiser site and create final elevation file"),
        gps_environ_selecting_specific_behaviour_values_cb(r, "gps_environ_selecting_specific_behaviour_values_cb",
                                                           "Draw GPS points matching behaviour below"),
        gps_environ_greater_cb(r, "gps_environ_greater_cb", "Greater than"),
        gps_environ_greater_tb(r, "gps_environ_greater_tb", "1.0"),
        gps_environ_less_cb(r, "gps_environ_less_cb", "Less than"),
        gps_environ_less_tb(r, "gps_environ_less_tb", "1.0"),
        gps_environ_selecting_specific_behaviour_clear_button(r, "gps_environ_selecting_specific_behaviour_clear_button",
                                                              "Clear marked GPS"),
        gps_environ_selecting_specific_behaviour_tb(r, "gps_environ_selecting_specific_behaviour_tb") {
    // Bounds, offsets, differences, the aspect ratio and the search log are read-only; the limits,
    // scene values, divisions, percentage and comparison values stay editable.
    for (platform::TextBox* b : {&gps_long_min_val_tb, &gps_long_max_val_tb, &gps_lat_min_val_tb, &gps_lat_max_val_tb,
                                 &long_offset_val_tb, &lat_offset_val_tb, &long_min_val_tb, &long_max_val_tb,
                                 &lat_min_val_tb, &lat_max_val_tb, &long_diff_tb, &lat_diff_tb, &aspect_ratio_tb,
                                 &gps_environ_selecting_specific_behaviour_tb})
      b->set_read_only(true);
  }
  GpsTerrainState(const GpsTerrainState&) = delete;
  GpsTerrainState& operator=(const GpsTerrainState&) = delete;

  // Filter and resampler.
  platform::TextBox gps_long_min_lim_val_tb, gps_lat_min_lim_val_tb, gps_long_max_lim_val_tb, gps_lat_max_lim_val_tb;
  platform::Button gps_filter_limits_button;
  // resample_gps_table inserts one fix per second of each gap shorter than an hour, so the table
  // can grow greatly; a size beyond kMaxResampledFixes is refused.
  platform::Button gps_resample_button;
  platform::Button list_gps_3d_data_button;
  // Bounds of the track and of the elevation grid.
  platform::TextBox gps_long_min_val_tb, gps_long_max_val_tb, gps_lat_min_val_tb, gps_lat_max_val_tb;
  platform::TextBox long_offset_val_tb, lat_offset_val_tb;
  platform::TextBox long_min_val_tb, long_max_val_tb, lat_min_val_tb, lat_max_val_tb;
  // Scene settings.
  platform::TextBox opengl_gps_lighting_const_tb;
  platform::Button opengl_gps_lighting_const_set_button;
  platform::TextBox opengl_gps_elevation_ground_offset_tb;
  platform::Button opengl_gps_elevation_ground_offset_button;
  platform::TextBox opengl_gps_altitude_by_depth_and_land_water_level_tb;
  platform::Button opengl_gps_altitude_by_depth_and_land_water_level_set_button;
  // Grid for the online elevation service.
  platform::TextBox long_diff_tb, lat_diff_tb, aspect_ratio_tb, divisions_long_tb, divisions_lat_tb;
  platform::Button gps_visualiser_prepare_process_button;
  platform::TextBox gps_visualiser_percentage_increase_tb;
  platform::Button gps_visualiser_prepare_percentage_increase_button;
  platform::Button gps_visualiser_create_file_button;
  // The answer is converted by convert_elevation_answer into the lines read_elevation_csv reads.
  platform::Button gps_visualiser_reload_file_create_elevation_file_button;
  // Environment search (the column list and "Search" are on the GPS page).
  platform::CheckBox gps_environ_selecting_specific_behaviour_values_cb;
  platform::CheckBox gps_environ_greater_cb;
  platform::TextBox gps_environ_greater_tb;
  platform::CheckBox gps_environ_less_cb;
  platform::TextBox gps_environ_less_tb;
  platform::Button gps_environ_selecting_specific_behaviour_clear_button;
  // search_gps_environ returns one line per search, ending in "\r\n".
  platform::TextBox gps_environ_selecting_specific_behaviour_tb;  // the search log

  // The reshaped track.
  std::vector<double> gps_3d_array;  // 3 per fix
  // As filled by create_gps_3d_array_data: the shorter axis's factor is the ratio of the ranges,
  // and a zero range is stored as 0.01.
  GpsTrackBounds bounds;             // longitude_min ... altitude_max, gps_long_fact, gps_lat_fact
  std::vector<std::int32_t> gps_selected;
  std::vector<double> gps_thinned_list;
  std::vector<double> gps_long_lat_height_rotated;
  // The shape search_gps_environ marks: 1 at each matching fix and 0 elsewhere; a search only adds
  // marks.
  std::vector<std::uint8_t> gps_inequalities_selected;
  bool gps_environ_selecting_specific_behaviour_values_cb_val = false;

  // The elevation grid and its mesh.
  bool elevation_data_loaded = false;
  // Read by read_elevation_csv; elevation_data_loaded above tells whether it holds a grid.
  ElevationGrid elevation;
  // elevation_sea_roughness restores the data from a backup of the same size before each call, so
  // roughness does not build up.
  std::vector<double> elevation_data_backup;
  std::int32_t elevation_points = 0;
  // Built by create_elevation_matrix: 18 doubles and 24 colour values per cell.
  ElevationMesh mesh;
  // create_elevation_matrix clamps the step to 1..200; 5 uses every fifth row and column.
  int elevation_sub_sample = 5;
  std::mt19937 roughness_rng{1};  // the generator of sea roughness, seeded for repeatable scenes

  // Scene settings read by the track builders; the GPS plate's sliders and check boxes set the
  // ones without a control here.
  double opengl_gps_lighting_const_tb_val = 0.5;
  std::int32_t opengl_gps_elevation_ground_offset_tb_val = 0;
  // vertex_z divides heights by the scale-down it is given and takes 0 as 1, so 1 leaves heights
  // unscaled.
  int opengl_gps_elevation_scale_down_slider_val = 1;
  int opengl_gps_elevation_sea_roughness_slider_val = 0;
  bool opengl_gps_altitude_by_depth_cb_val = false;
  bool opengl_gps_altitude_by_depth_and_land_cb_val = false;
  // depth_as_altitude divides depths by its slider value and takes 0 as 1.
  int opengl_gps_altitude_by_depth_slider_val = 1;
};

}  // namespace trevant
