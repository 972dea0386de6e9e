/*
 * Fills the float arrays of the strip drawn inside the 3-D scene. Each curve's y comes from a
 * split channel, through a fixed table of channel, divisor and magnetometer axis. Its x comes from
 * the event's place in the view. Both sit interleaved in one array, so strip_view_x and
 * strip_curves_y can each refresh their half without touching the other. Partial refreshes take
 * their curve lists from strip_part_curves. The marked-event band samples events at a step derived
 * from the scene width, writes position and colour records, and strip_band_height can later reset
 * its y alone.
 */
#include "vis3d/builders/strip_data.h"

#include <algorithm>
#include <cmath>

namespace trevant {
namespace {

constexpr float kG = 4096.0f;

// A row's position is its curve index l. The index lists below and block l of graph_data_d refer
// to these positions. Only rows 3 to 5 name a magnetometer axis, whose offset is subtracted before
// dividing.
constexpr std::array<StripCurve, kStripCurves> kCurves = {{
    {CH_ACC_X, kG, -1}, {CH_ACC_Y, kG, -1}, {CH_ACC_Z, kG, -1},
    {CH_MAG_X, kG, 0}, {CH_MAG_Y, kG, 1}, {CH_MAG_Z, kG, 2},
    {CH_ACC_STATIC_X, kG, -1}, {CH_ACC_STATIC_Y, kG, -1}, {CH_ACC_STATIC_Z, kG, -1},
    {CH_MAG_SMOOTH_X, kG, -1}, {CH_MAG_SMOOTH_Y, kG, -1}, {CH_MAG_SMOOTH_Z, kG, -1},
    {CH_TEMPERATURE, 100, -1},
    {CH_PRESSURE, 1000, -1}, {CH_PRESSURE_SMOOTH, 1000, -1},
    {CH_VEDBA, kG, -1}, {CH_VEDBA_SMOOTH, kG, -1},
    {CH_VESBA, kG, -1}, {CH_VESBA_SMOOTH, kG, -1},
    {CH_ODBA, kG, -1}, {CH_ODBA_SMOOTH, kG, -1},
    {CH_VESBA_PLUS, kG, -1}, {CH_VESBA_PLUS_SMOOTH, kG, -1},
    {CH_PITCH, 500, -1}, {CH_PITCH_SMOOTH, 500, -1},
    {CH_ROLL, 500, -1}, {CH_ROLL_SMOOTH, 500, -1},
    {CH_HEADING, kG, -1}, {CH_HEADING_SMOOTH, kG, -1},
    {CH_VARIANCE, 1000, -1},
    {CH_GPS_MARK, 1000, -1},
    {CH_ANALOGUE, kG, -1}, {CH_ANALOGUE_SMOOTH, kG, -1},
    {CH_BITWISE, 1, -1},
    {CH_BATTERY, kG, -1},
    {CH_GYRO_X, kG, -1}, {CH_GYRO_Y, kG, -1}, {CH_GYRO_Z, kG, -1},
    {CH_EULER_X, kG, -1}, {CH_EULER_Y, kG, -1}, {CH_EULER_Z, kG, -1},
    {CH_CASCADE_CLASS, kG, -1},
    {CH_ACC_COMPASS_X, kG, -1}, {CH_ACC_COMPASS_Y, kG, -1}, {CH_ACC_COMPASS_Z, kG, -1},
}};

// Index lists into kCurves; for example, kMagSmooth's 9, 10 and 11 are the three CH_MAG_SMOOTH
// rows.
constexpr int kAcc[] = {0, 1, 2};
constexpr int kAccSmooth[] = {6, 7, 8};
constexpr int kMagSmooth[] = {9, 10, 11};
constexpr int kPressureSmooth[] = {14};
constexpr int kVedbaSmooth[] = {16};
constexpr int kVesbaSmooth[] = {18};
constexpr int kOdbaSmooth[] = {20};
constexpr int kVesbaPlusSmooth[] = {22};
constexpr int kAccCompassSmooth[] = {42, 43, 44};

constexpr float kBandAlpha = 0.6f;
constexpr double kBandWidthShare = 0.8886666297912598;
constexpr std::int64_t kBandStepMax = 31;

}  // namespace

const std::array<StripCurve, kStripCurves>& strip_curves() { return kCurves; }

// A value outside the listed enumerators gives an empty list, so no curve is refreshed.
std::span<const int> strip_part_curves(StripPart part) {
  switch (part) {
    case StripPart::Acc: return kAcc;
    case StripPart::AccSmooth: return kAccSmooth;
    case StripPart::MagSmooth: return kMagSmooth;
    case StripPart::PressureSmooth: return kPressureSmooth;
    case StripPart::VedbaSmooth: return kVedbaSmooth;
    case StripPart::VesbaSmooth: return kVesbaSmooth;
    case StripPart::OdbaSmooth: return kOdbaSmooth;
    case StripPart::VesbaPlusSmooth: return kVesbaPlusSmooth;
    case StripPart::AccCompassSmooth: return kAccCompassSmooth;
  }
  return {};
}

void strip_curves_y(const SplitView& split, const MagnetometerOffsets& mag, std::span<const int> curves,
                    std::span<float> graph_data_d) {
  const std::int64_t n = split.n;
  // Nothing is written unless graph_data_d holds 2 x 45 x n floats. Indices outside 0 to 44 are
  // skipped.
  if (split.graph_data == nullptr || graph_data_d.size() < static_cast<std::size_t>(2 * kStripCurves * n)) return;
  const double offsets[3] = {mag.x, mag.y, mag.z};
  for (const int l : curves) {
    if (l < 0 || l >= kStripCurves) continue;
    const StripCurve& c = kCurves[static_cast<std::size_t>(l)];
    const std::int32_t* x = split.channel(c.channel);
    float* out = graph_data_d.data() + static_cast<std::size_t>(l) * 2 * static_cast<std::size_t>(n);
    const double off = c.mag_axis >= 0 ? offsets[c.mag_axis] : 0.0;
    const double d = c.divisor;
    // Only the odd (y) slots are written. For example, pitch at raw 250 gives 250 / 500 = 0.5, and
    // magnetometer X at raw 1000 with offset 200 gives 800 / 4096, about 0.195.
    for (std::int64_t i = 0; i < n; ++i) out[2 * i + 1] = static_cast<float>((x[i] - off) / d);
  }
}

void strip_all_curves_y(const SplitView& split, const MagnetometerOffsets& mag, std::span<float> graph_data_d) {
  std::array<int, kStripCurves> all{};
  for (int l = 0; l < kStripCurves; ++l) all[static_cast<std::size_t>(l)] = l;
  strip_curves_y(split, mag, all, graph_data_d);
}

void strip_view_x(std::int64_t n, std::int64_t left, std::int64_t right, std::span<float> graph_data_d,
                  std::span<float> graph_data_d2) {
  // The events written are clipped to 0 to n - 1, but x uses the unclipped left and right, so the
  // view can reach past the data. For example, with left 0 and right 99, i = 0 gives -2, i = 50
  // gives 0 and i = 99 gives 1.96.
  const std::int64_t l = std::max<std::int64_t>(left, 0), r = std::min(right, n - 1);
  if (l > r) return;
  const double width = static_cast<double>(right + 1 - left);
  // The curve x values are written only when the whole curve array fits. The band x values are
  // written for each record while 4i + 3 is inside graph_data_d2.
  const bool curves = graph_data_d.size() >= static_cast<std::size_t>(2 * kStripCurves * n);
  for (std::int64_t i = l; i <= r; ++i) {
    const float x = static_cast<float>((static_cast<double>(i - left) * 2.0 / width - 1.0) * 2.0);
    if (curves)
      for (std::int64_t c = 0; c < kStripCurves; ++c) graph_data_d[static_cast<std::size_t>((c * n + i) * 2)] = x;
    if (static_cast<std::size_t>(4 * i + 3) < graph_data_d2.size()) {
      graph_data_d2[static_cast<std::size_t>(4 * i)] = x;
      graph_data_d2[static_cast<std::size_t>(4 * i + 2)] = x;
    }
  }
}

void strip_default_amplitudes(const SplitView& split, std::int64_t left, std::int64_t right,
                              std::vector<float>& rows, int fields) {
  constexpr int kGroups = 21;
  // Field 3 (the offset) needs at least four fields per group.
  if (fields < 4) return;
  if (rows.size() < static_cast<std::size_t>(kGroups * fields)) rows.resize(static_cast<std::size_t>(kGroups * fields), 0.0f);
  auto set = [&](int g, double amplitude, double offset) {
    rows[static_cast<std::size_t>(g * fields + 1)] = static_cast<float>(amplitude);
    rows[static_cast<std::size_t>(g * fields + 3)] = static_cast<float>(offset);
  };
  set(0, 1, 0);
  set(1, 1, 1);
  // Groups 0, 1, 4 to 7 and 20 get fixed settings; only groups 2 and 3 come from the data.
  for (int g : {4, 5, 6, 7, 20}) set(g, 1, 0);
  const std::int64_t l = std::max<std::int64_t>(left, 0), r = std::min(right, split.n - 1);
  // The fixed settings are already written above, so an empty view or a missing split still leaves
  // them in place.
  if (split.graph_data == nullptr || l > r) return;
  auto range = [&](int channel, double divisor, int group) {
    const std::int32_t* x = split.channel(channel);
    const std::int64_t mid = std::clamp(left + (right - left) / 2, l, r);
    std::int32_t lo = x[mid], hi = x[mid];
    for (std::int64_t i = l; i <= r; ++i) lo = std::min(lo, x[i]), hi = std::max(hi, x[i]);
    // Amplitude is divisor / (hi - lo) and offset is lo / divisor. For example, pressure from
    // 100000 to 101000 with divisor 1000 gives amplitude 1 and offset 100.
    double amplitude = lo == hi ? 1.0 / hi : 1.0 / ((static_cast<double>(hi) - lo) / divisor);
    if (!std::isfinite(amplitude)) amplitude = 1.0;  // a channel of zeros
    set(group, amplitude, lo / divisor);
  };
  range(CH_TEMPERATURE, 100, 2);
  range(CH_PRESSURE, 1000, 3);
}

std::int64_t band_step(std::int64_t left, std::int64_t right, double scene_width) {
  const double share = scene_width * kBandWidthShare;
  // With scene width 100 the share is about 88.87. A span of 1000 events gives trunc(11.25) = 11,
  // and 10000 gives 112, which is held to 31. A width of 0 or less gives 1.
  double s = share > 0 ? std::trunc(static_cast<double>(right - left) / share) : 1.0;
  if (!std::isfinite(s)) s = static_cast<double>(kBandStepMax);
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::clamp(s, 1.0, 1e9)), 1, kBandStepMax);
}

std::int64_t strip_marked_band(std::span<const std::int32_t> marked, std::int64_t left, std::int64_t right,
                               double scene_width, std::span<const std::array<std::int32_t, 3>> marked_colours,
                               float lower, float upper, std::span<float> graph_data_d2,
                               std::span<float> graph_data_d2c) {
  const std::int64_t n = static_cast<std::int64_t>(marked.size());
  const std::int64_t l = std::max<std::int64_t>(left, 0), r = std::min(right, n - 1);
  if (l > r) return 0;
  const std::int64_t s = band_step(l, r, scene_width);
  // One record every s events, capped by the room in graph_data_d2 (4 floats per record) and in
  // graph_data_d2c (8 floats per record).
  std::int64_t count = (r - l) / s + 1;
  count = std::min({count, static_cast<std::int64_t>(graph_data_d2.size() / 4),
                    static_cast<std::int64_t>(graph_data_d2c.size() / 8)});
  for (std::int64_t j = 0; j < count; ++j) {
    // x spreads the records evenly by record number, not by event position; for example, a count
    // of 4 gives -2, -1, 0 and 1.
    const float x = static_cast<float>(static_cast<double>(j) / static_cast<double>(count) * 4.0 - 2.0);
    graph_data_d2[static_cast<std::size_t>(4 * j)] = x;
    graph_data_d2[static_cast<std::size_t>(4 * j + 2)] = x;
    float* c = graph_data_d2c.data() + 8 * j;
    double rgb[3];
    if (marked_event_colour(marked[static_cast<std::size_t>(l + j * s)], marked_colours, rgb)) {
      for (int v = 0; v < 2; ++v) {
        for (int k = 0; k < 3; ++k) c[4 * v + k] = static_cast<float>(rgb[k]);
        c[4 * v + 3] = kBandAlpha;
      }
    } else {
      // An unmarked event sets only the two alphas to 0; the red, green and blue values already
      // there are left alone.
      c[3] = c[7] = 0.0f;
    }
  }
  // The y values go in last, through the same function that is called on its own when only the
  // band height changes.
  strip_band_height(count, lower, upper, graph_data_d2);
  return count;
}

void strip_band_height(std::int64_t count, float lower, float upper, std::span<float> graph_data_d2) {
  // A count larger than the room in graph_data_d2 is cut to the records that fit.
  const std::int64_t m = std::min(count, static_cast<std::int64_t>(graph_data_d2.size() / 4));
  for (std::int64_t j = 0; j < m; ++j) {
    graph_data_d2[static_cast<std::size_t>(4 * j + 1)] = lower;
    graph_data_d2[static_cast<std::size_t>(4 * j + 3)] = upper;
  }
}

}  // namespace trevant
