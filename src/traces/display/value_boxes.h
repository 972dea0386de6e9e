// The value boxes: every displayed value at the two white lines in physical units, minimum,
// maximum and mean of five channels between the lines, the differential rows, the positions of
// the lines in the split and the file, the times at the lines and the time between them, the
// white-line range statistics, and the values table of the 3-D scene.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/range_stats.h"
#include "platform/control.h"

namespace trevant {

class App;

// One date and time of day: what the time channels hold at an event.
struct EventTime {
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// "hh:mm:ss.s": hours, minutes and whole seconds below 10 with a leading "0"; the seconds with
// their fraction, at most 15 significant digits and no trailing zeros.
std::string time_of_day_text(const EventTime& t);
// The time between the lines as "d:hh:mm:ss.s". The span comes from the full dates, so lines in
// different months or years give the true span; lines in either order give the same text.
std::string time_delta_text(const EventTime& left, const EventTime& right);

// Differential rows: as many as the selection list admits.
inline constexpr int kDifferentialRowsSelectable = 100;
// White-line ranges from this many events use block summaries.
inline constexpr std::int64_t kRangeSummariesFrom = 65536;

// Per processed differential row (the rows of the differential page, `rows` of `events` each, one
// after the other) and per block of kBlock events: the sum and the sum of absolute values. A
// range then costs its partial blocks at the two ends and one step per whole block.
struct DifferentialBlocks {
  static constexpr std::int64_t kBlock = 1024;
  const double* data = nullptr;  // the rows they were built from
  std::int64_t events = 0;
  int rows = 0;
  std::vector<double> sums, abs_sums;  // row-major: row r, block b at r x blocks + b
  bool holds(const double* d, std::int64_t n, int r) const { return data && data == d && events == n && rows == r; }
  void build(const double* d, std::int64_t n, int r);
  // Sum and sum of absolute values of row r over first .. last (both included).
  std::pair<double, double> over(int r, std::int64_t first, std::int64_t last) const;
};

struct ValueBoxesState {
  // The per-line values, range statistics and positions, by field name (for example
  // "accx_val_Text", "vedba_min_disp_Text", "trace_position_total_Text").
  std::map<std::string, double> fields;
  RangeStats range;  // calculate_vedba_sum's fields
  // Block summaries of the channels and differential rows for white-line moves over long ranges.
  // A refresh in a pass that did not move a white line may follow a change of the channels: it
  // drops them, and builds them again from the channels as they are when its range is long.
  RangeSums range_sums;
  DifferentialBlocks differential_blocks;
  // Four per differential row: left, right, mean and mean of absolute values between the lines.
  std::vector<double> differential_channels_left_right_whitelines_values =
      std::vector<double>(4 * kDifferentialRowsSelectable, 0.0);
  // The switches of the range statistics and of the heading rows on the display page, "Metres?"
  // on the derived-channels page and the differential rows' switch on the differential page,
  // with their `_val` caches (kept by the main loop's pass). The controls belong to the
  // application object (made by install_value_boxes; null before).
  platform::CheckBox *acc_vec_sum_disp_mean_min_max_cb = nullptr, *vedba_disp_mean_min_max_cb = nullptr,
                     *vesba_disp_mean_min_max_cb = nullptr, *pitchroll_disp_mean_min_max_cb = nullptr,
                     *disp_heading = nullptr, *disp_press_metres = nullptr,
                     *differential_channels_display_on_overlay_cb = nullptr;
  bool acc_vec_sum_disp_mean_min_max_cb_val = false, vedba_disp_mean_min_max_cb_val = false,
       vesba_disp_mean_min_max_cb_val = false, pitchroll_disp_mean_min_max_cb_val = false, disp_heading_val = false,
       disp_press_metres_val = false, differential_channels_display_on_overlay_cb_val = false;
  // The main loop's pass whose redraw step "calculate_vedba_sum" filled `range` (-1: none): the
  // value boxes of that pass keep its fields.
  std::int64_t range_pass = -1;
  // Whether the cumulative heading was asked for when the range statistics were last taken.
  bool cumulative_heading_asked = false;

  // The values table of the 3-D scene: per group its row count and kinds, its row labels, and
  // the values of the last pass.
  std::vector<std::vector<std::int32_t>> _3d_display_overlay_values_struct_values;
  std::vector<std::vector<std::string>> _3d_display_overlay_values_struct_row_labels;
  std::vector<std::vector<double>> _3d_display_overlay_values_struct_variables_values;
};

// Fills the fixed lists of the values table (40 groups).
void build_overlay_values_lists(ValueBoxesState& s);

// One pass; nothing unless both white lines lie inside the split.
void update_text_value_boxes_with_slider_and_time_position(App& app, ValueBoxesState& s);

// The white-line range statistics over split events first .. last (either order) with the
// settings the value boxes use (the static window, the pressure sensor, "Metres?", the ground
// pressure), the circular mean headings included: what an export writes beside its rows.
RangeStats range_statistics_over(const App& app, std::int64_t first, std::int64_t last);

// Puts the value boxes into the main loop's redraw and set-up steps (once); value_boxes_state
// gives the state to tests and to the overlay (null before installation).
void install_value_boxes(App& app);
ValueBoxesState* value_boxes_state(App& app);
const ValueBoxesState* value_boxes_state(const App& app);

}  // namespace trevant
