// Kernels of the differential channels and the turning points.
//
// A differential row is the change of a source across a span of events, d(t) = x(e2) - x(e1),
// computed every m events and held over the step, optionally wrapped to +-180 (headings), made
// absolute and smoothed by a running mean. The turning-point finder marks where a row changes
// sign beyond a threshold and histograms the gaps between the marks.
//
// The source tables say which channel (or vector length) and divisor each list position reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trevant {

// One row of a source table: the list text, the channel code (a channel number; 200-203 the
// length of a vector: 200 acceleration 0-2, 201 static acceleration 14-16, 202 magnetometer 3-5,
// 203 smoothed magnetometer 108-110) and the divisor.
struct SourceRow {
  const char* name;
  int code;
  double divisor;
};
inline constexpr int kVectorCodeFirst = 200, kVectorCodeLast = 203;
inline constexpr int kDifferentialRowCode = 1000;  // 1000 + k: differential row k

// The 61 base sources of the differential list.
const std::vector<SourceRow>& differential_sources();
// The 65 sources of the PPAM combo (positions 65 on are the differential rows).
const std::vector<SourceRow>& ppam_sources();
// The 52 sources of the variance channel and the 55 texts of its combo (52-54 have no row).
const std::vector<SourceRow>& variance_sources();
std::vector<std::string> variance_combo_items();

// --- Differential rows.

struct DifferentialSettings {
  int range = 5;       // R: the span is R - 1 events (held to at least 1)
  int move_on = 1;     // m: event step (held to at least 1)
  bool wrap_degrees = false;  // wrap the change to -180 .. 180 (heading sources)
  bool absolute = false;
};

// The row over source values x (already divided by the source's divisor), h = R / 2:
//   R odd:  t = h + 1, h + 1 + m, ... while t < n - h; e1 = t - h, e2 = t + h;
//   R even: t = h, h + m, ... while t <= n - h; e1 = t - h, e2 = t + h - 1;
// each value stored at t .. t + m - 1 inside the row; all other events 0.
void differential_row(std::span<const double> x, const DifferentialSettings& s, std::span<double> out);

// The running mean of a row in place: for h = w / 2 >= 1 the mean of t - h .. t + h - 1 for
// h <= t < n - h, 0 elsewhere; nothing for w < 2. `work` has the row's length. Sliding sums,
// summed afresh every few thousand events; `resummed` gives the reference that sums every window.
void smooth_differential_row(std::span<double> row, int w, std::span<double> work, bool resummed = false);

// --- Turning points.

struct TurningPointSettings {
  double deviation_percent = 10;  // threshold: this percent of the largest |d| in the range
  int width = 10;                 // events after which the sign in force follows the row
  int broaden = 1;                // B: marks spread over t - B/2 .. t + B/2
  bool positive = false;          // "Identify +ve turning points": falls through zero (marked 2)
  bool negative = false;          // "Identify -ve turning points": rises through zero (marked -2)
  int bins = 50;                  // gap histogram bins, 2 to 100
  double frequency = 1;           // events per second
};
struct TurningPointResult {
  double max_abs = 0, threshold = 0;
  std::int64_t min_gap = 0, max_gap = 0;
  std::int32_t hist_max = 0;
  int peak_at = 0;
  double mean = 0, stddev = 0;  // events per second
  std::int64_t marks = 0;       // marks of magnitude above 1
  std::vector<std::int32_t> hist = std::vector<std::int32_t>(1000, 0);
};
// Finds the turning points of d over a .. b (both included, held to the row) into `marks` (the
// row's length; cleared first): 2 or -2 at a turning point, 1 or -1 around it.
TurningPointResult find_turning_points(std::span<const double> d, std::int64_t a, std::int64_t b,
                                       const TurningPointSettings& s, std::span<std::int32_t> marks);

}  // namespace trevant
