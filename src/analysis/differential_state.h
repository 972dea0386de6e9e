// The differential channels: the selections, the processed rows, the per-differential display
// settings and the turning points, with the controls of the differential page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/control.h"

namespace trevant {

// The most selections (and processed rows) the tables hold; per-differential display settings
// exist for as many. Adding beyond it is refused with kDifferentialLimitMessage.
inline constexpr int kDifferentialSelectionsMax = 100;
inline constexpr const char* kDifferentialLimitMessage = "No more differential channels can be selected (100 at most)";

// What is drawn and read of one processed differential.
struct DifferentialDisplay {
  int offset = 500;       // 0-1200
  int amplitude = 75;     // 0-2000
  int smoothing = 1;      // 1-300
  bool absolute = false;
  std::array<int, 3> colour{128, 128, 128};  // red, green, blue
  double coeff_viewed = 1.0;
};

struct DifferentialState {
  explicit DifferentialState(platform::ControlRegistry& r);

  // Rows, one of `target_events` values per selection, in selection order: row k at k x
  // target_events plus the event.
  std::vector<double> differential_channels_array;
  // Per selection.
  std::vector<int> differential_selected_list_items;        // position in the source list
  std::vector<int> differential_selected_list_diff_values;  // the range R
  std::vector<int> differential_actual_diff_values;         // R as last processed
  int differential_selected_list_items_count = 0;
  // Per processed row.
  std::vector<int> differential_channels_array_channels;   // channel code
  std::vector<double> differential_channels_array_divisor;
  std::vector<double> row_coeffs;                         // coefficient of the row's source
  // Display settings, one per differential.
  std::vector<DifferentialDisplay> display = std::vector<DifferentialDisplay>(kDifferentialSelectionsMax);
  std::vector<double> differential_channels_coeffs = std::vector<double>(61, 1.0);  // per base source
  std::vector<bool> differential_process_selected_store;  // saved ticks of the view list
  // Work buffers of the processing, one value per event, kept between runs.
  std::vector<double> differential_channels_array_smoothing_temp;
  std::vector<double> differential_source_temp;
  int differential_channels_used_val = 0;

  // Turning points.
  std::vector<std::int32_t> turning_point_array;
  std::vector<std::int32_t> turning_point_hist_array = std::vector<std::int32_t>(1000, 0);
  double diffs_turning_point_threshold = 0;
  std::int64_t diffs_turning_points_min_gap = 0, diffs_turning_points_max_gap = 0;
  std::int32_t diffs_turning_points_max = 0;
  int diffs_turning_points_peak_at = 0;
  double diffs_turning_points_mean = 0, diffs_turning_points_stddev = 0;

  // Cached values.
  int differential_channels_colour_select_combo_val = -1;
  int differential_channels_offset_slider_val = 500;
  int differential_channels_amplitude_slider_val = 75;
  int differential_channels_smoothing_slider_val = 1;
  bool differential_channels_absolute_cb_val = false;
  bool diffs_turning_points_neg_cb_val = false, diffs_turning_points_pos_cb_val = false,
       diffs_turning_points_mark_events_cb_val = false, turning_points_hist_bins_cb_val = false;
  int turning_points_deviation_slider_val = 10, turning_points_width_slider_val = 10,
      turning_points_broaden_slider_val = 1, turning_points_hist_bins_slider_val = 50;
  int diffs_turning_points_combo_val = -1;

  // The differential page.
  platform::CheckedListBox differential_channels_channels_enable_cbl;
  platform::CheckedListBox differential_channels_channels_selected_cbl;
  platform::CheckedListBox differential_channels_channels_view_cbl;
  platform::TextBox differential_channels_stepping_tb;
  platform::TextBox differential_channels_moveon_tb;
  platform::Button differential_channels_channels_add_to_selected_button;  // "Add"
  platform::Button differentials_clear_selected_button;
  platform::Button differential_channels_process_button;  // "Process channels"
  platform::ComboBox differential_channels_colour_select_combo;
  platform::Swatch differential_channels_colour_select_rect;
  platform::Button differential_channels_colour_select_button;  // "Pick colour"
  platform::TrackBar differential_channels_offset_slider;     // 0-1200
  platform::TrackBar differential_channels_amplitude_slider;  // 0-2000
  platform::TrackBar differential_channels_smoothing_slider;  // 1-300
  platform::TextBox differential_channels_smoothing_tb;
  platform::Button differential_channels_smoothing_set_button;
  platform::CheckBox differential_channels_absolute_cb;
  platform::TextBox differential_channels_coeffs_tb;
  platform::Button differential_channels_coeffs_button;  // "Set channel amplitude coefficient"
  platform::TextBox differentials_live_range_tb;
  platform::Button differentials_live_range_set_button;
  // Turning points.
  platform::Button turning_points_button;
  platform::Panel diffs_turning_points_panel;
  platform::ComboBox diffs_turning_points_combo;
  platform::CheckBox diffs_turning_points_neg_cb;  // "Identify +ve turning points"
  platform::CheckBox diffs_turning_points_pos_cb;  // "Identify -ve turning points"
  platform::CheckBox diffs_turning_points_mark_events_cb;
  platform::CheckBox turning_points_hist_bins_cb;
  platform::TrackBar turning_points_deviation_slider;  // 0-100 %
  platform::TrackBar turning_points_width_slider;      // 0-1000
  platform::TrackBar turning_points_broaden_slider;    // 0-99
  platform::TrackBar turning_points_hist_bins_slider;  // 2-100
  platform::TextBox turning_points_width_tb;
  platform::Button turning_points_width_tb_set_button;
  platform::TextBox turning_points_broaden_tb;
  platform::Button turning_points_broaden_tb_set_button;
  platform::TextBox turning_points_hist_bins_tb;
  platform::Button turning_points_hist_bins_set_button;
  platform::Label diff_deviation_percent;
  platform::Label diff_deviation_max_value;
  platform::Button turning_points_convert_to_marked_events_button;
  platform::Button diffs_turning_points_close_button;
};

}  // namespace trevant
