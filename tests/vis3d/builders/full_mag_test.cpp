// Full magnetometry's kernels on plain pools: the kept samples, the spacing derived afresh from the
// loaded copy, the sphere selection, the tick marks and the drawn points.
#include "vis3d/builders/full_mag.h"
#include "vis3d/model/visualisation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace trevant {
namespace {

// Pools of n samples whose loaded magnetometer is (0.1 i, -0.2 i, 0.3 + 0.01 i), spheres of `per`.
FullMagState state(std::int64_t n, std::int64_t per) {
  // Each sample gets a distinct triple that grows with its index, so a value read from the wrong
  // sample or sphere changes the expectations; sample 5, for one, holds (0.5, -1.0, 0.35).
  FullMagState s;
  s.loaded.allocate(n);
  for (std::int64_t i = 0; i < n; ++i) {
    // The loaded pool is packed three floats per sample, x then y then z, so sample i starts at
    // float 3 i.
    float* m = s.loaded.all_mag_array.data() + 3 * i;
    m[0] = 0.1f * static_cast<float>(i);
    m[1] = -0.2f * static_cast<float>(i);
    m[2] = 0.3f + 0.01f * static_cast<float>(i);
  }
  // The sphere length is set directly rather than derived from sectors, so each test fixes it
  // itself.
  s.all_mag_sphere_data_size = per;
  s.defined_total_mag_dr_data = true;
  return s;
}

Visualisation instance(std::int64_t n) {
  Visualisation v;
  assign_creation_values(v);
  v.type = kFullMagType;
  // The kernels take their sample count from all_mag_total; a later test sets it past the pools to
  // show that the pools' own size bounds what is read.
  v.all_mag_total = static_cast<std::int32_t>(n);
  v.all_mag_loaded = true;
  return v;
}

// Kept samples are the whole sectors of the event count, divided by keep, times the sector length:
// 20 * 54 + 53 events are 20 sectors, 20 div 3 = 6 kept, 6 * 54 = 324.
TEST(FullMag, KeptSamplesCountWholeSectorsAndEveryNthOfThem) {
  struct Case {
    std::int64_t events;
    int per_sector, keep;
    std::int64_t kept;
  };
  const Case cases[] = {
      {20 * 54, 54, 1, 1080},      // every sector
      {20 * 54, 54, 10, 108},      // sectors 10 and 20
      {20 * 54 + 53, 54, 3, 324},  // a part sector is not read; 20 div 3 = 6 sectors
      {9 * 54, 54, 10, 0},         // fewer sectors than one keep
      {3 * 38, 38, 0, 114},        // keep 0 counts as 1
      {3 * 38, 38, -4, 114},
      {0, 54, 1, 0},
      {100, 0, 1, 0},
  };
  // A negative keep counts as 1 just as zero does, and no events or a sector length of zero keep
  // nothing.
  for (const Case& c : cases)
    EXPECT_EQ(full_mag_kept_samples(c.events, c.per_sector, c.keep), c.kept) << c.events << " " << c.keep;
}

// The arguments read as split length, sector length, keep and sample count: 540 events of 54 are
// 10 sectors, keep 2 leaves 5, so a sphere holds 5 * 54 = 270 samples. The count rounds up: 10
// samples of 4 make spheres of 4, 4 and 2.
TEST(FullMag, SpheresAreOneSplitsKeptSamplesAndALastPartialOneCounts) {
  EXPECT_EQ(full_mag_sphere_size(540, 54, 1, 5400), 540);
  EXPECT_EQ(full_mag_sphere_size(540, 54, 2, 5400), 270);   // 10 sectors, 5 kept
  EXPECT_EQ(full_mag_sphere_size(54, 54, 4, 5400), 54);     // at least one sector
  EXPECT_EQ(full_mag_sphere_size(0, 54, 1, 5400), 5400);    // no split length: one sphere
  EXPECT_EQ(full_mag_sphere_size(5400, 54, 1, 108), 108);   // never more than the samples
  EXPECT_EQ(full_mag_sphere_count(10, 4), 3);
  EXPECT_EQ(full_mag_sphere_count(8, 4), 2);
  EXPECT_EQ(full_mag_sphere_count(0, 4), 0);
  EXPECT_EQ(full_mag_sphere_count(8, 0), 0);
}

TEST(FullMag, PoolBytesSaturateBeyondReach) {
  // 1000 samples give 1000 * 2 * 7 * 4 = 56,000 bytes; a negative count, or one whose product
  // would not fit in 64 bits, returns the largest value instead of wrapping.
  EXPECT_EQ(full_mag_pool_bytes(1000), 1000u * 2 * 7 * 4);
  EXPECT_EQ(full_mag_pool_bytes(-1), UINT64_MAX);
  EXPECT_EQ(full_mag_pool_bytes(INT64_MAX), UINT64_MAX);
}

TEST(FullMag, AxisXThenYLeavesOnlyTheYDisplacementAndTheLoadedSamplesUntouched) {
  constexpr std::int64_t n = 10, per = 4;
  FullMagState s = state(n, per);
  // Copied before any spacing so the last loop can prove the loaded pool is only read.
  const std::vector<float> loaded(s.loaded.all_mag_array.begin(), s.loaded.all_mag_array.begin() + 3 * n);
  Visualisation v = instance(n);
  v.all_mag_spacing = 2.0f;
  // The offsets are subtracted from every axis of every sample; the spacing moves samples only
  // along the applied axis.
  const MagnetometerOffsets off{409.6, -819.2, 4096};  // 0.1, -0.2, 1 gauss
  v.all_mag_axis = 0;
  full_mag_apply_spacing(s, v, off);
  v.all_mag_axis = 1;
  // The second apply must start again from the loaded copy: had it worked on the spaced samples,
  // the x shift of 2 per sphere from axis 0 would remain.
  full_mag_apply_spacing(s, v, off);
  EXPECT_EQ(v.all_mag_axis_applied, 1);
  EXPECT_EQ(v.all_mag_sphere_count, 3);
  const std::span<const float> spaced = full_mag_spaced(s, v);
  ASSERT_EQ(spaced.size(), 3u * n);
  for (std::int64_t i = 0; i < n; ++i) {
    // Integer division gives the sphere: sample 5 has loaded y -1.0 and sphere 1, so it is
    // expected at -1.0 + 0.2 - 2.0 = -2.8.
    const double k = static_cast<double>(i / per);  // sphere 0, 0, 0, 0, 1, 1, 1, 1, 2, 2
    const float* m = loaded.data() + 3 * i;
    EXPECT_NEAR(spaced[3 * i], m[0] - 0.1, 1e-6) << i;
    EXPECT_NEAR(spaced[3 * i + 1], m[1] + 0.2 - 2.0 * k, 1e-6) << i;
    EXPECT_NEAR(spaced[3 * i + 2], m[2] - 1.0, 1e-6) << i;
  }
  for (std::int64_t j = 0; j < 3 * n; ++j) EXPECT_EQ(s.loaded.all_mag_array[j], loaded[j]) << "loaded copy, " << j;
}

TEST(FullMag, ChangingSpacingAndAxisManyTimesNeverDriftsASample) {
  // Undoing and redoing in place loses a little each time; deriving from the loaded copy does not.
  constexpr std::int64_t n = 1000, per = 7;
  FullMagState s = state(n, per);
  Visualisation v = instance(n);
  const MagnetometerOffsets off{123.4, -56.7, 890.1};
  v.all_mag_axis = 2;
  v.all_mag_spacing = 0.37f;
  full_mag_apply_spacing(s, v, off);
  // Both calls must return spans over the same pool for the begin and end pair to form one range.
  const std::vector<float> once(full_mag_spaced(s, v).begin(), full_mag_spaced(s, v).end());
  // The rounds cycle the axis through 0, 1, 2 and the spacing through 0.37 ... 5.57, 300 applies
  // in all.
  for (int round = 0; round < 300; ++round) {
    v.all_mag_axis = round % 3;
    v.all_mag_spacing = 0.37f + 1.3f * static_cast<float>(round % 5);
    full_mag_apply_spacing(s, v, off);
  }
  v.all_mag_axis = 2;
  v.all_mag_spacing = 0.37f;
  full_mag_apply_spacing(s, v, off);
  const std::span<const float> again = full_mag_spaced(s, v);
  ASSERT_EQ(again.size(), once.size());
  // An exact comparison, not a tolerance: every float must come back bit for bit.
  for (std::size_t j = 0; j < once.size(); ++j) ASSERT_EQ(again[j], once[j]) << j;
}

TEST(FullMag, AnAxisOutsideZeroToTwoIsHeldAndSamplesBeyondThePoolsAreNotRead) {
  FullMagState s = state(8, 4);
  // all_mag_total claims 1000 samples while the pools hold 8.
  Visualisation v = instance(1000);  // more than the pools hold
  v.all_mag_axis = 7;
  full_mag_apply_spacing(s, v, {});
  // An axis of 7 is held to the top of 0 ... 2, and the 8 pooled samples give ceil(8 / 4) = 2
  // spheres and 3 * 8 = 24 spaced floats.
  EXPECT_EQ(v.all_mag_axis_applied, 2);
  EXPECT_EQ(v.all_mag_sphere_count, 2);
  EXPECT_EQ(full_mag_spaced(s, v).size(), 24u);
}

// The step is the number of whole spheres div 10, and a step of 0 selects sphere 0 alone. The
// vector has one entry per sphere, a partial last one included, so 39 samples give 10 entries but
// a step of 9 div 10 = 0.
TEST(FullMag, SelectionTakesEveryNthSphereAndOnlySphereZeroBelowTenSpheres) {
  struct Case {
    std::int64_t samples, per;
    std::vector<std::uint8_t> selected;
  };
  const Case cases[] = {
      {36, 4, {1, 0, 0, 0, 0, 0, 0, 0, 0}},  // 9 spheres: s = 0
      {39, 4, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 9 whole spheres and a partial one: still s = 0
      {40, 4, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // 10 spheres: every one
      {100, 4, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},  // 25: every 2nd
      {3, 4, {1}},
      {0, 4, {}},
  };
  for (const Case& c : cases) {
    FullMagState s = state(c.samples, c.per);
    const Visualisation v = instance(c.samples);
    full_mag_select_spheres(s, v);
    EXPECT_EQ(s.all_mag_loaded_select, c.selected) << c.samples;
  }
}

TEST(FullMag, TickMarksSitAtMinusSpacingTimesTheSphereOnTheTwoOtherAxes) {
  // Two spheres of four samples, both selected, with a spacing of 0.5, so sphere 1 sits at -0.5 on
  // the chosen axis.
  FullMagState s = state(8, 4);
  Visualisation v = instance(8);
  v.all_mag_spacing = 0.5f;
  s.all_mag_loaded_select = {0, 1};
  struct Case {
    int axis;
    std::vector<float> sphere1;  // the four vertices of sphere 1
  };
  // Each sphere gets four vertices forming two short marks from 1 to 1.25, one on each of the
  // other two axes taken in x, y, z order; for axis 0 these run along y and then z.
  const Case cases[] = {
      {0, {-0.5f, 1, 0, -0.5f, 1.25f, 0, -0.5f, 0, 1, -0.5f, 0, 1.25f}},
      {1, {1, -0.5f, 0, 1.25f, -0.5f, 0, 0, -0.5f, 1, 0, -0.5f, 1.25f}},
      {2, {1, 0, -0.5f, 1.25f, 0, -0.5f, 0, 1, -0.5f, 0, 1.25f, -0.5f}},
  };
  for (const Case& c : cases) {
    v.all_mag_axis = c.axis;
    full_mag_apply_spacing(s, v, {});
    full_mag_indicators(s, v);
    const auto& p = s.all_mag_array_selected_indicator;
    ASSERT_EQ(p.size(), 2u * 4 * 3);
    EXPECT_EQ(std::vector<float>(p.begin() + 12, p.end()), c.sphere1) << c.axis;
    // On the chosen axis, sphere 0's vertices must read -0.5 * 0 = 0.
    for (int j = 0; j < 12; ++j) EXPECT_EQ(p[j], j % 3 == c.axis ? 0.0f : p[j]);  // sphere 0 at 0
  }
  const auto& col = s.all_mag_array_selected_indicator_col;
  // Two spheres of four vertices with four colour components each: the first selected sphere is
  // coloured (1, 0.5, 0.5, 1) and the second (0.5, 1, 0.5, 1).
  ASSERT_EQ(col.size(), 2u * 4 * 4);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(std::vector<float>(col.begin() + 4 * j, col.begin() + 4 * j + 4), (std::vector<float>{1, 0.5f, 0.5f, 1}));
    EXPECT_EQ(std::vector<float>(col.begin() + 16 + 4 * j, col.begin() + 20 + 4 * j),
              (std::vector<float>{0.5f, 1, 0.5f, 1}));
  }
}

TEST(FullMag, DrawnPointsTakeEveryNthSampleWhenTheRowsAreFewerAndColourBySphere) {
  FullMagState s = state(10, 4);
  Visualisation v = instance(10);
  v.point_alpha = 0.25f;
  full_mag_apply_spacing(s, v, {});
  s.all_mag_loaded_select = {0, 1, 0};
  std::vector<double> xyz(12), rgba(16), target(12), origin(12);
  std::vector<std::int32_t> ref(4);
  // The five output spans are sized for 4 rows, which bounds the points drawn; ref receives each
  // row's sample index.
  full_mag_point_rows(s, v, {xyz, rgba, target, origin, ref});
  // 10 samples into 4 rows: every 3rd, samples 0, 3, 6, 9 of spheres 0, 0, 1, 2.
  ASSERT_EQ(v.point_count, 4);
  EXPECT_EQ(ref, (std::vector<std::int32_t>{0, 3, 6, 9}));
  const std::span<const float> spaced = full_mag_spaced(s, v);
  for (int r = 0; r < 4; ++r)
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(xyz[3 * r + a], spaced[3 * ref[r] + a]);
      EXPECT_EQ(target[3 * r + a], xyz[3 * r + a]);
      EXPECT_EQ(origin[3 * r + a], xyz[3 * r + a]);
    }
  // Rows 0 and 2 take the colours of spheres 0 and 1 as marked in all_mag_loaded_select, with
  // point_alpha 0.25 as their alpha.
  EXPECT_EQ(std::vector<double>(rgba.begin(), rgba.begin() + 4), (std::vector<double>{1, 0.5, 0.5, 0.25}));
  EXPECT_EQ(std::vector<double>(rgba.begin() + 8, rgba.begin() + 12), (std::vector<double>{0.5, 1, 0.5, 0.25}));
  // With no samples claimed the build draws nothing, even though the pools still hold 10.
  v.all_mag_total = 0;
  full_mag_point_rows(s, v, {xyz, rgba, target, origin, ref});
  EXPECT_EQ(v.point_count, 0);
}

}  // namespace
}  // namespace trevant
