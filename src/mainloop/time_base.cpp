/*
 * Dates the events of the loaded split from their indices at the time-base frequency when the
 * input carries no time of its own. Per-split inputs build the day-counter table through
 * make_day_counter_info and fill every time channel directly. Whole-file inputs build one table
 * for the whole file, cached in MainLoopState under a key of `textBox2`'s text, the total event
 * count and the frequency; each split then copies its own part with
 * transfer_day_counter_and_create_accumulated_seconds. Both paths end by deriving CH_TIME_OF_DAY
 * from the hour, minute and second channels, so those must be written first.
 */
#include "mainloop/time_base.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/card_scan.h"
#include "input/input_ops.h"
#include "app/mainloop_state.h"
#include "platform/text.h"

namespace trevant {
namespace {

constexpr std::int32_t kMonth = 11;
constexpr std::int32_t kYear = 2014;

struct Time {
  std::int32_t day, hour, minute, second;
};

// Event i at f events per second.
Time plain_time(std::int64_t i, std::int64_t f) {
  // At f = 100, event 9,000,000 is second 90,000, which gives day 1 + 90000 / 86400 = 2 at
  // 01:00:00.
  const std::int64_t s = i / f;
  return {static_cast<std::int32_t>(1 + s / 86400), static_cast<std::int32_t>(s / 3600 % 24),
          static_cast<std::int32_t>(s / 60 % 60), static_cast<std::int32_t>(s % 60)};
}

// Goose recordings: 18-second bursts, each two minutes after the one before.
Time goose_time(std::int64_t i, std::int64_t f) {
  const std::int64_t s = i / f;
  // Each 18-second burst adds 2 minutes. At f = 1, event 40 is second 40 and burst 2, so minutes =
  // 4 and the second shown is 40 % 18 = 4.
  const std::int64_t minutes = 2 * (s / 18);
  return {static_cast<std::int32_t>(1 + minutes / 1440), static_cast<std::int32_t>(minutes / 60 % 24),
          static_cast<std::int32_t>(minutes % 60), static_cast<std::int32_t>(s % 18)};
}

// The time of day in seconds of each event of the split.
void write_time_of_day(DataStore& st) {
  auto tod = st.channel(CH_TIME_OF_DAY);
  const auto h = st.channel(CH_HOUR), m = st.channel(CH_MINUTE), s = st.channel(CH_SECOND);
  for (std::size_t i = 0; i < tod.size(); ++i) tod[i] = (h[i] * 60 + m[i]) * 60 + s[i];
}

bool split_in_store(const DataStore& st) {
  // True only when graph_data holds number_of_channels times target_events values, the
  // precondition for the per-event channel writes below.
  return st.target_events > 0 &&
         st.graph_data.size() >= static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(st.target_events);
}

}  // namespace

std::int64_t time_base_frequency(const App& app) {
  const auto f = platform::parse_double(app.io.freq_det_val.text());
  // Also rejects NaN and infinity; the cap at 1e12 keeps the cast to int64 in range.
  if (!f || !std::isfinite(*f) || *f < 1) return 1;
  return static_cast<std::int64_t>(std::min(*f, 1e12));
}

bool made_up_time_base(App& app) {
  InputState& io = app.io;
  DataStore& st = app.store;
  const bool goose = io.csv;
  const bool per_split = io.finger_acc || goose;
  const bool whole_file = io.col_file || io.cap_file || io.cat_file || (io.velm_file && io.velm.velm_file_no_timing_present);
  // Inputs with their own time, or a split not yet in the store, leave the channels untouched and
  // count as success.
  if ((!per_split && !whole_file) || !split_in_store(st)) return true;
  app.trace("made_up_time_base");
  const std::int64_t f = time_base_frequency(app);
  MainLoopState& ml = app.mainloop;

  if (per_split) {
    const std::int64_t n = st.target_events;
    if (!make_day_counter_info(
            st, n,
            [&](std::int64_t i) {
              const Time t = goose ? goose_time(i, f) : plain_time(i, f);
              return TableTime{t.day, t.hour, t.minute, t.second, kMonth, kYear};
            },
            app.arrays, app.dialogs, app.console))
      return false;
    ml.made_up_time_table_file.clear();
    auto day = st.channel(CH_DAY), hour = st.channel(CH_HOUR), minute = st.channel(CH_MINUTE),
         second = st.channel(CH_SECOND), month = st.channel(CH_MONTH), year = st.channel(CH_YEAR),
         light = st.channel(CH_LIGHT);
    for (std::int64_t i = 0; i < n; ++i) {
      const Time t = goose ? goose_time(i, f) : plain_time(i, f);
      const auto u = static_cast<std::size_t>(i);
      day[u] = t.day;
      hour[u] = t.hour;
      minute[u] = t.minute;
      second[u] = t.second;
      month[u] = kMonth;
      year[u] = kYear;
      // CH_LIGHT alternates per burst: at f = 10, events 0 to 179 get 0 and events 180 to 359 get
      // 1.
      if (goose) light[u] = static_cast<std::int32_t>((i / f / 18) % 2);
    }
    // Each event's place within its second at the rate: event i of a second at i x 1000 / f ms.
    auto ms = st.channel(CH_MILLISECOND);
    // At f = 4, events 0 to 3 of a second get 0, 250, 500 and 750 ms.
    for (std::int64_t i = 0; i < n; ++i) ms[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(i % f * 1000 / f);
    write_time_of_day(st);
    return true;
  }

  // The whole file's table, made once per file and frequency.
  const std::string key = io.textBox2.text() + "|" + std::to_string(st.total_events) + "|" + std::to_string(f);
  // The table is rebuilt only when the file text, the event count or the frequency changes;
  // otherwise the cached table and the month and year saved with it are reused.
  if (ml.made_up_time_table_file != key) {
    const std::int64_t total = st.total_events;
    int cal_month = 1, cal_year = 2014;
    std::int32_t day = 1;
    std::int64_t last_second = 0;
    // Events are asked for in order, once each.
    const auto time_of = [&](std::int64_t i) {
      const std::int64_t s = i / f;
      // A day change happens when the second crosses a multiple of 86400, judged only against the
      // previous event. On day 31 of January it sets day 1 and cal_month 2, and past December the
      // year advances.
      if (s / 86400 != last_second / 86400) {
        if (++day > days_in_month(cal_month, cal_year)) {
          day = 1;
          if (++cal_month > 12) {
            cal_month = 1;
            ++cal_year;
          }
        }
      }
      last_second = s;
      return TableTime{day, static_cast<std::int32_t>(s / 3600 % 24), static_cast<std::int32_t>(s / 60 % 60),
                       static_cast<std::int32_t>(s % 60), kMonth, kYear};
    };
    if (!make_day_counter_info(st, total, time_of, app.arrays, app.dialogs, app.console)) return false;
    ml.made_up_time_table_file = key;
    ml.made_up_time_month = cal_month;
    ml.made_up_time_year = cal_year;
  }
  // The split's own part of the table (the split box holds the split's 0-based index here), with
  // each event's milliseconds at its place within its second.
  transfer_day_counter_and_create_accumulated_seconds(app);
  auto month = st.channel(CH_MONTH), year = st.channel(CH_YEAR), light = st.channel(CH_LIGHT);
  std::fill(month.begin(), month.end(), ml.made_up_time_month);
  std::fill(year.begin(), year.end(), ml.made_up_time_year);
  std::fill(light.begin(), light.end(), 0);
  write_time_of_day(st);
  return true;
}

}  // namespace trevant
