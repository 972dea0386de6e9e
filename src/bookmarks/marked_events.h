// Marked events: one value 0 to 9 per event (0 unmarked). These are the algorithms over an array
// of values (the loaded split's `CH_MARKED_EVENTS`, or the whole file's sparse
// `marked_events_global`, which takes memory only where a value is written);
// the operations behind the page's buttons are in bookmark_ops.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/data_store.h"
#include "bookmarks/time_item.h"

namespace trevant {

inline constexpr int kMarkedEventColours = 20;

// RGB of values 1 to 20 (entry k for value k + 1) before the user changes them.
const std::array<std::array<std::int32_t, 3>, kMarkedEventColours>& default_marked_event_colours();

// Sets every event of `range` (clipped to the array) to v.
void paint_marked_events(std::span<std::int32_t> a, EventSpan range, std::int32_t v);
void paint_marked_events(SparseEventArray<std::int32_t>& a, EventSpan range, std::int32_t v);
// Clears the events of `range` that hold v.
void clear_marked_value(std::span<std::int32_t> a, EventSpan range, std::int32_t v);
void clear_marked_value(SparseEventArray<std::int32_t>& a, EventSpan range, std::int32_t v);

// Fills short gaps between equal values: for each event i of `range` holding v, the first event
// of i + 1 ... min(i + gap, end of array) that holds v raises every event between them whose
// value is below v to v. Higher values inside a gap are kept.
void merge_marked_gaps(std::span<std::int32_t> a, EventSpan range, std::int64_t gap, std::int32_t v);
void merge_marked_gaps(SparseEventArray<std::int32_t>& a, EventSpan range, std::int64_t gap, std::int32_t v);

// Removes runs of v shorter than `width` events that start inside `range` (a run is measured to
// its end, beyond the range but not beyond the array).
void clear_short_runs(std::span<std::int32_t> a, EventSpan range, std::int32_t v, std::int64_t width);
void clear_short_runs(SparseEventArray<std::int32_t>& a, EventSpan range, std::int32_t v, std::int64_t width);

struct BandingSettings {
  std::int32_t A = 2, B = 1, C = 5;         // before-band value, run value, after-band value
  std::int64_t a = 100, b = 1000, c = 100;  // before-band length, shortest run, after-band length
  std::int32_t K = 3;                       // conflict value
};
// Puts a band of A before and a band of C after every run of B that is at least b long and ends
// inside `range`; a band that would touch another B is not drawn, and a band event that already
// holds the other band's value takes K.
void band_marked_runs(std::span<std::int32_t> a, EventSpan range, const BandingSettings& s);
void band_marked_runs(SparseEventArray<std::int32_t>& a, EventSpan range, const BandingSettings& s);

// Runs of one value 1 to 9, as index spans of the array, in order.
struct MarkedRun {
  EventSpan span;
  std::int32_t value = 0;
};
std::vector<MarkedRun> marked_runs(std::span<const std::int32_t> a);
std::vector<MarkedRun> marked_runs(const SparseEventArray<std::int32_t>& a);

// Surface periods: value 1 where the animal is at the surface. pressure holds hbar x 100,000. A
// period starts at an event with pressure <= trigger; when the pressure stays at or below the
// trigger for its first 11 events, every following event up to the first one above the trigger
// takes 1. Everything else is 0.
void mark_surfacing(std::span<const std::int32_t> pressure, double trigger, std::span<std::int32_t> out);

}  // namespace trevant
