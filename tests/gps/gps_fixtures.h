// Fixture writers of the GPS tests: fix records and GPS .raw files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gps/gps_record.h"

namespace trevant::test {

// A record at hh:mm:ss, latitude 51 deg `lat_min` minutes N, longitude 3 deg 6.789 W, 12.3 m.
inline GpsRecord gps_record_at(int h, int m, int s, int lat_min_1e4 = 123456, char ns = 'N') {
  char buf[96] = {};  // room for any int the fields could print; the record takes its first bytes
  std::snprintf(buf, sizeof buf, "%02d%02d%02d012%02d%06d%c003067890W170012%c0", h % 100, m % 100, s % 100, 51,
                lat_min_1e4 % 1000000, ns, '3');
  GpsRecord r{};
  for (int i = 0; i < kGpsRecordBytes; ++i) r[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(buf[i]);
  return r;
}

inline std::string gps_raw_file(const std::vector<GpsRecord>& records, std::int32_t count) {
  std::string s = "GS";
  const auto c = static_cast<std::uint32_t>(count);
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
  for (const auto& r : records) s.append(reinterpret_cast<const char*>(r.data()), r.size());
  return s;
}

inline std::string gps_raw_file(const std::vector<GpsRecord>& records) {
  return gps_raw_file(records, static_cast<std::int32_t>(records.size()));
}

}  // namespace trevant::test
