// The GPS sync kernels on plain vectors: the split sync (25 Hz events and 1 Hz fixes, other
// dates, midnight, second 0, the interval written on marks), the full sync and its histogram,
// the mean velocity and its smoothing against a re-summed window, and a synthetic track over
// midnight checked against distances computed independently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <random>
#include <vector>

#include "app/time_table.h"
#include "gps/gps_sync.h"
#include "gps/gps_track.h"
#include "gps_table_fixture.h"

#ifdef TREVANT_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#endif

namespace trevant {
namespace {

using test::Fix;
using test::make_table;

// The split's channels, owned.
struct Split {
  explicit Split(std::size_t n) : day(n), month(n), year(n), sod(n) {
    for (auto* c : {&present, &number, &dist, &tdiff, &vel, &lon, &lat, &alt, &mark, &speed}) c->assign(n, -7);
  }
  std::vector<std::int32_t> day, month, year, sod;
  std::vector<std::int32_t> present, number, dist, tdiff, vel, lon, lat, alt, mark, speed;
  GpsSyncChannels channels() {
    return {day, month, year, sod, present, number, dist, tdiff, vel, lon, lat, alt, mark, speed};
  }
  // Events at `hz` per second from (d/m/y, second) on; the clock wraps at midnight to the next day.
  void fill(int hz, int d, int m, int y, int second) {
    for (std::size_t i = 0; i < day.size(); ++i) {
      GpsStamp s = advance_stamp({y, m, d, second}, static_cast<std::int64_t>(i) / hz);
      day[i] = s.day;
      month[i] = s.month;
      year[i] = s.year;
      sod[i] = s.second;
    }
  }
};

TEST(GpsSync, TwentyFiveEventsOfAFixSecondGetItsPositionOnlyTheFirstItsMarkAndNumber) {
  FixTable t = make_table({{1.0, 2.0, 3.0, 1, 5, 2019, 43200}, {1.5, 2.0, 4.0, 1, 5, 2019, 43201}});
  Split sp(100);
  sp.fill(25, 1, 5, 2019, 43199);  // events 25-49 at 43200, 50-74 at 43201
  const GpsSyncResult r = sync_gps_channels(t, sp.channels(), 0, 100);
  EXPECT_EQ(r.gps_coord_counter, 2);
  for (int i = 0; i < 100; ++i) {
    const bool fixed = i >= 25 && i < 75;
    EXPECT_EQ(sp.present[i], fixed ? 4095 : 0) << i;
    EXPECT_EQ(sp.mark[i], i == 25 || i == 50 ? 1 : 0) << i;
    EXPECT_EQ(sp.number[i], i == 25 ? 1 : i == 50 ? 2 : 0) << i;
    if (fixed) {
      EXPECT_EQ(sp.lat[i], 20000000) << i;
    }
  }
  EXPECT_EQ(sp.lon[60], 15000000);
  EXPECT_EQ(sp.alt[30], 3 * 4096);
}

TEST(GpsSync, ADateOtherThanTheFixsNeverMatches) {
  FixTable t = make_table({{1, 2, 3, 1, 5, 2019, 43200}});
  Split sp(10);
  sp.fill(1, 2, 5, 2019, 43195);
  sync_gps_channels(t, sp.channels(), 0, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(sp.present[i], 0);
}

// Marks and numbers compared the second of day alone with a previous one that started at 0: a
// fix at 00:00:00 got neither.
TEST(GpsSync, TheFirstEventAfterMidnightIsMarkedAndSecondZeroIsToo) {
  // Fixes at 23:59:58, 00:00:00 and 00:00:05 of the next day.
  FixTable t = make_table({{1, 2, 3, 31, 12, 2019, 86398}, {1, 2, 3, 1, 1, 2020, 0}, {1, 2, 3, 1, 1, 2020, 5}});
  Split sp(10);
  sp.fill(1, 31, 12, 2019, 86396);  // events at 86396 .. 86399, then 0 .. 5 of 1/1/2020
  const GpsSyncResult r = sync_gps_channels(t, sp.channels(), 0, 10);
  EXPECT_EQ(sp.mark[2], 1);
  EXPECT_EQ(sp.present[4], 4095);  // second 0 carries the fix, its mark and its number
  EXPECT_EQ(sp.mark[4], 1);
  EXPECT_EQ(sp.number[4], 2);
  EXPECT_EQ(sp.mark[9], 1);  // second 5 of the new day, below the last marked second
  EXPECT_EQ(sp.number[9], 3);
  EXPECT_EQ(r.gps_coord_counter, 3);
}

TEST(GpsSync, OnlyTheEventsFromTheStartAreClearedAndSynced) {
  FixTable t = make_table({{1, 2, 3, 1, 5, 2019, 100}, {1, 2, 3, 1, 5, 2019, 105}});
  Split sp(10);
  sp.fill(1, 1, 5, 2019, 100);
  sync_gps_channels(t, sp.channels(), 3, 10);
  EXPECT_EQ(sp.present[0], -7);  // before the start: untouched
  EXPECT_EQ(sp.present[5], 4095);
  EXPECT_EQ(sp.number[5], 2);
}

// Read at the count of fixes matched, the interval was the next fix's, and past the table's end
// for the last fix.
TEST(GpsSync, AMarkCarriesItsOwnFixIntervalAndTheLastFixNone) {
  FixTable t = make_table({{0, 0, 0, 1, 5, 2019, 10}, {0, 0.001, 0, 1, 5, 2019, 12}, {0, 0.003, 0, 1, 5, 2019, 13}});
  Split sp(5);
  sp.fill(1, 1, 5, 2019, 11);  // events at 11 .. 15: fixes 2 and 3 only
  sync_gps_channels(t, sp.channels(), 0, 5);
  const double km = t.gps_dist[1];
  ASSERT_GT(km, 0.2);
  EXPECT_EQ(sp.dist[1], static_cast<std::int32_t>(km * 4096000.0));
  EXPECT_EQ(sp.tdiff[1], 1);
  EXPECT_EQ(sp.vel[1], static_cast<std::int32_t>(km * 4096000.0 / 1));
  EXPECT_EQ(sp.mark[2], 1);
  EXPECT_EQ(sp.dist[2], 0);
  EXPECT_EQ(sp.tdiff[2], 0);
  EXPECT_EQ(sp.vel[2], 0);
}

// A division by a time difference of 0 gave an undefined velocity; a long hop wrapped past int32.
TEST(GpsSync, ZeroOrUndefinedTimeGivesNoVelocityAndLongHopsSaturate) {
  FixTable t = make_table({{0, 0, 0, 1, 5, 2019, 10}, {10, 0, 0, 1, 5, 2019, 10}, {20, 0, 0, 3, 5, 2019, 10},
                           {30, 0, 0, 3, 5, 2019, 11}});
  ASSERT_EQ(t.gps_time_diff[0], 0);
  ASSERT_EQ(t.gps_time_diff[1], kNoTimeDiff);
  Split sp(2);
  sp.fill(1, 1, 5, 2019, 10);
  sync_gps_channels(t, sp.channels(), 0, 2);
  EXPECT_EQ(sp.vel[0], 0);
  EXPECT_EQ(sp.dist[0], 2147483647);  // 1,112 km x 4,096,000
  Split later(1);
  later.fill(1, 3, 5, 2019, 10);
  sync_gps_channels(t, later.channels(), 0, 1);
  EXPECT_EQ(later.tdiff[0], 1);
  EXPECT_EQ(later.vel[0], 2147483647);
}

TEST(GpsSync, FixesWithADayCounterNeverMeetDatedEvents) {
  FixTable t = make_table({{1, 2, 3, 0, 0, 0, 100}});
  Split sp(3);
  sp.fill(1, 1, 5, 2019, 99);
  sync_gps_channels(t, sp.channels(), 0, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sp.present[i], 0);
}

TEST(GpsSync, FixRangesOfTheSplitAndOfTheView) {
  const std::vector<std::int32_t> number{0, 3, 0, 4, 0, 5, 0};
  const std::vector<std::int32_t> present{0, 4095, 4095, 4095, 0, 0, 0};
  EXPECT_EQ(fixes_in_split(number).start, 3);
  EXPECT_EQ(fixes_in_split(number).stop, 5);
  EXPECT_EQ(linked_fix_range(number, present, 2, 6).start, 4);
  EXPECT_EQ(linked_fix_range(number, present, 2, 6).stop, 4);
  EXPECT_EQ(fixes_in_split(std::vector<std::int32_t>(4, 0)).stop, 0);
}

TimeTable dated_table(std::int64_t events, int hz, GpsStamp start) {
  TimeTableBuilder b;
  for (std::int64_t i = 0; i < events; ++i) {
    const GpsStamp s = advance_stamp(start, i / hz);
    b.append({s.day, s.second / 3600, s.second / 60 % 60, s.second % 60, s.month, s.year});
  }
  return b.finish();
}

TEST(GpsFullSync, NumbersTheFirstEventOfEachFixSecondAndTheHistogramFollowsTheFixes) {
  // 2,000 s at 10 Hz; fixes every 2 s over the first 900 s only.
  std::vector<Fix> fixes;
  for (int s = 0; s < 900; s += 2) fixes.push_back({0.0, 0.0, 0.0, 4, 6, 2021, 36000 + s});
  FixTable t = make_table(fixes);
  const TimeTable table = dated_table(20000, 10, {2021, 6, 4, 36000});
  GpsFullSync full;
  std::vector<int> progress;
  ASSERT_TRUE(sync_total_gps(t, table, full, nullptr, [&](int p) { progress.push_back(p); }));
  EXPECT_EQ(full.gps_full_sync_gps_number[0], 1);
  EXPECT_EQ(full.gps_full_sync_gps_number[1], 0);
  EXPECT_EQ(full.gps_full_sync_gps_number[20], 2);
  EXPECT_EQ(full.temp_gps_number_present[35], 2);
  EXPECT_EQ(full.temp_gps_number_present[19999], 450);
  EXPECT_EQ(full.gps_coord_counter, 450);
  int total = 0;
  for (int b = 0; b < 451; ++b) {
    total += full.gps_full_sync_gps_hist[b];
    if (b >= 226) {
      EXPECT_EQ(full.gps_full_sync_gps_hist[b], 0) << b;
    }
  }
  EXPECT_EQ(total, 450);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 100);
}

// Both syncs compared the second of day alone with a previous one that started at 0: a fix at
// 00:00:00 got no number or mark, and a fix exactly a day after the previous one was dropped.
TEST(GpsSyncDates, FixesAtMidnightAndADayApartAllGetNumbersAndMarks) {
  FixTable t = make_table({{1, 2, 3, 1, 5, 2019, 0}, {1, 2, 3, 1, 5, 2019, 10}, {1, 2, 3, 2, 5, 2019, 10},
                           {1, 2, 3, 3, 5, 2019, 10}});
  // Events (day of May 2019, second of day), two in each second that has a fix.
  const std::vector<std::pair<int, int>> events = {{30, 0}, {1, 0}, {1, 0}, {1, 10}, {1, 10},
                                                   {2, 10},     {2, 10}, {3, 10}, {3, 10}, {3, 11}};
  const std::vector<int> first_of_fix = {1, 3, 5, 7};  // events numbered 1 .. 4
  Split sp(events.size());
  TimeTableBuilder b;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const int month = i == 0 ? 4 : 5;  // 30 April, then May
    sp.day[i] = events[i].first;
    sp.month[i] = month;
    sp.year[i] = 2019;
    sp.sod[i] = events[i].second;
    b.append({events[i].first, events[i].second / 3600, events[i].second / 60 % 60, events[i].second % 60, month, 2019});
  }
  const GpsSyncResult r = sync_gps_channels(t, sp.channels(), 0, static_cast<std::int64_t>(events.size()));
  GpsFullSync full;
  ASSERT_TRUE(sync_total_gps(t, b.finish(), full, nullptr));
  EXPECT_EQ(r.gps_coord_counter, 4);
  EXPECT_EQ(full.gps_coord_counter, 4);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto at = std::find(first_of_fix.begin(), first_of_fix.end(), static_cast<int>(i));
    const std::int32_t number = at == first_of_fix.end() ? 0 : static_cast<std::int32_t>(at - first_of_fix.begin() + 1);
    EXPECT_EQ(sp.present[i], i >= 1 && i <= 8 ? 4095 : 0) << i;
    EXPECT_EQ(sp.number[i], number) << i;
    EXPECT_EQ(sp.mark[i], number > 0 ? 1 : 0) << i;
    EXPECT_EQ(full.gps_full_sync_gps_number[i], number) << i;
  }
}

TEST(GpsMeanVelocity, FixesOneMetreAndOneSecondApartGive4096) {
  std::vector<Fix> fixes;
  const double step = 1.0 / (6371000.0 * 3.141592653589793 / 180.0);  // one metre of latitude
  for (int k = 0; k < 10; ++k) fixes.push_back({0.0, k * step, 0.0, 1, 5, 2019, 100 + k});
  FixTable t = make_table(fixes);
  std::vector<std::int32_t> number(200, 0), raw(200);
  for (int k = 0; k < 10; ++k) number[static_cast<std::size_t>(10 + 10 * k)] = k + 1;
  calculate_gps_mean_vel(t, number, 1, raw);
  for (int i = 0; i < 200; ++i) {
    if (i >= 10 && i <= 100) {
      EXPECT_NEAR(raw[i], 4096, 1) << i;
    } else {
      EXPECT_EQ(raw[i], 0) << i;
    }
  }
}

// Seconds of day without the date made a segment over midnight negative.
TEST(GpsMeanVelocity, ASegmentOverMidnightIsPositive) {
  FixTable t = make_table({{0, 0, 0, 31, 12, 2019, 86399}, {0, 0.0001, 0, 1, 1, 2020, 1}});
  std::vector<std::int32_t> number{1, 0, 2, 0}, raw(4);
  calculate_gps_mean_vel(t, number, 1, raw);
  EXPECT_GT(raw[0], 0);
  EXPECT_EQ(raw[0], raw[2]);
  EXPECT_EQ(raw[3], 0);
}

std::vector<std::int32_t> naive_smooth(const std::vector<std::int32_t>& raw, int w) {
  const std::int64_t n = static_cast<std::int64_t>(raw.size()), h = w / 2;
  std::vector<std::int32_t> out(raw.size(), 0);
  const std::int64_t end = w % 2 == 0 ? n - h : n - 1 - h;
  for (std::int64_t i = h; i < end; ++i) {
    std::int64_t sum = 0;
    const std::int64_t last = w % 2 == 0 ? i + h - 1 : i + h;
    for (std::int64_t k = i - h; k <= last; ++k) sum += raw[static_cast<std::size_t>(k)];
    out[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(sum / w);
  }
  return out;
}

TEST(GpsMeanVelocity, SlidingSumsEqualTheReSummedWindow) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> v(-2000000000, 2000000000);  // 64-bit sums needed
  for (int n : {1, 2, 5, 40, 20011}) {
    std::vector<std::int32_t> raw(static_cast<std::size_t>(n));
    for (auto& x : raw) x = v(rng);
    for (int w : {1, 2, 3, 4, 7, 10, 39, 40, 41, 10000}) {
      std::vector<std::int32_t> mean(raw.size(), 99);
      smooth_gps_vel(raw, w, mean);
      EXPECT_EQ(mean, naive_smooth(raw, w)) << "n " << n << " w " << w;
    }
  }
}

TEST(GpsMeanVelocity, SmoothingTwiceGivesTheSameChannel) {
  // The second output holds an earlier channel's values: the ends must be cleared, not kept.
  std::vector<std::int32_t> raw{5, 9, 1, 7, 3, 8, 2}, a(7), b(7, 99);
  smooth_gps_vel(raw, 3, a);
  smooth_gps_vel(raw, 3, b);
  EXPECT_EQ(a, b);
}

#ifdef TREVANT_HAVE_GEOGRAPHICLIB
// Fixes along a known path at varying speed over midnight: the distance, velocity and mean
// velocity channels agree within one count with an independent spherical geodesic.
TEST(GpsSyncTrack, ChannelsAgreeWithAnIndependentSphere) {
  const GeographicLib::Geodesic sphere(6371000.0, 0.0);
  std::vector<Fix> fixes;
  double lat = 52.0, lon = -4.0;
  GpsStamp s{2020, 2, 28, 86390};
  for (int k = 0; k < 30; ++k) {
    fixes.push_back({lon, lat, 10.0, s.day, s.month, s.year, s.second});
    double lat2 = 0, lon2 = 0;
    sphere.Direct(lat, lon, 30.0 + 7 * k, 2.0 + 0.5 * (k % 7), lat2, lon2);
    lat = lat2;
    lon = lon2;
    s = advance_stamp(s, 1 + k % 3);
  }
  FixTable t = make_table(fixes);
  Split sp(4000);
  sp.fill(25, 28, 2, 2020, 86390);
  sync_gps_channels(t, sp.channels(), 0, 4000);
  std::vector<std::int32_t> raw(4000);
  calculate_gps_mean_vel(t, sp.number, 1, raw);
  int marks = 0;
  for (std::size_t i = 0; i < 4000; ++i) {
    if (sp.mark[i] != 1) continue;
    const int k = sp.number[i] - 1;
    ASSERT_GE(k, 0);
    if (k + 1 >= static_cast<int>(fixes.size())) continue;
    ++marks;
    double metres = 0;
    sphere.Inverse(fixes[k].lat, fixes[k].lon, fixes[k + 1].lat, fixes[k + 1].lon, metres);
    const std::int64_t dt = gps_elapsed_seconds({fixes[k].year, fixes[k].month, fixes[k].day, fixes[k].sod},
                                                {fixes[k + 1].year, fixes[k + 1].month, fixes[k + 1].day, fixes[k + 1].sod});
    EXPECT_NEAR(sp.dist[i], std::trunc(metres / 1000.0 * 4096000.0), 1.0) << k;
    EXPECT_NEAR(sp.vel[i], std::trunc(metres / 1000.0 * 4096000.0 / static_cast<double>(dt)), 1.0) << k;
    EXPECT_NEAR(raw[i], std::trunc(metres / static_cast<double>(dt) * 4096.0), 1.0) << k;
  }
  EXPECT_EQ(marks, 29);
}
#endif

}  // namespace
}  // namespace trevant
