/*
 * Builds every control of the calibration pages on the registry, each under its registry name and
 * with its starting text, then sets the few starting states that a text alone cannot give. The
 * starting texts are the page defaults: a time offset of 7 h 22 min 0 s, a mag sphere radius of
 * 0.3 (the same as the `mag_sphere_radius` field), an accelerometer correction of 0.04 and unit
 * accelerometer scales. The ellipsoid, rotation and orientation parts take the same registry and
 * build their own controls. The plain value fields are not touched here and keep the initialisers
 * of their declarations.
 */
#include "calibration/calibration_state.h"

namespace trevant {

CalibrationState::CalibrationState(platform::ControlRegistry& r)
    : hour_offset(r, "hour_offset", "7"),
      minute_offset(r, "minute_offset", "22"),
      second_offset(r, "second_offset", "0"),
      time_offset_at_whiteline_cb(r, "time_offset_at_whiteline_cb",
                                  "Set time beginning at left white line, Change date/time before this point to match)"),
      offset_set(r, "offset_set", "Set time for ORV data set from white line"),
      set_zero_time(r, "set_zero_time", "Set time to 00:00:00 from left white line"),
      set_start_date_button(r, "set_start_date_button", "Set start date on Orvalo data"),
      time_offset_lock_label(r, "time_offset_lock_label",
                             "Times changed for this file: the boxes above and the time buttons unlock when a file is analysed again"),
      geomag_offset_x_tb(r, "geomag_offset_x_tb", "0"),
      geomag_offset_y_tb(r, "geomag_offset_y_tb", "0"),
      geomag_offset_z_tb(r, "geomag_offset_z_tb", "0"),
      geomag_offset_set_button(r, "geomag_offset_set_button", "Set using above values"),
      opengl_mag_find_method_combo(r, "opengl_mag_find_method_combo"),
      opengl_mag_centroid(r, "opengl_mag_centroid", "Calc primary mag offsets"),
      wireless_mag_correct_button(r, "wireless_mag_correct_button", "Correct mag"),
      combo_data_set_norm_raw_or_smooth(r, "combo_data_set_norm_raw_or_smooth"),
      opengl_mag_sphere_value(r, "opengl_mag_sphere_value", "0.3"),
      opengl_def_mag_sphere(r, "opengl_def_mag_sphere", "Calc mag white sphere radius"),
      transfer_acc_to_mag_button(r, "transfer_acc_to_mag_button", "Copy Acc channels data --> Mag channels"),
      calibrate_offsets(r, "calibrate_offsets", "Auto-calibrate offsets"),
      acc_offsets_set(r, "acc_offsets_set", "Set"),
      auto_accel_correct_tb(r, "auto_accel_correct_tb", "0.04"),
      accel_offsets_scale_auto_button(r, "accel_offsets_scale_auto_button", "Auto offset/scale"),
      acc_scale_x_tb(r, "acc_scale_x_tb", "1.0"),
      acc_scale_y_tb(r, "acc_scale_y_tb", "1.0"),
      acc_scale_z_tb(r, "acc_scale_z_tb", "1.0"),
      acc_scale_set_button(r, "acc_scale_set_button", "Set"),
      clean_mag_y_button(r, "clean_mag_y_button", "MagY clean - specific to 1 datafile"),
      geomag_spd_offset_x_tb(r, "geomag_spd_offset_x_tb", "0"),
      geomag_spd_offset_y_tb(r, "geomag_spd_offset_y_tb", "0"),
      geomag_spd_offset_z_tb(r, "geomag_spd_offset_z_tb", "0"),
      mag_speed_calib_button(r, "mag_speed_calib_button", "Calibrate"),
      geomag_spd_offset_set_button(r, "geomag_spd_offset_set_button", "Set"),
      heading_test_button(r, "heading_test_button", "View Orvalo"),
      mag_spread_label(r, "mag_spread_label", "No magnetometer calibration step yet"),
      find_centroid_button(r, "find_centroid_button", "Find centroid"),
      store_centroid_button(r, "store_centroid_button", "Store centroid"),
      export_centroids(r, "export_centroids", "Save centroids"),
      load_centroids(r, "load_centroids", "Load centroids"),
      centroid_combo(r, "centroid_combo"),
      centroid_x_tb(r, "centroid_x_tb"),
      centroid_y_tb(r, "centroid_y_tb"),
      centroid_z_tb(r, "centroid_z_tb"),
      centroid_time_start_tb(r, "centroid_time_start_tb"),
      centroid_time_stop_tb(r, "centroid_time_stop_tb"),
      centroid_pressure_start_tb(r, "centroid_pressure_start_tb"),
      centroid_pressure_stop_tb(r, "centroid_pressure_stop_tb"),
      view_centroids_cb(r, "view_centroids_cb", "Show centroids in 3-D"),
      ellipsoid(r),
      rotation(r),
      orientation(r),
      tdo_export_file(r, "tdo_export_file", "Export Time/Date/Offsets (.tdo) file"),
      load_tdo_data_button(r, "load_tdo_data_button", "Load TDO file"),
      file_info_tb(r, "file_info_tb") {
  // The centroid list stays disabled until "Find centroid" or "Load centroids" enables it. The
  // lock label stays hidden until a time change locks the offset boxes and buttons.
  centroid_combo.set_enabled(false);
  time_offset_lock_label.set_visible(false);
  // The box holds free text about the data file that is kept in the side file, so it must take
  // more than one line.
  file_info_tb.set_multiline(true);
  // The item order fixes what the cached index means: 0 takes the mag sphere from the white lines
  // and 1 from the selected bookmarks. The ellipsoid search sets the cached value to 1 for the
  // length of its offset step and then puts the user's choice back.
  opengl_mag_find_method_combo.set_items(
      {"Use white lines to define mag sphere", "Use selected bookmarks to define mag sphere"});
  opengl_mag_find_method_combo.set_selected_index(0);
  // Index 0 normalises the raw magnetometer, 1 the smoothed and 2 the median-filtered one.
  // Selecting 0 here matches the starting value 0 of `combo_data_set_norm_raw_or_smooth_val`.
  combo_data_set_norm_raw_or_smooth.set_items({"Norm raw mag", "Norm smoothed mag", "Norm median mag"});
  combo_data_set_norm_raw_or_smooth.set_selected_index(0);
}

}  // namespace trevant
