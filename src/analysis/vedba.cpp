#include "analysis/vedba.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/heading_state.h"
#include "analysis/pressure_ops.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"

namespace trevant {
namespace {

constexpr float kG = 4096.0f;  // raw units per g

bool split_ready(const App& app) { return app.store.split_ready(); }

void clear(App& app, int c) { app.store.clear_channel(c); }

void call(const std::function<void()>& f) {
  if (f) f();
}
void refresh_3d(App& app, std::string_view what) {
  if (app.analysis.hooks.refresh_3d_copy) app.analysis.hooks.refresh_3d_copy(what);
}

// An offset box in g: 0 when it does not hold a number or lies beyond +-0.25 g.
double offset_box_g(const platform::TextBox& box) {
  const auto v = platform::parse_double(box.text());
  if (!v || std::fabs(*v) > 0.25) return 0.0;
  return *v;
}

void apply_acc_offsets(App& app) { acc_from_raw(app, 0, std::numeric_limits<std::int64_t>::max()); }

// Step 2: the offset sliders against their boxes. True when channels 0-2 were rewritten.
bool accelerometer_offsets(App& app) {
  AnalysisState& a = app.analysis;
  platform::TrackBar* sliders[3] = {&a.accx_offset_slider, &a.accy_offset_slider, &a.accz_offset_slider};
  platform::TextBox* boxes[3] = {&a.acc_cor_x, &a.acc_cor_y, &a.acc_cor_z};
  int* caches[3] = {&a.accx_offset_slider_val, &a.accy_offset_slider_val, &a.accz_offset_slider_val};
  bool differ = a.reload_set_accel_mag_offsets;
  for (int k = 0; k < 3; ++k) differ = differ || sliders[k]->value() != *caches[k];
  if (differ) {
    for (int k = 0; k < 3; ++k) {
      boxes[k]->set_text(platform::format_shortest(acc_offset_g(sliders[k]->value())));
      *caches[k] = sliders[k]->value();
    }
    a.reload_set_accel_mag_offsets = false;
    apply_acc_offsets(app);
    return true;
  }
  // The boxes may have been written directly: the sliders follow them. The position is rounded,
  // not truncated: 0.029 * 1000 is 28.999999999999996 in binary, and truncation would move the
  // slider one step down on every pass.
  bool moved = false;
  for (int k = 0; k < 3; ++k) {
    const int v = static_cast<int>(std::lround(offset_box_g(*boxes[k]) * 1000.0)) + 250;
    if (sliders[k]->value() != v) {
      sliders[k]->set_value(v);
      moved = true;
    }
    *caches[k] = sliders[k]->value();
  }
  if (moved) apply_acc_offsets(app);
  refresh_3d(app, "acc");
  return moved;
}

// Step 6: static acceleration 14-16, the running mean of 0-2 over the static window from an
// integer sum taken to single precision.
void static_acceleration(App& app, WindowSums how) {
  const std::int64_t n = app.store.target_events;
  const int h = half_window(app.analysis.vedba_slider_val);
  for (int c = CH_ACC_STATIC_X; c <= CH_ACC_STATIC_Z; ++c) clear_ends(app.store.channel(c), h);
  if (!window_fits(n, h)) return;
  // The definition sums integers: both re-summing references sum exactly.
  const WindowSums exact = how == WindowSums::Sliding ? WindowSums::Sliding : WindowSums::Resummed;
  const double two_h = 2.0 * h;
  for (int k = 0; k < 3; ++k) {
    std::int32_t* out = app.store.channel(CH_ACC_STATIC_X + k).data();
    for_each_sum_block<float>(std::array{app.store.channel(CH_ACC_X + k).data()}, h, h, full_windows_end(n, h), exact,
                              [&](std::int64_t t0, std::int64_t len, const float* const* sums) {
                                const float* s = sums[0];
                                std::int32_t* o = out + t0;
                                for (std::int64_t i = 0; i < len; ++i) {
                                  const float m = static_cast<float>(static_cast<double>(s[i]) / 4096.0 / two_h);
                                  o[i] = trunc_to_i32(m * kG);
                                }
                              });
  }
  // The ends hold the nearest full window's gravity, not a tag lying at the origin.
  for (int c = CH_ACC_STATIC_X; c <= CH_ACC_STATIC_Z; ++c) hold_ends_full(app.store.channel(c), h);
}

double vector_length_g(std::int32_t x, std::int32_t y, std::int32_t z) {
  const double gx = x / 4096.0, gy = y / 4096.0, gz = z / 4096.0;
  return std::sqrt(gx * gx + gy * gy + gz * gz);
}

// The square of raw - mean in raw units (g x 4096), rounded and held to the int32 range (a
// deviation beyond about 11.3 g gives the int32 maximum): the exported squared-deviation
// columns. The range statistics do not sum these rounded squares (a deviation under 0.71 raw
// units gives 0, and a resting tag's variance with it): they take the deviations exactly from the
// series themselves (analysis/range_stats.h).
std::int32_t squared_deviation(std::int32_t raw, double mean) {
  const double e = static_cast<double>(raw) - mean;
  return trunc_to_i32(std::min(e * e + 0.5, 2147483647.0));
}

// A vector sum mirrored about 1 g.
std::int32_t mirror_about_1g(std::int32_t v) { return v < 4096 ? 8192 - v : v; }

// Step 7.3 to 7.6: dynamic acceleration, VeDBA, ODBA, VeSBA, VeSBA+, velocity per VeDBA, the
// squared deviations and the smoothed copies.
void dynamic_block(App& app, WindowSums how) {
  AnalysisState& a = app.analysis;
  DataStore& st = app.store;
  const std::int64_t n = st.target_events;
  a.vedba_first_set = true;

  auto w01 = [](const platform::CheckBox& c) { return c.checked() ? 1.0f : 0.0f; };
  const float vx = w01(a.vedba_component_x_cb), vy = w01(a.vedba_component_y_cb), vz = w01(a.vedba_component_z_cb);
  const float ox = w01(a.odba_component_x_cb), oy = w01(a.odba_component_y_cb), oz = w01(a.odba_component_z_cb);
  const float sx = w01(a.vesba_component_x_cb), sy = w01(a.vesba_component_y_cb), sz = w01(a.vesba_component_z_cb);

  const int window = std::max(2, a.vedba_smoothing_actual_slider_val);
  const int h = half_window(window);
  const bool gps = app.io.gps;
  if (gps) clear(app, CH_VEL_PER_VEDBA);
  // A split shorter than the window has no mean to take: every channel of the block is 0.
  for (int c : {CH_VEDBA, CH_ACC_DYN_X, CH_ACC_DYN_Y, CH_ACC_DYN_Z, CH_ODBA, CH_VESBA_PLUS, CH_VESBA,
                CH_ACC_SUBMEAN_X, CH_ACTIVITY_WORK1, CH_ACTIVITY_WORK2})
    clear_ends(st.channel(c), h);

  if (window_fits(n, h)) {
    const float two_h = static_cast<float>(2 * h);
    const std::int32_t *ax = st.channel(CH_ACC_X).data(), *ay = st.channel(CH_ACC_Y).data(),
                       *az = st.channel(CH_ACC_Z).data();
    std::int32_t *vedba = st.channel(CH_VEDBA).data(), *odba = st.channel(CH_ODBA).data(),
                 *vesba = st.channel(CH_VESBA).data(), *vesba_plus = st.channel(CH_VESBA_PLUS).data(),
                 *dyn_x = st.channel(CH_ACC_DYN_X).data(), *dyn_y = st.channel(CH_ACC_DYN_Y).data(),
                 *dyn_z = st.channel(CH_ACC_DYN_Z).data(), *sq_x = st.channel(CH_ACC_SUBMEAN_X).data(),
                 *sq_y = st.channel(CH_ACTIVITY_WORK1).data(), *sq_z = st.channel(CH_ACTIVITY_WORK2).data();
    const std::int32_t *fix = st.channel(CH_GPS_FIX_PRESENT).data(), *speed = st.channel(CH_GPS_VELOCITY).data();
    std::int32_t* vel_per_vedba = st.channel(CH_VEL_PER_VEDBA).data();
    // The outputs of events t0 .. t0 + len - 1 (len at most kSumBlock) from the means of the
    // three axes in g at those events. Per block: the deviations into a local array first, then
    // one plain loop per output channel, so each loop reads only those arrays and writes one
    // channel (vectorised).
    auto block = [&](std::int64_t t0, std::int64_t len, const float* const* m) {
      alignas(64) float d[3][kSumBlock];
      const std::int32_t* raw[3] = {ax + t0, ay + t0, az + t0};
      for (int k = 0; k < 3; ++k) {
        const std::int32_t* rk = raw[k];
        const float* mk = m[k];
        float* dk = d[k];
        for (std::int64_t i = 0; i < len; ++i) dk[i] = static_cast<float>(rk[i]) / kG - mk[i];
      }
      const float *mx = m[0], *my = m[1], *mz = m[2], *dx = d[0], *dy = d[1], *dz = d[2];
      std::int32_t* o = vedba + t0;
      for (std::int64_t i = 0; i < len; ++i)
        o[i] = trunc_to_i32(std::sqrt(vy * dy[i] * dy[i] + vx * dx[i] * dx[i] + vz * dz[i] * dz[i]) * kG);
      o = odba + t0;
      for (std::int64_t i = 0; i < len; ++i)
        o[i] = trunc_to_i32((std::fabs(dx[i]) * ox + std::fabs(dy[i]) * oy + std::fabs(dz[i]) * oz) * kG);
      o = vesba + t0;
      for (std::int64_t i = 0; i < len; ++i)
        o[i] = trunc_to_i32(std::sqrt(sy * my[i] * my[i] + sx * mx[i] * mx[i] + sz * mz[i] * mz[i]) * kG);
      const std::int32_t* vs = vesba + t0;
      o = vesba_plus + t0;
      for (std::int64_t i = 0; i < len; ++i) o[i] = mirror_about_1g(vs[i]);
      std::int32_t* dyn[3] = {dyn_x + t0, dyn_y + t0, dyn_z + t0};
      std::int32_t* sq[3] = {sq_x + t0, sq_y + t0, sq_z + t0};
      for (int k = 0; k < 3; ++k) {
        const float *dk = d[k], *mk = m[k];
        const std::int32_t* rk = raw[k];
        o = dyn[k];
        for (std::int64_t i = 0; i < len; ++i) o[i] = trunc_to_i32(dk[i] * kG);
        o = sq[k];
        for (std::int64_t i = 0; i < len; ++i) o[i] = squared_deviation(rk[i], static_cast<double>(mk[i]) * kG);
      }
      if (gps)
        for (std::int64_t t = t0; t < t0 + len; ++t)
          if (fix[t] == 4095 && vedba[t] != 0)
            vel_per_vedba[t] = clamp_to_i32(static_cast<std::int64_t>(speed[t]) * 4096 / vedba[t]);
    };
    // The means over the window, in g, of the events with a full window.
    const auto means = [&](std::int64_t t0, std::int64_t len, const float* const* sums, float (*m)[kSumBlock]) {
      for (int k = 0; k < 3; ++k)
        for (std::int64_t i = 0; i < len; ++i) m[k][i] = sums[k][i] / kG / two_h;
    };
    const std::int64_t end = full_windows_end(n, h);
    for_each_sum_block<float>(std::array{ax, ay, az}, h, h, end, how,
                              [&](std::int64_t t0, std::int64_t len, const float* const* sums) {
                                alignas(64) float m[3][kSumBlock];
                                means(t0, len, sums, m);
                                const float* rows[3] = {m[0], m[1], m[2]};
                                block(t0, len, rows);
                              });
    // The ends take the mean of the nearest full window, as the static acceleration holds it, so
    // the ends follow the same means as the rest of the split (raw = static + dynamic wherever the
    // static and VeDBA windows are equal) and VeDBA, ODBA and VeSBA follow from them.
    for (const std::int64_t nearest : {static_cast<std::int64_t>(h), end - 1}) {
      alignas(64) float m[3][kSumBlock];
      for_each_sum_block<float>(std::array{ax, ay, az}, h, nearest, nearest + 1, how,
                                [&](std::int64_t t0, std::int64_t len, const float* const* sums) { means(t0, len, sums, m); });
      const std::int64_t first = nearest == h ? 0 : end, last = nearest == h ? h : n;
      for (std::int64_t t0 = first; t0 < last; t0 += kSumBlock) {
        const std::int64_t len = std::min<std::int64_t>(kSumBlock, last - t0);
        alignas(64) float held[3][kSumBlock];
        for (int k = 0; k < 3; ++k) std::fill_n(held[k], len, m[k][0]);
        const float* rows[3] = {held[0], held[1], held[2]};
        block(t0, len, rows);
      }
    }
  }

  calculate_animal_g_smoothing(app, how);
  calculate_vesba_smoothing(app, how);
  if (!a.undersampled_raw) {
    calc_smooth_vedba(app, how);
    calc_smooth_odba(app, how);
  }

  // Squared deviations of VeDBA, VeSBA and VeSBA+ from their running means, at every event: the
  // ends from the mean of the nearest full window, as the acceleration's.
  for (int c : {CH_ACTIVITY_WORK3, CH_ACTIVITY_WORK4, CH_ACTIVITY_WORK5}) clear_ends(st.channel(c), h);
  {
    auto vs = st.channel(CH_MAG_VECSUM_SMOOTH);
    const auto w = static_cast<std::size_t>(std::min<std::int64_t>(window, n));
    std::fill(vs.begin(), vs.begin() + w, 0);
    std::fill(vs.end() - w, vs.end(), 0);
  }
  if (window_fits(n, h)) {
    const double two_h = 2.0 * h;
    const std::int64_t end = full_windows_end(n, h);
    // The three channels in one pass over the events, each deviation from the exact window sum.
    const std::array<const std::int32_t*, 3> from = {st.channel(CH_VEDBA).data(), st.channel(CH_VESBA).data(),
                                                     st.channel(CH_VESBA_PLUS).data()};
    const std::array<std::int32_t*, 3> to = {st.channel(CH_ACTIVITY_WORK3).data(), st.channel(CH_ACTIVITY_WORK4).data(),
                                             st.channel(CH_ACTIVITY_WORK5).data()};
    for_each_sum_block<double>(from, h, h, end, how,
                               [&](std::int64_t t0, std::int64_t len, const double* const* sums) {
                                 for (std::size_t k = 0; k < 3; ++k) {
                                   const double* s = sums[k];
                                   const std::int32_t* x = from[k] + t0;
                                   std::int32_t* y = to[k] + t0;
                                   for (std::int64_t i = 0; i < len; ++i) y[i] = squared_deviation(x[i], s[i] / two_h);
                                 }
                               });
    for (const std::int64_t nearest : {static_cast<std::int64_t>(h), end - 1}) {
      const std::int64_t first = nearest == h ? 0 : end, last = nearest == h ? h : n;
      for_each_sum_block<double>(from, h, nearest, nearest + 1, how,
                                 [&](std::int64_t, std::int64_t, const double* const* sums) {
                                   for (std::size_t k = 0; k < 3; ++k)
                                     for (std::int64_t t = first; t < last; ++t)
                                       to[k][t] = squared_deviation(from[k][t], sums[k][0] / two_h);
                                 });
    }
  }

  calculate_activity(app);
  for (const char* what : {"vedba", "vesba", "odba", "vesba_plus_smooth"}) refresh_3d(app, what);
}

// The smoothed magnetometer from 134-136 less `off` (single form: the window sum to single
// precision, divided by 2h in double, truncated).
void smooth_magnetometer(App& app, const double off[3], WindowSums how) {
  DataStore& st = app.store;
  const std::int64_t n = st.target_events;
  const int h = half_window(app.analysis.magnetometer_smoothing_val);
  for (int c = CH_MAG_SMOOTH_X; c <= CH_MAG_SMOOTH_Z; ++c) clear_ends(st.channel(c), h);
  if (!window_fits(n, h)) return;
  const double two_h = 2.0 * h;
  for (int k = 0; k < 3; ++k) {
    std::int32_t* out = st.channel(CH_MAG_SMOOTH_X + k).data();
    const double o = off[k];
    for_each_sum_block<float>(std::array{st.channel(CH_MAG_RAW_X + k).data()}, h, h, n - h, how,
                              [&](std::int64_t t0, std::int64_t len, const float* const* sums) {
                                const float* s = sums[0];
                                for (std::int64_t i = 0; i < len; ++i)
                                  out[t0 + i] = trunc_to_i32(static_cast<double>(s[i]) / two_h - o);
                              });
  }
  for (int c = CH_MAG_SMOOTH_X; c <= CH_MAG_SMOOTH_Z; ++c) hold_ends(st.channel(c), h);
}

// Step 9: the vector sums of the static and the raw acceleration and their mirrored copies.
void vector_sums(App& app) {
  DataStore& st = app.store;
  const std::int64_t n = st.target_events;
  const std::int32_t *sx = st.channel(CH_ACC_STATIC_X).data(), *sy = st.channel(CH_ACC_STATIC_Y).data(),
                     *sz = st.channel(CH_ACC_STATIC_Z).data(), *ax = st.channel(CH_ACC_X).data(),
                     *ay = st.channel(CH_ACC_Y).data(), *az = st.channel(CH_ACC_Z).data();
  std::int32_t *smooth = st.channel(CH_ACC_SMOOTH_VECSUM).data(), *raw = st.channel(CH_ACC_VECSUM).data(),
               *smooth_plus = st.channel(CH_ACC_SMOOTH_VECSUM_PLUS).data(),
               *raw_plus = st.channel(CH_ACC_VECSUM_PLUS).data();
  // One output channel per loop (vectorised), the events in parts on several threads.
  platform::parallel_ranges(0, n, kParallelPart, [&](std::int64_t b, std::int64_t e) {
    for (std::int64_t t = b; t < e; ++t) smooth[t] = trunc_to_i32(vector_length_g(sx[t], sy[t], sz[t]) * 4096.0);
    for (std::int64_t t = b; t < e; ++t) raw[t] = trunc_to_i32(vector_length_g(ax[t], ay[t], az[t]) * 4096.0);
    for (std::int64_t t = b; t < e; ++t) smooth_plus[t] = mirror_about_1g(smooth[t]);
    for (std::int64_t t = b; t < e; ++t) raw_plus[t] = mirror_about_1g(raw[t]);
  });
}

void integer_smoothing(App& app, int from, int to, int window, WindowSums how) {
  // The integer form sums integers: both re-summing references sum exactly.
  const WindowSums exact = how == WindowSums::Sliding ? WindowSums::Sliding : WindowSums::Resummed;
  // The ends hold the nearest full window, as the other smoothed channels do: a 0 there read as
  // an animal at rest in the sums, the plots and the histograms.
  running_mean_integer_held(app.store.channel(from), window, exact, app.store.channel(to));
}

// A smoothing box: bad or below 2 gives 2, above 200 gives 200.
int smoothing_box_value(const platform::TextBox& box) {
  const auto v = platform::parse_int(box.text());
  if (!v || *v < 2) return 2;
  return std::min(*v, 200);
}

}  // namespace

void acc_from_raw(App& app, std::int64_t start, std::int64_t stop) {
  AnalysisState& a = app.analysis;
  const platform::TextBox* boxes[3] = {&a.acc_cor_x, &a.acc_cor_y, &a.acc_cor_z};
  for (int k = 0; k < 3; ++k) {
    const double off = offset_box_g(*boxes[k]) * 4096.0;
    auto raw = app.store.channel(CH_ACC_RAW_X + k);
    auto out = app.store.channel(CH_ACC_X + k);
    const auto n = static_cast<std::int64_t>(out.size());
    for (std::int64_t i = std::clamp<std::int64_t>(start, 0, n); i < std::clamp<std::int64_t>(stop, 0, n); ++i)
      out[static_cast<std::size_t>(i)] = trunc_to_i32(static_cast<double>(raw[static_cast<std::size_t>(i)]) - off);
  }
}

double acc_offset_g(int slider) { return (slider - 250) / 1000.0; }

std::int64_t activity_block_events(const App& app) {
  const auto f = platform::parse_double(app.io.freq_det_val.text());
  const std::int64_t freq = f && *f >= 1.0 ? static_cast<std::int64_t>(std::min(*f, 1e9)) : 1;
  const auto s = platform::parse_int64(app.analysis.activity_tb.text());
  const std::int64_t seconds = s ? std::clamp<long long>(*s, 1, 1000000000LL) : 60;
  return seconds * freq;  // at most 10^18: no overflow
}

void calculate_activity(App& app) {
  app.trace("calculate_activity");
  if (!split_ready(app)) return;
  DataStore& st = app.store;
  const std::int64_t n = st.target_events;
  const std::int64_t b = activity_block_events(app);
  const std::int32_t* vedba = st.channel(CH_VEDBA).data();
  std::int32_t* out = st.channel(CH_ACTIVITY).data();
  // The blocks in parts on several threads; each block's sum in event order.
  const std::int64_t blocks = n > b ? (n - b + b - 1) / b : 0;
  platform::parallel_ranges(0, blocks, std::max<std::int64_t>(1, kParallelPart / b), [&](std::int64_t first, std::int64_t last) {
    for (std::int64_t s = first * b; s < last * b; s += b) {
      double sum = 0;
      for (std::int64_t k = s; k < s + b; ++k) sum += vedba[k];
      std::fill(out + s, out + s + b, trunc_to_i32(sum));
    }
  });
}

void calc_smooth_vedba(App& app, WindowSums how) {
  app.trace("calc_smooth_vedba");
  if (!split_ready(app)) return;
  AnalysisState& a = app.analysis;
  const int w = a.vedba_smooth_value;
  integer_smoothing(app, CH_VEDBA, CH_VEDBA_SMOOTH, w, how);
  if (a.ppam_left_to_heading) a.ppam_owed = true;
  else call(a.hooks.calculate_ppam);
  const int h = half_window(w);
  const std::int64_t n = app.store.target_events;
  a.vedba_smoothed_max_val = a.vedba_smoothed_min_val = 0;
  if (window_fits(n, h)) {
    auto ch = app.store.channel(CH_VEDBA_SMOOTH);
    const auto [lo, hi] = std::minmax_element(ch.begin() + h, ch.begin() + full_windows_end(n, h));
    a.vedba_smoothed_max_val = *hi / 4096.0;
    a.vedba_smoothed_min_val = *lo / 4096.0;
  }
  call(a.hooks.refresh_differentials);
}

void calc_smooth_odba(App& app, WindowSums how) {
  app.trace("calc_smooth_odba");
  // A cytometry trace keeps its fourth column in the smoothed ODBA's channel.
  if (!split_ready(app) || app.io.cyto) return;
  integer_smoothing(app, CH_ODBA, CH_ODBA_SMOOTH, app.analysis.odba_smooth_value, how);
}

void calculate_vesba_smoothing(App& app, WindowSums how) {
  app.trace("calculate_vesba_smoothing");
  if (!split_ready(app)) return;
  integer_smoothing(app, CH_VESBA, CH_VESBA_SMOOTH, app.analysis.vesba_smoothing_val, how);
}

void calculate_animal_g_smoothing(App& app, WindowSums how) {
  app.trace("calculate_animal_g_smoothing");
  if (!split_ready(app)) return;
  integer_smoothing(app, CH_VESBA_PLUS, CH_VESBA_PLUS_SMOOTH, app.analysis.animal_g_smoothing_val, how);
}

void reset_ch108(App& app, WindowSums how) {
  app.trace("reset_ch108");
  if (!split_ready(app)) return;
  const AnalysisState& a = app.analysis;
  const double off[3] = {a.magxoff, a.magyoff, a.magzoff};
  smooth_magnetometer(app, off, how);
  // The normalised field may read the smoothed one, and the heading reads the normalised field.
  app.mainloop.derived.mark(app, "normalise_mag_data");
  app.mainloop.derived.mark(app, "calculate_magnetic_heading");
}

void reset_ch108_no_offsets(App& app, WindowSums how) {
  app.trace("reset_ch108_no_offsets");
  if (!split_ready(app)) return;
  const double off[3] = {0, 0, 0};
  smooth_magnetometer(app, off, how);
}

void normalise_acc_data(App& app) {
  app.trace("normalise_acc_data");
  if (!split_ready(app)) return;
  DataStore& st = app.store;
  const std::int32_t *x = st.channel(CH_ACC_STATIC_X).data(), *y = st.channel(CH_ACC_STATIC_Y).data(),
                     *z = st.channel(CH_ACC_STATIC_Z).data();
  std::int32_t* out = st.channel(CH_ACC_NORM).data();
  platform::parallel_ranges(0, st.target_events, kParallelPart, [&](std::int64_t b, std::int64_t e) {
    for (std::int64_t t = b; t < e; ++t) out[t] = trunc_to_i32(vector_length_g(x[t], y[t], z[t]) * 4096.0);
  });
}

namespace {

void acceleration_family(App& app, WindowSums how) {
  app.trace("recalc_vedba");
  AnalysisState& a = app.analysis;
  // 1.
  a.calc_differentials = false;
  if (app.io.fly_wire_loaded) call(a.hooks.fly_wire_smoothing);
  a.magnetometer_smoothing_val = a.magnetometer_smoothing.value();
  const bool ready = split_ready(app);

  // 2 to 4: accelerometer offsets.
  bool acc_changed = false;
  if (ready && !a.undersampled_raw) acc_changed = accelerometer_offsets(app);
  if (app.io.realtime_wireless && a.hooks.show_live_offsets)
    a.hooks.show_live_offsets(offset_box_g(a.acc_cor_x), offset_box_g(a.acc_cor_y), offset_box_g(a.acc_cor_z));
  if (ready && (app.io.load_and_split_by_day_max_events > 0 || app.io.col_file || a.load_goose_ECG_data))
    apply_acc_offsets(app);

  // 5.
  a.textBox1.set_text(std::to_string(a.vedba_slider.value()));
  a.vedba_slider_val = a.vedba_slider.value();

  // 6. Static acceleration.
  if (ready && a.acc_smoothing_level_adjusted && !a.undersampled_raw) {
    static_acceleration(app, how);
    refresh_3d(app, "static_acc");
    normalise_acc_data(app);
  }

  // 7. The dynamic block. When step 8 runs the heading, its pitch smoothing computes PPAM (whose source
  // may be the smoothed pitch) and nothing in between reads PPAM: the dynamic block leaves it to that,
  // unless PPAM's source is PPAM itself (then the second computation reads the first).
  const bool heading_later = ready && !a.undersampled_raw && a.mag_smoothing_changed &&
                             a.hooks.calculate_magnetic_heading && !app.io.realtime_wireless && !ppam_reads_ppam(app);
  a.ppam_left_to_heading = heading_later;
  a.ppam_owed = false;
  if (ready && (a.vedba_changed || acc_changed || !a.vedba_first_set) && !a.undersampled_raw && !app.io.binatone &&
      !app.io.cyto)
    dynamic_block(app, how);
  a.ppam_left_to_heading = false;

  // 8. Smoothed magnetometer.
  if (ready && !a.undersampled_raw) {
    if (a.mag_smoothing_changed) {
      if (app.io.raw)
        for (int k = 0; k < 3; ++k) {
          auto from = app.store.channel(CH_MAG_X + k);
          std::copy(from.begin(), from.end(), app.store.channel(CH_MAG_RAW_X + k).begin());
        }
      reset_ch108(app, how);
      refresh_3d(app, "mag");
    }
    refresh_3d(app, "mag_smooth");
  }

  // 9. Vector sums.
  a.calc_differentials = true;
  if (ready && (a.mag_smoothing_changed || a.vedba_changed || a.acc_smoothing_level_adjusted || acc_changed)) {
    a.mag_smoothing_changed = false;
    refresh_3d(app, "acc");
    vector_sums(app);
    app.mainloop.derived.mark(app, "rebuild_tracking_instances");
  }

  // 11 and 12. (The GPS track in the 3-D scene is an instance of its own: the rebuild sweep above
  // and the view's followers rebuild it; no other GPS array follows the acceleration.)
  a.vedba_changed = false;
  a.acc_smoothing_level_adjusted = false;
  // The heading changed with the acceleration family: the cumulative heading follows it while
  // its trace, overlay row or export column asks for it.
  if (ready && cumulative_heading_asked(app.controls)) app.mainloop.derived.mark(app, "cumulative_heading");
}

}  // namespace

void recalc_vedba(App& app, WindowSums how) {
  DerivedSteps& derived = app.mainloop.derived;
  if (how == WindowSums::Sliding) {
    derived.mark(app, "recalc_vedba");
    return;
  }
  // A reference form of the window sums runs at once; what follows it runs after it.
  const DerivedHold hold(app, derived);
  acceleration_family(app, how);
}

// --- Handlers.

void vedba_smoothing_actual_set_button_Click(App& app) {
  app.trace("vedba_smoothing_actual_set_button_Click");
  AnalysisState& a = app.analysis;
  int v = platform::parse_int_or(a.vedba_smoothing_actual_tb.text(), 5);
  if (v < 2 || v > 1000) v = 5;
  a.vedba_smoothing_actual_tb.set_text(std::to_string(v));
  a.vedba_smoothing_actual_slider_val = v;  // cached first: the loop does not react a second time
  a.vedba_smoothing_actual_slider.set_value(v);
  a.vedba_changed = true;
  recalc_vedba(app);
  app.mainloop.request_redraw();
}

namespace {

// A smoothing "Set" button: the box's window (2 to 200, 2 when bad) shown in the box, cached
// before the slider moves (so the loop does not react a second time), then the smoothed channel.
void smoothing_set(App& app, const char* handler, platform::TextBox& box, int& cache, platform::TrackBar& slider,
                   void (*smooth)(App&, WindowSums)) {
  app.trace(handler);
  const int v = smoothing_box_value(box);
  box.set_text(std::to_string(v));
  cache = v;
  slider.set_value(v);
  smooth(app, WindowSums::Sliding);
  app.mainloop.request_redraw();
}

}  // namespace

void vedba_smooth_set_Click(App& app) {
  AnalysisState& a = app.analysis;
  smoothing_set(app, "vedba_smooth_set_Click", a.vedba_smooth_tb, a.vedba_smooth_value, a.vedba_smoothing,
                calc_smooth_vedba);
}

void odba_smooth_set_Click(App& app) {
  AnalysisState& a = app.analysis;
  smoothing_set(app, "odba_smooth_set_Click", a.odba_smoothing_tb, a.odba_smooth_value, a.odba_smoothing,
                calc_smooth_odba);
}

void vesba_smoothing_set_Click(App& app) {
  AnalysisState& a = app.analysis;
  smoothing_set(app, "vesba_smoothing_set_Click", a.vesba_smoothing_tb, a.vesba_smoothing_val, a.vesba_smoothing,
                calculate_vesba_smoothing);
}

void animal_g_smoothing_set_Click(App& app) {
  AnalysisState& a = app.analysis;
  smoothing_set(app, "animal_g_smoothing_set_Click", a.animal_g_smoothing_tb, a.animal_g_smoothing_val,
                a.animal_g_smoothing, calculate_animal_g_smoothing);
}

void vec_sum_smooth_set_button_Click(App& app) {
  app.trace("vec_sum_smooth_set_button_Click");
  AnalysisState& a = app.analysis;
  int v = platform::parse_int_or(a.vec_sum_smooth_tb.text(), 20);
  if (v < 1 || v > 200) v = 20;
  if (v == 1) v = 2;
  a.vec_sum_smooth_slider_val = v;
  a.vec_sum_smooth_slider.set_value(v);
  a.vec_sum_smooth_tb.set_text(std::to_string(v));
  recalc_vedba(app);
  app.mainloop.request_redraw();
}

void activity_set_button_Click(App& app) {
  app.trace("activity_set_button_Click");
  AnalysisState& a = app.analysis;
  const auto s = platform::parse_int64(a.activity_tb.text());
  const long long seconds = s ? std::clamp<long long>(*s, 1, 1000000000LL) : 60;
  a.activity_tb.set_text(std::to_string(seconds));
  calculate_activity(app);
  call(a.hooks.refresh_differentials);
  app.mainloop.request_redraw();
}

void button6_Click(App& app) {
  app.trace("button6_Click");
  app.analysis.set_vedba_level_cb.set_checked(true);
}

void magnetometer_smoothing_set_button_Click(App& app) {
  app.trace("magnetometer_smoothing_set_button_Click");
  app.analysis.set_vedba_level_cb.set_checked(true);
}

namespace {

// A new static window (from `vedba_slider` or the "Set" buttons).
void static_window_changed(App& app) {
  AnalysisState& a = app.analysis;
  a.acc_smoothing_level_adjusted = true;
  recalc_vedba(app);
  call(a.hooks.send_white_line_limits);
  call(a.hooks.resync_view);
  app.mainloop.request_redraw();
}

// `set_vedba_level_cb` was ticked: both windows from their boxes, then the box unticked.
void take_windows_from_boxes(App& app) {
  AnalysisState& a = app.analysis;
  int w = platform::parse_int_or(a.textBox1.text(), 80);
  if (w < 2) w = 2;
  if (w > 200) w = 200;
  a.textBox1.set_text(std::to_string(w));
  a.vedba_slider_val = w;  // cached first: one recomputation for the whole change
  a.vedba_slider.set_value(w);

  int m = platform::parse_int_or(a.magnetometer_smoothing_tb.text(), 2);
  if (m < 2) m = 2;
  if (m > 500) m = 500;
  a.magnetometer_smoothing_tb.set_text(std::to_string(m));
  if (m != a.magnetometer_smoothing_val || m != a.magnetometer_smoothing.value()) {
    a.magnetometer_smoothing_val = m;
    a.magnetometer_smoothing.set_value(m);
    call(a.hooks.renormalise_magnetometer);
    a.mag_smoothing_changed = true;
  }
  a.set_vedba_level_cb.set_checked(false);
  a.set_vedba_level_cb_val = false;
}

// Keeps one axis of a group ticked after box `changed` (0 X, 1 Y, 2 Z) of `box` changed. The box
// the table names is ticked only when the group has no box left: acting whenever two boxes are
// clear would tick a second axis back at once, and no single axis could ever be chosen.
void keep_one_axis(platform::CheckBox* box[3], int changed) {
  const bool x = box[0]->checked(), y = box[1]->checked(), z = box[2]->checked();
  if (x || y || z) return;
  switch (changed) {
    case 0:
      if (!x && !y) box[1]->set_checked(true);
      else if (!x && !z) box[2]->set_checked(true);
      break;
    case 1:
      if (!x && !y) box[0]->set_checked(true);
      else if (!y && !z) box[2]->set_checked(true);
      break;
    default:
      if (!y && !z) box[1]->set_checked(true);
      else if (!x && !z) box[0]->set_checked(true);
      break;
  }
}

}  // namespace

void connect_analysis_handlers(App& app) {
  AnalysisState& a = app.analysis;
  App* p = &app;
  a.button6.clicked.connect([p] { button6_Click(*p); });
  a.magnetometer_smoothing_set_button.clicked.connect([p] { magnetometer_smoothing_set_button_Click(*p); });
  a.vedba_smoothing_actual_set_button.clicked.connect([p] { vedba_smoothing_actual_set_button_Click(*p); });
  a.vedba_smooth_set.clicked.connect([p] { vedba_smooth_set_Click(*p); });
  a.odba_smooth_set.clicked.connect([p] { odba_smooth_set_Click(*p); });
  a.vesba_smoothing_set.clicked.connect([p] { vesba_smoothing_set_Click(*p); });
  a.animal_g_smoothing_set.clicked.connect([p] { animal_g_smoothing_set_Click(*p); });
  a.vec_sum_smooth_set_button.clicked.connect([p] { vec_sum_smooth_set_button_Click(*p); });
  a.activity_set_button.clicked.connect([p] { activity_set_button_Click(*p); });

  // The nine axis boxes. A box ticked by the rule fires its own handler inside this one; only the
  // outer handler recomputes.
  auto groups = std::make_shared<std::array<std::array<platform::CheckBox*, 3>, 3>>(
      std::array<std::array<platform::CheckBox*, 3>, 3>{
          {{&a.vedba_component_x_cb, &a.vedba_component_y_cb, &a.vedba_component_z_cb},
           {&a.odba_component_x_cb, &a.odba_component_y_cb, &a.odba_component_z_cb},
           {&a.vesba_component_x_cb, &a.vesba_component_y_cb, &a.vesba_component_z_cb}}});
  auto busy = std::make_shared<bool>(false);
  for (int g = 0; g < 3; ++g)
    for (int k = 0; k < 3; ++k)
      (*groups)[g][k]->changed.connect([p, groups, busy, g, k] {
        if (*busy) return;
        *busy = true;
        p->trace(std::string((*groups)[g][k]->name()) + "_CheckedChanged");
        keep_one_axis((*groups)[g].data(), k);
        p->analysis.vedba_changed = true;
        recalc_vedba(*p);
        p->mainloop.request_redraw();
        *busy = false;
      });

  // The main loop's reactions to the sliders and to `set_vedba_level_cb`.
  ControlCacheTable& table = app.mainloop.control_caches;
  table.add_value(a.vedba_smoothing_actual_slider, a.vedba_smoothing_actual_slider_val, [p] {
    AnalysisState& s = p->analysis;
    s.vedba_smoothing_actual_tb.set_text(std::to_string(s.vedba_smoothing_actual_slider_val));
    s.vedba_changed = true;
    recalc_vedba(*p);
    p->mainloop.request_redraw();
  });
  // A smoothing slider: its box shows the new window, then the smoothed channel.
  const auto smoothing_row = [&](platform::TrackBar& slider, int& cache, platform::TextBox& box,
                                 void (*smooth)(App&, WindowSums)) {
    table.add_value(slider, cache, [p, &cache, &box, smooth] {
      box.set_text(std::to_string(cache));
      smooth(*p, WindowSums::Sliding);
      p->mainloop.request_redraw();
    });
  };
  smoothing_row(a.vedba_smoothing, a.vedba_smooth_value, a.vedba_smooth_tb, calc_smooth_vedba);
  smoothing_row(a.odba_smoothing, a.odba_smooth_value, a.odba_smoothing_tb, calc_smooth_odba);
  smoothing_row(a.vesba_smoothing, a.vesba_smoothing_val, a.vesba_smoothing_tb, calculate_vesba_smoothing);
  smoothing_row(a.animal_g_smoothing, a.animal_g_smoothing_val, a.animal_g_smoothing_tb, calculate_animal_g_smoothing);
  table.add_value(a.magnetometer_smoothing, a.magnetometer_smoothing_val, [p] {
    const DerivedHold hold(*p, p->mainloop.derived);  // the field, then the heading, once each
    AnalysisState& s = p->analysis;
    s.magnetometer_smoothing_tb.set_text(std::to_string(s.magnetometer_smoothing_val));
    call(s.hooks.renormalise_magnetometer);
    s.mag_smoothing_changed = true;
    recalc_vedba(*p);
    p->mainloop.request_redraw();
  });
  table.add_value(a.vec_sum_smooth_slider, a.vec_sum_smooth_slider_val, [p] {
    recalc_vedba(*p);
    p->analysis.vec_sum_smooth_tb.set_text(std::to_string(p->analysis.vec_sum_smooth_slider_val));
    p->mainloop.request_redraw();
  });
  table.add_checked(a.set_vedba_level_cb, a.set_vedba_level_cb_val, [p] {
    if (p->analysis.set_vedba_level_cb.checked()) take_windows_from_boxes(*p);
    static_window_changed(*p);
  });
  table.add_value(a.vedba_slider, a.vedba_slider_val, [p] { static_window_changed(*p); });

  // The post-load pipeline: every load starts with all channels of the family filled.
  MainLoopState& ml = app.mainloop;
  if (LoopStep* s = find_step(ml.post_load_pipeline, "recalc_vedba_split_by_day")) {
    s->run = [](App& x) { recalc_vedba(x); };
    s->when = [](const App& x) { return x.io.load_and_split_by_day_max_events > 0; };
  }
  if (LoopStep* s = find_step(ml.post_load_pipeline, "acc_smoothing_level_adjusted"))
    s->run = [](App& x) {
      x.analysis.acc_smoothing_level_adjusted = true;
      x.analysis.vedba_first_set = false;       // the dynamic block runs for the new split
      x.analysis.mag_smoothing_changed = true;  // and so does the smoothed magnetometer
    };
  // The load's own step runs the family with what the steps before it marked, and the normalised
  // field after it; the heading waits for the compass acceleration (its own step).
  if (LoopStep* s = find_step(ml.post_load_pipeline, "recalc_vedba"))
    s->run = [](App& x) {
      x.mainloop.derived.mark(x, "recalc_vedba");
      x.mainloop.derived.settle(x, "normalise_mag_data");
    };

  // The derived steps of the family and of what reads it.
  std::vector<LoopStep>& derived = ml.derived.steps;
  plug_step(derived, "recalc_vedba", [](App& x) { acceleration_family(x, WindowSums::Sliding); });
  plug_step(derived, "calculate_magnetic_heading", [](App& x) {
    AnalysisState& s = x.analysis;
    call(s.hooks.calculate_magnetic_heading);
    // A heading hook that did not smooth the pitch: PPAM still follows the new smoothed VeDBA.
    if (s.ppam_owed) {
      s.ppam_owed = false;
      call(s.hooks.calculate_ppam);
    }
  });
  plug_step(derived, "cumulative_heading", [](App& x) { call(x.analysis.hooks.cumulative_heading); });
  plug_step(derived, "rebuild_tracking_instances", [](App& x) { call(x.analysis.hooks.rebuild_tracking_instances); });
}

}  // namespace trevant
