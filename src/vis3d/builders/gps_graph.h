// The GPS track (type 9): the loaded fixes as a 3-D track of longitude, latitude and height with a
// shadow on the ground plane, in the instance's rows of the GPS pools.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vis3d/model/vis_table.h"

namespace trevant {

struct GpsGraphInputs {
  std::span<const double> long_lat_height;  // 6 per fix: longitude, latitude, height, ...
  std::int64_t fixes = 0;                   // GPS_coords
  // The view's first and last fix as the view numbers them (fix index + 1; 0: none).
  std::int64_t first_coord = 0, last_coord = 0;
};

struct GpsGraphBounds {
  double longitude_min = 0, longitude_max = 0, latitude_min = 0, latitude_max = 0;
  double altitude_min = 0, altitude_max = 0;
  double gps_long_fact = 1, gps_lat_fact = 1;
};

// The rows of one instance: 3 (position), 3 (shadow) and 4 (colour) per fix of the table; the
// drawn fixes take rows 0 ... gps_last - gps_first.
struct GpsGraphRows {
  std::vector<double> position, shadow, colour;
};

// Builds the rows; writes gps_fix_count, gps_first, gps_last (the drawn fixes' table rows, from
// 0), gps_segment_count and the held gps_single_point_index. Without fixes nothing is drawn and
// the bounds stay 0.
GpsGraphBounds build_gps_graph(const GpsGraphInputs& in, Visualisation& v, GpsGraphRows& rows);

}  // namespace trevant
