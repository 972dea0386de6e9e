/*
 * Sizes, derives and draws the whole-recording magnetometer clouds held in FullMagState. The
 * counting helpers size a load: kept samples, pool bytes, samples per sphere and sphere count.
 * After a load, full_mag_apply_spacing writes the spaced copy of all_mag_array and the instance's
 * sphere count, and full_mag_select_spheres sets one flag per sphere. full_mag_indicators builds
 * the tick marks from that count and those flags, so it must follow the other two. full_mag_spaced
 * exposes the spaced copy and full_mag_point_rows thins it into point rows; the instance's
 * all_mag_total, held to the pools, bounds every read.
 */
#include "vis3d/builders/full_mag.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vis3d/model/visualisation.h"

namespace trevant {

// Every member returns to its default, so a false defined_total_mag_dr_data and an empty
// loaded_file make the next type-15 request load afresh instead of reusing.
void FullMagState::release() {
  loaded = AllChannelPools{};
  all_mag_loaded_select = {};
  all_mag_array_selected_indicator = {};
  all_mag_array_selected_indicator_col = {};
  defined_total_mag_dr_data = false;
  all_mag_sphere_data_size = 0;
  loaded_file.clear();
}

// Whole sectors come first, then every keep-th sector, then back to samples, each division
// truncating. Example: 10,500 events, 100 per sector, keep 3 give 105 sectors, 35 kept, 3,500
// samples.
std::int64_t full_mag_kept_samples(std::int64_t total_events, int per_sector, int keep_every) {
  if (total_events <= 0 || per_sector <= 0) return 0;
  const std::int64_t keep = std::max(keep_every, 1);
  return total_events / per_sector / keep * per_sector;
}

std::uint64_t full_mag_pool_bytes(std::int64_t kept) {
  // Per sample and copy: 3 acceleration, 3 magnetometer and 1 pressure float; two copies.
  constexpr std::uint64_t kPerSample = 2 * 7 * sizeof(float);
  // A negative count reports the largest value, so any comparison with a memory limit refuses it.
  if (kept < 0) return std::numeric_limits<std::uint64_t>::max();
  const auto n = static_cast<std::uint64_t>(kept);
  // Guards the product against wrapping; with 4-byte floats a sample needs 56 bytes, so 3,500
  // samples need 196,000.
  if (n > std::numeric_limits<std::uint64_t>::max() / kPerSample) return std::numeric_limits<std::uint64_t>::max();
  return n * kPerSample;
}

// Example: a split of 2,000 events, 100 per sector, keep 3 gives 20 sectors, 6 kept, 600 samples
// per sphere; a split too short to keep anything still gets one sector's 100. The clamp holds the
// result to 1 ... kept.
std::int64_t full_mag_sphere_size(std::int64_t split_events, int per_sector, int keep_every, std::int64_t kept) {
  if (kept <= 0) return 0;
  if (split_events <= 0 || per_sector <= 0) return kept;
  const std::int64_t split = full_mag_kept_samples(split_events, per_sector, keep_every);
  return std::clamp<std::int64_t>(std::max<std::int64_t>(split, per_sector), 1, kept);
}

std::int64_t full_mag_sphere_count(std::int64_t samples, std::int64_t per_sphere) {
  if (samples <= 0 || per_sphere <= 0) return 0;
  // Ceiling division: 3,500 samples at 600 per sphere give 5 full spheres and a partial one, 6 in
  // all.
  return (samples + per_sphere - 1) / per_sphere;
}

namespace {

// The instance's kept samples that the pools hold.
std::int64_t held_samples(const FullMagState& s, const Visualisation& v) {
  // Unsized pools hold nothing; otherwise the instance's count is held so that it cannot read past
  // the load.
  if (!s.loaded.sized()) return 0;
  return std::clamp<std::int64_t>(v.all_mag_total, 0, s.loaded.all_mag_total);
}

int axis_of(const Visualisation& v) { return std::clamp(v.all_mag_axis, 0, 2); }

double spacing_of(const Visualisation& v) {
  return std::isfinite(v.all_mag_spacing) ? static_cast<double>(v.all_mag_spacing) : 0.0;
}

// Indices outside the flag vector read as unselected.
bool selected(const FullMagState& s, std::int64_t sphere) {
  return sphere >= 0 && static_cast<std::size_t>(sphere) < s.all_mag_loaded_select.size() &&
         s.all_mag_loaded_select[static_cast<std::size_t>(sphere)] != 0;
}

}  // namespace

void full_mag_apply_spacing(FullMagState& s, Visualisation& v, const MagnetometerOffsets& off) {
  const std::int64_t n = held_samples(s, v);
  // With no sphere size every held sample forms one sphere; the floor of 1 keeps the loop step
  // positive when n is 0.
  const std::int64_t per = s.all_mag_sphere_data_size > 0 ? s.all_mag_sphere_data_size : std::max<std::int64_t>(n, 1);
  const int axis = axis_of(v);
  const double spacing = spacing_of(v);
  const double o[3] = {off.x / 4096.0, off.y / 4096.0, off.z / 4096.0};
  const float* in = s.loaded.all_mag_array.data();
  // Copy 1 starts right after copy 0, at 3 x all_mag_total floats; copy 0 is only read, so each
  // call starts from the loaded values.
  float* out = s.loaded.all_mag_array.data() + 3 * s.loaded.all_mag_total;
  for (std::int64_t first = 0, k = 0; first < n; first += per, ++k) {
    double shift[3] = {o[0], o[1], o[2]};
    // The shift is subtracted below, so with spacing 0.5 sphere 3 lands 1.5 lower on the axis,
    // where its tick marks sit.
    shift[axis] += static_cast<double>(k) * spacing;
    const std::int64_t last = std::min(first + per, n);
    for (std::int64_t i = 3 * first; i < 3 * last; i += 3) {
      out[i] = static_cast<float>(in[i] - shift[0]);
      out[i + 1] = static_cast<float>(in[i + 1] - shift[1]);
      out[i + 2] = static_cast<float>(in[i + 2] - shift[2]);
    }
  }
  // full_mag_indicators reads this count, so it must run after this function.
  v.all_mag_sphere_count = static_cast<std::int32_t>(std::min<std::int64_t>(full_mag_sphere_count(n, per), INT32_MAX));
  v.all_mag_axis_applied = axis;
}

void full_mag_select_spheres(FullMagState& s, const Visualisation& v) {
  const std::int64_t n = held_samples(s, v);
  const std::int64_t per = s.all_mag_sphere_data_size;
  const std::int64_t spheres = full_mag_sphere_count(n, per);
  s.all_mag_loaded_select.assign(static_cast<std::size_t>(spheres), 0);
  if (spheres == 0) return;
  // per is above 0 here, because a zero size gives no spheres and the return above. Example:
  // 60,000 samples at 600 per sphere make 100 spheres and every = 10, selecting spheres 0, 10, ...
  // 90; with 3,500 samples, 5 / 10 truncates to 0 and only sphere 0 is selected.
  const std::int64_t every = n / per / kFullMagSelectedSpheres;
  if (every <= 0) {
    s.all_mag_loaded_select[0] = 1;
    return;
  }
  for (std::int64_t k = 0; k < spheres; k += every) s.all_mag_loaded_select[static_cast<std::size_t>(k)] = 1;
}

void full_mag_indicators(FullMagState& s, const Visualisation& v) {
  const std::int64_t spheres = std::max<std::int32_t>(v.all_mag_sphere_count, 0);
  const auto axis = static_cast<std::size_t>(axis_of(v));
  // Axis 0 gives 1 and 2, axis 1 gives 0 and 2, axis 2 gives 0 and 1.
  const std::size_t a1 = axis == 0 ? 1 : 0, a2 = axis == 2 ? 1 : 2;  // the two other axes
  const double spacing = spacing_of(v);
  auto& xyz = s.all_mag_array_selected_indicator;
  auto& rgba = s.all_mag_array_selected_indicator_col;
  xyz.assign(static_cast<std::size_t>(spheres) * kFullMagTickVertices * 3, 0.0f);
  rgba.assign(static_cast<std::size_t>(spheres) * kFullMagTickVertices * 4, 0.0f);
  for (std::int64_t k = 0; k < spheres; ++k) {
    // The ticks sit at the same -k x spacing along the axis that the points of sphere k receive,
    // offsets aside.
    const auto d = static_cast<float>(-spacing * static_cast<double>(k));
    float* p = xyz.data() + static_cast<std::size_t>(k) * kFullMagTickVertices * 3;
    const float ends[kFullMagTickVertices] = {kFullMagTickStart, kFullMagTickStart + kFullMagTickLength,
                                              kFullMagTickStart, kFullMagTickStart + kFullMagTickLength};
    // Vertices 0 and 1 form a segment from 1 to 1.25 on the first other axis, and 2 and 3 the same
    // on the second; unwritten coordinates stay 0 from the assign.
    for (std::size_t j = 0; j < kFullMagTickVertices; ++j) {
      p[3 * j + axis] = d;
      p[3 * j + (j < 2 ? a1 : a2)] = ends[j];
    }
    const auto& c = selected(s, k) ? kFullMagSelectedColour : kFullMagUnselectedColour;
    float* q = rgba.data() + static_cast<std::size_t>(k) * kFullMagTickVertices * 4;
    for (std::size_t j = 0; j < kFullMagTickVertices; ++j) std::copy(c.begin(), c.end(), q + 4 * j);
  }
}

std::span<const float> full_mag_spaced(const FullMagState& s, const Visualisation& v) {
  const std::int64_t n = held_samples(s, v);
  if (n == 0) return {};
  // Skips copy 0 and returns the n samples of copy 1 that full_mag_apply_spacing wrote for this
  // instance.
  return std::span<const float>(s.loaded.all_mag_array).subspan(static_cast<std::size_t>(3 * s.loaded.all_mag_total),
                                                                 static_cast<std::size_t>(3 * n));
}

void full_mag_point_rows(const FullMagState& s, Visualisation& v, PointRows rows) {
  const std::span<const float> spaced = full_mag_spaced(s, v);
  const auto n = static_cast<std::int64_t>(spaced.size() / 3);
  // The smallest capacity of the five spans, so no write below passes the end of any of them.
  const std::int64_t room = std::min<std::int64_t>(
      {rows.rows(), static_cast<std::int64_t>(rows.xyz.size() / 3), static_cast<std::int64_t>(rows.rgba.size() / 4),
       static_cast<std::int64_t>(rows.target.size() / 3), static_cast<std::int64_t>(rows.origin.size() / 3)});
  if (n == 0 || room <= 0) {
    v.point_count = 0;
    return;
  }
  // Ceiling division keeps the row count within room: 3,500 samples and 1,000 rows give step 4 and
  // 875 rows, samples 0, 4, ... 3,496.
  const std::int64_t step = (n + room - 1) / room;
  const std::int64_t per = s.all_mag_sphere_data_size > 0 ? s.all_mag_sphere_data_size : n;
  const float alpha = v.point_alpha;
  std::int64_t row = 0;
  for (std::int64_t i = 0; i < n; i += step, ++row) {
    const auto r = static_cast<std::size_t>(row);
    for (std::size_t a = 0; a < 3; ++a) rows.xyz[3 * r + a] = spaced[static_cast<std::size_t>(3 * i) + a];
    // i / per is the same block that full_mag_apply_spacing shifted as sphere k.
    const auto& c = selected(s, i / per) ? kFullMagSelectedColour : kFullMagUnselectedColour;
    rows.rgba[4 * r] = c[0];
    rows.rgba[4 * r + 1] = c[1];
    rows.rgba[4 * r + 2] = c[2];
    rows.rgba[4 * r + 3] = alpha;
    rows.reference[r] = static_cast<std::int32_t>(std::min<std::int64_t>(i, INT32_MAX));
  }
  // target and origin start equal to the points, so a morph from or to them moves nothing.
  std::copy_n(rows.xyz.begin(), 3 * row, rows.target.begin());
  std::copy_n(rows.xyz.begin(), 3 * row, rows.origin.begin());
  v.point_count = static_cast<std::int32_t>(row);
}

}  // namespace trevant
