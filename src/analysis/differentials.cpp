/*
 * Holds the tables that pair a display name with a channel code and divisor, plus the arithmetic
 * run on one series. That arithmetic is the differential row, its moving-average smoothing, and
 * the turning-point search with a histogram of the gaps between marks. The three tables share
 * their first 48 rows, and each is built once, on first use. The row functions write into
 * caller-owned spans and keep no state of their own.
 */
#include "analysis/differentials.h"

#include <algorithm>
#include <cmath>

namespace trevant {

namespace {

// Positions 0-47 shared by the PPAM and variance tables.
std::vector<SourceRow> common_first_48(const char* vec1, const char* vec3) {
  // Vector lengths are taken in units of 4096 (g for the accelerometer).
  return {{"Accel vectorial sum", 200, 4096},
          {vec1, 201, 4096},
          {"Geomag vectorial sum", 202, 4096},
          {vec3, 203, 4096},
          {"Accel X", 0, 4096},
          {"Accel X smoothed", 14, 4096},
          {"Accel Y", 1, 4096},
          {"Accel Y smoothed", 15, 4096},
          {"Accel Z", 2, 4096},
          {"Accel Z smoothed", 16, 4096},
          {"Geomag X", 3, 4096},
          {"Geomag X smoothed", 108, 4096},
          {"Geomag X Normalised", 73, 4096},
          {"Geomag X Median", 53, 4096},
          {"Geomag Y", 4, 4096},
          {"Geomag Y smoothed", 109, 4096},
          {"Geomag Y Normalised", 74, 4096},
          {"Geomag Y Median", 54, 4096},
          {"Geomag Z", 5, 4096},
          {"Geomag Z smoothed", 110, 4096},
          {"Geomag Z Normalised", 75, 4096},
          {"Geomag Z Median", 55, 4096},
          {"Temperature", 6, 100},
          {"Pressure", 7, 100000},
          {"Pressure smoothed", 32, 100000},
          {"VeDBA", 9, 4096},
          {"VeDBA smoothed", 111, 4096},
          {"ODBA", 57, 4096},
          {"ODBA smoothed", 128, 4096},
          {"VeSBA", 28, 4096},
          {"VeSBA smoothed", 65, 4096},
          {"VeSBA+", 47, 4096},
          {"VeSBA+ smoothed", 66, 4096},
          {"Angular velocity", 119, 4096},
          {"Analog", 8, 1},
          {"Analog smoothed", 141, 1},
          {"Geomag vectorial sum", 137, 4096},
          {"Geomag vectorial sum smoothed", 138, 4096},
          {"Pitch", 140, 500},
          {"Pitch smoothed", 67, 500},
          {"Roll", 61, 500},
          {"Roll smoothed", 68, 500},
          {"Heading", 133, 4096},
          {"Heading smoothed", 69, 4096},
          {"Longitude GPS", 79, 10000000},
          {"Latitude GPS", 80, 10000000},
          {"Altitude GPS", 81, 4096},
          {"Light level", 39, 4096}};
}

}  // namespace

// 61 rows, the shared 48 then 13 more, matching the 61 entries of differential_channels_coeffs;
// the static is built on the first call and the reference stays valid afterwards.
const std::vector<SourceRow>& differential_sources() {
  static const std::vector<SourceRow> rows = [] {
    std::vector<SourceRow> r = common_first_48("Accel sm vectorial sum", "Geomag sm vectorial sum");
    const SourceRow rest[] = {{"AAV", 114, 4096},          {"GPS m/s", 154, 4096},       {"Dyn AccX", 29, 4096},
                              {"Dyn AccY", 30, 4096},      {"Dyn AccZ", 31, 4096},       {"PPAM", 162, 4096},
                              {"PPAM Smoothed", 170, 4096}, {"Gyro X", 163, 4096},        {"Gyro Y", 164, 4096},
                              {"Gyro Z", 165, 4096},       {"Euler Orient X", 166, 4096}, {"Euler Orient Y", 167, 4096},
                              {"Euler Orient Z", 168, 4096}};
    r.insert(r.end(), std::begin(rest), std::end(rest));
    return r;
  }();
  return rows;
}

const std::vector<SourceRow>& ppam_sources() {
  static const std::vector<SourceRow> rows = [] {
    std::vector<SourceRow> r = common_first_48("Accel sm vectorial sum", "Geomag sm vectorial sum");
    const SourceRow rest[] = {
        {"Marked events", 87, 1},       {"Second", 10, 1},           {"Minute", 11, 1},
        {"Hour", 12, 1},                {"Activity", 146, 4096},     {"AAV", 114, 4096},
        {"GPS mean velocity", 154, 4096}, {"GPS fix second", 18, 4096}, {"GPS instance", 19, 1},
        {"Bitwise", 161, 1},            {"PPAM", 162, 4096},         {"Gyro X", 163, 4096},
        {"Gyro Y", 164, 4096},          {"Gyro Z", 165, 4096},       {"Euler Orientation X", 166, 4096},
        {"Euler Orientation Y", 167, 4096}, {"Euler Orientation Z", 168, 4096}};
    r.insert(r.end(), std::begin(rest), std::end(rest));
    return r;
  }();
  return rows;
}

const std::vector<SourceRow>& variance_sources() {
  static const std::vector<SourceRow> rows = [] {
    std::vector<SourceRow> r = common_first_48("Accel vectorial sum smoothed", "Geomag vectorial sum smoothed");
    const SourceRow rest[] = {{"PPAM", 162, 4096}, {"Gyro X", 163, 4096}, {"Gyro Y", 164, 4096}, {"Gyro Z", 165, 4096}};
    r.insert(r.end(), std::begin(rest), std::end(rest));
    // Temperature's 100, Pressure's 100000, Analog's 1, the GPS coordinates' 10000000 and Pitch
    // and Roll's 500 all become 4096. The four vector lengths before position 4 already have it,
    // so each of the 52 rows divides by 4096.
    for (std::size_t k = 4; k < r.size(); ++k) r[k].divisor = 4096;  // this table divides every row by 4096
    return r;
  }();
  return rows;
}

// 55 items: the 52 table names, then three Euler names at positions 52-54 with no row in
// variance_sources.
std::vector<std::string> variance_combo_items() {
  std::vector<std::string> items;
  for (const auto& s : variance_sources()) items.emplace_back(s.name);
  for (const char* e : {"Euler Orient X", "Euler Orient Y", "Euler Orient Z"}) items.emplace_back(e);
  return items;
}

// --- Differential rows.

void differential_row(std::span<const double> x, const DifferentialSettings& s, std::span<double> out) {
  // The used part of out is zeroed first, so the ends the loop never reaches, and all of a
  // too-short input, read 0.
  const auto n = static_cast<std::int64_t>(std::min(x.size(), out.size()));
  std::fill(out.begin(), out.begin() + n, 0.0);
  const int range = std::max(1, s.range);
  const std::int64_t m = std::max(1, s.move_on);
  const std::int64_t h = range / 2;
  const bool odd = range % 2 == 1;
  const std::int64_t first = odd ? h + 1 : h;
  const std::int64_t end = odd ? n - h : n - h + 1;  // t < end
  // e2 - e1 is range - 1 for odd and even range alike. With range 5, move_on 1 and n 10, t runs 3
  // to 7 and out[3] = x[5] - x[1]. Range 1 gives an all-zero row, and range 2 gives x[t] - x[t-1].
  for (std::int64_t t = first; t < end; t += m) {
    const std::int64_t e1 = t - h, e2 = odd ? t + h : t + h - 1;
    if (e1 < 0 || e2 >= n || e2 < 0) continue;
    double v = x[e2] - x[e1];
    // One ±360 correction: a heading step from 350 to 10 gives -340, then 20; a step beyond ±540
    // stays outside ±180.
    if (s.wrap_degrees) {
      if (v < -180) v += 360;
      else if (v > 180) v -= 360;
    }
    if (s.absolute) v = std::fabs(v);
    // Each value is held for move_on samples, never past n: with move_on 3 and range 5, out[3..5]
    // = x[5] - x[1] and out[6..8] = x[8] - x[4].
    const std::int64_t stop = std::min(n, t + m);
    for (std::int64_t k = t; k < stop; ++k) out[k] = v;
  }
}

// The window is the 2h samples t - h to t + h - 1, with h = w / 2, so w 5 averages 4 samples and w
// below 2 leaves the row untouched.
void smooth_differential_row(std::span<double> row, int w, std::span<double> work, bool resummed) {
  const auto n = static_cast<std::int64_t>(std::min(row.size(), work.size()));
  const std::int64_t h = std::max(w, 0) / 2;
  if (h < 1) return;
  // Averages go to work because the running sum must still read the original row values; the h
  // entries at each end of work stay 0 and overwrite the row's ends on the copy back.
  std::fill(work.begin(), work.begin() + n, 0.0);
  const double count = 2.0 * static_cast<double>(h);
  constexpr std::int64_t kFresh = 4096;
  double sum = 0;
  for (std::int64_t t = h; t < n - h; ++t) {
    // The running sum adds the entering sample and drops the leaving one. It is recomputed from
    // scratch at t = h and every 4096 steps after, or at each t when resummed, which bounds
    // rounding drift. With w 4 and row 1..6, t 2 gives 10 / 4 = 2.5 and t 3 gives (10 + 5 - 1) / 4
    // = 3.5.
    if (resummed || (t - h) % kFresh == 0) {
      sum = 0;
      for (std::int64_t k = t - h; k < t + h; ++k) sum += row[k];
    } else {
      sum += row[t + h - 1] - row[t - h - 1];
    }
    work[t] = sum / count;
  }
  std::copy(work.begin(), work.begin() + n, row.begin());
}

// --- Turning points.

TurningPointResult find_turning_points(std::span<const double> d, std::int64_t a, std::int64_t b,
                                       const TurningPointSettings& s, std::span<std::int32_t> marks) {
  TurningPointResult r;
  // Marks are zeroed over the whole shared length, not only a to b, and an empty input returns the
  // result as constructed.
  const auto n = static_cast<std::int64_t>(std::min(d.size(), marks.size()));
  std::fill(marks.begin(), marks.begin() + n, 0);
  if (n == 0) return r;
  if (a > b) std::swap(a, b);
  a = std::clamp<std::int64_t>(a, 0, n - 1);
  b = std::clamp<std::int64_t>(b, 0, n - 1);
  const int width = std::max(1, s.width);
  const int broaden = std::clamp(s.broaden, 0, 99);
  const int bins = std::clamp(s.bins, 2, 100);

  for (std::int64_t t = a; t <= b; ++t) r.max_abs = std::max(r.max_abs, std::fabs(d[t]));
  r.threshold = s.deviation_percent / 100.0 * r.max_abs;

  // Step 2: the sign in force, a candidate position, an armed flag and a counter.
  bool sign = d[a] < 0;
  std::int64_t p = 0;
  bool armed = false;
  int c = 0;
  for (std::int64_t t = a; t <= b; ++t) {
    const bool cur = d[t] < 0;
    if (cur == sign) {
      armed = false;
      p = t;
      continue;
    }
    // sign is true while negative values are in force. A move into negatives is wanted when
    // positive is set, and a move out of them when negative is set. Arming moves p to the first
    // sample of the new sign.
    const bool wanted = (!sign && cur && s.positive) || (sign && !cur && s.negative);
    if (!armed && wanted) {
      armed = true;
      p = t;
      c = 0;
    }
    bool skip = false;
    // Passing the threshold confirms the crossing: the sign in force flips and p gets 2 on
    // entering negatives or -2 on leaving them, wanted or not (step 4 drops the unwanted). The
    // next sample is then skipped. With threshold 0.3, positive set and d = 0.5, 0.2, -0.1, -0.4,
    // the -0.1 arms and gets 2.
    if (std::fabs(d[t]) > r.threshold) {
      sign = cur;
      armed = false;
      marks[p] = cur ? 2 : -2;
      skip = true;
    }
    // Once c, reset on arming and here, reaches width, the new sign is taken without a mark, so a
    // crossing that stays under the threshold that long is passed over.
    if (++c >= width) {
      sign = cur;
      c = 0;
    }
    if (skip) ++t;
  }

  // Step 3: broadening; a mark whose box is clear doubles to 4 or -4.
  for (std::int64_t t = a; t <= b; ++t) {
    const std::int32_t v = marks[t];
    if (v >= -1 && v <= 1) continue;
    // The box is broaden / 2 samples each side, clamped to the array rather than to a..b. An
    // enabled direction sets the box, centre included, to ±1, and the doubling returns the centre
    // to ±2. A disabled direction leaves the centre at ±2, which then becomes ±4.
    const std::int64_t lo = std::max<std::int64_t>(0, t - broaden / 2), hi = std::min(n - 1, t + broaden / 2);
    for (std::int64_t q = lo; q <= hi; ++q) {
      if (v < 0 && s.negative) marks[q] = -1;
      else if (v > 0 && s.positive) marks[q] = 1;
    }
    marks[t] *= 2;
  }
  // Step 4: marks of a clear box go.
  for (std::int64_t t = a; t <= b; ++t) {
    if ((marks[t] < 0 && !s.negative) || (marks[t] > 0 && !s.positive)) marks[t] = 0;
  }

  // Step 5: gaps between the marks of magnitude above 1.
  std::vector<std::int64_t> at;
  for (std::int64_t t = a; t <= b; ++t)
    if (marks[t] > 1 || marks[t] < -1) at.push_back(t);
  // After step 4 only the ±2 centres exceed magnitude 1 inside a..b; with fewer than two, the gap
  // fields and histogram keep their initial values.
  r.marks = static_cast<std::int64_t>(at.size());
  if (at.size() < 2) return r;
  r.min_gap = r.max_gap = at[1] - at[0];
  for (std::size_t i = 1; i < at.size(); ++i) {
    r.min_gap = std::min(r.min_gap, at[i] - at[i - 1]);
    r.max_gap = std::max(r.max_gap, at[i] - at[i - 1]);
  }
  if (r.min_gap == r.max_gap) return r;
  const double g0 = static_cast<double>(r.min_gap), g1 = static_cast<double>(r.max_gap);
  for (std::size_t i = 1; i < at.size(); ++i) {
    const double g = static_cast<double>(at[i] - at[i - 1]);
    // Gaps map linearly onto bins 0 to bins - 1: with bins 50, g0 10 and g1 60, a gap of 35 gives
    // 49 x 25 / 50 = 24.5, bin 24.
    const auto bin = static_cast<std::size_t>((bins - 1) * (g - g0) / (g1 - g0));
    ++r.hist[std::min<std::size_t>(bin, static_cast<std::size_t>(bins - 1))];
  }
  for (int i = 0; i < bins; ++i)
    if (r.hist[static_cast<std::size_t>(i)] > r.hist_max) {
      r.hist_max = r.hist[static_cast<std::size_t>(i)];
      r.peak_at = i;
    }
  double total = 0, sum = 0;
  // rate(i) is s.frequency over the gap at bin i's lower edge. The mean and stddev weight these
  // rates by bin counts. Their total, the number of gaps, is at least 1 here, and the deviation is
  // a population one.
  auto rate = [&](int i) { return s.frequency / (i * (g1 - g0) / (bins - 1) + g0); };
  for (int i = 0; i < bins; ++i) {
    total += r.hist[static_cast<std::size_t>(i)];
    sum += rate(i) * r.hist[static_cast<std::size_t>(i)];
  }
  r.mean = sum / total;
  double var = 0;
  for (int i = 0; i < bins; ++i) {
    const double e = rate(i) - r.mean;
    var += e * e * r.hist[static_cast<std::size_t>(i)];
  }
  r.stddev = std::sqrt(var / total);
  return r;
}

}  // namespace trevant
