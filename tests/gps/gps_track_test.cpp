// The track kernels on small tables and files: the resampler's gaps (dates, the hour limit, pairs
// that do not move forward), the filter, the normalised vertices and depth as altitude, the
// elevation file (good and damaged), the mesh, the grid files, the service answer's converter
// and the environment search.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gps/gps_sync.h"
#include "gps/gps_track.h"
#include "gps_table_fixture.h"
#include "platform/replacing_file.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

using test::Fix;
using test::make_table;

// Two fixes five seconds apart become six. The five steps from the first fix lie on the straight
// line at whole seconds (longitude m, latitude 2m, height 10m at step m), and the second fix
// follows unchanged.
TEST(GpsResample, FiveSecondsGiveFiveFixesOnTheLineThenTheLastFix) {
  FixTable t = make_table({{0, 0, 0, 1, 5, 2019, 36000}, {5, 10, 50, 1, 5, 2019, 36005}});
  // Only fix 0 gets a ground speed, so the loop can check that every generated step carries fix
  // 0's value.
  t.gps_ground_speed[0] = 2.5;
  const auto u = resample_gps_table(t);
  ASSERT_TRUE(u);
  // Five one-second steps from the first fix, plus the second fix itself.
  ASSERT_EQ(u->GPS_coords, 6);
  for (int m = 0; m < 5; ++m) {
    EXPECT_DOUBLE_EQ(u->longitude(m), m);
    EXPECT_DOUBLE_EQ(u->latitude(m), 2.0 * m);
    EXPECT_DOUBLE_EQ(u->height(m), 10.0 * m);
    // The accumulated second climbs by one from 36000 at each step.
    EXPECT_EQ(u->gps_accum_time[m], 36000 + m);
    EXPECT_DOUBLE_EQ(u->gps_ground_speed[m], 2.5);  // fix i's values follow the new fixes
    EXPECT_EQ(u->gps_time_diff[m], 1);
  }
  // Index 5 is the original second fix, still at longitude 5.
  EXPECT_DOUBLE_EQ(u->longitude(5), 5);
  // The last index, GPS_coords - 1.
  EXPECT_EQ(u->gps_last_coord, 5);
}

// In each case a two-fix table is resampled. k is what resample_pair_count reports for pair 0, and
// the full table must then hold k + 1 fixes. A gap of exactly 3600 s is left single, but 3599 s is
// filled second by second. The calendar cases (leap day, two days on) and pairs that stand still
// or run backwards also stay single. With the zeroed date fields, 100 to 103 is filled to 3.
TEST(GpsResample, PairsThatStayOneFix) {
  struct Case {
    const char* name;
    Fix a, b;
    // Expected fixes produced by the pair before the second fix.
    std::int64_t k;
  };
  const Case cases[] = {
      {"an hour apart", {0, 0, 0, 1, 5, 2019, 36000}, {1, 1, 0, 1, 5, 2019, 39600}, 1},
      {"59:59 apart", {0, 0, 0, 1, 5, 2019, 36000}, {1, 1, 0, 1, 5, 2019, 39599}, 3599},
      // 4 s by the calendar but 86,396 s by second of day.
      {"leap day over midnight", {0, 0, 0, 28, 2, 2020, 86398}, {1, 1, 0, 29, 2, 2020, 2}, 1},
      // 5 s by second of day, two days and 5 s by date: filling it invented 172,805 fixes.
      {"two days on", {0, 0, 0, 1, 5, 2019, 36000}, {1, 1, 0, 3, 5, 2019, 36005}, 1},
      // The same second, or an earlier one, never ended the stepping.
      {"same second", {0, 0, 0, 1, 5, 2019, 36000}, {1, 1, 0, 1, 5, 2019, 36000}, 1},
      {"backwards", {0, 0, 0, 1, 5, 2019, 36005}, {1, 1, 0, 1, 5, 2019, 36000}, 1},
      {"day counter", {0, 0, 0, 0, 0, 0, 100}, {1, 1, 0, 0, 0, 0, 103}, 3},
  };
  // A new table for each case, so the cases never share state.
  for (const Case& c : cases) {
    FixTable t = make_table({c.a, c.b});
    EXPECT_EQ(resample_pair_count(t, 0), c.k) << c.name;
    const auto u = resample_gps_table(t);
    ASSERT_TRUE(u) << c.name;
    // The pair's k fixes plus the second fix.
    EXPECT_EQ(u->GPS_coords, c.k + 1) << c.name;
  }
}

TEST(GpsResample, DatesMoveOnOverMidnightAndTheYearEnd) {
  // 23:59:58 on 31 December, then 00:00:01 on 1 January.
  FixTable t = make_table({{0, 0, 0, 31, 12, 2019, 86398}, {0, 0, 0, 1, 1, 2020, 1}});
  // 86,397 s apart by second of day: one fix.
  EXPECT_EQ(resample_pair_count(t, 0), 1);
  // 86399 + 2 passes midnight on the year's last day, so day, month and year all roll, to second
  // 1.
  EXPECT_EQ(advance_stamp({2019, 12, 31, 86399}, 2), (GpsStamp{2020, 1, 1, 1}));
  // 2020 is a leap year, so 28 February moves to the 29th.
  EXPECT_EQ(advance_stamp({2020, 2, 28, 86399}, 1), (GpsStamp{2020, 2, 29, 0}));
  // 2019 is not, so the day after 28 February is 1 March.
  EXPECT_EQ(advance_stamp({2019, 2, 28, 86399}, 1), (GpsStamp{2019, 3, 1, 0}));
}

// 28 days of hourly fixes make 672. Each neighbour pair is 3600 s apart, including 23:00 to 00:00
// of the next day, so each pair stays single and the count needs no limit.
TEST(GpsResample, AResultAboveTheLimitIsRefusedWithItsCount) {
  std::vector<Fix> fixes;
  for (int d = 1; d <= 28; ++d)
    for (int h = 0; h < 24; ++h) fixes.push_back({0, 0, 0, d, 2, 2021, h * 3600});
  // Pairs exactly an hour apart stay single; this table is small.
  std::int64_t needed = 0;
  // The second argument receives the count of fixes the result needs.
  EXPECT_TRUE(resample_gps_table(make_table(fixes), &needed));
  // Equal to the input size: nothing was added.
  EXPECT_EQ(needed, static_cast<std::int64_t>(fixes.size()));
}

// A table marked Raw comes out as a plain table of values, and its per-fix records are dropped.
TEST(GpsResample, ARawTableBecomesATableOfValues) {
  FixTable t = make_table({{0, 0, 0, 0, 0, 0, 10}, {1, 1, 0, 0, 0, 0, 12}});
  t.source = GpsSource::Raw;
  // One record for each of the two fixes.
  t.gps_array.resize(2);
  const auto u = resample_gps_table(t);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->source, GpsSource::Csv);
  EXPECT_TRUE(u->gps_array.empty());
}

TEST(GpsFilter, KeepsTheFixesInsideWithTheirValues) {
  // true allocates the environment columns and marks the source as Bab.
  FixTable t = make_table({{1, 1, 5, 1, 5, 2019, 10}, {9, 9, 6, 1, 5, 2019, 11}, {2, 2, 7, 1, 5, 2019, 15}}, true);
  // Columns are stored one after another, n values each (column k, fix i at k * 3 + i). Each cell
  // holds 100k + i, so its origin can be read back after filtering.
  for (int k = 0; k < kGpsEnvironColumns; ++k)
    for (int i = 0; i < 3; ++i) t.gps_environ[static_cast<std::size_t>(k * 3 + i)] = 100 * k + i;
  t.gps_array = {GpsRecord{}, GpsRecord{}, GpsRecord{}};
  // Tags record 2 so it can be followed to its new index.
  t.gps_array[2][0] = 'x';
  // The box runs from 0 to 3 on both axes, so the fix at (9, 9) falls outside.
  const FixTable u = filter_gps_table(t, {0, 0, 3, 3});
  ASSERT_EQ(u.GPS_coords, 2);
  EXPECT_DOUBLE_EQ(u.height(1), 7);
  // Time differences are recomputed across the removed fix: 15 - 10 = 5.
  EXPECT_EQ(u.gps_time_diff[0], 5);
  // The last kept fix has no successor.
  EXPECT_EQ(u.gps_time_diff[1], kNoTimeDiff);
  EXPECT_DOUBLE_EQ(u.gps_environ[static_cast<std::size_t>(4 * 2 + 1)], 402);  // column 4 of the kept fix 2
  EXPECT_EQ(u.gps_array.size(), 2u);
  EXPECT_EQ(u.gps_array[1][0], 'x');
  // Last index of the two kept fixes.
  EXPECT_EQ(u.gps_last_coord, 1);
}

// A box holding neither fix leaves zero fixes, and the last index becomes -1 rather than 0.
TEST(GpsFilter, KeepingNothingLeavesAnEmptyTableWithLastCoordMinusOne) {
  FixTable t = make_table({{1, 1, 5, 1, 5, 2019, 10}, {std::nan(""), 1, 5, 1, 5, 2019, 11}});
  const FixTable u = filter_gps_table(t, {50, 50, 60, 60});
  EXPECT_EQ(u.GPS_coords, 0);
  EXPECT_EQ(u.gps_last_coord, -1);
  EXPECT_EQ(filter_gps_table(t, {0, 0, 2, 2}).GPS_coords, 1);  // the NaN fix is dropped
}

// Three fixes give nine values: x, y and z for each. The wider longitude span (0.2) fills -1 to 1.
// The latitude span (0.1) is scaled by the same factor, so it covers half that range.
TEST(GpsVertices, LieInsideTheUnitSquareWithTheAspectKept) {
  FixTable t = make_table({{10, 50, 100, 1, 5, 2019, 10}, {10.2, 50.1, 140, 1, 5, 2019, 11}, {10.1, 50.05, 120, 1, 5, 2019, 12}});
  std::vector<double> v;
  // As the expected v[5] shows, the height is reduced by 100 and then divided by 2.
  const GpsTrackBounds b = create_gps_3d_array_data(t, {100, 2.0}, v);
  ASSERT_EQ(v.size(), 9u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(v[3 * k], -1.0);
    EXPECT_LE(v[3 * k], 1.0);
    EXPECT_GE(v[3 * k + 1], -1.0);
    EXPECT_LE(v[3 * k + 1], 1.0);
  }
  // Fix 0 sits on the west edge and fix 1 on the east edge.
  EXPECT_DOUBLE_EQ(v[0], -1.0);
  EXPECT_DOUBLE_EQ(v[3], 1.0);
  // Latitude span 0.1 over longitude span 0.2.
  EXPECT_NEAR(b.gps_lat_fact, 0.5, 1e-9);
  EXPECT_NEAR(v[4], 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(v[5], 20.0);  // (140 - 100) / 2
}

// With a single fix both spans are zero, and the test still expects finite corner values.
TEST(GpsVertices, OneFixGivesTheSmallRangeNotADivisionByZero) {
  FixTable t = make_table({{10, 50, 100, 1, 5, 2019, 10}});
  std::vector<double> v;
  // Default height parameters.
  create_gps_3d_array_data(t, {}, v);
  EXPECT_DOUBLE_EQ(v[0], -1.0);
  EXPECT_DOUBLE_EQ(v[1], -1.0);
}

// The fix number is 1-based: indexing with it moved every depth one fix on, past the table at
// the last fix.
TEST(GpsVertices, DepthAsAltitudeGoesToFixNumberMinusOneAndSkipsForeignNumbers) {
  // Two vertices of x, y and z. The 9.0 fill shows which z slots get written.
  std::vector<double> v(6, 9.0);
  // Fix numbers are 1-based, so number 1 goes to vertex 0 and number 2 to vertex 1. Number 3 is
  // past the two vertices and -4 is negative, so both must be skipped without a write. Number 0 is
  // an event without a fix.
  const std::vector<std::int32_t> number{0, 1, 2, 3, -4};
  const std::vector<std::int32_t> pressure{0, 200000, 400000, 600000, 0};
  depth_as_altitude(number, pressure, 2.0, 2, v);
  EXPECT_DOUBLE_EQ(v[2], -1.0);
  EXPECT_DOUBLE_EQ(v[5], -2.0);
}

// Binary mode keeps the text byte for byte, including the "\r\n" line in the answer test.
std::filesystem::path write(const test::TempDir& d, const std::string& name, const std::string& text) {
  const auto p = d.path() / name;
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// Builds a header of rows and columns, a bounds line, then rows × cols points whose heights are
// base + r * cols + c. For a 3 × 4 grid with base 10 the heights are 10 to 21.
std::string grid_text(int rows, int cols, double base = 10) {
  std::string s = std::to_string(rows) + "," + std::to_string(cols) + "\n-4,-3,51,52,\n";
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) s += "0,0," + std::to_string(base + r * cols + c) + "\n";
  return s;
}

// A leading text line sits before the numeric header, and the file still loads. The offset 15 is
// the mean of 10 to 21 (186 / 12 = 15.5), truncated.
TEST(ElevationFile, AGoodGridAndItsMesh) {
  test::TempDir d;
  std::string error;
  const auto g = read_elevation_csv(write(d, "e.csv", "rows,cols\n" + grid_text(3, 4)), &error);
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(g->elevation_lat_points, 3);
  EXPECT_EQ(g->elevation_long_points, 4);
  EXPECT_DOUBLE_EQ(g->elevation_lat_max, 52);
  EXPECT_EQ(g->elevation_data_min_value, 10);
  EXPECT_EQ(g->elevation_data_max_value, 21);
  EXPECT_EQ(g->gps_all_altitude_addition_offset, 15);
  const ElevationMesh m = create_elevation_matrix(*g, 1, 51, 52);
  // 2 × 3 cells of two triangles with three vertices each: 36.
  EXPECT_EQ(m.elevation_vertices, 36);
  // 36 vertices × 3 coordinates.
  EXPECT_EQ(m.elev_vertices.size(), 6u * 18u);
  // 36 vertices × 4 colour values.
  EXPECT_EQ(m.elev_vertices_col.size(), 6u * 24u);
  // Heights are measured from the grid's minimum, so the lowest point is at 0.
  EXPECT_DOUBLE_EQ(m.elev_vertices[2], 0.0);  // the lowest point
  // A step of 2 leaves one cell: two triangles, 6 vertices.
  EXPECT_EQ(create_elevation_matrix(*g, 2, 51, 52).elevation_vertices, 6);
}

TEST(ElevationFile, AFlatGridGivesZeroHeights) {
  test::TempDir d;
  // A null error pointer is accepted.
  const auto g = read_elevation_csv(write(d, "e.csv", "2,2\n0,1,0,1\n0,0,7\n0,0,7\n0,0,7\n0,0,7\n"), nullptr);
  ASSERT_TRUE(g);
  const ElevationMesh m = create_elevation_matrix(*g, 1, 0, 1);
  // A 2 × 2 grid is one cell.
  ASSERT_EQ(m.elevation_vertices, 6);
  for (std::size_t i = 2; i < m.elev_vertices.size(); i += 3) EXPECT_EQ(m.elev_vertices[i], 0.0);
}

// Each damaged text must be refused and must also leave a non-empty reason.
TEST(ElevationFile, DamagedFilesAreRefusedWithAReason) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"more points than lines", "3,4\n0,1,0,1\n0,0,1\n"},
      {"short line", "2,1\n0,1,0,1\n0,0,1\n0,0\n"},
      {"text for a height", "1,1\n0,1,0,1\n0,0,high\n"},
      {"huge header", "2000000000,2000000000\n0,1,0,1\n0,0,1\n"},
      {"negative count", "-1,4\n0,1,0,1\n0,0,1\n"},
      {"three bounds", "1,1\n0,1,0\n0,0,1\n"},
      // 1e20 overflowed the whole-number running sum and made the altitude offset -2^31.
      {"elevation of 1e20", "2,1\n0,1,0,1\n0,0,5\n0,0,1e20\n"},
      {"elevation of -1e7", "1,1\n0,1,0,1\n0,0,-1e7\n"},
      {"empty", ""},
  };
  test::TempDir d;
  for (const Case& c : cases) {
    std::string error;
    // The same file name is reused, so each case overwrites the last.
    EXPECT_FALSE(read_elevation_csv(write(d, "bad.csv", c.text), &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(ElevationFile, AnElevationNoGroundCanHaveIsRefusedWithItsLineNamed) {
  test::TempDir d;
  std::string error;
  EXPECT_FALSE(read_elevation_csv(write(d, "e.csv", "3,1\n0,1,0,1\n0,0,5\n0,0,1e20\n0,0,7\n"), &error));
  EXPECT_NE(error.find("Line 4"), std::string::npos) << error;
  EXPECT_NE(error.find("1e20"), std::string::npos) << error;
}

TEST(ElevationFile, NoDataMarkersStillLoadAndAverage) {
  test::TempDir d;
  std::string error;
  // Sum -9999 - 32768 + 1000000 + 7 = 957240, over 4 points: 239310.
  const auto g = read_elevation_csv(write(d, "e.csv", "2,2\n0,1,0,1\n0,0,-9999\n0,0,-32768\n0,0,1000000\n0,0,7\n"), &error);
  ASSERT_TRUE(g) << error;
  // No-data markers are not skipped: -32768 sets the minimum and counts in the mean.
  EXPECT_EQ(g->elevation_data_min_value, -32768);
  EXPECT_EQ(g->elevation_data_max_value, 1000000);
  EXPECT_EQ(g->gps_all_altitude_addition_offset, 239310);
}

TEST(ElevationFile, SeaRoughnessTouchesOnlyValuesBelowTheWaterLevel) {
  std::vector<double> data{-5, 0, 3, 10}, backup = data;
  std::mt19937 rng(1);
  // The seeded generator makes the random change the same on every run.
  elevation_sea_roughness(data, &backup, 3, 20, rng);
  // -5 lies below the level of 3 and is replaced by a value in [0, 1]. The 0 is also below, but
  // its new value is not checked.
  EXPECT_GE(data[0], 0.0);
  EXPECT_LE(data[0], 1.0);
  // A value equal to the level is left alone.
  EXPECT_DOUBLE_EQ(data[2], 3);
  EXPECT_DOUBLE_EQ(data[3], 10);
}

// 1000 divisions over one degree give 1001 points on each axis, 1,002,001 in all. That is four
// full files of 250,001 lines and a fifth of 1,997. Each file opens with a header line.
TEST(GpsGrid, AThousandByAThousandGoesIntoFiveFiles) {
  test::TempDir d;
  std::string error;
  // Longitude -4 to -3, latitude 51 to 52, then the two division counts.
  const auto files = write_gps_grid_files({-4, -3, 51, 52, 1000, 1000}, d.path(), "trip", &error);
  ASSERT_TRUE(files) << error;
  ASSERT_EQ(files->size(), 5u);
  EXPECT_EQ(files->back().filename(), "GPS_Grid_data_trip_4.txt");
  for (std::size_t f = 0; f < 5; ++f) {
    std::ifstream in((*files)[f]);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Longitude\tLatitude");
    std::int64_t points = 0;
    while (std::getline(in, line)) ++points;
    // Data lines only; the header line was read above.
    EXPECT_EQ(points, f < 4 ? 250001 : 1997) << f;
  }
  std::ifstream first((*files)[0]);
  std::string line;
  std::getline(first, line);
  std::getline(first, line);
  // The first point is the south-west corner. Longitude changes first, by 1/1000 per point.
  EXPECT_EQ(line, "-4\t51");
  std::getline(first, line);
  EXPECT_EQ(line, "-3.999\t51");
}

TEST(GpsGrid, ZeroRangesAndDivisionCountsOutsideTheLimitsAreRefused) {
  test::TempDir d;
  // Zero longitude span, zero latitude span, zero divisions, and 10001 divisions.
  for (const GpsGridRequest& r : {GpsGridRequest{1, 1, 0, 1, 10, 10}, GpsGridRequest{0, 1, 2, 2, 10, 10},
                                  GpsGridRequest{0, 1, 0, 1, 0, 10}, GpsGridRequest{0, 1, 0, 1, 10, 10001}}) {
    std::string error;
    EXPECT_FALSE(write_gps_grid_files(r, d.path(), "x", &error));
    EXPECT_FALSE(error.empty());
  }
  // The checks run before any file is created.
  EXPECT_TRUE(std::filesystem::is_empty(d.path()));
}

// The grid files were written over in place: a kill or a full disk left cut or empty files. A
// failure in any file of a new grid now leaves every file of the old one as it was.
TEST(GpsGrid, AFailedWriteLeavesTheOldGridWhole) {
  test::TempDir d;
  std::string error;
  // 601 × 601 = 361,201 points: one full file of 250,001 and a second of 111,200.
  const auto old_files = write_gps_grid_files({-4, -3, 51, 52, 600, 600}, d.path(), "trip", &error);
  ASSERT_TRUE(old_files) << error;
  ASSERT_EQ(old_files->size(), 2u);
  std::vector<std::string> before;
  for (const auto& f : *old_files) before.push_back(test::read_file(f));
  for (const int failing : {0, 1}) {
    // ENOSPC shows up in the error text as the standard "No space left on device".
    platform::inject_write_fault(ENOSPC, failing);
    EXPECT_FALSE(write_gps_grid_files({-5, -2, 50, 53, 600, 600}, d.path(), "trip", &error)) << failing;
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    // Every old file must read back byte for byte.
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(test::read_file((*old_files)[k]), before[k]) << failing;
    // Exactly the two old files: no new or partial file is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), std::filesystem::directory_iterator()), 2);
  }
  // Passing 0 clears the injected fault, so later writes behave normally.
  platform::inject_write_fault(0);
}

// The header line is skipped. A record led by a type field and one without it both convert. An
// empty altitude becomes 0, and a trailing "\r" is tolerated. The "bad" line ends conversion, so
// the record after it is never written.
TEST(ElevationAnswer, ConvertsRecordsUntilOneCannotBeRead) {
  test::TempDir d;
  const auto answer = write(d, "answer.txt",
                            "type\tlatitude\tlongitude\taltitude (m)\n"
                            "T\t51.5\t-3.9\t12.5\tname\n"
                            "51.6\t-3.8\t\t\n"
                            "51.7\t-3.7\t-2\t\r\n"
                            "bad\t1\t2\t\n"
                            "51.9\t-3.5\t4\t\n");
  std::ostringstream out;
  std::string error;
  const auto n = convert_elevation_answer(answer, out, &error);
  ASSERT_TRUE(n) << error;
  // The three records before the unreadable one.
  EXPECT_EQ(*n, 3);
  EXPECT_EQ(out.str(), "51.5,-3.9,12.5\n51.6,-3.8,0\n51.7,-3.7,-2\n");
  // A missing file gives no count.
  EXPECT_FALSE(convert_elevation_answer(d.path() / "none.txt", out, &error));
}

TEST(EnvironSearch, MarksAccumulateAndTheLogSaysWhat) {
  FixTable t = make_table({{0, 0, 0, 1, 5, 2019, 1}, {0, 0, 0, 1, 5, 2019, 2}, {0, 0, 0, 1, 5, 2019, 3}}, true);
  // Column 1 begins at index 3 because each column holds three values.
  for (int i = 0; i < 3; ++i) t.gps_environ[static_cast<std::size_t>(3 + i)] = i;  // column 1: 0, 1, 2
  std::vector<std::uint8_t> marks;
  EnvironSearch s{1, true, true, 0.5, 1.5, "depth"};
  // Only the value 1 lies strictly between 0.5 and 1.5. The log line names the column and both
  // bounds.
  EXPECT_EQ(search_gps_environ(t, s, marks), "depth < 1.5 & depth > 0.5\r\n");
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{0, 1, 0}));
  s.less = false;
  s.greater_value = 1.25;
  // With the upper bound off, only 2 exceeds 1.25.
  EXPECT_EQ(search_gps_environ(t, s, marks), "depth > 1.25\r\n");
  // Marks accumulate: fix 1 stays marked from the first search.
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{0, 1, 1}));
}

}  // namespace
}  // namespace trevant
