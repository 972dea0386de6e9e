// State of the multi-trace display: the view range with its three bars and read-outs, the
// display settings (undersampling, averaging, bar mode, line thickness, backgrounds, gridlines),
// the trace colour scheme with its editor, and the switches, selectors and sliders of every
// trace. The controls of the trace rows are made from the row table when the display is
// installed (install.h); their `_val` caches live in `vals` under the control's name.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/control.h"
#include "app/envelopes.h"

namespace trevant {

class App;

// Colours the bookmark shading reads from the bookmark store. Empty functions: no colour.
struct BookmarkColourSource {
  // Bookmark b (0-based): red, green, blue, alpha in 0 to 1.
  std::function<bool(std::int64_t b, double rgba[4])> bookmark_colour;
  // Category c: red, green, blue in 0 to 255.
  std::function<bool(int c, int rgb[3])> category_colour;
  // Marked-event colour m (0-based): red, green, blue.
  std::function<bool(int m, int rgb[3])> marked_event_colour;
};

inline constexpr int kColourSchemeEntries = 101;

struct TraceDisplayState {
  // Per channel the extremes over blocks of events that the raw mode draws long columns from.
  EnvelopeCache envelopes;
  // The Kalman heading's difference from the smoothed heading, per event, for the same purpose.
  KeptSeries kalman_difference;
  explicit TraceDisplayState(platform::ControlRegistry& r)
      : Left_extreme(r, "Left_extreme", 0, 0, 0),
        Right_extreme(r, "Right_extreme", 0, 0, 0),
        Centre_bar(r, "Centre_bar", 0, 0, 0),
        slider3_val(r, "slider3_val"),
        slider1_time(r, "slider1_time"),
        slider2_time(r, "slider2_time"),
        slider3_time(r, "slider3_time"),
        axis_sliders_groupbox(r, "axis_sliders_groupbox", "Axis sliders"),
        data_resolution_averaging(r, "data_resolution_averaging", 2, 80, 10),
        data_resolution_averaging_tb(r, "data_resolution_averaging_tb", "10"),
        data_resolution_averaging_tb_set(r, "data_resolution_averaging_tb_set", "Set"),
        data_resolution(r, "data_resolution", 1, 3000, 4),
        data_resolution_textbox(r, "data_resolution_textbox", "1"),
        undersampled_set_button(r, "undersampled_set_button", "Set"),
        set_sampling_cb(r, "set_sampling_cb"),
        undersample_cb(r, "undersample_cb", "Undersample", true),
        enable_speed(r, "enable_speed", "Visual averaging"),
        undersampling_dynamic_cb(r, "undersampling_dynamic_cb", "Dynamically adjust undersampling visually", true),
        display_2d_traces_cb(r, "display_2d_traces_cb", "Display 2D traces", true),
        solid_lines(r, "solid_lines", "Solid lines"),
        mag_solid(r, "mag_solid", "Solid lines"),
        thickness(r, "thickness", 1, 10, 1),
        line_thickness_tb(r, "line_thickness_tb", "1"),
        diff_amp(r, "diff_amp", "1"),
        diff_amp_mag(r, "diff_amp_mag", "1"),
        set_diff_amp(r, "set_diff_amp", "Set diff amp values"),
        white_background(r, "white_background", "White background?", true),
        overlay_full_acc(r, "overlay_full_acc", "Display the full split of acceleration"),
        slider1_offset2(r, "slider1_offset2", 0, 2000, 100),
        extend_hours(r, "extend_hours", "View incrementing hours"),
        extend_minutes(r, "extend_minutes", "View incrementing minutes"),
        extend_seconds(r, "extend_seconds", "View incrementing seconds"),
        bookmarks_hide_cb(r, "bookmarks_hide_cb", "Hide bookmarks"),
        bookmarking_inbetweeners(r, "bookmarking_inbetweeners", "Highlight inbetweeners"),
        bookmark_fill_between_limit_lines_cb(r, "bookmark_fill_between_limit_lines_cb", "Fill between bookmark lines",
                                             true),
        bookmark_limit_lines_cb(r, "bookmark_limit_lines_cb", "Show bookmark limit lines (2D)", true),
        bookmark_enhance_cb(r, "bookmark_enhance_cb", "Enhance Bookmark fill"),
        colour_2D_by_bookmark_cb(r, "colour_2D_by_bookmark_cb", "Colour 2D by bookmark colour"),
        colour_2D_by_category_cb(r, "colour_2D_by_category_cb", "Colour 2D by category colour"),
        gridlines_view_cb(r, "gridlines_view_cb", "Gridlines"),
        gridlines_view_acc_cb(r, "gridlines_view_acc_cb", "Acceleration gridlines", true),
        gridlines_view_vedba_cb(r, "gridlines_view_vedba_cb", "VeDBA/VeSBA/ODBA/Animal-g gridlines"),
        grid_range(r, "grid_range", 0, 20, 2),
        gridlines(r, "gridlines", 0, 255, 200),
        grid_lines_grad(r, "grid_lines_grad", 0, 100, 50),
        grad_thickness(r, "grad_thickness", 1, 10, 1),
        colourscheme_2d(r, "colourscheme_2d"),
        colourscheme_2d_red(r, "colourscheme_2d_red", 0, 255, 0),
        colourscheme_2d_green(r, "colourscheme_2d_green", 0, 255, 0),
        colourscheme_2d_blue(r, "colourscheme_2d_blue", 0, 255, 0),
        colourscheme_2d_rect(r, "colourscheme_2d_rect"),
        colour_scheme_reset_defaults(r, "colour_scheme_reset_defaults", "Reset to defaults"),
        colour_scheme_save(r, "colour_scheme_save", "Save colour scheme"),
        colour_scheme_load(r, "colour_scheme_load", "Load colour scheme"),
        split_filename(r, "split_filename"),
        split_counter(r, "split_counter", "1") {
    place_controls();
  }
  // Writes the page tables of these controls (display_page_layout.cpp).
  void place_controls();

  // View range: first, last and centre event of the view (the first two live with the main
  // loop: app.mainloop.Left_extreme_value, Right_extreme_value, target_range).
  platform::TrackBar Left_extreme;
  platform::TrackBar Right_extreme;
  platform::TrackBar Centre_bar;
  std::int32_t Centre_bar_value = 0;
  // The read-outs of the view that the values overlay prints: its first and last event and its
  // length in events.
  double slider1_val_Text = 0;
  double slider2_val_Text = 0;
  double values_slider_delta_Text = 0;
  platform::TextBox slider3_val;
  platform::TextBox slider1_time;
  platform::TextBox slider2_time;
  platform::TextBox slider3_time;
  platform::GroupBox axis_sliders_groupbox;
  std::int32_t pipe_limits[2] = {0, 0};
  std::int64_t gps_first_coord = 0;
  std::int64_t gps_last_coord = 0;

  // Display settings.
  platform::TrackBar data_resolution_averaging;  // "Degree of averaging"
  platform::TextBox data_resolution_averaging_tb;
  platform::Button data_resolution_averaging_tb_set;
  platform::TrackBar data_resolution;  // undersampling step t (text 1 is step 4)
  platform::TextBox data_resolution_textbox;
  platform::Button undersampled_set_button;
  platform::CheckBox set_sampling_cb;
  platform::CheckBox undersample_cb;
  platform::CheckBox enable_speed;
  platform::CheckBox undersampling_dynamic_cb;
  platform::CheckBox display_2d_traces_cb;
  platform::CheckBox solid_lines;
  platform::CheckBox mag_solid;
  platform::TrackBar thickness;
  platform::TextBox line_thickness_tb;
  platform::TextBox diff_amp;
  platform::TextBox diff_amp_mag;
  platform::Button set_diff_amp;
  platform::CheckBox white_background;
  platform::CheckBox overlay_full_acc;
  platform::TrackBar slider1_offset2;
  platform::CheckBox extend_hours, extend_minutes, extend_seconds;
  platform::CheckBox bookmarks_hide_cb, bookmarking_inbetweeners, bookmark_fill_between_limit_lines_cb,
      bookmark_limit_lines_cb, bookmark_enhance_cb, colour_2D_by_bookmark_cb, colour_2D_by_category_cb;
  platform::CheckBox gridlines_view_cb, gridlines_view_acc_cb, gridlines_view_vedba_cb;
  platform::TrackBar grid_range, gridlines, grid_lines_grad, grad_thickness;

  int data_resolution_value = 4;
  bool set_sampling_cb_val = false;
  bool undersample_val = true;
  bool enable_speed_val = false;
  bool undersampling_dynamic_cb_val = true;
  bool display_2d_traces_cb_val = true;
  bool solid_lines_val = false;
  bool mag_solid_val = false;
  int thickness_value = 1;
  std::int32_t diff_amp_val = 1;
  std::int32_t diff_amp_mag_val = 1;
  bool white_background_val = true;  // the main loop clears the trace images to white
  bool overlay_full_acc_val = false;
  int slider1_offset2_val = 100;
  bool extend_hours_val = false, extend_minutes_val = false, extend_seconds_val = false;
  bool bookmarks_hide_cb_val = false, bookmarking_inbetweeners_val = false,
       bookmark_fill_between_limit_lines_cb_val = true, bookmark_limit_lines_cb_val = true,
       bookmark_enhance_cb_val = false, colour_2D_by_bookmark_cb_val = false, colour_2D_by_category_cb_val = false;
  bool gridlines_view_cb_val = false, gridlines_view_acc_cb_val = true, gridlines_view_vedba_cb_val = false;
  int grid_range_value = 2, gridlines_value = 200, grid_lines_grad_value = 50, grad_thickness_value = 1;
  static constexpr int data_scale = 40;  // bottom margin of the traces, pixels

  // Fields the painter and the gridlines write.
  int grid_line_level = 0;

  // Trace colour scheme: entry e at 3e (blue), 3e + 1 (green), 3e + 2 (red).
  std::vector<std::int32_t> colourscheme_2d_array;
  std::vector<std::int32_t> colourscheme_2d_array_defaults;
  static constexpr int colourscheme_2d_array_limit = kColourSchemeEntries;
  platform::ComboBox colourscheme_2d;
  platform::TrackBar colourscheme_2d_red, colourscheme_2d_green, colourscheme_2d_blue;
  platform::Swatch colourscheme_2d_rect;
  platform::Button colour_scheme_reset_defaults, colour_scheme_save, colour_scheme_load;
  int colourscheme_2d_val = -1;
  int colourscheme_2d_red_val = 0, colourscheme_2d_green_val = 0, colourscheme_2d_blue_val = 0;
  // Output file naming of the saves: the split's name and a running counter.
  platform::TextBox split_filename;
  platform::TextBox split_counter;
  bool stay_on_top = false;

  // The switches, selectors and sliders of the trace rows and the calibration offsets they read:
  // `_val` caches by control name, kept by the control caches (install.h).
  std::unordered_map<std::string, int> vals;
  std::vector<std::unique_ptr<platform::Control>> row_controls;
  int val(std::string_view name, int fallback = 0) const {
    auto it = vals.find(std::string(name));
    return it == vals.end() ? fallback : it->second;
  }

  BookmarkColourSource bookmark_colours;

  // The parts that follow the view (3-D instances in tracking mode, marked-event pie data, the
  // GPS sub-track, the pipe and live links): each runs after the view changed, in order.
  std::vector<std::function<void(App&)>> view_followers;
  // Refreshes the 3-D acceleration trace after a view change (the 3-D builders plug it in).
  std::function<void(App&)> recalc_3d_accel_trace;
  // A left click in a trace window moved the left white line: the 3-D instances that follow the
  // white lines are rebuilt (the 3-D builders plug it in).
  std::function<void(App&)> white_lines_clicked;
  // Set while the GPS range boxes follow the view.
  bool gps_link_extremes = false;

  // `timer4`: asks for a redraw every 3000 ms. The clock is replaceable for tests.
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::time_point timer4_last{};
  static constexpr int timer4_interval_ms = 3000;
  bool installed = false;
};

}  // namespace trevant
