// The arithmetic of the ellipsoid correction over plain point spans: the parameters that make a
// magnetometer point cloud spherical (rotate the long axis onto +Y, squash the widest direction of
// the equator, equalise the radii along the axes), the colours by radius, the angle scan's grid
// bookkeeping, the per-event correction of the channels, the synthetic sphere and the
// interpolated offsets of the Full magnetometry spheres.
//
// Points are in gauss, relative to the offsets. The fitted correction is a product of rotations
// and axis scalings, so the fast form composes each stage into one 3 x 3 matrix and makes one
// pass over the cloud per stage; `fit_ellipsoid_stepwise` transforms the cloud step by step as
// the operation is described, and the tests hold the two equal.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trevant {

using Vec3d = std::array<double, 3>;

// The five check boxes of the search.
struct EllipsoidOptions {
  bool first_rotation = true;   // "First rotation": the long-axis end onto the YZ plane
  bool second_rotation = true;  // "Second rotation": then onto +Y
  bool resize_xy = true;        // the first "Resize"
  bool resize_yz = true;        // the second "Resize"
  bool reverse = true;          // "Reverse": rotate back at the end
};

// What a fit reads and sets. The caller fills the previous angle, squash ratio, ratios and flags:
// they stay when the cloud gives no new value.
struct EllipsoidFit {
  double theta_xy = 0, theta_yz = 0;         // radians
  double correction_angle = 0.0;             // radians, XZ angle of the widest equator point
  double squash_ratio = 1.0;
  bool squash_found = false;                 // some point lay within 0.05 gauss of the XZ plane
  double squash_x = 0, squash_z = 0;         // that widest point, in the rotated frame
  double maxx = 0, maxy = 0, maxz = 0;       // mean radii near +X, +Y (of the second stage), +Z
  double ratio_xy = 0, ratio_yz = 0;
  bool ratio_xy_bool = false, ratio_yz_bool = false;
  double mean_mag_dist = 50.0;               // sample variance of the corrected radii
  bool variance_nan = false;                 // the variance was not a number (set to 50)
  bool sufficient = false;                   // every axis had points within 20 degrees of it
};

// The cloud as separate coordinate arrays and the radius of each point (all the same length).
struct PointCloud {
  std::span<const double> x, y, z, r;
};

// Working memory of the fast fit, kept between calls (the scan reuses it).
struct EllipsoidScratch {
  std::vector<std::uint32_t> band;  // points within 0.05 gauss of the rotated XZ plane
  std::vector<double> radii;        // corrected radii
};

// The fast fit. With `corrected` (3 per point) and `corrected_r` (1 per point) non-empty the
// corrected cloud is written there; a fit without enough points writes the original cloud.
void fit_ellipsoid(const PointCloud& cloud, const Vec3d& end, const EllipsoidOptions& o, EllipsoidFit& fit,
                   EllipsoidScratch& scratch, std::span<double> corrected = {}, std::span<double> corrected_r = {});
// The same, step by step over an interleaved copy of the cloud (3 per point): the reference.
void fit_ellipsoid_stepwise(std::span<const double> xyz, const Vec3d& end, const EllipsoidOptions& o,
                            EllipsoidFit& fit, std::span<double> corrected);

// The two alignment angles of the long axis: theta_xy = acos(Ey / |Exy|), theta_yz from the end
// after the first rotation (or from Ey when `first_rotation` is off). A zero length gives 0 rather
// than a NaN.
double ellipsoid_theta_xy(const Vec3d& e);
double ellipsoid_theta_yz(const Vec3d& e, double theta_xy, bool first_rotation);

// The stored end (before the correction angles) turned by the two slider angles in degrees: XY by
// a, then XZ by b. The result is taken with x >= 0 (all three negated otherwise): the alignment
// angle is an arc cosine and cannot tell the two ends of the axis apart.
Vec3d rotate_stored_end(const Vec3d& e2, double a_deg, double b_deg);
Vec3d end_with_positive_x(const Vec3d& e);

// Green = ((r - min) / (max - min) - subtract / 100) x amplify / 100; red and blue 0, alpha 1. A
// cloud of one radius gives the fraction 0. `rgba` holds 4 per point.
void colour_by_range(std::span<const double> r, double rmin, double rmax, int subtract, int amplify,
                     std::span<double> rgba);

// --- The angle scan's grids: 360 x 360, the cell of (a, b) in degrees (-179..180) is
// (b + 179) x 360 + (a + 179). A variance of 50 marks an invalid evaluation.
inline constexpr int kScanSide = 360;
inline constexpr std::size_t kScanCells = static_cast<std::size_t>(kScanSide) * kScanSide;
inline constexpr double kInvalidVariance = 50.0;
inline std::size_t scan_cell(int a, int b) {
  return static_cast<std::size_t>(b + 179) * kScanSide + static_cast<std::size_t>(a + 179);
}

// The scan's running display bounds over the cells evaluated so far.
struct ScanProgress {
  std::vector<std::uint32_t> cells;  // in scan order
  double low = 0, high = 0;          // least and greatest valid variance
  bool any_valid = false;
};
// Stores one evaluation into the final grid and widens the bounds.
void scan_record(ScanProgress& p, std::span<double> final_grid, std::size_t cell, double variance);
// The search grid of the display: every scanned cell (v - low) / (high - low), invalid ones left
// at 50. Equal bounds give 0 (no division by zero).
void scan_display(const ScanProgress& p, std::span<const double> final_grid, std::span<double> search_grid);
// After the scan: invalid cells become 1, the final grid takes the search grid over the lattice of
// `step`, the least cell (a outer, b inner, the first of equals) is the result, and the final grid
// is rescaled by its minimum and its greatest value under 50.
struct ScanMinimum {
  int a = -179, b = -179;
};
ScanMinimum scan_finish(std::span<double> search_grid, std::span<double> final_grid, int step);
// The angles of the scan lattice (-179 up to 180, by `step`).
std::vector<int> scan_angles(int step);

// --- The correction of the channels (raw units; 4096 per gauss).

struct EllipsoidCorrection {
  Vec3d end{};                       // max_ellipse_x..z
  double correction_angle = 0, squash_ratio = 1;
  double ratio_xy = 1, ratio_yz = 1;
  bool ratio_xy_bool = false, ratio_yz_bool = false;
  Vec3d offsets{};                   // magxoff..magzoff
};
// The angles the correction turns by (for the console).
struct CorrectionAngles {
  double theta_xy = 0, theta_yz = 0;
};
// Corrects the events: from the source channels less the offsets, every rotation and the squash
// writes integers ((int)(value x 4096)) that the next step reads; the result, with the offsets
// added back, into `out` (which may be the source). A ratio that is not a positive finite number
// divides by 1.
CorrectionAngles correct_ellipsoid(const EllipsoidCorrection& c, std::array<std::span<const std::int32_t>, 3> source,
                                   std::array<std::span<std::int32_t>, 3> out);
// The same event by event with every step written out (the reference of the tests).
CorrectionAngles correct_ellipsoid_per_event(const EllipsoidCorrection& c,
                                             std::array<std::span<const std::int32_t>, 3> source,
                                             std::array<std::span<std::int32_t>, 3> out);

// "Apply to dataset": one axis scaled about its offset, v = (int)((v - off) / 4096 / ratio x 4096 + off).
void scale_about_offset(std::span<std::int32_t> v, double offset, double ratio);

// --- The synthetic sphere: 52 rings of 102 points (3 floats each) of radius scale / 2 round
// minus the centre.
std::vector<float> synthetic_sphere(double scale, const Vec3d& centre);

// --- The Full magnetometry spheres: the selected spheres' indices, and the points of one of them
// with its display spacing added back.
struct FullMagSpheres {
  std::span<const float> points;    // 3 per point, every sphere after the other
  std::int64_t points_per_sphere = 0;
  double spacing = 0;               // display distance between neighbouring spheres
  int spacing_axis = 0;             // 0 x, 1 y, 2 z
  std::span<const std::uint8_t> selected;  // one per sphere
};
std::vector<std::int32_t> selected_sphere_list(std::span<const std::uint8_t> selected);
// The points of sphere `sphere` (its count: points_per_sphere, the last one the remainder) into
// `single` (3 per point); false when the sphere is not in the store.
bool transfer_sphere(const FullMagSpheres& v, std::int64_t sphere, std::vector<float>& single, std::int64_t& count,
                     bool& last);

// --- The interpolated offsets at load: between consecutive entries (event, offset in gauss) the
// offset at event k is s0 + (k - e0)(s1 - s0) / (e1 - e0) (float arithmetic), added times 4096 to
// the split's events k - split_start; after the last entry its offset holds to the split's end.
struct InterpolatedOffsets {
  std::span<const std::int32_t> events;
  std::array<std::span<const float>, 3> offsets;
};
// The console lines of the pairs used are appended to `lines`.
void add_interpolated_offsets(const InterpolatedOffsets& o, std::int64_t split_start, std::int64_t events,
                              std::array<std::span<std::int32_t>, 3> mag, std::array<std::span<std::int32_t>, 3> raw,
                              std::vector<std::string>& lines);

}  // namespace trevant
