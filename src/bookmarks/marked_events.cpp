/*
 * Implements the marked-event algorithms once, as templates over any array indexed by a[i], so the
 * split's span and the whole file's sparse array share each kernel through thin overloads. Every
 * kernel first holds its range to the array's indices with held, so an out-of-array range shrinks
 * or becomes empty and the loop does not run. The kernels change values in place. marked_runs only
 * reads, and mark_surfacing builds a fresh 0/1 channel from pressure.
 */
#include "bookmarks/marked_events.h"

#include <algorithm>

namespace trevant {
namespace {

// `range` held to the array's indices; empty when they do not meet.
EventSpan held(std::size_t size, EventSpan range) {
  // For an empty array n - 1 is -1, so the result is empty whatever the range.
  const auto n = static_cast<std::int64_t>(size);
  return {std::max<std::int64_t>(range.first, 0), std::min(range.last, n - 1)};
}

}  // namespace

const std::array<std::array<std::int32_t, 3>, kMarkedEventColours>& default_marked_event_colours() {
  // The function-local static is built once, on the first call, and every caller gets a reference
  // to the same table.
  static const std::array<std::array<std::int32_t, 3>, kMarkedEventColours> colours{{
      {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255},
      {0, 255, 255}, {255, 128, 0}, {255, 0, 128}, {0, 128, 255}, {255, 0, 50},
      {0, 80, 128}, {50, 0, 128}, {80, 255, 80}, {255, 80, 128}, {0, 50, 25},
      {255, 30, 120}, {220, 0, 128}, {70, 128, 0}, {50, 0, 220}, {0, 70, 255},
  }};
  return colours;
}

namespace {

// The kernels over the split's span or the whole file's sparse array: both read and write a[i].

template <class A>
void paint_marked(A& a, EventSpan range, std::int32_t v) {
  const EventSpan r = held(a.size(), range);
  for (std::int64_t i = r.first; i <= r.last; ++i) a[static_cast<std::size_t>(i)] = v;
}

template <class A>
void clear_value(A& a, EventSpan range, std::int32_t v) {
  const EventSpan r = held(a.size(), range);
  for (std::int64_t i = r.first; i <= r.last; ++i)
    if (a[static_cast<std::size_t>(i)] == v) a[static_cast<std::size_t>(i)] = 0;
}

template <class A>
void merge_gaps(A& a, EventSpan range, std::int64_t gap, std::int32_t v) {
  const EventSpan r = held(a.size(), range);
  const auto last = static_cast<std::int64_t>(a.size()) - 1;
  std::int64_t i = r.first;
  while (i <= r.last) {
    if (a[static_cast<std::size_t>(i)] != v) {
      ++i;
      continue;
    }
    // The next event holding v within the look-ahead. Every event up to it that is raised holds
    // v or more afterwards, so the scan can go on from there: the events between would find the
    // same partner or an earlier one with nothing below v between them.
    const std::int64_t stop = std::min(i + gap, last);
    std::int64_t j = i + 1;
    while (j <= stop && a[static_cast<std::size_t>(j)] != v) ++j;
    if (j > stop) {
      ++i;
      continue;
    }
    // With gap 3 and v 2, values 2, 0, 1, 2, 0 become 2, 2, 2, 2, 0; the scan then resumes at
    // index 3, whose look-ahead finds no 2.
    for (std::int64_t k = i; k < j; ++k)
      if (a[static_cast<std::size_t>(k)] < v) a[static_cast<std::size_t>(k)] = v;
    i = j;
  }
}

template <class A>
void clear_runs(A& a, EventSpan range, std::int32_t v, std::int64_t width) {
  const EventSpan r = held(a.size(), range);
  const auto n = static_cast<std::int64_t>(a.size());
  std::int64_t i = r.first;
  while (i <= r.last) {
    if (a[static_cast<std::size_t>(i)] != v) {
      ++i;
      continue;
    }
    std::int64_t e = i;
    while (e + 1 < n && a[static_cast<std::size_t>(e + 1)] == v) ++e;
    if (e - i + 1 < width)
      for (std::int64_t k = i; k <= e; ++k) a[static_cast<std::size_t>(k)] = 0;
    i = e + 1;
  }
}

template <class A>
void band_runs(A& a, EventSpan range, const BandingSettings& s) {
  const EventSpan r = held(a.size(), range);
  const auto last = static_cast<std::int64_t>(a.size()) - 1;
  // decltype(auto) keeps the reference that a[] returns, so at(k) can be assigned to.
  const auto at = [&](std::int64_t k) -> decltype(auto) { return a[static_cast<std::size_t>(k)]; };
  std::int64_t i = r.first;
  while (i <= r.last) {
    if (at(i) != s.B) {
      ++i;
      continue;
    }
    std::int64_t e = i;
    while (e + 1 <= r.last && at(e + 1) == s.B) ++e;
    // A run that reaches the range's end may go on beyond it: left alone, as are short runs.
    if (e - i + 1 >= s.b && e < r.last) {
      // The before band covers the a events just before the run, cut at index 0, and is drawn only
      // if none of them holds B. With a = 100 and a run at 500..1600, it is 400..499.
      const std::int64_t b0 = std::max<std::int64_t>(i - s.a, 0);
      bool clear = true;
      for (std::int64_t k = b0; k < i; ++k) clear = clear && at(k) != s.B;
      if (clear)
        for (std::int64_t k = b0; k < i; ++k) at(k) = at(k) == s.C ? s.K : s.A;
      // The after band may run past the range's end, up to the array's last event; an event there
      // already holding A becomes K, and any other takes C.
      const std::int64_t a1 = std::min(e + s.c, last);
      clear = true;
      for (std::int64_t k = e + 1; k <= a1; ++k) clear = clear && at(k) != s.B;
      if (clear)
        for (std::int64_t k = e + 1; k <= a1; ++k) at(k) = at(k) == s.A ? s.K : s.C;
    }
    i = e + 1;
  }
}

template <class A>
std::vector<MarkedRun> runs_of(const A& a) {
  std::vector<MarkedRun> runs;
  const auto n = static_cast<std::int64_t>(a.size());
  std::int64_t i = 0;
  while (i < n) {
    const std::int32_t v = a[static_cast<std::size_t>(i)];
    std::int64_t e = i;
    while (e + 1 < n && a[static_cast<std::size_t>(e + 1)] == v) ++e;
    // Every run is walked so that its end is found, but only values 1 to 9 are kept. For example,
    // 0, 3, 3, 0, 3 gives runs 1..2 and 4..4 of value 3.
    if (v >= 1 && v <= 9) runs.push_back({{i, e}, v});
    i = e + 1;
  }
  return runs;
}

}  // namespace

// Each overload pair instantiates the same kernel template, so the span and sparse versions behave
// alike.
void paint_marked_events(std::span<std::int32_t> a, EventSpan range, std::int32_t v) { paint_marked(a, range, v); }
void paint_marked_events(SparseEventArray<std::int32_t>& a, EventSpan range, std::int32_t v) {
  paint_marked(a, range, v);
}
void clear_marked_value(std::span<std::int32_t> a, EventSpan range, std::int32_t v) { clear_value(a, range, v); }
void clear_marked_value(SparseEventArray<std::int32_t>& a, EventSpan range, std::int32_t v) {
  clear_value(a, range, v);
}
void merge_marked_gaps(std::span<std::int32_t> a, EventSpan range, std::int64_t gap, std::int32_t v) {
  merge_gaps(a, range, gap, v);
}
void merge_marked_gaps(SparseEventArray<std::int32_t>& a, EventSpan range, std::int64_t gap, std::int32_t v) {
  merge_gaps(a, range, gap, v);
}
void clear_short_runs(std::span<std::int32_t> a, EventSpan range, std::int32_t v, std::int64_t width) {
  clear_runs(a, range, v, width);
}
void clear_short_runs(SparseEventArray<std::int32_t>& a, EventSpan range, std::int32_t v, std::int64_t width) {
  clear_runs(a, range, v, width);
}
void band_marked_runs(std::span<std::int32_t> a, EventSpan range, const BandingSettings& s) { band_runs(a, range, s); }
void band_marked_runs(SparseEventArray<std::int32_t>& a, EventSpan range, const BandingSettings& s) {
  band_runs(a, range, s);
}
std::vector<MarkedRun> marked_runs(std::span<const std::int32_t> a) { return runs_of(a); }
std::vector<MarkedRun> marked_runs(const SparseEventArray<std::int32_t>& a) { return runs_of(a); }

void mark_surfacing(std::span<const std::int32_t> pressure, double trigger, std::span<std::int32_t> out) {
  std::fill(out.begin(), out.end(), 0);
  const auto n = static_cast<std::int64_t>(std::min(pressure.size(), out.size()));
  // The division puts the stored value on the trigger's scale.
  const auto low = [&](std::int64_t k) { return pressure[static_cast<std::size_t>(k)] / 100000.0 <= trigger; };
  std::int64_t i = 0;
  while (i < n) {
    if (!low(i)) {
      ++i;
      continue;
    }
    // The period's first 11 events must all stay at or below the trigger.
    const std::int64_t start = i;
    std::int64_t k = start;
    while (k < n && k <= start + 10 && low(k)) ++k;
    if (k <= start + 10) {  // risen above the trigger (or the split ended) within them
      // Resuming at k + 1 skips the event above the trigger that cut the period short.
      i = k + 1;
      continue;
    }
    while (k < n && low(k)) out[static_cast<std::size_t>(k++)] = 1;
    i = k + 1;
  }
}

}  // namespace trevant
