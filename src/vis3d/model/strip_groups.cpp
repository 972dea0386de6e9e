/*
 * Builds the start state of the 3-D scene's 2-D strip from fixed tables. Each of the 21 groups
 * points at one StartRow through kStartRows, and strip_start_records spreads those rows into flat
 * 31-field records that initialise_3d_2d_amp_offs_sliders writes at the front of the settings
 * list. create_3d_2d_smoothing_channels turns the group names into glyph slots and resets the
 * enable bytes, while the overlay functions give the values table its starting show flags and step
 * one entry per click. strip_group_names, kStartRows and kMarkedEventsGroup are all indexed by the
 * same group number, so their orders must agree.
 */
#include "vis3d/model/strip_groups.h"

#include <algorithm>

#include "vis3d/model/labels.h"

namespace trevant {
namespace {

// One row of the start table: fields 0-7, the three raw-trace switches, the row-2 count, the three
// smoothed-trace switches and the row-3 count.
struct StartRow {
  // The constexpr rows below give their values in this member order, so moving a member shifts the
  // meaning of a value in every row.
  float amplitude, factor, offset, baseline, smoothing_present, level, maximum, row1;
  std::array<float, 3> raw;
  float row2;
  std::array<float, 3> smoothed;
  float row3;
};

constexpr StartRow kAcceleration{0.087f, 500, 0.243f, 3200, 1, 20, 200, 3, {1, 1, 1}, 3, {1, 1, 1}, 3};
constexpr StartRow kMagnetometry{0.15f, 5000, 0.143f, 3200, 1, 10, 500, 3, {1, 1, 1}, 3, {1, 1, 1}, 0};
constexpr StartRow kTemperature{0.12f, 0.0684f, 0.1639f, 23.6f, 0, 0, 0, 1, {1, 0, 0}, 0, {0, 0, 0}, 0};
constexpr StartRow kPressure{0.16f, 0.0001511f, 0.17f, 3200, 1, 7, 2000, 1, {1, 0, 0}, 1, {1, 0, 0}, 1};
constexpr StartRow kActivity{0.1f, 2000, 0.033f, 3200, 1, 7, 200, 1, {1, 0, 0}, 1, {1, 0, 0}, 0};
constexpr StartRow kAngles{0.3f, 2000, 0.3f, 3200, 1, 7, 200, 1, {1, 0, 0}, 1, {1, 0, 0}, 1};
constexpr StartRow kPlain{0.3f, 2000, 0.3f, 3200, 0, 0.1f, 200, 1, {1, 0, 0}, 0, {0, 0, 0}, 0};
constexpr StartRow kAnalogue{0.3f, 2000, 0.3f, 3200, 1, 10, 200, 1, {1, 0, 0}, 1, {1, 0, 0}, 1};
constexpr StartRow kGyro{0.3f, 2000, 0.3f, 3200, 0, 0.1f, 200, 3, {0, 0, 0}, 0, {0, 0, 0}, 3};
constexpr StartRow kEuler{0.3f, 2000, 0.3f, 3200, 0, 0.1f, 200, 3, {1, 1, 1}, 0, {0, 0, 0}, 3};
// Both row counts and every trace switch are zero here, and strip_start_records also sets this
// group's controls-available field to 0.
constexpr StartRow kMarkedEvents{0, 2000, 0, 3200, 0, 0, 200, 0, {0, 0, 0}, 0, {0, 0, 0}, 0};
constexpr StartRow kAccCompass{0.087f, 500, 0.243f, 3200, 1, 20, 1000, 3, {1, 1, 1}, 3, {1, 1, 1}, 3};

// Indexed by group number in strip_group_names order: VeDBA, VeSBA, ODBA and VeSBA+ share
// kActivity, Pitch, Roll and Heading share kAngles, and Variance, GPS, Bitwise, Battery and
// Behavioural Cascade share kPlain.
constexpr std::array<const StartRow*, kStripGroups> kStartRows{
    &kAcceleration, &kMagnetometry, &kTemperature, &kPressure, &kActivity, &kActivity, &kActivity,
    &kActivity,     &kAngles,       &kAngles,      &kAngles,   &kPlain,    &kPlain,    &kAnalogue,
    &kPlain,        &kPlain,        &kGyro,        &kEuler,    &kPlain,    &kMarkedEvents, &kAccCompass};

// The groups enabled after every load: acceleration, magnetometry, temperature, pressure, VeDBA
// and the marked events.
constexpr std::array<int, 6> kEnabledAtLoad{0, 1, 2, 3, 4, kMarkedEventsGroup};

}  // namespace

// A function-local constexpr table, so the returned reference stays valid for the whole run; index
// 19 must stay "Marked Events" to match kMarkedEventsGroup.
const std::array<std::string_view, kStripGroups>& strip_group_names() {
  static constexpr std::array<std::string_view, kStripGroups> names{
      "Acceleration", "Magnetometry", "Temperature", "Pressure", "VeDBA", "VeSBA", "ODBA",
      "VeSBA+", "Pitch", "Roll", "Heading", "Variance", "GPS", "Analogue", "Bitwise", "Battery",
      "Gyro", "Euler", "Behavioural Cascade", "Marked Events", "Acc Compass"};
  return names;
}

// The entries that overlay_display_select_start shows, 0, 1, 2 and 5, are Default, Default extra,
// Acceleration XYZ and Acceleration XYZ Smoothed.
const std::array<std::string_view, kOverlaySelectGroups>& overlay_display_select_names() {
  static constexpr std::array<std::string_view, kOverlaySelectGroups> names{
      "Default", "Default extra", "Acceleration XYZ", "Acceleration XYZ (stats)",
      "Acceleration raw vectorial sum", "Acceleration XYZ Smoothed", "Acceleration smoothed vectorial sum",
      "VeDBA raw/smoothed", "VeDBA raw/smoothed (stats)", "VeSBA raw/smoothed", "VeSBA (stats)",
      "ODBA raw/smoothed", "ODBA raw/smoothed (stats)", "VeSBA+ raw/smoothed", "Geomag XYZ",
      "Geomag XYZ smoothed", "Geomag XYZ normalised", "Geomag Vectorial sum", "Temperature", "Pressure",
      "Pressure smoothed", "Altitude (from barometric pressure)", "Acceleration XYZ Compass smoothed",
      "Magnetic heading", "Pitch raw / smoothed", "Pitch raw / smoothed (stats)", "Roll raw / smoothed",
      "Roll raw / smoothed (stats)", "Absolute angular velocity (magnetic)", "Angular velocity (pitch/heading)",
      "Marked Events", "Variance (user selected channel)", "PPAM", "Gyro XYZ", "Euler XYZ",
      "GPS long/lat/alt coord's", "GPS extra", "Behaviour Cascade node address",
      "Dead reckoned long/lat/alt coord's", "Analogue raw/smoothed"};
  return names;
}

std::array<float, kStripGroups * kStripFields> strip_start_records() {
  // Value-initialised, so every field that no row sets starts at 0: the button states 8-10, 15-17
  // and 22-24, the inverted flags 25-27 and smoothing-pending 29.
  std::array<float, kStripGroups * kStripFields> records{};
  for (int g = 0; g < kStripGroups; ++g) {
    const StartRow& s = *kStartRows[static_cast<std::size_t>(g)];
    // Group g's record starts at entry 31 g; group 2, for example, fills entries 62 ... 92.
    float* r = records.data() + static_cast<std::ptrdiff_t>(g) * kStripFields;
    r[kStripAmplitude] = s.amplitude;
    r[kStripAmplitudeFactor] = s.factor;
    r[kStripOffset] = s.offset;
    r[kStripBaseline] = s.baseline;
    r[kStripSmoothingPresent] = s.smoothing_present;
    r[kStripSmoothingLevel] = s.level;
    r[kStripSmoothingMaximum] = s.maximum;
    r[kStripRow1Count] = s.row1;
    std::copy(s.raw.begin(), s.raw.end(), r + kStripRawOn);
    r[kStripRow2Count] = s.row2;
    std::copy(s.smoothed.begin(), s.smoothed.end(), r + kStripSmoothedOn);
    r[kStripRow3Count] = s.row3;
    // Only the marked-events group reports its controls as unavailable.
    r[kStripControlsAvailable] = g == kMarkedEventsGroup ? 0.0f : 1.0f;
    r[kStripConstantTwo] = 2.0f;
  }
  return records;
}

void create_3d_2d_smoothing_channels(std::vector<std::int32_t>& channels, std::vector<std::uint8_t>& enabled) {
  const auto& names = strip_group_names();
  for (int g = 0; g < kStripGroups; ++g) translate_3d_2d_chars_to_number_array(channels, names[static_cast<std::size_t>(g)], g);
  // assign replaces the whole list, so flags from an earlier load are dropped and every byte other
  // than the six groups set below is 0.
  enabled.assign(static_cast<std::size_t>(kStripEnabledBytes), 0);
  for (int g : kEnabledAtLoad) enabled[static_cast<std::size_t>(g)] = 1;
}

void initialise_3d_2d_amp_offs_sliders(std::vector<float>& sliders) {
  // The zeros go after anything already in the list, while the copy below overwrites its front;
  // with an empty list the result is 1,000 cells whose first 651 hold the records and whose
  // remaining 349 stay 0.
  sliders.insert(sliders.end(), static_cast<std::size_t>(kStripSliderCells), 0.0f);
  const auto records = strip_start_records();
  std::copy(records.begin(), records.end(), sliders.begin());
}

std::vector<std::int32_t> overlay_display_select_start() {
  std::vector<std::int32_t> s(static_cast<std::size_t>(kOverlaySelectGroups), 0);
  for (int q : {0, 1, 2, 5}) s[static_cast<std::size_t>(q)] = 1;
  return s;
}

std::vector<std::uint8_t> overlay_display_select_integer_start() {
  std::vector<std::uint8_t> s(static_cast<std::size_t>(kOverlaySelectGroups), 0);
  s[0] = s[1] = 1;
  return s;
}

void overlay_display_select_click(std::vector<std::int32_t>& selected, int q) {
  if (q < 0 || static_cast<std::size_t>(q) >= selected.size()) return;
  std::int32_t& v = selected[static_cast<std::size_t>(q)];
  // Any value above 1 wraps to 0, so 0 goes to 1, 1 to 2 and 2 to 0, and a stray 5 or -1 also
  // becomes 0.
  v = v + 1 > 2 ? 0 : v + 1;
}

}  // namespace trevant
