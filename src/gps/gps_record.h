// The 36-character GPS fix record, as a GPS tag writes it into its header blocks and as the GPS
// .raw file holds it:
//
//   bytes  field                 bytes  field
//   0-1    hour                  18-20  longitude degrees
//   2-3    minute                21-26  longitude minutes (mm.mmmm without the point)
//   4-5    second                27     'W' makes the longitude negative
//   6-8    HDOP (dd.d)           28     valid (shown as is)
//   9-10   latitude degrees      29     satellites (shown as is)
//   11-16  latitude minutes      30-34  height: four whole metres and one tenth
//   17     'S' makes the latitude negative   35  '1' makes the height negative
//
// and the great-circle distances between fixes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace trevant {

inline constexpr int kGpsRecordBytes = 36;
using GpsRecord = std::array<std::uint8_t, kGpsRecordBytes>;

struct DecodedFix {
  std::int32_t second_of_day = 0;  // hour * 3600 + minute * 60 + second
  double hdop = 0;
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
  double height = 0;     // metres
  int hour = 0;
  // False when a time or position field holds a character other than a digit (the decoded
  // values then read such characters as 0).
  bool digits_ok = true;
  // False when the position lies off the Earth: minutes of 60 or more, a latitude beyond +-90 or a
  // longitude beyond +-180 degrees.
  bool position_on_earth = true;
};

DecodedFix decode_gps_record(const GpsRecord& r);

// Earth radius of every distance between GPS positions, metres.
inline constexpr double kEarthRadiusMetres = 6371000.0;

// Haversine distance in metres between two positions given in degrees (long1, lat1) and
// (long2, lat2). Identical positions give 0.
double long_lat_to_distance(double long1, double lat1, double long2, double lat2);

// Distance in km between consecutive fixes of the fix table.
inline double fix_to_fix_km(double long1, double lat1, double long2, double lat2) {
  return long_lat_to_distance(long1, lat1, long2, lat2) / 1000.0;
}

}  // namespace trevant
