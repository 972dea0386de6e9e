// The day-series dot plots (types 1 and 2 in the day and time-of-day mode, `quillan`): an event is
// one working day and the axes read the day store's slots (`day_slot_axis`, histogram.h) instead
// of the split's channels. The event filter still reads the split. No node filter, second
// smoothing, morph rows, reference rows, axis histograms, spheres or clustering.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "vis3d/builders/dotplot.h"

namespace trevant {

struct DaySeriesInputs {
  SplitView split;                          // the event filter's channels
  std::span<const std::uint8_t> sky_selected;
  std::span<const double> in_days;          // quillan_store_in_days
  std::int64_t length = 0;                  // quillan_max_array_length: working days per slot
  int max_cols = 0;                         // quillan_max_cols: slots; this entry is the day position
  AxisReader slot(int entry) const;         // slot `entry`, or 0 for an entry that is no slot
  std::int64_t events() const;              // working days the filter and the store both hold
};

// Type 1: x and y from slots channel_x and channel_y, z 0, scaled by scale_mode (a constant slot
// gives 0 where the scale divides by its range), coloured by slot channel_colour. Writes
// point_count and limits_2d3d 0-3; returns them.
std::array<double, 4> build_day_dotplot_1d2d(const DaySeriesInputs& in, const ColourInputs& colours, Visualisation& v,
                                             PointRows rows);
// The colours alone (the colour builder of types 1 and 2).
void day_dotplot_colours(const DaySeriesInputs& in, const ColourInputs& colours, Visualisation& v, PointRows rows);
// Type 2: x from a slot or the day position, y and z from slots (0 for an entry that is no slot);
// with the instance's radius setting the z limits are those of `radius` over the points. Writes
// point_count and limits_2d3d 0-5; returns x, y, z minimum and maximum.
std::array<double, 6> build_day_dotplot_xyz(const DaySeriesInputs& in, const ColourInputs& colours,
                                            std::span<const double> radius, Visualisation& v, PointRows rows);

}  // namespace trevant
