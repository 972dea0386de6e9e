// The 2-D strip of the 3-D scene: its 21 channel groups with their names and enable flags, the
// per-group settings records (amplitude, offset, smoothing, trace buttons), and the 40 groups of
// the in-scene values table with their show flags. Plain tables and kernels; the load and set-up
// steps that run them are in vis_model_ops.cpp, the strip's drawing in render/frame.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace trevant {

inline constexpr int kStripGroups = 21;              // which_3d_2d_graphs_controls_total
inline constexpr int kStripFields = 31;              // _3d_2d_amp_offs_sliders_fields
inline constexpr int kStripSliderCells = 1000;       // zeros appended at the start of the analysis
inline constexpr int kStripEnabledBytes = 5000;      // _3d_2d_channels_enabled, made at each load
inline constexpr int kOverlaySelectGroups = 40;      // groups of the values table
inline constexpr int kTraceFlags = 17;               // _2d_trace_flags
inline constexpr int kMarkedEventsGroup = 19;

// The fields of a group's settings record (group g's field f is entry 31 g + f).
enum StripRecordField : int {
  kStripAmplitude = 0,        // slider position 0 ... 1
  kStripAmplitudeFactor = 1,
  kStripOffset = 2,           // slider position 0 ... 1
  kStripBaseline = 3,
  kStripSmoothingPresent = 4,
  kStripSmoothingLevel = 5,
  kStripSmoothingMaximum = 6,
  kStripRow1Count = 7,        // buttons of row 1; their states 8 ... 10
  kStripRow1States = 8,
  kStripRawOn = 11,           // raw trace on, per axis (11 ... 13)
  kStripRow2Count = 14,
  kStripRow2States = 15,
  kStripSmoothedOn = 18,      // smoothed trace on, per axis (18 ... 20)
  kStripRow3Count = 21,
  kStripRow3States = 22,
  kStripInverted = 25,        // trace inverted, per axis (25 ... 27)
  kStripControlsAvailable = 28,
  kStripSmoothingPending = 29,
  kStripConstantTwo = 30,
};

// "Acceleration", "Magnetometry", ... "Acc Compass".
const std::array<std::string_view, kStripGroups>& strip_group_names();
// "Default", "Default extra", ... "Analogue raw/smoothed": entry g names group g of the values table.
const std::array<std::string_view, kOverlaySelectGroups>& overlay_display_select_names();

// The 21 start records, 31 single-precision fields each, group after group.
std::array<float, kStripGroups * kStripFields> strip_start_records();

// The group names into their glyph-string slots (25 cells: count, then at most 24 glyphs) and the
// enable flags to their start: groups 0-4 and 19 on, every other byte off.
void create_3d_2d_smoothing_channels(std::vector<std::int32_t>& _3d_2d_smoothing_channels,
                                     std::vector<std::uint8_t>& _3d_2d_channels_enabled);

// Appends 1,000 zeros to the settings list, then writes the 21 start records at its front.
void initialise_3d_2d_amp_offs_sliders(std::vector<float>& _3d_2d_amp_offs_sliders);

// The values table's show flags at the start of the analysis: entries 0, 1, 2 and 5 shown, the
// others hidden; entries 0 and 1 as integers.
std::vector<std::int32_t> overlay_display_select_start();
std::vector<std::uint8_t> overlay_display_select_integer_start();

// A click on entry q of the values-table list: hidden, shown, highlighted, hidden again. An
// entry outside the list changes nothing.
void overlay_display_select_click(std::vector<std::int32_t>& selected, int q);

}  // namespace trevant
