#include "app/time_table.h"

#include <algorithm>
#include <limits>

namespace trevant {

std::string date_text(std::int32_t day, std::int32_t month, std::int32_t year) {
  return std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year);
}

bool advance_time(TableTime& t, std::int64_t seconds) {
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 || seconds < 0)
    return false;
  if (seconds == 0) return true;
  constexpr std::int64_t kDay = 86400;
  if (seconds > std::numeric_limits<std::int64_t>::max() / 2) return false;
  const std::int64_t of_day = (std::int64_t{t.hour} * 60 + t.minute) * 60 + t.second + seconds;
  const std::int64_t day = std::int64_t{t.day} + of_day / kDay;
  if (day > std::numeric_limits<std::int32_t>::max()) return false;
  const std::int64_t rest = of_day % kDay;
  t.day = static_cast<std::int32_t>(day);
  t.hour = static_cast<std::int32_t>(rest / 3600);
  t.minute = static_cast<std::int32_t>(rest / 60 % 60);
  t.second = static_cast<std::int32_t>(rest % 60);
  return true;
}

bool next_second(TableTime& t) {
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) return false;
  if (t.second < 59) {
    ++t.second;
    return true;
  }
  if (t.minute == 59 && t.hour == 23 && t.day == std::numeric_limits<std::int32_t>::max()) return false;
  t.second = 0;
  if (++t.minute < 60) return true;
  t.minute = 0;
  if (++t.hour < 24) return true;
  t.hour = 0;
  ++t.day;
  return true;
}

std::size_t TimeTable::run_bytes() { return sizeof(Run); }

const TimeTable::Run* TimeTable::run_of(std::int64_t e) const {
  if (e < 0 || e >= events_) return nullptr;
  auto it = std::upper_bound(runs_.begin(), runs_.end(), e, [](std::int64_t v, const Run& r) { return v < r.first; });
  return &*(it - 1);
}

TableTime TimeTable::at(std::int64_t e) const {
  const Run* r = run_of(e);
  if (!r) return {};
  TableTime t = r->start;
  advance_time(t, r->seconds_at(e - r->first));
  return t;
}

std::int64_t TimeTable::Run::first_with_seconds(std::int64_t s) const {
  if (first_step == 0 || s < 1) return -1;
  if (step == 0) return s == 1 ? first_step : -1;
  if (s - 1 > (std::numeric_limits<std::int64_t>::max() - first_step) / step) return -1;
  return first_step + (s - 1) * step;
}

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Seconds from a to b when b can be reached from a by advancing the clock (same month and year,
// hour, minute and second in range), else -1.
std::int64_t seconds_from(const TableTime& a, const TableTime& b) {
  if (a.month != b.month || a.year != b.year) return -1;
  auto in_range = [](const TableTime& t) {
    return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
  };
  if (!in_range(a) || !in_range(b)) return -1;
  const std::int64_t d = (std::int64_t{b.day} - a.day) * kSecondsPerDay + (std::int64_t{b.hour} - a.hour) * 3600 +
                         (std::int64_t{b.minute} - a.minute) * 60 + (std::int64_t{b.second} - a.second);
  return d >= 0 ? d : -1;
}

// The clock period after which row r changes inside an advancing run (0: never).
std::int64_t row_period(int r) {
  switch (r) {
    case 0: return kSecondsPerDay;  // day
    case 1: return 3600;            // hour
    case 2: return 60;              // minute
    case 3: return 1;               // second
    default: return 0;              // month and year hold within a run
  }
}

}  // namespace

std::int64_t TimeTable::find(std::int64_t from, const TableTime& t) const {
  from = std::max<std::int64_t>(from, 0);
  const Run* r = run_of(from);
  if (!r) return -1;
  const Run* end = runs_.data() + runs_.size();
  for (; r != end; ++r) {
    const std::int64_t len = run_end(r) - r->first;
    const std::int64_t lo = std::max<std::int64_t>(from - r->first, 0);
    std::int64_t j = -1;
    if (r->first_step == 0) {
      if (r->start == t) j = lo;
    } else {
      const std::int64_t s = seconds_from(r->start, t);
      if (s == 0) j = lo < r->first_step ? lo : -1;
      else if (s > 0) {
        j = r->first_with_seconds(s);
        // From inside that second: still the same time while the run reads s seconds at lo.
        if (j >= 0 && j < lo) j = r->seconds_at(lo) == s ? lo : -1;
      }
    }
    if (j >= 0 && j < len && at(r->first + j) == t) return r->first + j;
  }
  return -1;
}

std::int64_t TimeTable::next_change(int row, std::int64_t e) const {
  std::int64_t f = std::max<std::int64_t>(e, 0) + 1;
  while (f < events_) {
    const Run* r = run_of(f - 1);
    const std::int64_t end = run_end(r);
    const std::int64_t period = row_period(row);
    if (r->first_step != 0 && period > 0) {
      // The clock of the run is start + s seconds; the row changes when (start of day + s)
      // crosses a multiple of its period.
      const std::int64_t base = (std::int64_t{r->start.hour} * 60 + r->start.minute) * 60 + r->start.second;
      const std::int64_t s = r->seconds_at(f - 1 - r->first);
      const std::int64_t next = ((base + s) / period + 1) * period - base;
      const std::int64_t j = r->first_with_seconds(next);
      if (j >= 0 && r->first + j < end) return r->first + j;
    }
    if (end >= events_) break;
    if (at(end).row(row) != at(end - 1).row(row)) return end;
    f = end + 1;
  }
  return events_;
}

void TimeTable::expand(std::int64_t first, std::int64_t n,
                       const std::array<std::span<std::int32_t>, kTimeRows>& rows) const {
  for (const auto& row : rows) n = std::min<std::int64_t>(n, static_cast<std::int64_t>(row.size()));
  auto put = [&](std::int64_t i, const TableTime& t) {
    const auto u = static_cast<std::size_t>(i);
    for (int r = 0; r < kTimeRows; ++r) rows[static_cast<std::size_t>(r)][u] = t.row(r);
  };
  std::int64_t i = 0;
  // Before the table.
  for (; i < n && first + i < 0; ++i) put(i, {});
  if (i < n && first + i < events_) {
    auto run = runs_.begin() + (run_of(first + i) - runs_.data());
    while (i < n && first + i < events_) {
      const std::int64_t end = run + 1 == runs_.end() ? events_ : (run + 1)->first;
      // One time per second of the run: the clock is advanced once per change, not per event.
      std::int64_t held = -1;
      TableTime t{};
      for (; i < n && first + i < end; ++i) {
        const std::int64_t s = run->seconds_at(first + i - run->first);
        if (s != held) {
          t = run->start;
          advance_time(t, s);
          held = s;
        }
        put(i, t);
      }
      ++run;
    }
  }
  for (; i < n; ++i) put(i, {});
}

void TimeTable::for_each_stretch(std::int64_t first, std::int64_t n,
                                 const std::function<void(std::int64_t, std::int64_t, const TableTime&)>& f) const {
  std::int64_t e = std::max<std::int64_t>(first, 0);
  const std::int64_t stop = std::min(events_, n > 0 ? first + n : first);
  if (e >= stop) return;
  auto run = runs_.begin() + (run_of(e) - runs_.data());
  for (; e < stop; ++run) {
    const std::int64_t end = std::min(stop, run + 1 == runs_.end() ? events_ : (run + 1)->first);
    while (e < end) {
      const std::int64_t j = e - run->first;
      // The last event (relative to the run) that reads the same second as j.
      std::int64_t next = end - run->first;
      if (run->first_step > 0) {
        if (j < run->first_step) {
          next = run->first_step;
        } else if (run->step > 0) {
          next = run->first_step + ((j - run->first_step) / run->step + 1) * run->step;
        }
      }
      const std::int64_t stretch_end = std::min(end, run->first + next);
      TableTime t = run->start;
      advance_time(t, run->seconds_at(j));
      f(e, stretch_end - e, t);
      e = stretch_end;
    }
  }
}

namespace {

// The first event of the stretch of time t that ends at event e (exclusive): e itself when event
// e - 1 reads another time. Looks back in doubling steps, so a long stretch costs a few passes.
std::int64_t stretch_start(const TimeTable& table, std::int64_t e, const TableTime& t) {
  for (std::int64_t k = 64;; k *= 2) {
    const std::int64_t from = std::max<std::int64_t>(0, e - k);
    std::int64_t start = -1;
    table.for_each_stretch(from, e - from, [&](std::int64_t a, std::int64_t, const TableTime& u) {
      if (u != t) start = -1;
      else if (start < 0) start = a;
    });
    if (start < 0) return e;
    if (start > from || from == 0) return start;
  }
}

// The event after the stretch of time t that starts at event e.
std::int64_t stretch_end(const TimeTable& table, std::int64_t e, const TableTime& t) {
  for (std::int64_t k = 64;; k *= 2) {
    const std::int64_t to = std::min(table.events(), e + k);
    std::int64_t end = e;
    bool open = true;
    table.for_each_stretch(e, to - e, [&](std::int64_t a, std::int64_t c, const TableTime& u) {
      if (open && u == t) end = a + c;
      else open = false;
    });
    if (!open || end < to || to == table.events()) return end;
  }
}

}  // namespace

void event_milliseconds(const TimeTable& table, std::int64_t first, std::span<std::int32_t> ms) {
  std::fill(ms.begin(), ms.end(), 0);
  struct Second {
    std::int64_t first, count;
    TableTime time;
  };
  std::vector<Second> seconds;
  table.for_each_stretch(first, static_cast<std::int64_t>(ms.size()),
                         [&](std::int64_t e, std::int64_t count, const TableTime& t) {
                           if (!seconds.empty() && seconds.back().time == t) seconds.back().count += count;
                           else seconds.push_back({e, count, t});
                         });
  if (seconds.empty()) return;
  // The seconds the window cuts, whole.
  Second& head = seconds.front();
  const std::int64_t head_end = head.first + head.count;
  head.first = stretch_start(table, head.first, head.time);
  head.count = head_end - head.first;
  Second& tail = seconds.back();
  tail.count = stretch_end(table, tail.first, tail.time) - tail.first;
  // The rate: the most events of a second, the seconds beside the window included (a window of
  // the file's first, cut second learns the rate from the next).
  std::int64_t rate = 1;
  for (const Second& s : seconds) rate = std::max(rate, s.count);
  const std::int64_t after = tail.first + tail.count;
  if (after < table.events()) rate = std::max(rate, stretch_end(table, after, table.at(after)) - after);
  if (head.first > 0) rate = std::max(rate, head.first - stretch_start(table, head.first, table.at(head.first - 1)));
  const std::int64_t end = first + static_cast<std::int64_t>(ms.size());
  for (const Second& s : seconds) {
    const bool whole = s.count >= rate;
    const std::int64_t lead = !whole && s.first == 0 ? rate - s.count : 0;
    const std::int64_t per = whole ? s.count : rate;
    for (std::int64_t e = std::max(s.first, first); e < std::min(s.first + s.count, end); ++e)
      ms[static_cast<std::size_t>(e - first)] = static_cast<std::int32_t>((lead + e - s.first) * 1000 / per);
  }
}

void TimeTableBuilder::append(const TableTime& t, std::int64_t count) {
  while (count > 0) {
    append(t);
    --count;
    if (count == 0) return;
    // How many more events of t the last run holds without a change of its shape: up to the
    // event at which its clock moves on (hold_until_), and within the int32 index of a run.
    const TimeTable::Run& r = table_.runs_.back();
    const std::int64_t j = table_.events_ - r.first;  // the next event's index in the run
    const std::int64_t room =
        std::min(std::int64_t{std::numeric_limits<std::int32_t>::max()} - j, hold_until_ - table_.events_);
    const std::int64_t k = std::clamp<std::int64_t>(room, 0, count);
    table_.events_ += k;
    count -= k;
  }
}

void TimeTableBuilder::open(const TableTime& t) {
  TimeTable::Run r;
  r.first = table_.events_;
  r.start = t;
  table_.runs_.push_back(r);
}

void TimeTableBuilder::append_slow(const TableTime& t) {
  auto& runs = table_.runs_;
  // The common case of a steady card: the run's clock moves on at this event, and t is the
  // second after the last one.
  if (!runs.empty() && runs.back().step > 0 && table_.events_ == hold_until_ &&
      table_.events_ - runs.back().first < std::numeric_limits<std::int32_t>::max()) {
    TableTime want = last_;
    if (next_second(want) && want == t) {
      ++table_.events_;
      last_ = t;
      hold_until_ += runs.back().step;
      return;
    }
  }
  const std::int64_t j = runs.empty() ? 0 : table_.events_ - runs.back().first;
  bool fits = false;
  if (!runs.empty() && j < std::numeric_limits<std::int32_t>::max()) {
    TimeTable::Run& r = runs.back();
    if (r.first_step == 0) {
      if (t == r.start) {
        fits = true;
      } else {
        TableTime next = r.start;
        if (advance_time(next, 1) && next == t) {
          r.first_step = static_cast<std::int32_t>(j);
          fits = true;
        }
      }
    } else if (r.step == 0) {
      TableTime one = r.start, two = r.start;
      advance_time(one, 1);
      if (t == one) {
        fits = true;
      } else if (advance_time(two, 2) && two == t) {
        r.step = static_cast<std::int32_t>(j - r.first_step);
        fits = true;
      }
    } else {
      TableTime want = r.start;
      fits = advance_time(want, r.seconds_at(j)) && want == t;
    }
  }
  if (!fits) open(t);
  ++table_.events_;
  // Until when the run reads t: to its next second once its step is known, else for as long as
  // the events repeat t (a run that holds one value, or the step still to be found).
  last_ = t;
  const TimeTable::Run& now = runs.back();
  hold_until_ = std::numeric_limits<std::int64_t>::max();
  if (now.step > 0) {
    const std::int64_t next = now.first_with_seconds(now.seconds_at(table_.events_ - 1 - now.first) + 1);
    hold_until_ = next < 0 ? hold_until_ : now.first + next;
  }
}

void TimeTableBuilder::append_seconds(TableTime first, std::int64_t seconds, std::int64_t per_second) {
  if (per_second < 1) return;
  TableTime t = first;
  while (seconds > 0) {
    const auto& runs = table_.runs_;
    // A run of this step whose clock moves on at the next event, with t the second after the last
    // time: each whole second adds per_second events and moves the next change as far, exactly
    // as append(t, per_second) does (its steady step in append_slow and the count after it).
    // Kept a few seconds short of a run's int32 index, where append opens a new run.
    if (seconds > 1 && !runs.empty() && runs.back().step == per_second && table_.events_ == hold_until_) {
      const std::int64_t j = table_.events_ - runs.back().first;
      const std::int64_t fit = (std::int64_t{std::numeric_limits<std::int32_t>::max()} - j) / per_second - 2;
      const std::int64_t k = std::min(seconds - 1, fit);
      TableTime next = last_, end = last_;
      if (k > 0 && advance_time(next, 1) && next == t && advance_time(end, k)) {
        table_.events_ += k * per_second;
        hold_until_ += k * per_second;
        last_ = end;
        seconds -= k;
        t = end;
        if (!advance_time(t, 1)) return;
        continue;
      }
    }
    append(t, per_second);
    if (--seconds > 0 && !advance_time(t, 1)) return;
  }
}

TimeTable TimeTableBuilder::finish() {
  table_.runs_.shrink_to_fit();
  TimeTable out = std::move(table_);
  table_ = TimeTable{};
  last_ = {};
  hold_until_ = 0;
  return out;
}

}  // namespace trevant
