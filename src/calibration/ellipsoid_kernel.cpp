/*
 * Makes a magnetometer point cloud spherical and applies the resulting correction to raw channels.
 * The fast fit composes rotations and axis scalings into 3 x 3 matrices and re-projects the
 * original points at each stage, while the stepwise fit transforms an interleaved copy in place.
 * Both read the caller's previous squash ratio from EllipsoidFit and keep it when the cloud gives
 * no new value. The scan helpers fill the 360 x 360 grid cell by cell through scan_record, rescale
 * it for display with scan_display and settle it with scan_finish. The channel correction and the
 * interpolated offsets work on int32 raw units and truncate after every step.
 */
#include "calibration/ellipsoid_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/running_mean.h"
#include "platform/parallel.h"

namespace trevant {
namespace {

// Raw units per gauss: each integer step divides by this, turns in gauss and multiplies back
// before converting to an integer.
constexpr double kUnits = 4096.0;
constexpr double kBand = 0.05;                      // gauss either side of the XZ plane
const double kCos20 = std::cos(20.0 * M_PI / 180.0);  // 0.9396926...


using Mat3 = std::array<double, 9>;  // row-major
// Stands in for a disabled rotation, so the matrix chain keeps one form whatever the options.
constexpr Mat3 kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

// Row-major product a b. Applied to a point, b acts first, so mul(r_yz, r_xy) turns in XY and then
// in YZ; every chain below is built with the later step on the left.
Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m[static_cast<std::size_t>(i * 3 + j)] = a[static_cast<std::size_t>(i * 3)] * b[static_cast<std::size_t>(j)] +
                                               a[static_cast<std::size_t>(i * 3 + 1)] * b[static_cast<std::size_t>(3 + j)] +
                                               a[static_cast<std::size_t>(i * 3 + 2)] * b[static_cast<std::size_t>(6 + j)];
  return m;
}
// x' = c x - s y, y' = s x + c y.
Mat3 rot_xy(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return {c, -s, 0, s, c, 0, 0, 0, 1};
}
// y' = c y - s z, z' = c z + s y.
Mat3 rot_yz(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return {1, 0, 0, 0, c, -s, 0, s, c};
}
// x' = c x - s z, z' = c z + s x.
Mat3 rot_xz(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return {c, 0, -s, 0, 1, 0, s, 0, c};
}
// Axis scaling, used for the squash and the ratio divisions.
Mat3 diag(double a, double b, double c) { return {a, 0, 0, 0, b, 0, 0, 0, c}; }

// The squash angle of the widest equator point; NaN (no new angle) for a point on the Y axis.
double squash_angle(double x, double z) {
  // With z zero and x nonzero, x / z is an infinity and atan gives plus or minus pi/2, so only the
  // origin yields NaN.
  if (x == 0 && z == 0) return std::numeric_limits<double>::quiet_NaN();
  return std::atan(x / z);
}

// Sums of the radii within 20 degrees of two axes of the points M p.
struct AxisSums {
  double s0 = 0, s1 = 0;
  std::int64_t n0 = 0, n1 = 0;
};
// u and v are rows axis0 and axis1 of the same product M p whose length is r, so u / r is the
// cosine between the transformed point and that axis. The counts are summed as doubles and cast
// once at the return.
AxisSums axis_sums(const PointCloud& p, const Mat3& m, int axis0, int axis1) {
  const std::size_t n = p.x.size();
  const double *px = p.x.data(), *py = p.y.data(), *pz = p.z.data();
  const double a0 = m[static_cast<std::size_t>(axis0 * 3)], a1 = m[static_cast<std::size_t>(axis0 * 3 + 1)],
               a2 = m[static_cast<std::size_t>(axis0 * 3 + 2)];
  const double b0 = m[static_cast<std::size_t>(axis1 * 3)], b1 = m[static_cast<std::size_t>(axis1 * 3 + 1)],
               b2 = m[static_cast<std::size_t>(axis1 * 3 + 2)];
  double s0 = 0, s1 = 0, n0 = 0, n1 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = m[0] * px[i] + m[1] * py[i] + m[2] * pz[i];
    const double y = m[3] * px[i] + m[4] * py[i] + m[5] * pz[i];
    const double z = m[6] * px[i] + m[7] * py[i] + m[8] * pz[i];
    const double r = std::sqrt(x * x + y * y + z * z);
    const double u = a0 * px[i] + a1 * py[i] + a2 * pz[i];
    const double v = b0 * px[i] + b1 * py[i] + b2 * pz[i];
    // u / r > cos 20 without the division (r > 0 follows from u > 0).
    const bool in0 = u > kCos20 * r && r > 0, in1 = v > kCos20 * r && r > 0;
    s0 += in0 ? r : 0.0;
    n0 += in0 ? 1.0 : 0.0;
    s1 += in1 ? r : 0.0;
    n1 += in1 ? 1.0 : 0.0;
  }
  return {s0, s1, static_cast<std::int64_t>(n0), static_cast<std::int64_t>(n1)};
}

// Sample variance; n < 2 or a non-number gives 50 with the flag.
double variance(std::span<const double> r, bool& nan) {
  const std::size_t n = r.size();
  nan = false;
  if (n < 2) {
    nan = true;
    return kInvalidVariance;
  }
  double sum = 0;
  for (double v : r) sum += v;
  const double m = sum / static_cast<double>(n);
  double ss = 0;
  for (double v : r) ss += (v - m) * (v - m);
  const double var = ss / static_cast<double>(n - 1);
  // An infinite radius makes the mean infinite and the squared deviation NaN, so it also ends here
  // as 50.
  if (std::isnan(var)) {
    nan = true;
    return kInvalidVariance;
  }
  return var;
}

// Too few points for an axis: everything cleared.
void clear_fit(EllipsoidFit& f) {
  f.maxx = f.maxy = f.maxz = 0;
  f.ratio_xy = f.ratio_yz = 0;
  f.ratio_xy_bool = f.ratio_yz_bool = false;
  f.sufficient = false;
}

// The larger of two axis radii over the smaller, and whether the first is the larger.
void axis_ratio(double first, double second, double& ratio, bool& first_larger) {
  first_larger = first > second;
  ratio = first_larger ? first / second : second / first;
}
void ratio_xy(EllipsoidFit& f) { axis_ratio(f.maxx, f.maxy, f.ratio_xy, f.ratio_xy_bool); }
// Z is passed first, so a true ratio_yz_bool means Z is the larger radius.
void ratio_yz(EllipsoidFit& f) { axis_ratio(f.maxz, f.maxy, f.ratio_yz, f.ratio_yz_bool); }

}  // namespace

// Angle between the XY projection of the end and +Y. For example the end (1, 1, 0) gives acos(1 /
// sqrt 2) = pi/4, and rot_xy(pi/4) takes it to (0, sqrt 2, 0). The clamp keeps rounding from
// pushing the quotient past plus or minus 1.
double ellipsoid_theta_xy(const Vec3d& e) {
  const double l = std::sqrt(e[0] * e[0] + e[1] * e[1]);
  if (!(l > 0)) return 0.0;
  return std::acos(std::clamp(e[1] / l, -1.0, 1.0));
}

// p is the Y of the end after rot_xy, so turning by -asin(z / |(p, z)|) zeroes its Z. For example
// p = 1 and z = 1 give -pi/4, and rot_yz then gives z' = cos(-pi/4) + sin(-pi/4) = 0.
double ellipsoid_theta_yz(const Vec3d& e, double theta_xy, bool first_rotation) {
  const double p = first_rotation ? e[0] * std::sin(theta_xy) + e[1] * std::cos(theta_xy) : e[1];
  const double l = std::sqrt(e[2] * e[2] + p * p);
  if (!(l > 0)) return 0.0;
  return -std::asin(std::clamp(e[2] / l, -1.0, 1.0));
}

Vec3d end_with_positive_x(const Vec3d& e) {
  if (e[0] < 0) return {-e[0], -e[1], -e[2]};
  return e;
}

// The same sign conventions as rot_xy and then rot_xz, after converting degrees to radians. For
// example a = 90 takes (1, 0, 0) to (0, 1, 0) before the XZ turn.
Vec3d rotate_stored_end(const Vec3d& e2, double a_deg, double b_deg) {
  const double a = a_deg * M_PI / 180.0, b = b_deg * M_PI / 180.0;
  const double y = std::sin(a) * e2[0] + std::cos(a) * e2[1];
  const double x1 = std::cos(a) * e2[0] - std::sin(a) * e2[1];
  const double x = x1 * std::cos(b) - e2[2] * std::sin(b);
  const double z = x1 * std::sin(b) + e2[2] * std::cos(b);
  return end_with_positive_x({x, y, z});
}

// The scratch band is cleared and the radii vector resized on each call, so only their capacity
// survives between scan cells.
void fit_ellipsoid(const PointCloud& p, const Vec3d& e, const EllipsoidOptions& o, EllipsoidFit& f,
                   EllipsoidScratch& s, std::span<double> corrected, std::span<double> corrected_r) {
  const std::size_t n = p.x.size();
  const double *px = p.x.data(), *py = p.y.data(), *pz = p.z.data(), *pr = p.r.data();
  // 2, 3: the long axis onto +Y.
  f.theta_xy = ellipsoid_theta_xy(e);
  f.theta_yz = ellipsoid_theta_yz(e, f.theta_xy, o.first_rotation);
  // A disabled rotation becomes the identity, but its angle is still stored in f.
  const Mat3 r_xy = o.first_rotation ? rot_xy(f.theta_xy) : kIdentity;
  const Mat3 r_yz = o.second_rotation ? rot_yz(f.theta_yz) : kIdentity;
  const Mat3 r1 = mul(r_yz, r_xy);
  // 4: the equator band and its widest point (rotations keep the radius).
  s.band.clear();
  {
    // Only the Y row of r1 is needed to test membership of the band.
    const double c0 = r1[3], c1 = r1[4], c2 = r1[5];
    for (std::size_t i = 0; i < n; ++i) {
      const double y = c0 * px[i] + c1 * py[i] + c2 * pz[i];
      if (std::fabs(y) < kBand) s.band.push_back(static_cast<std::uint32_t>(i));
    }
  }
  f.squash_found = false;
  Mat3 m1 = r1;
  if (!s.band.empty()) {
    // The widest of the band as the stepwise form finds it: radius of the rotated point.
    std::size_t best = s.band[0];
    // Starting at -1 makes the first band point win; ties keep the earlier index, as the strict >
    // does in the stepwise loop.
    double best_r = -1;
    for (std::uint32_t i : s.band) {
      const double x = r1[0] * px[i] + r1[1] * py[i] + r1[2] * pz[i];
      const double y = r1[3] * px[i] + r1[4] * py[i] + r1[5] * pz[i];
      const double z = r1[6] * px[i] + r1[7] * py[i] + r1[8] * pz[i];
      const double r = std::sqrt(x * x + y * y + z * z);
      if (r > best_r) {
        best_r = r;
        best = i;
      }
    }
    (void)pr;
    const double bx = r1[0] * px[best] + r1[1] * py[best] + r1[2] * pz[best];
    const double bz = r1[6] * px[best] + r1[7] * py[best] + r1[8] * pz[best];
    const double angle = squash_angle(bx, bz);
    if (!std::isnan(angle)) {
      f.squash_found = true;
      f.squash_x = bx;
      f.squash_z = bz;
      f.correction_angle = angle;
      // With angle = atan(x / z), rot_xz sends the widest point to x' = z (cos a tan a - sin a) =
      // 0, onto the Z axis. So max_z / max_x stretches X to the widest width; for example band
      // widths 2 on Z and 1 on X give ratio 2.
      const Mat3 rot = mul(rot_xz(angle), r1);
      double max_x = 0, max_z = 0;
      for (std::uint32_t i : s.band) {
        const double x = rot[0] * px[i] + rot[1] * py[i] + rot[2] * pz[i];
        const double z = rot[6] * px[i] + rot[7] * py[i] + rot[8] * pz[i];
        max_x = std::max(max_x, std::fabs(x));
        max_z = std::max(max_z, std::fabs(z));
      }
      // A band with no X extent has no ratio: the previous one stays.
      if (max_x > 0) f.squash_ratio = max_z / max_x;
      // Read right to left: turn the widest point onto Z, scale X, then turn back by -angle. With
      // no band point or a NaN angle, m1 stays r1 and the caller's squash_ratio is not applied.
      m1 = mul(rot_xz(-angle), mul(diag(f.squash_ratio, 1, 1), rot));
    }
  }
  // Writes the untransformed cloud, so neither output is left half filled.
  auto insufficient = [&] {
    clear_fit(f);
    f.mean_mag_dist = kInvalidVariance;
    if (!corrected.empty())
      for (std::size_t i = 0; i < n; ++i) {
        corrected[3 * i] = px[i];
        corrected[3 * i + 1] = py[i];
        corrected[3 * i + 2] = pz[i];
      }
    if (!corrected_r.empty())
      for (std::size_t i = 0; i < n; ++i) corrected_r[i] = pr[i];
  };
  // 5: X and Y radii.
  const AxisSums a = axis_sums(p, m1, 0, 1);
  if (a.n0 == 0 || a.n1 == 0) {
    insufficient();
    return;
  }
  // Both means are positive, since only points with r > 0 are counted.
  f.maxx = a.s0 / static_cast<double>(a.n0);
  f.maxy = a.s1 / static_cast<double>(a.n1);
  Mat3 m2 = m1;
  if (o.resize_xy) {
    ratio_xy(f);
    // Divides the larger axis so both means equal the smaller; for example maxx 2 and maxy 1 give
    // ratio 2, and X is scaled by 1/2.
    m2 = mul(f.ratio_xy_bool ? diag(1 / f.ratio_xy, 1, 1) : diag(1, 1 / f.ratio_xy, 1), m1);
  }
  // 6: Y and Z radii.
  const AxisSums b = axis_sums(p, m2, 1, 2);
  if (b.n0 == 0 || b.n1 == 0) {
    insufficient();
    return;
  }
  // Y is measured again under m2, so f.maxy is overwritten with the radius after the XY resize.
  f.maxy = b.s0 / static_cast<double>(b.n0);
  f.maxz = b.s1 / static_cast<double>(b.n1);
  Mat3 m3 = m2;
  if (o.resize_yz) {
    ratio_yz(f);
    m3 = mul(f.ratio_yz_bool ? diag(1, 1, 1 / f.ratio_yz) : diag(1, 1 / f.ratio_yz, 1), m2);
  }
  // 7: back.
  if (o.reverse) {
    // Undoes YZ before XY, the reverse of the order in which they were applied.
    if (o.second_rotation) m3 = mul(rot_yz(-f.theta_yz), m3);
    if (o.first_rotation) m3 = mul(rot_xy(-f.theta_xy), m3);
  }
  f.sufficient = true;
  // 8: radii of the corrected cloud.
  s.radii.resize(n);
  double* rr = s.radii.data();
  const bool out = !corrected.empty();
  // `corrected` needs 3 n values and `corrected_r` n values when non-empty.
  for (std::size_t i = 0; i < n; ++i) {
    const double x = m3[0] * px[i] + m3[1] * py[i] + m3[2] * pz[i];
    const double y = m3[3] * px[i] + m3[4] * py[i] + m3[5] * pz[i];
    const double z = m3[6] * px[i] + m3[7] * py[i] + m3[8] * pz[i];
    rr[i] = std::sqrt(x * x + y * y + z * z);
    if (out) {
      corrected[3 * i] = x;
      corrected[3 * i + 1] = y;
      corrected[3 * i + 2] = z;
    }
  }
  if (!corrected_r.empty()) std::copy(s.radii.begin(), s.radii.end(), corrected_r.begin());
  // The spread of the corrected radii; the smaller it is, the more spherical the cloud.
  f.mean_mag_dist = variance(s.radii, f.variance_nan);
}

void fit_ellipsoid_stepwise(std::span<const double> xyz, const Vec3d& e, const EllipsoidOptions& o, EllipsoidFit& f,
                            std::span<double> c) {
  const std::size_t n = xyz.size() / 3;
  // `c` needs at least xyz.size() values; it is overwritten with the input and then transformed in
  // place.
  std::copy(xyz.begin(), xyz.end(), c.begin());
  // Index pairs (0, 1), (1, 2) and (0, 2) give the same turns as rot_xy, rot_yz and rot_xz.
  auto rotate = [&](int i0, int i1, double t) {
    const double cs = std::cos(t), sn = std::sin(t);
    for (std::size_t i = 0; i < n; ++i) {
      const double u = c[3 * i + static_cast<std::size_t>(i0)], v = c[3 * i + static_cast<std::size_t>(i1)];
      c[3 * i + static_cast<std::size_t>(i0)] = cs * u - sn * v;
      c[3 * i + static_cast<std::size_t>(i1)] = cs * v + sn * u;
    }
  };
  auto radius = [&](std::size_t i) {
    return std::sqrt(c[3 * i] * c[3 * i] + c[3 * i + 1] * c[3 * i + 1] + c[3 * i + 2] * c[3 * i + 2]);
  };
  f.theta_xy = ellipsoid_theta_xy(e);
  if (o.first_rotation) rotate(0, 1, f.theta_xy);
  f.theta_yz = ellipsoid_theta_yz(e, f.theta_xy, o.first_rotation);
  if (o.second_rotation) rotate(1, 2, f.theta_yz);
  // Squash.
  f.squash_found = false;
  std::size_t best = n;
  double best_r = -1;
  for (std::size_t i = 0; i < n; ++i)
    if (std::fabs(c[3 * i + 1]) < kBand && radius(i) > best_r) {
      best_r = radius(i);
      best = i;
    }
  if (best < n) {
    const double angle = squash_angle(c[3 * best], c[3 * best + 2]);
    if (!std::isnan(angle)) {
      f.squash_found = true;
      f.squash_x = c[3 * best];
      f.squash_z = c[3 * best + 2];
      f.correction_angle = angle;
      rotate(0, 2, angle);
      double max_x = 0, max_z = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (std::fabs(c[3 * i + 1]) < kBand) {
          max_x = std::max(max_x, std::fabs(c[3 * i]));
          max_z = std::max(max_z, std::fabs(c[3 * i + 2]));
        }
      if (max_x > 0) f.squash_ratio = max_z / max_x;
      // Scales X of every point, not only the band, matching diag in the fast fit.
      for (std::size_t i = 0; i < n; ++i) c[3 * i] *= f.squash_ratio;
      rotate(0, 2, -angle);
    }
  }
  // Divides by r where axis_sums multiplies by cos 20; the two agree except at rounding.
  auto mean_near = [&](int axis, double& mean) {
    double sum = 0;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double r = radius(i);
      if (!(r > 0)) continue;
      if (c[3 * i + static_cast<std::size_t>(axis)] / r > kCos20) {
        sum += r;
        ++count;
      }
    }
    if (count == 0) return false;
    mean = sum / static_cast<double>(count);
    return true;
  };
  // Restores the input, so `c` holds the original cloud.
  auto insufficient = [&] {
    clear_fit(f);
    f.mean_mag_dist = kInvalidVariance;
    std::copy(xyz.begin(), xyz.end(), c.begin());
  };
  auto divide = [&](int axis, double by) {
    for (std::size_t i = 0; i < n; ++i) c[3 * i + static_cast<std::size_t>(axis)] /= by;
  };
  // The short-circuit skips the second mean on failure; clear_fit zeroes both radii anyway.
  if (!mean_near(0, f.maxx) || !mean_near(1, f.maxy)) return insufficient();
  if (o.resize_xy) {
    ratio_xy(f);
    divide(f.ratio_xy_bool ? 0 : 1, f.ratio_xy);
  }
  if (!mean_near(1, f.maxy) || !mean_near(2, f.maxz)) return insufficient();
  if (o.resize_yz) {
    ratio_yz(f);
    divide(f.ratio_yz_bool ? 2 : 1, f.ratio_yz);
  }
  if (o.reverse) {
    if (o.second_rotation) rotate(1, 2, -f.theta_yz);
    if (o.first_rotation) rotate(0, 1, -f.theta_xy);
  }
  f.sufficient = true;
  std::vector<double> r(n);
  for (std::size_t i = 0; i < n; ++i) r[i] = radius(i);
  f.mean_mag_dist = variance(r, f.variance_nan);
}

// For example rmin 1, rmax 3, r 2, subtract 10 and amplify 200 give green (0.5 - 0.1) x 2 = 0.8.
// The value is not clamped, and `rgba` needs 4 slots per radius.
void colour_by_range(std::span<const double> r, double rmin, double rmax, int subtract, int amplify,
                     std::span<double> rgba) {
  const double span = rmax - rmin;
  const double inv = span > 0 ? 1.0 / span : 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    rgba[4 * i] = 0;
    rgba[4 * i + 1] = ((r[i] - rmin) * inv - subtract / 100.0) * amplify / 100.0;
    rgba[4 * i + 2] = 0;
    rgba[4 * i + 3] = 1;
  }
}

// Every cell is appended, including invalid ones, so scan_display rewrites them too. Only values
// below 50 move the bounds, and the first valid value sets both of them.
void scan_record(ScanProgress& p, std::span<double> final_grid, std::size_t cell, double v) {
  final_grid[cell] = v;
  p.cells.push_back(static_cast<std::uint32_t>(cell));
  if (!(v < kInvalidVariance)) return;
  if (!p.any_valid) {
    p.low = p.high = v;
    p.any_valid = true;
    return;
  }
  p.low = std::min(p.low, v);
  p.high = std::max(p.high, v);
}

void scan_display(const ScanProgress& p, std::span<const double> final_grid, std::span<double> search_grid) {
  const double span = p.high - p.low;
  // A single valid value, or all of them equal, gives inv 0, so every valid cell shows 0.
  const double inv = span > 0 ? 1.0 / span : 0.0;
  for (std::uint32_t c : p.cells) {
    const double v = final_grid[c];
    search_grid[c] = v < kInvalidVariance ? (v - p.low) * inv : kInvalidVariance;
  }
}

// A step of 0 or less is taken as 1. For example step 90 gives -179, -89, 1 and 91.
std::vector<int> scan_angles(int step) {
  std::vector<int> out;
  step = std::max(step, 1);
  for (int a = -179; a < 180; a += step) out.push_back(a);
  return out;
}

// Invalid search cells become 1, the top of the normalised display range. The best value starts at
// (-179, -179), which is always on the lattice, so ScanMinimum's default matches it. The strict <
// keeps the first of equal minima in the order a outer, b inner.
ScanMinimum scan_finish(std::span<double> search, std::span<double> final_grid, int step) {
  for (double& v : search)
    if (v == kInvalidVariance) v = 1.0;
  const std::vector<int> angles = scan_angles(step);
  for (int a : angles)
    for (int b : angles) final_grid[scan_cell(a, b)] = search[scan_cell(a, b)];
  ScanMinimum m;
  double best = final_grid[scan_cell(-179, -179)];
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (int a : angles)
    for (int b : angles) {
      const double v = final_grid[scan_cell(a, b)];
      if (v < best) {
        best = v;
        m.a = a;
        m.b = b;
      }
      lo = std::min(lo, v);
      if (v < kInvalidVariance) hi = std::max(hi, v);
    }
  // Only lattice cells are rescaled. For example values 0.2, 0.6 and 1.0 become 0, 0.5 and 1.
  const double span = hi - lo;
  const double inv = span > 0 ? 1.0 / span : 0.0;
  for (int a : angles)
    for (int b : angles) {
      double& v = final_grid[scan_cell(a, b)];
      v = (v - lo) * inv;
    }
  return m;
}

namespace {

// The stage form: each step a pass over the whole channels, writing integers.
struct Trig {
  double cxy, sxy, cyz, syz, ca, sa;
};
Trig correction_trig(const EllipsoidCorrection& c, CorrectionAngles& angles) {
  angles.theta_xy = ellipsoid_theta_xy(c.end);
  // Always with the first rotation on, whatever the fit's options were.
  angles.theta_yz = ellipsoid_theta_yz(c.end, angles.theta_xy, true);
  return {std::cos(angles.theta_xy), std::sin(angles.theta_xy), std::cos(angles.theta_yz),
          std::sin(angles.theta_yz), std::cos(c.correction_angle), std::sin(c.correction_angle)};
}
// Zero, negative, NaN or infinite ratios become 1, so dividing by them leaves the axis as it was.
double usable_ratio(double r) { return std::isfinite(r) && r > 0 ? r : 1.0; }

// (u, v) turned by the angle of cosine cs and sine sn, in raw units through gauss.
inline void turn(std::int32_t& u, std::int32_t& v, double cs, double sn) {
  const double a = u / kUnits, b = v / kUnits;
  const std::int32_t nu = trunc_to_i32((cs * a - sn * b) * kUnits), nv = trunc_to_i32((cs * b + sn * a) * kUnits);
  u = nu;
  v = nv;
}

}  // namespace

CorrectionAngles correct_ellipsoid(const EllipsoidCorrection& c, std::array<std::span<const std::int32_t>, 3> src,
                                   std::array<std::span<std::int32_t>, 3> out) {
  CorrectionAngles angles;
  const Trig t = correction_trig(c, angles);
  const double rxy = usable_ratio(c.ratio_xy), ryz = usable_ratio(c.ratio_yz);
  // The shortest of the six spans bounds the loop. Each event reads all three sources before
  // writing, so `out` may be the source.
  const std::size_t n = std::min({src[0].size(), src[1].size(), src[2].size(), out[0].size(), out[1].size(), out[2].size()});
  const double ox = c.offsets[0], oy = c.offsets[1], oz = c.offsets[2];
  const std::int32_t *sx = src[0].data(), *sy = src[1].data(), *sz = src[2].data();
  std::int32_t *dx = out[0].data(), *dy = out[1].data(), *dz = out[2].data();
  // Events are independent: parts of the split on several threads.
  platform::parallel_ranges(0, static_cast<std::int64_t>(n), std::int64_t{1} << 16,
                            [&](std::int64_t b, std::int64_t e) {
    for (auto i = static_cast<std::size_t>(b); i < static_cast<std::size_t>(e); ++i) {
      // The offsets are subtracted in double and converted once, so later turns see integers.
      std::int32_t x = trunc_to_i32(sx[i] - ox), y = trunc_to_i32(sy[i] - oy), z = trunc_to_i32(sz[i] - oz);
      turn(x, y, t.cxy, t.sxy);
      turn(y, z, t.cyz, t.syz);
      turn(x, z, t.ca, t.sa);
      // The squash as in the fit: turn XZ by the angle, scale X, turn back.
      x = trunc_to_i32(c.squash_ratio * x);
      turn(x, z, t.ca, -t.sa);
      if (c.ratio_xy_bool) x = trunc_to_i32(x / rxy);
      else y = trunc_to_i32(y / rxy);
      if (c.ratio_yz_bool) z = trunc_to_i32(z / ryz);
      else y = trunc_to_i32(y / ryz);
      // Every stage is applied with no option switches, and the two alignment turns are undone in
      // reverse order.
      turn(y, z, t.cyz, -t.syz);
      turn(x, y, t.cxy, -t.sxy);
      dx[i] = trunc_to_i32(x + ox);
      dy[i] = trunc_to_i32(y + oy);
      dz[i] = trunc_to_i32(z + oz);
    }
  });
  return angles;
}

CorrectionAngles correct_ellipsoid_per_event(const EllipsoidCorrection& c,
                                             std::array<std::span<const std::int32_t>, 3> src,
                                             std::array<std::span<std::int32_t>, 3> out) {
  // Step by step over whole channels, as the correction is described.
  CorrectionAngles angles;
  angles.theta_xy = ellipsoid_theta_xy(c.end);
  // The same formula as ellipsoid_theta_yz with the first rotation on, written out inline.
  const double p = c.end[0] * std::sin(angles.theta_xy) + c.end[1] * std::cos(angles.theta_xy);
  angles.theta_yz = std::sqrt(c.end[2] * c.end[2] + p * p) > 0
                        ? -std::asin(c.end[2] / std::sqrt(c.end[2] * c.end[2] + p * p))
                        : 0.0;
  // Only src[0] sets n; the other five spans need at least n values.
  const std::size_t n = src[0].size();
  std::vector<std::int32_t> ch[3];
  for (std::size_t k = 0; k < 3; ++k) {
    ch[k].resize(n);
    for (std::size_t i = 0; i < n; ++i) ch[k][i] = trunc_to_i32(src[k][i] - c.offsets[k]);
  }
  auto rotate = [&](int a, int b, double th) {
    for (std::size_t i = 0; i < n; ++i) {
      const double u = ch[a][i] / kUnits, v = ch[b][i] / kUnits;
      ch[a][i] = trunc_to_i32((std::cos(th) * u - std::sin(th) * v) * kUnits);
      ch[b][i] = trunc_to_i32((std::cos(th) * v + std::sin(th) * u) * kUnits);
    }
  };
  rotate(0, 1, angles.theta_xy);
  rotate(1, 2, angles.theta_yz);
  rotate(0, 2, c.correction_angle);
  for (auto& v : ch[0]) v = trunc_to_i32(c.squash_ratio * v);
  rotate(0, 2, -c.correction_angle);
  const double rxy = usable_ratio(c.ratio_xy), ryz = usable_ratio(c.ratio_yz);
  for (auto& v : ch[c.ratio_xy_bool ? 0 : 1]) v = trunc_to_i32(v / rxy);
  for (auto& v : ch[c.ratio_yz_bool ? 2 : 1]) v = trunc_to_i32(v / ryz);
  rotate(1, 2, -angles.theta_yz);
  rotate(0, 1, -angles.theta_xy);
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < n; ++i) out[k][i] = trunc_to_i32(ch[k][i] + c.offsets[k]);
  return angles;
}

// For example offset 100, ratio 2 and x 4196 give (4096 / 4096 / 2) x 4096 + 100 = 2148. A zero or
// non-finite ratio leaves v unchanged.
void scale_about_offset(std::span<std::int32_t> v, double offset, double ratio) {
  if (!std::isfinite(ratio) || ratio == 0) return;
  for (auto& x : v) x = trunc_to_i32((x - offset) / kUnits / ratio * kUnits + offset);
}

std::vector<float> synthetic_sphere(double scale, const Vec3d& c) {
  // Rings every 0.0628 radians from the pole to just past the other (52), points every 0.0628
  // radians round each ring to just past a full turn (102).
  constexpr int kRings = 52, kPerRing = 102;
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(kRings) * kPerRing * 3);
  for (int i = 0; i < kRings; ++i) {
    const double th = i * 0.0628;
    for (int j = 0; j < kPerRing; ++j) {
      const double ph = j * 0.0628;
      // The ring angle th runs along the first coordinate, and each ring lies in Y and Z.
      out.push_back(static_cast<float>(scale * std::cos(th) * 0.5 - c[0]));
      out.push_back(static_cast<float>(scale * std::cos(ph) * std::sin(th) * 0.5 - c[1]));
      out.push_back(static_cast<float>(scale * std::sin(ph) * std::sin(th) * 0.5 - c[2]));
    }
  }
  return out;
}

// Indices of the nonzero bytes in order; for example {0, 1, 1} gives {1, 2}.
std::vector<std::int32_t> selected_sphere_list(std::span<const std::uint8_t> selected) {
  std::vector<std::int32_t> out;
  for (std::size_t i = 0; i < selected.size(); ++i)
    if (selected[i]) out.push_back(static_cast<std::int32_t>(i));
  return out;
}

bool transfer_sphere(const FullMagSpheres& v, std::int64_t sphere, std::vector<float>& single, std::int64_t& count,
                     bool& last) {
  const std::int64_t total = static_cast<std::int64_t>(v.points.size() / 3);
  const std::int64_t per = v.points_per_sphere;
  if (per <= 0 || sphere < 0) return false;
  // For example 250 points at 100 per sphere make 3 spheres; sphere 2 starts at 200, is the last,
  // and holds 50. On a false return count, last and single are left untouched.
  const std::int64_t spheres = (total + per - 1) / per;
  if (sphere >= spheres) return false;
  const std::int64_t from = sphere * per;
  last = sphere == spheres - 1;
  count = last ? total - from : per;
  single.assign(static_cast<std::size_t>(count) * 3, 0.0f);
  const double shift = static_cast<double>(sphere) * v.spacing;
  // The spheres are spread along x, y or z; an axis outside those is held to them.
  const auto axis = static_cast<std::size_t>(std::clamp(v.spacing_axis, 0, 2));
  for (std::int64_t i = 0; i < count; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      double p = v.points[static_cast<std::size_t>(from + i) * 3 + k];
      if (k == axis) p += shift;
      single[static_cast<std::size_t>(i) * 3 + k] = static_cast<float>(p);
    }
  return true;
}

// Event numbers are absolute, and the split covers s through t. For example entries (100, 0) and
// (200, 1) with s 150 and 100 events: events 150 to 199 are interpolated, so event 150 gets 0.5 x
// 4096 = 2048, and events 200 to 249 hold 1 gauss, 4096. Events before the first entry get
// nothing.
void add_interpolated_offsets(const InterpolatedOffsets& o, std::int64_t s, std::int64_t events,
                              std::array<std::span<std::int32_t>, 3> mag, std::array<std::span<std::int32_t>, 3> raw,
                              std::vector<std::string>& lines) {
  const std::size_t entries =
      std::min({o.events.size(), o.offsets[0].size(), o.offsets[1].size(), o.offsets[2].size()});
  if (entries == 0 || events <= 0) return;
  const std::int64_t t = s + events - 1;  // the split's last event
  auto add = [&](std::int64_t k, const float off[3]) {
    const auto i = static_cast<std::size_t>(k - s);
    for (std::size_t a = 0; a < 3; ++a) {
      const float d = off[a] * 4096.0f;
      // The same delta goes to mag and raw; indices beyond a span are skipped.
      if (i < mag[a].size()) mag[a][i] = trunc_to_i32(static_cast<float>(mag[a][i]) + d);
      if (i < raw[a].size()) raw[a][i] = trunc_to_i32(static_cast<float>(raw[a][i]) + d);
    }
  };
  for (std::size_t i = 0; i + 1 < entries; ++i) {
    const std::int64_t e0 = o.events[i], e1 = o.events[i + 1];
    // Skips pairs that do not overlap the split.
    if (!(e0 <= t && e1 > s)) continue;
    // Equal event numbers are skipped here too, which avoids dividing by zero below.
    if (e1 <= e0) {
      lines.push_back("Skipping " + std::to_string(i) + " --> " + std::to_string(e0) + " / " + std::to_string(e1) +
                      " (events out of order)");
      continue;
    }
    lines.push_back("Using " + std::to_string(i) + " --> " + std::to_string(e0) + " / " + std::to_string(e1));
    // Each pair is half-open [e0, e1), so event e1 takes the next pair's start value or the final
    // hold.
    for (std::int64_t k = std::max(e0, s); k < e1 && k <= t; ++k) {
      float off[3];
      for (std::size_t a = 0; a < 3; ++a) {
        const float s0 = o.offsets[a][i], s1 = o.offsets[a][i + 1];
        off[a] = s0 + static_cast<float>(k - e0) * (s1 - s0) / static_cast<float>(e1 - e0);
      }
      add(k, off);
    }
  }
  const std::int64_t el = o.events[entries - 1];
  // The last entry's offset holds from its event to the split's end.
  if (el <= t) {
    const float off[3] = {o.offsets[0][entries - 1], o.offsets[1][entries - 1], o.offsets[2][entries - 1]};
    for (std::int64_t k = std::max(el, s); k <= t; ++k) add(k, off);
  }
}

}  // namespace trevant
