// Operations of the pages "GPS sync" and "GPS track and terrain" over the application object:
// the split and full syncs, the point-to-point view, the link of the fix range to the view, the
// mean velocity, the filter and resampler, the track vertices, the elevation grid and its
// exchange files, and the environment search. Each begins with app.trace("name").
#pragma once

#include <string>

namespace trevant {

class App;

inline constexpr const char* kGpsSyncPage = "tab_gps_sync";
inline constexpr const char* kGpsTerrainPage = "tab_gps_terrain";
inline constexpr const char* kSyncingGps = "Syncing GPS";
inline constexpr const char* kSyncComplete = "Sync complete";
inline constexpr const char* kFullSyncComplete = "Full sync complete";
inline constexpr const char* kKeepNoFixesQuestion =
    "No GPS fix lies inside these limits. Keep an empty GPS table?";
inline constexpr const char* kNoGpsFixesLoaded = "No GPS fixes are loaded: preload a GPS data file first.";
inline constexpr const char* kFilterBoxesRefused = "The GPS filter limits must be numbers: ";

// Part of the split sync and its read-outs.
void sync_gps_data(App& app);
void sync_gps_button_actual(App& app);
void determine_gps_orv_in_memory(App& app);
void sync_total_gps(App& app);
int gps_ptp_display_data(App& app);
void gps_ptp_inc_Click(App& app);
void gps_ptp_dec_Click(App& app);
void gps_ptp_window_set_Click(App& app);
void link_gps_data(App& app);
void DR_GPS_start_set_button_Click(App& app);
void DR_GPS_stop_set_button_Click(App& app);
void calculate_gps_mean_vel(App& app);
void smooth_gps_vel(App& app);
void gps_vel_stepping_set_button_Click(App& app);
void gps_mean_velocity_window_button_Click(App& app);

// The track and its terrain.
void gps_filter_limits_button_actual_function(App& app);
void gps_resample_button_Click(App& app);
// After the table was replaced: the range boxes, the count, the plate's arrays, the vertices.
void show_rebuilt_table(App& app);
void create_gps_3d_array_data(App& app);
void list_gps_3d_data_button_Click(App& app);
void preload_elevation_data_Click(App& app);
void create_elevation_matrix(App& app);
void elevation_adjust_sea_roughness(App& app);
void gps_visualiser_prepare_process_button_Click(App& app);
void gps_visualiser_prepare_percentage_increase_button_Click(App& app);
void gps_visualiser_create_file_button_Click(App& app);
void gps_visualiser_reload_file_create_elevation_file_button_Click(App& app);
void gps_environ_selecting_specific_behaviour_button_Click(App& app);
void gps_environ_selecting_specific_behaviour_clear_button_Click(App& app);

// Connects both pages' buttons, their cache rows, the post-load steps "sync_gps_data" and
// "create_gps_3d_array_data", the view follower and the after-load filter, and places the pages.
void connect_gps_sync_handlers(App& app);
void place_gps_sync_pages(App& app);

}  // namespace trevant
