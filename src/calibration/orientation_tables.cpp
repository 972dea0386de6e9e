// The tag orientation tables: what each mounting of a tag sets for the tilt-compensated heading,
// and the 24 device orientations of the 3-D scene with the tables that match and draw them.
#include "calibration/orientation_tables.h"

namespace trevant {
namespace {

// The device-orientation table of one housing pair (24 rows of kDeviceRowValues).
using DeviceRows = std::array<std::int32_t, kDeviceOrientations * kDeviceRowValues>;
// The axis codes of one housing pair (24 entries of 3).
using AxisCodes = std::array<std::int32_t, kDeviceOrientations * 3>;

template <std::size_t N>
constexpr std::array<std::int32_t, 4 * N> four_sets(const std::array<std::int32_t, N>& first_pair,
                                                      const std::array<std::int32_t, N>& second_pair) {
  std::array<std::int32_t, 4 * N> all{};
  for (std::size_t s = 0; s < 4; ++s)
    for (std::size_t i = 0; i < N; ++i) all[s * N + i] = s < 2 ? first_pair[i] : second_pair[i];
  return all;
}

// Housings 0 and 1. Columns: compass axes 1-3, pitch axis, roll axis, the five signs as 0 (+1) or
// 1 (-1), pitch inversion, roll inversion.
constexpr DeviceRows kDeviceRowsFirstPair{
    0, 1, 2, 0, 1, 1, 1, 0, 0, 0, 1, 0,  // 0
    1, 0, 2, 1, 0, 0, 1, 0, 1, 0, 1, 0,  // 1
    0, 1, 2, 0, 1, 0, 0, 1, 0, 0, 0, 1,  // 2
    1, 0, 2, 1, 0, 1, 0, 0, 0, 1, 1, 0,  // 3
    1, 2, 0, 1, 2, 1, 1, 1, 1, 1, 0, 1,  // 4
    2, 1, 0, 2, 1, 0, 1, 0, 1, 0, 1, 0,  // 5
    1, 2, 0, 1, 2, 0, 0, 1, 0, 0, 0, 1,  // 6
    2, 1, 0, 2, 1, 1, 0, 1, 1, 0, 0, 1,  // 7
    0, 2, 1, 0, 2, 1, 1, 0, 1, 1, 0, 1,  // 8
    2, 0, 1, 2, 0, 0, 1, 0, 0, 1, 0, 1,  // 9
    0, 2, 1, 0, 2, 0, 0, 0, 0, 0, 0, 1,  // 10
    2, 0, 1, 2, 0, 1, 0, 0, 1, 0, 0, 1,  // 11
    1, 2, 0, 1, 2, 0, 1, 0, 0, 1, 0, 1,  // 12
    2, 1, 0, 2, 1, 0, 0, 0, 0, 0, 0, 1,  // 13
    1, 2, 0, 1, 2, 1, 0, 0, 1, 0, 0, 1,  // 14
    2, 1, 0, 2, 1, 1, 1, 1, 0, 0, 1, 0,  // 15
    0, 2, 1, 0, 2, 0, 1, 1, 0, 1, 0, 1,  // 16
    2, 0, 1, 2, 0, 0, 0, 0, 1, 1, 1, 0,  // 17
    0, 2, 1, 0, 2, 1, 0, 1, 1, 0, 0, 1,  // 18
    2, 0, 1, 2, 0, 1, 1, 1, 1, 1, 0, 1,  // 19
    0, 1, 2, 0, 1, 1, 0, 1, 0, 1, 1, 0,  // 20
    1, 0, 2, 1, 0, 1, 1, 1, 0, 0, 1, 0,  // 21
    0, 1, 2, 0, 1, 0, 1, 1, 1, 0, 1, 0,  // 22
    1, 0, 2, 1, 0, 0, 0, 1, 1, 1, 1, 0,  // 23
};

// Housings 2 and 3, same columns.
constexpr DeviceRows kDeviceRowsSecondPair{
    0, 1, 2, 0, 1, 1, 1, 1, 1, 1, 0, 1,  // 0
    1, 0, 2, 1, 0, 0, 1, 0, 1, 0, 1, 0,  // 1
    0, 1, 2, 0, 1, 0, 0, 0, 1, 1, 1, 0,  // 2
    1, 0, 2, 1, 0, 1, 0, 0, 0, 1, 1, 0,  // 3
    1, 2, 0, 1, 2, 1, 1, 0, 0, 0, 1, 0,  // 4
    2, 1, 0, 2, 1, 0, 1, 0, 1, 0, 1, 0,  // 5
    1, 2, 0, 1, 2, 0, 0, 0, 1, 1, 1, 0,  // 6
    2, 1, 0, 2, 1, 1, 0, 0, 0, 1, 1, 0,  // 7
    0, 2, 1, 0, 2, 1, 1, 1, 0, 0, 1, 0,  // 8
    2, 0, 1, 2, 0, 0, 1, 1, 1, 0, 1, 0,  // 9
    0, 2, 1, 0, 2, 0, 0, 1, 1, 1, 1, 0,  // 10
    2, 0, 1, 2, 0, 1, 0, 1, 0, 1, 1, 0,  // 11
    1, 2, 0, 1, 2, 0, 1, 1, 1, 0, 1, 0,  // 12
    2, 1, 0, 2, 1, 0, 0, 1, 1, 1, 1, 0,  // 13
    1, 2, 0, 1, 2, 1, 0, 1, 0, 1, 1, 0,  // 14
    2, 1, 0, 2, 1, 1, 1, 1, 0, 0, 1, 0,  // 15
    0, 2, 1, 0, 2, 0, 1, 0, 1, 0, 1, 0,  // 16
    2, 0, 1, 2, 0, 0, 0, 0, 1, 1, 1, 0,  // 17
    0, 2, 1, 0, 2, 1, 0, 0, 0, 1, 1, 0,  // 18
    2, 0, 1, 2, 0, 1, 1, 0, 0, 0, 1, 0,  // 19
    0, 1, 2, 0, 1, 1, 0, 1, 0, 1, 1, 0,  // 20
    1, 0, 2, 1, 0, 1, 1, 1, 0, 0, 1, 0,  // 21
    0, 1, 2, 0, 1, 0, 1, 1, 1, 0, 1, 0,  // 22
    1, 0, 2, 1, 0, 0, 0, 1, 1, 1, 1, 0,  // 23
};

// Surge, heave and sway axis codes of the 24 device orientations (0 X+, 1 X-, 2 Y+, 3 Y-, 4 Z+,
// 5 Z-), housings 0 and 1 ...
constexpr AxisCodes kAxisCodesFirstPair{
    0, 4, 2,  // 0
    0, 2, 5,  // 1
    0, 5, 3,  // 2
    0, 3, 4,  // 3
    2, 4, 1,  // 4
    2, 1, 5,  // 5
    2, 5, 0,  // 6
    2, 0, 4,  // 7
    1, 4, 3,  // 8
    1, 3, 5,  // 9
    1, 5, 2,  // 10
    1, 2, 4,  // 11
    3, 4, 0,  // 12
    3, 0, 5,  // 13
    3, 5, 1,  // 14
    3, 1, 4,  // 15
    4, 1, 2,  // 16
    4, 2, 0,  // 17
    4, 0, 3,  // 18
    4, 3, 1,  // 19
    5, 0, 2,  // 20
    5, 2, 1,  // 21
    5, 1, 3,  // 22
    5, 3, 0,  // 23
};

// ... and housings 2 and 3.
constexpr AxisCodes kAxisCodesSecondPair{
    3, 4, 1,  // 0
    3, 1, 5,  // 1
    3, 5, 0,  // 2
    3, 0, 4,  // 3
    1, 4, 2,  // 4
    1, 2, 5,  // 5
    1, 5, 3,  // 6
    1, 3, 4,  // 7
    2, 4, 0,  // 8
    2, 0, 5,  // 9
    2, 5, 1,  // 10
    2, 1, 4,  // 11
    0, 4, 3,  // 12
    0, 3, 5,  // 13
    0, 5, 2,  // 14
    0, 2, 4,  // 15
    4, 2, 1,  // 16
    4, 1, 3,  // 17
    4, 3, 0,  // 18
    4, 0, 2,  // 19
    5, 3, 1,  // 20
    5, 1, 2,  // 21
    5, 2, 0,  // 22
    5, 0, 3,  // 23
};

// Row (from 1) of the device-orientation table for each scene entry; the same for every housing.
constexpr std::array<std::int32_t, kDeviceOrientations> kRemap{1, 19, 21, 9,  4, 15, 22, 5,  3, 11, 23, 17,
                                                               2, 7,  24, 13, 16, 20, 8, 12, 6, 18, 14, 10};

constexpr std::array<std::int32_t, 4 * kDeviceOrientations> remap_all_sets() {
  std::array<std::int32_t, 4 * kDeviceOrientations> all{};
  for (std::size_t s = 0; s < 4; ++s)
    for (std::size_t i = 0; i < kDeviceOrientations; ++i) all[s * kDeviceOrientations + i] = kRemap[i];
  return all;
}

}  // namespace

// Row = turn x 8 + flip1 + 2 flip2 + 4 flip3. Columns: compass axes 1-3, pitch axis, roll axis,
// the five signs (+1 or -1), roll inversion, pitch inversion (non-zero ticks the box).
const std::array<float, kOrientationPageRows * kOrientationPageColumns> orientation_page_table{
    0.0F, 1.0F, 2.0F, 0.0F, 1.0F, -1.0F, -1.0F, -1.0F, 1.0F, 1.0F, 1.0F, 0.0F,  // Rotate Z 0
    0.0F, 2.0F, 1.0F, 0.0F, 2.0F, -1.0F, -1.0F, 1.0F, 1.0F, 1.0F, 1.0F, 0.0F,  // Rotate Z 0, Rot X -90
    0.0F, 1.0F, 2.0F, 0.0F, 1.0F, 1.0F, 1.0F, 1.0F, 1.0F, 1.0F, -1.0F, 0.0F,  // Rotate Z 0, Rot Y +180
    0.0F, 2.0F, 1.0F, 0.0F, 2.0F, 1.0F, 1.0F, 1.0F, -1.0F, -1.0F, 1.0F, 0.0F,  // Rotate Z 0, Rot X -90, Rot Y +180
    1.0F, 0.0F, 2.0F, 1.0F, 0.0F, -1.0F, 1.0F, 1.0F, -1.0F, 1.0F, -1.0F, 0.0F,  // Rotate Z 0, Rot Y +90
    1.0F, 2.0F, 0.0F, 1.0F, 2.0F, -1.0F, -1.0F, 1.0F, -1.0F, -1.0F, -1.0F, 0.0F,  // Rotate Z 0, Rot X -90, Rot Y +90
    1.0F, 0.0F, 2.0F, 1.0F, 0.0F, 1.0F, -1.0F, 1.0F, 1.0F, -1.0F, -1.0F, 0.0F,  // Rotate Z 0, Rot Y +180, Rot Y +90
    1.0F, 2.0F, 0.0F, 1.0F, 2.0F, 1.0F, 1.0F, 1.0F, 1.0F, 1.0F, -1.0F, 0.0F,  // Rotate Z 0, Rot X -90, Rot Y +180, Rot Y +90
    2.0F, 1.0F, 0.0F, 2.0F, 1.0F, 1.0F, -1.0F, -1.0F, -1.0F, 1.0F, 1.0F, 0.0F,  // Rotate Z 90
    1.0F, 2.0F, 0.0F, 1.0F, 2.0F, -1.0F, -1.0F, 1.0F, -1.0F, -1.0F, -1.0F, 0.0F,  // Rotate Z 90, Rot X -90
    2.0F, 1.0F, 0.0F, 2.0F, 1.0F, 1.0F, 1.0F, -1.0F, 1.0F, 1.0F, -1.0F, 0.0F,  // Rotate Z 90, Rot Y +180
    1.0F, 2.0F, 0.0F, 1.0F, 2.0F, -1.0F, 1.0F, 1.0F, 1.0F, -1.0F, 1.0F, 0.0F,  // Rotate Z 90, Rot X -90, Rot Y +180
    2.0F, 0.0F, 1.0F, 2.0F, 0.0F, 1.0F, 1.0F, -1.0F, -1.0F, -1.0F, 1.0F, 0.0F,  // Rotate Z 90, Rot Y +90
    0.0F, 2.0F, 1.0F, 0.0F, 2.0F, 1.0F, -1.0F, -1.0F, -1.0F, 1.0F, 1.0F, 0.0F,  // Rotate Z 90, Rot X -90, Rot Y +90
    2.0F, 0.0F, 1.0F, 2.0F, 0.0F, 1.0F, -1.0F, -1.0F, 1.0F, -1.0F, -1.0F, 0.0F,  // Rotate Z 90, Rot Y +180, Rot Y +90
    0.0F, 2.0F, 1.0F, 0.0F, 2.0F, 1.0F, 1.0F, 1.0F, -1.0F, -1.0F, 1.0F, 0.0F,  // Rotate Z 90, Rot X -90, Rot Y +180, Rot Y +90
    0.0F, 1.0F, 2.0F, 0.0F, 1.0F, 1.0F, -1.0F, 1.0F, -1.0F, 1.0F, 1.0F, 0.0F,  // Rotate Z 180
    0.0F, 2.0F, 1.0F, 0.0F, 2.0F, 1.0F, -1.0F, -1.0F, -1.0F, 1.0F, 1.0F, 0.0F,  // Rotate Z 180, Rot X -90
    0.0F, 1.0F, 2.0F, 0.0F, 1.0F, -1.0F, 1.0F, 1.0F, 1.0F, -1.0F, 1.0F, 0.0F,  // Rotate Z 180, Rot Y +180
    0.0F, 2.0F, 1.0F, 0.0F, 2.0F, -1.0F, 1.0F, -1.0F, 1.0F, -1.0F, 1.0F, 0.0F,  // Rotate Z 180, Rot X -90, Rot Y +180
    1.0F, 0.0F, 2.0F, 1.0F, 0.0F, 1.0F, 1.0F, 1.0F, -1.0F, -1.0F, 1.0F, 0.0F,  // Rotate Z 180, Rot Y +90
    1.0F, 2.0F, 0.0F, 1.0F, 2.0F, 1.0F, -1.0F, -1.0F, 1.0F, -1.0F, -1.0F, 0.0F,  // Rotate Z 180, Rot X -90, Rot Y +90
    1.0F, 0.0F, 2.0F, 1.0F, 0.0F, -1.0F, -1.0F, 1.0F, 1.0F, 1.0F, 1.0F, 0.0F,  // Rotate Z 180, Rot Y +180, Rot Y +90
    1.0F, 2.0F, 0.0F, 1.0F, 2.0F, -1.0F, 1.0F, 1.0F, 1.0F, -1.0F, 1.0F, 0.0F,  // Rotate Z 180, Rot X -90, Rot Y +180, Rot Y +90
    2.0F, 1.0F, 0.0F, 2.0F, 1.0F, -1.0F, 1.0F, -1.0F, -1.0F, 1.0F, -1.0F, 0.0F,  // Rotate Z 270
    1.0F, 2.0F, 0.0F, 1.0F, 2.0F, 1.0F, -1.0F, -1.0F, 1.0F, -1.0F, -1.0F, 0.0F,  // Rotate Z 270, Rot X -90
    2.0F, 1.0F, 0.0F, 2.0F, 1.0F, -1.0F, 1.0F, 1.0F, -1.0F, 1.0F, -1.0F, 0.0F,  // Rotate Z 270, Rot Y +180
    1.0F, 2.0F, 0.0F, 1.0F, 2.0F, 1.0F, 1.0F, 1.0F, 1.0F, 1.0F, -1.0F, 0.0F,  // Rotate Z 270, Rot X -90, Rot Y +180
    2.0F, 0.0F, 1.0F, 2.0F, 0.0F, -1.0F, 1.0F, -1.0F, -1.0F, 1.0F, -1.0F, 0.0F,  // Rotate Z 270, Rot Y +90
    0.0F, 2.0F, 1.0F, 0.0F, 2.0F, -1.0F, -1.0F, 1.0F, 1.0F, 1.0F, 1.0F, 0.0F,  // Rotate Z 270, Rot X -90, Rot Y +90
    2.0F, 0.0F, 1.0F, 2.0F, 0.0F, -1.0F, -1.0F, -1.0F, 1.0F, 1.0F, 1.0F, 0.0F,  // Rotate Z 270, Rot Y +180, Rot Y +90
    0.0F, 2.0F, 1.0F, 0.0F, 2.0F, -1.0F, 1.0F, -1.0F, 1.0F, -1.0F, 1.0F, 0.0F,  // Rotate Z 270, Rot X -90, Rot Y +180, Rot Y +90
};

const std::array<std::int32_t, kOrientationMatricesValues> orientation_matrices =
    four_sets(kAxisCodesFirstPair, kAxisCodesSecondPair);

const std::array<std::int32_t, kOrientationRemapValues> orientation_remap_params = remap_all_sets();

const std::array<std::int32_t, kOrientationMatricesParamsValues> orientation_matrices_params =
    four_sets(kDeviceRowsFirstPair, kDeviceRowsSecondPair);

// Per orientation, the five integers the orientation drawing places the housing with.
const std::array<std::int32_t, kOrientationVisualValues> orientation_orv_visual_matrices{
    0, 0, 0, 0, 0,  // 0
    1, 90, 0, 0, 0,  // 1
    1, -180, 0, 0, 0,  // 2
    1, -90, 0, 0, 0,  // 3
    1, -90, 2, 0, 0,  // 4
    2, 90, 0, -90, 2,  // 5
    2, 180, 0, 270, 2,  // 6
    2, 270, 0, -90, 2,  // 7
    1, -180, 2, 0, 0,  // 8
    2, 180, 2, -90, 0,  // 9
    2, -180, 2, 180, 0,  // 10
    2, -180, 2, 90, 0,  // 11
    1, 0, 0, 90, 2,  // 12
    2, 90, 0, 90, 2,  // 13
    2, -90, 2, 180, 0,  // 14
    2, -90, 0, 90, 2,  // 15
    1, 90, 1, 0, 0,  // 16
    2, 90, 1, 90, 2,  // 17
    2, 90, 1, 180, 2,  // 18
    2, 90, 1, 270, 2,  // 19
    1, -90, 1, 0, 2,  // 20
    2, -90, 1, 270, 2,  // 21
    2, -90, 1, 180, 2,  // 22
    2, -90, 1, 90, 2,  // 23
};

}  // namespace trevant
