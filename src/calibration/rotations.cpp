/*
 * Implements the three quaternion operations that are not inline: the relative rotation between
 * two matrices with its yaw, pitch and roll, and one slerp step from a matrix towards a target.
 * The target can be given as a quaternion or as yaw, pitch and roll. quat_rotate_to_ortho turns
 * its angles into the destination quaternion and hands over to quat_rotate_to_ortho_quat, which
 * extracts the source quaternion, slerps and rebuilds the full matrix.
 */
#include "calibration/rotations.h"

#include <cmath>

namespace trevant {

void quat_diff(const Mat4x4& q1, const Mat4x4& q2, Mat4x4& qdiff, Quat1x4& q1_1x4, Quat1x4& q2_1x4,
               Quat1x4& quatdiff1x4, float& yaw, float& pitch, float& roll) {
  using rotation_detail::f;
  quat_get1x4(q1, q1_1x4);
  quat_get1x4(q2, q2_1x4);
  // Negating x, y and z conjugates q1, which for a unit quaternion is its inverse, so the product
  // below is conj(q1) x q2, the rotation taking q1 to q2.
  q1_1x4[0] = -q1_1x4[0];
  q1_1x4[1] = -q1_1x4[1];
  q1_1x4[2] = -q1_1x4[2];
  const double ax = q1_1x4[0], ay = q1_1x4[1], az = q1_1x4[2], aw = q1_1x4[3];
  const double bx = q2_1x4[0], by = q2_1x4[1], bz = q2_1x4[2], bw = q2_1x4[3];
  const Quat1x4 product = {f(aw * bx + ax * bw + ay * bz - az * by), f(aw * by - ax * bz + ay * bw + az * bx),
                           f(aw * bz + ax * by - ay * bx + az * bw), f(aw * bw - ax * bx - ay * by - az * bz)};
  double n[4];
  // The product of two float-rounded unit quaternions drifts from length 1; normalising keeps the
  // matrix and the angles below true rotations.
  quat_normalised(product, n);
  quatdiff1x4 = {f(n[0]), f(n[1]), f(n[2]), f(n[3])};
  quaternion(qdiff, quatdiff1x4[0], quatdiff1x4[1], quatdiff1x4[2], quatdiff1x4[3]);
  const double x = quatdiff1x4[0], y = quatdiff1x4[1], z = quatdiff1x4[2], w = quatdiff1x4[3];
  const float roll_rad = f(std::atan2(2 * (x * w + y * z), 1 - 2 * (x * x + y * y)));
  const double sp = 2 * (w * y - x * z);
  // Rounding can push sp just past 1 (for example 1.0000001), where asin gives NaN, so such values
  // are clamped to plus or minus 90 degrees.
  const float pitch_rad = std::fabs(sp) >= 1 ? f(std::copysign(M_PI / 2, sp)) : f(std::asin(sp));
  const float yaw_rad = f(std::atan2(2 * (z * w + x * y), 1 - 2 * (y * y + z * z)));
  roll = f(roll_rad * rotation_detail::kDegreesPerRadian);
  pitch = f(pitch_rad * rotation_detail::kDegreesPerRadian);
  yaw = f(yaw_rad * rotation_detail::kDegreesPerRadian);
}

void quat_rotate_to_ortho_quat(const Quat1x4& destination, const Mat4x4& source, Quat1x4& source1x4,
                               const Quat1x4& /*destination1x4*/, Mat4x4& slerp, Quat1x4& slerp1x4, float t) {
  quat_get1x4(source, source1x4);
  quat_slerp_1x4(source1x4, destination, slerp1x4, t);
  quat_4x4_from_1x4(slerp, slerp1x4);
}

void quat_rotate_to_ortho(double yaw, double pitch, double roll, const Mat4x4& source, Quat1x4& source1x4,
                          Quat1x4& destination1x4, Mat4x4& slerp, Quat1x4& slerp1x4, float t) {
  quat_1x4_from_yaw_pitch_roll(yaw, pitch, roll, destination1x4);
  quat_rotate_to_ortho_quat(destination1x4, source, source1x4, destination1x4, slerp, slerp1x4, t);
}

}  // namespace trevant
