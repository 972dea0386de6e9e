// The event time table: the day, hour, minute, second, month and year of every event of the
// whole file (`day_counter_info`). Every input that carries or makes up a time writes one through
// TimeTableBuilder, event after event; the load copies a split's window of it into the split's
// time channels with TimeTable::expand.
//
// The table is compact. A tag samples at a steady rate, so its clock reads the same second for a
// run of events and then advances one second at a time, every `step` events. The table keeps one
// Run per stretch of that shape (40 bytes), not six int32 per event: a card of steady rate needs
// a few runs in all, and one whose rate varies from second to second about one run per second.
// Values of any kind can be stored (a damaged file's times, made-up tables): where the events do
// not follow a run, each event simply becomes a run of its own, and every value reads back as it
// was appended.
//
// A run's clock advances with carries: second 60 becomes minute + 1, minute 60 hour + 1, hour 24
// day + 1; month and year never change inside a run. Only runs whose first event's hour, minute
// and second lie in 0-23, 0-59 and 0-59 advance; others hold one value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace trevant {

// One event's time, in the order of the rows of the table (TimeRow in data_store.h).
struct TableTime {
  std::int32_t day = 0, hour = 0, minute = 0, second = 0, month = 0, year = 0;
  std::int32_t row(int r) const {
    switch (r) {
      case 0: return day;
      case 1: return hour;
      case 2: return minute;
      case 3: return second;
      case 4: return month;
      default: return year;
    }
  }
  friend bool operator==(const TableTime&, const TableTime&) = default;
};
inline constexpr int kTimeRows = 6;

// A date as the pages and messages write it: "day/month/year" ("1/2/2017").
std::string date_text(std::int32_t day, std::int32_t month, std::int32_t year);

class TimeTable {
 public:
  // Events of the table (0 for an empty one).
  std::int64_t events() const { return events_; }
  bool empty() const { return events_ == 0; }
  // The time of event e; all zero outside 0 to events() - 1.
  TableTime at(std::int64_t e) const;
  // Row r (TimeRow) of event e; 0 outside the table.
  std::int32_t value(int r, std::int64_t e) const { return at(e).row(r); }
  // Writes events first to first + n - 1 into the six rows (each n values, TimeRow order); events
  // outside the table get 0. Runs in time linear in n plus one search.
  void expand(std::int64_t first, std::int64_t n, const std::array<std::span<std::int32_t>, kTimeRows>& rows) const;
  // Calls f(first, count, time) for each stretch of consecutive events of one time, in event
  // order, over events first to first + n - 1 clipped to the table: one call per second of the
  // clock, not per event, so a rewrite of every time costs what the table's runs cost.
  void for_each_stretch(std::int64_t first, std::int64_t n,
                        const std::function<void(std::int64_t, std::int64_t, const TableTime&)>& f) const;
  // The first event at or after `from` whose time is t, or -1. Walks the runs, not the events:
  // time linear in the runs searched.
  std::int64_t find(std::int64_t from, const TableTime& t) const;
  // The first event after e whose row r (TimeRow) differs from the event before it, or events()
  // when the row holds its value to the end. Jumps within a run straight to the second at which
  // the row changes.
  std::int64_t next_change(int r, std::int64_t e) const;
  // Memory held by the table, in bytes.
  std::size_t bytes() const { return runs_.capacity() * sizeof(Run); }
  std::size_t runs() const { return runs_.size(); }
  static std::size_t run_bytes();
  void reset() {
    runs_ = {};
    events_ = 0;
  }

 private:
  friend class TimeTableBuilder;
  // Events first to the next run's first. Event first + j reads `start` advanced by 0 seconds for
  // j < first_step, and by 1 + (j - first_step) / step seconds from there (step 0: by 1 second
  // from first_step on; first_step 0: no advance at all).
  struct Run {
    std::int64_t first = 0;
    TableTime start;
    std::int32_t first_step = 0;
    std::int32_t step = 0;
    std::int64_t seconds_at(std::int64_t j) const {
      if (first_step == 0 || j < first_step) return 0;
      if (step == 0) return 1;
      return 1 + (j - first_step) / step;
    }
    // The first j at which the run reads `s` seconds on (s at least 1), or -1 when it never
    // does.
    std::int64_t first_with_seconds(std::int64_t s) const;
  };
  std::int64_t run_end(const Run* r) const {
    return r + 1 == runs_.data() + runs_.size() ? events_ : (r + 1)->first;
  }
  const Run* run_of(std::int64_t e) const;
  std::vector<Run> runs_;
  std::int64_t events_ = 0;
};

// Builds a table event after event. Throws std::bad_alloc when memory runs out.
class TimeTableBuilder {
 public:
  // `count` events of the time t: as many calls of append(t), in time independent of count
  // where t continues the last run.
  void append(const TableTime& t, std::int64_t count);
  void append(const TableTime& t) {
    // Most events read the time of the event before them: counted without looking further.
    if (table_.events_ < hold_until_ && t == last_) {
      ++table_.events_;
      return;
    }
    append_slow(t);
  }
  // per_second events of `first` and of each of the seconds - 1 seconds after it (the clock
  // advanced one second at a time, as advance_time does): as many calls of append(t, per_second),
  // in time independent of `seconds` where they continue the last run's step. `first`'s hour,
  // minute and second must lie in range; per_second at least 1.
  void append_seconds(TableTime first, std::int64_t seconds, std::int64_t per_second);
  std::int64_t events() const { return table_.events_; }
  std::size_t bytes() const { return table_.bytes(); }
  // The finished table; the builder is empty afterwards.
  TimeTable finish();

 private:
  void open(const TableTime& t);
  void append_slow(const TableTime& t);
  TimeTable table_;
  // The last time appended, and the event before which the current run keeps reading it.
  TableTime last_;
  std::int64_t hold_until_ = 0;
};

// The milliseconds of events first to first + ms.size() - 1 within their seconds, at the rate of
// the recording as the table knows it: the events of one second of the clock are spread evenly
// over it (event j of a second of r events at j x 1000 / r), r being the events of a whole second
// (the most events any second of the window, or a second beside it, holds). A second with fewer
// events is the file's first (the recording began within it: its events are the second's last
// ones) or a cut one (its first ones). Seconds cut by the window's ends are counted whole. Events
// outside the table get 0.
void event_milliseconds(const TimeTable& table, std::int64_t first, std::span<std::int32_t> ms);

// `t` advanced by `seconds` (at least 0) with the carries described above; false when t's hour,
// minute or second lie outside their ranges or the day would leave the int32 range.
bool advance_time(TableTime& t, std::int64_t seconds);
// advance_time(t, 1) without its divisions, for the scans and the builder that step a steady
// clock once per second: the same result and the same false.
bool next_second(TableTime& t);

}  // namespace trevant
