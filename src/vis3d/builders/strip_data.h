// Vertex data of the 2-D strip drawn inside the 3-D scene: 45 channel curves over the view, the
// x positions of the view, the default amplitudes of the strip's groups and the marked-event band.
//
//   graph_data_d   float, curve l at event i: x at (l n + i) 2, y at (l n + i) 2 + 1
//   graph_data_d2  float, band record j: x, y of its lower vertex, x, y of its upper vertex
//   graph_data_d2c float, band record j: red, green, blue, alpha of each of its two vertices
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vis3d/builders/dotplot.h"

namespace trevant {

inline constexpr int kStripCurves = 45;
// Fields of a group's settings record: the smoothing level, and its change waiting to be applied.
inline constexpr int kStripSmoothingField = 5;
inline constexpr int kStripSmoothingPendingField = 29;

struct StripCurve {
  int channel;
  float divisor;
  int mag_axis;  // 0, 1, 2: the magnetometer offset taken off first; -1 none
};
// The 45 curves. Curves 38-40 carry the orientation angles `CH_EULER_X` ... `Z` (the group the
// strip calls "Euler").
const std::array<StripCurve, kStripCurves>& strip_curves();

// The nine partial refreshes: the curves of one smoothing kind.
enum class StripPart { Acc, AccSmooth, MagSmooth, PressureSmooth, VedbaSmooth, VesbaSmooth, OdbaSmooth,
                       VesbaPlusSmooth, AccCompassSmooth };
std::span<const int> strip_part_curves(StripPart part);

// The y of the curves `curves` for every event of the split.
void strip_curves_y(const SplitView& split, const MagnetometerOffsets& mag, std::span<const int> curves,
                    std::span<float> graph_data_d);
// Every curve.
void strip_all_curves_y(const SplitView& split, const MagnetometerOffsets& mag, std::span<float> graph_data_d);

// x = ((i - L) 2 / (R + 1 - L) - 1) 2 for events L ... R, written to every curve and to both x of
// band record i.
void strip_view_x(std::int64_t n, std::int64_t left, std::int64_t right, std::span<float> graph_data_d,
                  std::span<float> graph_data_d2);

// Default amplitude (field 1) and offset (field 3) of groups 0-7 and 20 from the view: the
// pressure and temperature groups take their range over L ... R (seeded at the middle event).
// `rows` is the strip's settings list, `fields` entries per group; it is grown to hold 21 groups.
void strip_default_amplitudes(const SplitView& split, std::int64_t left, std::int64_t right,
                              std::vector<float>& rows, int fields);

// Band step: (R - L) / (scene width x 0.8886666297912598), held to 1 ... 31.
std::int64_t band_step(std::int64_t left, std::int64_t right, double scene_width);
// The marked-event band over events L, L + s, ... up to R: returns the number of records. Record j
// sits at x = j / count x 4 - 2 with y `lower` and `upper`; a marked event takes its value's
// colour at alpha 0.6, an unmarked one alpha 0 (its colours kept).
std::int64_t strip_marked_band(std::span<const std::int32_t> marked, std::int64_t left, std::int64_t right,
                               double scene_width, std::span<const std::array<std::int32_t, 3>> marked_colours,
                               float lower, float upper, std::span<float> graph_data_d2,
                               std::span<float> graph_data_d2c);
// Sets the y of band records 0 ... count - 1.
void strip_band_height(std::int64_t count, float lower, float upper, std::span<float> graph_data_d2);

}  // namespace trevant
