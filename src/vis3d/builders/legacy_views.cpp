/*
 * Turns a split's raw channel rows into the older views' arrays. legacy_channel_value maps a table
 * index to a scaled reading. build_legacy_ball uses that reading as a height that pushes each
 * direction vector of pass_data out from the unit sphere. legacy_colours maps any list of values
 * onto a 1,000-entry colour map. nop_capture and nop_set_colour copy a slice of pass_data's vector
 * 4 and paint it one colour. Every result lands in LegacyViewsState, whose vectors each call
 * clears or reassigns first.
 */
#include "vis3d/builders/legacy_views.h"

#include <algorithm>
#include <cmath>

#include "app/channels.h"

namespace trevant {
namespace {

// Raw counts divided by 4096 give the unit shown for most channels; temperature, pressure and two
// orientation channels use their own divisors below.
constexpr double kG = 4096.0;

// Euclidean length of the three consecutive channels from c, each scaled by kG first; raw 4096, 0,
// 0 gives 1.0.
double length3(const SplitView& s, int c, std::int64_t i) {
  const double x = s.at(c, i) / kG, y = s.at(c + 1, i) / kG, z = s.at(c + 2, i) / kG;
  return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

// Missing data or an event outside 0 ... n-1 reads 0, as do index 31 and any index not listed, so
// callers may pass any row.
double legacy_channel_value(const SplitView& s, int index, std::int64_t i, const MagnetometerOffsets& mag) {
  if (s.graph_data == nullptr || i < 0 || i >= s.n) return 0.0;
  switch (index) {
    case 0: return length3(s, CH_ACC_X, i);
    case 1: return length3(s, CH_ACC_STATIC_X, i);
    case 2: return s.at(CH_VEDBA, i) / kG;
    case 3: return s.at(CH_ODBA, i) / kG;
    case 4: return s.at(CH_VESBA, i) / kG;
    case 5: return s.at(CH_VESBA_PLUS, i) / kG;
    case 6: return s.at(CH_TEMPERATURE, i) / 100.0;
    case 7: return s.at(CH_PRESSURE, i) / 1000.0;
    // Relies on the X, Y, Z channels being consecutive: index 9 reads CH_ACC_X + 1, index 12 reads
    // CH_ACC_STATIC_X + 1.
    case 8: case 9: case 10: return s.at(CH_ACC_X + index - 8, i) / kG;
    case 11: case 12: case 13: return s.at(CH_ACC_STATIC_X + index - 11, i) / kG;
    // The offsets are subtracted in raw units, before the scaling.
    case 14: return (s.at(CH_MAG_X, i) - mag.x) / kG;
    case 15: return (s.at(CH_MAG_Y, i) - mag.y) / kG;
    case 16: return (s.at(CH_MAG_Z, i) - mag.z) / kG;
    case 17: case 18: case 19: return s.at(CH_MAG_SMOOTH_X + index - 17, i) / kG;
    case 20: return s.at(CH_MAG_NORM_X, i) / kG;
    case 21: return s.at(CH_MAG_NORM_Y, i) / kG;
    case 22: return s.at(CH_MAG_NORM_Z, i) / kG;
    case 23: return s.at(CH_ANGULAR_VELOCITY, i) / kG;
    case 24: return s.at(CH_SPARE_115, i) / kG;
    case 25: return s.at(CH_ANALOGUE, i) / kG;
    case 26: return s.at(CH_ANALOGUE_SMOOTH, i) / kG;
    case 27: return s.at(CH_MAG_VECSUM, i) / kG;
    case 28: return s.at(CH_MAG_VECSUM_SMOOTH, i) / kG;
    case 29: return s.at(CH_MAG_VECSUM_DIFF, i) / kG;
    case 30: return s.at(CH_VEDBA_SMOOTH, i) / kG;
    case 32: return s.at(CH_HEADING, i) / kG;
    case 33: return s.at(CH_OSPHERE_WORK1, i) / 500.0;
    case 34: return s.at(CH_OSPHERE_WORK2, i) / kG;
    case 35: return s.at(CH_OSPHERE_WORK3, i) / 500.0;
    default: return 0.0;
  }
}

void build_legacy_ball(const LegacyBallInputs& in, LegacyViewsState& s) {
  // The outputs are cleared first, so every early return leaves an empty ball rather than stale
  // points.
  s.ball_data.clear(), s.ball_data_full_norm.clear(), s.ball_events.clear();
  const SplitView& split = in.split;
  const std::int64_t n = split.n;
  if (split.graph_data == nullptr || n <= 0) return;
  // `which` picks a block of pass_data; it is clamped, so -1 reads vector 2 and 5 reads vector 7.
  static constexpr int kVectorOf[3] = {2, 1, 7};  // static acceleration, magnetic field, smoothed field
  const int vec = kVectorOf[std::clamp(in.which, 0, 2)];
  // pass_data holds kPassDataVectors blocks of 3 doubles per event, block after block; a shorter
  // span gives no ball. pv starts at block vec, e.g. offset 300 for n = 100 and vec 1.
  if (in.pass_data.size() < static_cast<std::size_t>(kPassDataVectors * 3 * n)) return;
  const double* pv = in.pass_data.data() + static_cast<std::size_t>(vec) * 3 * static_cast<std::size_t>(n);
  const std::int32_t* cell = split.channel(CH_SKY_SPHERE_CELL);
  // An event counts unless its cell is a valid index into `selected` holding 0; a negative or
  // too-large cell counts as selected.
  auto selected = [&](std::int64_t i) {
    const std::int32_t c = cell[i];
    return c < 0 || static_cast<std::size_t>(c) >= in.selected.size() || in.selected[static_cast<std::size_t>(c)] != 0;
  };
  auto height = [&](std::int64_t i) { return legacy_channel_value(split, in.height, i, in.mag); };
  // Both ends are clamped into the split; the default right of -1 becomes 0, so the view is then
  // just event 0.
  const std::int64_t left = std::clamp<std::int64_t>(in.left, 0, n - 1), right = std::clamp<std::int64_t>(in.right, 0, n - 1);
  // Two min/max pairs: full_lo/full_hi over every selected event of the split, lo/hi over those
  // inside the view; each pair is seeded from its first value rather than from 0.
  double lo = 0, hi = 0, full_lo = 0, full_hi = 0;
  bool seeded = false, full_seeded = false;
  for (std::int64_t i = 0; i < n; ++i) {
    if (!selected(i)) continue;
    const double h = height(i);
    if (!full_seeded) full_lo = full_hi = h, full_seeded = true;
    full_lo = std::min(full_lo, h), full_hi = std::max(full_hi, h);
    if (i < left || i > right) continue;
    if (!seeded) lo = hi = h, seeded = true;
    lo = std::min(lo, h), hi = std::max(hi, h);
  }
  const double k = in.radius_factor;
  // The radius grows linearly from 1 at the minimum to 1 + k at the maximum: a = 2, b = 6, k =
  // 0.5, h = 4 gives 1.25.
  auto radius = [k](double h, double a, double b) { return a == b ? 1.0 : 1.0 + (h - a) * k / (b - a); };
  for (std::int64_t i = left; i <= right; ++i) {
    if (!selected(i)) continue;
    const double x = pv[3 * i], y = pv[3 * i + 1], z = pv[3 * i + 2];
    const double len = std::sqrt(x * x + y * y + z * z);
    // Zero, NaN or infinite lengths are skipped, so the ball can have fewer points than the view
    // has events; ball_events keeps each point's event.
    if (!(len > 0) || !std::isfinite(len)) continue;
    // Dividing by len rescales the vector to that radius: (3, 0, 4) with radius 1.25 becomes
    // (0.75, 0, 1).
    const double h = height(i), r = radius(h, lo, hi) / len, rf = radius(h, full_lo, full_hi) / len;
    for (double c : {x * r, y * r, z * r}) s.ball_data.push_back(c);
    for (double c : {x * rf, y * rf, z * rf}) s.ball_data_full_norm.push_back(c);
    s.ball_events.push_back(i);
  }
}

void legacy_colours(std::span<const double> values, double lo, double hi, const LegacyColourRule& rule,
                    std::vector<double>& rgba) {
  // Every entry starts white with alpha 1; the loop overwrites what it colours.
  rgba.assign(4 * values.size(), 1.0);
  for (std::size_t k = 0; k < values.size(); ++k) {
    double* out = rgba.data() + 4 * k;
    out[3] = rule.alpha;
    double c = rule.single;
    if (rule.by_channel) {
      // The 0.999 factor keeps the top value just under 1: lo 0, hi 10 and value 5 give 0.4995,
      // which is entry 499.
      c = lo == hi ? 1.0 : (values[k] - lo) / (hi - lo) * 0.999;
      if (!std::isfinite(c)) c = 1.0;
    } else if (c < 0) {
      // Not by channel with a negative single position leaves the point white; alpha was still set
      // above.
      continue;  // white
    }
    // Clamping sends values outside lo ... hi (for instance under locked limits) to the end
    // entries 0 or 999.
    const auto e = static_cast<std::size_t>(999.0 * std::clamp(c, 0.0, 1.0));
    // A map too short for the entry, an empty span included, gives black instead of reading past
    // its end.
    if (3 * e + 3 > rule.map.size()) {
      out[0] = out[1] = out[2] = 0.0;
      continue;
    }
    for (std::size_t j = 0; j < 3; ++j) out[j] = rule.map[3 * e + j];
  }
}

void nop_capture(std::span<const double> pass_data, std::int64_t events, std::int64_t first, std::int64_t last,
                 LegacyViewsState& s) {
  s.nop_data.clear();
  s.nop_data_colour.clear();
  s.nop_size = 0;
  // The same length check as the ball; with no data the capture stays empty and nop_size stays 0.
  if (events <= 0 || pass_data.size() < static_cast<std::size_t>(kPassDataVectors * 3 * events)) return;
  // first is held inside the events and last between first and the last event, so at least one
  // event is captured.
  first = std::clamp<std::int64_t>(first, 0, events - 1);
  last = std::clamp<std::int64_t>(last, first, events - 1);
  // Vector 4 starts 4 × 3 × events doubles into pass_data.
  const double* v4 = pass_data.data() + 4 * 3 * static_cast<std::size_t>(events);
  // Three doubles per event, first ... last inclusive.
  s.nop_data.assign(v4 + 3 * first, v4 + 3 * (last + 1));
  s.nop_size = static_cast<std::int32_t>(last - first + 1);
  s.nop_data_colour.assign(4 * static_cast<std::size_t>(s.nop_size), 1.0);
}

void nop_set_colour(LegacyViewsState& s, double red, double green, double blue) {
  const double c[3] = {std::clamp(red, 0.0, 255.0) / 255.0, std::clamp(green, 0.0, 255.0) / 255.0,
                       std::clamp(blue, 0.0, 255.0) / 255.0};
  // The colours are rebuilt to nop_size entries, a negative size counting as 0; only r, g, b are
  // written, so alpha stays 1.
  s.nop_data_colour.assign(4 * static_cast<std::size_t>(std::max(s.nop_size, 0)), 1.0);
  for (std::size_t k = 0; k < s.nop_data_colour.size(); k += 4) std::copy_n(c, 3, s.nop_data_colour.begin() + static_cast<std::ptrdiff_t>(k));
}

}  // namespace trevant
