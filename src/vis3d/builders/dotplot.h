// Kernels shared by the 3-D builders and the two point builders written on them: the X and X-Y
// dot plot (type 1) and the normalised ball with height modulation (type 3).
//
// Kernels read the loaded split as a plain channel-major block (`SplitView`) and write an
// instance's rows; they never write the channels. The operations over the application object
// (builder_ops.h) gather the inputs and call them.
//
// Axis channel list: an axis names one of 48 common entries (axis_value): 0-3 vector magnitudes,
// 4-47 a channel over its divisor. The magnetometer offsets are taken off the magnetometer
// (entries 10, 14, 18), its medians (13, 17, 21) and the magnitude of entry 2, and nowhere else.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "app/channels.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

inline constexpr int kAxisChannels = 48;
inline constexpr std::size_t kSkySphereCells = 55000;  // `sky_sphere_selected`

// The loaded split: channel c at event i is graph_data[c * n + i].
struct SplitView {
  const std::int32_t* graph_data = nullptr;
  std::int64_t n = 0;
  const std::int32_t* channel(int c) const { return graph_data + static_cast<std::size_t>(c) * static_cast<std::size_t>(n); }
  std::int32_t at(int c, std::int64_t i) const { return channel(c)[i]; }
};

struct MagnetometerOffsets {
  double x = 0, y = 0, z = 0;
};

// One entry of the common axis list, read event by event; or, made by the two factories, one
// channel over a divisor, or a row of doubles read with a stride (a differential row, a slot of
// the day store).
class AxisReader {
 public:
  AxisReader() = default;  // reads 0
  // index outside 0 ... 47 reads 0.
  AxisReader(const SplitView& split, int index, const MagnetometerOffsets& off);
  // Channel values / divisor (a null channel reads 0).
  static AxisReader channel(const std::int32_t* values, double divisor);
  // values[i * stride] (null values read 0).
  static AxisReader doubles(const double* values, std::int64_t stride);
  double operator()(std::int64_t i) const {
    if (kind_ == Kind::Magnitude) {
      const double a = (c_[0][i] - off_[0]) * div_, b = (c_[1][i] - off_[1]) * div_, d = (c_[2][i] - off_[2]) * div_;
      return std::sqrt(a * a + b * b + d * d);
    }
    if (kind_ == Kind::Channel) return (c_[0][i] - off_[0]) * div_;
    if (kind_ == Kind::Doubles) return d_[i * stride_];
    return 0.0;
  }

 private:
  enum class Kind { Zero, Channel, Magnitude, Doubles };
  Kind kind_ = Kind::Zero;
  std::array<const std::int32_t*, 3> c_{};
  std::array<double, 3> off_{};
  double div_ = 0;  // 1 / divisor
  const double* d_ = nullptr;
  std::int64_t stride_ = 1;
};

// The event filter: sky-sphere cell selected and the marked-event test. A cell value outside the
// selection table filters nothing (no such cell can be deselected).
struct EventFilter {
  const std::int32_t* sky_cell = nullptr;
  const std::int32_t* marked = nullptr;
  std::span<const std::uint8_t> selected;  // kSkySphereCells flags; empty: all selected
  int marked_events_filter = 0;             // 0 none, 1-9 that value, 10 any value above 0
  bool all_selected = true;                 // every flag set: the sky test passes every event

  EventFilter(const SplitView& split, std::span<const std::uint8_t> sky_selected, int filter);
  bool pass(std::int64_t i) const {
    const std::int32_t m = marked[i];
    const bool marked_ok = marked_events_filter == 0 || m == marked_events_filter || (marked_events_filter == 10 && m > 0);
    if (!marked_ok) return false;
    if (all_selected) return true;
    const std::int32_t c = sky_cell[i];
    return c < 0 || static_cast<std::size_t>(c) >= selected.size() || selected[static_cast<std::size_t>(c)] != 0;
  }
};

// The start and stop label: "hh:mm:ss.mmm dd/mm/yyyy" with a leading 0 on each of the six
// numbers below 10, milliseconds as a point and three digits.
std::string time_label(int hour, int minute, int second, int millisecond, int day, int month, int year);
std::string time_label_of_event(const SplitView& split, std::int64_t i);

// Holds start_event and stop_event to the split's events (an empty split leaves 0, -1).
void clip_range(Visualisation& v, std::int64_t n);

// Index of the last of the first `count` points whose reference lies below `left`, or -1. The
// references rise (never fall) with the point index.
std::int64_t last_point_before(std::span<const std::int32_t> reference, std::int64_t count, std::int64_t left);

// Axis entry 48 of the point builders: (i - (stop - start) / 2 - start) / (stop - start) x 2, the
// halving in integers; 0 when the range holds one event.
double time_axis_value(std::int64_t i, std::int64_t start, std::int64_t stop);

// ---- colours ----

// The marked-event colour of value m (1 ... entries): entry m - 1 of the table, each / 255;
// false (black) for m = 0 and values beyond the table.
bool marked_event_colour(int m, std::span<const std::array<std::int32_t, 3>> table, double rgb[3]);

// Colour-map entry of v in 0 ... 1 (trunc(999 v)) of map `map` of `bank` (kColourmapBankValues);
// black when the map lies outside the bank.
void colourmap_rgb(std::span<const double> bank, int map, double v, double rgb[3]);
// Entry `entry` (held to 0 ... 999) of map `map`; black where the bank has no such map.
void colourmap_entry_rgb(std::span<const double> bank, int map, int entry, double rgb[3]);

// What the colour list's entries beyond the 48 common ones mean for a builder.
struct ColourList {
  int marked = 48;        // marked-event value (-1: no such entry)
  int time_fraction = 49; // (i - start) / (stop - start + 1)
  int differential = 50;  // this entry and above: differential row (entry - differential)
  int altitude_change = -1;  // altitude change / 100 (-1: no such entry)
  // Marked events take their own colours unless the instance follows the working map (on), or
  // unless it colours by user limits (off).
  bool marked_unless_dyncolour = false;
};
inline constexpr ColourList kDotPlotColourList{48, 49, 50};
inline constexpr ColourList kBallColourList{-1, 48, 49};
inline constexpr ColourList kXyzColourList{49, 50, 51, 48, true};

struct ColourInputs {
  std::span<const double> bank;     // colourmap_bank_array
  std::span<const double> working;  // colourmap_bank, the working map
  std::span<const std::array<std::int32_t, 3>> marked_colours;
  std::span<const double> differentials;  // rows of n values
  MagnetometerOffsets mag;
};

struct PointRows {
  std::span<double> xyz, rgba, target, origin;  // 3, 4, 3, 3 per row
  std::span<std::int32_t> reference;
  std::int64_t rows() const { return static_cast<std::int64_t>(reference.size()); }
};

// The dot-plot colour rule over the events of [start_event, stop_event] that pass `filter`, in
// point order. Writes limits_2d3d entries 6 and 7 (values that are not finite set no limit). A
// colour value that is not finite takes v = 1.
void point_colours(const SplitView& split, const EventFilter& filter, const ColourInputs& in, const ColourList& list,
                   Visualisation& v, PointRows rows);
// The same rule with the colour value read from `source` (a day-store slot) in place of the
// colour list's entry; marked events take no colours of their own.
void point_colours_from(const SplitView& split, const EventFilter& filter, const AxisReader& source,
                        const ColourInputs& in, Visualisation& v, PointRows rows);
// The same rule over the events of the first point_count rows (start_event + reference). With
// `histogram` (kAxisHistCells cells, its first axis_hist_bins zeroed here) each colour value adds 1
// to its bin; the smallest and largest count go to axis_hist_limits 6 and 7.
void point_colours_of_rows(const SplitView& split, const ColourInputs& in, const ColourList& list, Visualisation& v,
                           PointRows rows, std::span<float> histogram = {});

// ---- type 1 ----
struct DotPlotInputs {
  SplitView split;
  MagnetometerOffsets mag;
  std::span<const std::uint8_t> sky_selected;
  std::int64_t left_white_line = 0;  // values_slider_value
};
// The points of the X or X-Y dot plot (after the common opening) and their colours. Writes
// point_count, limits_2d3d 0-3, white_line_point, morph_origin_ready; returns the four data
// limits (x min, x max, y min, y max).
std::array<double, 4> build_dotplot_1d2d(const DotPlotInputs& in, const ColourInputs& colours, Visualisation& v,
                                         PointRows rows);
// Where a value of axis 0 (x) or 1 (y) sits in the X or X-Y dot plot, by the scale mode: value x 0.5
// in mode 0; in modes 1 and 2 the value within the automatic (limits_2d3d 0-3) or the user's
// limits (8-11) mapped onto -0.5 ... 0.5. With one channel the value lies on y.
double dotplot_scene_position(const Visualisation& v, int axis, double value);

// ---- type 3 ----
inline constexpr int kPassDataVectors = 9;
// `pass_data`: 9 vectors of 3 doubles per event, vector-major: component c of vector k at event
// i is at (k n + i) 3 + c; every value / 4096.
void fill_pass_data_acc(const SplitView& split, std::span<double> pass_data);  // vectors 0, 2
void fill_pass_data_mag(const SplitView& split, const MagnetometerOffsets& mag, const MagnetometerOffsets& speed,
                        std::span<double> pass_data);  // vectors 1, 3, 4, 7, 8

struct BallInputs {
  SplitView split;
  MagnetometerOffsets mag;
  std::span<const std::uint8_t> sky_selected;
  std::span<const double> pass_data;
  std::int64_t left_white_line = 0;
};
// The ball: direction of the selected vector, radius 1 + k (h - min) / (max - min); a zero vector
// is the origin. Writes point_count, limits_2d3d 0 and 1 (floating height limits),
// white_line_point, morph_origin_ready; then the colours.
void build_ball(const BallInputs& in, const ColourInputs& colours, Visualisation& v, PointRows rows);

}  // namespace trevant
