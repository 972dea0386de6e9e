// Settings, fields and controls of the calibration subsystem: the time and date offsets with the
// start date, the magnetometer and accelerometer offsets and scales, and the magnetic centroids.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "calibration/orientation_controls.h"
#include "calibration/ellipsoid_state.h"
#include "calibration/rotation_corrections_state.h"
#include "platform/control.h"

namespace trevant {

struct TdoReplay;  // calibration/tdo_file.h

// One stored centroid: the unit direction of the field and the start and stop times and pressures
// of its stretch.
struct StoredCentroid {
  std::array<double, 6> ends{};    // origin 0, 0, 0 and the direction x, y, z
  std::array<double, 8> colours{};  // both ends as red, green, blue, alpha
  std::array<double, 8> time_and_pressure{};  // start h, m, s, pressure; stop h, m, s, pressure
};

// Work of other subsystems that the calibration subsystem starts.
struct CalibrationHooks {
  // The side file's fly-wire offsets of one sensor (0 "Fly1", 1 "Fly2"), in g: into the fly-wire
  // boxes with that sensor chosen, applied when fly-wire data are loaded.
  std::function<void(int sensor, double x, double y, double z)> fly_wire_offsets;
  // The time table changed by a time offset typed on the page: the synced GPS fixes follow it.
  std::function<void()> time_changed;
};

struct CalibrationState {
  explicit CalibrationState(platform::ControlRegistry& r);

  // --- Time and date offsets.
  platform::TextBox hour_offset, minute_offset, second_offset;
  platform::CheckBox time_offset_at_whiteline_cb;
  platform::Button offset_set;
  platform::Button set_zero_time;
  platform::Button set_start_date_button;
  // Says why the offset boxes and buttons are locked after a time change (shown only then).
  platform::Label time_offset_lock_label;

  std::int32_t hour_offset_val = 0, minute_offset_val = 0, second_offset_val = 0;
  std::int64_t total_offset_val = 0;  // (h x 60 + m) x 60 + s, from the boxes
  std::int32_t offset_day_counter = 0;
  std::int32_t tdo_time_adjust_mode = 0;  // 0 offset added to all, 1 time set at the white line
  // A time change was applied to the loaded file's time table: until then a side file records
  // mode 3, which changes no time when it is replayed.
  bool tdo_time_change_applied = false;
  // A time change was applied to the analysed file: the boxes and every time button are locked, and
  // a second change is refused, until a file is analysed again.
  bool time_offset_locked = false;
  // The span the last change moved every event by, in milliseconds (the typed time less the
  // time the event at the line had, to the millisecond).
  std::int64_t time_offset_applied_ms = 0;
  bool tdo_wl_checked = false;
  std::int64_t tdo_left_white_line_value = 0;  // whole-file event of the left white line used
  std::int32_t tdo_left_white_line_value_day = 0, tdo_left_white_line_value_month = 0,
               tdo_left_white_line_value_year = 0;
  std::int64_t tdo_time_difference_in_seconds = 0;  // typed time minus the white-line event's time
  double subtract_decimal_seconds = 0;  // seconds fraction the zero-time operation removes
  bool loading_tdo = false, adjust_all_time = false;  // a time change replayed from a side file
  // The offset every event of the time table carries from offsets added to all events, on the
  // table built `time_offset_on_table`. A side file's offset (`replaying_time_offset`) is
  // relative to the card's own times: the replay adds only what the table does not carry yet,
  // so loading the same file twice gives what loading it once gives.
  std::int64_t time_offset_added_seconds = 0;
  std::uint64_t time_offset_on_table = 0;
  bool replaying_time_offset = false;
  bool date_has_been_set = false;
  // The time table the start date was set on (DataStore::time_table_builds when it was set): a
  // table built afterwards, for a new file, takes a start date again.
  std::uint64_t date_set_on_table = 0;

  // --- Magnetometer and accelerometer offsets (the magnetometer offsets themselves are
  // app.analysis.magxoff..magzoff, the speed sensor's app.derived.magspdxoff..magspdzoff).
  platform::TextBox geomag_offset_x_tb, geomag_offset_y_tb, geomag_offset_z_tb;
  platform::Button geomag_offset_set_button;
  platform::ComboBox opengl_mag_find_method_combo;
  platform::Button opengl_mag_centroid;
  platform::Button wireless_mag_correct_button;
  platform::ComboBox combo_data_set_norm_raw_or_smooth;
  platform::TextBox opengl_mag_sphere_value;
  platform::Button opengl_def_mag_sphere;
  platform::Button transfer_acc_to_mag_button;
  platform::Button calibrate_offsets;
  platform::Button acc_offsets_set;
  platform::TextBox auto_accel_correct_tb;
  platform::Button accel_offsets_scale_auto_button;
  platform::TextBox acc_scale_x_tb, acc_scale_y_tb, acc_scale_z_tb;
  platform::Button acc_scale_set_button;
  platform::Button clean_mag_y_button;
  platform::TextBox geomag_spd_offset_x_tb, geomag_spd_offset_y_tb, geomag_spd_offset_z_tb;
  platform::Button mag_speed_calib_button;
  platform::Button geomag_spd_offset_set_button;
  platform::Button heading_test_button;
  // The field strength's spread before and after the last magnetometer calibration step, against
  // the split as loaded.
  platform::Label mag_spread_label;

  int opengl_mag_find_method_combo_val = 0;
  int combo_data_set_norm_raw_or_smooth_val = 0;
  double magxoff_pres = 0, magyoff_pres = 0, magzoff_pres = 0;
  double mag_sphere_radius = 0.3;  // gauss
  std::int32_t acc_scale_set_extreme_left = 0, acc_scale_set_extreme_right = 0;
  bool acc_scale_set_button_clicked = false, clean_mag_y_data_val_switch = false;
  bool clean_mag_y_data_val = false;
  int set_acc_offsets = 0;  // 1: the main loop moves the offset sliders to the typed values
  // Spread of the field strength about the offsets (standard deviation over mean of |m - offsets|)
  // over the split as the last load left it; -1 before a split is loaded. No calibration step may
  // leave the magnetometer less spherical than this or than it was before the step.
  double mag_spread_as_loaded = -1;
  // The split's marked-event channel holds the automatic offsets' work marks (1, 2, 3), not the
  // user's marks: they are not saved into the whole-file marks again. Cleared by every load.
  bool marked_events_hold_work_marks = false;

  // --- Centroids.
  platform::Button find_centroid_button, store_centroid_button, export_centroids, load_centroids;
  platform::ComboBox centroid_combo;
  platform::TextBox centroid_x_tb, centroid_y_tb, centroid_z_tb;
  platform::TextBox centroid_time_start_tb, centroid_time_stop_tb;
  platform::TextBox centroid_pressure_start_tb, centroid_pressure_stop_tb;
  platform::CheckBox view_centroids_cb;
  std::vector<StoredCentroid> centroids;  // `centroids` of them, at most 100
  int centroid_combo_val = -1;
  bool view_centroids_cb_val = false;
  double centroid_x_val = 0, centroid_y_val = 0, centroid_z_val = 0;
  double centroid_start_val = 0, centroid_stop_val = 0;  // event range within the split
  std::int32_t centroid_time_start_hour = 0, centroid_time_start_minute = 0, centroid_time_start_second = 0;
  std::int32_t centroid_time_stop_hour = 0, centroid_time_stop_minute = 0, centroid_time_stop_second = 0;
  std::int32_t centroid_pressure_start = 0, centroid_pressure_stop = 0;  // whole bar, truncated

  // --- Ellipsoid correction of the magnetometer (kept across loads, written to the side file).
  double max_ellipse_x = 0, max_ellipse_y = 0, max_ellipse_z = 0;  // long-axis end, gauss
  double ellipsoid_maxx = 0, ellipsoid_maxy = 0, ellipsoid_maxz = 0;  // mean radii near the axes
  double ellipsoid_ratio_xy = 0, ellipsoid_ratio_yz = 0;
  bool ellipsoid_ratio_xy_bool = false, ellipsoid_ratio_yz_bool = false;  // true divides X (Z)
  double ellipsoid_correction_angle = 0.0;  // radians
  double ellipsoid_squash_ratio = 1.0;
  bool apply_ellipsoid = false;
  bool ellipsoid_correction_required = false;  // every load corrects the new split
  // Offsets of the Full magnetometry spheres, interpolated over the file at load.
  bool all_mag_offsets_complete = false;
  std::vector<std::int32_t> all_mag_loaded_select_short_list_by_event;
  std::vector<float> all_mag_loaded_select_short_list_which_3d_mag_synth_x,
      all_mag_loaded_select_short_list_which_3d_mag_synth_y, all_mag_loaded_select_short_list_which_3d_mag_synth_z;
  // Controls, point cloud, scan, synthetic sphere and Full magnetometry work of the correction.
  EllipsoidWork ellipsoid;

  // --- Rotation corrections.
  bool rotate_correct_whole = false;  // a whole-split rotation is re-applied at every load
  double rotate_correct_x_val = 0, rotate_correct_y_val = 0, rotate_correct_z_val = 0;  // degrees
  RotationCorrectionState rotation;  // the page's controls, the stored rotations and their use

  // --- Tag orientation.
  bool orv_orientation_auto = false;  // the orientation page's choice is re-applied at every load
  std::int32_t device_orientation_selection_value = 0, device_24_orientation_value = 0;
  TagOrientationControls orientation;  // the orientation page, axis lists and sign buttons

  // --- Fly-wire offsets kept for the side file (g x 4096, truncated).
  std::int32_t tdo_fly1_accx = 0, tdo_fly1_accy = 0, tdo_fly1_accz = 0;
  std::int32_t tdo_fly2_accx = 0, tdo_fly2_accy = 0, tdo_fly2_accz = 0;

  // --- Time, date and offsets side file.
  platform::Button tdo_export_file, load_tdo_data_button;
  platform::TextBox file_info_tb;  // free text about the data file, kept in the side file
  // A side file whose replay continues once the reload of the first split it asked for is done.
  std::shared_ptr<const TdoReplay> tdo_pending_replay;
  bool tdo_reload_done = false;  // that reload has run its post-load steps

  CalibrationHooks hooks;
};

}  // namespace trevant
