// Kernels of the rotation corrections: turning the acceleration and magnetometer channels of a
// split back into the animal's frame. No application object; spans and small settings only.
//
// Every rotation here is the axis rotation the rotation page previews: about Z by the z angle,
// then about Y by the y angle, then about X by the x angle, that is v' = Rx(x) Ry(y) Rz(z) v.
// The same three angles give the same rotation whether they are applied on the page, per marked
// event, from a stored rotation at load time or from a side file, so a reload reproduces the
// channels the interactive rotation gave, count for count.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevant {

// The three angles of a rotation in degrees.
struct RotationAngles {
  double x = 0, y = 0, z = 0;
};

// The sines and cosines of a rotation, worked out once for any number of events.
struct AxisRotation {
  double cx = 1, sx = 0, cy = 1, sy = 0, cz = 1, sz = 0;
};
AxisRotation axis_rotation(const RotationAngles& degrees);

// The channels a rotation rewrites. Every value is (int)(result x 4096), truncated toward zero and
// held to the int32 range.
//   acceleration: acc_raw = R (acc_raw / 4096); acc (when not empty) gets the same values.
//   magnetometer: mag_raw = R ((mag_raw - offsets) / 4096) + offsets; mag (when not empty) gets
//   the same values. The offsets stay in the data: events outside a rotated range keep theirs,
//   so the offsets in force stay right for the whole split.
// Empty spans are passed over; all non-empty spans have the same length.
struct RotationChannels {
  std::array<std::span<std::int32_t>, 3> acc_raw, acc, mag_raw, mag;
  std::array<double, 3> mag_offsets{};
};

// Rotates events first..last (inclusive, held to the spans) by r.
void rotate_channels(const RotationChannels& ch, const AxisRotation& r, std::int64_t first, std::int64_t last);
// The same, event by event and working the sines and cosines out for each, as the rotation is
// described (the reference of the tests and the benchmark).
void rotate_channels_per_event(const RotationChannels& ch, const RotationAngles& degrees, std::int64_t first,
                               std::int64_t last);

// The load-time rotation: event i of the split is rotated by stored rotation numbers[i] (counted
// from 1; 0 none). `angles` holds the stored rotations (x, y, z of rotation k at 3k, 3k + 1,
// 3k + 2, degrees). Numbers that are not whole or not within 1..angles.size() / 3 are passed
// over. Returns the number of events rotated. Runs of one number share one set of sines.
std::int64_t rotate_by_numbers(const RotationChannels& ch, std::span<const float> numbers, std::span<const float> angles);
// The same with the rotation built per event (the reference).
std::int64_t rotate_by_numbers_per_event(const RotationChannels& ch, std::span<const float> numbers,
                                         std::span<const float> angles);

// The arc-ball rotation of the working acceleration: acc = (int)(M (acc_raw / 4096) x 4096) with M
// a column-major 4 x 4 matrix (x' = M[0] x + M[4] y + M[8] z, ...). The raw channels stay.
void rotate_acc_by_matrix(std::array<std::span<const std::int32_t>, 3> acc_raw,
                          std::array<std::span<std::int32_t>, 3> acc, const std::array<float, 16>& m);

// The item a stored rotation gets in the list when it is stored on the page:
// "(n)   name - X = x, Y = y, Z = z" with the angle texts as the boxes show them.
std::string stored_rotation_item(int n, std::string_view name, std::string_view x, std::string_view y,
                                 std::string_view z);
// The item a stored rotation gets when it is read from a .grm file: " R = z, P = y, Y = x", each
// angle with six decimals.
std::string read_rotation_item(double x, double y, double z);

}  // namespace trevant
