// The formats of the GPS exports, on small tables built by the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gps/gps_export.h"
#include "gps/gps_loaders.h"
#include "gps_fixtures.h"
#include "platform/parallel.h"
#include "platform/text.h"

namespace trevant {
namespace {

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t nl = s.find('\n', at);
    out.push_back(s.substr(at, nl - at));
    at = nl == std::string::npos ? s.size() : nl + 1;
  }
  return out;
}

FixTable raw_table(std::vector<GpsRecord> recs) { return fix_table_from_records(std::move(recs), nullptr); }

TEST(GpsTextTable, OneKilometreInOneHundredSeconds) {
  FixTable t = raw_table({test::gps_record_at(1, 2, 3), test::gps_record_at(1, 3, 43)});
  t.gps_dist[0] = 1.0;
  const auto lines = lines_of(gps_text_table(t, 2));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0] + "\n", kGpsTextHeader);
  EXPECT_EQ(lines[1], "0:01:02:03\t01.2\t51\t12.3456\tN\t003\t06.7890\tW\t1\t7\t0012.3\t0\t1000\t10\t22.4019912881145");
  // The last fix has no next one: no distance, no speed.
  EXPECT_EQ(lines[2], "0:01:03:43\t01.2\t51\t12.3456\tN\t003\t06.7890\tW\t1\t7\t0012.3\t0\t0\t0\t0");
}

// A time difference of 0 divided the distance by 0.
TEST(GpsTextTable, SpeedIsZeroWhereTheTimeDifferenceIsZeroOrUndefined) {
  FixTable t = raw_table({test::gps_record_at(1, 2, 3), test::gps_record_at(1, 2, 3), test::gps_record_at(1, 2, 4)});
  t.gps_dist[0] = 0.5;
  const auto lines = lines_of(gps_text_table(t, 3));
  EXPECT_NE(lines[1].find("\t500\t0\t0"), std::string::npos) << lines[1];
}

TEST(GpsCsvExport, DateAndTimeColumns) {
  FixTable t;
  std::string failed;
  ASSERT_TRUE(allocate_gps_arrays_memory(t, 1, 1, &failed));
  t.GPS_coords = 1;
  t.source = GpsSource::Csv;
  t.gps_long_lat_height = {-3.11315, 51.20576, 123.4, 5, 3, 2019};
  t.gps_accum_time[0] = 7 * 3600 + 5 * 60 + 9;
  EXPECT_EQ(gps_csv(t, 1), std::string(kGpsCsvHeader) + "05/03/2019,07:05:09,51.20576,-3.11315,123.4\n");
}

TEST(GpsKmlExport, RecordsWithoutHemisphereLettersAreLeftOut) {
  GpsRecord blank = test::gps_record_at(1, 2, 5);
  blank[17] = ' ';
  FixTable t = raw_table({test::gps_record_at(1, 2, 3), blank});
  const std::string kml = gps_kml(t, 2);
  const auto lines = lines_of(kml);
  EXPECT_EQ(lines.front(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(lines.back(), "</kml>");
  std::size_t coords = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "<coordinates>") coords = i;
  ASSERT_GT(coords, 0u);
  EXPECT_EQ(lines[coords + 1], "-3.11315,51.20576,12.3");
  EXPECT_EQ(lines[coords + 2], "</coordinates>");
  // The CSV keeps it.
  EXPECT_EQ(lines_of(gps_csv(t, 2)).size(), 3u);
}

// The exports' number formatter against the plain one, over every magnitude and near ties.
TEST(GpsNumberText, SameAsTheGeneralFormatter) {
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> mant(1, 10), sign(-1, 1);
  std::uniform_int_distribution<int> expo(-7, 11);
  std::vector<double> values{0.0, -0.0, 1.0, 51.20576, -3.11315, 123.4, 0.05, 99999999.5, 9.99999995, 1e-4, 1e9, 0.5,
                             2.5, 1234.56785, 51.123456785};
  for (int i = 0; i < 300000; ++i) {
    double v = mant(gen) * std::pow(10.0, expo(gen)) * (sign(gen) < 0 ? -1 : 1);
    if (i % 3 == 0) v = std::round(v * 1e4) / 1e4;                 // short decimals
    if (i % 5 == 0) v = (std::floor(v * 1e3) + 0.5) / 1e3;         // ties at 8 and 9 digits
    values.push_back(v);
  }
  for (double v : values)
    for (int digits : {8, 9}) {
      std::string s;
      append_significant(s, v, digits);
      ASSERT_EQ(s, platform::format_general(v, digits)) << v << " " << digits;
    }
}

// The same at the edges: zero, NaN and infinities, subnormals, a few units in the last place
// around every power of ten and of two and around exact ties (k + 0.5, k + 0.25... at the digit rounded),
// and random values at every number of digits.
TEST(GpsNumberText, SameAsTheGeneralFormatterAtTheEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values{0.0, -0.0, std::numeric_limits<double>::quiet_NaN(), inf, -inf,
                             std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(), 1e-300, 1e300};
  const auto around = [&values, inf](double c) {
    double lo = c, hi = c;
    for (int k = 0; k < 4; ++k) {
      values.push_back(lo);
      values.push_back(hi);
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, inf);
    }
  };
  for (int e = -8; e <= 12; ++e) {
    const double p = std::pow(10.0, e);
    around(p);
    // Just below a power, where rounding to the digits carries into the next one.
    for (int digits = 1; digits <= 9; ++digits) around(p * (1 - 0.5 * std::pow(10.0, -digits)));
  }
  // Powers of two, where the decimal exponent read from the binary one changes.
  for (int e = -14; e <= 30; ++e) around(std::ldexp(1.0, e));
  std::mt19937_64 gen(11);
  std::uniform_int_distribution<std::int64_t> mant(10000000, 999999999);
  for (int i = 0; i < 5000; ++i) {
    const std::int64_t m = mant(gen);
    for (double half : {0.5, 0.25, 0.75, 0.125}) {
      // Ties exact in binary: m + 0.5 rounded to 8 or 9 digits, and the same scaled by 2^-k.
      around((static_cast<double>(m) + half) / static_cast<double>(1 << (i % 12)));
      around(static_cast<double>(m / 10) + half);
    }
  }
  std::uniform_real_distribution<double> unit(1, 10);
  std::uniform_int_distribution<int> expo(-6, 10);
  for (int i = 0; i < 100000; ++i) values.push_back(unit(gen) * std::pow(10.0, expo(gen)) * (i % 2 ? -1 : 1));
  for (std::size_t k = 0; k < values.size(); ++k) {
    const double v = values[k];
    for (const double signed_v : {v, -v})
      for (int digits = 1; digits <= 9; ++digits) {
        std::string s;
        append_significant(s, signed_v, digits);
        ASSERT_EQ(s, platform::format_general(signed_v, digits)) << signed_v << " " << digits;
      }
  }
}

TEST(GpsExportCount, HeldToTheFixesLoaded) {
  FixTable t = raw_table({test::gps_record_at(1, 2, 3), test::gps_record_at(1, 2, 4)});
  EXPECT_EQ(gps_export_count(t, "2"), 2);
  EXPECT_EQ(gps_export_count(t, "5000"), 2);
  EXPECT_EQ(gps_export_count(t, "x"), 0);
  EXPECT_EQ(gps_export_count(t, "-4"), 0);
  EXPECT_EQ(lines_of(gps_csv(t, 5000)).size(), 3u);
}

// The formatter cuts the fixes into parts that the threads take in turn, holds the text of those
// done out of order in a ring of buffers, and writes the parts in order as they come ready:
// every line must come out once, in order, whatever the number of threads (one to three threads:
// more parts than buffers, so the ring goes round).
TEST(GpsCsvExport, PartsAndBatchesJoinInOrder) {
  constexpr int kFixes = 250000;
  std::vector<GpsRecord> recs;
  for (int i = 0; i < kFixes; ++i) recs.push_back(test::gps_record_at(i / 3600 % 24, i / 60 % 60, i % 60));
  const FixTable t = raw_table(recs);
  std::string csv_one_thread, kml_one_thread;
  for (const int threads : {1, 2, 3, 0}) {
    platform::set_max_worker_threads(threads);
    std::string csv, kml;
    std::size_t pieces = 0;
    write_gps_csv(t, kFixes, [&](std::string_view s) {
      csv += s;
      ++pieces;
    });
    kml = gps_kml(t, kFixes);
    platform::set_max_worker_threads(0);
    EXPECT_GT(pieces, 2u);
    EXPECT_EQ(csv, gps_csv(t, kFixes));
    const auto lines = lines_of(csv);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kFixes + 1));
    for (int i = 0; i < kFixes; ++i) {
      char want[32];
      std::snprintf(want, sizeof want, ",%02d:%02d:%02d,", i / 3600 % 24, i / 60 % 60, i % 60);
      ASSERT_NE(lines[static_cast<std::size_t>(i + 1)].find(want), std::string::npos) << i << " threads " << threads;
    }
    if (threads == 1) {
      csv_one_thread = csv;
      kml_one_thread = kml;
    }
    EXPECT_EQ(csv, csv_one_thread) << threads;
    EXPECT_EQ(kml, kml_one_thread) << threads;
  }
}

// A write that fails part way (a full disk) must stop every formatting thread and reach the
// caller; a thread left waiting for its turn would hang the export and every later one.
TEST(GpsCsvExport, AFailedWriteStopsThePartsAndTheNextExportRuns) {
  constexpr int kFixes = 250000;
  std::vector<GpsRecord> recs;
  for (int i = 0; i < kFixes; ++i) recs.push_back(test::gps_record_at(i / 3600 % 24, i / 60 % 60, i % 60));
  const FixTable t = raw_table(recs);
  for (const int threads : {1, 3, 0}) {
    platform::set_max_worker_threads(threads);
    int calls = 0;
    EXPECT_THROW(write_gps_kml(t, kFixes,
                               [&](std::string_view) {
                                 if (++calls == 3) throw std::runtime_error("disk full");
                               }),
                 std::runtime_error)
        << threads;
    EXPECT_EQ(calls, 3) << threads;
    std::string csv;
    write_gps_csv(t, kFixes, [&](std::string_view s) { csv += s; });
    platform::set_max_worker_threads(0);
    EXPECT_EQ(csv, gps_csv(t, kFixes)) << threads;
  }
}

}  // namespace
}  // namespace trevant
