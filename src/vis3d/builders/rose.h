// The rose plot (type 7): a circular histogram of heading in 5-degree sectors, one per
// marked-event class, with each class's mean direction and its length r and the axial mean of the
// filter's class; as a bearing-error plot it weighs each dead-reckoned bearing's sector by 1,000
// times its error against the GPS bearing.
//
// `bin_heights` (kBinHeightsRose doubles) holds, after the build, class m's 72 sectors at
// m x 72 ... m x 72 + 71, each divided by its class's largest sector; doubles 720 on are zero.
#pragma once

#include <cstdint>
#include <span>

#include "vis3d/builders/dotplot.h"

namespace trevant {

inline constexpr int kRoseClasses = 10;
inline constexpr int kRoseBins = 144;    // 2.5 degrees while counting
inline constexpr int kRoseSectors = 72;  // 5 degrees after folding

// A heading (degrees) held to [0, 360): 360 and negative values wrap.
double wrapped_heading(double degrees);

struct RoseInputs {
  SplitView split;
  std::int64_t first = 0, last = -1;  // the view, inclusive
  // Bearing-error mode: the source instance's lists (the shorter length is used).
  bool bearing_error = false;
  std::span<const float> dr_bearings, gps_bearings;
};

// Writes bin_heights and the instance's rose fields.
void build_rose(const RoseInputs& in, Visualisation& v, std::span<double> bin_heights);

}  // namespace trevant
