// Magnetometer and accelerometer offsets and scales, and the offsets of the magnetic speed sensor.
//
// The magnetometer offsets (`magxoff`..`magzoff`, on app.analysis) are the centre of the sphere
// the field vector describes when the tag turns in every direction; they are found from the
// extremes between the white lines, from bookmarks selected for magnetometer correction, or typed.
// Every offset change rebuilds the offset-dependent channels: the offset magnetometer (83-85), the
// field magnitude (137), its smoothed copy and difference (138, 142) and the normalised field
// (73-75). The accelerometer offsets are found from the extremes between the white lines or from
// circles fitted to still periods (gravity turning in the XY and XZ planes), or typed; the scale
// factors apply at every load.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trevant {

class App;

// --- Kernels.

// The centre of the extremes of v: (int)((max - min) x 0.5 + min); 0 for no values.
std::int32_t extreme_centre(std::span<const std::int32_t> v);
// The accelerometer offset from extremes that start at 0 (not at the first sample): (min + max) / 2.
std::int32_t acc_extreme_offset(std::span<const std::int32_t> v);

// The offset-dependent channels of one split in one pass.
struct OffsetChannels {
  std::array<std::span<const std::int32_t>, 3> mag;          // CH_MAG_X..Z
  std::array<double, 3> offsets{};                           // magxoff..magzoff
  std::array<std::span<const std::int32_t>, 3> norm_source;  // raw, smoothed or median magnetometer
  std::array<double, 3> norm_offsets{};                      // subtracted from norm_source
  std::array<std::span<std::int32_t>, 3> centroid;           // CH_MAG_CENTROID_X..Z (may be empty)
  std::span<std::int32_t> vecsum;                            // CH_MAG_VECSUM (may be empty)
  std::array<std::span<std::int32_t>, 3> norm;               // CH_MAG_NORM_X..Z (may be empty)
};
// centroid = mag - offset (truncated), vecsum = (int)(|mag - offsets| / 4096 x 4096), norm =
// (int)(v / |v| x 4096) with v = norm_source - norm_offsets; a zero vector normalises to 0.
void offset_channels(const OffsetChannels& c);
// The same, event by event as the operations are described (the reference of the tests and the
// benchmark).
void offset_channels_per_event(const OffsetChannels& c);
// CH_MAG_VECSUM_SMOOTH (the integer running mean of vecsum over `window`, 0 at the ends) and
// CH_MAG_VECSUM_DIFF (|vecsum - smooth|).
void vecsum_smooth_and_diff(std::span<const std::int32_t> vecsum, int window, std::span<std::int32_t> smooth,
                            std::span<std::int32_t> diff);
// Accelerometer scale: v = (int)(v / 4096 x scale x 4096) for both spans.
void scale_channel(std::span<std::int32_t> v, double scale);

// Circle centres from points of one plane (in g): three points at a time, each farther than 0.3 g
// from the others, give one centre; the centres are averaged. `p2_from_start` starts the search for
// the third point at the first point (the XZ plane) rather than after the second.
struct CirclePoint {
  double x = 0, y = 0;
};
struct CircleCentres {
  double a = 0, b = 0;  // the mean centre (0 when no circle counted)
  int count = 0;
  bool ran_out = false;  // the points were not far enough apart for another circle
  std::vector<std::string> lines;  // one console line per circle
};
CircleCentres circle_centres(std::span<const CirclePoint> points, bool p2_from_start, bool b_only);

// How far the field strength varies about the offsets: the standard deviation of |mag - offsets|
// over its mean (0 for a perfect sphere, and when there are fewer than two events).
double field_spread(std::array<std::span<const std::int32_t>, 3> mag, const std::array<double, 3>& offsets);

// --- Operations on the application object.
// The spread of CH_MAG_X..Z about the offsets in force (0 without a split).
double current_mag_spread(const App& app);
// At every load: the spread of the split as loaded, the reference of the calibration steps.
void record_mag_spread_as_loaded(App& app);
// Whether a magnetometer calibration step that takes the spread from `before` to `after` may go
// ahead. It may when it leaves the field no less spherical than before the step and than as the
// split was loaded; otherwise, with `ask`, the question names the figures and No refuses it, and
// without, it is refused (the caller says why). The figures go to the offsets page and the console.
bool mag_step_keeps_sphere(App& app, const std::string& step, double before, double after, bool ask);
// The spread as a percentage for messages ("24.9 %").
std::string spread_percent(double spread);
// A step's spread against the spread now and as loaded (a negative `loaded`: not measured), each
// once: "23 % after it, against 0.05 % now and 0.0516 % as loaded" ("... now and as loaded" when
// the two read the same).
std::string spread_comparison(double after, double before, double loaded);

void normalise_mag_data(App& app);
void do_geomag_offsets(App& app);
// Offsets typed into the three boxes ("Set using above values", or the synthetic sphere's centre):
// taken when they leave the field no less spherical, or the user says so to the question, which
// names `step` and both spreads; else the boxes show the offsets kept and it returns false. A box
// that does not hold a whole number of raw units is named and nothing is applied (false).
bool set_typed_mag_offsets(App& app, const std::string& step);
// The channels made from the magnetometer and the offsets in force (83-85, the field magnitude
// with its smoothed and differential forms), after the magnetometer itself has changed.
void rebuild_mag_offset_channels(App& app);

// The bookmarks the magnetometer correction uses: the first and the last (list positions, -1 when
// none) of those selected for it that lie wholly inside the split in view. The ones between them
// count when selected, clipped to the split.
struct MagCorrectionBookmarks {
  std::int64_t first = -1, last = -1;
  std::int64_t split_first = 0;  // whole-file event of the split's first event
};
// Finds them and lists them on the console ("Bookmarks used for offset", then a blank line).
MagCorrectionBookmarks mag_correction_bookmarks(App& app);
// The offsets from the white lines or from the bookmarks selected for the correction; false when
// the bookmark method found no such bookmark inside the split (nothing changed but the smoothed
// magnetometer, rebuilt without offsets).
// `step` names the button in the question asked when the offsets found would spread the field.
bool determine_mag_centroid(App& app, const std::string& step = "Calc primary mag offsets");
// What the offset buttons say when the bookmark method finds no bookmark to use.
inline constexpr const char* kNoMagCorrectionBookmark =
    "No bookmark selected for the magnetometer correction lies wholly inside the loaded split: tick \"Select "
    "bookmarks for the correction with Alt + right click\" and Alt + right click on bookmarks in trace image 1 "
    "(or choose \"Use white lines to define mag sphere\"), then try again.";
void opengl_def_mag_sphere_Click(App& app);
void transfer_acc_to_mag_button_Click(App& app);
void calculate_acc_offsets(App& app);
void acc_offsets_set_Click(App& app);
// The main loop's reaction to `set_acc_offsets`: the typed offsets into the sliders.
void apply_typed_acc_offsets(App& app);
void accel_offsets_scale_auto_button_Click(App& app);
void acc_scale_set_button_Click(App& app);
void clean_mag_y_button_Click(App& app);
// During each load: the scale factors and the magnetometer-Y clean-up.
void acc_scale_factors(App& app);
void determine_mag_speed_centroid(App& app);
void do_spd_mag_offsets(App& app);
void heading_test_button_Click(App& app);

void connect_mag_offset_handlers(App& app);

}  // namespace trevant
