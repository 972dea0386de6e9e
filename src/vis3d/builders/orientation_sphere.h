// The orientation sphere (type 6): each event's pitch and heading turn the unit vector (1, 0, 0),
// so the points trace where the body axis pointed; beside the points the three orientation-change
// channels (pitch change, folded heading change, cosine between consecutive points) are written
// into the split, and the points are coloured.
#pragma once

#include <cstdint>
#include <span>

#include "vis3d/builders/dotplot.h"

namespace trevant {

// The colour list's entries beyond the common 48.
inline constexpr int kOsphereColourTime = 48;      // point order n / N x 0.999
inline constexpr int kOsphereColourMarked = 49;    // the marked-event colour, black for 0
inline constexpr int kOsphereColourWork1 = 50;     // CH_OSPHERE_WORK1 / 500
inline constexpr int kOsphereColourWork2 = 51;     // CH_OSPHERE_WORK2 / 4096
inline constexpr int kOsphereColourWork3 = 52;     // CH_OSPHERE_WORK3 / 500
inline constexpr std::int32_t kHeadingHalfTurn = 180 * 4096;

// The split's three work channels, written by the build (each n events).
struct OsphereWork {
  std::span<std::int32_t> work1, work2, work3;
};

struct OsphereInputs {
  SplitView split;
  bool abs_diff = false;             // opengl_osphere_abs_diff_hdg_pitch_cb
  std::int64_t left_white_line = 0;  // values_slider_value
  // The colour range of the boxes osphere_col_R_start_tb and osphere_col_R_stop_tb (used with
  // `full_colour`).
  double colour_lo = 0, colour_hi = 1;
};

// |h1 - h0| of two headings x4096, folded into 0 ... 180 degrees.
std::int32_t heading_change(std::int32_t h0, std::int32_t h1);

// The points (after the common opening), the work channels, the colours and the white-line point.
// Writes point_count.
void build_orientation_sphere(const OsphereInputs& in, OsphereWork work, const ColourInputs& colours,
                              Visualisation& v, PointRows rows);
// The colours of the points held (their events are start_event + reference).
void orientation_sphere_colours(const OsphereInputs& in, const ColourInputs& colours, Visualisation& v,
                                PointRows rows);

}  // namespace trevant
