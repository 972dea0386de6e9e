// Where the calibration controls sit: the time offsets and the start date on the time and date
// page. Every control gets its designer name as its tooltip.
#include <vector>

#include "app/app.h"
#include "calibration/calibration_ops.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid.h"
#include "calibration/orientation.h"

namespace trevant {
namespace {
// Sets each row's tooltip to its control's name, skipping rows without a control, then hands the
// whole list to platform::place_rows for the named page.
void place(const char* page, const std::vector<platform::PageRow>& rows) {
  for (const auto& r : rows)
    if (r.control) r.control->set_tool_tip(std::string(r.control->name()));
  platform::place_rows(page, rows);
}
}  // namespace

// Fills the time and date page and the offsets page with controls from app.calibration, then lets
// the orientation and ellipsoid modules place their own controls. Each row gives a control's
// address, its label (empty for none), its group title and a number. Controls such as the hour,
// minute and second boxes share both the Time offset title and the number 0.
void place_calibration_pages(App& app) {
  // The rows take addresses of members through this reference, so they point at the application's
  // own controls rather than at copies.
  CalibrationState& c = app.calibration;
  // A group title used by several rows is held in one variable, so every row of that group carries
  // identical text.
  const char* to = "Time offset";
  place("tab_time_date", {
                             {&c.hour_offset, "Hours:", to, 0},
                             {&c.minute_offset, "Minutes:", to, 0},
                             {&c.second_offset, "Seconds:", to, 0},
                             {&c.time_offset_at_whiteline_cb, "", to, 1},
                             {&c.offset_set, "", to, 2},
                             {&c.set_zero_time, "", to, 3},
                             {&c.time_offset_lock_label, "", to, 4},
                             {&c.set_start_date_button, "", "Recording date", 1},
                             {&c.tdo_export_file, "", "Corrections file (.tdo)", 0},
                             {&c.load_tdo_data_button, "", "Corrections file (.tdo)", 0},
                             {&c.file_info_tb, "File information:", "Corrections file (.tdo)", 1},
                         });
  // These are the titles of the three offset groups on the offsets page; the centroid rows spell
  // their group title out instead.
  const char* mg = "Magnetometer offsets";
  const char* ac = "Accelerometer offsets and scale";
  const char* sp = "Magnetic speed sensor offsets";
  place("tab_offsets", {
                           {&c.geomag_offset_x_tb, "Mag offset X (raw units):", mg, 0},
                           {&c.geomag_offset_y_tb, "Y:", mg, 0},
                           {&c.geomag_offset_z_tb, "Z:", mg, 0},
                           {&c.geomag_offset_set_button, "", mg, 0},
                           {&c.opengl_mag_find_method_combo, "Offsets from:", mg, 1},
                           {&c.opengl_mag_centroid, "", mg, 1},
                           {&c.wireless_mag_correct_button, "", mg, 1},
                           {&c.combo_data_set_norm_raw_or_smooth, "Heading based on", mg, 2},
                           {&c.opengl_mag_sphere_value, "White sphere radius (gauss):", mg, 3},
                           {&c.opengl_def_mag_sphere, "", mg, 3},
                           {&c.transfer_acc_to_mag_button, "", mg, 4},
                           {&c.clean_mag_y_button, "", mg, 4},
                           {&c.heading_test_button, "", mg, 4},
                           {&c.mag_spread_label, "Field strength spread:", mg, 5},
                           {&c.calibrate_offsets, "", ac, 0},
                           {&c.acc_offsets_set, "Typed offsets:", ac, 0},
                           {&c.auto_accel_correct_tb, "Still below VeDBA (g):", ac, 1},
                           {&c.accel_offsets_scale_auto_button, "", ac, 1},
                           {&c.acc_scale_x_tb, "Scale X:", ac, 2},
                           {&c.acc_scale_y_tb, "Y:", ac, 2},
                           {&c.acc_scale_z_tb, "Z:", ac, 2},
                           {&c.acc_scale_set_button, "", ac, 2},
                           {&c.geomag_spd_offset_x_tb, "Offset X (raw units):", sp, 0},
                           {&c.geomag_spd_offset_y_tb, "Y:", sp, 0},
                           {&c.geomag_spd_offset_z_tb, "Z:", sp, 0},
                           {&c.geomag_spd_offset_set_button, "", sp, 0},
                           {&c.mag_speed_calib_button, "", sp, 1},
                           {&c.find_centroid_button, "", "Centroids", 0},
                           {&c.store_centroid_button, "", "Centroids", 0},
                           {&c.export_centroids, "", "Centroids", 0},
                           {&c.load_centroids, "", "Centroids", 0},
                           {&c.centroid_combo, "Stored centroids:", "Centroids", 1},
                           {&c.view_centroids_cb, "", "Centroids", 1},
                           {&c.centroid_x_tb, "Direction X:", "Centroids", 2},
                           {&c.centroid_y_tb, "Y:", "Centroids", 2},
                           {&c.centroid_z_tb, "Z:", "Centroids", 2},
                           {&c.centroid_time_start_tb, "Start time:", "Centroids", 3},
                           {&c.centroid_time_stop_tb, "Stop time:", "Centroids", 3},
                           {&c.centroid_pressure_start_tb, "Start pressure (bar):", "Centroids", 4},
                           {&c.centroid_pressure_stop_tb, "Stop pressure (bar):", "Centroids", 4},
                       });
  // These two calls come after both place calls, so their controls are placed after all the rows
  // above.
  place_orientation_controls(app);
  place_ellipsoid_page(app);
}

}  // namespace trevant
