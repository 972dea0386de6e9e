/*
 * Rotates integer acceleration and magnetometer channels by three angles in degrees. axis_rotation
 * computes the cosines and sines once, turn applies Z, then Y, then X to one vector, and
 * rotate_block applies that to a range of events. rotate_block scales by 4096, writes the raw
 * channels back as integers and copies them into the working channels. rotate_channels clamps a
 * range, and rotate_by_numbers turns runs of events that share a stored-rotation number, caching
 * one rotation per number. The per-event variants give the same turns but rebuild the rotation for
 * each event. rotate_acc_by_matrix applies the 3×3 part of a 4×4 matrix, and two helpers format
 * stored-rotation list items.
 */
#include "calibration/rotation_kernels.h"

#include <algorithm>
#include <cmath>

#include "analysis/running_mean.h"
#include "platform/text.h"

namespace trevant {
namespace {

// Values are divided by 4096 before turning and multiplied by it afterwards.
constexpr double kUnits = 4096.0;
constexpr double kRadiansPerDegree = M_PI / 180.0;


// The axis rotation of one vector, in the order the rotation is defined: Z, then Y, then X.
inline void turn(const AxisRotation& r, double& x, double& y, double& z) {
  // A turn about Z by the z angle, for example z = 90 maps (1, 0, 0) to (0, 1, 0); the Y and X
  // turns then act on the result.
  const double x1 = r.cz * x - r.sz * y;
  const double y1 = r.sz * x + r.cz * y;
  const double x2 = r.cy * x1 + r.sy * z;
  const double z1 = r.cy * z - r.sy * x1;
  const double y2 = r.cx * y1 - r.sx * z1;
  const double z2 = r.sx * y1 + r.cx * z1;
  x = x2;
  y = y2;
  z = z2;
}

// A channel group with any empty axis counts as absent and is skipped as a whole.
bool full(const std::array<std::span<std::int32_t>, 3>& s) { return !s[0].empty() && !s[1].empty() && !s[2].empty(); }

// The shortest axis of the present groups, or 0 when none is present, in which case nothing is
// turned.
std::size_t length(const RotationChannels& ch) {
  std::size_t n = SIZE_MAX;
  for (const auto* s : {&ch.acc_raw, &ch.acc, &ch.mag_raw, &ch.mag})
    if (full(*s))
      for (const auto& c : *s) n = std::min(n, c.size());
  return n == SIZE_MAX ? 0 : n;
}

// One block of events, the acceleration and the magnetometer each in a loop of its own.
void rotate_block(const RotationChannels& ch, const AxisRotation& r, std::size_t from, std::size_t to) {
  if (full(ch.acc_raw)) {
    std::int32_t* ax = ch.acc_raw[0].data();
    std::int32_t* ay = ch.acc_raw[1].data();
    std::int32_t* az = ch.acc_raw[2].data();
    for (std::size_t i = from; i < to; ++i) {
      double x = ax[i] / kUnits, y = ay[i] / kUnits, z = az[i] / kUnits;
      turn(r, x, y, z);
      ax[i] = trunc_to_i32(x * kUnits);
      ay[i] = trunc_to_i32(y * kUnits);
      az[i] = trunc_to_i32(z * kUnits);
    }
    // The working acceleration over from..to is overwritten by the turned raw values.
    if (full(ch.acc))
      for (std::size_t k = 0; k < 3; ++k)
        std::copy(ch.acc_raw[k].begin() + static_cast<std::ptrdiff_t>(from),
                  ch.acc_raw[k].begin() + static_cast<std::ptrdiff_t>(to),
                  ch.acc[k].begin() + static_cast<std::ptrdiff_t>(from));
  }
  if (full(ch.mag_raw)) {
    std::int32_t* mx = ch.mag_raw[0].data();
    std::int32_t* my = ch.mag_raw[1].data();
    std::int32_t* mz = ch.mag_raw[2].data();
    // Turned about the offsets: with offsets (100, 0, 0) and z = 90, raw (4196, 0, 0) becomes (1,
    // 0, 0) after the offset is removed, (0, 1, 0) after the turn, and (100, 4096, 0) once the
    // offset is back.
    const double ox = ch.mag_offsets[0], oy = ch.mag_offsets[1], oz = ch.mag_offsets[2];
    for (std::size_t i = from; i < to; ++i) {
      double x = (mx[i] - ox) / kUnits, y = (my[i] - oy) / kUnits, z = (mz[i] - oz) / kUnits;
      turn(r, x, y, z);
      mx[i] = trunc_to_i32(x * kUnits + ox);
      my[i] = trunc_to_i32(y * kUnits + oy);
      mz[i] = trunc_to_i32(z * kUnits + oz);
    }
    if (full(ch.mag))
      for (std::size_t k = 0; k < 3; ++k)
        std::copy(ch.mag_raw[k].begin() + static_cast<std::ptrdiff_t>(from),
                  ch.mag_raw[k].begin() + static_cast<std::ptrdiff_t>(to),
                  ch.mag[k].begin() + static_cast<std::ptrdiff_t>(from));
  }
}

// Rotation number k (1-based) when numbers[i] is a whole number within 1..count, else 0.
inline std::int64_t rotation_number(float v, std::int64_t count) {
  // The negated comparisons also reject NaN. With count 3, 2.0 gives 2, while 2.5, 0 and 4.0 give
  // 0.
  if (!(v >= 1.0f) || !(v <= static_cast<float>(count))) return 0;
  const auto k = static_cast<std::int64_t>(v);
  return static_cast<float>(k) == v ? k : 0;
}

}  // namespace

AxisRotation axis_rotation(const RotationAngles& d) {
  const double x = d.x * kRadiansPerDegree, y = d.y * kRadiansPerDegree, z = d.z * kRadiansPerDegree;
  return {std::cos(x), std::sin(x), std::cos(y), std::sin(y), std::cos(z), std::sin(z)};
}

void rotate_channels(const RotationChannels& ch, const AxisRotation& r, std::int64_t first, std::int64_t last) {
  // With n = 0, last becomes -1, so first > last and nothing is turned.
  const auto n = static_cast<std::int64_t>(length(ch));
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, n - 1);
  if (first > last) return;
  rotate_block(ch, r, static_cast<std::size_t>(first), static_cast<std::size_t>(last) + 1);
}

void rotate_channels_per_event(const RotationChannels& ch, const RotationAngles& degrees, std::int64_t first,
                               std::int64_t last) {
  const auto n = static_cast<std::int64_t>(length(ch));
  for (std::int64_t i = std::max<std::int64_t>(first, 0); i <= std::min<std::int64_t>(last, n - 1); ++i) {
    const auto u = static_cast<std::size_t>(i);
    // Rebuilds the cosines and sines for every event.
    rotate_block(ch, axis_rotation(degrees), u, u + 1);
  }
}

std::int64_t rotate_by_numbers(const RotationChannels& ch, std::span<const float> numbers, std::span<const float> angles) {
  // Only whole triples count; one or two trailing angles are ignored.
  const std::int64_t count = static_cast<std::int64_t>(angles.size() / 3);
  const std::size_t n = std::min(length(ch), numbers.size());
  std::vector<AxisRotation> table;
  std::vector<bool> made;
  std::int64_t rotated = 0;
  std::size_t i = 0;
  // Runs of equal numbers are turned as one block; for example, numbers 0, 2, 2, 2, 1 skip event
  // 0, turn events 1..3 by rotation 2 and event 4 by rotation 1, and return 4.
  while (i < n) {
    const std::int64_t k = rotation_number(numbers[i], count);
    std::size_t j = i + 1;
    while (j < n && numbers[j] == numbers[i]) ++j;
    if (k > 0) {
      // The table is sized only once some number is valid, and each rotation is built on first
      // use.
      if (table.empty()) {
        table.resize(static_cast<std::size_t>(count));
        made.assign(static_cast<std::size_t>(count), false);
      }
      const auto u = static_cast<std::size_t>(k - 1);
      if (!made[u]) {
        table[u] = axis_rotation({angles[3 * u], angles[3 * u + 1], angles[3 * u + 2]});
        made[u] = true;
      }
      rotate_block(ch, table[u], i, j);
      rotated += static_cast<std::int64_t>(j - i);
    }
    i = j;
  }
  return rotated;
}

std::int64_t rotate_by_numbers_per_event(const RotationChannels& ch, std::span<const float> numbers,
                                         std::span<const float> angles) {
  const std::int64_t count = static_cast<std::int64_t>(angles.size() / 3);
  const std::size_t n = std::min(length(ch), numbers.size());
  std::int64_t rotated = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The same rule as rotate_by_numbers, applied event by event, so the counts returned agree.
    const std::int64_t k = rotation_number(numbers[i], count);
    if (k == 0) continue;
    const auto u = static_cast<std::size_t>(k - 1);
    rotate_channels_per_event(ch, {angles[3 * u], angles[3 * u + 1], angles[3 * u + 2]}, static_cast<std::int64_t>(i),
                              static_cast<std::int64_t>(i));
    ++rotated;
  }
  return rotated;
}

void rotate_acc_by_matrix(std::array<std::span<const std::int32_t>, 3> raw, std::array<std::span<std::int32_t>, 3> acc,
                          const std::array<float, 16>& m) {
  std::size_t n = SIZE_MAX;
  for (std::size_t k = 0; k < 3; ++k) n = std::min({n, raw[k].size(), acc[k].size()});
  if (n == SIZE_MAX) return;
  // Only elements 0–2, 4–6 and 8–10 are used: for column-major storage this is the matrix times
  // the vector, without translation. raw is only read and acc is written, over the shortest of the
  // six spans.
  const double m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6], m8 = m[8], m9 = m[9], m10 = m[10];
  for (std::size_t i = 0; i < n; ++i) {
    const double x = raw[0][i] / kUnits, y = raw[1][i] / kUnits, z = raw[2][i] / kUnits;
    acc[0][i] = trunc_to_i32((m0 * x + m4 * y + m8 * z) * kUnits);
    acc[1][i] = trunc_to_i32((m1 * x + m5 * y + m9 * z) * kUnits);
    acc[2][i] = trunc_to_i32((m2 * x + m6 * y + m10 * z) * kUnits);
  }
}

std::string stored_rotation_item(int n, std::string_view name, std::string_view x, std::string_view y,
                                 std::string_view z) {
  // For example, (2, "tilt", "1.5", "0", "-3") gives "(2)   tilt - X = 1.5, Y = 0, Z = -3".
  std::string s = "(" + std::to_string(n) + ")   ";
  s.append(name);
  s += " - X = ";
  s.append(x);
  s += ", Y = ";
  s.append(y);
  s += ", Z = ";
  s.append(z);
  return s;
}

std::string read_rotation_item(double x, double y, double z) {
  // The angles are listed as z, y, x under the labels R, P, Y, each formatted with six decimals.
  return " R = " + platform::format_fixed(z, 6) + ", P = " + platform::format_fixed(y, 6) +
         ", Y = " + platform::format_fixed(x, 6);
}

}  // namespace trevant
