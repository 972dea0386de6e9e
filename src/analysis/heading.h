// Attitude from acceleration and magnetic field: the compass-smoothed acceleration, pitch, roll,
// the tilt-compensated magnetic heading with the compass offset, their smoothed copies (the
// heading as a circular mean), the Kalman-filtered heading, the absolute angular velocity (AAV),
// the angular velocity between direction vectors, the heading at the left white line and the
// cumulative share of compass sectors visited; the handlers of their settings, the main loop's
// reactions and the post-load pipeline steps.
//
// Tilt compensation. In the compass frame chosen by the orientation table (axes and signs), the
// smoothed acceleration a gives sp = s4 a_pitch / |a|, sr = s5 a_roll / |a| and, along the third
// axis, st = s6 a_third / |a|. The sixth sign s6 is set by hand (+1 or -1, for animals that rest
// inverted) or chosen automatically: the one that makes the median third-axis component of the
// computed events negative, so the orientation held most of the time counts as upright. Neither
// the handedness of the sensor nor whether it reads gravity or specific force can be told from
// signs 4 and 5 alone: the data tell. When that median is 0 the sign falls back to
// s4 s5 e(pitch axis, roll axis, third axis), which makes the frame right-handed (e = +1 for a
// cyclic order of the axes x, y, z, -1 otherwise). Then
//   pitch p = -asin(sp),  sin r = -sr / cos p,  cos r = sign(-st) sqrt(1 - sin^2 r),
//   roll r = atan2(sin r, cos r) in (-180, 180],
//   Xh = m1 cos p - m2 sin p sin r - m3 cos r sin p,  Yh = m2 cos r - m3 sin r,
//   heading = atan2(Yh, Xh) in degrees + 180,
// which undoes the roll about axis 1 and then the pitch about axis 2, so the heading is exact for
// any pitch short of the vertical and any roll. The third axis tells an upright animal (st < 0)
// from an inverted one; when the pitch and roll settings name the same axis there is no third
// axis and cos r >= 0 (roll in -90 to 90, the arcsine form). Every sine and cosine follows from
// the normalised components: per event only one inverse function per stored angle is evaluated.
// Arcsine arguments are held to [-1, 1] and a zero acceleration counts as level, so no channel
// ever receives a NaN.
//
// The smoothed heading and the smoothed roll are circular means (of the angle's cosine and
// sine); AAV takes the roll difference wrapped into -180 to 180 degrees.
//
// Every operation works on the whole loaded split and does nothing on an empty one.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/running_mean.h"

namespace trevant {

class App;

// The acceleration and field of one event in the compass frame, signs applied: the pitch, roll
// and third acceleration components divided by the length of the acceleration vector (all 0
// for a zero vector), and the magnetic field along compass axes 1-3.
struct CompassFrameEvent {
  double sp = 0, sr = 0, st = 0;
  double m1 = 0, m2 = 0, m3 = 0;
};
struct EventAttitude {
  double pitch_deg = 0, roll_deg = 0;
  double heading_deg = 0;      // in [0, 360] when heading_known
  bool heading_known = false;  // false when the horizontal field is zero
};
// Pitch, roll and heading of one event by the formulas above; `third_axis` false when the pitch
// and roll settings name the same axis (st is then not read).
EventAttitude event_attitude(const CompassFrameEvent& e, bool third_axis);
// The same for a block of events at once, with vectorised inverse functions: within 1e-9
// degrees of event_attitude, and heading_known exactly as there.
void event_attitudes(std::span<const CompassFrameEvent> events, bool third_axis, std::span<EventAttitude> out);

// The sign of the third acceleration axis for pitch and roll axes 0-2 (x, y, z) and their
// signs: the one that makes (pitch axis x s4, roll axis x s5, third axis x sign) right-handed.
// 0 when both name the same axis.
int third_axis_sign(int pitch_axis, int roll_axis, int s4, int s5);
// The third axis's sign in force: the sixth sign when it is +1 or -1; for Automatic (0) the sign
// that makes the median of the third axis's readings `third` negative (the upper middle value
// for an even count), or `fallback` when that median is 0 or there are no readings.
int chosen_third_axis_sign(int sixth_sign, std::span<const std::int32_t> third, int fallback);

// The circular running mean of an angle channel (counts_per_degree counts per degree) over the
// window of the running mean (running_mean.h): the angle of the summed unit vectors of the 2h
// events t - h to t + h - 1, in -180 to 180 degrees; events outside h to n - h are not written.
void circular_running_mean(std::span<const std::int32_t> in, double counts_per_degree, int w, WindowSums how,
                           std::span<std::int32_t> out);
inline constexpr double kRollCountsPerDegree = 500.0;  // pitch and roll channels: degrees x 500

// The difference a - b of two angles in degrees wrapped into [-180, 180): the short way round.
double wrapped_difference_deg(double a, double b);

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
