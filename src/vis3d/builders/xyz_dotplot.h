// The XYZ dot plot (types 2 and 12): three channels as a cloud of points, with the heading circle,
// the three axis histograms, the selection spheres and the colours. Kernels over the split's
// channels and an instance's rows (see dotplot.h); the operations over the application object
// (builder_ops.h) gather the inputs and call them.
//
// Axis lists. X and Y read the common list (dotplot.h) with 48 smoothed altitude (/100), 49
// altitude change (/100), 50 time (on the y axis: the heading circle), 51 and above differential
// channel (index - 51). Z reads the common list with 48 and 49 as above and from 50 differential
// channel (index - 50).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "vis3d/builders/dotplot.h"

namespace trevant {

inline constexpr int kXyzAltitudeSmooth = 48;
inline constexpr int kXyzAltitudeChange = 49;
inline constexpr int kXyzTimeOrHeading = 50;  // x: time; y: the heading circle
inline constexpr int kXyzMaxBins = 1000;

// The event filter of the XYZ plot: the common filter joined by the cascade node mask. With the
// node filter on, an event passes only if its cascade class AND (2^(h + 1) - 1) equals `address`,
// h the highest set bit of the address.
struct NodeMask {
  const std::int32_t* cascade_class = nullptr;
  std::int64_t mask = 0, address = 0;
  bool on = false;
  NodeMask(const SplitView& split, bool node_filter, std::int64_t cherry_address);
  bool pass(std::int64_t i) const { return !on || (static_cast<std::int64_t>(cascade_class[i]) & mask) == address; }
};

// What the axis values of an event depend on beyond the instance's own fields.
struct XyzSources {
  SplitView split;
  MagnetometerOffsets mag;
  std::span<const double> differentials;   // rows of n values (differential_channels_array)
  std::span<const double> second_smoothed;  // X, then Y, then Z (n each); empty: none
  std::span<const double> depth_diff;       // n; empty: none
};

// One event's three axis values of the type-2 lists, before any scaling. With the heading circle
// (y entry 50) y and z are cos and sin of the smoothed heading and `radius` holds the z channel.
struct XyzValue {
  double x = 0, y = 0, z = 0, radius = 0;
  bool finite() const;
};

class XyzAxes {
 public:
  XyzAxes(const XyzSources& sources, const Visualisation& v);
  XyzValue operator()(std::int64_t i) const {
    std::array<double, 3> raw{};
    return value(i, raw);
  }
  // The same, with each axis's value / divisor before the second-smoothing subtraction and the
  // depth factor in `raw` (the export lists; meaningful where exported()).
  XyzValue value(std::int64_t i, std::array<double, 3>& raw) const;
  // The axis's entry is 4 ... 49: a channel over its divisor, written to the export lists.
  bool exported(int axis) const { return entry_[static_cast<std::size_t>(axis)] >= 4 && entry_[static_cast<std::size_t>(axis)] < kAxisChannels + 2; }
  bool heading_circle() const { return heading_; }

 private:
  double axis(int a, std::int64_t i, double f, double& raw) const;
  XyzSources s_;
  std::array<int, 3> entry_{};
  std::array<AxisReader, 3> readers_;
  std::array<const double*, 3> diff_{};  // differential row of each axis, or null
  std::int64_t start_ = 0, stop_ = 0;
  bool heading_ = false, second_ = false, depth_ = false;
  double body_mass_ = 0;
};

// `get_channel_axes`: the axis values of event i scaled by `norm_mode` (1: data limits, 2: user
// limits, as (v - min) / (max - min) - 0.5, times 2; an axis with equal limits left as it is; 0
// as they are), and the unscaled ones in `act`.
struct ChannelAxes {
  std::array<double, 3> scaled{}, act{};
};
class ChannelAxesReader {
 public:
  ChannelAxesReader(const XyzSources& sources, const Visualisation& v);
  ChannelAxes operator()(std::int64_t i) const;

 private:
  XyzAxes axes_;
  int mode_ = 0;
  std::array<double, 3> lo_{}, hi_{};
};

// Rows the XYZ builder writes beside the point rows.
struct XyzInputs {
  XyzSources sources;
  std::span<const std::uint8_t> sky_selected;
  std::int64_t left_white_line = 0;       // values_slider_value
  bool pitch_correct = false;             // pitch_correct_rotate with the pitch source at its first entry
  bool pitch_negated = false;             // compass sign below 0 with the final pitch inverted
  std::span<double> radius;               // opengl_3d_dotplot_array_radius, one per row
};

struct XyzResult {
  std::int64_t not_finite = 0;  // events left out for a value that is not a number
};

// The points, limits, axis histograms, export lists, pitch correction, morph target, sphere
// centre, colours, white-line point and sphere percentage of an XYZ instance (after the common
// opening). The clustering is the caller's.
XyzResult build_dotplot_xyz(const XyzInputs& in, const ColourInputs& colours, Visualisation& v, PointRows rows);

// The colours of the XYZ points: the dot-plot colour rule over the events of the rows
// (start_event + reference), with the list's entries 48 altitude change, 49 marked events (by
// their colours unless the instance follows the working map), 50 time fraction, 51 differentials;
// fills axis_hist_colour and its limits.
void xyz_colours(const XyzSources& sources, const ColourInputs& in, Visualisation& v, PointRows rows);

// `opengl_1d2d3d_dotplot_arrays_new_vis_det_sphere_percentage`: share of the points inside the
// exclude sphere, 0 without points.
void sphere_percentage(Visualisation& v, std::span<const double> xyz);

// Diameters of the spheres, the neighbour distance, k and the histogram bins held to their ranges.
void hold_xyz_settings(Visualisation& v);

}  // namespace trevant
