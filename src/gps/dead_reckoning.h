// Dead reckoning: the animal's path integrated from the tag's own channels, one step per event
// along the smoothed heading, with a step length from VeDBA (or a constant per marked-event
// class), an optional drift step, and a height from pressure or pitch; and the correction of
// that path against GPS fixes, segment by segment.
//
// The integrator works on plain arrays: the channels of one split (int32, in their stored
// fixed-point scales) and the fix table's positions. It writes the track in degrees and metres;
// placing it into the scene is the visualisation builder's job.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace trevant {

// Radius of the sphere of every dead-reckoning step, metres. Distances between track points and
// fixes use the haversine radius of long_lat_to_distance instead.
inline constexpr double kDeadReckoningRadius = 6378100.0;

// Stored scales of the channels the integrator reads.
inline constexpr double kDrHeadingScale = 4096.0;    // CH_HEADING_SMOOTH: degrees x 4096
inline constexpr double kDrVedbaScale = 4096.0;      // CH_VEDBA(_SMOOTH): g x 4096
inline constexpr double kDrPressureScale = 100000.0; // CH_PRESSURE_SMOOTH: hbar x 100000
inline constexpr double kDrPitchScale = 500.0;       // CH_PITCH_SMOOTH: degrees x 500

// Exponent and factor of the barometric altitude a = (1 - (p / p0)^k) x 44330 m.
inline constexpr double kBarometricExponent = 0.19029495718363465;
inline constexpr double kBarometricMetres = 44330.0;

struct LongLat {
  double lon = 0;  // degrees
  double lat = 0;  // degrees
};

// One step of `step_m` metres along `bearing_deg` from `from` on the dead-reckoning sphere.
LongLat dr_destination(LongLat from, double step_m, double bearing_deg);

// Initial great-circle bearing from `a` to `b`, degrees in [0, 360).
double dr_initial_bearing(LongLat a, LongLat b);

// Altitude in metres of pressure p (hbar) against the reference pressure p0 (hbar).
double dr_barometric_altitude(double p_hbar, double p0_hbar);

// The height the integration gives an event of pressure channel value `pressure` (hbar x 100000):
// the pressure in hbar, or with `altitude_metres` its barometric altitude against p0.
double dr_pressure_height(std::int32_t pressure, double p0_hbar, bool altitude_metres);

// Bearing in degrees brought into [-180, 180).
double dr_wrap_180(double deg);

struct DeadReckoningSettings {
  bool use_pitch_2 = true;          // dr_use_pitch_2: 3-D track; off: flat (heights 0)
  bool pressure_not_pitch = true;   // dr_pressure_not_pitch: heights from pressure, else from pitch
  bool altitude_metres = false;     // dr_altitude_metres: pressure as altitude in metres, else hbar
  double ground_pressure = 1000.0;  // p0, hbar; not finite or not above 0: 1000
  std::int32_t pitch_offset = 0;    // dr_pitch_offset, degrees
  bool stack_source_vedba = false;  // dr_stack_source != 0: a point's height is its smoothed VeDBA
  bool vedba_limit = false;         // dr_vedba_limit
  double vedba_limit_value = 1.5;   // dr_vedba_limit_value, g
  // dr_threshold_coeff: T and C at 0 and 1 for all events, at 2m and 2m + 1 for marked value m.
  std::array<double, 22> threshold_coeff{};
  // dr_threshold_mode: entry m - 1 serves value m, entry 0 all events.
  std::array<bool, 10> threshold_mode{true, true, true, true, true, true, true, true, true, true};
  bool full_builder = true;         // dr_full_builder: the full builder; off: the simple one
  bool marked_events = false;       // dr_marked_events
  bool wind_vector = false;         // dr_wind_vector_2
  double wind_direction = 0;        // dr_wind_direction, degrees
  double wind_speed = 0;            // dr_wind_speed, metres per event
  double wind_multiplier = 1.0;     // dr_wind_multiplier
  std::int32_t height_graph = 0;    // dr_height_graph: 0 off, 1 against points, 2 against distance
  LongLat start{};                  // dr_start_long, dr_start_lat
  double start_alt = 0;             // dr_start_alt (pitch heights start here)

  bool gps_correction = false;                  // dr_gps_correction
  std::int32_t gps_undersample = 1;             // dr_gps_undersample: fixes per segment (held to >= 1)
  bool gps_first_last_only = false;             // dr_gps_first_last_only
  bool gps_ground_truth_marked_events = false;  // dr_gps_ground_truth_marked_events
  std::int32_t gps_ground_truth_value = 1;      // dr_gps_ground_truth_value
  bool gps_link_extremes = false;               // the first fix of the range is the first present fix
  // dr_gps_corr_start_at_first_gps with dr_inherit_last_gps and dr_gps_correction on (whether the
  // fixes are drawn over the track plays no part): the track begins at the range's first GPS
  // point, from its fix.
  bool start_at_first_gps = false;
};

// The channels of the loaded split, indexed by event. Empty optional spans read as 0.
struct DeadReckoningInput {
  std::span<const std::int32_t> heading;       // CH_HEADING_SMOOTH (required)
  std::span<const std::int32_t> vedba;         // CH_VEDBA_SMOOTH or CH_VEDBA, the step source
  std::span<const std::int32_t> vedba_smooth;  // CH_VEDBA_SMOOTH, heights with stack_source_vedba
  std::span<const std::int32_t> pressure;      // CH_PRESSURE_SMOOTH
  std::span<const std::int32_t> pitch;         // CH_PITCH_SMOOTH
  std::span<const std::int32_t> marked;        // CH_MARKED_EVENTS
  std::span<const std::int32_t> fix_number;    // CH_GPS_FIX_NUMBER (1-based fix of the event, 0 none)
  std::span<const std::int32_t> fix_present;   // CH_GPS_FIX_PRESENT
  // The fix table's positions, 6 values per fix (long, lat, height, day, month, year); fix
  // number F sits at index F - 1. Fix numbers past its end are ignored.
  std::span<const double> fix_long_lat_height;
  std::int64_t start_event = 0;  // first event of the range (the track's origin)
  std::int64_t stop_event = 0;   // last event of the range, inclusive
};

// Per-segment results of the correction (the instance's correction lists), one entry per segment.
struct DrCorrectionLists {
  std::vector<std::int32_t> start_fix, end_fix;
  std::vector<std::int32_t> start_point, stop_point, middle_point;
  std::vector<float> display_angle;     // degrees in [0, 360)
  std::vector<float> range_difference;  // |GPS - DR chord|, metres
  std::vector<float> dr_distance;       // DR chord, metres
  std::vector<float> gps_distance;      // GPS chord, metres
  std::vector<float> dr_bearing;        // degrees in [0, 360)
  std::vector<float> gps_bearing;       // degrees in [0, 360)
  std::vector<double> dr_path_distance; // summed step lengths of the first run, metres
  // Bearing correction (degrees) and range factor of the second run; not applied to a segment
  // whose misclosure is spread instead (no GPS chord, or a DR chord under a tenth of its path).
  std::vector<double> beta;
  std::vector<double> rho;
  void clear();
  std::size_t size() const { return start_fix.size(); }
};

struct DeadReckonedTrack {
  // One row per point; row 0 is the start.
  std::vector<LongLat> position;
  std::vector<double> height;            // drawn height (altitude, pressure, pitch height or VeDBA)
  std::vector<double> kept_altitude;     // the altitude (or pressure) whatever is drawn
  std::vector<std::int32_t> reference;   // event of the point minus the start event
  std::vector<std::int32_t> info;        // marked-event value (or 1/0 above/below threshold) of its step
  std::vector<double> height_graph_x;    // side-graph x: the point number, or metres travelled
  double kept_altitude_min = 0, kept_altitude_max = 0;  // over points 1 onward (height graph)

  std::int64_t start_event = 0;          // after a move to the first GPS point
  std::int32_t gps_undersample = 1;      // the value used (first/last-only rewrites it)
  DrCorrectionLists lists;
  // gps_dr_correction: per segment the bearing correction in [-180, 180) and GPS - DR metres.
  std::vector<double> gps_dr_correction;
  double dr_distance = 0, gps_distance = 0;  // the last segment's chords
  // Segments whose DR chord was under a tenth of their DR path: their misclosure was spread along
  // the path in place of the rotation and scaling.
  std::int32_t spread_segments = 0;
  std::size_t point_count() const { return position.size(); }
  void reset_results();  // everything but the rows, which each build empties itself
};

// The builders write into `into`, reusing the storage of its rows from an earlier build (an
// instance keeps its track between builds, so a rebuild allocates nothing).
//
// The simple builder: steps of 1 m (or the class constant C with marked events) along the heading.
void build_dead_reckoning_simple(const DeadReckoningInput& in, const DeadReckoningSettings& s, DeadReckonedTrack& into);

// The full builder: steps from VeDBA per threshold class, drift, and the GPS correction.
void build_dead_reckoning_full(const DeadReckoningInput& in, const DeadReckoningSettings& s, DeadReckonedTrack& into);

// The builder the settings select (full_builder: the full one).
void build_dead_reckoning(const DeadReckoningInput& in, const DeadReckoningSettings& s, DeadReckonedTrack& into);
DeadReckonedTrack build_dead_reckoning(const DeadReckoningInput& in, const DeadReckoningSettings& s);

// Compares one finished first-run segment with its GPS chord: appends to `lists` (points, chords,
// bearings, display angle and range difference) and returns the bearing correction
// b_gps - b_dr in degrees. `points` are the track's positions so far.
double dr_gps_correction_fn(LongLat gps_start, LongLat gps_stop, std::span<const LongLat> points,
                            std::int32_t dr_start_point, std::int32_t dr_stop_point, DrCorrectionLists& lists);

// Step length of one event: VeDBA v (g) against class threshold T and coefficient C.
double dr_threshold_step(double v, double threshold, double coeff, bool mode);

// The bearing and range error plot of the segments of gps_dr_correction: entry k at
// x = (k / n - 0.5) x 2, y = the value normalised to -1..1 (0 when all values are equal).
struct DrErrorPlot {
  std::vector<double> bearing_xy, range_xy;  // 2 per entry
  double bearing_min = 0, bearing_max = 0, bearing_mean_y = 0;
  double range_min = 0, range_max = 0, range_mean_y = 0;
};
inline constexpr std::array<double, 4> kDrBearingErrorColour{0.0, 1.0, 0.0, 0.75};
inline constexpr std::array<double, 4> kDrRangeErrorColour{0.8, 0.2, 0.3, 0.75};
DrErrorPlot dr_bearing_range_error_plot(std::span<const double> gps_dr_correction);

// Correction hairs: per segment a short line from the scene position of its middle point,
// pointing along the display angle (relative mode) or the DR bearing (DR-absolute mode), its
// length the hair length x (0.5 to 1.5 by the segment's range difference against the others).
// `scene_xyz` holds the track's scene coordinates, 3 per point.
struct DrCorrectionHairs {
  std::vector<float> ends;                // 6 per hair: start x, y, z, end x, y, z
  std::vector<std::int32_t> colour_index; // entry of colour map 0 of each hair, 0 to 999
};
DrCorrectionHairs dr_correction_hairs(const DrCorrectionLists& lists, std::span<const double> scene_xyz, bool relative,
                                      double hair_length);

}  // namespace trevant
