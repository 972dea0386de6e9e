/*
 * Builds the histograms of the event views. HistBinner bins the 1-D/2-D counts from limits that
 * hist_limits works out; a cumulative curve, a convex hull, water-level curves, a bin k-means and
 * islands of bins above the water level follow, along with the event selections made from them and
 * a 3-D count cube. hist_limits must run before count_1d2d or hist_selections, because HistBinner
 * reads the limits_1d2d slots and bin widths it leaves in the Visualisation. Hull, water curves,
 * k-means and islands read heights made from the counts by hist_heights, and hist_selections reads
 * the island ids that hist_islands writes. Passes over events work out limits and bins in parts on
 * several threads, while the counting itself stays on one thread.
 */
#include "vis3d/builders/histogram.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/channels.h"
#include "platform/parallel.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

std::size_t cells_of(const Visualisation& v) {
  return static_cast<std::size_t>(v.bins_x) * static_cast<std::size_t>(v.bins_y);
}

// Calls fn(length) for every run of one cluster number above 0 within [start, stop].
template <class Fn>
void for_each_run(std::span<const std::int32_t> clusters, std::int64_t start, std::int64_t stop, const Fn& fn) {
  // A run ends where the cluster number changes or drops to 0 or below: clusters 0,3,3,0,2,2,2
  // give runs of 2 and 3, and 3,3,4 gives runs of 2 and 1. The stop is held to the last entry.
  const std::int64_t last = std::min<std::int64_t>(stop, static_cast<std::int64_t>(clusters.size()) - 1);
  std::int64_t length = 0;
  std::int32_t current = 0;
  for (std::int64_t i = std::max<std::int64_t>(start, 0); i <= last; ++i) {
    const std::int32_t c = clusters[static_cast<std::size_t>(i)];
    if (c > 0 && c == current) {
      ++length;
      continue;
    }
    if (length > 0) fn(length);
    current = c;
    length = c > 0 ? 1 : 0;
  }
  if (length > 0) fn(length);
}

// Run lengths come only from a non-first instance whose cluster numbers are loaded; otherwise
// consecutive mode has no runs to measure.
bool run_lengths_known(const Hist1d2dInput& in) { return !in.first_instance && !in.clusters.empty(); }

// Widens the top by a ten-thousandth of the range so the maximum falls inside the last bin rather
// than on its outer edge: 0 to 100 becomes 0 to 100.01.
double grown(double lo, double hi) { return hi + 0.0001 * (hi - lo); }

constexpr std::int64_t kEventPart = 1 << 16;  // events of one part of a parallel pass

// Minimum and maximum of K values over the events of [start, stop] for which take(i, p) gives
// true (filling p), in parts on several threads: {lo, hi} per value; false when no event gave any.
template <int K, class Take>
bool value_limits(std::int64_t start, std::int64_t stop, const Take& take, std::array<double, 2 * K>& lim) {
  // Each part keeps its own limits and merges them under the lock. lim is written only once some
  // part has seen an event, and until then it keeps what the caller put in.
  std::mutex m;
  bool any = false;
  platform::parallel_ranges(start, stop + 1, kEventPart, [&](std::int64_t b, std::int64_t e) {
    std::array<double, 2 * K> l{};
    bool seeded = false;
    double p[K];
    for (std::int64_t i = b; i < e; ++i) {
      if (!take(i, p)) continue;
      for (int a = 0; a < K; ++a) {
        if (!seeded) l[2 * a] = l[2 * a + 1] = p[a];
        l[2 * a] = std::min(l[2 * a], p[a]);
        l[2 * a + 1] = std::max(l[2 * a + 1], p[a]);
      }
      seeded = true;
    }
    if (!seeded) return;
    const std::lock_guard<std::mutex> lock(m);
    for (int a = 0; a < K; ++a) {
      if (!any) lim[2 * a] = l[2 * a], lim[2 * a + 1] = l[2 * a + 1];
      lim[2 * a] = std::min(lim[2 * a], l[2 * a]);
      lim[2 * a + 1] = std::max(lim[2 * a + 1], l[2 * a + 1]);
    }
    any = true;
  });
  return any;
}

// The bin of every event of [start, stop] (bin_of(i): the bin, or a negative code), worked out in
// parts on several threads, then counted in one pass: add(code) for each event.
template <class BinOf, class Add>
void bin_events(std::int64_t start, std::int64_t stop, const BinOf& bin_of, const Add& add) {
  if (stop < start) return;
  // Each part writes one code per event into its own slots; the codes are then added up on this
  // thread, so add needs no locking. This costs one int32 per event.
  std::vector<std::int32_t> code(static_cast<std::size_t>(stop - start + 1));
  platform::parallel_ranges(start, stop + 1, kEventPart, [&](std::int64_t b, std::int64_t e) {
    for (std::int64_t i = b; i < e; ++i) code[static_cast<std::size_t>(i - start)] = bin_of(i);
  });
  for (const std::int32_t c : code) add(c);
}

// Floor of a / b for b != 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // Division truncates toward zero, so a nonzero remainder with opposite signs steps the quotient
  // down: -7 / 2 gives -3, then -4.
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

void hold_histogram_settings(Visualisation& v) {
  v.bins_x = std::clamp(v.bins_x, 1, kHistMaxBins);
  v.bins_y = std::clamp(v.bins_y, 1, kHistMaxBins);
  v.water_level = std::clamp(v.water_level, 0, 100);
  v.hist3d_bins = std::clamp(v.hist3d_bins, 1, kHist3dMaxBins);
}

AxisReader hist_axis(const HistAxisSources& s, int entry, int first_differential, bool ppam) {
  // Entries below kAxisChannels read the split's own axis channels; the PPAM entries and the
  // differential rows after them need the split's graph data.
  if (entry >= 0 && entry < kAxisChannels) return AxisReader(s.split, entry, s.mag);
  if (s.split.graph_data == nullptr) return {};
  if (ppam && entry == kHistPpam) return AxisReader::channel(s.split.channel(CH_PPAM), 4096.0);
  if (ppam && entry == kHistPpamSmooth) return AxisReader::channel(s.split.channel(CH_PPAM_SMOOTH), 4096.0);
  if (entry >= first_differential) {
    // Differential rows follow each other in one vector, split.n doubles each; a row that would
    // run past the vector gives an empty reader.
    const auto row = static_cast<std::size_t>(entry - first_differential);
    const auto n = static_cast<std::size_t>(s.split.n);
    if ((row + 1) * n <= s.differentials.size()) return AxisReader::doubles(s.differentials.data() + row * n, 1);
  }
  return {};
}

AxisReader day_slot_axis(std::span<const double> in_days, std::int64_t length, int max_cols, int slot) {
  if (slot < 0 || slot >= max_cols || length <= 0) return {};
  // Each slot holds length records of 5 doubles, and the value read is the second of each record:
  // with length 3, slot 2 starts at 31 and ends at 41, and that end must lie inside in_days.
  const auto base = (static_cast<std::size_t>(length) * static_cast<std::size_t>(slot)) * 5 + 1;
  if (base + (static_cast<std::size_t>(length) - 1) * 5 >= in_days.size()) return {};
  return AxisReader::doubles(in_days.data() + base, 5);
}

// ---- 1-D/2-D histogram ----

bool hist_limits_locked(const Visualisation& v) { return v.opt_1d2d_hist_lock_ranges; }

bool hist_limits(const Hist1d2dInput& in, Visualisation& v, std::vector<std::string>& console) {
  hold_histogram_settings(v);
  const bool standard = in.rule == HistRule::Standard;
  const bool x_values = in.x_kind == HistX::Value;
  std::array<double, 4> data{};
  // Only events that pass both the filter and the node and have finite values set the limits. When
  // x is not a value it reads 0 here and is replaced below.
  const bool seeded = value_limits<2>(v.start_event, v.stop_event, [&](std::int64_t i, double* p) {
    if (!in.filter.pass(i) || !in.node.pass(i)) return false;
    p[0] = x_values ? in.x(i) : 0.0, p[1] = in.y(i);
    return std::isfinite(p[0]) && std::isfinite(p[1]);  // a value that is not a number sets no limit
  }, data);
  // If no such event exists, the limits and widths are left as they were.
  if (!seeded) return false;
  double x_lo = data[0], x_hi = data[1], y_lo = data[2], y_hi = data[3];
  // Time bins count events, so x runs over bin numbers. Consecutive mode spans the shortest to the
  // longest cluster run, or 0 to 1 when runs are not known.
  if (in.x_kind == HistX::Time) {
    x_lo = 0, x_hi = v.bins_x - 1;
  } else if (in.x_kind == HistX::Consecutive) {
    console.emplace_back("Begin consecutive check");
    x_lo = 0, x_hi = 1;
    if (run_lengths_known(in)) {
      std::int64_t shortest = 0, longest = 0;
      for_each_run(in.clusters, v.start_event, v.stop_event, [&](std::int64_t n) {
        shortest = shortest == 0 ? n : std::min(shortest, n);
        longest = std::max(longest, n);
      });
      console.push_back("min seq count = " + std::to_string(shortest));
      console.push_back("max seq count = " + std::to_string(longest));
      x_lo = static_cast<double>(shortest);
      x_hi = grown(x_lo, static_cast<double>(longest));
    }
  } else if (standard) {
    x_hi = grown(x_lo, x_hi);
  }
  // Only the standard rule widens its maxima; the day series maps its exact range onto bins 0 to
  // bins - 1 in HistBinner.
  if (standard) y_hi = grown(y_lo, y_hi);
  auto& l = v.limits_1d2d;
  // Slots 0 to 3 hold the limits just found and slots 8 to 11 hold the user's. The first run after
  // user_limits_set is cleared copies the found limits in as the user's.
  l[0] = x_lo, l[1] = x_hi, l[2] = y_lo, l[3] = y_hi;
  const bool first = !v.user_limits_set;
  if (first) std::copy_n(l.begin(), 4, l.begin() + 8);
  const bool locked = hist_limits_locked(v);
  // A zero or non-finite width reads as 1, so binning never divides by zero.
  auto width = [](double lo, double hi, int bins) {
    const double w = (hi - lo) / bins;
    return w == 0 || !std::isfinite(w) ? 1.0 : w;
  };
  // While locked, the widths come from the user's limits, so the bins stay put as the data
  // changes.
  v.bin_width_x = locked ? width(l[8], l[9], v.bins_x) : width(l[0], l[1], v.bins_x);
  v.bin_width_y = locked ? width(l[10], l[11], v.bins_y) : width(l[2], l[3], v.bins_y);
  if (first) {
    v.user_bin_width_x = v.bin_width_x, v.user_bin_width_y = v.bin_width_y;
    v.user_limits_set = true;
  }
  // The exceed flags report data running past the user's limits, e.g. a found x maximum of 12
  // against a user maximum of 10.
  v.limits_exceed_x = l[0] < l[8] || l[1] > l[9];
  v.limits_exceed_y = l[2] < l[10] || l[3] > l[11];
  return true;
}

HistBinner::HistBinner(const Hist1d2dInput& in, const Visualisation& v) : in_(in) {
  // Consecutive mode is counted from cluster runs in count_1d2d, so the binner stays off and gives
  // -1 for every event.
  if (in.x_kind == HistX::Consecutive) return;
  on_ = true;
  two_d_ = v.y_axis_enabled;
  locked_ = hist_limits_locked(v);
  day_ = in.rule == HistRule::DaySeries;
  time_ = in.x_kind == HistX::Time;
  start_ = v.start_event;
  bins_x_ = std::clamp(v.bins_x, 1, kHistMaxBins);
  bins_y_ = std::clamp(v.bins_y, 1, kHistMaxBins);
  // Locked binning reads the user's limits at slot 8 instead of the found ones at slot 0.
  const std::size_t base = locked_ ? 8 : 0;
  for (std::size_t a = 0; a < 2; ++a) {
    lo_[a] = v.limits_1d2d[base + 2 * a];
    hi_[a] = v.limits_1d2d[base + 2 * a + 1];
    if (day_) {
      // The day series scales the whole range onto the bins rather than using a width, and time
      // along x spans bins_x - 1.
      width_[a] = hi_[a] - lo_[a];
      if (time_ && a == 0) width_[a] = static_cast<double>(bins_x_ - 1);
      // The day series counts nothing while either range is empty, in 1-D too.
      if (!(width_[a] != 0) || !std::isfinite(width_[a])) on_ = false;
    } else {
      width_[a] = a == 0 ? v.bin_width_x : v.bin_width_y;
      if (!(width_[a] != 0) || !std::isfinite(width_[a])) width_[a] = 1;
    }
  }
  const std::int64_t length = static_cast<std::int64_t>(v.stop_event) - v.start_event + 1;
  // Events per time bin: the day series keeps the fraction, while other rules round down to at
  // least 1. With 1000 events in 300 bins that is 3.33 or 3, and with 3 every event from 897 on is
  // clamped into bin 299.
  if (day_) per_bin_ = static_cast<double>(length) / static_cast<double>(bins_x_);
  else per_bin_ = static_cast<double>(std::max<std::int64_t>(length / bins_x_, 1));  // at least one event a bin
  if (!(per_bin_ > 0)) on_ = false;
}

std::int64_t HistBinner::axis_bin(double value, int a) const {
  if (!std::isfinite(value)) return -1;
  const auto k = static_cast<std::size_t>(a);
  // Locked limits drop values outside them instead of piling them into the end bins.
  if (locked_ && (value < lo_[k] || value > hi_[k])) return -1;
  const std::int64_t bins = a == 0 ? bins_x_ : bins_y_;
  double f = (value - lo_[k]) / width_[k];
  // In the day series the range maps onto bins 0 to bins - 1: a range of 0 to 10 over 5 bins puts
  // 5 in bin 2 and 10 in bin 4.
  if (day_) f *= static_cast<double>(bins - 1);
  // A value below the lower limit, or NaN, gives no bin; the negated compare is what catches NaN.
  if (!(f >= 0)) return -1;
  // The locked maximum (and anything the rounding puts past the row) lands in the last bin.
  return f >= static_cast<double>(bins) ? bins - 1 : static_cast<std::int64_t>(f);
}

std::int64_t HistBinner::operator()(std::int64_t i) const {
  if (!on_) return -1;
  std::int64_t xb;
  if (time_) {
    const double at = static_cast<double>(i - start_);
    // Day series: the day bin steps each time the running count passes the next multiple.
    xb = day_ ? static_cast<std::int64_t>(std::ceil((at + 1) / per_bin_)) - 1 : static_cast<std::int64_t>(at / per_bin_);
    xb = std::clamp<std::int64_t>(xb, 0, bins_x_ - 1);
  } else {
    xb = axis_bin(in_.x(i), 0);
    if (xb < 0) return -1;
  }
  if (!two_d_) return xb;
  const std::int64_t yb = axis_bin(in_.y(i), 1);
  // 2-D cells run row by row with x fastest: y bin 2 and x bin 3 of 10 columns give cell 23.
  return yb < 0 ? -1 : yb * bins_x_ + xb;
}

void count_1d2d(const Hist1d2dInput& in, const Visualisation& v, std::span<double> counts) {
  // Only the cells that both the grid and counts hold are cleared and counted.
  const std::size_t cells = std::min(cells_of(v), counts.size());
  std::fill_n(counts.begin(), cells, 0.0);
  if (cells == 0) return;
  const std::int64_t start = v.start_event, stop = v.stop_event;
  if (in.x_kind == HistX::Consecutive) {
    // Without known runs, every passing event is counted in bin 0.
    if (!run_lengths_known(in)) {
      for (std::int64_t i = start; i <= stop; ++i)
        if (in.filter.pass(i) && in.node.pass(i)) counts[0] += 1;
      return;
    }
    const bool locked = hist_limits_locked(v);
    const double lo = locked ? v.limits_1d2d[8] : v.limits_1d2d[0];
    const double w = v.bin_width_x != 0 ? v.bin_width_x : 1.0;
    const double last = static_cast<double>(std::min<std::size_t>(static_cast<std::size_t>(v.bins_x), cells) - 1);
    // A run of length n goes to bin (n + 1 - lo) / w, rounded down and clamped into the row, so
    // with lo 2 and width 1 a run of 4 lands in bin 3.
    for_each_run(in.clusters, start, stop, [&](std::int64_t n) {
      const double f = (static_cast<double>(n) + 1 - lo) / w;
      counts[static_cast<std::size_t>(std::clamp(std::isfinite(f) ? f : 0.0, 0.0, last))] += 1;
    });
    return;
  }
  const HistBinner bin(in, v);
  // A binner that is off counts nothing, leaving every cell at 0.
  if (!bin.counts_events()) return;
  double* c = counts.data();
  bin_events(start, stop, [&](std::int64_t i) {
    // Events failing the filter or node get -1 and are skipped when added.
    return in.filter.pass(i) && in.node.pass(i) ? static_cast<std::int32_t>(bin(i)) : -1;
  }, [c](std::int32_t b) {
    if (b >= 0) c[b] += 1;
  });
}

double hist_heights(std::span<const double> counts, bool log, std::span<double> heights) {
  const std::size_t n = std::min(counts.size(), heights.size());
  double top = 0;
  for (std::size_t c = 0; c < n; ++c) {
    // Log heights take the natural log of the count and give 0 for empty bins, so a bin holding
    // one event also stands at 0.
    const double h = log ? (counts[c] > 0 ? std::log(counts[c]) : 0.0) : counts[c];
    heights[c] = h;
    top = std::max(top, h);
  }
  return top;
}

void hist_cumulative(Visualisation& v, std::span<const double> counts) {
  v.hist_counts_1d.fill(0);
  v.hist_cumulative.fill(0);
  const std::size_t bins = std::min({static_cast<std::size_t>(std::max(v.bins_x, 0)), counts.size(), kHistogramBins1d});
  // The 1-D histogram along x: a 2-D histogram's counts summed over its rows (the marginal), the
  // 1-D mode's own bins (its other rows stay empty).
  const std::size_t stride = static_cast<std::size_t>(std::max(v.bins_x, 1));
  const std::size_t rows =
      v.y_axis_enabled ? std::min(static_cast<std::size_t>(std::max(v.bins_y, 1)), counts.size() / stride) : 1;
  // Sums are int32, and bins past kHistogramBins1d are left out of the curve.
  std::int32_t sum = 0, top = 0;
  for (std::size_t x = 0; x < bins; ++x) {
    double column = 0;
    for (std::size_t y = 0; y < rows; ++y) column += counts[y * stride + x];
    v.hist_counts_1d[x] = static_cast<std::int32_t>(column);
    sum += v.hist_counts_1d[x];
    v.hist_cumulative[x] = sum;
    top = std::max(top, sum);
  }
  v.cumulative_max = top;
  // With columns of 10, 30 and 60, the running sums are 10, 40 and 100, the 95 % mark is 95, the
  // first bin above it is bin 2, and the rise is (100 - 10) * 0.95 / 100 = 0.855.
  v.cumulative_95 = top * 0.95;
  v.cumulative_rise_95 = top > 0 ? (top - v.hist_cumulative[0]) * 0.95 / top : 0.0;
  // When no running sum passes the mark, as with no events, the bin stays at the bin count.
  v.cumulative_95_bin = static_cast<double>(bins);
  for (std::size_t x = 0; x < bins; ++x)
    if (v.hist_cumulative[x] > v.cumulative_95) {
      v.cumulative_95_bin = static_cast<double>(x);
      break;
    }
}

// Monotone chain over bin points: they are sorted by x then y and duplicates are removed. A lower
// chain is built left to right and an upper chain back, popping any point that does not turn left,
// so collinear points are dropped. Fewer than two distinct points come back as they are.
std::vector<BinPoint> convex_hull(std::vector<BinPoint> p) {
  auto less = [](const BinPoint& a, const BinPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  if (!std::is_sorted(p.begin(), p.end(), less)) std::sort(p.begin(), p.end(), less);
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 2) return p;
  auto cross = [](const BinPoint& o, const BinPoint& a, const BinPoint& b) {
    // The cross product is taken in 64 bits so bin coordinates cannot overflow it.
    return static_cast<std::int64_t>(a.x - o.x) * (b.y - o.y) - static_cast<std::int64_t>(a.y - o.y) * (b.x - o.x);
  };
  std::vector<BinPoint> h(2 * p.size());
  std::size_t k = 0;
  for (const BinPoint& q : p) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], q) <= 0) --k;
    h[k++] = q;
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The last point added repeats the first, so it is cut.
  h.resize(k - 1);
  return h;
}

// Marks the bins along one hull edge in hull_mask, one per row when steep and one per column
// otherwise, rounding down: (0,0) to (3,1) marks x 0, 1 and 2 at y 0 and x 3 at y 1. Bins outside
// the grid are not marked.
void fill_hull_mask(Visualisation& v, int x1, int y1, int x2, int y2) {
  const int bx = v.bins_x, by = v.bins_y;
  grow_cells(v.hull_mask, cells_of(v));
  auto mark = [&](std::int64_t x, std::int64_t y) {
    if (x >= 0 && y >= 0 && x < bx && y < by) v.hull_mask[static_cast<std::size_t>(y * bx + x)] = 1;
  };
  const std::int64_t dx = x2 - x1, dy = y2 - y1;
  if (dx == 0 && dy == 0) {
    mark(x1, y1);
  } else if (std::abs(dy) >= std::abs(dx)) {
    // Steep (rising or falling): one bin per row, at x = floor of the segment's x in that row.
    for (std::int64_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y) mark(x1 + floor_div((y - y1) * dx, dy), y);
  } else {
    for (std::int64_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) mark(x, y1 + floor_div((x - x1) * dy, dx));
  }
}

void hist_hull(Visualisation& v, std::span<const double> heights) {
  const int bx = v.bins_x, by = v.bins_y;
  const std::size_t cells = std::min(cells_of(v), heights.size());
  // The mask is cleared to the grid's size on each call, and the hull points, indices and levels
  // start empty.
  v.hull_mask.assign(cells_of(v), 0);
  v.hull_points_x.clear(), v.hull_points_y.clear(), v.hull_index.clear(), v.water_levels.clear();
  v.hull_total = 0;
  for (std::size_t c = 0; c < cells; ++c) v.hull_total += heights[c];
  // Column by column: the points come sorted for the monotone chain.
  std::vector<BinPoint> points;
  for (int x = 0; x < bx; ++x)
    for (int y = 0; y < by; ++y) {
      const auto c = static_cast<std::size_t>(y) * static_cast<std::size_t>(bx) + static_cast<std::size_t>(x);
      if (c < cells && heights[c] > 0) points.push_back({x, y});
    }
  v.hull_area = 0;
  v.hull_centre_x = v.hull_centre_y = 0;
  v.water_level_count = 0;
  if (points.empty()) return;
  // The centre is the middle of the box around the occupied bins; the points are sorted by x, so
  // the first and last give the x range.
  int x_lo = points.front().x, x_hi = points.back().x, y_lo = points.front().y, y_hi = y_lo;
  for (const BinPoint& p : points) y_lo = std::min(y_lo, p.y), y_hi = std::max(y_hi, p.y);
  v.hull_centre_x = (x_lo + x_hi) / 2.0;
  v.hull_centre_y = (y_lo + y_hi) / 2.0;
  const std::vector<BinPoint> hull = convex_hull(points);
  for (std::size_t j = 0; j < hull.size(); ++j) {
    const BinPoint& a = hull[j];
    const BinPoint& b = hull[(j + 1) % hull.size()];
    v.hull_points_x.push_back(static_cast<float>(a.x));
    v.hull_points_y.push_back(static_cast<float>(a.y));
    // hull_index gives each corner's position among the occupied points, found by binary search on
    // their sorted order.
    const auto at = std::lower_bound(points.begin(), points.end(), a,
                                     [](const BinPoint& p, const BinPoint& q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
    v.hull_index.push_back(static_cast<std::int32_t>(at - points.begin()));
    // Each edge joins a corner to the next one, and the last corner back to the first.
    fill_hull_mask(v, a.x, a.y, b.x, b.y);
  }
  // Each row filled between its first and last marked bin.
  for (int y = 0; y < by; ++y) {
    auto row = v.hull_mask.begin() + static_cast<std::ptrdiff_t>(y) * bx;
    const auto first = std::find(row, row + bx, 1);
    if (first == row + bx) continue;
    // last is one past the last marked bin, so a row marked at 2 and 5 fills bins 2 to 5 and adds
    // 4 to hull_area.
    const auto last = std::find(std::make_reverse_iterator(row + bx), std::make_reverse_iterator(row), 1).base();
    std::fill(first, last, 1);
    v.hull_area += static_cast<std::int32_t>(last - first);
  }
  std::vector<double> levels;
  levels.reserve(points.size());
  // The water levels are the distinct heights of the occupied bins, lowest first.
  for (const BinPoint& p : points) levels.push_back(heights[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(bx) + static_cast<std::size_t>(p.x)]);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  v.water_levels.assign(levels.begin(), levels.end());
  v.water_level_count = static_cast<std::int32_t>(levels.size());
}

void hist_water_curves(Visualisation& v, std::span<const double> heights) {
  const std::size_t cells = std::min(cells_of(v), heights.size());
  double top = 0;
  for (std::size_t c = 0; c < cells; ++c) top = std::max(top, heights[c]);
  // Levels go in 1 % steps of the highest bin.
  auto level = [top](int p) { return p / 100.0 * top; };
  // Per bin, the highest level it reaches; then the sums above each level from the top down.
  std::array<double, kWaterLevelSteps> sum{};
  std::array<std::int64_t, kWaterLevelSteps> count{};
  for (std::size_t c = 0; c < cells; ++c) {
    const double h = heights[c];
    if (!(h > 0)) continue;
    // The first guess from the ratio is corrected in both directions, so b ends as the highest
    // step with level(b) <= h.
    int b = std::clamp(static_cast<int>(h / top * 100.0), 0, 100);
    while (b < 100 && level(b + 1) <= h) ++b;
    while (b > 0 && level(b) > h) --b;
    sum[static_cast<std::size_t>(b)] += h;
    ++count[static_cast<std::size_t>(b)];
  }
  v.level_volume.assign(kWaterLevelSteps, 0.0f);
  v.level_bins.assign(kWaterLevelSteps, 0);
  double s = 0;
  std::int64_t n = 0;
  // Summing from the top, level_volume[p] is the height standing above level p over all bins that
  // reach it, and level_bins[p] is their number: with a top of 10 and bins of 10 and 4, level 50
  // gives a volume of 5 from one bin.
  for (int p = 100; p >= 0; --p) {
    s += sum[static_cast<std::size_t>(p)];
    n += count[static_cast<std::size_t>(p)];
    v.level_volume[static_cast<std::size_t>(p)] = static_cast<float>(s - static_cast<double>(n) * level(p));
    v.level_bins[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(n);
  }
}

// Share of the summed heights that stands above level p, in percent; 0 when there is no hull
// total.
double percent_data(const Visualisation& v, int p) {
  const auto i = static_cast<std::size_t>(std::clamp(p, 0, 100));
  return v.hull_total > 0 && i < v.level_volume.size() ? v.level_volume[i] / v.hull_total * 100.0 : 0.0;
}

// Bins reaching level p, as a percent of the hull's area.
double percent_hull(const Visualisation& v, int p) {
  const auto i = static_cast<std::size_t>(std::clamp(p, 0, 100));
  return v.hull_area > 0 && i < v.level_bins.size() ? 100.0 * v.level_bins[i] / v.hull_area : 0.0;
}

int hist_bin_kmeans(Visualisation& v, std::span<const double> heights, const RandomSource& random) {
  hold_histogram_settings(v);
  const std::int64_t bx = v.bins_x, by = v.bins_y;
  const std::size_t cells = std::min(cells_of(v), heights.size());
  const int k = std::clamp<int>(v.kmeans_k, 1, static_cast<int>(kKmeansNodes));
  // Two tag grids sit side by side: each pass writes one and compares it with the other, which
  // holds the tags of the pass before.
  grow_cells(v.kmeans_bin_tag, 2 * cells_of(v));
  std::fill_n(v.kmeans_bin_tag.begin(), 2 * cells_of(v), 0);
  std::array<std::int64_t, kKmeansNodes> col{}, row{};
  for (int j = 0; j < k; ++j) {
    // Nodes start at random bins of the grid.
    col[static_cast<std::size_t>(j)] = random() % static_cast<std::uint32_t>(bx);
    row[static_cast<std::size_t>(j)] = random() % static_cast<std::uint32_t>(by);
  }
  std::vector<std::int32_t> occupied;
  for (std::size_t c = 0; c < cells; ++c)
    if (heights[c] > 0) occupied.push_back(static_cast<std::int32_t>(c));
  std::int32_t* tags = v.kmeans_bin_tag.data();
  int passes = 0, buffer = 0;
  std::array<double, kKmeansNodes> w{}, wr{}, wc{};
  std::array<std::int32_t, kKmeansNodes> members{};
  // Each pass tags every occupied bin with its nearest node (1 to k, by squared distance, with the
  // first node winning ties), then moves each node to its height-weighted mean bin, rounded down;
  // a node with no weight stays where it is. The first pass always counts as changed because the
  // other grid is zero, and the loop stops after a pass that changes no tag or after
  // kBinKmeansPasses passes.
  for (int pass = 0; pass < kBinKmeansPasses; ++pass) {
    buffer = pass % 2;
    std::int32_t* now = tags + static_cast<std::size_t>(buffer) * cells_of(v);
    const std::int32_t* before = tags + static_cast<std::size_t>(1 - buffer) * cells_of(v);
    bool changed = false;
    w.fill(0), wr.fill(0), wc.fill(0), members.fill(0);
    for (const std::int32_t c : occupied) {
      const std::int64_t x = c % bx, y = c / bx;
      int best = 0;
      std::int64_t best_d = -1;
      for (int j = 0; j < k; ++j) {
        const std::int64_t ddx = x - col[static_cast<std::size_t>(j)], ddy = y - row[static_cast<std::size_t>(j)];
        const std::int64_t d = ddx * ddx + ddy * ddy;
        if (best_d < 0 || d < best_d) best_d = d, best = j;
      }
      now[c] = best + 1;
      changed = changed || before[c] != best + 1;
      const double h = heights[static_cast<std::size_t>(c)];
      const auto b = static_cast<std::size_t>(best);
      w[b] += h, wr[b] += h * static_cast<double>(y), wc[b] += h * static_cast<double>(x);
      ++members[b];
    }
    for (std::size_t j = 0; j < static_cast<std::size_t>(k); ++j)
      if (w[j] > 0) {
        row[j] = static_cast<std::int64_t>(wr[j] / w[j]);
        col[j] = static_cast<std::int64_t>(wc[j] / w[j]);
      }
    passes = pass + 1;
    if (!changed) break;
  }
  // The last tags are copied so they end in the first grid.
  if (buffer == 1) std::copy_n(tags + cells_of(v), cells_of(v), tags);
  for (std::size_t j = 0; j < kKmeansNodes; ++j) {
    const bool used = j < static_cast<std::size_t>(k);
    v.kmeans_node_x[j] = used ? static_cast<float>(col[j]) : 0.0f;
    v.kmeans_node_y[j] = used ? static_cast<float>(row[j]) : 0.0f;
    v.kmeans_node_z[j] = 0.0f;
    // kmeans_count is the number of bins in each node, not their weight; nodes past k are zeroed.
    v.kmeans_count[j] = used ? members[j] : 0;
  }
  return passes;
}

int test_2d_array(const Visualisation& v, int col, int row) {
  if (col < 0 || row < 0 || col >= v.bins_x || row >= v.bins_y) return 0;
  const auto c = static_cast<std::size_t>(row) * static_cast<std::size_t>(v.bins_x) + static_cast<std::size_t>(col);
  // Returns 1 for a bin inside the grid that stands above water and has no island id yet.
  return cell(v.hist_water_mask, c) != 0 && cell(v.hist_island_id, c) == 0 ? 1 : 0;
}

void check_island_points(Visualisation& v, int row, int col, std::vector<std::int32_t>& grow) {
  // Checks the eight neighbours and the bin itself; each free one is set to 1 so it is queued only
  // once.
  for (int r = row - 1; r <= row + 1; ++r)
    for (int c = col - 1; c <= col + 1; ++c)
      if (test_2d_array(v, c, r) == 1) {
        const auto at = static_cast<std::int32_t>(r * v.bins_x + c);
        v.hist_island_id[static_cast<std::size_t>(at)] = 1;
        grow.push_back(at);
      }
}

void hist_islands(Visualisation& v, std::span<const double> heights) {
  hold_histogram_settings(v);
  const std::size_t cells = cells_of(v);
  grow_cells(v.hist_island_id, kHistogramBins2d);
  grow_cells(v.hist_water_mask, kHistogramBins2d);
  std::fill(v.hist_island_id.begin(), v.hist_island_id.end(), 0);
  std::fill(v.hist_water_mask.begin(), v.hist_water_mask.end(), 0);
  // The water mask takes bins above water_level percent of hist_max_height; without water_mark no
  // bin is above water and no island is found.
  const double level = v.water_level / 100.0 * v.hist_max_height;
  if (v.water_mark)
    for (std::size_t c = 0; c < std::min(cells, heights.size()); ++c) v.hist_water_mask[c] = heights[c] > level ? 1 : 0;
  // Island ids start at 2, since 1 marks a queued bin; islands_present counts the islands found.
  std::int32_t next = 2;
  std::vector<std::int32_t> grow;
  grow.reserve(cells);
  for (std::size_t c = 0; c < cells; ++c) {
    const int col = static_cast<int>(c % static_cast<std::size_t>(v.bins_x)), row = static_cast<int>(c / static_cast<std::size_t>(v.bins_x));
    if (test_2d_array(v, col, row) == 0) continue;
    // One breadth-first fill: every queued bin takes the island's number and queues its neighbours.
    grow.assign(1, static_cast<std::int32_t>(c));
    v.hist_island_id[c] = 1;
    for (std::size_t head = 0; head < grow.size(); ++head) {
      const std::int32_t at = grow[head];
      v.hist_island_id[static_cast<std::size_t>(at)] = next;
      check_island_points(v, at / v.bins_x, at % v.bins_x, grow);
    }
    ++next;
  }
  v.islands_present = next - 2;
}

bool hist_selections(const Hist1d2dInput& in, Visualisation& v, std::span<std::int32_t> marked,
                     std::span<std::int32_t> node_tag, std::vector<std::string>& console) {
  const bool island = v.select_island_request, tag_islands = v.tag_islands_request, bins = v.select_bins_request;
  const int row_value = v.row_marked_event_value;
  // Each request flag is cleared when read, so it acts once; with none set, nothing is changed and
  // false is returned.
  v.select_island_request = v.tag_islands_request = v.select_bins_request = false;
  v.row_marked_event_value = 0;
  if (!island && !tag_islands && !bins && row_value == 0) return false;
  const std::size_t cells = cells_of(v);
  const std::int64_t bx = v.bins_x, by = v.bins_y;
  // An island beyond those found selects nothing.
  const bool island_ok = v.island_selected >= 1 && v.island_selected <= v.islands_present;
  // Island ids are one more than the island number.
  const std::int32_t chosen = v.island_selected + 1;
  const std::int32_t tag = v.selection_tag;
  const HistBinner bin(in, v);
  // Events are walked only up to the shorter of the view and the two outputs.
  const std::int64_t last = std::min<std::int64_t>(v.stop_event, static_cast<std::int64_t>(std::min(marked.size(), node_tag.size())) - 1);
  auto each_binned = [&](const auto& fn) {
    if (!bin.counts_events()) return;
    for (std::int64_t i = std::max<std::int32_t>(v.start_event, 0); i <= last; ++i) {
      if (!in.filter.pass(i) || !in.node.pass(i)) continue;
      const std::int64_t c = bin(i);
      if (c >= 0 && static_cast<std::size_t>(c) < cells) fn(static_cast<std::size_t>(i), static_cast<std::size_t>(c));
    }
  };
  if (island) {
    if (island_ok)
      each_binned([&](std::size_t i, std::size_t c) {
        // Events in the chosen island take the selection tag in both outputs.
        if (cell(v.hist_island_id, c) == chosen) marked[i] = node_tag[i] = tag;
      });
    console.push_back("mode tag --> " + std::to_string(tag));
  }
  // Each binned event's node tag becomes its bin's island id less one.
  if (tag_islands) each_binned([&](std::size_t i, std::size_t c) { node_tag[i] = cell(v.hist_island_id, c) - 1; });
  if (bins)
    each_binned([&](std::size_t i, std::size_t c) {
      const std::int64_t x = static_cast<std::int64_t>(c) % bx, y = static_cast<std::int64_t>(c) / bx;
      // Rows of the selection are counted from the top.
      const auto flag = static_cast<std::size_t>((by - 1 - y) * bx + x);
      // With 4 rows, bin row 0 reads flag row 3.
      const bool selected = flag < cells && cell(v.hist_bin_selected, flag) != 0;
      if (selected || (island_ok && cell(v.hist_island_id, c) == chosen)) marked[i] = node_tag[i] = tag;
    });
  if (row_value > 0)
    each_binned([&](std::size_t i, std::size_t c) {
      const std::size_t row = c / static_cast<std::size_t>(bx);
      // Events whose bin lies in a flagged row take row_value, in marked only.
      if (row < v.row_flags.size() && v.row_flags[row]) marked[i] = row_value;
    });
  return true;
}

// ---- 3-D histogram ----

double Hist3dAxis::edge(std::int64_t k) const {
  // The last edge is hi itself, so rounding cannot put it below the top value.
  if (k >= n) return hi;
  return lo + (hi - lo) * static_cast<double>(k) / static_cast<double>(n);
}

std::int64_t Hist3dAxis::bin(double value) const {
  // Values outside lo to hi, NaN, and an empty or zero-width axis give no bin; hi itself lands in
  // bin n - 1 through the clamp.
  if (n <= 0 || !(hi > lo) || !(value >= lo && value <= hi)) return -1;
  const double f = (value - lo) / (hi - lo) * static_cast<double>(n);
  auto k = std::clamp<std::int64_t>(static_cast<std::int64_t>(f), 0, n - 1);
  // The quotient's rounding may put a value next to an edge one bin off: the edges decide.
  while (k > 0 && value < edge(k)) --k;
  while (k < n - 1 && value >= edge(k + 1)) ++k;
  return k;
}

Hist3dAxis hist3d_axis(const Visualisation& v, int a) {
  // Each axis takes its lo, hi pair from hist3d_range in x, y, z order.
  const auto i = static_cast<std::size_t>(2 * std::clamp(a, 0, 2));
  return {v.hist3d_range[i], v.hist3d_range[i + 1], std::clamp<std::int64_t>(v.hist3d_bins, 0, kHist3dMaxBins)};
}

Hist3dResult build_hist3d(const Hist3dInput& in, Visualisation& v, std::span<std::int32_t> bins,
                          std::span<double> target, std::span<double> origin) {
  Hist3dResult r;
  hold_histogram_settings(v);
  const std::int64_t n = v.hist3d_bins;
  // The cube has hist3d_bins cubed cells, cut to what bins and target hold.
  const auto n3 = std::min({static_cast<std::size_t>(n * n * n), bins.size(), target.size()});
  std::fill_n(bins.begin(), n3, 0);
  std::array<double, 6> data{};
  const bool seeded = value_limits<3>(v.start_event, v.stop_event, [&](std::int64_t i, double* p) {
    if (!in.filter.pass(i)) return false;
    p[0] = in.x(i), p[1] = in.y(i), p[2] = in.z(i);
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
  }, data);
  // Data limits go to limits_2d3d slots 0 to 5 only when some event gave finite values; slots 8 to
  // 13 hold the user's.
  if (seeded) std::copy(data.begin(), data.end(), v.limits_2d3d.begin());
  // The morph origin is zeroed only on the first build.
  if (!v.morph_origin_ready) std::fill_n(origin.begin(), std::min(n3, origin.size()), 0.0);
  r.locked = v.limits_locked;
  std::array<double, 6> lim = data;
  if (r.locked) std::copy_n(v.limits_2d3d.begin() + 8, 6, lim.begin());
  v.hist3d_range = lim;
  // Without data or locked limits, or with any axis of zero width, nothing is counted and the cube
  // stays 0.
  const bool ranges = (seeded || r.locked) && lim[1] - lim[0] != 0 && lim[3] - lim[2] != 0 && lim[5] - lim[4] != 0;
  if (ranges) {
    const std::array<Hist3dAxis, 3> axis{hist3d_axis(v, 0), hist3d_axis(v, 1), hist3d_axis(v, 2)};
    constexpr std::int32_t kSkipped = -1, kOutOfBounds = -2;
    const bool locked = r.locked;
    std::int32_t* cube = bins.data();
    bin_events(v.start_event, v.stop_event, [&](std::int64_t i) -> std::int32_t {
      if (!in.filter.pass(i)) return kSkipped;
      const double x = in.x(i), y = in.y(i), z = in.z(i);
      // Under locked limits, finite events outside them are skipped and not counted as out of
      // bounds.
      if (locked && !(x >= lim[0] && x <= lim[1] && y >= lim[2] && y <= lim[3] && z >= lim[4] && z <= lim[5]) &&
          std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
        return kSkipped;  // outside the user limits
      // A value that is not a number (or an infinite one past the data limits) has no bin.
      const std::int64_t bx = axis[0].bin(x), by = axis[1].bin(y), bz = axis[2].bin(z);
      if (bx < 0 || by < 0 || bz < 0) return kOutOfBounds;
      // x runs fastest, then y, then z.
      return static_cast<std::int32_t>((bz * n + by) * n + bx);
    }, [&](std::int32_t at) {
      // Events with values that are not finite are counted as out of bounds.
      if (at >= 0 && static_cast<std::size_t>(at) < n3) ++cube[at];
      else if (at == kOutOfBounds) ++r.out_of_bounds;
    });
  }
  v.morph_origin_ready = true;
  // target receives the cell counts as doubles.
  for (std::size_t c = 0; c < n3; ++c) target[c] = bins[c];
  if (n3 > 0) {
    // Records the smallest and largest cell counts of the cube.
    const auto [lo, hi] = std::minmax_element(bins.begin(), bins.begin() + static_cast<std::ptrdiff_t>(n3));
    v.hist3d_min_count = *lo;
    v.hist3d_max_count = *hi;
  }
  return r;
}

}  // namespace trevant
