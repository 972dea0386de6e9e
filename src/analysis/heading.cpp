#include "analysis/heading.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/angle_kernels.h"
#include "analysis/heading_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/big_arrays.h"
#include "platform/control_cache.h"
#include "platform/parallel.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

constexpr double kRawHeadingToRad = 4.26105414e-06;  // degrees x4096 to radians
constexpr double kRadToDeg = 57.295780490442965;
constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::int32_t kFullCircleShare = 409600;  // 100 % x4096

bool split_ready(const App& app) { return app.store.split_ready(); }

void clear(App& app, int c) { app.store.clear_channel(c); }

void call(const std::function<void()>& f) {
  if (f) f();
}

double clamp_unit(double v) { return v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v); }

// A number of degrees from a box: 0 when it does not parse (or is not finite).
double degrees_box(const platform::TextBox& box) { return platform::parse_double_or(box.text(), 0.0); }

// A heading in degrees wrapped into [0, 360).
double wrap360(double h) {
  // fmod returns an angle within a turn either way as it is: only larger ones (and NaN) need it.
  if (!(h > -360.0 && h < 360.0)) h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
  if (h >= 360.0) h -= 360.0;
  return h;
}

// Runs f and writes "<label><ms> ms" to the console.
template <class F>
void timed(App& app, const char* label, F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  app.console.write_line(std::string(label) + std::to_string(std::llround(ms)) + " ms");
}

int axis_choice(int v) { return std::clamp(v, 0, 2); }

// The margin left uncomputed at either end: twice the half of the largest smoothing window in front
// of the heading (compass acceleration, median filter, magnetometer).
std::int64_t heading_margin(const App& app) {
  int w = std::max(app.heading.compass_heading_acc_smoothing_slider_val, app.analysis.magnetometer_smoothing_val);
  if (const auto* box = app.controls.find_as<platform::TextBox>("median_filter_window"))
    if (const auto v = platform::parse_int(box->text())) w = std::max(w, *v);
  return 2 * static_cast<std::int64_t>(w / 2);
}

// L doubles, their bit patterns and L int32, for the loops written for vector registers.
template <int L>
struct Lanes;
template <>
struct Lanes<2> {
  using V = double __attribute__((vector_size(16)));
  using M = std::int64_t __attribute__((vector_size(16)));
  using I = std::int32_t __attribute__((vector_size(8)));
};
template <>
struct Lanes<4> {
  using V = double __attribute__((vector_size(32)));
  using M = std::int64_t __attribute__((vector_size(32)));
  using I = std::int32_t __attribute__((vector_size(16)));
};

template <class I>
[[gnu::always_inline]] inline I load_i(const std::int32_t* p) {
  I v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The four-lane loops below are always inlined into functions built for four lanes (AVX2): no
// four-lane vector ever crosses a call, so the calling convention's note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

// Correctly rounded square roots of every lane, as std::sqrt gives them.
[[gnu::always_inline]] inline Lanes<2>::V sqrt_lanes(Lanes<2>::V v) {
#if defined(__x86_64__) && defined(__GNUC__)
  return __builtin_ia32_sqrtpd(v);
#else
  for (int l = 0; l < 2; ++l) v[l] = std::sqrt(v[l]);
  return v;
#endif
}
[[gnu::always_inline]] inline Lanes<4>::V sqrt_lanes(const Lanes<4>::V& v) {
  const Lanes<2>::V lo = sqrt_lanes(Lanes<2>::V{v[0], v[1]}), hi = sqrt_lanes(Lanes<2>::V{v[2], v[3]});
  return Lanes<4>::V{lo[0], lo[1], hi[0], hi[1]};
}

#if defined(__x86_64__) && defined(__GNUC__)
bool four_lanes() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#else
bool four_lanes() { return false; }
#endif

// x where m is set, y elsewhere.
#define TREVANT_SELECT(m, x, y) ((V)(((m) & (M)(x)) | (~(m) & (M)(y))))

// The arguments of the three inverse tangents of event_attitude for L events at once from the
// compass-frame components (sp, sr, st, m1, m2, m3 at p[0..5] + i): every operation as there, in
// the same order, so every result is the same to the last bit. y and x receive pitch, roll and
// heading at offsets 0, stride and 2 stride (+ i).
template <int L>
[[gnu::always_inline]] inline void attitude_arguments_lanes(const double* const* p, std::size_t i, bool third_axis,
                                                            std::size_t stride, double* y, double* x) {
  using V = typename Lanes<L>::V;
  using M = typename Lanes<L>::M;
  V sp, sr, st, m1, m2, m3;
  std::memcpy(&sp, p[0] + i, sizeof sp);
  std::memcpy(&sr, p[1] + i, sizeof sr);
  std::memcpy(&st, p[2] + i, sizeof st);
  std::memcpy(&m1, p[3] + i, sizeof m1);
  std::memcpy(&m2, p[4] + i, sizeof m2);
  std::memcpy(&m3, p[5] + i, sizeof m3);
  const V one = V{} + 1.0, zero = V{};
  // clamp_unit and std::max(0.0, v) as selects.
  const V spc = TREVANT_SELECT(sp > 1.0, one, TREVANT_SELECT(sp < -1.0, -one, sp));
  const V sinp = -spc;
  const V q1 = 1.0 - spc * spc;
  const V cp = sqrt_lanes(TREVANT_SELECT(zero < q1, q1, zero));
  const M upright_enough = cp > 1e-12;
  const V ratio = sr / cp;  // lanes with cp near 0 are chosen away below
  const V sinr_c = -TREVANT_SELECT(ratio > 1.0, one, TREVANT_SELECT(ratio < -1.0, -one, ratio));
  const V q2 = 1.0 - sinr_c * sinr_c;
  V cr_c = sqrt_lanes(TREVANT_SELECT(zero < q2, q2, zero));
  if (third_axis) cr_c = TREVANT_SELECT(st > 0.0, -cr_c, cr_c);
  const V sinr = TREVANT_SELECT(upright_enough, sinr_c, zero);
  const V cr = TREVANT_SELECT(upright_enough, cr_c, one);
  const V x0 = sqrt_lanes((1.0 - spc) * (1.0 + spc));
  const V y2 = m2 * cr - m3 * sinr;
  const V x2 = m1 * cp - m2 * sinp * sinr - m3 * cr * sinp;
  std::memcpy(y + i, &spc, sizeof spc);
  std::memcpy(x + i, &x0, sizeof x0);
  std::memcpy(y + stride + i, &sinr, sizeof sinr);
  std::memcpy(x + stride + i, &cr, sizeof cr);
  std::memcpy(y + 2 * stride + i, &y2, sizeof y2);
  std::memcpy(x + 2 * stride + i, &x2, sizeof x2);
}

template <int L>
[[gnu::always_inline]] inline void attitude_arguments_body(const double* const* p, std::size_t n, bool third_axis,
                                                           std::size_t stride, double* y, double* x) {
  for (std::size_t i = 0; i < n; i += L) attitude_arguments_lanes<L>(p, i, third_axis, stride, y, x);
}

void attitude_arguments_2(const double* const* p, std::size_t n, bool third_axis, std::size_t stride, double* y,
                          double* x) {
  attitude_arguments_body<2>(p, n, third_axis, stride, y, x);
}
#if defined(__x86_64__) && defined(__GNUC__)
// No fused multiply-adds: every rounding stays as in event_attitude.
__attribute__((target("avx2"))) void attitude_arguments_4(const double* const* p, std::size_t n, bool third_axis,
                                                          std::size_t stride, double* y, double* x) {
  attitude_arguments_body<4>(p, n, third_axis, stride, y, x);
}
#else
void attitude_arguments_4(const double* const* p, std::size_t n, bool third_axis, std::size_t stride, double* y,
                          double* x) {
  attitude_arguments_body<2>(p, n, third_axis, stride, y, x);
}
#endif

// Events per block of the attitude.
constexpr std::size_t kAttitudeBlock = 256;

// The channels and signs of the compass frame: acceleration x, y, z, its pitch, roll and third
// axis, the magnetometer channels of compass axes 1-3 and the signs (s1-s3 with the field's scale).
struct CompassSource {
  const std::int32_t *ax, *ay, *az, *pitch, *roll, *third, *m1, *m2, *m3;
  double s1, s2, s3, s4, s5, s_third;
};

// The compass-frame components of event t into comp[0..5][i] (sp, sr, st, m1, m2, m3).
inline void compass_components_one(const CompassSource& c, std::int64_t t, std::size_t i, double (*comp)[kAttitudeBlock]) {
  const double ax = c.ax[t], ay = c.ay[t], az = c.az[t];
  const double len = std::sqrt(ax * ax + ay * ay + az * az);
  // A zero acceleration vector has no direction: the event counts as level.
  const double inv = len > 0 ? 1.0 / len : 0.0;
  comp[0][i] = c.s4 * c.pitch[t] * inv;
  comp[1][i] = c.s5 * c.roll[t] * inv;
  comp[2][i] = c.s_third * c.third[t] * inv;
  comp[3][i] = c.m1[t] * c.s1;
  comp[4][i] = c.m2[t] * c.s2;
  comp[5][i] = c.m3[t] * c.s3;
}

// The same for events t0 to t0 + n - 1, L at a time, every operation as there.
template <int L>
[[gnu::always_inline]] inline void compass_components_body(const CompassSource& c, std::int64_t t0, std::size_t n,
                                                           double (*comp)[kAttitudeBlock]) {
  using V = typename Lanes<L>::V;
  using M = typename Lanes<L>::M;
  using I = typename Lanes<L>::I;
  std::size_t i = 0;
  for (; i + L <= n; i += L) {
    const std::int64_t t = t0 + static_cast<std::int64_t>(i);
    const V ax = __builtin_convertvector(load_i<I>(c.ax + t), V), ay = __builtin_convertvector(load_i<I>(c.ay + t), V),
            az = __builtin_convertvector(load_i<I>(c.az + t), V);
    const V len = sqrt_lanes(ax * ax + ay * ay + az * az);
    const V one_over = 1.0 / len;  // lanes of a zero vector are chosen away
    const M some = len > 0.0;
    const V inv = TREVANT_SELECT(some, one_over, V{});
    const V out[6] = {c.s4 * __builtin_convertvector(load_i<I>(c.pitch + t), V) * inv,
                      c.s5 * __builtin_convertvector(load_i<I>(c.roll + t), V) * inv,
                      c.s_third * __builtin_convertvector(load_i<I>(c.third + t), V) * inv,
                      __builtin_convertvector(load_i<I>(c.m1 + t), V) * c.s1,
                      __builtin_convertvector(load_i<I>(c.m2 + t), V) * c.s2,
                      __builtin_convertvector(load_i<I>(c.m3 + t), V) * c.s3};
    for (int k = 0; k < 6; ++k) std::memcpy(comp[k] + i, &out[k], sizeof(V));
  }
  for (; i < n; ++i) compass_components_one(c, t0 + static_cast<std::int64_t>(i), i, comp);
}

void compass_components_2(const CompassSource& c, std::int64_t t0, std::size_t n, double (*comp)[kAttitudeBlock]) {
  compass_components_body<2>(c, t0, n, comp);
}
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void compass_components_4(const CompassSource& c, std::int64_t t0, std::size_t n,
                                                          double (*comp)[kAttitudeBlock]) {
  compass_components_body<4>(c, t0, n, comp);
}
#else
void compass_components_4(const CompassSource& c, std::int64_t t0, std::size_t n, double (*comp)[kAttitudeBlock]) {
  compass_components_body<2>(c, t0, n, comp);
}
#endif

// The arguments for n events (n a multiple of 4, at most stride; p[k] holding n values each).
void attitude_arguments(const double* const* p, std::size_t n, bool third_axis, std::size_t stride, double* y,
                        double* x) {
  (four_lanes() ? attitude_arguments_4 : attitude_arguments_2)(p, n, third_axis, stride, y, x);
}

// Pitch, roll and the heading (h, and whether known) of event i of a block from the three inverse
// tangents' arguments (y, x at offsets 0, stride, 2 stride) and their angles.
struct BlockAngles {
  static constexpr std::size_t kStride = kAttitudeBlock;
  alignas(64) double comp[6][kStride];  // sp, sr, st, m1, m2, m3
  alignas(64) double y[3 * kStride], x[3 * kStride], angle[3 * kStride];

  // The angles of the first n events (n at most kStride) whose components are in comp.
  void compute(std::size_t n, bool third_axis) {
    // The arguments four events at a time: the last few lanes take zeros (their results unused).
    const std::size_t padded = (n + 3) / 4 * 4;
    for (auto& c : comp) std::fill(c + n, c + padded, 0.0);
    const double* p[6] = {comp[0], comp[1], comp[2], comp[3], comp[4], comp[5]};
    attitude_arguments(p, padded, third_axis, kStride, y, x);
    for (std::size_t k = 0; k < 3; ++k) atan2_block(y + k * kStride, x + k * kStride, angle + k * kStride, n);
  }
  double pitch_deg(std::size_t i) const { return -angle[i] * kRadToDeg; }
  double roll_deg(std::size_t i) const { return angle[kStride + i] * kRadToDeg; }
  // The heading in [0, 360]; false when the horizontal field is zero.
  bool heading_deg(std::size_t i, double& out) const {
    const double yh = y[2 * kStride + i], xh = x[2 * kStride + i];
    double h = 0;
    if (xh != 0) h = angle[2 * kStride + i] * kRadToDeg + 180.0;
    else if (yh < 0) h = 90.0;
    else if (yh > 0) h = 270.0;
    else return false;  // no horizontal field
    if (h > 360.0) h -= 360.0;
    if (h < 0.0) h += 360.0;
    out = h;
    return true;
  }
};

// The stored heading of degrees x4096 `raw` turned by `shift` degrees.
std::int32_t shifted_heading(std::int32_t raw, double shift) {
  return trunc_to_i32(wrap360(raw / 4096.0 + shift) * 4096.0);
}

// Pitch, roll and heading of every computed event from the smoothed acceleration and the unit
// magnetometer vector, the heading turned by the compass offset `shift` degrees as it is stored.
void compute_attitude(App& app, std::int64_t m, double shift) {
  HeadingState& hs = app.heading;
  const AnalysisState& an = app.analysis;
  DataStore& st = app.store;
  const std::int64_t n = st.target_events;
  // Every event from m to n - m is written below: only the margins are cleared.
  for (int c : {CH_PITCH, CH_HEADING, CH_ROLL}) clear_ends(st.channel(c), m);

  const std::int32_t* acc[3] = {st.channel(CH_ACC_COMPASS_X).data(), st.channel(CH_ACC_COMPASS_Y).data(),
                                st.channel(CH_ACC_COMPASS_Z).data()};
  const std::int32_t* mag1 = st.channel(CH_MAG_NORM_X + axis_choice(hs.mag_heading_combo1_val)).data();
  const std::int32_t* mag2 = st.channel(CH_MAG_NORM_X + axis_choice(hs.mag_heading_combo2_val)).data();
  const std::int32_t* mag3 = st.channel(CH_MAG_NORM_X + axis_choice(hs.mag_heading_combo3_val)).data();
  const int pitch_axis = axis_choice(hs.mag_heading_pitch_combo_val), roll_axis = axis_choice(hs.mag_heading_roll_combo_val);
  const std::int32_t* acc_pitch = acc[pitch_axis];
  const std::int32_t* acc_roll = acc[roll_axis];
  const bool third_axis = pitch_axis != roll_axis;
  const std::int32_t* acc_third = acc[third_axis ? 3 - pitch_axis - roll_axis : 0];
  const double s1 = an.compass_1_neg_val / 4096.0, s2 = an.compass_2_neg_val / 4096.0,
               s3 = an.compass_3_neg_val / 4096.0;
  const double s4 = an.compass_4_neg_val, s5 = an.compass_5_neg_val;
  // The third axis's sign: set by hand, or the one that makes the computed events mostly upright.
  const std::span<const std::int32_t> computed_third(acc_third + m, static_cast<std::size_t>(std::max<std::int64_t>(0, n - 2 * m)));
  const int right_handed = third_axis_sign(pitch_axis, roll_axis, an.compass_4_neg_val < 0 ? -1 : 1,
                                           an.compass_5_neg_val < 0 ? -1 : 1);
  const double s_third = third_axis ? chosen_third_axis_sign(an.compass_6_neg_val, computed_third, right_handed) : 0.0;
  const double pitch_sign = hs.mag_compass_final_pitch_invert_cb.checked() ? -1.0 : 1.0;
  const double roll_sign = hs.mag_compass_final_roll_invert_cb_val ? -1.0 : 1.0;
  const double pitch_off = hs.compass_heading_pitch_offset, roll_off = hs.compass_heading_roll_offset;

  std::int32_t* out_pitch = st.channel(CH_PITCH).data();
  std::int32_t* out_roll = st.channel(CH_ROLL).data();
  std::int32_t* out_heading = st.channel(CH_HEADING).data();
  // Events are computed in parts on several threads. An event whose horizontal field is zero
  // keeps the previous event's heading; where a part starts with such events the previous
  // heading lies in another part, so they are marked and filled in one pass afterwards (only
  // when some part marked any).
  constexpr std::int32_t kUnknown = std::numeric_limits<std::int32_t>::min();  // no heading is negative
  std::atomic<bool> marked{false};
  const CompassSource src{acc[0], acc[1], acc[2], acc_pitch, acc_roll, acc_third, mag1, mag2, mag3,
                          s1,     s2,     s3,     s4,        s5,       s_third};
  platform::parallel_ranges(m, n - m, kParallelPart, [&](std::int64_t b, std::int64_t e) {
    double h = 0;         // the previous computed heading
    bool known = b == m;  // the first part starts from 0
    constexpr auto kBlock = static_cast<std::int64_t>(BlockAngles::kStride);
    BlockAngles blk;
    for (std::int64_t first = b; first < e; first += kBlock) {
      const std::int64_t count = std::min(kBlock, e - first);
      (four_lanes() ? compass_components_4 : compass_components_2)(src, first, static_cast<std::size_t>(count),
                                                                     blk.comp);
      const auto k = static_cast<std::size_t>(count);
      blk.compute(k, third_axis);
      std::int32_t* op = out_pitch + first;
      std::int32_t* orl = out_roll + first;
      for (std::size_t i = 0; i < k; ++i) op[i] = trunc_to_i32((blk.pitch_deg(i) + pitch_off) * 500.0 * pitch_sign);
      for (std::size_t i = 0; i < k; ++i) orl[i] = trunc_to_i32((roll_sign * blk.roll_deg(i) + roll_off) * 500.0);
      bool unknown = false;
      for (std::size_t i = 0; i < k; ++i) {
        if (blk.heading_deg(i, h)) known = true;  // otherwise the previous event's heading
        unknown = unknown || !known;
        out_heading[first + static_cast<std::int64_t>(i)] = known ? shifted_heading(trunc_to_i32(h * 4096.0), shift) : kUnknown;
      }
      if (unknown) marked.store(true, std::memory_order_relaxed);
    }
  });
  if (marked.load()) {
    std::int32_t previous = 0;  // never read: the first part starts from a known heading
    for (std::int64_t t = m; t < n - m; ++t) {
      if (out_heading[t] == kUnknown) out_heading[t] = previous;
      previous = out_heading[t];
    }
  }
  // The margins hold the nearest computed attitude: a 0 there read as a heading of north.
  for (int c : {CH_PITCH, CH_HEADING, CH_ROLL}) hold_ends(st.channel(c), m);
}

// Shifts the heading of the computed events by the change of the compass offset.
void apply_compass_offset(App& app, std::int64_t m) {
  AnalysisState& an = app.analysis;
  const std::int64_t n = app.store.target_events;
  std::int32_t* hd = app.store.channel(CH_HEADING).data();
  const double shift = an.heading_correction_val - an.old_heading_correction_val;
  platform::parallel_ranges(m, n - m, kParallelPart, [&](std::int64_t b, std::int64_t e) {
    for (std::int64_t t = b; t < e; ++t) hd[t] = shifted_heading(hd[t], shift);
  });
  hold_ends(app.store.channel(CH_HEADING), m);
  an.old_heading_correction_val = an.heading_correction_val;
  an.magnetic_heading_correction = false;
}

// An AAV step box: 5 when it does not hold a whole number of at least 2; written back.
int aav_step_box(platform::TextBox& box) {
  const auto v = platform::parse_int(box.text());
  const int k = v && *v >= 2 ? *v : 5;
  box.set_text(std::to_string(k));
  return k;
}

void parse_aav_steps(App& app) {
  HeadingState& hs = app.heading;
  hs.aav_dh_tb_val = aav_step_box(hs.aav_dh_tb);
  hs.aav_dp_tb_val = aav_step_box(hs.aav_dp_tb);
  hs.aav_dr_tb_val = aav_step_box(hs.aav_dr_tb);
}

// The attitude smoothing windows: a box holding a whole number, held to 2-200 (2 when bad).
int smoothing_box(const platform::TextBox& box) {
  const auto v = platform::parse_int(box.text());
  if (!v || *v < 2) return 2;
  return std::min(*v, 200);
}

void refresh_differentials(App& app) { call(app.analysis.hooks.refresh_differentials); }

// cs[t] = cos(in[t] x scale) and sn[t] = sin(in[t] x scale) for t from b to e - 1, by the
// vectorised sines and cosines, on the calling thread.
void angle_cosines_and_sines_in_order(const std::int32_t* in, double scale, std::int64_t b, std::int64_t e, double* cs,
                                      double* sn) {
  constexpr std::int64_t kBlock = 512;
  double a[kBlock];
  for (std::int64_t first = b; first < e; first += kBlock) {
    const std::int64_t k = std::min(kBlock, e - first);
    for (std::int64_t i = 0; i < k; ++i) a[i] = in[first + i] * scale;
    sincos_block(a, sn + first, cs + first, static_cast<std::size_t>(k));
  }
}

// The same for t below n, in parts on several threads.
void angle_cosines_and_sines(const std::int32_t* in, double scale, std::int64_t n, double* cs, double* sn) {
  platform::parallel_ranges(0, n, kParallelPart, [&](std::int64_t b, std::int64_t e) {
    angle_cosines_and_sines_in_order(in, scale, b, e, cs, sn);
  });
}

// The angles atan2(s, c) of the window sums of a circular mean, gathered into blocks so their
// inverse tangents are taken together; put(t, angle in radians) stores each. flush() at the end.
template <class Put>
class AngleOutputs {
 public:
  explicit AngleOutputs(Put put) : put_(std::move(put)) {}
  void operator()(std::int64_t t, double c, double s) {
    t_[count_] = t;
    c_[count_] = c;
    s_[count_] = s;
    if (++count_ == kBlock) flush();
  }
  void flush() {
    atan2_block(s_.data(), c_.data(), s_.data(), count_);
    for (std::size_t i = 0; i < count_; ++i) put_(t_[i], s_[i]);
    count_ = 0;
  }

 private:
  static constexpr std::size_t kBlock = 512;
  Put put_;
  std::array<std::int64_t, kBlock> t_{};
  std::array<double, kBlock> c_{}, s_{};
  std::size_t count_ = 0;
};

// x[t] = x2.step(x1.step(x[t])) and y[t] = y2.step(y1.step(y[t])) for t below n. A filter's gain
// follows from its variance alone, never from the data, and the variance settles on a fixed point
// after some hundred events (a variance that comes back unchanged from a step gives the same gain
// and the same variance on every later step). From there on the gains are constants: the same
// arithmetic without the division that each step would otherwise wait for. The two chains run
// side by side, so each fills the other's waits.
void run_kalman_filters(ScalarKalman& x1, ScalarKalman& x2, ScalarKalman& y1, ScalarKalman& y2, double* x, double* y,
                        std::int64_t n) {
  std::int64_t t = 0;
  while (t < n) {
    const double p[4] = {x1.p, x2.p, y1.p, y2.p};
    x[t] = x2.step(x1.step(x[t]));
    y[t] = y2.step(y1.step(y[t]));
    ++t;
    if (x1.p == p[0] && x2.p == p[1] && y1.p == p[2] && y2.p == p[3]) break;
  }
  const double kx1 = x1.k, kx2 = x2.k, ky1 = y1.k, ky2 = y2.k;
  double ux1 = x1.u_hat, ux2 = x2.u_hat, uy1 = y1.u_hat, uy2 = y2.u_hat;
  for (; t < n; ++t) {
    ux1 = ux1 + kx1 * (x[t] - ux1);
    ux2 = ux2 + kx2 * (ux1 - ux2);
    x[t] = ux2;
    uy1 = uy1 + ky1 * (y[t] - uy1);
    uy2 = uy2 + ky2 * (uy1 - uy2);
    y[t] = uy2;
  }
  x1.u_hat = ux1;
  x2.u_hat = ux2;
  y1.u_hat = uy1;
  y2.u_hat = uy2;
}

}  // namespace

EventAttitude event_attitude(const CompassFrameEvent& e, bool third_axis) {
  EventAttitude a;
  // p = -asin(sp): sin p = -sp and cos p = sqrt(1 - sp^2).
  const double spc = clamp_unit(e.sp);
  const double sinp = -spc, cp = std::sqrt(std::max(0.0, 1.0 - spc * spc));
  a.pitch_deg = -std::asin(spc) * kRadToDeg;
  // At a vertical pitch the roll is undefined: it counts as 0.
  double sinr = 0, cr = 1;
  if (cp > 1e-12) {
    sinr = -clamp_unit(e.sr / cp);
    cr = std::sqrt(std::max(0.0, 1.0 - sinr * sinr));
    // The third axis reads -cos p cos r: positive on an inverted animal.
    if (third_axis && e.st > 0) cr = -cr;
    a.roll_deg = std::atan2(sinr, cr) * kRadToDeg;
  }
  const double xh = e.m1 * cp - e.m2 * sinp * sinr - e.m3 * cr * sinp;
  const double yh = e.m2 * cr - e.m3 * sinr;
  double h = 0;
  if (xh != 0) {
    h = std::atan2(yh, xh) * kRadToDeg + 180.0;
  } else if (yh < 0) {
    h = 90.0;
  } else if (yh > 0) {
    h = 270.0;
  } else {
    return a;  // no horizontal field
  }
  if (h > 360.0) h -= 360.0;
  if (h < 0.0) h += 360.0;
  a.heading_deg = h;
  a.heading_known = true;
  return a;
}

void event_attitudes(std::span<const CompassFrameEvent> events, bool third_axis, std::span<EventAttitude> out) {
  const std::size_t total = std::min(events.size(), out.size());
  // Blocks of events: the arguments of the three inverse functions first (every sine and cosine
  // as event_attitude finds them), then the inverse functions over the whole block, then the
  // angles. Pitch is asin(sp) = atan2(sp, sqrt((1 - sp)(1 + sp))): exact near the vertical,
  // where 1 - sp^2 would lose the digits that matter.
  BlockAngles b;
  for (std::size_t first = 0; first < total; first += BlockAngles::kStride) {
    const std::size_t n = std::min(BlockAngles::kStride, total - first);
    for (std::size_t i = 0; i < n; ++i) {
      const CompassFrameEvent& e = events[first + i];
      b.comp[0][i] = e.sp;
      b.comp[1][i] = e.sr;
      b.comp[2][i] = e.st;
      b.comp[3][i] = e.m1;
      b.comp[4][i] = e.m2;
      b.comp[5][i] = e.m3;
    }
    b.compute(n, third_axis);
    for (std::size_t i = 0; i < n; ++i) {
      EventAttitude& a = out[first + i];
      a = {};
      a.pitch_deg = b.pitch_deg(i);
      a.roll_deg = b.roll_deg(i);
      a.heading_known = b.heading_deg(i, a.heading_deg);
    }
  }
}

int chosen_third_axis_sign(int sixth_sign, std::span<const std::int32_t> third, int fallback) {
  if (sixth_sign == 1 || sixth_sign == -1) return sixth_sign;
  if (third.empty()) return fallback;
  // Only the sign of the middle value (the upper of the two for an even count) matters: value
  // k = size / 2 of the sorted readings is negative when more than k readings are, positive when
  // at most k are negative or 0.
  std::size_t negative = 0, zero = 0;
  for (const std::int32_t v : third) {
    negative += v < 0 ? 1 : 0;
    zero += v == 0 ? 1 : 0;
  }
  const std::size_t k = third.size() / 2;
  if (negative > k) return 1;
  if (negative + zero <= k) return -1;
  return fallback;
}

int third_axis_sign(int pitch_axis, int roll_axis, int s4, int s5) {
  if (pitch_axis == roll_axis) return 0;
  const int third = 3 - pitch_axis - roll_axis;
  // (x, y, z), (y, z, x) and (z, x, y) are right-handed orders.
  const bool cyclic = (pitch_axis + 1) % 3 == roll_axis && (roll_axis + 1) % 3 == third;
  return (cyclic ? 1 : -1) * s4 * s5;
}

void circular_running_mean(std::span<const std::int32_t> in, double counts_per_degree, int w, WindowSums how,
                           std::span<std::int32_t> out) {
  const auto n = static_cast<std::int64_t>(std::min(in.size(), out.size()));
  const int h = half_window(w);
  if (!window_fits(n, h)) return;
  const double rad_per_count = kDegToRad / counts_per_degree;
  const double counts_per_rad = counts_per_degree / kDegToRad;
  // The outputs in blocks: the cosines and sines of a block's windows (events t0 - h to t1 + h)
  // are taken into buffers of the block's size, not of the channel's; the window sums run on
  // across blocks event after event exactly as over the whole channel, into a block of sums whose
  // angles are then taken. The sines and cosines and the angles of a block run in parts on
  // several threads (a block holds two parts).
  // The buffers are kept per thread from one call to the next: a run takes no fresh memory
  // (fresh pages cost a fault and a clearing each on every run).
  constexpr std::int64_t kBlock = 2 * kParallelPart;
  // (Named through references: the parts below run on other threads, whose own thread_local
  // copies the bare names would denote there.)
  thread_local std::array<std::vector<double>, 4> kept;
  std::vector<double>& cs = kept[0];
  std::vector<double>& sn = kept[1];
  std::vector<double>& sum_c = kept[2];
  std::vector<double>& sum_s = kept[3];
  for (auto* v : {&cs, &sn}) v->resize(std::max(v->size(), static_cast<std::size_t>(kBlock + 2 * h)));
  for (auto* v : {&sum_c, &sum_s}) v->resize(static_cast<std::size_t>(kBlock));
  double c = 0, s = 0;
  for (std::int64_t t0 = h; t0 < n - h;) {
    const std::int64_t t1 = std::min(t0 + kBlock, n - h), lo = t0 - h;
    angle_cosines_and_sines(in.data() + lo, rad_per_count, t1 + h - lo, cs.data(), sn.data());
    auto cos_at = [&](std::int64_t i) { return cs[static_cast<std::size_t>(i - lo)]; };
    auto sin_at = [&](std::int64_t i) { return sn[static_cast<std::size_t>(i - lo)]; };
    if (how == WindowSums::Sliding) {
      if (t0 == h)
        for (std::int64_t i = 0; i < 2 * h; ++i) {
          c += cos_at(i);
          s += sin_at(i);
        }
      for (std::int64_t t = t0; t < t1; ++t) {
        sum_c[static_cast<std::size_t>(t - t0)] = c;
        sum_s[static_cast<std::size_t>(t - t0)] = s;
        if (t + 1 >= n - h) break;
        c += cos_at(t + h) - cos_at(t - h);
        s += sin_at(t + h) - sin_at(t - h);
      }
    } else {
      for (std::int64_t t = t0; t < t1; ++t) {
        double cw = 0, sw = 0;
        for (std::int64_t i = t - h; i < t + h; ++i) {
          cw += cos_at(i);
          sw += sin_at(i);
        }
        sum_c[static_cast<std::size_t>(t - t0)] = cw;
        sum_s[static_cast<std::size_t>(t - t0)] = sw;
      }
    }
    platform::parallel_ranges(t0, t1, kParallelPart, [&](std::int64_t b, std::int64_t e) {
      constexpr std::int64_t kAngles = 512;
      double angle[kAngles];
      for (std::int64_t first = b; first < e; first += kAngles) {
        const std::int64_t k = std::min(kAngles, e - first);
        atan2_block(sum_s.data() + (first - t0), sum_c.data() + (first - t0), angle, static_cast<std::size_t>(k));
        for (std::int64_t i = 0; i < k; ++i) out[static_cast<std::size_t>(first + i)] = trunc_to_i32(angle[i] * counts_per_rad);
      }
    });
    t0 = t1;
  }
}

double wrapped_difference_deg(double a, double b) {
  // fmod returns a difference within a turn as it is: only larger ones (and NaN) need it.
  double d = a - b;
  if (!(d > -360.0 && d < 360.0)) d = std::fmod(d, 360.0);
  if (d >= 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

void smooth_acc_for_compass_heading(App& app, WindowSums how) {
  app.trace("smooth_acc_for_compass_heading");
  if (!split_ready(app)) return;
  for (int k = 0; k < 3; ++k) {
    // Writes every event of the channel (0 where the window does not fit).
    running_mean_integer(app.store.channel(CH_ACC_X + k), app.heading.compass_heading_acc_smoothing_slider_val, how,
                         app.store.channel(CH_ACC_COMPASS_X + k));
    // The ends hold the nearest full window's value, not 0.
    hold_ends(app.store.channel(CH_ACC_COMPASS_X + k), half_window(app.heading.compass_heading_acc_smoothing_slider_val));
  }
}

namespace {

void magnetic_heading(App& app) {
  app.trace("calculate_magnetic_heading");
  if (!split_ready(app)) return;
  HeadingState& hs = app.heading;
  AnalysisState& an = app.analysis;
  if (!app.io.realtime_wireless) {
    if (!hs.do_not_calc_heading) {
      // Offsets: bad text gives 0, and the pitch and roll boxes show what is used.
      // Held to a turn either way: a larger offset saturates the channels (and their differences).
      hs.compass_heading_pitch_offset = std::clamp(degrees_box(hs.compass_heading_pitch_offset_tb), -360.0, 360.0);
      hs.compass_heading_roll_offset = std::clamp(degrees_box(hs.compass_heading_roll_offset_tb), -360.0, 360.0);
      hs.compass_heading_pitch_offset_tb.set_text(platform::format_shortest(hs.compass_heading_pitch_offset));
      hs.compass_heading_roll_offset_tb.set_text(platform::format_shortest(hs.compass_heading_roll_offset));
      an.heading_correction_val = degrees_box(hs.orientation_scene_ORV_compass_offset_tb);

      const std::int64_t m = heading_margin(app);
      app.console.write_line("mag heading: " + std::to_string(an.magnetic_heading_correction ? 1 : 0) + " old: " +
                             platform::format_shortest(an.old_heading_correction_val) + " new: " +
                             platform::format_shortest(an.heading_correction_val));
      if (!an.magnetic_heading_correction) {
        // The whole offset turns each heading as it is stored (no second pass over the channel).
        compute_attitude(app, m, an.heading_correction_val);
        an.old_heading_correction_val = an.heading_correction_val;
        an.magnetic_heading_correction = false;
      } else {
        apply_compass_offset(app, m);
      }
    }
    parse_aav_steps(app);
    an.calc_differentials = false;
    timed(app, "Calc pitch smoothing: ", [&] { calculate_pitch_smoothing(app); });
    timed(app, "Calc roll smoothing: ", [&] { calculate_roll_smoothing(app); });
    timed(app, "Calc heading smoothing: ", [&] { calculate_heading_smoothing(app); });
    timed(app, "Calc AAV: ", [&] { calculate_aav(app); });
    an.calc_differentials = true;
    refresh_differentials(app);
    app.console.write_line(" Calc differentials");
    timed(app, "Calc angular velocity: ", [&] { calculate_angular_velocity(app); });
  }
  call(hs.hooks.update_3d);
  app.console.write_line(" Exit heading etc.");
}

}  // namespace

// The heading, and what reads it, after whatever the running handler changes before it ends.
void calculate_magnetic_heading(App& app) { app.mainloop.derived.mark(app, "calculate_magnetic_heading"); }

void calculate_pitch_smoothing(App& app, WindowSums how) {
  app.trace("calculate_pitch_smoothing");
  if (!split_ready(app)) return;
  // Writes every event of the channel; where the window does not fit, the nearest full window's
  // value (a 0 there read as level).
  running_mean_integer(app.store.channel(CH_PITCH), app.heading.pitch_smoothing_val, how,
                       app.store.channel(CH_PITCH_SMOOTH));
  hold_ends(app.store.channel(CH_PITCH_SMOOTH), half_window(app.heading.pitch_smoothing_val));
  app.analysis.ppam_owed = false;
  call(app.analysis.hooks.calculate_ppam);
  refresh_differentials(app);
}

void calculate_roll_smoothing(App& app, WindowSums how) {
  app.trace("calculate_roll_smoothing");
  if (!split_ready(app)) return;
  // The circular mean writes the events whose window fits; the ends hold the nearest full
  // window's value (a 0 there read as level), and are cleared when no window fits.
  const int h = half_window(app.heading.roll_smoothing_val);
  clear_ends(app.store.channel(CH_ROLL_SMOOTH), h);
  // The circular mean: a roll near +180 and one near -180 average to about 180, not 0.
  circular_running_mean(app.store.channel(CH_ROLL), kRollCountsPerDegree, app.heading.roll_smoothing_val, how,
                        app.store.channel(CH_ROLL_SMOOTH));
  hold_ends(app.store.channel(CH_ROLL_SMOOTH), h);
  refresh_differentials(app);
}

void calculate_heading_smoothing(App& app, WindowSums how) {
  app.trace("calculate_heading_smoothing");
  if (!split_ready(app)) return;
  HeadingState& hs = app.heading;
  AnalysisState& an = app.analysis;
  const std::int64_t n = app.store.target_events;
  const int h = half_window(hs.heading_smoothing_val);
  std::int32_t* out = app.store.channel(CH_HEADING_SMOOTH).data();
  if (!an.magnetic_heading_correction) {
    const std::int64_t edge = std::min<std::int64_t>(h, n);
    std::fill(out, out + edge, 0);
    std::fill(out + std::max<std::int64_t>(n - h, 0), out + n, 0);
    platform::resize_in_huge_pages(hs.cos_heading, static_cast<std::size_t>(n));
    platform::resize_in_huge_pages(hs.sin_heading, static_cast<std::size_t>(n));
    const std::int32_t* hd = app.store.channel(CH_HEADING).data();
    angle_cosines_and_sines(hd, kRawHeadingToRad, n, hs.cos_heading.data(), hs.sin_heading.data());
    if (window_fits(n, h)) {
      const double* cs = hs.cos_heading.data();
      const double* sn = hs.sin_heading.data();
      // The angle of the summed vectors is that of their mean: no division by the window.
      auto put = [out](std::int64_t t, double angle) {
        double deg = angle * kRadToDeg;
        if (deg > 359.0) deg -= 360.0;
        if (deg < 0.0) deg += 360.0;
        out[t] = trunc_to_i32(deg * 4096.0);
      };
      AngleOutputs store(put);
      if (how == WindowSums::Sliding) {
        // The sliding sums run event after event into the Kalman filter's buffers (free until the
        // filter runs below); their angles are then taken in parts on several threads.
        platform::resize_in_huge_pages(hs.kalman_x, static_cast<std::size_t>(n));
        platform::resize_in_huge_pages(hs.kalman_y, static_cast<std::size_t>(n));
        double *sum_c = hs.kalman_x.data(), *sum_s = hs.kalman_y.data();
        double c = 0, s = 0;
        for (std::int64_t i = 0; i < 2 * h; ++i) {
          c += cs[i];
          s += sn[i];
        }
        for (std::int64_t t = h;; ++t) {
          sum_c[t] = c;
          sum_s[t] = s;
          if (t + 1 >= n - h) break;
          c += cs[t + h] - cs[t - h];
          s += sn[t + h] - sn[t - h];
        }
        platform::parallel_ranges(h, n - h, kParallelPart, [&](std::int64_t b, std::int64_t e) {
          constexpr std::int64_t kBlock = 512;
          double angle[kBlock];
          for (std::int64_t first = b; first < e; first += kBlock) {
            const std::int64_t k = std::min(kBlock, e - first);
            atan2_block(sum_s + first, sum_c + first, angle, static_cast<std::size_t>(k));
            for (std::int64_t i = 0; i < k; ++i) put(first + i, angle[i]);
          }
        });
      } else {
        for (std::int64_t t = h; t < n - h; ++t) {
          double c = 0, s = 0;
          for (std::int64_t i = t - h; i < t + h; ++i) {
            c += cs[i];
            s += sn[i];
          }
          store(t, c, s);
        }
      }
      store.flush();
    }
    // The ends hold the nearest full window's heading (a 0 there read as north).
    hold_ends(app.store.channel(CH_HEADING_SMOOTH), h);
    refresh_differentials(app);
  } else {
    const double shift = an.heading_correction_val - an.old_heading_correction_val;
    for (std::int64_t t = h; t < n - h; ++t) out[t] = trunc_to_i32(wrap360(out[t] / 4096.0 + shift) * 4096.0);
    // The offset turns the computed events only: the ends take their turned neighbours again.
    hold_ends(app.store.channel(CH_HEADING_SMOOTH), h);
    an.old_heading_correction_val = an.heading_correction_val;
  }
  run_heading_kalman_filter_channel_160(app);
  app.mainloop.request_redraw();
  call(hs.hooks.rebuild_tracking_views);
}

void run_heading_kalman_filter_channel_160(App& app) {
  app.trace("run_heading_kalman_filter_channel_160");
  if (!split_ready(app)) return;
  HeadingState& hs = app.heading;
  // Every run starts from the same state, so the same data always gives the same channel.
  for (ScalarKalman* f : {&hs.KALMANx, &hs.KALMANy, &hs.KALMANx2, &hs.KALMANy2}) f->reset();
  const std::int64_t n = app.store.target_events;
  const std::int32_t* in = app.store.channel(CH_HEADING_SMOOTH).data();
  std::int32_t* out = app.store.channel(CH_HEADING_KALMAN).data();
  constexpr std::int64_t kLag = 50;
  // The filters run event after event; the cosines and sines before them and the angles after
  // them are taken in parts on several threads.
  platform::resize_in_huge_pages(hs.kalman_x, static_cast<std::size_t>(n));
  platform::resize_in_huge_pages(hs.kalman_y, static_cast<std::size_t>(n));
  double *x = hs.kalman_x.data(), *y = hs.kalman_y.data();
  angle_cosines_and_sines(in, kRawHeadingToRad, n, x, y);
  run_kalman_filters(hs.KALMANx, hs.KALMANx2, hs.KALMANy, hs.KALMANy2, x, y, n);
  // Event t's estimate lands at t - 50: event 0 and the last 50 events get none of their own.
  std::fill(out, out + std::min<std::int64_t>(n, 1), 0);
  std::fill(out + std::max<std::int64_t>(0, n - kLag), out + n, 0);
  platform::parallel_ranges(kLag + 1, n, kParallelPart, [&](std::int64_t b, std::int64_t e) {
    constexpr std::int64_t kBlock = 512;
    double angle[kBlock];
    for (std::int64_t first = b; first < e; first += kBlock) {
      const std::int64_t k = std::min(kBlock, e - first);
      atan2_block(y + first, x + first, angle, static_cast<std::size_t>(k));
      for (std::int64_t i = 0; i < k; ++i) out[first + i - kLag] = trunc_to_i32(angle[i] * kRadToDeg * 4096.0);
    }
  });
  // They hold the nearest estimate (a 0 there read as north); with no estimate they stay 0.
  if (n > kLag + 1) {
    out[0] = out[1];
    std::fill(out + n - kLag, out + n, out[n - kLag - 1]);
  }
}

namespace {

// One term of AAV for step k: its two ends around t are t - j and t + j (odd k) or t + j - 1
// (even k), j = k / 2, for j + 1 <= t < n - j; outside that range the term is 0.
struct AavTerm {
  int j;
  std::int64_t back, ahead;  // the ends are t - back and t + ahead
  const std::int32_t* v;
  bool in(std::int64_t t, std::int64_t n) const { return t >= j + 1 && t < n - j; }
};

// AAV at event t by the definition.
std::int32_t aav_event(const AavTerm& th, const AavTerm& tp, const AavTerm& tr, std::int64_t t, std::int64_t n) {
  double dh = 0, dp = 0, dr = 0;
  if (th.in(t, n)) {
    // Half the angle between the two headings: asin of half their chord, which is half the
    // smaller of the two arcs between them.
    // fmod only beyond a turn: it returns a smaller angle as it is.
    double d = std::fabs(static_cast<double>(th.v[t + th.ahead]) - th.v[t - th.back]) * kRawHeadingToRad;
    if (!(d < kTwoPi)) d = std::fmod(d, kTwoPi);
    if (d > std::numbers::pi) d = kTwoPi - d;
    dh = 0.5 * d * kRadToDeg;
  }
  // Differences in 64 bits: two int32 events can lie more than the int32 range apart.
  if (tp.in(t, n)) dp = static_cast<double>(std::int64_t{tp.v[t + tp.ahead]} - tp.v[t - tp.back]) / 500.0;
  // Roll covers the full circle: the short way round between the two ends.
  if (tr.in(t, n))
    dr = wrapped_difference_deg(tr.v[t + tr.ahead] / kRollCountsPerDegree, tr.v[t - tr.back] / kRollCountsPerDegree);
  return trunc_to_i32(std::sqrt(dh * dh + dp * dp + dr * dr) * 4096.0);
}

// AAV at events b to b + k - 1 (k a multiple of 4, at most kAavBlock), all of whose terms reach, by the same
// operations as aav_event, L events at a time in vector registers. Returns false when an event
// needs the remainder of a turn (a heading difference of a turn or more, a roll difference of 360
// degrees or more: never from the heading channels); the block must then be taken event by event.
constexpr std::int64_t kAavBlock = 512;
template <int L>
[[gnu::always_inline]] inline bool aav_block_body(const AavTerm& th, const AavTerm& tp, const AavTerm& tr,
                                                  std::int64_t b, std::int64_t k, std::int32_t* out) {
  using V = typename Lanes<L>::V;
  using M = typename Lanes<L>::M;
  using I = typename Lanes<L>::I;
#define AAV_LOAD(p) __builtin_convertvector(load_i<I>(p), V)  // int32 to double: exact
  const V two_pi = V{} + kTwoPi, pi = V{} + std::numbers::pi;
  const std::int32_t *h1 = th.v + b + th.ahead, *h0 = th.v + b - th.back;
  const std::int32_t *p1 = tp.v + b + tp.ahead, *p0 = tp.v + b - tp.back;
  const std::int32_t *r1 = tr.v + b + tr.ahead, *r0 = tr.v + b - tr.back;
  alignas(64) double squares[kAavBlock];
  M inside = M{} - 1;
  for (std::int64_t at = 0; at < k; at += L) {
    V d = AAV_LOAD(h1 + at) - AAV_LOAD(h0 + at);
    d = (V)((M)d & ~(M{} + (std::int64_t{1} << 63))) * kRawHeadingToRad;  // |d|
    inside &= d < two_pi;
    d = TREVANT_SELECT(d > pi, two_pi - d, d);
    const V dh = 0.5 * d * kRadToDeg;
    // Both int32 values are exact in double, and so is their difference: the 64-bit difference.
    const V dp = (AAV_LOAD(p1 + at) - AAV_LOAD(p0 + at)) / 500.0;
    V dr = AAV_LOAD(r1 + at) / kRollCountsPerDegree - AAV_LOAD(r0 + at) / kRollCountsPerDegree;
    inside &= (dr > -360.0) & (dr < 360.0);
    dr = TREVANT_SELECT(dr >= 180.0, dr - 360.0, dr);
    dr = TREVANT_SELECT(dr < -180.0, dr + 360.0, dr);
    const V q = dh * dh + dp * dp + dr * dr;
    std::memcpy(squares + at, &q, sizeof q);
  }
  for (int l = 0; l < L; ++l)
    if (inside[l] == 0) return false;
  std::int32_t* o = out + b;
  for (std::int64_t i = 0; i < k; ++i) o[i] = trunc_to_i32(std::sqrt(squares[i]) * 4096.0);
  return true;
#undef AAV_LOAD
}

bool aav_block_2(const AavTerm& th, const AavTerm& tp, const AavTerm& tr, std::int64_t b, std::int64_t k,
                 std::int32_t* out) {
  return aav_block_body<2>(th, tp, tr, b, k, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four lanes where the processor has them. No fused multiply-adds: every rounding stays as in the
// two-lane form and in aav_event.
__attribute__((target("avx2"))) bool aav_block_4(const AavTerm& th, const AavTerm& tp, const AavTerm& tr,
                                                 std::int64_t b, std::int64_t k, std::int32_t* out) {
  return aav_block_body<4>(th, tp, tr, b, k, out);
}
#else
bool aav_block_4(const AavTerm& th, const AavTerm& tp, const AavTerm& tr, std::int64_t b, std::int64_t k,
                 std::int32_t* out) {
  return aav_block_body<2>(th, tp, tr, b, k, out);
}
#endif

}  // namespace

void calculate_aav(App& app) {
  app.trace("calculate_aav");
  if (!split_ready(app)) return;
  const HeadingState& hs = app.heading;
  const std::int64_t n = app.store.target_events;
  // Every event is written below (0 where no term reaches).
  auto term = [&](int step, int channel) {
    const int k = std::max(step, 2), j = k / 2;
    return AavTerm{j, j, k % 2 ? j : j - 1, app.store.channel(channel).data()};
  };
  const AavTerm th = term(hs.aav_dh_tb_val, CH_HEADING_SMOOTH), tp = term(hs.aav_dp_tb_val, CH_PITCH_SMOOTH),
                tr = term(hs.aav_dr_tb_val, CH_ROLL_SMOOTH);
  std::int32_t* out = app.store.channel(CH_AAV).data();
  // The events every term reaches run in blocks without branches; the rest one by one.
  const std::int64_t j = std::max({th.j, tp.j, tr.j});
  const std::int64_t lo = std::min(j + 1, n), hi = std::max(lo, n - j);
  const auto block = four_lanes() ? aav_block_4 : aav_block_2;
  platform::parallel_ranges(0, n, kParallelPart, [&](std::int64_t b, std::int64_t e) {
    const std::int64_t mid_b = std::clamp(lo, b, e), mid_e = std::clamp(hi, mid_b, e);
    for (std::int64_t t = b; t < mid_b; ++t) out[t] = aav_event(th, tp, tr, t, n);
    // Blocks of a multiple of four events; the last few of the range one by one.
    const std::int64_t blocks_e = mid_b + (mid_e - mid_b) / 4 * 4;
    for (std::int64_t t0 = mid_b; t0 < blocks_e; t0 += kAavBlock) {
      const std::int64_t k = std::min(kAavBlock, blocks_e - t0);
      if (!block(th, tp, tr, t0, k, out))
        for (std::int64_t t = t0; t < t0 + k; ++t) out[t] = aav_event(th, tp, tr, t, n);
    }
    for (std::int64_t t = blocks_e; t < e; ++t) out[t] = aav_event(th, tp, tr, t, n);
  });
}

void calculate_angular_velocity(App& app) {
  app.trace("calculate_angular_velocity");
  if (!split_ready(app)) return;
  const std::int64_t n = app.store.target_events;
  const std::int64_t s = std::max(app.heading.angular_velocity_stepping_slider_val, 1);
  if (s >= n) {
    clear(app, CH_ANGULAR_VELOCITY);
    return;
  }
  const std::int32_t* pitch = app.store.channel(CH_PITCH_SMOOTH).data();
  const std::int32_t* heading = app.store.channel(CH_HEADING_SMOOTH).data();
  std::int32_t* out = app.store.channel(CH_ANGULAR_VELOCITY).data();
  std::fill(out, out + s, 0);
  platform::parallel_ranges(s, n, kParallelPart, [&](std::int64_t first, std::int64_t end) {
    // A block of events at a time, in buffers of the block's size (no fresh memory per run): the
    // sines and cosines of the block's pitches and headings and of those s events before, each
    // taken once; the direction vector of event t is (cos p cos h, cos p sin h, sin p). Where the
    // events s before overlap the block (s at most kBlock) they are one range, else two.
    constexpr std::int64_t kBlock = 1024;
    std::array<double, 2 * kBlock> sp, cp, sh, ch;
    auto take = [&](std::int64_t from, std::int64_t count, std::size_t at) {
      for (std::int64_t i = 0; i < count; ++i) {
        sp[at + static_cast<std::size_t>(i)] = pitch[from + i] / 500.0 * kDegToRad;
        sh[at + static_cast<std::size_t>(i)] = heading[from + i] * kRawHeadingToRad;
      }
      const auto k = static_cast<std::size_t>(count);
      sincos_block(sp.data() + at, sp.data() + at, cp.data() + at, k);
      sincos_block(sh.data() + at, sh.data() + at, ch.data() + at, k);
    };
    // acos x = atan2(sqrt((1 - x)(1 + x)), x), the inverse tangents a block at a time.
    AngleOutputs store([&](std::int64_t t, double angle) { out[t] = trunc_to_i32(angle * kRadToDeg * 4096.0); });
    for (std::int64_t b0 = first; b0 < end; b0 += kBlock) {
      const std::int64_t k = std::min(kBlock, end - b0);
      const bool one_range = s <= kBlock;
      if (one_range) {
        take(b0 - s, k + s, 0);
      } else {
        take(b0 - s, k, 0);
        take(b0, k, kBlock);
      }
      // Buffer index of event t of the block (ahead) and of event t - s (back).
      const std::int64_t ahead = one_range ? s - b0 : kBlock - b0, back = s - b0;
      auto direction = [&](std::int64_t i) {
        const auto u = static_cast<std::size_t>(i);
        return std::array<double, 3>{cp[u] * ch[u], cp[u] * sh[u], sp[u]};
      };
      for (std::int64_t t = b0; t < b0 + k; ++t) {
        const auto a = direction(t - s + back), b = direction(t + ahead);
        if (a == b) {
          out[t] = 0;
          continue;
        }
        const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        const double norms =
            std::sqrt((a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
        const double x = norms > 0 ? clamp_unit(dot / norms) : 1.0;  // no direction: angle 0
        store(t, x, std::sqrt((1.0 - x) * (1.0 + x)));
      }
    }
    store.flush();
  });
}

void calc_mag_heading_at_a_point(App& app) {
  app.trace("calc_mag_heading_at_a_point");
  if (!split_ready(app)) return;
  HeadingState& hs = app.heading;
  const std::int64_t e = static_cast<std::int64_t>(app.mainloop.Left_extreme_value) + app.overlay.values_slider_value;
  if (e < 0 || e >= app.store.target_events) return;
  hs.compass_heading_to3d = app.store.at(CH_HEADING_SMOOTH, e) / 4096.0;
  hs.orvalo_3d_heading_tb.set_text(platform::format_shortest(hs.compass_heading_to3d));
  hs.compass_heading_pitch = app.store.at(CH_PITCH_SMOOTH, e) / 500.0 * kDegToRad;
  hs.compass_heading_roll = app.store.at(CH_ROLL_SMOOTH, e) / 500.0 * kDegToRad;
}

std::int32_t provide_current_sector(double heading_degrees) {
  if (!std::isfinite(heading_degrees)) return 0;
  return std::clamp(static_cast<std::int32_t>(wrap360(heading_degrees) / 5.0), 0, 71);
}

void calculate_cumulative_heading_percentage(App& app) {
  app.trace("calculate_cumulative_heading_percentage");
  if (!split_ready(app)) return;
  HeadingState& hs = app.heading;
  const std::int64_t n = app.store.target_events;
  const WhiteLineRange lines = white_line_range(app);
  const std::int64_t first = std::clamp<std::int64_t>(lines.first, 0, n - 1);
  const std::int64_t last = std::clamp<std::int64_t>(lines.last, 0, n - 1);
  std::int32_t* out = app.store.channel(CH_CUMULATIVE_HEADING).data();
  const std::int32_t* hd = app.store.channel(CH_HEADING).data();
  // Outside the lines there is no share to show: a value left from an earlier placement of the
  // lines was exported and drawn as if it belonged there.
  std::fill(out, out + n, 0);
  auto& flags = hs.cumulative_heading;
  flags.fill(false);
  auto mark = [&](int from, int to) {
    for (int i = from; i <= to; ++i) flags[static_cast<std::size_t>(i)] = true;
  };
  int p = provide_current_sector(hd[first] / 4096.0);
  flags[static_cast<std::size_t>(p)] = true;
  for (std::int64_t t = first; t <= last; ++t) {
    if (t > first + 1 && out[t - 1] == kFullCircleShare) flags.fill(false);
    const int c = provide_current_sector(hd[t] / 4096.0);
    if (c != p) {
      if (c - p <= 36 && p <= c) {
        mark(p, c);
      } else if (p - c <= 36 && c <= p) {
        mark(c, p);
      } else if (c - p > 36) {  // the short way from p to c crosses north
        mark(c, 71);
        mark(0, p);
      } else {
        mark(p, 71);
        mark(0, c);
      }
      p = c;
    }
    const auto visited = std::count(flags.begin(), flags.end(), true);
    out[t] = trunc_to_i32(static_cast<double>(visited) / 72.0 * 100.0 * 4096.0);
  }
  app.mainloop.request_redraw();
}

// --- Handlers.

void compass_heading_acc_smoothing_set_button_Click(App& app) {
  app.trace("compass_heading_acc_smoothing_set_button_Click");
  HeadingState& hs = app.heading;
  const auto v = platform::parse_int(hs.compass_heading_acc_smoothing_tb.text());
  const int w = v && *v >= 2 && *v <= 1000 ? *v : 80;
  hs.compass_heading_acc_smoothing_tb.set_text(std::to_string(w));
  hs.compass_heading_acc_smoothing_slider_val = w;  // cached first: one recomputation
  hs.compass_heading_acc_smoothing_slider.set_value(w);
  smooth_acc_for_compass_heading(app);
  calculate_magnetic_heading(app);
  app.mainloop.request_redraw(2);
}

namespace {

void smoothing_set(App& app, platform::TextBox& box, platform::TrackBar& slider, int& cache,
                   void (*smooth)(App&, WindowSums)) {
  const int w = smoothing_box(box);
  cache = w;
  slider.set_value(w);
  box.set_text(std::to_string(w));
  smooth(app, WindowSums::Sliding);
  calculate_aav(app);
}

}  // namespace

void pitch_smoothing_set_Click(App& app) {
  app.trace("pitch_smoothing_set_Click");
  HeadingState& hs = app.heading;
  smoothing_set(app, hs.pitch_smoothing_tb, hs.pitch_smoothing, hs.pitch_smoothing_val, calculate_pitch_smoothing);
}

void roll_smoothing_set_Click(App& app) {
  app.trace("roll_smoothing_set_Click");
  HeadingState& hs = app.heading;
  smoothing_set(app, hs.roll_smoothing_tb, hs.roll_smoothing, hs.roll_smoothing_val, calculate_roll_smoothing);
}

void heading_smoothing_set_Click(App& app) {
  app.trace("heading_smoothing_set_Click");
  HeadingState& hs = app.heading;
  smoothing_set(app, hs.heading_smoothing_tb, hs.heading_smoothing, hs.heading_smoothing_val,
                calculate_heading_smoothing);
}

void aav_stepping_set_button_Click(App& app) {
  app.trace("aav_stepping_set_button_Click");
  parse_aav_steps(app);
  calculate_aav(app);
  app.mainloop.request_redraw();
}

void Compass_offset_set_button_Click(App& app) {
  app.trace("Compass_offset_set_button_Click");
  Compass_offset_set_button_actual(app);
}

void Compass_offset_set_button_actual(App& app) {
  app.trace("Compass_offset_set_button_actual");
  HeadingState& hs = app.heading;
  app.analysis.magnetic_heading_correction = true;
  const double off = degrees_box(hs.orientation_scene_ORV_compass_offset_tb);
  hs.orientation_scene_ORV_compass_offset_tb.set_text(platform::format_shortest(off));
  app.analysis.heading_correction_val = off;
  calculate_magnetic_heading(app);
}

void kalman_filter_smoothed_heading_cb_CheckedChanged(App& app) {
  app.trace("kalman_filter_smoothed_heading_cb_CheckedChanged");
  calculate_heading_smoothing(app);
  app.heading.kalman_filter_smoothed_heading_cb_val = app.heading.kalman_filter_smoothed_heading_cb.checked();
}

void override_imported_heading_button_Click(App& app) {
  app.trace("override_imported_heading_button_Click");
  app.heading.do_not_calc_heading = false;
  call(app.heading.hooks.clear_automatic_orientation);
  calculate_magnetic_heading(app);
}

void set_angular_velocity_step_from_frequency(App& app) {
  HeadingState& hs = app.heading;
  const auto f = platform::parse_double(app.io.freq_det_val.text());
  double v = f && std::isfinite(*f) ? *f : 40.0;
  v = std::clamp(v, static_cast<double>(hs.angular_velocity_stepping_slider.minimum()),
                 static_cast<double>(hs.angular_velocity_stepping_slider.maximum()));
  const int s = static_cast<int>(v);
  hs.angular_velocity_stepping_slider_val = s;  // the pipeline's heading step follows with it
  hs.angular_velocity_stepping_slider.set_value(s);
  hs.angular_velocity_stepping_tb.set_text(std::to_string(s));
}

void connect_heading_handlers(App& app) {
  HeadingState& hs = app.heading;
  App* p = &app;
  hs.compass_heading_acc_smoothing_set_button.clicked.connect([p] { compass_heading_acc_smoothing_set_button_Click(*p); });
  hs.pitch_smoothing_set.clicked.connect([p] { pitch_smoothing_set_Click(*p); });
  hs.roll_smoothing_set.clicked.connect([p] { roll_smoothing_set_Click(*p); });
  hs.heading_smoothing_set.clicked.connect([p] { heading_smoothing_set_Click(*p); });
  hs.aav_stepping_set_button.clicked.connect([p] { aav_stepping_set_button_Click(*p); });
  hs.compass_offset_set_button.clicked.connect([p] { Compass_offset_set_button_Click(*p); });
  hs.override_imported_heading_button.clicked.connect([p] { override_imported_heading_button_Click(*p); });
  hs.kalman_filter_smoothed_heading_cb.changed.connect([p] { kalman_filter_smoothed_heading_cb_CheckedChanged(*p); });
  app.analysis.hooks.calculate_magnetic_heading = [p] { magnetic_heading(*p); };
  // Runs when the cumulative heading's trace, overlay row or export column asks for it.
  app.analysis.hooks.cumulative_heading = [p] {
    // A batch export saves each split's cumulative heading over the whole view: the white lines go
    // to the view's ends first.
    if (p->mainloop.load_and_save_all_data) {
      OverlayState& ov = p->overlay;
      const std::int32_t right = std::max(0, p->mainloop.Right_extreme_value - p->mainloop.Left_extreme_value);
      OverlayState::place_line(ov.values_slider, ov.values_slider_value, 0);
      OverlayState::place_line(ov.values2_slider, ov.values2_slider_value, right);
      p->mainloop.request_redraw();
    }
    calculate_cumulative_heading_percentage(*p);
  };

  ControlCacheTable& table = app.mainloop.control_caches;
  table.add_value(hs.compass_heading_acc_smoothing_slider, hs.compass_heading_acc_smoothing_slider_val, [p] {
    HeadingState& s = p->heading;
    s.compass_heading_acc_smoothing_tb.set_text(std::to_string(s.compass_heading_acc_smoothing_slider_val));
    smooth_acc_for_compass_heading(*p);
    calculate_magnetic_heading(*p);
    p->mainloop.request_redraw(2);
  });
  auto smoothing_row = [&](platform::TrackBar& slider, platform::TextBox& box, int& cache,
                           void (*smooth)(App&, WindowSums)) {
    platform::TextBox* b = &box;
    int* c = &cache;
    table.add_value(slider, cache, [p, b, c, smooth] {
      b->set_text(std::to_string(*c));
      smooth(*p, WindowSums::Sliding);
      calculate_aav(*p);
      p->mainloop.request_redraw();
    });
  };
  smoothing_row(hs.pitch_smoothing, hs.pitch_smoothing_tb, hs.pitch_smoothing_val, calculate_pitch_smoothing);
  smoothing_row(hs.roll_smoothing, hs.roll_smoothing_tb, hs.roll_smoothing_val, calculate_roll_smoothing);
  smoothing_row(hs.heading_smoothing, hs.heading_smoothing_tb, hs.heading_smoothing_val, calculate_heading_smoothing);
  table.add_value(hs.angular_velocity_stepping_slider, hs.angular_velocity_stepping_slider_val, [p] {
    p->heading.angular_velocity_stepping_tb.set_text(std::to_string(p->heading.angular_velocity_stepping_slider_val));
    calculate_magnetic_heading(*p);
  });
  table.add_checked(hs.mag_compass_final_pitch_invert_cb, hs.mag_compass_final_pitch_invert_cb_val,
                    [p] { calculate_magnetic_heading(*p); });
  table.add_checked(hs.mag_compass_final_roll_invert_cb, hs.mag_compass_final_roll_invert_cb_val,
                    [p] { calculate_magnetic_heading(*p); });
  table.add_checked(hs.orvalo_3d_heading_cb, hs.orvalo_3d_heading_cb_val, [p] { calc_mag_heading_at_a_point(*p); });
  // While the box is ticked, every pass looks at the left white line's event and its attitude:
  // a line or view that moved, or a heading recomputed under it, shows at once.
  auto at_left_line = std::make_shared<std::array<std::int64_t, 4>>();
  table.add(
      "heading_at_left_white_line",
      [p] {
        std::array<std::int64_t, 4> now{-1, 0, 0, 0};
        if (!p->heading.orvalo_3d_heading_cb_val || !split_ready(*p)) return now;
        const std::int64_t e = static_cast<std::int64_t>(p->mainloop.Left_extreme_value) + p->overlay.values_slider_value;
        if (e < 0 || e >= p->store.target_events) return now;
        return std::array<std::int64_t, 4>{e, p->store.at(CH_HEADING_SMOOTH, e), p->store.at(CH_PITCH_SMOOTH, e),
                                           p->store.at(CH_ROLL_SMOOTH, e)};
      },
      *at_left_line, [p, at_left_line] {
        if ((*at_left_line)[0] >= 0) calc_mag_heading_at_a_point(*p);
      });

  // The post-load pipeline: after the acceleration family, the attitude channels.
  MainLoopState& ml = app.mainloop;
  if (LoopStep* s = find_step(ml.post_load_pipeline, "angular_velocity_stepping_slider"))
    s->run = [](App& x) { set_angular_velocity_step_from_frequency(x); };
  if (LoopStep* s = find_step(ml.post_load_pipeline, "smooth_acc_for_compass_heading"))
    s->run = [](App& x) { smooth_acc_for_compass_heading(x); };
  // The load's heading step runs every derived step the load has marked so far, each once.
  if (LoopStep* s = find_step(ml.post_load_pipeline, "calculate_magnetic_heading"))
    s->run = [](App& x) {
      x.mainloop.derived.mark(x, "calculate_magnetic_heading");
      x.mainloop.derived.settle(x);
    };
}

}  // namespace trevant
