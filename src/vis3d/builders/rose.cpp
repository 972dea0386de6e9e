/*
 * Fills a rose diagram's bins and records per-class totals, maxima and circular means in the
 * Visualisation. The bins come either from the marked-event headings of a split table or from the
 * gap between dead-reckoning and GPS bearings. build_rose counts into 2.5-degree bins per class,
 * then folds each class into five-degree sectors packed at the start of bin_heights, then divides
 * each class by its maximum. Direction sums unit vectors, so the means come from the average sine
 * and cosine, and wrapped_heading keeps headings in [0, 360).
 */
#include "vis3d/builders/rose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "app/channels.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// The class of marked-event value m under the filter, or -1 when the event does not count.
int class_of(int filter, std::int32_t m) {
  // Filter 0 puts every event in class 0, and 1 to 9 keep only events carrying that mark, in that
  // class. Filter 10 keeps every mark from 1 to kRoseClasses - 1, each in its own class. Example:
  // filter 3 sends m = 3 to class 3 and drops m = 5.
  if (filter == 0) return 0;
  if (filter >= 1 && filter <= 9) return m == filter ? filter : -1;
  if (filter == 10) return m > 0 && m < kRoseClasses ? m : -1;
  return -1;
}

// The bin of a heading already in [0, 360).
int bin_of(double heading) { return std::clamp(static_cast<int>(heading / 2.5), 0, kRoseBins - 1); }

// Sums the unit vectors of headings, with n counting them.
struct Direction {
  double s = 0, c = 0;
  std::int64_t n = 0;
  void add(double degrees) { add(std::sin(degrees * kDegrees), std::cos(degrees * kDegrees)); }
  void add(double sine, double cosine) {
    s += sine;
    c += cosine;
    ++n;
  }
  // The doubled angle of one with this sine and cosine (the axial form).
  void add_doubled(double sine, double cosine) { add(2 * sine * cosine, cosine * cosine - sine * sine); }
  // Mean angle in [0, 360) and its r.
  void mean(double& angle, double& r) const {
    // With no headings S and C are 0, giving r = 0 and angle 0. r is the length of the mean
    // vector, 1 when every heading is the same.
    const double S = n > 0 ? s / static_cast<double>(n) : 0.0, C = n > 0 ? c / static_cast<double>(n) : 0.0;
    r = std::sqrt(C * C + S * S);
    angle = (S == 0 && C == 0) ? 0.0 : wrapped_heading(std::atan2(S, C) / kDegrees);
  }
};

}  // namespace

// Example: -90 gives fmod -90, then plus 360, so 270; 725 gives 5; NaN and infinities give 0.
double wrapped_heading(double degrees) {
  if (degrees >= 0 && degrees < 360) return degrees;
  if (!std::isfinite(degrees)) return 0.0;
  double h = std::fmod(degrees, 360.0);
  if (h < 0) h += 360.0;
  return h >= 360.0 ? 0.0 : h;  // -1e-17 + 360 rounds to 360
}

void build_rose(const RoseInputs& in, Visualisation& v, std::span<double> bin_heights) {
  // A span that is too small leaves both bin_heights and v unchanged.
  if (bin_heights.size() < kBinHeightsRose) return;
  std::fill_n(bin_heights.begin(), kBinHeightsRose, 0.0);
  v.rose_class_total.fill(0);
  const int filter = v.marked_events_filter;
  std::array<Direction, kRoseClasses> dir{};
  Direction axial;
  // Filters 0 and 10 map to class 0 here. In bearing-error mode every pair goes to this single
  // class and marks are ignored.
  const int filter_class = filter >= 1 && filter <= 9 ? filter : 0;
  if (in.bearing_error) {
    const std::size_t n = std::min(in.dr_bearings.size(), in.gps_bearings.size());
    for (std::size_t j = 0; j < n; ++j) {
      const double a = in.dr_bearings[j];
      if (!std::isfinite(a) || !std::isfinite(in.gps_bearings[j])) continue;
      // Each pair adds 1000 times the absolute raw difference to the bin of the dead-reckoning
      // bearing. Example: 10 and 12.5 add 2500 to bin 4.
      bin_heights[static_cast<std::size_t>(filter_class * kRoseBins + bin_of(wrapped_heading(a)))] +=
          1000.0 * std::abs(a - static_cast<double>(in.gps_bearings[j]));
      ++v.rose_class_total[static_cast<std::size_t>(filter_class)];
      const double h = wrapped_heading(a), sh = std::sin(h * kDegrees), ch = std::cos(h * kDegrees);
      dir[static_cast<std::size_t>(filter_class)].add(sh, ch);
      axial.add_doubled(sh, ch);
    }
  } else if (in.split.graph_data != nullptr) {
    const int ch = v.roseplot_heading_smoothed ? CH_HEADING_SMOOTH : CH_HEADING;
    // The event range is clamped to the table's rows 0 to n - 1.
    const std::int64_t first = std::max<std::int64_t>(in.first, 0), last = std::min(in.last, in.split.n - 1);
    for (std::int64_t i = first; i <= last; ++i) {
      const int m = class_of(filter, in.split.at(CH_MARKED_EVENTS, i));
      if (m < 0) continue;
      // Headings are stored times 4096, so 368640 gives 90 degrees, bin 36.
      const double h = wrapped_heading(in.split.at(ch, i) / 4096.0), sh = std::sin(h * kDegrees), chh = std::cos(h * kDegrees);
      bin_heights[static_cast<std::size_t>(m * kRoseBins + bin_of(h))] += 1.0;
      ++v.rose_class_total[static_cast<std::size_t>(m)];
      dir[static_cast<std::size_t>(m)].add(sh, chh);
      // The axial mean doubles the heading (less 360 above 360: the same sine and cosine).
      if (m == filter_class) axial.add_doubled(sh, chh);
    }
  }
  // Fold the 144 bins of 2.5 degrees into 72 sectors of 5: sector 0 is centred on north.
  std::array<double, kRoseClasses * kRoseSectors> sectors{};
  for (int m = 0; m < kRoseClasses; ++m) {
    const double* b = bin_heights.data() + m * kRoseBins;
    double* s = sectors.data() + m * kRoseSectors;
    // Sector 0 takes the last bin (357.5 to 360) and bin 0 (0 to 2.5). Sector k takes bins 2k - 1
    // and 2k, so sector 1 spans 2.5 to 7.5 around 5 degrees.
    s[0] = b[kRoseBins - 1] + b[0];
    for (int k = 1; k < kRoseSectors; ++k) s[k] = b[2 * k - 1] + b[2 * k];
  }
  // After this copy, class m's sectors start at m * kRoseSectors, and everything past the sector
  // values is zero.
  std::fill_n(bin_heights.begin(), kBinHeightsRose, 0.0);
  std::copy(sectors.begin(), sectors.end(), bin_heights.begin());
  for (int m = 0; m < kRoseClasses; ++m) {
    const double* s = bin_heights.data() + m * kRoseSectors;
    // The maximum is truncated to int32.
    v.rose_class_max[static_cast<std::size_t>(m)] = static_cast<std::int32_t>(*std::max_element(s, s + kRoseSectors));
    dir[static_cast<std::size_t>(m)].mean(v.rose_mean_angle[static_cast<std::size_t>(m)],
                                          v.rose_mean_r[static_cast<std::size_t>(m)]);
  }
  v.rose_class_max_previous = v.rose_class_max;
  // Totals are recounted from the sector values, each truncated. In bearing-error mode they become
  // sums of weighted error rather than event counts.
  v.rose_class_total.fill(0);
  for (int m = 0; m < kRoseClasses; ++m) {
    double* s = bin_heights.data() + m * kRoseSectors;
    const double mx = v.rose_class_max[static_cast<std::size_t>(m)];
    for (int k = 0; k < kRoseSectors; ++k) {
      v.rose_class_total[static_cast<std::size_t>(m)] += static_cast<std::int32_t>(s[k]);
      // Values are divided by the truncated maximum; a class whose maximum truncates to 0 keeps
      // its raw values.
      if (mx > 0) s[k] /= mx;
    }
  }
  double axial_angle = 0;
  axial.mean(axial_angle, v.rose_axial_r);
  // Halving the mean of the doubled angles gives an axis in [0, 180).
  v.rose_axial_mean = axial_angle / 2;
}

}  // namespace trevant
