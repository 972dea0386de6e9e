// The GPS loaders on small fixtures written by the tests: edge cases of the CSV reader, the .raw
// file's count and day counter, .bab headers and environment columns, dead-reckoning lines,
// several files, and damaged files of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "gps/gps_export.h"
#include "gps/gps_loaders.h"
#include "gps_fixtures.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

using test::gps_record_at;
using test::gps_raw_file;

// ---- .raw ----

TEST(GpsRawLoader, WriteReadWriteIsByteIdenticalUpToAFullTag) {
  test::TempDir dir;
  for (int n : {1, 20, 18432}) {
    std::vector<GpsRecord> recs;
    for (int i = 0; i < n; ++i) recs.push_back(gps_record_at(i / 3600 % 24, i / 60 % 60, i % 60, 100000 + i % 900000));
    const std::string bytes = gps_raw_file(recs);
    const auto path = dir.write("t" + std::to_string(n) + ".raw", bytes);
    GpsLoad load = load_gps_raw_file(path);
    ASSERT_TRUE(load.loaded()) << load.report.refused;
    EXPECT_EQ(load.table->GPS_coords, n);
    EXPECT_EQ(gps_raw_bytes(*load.table, n), bytes);
  }
}

// Over midnight the time difference was |t(i) - t(i+1)| of seconds of day: 86395 s for 5 s.
TEST(GpsRawLoader, TimeDifferenceOverMidnightUsesTheDayCounter) {
  test::TempDir dir;
  const auto path = dir.write("m.raw", gps_raw_file({gps_record_at(23, 59, 58), gps_record_at(0, 0, 3), gps_record_at(0, 0, 13)}));
  GpsLoad load = load_gps_raw_file(path);
  ASSERT_TRUE(load.loaded());
  const FixTable& t = *load.table;
  EXPECT_EQ(t.gps_long_lat_height[3], 0);
  EXPECT_EQ(t.gps_long_lat_height[6 + 3], 1);
  EXPECT_EQ(t.gps_time_diff[0], 5);
  EXPECT_EQ(t.gps_time_diff[1], 10);
  EXPECT_EQ(t.gps_time_diff[2], kNoTimeDiff);
  EXPECT_EQ(t.gps_accum_time[1], 3);
}

struct DamagedRaw {
  const char* fault;
  std::string bytes;
};

// A tag holds 18,432 fixes while the old buffer held 12,288 and the count was never checked.
TEST(GpsRawLoader, DamagedFilesAreRefusedWithAReason) {
  const std::vector<GpsRecord> two{gps_record_at(1, 2, 3), gps_record_at(1, 2, 4)};
  const std::string good = gps_raw_file(two);
  const std::vector<DamagedRaw> cases{
      {"empty file", ""},
      {"wrong magic", "RS" + good.substr(2)},
      {"count missing", "GS\x01"},
      {"negative count", gps_raw_file(two, -1)},
      {"huge count", gps_raw_file(two, 0x7FFFFFFF)},
      {"count one above the records", gps_raw_file(two, 3)},
      {"truncated record", good.substr(0, good.size() - 1)},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    const auto path = dir.write("bad.raw", c.bytes);
    GpsLoad load = load_gps_raw_file(path);
    EXPECT_FALSE(load.table.has_value()) << c.fault;
    EXPECT_FALSE(load.report.refused.empty()) << c.fault;
  }
  EXPECT_FALSE(load_gps_raw_file(dir.file("missing.raw")).table.has_value());
}

// ---- CSV ----

struct CsvCase {
  const char* name;
  std::string text;
  std::int64_t fixes;
  std::int64_t rejected;
  std::string message_end;              // the date message's end, empty for none
  std::vector<std::int32_t> time_diffs;  // of the fixes, in order (when given)
};

TEST(GpsCsvLoader, EdgeCases) {
  const std::vector<CsvCase> cases{
      {"header skipped, 10 s apart", "date,time,lat,lon,alt\n12/05/2019,10:00:00,51.5,-3.9,10\n12/05/2019,10:00:10,51.6,-3.8,11\n",
       2, 0, "", {10, kNoTimeDiff}},
      {"year before the previous shows the message with line 3",
       "12/05/2019,10:00:00,51.5,-3.9,10\n13/05/2019,10:00:00,51.5,-3.9,10\n14/05/2018,10:00:00,51.5,-3.9,10\n", 2, 1,
       "14/05/2018,10:00:00,51.5,-3.9,10 at line 3", {}},
      // The old check compared month and year with the line's own values and let these through.
      {"date before the previous within the year", "12/05/2019,10:00:00,1,1,1\n11/05/2019,11:00:00,1,1,1\n", 1, 1,
       "11/05/2019,11:00:00,1,1,1 at line 2", {}},
      {"31/02 rejected", "28/02/2019,10:00:00,1,1,1\n31/02/2019,10:00:00,1,1,1\n", 1, 1, " at line 2", {}},
      {"29/02/2019 passes the check", "28/02/2019,10:00:00,1,1,1\n29/02/2019,10:00:00,1,1,1\n", 2, 0, "", {}},
      {"semicolons", "12/05/2019;10:00:00;51.5;-3.9;10\n12/05/2019;10:00:05;51.5;-3.9;10\n", 2, 0, "", {5, kNoTimeDiff}},
      {"NaN and empty latitude dropped", "12/05/2019,10:00:00,NaN,-3.9,1\n12/05/2019,10:00:01,,-3.9,1\n12/05/2019,10:00:02,5,6,1\n",
       1, 2, "", {}},
      // A latitude that did not parse read 0: a fix at 0,0.
      {"latitude that is no number dropped", "12/05/2019,10:00:00,5x,-3.9,1\n12/05/2019,10:00:01,5,6,1\n", 1, 1, "", {}},
      {"next day across a leap day", "29/02/2020,23:59:50,1,1,1\n01/03/2020,00:00:10,1,1,1\n", 2, 0, "", {20, kNoTimeDiff}},
      {"next day across the year", "31/12/2019,23:59:59,1,1,1\n01/01/2020,00:00:01,1,1,1\n", 2, 0, "", {2, kNoTimeDiff}},
      {"two days apart", "10/05/2019,10:00:00,1,1,1\n12/05/2019,10:00:00,1,1,1\n", 2, 0, "", {kNoTimeDiff, kNoTimeDiff}},
      {"same second on the same date rejected", "10/05/2019,10:00:00,1,1,1\n10/05/2019,10:00:00,1,1,1\n", 1, 1, "", {}},
      {"time that is no number rejected", "10/05/2019,10:xx:00,1,1,1\n", 0, 1, "", {}},
      {"second of day 86400 rejected", "10/05/2019,24:00:00,1,1,1\n", 0, 1, "", {}},
      // 596,524 hours wrapped round a 32-bit second of day to a negative time that was kept.
      {"hour beyond any day rejected, not wrapped", "10/05/2019,596524:00:00,1,1,1\n", 0, 1, "", {}},
      {"hour of nine digits rejected", "10/05/2019,999999999:59:59,1,1,1\n", 0, 1, "", {}},
      {"minutes beyond the day rejected", "10/05/2019,00:1440:00,1,1,1\n", 0, 1, "", {}},
      // A tenth digit of the day was summed into an int before the date was given up.
      {"day of ten digits rejected", "4294967308/05/2019,10:00:00,1,1,1\n", 0, 1, "", {}},
      {"year of ten digits rejected", "10/05/9999999999,10:00:00,1,1,1\n", 0, 1, "", {}},
      {"day of nine digits with leading zeros read", "000000010/05/2019,10:00:00,1,1,1\n", 1, 0, "", {}},
      {"short line rejected", "10/05/2019,10:00:00,1,1\n", 0, 1, "", {}},
      {"decimal seconds ignored, CRLF", "10/05/2019,10:00:00.5,1,1,1\r\n10/05/2019,10:00:01.9,1,1,1\r\n", 2, 0, "", {1, kNoTimeDiff}},
      {"more than 60 separators", "10/05/2019,10:00:00,1,1,1" + std::string(200, ',') + "\n", 1, 0, "", {}},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    const auto path = dir.write("c.csv", c.text);
    GpsLoad load = load_gps_csv_file(path, false);
    ASSERT_TRUE(load.table.has_value()) << c.name;
    const FixTable& t = *load.table;
    EXPECT_EQ(t.GPS_coords, c.fixes) << c.name;
    EXPECT_EQ(load.report.rejected_lines, c.rejected) << c.name;
    if (c.message_end.empty()) {
      EXPECT_TRUE(load.report.date_message.empty()) << c.name << ": " << load.report.date_message;
    } else {
      const std::string& m = load.report.date_message;
      EXPECT_EQ(m.rfind(kGpsDateMessage, 0), 0u) << c.name;
      EXPECT_TRUE(m.size() >= c.message_end.size() && m.substr(m.size() - c.message_end.size()) == c.message_end)
          << c.name << ": " << m;
    }
    for (std::size_t i = 0; i < c.time_diffs.size(); ++i) EXPECT_EQ(t.gps_time_diff.at(i), c.time_diffs[i]) << c.name << " fix " << i;
  }
}

TEST(GpsCsvLoader, OnlyTheFirstDateProblemIsReported) {
  test::TempDir dir;
  const auto path = dir.write("c.csv", "12/05/2019,10:00:00,1,1,1\n12/05/2018,10:00:00,1,1,1\n12/05/2017,10:00:00,1,1,1\n");
  GpsLoad load = load_gps_csv_file(path, false);
  EXPECT_EQ(load.report.rejected_lines, 2);
  EXPECT_NE(load.report.date_message.find(" at line 2"), std::string::npos);
}

TEST(GpsCsvLoader, FixValuesGroundSpeedAndCommonTail) {
  test::TempDir dir;
  const auto path = dir.write("c.csv", "05/03/2019,07:05:09,51.5,-3.9,12.5,2500\n05/03/2019,07:05:19,51.6,-3.7,x\n");
  GpsLoad load = load_gps_csv_file(path, false);
  ASSERT_TRUE(load.loaded());
  const FixTable& t = *load.table;
  EXPECT_EQ(t.GPS_coords, 2);
  EXPECT_DOUBLE_EQ(t.longitude(0), -3.9);
  EXPECT_DOUBLE_EQ(t.latitude(0), 51.5);
  EXPECT_DOUBLE_EQ(t.height(0), 12.5);
  EXPECT_DOUBLE_EQ(t.height(1), 0.0);  // no number: 0, counted
  EXPECT_EQ(load.report.bad_height_lines, 1);
  EXPECT_DOUBLE_EQ(t.gps_ground_speed[0], 2.5);
  EXPECT_EQ(t.gps_accum_time[0], 7 * 3600 + 5 * 60 + 9);
  EXPECT_EQ((t.date(0)), (GpsDate{5, 3, 2019}));
  EXPECT_DOUBLE_EQ(t.min_long, -3.9);
  EXPECT_DOUBLE_EQ(t.max_lat, 51.6);
  EXPECT_NEAR(t.gps_offset[0], -0.1, 1e-12);
  EXPECT_NEAR(t.gps_offset[1], -0.05, 1e-12);
  EXPECT_NEAR(t.gps_dist[0], long_lat_to_distance(-3.9, 51.5, -3.7, 51.6) / 1000, 1e-12);
  EXPECT_EQ(t.multi_gps_files_count, 1);
  EXPECT_EQ(t.multi_gps_files_coords_count.at(0), 2);
}

TEST(GpsCsvLoader, HostileTextGivesCountedRejectionsNotACrash) {
  test::TempDir dir;
  std::string noise;
  std::uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    noise.push_back(static_cast<char>((x >> 16) & 0xFF));
  }
  const std::string long_line = "1" + std::string(1 << 20, '9') + "\n";
  for (const std::string& text : {noise, long_line, std::string("-\n-,-,-,-,-\n1/1/1,1:1:1,N,N,N\n"), std::string("\n\n\n")}) {
    const auto path = dir.write("h.csv", text);
    for (bool bab : {false, true}) {
      GpsLoad load = load_gps_csv_file(path, bab);
      ASSERT_TRUE(load.table.has_value());
      EXPECT_LE(load.table->GPS_coords, 1);
    }
    EXPECT_NO_FATAL_FAILURE(load_dr_file(path));
    EXPECT_NO_FATAL_FAILURE(load_multi_gps_files({path}, MultiGpsKind::Rugby, 1));
  }
}

// Lines of every kind the loader meets, in a random order: good fixes, dates out of order or
// impossible, times that go back, empty or 'N' positions, bad heights, few fields, headers between
// data lines, blank lines, CR LF ends, blanks and '+' around numbers, decimal commas, and from
// some line on semicolons.
std::string mixed_gps_text(std::uint32_t seed, int lines, int semicolons_from) {
  std::mt19937 rng(seed);
  std::string text = "date,time,lat,lon,alt,temp,depth\n";
  int day = 1, month = 1, year = 2019, sod = 0;
  for (int i = 0; i < lines; ++i) {
    const char sep = i >= semicolons_from ? ';' : ',';
    const unsigned kind = rng() % 40;
    sod += 1 + static_cast<int>(rng() % 7);
    if (sod >= 86400) sod -= 86400, ++day;
    if (day > 28) day = 1, ++month;
    if (month > 12) month = 1, ++year;
    char date[32], time[32];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", day, month, year);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", sod / 3600, sod / 60 % 60, sod % 60);
    std::string d = date, t = time, lat = std::to_string(51.0 + (rng() % 100000) * 1e-5),
                lon = "-" + std::to_string(3 + (rng() % 100000) * 1e-5), h = std::to_string(rng() % 500) + ".5";
    switch (kind) {
      case 0: d = "31/02/2019"; break;
      case 1: d = "01/01/2000"; break;                 // before the fixes before it
      case 2: d = "01/01/2035"; break;                 // more than a year on
      case 3: t = "00:00:00"; break;                   // goes back within the day
      case 4: t = "7"; break;
      case 5: lat = ""; break;
      case 6: lon = "N"; break;
      case 7: lat = "5x"; break;
      case 8: h = "high"; break;
      case 9: h = " "; break;
      case 10: lat = " +" + lat + " "; break;
      case 11: text += "# a note between the fixes\n"; break;
      case 12: text += "\r\n"; break;
      case 13: d = std::to_string(day) + "-" + std::to_string(month) + "-" + std::to_string(year) + "x"; break;
      case 14: t = "25:61:99.5"; break;
      case 15: lat = "1e-3"; h = "12345678901234567890123"; break;
      case 19: lat = "51,5", lon = "-3,9", h = "10,5"; break;  // decimal commas: more fields than allowed
      default: break;
    }
    std::string line = d + sep + t + sep + lat + sep + lon + sep + h;
    if (kind == 16) line = d + sep + t + sep + lat;
    else if (kind != 17) {
      const std::string comma = kind == 19 ? ",5" : "";
      line += sep + std::to_string(rng() % 5000) + comma;
      line += sep + std::to_string(rng() % 90) + comma;
    }
    text += line + (kind == 18 ? "\r\n" : "\n");
  }
  return text;
}

void expect_same_load(const GpsLoad& a, const GpsLoad& b, const std::string& what) {
  ASSERT_EQ(a.table.has_value(), b.table.has_value()) << what;
  EXPECT_EQ(a.report.refused, b.report.refused) << what;
  EXPECT_EQ(a.report.date_message, b.report.date_message) << what;
  EXPECT_EQ(a.report.rejected_lines, b.report.rejected_lines) << what;
  EXPECT_EQ(a.report.bad_position_lines, b.report.bad_position_lines) << what;
  EXPECT_EQ(a.report.first_bad_position, b.report.first_bad_position) << what;
  EXPECT_EQ(a.report.first_rejected, b.report.first_rejected) << what;
  EXPECT_EQ(a.report.text_lines, b.report.text_lines) << what;
  EXPECT_EQ(a.report.extra_field_lines, b.report.extra_field_lines) << what;
  EXPECT_EQ(a.report.first_extra_fields, b.report.first_extra_fields) << what;
  EXPECT_EQ(a.report.first_text_line, b.report.first_text_line) << what;
  EXPECT_EQ(a.report.bad_height_lines, b.report.bad_height_lines) << what;
  EXPECT_EQ(a.report.environ_names, b.report.environ_names) << what;
  if (!a.table) return;
  const FixTable& x = *a.table;
  const FixTable& y = *b.table;
  EXPECT_EQ(x.GPS_coords, y.GPS_coords) << what;
  EXPECT_EQ(x.max_gps_coords, y.max_gps_coords) << what;
  EXPECT_EQ(x.gps_last_coord, y.gps_last_coord) << what;
  EXPECT_TRUE(x.gps_long_lat_height == y.gps_long_lat_height) << what;
  EXPECT_TRUE(x.gps_accum_time == y.gps_accum_time) << what;
  EXPECT_TRUE(x.gps_dist == y.gps_dist) << what;
  EXPECT_TRUE(x.gps_time_diff == y.gps_time_diff) << what;
  EXPECT_TRUE(x.gps_ground_speed == y.gps_ground_speed) << what;
  EXPECT_TRUE(x.gps_environ == y.gps_environ) << what;
  EXPECT_TRUE(x.gps_offset == y.gps_offset) << what;
  EXPECT_TRUE(x.gps_enabled == y.gps_enabled) << what;
  EXPECT_EQ(x.gps_environ_min_max, y.gps_environ_min_max) << what;
  EXPECT_EQ(x.gps_ground_speed_present, y.gps_ground_speed_present) << what;
  EXPECT_EQ(x.multi_gps_files_coords_count, y.multi_gps_files_coords_count) << what;
  EXPECT_EQ(x.min_long, y.min_long) << what;
  EXPECT_EQ(x.max_lat, y.max_lat) << what;
}

// The load in parts on several threads gives the table, the counts and the message of the load
// line after line.
TEST(GpsCsvLoader, TheLoadInPartsEqualsTheLoadLineByLine) {
  struct Case {
    const char* what;
    std::string text;
    bool every_rule = false;  // the text reaches every rule (commas in its first lines)
  };
  const std::vector<Case> cases = {
      {"commas", mixed_gps_text(1, 30000, 1 << 30), true},
      {"semicolons from line 12000", mixed_gps_text(2, 30000, 12000), true},
      {"semicolons throughout", mixed_gps_text(3, 3000, 0)},
      {"a rejected line before the header", "05/05/2019,1\nname,time,lat,lon,alt,t1,t2\n05/05/2019,01:00:00,1,2,3,4,5\n"},
      {"no header", "05/05/2019,01:00:00,1,2,3,4,5\n05/05/2019,01:00:01,1,2,3,4,5"},
      {"nothing", ""},
  };
  for (const Case& c : cases)
    for (const bool bab : {false, true}) {
      std::vector<std::int64_t> shown_parts, shown_lines;
      const GpsLoad parts = load_gps_csv_text(c.text, bab, [&](std::int64_t n) { shown_parts.push_back(n); });
      const GpsLoad lines = load_gps_csv_text_line_by_line(c.text, bab, [&](std::int64_t n) { shown_lines.push_back(n); });
      const std::string what = std::string(c.what) + (bab ? " (.bab)" : " (CSV)");
      expect_same_load(parts, lines, what);
      EXPECT_EQ(shown_parts, shown_lines) << what;
      if (c.every_rule) {
        EXPECT_GT(lines.table->GPS_coords, 1000) << what;
        EXPECT_GT(lines.report.bad_position_lines, 0) << what;
        EXPECT_GT(lines.report.bad_height_lines, 0) << what;
        EXPECT_GT(lines.report.extra_field_lines, 0) << what;
        EXPECT_GT(lines.report.text_lines, 0) << what;
        EXPECT_GT(lines.report.rejected_lines, lines.report.bad_position_lines) << what;
        EXPECT_TRUE(bab || !lines.report.date_message.empty()) << what;
      }
    }
}

// A researcher's slightly odd files: a byte-order mark hid the first fix of a file without a
// header, and positions off the Earth (latitude 95, longitude 200, 1e308) became fixes. Each file
// loads what is right; refused positions are counted and the first is named with its line.
TEST(GpsCsvLoader, OddFilesLoadWhatIsRightAndNameTheFirstRefusedPosition) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string fix1 = "12/05/2019,10:00:00,51.5,-3.9,10\n", fix2 = "12/05/2019,10:00:10,51.6,-3.8,11\n",
                    fix3 = "12/05/2019,10:00:20,51.7,-3.7,12\n";
  struct Case {
    const char* what;
    std::string text;
    std::int64_t fixes;
    std::int64_t bad_positions;
    std::string first_bad;  // the report's naming of the first refused position
  };
  const Case cases[] = {
      {"a mark and no header", bom + fix1 + fix2 + fix3, 3, 0, ""},
      {"a mark before the header", bom + "date,time,lat,lon,alt\n" + fix1 + fix2, 2, 0, ""},
      {"a mark and Windows line ends", bom + "12/05/2019,10:00:00,51.5,-3.9,10\r\n12/05/2019,10:00:10,51.6,-3.8,11\r\n", 2, 0,
       ""},
      {"latitude 95", fix1 + "12/05/2019,10:00:10,95,-3.8,11\n" + fix3, 2, 1, "line 2: 12/05/2019,10:00:10,95,-3.8,11"},
      {"latitude -91 and longitude 200", "12/05/2019,10:00:00,-91,1,1\n12/05/2019,10:00:01,1,200,1\n" + fix3, 1, 2,
       "line 1: 12/05/2019,10:00:00,-91,1,1"},
      {"1e308 and -1e30", fix1 + "12/05/2019,10:00:10,1e308,1,1\n12/05/2019,10:00:11,1,-1e30,1\n", 1, 2,
       "line 2: 12/05/2019,10:00:10,1e308,1,1"},
      {"inf and a number too large", fix1 + "12/05/2019,10:00:10,inf,1,1\n12/05/2019,10:00:11,1e400,1,1\n", 1, 2,
       "line 2: 12/05/2019,10:00:10,inf,1,1"},
      {"the edges of the Earth", "12/05/2019,10:00:00,90,180,1\n12/05/2019,10:00:01,-90,-180,1\n", 2, 0, ""},
      {"text in the longitude, after a header", "date,time,lat,lon,alt\n" + fix1 + "12/05/2019,10:00:10,51.6,west,11\n", 1,
       1, "line 3: 12/05/2019,10:00:10,51.6,west,11"},
      {"a decimal comma in a semicolon file", "12/05/2019;10:00:00;51.5;-3.9;10\n12/05/2019;10:00:10;51,6;-3.8;11\n",
       1, 1, "line 2: 12/05/2019;10:00:10;51,6;-3.8;11"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const GpsLoad load = load_gps_csv_file(dir.write("odd.csv", c.text), false);
    ASSERT_TRUE(load.table.has_value()) << c.what;
    EXPECT_EQ(load.table->GPS_coords, c.fixes) << c.what;
    EXPECT_EQ(load.report.bad_position_lines, c.bad_positions) << c.what;
    EXPECT_EQ(load.report.first_bad_position, c.first_bad) << c.what;
    for (std::int64_t i = 0; i < load.table->GPS_coords; ++i) {
      EXPECT_LE(std::abs(load.table->latitude(i)), 90.0) << c.what;
      EXPECT_LE(std::abs(load.table->longitude(i)), 180.0) << c.what;
    }
    expect_same_load(load, load_gps_csv_text_line_by_line(c.text, false), c.what);
  }
}

// A researcher's files read by every GPS reader, each row the file and what it must give: a line
// that began with text, a space or '+' was passed over uncounted (six lines, three fixes and no
// message). Only the header may be text; every other line gives a fix or is counted, the first
// named, and a space or '+' before a number reads.
// Positions off the Earth in a rugby file (latitude 95.5, longitude -300, 1e308) and in .raw
// records (latitude degrees 95, longitude degrees 999, minutes 99.9999) became fixes: they are
// refused, counted and the first named, as the CSV reader does. A line written with decimal
// commas ("51,5,-3,9") read as latitude 51, longitude 5: a line with more fields than its format
// has (CSV 6, .bab 11, rugby 12), or than the header names where it names more, gives no fix,
// counted and the first named. Checked against the header's names alone, a header naming only the
// fix columns refused every line carrying the format's optional fields; without a header the
// decimal-comma line still read. A line led by a tab was refused while one led by a space read,
// and a line was named with its tabs and NUL bytes (a UTF-16 file's) as they were.
enum class GpsReader { Csv, Bab, Rugby, Raw };

GpsLoad load_with(GpsReader reader, const test::TempDir& dir, const std::string& text) {
  switch (reader) {
    case GpsReader::Csv: return load_gps_csv_file(dir.write("odd.csv", text), false);
    case GpsReader::Bab: return load_gps_csv_file(dir.write("odd.bab", text), true);
    case GpsReader::Raw: return load_gps_raw_file(dir.write("odd.raw", text));
    case GpsReader::Rugby: break;
  }
  return load_multi_gps_files({dir.write("odd.rug", text)}, MultiGpsKind::Rugby, 1);
}

// A .raw file of records written out as their 36 characters.
std::string raw_of(const std::vector<std::string>& records) {
  std::vector<GpsRecord> r;
  for (const std::string& text : records) {
    EXPECT_EQ(text.size(), static_cast<std::size_t>(kGpsRecordBytes)) << text;
    GpsRecord one{};
    for (std::size_t i = 0; i < one.size() && i < text.size(); ++i) one[i] = static_cast<std::uint8_t>(text[i]);
    r.push_back(one);
  }
  return gps_raw_file(r);
}

// The text as UTF-16 little-endian with its byte-order mark (ASCII text only).
std::string utf16le(const std::string& ascii) {
  std::string s = "\xFF\xFE";
  for (const char c : ascii) s += std::string{c, '\0'};
  return s;
}

TEST(GpsReaders, EveryLineGivesAFixOrIsCountedAndTheFirstNamed) {
  const std::string fix1 = "12/05/2019,10:00:00,51.5,-3.9,10\n", fix2 = "12/05/2019,10:00:10,51.6,-3.8,11\n",
                    fix3 = "12/05/2019,10:00:20,51.7,-3.7,12\n";
  const std::string rug1 = "12:34.5,x,x,x,51.5,-3.9,1,2,3,4,5,6\n", rug2 = "12:35.5,x,x,x,51.6,-3.8,1,2,3,4,5,6\n";
  struct Case {
    const char* what;
    GpsReader reader;
    std::string text;
    std::int64_t fixes;
    std::int64_t rejected;
    std::string first_rejected;  // the report's naming of the first line that gave no fix
    std::int64_t text_lines;
    std::vector<double> latitudes;  // of the fixes, in order (when given)
    std::int64_t bad_positions = 0;
    std::int64_t extra_fields = 0;
  };
  // hhmmss, HDOP, latitude dd mm.mmmm N/S, longitude ddd mm.mmmm E/W, valid, satellites, height.
  const std::string raw1 = "100000012" "51300000N" "003067890W" "17" "00123" "0",
                    raw3 = "100020012" "52300000N" "003067890W" "17" "00123" "0";
  const Case cases[] = {
      {"six lines, three passed over", GpsReader::Csv,
       "date,time,lat,lon,alt\n" + fix1 + "tag refitted here\n " + fix2 + "+" + fix3 + "#end\n", 3, 2,
       "line 3: tag refitted here", 2, {51.5, 51.6, 51.7}},
      {"a space before the date", GpsReader::Csv, fix1 + "  " + fix2, 2, 0, "", 0, {51.5, 51.6}},
      {"a '+' before the date", GpsReader::Csv, "+" + fix1 + fix2, 2, 0, "", 0, {51.5, 51.6}},
      {"a second header line", GpsReader::Csv, "date,time,lat,lon,alt\nd,t,deg,deg,m\n" + fix1, 1, 1,
       "line 2: d,t,deg,deg,m", 1, {51.5}},
      {"a short line is named", GpsReader::Csv, fix1 + "12/05/2019,10:00:05,51.6\n" + fix3, 2, 1,
       "line 2: 12/05/2019,10:00:05,51.6", 0, {51.5, 51.7}},
      {"blank lines stay unnamed, a '+' after them reads", GpsReader::Csv, "\n" + fix1 + "  \r\n\n+" + fix2, 2, 0, "",
       0, {51.5, 51.6}},
      {"a text line in a .bab file", GpsReader::Bab,
       "date,time,lat,lon,alt,temp\n" + fix1 + "battery low\n" + fix2, 2, 1, "line 3: battery low", 1, {51.5, 51.6}},
      {"a '+' and a space in a .bab file", GpsReader::Bab, "+" + fix1 + " " + fix2, 2, 0, "", 0, {51.5, 51.6}},
      {"a text line in a rugby file", GpsReader::Rugby,
       "clock,a,b,c,lat,lon,m1,m2,m3,m4,m5,m6\n" + rug1 + "half time\n" + rug2, 2, 1, "odd.rug line 3: half time", 1,
       {51.5, 51.6}},
      {"a space and a '+' in a rugby file", GpsReader::Rugby, " " + rug1 + "+" + rug2, 2, 0, "", 0, {51.5, 51.6}},
      {"a rugby line without a clock is named", GpsReader::Rugby, rug1 + "12.5,x,x,x,51.6,-3.8\n", 1, 1,
       "odd.rug line 2: 12.5,x,x,x,51.6,-3.8", 0, {51.5}},
      {"rugby latitude 95.5", GpsReader::Rugby, rug1 + "12:35.5,x,x,x,95.5,-3.8,1,2,3,4,5,6\n", 1, 1,
       "odd.rug line 2: 12:35.5,x,x,x,95.5,-3.8,1,2,3,4,5,6", 0, {51.5}, 1},
      {"rugby longitude -300 and 1e308", GpsReader::Rugby,
       "12:34.5,x,x,x,51.5,-300,1\n12:34.6,x,x,x,1e308,-3.9,1\n" + rug2, 1, 2, "odd.rug line 1: 12:34.5,x,x,x,51.5,-300,1",
       0, {51.6}, 2},
      {".raw latitude degrees 95", GpsReader::Raw, raw_of({raw1, "100010012" "95000000N" "003067890W" "17" "00123" "0", raw3}),
       2, 1, "record 2: 100010012" "95000000N" "003067890W" "17" "00123" "0", 0, {51.5, 52.5}, 1},
      {".raw longitude degrees 999", GpsReader::Raw, raw_of({"100010012" "51300000N" "999000000E" "17" "00123" "0", raw3}),
       1, 1, "record 1: 100010012" "51300000N" "999000000E" "17" "00123" "0", 0, {52.5}, 1},
      {".raw minutes 99.9999", GpsReader::Raw,
       raw_of({raw1, "100010012" "51999999N" "003067890W" "17" "00123" "0", "100010012" "51300000N" "003999999W" "17" "00123" "0", raw3}),
       2, 2, "record 2: 100010012" "51999999N" "003067890W" "17" "00123" "0", 0, {51.5, 52.5}, 2},
      {"a decimal-comma line under the header (empty fields after the last are none)", GpsReader::Csv,
       "date,time,lat,lon,alt\n12/05/2019,10:00:00,51.5,-3.9,10,,\n12/05/2019,10:00:10,51,6,-3,8,11\n" + fix3, 2, 1,
       "line 3: 12/05/2019,10:00:10,51,6,-3,8,11", 0, {51.5, 51.7}, 0, 1},
      {"a decimal-comma line in a .bab file", GpsReader::Bab,
       "date,time,lat,lon,alt,temp\n" + fix1 + "12/05/2019,10:00:10,51,6,-3,8,11,20,5,1,25,3,5\n", 1, 1,
       "line 3: 12/05/2019,10:00:10,51,6,-3,8,11,20,5,1,25,3,5", 0, {51.5}, 0, 1},
      // Under a header naming only the fix columns, the fields each format allows read.
      {"ground speeds under a header naming the fix columns", GpsReader::Csv,
       "date,time,lat,lon,alt\n12/05/2019,10:00:00,51.5,-3.9,10,2500\n12/05/2019,10:00:10,51.6,-3.8,11,3000\n", 2, 0,
       "", 0, {51.5, 51.6}},
      {"environment values under a header naming the fix columns", GpsReader::Bab,
       "date,time,lat,lon,alt\n12/05/2019,10:00:00,51.5,-3.9,10,1,2,3,4,5,6\n12/05/2019,10:00:10,51.6,-3.8,11,1,2,3,4,5,6\n",
       2, 0, "", 0, {51.5, 51.6}},
      {"motion values under a header naming the fix columns", GpsReader::Rugby, "clock,a,b,c,lat,lon\n" + rug1 + rug2, 2,
       0, "", 0, {51.5, 51.6}},
      // Without a header, a line with more fields than the format has is a decimal-comma line.
      {"a decimal-comma line without a header", GpsReader::Csv, fix1 + "12/05/2019,10:00:10,51,5,-3,9,10\n" + fix3, 2, 1,
       "line 2: 12/05/2019,10:00:10,51,5,-3,9,10", 0, {51.5, 51.7}, 0, 1},
      {"a decimal-comma line in a .bab file without a header", GpsReader::Bab,
       fix1 + "12/05/2019,10:00:10,51,6,-3,8,11,20,5,1,25,3,5\n", 1, 1,
       "line 2: 12/05/2019,10:00:10,51,6,-3,8,11,20,5,1,25,3,5", 0, {51.5}, 0, 1},
      {"a decimal-comma line in a rugby file without a header", GpsReader::Rugby,
       rug1 + "12:35.5,x,x,x,51,6,-3,8,1,2,3,4,5,6\n", 1, 1, "odd.rug line 2: 12:35.5,x,x,x,51,6,-3,8,1,2,3,4,5,6", 0,
       {51.5}, 0, 1},
      {"a tab before the date reads as a space does", GpsReader::Csv, fix1 + "\t" + fix2, 2, 0, "", 0, {51.5, 51.6}},
      {"a tab-separated line is named with its tabs shown", GpsReader::Csv,
       fix1 + "12/05/2019\t10:00:10\t51.6\t-3.8\t11\n", 1, 1, "line 2: 12/05/2019?10:00:10?51.6?-3.8?11", 0, {51.5}},
      {"a UTF-16 file is named without its NUL bytes", GpsReader::Csv,
       utf16le("date,time,lat,lon,alt\n12/05/2019,10:00:00,51.5,-3.9,10"), 0, 1,
       "line 2: 12/05/2019,10:00:00,51.5,-3.9,10", 1, {}},
      {"a decimal-comma line in a rugby file", GpsReader::Rugby,
       "clock,a,b,c,lat,lon,m1,m2,m3,m4,m5,m6\n" + rug1 + "12:35.5,x,x,x,51,6,-3,8,1,2,3,4,5,6\n", 1, 1,
       "odd.rug line 3: 12:35.5,x,x,x,51,6,-3,8,1,2,3,4,5,6", 0, {51.5}, 0, 1},
      {".raw latitude 90 and longitude 180 on the dot read", GpsReader::Raw,
       raw_of({"100010012" "90000000S" "180000000W" "17" "00123" "0"}), 1, 0, "", 0, {-90.0}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const GpsLoad load = load_with(c.reader, dir, c.text);
    ASSERT_TRUE(load.table.has_value()) << c.what;
    const GpsLoadReport& r = load.report;
    EXPECT_EQ(load.table->GPS_coords, c.fixes) << c.what;
    EXPECT_EQ(r.rejected_lines, c.rejected) << c.what;
    EXPECT_EQ(r.first_rejected, c.first_rejected) << c.what;
    EXPECT_EQ(r.text_lines, c.text_lines) << c.what;
    EXPECT_EQ(r.bad_position_lines, c.bad_positions) << c.what;
    EXPECT_EQ(r.first_bad_position, c.bad_positions > 0 ? c.first_rejected : "") << c.what;
    EXPECT_EQ(r.extra_field_lines, c.extra_fields) << c.what;
    EXPECT_EQ(r.first_extra_fields, c.extra_fields > 0 ? c.first_rejected : "") << c.what;
    for (std::size_t i = 0; i < c.latitudes.size() && i < static_cast<std::size_t>(load.table->GPS_coords); ++i)
      EXPECT_DOUBLE_EQ(load.table->latitude(static_cast<std::int64_t>(i)), c.latitudes[i]) << c.what << " fix " << i;
    if (c.reader == GpsReader::Csv || c.reader == GpsReader::Bab)
      expect_same_load(load, load_gps_csv_text_line_by_line(c.text, c.reader == GpsReader::Bab), c.what);
  }
}

// ---- .bab ----

TEST(GpsBabLoader, HeaderNamesAndEnvironmentColumnsByFixesRead) {
  test::TempDir dir;
  const auto path = dir.write("e.bab",
                              "date,time,lat,lon,alt,temp,depth\n"
                              "01/01/2020,00:00:01,1,2,3,10,100\n"
                              "01/01/2020,00:00:02,,2,3,99,99\n"  // dropped
                              "01/01/2020,00:00:03,1,2,3,20,200\n"
                              "01/01/2020,00:00:04,1,2,3,30\n");
  GpsLoad load = load_gps_csv_file(path, true);
  ASSERT_TRUE(load.loaded());
  const FixTable& t = *load.table;
  EXPECT_EQ(load.report.environ_names, (std::vector<std::string>{"temp", "depth"}));
  ASSERT_EQ(t.GPS_coords, 3);
  EXPECT_TRUE(t.gps_environ_loaded);
  // Column k of fix i at k * 3 + i.
  EXPECT_EQ(t.gps_environ[0], 10);
  EXPECT_EQ(t.gps_environ[1], 20);
  EXPECT_EQ(t.gps_environ[2], 30);
  EXPECT_EQ(t.gps_environ[3], 100);
  EXPECT_EQ(t.gps_environ[4], 200);
  EXPECT_EQ(t.gps_environ[5], 0);
  EXPECT_EQ(t.gps_environ_min_max[0], 10);
  EXPECT_EQ(t.gps_environ_min_max[1], 30);
  EXPECT_EQ(t.gps_environ_min_max[3], 200);
  EXPECT_EQ(t.gps_time_diff[0], 2);
}

// ---- dead reckoning ----

TEST(GpsDrLoader, LineBecomesAFix) {
  test::TempDir dir;
  GpsLoad load = load_dr_file(dir.write("d.csv", "lat,lon\n51.5,-3.9,7,8,9\n5x,1,2,3,4\n"));
  ASSERT_TRUE(load.loaded());
  const FixTable& t = *load.table;
  EXPECT_EQ(t.GPS_coords, 1);
  EXPECT_EQ(t.GPS_dr_coords, 1);
  EXPECT_DOUBLE_EQ(t.longitude(0), -3.9);
  EXPECT_DOUBLE_EQ(t.latitude(0), 51.5);
  EXPECT_DOUBLE_EQ(t.height(0), 0.05);
  EXPECT_EQ(t.dr_data, (std::vector<double>{51.5, -3.9, 0.01, 8, 9, 0, 0}));
  EXPECT_EQ(load.report.rejected_lines, 1);
}

// Positions under a header "X,Y,..." (longitude first): read as the other tools' layout they put
// lon -3.9, lat 51.5 at lon 51.5, lat -3.9. The header names the columns; files without it keep
// the layout they always had.
TEST(GpsDrLoader, NamedColumnsAreReadByNameAndOtherFilesByTheirLayout) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<double> dr_data;  // of the first line
  };
  const Case cases[] = {
      {"positions under the export's header", "X,Y,Z,Hour,Minute,Second,Decimal,Day,Month,Year\n-3.9,51.5,1000,10,4,5,6,1,2,2024\n",
       {51.5, -3.9, 0.01, 10, 4, 0, 0}},
      {"named columns with Windows line ends and spaces", "X, Y ,Z\r\n-3.9,51.5,1000\r\n", {51.5, -3.9, 0.01, 0, 0, 0, 0}},
      {"named columns in another order", "Z,Y,t,X\n7,51.5,8,-3.9\n", {51.5, -3.9, 0.01, 8, 0, 0, 0}},
      {"no header", "51.5,-3.9,7,8,9\n", {51.5, -3.9, 0.01, 8, 9, 0, 0}},
      {"another tool's header", "lat,lon,a,b,c\n51.5,-3.9,7,8,9\n", {51.5, -3.9, 0.01, 8, 9, 0, 0}},
      {"a header that names X alone", "X,lat\n51.5,-3.9,7,8,9\n", {51.5, -3.9, 0.01, 8, 9, 0, 0}},
      {"names below the first line", "51.5,-3.9,7,8,9\nX,Y\n", {51.5, -3.9, 0.01, 8, 9, 0, 0}},
  };
  for (const Case& k : cases) {
    test::TempDir dir;
    const GpsLoad load = load_dr_file(dir.write("d.csv", k.text));
    ASSERT_TRUE(load.loaded()) << k.what;
    const FixTable& t = *load.table;
    EXPECT_EQ(t.GPS_coords, 1) << k.what;
    EXPECT_DOUBLE_EQ(t.longitude(0), -3.9) << k.what;
    EXPECT_DOUBLE_EQ(t.latitude(0), 51.5) << k.what;
    EXPECT_EQ(t.dr_data, k.dr_data) << k.what;
  }
}

// The program's own export in metres (its metres header, or as written before the degrees header
// then 0, 0, 0 for the track's first event and metres no degrees can be after it) holds no
// positions and is refused by name; positions under the same header, and X and Y of other tools
// at 0, 0, are read. A degrees export from the start nobody set (first row 0, 0, 0) was refused as
// metres: it reads.
TEST(GpsDrLoader, TheOwnExportInMetresIsRefusedAndPositionsAreRead) {
  const std::string header(kDrExportColumns);
  struct Case {
    const char* what;
    std::string text;
    bool refused;
  };
  const Case cases[] = {
      {"the export in metres", header + "\n0,0,0,10,0,0,0,1,2,2024\n0.14,0,0,10,0,0,40,1,2,2024\n250.5,-3.2,0,10,0,1,0,1,2,2024\n",
       true},
      {"the export in metres under its own header, its first event at its own height",
       std::string(kDrExportColumnsMetres) + "\n0,0,12,10,0,0,0,1,2,2024\n0.14,0,13,10,0,0,40,1,2,2024\n", true},
      {"the same with Windows line ends, spaces and a blank line",
       "\r\n X, Y,Z ,Hour,Minute,Second,Decimal,Day,Month,Year\r\n0, -0,0.0,10,0,0,0,1,2,2024\r\n 12, 95.5,0,10,0,9,0,1,2,2024\r\n",
       true},
      // The start nobody set is 0, 0: a track in degrees from there stays within them and reads.
      {"a degrees export whose first row is 0, 0, 0",
       header + "\n0,0,0,10,0,0,0,1,2,2024\n0.0001,-0.0002,0,10,0,1,0,1,2,2024\n-0.0003,0.0004,1.5,10,0,2,0,1,2,2024\n", false},
      {"a degrees export of one row at 0, 0, 0", header + "\n0,0,0,10,0,0,0,1,2,2024\n", false},
      {"positions under the export's header", header + "\n-3.9,51.5,1000,10,4,5,6,1,2,2024\n", false},
      {"a first point at 0, 0 with a height", header + "\n0,0,12,10,0,0,0,1,2,2024\n", false},
      {"another tool's X and Y at 0, 0", "X,Y,Z\n0,0,0\n", false},
      {"no header", "0,0,0,10,0,0,0,1,2,2024\n", false},
  };
  for (const Case& k : cases) {
    test::TempDir dir;
    const auto path = dir.write("d.csv", k.text);
    const GpsLoad load = load_dr_file(path);
    EXPECT_EQ(load.report.refused, k.refused ? path.string() + kDrMetresExportRefused : "") << k.what;
    EXPECT_EQ(load.loaded(), !k.refused) << k.what;
  }
  // The degrees export from 0, 0 reads back as its own positions.
  test::TempDir dir;
  const GpsLoad load = load_dr_file(dir.write("d.csv", header + "\n0,0,0,10,0,0,0,1,2,2024\n0.0001,-0.0002,0,10,0,1,0,1,2,2024\n"));
  ASSERT_TRUE(load.loaded()) << load.report.refused;
  ASSERT_EQ(load.table->GPS_coords, 2);
  EXPECT_DOUBLE_EQ(load.table->longitude(0), 0.0);
  EXPECT_DOUBLE_EQ(load.table->latitude(0), 0.0);
  EXPECT_DOUBLE_EQ(load.table->longitude(1), 0.0001);
  EXPECT_DOUBLE_EQ(load.table->latitude(1), -0.0002);
}

// A line beginning with text was passed over as a header anywhere in the file and not counted,
// text in an extra column read 0 without a word, and a decimal-comma line gave latitude 51,
// longitude 5004. Only the first line may be a header; every line that gives no fix, or a fix
// with a value read as 0, is counted and the first named.
TEST(GpsDrLoader, OddFilesAreCountedAndTheFirstBadLineNamed) {
  struct Case {
    const char* what;
    std::string text;
    std::int64_t fixes;
    std::int64_t text_lines, bad_positions, bad_values;
    std::string first;  // the first line named (text line, else position, else value)
  };
  const Case cases[] = {
      {"a mark before the header", "\xEF\xBB\xBFlat,lon\n51.5,-3.9,7,8,9\n", 1, 0, 0, 0, ""},
      {"a mark and no header", "\xEF\xBB\xBF" "51.5,-3.9,7,8,9\n51.6,-3.8,7,8,9\n", 2, 0, 0, 0, ""},
      {"Windows line ends and a blank line", "\r\nlat,lon\r\n51.5,-3.9,7,8,9\r\n", 1, 0, 0, 0, ""},
      {"a text line after the data", "lat,lon\n51.5,-3.9,7,8,9\nnote,here\n51.6,-3.8,7,8,9\n", 2, 1, 0, 0,
       "line 3: note,here"},
      {"text in an extra column", "51.5,-3.9,7,eight,9\n51.6,-3.8,7,8,9\n", 2, 0, 0, 1, "line 1: 51.5,-3.9,7,eight,9"},
      {"a decimal-comma line", "51.5,-3.9,7,8,9\n51,5004,-3,9\n", 1, 0, 1, 0, "line 2: 51,5004,-3,9"},
      {"latitude -95", "-95,1,7,8,9\n51.5,-3.9,7,8,9\n", 1, 0, 1, 0, "line 1: -95,1,7,8,9"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const GpsLoad load = load_dr_file(dir.write("odd.csv", c.text));
    ASSERT_TRUE(load.table.has_value()) << c.what;
    const GpsLoadReport& r = load.report;
    EXPECT_EQ(load.table->GPS_coords, c.fixes) << c.what;
    EXPECT_EQ(r.text_lines, c.text_lines) << c.what;
    EXPECT_EQ(r.bad_position_lines, c.bad_positions) << c.what;
    EXPECT_EQ(r.bad_value_lines, c.bad_values) << c.what;
    EXPECT_EQ(r.rejected_lines, c.text_lines + c.bad_positions) << c.what;
    const std::string first = !r.first_text_line.empty() ? r.first_text_line
                              : !r.first_bad_position.empty() ? r.first_bad_position
                                                               : r.first_bad_value;
    EXPECT_EQ(first, c.first) << c.what;
    EXPECT_DOUBLE_EQ(load.table->latitude(0), 51.5) << c.what;
  }
}

// ---- several files ----

std::string bab_lines(int n, double lat) {
  std::string s = "date,time,lat,lon,alt,e1\n";
  for (int i = 0; i < n; ++i)
    s += "01/01/2020,00:00:" + std::to_string(10 + i) + "," + std::to_string(lat) + ",2,3," + std::to_string(i) + "\n";
  return s;
}

TEST(MultiGpsLoader, BlocksOfTheLargestFileAndEmptyFilesSkipped) {
  test::TempDir dir;
  const auto a = dir.write("a.bab", bab_lines(5, 1.0));
  const auto empty = dir.write("empty.bab", "date,time\n");
  const auto b = dir.write("b.bab", bab_lines(8, 2.0));
  GpsLoad load = load_multi_gps_files({a, empty, b}, MultiGpsKind::Bab, 1);
  ASSERT_TRUE(load.loaded());
  const FixTable& t = *load.table;
  EXPECT_EQ(t.multi_gps_overall_max_gps_coords, 8);
  EXPECT_EQ(t.multi_gps_files_count, 2);
  EXPECT_EQ(t.GPS_coords, 5);
  EXPECT_EQ(t.multi_gps_files_coords_count, (std::vector<std::int64_t>{5, 8}));
  EXPECT_EQ(t.file_names, (std::vector<std::string>{"a.bab", "b.bab"}));
  EXPECT_EQ(load.report.skipped_files, (std::vector<std::string>{"empty.bab"}));
  EXPECT_DOUBLE_EQ(t.latitude(8), 2.0);  // file 2 starts at M
  EXPECT_DOUBLE_EQ(t.latitude(4), 1.0);
  EXPECT_EQ(t.gps_time_diff[4], kNoTimeDiff);  // no difference across files
  EXPECT_EQ(t.gps_dist[4], 0.0);
  // File 2's environment block: column 0 of fix i at 6 * 8 + i.
  EXPECT_EQ(t.gps_environ[48 + 7], 7);
  EXPECT_DOUBLE_EQ(t.min_lat, 1.0);
  EXPECT_DOUBLE_EQ(t.max_lat, 2.0);
  ASSERT_EQ(t.gps_multi_plain_colour.size(), 2u);
  for (const auto& c : t.gps_multi_plain_colour)
    for (int v : c) EXPECT_TRUE(v >= 0 && v <= 255);
  // The same seed gives the same colours.
  EXPECT_EQ(load_multi_gps_files({a, b}, MultiGpsKind::Bab, 1).table->gps_multi_plain_colour, t.gps_multi_plain_colour);
}

// Each file's block of a multi-file .bab load is the one-file load of that file, line after line
// (the multi-file loader reads its blocks with the one-file loader's rule pass).
TEST(MultiGpsLoader, EachBabBlockIsTheOneFileLoadLineByLine) {
  test::TempDir dir;
  const std::vector<std::string> texts = {mixed_gps_text(4, 7000, 1 << 30), mixed_gps_text(5, 20000, 1 << 30),
                                          "date,time,lat,lon,alt,e1\n01/01/2020,00:00:10,1,2,3,4\n"};
  std::vector<std::filesystem::path> paths;
  for (std::size_t f = 0; f < texts.size(); ++f) paths.push_back(dir.write("m" + std::to_string(f) + ".bab", texts[f]));
  const GpsLoad multi = load_multi_gps_files(paths, MultiGpsKind::Bab, 1);
  ASSERT_TRUE(multi.loaded());
  const FixTable& t = *multi.table;
  ASSERT_EQ(t.multi_gps_files_count, 3);
  const std::int64_t m = t.multi_gps_overall_max_gps_coords;
  std::int64_t rejected = 0, bad_positions = 0, bad_heights = 0;
  for (int f = 0; f < 3; ++f) {
    const GpsLoad one = load_gps_csv_text_line_by_line(texts[static_cast<std::size_t>(f)], true);
    ASSERT_TRUE(one.loaded()) << f;
    const FixTable& o = *one.table;
    const std::int64_t n = o.GPS_coords;
    ASSERT_EQ(t.multi_gps_files_coords_count[static_cast<std::size_t>(f)], n) << f;
    for (std::int64_t i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(t.at(f, i)), ki = static_cast<std::size_t>(i);
      for (std::size_t c = 0; c < 6; ++c)
        ASSERT_EQ(t.gps_long_lat_height[6 * k + c], o.gps_long_lat_height[6 * ki + c]) << f << " fix " << i;
      ASSERT_EQ(t.gps_accum_time[k], o.gps_accum_time[ki]) << f << " fix " << i;
      ASSERT_EQ(t.gps_time_diff[k], o.gps_time_diff[ki]) << f << " fix " << i;
      for (std::size_t c = 0; c < static_cast<std::size_t>(kGpsEnvironColumns); ++c)
        ASSERT_EQ(t.gps_environ[static_cast<std::size_t>(kGpsEnvironColumns * m * f) + c * static_cast<std::size_t>(n) + ki],
                  o.gps_environ[c * static_cast<std::size_t>(n) + ki])
            << f << " fix " << i << " column " << c;
    }
    rejected += one.report.rejected_lines;
    bad_positions += one.report.bad_position_lines;
    bad_heights += one.report.bad_height_lines;
    if (f == 0) {
      EXPECT_EQ(multi.report.environ_names, one.report.environ_names);
    }
  }
  EXPECT_GT(rejected, 0);
  EXPECT_EQ(multi.report.rejected_lines, rejected);
  EXPECT_EQ(multi.report.bad_position_lines, bad_positions);
  EXPECT_EQ(multi.report.bad_height_lines, bad_heights);
}

TEST(MultiGpsLoader, RugbyClockAndRange) {
  EXPECT_DOUBLE_EQ(*parse_rugby_clock("12:34.5"), 754.5);
  EXPECT_DOUBLE_EQ(*parse_rugby_clock("75:00"), 4500.0);
  EXPECT_FALSE(parse_rugby_clock("12.5").has_value());
  EXPECT_FALSE(parse_rugby_clock("a:1").has_value());
  test::TempDir dir;
  const auto p1 = dir.write("p1.rug", "clock,a,b,c,lat,lon,m1,m2,m3,m4,m5,m6\n12:34.5,x,x,x,51.5,-3.1,1,2,3,4,5,6\n12:40,x,x,x,,-3.1,1,2,3,4,5,6\n");
  const auto p2 = dir.write("p2.rug", "10:00.25,x,x,x,51.6,-3.2,1,2,3\n");
  GpsLoad load = load_multi_gps_files({p1, p2}, MultiGpsKind::Rugby, 3);
  ASSERT_TRUE(load.loaded());
  const FixTable& t = *load.table;
  EXPECT_TRUE(t.rugby_gps);
  EXPECT_EQ(t.gps_accum_time[0], 754);
  EXPECT_DOUBLE_EQ(t.gps_acc_gyro_store[0], 754.5);
  EXPECT_DOUBLE_EQ(t.gps_acc_gyro_store[6], 6);
  EXPECT_EQ(t.rugby_time_start, 600);
  EXPECT_EQ(t.rugby_time_stop, 754);
  EXPECT_EQ(t.multi_gps_files_coords_count, (std::vector<std::int64_t>{1, 1}));
  EXPECT_DOUBLE_EQ(t.gps_acc_gyro_store[7 * 2 + 4], 0);  // missing motion values read 0
}

}  // namespace
}  // namespace trevant
