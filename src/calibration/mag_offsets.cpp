/*
 * Finds and applies the magnetometer offsets and the accelerometer offsets and scales, and wires
 * their buttons into the app. A proposed magnetometer offset comes from the centre of the extremes
 * over the white-line range or over bookmarks. field_spread measures it, and mag_step_keeps_sphere
 * lets it through only when the field stays about as spherical, or when the user agrees.
 * offset_pass then rebuilds the centroid, vector-sum and normalised channels from the raw
 * magnetometer and the offsets in force, and later derived steps are only marked to run. The
 * offsets live in AnalysisState, the boxes and flags in CalibrationState and the channels in
 * DataStore; connect_mag_offset_handlers plugs buttons, control caches and post-load steps
 * together.
 */
#include "calibration/mag_offsets.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/pressure_ops.h"
#include "analysis/running_mean.h"
#include "analysis/vedba.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "calibration/calibration_state.h"
#include "input/input_state.h"
#include "links/links_state.h"
#include "links/serial_link_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// Raw units per g or per gauss: dividing by it turns accelerometer values into g and magnetometer
// values into gauss, as the 0.25 g limits and the 0.545 gauss field below read them.
constexpr double kUnits = 4096.0;

// Double to int32 truncated toward zero, held to the int32 range (NaN gives 0). Branch-free, so
// the loops that use it vectorise.
inline std::int32_t to_i32(double v) {
  // For example, NaN gives 0, 3e9 gives 2147483647 and -2.7 gives -2, since the cast truncates
  // toward zero.
  v = std::isnan(v) ? 0.0 : v;
  v = std::min(std::max(v, -2147483648.0), 2147483647.0);
  return static_cast<std::int32_t>(v);
}

std::string g_text(double v) { return platform::format_general(v, 8); }

// The ordered white-line events of the split (left, right).
std::pair<std::int64_t, std::int64_t> white_lines(const App& app) {
  // Both ends are clamped to 0..target_events, and a negative count counts as 0, so callers can
  // take subspan(lo, hi - lo) directly. lo == hi is an empty range, which callers check for.
  const WhiteLineRange r = white_line_range(app);
  const std::int64_t n = std::max<std::int64_t>(app.store.target_events, 0);
  return {std::clamp<std::int64_t>(r.first, 0, n), std::clamp<std::int64_t>(r.last, 0, n)};
}

// A read-only view of channel c of the split.
std::span<const std::int32_t> cch(const App& app, int c) { return app.store.channel(c); }

// The offsets are shown as whole numbers truncated toward zero, 123.9 as "123" and -5.5 as "-5".
// The calibration boxes and the serial link's live boxes show the same text.
void show_offsets(App& app) {
  const AnalysisState& a = app.analysis;
  CalibrationState& c = app.calibration;
  const double off[3] = {a.magxoff, a.magyoff, a.magzoff};
  platform::TextBox* boxes[3] = {&c.geomag_offset_x_tb, &c.geomag_offset_y_tb, &c.geomag_offset_z_tb};
  platform::TextBox* live[3] = {&app.serial.serial_live_magcorx_tb, &app.serial.serial_live_magcory_tb,
                                &app.serial.serial_live_magcorz_tb};
  for (int k = 0; k < 3; ++k) {
    const std::string t = std::to_string(static_cast<long long>(off[k]));
    boxes[k]->set_text(t);
    live[k]->set_text(t);
  }
}

// The acceleration family after an offset change, with the smoothed magnetometer following the
// new offsets.
void recalc_after_offsets(App& app) {
  app.analysis.mag_smoothing_changed = true;
  recalc_vedba(app);
}

// 83-85, 137 and 73-75 from the magnetometer and the offsets in force.
void offset_pass(App& app, bool centroid, bool vecsum, bool norm) {
  DataStore& st = app.store;
  const AnalysisState& a = app.analysis;
  OffsetChannels c;
  for (int k = 0; k < 3; ++k) {
    const auto u = static_cast<std::size_t>(k);
    c.mag[u] = cch(app, CH_MAG_X + k);
    c.offsets[u] = k == 0 ? a.magxoff : k == 1 ? a.magyoff : a.magzoff;
    if (centroid) c.centroid[u] = st.channel(CH_MAG_CENTROID_X + k);
    if (norm) c.norm[u] = st.channel(CH_MAG_NORM_X + k);
  }
  if (vecsum) c.vecsum = st.channel(CH_MAG_VECSUM);
  const int source = app.calibration.combo_data_set_norm_raw_or_smooth_val;
  for (int k = 0; k < 3; ++k) {
    const auto u = static_cast<std::size_t>(k);
    c.norm_source[u] = cch(app, (source == 1 ? CH_MAG_SMOOTH_X : source == 2 ? CH_MAG_MEDIAN_X : CH_MAG_X) + k);
    c.norm_offsets[u] = source == 1 ? 0.0 : c.offsets[u];
  }
  offset_channels(c);
}

// The realtime link: the part of the buffer not yet received reads 0 after the offsets.
void realtime_fill(App& app) {
  // Runs on the realtime link only. The raw and median magnetometer channels are filled with the
  // offsets from realtime_calibration_index up to the last event below min(events_per_file,
  // target_events). The offset channels built from them then read 0 there. Nothing is written when
  // that range is empty.
  if (!app.io.realtime_wireless) return;
  DataStore& st = app.store;
  const AnalysisState& a = app.analysis;
  const std::int32_t off[3] = {to_i32(a.magxoff), to_i32(a.magyoff), to_i32(a.magzoff)};
  const std::int64_t from = std::clamp<std::int64_t>(app.links.realtime_calibration_index, 0, st.target_events);
  const std::int64_t to = std::min(st.events_per_file, st.target_events);
  if (from >= to) return;
  for (int k = 0; k < 3; ++k)
    for (const int c : {CH_MAG_X + k, CH_MAG_MEDIAN_X + k}) std::ranges::fill(st.channel_range(c, from, to - 1), off[k]);
}

}  // namespace

// --- Kernels.

std::int32_t extreme_centre(std::span<const std::int32_t> v) {
  // The midpoint of the smallest and largest value, worked in double so that mx - mn cannot
  // overflow: a minimum of -300 and a maximum of 500 give 100. Empty input gives 0.
  if (v.empty()) return 0;
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  const double mn = *lo, mx = *hi;
  return to_i32((mx - mn) * 0.5 + mn);
}

// Unlike extreme_centre, the minimum and maximum start from 0, so 0 always lies in the range.
// Values 100 to 300 give (0 + 300) / 2 = 150, and values -300 to 500 give 100. Integer division
// truncates toward zero; empty input gives 0.
std::int32_t acc_extreme_offset(std::span<const std::int32_t> v) {
  std::int64_t mn = 0, mx = 0;
  for (std::int32_t x : v) {
    mn = std::min<std::int64_t>(mn, x);
    mx = std::max<std::int64_t>(mx, x);
  }
  return static_cast<std::int32_t>((mn + mx) / 2);
}

// The event count comes from mag[0]. Every span passed must hold at least that many, and so must
// the norm sources when norm is asked for. Only index 0 of centroid and norm is tested, so X, Y
// and Z must be given or left empty together. With all three outputs asked for, one fused loop
// runs; otherwise each output has its own loop.
void offset_channels(const OffsetChannels& c) {
  const std::size_t n = c.mag[0].size();
  const std::int32_t *mx = c.mag[0].data(), *my = c.mag[1].data(), *mz = c.mag[2].data();
  const double ox = c.offsets[0], oy = c.offsets[1], oz = c.offsets[2];
  if (!c.centroid[0].empty() && !c.vecsum.empty() && !c.norm[0].empty()) {
    // Every output: one pass over the events, each input read once.
    const std::int32_t *sx = c.norm_source[0].data(), *sy = c.norm_source[1].data(), *sz = c.norm_source[2].data();
    const double nx = c.norm_offsets[0], ny = c.norm_offsets[1], nz = c.norm_offsets[2];
    std::int32_t *cx = c.centroid[0].data(), *cy = c.centroid[1].data(), *cz = c.centroid[2].data();
    std::int32_t *ux = c.norm[0].data(), *uy = c.norm[1].data(), *uz = c.norm[2].data();
    std::int32_t* vs = c.vecsum.data();
    for (std::size_t i = 0; i < n; ++i) {
      const double dx = mx[i] - ox, dy = my[i] - oy, dz = mz[i] - oz;
      cx[i] = to_i32(dx);
      cy[i] = to_i32(dy);
      cz[i] = to_i32(dz);
      const double x = dx / kUnits, y = dy / kUnits, z = dz / kUnits;
      // The length in raw units: (3000, 4000, 0) gives 5000.
      vs[i] = to_i32(std::sqrt(x * x + y * y + z * z) * kUnits);
      const double px = (sx[i] - nx) / kUnits, py = (sy[i] - ny) / kUnits, pz = (sz[i] - nz) / kUnits;
      const double len = std::sqrt(px * px + py * py + pz * pz);
      // Each axis is scaled to kUnits over the length: a source of (3, 4, 0) gives 2457, 3276, 0,
      // which is 3/5 and 4/5 of 4096, truncated.
      const double inv = len > 0 ? kUnits / len : 0.0;
      ux[i] = to_i32(px * inv);
      uy[i] = to_i32(py * inv);
      uz[i] = to_i32(pz * inv);
    }
    return;
  }
  if (!c.centroid[0].empty()) {
    std::int32_t *cx = c.centroid[0].data(), *cy = c.centroid[1].data(), *cz = c.centroid[2].data();
    for (std::size_t i = 0; i < n; ++i) {
      cx[i] = to_i32(mx[i] - ox);
      cy[i] = to_i32(my[i] - oy);
      cz[i] = to_i32(mz[i] - oz);
    }
  }
  if (!c.vecsum.empty()) {
    std::int32_t* vs = c.vecsum.data();
    for (std::size_t i = 0; i < n; ++i) {
      const double x = (mx[i] - ox) / kUnits, y = (my[i] - oy) / kUnits, z = (mz[i] - oz) / kUnits;
      vs[i] = to_i32(std::sqrt(x * x + y * y + z * z) * kUnits);
    }
  }
  if (!c.norm[0].empty()) {
    const std::int32_t *sx = c.norm_source[0].data(), *sy = c.norm_source[1].data(), *sz = c.norm_source[2].data();
    const double nx = c.norm_offsets[0], ny = c.norm_offsets[1], nz = c.norm_offsets[2];
    std::int32_t *ux = c.norm[0].data(), *uy = c.norm[1].data(), *uz = c.norm[2].data();
    for (std::size_t i = 0; i < n; ++i) {
      const double x = (sx[i] - nx) / kUnits, y = (sy[i] - ny) / kUnits, z = (sz[i] - nz) / kUnits;
      const double len = std::sqrt(x * x + y * y + z * z);
      // A zero vector has no direction: 0, not NaN cast to an integer.
      const double inv = len > 0 ? kUnits / len : 0.0;
      ux[i] = to_i32(x * inv);
      uy[i] = to_i32(y * inv);
      uz[i] = to_i32(z * inv);
    }
  }
}

// Gives the same outputs as offset_channels, one event at a time, but tests each axis's output on
// its own, so any mix of axes may be empty. The norm sources are read for every event, whether or
// not norm is asked for.
void offset_channels_per_event(const OffsetChannels& c) {
  const std::size_t n = c.mag[0].size();
  for (std::size_t i = 0; i < n; ++i) {
    double m[3], s[3];
    for (std::size_t k = 0; k < 3; ++k) {
      m[k] = (c.mag[k][i] - c.offsets[k]) / kUnits;
      s[k] = (c.norm_source[k][i] - c.norm_offsets[k]) / kUnits;
      if (!c.centroid[k].empty()) c.centroid[k][i] = to_i32(c.mag[k][i] - c.offsets[k]);
    }
    if (!c.vecsum.empty()) c.vecsum[i] = to_i32(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]) * kUnits);
    const double len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (std::size_t k = 0; k < 3; ++k)
      if (!c.norm[k].empty()) c.norm[k][i] = len > 0 ? to_i32(s[k] / len * kUnits) : 0;
  }
}

// smooth and diff must be at least as long as vecsum. diff is the absolute gap between each value
// and its running mean: 4200 against 4100 gives 100.
void vecsum_smooth_and_diff(std::span<const std::int32_t> vecsum, int window, std::span<std::int32_t> smooth,
                            std::span<std::int32_t> diff) {
  running_mean_integer(vecsum, window, WindowSums::Sliding, smooth);
  for (std::size_t i = 0; i < vecsum.size(); ++i)
    diff[i] = to_i32(std::fabs(static_cast<double>(vecsum[i]) - smooth[i]));
}

// Gives about x times scale, truncated toward zero: 4096 with a scale of 1.02 gives 4177.
void scale_channel(std::span<std::int32_t> v, double scale) {
  for (auto& x : v) x = to_i32(x / kUnits * scale * kUnits);
}

// Averages the centres of circles through triples of points. Point 0 is in every triple. p1 steps
// forward to the next point more than 0.3 (in the points' units) from point 0. p2 is the first
// point, counted from the start or from after p1, that is more than 0.3 from both. The loop stops
// as soon as either cannot be found; fewer than 3 points give no centre.
CircleCentres circle_centres(std::span<const CirclePoint> p, bool p2_from_start, bool b_only) {
  CircleCentres out;
  const std::size_t n = p.size();
  if (n < 3) {
    out.ran_out = true;
    return out;
  }
  auto far = [&](std::size_t i, std::size_t j) { return std::hypot(p[i].x - p[j].x, p[i].y - p[j].y) > 0.3; };
  double sum_a = 0, sum_b = 0;
  std::size_t p1 = 0;
  for (;;) {
    std::size_t next1 = n;
    for (std::size_t i = p1 + 1; i < n; ++i)
      if (far(i, 0)) {
        next1 = i;
        break;
      }
    std::size_t p2 = n;
    if (next1 < n)
      for (std::size_t i = p2_from_start ? 0 : next1 + 1; i < n; ++i)
        if (far(i, 0) && far(i, next1)) {
          p2 = i;
          break;
        }
    if (next1 == n || p2 == n) {
      out.ran_out = true;
      break;
    }
    p1 = next1;
    // The centre (a, b) is where the squared distances to the three points agree. For (1, 0), (0,
    // 1), (-1, 0): s0 = 1 and d = 0, so a = 0 / 2 = 0 and b = 0, the origin.
    const double x0 = p[0].x, y0 = p[0].y, x1 = p[p1].x, y1 = p[p1].y, x2 = p[p2].x, y2 = p[p2].y;
    const double s0 = x0 * x0 + y0 * y0, d = s0 - x1 * x1 - y1 * y1;
    const double a = ((s0 - x2 * x2 - y2 * y2 - (y0 - y2) * d / (y0 - y1)) * 0.5) /
                     ((x0 - x2) - (x0 - x1) * (y0 - y2) / (y0 - y1));
    const double b = ((d - 2 * a * (x0 - x1)) / (y0 - y1)) * 0.5;
    // Collinear points or y0 == y1 give no centre (NaN or an infinity): passed over.
    const bool usable = b_only ? std::isfinite(b) : std::isfinite(a) && std::isfinite(b);
    // p1 has already moved on, so a skipped triple still advances the search.
    if (!usable) continue;
    sum_a += a;
    sum_b += b;
    ++out.count;
    out.lines.push_back("(" + g_text(x0) + ", " + g_text(y0) + ") (" + g_text(x1) + ", " + g_text(y1) + ") (" +
                        g_text(x2) + ", " + g_text(y2) + ") a " + g_text(a) + " b " + g_text(b));
  }
  // a and b are left untouched when no triple was usable.
  if (out.count > 0) {
    out.a = sum_a / out.count;
    out.b = sum_b / out.count;
  }
  return out;
}

// The sample standard deviation of field strength over its mean, from one pass of sums: var = (sum
// of r squared - (sum of r) squared / n) / (n - 1), held at 0 against rounding. Strengths of 4000
// and 4200 give mean 4100 and var 20000, so the spread is 141.4 / 4100, about 0.0345 (3.45 %).
// Fewer than 2 events or a mean of 0 give 0.
double field_spread(std::array<std::span<const std::int32_t>, 3> m, const std::array<double, 3>& off) {
  const std::size_t n = std::min({m[0].size(), m[1].size(), m[2].size()});
  if (n < 2) return 0.0;
  double sum = 0, sum2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = m[0][i] - off[0], y = m[1][i] - off[1], z = m[2][i] - off[2];
    const double r2 = x * x + y * y + z * z;
    sum += std::sqrt(r2);
    sum2 += r2;
  }
  const double mean = sum / static_cast<double>(n);
  const double var = std::max(0.0, (sum2 - sum * mean) / static_cast<double>(n - 1));
  return mean > 0 ? std::sqrt(var) / mean : 0.0;
}

// --- Operations.

namespace {

std::array<std::span<const std::int32_t>, 3> split_magnetometer(const App& app) {
  return {cch(app, CH_MAG_X), cch(app, CH_MAG_Y), cch(app, CH_MAG_Z)};
}

std::array<double, 3> offsets_in_force(const App& app) {
  const AnalysisState& a = app.analysis;
  return {a.magxoff, a.magyoff, a.magzoff};
}

}  // namespace

std::string spread_percent(double spread) { return platform::format_general(100.0 * spread, 3) + " %"; }

// A loaded value below 0 means there is no as-loaded figure. When the as-loaded figure prints the
// same as now's, it is named once ("and as loaded") rather than repeated.
std::string spread_comparison(double after, double before, double loaded) {
  const std::string now = spread_percent(before);
  std::string r = spread_percent(after) + " after it, against " + now + " now";
  if (loaded < 0) return r;
  const std::string as_loaded = spread_percent(loaded);
  return r + (as_loaded == now ? " and as loaded" : " and " + as_loaded + " as loaded");
}

double current_mag_spread(const App& app) {
  if (!app.store.split_ready()) return 0.0;
  return field_spread(split_magnetometer(app), offsets_in_force(app));
}

// Left as it was when no split is ready.
void record_mag_spread_as_loaded(App& app) {
  CalibrationState& c = app.calibration;
  if (!app.store.split_ready()) return;
  c.mag_spread_as_loaded = current_mag_spread(app);
  c.mag_spread_label.set_text("as loaded " + spread_percent(c.mag_spread_as_loaded));
}

// The step is let through when after is at most the reference plus the slack. The reference is
// before, or the as-loaded spread when that is smaller. With before 0.03 and loaded 0.025, the
// reference is 0.025 and the slack is max(0.0001, 0.0005) = 0.0005. An after above 0.0255 is then
// refused, unless ask is true and the user says yes. The label and the console get the figures
// either way.
bool mag_step_keeps_sphere(App& app, const std::string& step, double before, double after, bool ask) {
  CalibrationState& c = app.calibration;
  const double loaded = c.mag_spread_as_loaded;
  const double reference = loaded < 0 ? before : std::min(before, loaded);
  const std::string figures = "before " + spread_percent(before) + ", after " + spread_percent(after) +
                              (loaded < 0 ? "" : " (as loaded " + spread_percent(loaded) + ")");
  // Changes below the slack are the sensor's quantisation and the filters' rounding, not a change
  // of shape: a fiftieth of the spread answered to (the spread as loaded, or now when that is
  // less), and never under 0.01 points, about the spread the sensor's whole units alone give a
  // field of half a gauss (0.014 points). A fixed 0.05 points was a good field's whole spread: a
  // step could double it unasked.
  constexpr double kRelativeSlack = 0.02, kLeastSlack = 0.0001;
  const double slack = std::max(kLeastSlack, kRelativeSlack * reference);
  bool go = !(after > reference + slack);
  if (!go && ask)
    go = app.dialogs.yes_no("\"" + step + "\" would make the magnetometer data of this split less spherical: the " +
                                "field strength would vary by " + spread_comparison(after, before, loaded) +
                                ". Apply it anyway? (No keeps the magnetometer as it is.)",
                            "Magnetometer calibration");
  c.mag_spread_label.set_text(step + ": " + figures + (go ? "" : ", refused"));
  app.console.write_line("Field strength spread, " + step + ": " + figures + (go ? "" : ", refused"));
  return go;
}

// Only marks the derived step "normalise_mag_data" (plugged in connect_mag_offset_handlers) to
// run; nothing is computed here.
void normalise_mag_data(App& app) { app.mainloop.derived.mark(app, "normalise_mag_data"); }

// Rebuilds only the centroid and vector-sum channels, with no normalised field. Then it computes
// the smoothed vector sum and its difference over the window in vec_sum_smooth_slider_val.
void rebuild_mag_offset_channels(App& app) {
  if (!app.store.split_ready()) return;
  DataStore& st = app.store;
  offset_pass(app, true, true, false);
  app.console.write_line(platform::console_timestamp() + " Enter calc Mag vec sum");
  vecsum_smooth_and_diff(cch(app, CH_MAG_VECSUM), app.analysis.vec_sum_smooth_slider_val,
                         st.channel(CH_MAG_VECSUM_SMOOTH), st.channel(CH_MAG_VECSUM_DIFF));
  app.console.write_line(platform::console_timestamp() + " Exit calc mag vec sum");
}

namespace {

constexpr const char* kOffsetBoxNames[3] = {"Mag offset X", "Mag offset Y", "Mag offset Z"};

// The boxes that do not hold a whole number of raw units, each named with its text; empty when all do.
std::string offsets_not_whole(const CalibrationState& c) {
  const platform::TextBox* boxes[3] = {&c.geomag_offset_x_tb, &c.geomag_offset_y_tb, &c.geomag_offset_z_tb};
  std::string named;
  for (int k = 0; k < 3; ++k)
    if (!platform::parse_int(boxes[k]->text()))
      named += std::string(named.empty() ? "" : ", ") + kOffsetBoxNames[k] + " \"" + boxes[k]->text().substr(0, 40) + "\"";
  return named;
}

}  // namespace

// Reads the three boxes into the offsets in force. A box that is not a whole number keeps that
// axis's offset, truncated to a whole number. show_offsets then rewrites all the boxes, so a bad
// box is overwritten by the offset kept. Without a split only the values and boxes change. With a
// split, the offset channels, the acceleration family and the normalised field are rebuilt under
// one DerivedHold.
void do_geomag_offsets(App& app) {
  app.trace("do_geomag_offsets");
  CalibrationState& c = app.calibration;
  AnalysisState& a = app.analysis;
  platform::TextBox* boxes[3] = {&c.geomag_offset_x_tb, &c.geomag_offset_y_tb, &c.geomag_offset_z_tb};
  double* offs[3] = {&a.magxoff, &a.magyoff, &a.magzoff};
  // A box that does not hold a whole number gives no offset: the one in force stays.
  if (const std::string named = offsets_not_whole(c); !named.empty())
    app.console.write_line("Magnetometer offsets: " + named + " not a whole number of raw units: the offset in force kept");
  for (int k = 0; k < 3; ++k) *offs[k] = platform::parse_int(boxes[k]->text()).value_or(static_cast<int>(*offs[k]));
  show_offsets(app);
  if (!app.store.split_ready()) return;
  // The family, the normalised field and the heading each once, in that order, from the new offsets.
  const DerivedHold hold(app, app.mainloop.derived);
  rebuild_mag_offset_channels(app);
  a.reload_set_accel_mag_offsets = true;  // the family's offset step takes and clears it
  a.mag_smoothing_changed = true;
  recalc_vedba(app);
  normalise_mag_data(app);
  app.mainloop.request_redraw();
}

// Returns true only when the offsets were applied. Boxes that are not whole numbers stop it before
// anything changes. The spread check runs only with a split loaded and no realtime link, and a
// refusal rewrites the boxes with the offsets kept.
bool set_typed_mag_offsets(App& app, const std::string& step) {
  app.trace("set_typed_mag_offsets");
  CalibrationState& c = app.calibration;
  const platform::TextBox* boxes[3] = {&c.geomag_offset_x_tb, &c.geomag_offset_y_tb, &c.geomag_offset_z_tb};
  // An offset is a whole number of raw units: a box that holds anything else is named and nothing
  // is applied (the boxes keep what was typed, to be mended).
  if (const std::string named = offsets_not_whole(c); !named.empty()) {
    const AnalysisState& a = app.analysis;
    const std::string text = "\"" + step + "\": " + named + " is not a whole number of raw units. Nothing was applied: " +
                             "the magnetometer offsets stay " + std::to_string(static_cast<long long>(a.magxoff)) + ", " +
                             std::to_string(static_cast<long long>(a.magyoff)) + ", " +
                             std::to_string(static_cast<long long>(a.magzoff)) + ".";
    app.console.write_line(text);
    app.dialogs.message(text, "Magnetometer calibration", platform::MessageIcon::Warning);
    return false;
  }
  std::array<double, 3> typed{};
  // Every box was parsed above, so the fallback 0 is not reached here.
  for (std::size_t k = 0; k < 3; ++k) typed[k] = platform::parse_int_or(boxes[k]->text(), 0);
  // The realtime link's buffer is still filling: nothing to measure the sphere on yet.
  if (app.store.split_ready() && !app.io.realtime_wireless) {
    const double before = current_mag_spread(app);
    const double after = field_spread(split_magnetometer(app), typed);
    if (!mag_step_keeps_sphere(app, step, before, after, true)) {
      show_offsets(app);  // the boxes show the offsets kept
      return false;
    }
  }
  // Reads the boxes again itself, so the checked offsets and the applied ones come from the same
  // text.
  do_geomag_offsets(app);
  return true;
}

// A bookmark counts when it is selected for magnetometer correction and lies inside the split. Its
// start must be at or after the split's first event, and its stop before the split's end. first
// and last are the indices of the first and last such bookmark. The console line lists every index
// between them, whether it qualifies or not.
MagCorrectionBookmarks mag_correction_bookmarks(App& app) {
  const DataStore& st = app.store;
  MagCorrectionBookmarks r;
  // Split numbers start at 1; a smaller value is taken as the first split.
  const std::int64_t s = std::max<std::int64_t>(app.mainloop.split_loaded_tb_value, 1);
  r.split_first = split_start_event(s, st.initial_events_per_file);
  const std::int64_t end = r.split_first + std::min<std::int64_t>(st.initial_events_per_file, st.target_events);
  const auto& items = app.bookmarks.store.items;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Bookmark& b = items[k];
    const bool inside = b.start >= r.split_first && b.start < end && b.stop > r.split_first && b.stop < end;
    if (inside && b.selected_mag_correction) {
      if (r.first < 0) r.first = static_cast<std::int64_t>(k);
      r.last = static_cast<std::int64_t>(k);
    }
  }
  std::string used = "Bookmarks used for offset";
  if (r.first >= 0)
    for (std::int64_t k = r.first; k <= r.last; ++k) used += " " + std::to_string(k);
  app.console.write_line(used);
  app.console.write_line("");
  return r;
}

// Returns false only when the bookmark method finds no bookmark; a missing split or empty white
// lines return true. Method 0, or the realtime link, takes the centre of the extremes of the
// median channels over the white-line range. Any other method takes the centre of the extremes of
// the smoothed channels over the selected bookmarks. Either way, the offset channels are rebuilt
// afterwards from whichever offsets stand, found or kept.
bool determine_mag_centroid(App& app, const std::string& step) {
  app.trace("determine_mag_centroid");
  const DerivedHold hold(app, app.mainloop.derived);  // what follows the new offsets, once, at the end
  CalibrationState& c = app.calibration;
  AnalysisState& a = app.analysis;
  DataStore& st = app.store;
  if (!st.split_ready()) return true;
  const bool realtime = app.io.realtime_wireless;
  double* offs[3] = {&a.magxoff, &a.magyoff, &a.magzoff};
  // The offsets found are taken when they leave the field no less spherical (or the user says so).
  std::array<double, 3> found{};
  const auto take_offsets_if_rounder = [&] {
    if (realtime) {  // the buffer is still filling: nothing to measure the sphere on yet
      for (std::size_t k = 0; k < 3; ++k) *offs[k] = found[k];
      return;
    }
    const double before = current_mag_spread(app);
    const double after = field_spread(split_magnetometer(app), found);
    if (!mag_step_keeps_sphere(app, step, before, after, true)) return;
    for (std::size_t k = 0; k < 3; ++k) *offs[k] = found[k];
  };
  if (c.opengl_mag_find_method_combo_val == 0 || realtime) {
    auto [lo, hi] = white_lines(app);
    if (realtime) {
      lo = 0;
      // On the realtime link the range runs from the first event to one before the view's right
      // extreme, whatever the white lines are.
      hi = std::clamp<std::int64_t>(app.mainloop.Right_extreme_value - 1, 0, st.target_events);
    } else if (lo == hi) {
      app.dialogs.message("Please set the white lines to the two extremes to define correction range and try again...");
      return true;
    }
    // The half-open range [lo, hi): hi - lo events starting at lo.
    for (int k = 0; k < 3; ++k)
      found[static_cast<std::size_t>(k)] = extreme_centre(
          cch(app, CH_MAG_MEDIAN_X + k).subspan(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo)));
    take_offsets_if_rounder();
    realtime_fill(app);
    offset_pass(app, true, true, true);
  } else {
    // Bookmarks selected for magnetometer correction, wholly inside the split.
    const MagCorrectionBookmarks bm = mag_correction_bookmarks(app);
    const std::int64_t first = bm.split_first, q0 = bm.first, q1 = bm.last;
    const auto& items = app.bookmarks.store.items;
    // Runs before the check below, so it happens even when no bookmark qualifies.
    reset_ch108_no_offsets(app);
    if (q0 < 0) return false;
    app.console.write_line("Bookmark start value: " + std::to_string(items[static_cast<std::size_t>(q0)].start - first));
    std::array<double, 3> mn{}, mx{};
    const std::int64_t at0 = std::clamp<std::int64_t>(items[static_cast<std::size_t>(q0)].start - first, 0, st.target_events - 1);
    // The minimum and maximum start from the first bookmark's first event, a real sample, rather
    // than from 0.
    for (int k = 0; k < 3; ++k) mn[static_cast<std::size_t>(k)] = mx[static_cast<std::size_t>(k)] = st.at(CH_MAG_SMOOTH_X + k, at0);
    for (std::int64_t k = q0; k <= q1; ++k) {
      const Bookmark& b = items[static_cast<std::size_t>(k)];
      if (!b.selected_mag_correction) continue;
      // A bookmark between the first and the last that reaches outside the split is clipped to it
      // before its events are read.
      const std::int64_t from = std::max<std::int64_t>(b.start - first, 0);
      // to is inclusive and is held to the last event.
      const std::int64_t to = std::min<std::int64_t>(b.stop - first, st.target_events - 1);
      for (int c3 = 0; c3 < 3; ++c3) {
        const auto ch = cch(app, CH_MAG_SMOOTH_X + c3);
        const auto u = static_cast<std::size_t>(c3);
        for (std::int64_t i = from; i <= to; ++i) {
          mn[u] = std::min<double>(mn[u], ch[static_cast<std::size_t>(i)]);
          mx[u] = std::max<double>(mx[u], ch[static_cast<std::size_t>(i)]);
        }
      }
    }
    // For example, smoothed X running from -300 to 500 gives an offset of 100.
    for (std::size_t k = 0; k < 3; ++k) found[k] = to_i32((mx[k] - mn[k]) * 0.5 + mn[k]);
    take_offsets_if_rounder();
    // The offset channels from the raw magnetometer less the new offsets: never an offset
    // subtracted from channels that already had one taken off.
    realtime_fill(app);
    offset_pass(app, true, true, true);
  }
  // The offsets are shown and the channels rebuilt and marked whether or not the found offsets
  // were taken.
  show_offsets(app);
  recalc_after_offsets(app);
  normalise_mag_data(app);
  if (a.hooks.refresh_3d_copy) a.hooks.refresh_3d_copy("mag");
  app.mainloop.request_redraw();
  return true;
}

void opengl_def_mag_sphere_Click(App& app) {
  app.trace("opengl_def_mag_sphere_Click");
  if (!app.store.split_ready()) return;
  const auto [lo, hi0] = white_lines(app);
  const std::int64_t hi = std::min(hi0, app.store.target_events - 1);
  if (hi < lo) return;
  const AnalysisState& a = app.analysis;
  const auto x = cch(app, CH_MAG_X), y = cch(app, CH_MAG_Y), z = cch(app, CH_MAG_Z);
  double sum = 0;
  for (std::int64_t i = lo; i <= hi; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const double gx = (x[u] - a.magxoff) / kUnits, gy = (y[u] - a.magyoff) / kUnits, gz = (z[u] - a.magzoff) / kUnits;
    sum += std::sqrt(gx * gx + gy * gy + gz * gz);
  }
  CalibrationState& c = app.calibration;
  c.mag_sphere_radius = sum / static_cast<double>(hi - lo + 1);
  c.opengl_mag_sphere_value.set_text(platform::format_general(c.mag_sphere_radius, 6));
}

// The accelerometer's X, Y and Z overwrite the magnetometer's, which must be at least as long. The
// median filter and the normalised field then follow from them.
void transfer_acc_to_mag_button_Click(App& app) {
  app.trace("transfer_acc_to_mag_button_Click");
  if (!app.store.split_ready()) return;
  for (int k = 0; k < 3; ++k) {
    const auto from = cch(app, CH_ACC_X + k);
    std::copy(from.begin(), from.end(), app.store.channel(CH_MAG_X + k).begin());
  }
  pressure_geomagnetism_median_filter(app);
  normalise_mag_data(app);
  app.dialogs.message("Acc transferred to Mag channels");
  app.mainloop.request_redraw();
}

namespace {

platform::TextBox* acc_boxes(App& app, int k) {
  AnalysisState& a = app.analysis;
  return k == 0 ? &a.acc_cor_x : k == 1 ? &a.acc_cor_y : &a.acc_cor_z;
}
platform::TrackBar* acc_slider(App& app, int k) {
  AnalysisState& a = app.analysis;
  return k == 0 ? &a.accx_offset_slider : k == 1 ? &a.accy_offset_slider : &a.accz_offset_slider;
}
constexpr const char* kAxis[3] = {"X", "Y", "Z"};

}  // namespace

// Within the white lines, each axis's offset from acc_extreme_offset goes to its slider, which
// counts thousandths of g with 250 as zero. For example, 410 raw units is 0.1001 g, which sets the
// slider to 350. A value past the slider's ends instead sets the box to 0 and the slider to 250;
// otherwise the boxes are left alone.
void calculate_acc_offsets(App& app) {
  app.trace("calculate_acc_offsets");
  if (!app.store.split_ready()) return;
  const auto [lo, hi] = white_lines(app);
  if (lo == hi) return;
  for (int k = 0; k < 3; ++k) {
    const std::int32_t off = acc_extreme_offset(cch(app, CH_ACC_RAW_X + k).subspan(static_cast<std::size_t>(lo),
                                                                                   static_cast<std::size_t>(hi - lo)));
    const double slider = off / kUnits * 1000.0 + 250.0;
    platform::TrackBar* s = acc_slider(app, k);
    // A value between maximum and maximum + 1 passes this test and is truncated to maximum by the
    // cast.
    if (slider < s->minimum() || slider >= s->maximum() + 1) {
      // Beyond the sliders' +-0.25 g: handled as a typed value out of range would be.
      app.dialogs.message(std::string("Accel ") + kAxis[k] + " offset beyond 0.25 g (" +
                          platform::format_general(off / kUnits, 4) + " g); set to 0. Please correct manually");
      acc_boxes(app, k)->set_text("0");
      s->set_value(250);
      continue;
    }
    s->set_value(static_cast<int>(slider));
  }
}

void acc_offsets_set_Click(App& app) {
  app.trace("acc_offsets_set_Click");
  // Only sets the flag. The cache row "set_acc_offsets" applies the boxes on its next pass, as
  // does the post-load step of the same name after a load.
  app.calibration.set_acc_offsets = 1;
}

// Unreadable or infinite values, and values beyond ±0.25 g, become 0. The box is rewritten in its
// shortest form, and the slider is set to thousandths of g plus 250, so -0.1 gives 150. The flag
// is cleared afterwards so that the cache row stops running.
void apply_typed_acc_offsets(App& app) {
  app.trace("apply_typed_acc_offsets");
  for (int k = 0; k < 3; ++k) {
    platform::TextBox* box = acc_boxes(app, k);
    double v = platform::parse_double(box->text()).value_or(0.0);
    if (!std::isfinite(v) || v > 0.25 || v < -0.25) v = 0;
    box->set_text(platform::format_shortest(v));
    acc_slider(app, k)->set_value(static_cast<int>(std::lround(v * 1000.0)) + 250);
  }
  app.calibration.set_acc_offsets = 0;
}

// Estimates accelerometer offsets from still periods and needs every offset box at 0. Still events
// have VeDBA below the box's threshold (0.05 g if unreadable). Still events with static Z within
// 0.03 g are marked 1, and those with static Y within 0.03 g are marked 2. The inner parts of long
// runs of each class give points on circles in the XY and XZ planes. The circles' centres become
// the recommended offsets in the boxes, applied through set_acc_offsets.
void accel_offsets_scale_auto_button_Click(App& app) {
  app.trace("accel_offsets_scale_auto_button_Click");
  CalibrationState& c = app.calibration;
  DataStore& st = app.store;
  auto finish = [&] {
    run_step(app, app.mainloop.post_load_pipeline, "create_marked_events_new_vis");
    app.mainloop.request_redraw();
  };
  if (!st.split_ready()) return;
  bool nonzero = false;
  for (int k = 0; k < 3; ++k) {
    const double v = platform::parse_double(acc_boxes(app, k)->text()).value_or(0.0);
    acc_boxes(app, k)->set_text(platform::format_shortest(v));
    nonzero = nonzero || v != 0;
  }
  if (nonzero) {
    app.dialogs.message("Please first reset the acc offsets all to zero and click set before trying the auto correction button");
    finish();
    return;
  }
  const double t = platform::parse_double(c.auto_accel_correct_tb.text()).value_or(0.05);
  const std::int64_t n = st.target_events;
  auto marks = st.channel(CH_MARKED_EVENTS);
  // The user's marks go to the whole-file array first, by the common split rule; work marks left
  // from an earlier run are not the user's and are not saved over them.
  if (!c.marked_events_hold_work_marks) {
    const std::int64_t first = split_start_event(std::max<std::int64_t>(app.mainloop.split_loaded_tb_value, 1),
                                                 st.initial_events_per_file);
    st.marked_events_global.write_clipped(first, std::span<const std::int32_t>(marks).first(static_cast<std::size_t>(n)));
  }
  c.marked_events_hold_work_marks = true;
  const auto vedba = cch(app, CH_VEDBA), sx = cch(app, CH_ACC_STATIC_X), sy = cch(app, CH_ACC_STATIC_X + 1),
             sz = cch(app, CH_ACC_STATIC_X + 2);
  auto still = [&](std::size_t i) { return vedba[i] / kUnits < t; };
  for (std::int64_t i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    marks[u] = 0;
    if (still(u) && std::fabs(sz[u] / kUnits) < 0.03) marks[u] = 1;
    else if (still(u) && std::fabs(sy[u] / kUnits) < 0.03) marks[u] = 2;
  }
  // Runs of each class between the static window's ends give points.
  const std::int64_t w = app.analysis.vedba_slider.value() / 2;
  std::vector<CirclePoint> xy, xz;
  std::vector<std::int64_t> xy_at, xz_at;
  for (int cls = 1; cls <= 2; ++cls) {
    bool open = false;
    std::int64_t start = 0, count = 0;
    // A run opens at a mark of its class and closes at a mark 0; marks of the other class neither
    // close it nor count. A run of more than 10 counted marks gives its events from start + 5 to
    // start + count - 6, so one from event 100 counting 20 gives 105 to 114. A run still open at
    // the end of the range gives nothing.
    for (std::int64_t i = w; i < n - w; ++i) {
      const std::int32_t m = marks[static_cast<std::size_t>(i)];
      if (!open && m == cls) {
        open = true;
        start = i;
        count = 0;
      }
      if (!open) continue;
      if (m == cls) ++count;
      if (m == 0) {
        open = false;
        if (count > 10)
          for (std::int64_t e = start + 5; e <= start + count - 6; ++e) {
            const auto u = static_cast<std::size_t>(e);
            if (cls == 1) {
              xy.push_back({sx[u] / kUnits, sy[u] / kUnits});
              xy_at.push_back(e);
            } else {
              xz.push_back({sx[u] / kUnits, sz[u] / kUnits});
              xz_at.push_back(e);
            }
          }
      }
    }
  }
  // The marks now show only the events used as points: 1 for XY and 2 for XZ.
  std::fill(marks.begin(), marks.end(), 0);
  for (auto e : xy_at) marks[static_cast<std::size_t>(e)] = 1;
  for (auto e : xz_at) marks[static_cast<std::size_t>(e)] = 2;
  platform::Console& con = app.console;
  con.write_line("");
  con.write_line("XY plane");
  con.write_line("Number of points on circle XY " + std::to_string(xy.size()));
  con.write_line("Number of points on circle XZ " + std::to_string(xz.size()));
  // At least 11 XY points are needed. The XZ plane is optional and gives a Z offset of 0 when it
  // has 10 or fewer points.
  if (xy.size() <= 10) {
    app.dialogs.message("Not enough points on XY");
    finish();
    return;
  }
  const CircleCentres cxy = circle_centres(xy, false, false);
  for (const auto& l : cxy.lines) con.write_line(l);
  if (cxy.ran_out) con.write_line("Points in XY plane not far enough apart to determine centroid");
  con.write_line("Recommend x " + g_text(cxy.a) + " Recommend y " + g_text(cxy.b) + " Points " + std::to_string(cxy.count));
  con.write_line("");
  con.write_line("XZ plane");
  con.write_line("Number of points on circle XZ " + std::to_string(xz.size()));
  double rz = 0;
  if (xz.size() > 10) {
    // XZ takes its triples from the start of the list and needs only b, the Z centre.
    const CircleCentres cxz = circle_centres(xz, true, true);
    for (const auto& l : cxz.lines) con.write_line(l);
    if (cxz.ran_out) con.write_line("Points in XZ plane not far enough apart to determine centroid");
    rz = cxz.b;
  }
  const double rec[3] = {cxy.a, cxy.b, rz};
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(rec[k]) > 0.24)
      con.write_line(std::string("Accel ") + kAxis[k] + " offset > 0.24g. Please correct manually");
    else
      con.write_line(std::string("Accel ") + kAxis[k] + " offset recommend " + g_text(rec[k]));
    // Each recommendation is written even above 0.24 g; apply_typed_acc_offsets turns anything
    // beyond 0.25 g into 0.
    acc_boxes(app, k)->set_text(platform::format_general(rec[k], 6));
  }
  c.set_acc_offsets = 1;
  // Still events not used as points are marked 3.
  for (std::int64_t i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (marks[u] == 0 && still(u)) marks[u] = 3;
  }
  finish();
}

// Remembers the view's extremes and asks for the present split (at least 1) to be loaded again.
// The post-load step "set_acc_offsets" puts the view back and clears the flag, and
// "acc_scale_factors" applies the scales during that load.
void acc_scale_set_button_Click(App& app) {
  app.trace("acc_scale_set_button_Click");
  CalibrationState& c = app.calibration;
  c.acc_scale_set_extreme_left = app.mainloop.Left_extreme_value;
  c.acc_scale_set_extreme_right = app.mainloop.Right_extreme_value;
  c.acc_scale_set_button_clicked = true;
  app.io.selecting_data_split_value = std::max<std::int64_t>(1, app.mainloop.split_loaded_tb_value);
  app.mainloop.load_new_data = true;
}

// Toggles the cleanup and reloads the split in the same way as acc_scale_set_button_Click;
// acc_scale_factors does the cleanup during the load.
void clean_mag_y_button_Click(App& app) {
  app.trace("clean_mag_y_button_Click");
  CalibrationState& c = app.calibration;
  c.clean_mag_y_data_val = !c.clean_mag_y_data_val;
  c.acc_scale_set_extreme_left = app.mainloop.Left_extreme_value;
  c.acc_scale_set_extreme_right = app.mainloop.Right_extreme_value;
  c.clean_mag_y_data_val_switch = true;
  app.io.selecting_data_split_value = std::max<std::int64_t>(1, app.mainloop.split_loaded_tb_value);
  app.mainloop.load_new_data = true;
}

// Runs as a post-load step. An unreadable or infinite scale box is reset to "1.0" and leaves its
// axis alone. Any other scale multiplies both the accelerometer and the raw accelerometer channel
// of that axis.
void acc_scale_factors(App& app) {
  app.trace("acc_scale_factors");
  CalibrationState& c = app.calibration;
  c.marked_events_hold_work_marks = false;  // a load brings the user's marks back
  DataStore& st = app.store;
  if (!st.split_ready()) return;
  platform::TextBox* boxes[3] = {&c.acc_scale_x_tb, &c.acc_scale_y_tb, &c.acc_scale_z_tb};
  for (int k = 0; k < 3; ++k) {
    const auto v = platform::parse_double(boxes[k]->text());
    const double scale = v && std::isfinite(*v) ? *v : 1.0;
    if (!v || !std::isfinite(*v)) boxes[k]->set_text("1.0");
    if (scale == 1.0) continue;  // exact: v / 4096 x 4096 is v
    scale_channel(st.channel(CH_ACC_X + k), scale);
    scale_channel(st.channel(CH_ACC_RAW_X + k), scale);
  }
  if (c.clean_mag_y_data_val) {
    app.console.write_line("Begin mag Y channel cleanup");
    const auto t0 = std::chrono::steady_clock::now();
    const AnalysisState& a = app.analysis;
    auto x = st.channel(CH_MAG_X), y = st.channel(CH_MAG_Y), z = st.channel(CH_MAG_Z), raw_y = st.channel(CH_MAG_RAW_Y);
    for (std::size_t i = 0; i < y.size(); ++i) {
      // Only Y values below -10000 raw units are replaced, by the negative Y that brings the field
      // to 0.545 gauss together with X and Z. gx 0.3 and gz 0.2 give gy = -sqrt(0.167025), about
      // -0.4087, or about -1674 raw units before the Y offset is added and the sum truncated. When
      // X and Z alone exceed the field, the root is NaN and Y becomes the offset.
      if (y[i] >= -10000) continue;
      const double gx = (x[i] - a.magxoff) / kUnits, gz = (z[i] - a.magzoff) / kUnits;
      double gy = -std::sqrt(0.297025 - gx * gx - gz * gz);  // a field of 0.545 gauss
      if (std::isnan(gy)) gy = 0;
      y[i] = raw_y[i] = to_i32(gy * kUnits + a.magyoff);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    app.console.write_line("Time to cleanup: " + std::to_string(ms) + " ms");
    app.console.write_line("End mag Y channel cleanup");
  }
}

// Works like method 0 of determine_mag_centroid, but on the speed magnetometer channels, into
// DerivedState's offsets and with no spread check. Each offset is the centre of the extremes over
// the white-line range. It is shown in its box before the smoothed speed channel is rebuilt.
void determine_mag_speed_centroid(App& app) {
  app.trace("determine_mag_speed_centroid");
  if (!app.store.split_ready()) return;
  const auto [lo, hi] = white_lines(app);
  if (lo == hi) {
    app.dialogs.message("Please set the white lines to the two extremes to define correction range and try again...");
    return;
  }
  DerivedState& d = app.derived;
  double* offs[3] = {&d.magspdxoff, &d.magspdyoff, &d.magspdzoff};
  platform::TextBox* boxes[3] = {&app.calibration.geomag_spd_offset_x_tb, &app.calibration.geomag_spd_offset_y_tb,
                                 &app.calibration.geomag_spd_offset_z_tb};
  for (int k = 0; k < 3; ++k) {
    *offs[k] = extreme_centre(cch(app, CH_SPEED_MAG_X + k).subspan(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo)));
    boxes[k]->set_text(std::to_string(static_cast<long long>(*offs[k])));
  }
  if (app.analysis.hooks.refresh_3d_copy) app.analysis.hooks.refresh_3d_copy("mag_speed");
  create_smooth_mag_speed_channel(app);
  app.mainloop.request_redraw();
}

// Applies the typed speed offsets only when all three boxes hold whole numbers. The 3-D copy is
// refreshed either way, but the vector length channel is rebuilt only with a split loaded.
void do_spd_mag_offsets(App& app) {
  app.trace("do_spd_mag_offsets");
  DerivedState& d = app.derived;
  double* offs[3] = {&d.magspdxoff, &d.magspdyoff, &d.magspdzoff};
  platform::TextBox* boxes[3] = {&app.calibration.geomag_spd_offset_x_tb, &app.calibration.geomag_spd_offset_y_tb,
                                 &app.calibration.geomag_spd_offset_z_tb};
  // An offset is a whole number of raw units: a box that holds anything else is named and nothing
  // is applied.
  std::string named;
  static constexpr const char* kNames[3] = {"Offset X", "Offset Y", "Offset Z"};
  for (int k = 0; k < 3; ++k)
    if (!platform::parse_int(boxes[k]->text()))
      named += std::string(named.empty() ? "" : ", ") + kNames[k] + " \"" + boxes[k]->text().substr(0, 40) + "\"";
  if (!named.empty()) {
    const std::string text = "Magnetometer speed offsets: " + named + " is not a whole number of raw units. Nothing was applied.";
    app.console.write_line(text);
    app.dialogs.message(text, "Magnetometer calibration", platform::MessageIcon::Warning);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    *offs[k] = *platform::parse_int(boxes[k]->text());
    boxes[k]->set_text(std::to_string(static_cast<long long>(*offs[k])));
  }
  if (app.analysis.hooks.refresh_3d_copy) app.analysis.hooks.refresh_3d_copy("mag_speed");
  if (!app.store.split_ready()) return;
  vector_length_with_offsets(cch(app, CH_SPEED_MAG_X), cch(app, CH_SPEED_MAG_X + 1), cch(app, CH_SPEED_MAG_X + 2),
                             {d.magspdxoff, d.magspdyoff, d.magspdzoff}, app.store.channel(CH_SPEED_MAG_SUM));
  app.mainloop.request_redraw();
}

// Controls not found under their names are passed over, and the data-set combo is set only when it
// has a second item.
void heading_test_button_Click(App& app) {
  app.trace("heading_test_button_Click");
  // The presets for looking at the tag's heading, on the controls of the 3-D and heading pages
  // (found by name: those pages belong to their own subsystems), then the offsets applied.
  app.main_window.tabControl1.set_selected_index(0);
  const platform::ControlRegistry& c = app.controls;
  const auto tick = [&c](const char* name, bool on) {
    if (auto* box = c.find_as<platform::CheckBox>(name)) box->set_checked(on);
  };
  tick("sync_2d_3d_cb", true);
  tick("orvalo_3d_heading_cb", true);
  if (auto* combo = c.find_as<platform::ComboBox>("combo_data_set"); combo && combo->items().size() > 1)
    combo->set_selected_index(1);  // the magnetic field less its offsets
  tick("opengl_display_second_mag_sphere_norm", false);
  tick("opengl_sphere", false);
  if (auto* trans = c.find_as<platform::TrackBar>("opengl_sphere_trans")) trans->set_value(25);
  app.serial.realtime_smoothing_tb.set_text("10");
  do_geomag_offsets(app);
}

void connect_mag_offset_handlers(App& app) {
  CalibrationState& c = app.calibration;
  App* p = &app;
  // The spread check names the step by the button's text.
  c.geomag_offset_set_button.clicked.connect([p] { set_typed_mag_offsets(*p, p->calibration.geomag_offset_set_button.text()); });
  // Each button asks in its own name.
  for (platform::Button* b : {&c.opengl_mag_centroid, &c.wireless_mag_correct_button})
    b->clicked.connect([p, b] {
      // false means the bookmark method found no bookmark.
      if (!determine_mag_centroid(*p, b->text())) p->dialogs.message(kNoMagCorrectionBookmark);
    });
  c.opengl_def_mag_sphere.clicked.connect([p] { opengl_def_mag_sphere_Click(*p); });
  c.transfer_acc_to_mag_button.clicked.connect([p] { transfer_acc_to_mag_button_Click(*p); });
  c.calibrate_offsets.clicked.connect([p] { calculate_acc_offsets(*p); });
  c.acc_offsets_set.clicked.connect([p] { acc_offsets_set_Click(*p); });
  c.accel_offsets_scale_auto_button.clicked.connect([p] { accel_offsets_scale_auto_button_Click(*p); });
  c.acc_scale_set_button.clicked.connect([p] { acc_scale_set_button_Click(*p); });
  c.clean_mag_y_button.clicked.connect([p] { clean_mag_y_button_Click(*p); });
  c.mag_speed_calib_button.clicked.connect([p] { determine_mag_speed_centroid(*p); });
  c.geomag_spd_offset_set_button.clicked.connect([p] { do_spd_mag_offsets(*p); });
  c.heading_test_button.clicked.connect([p] { heading_test_button_Click(*p); });
  app.analysis.hooks.renormalise_magnetometer = [p] { normalise_mag_data(*p); };
  // The normalised field, then the heading that reads it.
  plug_step(app.mainloop.derived.steps, "normalise_mag_data", [](App& a) {
    a.trace("normalise_mag_data");
    if (!a.store.split_ready()) return;
    offset_pass(a, false, false, true);
    a.mainloop.derived.mark(a, "calculate_magnetic_heading");
  });

  ControlCacheTable& table = app.mainloop.control_caches;
  table.add_selected(c.opengl_mag_find_method_combo, c.opengl_mag_find_method_combo_val);
  table.add_selected(c.combo_data_set_norm_raw_or_smooth, c.combo_data_set_norm_raw_or_smooth_val, [p] {
    normalise_mag_data(*p);
    p->mainloop.request_redraw();
  });
  // The typed offsets go to the sliders on the pass after "Set"; the flag row's cache is always
  // false, so it runs whenever the flag is set.
  auto never = std::make_shared<bool>(false);
  table.add("set_acc_offsets", [p] { return p->calibration.set_acc_offsets == 1; }, *never, [p, never] {
    *never = false;
    apply_typed_acc_offsets(*p);
  });

  // The steps below are plugged in this order: offsets from the boxes, then the method combo with
  // the as-loaded spread, then the scales, then the typed accelerometer offsets.
  std::vector<LoopStep>& post_load = app.mainloop.post_load_pipeline;
  // Every load but of SAS-style CSV input rebuilds the offset channels from the boxes.
  plug_step(post_load, "do_geomag_offsets", [](App& a) { do_geomag_offsets(a); },
            [](const App& a) { return !a.io.quillan; });
  // Every load starts the offsets from method 1 of the list, the box and its cache together.
  plug_step(post_load, "opengl_mag_find_method_combo", [](App& a) {
    a.calibration.opengl_mag_find_method_combo.set_selected_index(1);
    a.calibration.opengl_mag_find_method_combo_val = 1;
    // After the offsets and corrections of the load: the spread the calibration steps answer to.
    if (!a.io.quillan) record_mag_spread_as_loaded(a);
  });
  plug_step(post_load, "acc_scale_factors", [](App& a) { acc_scale_factors(a); });
  plug_step(post_load, "set_acc_offsets", [](App& a) {
    CalibrationState& cs = a.calibration;
    if (cs.set_acc_offsets == 1) apply_typed_acc_offsets(a);
    // Only after a reload asked for by the scale button or the mag-Y cleanup button.
    if (cs.acc_scale_set_button_clicked || cs.clean_mag_y_data_val_switch) {
      // The view the reload was asked from.
      a.display.Left_extreme.set_value(cs.acc_scale_set_extreme_left);
      a.display.Right_extreme.set_value(cs.acc_scale_set_extreme_right);
      a.main_window.tabControl1.set_selected_index(2);
      cs.acc_scale_set_button_clicked = false;
      cs.clean_mag_y_data_val_switch = false;
    }
  });
}

}  // namespace trevant
