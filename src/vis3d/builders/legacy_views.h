// The older 3-D pages' own views, kept beside the instance types that took them over: the
// sky-scraper spherical histogram over the view, the ball of direction vectors pushed out by a
// height channel with its colours, the orientation sphere's colours, and the small capture of
// normalised magnetometer vectors ("nop"). They work on main-window arrays and read their settings
// from the older pages' controls. Kernels here; the operations are in legacy_views_ops.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/gps_graph.h"
#include "vis3d/builders/sky_sphere.h"

namespace trevant {

// The legacy channel table (ball height and colour, orientation colour): 0 acceleration length,
// 1 static acceleration length, 2 VeDBA, 3 ODBA, 4 VeSBA, 5 VeSBA+, 6 temperature (/100),
// 7 pressure (/1000), 8-10 acceleration, 11-13 static acceleration, 14-16 magnetic field less its
// offsets, 17-19 smoothed field, 20-22 normalised field, 23 angular velocity, 24 spare 115,
// 25 analogue, 26 smoothed analogue, 27 field vector sum, 28 smoothed, 29 its difference,
// 30 smoothed VeDBA (all / 4096 unless given); the orientation colours add 32 heading,
// 33 pitch change (/500), 34 heading change, 35 orientation cosine (/500). Other indices read 0.
inline constexpr int kLegacyChannels = 31;
inline constexpr int kLegacyBallTime = 30;     // ball colours: 30 and above are the time
inline constexpr int kLegacyOsphereTime = 31;  // orientation colours: the time
inline constexpr int kLegacyOsphereChannels = 36;
double legacy_channel_value(const SplitView& split, int index, std::int64_t i, const MagnetometerOffsets& mag);

// What the older views keep on the main window.
struct LegacyViewsState {
  // ---- sky scraper (and the instance form's main-window values) ----
  std::vector<double> sky_sphere, sky_sphere_log;  // 12 layers of kSkyFacets, made at first use
  std::vector<std::uint8_t> sky_sphere_log_bool;
  std::vector<double> dubai_vectors;               // x, y, z per facet (the event's frame)
  std::int32_t buildings = 0, dubai_ring_count_var = 0, sky_max = 0;
  std::array<double, kLegacySkyLayers> dubai_min_array{}, dubai_max_array{};
  double building_log_base = 0;
  bool sky_data_valid = false, sky_scraper_calculating = false;
  bool sky_scraper_stop = false;  // a click during the run asked it to stop
  int which_3d_dubai_plot_processing = 0;  // instance (from 1) whose facets are being assigned
  int sky_channel = 0;                     // the layer shown and exported
  FacetGeometry sky_geometry;              // the facets of the last assignment
  std::array<double, 3> pitch_heading_temp{};
  // Events assigned during a run of the older assignment (its channel keeps facet 0 as "none").
  std::vector<std::uint8_t> sky_assigned;

  // ---- ball ----
  std::vector<double> ball_data, ball_data_full_norm;                // x, y, z per point
  std::vector<double> ball_colour_data, ball_colour_data_full_norm;  // r, g, b, a per point
  std::vector<std::int64_t> ball_events;                             // the event of each point

  // ---- orientation colours ----
  std::vector<double> osphere_array_colour, osphere_array_colour_full;  // r, g, b, a per event
  double osphere_lock_col_min = 0, osphere_lock_col_max = 1;

  // ---- nop capture ----
  std::vector<double> nop_data, nop_data_colour;  // 3 and 4 per captured event
  std::int32_t nop_size = 0;

  // ---- the data slide's pause ----
  bool slide_skyscraper_pause_button = false;
};

// ---- ball ----
struct LegacyBallInputs {
  SplitView split;
  MagnetometerOffsets mag;
  std::span<const double> pass_data;        // 9 vectors (dotplot.h)
  std::span<const std::uint8_t> selected;   // sky_sphere_selected
  std::int64_t left = 0, right = -1;        // the view, inclusive
  int which = 0;                            // 0 static acceleration, 1 magnetic field, 2 smoothed field
  int height = 0;                           // legacy table index
  double radius_factor = 1;                 // opengl_ball_radius_val / 200
};
// Points of the view's events with a selected cell and a non-zero vector: the unit vector times
// 1 + (height - min) k / (max - min), with the view's limits into ball_data and the split's into
// ball_data_full_norm (equal limits: radius 1).
void build_legacy_ball(const LegacyBallInputs& in, LegacyViewsState& s);

// The colour rule of the older pages over the values of a list of points.
struct LegacyColourRule {
  bool by_channel = false;
  double single = 0.5;        // map position when not by channel (negative: white)
  double alpha = 1;
  std::span<const double> map;  // 1,000 entries of 3 (one map)
};
// rgba (4 per value) of `values` with the limits lo, hi (equal limits: position 1).
void legacy_colours(std::span<const double> values, double lo, double hi, const LegacyColourRule& rule,
                    std::vector<double>& rgba);

// nop capture: the normalised magnetic field (vector 4 of pass_data) of events first ... last.
void nop_capture(std::span<const double> pass_data, std::int64_t events, std::int64_t first, std::int64_t last,
                 LegacyViewsState& s);
// Every captured point coloured red, green, blue (0-255; out of range held) / 255, alpha 1.
void nop_set_colour(LegacyViewsState& s, double red, double green, double blue);

}  // namespace trevant
