// Fix tables written by the GPS sync and track tests: one file of fixes given by position, date
// and second of day, rebuilt as a filter or resample leaves it.
#pragma once

#include <cstdint>
#include <vector>

#include "gps/fix_table.h"
#include "gps/gps_track.h"

namespace trevant::test {

struct Fix {
  double lon = 0, lat = 0, height = 0;
  int day = 0, month = 0, year = 0;
  std::int32_t sod = 0;
};

inline FixTable make_table(const std::vector<Fix>& fixes, bool environ = false) {
  FixTable t;
  const auto n = static_cast<std::int64_t>(fixes.size());
  allocate_gps_arrays_memory(t, n, 1, nullptr, GpsArrays{environ, false});
  t.source = environ ? GpsSource::Bab : GpsSource::Csv;
  t.GPS_coords = n;
  for (std::int64_t i = 0; i < n; ++i) {
    const Fix& f = fixes[static_cast<std::size_t>(i)];
    double* p = &t.gps_long_lat_height[static_cast<std::size_t>(6 * i)];
    p[0] = f.lon;
    p[1] = f.lat;
    p[2] = f.height;
    p[3] = f.day;
    p[4] = f.month;
    p[5] = f.year;
    t.gps_accum_time[static_cast<std::size_t>(i)] = f.sod;
  }
  rebuild_gps_table(t);
  return t;
}

}  // namespace trevant::test
