// Where the controls of the smaller derived channels, the differential channels and the
// behaviour builder's services sit: one table per page, in the order the settings are described,
// laid out by place_rows. Every control gets its designer name as its tooltip.
#include <utility>
#include <vector>

#include "analysis/derived_state.h"
#include "analysis/differential_state.h"
#include "analysis/pressure_ops.h"
#include "app/app.h"
#include "behaviour/behaviour_state.h"

namespace trevant {

namespace {
// The same page name as the acceleration table's, so these rows join that page.
constexpr const char* kDerivedPage = "tab_derived_channels";
constexpr const char* kDifferentialPage = "tab_differential_channels";
constexpr const char* kBuilderPage = "tab_expression_builder";

// Sets each row's tooltip to a copy of its control's name and skips rows without a control; it
// only touches tooltips, so it can run before or after placement.
void tool_tips(const std::vector<platform::PageRow>& rows) {
  for (const auto& r : rows)
    if (r.control) r.control->set_tool_tip(std::string(r.control->name()));
}
}  // namespace

// Adds the three pages when they are absent, then lays out four tables in turn: the derived
// channels, the Keller panel, the differentials and the builder. Each table's controls get their
// tooltips right after it is placed.
void place_derived_pages(App& app) {
  // The three pages sit on the main tab control, after those already there.
  auto& tabs = app.main_window.tabControl1;
  // Pairs of page name and caption, added in this order after the existing pages.
  const std::pair<const char*, const char*> pages[] = {{kDerivedPage, "Derived channels"},
                                                       {kDifferentialPage, "Differential channels"},
                                                       {kBuilderPage, "Behaviour builder"}};
  // A page_index below 0 means the page is missing, so calling this again adds no duplicate page.
  for (const auto& [name, caption] : pages)
    if (tabs.page_index(name) < 0) tabs.add_page(name, caption);

  DerivedState& s = app.derived;
  // Group titles of the derived page, one local each, so that every row of a group shares the same
  // text.
  const char* pr = "Pressure";
  const char* md = "Median filters";
  const char* an = "Analogue input";
  const char* ms = "Magnetic speed sensor";
  const char* va = "Variance";
  const char* pp = "PPAM";
  const char* th = "Seconds per minute histogram";
  // Pressure takes rows 0 to 4, the median filters rows 0 to 3 and PPAM rows 0 to 5, with the four
  // polynomial coefficients together on row 1. The seconds histogram takes rows 0 to 2, and its
  // chart sits alone on row 2.
  const std::vector<platform::PageRow> derived = {
      {&s.pressure_smoothing_slider, "Pressure smoothing (events)", pr, 0},
      {&s.pressure_smoothing_tb, "", pr, 0},
      {&s.pressure_smoothing_set, "", pr, 0},
      {&s.pressure_smooth_set_cb, "", pr, 0},
      {&s.alt_press_delta_step_tb, "Change step d (events)", pr, 1},
      {&s.ground_pressure, "Ground pressure (hbar)", pr, 2},
      {&s.ground_pressure_set_button, "", pr, 2},
      {&s.pressure_ground_air_set_button, "Smoothing and ground pressure", pr, 2},
      {&s.pressure_subtract_tb, "Subtract on load (hbar)", pr, 3},
      {&s.pressure_subtract_set_button, "", pr, 3},
      {&s.pressure_is_depth_not_barometric_cb, "", pr, 4},
      {&s.depth_is_metres_not_pressure_cb, "", pr, 4},
      {&s.median_filter_window, "Median window (events, odd)", md, 0},
      {&s.button9, "", md, 0},
      {&s.geomag_median_filter_slider, "Median window (events)", md, 1},
      {&s.gps_mean_velocity_median_window_tb, "Second median window (events)", md, 2},
      {&s.gps_mean_velocity_median_window_button, "", md, 2},
      {&s.gps_mean_velocity_median_window_cb, "", md, 2},
      {&s.gps_mean_velocity_median_window_slider, "Second median window (events)", md, 3},
      {&s.analogue_smoothing_slider, "Analogue smoothing (events)", an, 0},
      {&s.analogue_smoothing_tb, "", an, 0},
      {&s.analogue_smoothing_button, "", an, 0},
      {&s.mag_speed_smooth_slider, "Speed sensor smoothing (events)", ms, 0},
      {&s.mag_speed_smooth_tb, "", ms, 0},
      {&s.mag_speed_smooth_set, "", ms, 0},
      {&s.variance_combo, "Variance of", va, 0},
      {&s.variance_width_tb, "Window (events)", va, 1},
      {&s.variance_channel_set_button, "", va, 1},
      {&s.ppam_combo, "PPAM source", pp, 0},
      {&s.ppam_invert_cb, "", pp, 0},
      {&s.pam_ax3_tb, "a (x^3)", pp, 1},
      {&s.pam_bx2_tb, "b (x^2)", pp, 1},
      {&s.pam_cx_tb, "c (x)", pp, 1},
      {&s.pam_d_tb, "d", pp, 1},
      {&s.pam_minimum_pitch_tb, "Lower limit of x", pp, 2},
      {&s.pam_minimum_pitch_vedba_val_tb, "Value below the limit (g)", pp, 2},
      {&s.calculate_pam_button, "", pp, 3},
      {&s.ppam_smoothing_slider, "PPAM smoothing (events)", pp, 4},
      {&s.ppam_smoothing_tb, "", pp, 4},
      {&s.ppam_smoothing_button, "", pp, 4},
      {&s.pam_amplitude_scale_tb, "PPAM drawing scale", pp, 5},
      {&s.generate_seconds_show_button, "", th, 0},
      {&s.generate_seconds_whitelines_cb, "", th, 1},
      {&s.generate_seconds_hist_button, "", th, 1},
      {&s.generate_seconds_close_button, "", th, 1},
      {&s.generate_seconds_chart, "Runs of equal seconds (events per second)", th, 2},
  };
  // Placement first, then tooltips, over the same rows.
  platform::place_rows(kDerivedPage, derived);
  tool_tips(derived);
  // The range choice sits in its panel on the Input/Output page, which the card analysis shows
  // for Keller sensors and "Set" hides again.
  platform::place_rows("tab_file_select", {{&s.keller_depth_choice_panel, "Depth sensor range:", "Depth sensor", 0}});
  // The panel's contents are the three range choices and the Set button, all on row 0 with no
  // caption or group title.
  const std::vector<platform::PageRow> keller{
      {&s.keller_depth_choice_10, "", "", 0},
      {&s.keller_depth_choice_30, "", "", 0},
      {&s.keller_depth_choice_100, "", "", 0},
      {&s.keller_depth_choice_set_button, "", "", 0},
  };
  // The panel's own name serves as the container, in the way a page name does for the tables
  // above.
  platform::place_rows("keller_depth_choice_panel", keller);
  tool_tips(keller);

  // The differential page takes its controls from the app's differential state.
  DifferentialState& d = app.differentials;
  const char* src = "Sources and selections";
  const char* ed = "Differential shown";
  const char* tp = "Turning points";
  // Row 0 of the sources group holds the three check lists side by side. The shown-differential
  // group runs from row 0 to row 7 and the turning points from row 0 to row 6.
  const std::vector<platform::PageRow> diffs = {
      {&d.differential_channels_channels_enable_cbl, "Sources", src, 0},
      {&d.differential_channels_channels_selected_cbl, "Selected", src, 0},
      {&d.differential_channels_channels_view_cbl, "Shown", src, 0},
      {&d.differential_channels_stepping_tb, "Range R (events)", src, 1},
      {&d.differential_channels_moveon_tb, "Event step (events)", src, 1},
      {&d.differential_channels_channels_add_to_selected_button, "", src, 1},
      {&d.differentials_clear_selected_button, "", src, 1},
      {&d.differential_channels_process_button, "", src, 1},
      {&d.differential_channels_colour_select_combo, "Differential", ed, 0},
      {&d.differential_channels_colour_select_rect, "", ed, 0},
      {&d.differential_channels_colour_select_button, "", ed, 0},
      {&d.differential_channels_offset_slider, "Offset", ed, 1},
      {&d.differential_channels_amplitude_slider, "Amplitude", ed, 2},
      {&d.differential_channels_smoothing_slider, "Smoothing (events)", ed, 3},
      {&d.differential_channels_smoothing_tb, "", ed, 3},
      {&d.differential_channels_smoothing_set_button, "", ed, 3},
      {&d.differential_channels_absolute_cb, "", ed, 4},
      {&d.differential_channels_coeffs_tb, "Coefficient", ed, 5},
      {&d.differential_channels_coeffs_button, "", ed, 5},
      {&d.differentials_live_range_tb, "Range R (events)", ed, 6},
      {&d.differentials_live_range_set_button, "", ed, 6},
      {&d.turning_points_button, "", ed, 7},
      {&d.diffs_turning_points_combo, "Differential", tp, 0},
      {&d.diffs_turning_points_neg_cb, "", tp, 1},
      {&d.diffs_turning_points_pos_cb, "", tp, 1},
      {&d.diffs_turning_points_mark_events_cb, "", tp, 1},
      {&d.turning_points_deviation_slider, "Threshold (% of largest)", tp, 2},
      {&d.diff_deviation_percent, "%", tp, 2},
      {&d.diff_deviation_max_value, "Largest", tp, 2},
      {&d.turning_points_width_slider, "Width (events)", tp, 3},
      {&d.turning_points_width_tb, "", tp, 3},
      {&d.turning_points_width_tb_set_button, "", tp, 3},
      {&d.turning_points_broaden_slider, "Broaden (events)", tp, 4},
      {&d.turning_points_broaden_tb, "", tp, 4},
      {&d.turning_points_broaden_tb_set_button, "", tp, 4},
      {&d.turning_points_hist_bins_cb, "", tp, 5},
      {&d.turning_points_hist_bins_slider, "Histogram bins", tp, 5},
      {&d.turning_points_hist_bins_tb, "", tp, 5},
      {&d.turning_points_hist_bins_set_button, "", tp, 5},
      {&d.turning_points_convert_to_marked_events_button, "", tp, 6},
      {&d.diffs_turning_points_close_button, "", tp, 6},
  };
  // Placed, then given tooltips, like the derived table.
  platform::place_rows(kDifferentialPage, diffs);
  tool_tips(diffs);

  // The builder page takes its controls from the behaviour state.
  BehaviourState& b = app.behaviour;
  const char* ts = "Time series";
  const char* ft = "Spectral term";
  // Three groups: the time-series sequence with its live-track box, the spectral term's four
  // settings on two rows, and the differential choice with its button on one row.
  const std::vector<platform::PageRow> builder = {
      {&b.expression_builder_time_series_tb, "Sequence (start, length, ... per element)", ts, 0},
      {&b.expression_builder_time_series_live_track_cb, "", ts, 1},
      {&b.expression_build_fft_freq_min_tb, "Lowest frequency (Hz)", ft, 0},
      {&b.expression_build_fft_freq_max_tb, "Highest frequency (Hz)", ft, 0},
      {&b.expression_build_fft_amplitude_threshold_tb, "Amplitude threshold", ft, 1},
      {&b.expression_build_fft_window_width_tb, "Window width (events)", ft, 1},
      {&b.expression_build_diffchan_combo, "Differential", "Differential channels", 0},
      {&b.expression_build_diffchan_button, "", "Differential channels", 0},
  };
  platform::place_rows(kBuilderPage, builder);
  // Gives the builder's controls their tooltips, the last step of the layout.
  tool_tips(builder);
}

}  // namespace trevant
