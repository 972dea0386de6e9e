#include "calibration/time_offsets.h"

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "app/dates.h"
#include "calibration/calibration_state.h"
#include "input/input_ops.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

constexpr std::int64_t kDay = 86400;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 1 January 1970 of a proleptic Gregorian date (any day count within the month).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
  z += 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int64_t time_of_day(const TableTime& t) {
  return (std::int64_t{t.hour} * 60 + t.minute) * 60 + t.second;
}

// Whole-file event of the left white line.
std::int64_t white_line_event(const App& app) {
  return loaded_split_first_event(app) + app.mainloop.Left_extreme_value + app.overlay.values_slider_value;
}
// Split event of the left white line, held inside the split.
std::int64_t white_line_split_event(const App& app) {
  const std::int64_t i = std::int64_t{app.mainloop.Left_extreme_value} + app.overlay.values_slider_value;
  return std::clamp<std::int64_t>(i, 0, std::max<std::int64_t>(app.store.target_events - 1, 0));
}

// Replaces the table, or keeps the old one with the allocation message when memory runs out.
template <class Make>
bool replace_table(App& app, Make make) {
  try {
    app.store.day_counter_info = make();
    show_dates_in_force(app);
    return true;
  } catch (const std::bad_alloc&) {
    app.console.write_line("Memory allocation error: day_counter_info");
    app.dialogs.message(std::string(kLoadAllocationMessage) + "day_counter_info");
    return false;
  }
}

// The Start and Stop boxes of the Input/Output page after the times moved: the first and the last
// event's time, the days counted from the first event's day (day 1).
void show_start_stop_times(App& app) {
  const TimeTable& table = app.store.day_counter_info;
  if (table.empty()) return;
  const TableTime a = table.at(0), b = table.at(table.events() - 1);
  const bool dated = a.month >= 1 && a.month <= 12 && b.month >= 1 && b.month <= 12;
  const std::int64_t days = dated ? days_from_civil(b.year, b.month, b.day) - days_from_civil(a.year, a.month, a.day)
                                  : std::int64_t{b.day} - a.day;
  InputState& io = app.io;
  io.start_d.set_text("1");
  io.start_h.set_text(std::to_string(a.hour));
  io.start_m.set_text(std::to_string(a.minute));
  io.start_s.set_text(std::to_string(a.second));
  io.stop_d.set_text(std::to_string(1 + days));
  io.stop_h.set_text(std::to_string(b.hour));
  io.stop_m.set_text(std::to_string(b.minute));
  io.stop_s.set_text(std::to_string(b.second));
}

}  // namespace

TableTime shift_time(const TableTime& t, std::int64_t seconds) {
  const std::int64_t total = time_of_day(t) + seconds;
  const std::int64_t days = floor_div(total, kDay);
  const std::int64_t rest = total - days * kDay;
  TableTime out = t;
  out.hour = static_cast<std::int32_t>(rest / 3600);
  out.minute = static_cast<std::int32_t>(rest / 60 % 60);
  out.second = static_cast<std::int32_t>(rest % 60);
  if (days == 0) return out;
  if (t.month >= 1 && t.month <= 12) {
    std::int64_t y = 0, m = 0, d = 0;
    civil_from_days(days_from_civil(t.year, t.month, 1) + (std::int64_t{t.day} - 1) + days, y, m, d);
    out.day = static_cast<std::int32_t>(d);
    out.month = static_cast<std::int32_t>(m);
    out.year = clamp32(y);
  } else {
    out.day = clamp32(std::int64_t{t.day} + days);
  }
  return out;
}

TimeTable shift_time_table(const TimeTable& in, const TimeShift& sh) {
  TimeTableBuilder b;
  const std::int64_t borrow_end = sh.borrow_first + static_cast<std::int64_t>(sh.borrow.size());
  const bool by_ms = sh.milliseconds > 0;
  // The milliseconds of the events outside the borrow window, taken from the table a window at a
  // time (each window's cut seconds are read whole, so the windows agree at their joins).
  constexpr std::int64_t kMsWindow = std::int64_t{1} << 16;
  std::vector<std::int32_t> ms;
  std::int64_t ms_first = 0;
  const auto loses_a_second = [&](std::int64_t e) -> bool {
    if (e >= sh.borrow_first && e < borrow_end) return sh.borrow[static_cast<std::size_t>(e - sh.borrow_first)] != 0;
    if (!by_ms) return false;
    if (!sh.event_ms.empty()) {
      const std::int32_t v = e < static_cast<std::int64_t>(sh.event_ms.size()) ? sh.event_ms[static_cast<std::size_t>(e)] : 0;
      return v < sh.milliseconds;
    }
    if (ms.empty() || e < ms_first || e >= ms_first + static_cast<std::int64_t>(ms.size())) {
      ms_first = e;
      ms.assign(static_cast<std::size_t>(std::min(kMsWindow, in.events() - e)), 0);
      event_milliseconds(in, ms_first, ms);
    }
    return ms[static_cast<std::size_t>(e - ms_first)] < sh.milliseconds;
  };
  in.for_each_stretch(0, in.events(), [&](std::int64_t first, std::int64_t count, const TableTime& t) {
    const TableTime moved = shift_time(t, sh.seconds);
    const std::int64_t end = first + count;
    if (!by_ms && (end <= sh.borrow_first || first >= borrow_end)) {
      b.append(moved, count);
      return;
    }
    const TableTime earlier = shift_time(t, sh.seconds - 1);
    std::int64_t e = first;
    while (e < end) {
      if ((e >= sh.borrow_first && e < borrow_end) || !sh.event_ms.empty()) {
        b.append(loses_a_second(e) ? earlier : moved);
        ++e;
        continue;
      }
      // Milliseconds from the event's place in its second rise through the second: the events
      // that lose a second are the stretch's first ones, appended as two runs.
      const std::int64_t stop = e < sh.borrow_first ? std::min(end, sh.borrow_first) : end;
      std::int64_t k = e;
      while (k < stop && loses_a_second(k)) ++k;
      b.append(earlier, k - e);
      b.append(moved, stop - k);
      e = stop;
    }
  });
  return b.finish();
}

TimeTable start_date_table(const TimeTable& in, const StartDate& s) {
  TimeTableBuilder b;
  std::int32_t day = s.day, month = s.month, year = s.year;
  std::int32_t last = in.value(TIME_DAY, std::clamp<std::int64_t>(s.from, 0, std::max<std::int64_t>(in.events() - 1, 0)));
  std::int64_t advances = 0;
  const bool duty = s.duty_cycle && s.on > 0 && s.off >= 0;
  in.for_each_stretch(0, in.events(), [&](std::int64_t first, std::int64_t count, const TableTime& t) {
    std::int64_t e = first;
    const std::int64_t end = first + count;
    if (e < s.from) {
      const std::int64_t k = std::min(end, s.from) - e;
      b.append(TableTime{s.day, t.hour, t.minute, t.second, s.month, s.year}, k);
      e += k;
    }
    if (e >= end) return;
    if (t.day != last) {
      last = t.day;
      std::int64_t d = std::int64_t{day} + 1;
      ++advances;
      if (duty && advances % s.on == 0) d += s.off;
      while (d > days_in_month(month, year)) {
        d -= days_in_month(month, year);
        if (++month > 12) {
          month = 1;
          ++year;
        }
      }
      day = static_cast<std::int32_t>(d);
    }
    b.append(TableTime{day, t.hour, t.minute, t.second, month, year}, end - e);
  });
  return b.finish();
}

void subtract_milliseconds(std::span<std::int32_t> ms, std::int32_t subtract_ms, std::span<std::uint8_t> borrow) {
  const std::size_t n = std::min(ms.size(), borrow.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t v = ms[i] - subtract_ms;
    borrow[i] = v < 0 ? 1 : 0;
    ms[i] = v < 0 ? v + 1000 : v;
  }
}

std::int64_t loaded_split_first_event(const App& app) {
  const std::int64_t split = std::max<std::int64_t>(app.mainloop.split_loaded_tb_value, 1);
  if (app.io.load_and_split_by_day_max_events != 0) {
    // The split-by-day tables: split s starts after the days of the splits before it.
    const InputState& io = app.io;
    std::int64_t first = 0;
    for (std::int64_t k = 0; k < (split - 1) / 2; ++k) {
      const auto uk = static_cast<std::size_t>(k);
      if (uk < io.load_and_split_by_day_max_events_array.size()) first += io.load_and_split_by_day_max_events_array[uk];
      if (uk + 1 < io.load_and_split_by_day_length_array.size()) first += io.load_and_split_by_day_length_array[uk + 1];
    }
    return first;
  }
  return split_start_event(split, app.store.initial_events_per_file);
}

void refresh_split_time_channels(App& app) {
  DataStore& st = app.store;
  if (!st.split_ready()) return;
  const std::int64_t n = st.target_events;
  const std::int64_t first = loaded_split_first_event(app);
  std::int64_t events = st.day_counter_info.events();
  if (st.max_number_of_events > 0) events = std::min(events, st.max_number_of_events);
  const std::int64_t inside = std::clamp<std::int64_t>(events - first, 0, n);
  const std::array<std::span<std::int32_t>, kTimeRows> rows = {st.channel(CH_DAY),    st.channel(CH_HOUR),
                                                               st.channel(CH_MINUTE), st.channel(CH_SECOND),
                                                               st.channel(CH_MONTH),  st.channel(CH_YEAR)};
  st.day_counter_info.expand(first, inside, rows);
  for (const auto& row : rows) std::fill(row.begin() + inside, row.end(), 0);
  auto tod = st.channel(CH_TIME_OF_DAY);
  for (std::int64_t i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    tod[u] = clamp32((std::int64_t{rows[1][u]} * 60 + rows[2][u]) * 60 + rows[3][u]);
  }
}

namespace {

// The milliseconds of whole-file event e as the researcher sees them: the loaded split's channel,
// a timed file's own, else the event's place within its second.
std::int32_t milliseconds_of_event(const App& app, std::int64_t e) {
  const DataStore& st = app.store;
  if (st.split_ready()) {
    const std::int64_t i = e - loaded_split_first_event(app);
    if (i >= 0 && i < st.target_events) return std::clamp(st.channel(CH_MILLISECOND)[static_cast<std::size_t>(i)], 0, 999);
  }
  const std::vector<std::int32_t>& decimals = app.io.velm.day_counter_info_decimals;
  if (app.io.velm_file && !decimals.empty())
    return e >= 0 && static_cast<std::size_t>(e) < decimals.size() ? std::clamp(decimals[static_cast<std::size_t>(e)], 0, 999) : 0;
  std::int32_t ms = 0;
  event_milliseconds(st.day_counter_info, e, std::span<std::int32_t>(&ms, 1));
  return ms;
}

}  // namespace

void do_time_offset(App& app) {
  app.trace("do_time_offset");
  CalibrationState& c = app.calibration;
  DataStore& st = app.store;
  const TimeTable& table = st.day_counter_info;
  if (table.empty()) return;
  const std::int64_t last = table.events() - 1;
  const bool ready = st.split_ready();
  const std::int64_t split_first = ready ? loaded_split_first_event(app) : 0;
  std::vector<std::int32_t>& decimals = app.io.velm.day_counter_info_decimals;
  const bool timed_file = app.io.velm_file && !decimals.empty();

  TimeShift sh;
  if (timed_file) sh.event_ms = decimals;
  std::vector<std::uint8_t> borrow;
  std::vector<std::int32_t> ms;  // the split's new milliseconds, written once the table is rewritten
  // Every event loses `sub` milliseconds too: the split's from its channel, the others' in the table.
  const auto take_milliseconds = [&](std::int32_t sub) {
    sh.milliseconds = std::clamp(sub, 0, 999);
    if (!ready || sh.milliseconds == 0) return;
    const auto ch = std::as_const(st).channel(CH_MILLISECOND);
    ms.assign(ch.begin(), ch.end());
    borrow.assign(ms.size(), 0);
    subtract_milliseconds(ms, sh.milliseconds, borrow);
    sh.borrow_first = split_first;
    sh.borrow = borrow;
  };

  const std::int64_t offset_held = st.time_table_builds == c.time_offset_on_table ? c.time_offset_added_seconds : 0;
  const bool all_events_offset = !c.loading_tdo && c.tdo_time_adjust_mode == 0;
  if (c.loading_tdo) {
    // Replay of a stored change: the time typed for the stored white line's event, with every
    // other event moved as far. The difference is taken against the table as it stands, so a
    // table that shows that time already (the same file replayed again) is left as it is. A
    // latter file of a series takes the difference in whole seconds only: the milliseconds at the
    // line belong to the first file.
    const std::int64_t at = std::clamp<std::int64_t>(c.tdo_left_white_line_value, 0, last);
    sh.seconds = c.total_offset_val - time_of_day(table.at(at));
    if (!c.adjust_all_time) take_milliseconds(milliseconds_of_event(app, at));
  } else if (c.tdo_time_adjust_mode == 0) {
    sh.seconds = c.replaying_time_offset ? c.total_offset_val - offset_held : c.total_offset_val;
    take_milliseconds(static_cast<std::int32_t>(std::clamp(std::llround(c.subtract_decimal_seconds * 1000.0), 0LL, 999LL)));
  } else {
    // The time set at the left white line, to the millisecond: every event moves by the same span,
    // so the events before the line keep their spacing to it ("date/time before this point
    // changed to match") and the table never runs backwards.
    const std::int64_t L = std::clamp<std::int64_t>(ready ? white_line_event(app) : 0, 0, last);
    const TableTime at = table.at(L);
    c.tdo_left_white_line_value = L;
    c.tdo_left_white_line_value_day = at.day;
    c.tdo_left_white_line_value_month = at.month;
    c.tdo_left_white_line_value_year = at.year;
    c.tdo_time_difference_in_seconds = c.total_offset_val - time_of_day(at);
    sh.seconds = c.tdo_time_difference_in_seconds;
    take_milliseconds(ready ? std::clamp(std::as_const(st).channel(CH_MILLISECOND)[static_cast<std::size_t>(white_line_split_event(app))], 0, 999)
                            : milliseconds_of_event(app, L));
  }
  c.subtract_decimal_seconds = 0;  // a fraction is removed once, by the operation that set it
  if (!replace_table(app, [&] { return shift_time_table(table, sh); })) return;
  c.time_offset_applied_ms = sh.seconds * 1000 - sh.milliseconds;
  show_start_stop_times(app);
  if (all_events_offset) {
    c.time_offset_added_seconds = offset_held + sh.seconds;
    c.time_offset_on_table = st.time_table_builds;
  }
  if (timed_file && sh.milliseconds > 0)
    for (std::int32_t& d : decimals) d = d - sh.milliseconds < 0 ? d - sh.milliseconds + 1000 : d - sh.milliseconds;
  if (!ms.empty()) std::copy(ms.begin(), ms.end(), st.channel(CH_MILLISECOND).begin());
  refresh_split_time_channels(app);
  app.mainloop.request_redraw();
}

void prepare_time_offset(App& app) {
  app.trace("prepare_time_offset");
  CalibrationState& c = app.calibration;
  for (auto* box : {&c.hour_offset, &c.minute_offset, &c.second_offset}) box->set_read_only(true);
  c.offset_set.set_enabled(false);
  // The times change once per analysed file (a second change would count from times already
  // moved): the page says so while the boxes are locked.
  c.time_offset_lock_label.set_visible(true);
  c.hour_offset_val = platform::parse_int_or(c.hour_offset.text(), 0);
  c.minute_offset_val = platform::parse_int_or(c.minute_offset.text(), 0);
  c.second_offset_val = platform::parse_int_or(c.second_offset.text(), 0);
  c.total_offset_val = (std::int64_t{c.hour_offset_val} * 60 + c.minute_offset_val) * 60 + c.second_offset_val;
  c.offset_day_counter = 0;
  c.tdo_wl_checked = c.time_offset_at_whiteline_cb.checked();
  if (!c.loading_tdo) c.tdo_time_adjust_mode = c.tdo_wl_checked ? 1 : 0;
  c.time_offset_applied_ms = 0;
  if (!app.store.day_counter_info.empty()) {
    c.tdo_time_change_applied = true;
    c.time_offset_locked = true;
  }
  do_time_offset(app);
  // Every button that sets the time stays locked with the boxes.
  c.offset_set.set_enabled(false);
  c.set_zero_time.set_enabled(false);
}

namespace {

// A second change would count from times already moved: refused while the lock holds.
bool refused_while_locked(App& app) {
  if (!app.calibration.time_offset_locked) return false;
  app.dialogs.message(kTimeChangeLocked);
  app.dialogs.status("Time not changed: the recording's times were set once already for this file");
  return true;
}

// "Time offset of 43183.8 s applied ...": the span every event moved, to the millisecond.
void say_time_applied(App& app) {
  const CalibrationState& c = app.calibration;
  if (app.store.day_counter_info.empty()) {
    app.dialogs.status("Time offset set: no recording's times loaded to shift");
    return;
  }
  app.dialogs.status("Time offset of " + platform::format_shortest(static_cast<double>(c.time_offset_applied_ms) / 1000.0) +
                     " s applied to the recording's times (every event moved by it)");
}

}  // namespace

void offset_set_Click(App& app) {
  app.trace("offset_set_Click");
  if (refused_while_locked(app)) return;
  prepare_time_offset(app);
  if (app.calibration.hooks.time_changed) app.calibration.hooks.time_changed();
  say_time_applied(app);
}

void set_zero_time_fn(App& app) {
  app.trace("set_zero_time_fn");
  CalibrationState& c = app.calibration;
  DataStore& st = app.store;
  if (!st.split_ready() || st.day_counter_info.empty()) return;
  const std::int64_t wl = white_line_split_event(app);
  c.tdo_left_white_line_value = white_line_event(app);
  const auto u = static_cast<std::size_t>(wl);
  const std::int32_t h = st.channel(CH_HOUR)[u], m = st.channel(CH_MINUTE)[u], s = st.channel(CH_SECOND)[u];
  if (c.time_offset_at_whiteline_cb.checked()) {
    // The time typed for the white line: midnight (the negated time would be taken as a time).
    c.hour_offset.set_text("0");
    c.minute_offset.set_text("0");
    c.second_offset.set_text("0");
  } else {
    c.hour_offset.set_text(std::to_string(-std::int64_t{h}));
    c.minute_offset.set_text(std::to_string(-std::int64_t{m}));
    c.second_offset.set_text(std::to_string(-std::int64_t{s}));
  }
  c.subtract_decimal_seconds = std::clamp(std::as_const(st).channel(CH_MILLISECOND)[u], 0, 999) / 1000.0;
  prepare_time_offset(app);
  c.set_zero_time.set_enabled(false);
  c.offset_set.set_enabled(false);
}

namespace {

// Parses the date boxes (year 2014, month 1, day 1 when they do not hold a date) and writes them
// back.
StartDate typed_start_date(App& app) {
  StartDate d;
  d.year = platform::parse_int_or(app.io.year_offset.text(), 2014);
  d.month = platform::parse_int_or(app.io.month_offset.text(), 1);
  d.day = platform::parse_int_or(app.io.day_offset.text(), 1);
  if (d.month < 1 || d.month > 12) d.month = 1;
  if (d.day < 1 || d.day > days_in_month(d.month, d.year)) d.day = 1;
  app.io.year_offset.set_text(std::to_string(d.year));
  app.io.month_offset.set_text(std::to_string(d.month));
  app.io.day_offset.set_text(std::to_string(d.day));
  return d;
}

void apply_start_date(App& app, StartDate d) {
  const TimeTable& table = app.store.day_counter_info;
  if (table.empty()) return;
  d.from = std::clamp<std::int64_t>(d.from, 0, table.events() - 1);
  if (!replace_table(app, [&] { return start_date_table(table, d); })) return;
  refresh_split_time_channels(app);
  app.mainloop.request_redraw();
}

}  // namespace

void set_start_date_button_Click(App& app) {
  app.trace("set_start_date_button_Click");
  CalibrationState& c = app.calibration;
  StartDate d = typed_start_date(app);
  d.from = app.store.split_ready() ? white_line_event(app) : 0;
  d.duty_cycle = app.io.daily_duty_cycle;
  d.on = app.io.daily_duty_cycle_on;
  d.off = app.io.daily_duty_cycle_off;
  c.date_has_been_set = true;
  c.date_set_on_table = app.store.time_table_builds;
  apply_start_date(app, d);
}

void set_start_date(App& app) {
  app.trace("set_start_date");
  CalibrationState& c = app.calibration;
  if (c.date_has_been_set && c.date_set_on_table != app.store.time_table_builds) c.date_has_been_set = false;
  if (!c.date_has_been_set && !app.store.day_counter_info.empty()) {
    StartDate d = typed_start_date(app);
    d.from = 0;
    d.duty_cycle = app.io.daily_duty_cycle;
    d.on = app.io.daily_duty_cycle_on;
    d.off = app.io.daily_duty_cycle_off;
    c.date_has_been_set = true;
    c.date_set_on_table = app.store.time_table_builds;
    apply_start_date(app, d);
    return;
  }
  refresh_split_time_channels(app);
}

void set_start_date_for_tdo(App& app) {
  app.trace("set_start_date_for_tdo");
  CalibrationState& c = app.calibration;
  StartDate d = typed_start_date(app);
  d.from = c.tdo_left_white_line_value == 0 ? 1 : c.tdo_left_white_line_value;
  c.date_has_been_set = true;
  c.date_set_on_table = app.store.time_table_builds;
  apply_start_date(app, d);
}

void offset_boxes_editable(App& app) {
  CalibrationState& c = app.calibration;
  for (auto* box : {&c.hour_offset, &c.minute_offset, &c.second_offset}) box->set_read_only(false);
  c.offset_set.set_enabled(true);
  c.set_zero_time.set_enabled(true);
  c.time_offset_lock_label.set_visible(false);
  c.time_offset_locked = false;
}

void connect_time_offset_handlers(App& app) {
  CalibrationState& c = app.calibration;
  App* p = &app;
  c.offset_set.clicked.connect([p] { offset_set_Click(*p); });
  c.set_zero_time.clicked.connect([p] {
    if (refused_while_locked(*p)) return;
    if (!p->store.split_ready() || p->store.day_counter_info.empty()) {
      p->dialogs.status("Time not changed: no recording's times loaded to set");
      return;
    }
    set_zero_time_fn(*p);
    if (p->calibration.hooks.time_changed) p->calibration.hooks.time_changed();
    say_time_applied(*p);
  });
  c.set_start_date_button.clicked.connect([p] { set_start_date_button_Click(*p); });
  MainLoopState& ml = app.mainloop;
  plug_step(ml.analysis_setup, "offset_boxes_editable", [](App& a) { offset_boxes_editable(a); });
  plug_step(ml.post_load_pipeline, "set_start_date", [](App& a) { set_start_date(a); },
            [](const App& a) { return a.io.thirty_two_gb_card; });
}

}  // namespace trevant
