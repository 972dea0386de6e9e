/*
 * Counts static-acceleration directions into "urchin" histograms. For each vector in
 * gsphere_vectors, events of two ranges whose direction falls inside a cone around it are binned
 * by the magnitudes from acc_magnitudes; the two counts are then scaled to equal length and their
 * difference is kept. UrchinState carries the results to urchin_export_text and
 * draw_urchin_histograms, so urchin_histograms must run first. Alongside these, the file rotates
 * raw acceleration over a range, marks events near a reference direction, measures path lengths
 * between zero crossings, and places events at a distance set by a chosen channel.
 * min_max_of_selections fills maxminarray, which distance_selection_vector reads.
 */
#include "vis3d/builders/urchin.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/channels.h"
#include "platform/text.h"

namespace trevant {
namespace {

constexpr double kG = 4096.0;

// The upper end is n itself, because every caller uses the result as the exclusive end of a
// half-open range.
std::int64_t clamp_event(std::int64_t e, std::int64_t n) { return std::clamp<std::int64_t>(e, 0, n); }

// The cosine of the angle between v and d; false for a zero vector.
bool cosine(const std::array<double, 3>& v, const std::array<double, 3>& d, double& out) {
  const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const double ld = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Writing the test as !(x > 0) also rejects NaN lengths.
  if (!(lv > 0) || !(ld > 0)) return false;
  out = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / (lv * ld);
  return true;
}

std::array<double, 3> static_acc(const SplitView& split, std::int64_t i) {
  return {split.at(CH_ACC_STATIC_X, i) / kG, split.at(CH_ACC_STATIC_Y, i) / kG, split.at(CH_ACC_STATIC_Z, i) / kG};
}

int held_bins(int bins) { return std::clamp(bins, 1, kUrchinBins); }

std::string num(double v) { return platform::format_shortest(v); }

}  // namespace

const std::array<DistanceChannel, kDistanceSelections>& distance_channels() {
  // The index is the selection number. Entries with channel -1 have no channel, so
  // distance_selection_vector gives those selections unit radius; entry 0 is never scanned by
  // min_max_of_selections.
  static const std::array<DistanceChannel, kDistanceSelections> t{{{-1, 1},
                                                                    {CH_PRESSURE, 1},
                                                                    {CH_PRESSURE_SMOOTH, 1},
                                                                    {CH_TEMPERATURE, 1},
                                                                    {-1, 1},
                                                                    {CH_VEDBA, 1},
                                                                    {CH_VESBA, 1},
                                                                    {CH_ODBA, 1},
                                                                    {CH_VESBA_PLUS, 1},
                                                                    {CH_MARKED_EVENTS, 1}}};
  return t;
}

// Source 0 is the length of the raw acceleration in units of 4096, capped at 15; for example, raw
// (4096, 0, 0) gives 1. Sources 1 to 4 are one channel divided by 4096. Any other source, or a
// missing split, leaves zeros.
std::vector<double> acc_magnitudes(const SplitView& split, int source) {
  std::vector<double> out(static_cast<std::size_t>(std::max<std::int64_t>(split.n, 0)), 0.0);
  if (split.graph_data == nullptr) return out;
  static constexpr int kSources[] = {-1, CH_VEDBA, CH_ODBA, CH_VESBA, CH_VESBA_PLUS};
  if (source == 0) {
    const std::int32_t *x = split.channel(CH_ACC_X), *y = split.channel(CH_ACC_Y), *z = split.channel(CH_ACC_Z);
    for (std::int64_t i = 0; i < split.n; ++i) {
      const double a = x[i] / kG, b = y[i] / kG, c = z[i] / kG;
      out[static_cast<std::size_t>(i)] = std::min(std::sqrt(a * a + b * b + c * c), 15.0);
    }
  } else if (source > 0 && source < 5) {
    const std::int32_t* c = split.channel(kSources[source]);
    for (std::int64_t i = 0; i < split.n; ++i) out[static_cast<std::size_t>(i)] = c[i] / kG;
  }
  return out;
}

// The argument is in quarter degrees: 40 means 10 degrees, which is then scaled by 0.7853975 per
// 45 degrees before the cosine. A wider angle gives a smaller cosine and so accepts more events.
double urchin_accept_cosine(int quarter_degrees) { return std::cos(quarter_degrees * 0.25 / 45.0 * 0.7853975); }

std::int64_t urchin_histograms(const SplitView& split, std::span<const double> acc_magnitude,
                               const UrchinSettings& s, UrchinRange r1, UrchinRange r2, UrchinState& u) {
  const std::size_t dirs = u.gsphere_vectors.size();
  const int B = held_bins(s.bins);
  const auto cells = dirs * kUrchinBins;
  // Every histogram is reset and resized on each call, laid out as direction x kUrchinBins + bin,
  // even though only the first B bins are filled.
  u.gsphere_hist.assign(cells, 0.0);
  u.gsphere_hist2.assign(cells, 0.0);
  u.gsphere_hist3.assign(cells, 0.0);
  u.gsphere_hist3_col.assign(cells, 0);
  u.opengl_2d_hist_max.assign(dirs, 0);
  u.opengl_2d_hist_max2.assign(dirs, 0);
  u.opengl_2d_hist_max3.assign(dirs, 0);
  u.range1 = r1;
  u.range2 = r2;
  u.bins = B;
  std::int64_t alerts = 0;
  const std::int64_t n = std::min<std::int64_t>(split.n, static_cast<std::int64_t>(acc_magnitude.size()));
  // Each event counts for the first direction in order whose cone takes it.
  const auto count = [&](UrchinRange r, std::vector<double>& hist) {
    const std::int64_t b = clamp_event(r.start, n), e = clamp_event(r.stop, n);
    for (std::int64_t i = b; i < e; ++i) {
      const std::array<double, 3> v = static_acc(split, i);
      for (std::size_t d = 0; d < dirs; ++d) {
        double c = 0;
        if (!cosine(v, u.gsphere_vectors[d], c) || !(c > s.cos_accept)) continue;
        const double m = acc_magnitude[static_cast<std::size_t>(i)];
        // An event at or above max_amplitude, or any event when max_amplitude is 0 or less, still
        // claims its direction through the break but is counted nowhere. For example, magnitude 2
        // with max 4 and B = 11 gives 2 / 4 x 10 = bin 5.
        if (m < s.max_amplitude && s.max_amplitude > 0) {
          const int bin = std::clamp(static_cast<int>(m / s.max_amplitude * (B - 1)), 0, B - 1);
          double& cell = hist[d * kUrchinBins + static_cast<std::size_t>(bin)];
          cell += 1;
          // The test is equality with kUrchinBinAlert + 1, so each cell adds to alerts once per
          // call, at the moment it passes the limit.
          if (cell == static_cast<double>(kUrchinBinAlert + 1)) ++alerts;
        }
        break;
      }
    }
  };
  count(r1, u.gsphere_hist);
  count(r2, u.gsphere_hist2);
  // The shorter range's counts are scaled to the longer one's length.
  const double l1 = static_cast<double>(r1.length()), l2 = static_cast<double>(r2.length());
  double k1 = 1, k2 = 1;
  if (l1 > 0 && l2 > 0) {
    // For example, 100 events in range 1 and 50 in range 2 give k2 = 2.
    if (l1 > l2) k2 = l1 / l2;
    else if (l2 > l1) k1 = l2 / l1;
  }
  for (std::size_t c = 0; c < cells; ++c) {
    const double a = u.gsphere_hist[c] * k1, b = u.gsphere_hist2[c] * k2;
    // select 1 computes range 2 minus range 1; any other value computes the reverse. hist3 keeps
    // the size of the difference, and hist3_col is 1 when it was negative.
    const double diff = s.select == 1 ? b - a : a - b;
    u.gsphere_hist3[c] = std::fabs(diff);
    u.gsphere_hist3_col[c] = diff < 0 ? 1 : 0;
  }
  for (std::size_t d = 0; d < dirs; ++d) {
    const auto largest = [&](const std::vector<double>& h) {
      const auto* p = h.data() + d * kUrchinBins;
      // The largest is taken over all kUrchinBins cells and truncated to int32.
      return static_cast<std::int32_t>(*std::max_element(p, p + kUrchinBins));
    };
    u.opengl_2d_hist_max[d] = largest(u.gsphere_hist);
    u.opengl_2d_hist_max2[d] = largest(u.gsphere_hist2);
    u.opengl_2d_hist_max3[d] = largest(u.gsphere_hist3);
  }
  return alerts;
}

std::string urchin_export_text(const UrchinState& u) {
  std::string out;
  const auto range_line = [&](int k, UrchinRange r) {
    out += "Urchin " + std::to_string(k) + " start:," + std::to_string(r.start) + ",stop:," + std::to_string(r.stop) +
           "\n";
  };
  range_line(1, u.range1);
  range_line(2, u.range2);
  const double l1 = static_cast<double>(u.range1.length()), l2 = static_cast<double>(u.range2.length());
  if (l1 > 0 && l2 > 0) {
    // Repeats the length scaling used by urchin_histograms, so a reader can rebuild the scaled
    // counts.
    if (l1 > l2) out += "Urchin 1 larger than 2 so multiply urchin 2 bins by: " + num(l1 / l2) + "\n";
    else if (l2 > l1) out += "Urchin 2 larger than 1 so multiply urchin 1 bins by: " + num(l2 / l1) + "\n";
  }
  const std::size_t dirs = u.gsphere_vectors.size();
  for (int c = 0; c < 3; ++c) {
    out += c == 0 ? "X," : c == 1 ? "Y," : "Z,";
    // Each coordinate is followed by empty fields, so the four columns per direction line up with
    // the count blocks below.
    for (std::size_t d = 0; d < dirs; ++d) out += num(u.gsphere_vectors[d][static_cast<std::size_t>(c)]) + ",,,,";
    out += "\n";
  }
  out += ",";
  for (std::size_t d = 1; d <= dirs; ++d) {
    const std::string f = "F#" + std::to_string(d);
    out += f + " U#1," + f + " U#2," + f + " U#3,,";
  }
  out += "\n";
  const std::size_t cells = dirs * kUrchinBins;
  const bool whole = u.gsphere_hist.size() >= cells && u.gsphere_hist2.size() >= cells &&
                     u.gsphere_hist3.size() >= cells && u.gsphere_hist3_col.size() >= cells;
  // Rows are written only when every histogram has full size; the difference gets its sign back
  // from hist3_col.
  for (int b = 0; whole && b < held_bins(u.bins); ++b) {
    out += ",";
    for (std::size_t d = 0; d < dirs; ++d) {
      const std::size_t c = d * kUrchinBins + static_cast<std::size_t>(b);
      const double diff = u.gsphere_hist3_col[c] ? -u.gsphere_hist3[c] : u.gsphere_hist3[c];
      out += num(u.gsphere_hist[c]) + "," + num(u.gsphere_hist2[c]) + "," + num(diff) + ",,";
    }
    out += "\n";
  }
  return out;
}

void rotate_acceleration_range(std::span<std::int32_t> raw_x, std::span<std::int32_t> raw_y,
                               std::span<std::int32_t> raw_z, UrchinRange r, double x_degrees, double y_degrees,
                               double z_degrees) {
  // Only events below the shortest of the three spans are rotated.
  const auto n = static_cast<std::int64_t>(std::min({raw_x.size(), raw_y.size(), raw_z.size()}));
  const double rad = 3.14159265358979323846 / 180.0;
  const double cx = std::cos(x_degrees * rad), sx = std::sin(x_degrees * rad);
  const double cy = std::cos(y_degrees * rad), sy = std::sin(y_degrees * rad);
  const double cz = std::cos(z_degrees * rad), sz = std::sin(z_degrees * rad);
  const auto to_raw = [](double g) {
    // Results are truncated toward zero and held to the int32 range before being stored.
    return static_cast<std::int32_t>(std::clamp(std::trunc(g * kG), -2147483648.0, 2147483647.0));
  };
  for (std::int64_t i = clamp_event(r.start, n); i < clamp_event(r.stop, n); ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double u = raw_x[k] / kG, v = raw_y[k] / kG, w = raw_z[k] / kG;
    // Rotates about z first, then about the y axis applied to the new u, then about x. Changing
    // this order changes the result.
    const double u1 = cz * u - sz * v, v1 = sz * u + cz * v;
    const double w1 = cy * w - sy * u1, u2 = sy * w + cy * u1;
    const double v2 = cx * v1 - sx * w1, w2 = sx * v1 + cx * w1;
    raw_x[k] = to_raw(u2);
    raw_y[k] = to_raw(v2);
    raw_z[k] = to_raw(w2);
  }
}

std::array<double, 3> marks_vector(const SplitView& split, int which, const MagnetometerOffsets& mag,
                                   std::int64_t i) {
  const auto read = [&](int first, double ox, double oy, double oz) {
    return std::array<double, 3>{(split.at(first, i) - ox) / kG, (split.at(first + 1, i) - oy) / kG,
                                 (split.at(first + 2, i) - oz) / kG};
  };
  switch (which) {
    case 0: return read(CH_ACC_X, 0, 0, 0);
    case 1: return read(CH_MAG_X, mag.x, mag.y, mag.z);
    case 2: return read(CH_ACC_STATIC_X, 0, 0, 0);
    case 3: return read(CH_MAG_MEDIAN_X, mag.x, mag.y, mag.z);
    case 4: return read(CH_MAG_NORM_X, 0, 0, 0);
    case 5:
    case 6: {
      // Selections 5 and 6 divide the raw acceleration by the CH_ACC_NORM value. A zero norm gives
      // the zero vector, which cosine rejects, so such an event is never marked.
      const double len = split.at(CH_ACC_NORM, i);
      if (len == 0) return {0, 0, 0};
      const auto a = read(CH_ACC_X, 0, 0, 0);
      return {a[0] * kG / len, a[1] * kG / len, a[2] * kG / len};
    }
    case 7: return read(CH_MAG_SMOOTH_X, mag.x, mag.y, mag.z);
    case 8: return read(CH_SPEED_MAG_X, 0, 0, 0);
    default: return {0, 0, 0};
  }
}

void find_low_angle_marks(const LowAngleInputs& in, std::span<std::int32_t> marks) {
  // The whole span is cleared first, so events outside the window are always 0.
  std::fill(marks.begin(), marks.end(), 0);
  const std::int64_t n = std::min<std::int64_t>(in.split.n, static_cast<std::int64_t>(marks.size()));
  if (in.split.graph_data == nullptr || n <= 0) return;
  for (std::int64_t i = clamp_event(in.window.start, n); i < clamp_event(in.window.stop, n); ++i) {
    double c = 0;
    if (!cosine(marks_vector(in.split, in.which, in.mag, i), in.reference, c) || !(c > in.cos_accept)) continue;
    marks[static_cast<std::size_t>(i)] = 1;
  }
}

void single_direction_marks(const SplitView& split, std::span<const double> acc_magnitude,
                            const std::array<double, 3>& direction, double cos_accept, int bins, UrchinRange r1,
                            UrchinRange r2, std::span<std::int32_t> marks, UrchinState& u) {
  const int B = held_bins(bins);
  const std::int64_t n =
      std::min({split.n, static_cast<std::int64_t>(marks.size()), static_cast<std::int64_t>(acc_magnitude.size())});
  const auto one = [&](UrchinRange r, std::vector<double>& hist) {
    hist.assign(kUrchinBins, 0.0);
    const std::int64_t b = clamp_event(r.start, n), e = clamp_event(r.stop, n);
    // Only the range's own events are cleared and rewritten; marks outside both ranges keep their
    // values.
    for (std::int64_t i = b; i < e; ++i) marks[static_cast<std::size_t>(i)] = 0;
    for (std::int64_t i = b; i < e; ++i) {
      double c = 0;
      if (!cosine(static_acc(split, i), direction, c) || !(c > cos_accept)) continue;
      marks[static_cast<std::size_t>(i)] = 1;
      // Magnitude is scaled over 0 to 16; for example, magnitude 4 with B = 8 gives bin 2. Values
      // over 16 fall in the top bin.
      const double m = acc_magnitude[static_cast<std::size_t>(i)] / 16.0 * B;
      if (!std::isfinite(m)) continue;
      hist[static_cast<std::size_t>(std::clamp(static_cast<int>(m), 0, B - 1))] += 1;
    }
  };
  // A missing split leaves both histograms and the marks untouched.
  if (split.graph_data == nullptr) return;
  one(r1, u.opengl_hist);
  one(r2, u.opengl_hist2);
}

void find_loop_lengths(const SplitView& split, UrchinRange window, std::span<const double> pass_data, UrchinState& u) {
  u.line_ctr = 0;
  std::fill(u.loops_length_list.begin(), u.loops_length_list.end(), 0.0);
  if (split.graph_data == nullptr) return;
  const std::int64_t n = split.n;
  const std::int32_t* z = split.channel(CH_FFT_ZERO_CROSSINGS);
  // Crossings are recorded up to kLoopMarks before the pass_data size is checked, so the list is
  // filled even when no lengths follow.
  for (std::int64_t i = clamp_event(window.start, n); i < clamp_event(window.stop, n) && u.line_ctr < kLoopMarks; ++i)
    if (z[i] != 0) u.wlzcb_list[static_cast<std::size_t>(u.line_ctr++)] = static_cast<std::int32_t>(i);
  // Vector 0 of the store: the acceleration.
  if (pass_data.size() < static_cast<std::size_t>(3 * n)) return;
  // N crossings give N - 1 loops. Each is the path length through pass_data's vector-0 points from
  // one crossing to the next, stopped at the last event.
  for (int k = 0; k + 1 < u.line_ctr; ++k) {
    double sum = 0;
    const std::int64_t a = u.wlzcb_list[static_cast<std::size_t>(k)], b = u.wlzcb_list[static_cast<std::size_t>(k) + 1];
    for (std::int64_t e = a; e < b && e + 1 < n; ++e) {
      const double* p = pass_data.data() + static_cast<std::size_t>(e) * 3;
      const double dx = p[3] - p[0], dy = p[4] - p[1], dz = p[5] - p[2];
      sum += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    u.loops_length_list[static_cast<std::size_t>(k)] = sum;
  }
}

void min_max_of_selections(const SplitView& split, UrchinState& u) {
  u.maxminarray.fill(0.0);
  if (split.graph_data == nullptr || split.n <= 0) return;
  const auto& t = distance_channels();
  for (int s = 1; s < kDistanceSelections; ++s) {
    const DistanceChannel& dc = t[static_cast<std::size_t>(s)];
    if (dc.channel < 0) continue;
    const std::int32_t* c = split.channel(dc.channel);
    double lo = static_cast<double>(c[0]) / dc.divisor, hi = lo;
    for (std::int64_t i = 1; i < split.n; ++i) {
      const double v = static_cast<double>(c[i]) / dc.divisor;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // Selection s uses slots 2s and 2s + 1. Selections without a channel keep 0.
    u.maxminarray[static_cast<std::size_t>(2 * s)] = lo;
    u.maxminarray[static_cast<std::size_t>(2 * s + 1)] = hi;
  }
}

void distance_selection_vector(const SplitView& split, const UrchinState& u, int selection, bool invert,
                               double second_sphere_radius, std::span<double> pass_data) {
  const std::int64_t n = split.n;
  if (split.graph_data == nullptr || pass_data.size() < static_cast<std::size_t>(kPassDataVectors * 3 * n)) return;
  const auto& t = distance_channels();
  const bool unit = selection <= 0 || selection >= kDistanceSelections || t[static_cast<std::size_t>(selection)].channel < 0;
  double lo = 0, hi = 0;
  const std::int32_t* ch = nullptr;
  double d = 1;
  if (!unit) {
    const DistanceChannel& dc = t[static_cast<std::size_t>(selection)];
    ch = split.channel(dc.channel);
    d = dc.divisor;
    lo = u.maxminarray[static_cast<std::size_t>(2 * selection)];
    hi = u.maxminarray[static_cast<std::size_t>(2 * selection + 1)];
  }
  const double range = hi - lo;
  const std::int32_t* norm = split.channel(CH_ACC_NORM);
  // The result goes into vector 5 of pass_data, which starts 5 x 3n doubles in.
  double* out = pass_data.data() + static_cast<std::size_t>(5) * 3 * static_cast<std::size_t>(n);
  for (std::int64_t i = 0; i < n; ++i) {
    // Events with a zero norm are skipped and keep whatever vector 5 held before.
    if (norm[i] == 0) continue;
    const std::array<double, 3> a{split.at(CH_ACC_STATIC_X, i) / static_cast<double>(norm[i]),
                                  split.at(CH_ACC_STATIC_Y, i) / static_cast<double>(norm[i]),
                                  split.at(CH_ACC_STATIC_Z, i) / static_cast<double>(norm[i])};
    double k = 1;
    if (!unit) {
      // A channel that never changes over the split puts every point on the inner sphere.
      const double r = range > 0 ? (invert ? (hi * d - ch[i]) / (d * range) : (ch[i] - lo * d) / (d * range)) : 0.0;
      // Radius is second_sphere_radius x (r + 1), with r from 0 to 1. For example, lo 10, hi 20,
      // divisor 1 and a value of 15 give r = 0.5 and radius 1.5 R; with invert set, the value 10
      // gives r = 1.
      k = second_sphere_radius * (r + 1);
    }
    double* p = out + static_cast<std::size_t>(i) * 3;
    p[0] = a[0] * k;
    p[1] = a[1] * k;
    p[2] = a[2] * k;
  }
}

cv::Mat draw_urchin_histograms(const UrchinState& u, int direction, int stretch, int width, int height) {
  // White image; when no histograms are ready, a single line of text is drawn instead of the
  // panels.
  cv::Mat img(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
  const std::size_t dirs = u.gsphere_vectors.size();
  const int B = held_bins(u.bins);
  const std::size_t cells = dirs * kUrchinBins;
  const bool whole = dirs > 0 && u.gsphere_hist.size() >= cells && u.gsphere_hist2.size() >= cells &&
                     u.gsphere_hist3.size() >= cells && u.gsphere_hist3_col.size() >= cells;
  const auto text = [&img](const std::string& s, int x, int y, double scale = 0.45) {
    cv::putText(img, s, {x, y}, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
  };
  if (!whole) {
    text("No urchin histograms yet: make the magnitudes, then the urchin.", 10, height / 2);
    return img;
  }
  // direction is clamped into the directions that exist.
  const auto d = static_cast<std::size_t>(std::clamp<int>(direction, 0, static_cast<int>(dirs) - 1));
  text("Histogram no. " + std::to_string(d) + " of " + std::to_string(dirs), 10, 18, 0.5);
  const char* names[3] = {"Lower count", "Upper count", "Sum"};
  const std::vector<double>* hists[3] = {&u.gsphere_hist, &u.gsphere_hist2, &u.gsphere_hist3};
  const int top = 28, left = 60, right = width - 10, panel_gap = 24;
  const int panel_h = (height - top - 3 * panel_gap) / 3;
  // stretch is held to 0 to 100. Stretch 20 gives 3x, so any bar above a third of the largest is
  // cut at the top of its panel.
  const double magnify = 1.0 + std::clamp(stretch, 0, 100) / 10.0;
  for (int k = 0; k < 3; ++k) {
    const double* h = hists[k]->data() + d * kUrchinBins;
    const double largest = *std::max_element(h, h + B);
    const int y0 = top + k * (panel_h + panel_gap), y1 = y0 + panel_h;
    cv::rectangle(img, {left, y0}, {right, y1}, cv::Scalar(160, 160, 160), 1);
    text(names[k], 4, y0 + 14, 0.4);
    text(num(largest), 4, y0 + 30, 0.35);
    const double bar_w = static_cast<double>(right - left) / B;
    for (int b = 0; b < B; ++b) {
      const double v = h[b];
      if (!(v > 0) || !(largest > 0)) continue;
      const int bh = static_cast<int>(std::min(1.0, v / largest * magnify) * (panel_h - 2));
      const int x0 = left + static_cast<int>(b * bar_w), x1 = left + static_cast<int>((b + 1) * bar_w) - 1;
      const bool negative = k == 2 && u.gsphere_hist3_col[d * kUrchinBins + static_cast<std::size_t>(b)];
      // OpenCV's Scalar is in BGR order, so negative differences draw red and all other bars draw
      // blue.
      const cv::Scalar colour = negative ? cv::Scalar(40, 40, 220) : cv::Scalar(200, 120, 30);
      cv::rectangle(img, {x0, y1 - 1 - bh}, {std::max(x0, x1), y1 - 1}, colour, cv::FILLED);
    }
    // The markers at the two ends of the value axis.
    cv::line(img, {left, y1}, {left, y1 + 5}, cv::Scalar(0, 0, 0));
    cv::line(img, {right, y1}, {right, y1 + 5}, cv::Scalar(0, 0, 0));
    text("Value", (left + right) / 2 - 20, y1 + 16, 0.4);
  }
  return img;
}

}  // namespace trevant
