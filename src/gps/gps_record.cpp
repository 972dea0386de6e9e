/*
 * Decodes the fixed-position digit fields of a 36-byte GPS record into time of day, HDOP, signed
 * latitude, longitude and height, flags non-digit and off-Earth fields, and gives haversine
 * distances between positions.
 */
#include "gps/gps_record.h"

#include <cmath>

namespace trevant {
namespace {

// The number written by bytes [from, from + n); a non-digit reads as 0 and clears `ok`.
int digits(const GpsRecord& r, int from, int n, bool& ok) {
  int v = 0;
  for (int i = from; i < from + n; ++i) {
    const std::uint8_t c = r[static_cast<std::size_t>(i)];
    int d = 0;
    if (c >= '0' && c <= '9') d = c - '0';
    else ok = false;
    // Accumulates in base ten, so bytes "125" give 125.
    v = v * 10 + d;
  }
  return v;
}

}  // namespace

DecodedFix decode_gps_record(const GpsRecord& r) {
  DecodedFix f;
  bool ok = true;
  f.hour = digits(r, 0, 2, ok);
  const int minute = digits(r, 2, 2, ok);
  const int second = digits(r, 4, 2, ok);
  // For 12:34:56 this gives 45296.
  f.second_of_day = f.hour * 3600 + minute * 60 + second;
  f.hdop = digits(r, 6, 3, ok) / 10.0;
  const int lat_minutes = digits(r, 11, 6, ok), lon_minutes = digits(r, 21, 6, ok);
  // The six minute digits are mm.mmmm: 301234 gives 30.1234 minutes, which adds 0.5021 degrees to
  // the whole degrees.
  f.latitude = digits(r, 9, 2, ok) + lat_minutes / 10000.0 / 60.0;
  if (r[17] == 'S') f.latitude = -f.latitude;
  f.longitude = digits(r, 18, 3, ok) + lon_minutes / 10000.0 / 60.0;
  if (r[27] == 'W') f.longitude = -f.longitude;
  f.position_on_earth = lat_minutes < 600000 && lon_minutes < 600000 && f.latitude >= -90.0 && f.latitude <= 90.0 &&
               f.longitude >= -180.0 && f.longitude <= 180.0;
  // The height digits use their own flag, so a bad height never clears digits_ok.
  bool height_ok = true;
  f.height = digits(r, 30, 4, height_ok) + digits(r, 34, 1, height_ok) / 10.0;
  if (r[35] == '1') f.height = -f.height;
  f.digits_ok = ok;
  return f;
}

double long_lat_to_distance(double long1, double lat1, double long2, double lat2) {
  constexpr double kRad = 3.141592653589793 / 180.0;
  const double p1 = lat1 * kRad, p2 = lat2 * kRad;
  const double s_lat = std::sin((p2 - p1) / 2);
  const double s_lon = std::sin((long2 - long1) * kRad / 2);
  double h = s_lat * s_lat + std::cos(p1) * std::cos(p2) * s_lon * s_lon;
  // Rounding can push h just above 1, which would make sqrt(1 - h) NaN.
  if (h > 1) h = 1;
  return 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h)) * kEarthRadiusMetres;
}

}  // namespace trevant
