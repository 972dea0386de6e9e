// The fixed tables of tag orientation.
//
// 1. `orientation_page_table`: the orientation page's 32 mountings (a turn about Z of 0, 90, 180
//    or 270 degrees, then up to three flips), 12 values each, at row = turn x 8 + flip1 + 2 flip2
//    + 4 flip3: compass axes 1-3 (0 "Mag X", 1 "Mag Y", 2 "Mag Z"), pitch and roll axes (0 "Acc
//    X", 1 "Acc Y", 2 "Acc Z"), the five signs (+1 or -1), roll inversion, pitch inversion.
// 2. `orientation_matrices`: 4 housings x 24 device orientations x the surge, heave and sway axis
//    codes (0 X+, 1 X-, 2 Y+, 3 Y-, 4 Z+, 5 Z-), housing s entry k at s x 72 + k x 3.
// 3. `orientation_remap_params`: 4 housings x 24, the row (from 1) of table 4 for each entry.
// 4. `orientation_matrices_params`: 4 housings x 24 rows x 12, housing s row r at s x 288 + r x 12:
//    compass axes 1-3, pitch and roll axes, the five signs as 0 (+1) or 1 (-1), pitch inversion,
//    roll inversion (note: the two inversions in the reverse order of table 1).
// 5. `orientation_orv_visual_matrices`: 24 orientations x 5 integers, read by the orientation
//    drawing to place the housing.
// Housings 0 and 1 share their tables, as do housings 2 and 3.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace trevant {

inline constexpr std::size_t kOrientationPageRows = 32;
inline constexpr std::size_t kOrientationPageColumns = 12;
inline constexpr std::size_t kDeviceOrientations = 24;
inline constexpr std::size_t kDeviceHousings = 4;
inline constexpr std::size_t kDeviceRowValues = 12;
inline constexpr std::size_t kOrientationMatricesValues = kDeviceHousings * kDeviceOrientations * 3;         // 288
inline constexpr std::size_t kOrientationRemapValues = kDeviceHousings * kDeviceOrientations;                // 96
inline constexpr std::size_t kOrientationMatricesParamsValues = kDeviceHousings * kDeviceOrientations * 12;  // 1,152
inline constexpr std::size_t kOrientationVisualValues = kDeviceOrientations * 5;                             // 120

// Columns of tables 1 and 4.
namespace orientation_column {
inline constexpr std::size_t kCompass1 = 0, kCompass2 = 1, kCompass3 = 2, kPitch = 3, kRoll = 4, kSign1 = 5;
inline constexpr std::size_t kPageRollInvert = 10, kPagePitchInvert = 11;      // table 1
inline constexpr std::size_t kDevicePitchInvert = 10, kDeviceRollInvert = 11;  // table 4
}  // namespace orientation_column

extern const std::array<float, kOrientationPageRows * kOrientationPageColumns> orientation_page_table;
extern const std::array<std::int32_t, kOrientationMatricesValues> orientation_matrices;
extern const std::array<std::int32_t, kOrientationRemapValues> orientation_remap_params;
extern const std::array<std::int32_t, kOrientationMatricesParamsValues> orientation_matrices_params;
extern const std::array<std::int32_t, kOrientationVisualValues> orientation_orv_visual_matrices;

}  // namespace trevant
