// The traces of the multi-trace display as a table of row descriptors. Each painter mode walks
// this one table with one drawing loop; a row names its switches and sliders by their designer
// names, so the painter reads the same `_val` caches as the rest of the program.
#pragma once

#include <cstdint>
#include <span>

#include "app/channels.h"

namespace trevant {

// How a stored value becomes a y coordinate.
enum class TraceRule : std::uint8_t {
  F,        // y = H - DS - O - (v x S) / div, integer arithmetic
  M,        // y = H - DS - O - ((v - off) x S) / 4096, doubles; off = calibration offset `mag_off`
  Q,        // y = H - DS - O - v x S / div, doubles
  Auto,     // autoscaled over the view (see AutoKind)
  KalmanDiff,  // (CH_HEADING_KALMAN - CH_HEADING_SMOOTH) / 4096 + 180 folded into 0..360, / 5
  Tagged,   // y = H - DS - O - v x 50
};

enum class AutoKind : std::uint8_t { None, Temperature, Altitude, Pressure, MagSum, Light, Variance };

// Which "Solid lines" box makes the row a bar row.
enum class BarSwitch : std::uint8_t { None, Solid, Mag };

// A colour: each of blue, green, red is a component of a colour-scheme entry (entry >= 0,
// component 0 blue, 1 green, 2 red) or, with entry -1, a fixed value.
struct ColourPart {
  std::int16_t entry;
  std::int16_t value;  // component index, or the fixed value
};
struct ColourSpec {
  ColourPart b, g, r;
  bool set() const { return !(b.entry == -2); }
};
inline constexpr ColourSpec kNoColour{{-2, 0}, {-2, 0}, {-2, 0}};
// Entry e in its stored order.
constexpr ColourSpec entry(int e) {
  return {{static_cast<std::int16_t>(e), 0}, {static_cast<std::int16_t>(e), 1}, {static_cast<std::int16_t>(e), 2}};
}
// Entry e with its components taken in another order: order "B,R,G" is reorder(e, 0, 2, 1).
constexpr ColourSpec reorder(int e, int as_b, int as_g, int as_r) {
  return {{static_cast<std::int16_t>(e), static_cast<std::int16_t>(as_b)},
          {static_cast<std::int16_t>(e), static_cast<std::int16_t>(as_g)},
          {static_cast<std::int16_t>(e), static_cast<std::int16_t>(as_r)}};
}
constexpr ColourSpec fixed(int b, int g, int r) {
  return {{-1, static_cast<std::int16_t>(b)}, {-1, static_cast<std::int16_t>(g)}, {-1, static_cast<std::int16_t>(r)}};
}

// Painter modes a row is drawn in.
inline constexpr std::uint8_t kModeRaw = 1, kModeUnder = 2, kModeAvg = 4, kModeRUA = 7, kModeRU = 3;

struct TraceRow {
  const char* show;            // show switch
  const char* show2;           // second show switch that must also be set, or null
  const char* sel;             // selector prefix: `<sel>_1` image 1, `<sel>_2` image 2; null: image 1 only
  int channel;
  TraceRule rule;
  double div;                  // F and Q divisor, Auto divisor
  const char* scale;           // S (null: none)
  const char* offset;          // O
  ColourSpec colour;
  BarSwitch bar;
  std::uint8_t modes;
  bool image2 = true;          // can reach image 2
  AutoKind autokind = AutoKind::None;
  const char* invert = nullptr;     // check box that multiplies v by -1
  int separate = 0;                 // y -/+ slider `separate_slider`
  const char* separate_slider = nullptr;
  const char* mag_off = nullptr;    // calibration offset of rule M
  const char* centre_from = nullptr;  // Auto: c = this control's maximum / 2 (default: offset's)
  int circular = 0;                 // undersampled, circular box set: x 10 (pitch, roll) or x 50 (heading)
  double circular_div = 0;          // degrees = v / circular_div
  double div_under = 0;             // divisor in undersampled mode when it differs
  const char* sel_raw = nullptr;    // selector in raw mode when it differs
  const char* sel_avg = nullptr;    // selector in averaging mode when it differs
  ColourSpec colour_raw = kNoColour;  // colour in raw mode when it differs
  ColourSpec colour_avg = kNoColour;  // colour in averaging mode when it differs
  ColourSpec colour_under2 = kNoColour;  // colour on image 2 in undersampled mode when it differs
  BarSwitch bar_avg = BarSwitch::None;   // bar switch in averaging mode when it differs (None: as bar)
  int gps_combo = -1;               // drawn only while `gps_combo` is at this index (R and A), -1 any
  int thick_under_extra = 0;        // thicker by this in undersampled mode
  const char* scale2 = nullptr;     // S multiplied by this control's value
  const char* alt_flag = nullptr;   // while this flag is set the row reads alt_channel
  int alt_channel = -1;
  bool diff_amp_mag = false;        // v multiplied by `diff_amp_mag_val`
  const char* value_invert = nullptr;  // v replaced by 4096 - v while this box is checked
  bool white_bkgd_colour19 = false; // entry 19 instead of entry 18 while "White background?" is checked
  bool fft_sweep = false;           // FFT-sweep colour and band gap, v / 4
  bool under_image1_only = false;   // undersampled mode: image 1 only
};

std::span<const TraceRow> trace_rows();

}  // namespace trevant
