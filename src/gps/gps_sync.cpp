/*
 * Places GPS fixes on tag events by matching their (year, month, day, second of day) stamps, and
 * derives per-event GPS channels from the matches. Both syncs first build one stamp per usable
 * fix, then walk the events in order with a resume index into the stamps, so each search starts
 * where the last one stopped; the scan assumes fixes and events both ascend in stamp order. The
 * split sync writes coordinate, mark, number and interval channels, and the full sync writes
 * per-event fix numbers, a carried-forward latest number and a position histogram.
 * calculate_gps_mean_vel reads the fix numbers the split sync wrote to fill a raw velocity
 * channel, which smooth_gps_vel then averages.
 */
#include "gps/gps_sync.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

namespace trevant {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (any day number is counted on from the
// month's first day).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // January and February are counted as the last two months of the year before, so the leap day
  // falls at the end of the shifted year.
  y -= m <= 2;
  // Floor division into 400-year eras: for negative years, subtracting 399 makes the truncating
  // division round down.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the shifted year counted from March 1: March gives (153*0+2)/5 = 0 and April gives
  // (153*1+2)/5 = 31, so April 1 is day 31.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // Day within the era: 365 per year plus a leap day every fourth year, minus the century years
  // that are not leap years.
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 Gregorian years. Tracing 1970-01-01 gives era 4 and doe
  // 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// Inverse of days_from_civil: writes the year, month and day of day number z.
void civil_from_days(std::int64_t z, std::int32_t& y, std::int32_t& m, std::int32_t& d) {
  // Moves day 0 back to the same March-based origin that days_from_civil uses.
  z += 719468;
  // Floor division for negative day numbers, as in days_from_civil.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Year of era from 0 to 399: the three corrections take out the leap days, so the last day of a
  // 4-, 100- or 400-year cycle still lands in the right year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month index counted from March: 0 is March, 9 is December, and 10 and 11 are January and
  // February.
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<std::int32_t>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<std::int32_t>(mp < 10 ? mp + 3 : mp - 9);
  // January and February move back into the next calendar year, undoing the shift in
  // days_from_civil.
  y = static_cast<std::int32_t>(yoe + era * 400 + (m <= 2));
}

// A day-counter stamp has both month and year 0, and its day field counts days directly.
bool day_counter(const GpsStamp& s) { return s.month == 0 && s.year == 0; }
// A stamp can be neither kind, for example month 0 with a nonzero year, or month 13.
// gps_elapsed_seconds treats such stamps as not comparable.
bool calendar(const GpsStamp& s) { return s.month >= 1 && s.month <= 12; }

// The fixes of the first file that every per-fix array the sync reads holds.
std::int64_t usable_fixes(const FixTable& t) {
  // GPS_coords is held between 0 and the shorter of the second-of-day array and the coordinate
  // array, which holds six values per fix. For example, 100 coords with 594 coordinate values give
  // 99.
  return std::clamp<std::int64_t>(
      t.GPS_coords, 0,
      std::min(static_cast<std::int64_t>(t.gps_accum_time.size()), static_cast<std::int64_t>(t.gps_long_lat_height.size() / 6)));
}

// Builds the stamps once, so the syncs compare plain structs instead of querying the table for
// every event.
std::vector<GpsStamp> fix_stamps(const FixTable& t) {
  const std::int64_t n = usable_fixes(t);
  std::vector<GpsStamp> s(static_cast<std::size_t>(n));
  for (std::int64_t k = 0; k < n; ++k) s[static_cast<std::size_t>(k)] = fix_stamp(t, k);
  return s;
}

}  // namespace

std::int64_t gps_elapsed_seconds(const GpsStamp& a, const GpsStamp& b) {
  std::int64_t days = 0;
  // Two day counters subtract directly. A counter mixed with a calendar date, or a month outside 1
  // to 12, falls to the return of 0.
  if (day_counter(a) && day_counter(b))
    days = static_cast<std::int64_t>(b.day) - a.day;
  else if (calendar(a) && calendar(b))
    days = days_from_civil(b.year, b.month, b.day) - days_from_civil(a.year, a.month, a.day);
  else
    return 0;
  // Example: day 5 at second 86000 to day 6 at second 400 gives 1*86400 + (400 - 86000) = 800
  // seconds.
  return days * 86400 + (static_cast<std::int64_t>(b.second) - a.second);
}

// k is not checked here; the callers in this file pass indexes below usable_fixes.
GpsStamp fix_stamp(const FixTable& t, std::int64_t k) {
  const GpsDate d = t.date(k);
  return {d.year, d.month, d.day, t.gps_accum_time[static_cast<std::size_t>(k)]};
}

GpsStamp advance_stamp(GpsStamp s, std::int64_t seconds) {
  const std::int64_t total = static_cast<std::int64_t>(s.second) + seconds;
  // Division truncates toward zero, so a negative total leaves a negative remainder, which the
  // borrow below brings back into 0 to 86399.
  std::int64_t days = total / 86400;
  std::int64_t sec = total % 86400;
  // Example: second 100 moved back 200 seconds gives total -100, days 0 and sec -100, which
  // becomes sec 86300 and days -1.
  if (sec < 0) {
    sec += 86400;
    --days;
  }
  s.second = static_cast<std::int32_t>(sec);
  // Within the same day the date is left untouched, whatever its kind.
  if (days == 0) return s;
  // Calendar dates go through the day number so that months and years roll over, for example
  // 2023-12-31 plus one day is 2024-01-01. Any other stamp just adds to its day field.
  if (calendar(s)) {
    civil_from_days(days_from_civil(s.year, s.month, s.day) + days, s.year, s.month, s.day);
  } else {
    s.day = static_cast<std::int32_t>(s.day + days);
  }
  return s;
}

std::int32_t saturate_int32(double x) {
  if (std::isnan(x)) return 0;
  // Values at or beyond the limits are clamped before the cast, because converting an out-of-range
  // double to int32 is undefined. In range, the cast truncates toward zero, so -2.7 gives -2.
  if (x >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (x <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

GpsSyncResult sync_gps_channels(const FixTable& t, const GpsSyncChannels& ch, std::int64_t from, std::int64_t to,
                                const GpsSyncProgress& progress) {
  GpsSyncResult r;
  const std::vector<GpsStamp> stamps = fix_stamps(t);
  const std::int64_t n = static_cast<std::int64_t>(stamps.size());
  const std::int64_t events = static_cast<std::int64_t>(ch.fix_present.size());
  // to is clamped to at least from, so a reversed or oversized range writes nothing. The other
  // channel spans must be at least as long as fix_present.
  from = std::clamp<std::int64_t>(from, 0, events);
  to = std::clamp<std::int64_t>(to, from, events);
  // When these optional per-fix arrays are shorter than the usable fixes, the ground speed channel
  // or the interval channels stay 0.
  const bool speeds = t.gps_ground_speed.size() >= static_cast<std::size_t>(n);
  const bool dists = t.gps_dist.size() >= static_cast<std::size_t>(n) && t.gps_time_diff.size() >= static_cast<std::size_t>(n);
  std::int64_t p = 0;
  // The date and second of the last marked event and of the last numbered fix: none yet at the
  // start, so a fix at 00:00:00 is marked and numbered, and so is one a whole day after the last.
  std::optional<GpsStamp> last_mark, last_numbered;
  // The first event report comes 5000 events after from.
  std::int64_t next_report = from + 5000;
  for (std::int64_t i = from; i < to; ++i) {
    const std::size_t e = static_cast<std::size_t>(i);
    // The ten GPS channels are cleared before the search, so an event that matches no fix ends
    // with zeros.
    ch.fix_present[e] = 0;
    ch.distance[e] = 0;
    ch.time_diff[e] = 0;
    ch.velocity[e] = 0;
    ch.longitude[e] = 0;
    ch.latitude[e] = 0;
    ch.altitude[e] = 0;
    ch.mark[e] = 0;
    ch.ground_speed[e] = 0;
    ch.fix_number[e] = 0;
    const GpsStamp ev{ch.year[e], ch.month[e], ch.day[e], ch.time_of_day[e]};
    // Resumes at p, the last fix found earlier than or equal to a previous event.
    for (std::int64_t k = p; k < n; ++k) {
      const auto c = stamps[static_cast<std::size_t>(k)] <=> ev;
      // An earlier fix moves the resume point up to it, and the scan goes on.
      if (c < 0) {
        p = k;
        continue;
      }
      // A later fix ends the scan: no fix matches this event.
      if (c > 0) break;
      const std::size_t f = static_cast<std::size_t>(k);
      // The first event of each second that carries a fix.
      const bool marked = last_mark != ev;
      if (marked) {
        ch.mark[e] = 1;
        last_mark = ev;
      }
      ch.fix_present[e] = kGpsFixPresentValue;
      // Degrees times 10^7 as int32: longitude 12.3456789 becomes 123456789.
      ch.longitude[e] = saturate_int32(t.longitude(k) * 10000000.0);
      ch.latitude[e] = saturate_int32(t.latitude(k) * 10000000.0);
      // Height times 4096, which keeps 12 binary fraction bits.
      ch.altitude[e] = saturate_int32(t.height(k) * 4096.0);
      if (speeds) ch.ground_speed[e] = saturate_int32(t.gps_ground_speed[f] * 4096.0);
      // The next event resumes at this same fix, so later events of the same second match it again
      // and carry its coordinates too.
      p = k;
      // The counter rises once per distinct fix stamp. Later events that meet the same fix keep
      // fix_number 0.
      if (last_numbered != stamps[f]) {
        // Index + 1 is capped so that a huge index cannot wrap negative.
        ch.fix_number[e] = static_cast<std::int32_t>(std::min<std::int64_t>(k + 1, std::numeric_limits<std::int32_t>::max()));
        ++r.gps_coord_counter;
        last_numbered = stamps[f];
        r.gps_timer_value_previous = t.gps_accum_time[f];
        // Reports come every 50 numbered fixes.
        if (progress && r.gps_coord_counter % 50 == 0) progress(k, i);
      }
      // The interval from this fix to the next; the last fix has none.
      if (marked && dists && k + 1 < n) {
        // Example: with distance 0.01 scaled by 4096000 to 40960 and dt 4, velocity is 10240.
        const double scaled = t.gps_dist[f] * kGpsDistanceScale;
        const std::int32_t dt = t.gps_time_diff[f];
        ch.distance[e] = saturate_int32(scaled);
        ch.time_diff[e] = dt;
        // A dt equal to kNoTimeDiff counts as undefined and gives velocity 0.
        ch.velocity[e] = dt == 0 || dt == kNoTimeDiff ? 0 : saturate_int32(scaled / dt);
      }
      // The event takes the first fix with its stamp and stops looking.
      break;
    }
    // Event reports fire on the event count alone, whether or not the event matched.
    if (i == next_report) {
      next_report += 5000;
      if (progress) progress(-1, i);
    }
  }
  return r;
}

// Takes the first and last positive numbers in channel order. These are the lowest and highest
// only when the numbers ascend with the events.
GpsFixRange fixes_in_split(std::span<const std::int32_t> fix_number) {
  GpsFixRange r;
  const auto first = std::find_if(fix_number.begin(), fix_number.end(), [](std::int32_t v) { return v > 0; });
  // No positive number leaves both start and stop at 0.
  if (first == fix_number.end()) return r;
  const auto last = std::find_if(fix_number.rbegin(), fix_number.rend(), [](std::int32_t v) { return v > 0; });
  r.start = *first;
  r.stop = *last;
  return r;
}

GpsFixRange linked_fix_range(std::span<const std::int32_t> fix_number, std::span<const std::int32_t> fix_present,
                             std::int64_t left, std::int64_t right) {
  GpsFixRange r;
  // Works on the shorter span. Clamping left and right means a range outside the split gives 0 and
  // 0.
  const std::int64_t n = static_cast<std::int64_t>(std::min(fix_number.size(), fix_present.size()));
  left = std::clamp<std::int64_t>(left, 0, n);
  right = std::clamp<std::int64_t>(right, left, n);
  // any marks whether start has been set, so that only the first qualifying event sets it.
  bool any = false;
  for (std::int64_t i = left; i < right; ++i) {
    const std::size_t e = static_cast<std::size_t>(i);
    if (fix_present[e] > 0 && fix_number[e] > 0) {
      if (!any) r.start = fix_number[e];
      any = true;
      r.stop = fix_number[e];
    }
  }
  return r;
}

bool sync_total_gps(const FixTable& t, const TimeTable& table, GpsFullSync& out, std::string* failed,
                    const GpsPercentProgress& progress) {
  const std::int64_t events = table.events();
  // name follows the allocation in progress, so the catch can report the array that failed.
  const char* name = "gps_full_sync_gps_number";
  try {
    out.gps_full_sync_gps_number.assign(static_cast<std::size_t>(events), 0);
    name = "temp_gps_number_present";
    out.temp_gps_number_present.assign(static_cast<std::size_t>(events), 0);
    name = "gps_full_sync_gps_hist";
    out.gps_full_sync_gps_hist.assign(kGpsFullSyncHistBins, 0);
  } catch (const std::bad_alloc&) {
    // Resets out, so a partly allocated result is not left behind.
    out = GpsFullSync{};
    if (failed) *failed = name;
    return false;
  }
  const std::vector<GpsStamp> stamps = fix_stamps(t);
  const std::int64_t n = static_cast<std::int64_t>(stamps.size());
  // Gives about 100 progress calls over the fixes. The floor of 1 keeps the modulo below from
  // dividing by zero when there are fewer than 100 fixes.
  const std::int64_t report_every = std::max<std::int64_t>(1, n / 100);
  std::int64_t p = 0, matches = 0;
  // The date and second of the last numbered event and of the last counted fix (none yet).
  std::optional<GpsStamp> last_marked, previous;
  out.gps_coord_counter = 0;
  if (progress) progress(0);
  // One call per stretch of one second: only its first events can meet a fix (each match moves
  // the resume position past the fix), so an event without a match ends the stretch's scan.
  table.for_each_stretch(0, events, [&](std::int64_t first, std::int64_t count, const TableTime& tt) {
    // Second of day from the table time: 13:05:07 gives (13*60+5)*60+7 = 47107.
    const std::int32_t sod = (tt.hour * 60 + tt.minute) * 60 + tt.second;
    const GpsStamp ev{tt.year, tt.month, tt.day, sod};
    for (std::int64_t j = 0; j < count; ++j) {
      bool matched = false;
      // Unlike the split sync, a match moves p past the fix, so successive events of one second
      // take successive fixes with that stamp.
      for (std::int64_t k = p; k < n; ++k) {
        const auto c = stamps[static_cast<std::size_t>(k)] <=> ev;
        if (c < 0) {
          p = k;
          continue;
        }
        if (c > 0) break;
        matched = true;
        // The first event of a second takes the number; later matched events of that second keep
        // 0.
        if (last_marked != ev) {
          out.gps_full_sync_gps_number[static_cast<std::size_t>(first + j)] =
              static_cast<std::int32_t>(std::min<std::int64_t>(k + 1, std::numeric_limits<std::int32_t>::max()));
          last_marked = ev;
        }
        // The counter rises once per distinct fix stamp, not once per matched event.
        if (previous != stamps[static_cast<std::size_t>(k)]) {
          ++out.gps_coord_counter;
          previous = stamps[static_cast<std::size_t>(k)];
        }
        p = k + 1;
        if (progress && ++matches % report_every == 0)
          progress(static_cast<int>(static_cast<double>(p) / static_cast<double>(n) * 100.0));
      }
      if (!matched) break;
    }
  });
  // Second pass: carries the latest number forward to each event, and counts numbered events into
  // bins by their position in the file.
  std::int32_t latest = 0;
  for (std::int64_t e = 0; e < events; ++e) {
    const std::int32_t v = out.gps_full_sync_gps_number[static_cast<std::size_t>(e)];
    if (v > 0) {
      latest = v;
      // Example: with 1000 events, event 500 falls in bin trunc(500/1000*451) = 225. The min
      // guards the top bin against rounding.
      const std::int64_t bin = std::min<std::int64_t>(
          static_cast<std::int64_t>(static_cast<double>(e) / static_cast<double>(events) * kGpsFullSyncHistBins),
          kGpsFullSyncHistBins - 1);
      ++out.gps_full_sync_gps_hist[static_cast<std::size_t>(bin)];
    }
    out.temp_gps_number_present[static_cast<std::size_t>(e)] = latest;
  }
  // 100 is reported after the second pass, once the arrays are complete.
  if (progress) progress(100);
  return true;
}

void calculate_gps_mean_vel(const FixTable& t, std::span<const std::int32_t> fix_number, int step,
                            std::span<std::int32_t> raw) {
  // Cleared first, so events outside any segment read 0.
  std::fill(raw.begin(), raw.end(), 0);
  const std::int64_t n = static_cast<std::int64_t>(std::min(fix_number.size(), raw.size()));
  // A step below 1 is treated as 1.
  const std::int64_t q = std::max(step, 1);
  const std::int64_t fixes = usable_fixes(t);
  std::int64_t a = 0;
  while (a < n && fix_number[static_cast<std::size_t>(a)] <= 0) ++a;
  if (a >= n) return;
  std::int64_t f = fix_number[static_cast<std::size_t>(a)];
  for (;;) {
    std::int64_t j = a;
    while (j < n && fix_number[static_cast<std::size_t>(j)] <= f - 1 + q) ++j;
    // With no later fix far enough on, the tail of the split stays 0.
    if (j >= n) return;
    const std::int64_t b = fix_number[static_cast<std::size_t>(j)];
    if (f - 1 >= fixes || b - 1 >= fixes) return;  // numbers of another table
    // Numbers are index + 1, so fix f sits at index f - 1.
    const double d = long_lat_to_distance(t.longitude(f - 1), t.latitude(f - 1), t.longitude(b - 1), t.latitude(b - 1));
    const std::int64_t dt = gps_elapsed_seconds(fix_stamp(t, f - 1), fix_stamp(t, b - 1));
    // d divided by the elapsed seconds, times 4096, truncated. A non-positive dt, including mixed
    // stamp kinds, gives 0.
    const std::int32_t v = dt > 0 ? saturate_int32(d / static_cast<double>(dt) * 4096.0) : 0;
    // Fills events a through j inclusive. The next segment starts at j and overwrites it, unless
    // the scan ends first.
    std::fill(raw.begin() + a, raw.begin() + j + 1, v);
    a = j;
    f = b;
  }
}

void smooth_gps_vel(std::span<const std::int32_t> raw, int w, std::span<std::int32_t> mean) {
  std::fill(mean.begin(), mean.end(), 0);
  const std::int64_t n = static_cast<std::int64_t>(std::min(raw.size(), mean.size()));
  // A width below 1 leaves mean all zero.
  if (w < 1) return;
  const std::int64_t h = w / 2;
  // Event i sums raw[i - h, i - h + w).
  const std::int64_t first = h;
  // Example: n 10 and w 3 give h 1, so events 1 to 7 are filled and 0, 8 and 9 stay 0.
  const std::int64_t end = w % 2 == 0 ? n - h : n - 1 - h;
  // Too few events for one window leaves mean zero.
  if (end <= first) return;
  std::int64_t sum = 0;
  // The first window sums raw[0, w).
  for (std::int64_t k = first - h; k < first - h + w; ++k) sum += raw[static_cast<std::size_t>(k)];
  for (std::int64_t i = first;; ++i) {
    // Integer division truncates toward zero.
    mean[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(sum / w);
    // Stops before sliding, so the window never reads past the last filled event's range.
    if (i + 1 >= end) break;
    // Adds the entering value and drops the leaving one. The int64 cast makes the subtraction
    // 64-bit, so it cannot overflow int32.
    sum += raw[static_cast<std::size_t>(i - h + w)] - static_cast<std::int64_t>(raw[static_cast<std::size_t>(i - h)]);
  }
}

}  // namespace trevant
