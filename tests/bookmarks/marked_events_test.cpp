// The marked-event algorithms on small arrays with expected results.
#include "bookmarks/marked_events.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace trevant {
namespace {

using V = std::vector<std::int32_t>;

EventSpan all(const V& v) { return {0, static_cast<std::int64_t>(v.size()) - 1}; }

TEST(MarkedEvents, PaintingSetsTheRangeAndZeroErases) {
  V a = {1, 2, 3, 4, 5, 6};
  paint_marked_events(a, {1, 3}, 7);
  EXPECT_EQ(a, (V{1, 7, 7, 7, 5, 6}));
  paint_marked_events(a, {-5, 2}, 0);  // held to the array
  EXPECT_EQ(a, (V{0, 0, 0, 7, 5, 6}));
  clear_marked_value(a, {0, 4}, 7);
  EXPECT_EQ(a, (V{0, 0, 0, 0, 5, 6}));
}

TEST(MarkedEvents, MergeFillsShortGapsRaisingOnlyLowerValues) {
  struct Case {
    V in;
    std::int64_t gap;
    std::int32_t v;
    V out;
  };
  const Case cases[] = {
      {{2, 0, 0, 2}, 3, 2, {2, 2, 2, 2}},
      {{2, 0, 0, 0, 2}, 3, 2, {2, 0, 0, 0, 2}},
      {{2, 5, 0, 2}, 3, 2, {2, 5, 2, 2}},
      {{2, 1, 2, 0, 0, 2, 0, 0, 0, 0, 2}, 3, 2, {2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 2}},
      {{0, 3, 1, 3, 0}, 1, 3, {0, 3, 1, 3, 0}},
  };
  for (const auto& c : cases) {
    V a = c.in;
    merge_marked_gaps(a, all(a), c.gap, c.v);
    EXPECT_EQ(a, c.out);
  }
}

// The event-by-event merge as written: every event holding v looks ahead on its own.
void naive_merge(V& a, EventSpan r, std::int64_t gap, std::int32_t v) {
  const auto last = static_cast<std::int64_t>(a.size()) - 1;
  for (std::int64_t i = r.first; i <= r.last; ++i) {
    if (a[i] != v) continue;
    for (std::int64_t j = i + 1; j <= std::min(i + gap, last); ++j) {
      if (a[j] != v) continue;
      for (std::int64_t k = i; k < j; ++k)
        if (a[k] < v) a[k] = v;
      break;
    }
  }
}

TEST(MarkedEvents, FastMergeEqualsTheEventByEventMerge) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 300; ++trial) {
    V a(200);
    for (auto& x : a) x = static_cast<std::int32_t>(rng() % 5 == 0 ? rng() % 10 : 0);
    V b = a;
    const std::int64_t gap = 1 + rng() % 12;
    const auto v = static_cast<std::int32_t>(1 + rng() % 9);
    const EventSpan r{static_cast<std::int64_t>(rng() % 50), 150 + static_cast<std::int64_t>(rng() % 49)};
    merge_marked_gaps(a, r, gap, v);
    naive_merge(b, r, gap, v);
    ASSERT_EQ(a, b) << "trial " << trial;
  }
}

TEST(MarkedEvents, ShortRunsVanishLongerOnesStay) {
  V a = {1, 0, 1, 1, 0, 1, 1, 1, 0, 2, 1};
  clear_short_runs(a, all(a), 1, 3);
  EXPECT_EQ(a, (V{0, 0, 0, 0, 0, 1, 1, 1, 0, 2, 0}));
  // A run starting inside the range is measured to its end beyond the range.
  V b = {0, 1, 1, 1, 1, 0};
  clear_short_runs(b, {0, 2}, 1, 4);
  EXPECT_EQ(b, (V{0, 1, 1, 1, 1, 0}));
}

TEST(MarkedEvents, BandingPutsBandsBeforeAndAfterLongRuns) {
  BandingSettings s;
  s.A = 2;
  s.B = 1;
  s.C = 5;
  s.a = 2;
  s.b = 3;
  s.c = 2;
  s.K = 3;
  struct Case {
    V in, out;
  };
  const Case cases[] = {
      {{0, 0, 1, 1, 1, 0, 0}, {2, 2, 1, 1, 1, 5, 5}},
      {{5, 0, 1, 1, 1, 0, 0}, {3, 2, 1, 1, 1, 5, 5}},        // C in the before-band: conflict
      {{0, 0, 1, 1, 1, 2, 0}, {2, 2, 1, 1, 1, 3, 5}},        // A in the after-band: conflict
      {{0, 0, 1, 1, 0, 0, 0}, {0, 0, 1, 1, 0, 0, 0}},        // shorter than b
      {{0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1}},        // reaches the range's end
      {{0, 1, 0, 1, 1, 1, 0, 0}, {0, 1, 0, 1, 1, 1, 5, 5}},  // another run in the before-band
  };
  for (const auto& c : cases) {
    V a = c.in;
    band_marked_runs(a, all(a), s);
    EXPECT_EQ(a, c.out);
  }
}

TEST(MarkedEvents, RunsOfOneToNineInOrder) {
  const V a = {0, 1, 1, 2, 2, 2, 0, 12, 9};
  const auto runs = marked_runs(a);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].span.first, 1);
  EXPECT_EQ(runs[0].span.last, 2);
  EXPECT_EQ(runs[0].value, 1);
  // A run directly after another starts where it starts.
  EXPECT_EQ(runs[1].span.first, 3);
  EXPECT_EQ(runs[1].span.last, 5);
  EXPECT_EQ(runs[2].span.first, 8);
  EXPECT_EQ(runs[2].value, 9);
}

TEST(MarkedEvents, SurfacingMarksPeriodsThatLastBeyondTheirFirstElevenEvents) {
  // Pressure in hbar x 100,000; trigger 0.5 hbar.
  const std::int32_t lo = 20000, hi = 90000;
  V p;
  for (int i = 0; i < 3; ++i) p.push_back(hi);
  for (int i = 0; i < 5; ++i) p.push_back(lo);  // too short: cancelled
  p.push_back(hi);
  for (int i = 0; i < 15; ++i) p.push_back(lo);  // 11 confirm, then 4 marked
  p.push_back(hi);
  p.push_back(lo);
  V out(p.size(), 7);
  mark_surfacing(p, 0.5, out);
  V expected(p.size(), 0);
  for (int i = 9 + 11; i < 9 + 15; ++i) expected[i] = 1;
  EXPECT_EQ(out, expected);
}

TEST(MarkedEvents, TwentyDefaultColours) {
  const auto& c = default_marked_event_colours();
  EXPECT_EQ(c[0], (std::array<std::int32_t, 3>{255, 0, 0}));
  EXPECT_EQ(c[9], (std::array<std::int32_t, 3>{255, 0, 50}));
  EXPECT_EQ(c[19], (std::array<std::int32_t, 3>{0, 70, 255}));
}

}  // namespace
}  // namespace trevant
