// The dead-reckoning instance (type 11) in the scene: the integrated track (gps/dead_reckoning.h)
// placed into the instance's rows. Colours by source, the drawing box (longitude stretch, aspect,
// extents in metres and their rounded labels), the white-line point, centring, the vertical stack
// and the side height graph; the VeDBA against GPS speed plot; the correction hairs' colours.
//
// Every point keeps its longitude, latitude and kept altitude (`dr_long_lat_alt`) beside its scene
// coordinates, so the exports read positions that the drawing's scaling never touched.
#pragma once

#include <cstdint>
#include <span>

#include "gps/dead_reckoning.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

// The rounded label of an extent in metres and its grid divisions: below 10 m the next even whole
// number (divisions 2, 4, 3, 4, 2 for 2 ... 10), from 10 m up the two leading digits raised to the
// next even pair (140 for 137, 160 for 146) with 4 divisions. An extent that is not above 0 gives
// label 0.
struct DrScaleLabel {
  std::int64_t label = 0;
  std::int32_t divisions = 0;
};
DrScaleLabel dr_round_scale(double extent_m);

// The VeDBA against GPS speed plot over the events of [start, stop] that carry a fix number:
// x from smoothed VeDBA, y from CH_GPS_MEAN_VEL / 4096, each normalised to -1 ... 1 over its range
// (seeded with the start event's values; minima 0 with `zero_origin`; a flat range gives 0).
// Green below `threshold` (g), red otherwise. Writes the ranges and the point count into `v`.
std::int32_t dr_vedba_gps_speed_plot(const SplitView& split, std::int64_t start, std::int64_t stop, double threshold,
                                     bool zero_origin, std::span<double> xy, std::span<float> rgba, Visualisation& v);

struct DrSceneInputs {
  SplitView split;
  ColourInputs colours;
  std::span<const double> undulation;  // per event; missing events read 0
  std::int64_t left_white_line = 0;    // values_slider_value
  std::int64_t left_extreme = 0;       // Left_extreme_value
  int background_mode = 0;             // 3: white background (mono colour 0 is black there anyway)
  bool full_builder = true;            // which builder made the track (the height map differs)
};

struct DrSceneRows {
  std::span<double> xyz;                 // 3 per point
  std::span<double> rgba;                // 4 per point
  std::span<std::int32_t> reference;     // 1
  std::span<std::int32_t> info;          // 1
  std::span<double> long_lat_alt;        // 3
  std::span<std::int32_t> timing;        // 7
  std::span<double> alternate_height;    // 1
  std::span<double> height_map;          // 4
  std::span<float> height_map_colour;    // 6
  std::span<double> stack;               // 6
  std::span<float> stack_colour;         // 8
  std::span<double> overlay;             // 3 per overlay fix: longitude, latitude, height in; scene out
  std::int64_t rows() const { return static_cast<std::int64_t>(reference.size()); }
};

// Places track `t` (built over v.start_event ... v.stop_event) into `rows`: point_count, the
// per-point rows, the colours and the drawing box, and the instance's bounds, extents, labels,
// white-line point and centre. Returns the correction hairs in scene units (after centring) when
// v.dr_correction_hairs is on and the track has segments.
DrCorrectionHairs place_dead_reckoned_track(const DeadReckonedTrack& t, const DrSceneInputs& in, Visualisation& v,
                                            DrSceneRows rows);

// The colour-map index of fraction f: trunc(999 f) held to 0 ... 999; f not finite gives 0.
int dr_fraction_index(double f);

}  // namespace trevant
