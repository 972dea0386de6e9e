// Time and date offsets and the start date.
//
// The tag's clock may be off, may count days only as a running day number, or may start at an
// arbitrary time. These operations rewrite the whole file's time table (`day_counter_info`):
// an offset added to every event (mode 0), the time set at the left white line with the rest
// shifted to match (mode 1), the time at the left white line set to 00:00:00 to the millisecond,
// and the day counter turned into calendar dates from a start date. After each change the
// split's time channels are rebuilt from the table.
//
// Offsets are normalised through total seconds: any typed offset, however far out of its unit's
// range, moves the clock by exactly its seconds, and calendar days carry across month, year and
// leap-day ends. A table is rewritten one stretch of equal time at a time (TimeTable::
// for_each_stretch), never expanded whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "app/time_table.h"

namespace trevant {

class App;

// The message of a time button pressed while the times are locked.
inline constexpr const char* kTimeChangeLocked =
    "The recording's times were changed once already for this file; a second change would count from the "
    "times already moved. Analyse the file again to set its times anew.";

// --- Kernels.

// t moved by `seconds` (any sign). Hour, minute and second come out in 0-23, 0-59, 0-59 (however
// far out of range they were). When whole days are carried, a date with a month of 1 to 12 moves
// through the Gregorian calendar (the month and year follow); a day counter (any other month)
// just counts. A date that does not move keeps its day as it stands.
TableTime shift_time(const TableTime& t, std::int64_t seconds);

// A time change of the whole table: every event moves by the same span of time, so the events
// keep their spacing and their order, and a time set at one event moves all the others with it.
struct TimeShift {
  std::int64_t seconds = 0;  // added to every event
  // Milliseconds taken off every event as well (0-999): an event whose milliseconds lie below
  // them loses one more second. Events borrow_first + i take the flag borrow[i] (the loaded
  // split's, from its millisecond channel); every other event's milliseconds are event_ms[e] when
  // event_ms holds the file's (a timed file; 0 past its end), else its place within its second
  // (event_milliseconds), so a later load of any split reads the moved milliseconds.
  std::int32_t milliseconds = 0;
  std::span<const std::int32_t> event_ms;
  std::int64_t borrow_first = 0;
  std::span<const std::uint8_t> borrow;
};
// The table with the change applied. Throws std::bad_alloc when memory runs out.
TimeTable shift_time_table(const TimeTable& in, const TimeShift& shift);

// Calendar dates from a start date: events before `from` take the start date; from `from` on the
// date advances by one day whenever the day counter changes (with a duty cycle, `off` more days
// after every `on` advances), carrying through months and years. Hours, minutes and seconds stay.
struct StartDate {
  std::int32_t day = 1, month = 1, year = 2014;
  std::int64_t from = 0;
  bool duty_cycle = false;
  std::int32_t on = 0, off = 0;
};
TimeTable start_date_table(const TimeTable& in, const StartDate& start);

// Milliseconds less `subtract_ms` (0-999) for every event of `ms`: a value that goes negative
// gains 1000 and sets its borrow flag (the event's second is taken one back). Integer
// arithmetic: the millisecond channel holds whole milliseconds.
void subtract_milliseconds(std::span<std::int32_t> ms, std::int32_t subtract_ms, std::span<std::uint8_t> borrow);

// --- Operations on the application object.

// Whole-file event of the loaded split's first event (the split-by-day tables when the file is
// loaded by day).
std::int64_t loaded_split_first_event(const App& app);
// Rebuilds the split's time channels (day, hour, minute, second, month, year, time of day) from
// the table.
void refresh_split_time_channels(App& app);

void prepare_time_offset(App& app);
void do_time_offset(App& app);
void set_zero_time_fn(App& app);
void offset_set_Click(App& app);
void set_start_date_button_Click(App& app);
// At every load of a 32 GB card image: calendar dates from the file's first event, once for each
// time table built; the split's date channels are copied either way.
void set_start_date(App& app);
// A side file's stored start date, from its stored white-line event.
void set_start_date_for_tdo(App& app);
// The start of an analysis: the offset boxes editable and the offset button enabled again.
void offset_boxes_editable(App& app);

void connect_time_offset_handlers(App& app);

}  // namespace trevant
