// The compact event time table: every appended time reads back as it was, whatever the values;
// a steady clock takes a few runs across midnight; windows are expanded with 0 outside the table;
// searches over the runs find what a walk over every event finds.
#include "app/time_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "app/data_store.h"

namespace trevant {
namespace {

TimeTable build(const std::vector<TableTime>& times) {
  TimeTableBuilder b;
  for (const TableTime& t : times) b.append(t);
  return b.finish();
}

// A clock from 23:59:00 on day 1 at `hz` events per second, with `hz_extra` more events in every
// seventh second (a rate that varies).
std::vector<TableTime> clock(std::int64_t events, int hz, int hz_extra) {
  std::vector<TableTime> out;
  TableTime t{1, 23, 59, 0, 2, 2017};
  int left = hz;
  std::int64_t second = 0;
  while (static_cast<std::int64_t>(out.size()) < events) {
    out.push_back(t);
    if (--left == 0) {
      advance_time(t, 1);
      ++second;
      left = hz + (second % 7 == 0 ? hz_extra : 0);
    }
  }
  return out;
}

TEST(TimeTable, EveryAppendedTimeReadsBackWhateverTheValues) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> small(0, 2), any(-100, 100);
  std::vector<TableTime> times = clock(3000, 25, 0);
  // Out-of-range clocks, arbitrary values, repeats and jumps back.
  for (int i = 0; i < 2000; ++i) {
    TableTime t = times.back();
    switch (small(rng)) {
      case 0: t.second = any(rng); break;
      case 1: advance_time(t, 1); break;
      default: t.hour = 24 + small(rng); break;
    }
    times.push_back(t);
  }
  const auto tail = clock(500, 1, 0);
  times.insert(times.end(), tail.begin(), tail.end());
  const TimeTable table = build(times);
  ASSERT_EQ(table.events(), static_cast<std::int64_t>(times.size()));
  for (std::size_t i = 0; i < times.size(); ++i) ASSERT_EQ(table.at(static_cast<std::int64_t>(i)), times[i]) << i;
  EXPECT_EQ(table.at(-1), TableTime{});
  EXPECT_EQ(table.at(table.events()), TableTime{});
}

TEST(TimeTable, ASteadyClockAcrossMidnightTakesOneRun) {
  const auto times = clock(200000, 40, 0);
  const TimeTable table = build(times);
  EXPECT_EQ(table.runs(), 1u);
  EXPECT_EQ(table.at(60 * 40), (TableTime{2, 0, 0, 0, 2, 2017}));  // the day carried at midnight
  EXPECT_LT(table.bytes(), 100u);
  // A rate that varies costs a run per irregular second, still far below a value per event.
  const TimeTable varying = build(clock(200000, 40, 1));
  EXPECT_LT(varying.bytes(), 200000u / 5);  // 0.2 bytes per event
}

TEST(TimeTable, ExpandGivesTheWindowWithZeroOutsideTheTable) {
  const auto times = clock(5000, 37, 2);
  const TimeTable table = build(times);
  for (const std::int64_t first : {std::int64_t{-10}, std::int64_t{0}, std::int64_t{1234}, std::int64_t{4990}}) {
    std::vector<std::vector<std::int32_t>> rows(kTimeRows, std::vector<std::int32_t>(100, 7));
    std::array<std::span<std::int32_t>, kTimeRows> spans;
    for (int r = 0; r < kTimeRows; ++r) spans[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(r)];
    table.expand(first, 100, spans);
    for (std::int64_t i = 0; i < 100; ++i) {
      const std::int64_t e = first + i;
      const TableTime want = e >= 0 && e < 5000 ? times[static_cast<std::size_t>(e)] : TableTime{};
      for (int r = 0; r < kTimeRows; ++r)
        ASSERT_EQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)], want.row(r)) << first << " " << i;
    }
  }
  EXPECT_EQ(table.value(TIME_YEAR, 10), 2017);
}

// Stretches and counted appends: a table walked stretch by stretch and appended back in counts
// is the same table (every value and the same runs), for steady, varying and damaged clocks.
TEST(TimeTable, StretchesAppendedInCountsRebuildTheSameTable) {
  std::mt19937 rng(11);
  std::vector<std::vector<TableTime>> cases = {clock(5000, 25, 0), clock(5000, 10, 3), clock(3, 1, 0)};
  std::vector<TableTime> odd;
  for (int i = 0; i < 2000; ++i) odd.push_back(TableTime{static_cast<std::int32_t>(rng() % 3), 23, 59,
                                                         static_cast<std::int32_t>(rng() % 70), 2, 2017});
  cases.push_back(odd);
  for (const auto& times : cases) {
    const TimeTable in = build(times);
    TimeTableBuilder b;
    std::int64_t next = 0;
    in.for_each_stretch(0, in.events(), [&](std::int64_t first, std::int64_t count, const TableTime& t) {
      ASSERT_EQ(first, next);
      ASSERT_GT(count, 0);
      for (std::int64_t e = first; e < first + count; ++e) ASSERT_EQ(in.at(e), t) << e;
      b.append(t, count);
      next = first + count;
    });
    EXPECT_EQ(next, in.events());
    const TimeTable out = b.finish();
    ASSERT_EQ(out.events(), in.events());
    EXPECT_EQ(out.runs(), in.runs());
    for (std::int64_t e = 0; e < in.events(); ++e) ASSERT_EQ(out.at(e), in.at(e)) << e;
    // A window inside the table starts and ends where asked.
    std::int64_t seen = 0;
    in.for_each_stretch(1, in.events() - 2, [&](std::int64_t first, std::int64_t count, const TableTime&) {
      if (seen == 0) {
        EXPECT_EQ(first, 1);
      }
      seen += count;
    });
    EXPECT_EQ(seen, std::max<std::int64_t>(in.events() - 2, 0));
  }
}

// Whole seconds appended at once (append_seconds) and second by second (append): the same table,
// after a steady run of the same step, of another step, inside a second, across midnight, from a
// time that does not follow the last one, and over runs longer than a run's int32 index.
TEST(TimeTable, WholeSecondsAtOnceEqualAppendsSecondBySecond) {
  struct Case {
    const char* name;
    std::vector<std::pair<TableTime, std::int64_t>> before;  // appended first, time and count
    TableTime first;
    std::int64_t seconds, per_second;
  };
  const TableTime noon{1, 12, 0, 0, 2, 2017};
  auto steady = [](TableTime t, int seconds, std::int64_t per_second, std::int64_t last) {
    std::vector<std::pair<TableTime, std::int64_t>> v;
    for (int i = 0; i < seconds; ++i) {
      v.emplace_back(t, i + 1 == seconds ? last : per_second);
      advance_time(t, 1);
    }
    return v;
  };
  auto after = [](TableTime t, std::int64_t s) {
    advance_time(t, s);
    return t;
  };
  const Case cases[] = {
      {"continues_the_step", steady(noon, 5, 25, 25), after(noon, 5), 300, 25},
      {"another_step_first", steady(noon, 5, 10, 10), after(noon, 5), 300, 25},
      {"inside_a_second", steady(noon, 5, 25, 7), after(noon, 5), 300, 25},
      {"same_second_again", steady(noon, 5, 25, 25), after(noon, 4), 50, 25},
      {"empty_table", {}, noon, 40, 3},
      {"one_second", steady(noon, 5, 25, 25), after(noon, 5), 1, 25},
      {"across_midnight", steady({1, 23, 59, 0, 2, 2017}, 3, 40, 40), {1, 23, 59, 3, 2, 2017}, 200, 40},
      {"past_a_runs_index", steady(noon, 3, 1000000, 1000000), after(noon, 3), 5000, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeTableBuilder at_once, by_second;
    for (const auto& [t, n] : c.before) {
      at_once.append(t, n);
      by_second.append(t, n);
    }
    at_once.append_seconds(c.first, c.seconds, c.per_second);
    TableTime t = c.first;
    for (std::int64_t i = 0; i < c.seconds; ++i) {
      by_second.append(t, c.per_second);
      advance_time(t, 1);
    }
    const TimeTable a = at_once.finish(), b = by_second.finish();
    ASSERT_EQ(a.events(), b.events());
    EXPECT_EQ(a.runs(), b.runs());
    std::vector<std::tuple<std::int64_t, std::int64_t, TableTime>> sa, sb;
    a.for_each_stretch(0, a.events(), [&](std::int64_t f, std::int64_t n, const TableTime& x) { sa.emplace_back(f, n, x); });
    b.for_each_stretch(0, b.events(), [&](std::int64_t f, std::int64_t n, const TableTime& x) { sb.emplace_back(f, n, x); });
    EXPECT_EQ(sa, sb);
  }
}

// A clock with everything the searches must get through: a month end at midnight, a rate that
// varies, a stuck clock, out-of-range values, a jump back and a repeat of earlier times.
std::vector<TableTime> awkward_times() {
  std::vector<TableTime> times;
  TableTime t{31, 23, 58, 30, 1, 2023};
  for (int i = 0; i < 1200; ++i) {
    times.push_back(t);
    if (i % 7 == 6) advance_time(t, 1);
  }
  // Month end by the calendar: the card's clock moves to 1 February itself.
  t = {1, 0, 0, 30, 2, 2023};
  for (int i = 0; i < 900; ++i) {
    times.push_back(t);
    if (i % (i % 3 == 0 ? 5 : 4) == 0) advance_time(t, 1);
  }
  for (int i = 0; i < 50; ++i) times.push_back(t);  // stuck
  for (int i = 0; i < 20; ++i) times.push_back({1, 25 + i % 2, 70, i, 2, 2023});  // damaged
  const auto again = std::vector<TableTime>(times.begin() + 300, times.begin() + 700);  // jump back
  times.insert(times.end(), again.begin(), again.end());
  t = {1, 0, 59, 58, 2, 2023};
  for (int i = 0; i < 400; ++i) {
    times.push_back(t);
    if (i % 2 == 1) advance_time(t, 1);
  }
  return times;
}

std::int64_t naive_find(const std::vector<TableTime>& times, std::int64_t from, const TableTime& want) {
  for (std::int64_t e = std::max<std::int64_t>(from, 0); e < static_cast<std::int64_t>(times.size()); ++e)
    if (times[static_cast<std::size_t>(e)] == want) return e;
  return -1;
}

std::int64_t naive_next_change(const std::vector<TableTime>& times, int row, std::int64_t e) {
  const auto n = static_cast<std::int64_t>(times.size());
  for (std::int64_t f = std::max<std::int64_t>(e, 0) + 1; f < n; ++f)
    if (times[static_cast<std::size_t>(f)].row(row) != times[static_cast<std::size_t>(f - 1)].row(row)) return f;
  return n;
}

TEST(TimeTable, SearchesOverTheRunsEqualAWalkOverEveryEvent) {
  const auto times = awkward_times();
  const TimeTable table = build(times);
  const auto n = static_cast<std::int64_t>(times.size());
  for (std::int64_t from = -3; from < n + 2; from += 3) {
    // Times that occur (at, just before and well before `from`) and ones that do not.
    const std::int64_t probes[] = {from, from - 1, from - 250, from + 17, from / 3};
    for (const std::int64_t p : probes) {
      if (p < 0 || p >= n) continue;
      const TableTime want = times[static_cast<std::size_t>(p)];
      ASSERT_EQ(table.find(from, want), naive_find(times, from, want)) << from << " " << p;
    }
    for (int row = 0; row < kTimeRows; ++row)
      ASSERT_EQ(table.next_change(row, from), naive_next_change(times, row, from)) << from << " row " << row;
  }
  EXPECT_EQ(table.find(0, TableTime{1, 0, 0, 0, 3, 2023}), -1);
  EXPECT_EQ(table.find(0, TableTime{}), -1);
}

// The scans and the builder step a steady clock with next_second: it must give what
// advance_time(t, 1) gives, false included, or the compact table would differ from the per-event one.
TEST(NextSecond, MatchesAdvanceTimeByOne) {
  constexpr std::int32_t kMaxDay = std::numeric_limits<std::int32_t>::max();
  const TableTime cases[] = {
      {1, 10, 0, 0, 2, 2017},   {1, 10, 0, 58, 2, 2017},  {1, 10, 0, 59, 2, 2017},  {1, 10, 59, 59, 2, 2017},
      {1, 23, 59, 59, 2, 2017}, {-4, 23, 59, 59, 0, 0},   {kMaxDay, 23, 59, 58, 1, 1}, {kMaxDay, 23, 59, 59, 1, 1},
      {kMaxDay, 22, 59, 59, 1, 1},
      // Out of range: both refuse.
      {1, 24, 0, 0, 2, 2017},   {1, 10, 60, 0, 2, 2017},  {1, 10, 0, 60, 2, 2017},  {1, -1, 0, 0, 2, 2017},
      {1, 10, -1, 0, 2, 2017},  {1, 10, 0, -1, 2, 2017},
  };
  for (const TableTime& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << " " << c.hour << ":" << c.minute << ":" << c.second);
    TableTime a = c, b = c;
    const bool ok_a = next_second(a), ok_b = advance_time(b, 1);
    EXPECT_EQ(ok_a, ok_b);
    if (ok_a && ok_b) {
      EXPECT_EQ(a, b);
    }
  }
}

}  // namespace
}  // namespace trevant

namespace trevant {
namespace {

// The milliseconds of a window: event j of a whole second of r events at j x 1000 / r; the file's
// first second, begun part-way, holds that second's last places; a window that cuts seconds
// counts them whole.
TEST(TimeTable, EventMillisecondsSpreadEachSecondAtTheRecordingsRate) {
  TimeTableBuilder b;
  b.append(TableTime{1, 10, 0, 0, 1, 2020}, 3);  // the recording begins 3 events before 10:00:01
  b.append_seconds(TableTime{1, 10, 0, 1, 1, 2020}, 3, 4);
  b.append(TableTime{1, 10, 0, 4, 1, 2020}, 2);  // it ends 2 events into 10:00:04
  const TimeTable t = b.finish();
  ASSERT_EQ(t.events(), 17);
  std::vector<std::int32_t> whole(17);
  event_milliseconds(t, 0, whole);
  EXPECT_EQ(whole, (std::vector<std::int32_t>{250, 500, 750, 0, 250, 500, 750, 0, 250, 500, 750, 0, 250, 500, 750, 0, 250}));
  for (std::int64_t first = 0; first < 17; ++first)
    for (std::int64_t n = 1; first + n <= 17; ++n) {
      std::vector<std::int32_t> part(static_cast<std::size_t>(n), -1);
      event_milliseconds(t, first, part);
      EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + first)) << "window " << first << " + " << n;
    }
  std::vector<std::int32_t> past(3, -1);
  event_milliseconds(t, 16, past);
  EXPECT_EQ(past, (std::vector<std::int32_t>{250, 0, 0})) << "events past the table get 0";
}

}  // namespace
}  // namespace trevant
