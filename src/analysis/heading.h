// Attitude from acceleration and magnetic field: the compass-smoothed acceleration, pitch, roll,
// the tilt-compensated magnetic heading with the compass offset, their smoothed copies (the
// heading as a circular mean), the Kalman-filtered heading, the absolute angular velocity (AAV),
// the angular velocity between direction vectors, the heading at the left white line and the
// cumulative share of compass sectors visited; the handlers of their settings, the main loop's
// reactions and the post-load pipeline steps.
//
// Tilt compensation. In the compass frame chosen by the orientation table (axes and signs), the
// smoothed acceleration a gives sp = s4 a_pitch / |a| and sr = s5 a_roll / |a|; then
//   pitch p = -asin(sp),  roll r = -asin(sr / cos p),
//   Xh = m1 cos p - m2 sin p sin r - m3 cos r sin p,  Yh = m2 cos r - m3 sin r,
//   heading = atan2(Yh, Xh) in degrees + 180,
// which undoes the roll about axis 1 and then the pitch about axis 2, so the heading is exact for
// any pitch and roll short of the vertical. Arcsine and arccosine arguments are held to [-1, 1]
// and a zero acceleration counts as level, so no channel ever receives a NaN.
//
// Every operation works on the whole loaded split and does nothing on an empty one.
#pragma once

#include <cstdint>

#include "analysis/running_mean.h"

namespace trevant {

class App;

// Channels 130-132: the integer running mean of 0-2 over the compass acceleration window.
void smooth_acc_for_compass_heading(App& app, WindowSums how = WindowSums::Sliding);

// Pitch, roll and heading (or only the compass offset when it alone changed), then the smoothed
// copies, the Kalman heading, AAV and the angular velocity.
void calculate_magnetic_heading(App& app);

void calculate_pitch_smoothing(App& app, WindowSums how = WindowSums::Sliding);  // 140 -> 67
void calculate_roll_smoothing(App& app, WindowSums how = WindowSums::Sliding);   // 61 -> 68
// 133 -> 69, the circular mean; then the Kalman heading.
void calculate_heading_smoothing(App& app, WindowSums how = WindowSums::Sliding);
// 69 -> 160, 50 events earlier. The filters start from zero on every run.
void run_heading_kalman_filter_channel_160(App& app);
void calculate_aav(App& app);                       // 114
void calculate_angular_velocity(App& app);          // 119
void calc_mag_heading_at_a_point(App& app);         // the attitude at the left white line
void calculate_cumulative_heading_percentage(App& app);  // 71 between the white lines

// The five-degree sector (0-71) of a heading in degrees; headings outside [0, 360) are wrapped.
std::int32_t provide_current_sector(double heading_degrees);

// Settings handlers.
void compass_heading_acc_smoothing_set_button_Click(App& app);
void pitch_smoothing_set_Click(App& app);
void roll_smoothing_set_Click(App& app);
void heading_smoothing_set_Click(App& app);
void aav_stepping_set_button_Click(App& app);
void Compass_offset_set_button_Click(App& app);
void Compass_offset_set_button_actual(App& app);
void kalman_filter_smoothed_heading_cb_CheckedChanged(App& app);
void override_imported_heading_button_Click(App& app);

// After a load: the angular-velocity step becomes the sampling frequency (40 when `freq_det_val`
// does not hold a number), held to the slider's range.
void set_angular_velocity_step_from_frequency(App& app);

// Connects the buttons and boxes, registers the `_val` caches with their reactions and plugs the
// heading's steps into the post-load pipeline. Called once by the application object.
void connect_heading_handlers(App& app);

}  // namespace trevant
