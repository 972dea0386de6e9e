// State of the GPS subsystem on the application object: the fix table of the loaded GPS file(s)
// and the controls of the GPS page that load, list and colour them. The load buttons, the count
// box and the "Save GPS" button of the page belong to the input state (app.io), since the tag
// file input writes them too.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "gps/fix_table.h"
#include "gps/gps_plate_state.h"
#include "gps/gps_scene_state.h"
#include "gps/gps_sync_state.h"
#include "platform/control.h"

namespace trevant {

// The track colour list's entries before the environment columns of a loaded file.
inline constexpr const char* kGpsColourFixedEntries[] = {"Temperature", "Pressure", "Smoothed VeDBA", "Altitude"};

struct GpsState {
  explicit GpsState(platform::ControlRegistry& r)
      : preload_imu_mag_button(r, "preload_imu_mag_button", "Preload IMU/Mag"),
        gps_resample_tb(r, "gps_resample_tb", "0"),
        gps_ptp_slider(r, "gps_ptp_slider", 0, 0, 0),
        gps_environ_combo(r, "gps_environ_combo"),
        gps_environ_col_dyn_cb(r, "gps_environ_col_dyn_cb", "Dynamic colour"),
        opengl_gps_colour(r, "opengl_gps_colour"),
        gps_environ_selecting_specific_behaviour_combo(r, "gps_environ_selecting_specific_behaviour_combo"),
        gps_environ_selecting_specific_behaviour_cb(r, "gps_environ_selecting_specific_behaviour_cb", "Select"),
        gps_environ_selecting_specific_behaviour_search(r, "gps_environ_selecting_specific_behaviour_search", "Search"),
        multi_gps_num_files_tb(r, "multi_gps_num_files_tb", "0"),
        multi_gps_file_select_combo(r, "multi_gps_file_select_combo"),
        multi_gps_comboBox1(r, "multi_gps_comboBox1"),
        multi_gps_file_enable_combo(r, "multi_gps_file_enable_combo"),
        multi_gps_enable_cb(r, "multi_gps_enable_cb", "Multi?"),
        multi_gps_thickness_slider(r, "multi_gps_thickness_slider", 1, 10, 1),
        gps_multi_plain_colour_red_tb(r, "gps_multi_plain_colour_red_tb", "128"),
        gps_multi_plain_colour_green_tb(r, "gps_multi_plain_colour_green_tb", "128"),
        gps_multi_plain_colour_blue_tb(r, "gps_multi_plain_colour_blue_tb", "128"),
        gps_multi_plain_colour_set_button(r, "gps_multi_plain_colour_set_button", "Set"),
        multi_gps_colour_rect_view_button(r, "multi_gps_colour_rect_view_button", "View"),
        multi_gps_colour_rect_view_rect(r, "multi_gps_colour_rect_view_rect"),
        rugby_set_combo(r, "rugby_set_combo"),
        sync(r),
        terrain(r),
        plate(r),
        scene(r) {
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &gps_environ_combo, &gps_environ_col_dyn_cb,
             &gps_environ_selecting_specific_behaviour_cb, &gps_environ_selecting_specific_behaviour_search,
             &multi_gps_enable_cb})
      c->set_enabled(false);
    for (const char* e : kGpsColourFixedEntries) opengl_gps_colour.add_item(e);
    rugby_set_combo.set_visible(false);
    gps_resample_tb.set_read_only(true);
    multi_gps_num_files_tb.set_read_only(true);
  }
  GpsState(const GpsState&) = delete;
  GpsState& operator=(const GpsState&) = delete;

  FixTable table;

  // Flags of the loaded table.
  bool gps_data_preloaded = false;
  bool gps_transfer = false;  // a table is present and is to be synced with the tag data
  bool gps_loaded_once = false;  // the load buttons stay disabled once a GPS file was read
  bool gps_save_increment_suffix = true;
  // The file the table was read from (the first of several); empty for a card's own fixes. "Save
  // GPS" writes beside it while no card names the outputs' folder.
  std::string loaded_file;
  bool export_handlers_connected = false;
  // Seeds the generator of the per-file colours of "Preload multi-GPS".
  std::uint32_t colour_seed = 1;
  // Runs after a GPS file replaced the table (the filters of the loaded track use it); the
  // argument is true when the "Preload GPS data file" button loaded it.
  std::function<void(bool from_gps_button)> after_gps_load;
  // Builds the track's vertices and bounds again from the table (the "Multi?" box changed which
  // files the bounds cover); set by the track's own subsystem.
  std::function<void()> rebuild_track;

  // Loading and the environment columns.
  platform::Button preload_imu_mag_button;
  platform::TextBox gps_resample_tb;  // lines rejected by the last load
  platform::TrackBar gps_ptp_slider;
  platform::ComboBox gps_environ_combo;
  // The environment colour map list is the 3-D model's gps_environ_col_combo (one of its map lists).
  platform::CheckBox gps_environ_col_dyn_cb;
  platform::ComboBox opengl_gps_colour;
  platform::ComboBox gps_environ_selecting_specific_behaviour_combo;
  platform::CheckBox gps_environ_selecting_specific_behaviour_cb;
  platform::Button gps_environ_selecting_specific_behaviour_search;
  // Several files.
  platform::TextBox multi_gps_num_files_tb;
  platform::ComboBox multi_gps_file_select_combo;
  platform::ComboBox multi_gps_comboBox1;
  platform::ComboBox multi_gps_file_enable_combo;
  platform::CheckBox multi_gps_enable_cb;
  platform::TrackBar multi_gps_thickness_slider;
  platform::TextBox gps_multi_plain_colour_red_tb;
  platform::TextBox gps_multi_plain_colour_green_tb;
  platform::TextBox gps_multi_plain_colour_blue_tb;
  platform::Button gps_multi_plain_colour_set_button;
  platform::Button multi_gps_colour_rect_view_button;
  platform::Swatch multi_gps_colour_rect_view_rect;
  platform::ComboBox rugby_set_combo;

  bool multi_gps_enable_cb_val = false;
  int multi_gps_thickness_slider_val = 1;
  int multi_gps_file_select_combo_val = -1;
  int multi_gps_file_enable_combo_val = -1;

  GpsSyncState sync;        // the fixes placed on the tag's events
  GpsTerrainState terrain;  // filter, resampler, track vertices and the elevation grid
  GpsPlateState plate;      // the plate window "gps"
  GpsSceneControls scene;   // how the track and its terrain show in the 3-D scene
};

}  // namespace trevant
