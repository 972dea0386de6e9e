// The 36-character fix record and the distances between fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "gps/gps_record.h"

#ifdef TREVANT_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#endif

namespace trevant {
namespace {

GpsRecord record(const char* text) {
  GpsRecord r{};
  std::memcpy(r.data(), text, kGpsRecordBytes);
  return r;
}

TEST(GpsRecord, ExampleRecordDecodesFieldByField) {
  //                      time  hdop lat           lon            v s height sign
  const GpsRecord r = record("123456" "012" "51" "123456" "N" "003" "067890" "W" "1" "7" "0123" "4" "0");
  const DecodedFix d = decode_gps_record(r);
  EXPECT_EQ(d.second_of_day, 45296);
  EXPECT_DOUBLE_EQ(d.hdop, 1.2);
  EXPECT_NEAR(d.latitude, 51.20576, 1e-12);
  EXPECT_NEAR(d.longitude, -3.11315, 1e-12);
  EXPECT_NEAR(d.height, 123.4, 1e-12);
  EXPECT_TRUE(d.digits_ok);
}

// A '1' in the sign byte was never applied: heights below sea level read as heights above it.
TEST(GpsRecord, HeightSignFlagMakesTheHeightNegative) {
  const DecodedFix d = decode_gps_record(record("123456" "012" "51" "123456" "S" "003" "067890" "E" "1" "7" "0012" "5" "1"));
  EXPECT_NEAR(d.height, -12.5, 1e-12);
  EXPECT_NEAR(d.latitude, -51.20576, 1e-12);
  EXPECT_NEAR(d.longitude, 3.11315, 1e-12);
}

TEST(GpsRecord, NonDigitsAreFlagged) {
  EXPECT_FALSE(decode_gps_record(record("12x456" "012" "51" "123456" "N" "003" "067890" "W" "1" "7" "0123" "4" "0")).digits_ok);
}

// Identical fixes (a resting animal) gave NaN with the law of cosines.
TEST(GpsDistance, IdenticalFixesAreZeroApart) {
  for (double lat : {0.0, 51.20576, -89.9999, 90.0})
    for (double lon : {0.0, -3.11315, 179.9999, -180.0}) {
      EXPECT_EQ(long_lat_to_distance(lon, lat, lon, lat), 0.0);
      EXPECT_EQ(fix_to_fix_km(lon, lat, lon, lat), 0.0);
    }
}

TEST(GpsDistance, OneDegreeOfLatitude) {
  EXPECT_NEAR(long_lat_to_distance(10, 0, 10, 1), 6371000.0 * 3.141592653589793 / 180, 1e-6);
}

#ifdef TREVANT_HAVE_GEOGRAPHICLIB
TEST(GpsDistance, AgreesWithAnIndependentGeodesicOnASphere) {
  const GeographicLib::Geodesic sphere(6371000.0, 0.0);
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> ulat(-90, 90), ulon(-180, 180), ustep(-5, 5), unit(0, 1);
  int checked = 0;
  for (int k = 0; k < 20000; ++k) {
    double lat1 = ulat(gen), lon1 = ulon(gen);
    if (k % 10 == 0) lat1 = (k % 20 == 0 ? 1 : -1) * (90 - unit(gen) * 1e-3);  // near the poles
    if (k % 10 == 1) lon1 = 180 - unit(gen) * 1e-3;                            // at the antimeridian
    double lat2 = std::clamp(lat1 + ustep(gen) * unit(gen) * unit(gen), -90.0, 90.0);
    double lon2 = lon1 + ustep(gen) * unit(gen);
    if (lon2 > 180) lon2 -= 360;
    double want = 0;
    sphere.Inverse(lat1, lon1, lat2, lon2, want);
    if (want > 1000000) continue;
    EXPECT_NEAR(long_lat_to_distance(lon1, lat1, lon2, lat2), want, 1e-3) << lat1 << "," << lon1 << " " << lat2 << "," << lon2;
    ++checked;
  }
  EXPECT_GT(checked, 10000);
}
#endif

}  // namespace
}  // namespace trevant
