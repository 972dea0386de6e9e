// Quaternions, rotation matrices and yaw-pitch-roll angles: the one place that owns the frame
// conventions. Every rotation of the program (the arc-ball, the preset views, the rotation
// corrections of the data, the calibration views, the orientation table) goes through these.
//
// Conventions:
// - A quaternion ("1x4") is four floats in the order x, y, z, w.
// - A rotation matrix ("4x4") is sixteen floats, column-major: element (row r, column c) is at
//   index 4c + r; the 3 x 3 rotation part is at 0-2, 4-6, 8-10. A full 4 x 4 result has 0 at 3, 7,
//   11, 12, 13, 14 and 1 at 15. The matrix of a quaternion rotates column vectors actively.
// - Yaw, pitch and roll follow Z-Y-X: R = Rz(yaw) Ry(pitch) Rx(roll); inputs in radians, the
//   relative-rotation outputs in degrees, pitch within plus or minus 90 degrees.
// - Products and sums are formed in double precision; each stored element is rounded to float.
//
// Every function is free of state: it reads its inputs and writes only its outputs (which may be
// the same arrays as its inputs).
#pragma once

#include <array>
#include <cmath>

namespace trevant {

using Quat1x4 = std::array<float, 4>;
using Mat4x4 = std::array<float, 16>;

namespace rotation_detail {
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline float f(double v) { return static_cast<float>(v); }
// Zeroes the translation and projection elements and sets element 15 to 1.
inline void finish_4x4(Mat4x4& m) {
  m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0.0f;
  m[15] = 1.0f;
}
}  // namespace rotation_detail

// The 3 x 3 part of q from the quaternion (x, y, z, w), not normalised; other elements untouched.
inline void quaternion(Mat4x4& q, float x, float y, float z, float w) {
  using rotation_detail::f;
  const double X = x, Y = y, Z = z, W = w;
  q[0] = f(1 - 2 * Y * Y - 2 * Z * Z);
  q[1] = f(2 * X * Y + 2 * Z * W);
  q[2] = f(2 * X * Z - 2 * Y * W);
  q[4] = f(2 * X * Y - 2 * Z * W);
  q[5] = f(1 - 2 * X * X - 2 * Z * Z);
  q[6] = f(2 * Y * Z + 2 * X * W);
  q[8] = f(2 * X * Z + 2 * Y * W);
  q[9] = f(2 * Y * Z - 2 * X * W);
  q[10] = f(1 - 2 * X * X - 2 * Y * Y);
}

// Copies the 3 x 3 part.
inline void quatcopy(Mat4x4& dst, const Mat4x4& src) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) dst[4 * c + r] = src[4 * c + r];
}

// dest[4i + j] = sum over k of left[4i + k] right[4k + j] (i, j, k in 0..2): the 3 x 3 product
// right x left in column-major terms. Other elements untouched.
inline void quatnext(Mat4x4& dest, const Mat4x4& left, const Mat4x4& right) {
  double out[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += static_cast<double>(left[4 * i + k]) * right[4 * k + j];
      out[3 * i + j] = s;
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) dest[4 * i + j] = rotation_detail::f(out[3 * i + j]);
}

// out[4c + r] = sum over k of q1[4k + r] q2[4c + k]: the 3 x 3 product q1 x q2 in column-major
// terms, as a full 4 x 4 result.
inline void quat_multiply(const Mat4x4& q1, const Mat4x4& q2, Mat4x4& out) {
  double m[9];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += static_cast<double>(q1[4 * k + r]) * q2[4 * c + k];
      m[3 * c + r] = s;
    }
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[4 * c + r] = rotation_detail::f(m[3 * c + r]);
  rotation_detail::finish_4x4(out);
}

inline void quat1x4(Quat1x4& store, float a, float b, float c, float d) { store = {a, b, c, d}; }

// Which of the four extraction cases a matrix takes (1 to 4): the case is chosen so that the
// component divided by is the largest, which keeps the result accurate for any rotation.
inline int quat_get1x4_case(const Mat4x4& m) {
  if (m[10] < 0) return m[0] > m[5] ? 1 : 2;
  return m[0] < -m[5] ? 3 : 4;
}

// The quaternion of a rotation matrix (either sign). For any finite matrix the chosen case has
// t >= 1; a matrix holding NaN gives the identity quaternion rather than NaN.
inline void quat_get1x4(const Mat4x4& m, Quat1x4& out) {
  double t = 0;
  double q[4];
  switch (quat_get1x4_case(m)) {
    case 1:
      t = 1.0 + m[0] - m[5] - m[10];
      q[0] = t, q[1] = m[4] + static_cast<double>(m[1]), q[2] = m[8] + static_cast<double>(m[2]),
      q[3] = m[6] - static_cast<double>(m[9]);
      break;
    case 2:
      t = 1.0 - m[0] + m[5] - m[10];
      q[0] = m[4] + static_cast<double>(m[1]), q[1] = t, q[2] = m[9] + static_cast<double>(m[6]),
      q[3] = m[8] - static_cast<double>(m[2]);
      break;
    case 3:
      t = 1.0 - m[0] - m[5] + m[10];
      q[0] = m[8] + static_cast<double>(m[2]), q[1] = m[9] + static_cast<double>(m[6]), q[2] = t,
      q[3] = m[1] - static_cast<double>(m[4]);
      break;
    default:
      t = 1.0 + m[0] + m[5] + m[10];
      q[0] = m[6] - static_cast<double>(m[9]), q[1] = m[8] - static_cast<double>(m[2]),
      q[2] = m[1] - static_cast<double>(m[4]), q[3] = t;
      break;
  }
  if (!(t > 0)) {
    out = {0.0f, 0.0f, 0.0f, 1.0f};
    return;
  }
  const double s = 0.5 / static_cast<double>(std::sqrt(static_cast<float>(t)));
  for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(k)] = rotation_detail::f(q[k] * s);
}

// Normalised copy of q in double; a quaternion of length 0 (or not finite) becomes the identity.
inline void quat_normalised(const Quat1x4& q, double out[4]) {
  const double len = std::sqrt(static_cast<double>(q[0]) * q[0] + static_cast<double>(q[1]) * q[1] +
                               static_cast<double>(q[2]) * q[2] + static_cast<double>(q[3]) * q[3]);
  if (!(len > 0) || !std::isfinite(len)) {
    out[0] = out[1] = out[2] = 0;
    out[3] = 1;
    return;
  }
  for (int k = 0; k < 4; ++k) out[k] = q[static_cast<std::size_t>(k)] / len;
}

// The full 4 x 4 matrix of a quaternion, after normalising it.
inline void quat_4x4_from_1x4(Mat4x4& m, const Quat1x4& q1x4) {
  using rotation_detail::f;
  double q[4];
  quat_normalised(q1x4, q);
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  m[0] = f(2 * (x * x + w * w) - 1);
  m[5] = f(2 * (y * y + w * w) - 1);
  m[10] = f(2 * (z * z + w * w) - 1);
  m[1] = f(2 * (x * y + z * w));
  m[4] = f(2 * (x * y - z * w));
  m[2] = f(2 * (x * z - y * w));
  m[8] = f(2 * (x * z + y * w));
  m[6] = f(2 * (y * z + x * w));
  m[9] = f(2 * (y * z - x * w));
  rotation_detail::finish_4x4(m);
}

// The quaternion of a Z-Y-X rotation: yaw about Z, then pitch about Y, then roll about X.
inline void quat_1x4_from_yaw_pitch_roll(double yaw, double pitch, double roll, Quat1x4& dest) {
  using rotation_detail::f;
  const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
  const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
  const double cr = std::cos(roll / 2), sr = std::sin(roll / 2);
  dest[3] = f(cr * cp * cy + sr * sp * sy);
  dest[0] = f(sr * cp * cy - cr * sp * sy);
  dest[1] = f(cr * sp * cy + sr * cp * sy);
  dest[2] = f(cr * cp * sy - sr * sp * cy);
}

// Spherical interpolation from start (t = 0) to stop (t = 1); no sign flip for a negative dot
// product. Equal quaternions give start; nearly equal ones stop.
inline void quat_slerp_1x4(const Quat1x4& start, const Quat1x4& stop, Quat1x4& dest, float t) {
  const double d = static_cast<double>(start[3]) * stop[3] + static_cast<double>(start[0]) * stop[0] +
                   static_cast<double>(start[1]) * stop[1] + static_cast<double>(start[2]) * stop[2];
  if (std::fabs(d) >= 1) {
    dest = start;
    return;
  }
  const double theta = std::acos(d);
  const double s = std::sqrt(1 - d * d);
  if (std::fabs(s) < 0.001) {
    dest = stop;
    return;
  }
  const double a = std::sin((1 - t) * theta) / s, b = std::sin(t * theta) / s;
  Quat1x4 out;
  for (std::size_t k = 0; k < 4; ++k) out[k] = rotation_detail::f(start[k] * a + stop[k] * b);
  dest = out;
}

// The rotation from q1 to q2: q1_1x4 and q2_1x4 get the quaternions of the two matrices (q1_1x4
// conjugated), quatdiff1x4 = conj(q1) x q2 normalised, qdiff its 3 x 3 matrix, and yaw, pitch and
// roll its angles in degrees.
void quat_diff(const Mat4x4& q1, const Mat4x4& q2, Mat4x4& qdiff, Quat1x4& q1_1x4, Quat1x4& q2_1x4,
               Quat1x4& quatdiff1x4, float& yaw, float& pitch, float& roll);

// One interpolation step from the source matrix towards a destination quaternion: source1x4 gets
// the source's quaternion, slerp1x4 the slerp towards the destination at t, slerp its matrix. The
// caller repeats the step, feeding slerp back as the source, to turn a view smoothly.
void quat_rotate_to_ortho_quat(const Quat1x4& destination, const Mat4x4& source, Quat1x4& source1x4,
                               const Quat1x4& /*destination1x4*/, Mat4x4& slerp, Quat1x4& slerp1x4, float t);

// The same step towards a yaw-pitch-roll orientation (radians); destination1x4 gets its quaternion.
void quat_rotate_to_ortho(double yaw, double pitch, double roll, const Mat4x4& source, Quat1x4& source1x4,
                          Quat1x4& destination1x4, Mat4x4& slerp, Quat1x4& slerp1x4, float t);

}  // namespace trevant
