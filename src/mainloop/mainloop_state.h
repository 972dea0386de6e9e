// State of the main loop: the requests that other subsystems raise and the loop acts on in its
// next pass, the split selection, the size of the trace images and their bands, the mouse codes
// the image windows store, the view of the loaded split and what a load sets up. The loop itself
// (src/mainloop/main_loop.h) works on this state through the application object.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mainloop/control_cache.h"
#include "platform/control.h"

namespace trevant {

class App;
struct TraceImages;  // mainloop/trace_images.h (OpenCV images)

// One named step of a fixed sequence (the post-load pipeline, the redraw). A step whose
// subsystem is not built yet has no action and is passed over; the subsystem plugs its
// operation in by name.
struct LoopStep {
  std::string name;
  std::function<void(App&)> run;
  std::function<bool(const App&)> when;  // empty: always, when it has an action
};

// The step of that name, or null.
inline LoopStep* find_step(std::vector<LoopStep>& steps, std::string_view name) {
  for (auto& s : steps)
    if (s.name == name) return &s;
  return nullptr;
}

// Fills the step of that name with an action and the condition it runs under, unless a step of
// that name is missing or already has an action.
inline void plug_step(std::vector<LoopStep>& steps, std::string_view name, std::function<void(App&)> run,
                      std::function<bool(const App&)> when = {}) {
  if (LoopStep* s = find_step(steps, name); s && !s->run) {
    s->run = std::move(run);
    s->when = std::move(when);
  }
}

// Runs the step of that name now, when it has an action and its condition holds.
inline void run_step(App& app, std::vector<LoopStep>& steps, std::string_view name) {
  if (LoopStep* s = find_step(steps, name); s && s->run && (!s->when || s->when(app))) s->run(app);
}

// Names of the post-load pipeline, in the order they run after a split is decoded:
// bookmarks, magnetometer, accelerometer, derived channels, what follows them, GPS, 3-D data,
// trace set-up, 3-D window.
inline std::vector<LoopStep> post_load_pipeline_steps() {
  std::vector<LoopStep> steps;
  for (const char* name : {
           // bookmarks (while split_loaded_tb holds the 0-based index), then after the load
           "clear_and_regenerate_channel78_with_sorted_bookmarks", "fill_bookmarker_channel_with_markers",
           "fill_bookmark_lines",
           // magnetometer
           "do_geomag_offsets", "copy_mag_to_mag_undo", "ellipsoid_correction_other_splits",
           "full_magnetometry_offsets", "opengl_mag_find_method_combo",
           // accelerometer
           "acc_scale_factors", "set_acc_offsets", "rotate_by_stored_rotations",
           // derived channels
           "pressure_subtract", "calculate_mean_pressure", "resync", "pressure_geomagnetism_median_filter",
           "smooth_pressure", "create_smooth_mag_speed_channel", "angular_velocity_stepping_slider",
           "recalc_vedba_split_by_day", "differential_channels", "calculate_pam_actual",
           "acc_smoothing_level_adjusted", "recalc_vedba", "smooth_acc_for_compass_heading",
           "calculate_magnetic_heading",
           // after the derived channels
           "rotate_correct_whole", "orientation_scene_apply_button_actual", "set_start_date",
           // GPS
           "set_rugby_gps_timing", "sync_gps_data", "create_gps_3d_array_data",
           // 3-D data
           "tracking_instances_whole_split", "rebuild_sweep", "full_mag_release_other_file",
           "create_marked_events_new_vis",
           "transfer_graph_data_to_double", "calculate_min_max_pressure", "opengl_pressure_range_calculate",
           "find_low_angle_acc", "opengl_gsphere_histograms", "calculate_opengl_ball_colour_array",
           "slide_click_function",
           // trace set-up
           "create_2d_colourscheme_array", "reset_slider_bars", "turning_points", "sound_check_range",
           // 3-D window
           "resize_3d_window",
           // a side file's replay waits for this reload
           "tdo_reload_done"})
    steps.push_back({name, {}, {}});
  return steps;
}

// The derived steps that follow a change of the magnetometer or the acceleration, in the order of
// their data: the acceleration family (which smooths the magnetometer), the normalised field
// (which may read the smoothed one), the heading (which reads the normalised field and the
// compass acceleration), the cumulative heading (which reads the heading), the tracking instances
// (which read all of them). A change marks the steps that depend on it; the marked steps run once
// each, in this order, when the change's handler ends, or where a load's pipeline reaches them.
inline std::vector<LoopStep> derived_step_names() {
  std::vector<LoopStep> steps;
  for (const char* name : {"recalc_vedba", "normalise_mag_data", "calculate_magnetic_heading", "cumulative_heading",
                           "rebuild_tracking_instances"})
    steps.push_back({name, {}, {}});
  return steps;
}

struct DerivedSteps {
  std::vector<LoopStep> steps = derived_step_names();
  std::uint32_t marked = 0;  // bit k: step k is owed
  int held = 0;              // while above 0, marks wait for the end of the hold or a settle
  bool settling = false;     // a mark raised by a running step joins the run in progress

  // The step of that name owes a run; it runs now unless a hold or a run in progress defers it.
  void mark(App& app, std::string_view name) {
    for (std::size_t k = 0; k < steps.size(); ++k)
      if (steps[k].name == name) marked |= 1u << k;
    if (held == 0) settle(app);
  }
  // Runs the owed steps up to and including `through` (all when empty), each once, in order; a
  // step marked while they run (by a step before it) runs in the same settle.
  void settle(App& app, std::string_view through = {}) {
    if (settling) return;
    std::size_t last = steps.size() - 1;
    for (std::size_t k = 0; k < steps.size(); ++k)
      if (steps[k].name == through) last = k;
    const std::uint32_t upto = (2u << last) - 1;
    settling = true;
    while ((marked & upto) != 0) {
      const auto k = static_cast<std::size_t>(std::countr_zero(marked & upto));
      marked &= ~(1u << k);
      if (steps[k].run) steps[k].run(app);
    }
    settling = false;
  }
};

// Defers the derived steps a handler marks to the handler's end, so that each runs once and after
// the data it reads.
class DerivedHold {
 public:
  DerivedHold(App& app, DerivedSteps& steps) : app_(app), steps_(steps) { ++steps_.held; }
  ~DerivedHold() {
    if (--steps_.held == 0) steps_.settle(app_);
  }
  DerivedHold(const DerivedHold&) = delete;
  DerivedHold& operator=(const DerivedHold&) = delete;

 private:
  App& app_;
  DerivedSteps& steps_;
};

// Names of the set-up steps of an entry into the analysis, before and after the image windows.
inline std::vector<LoopStep> analysis_setup_steps() {
  std::vector<LoopStep> steps;
  for (const char* name : {"load_animal_mesh", "subdivide_icosahedron", "pipe_setup", "speech_setup",
                           "tcp_feed_start",  // links, before the image windows
                           "image_windows",   // sizes, windows and their mouse handlers, bands
                           "spectrum_windows",  // "fft" and "fft_filtered_hist"
                           "gps_plate_window",  // "gps" while GPS data are present
                           "init_3d_2d_strip_state", "visualisation_names", "overlay_values_lists",
                           "offset_boxes_editable", "update_bookmark_categories_list_function"})
    steps.push_back({name, {}, {}});
  return steps;
}

// Names of the steps of every load right after the arrays are allocated, and around decoding.
inline std::vector<LoopStep> load_steps() {
  std::vector<LoopStep> steps;
  for (const char* name : {"create_3d_2d_smoothing_channels", "colourmap_generate_main_array",
                           "clear_battery_and_light_channels",
                           "decode_split",  // the load loop: every sector or record to its decoder
                           "interpolate_slow_channels", "transfer_day_counter_and_create_accumulated_seconds",
                           "clear_save_and_bookmark_markers", "divide_acc_by_scale", "mini_pressure_first_events",
                           "sd_card_resets_message", "made_up_time_base", "sas_day_calendar",
                           "load_vicon_data", "generate_brain_on_load"})
    steps.push_back({name, {}, {}});
  return steps;
}

// Names of the checks of every pass, run after the control caches and before the redraw
// decision: the trace windows' mouse dispatchers first, then the per-pass duties of the other
// subsystems (each checks its own switch).
inline std::vector<LoopStep> per_pass_check_steps() {
  std::vector<LoopStep> steps;
  // The GPS plate reads its codes (30-38) before the trace windows' dispatcher, which clears
  // every code it leaves.
  for (const char* name : {"gps_controls_checks", "check_for_mouse_clicks", "check_for_mouse_clicks_2",
                           "client_limits_exchange", "speech_actions", "advance_data_slide",
                           "tcp_white_line_message",
                           "vicon_controls_checks", "fly_wire_controls_checks", "brain_controls_checks",
                           "cyto_match_map", "urchin_controls_checks", "check_3d_transitions"})
    steps.push_back({name, {}, {}});
  return steps;
}

// Names of the operations that answer the requests other subsystems raise by flag.
inline std::vector<LoopStep> request_steps() {
  std::vector<LoopStep> steps;
  for (const char* name : {"graph_gps",                      // gps_graph_clicked
                           "export_all_bookmarks_as_raw",    // export_all_bookmarks_as_raw_val
                           "export_all_bookmarks_all_splits_function"})  // each split of the export loop
    steps.push_back({name, {}, {}});
  return steps;
}

// Names of the redraw, in the order a redrawing pass runs them.
inline std::vector<LoopStep> redraw_steps() {
  std::vector<LoopStep> steps;
  for (const char* name : {
           "update_slider_bar_checkboxes",                               // the view the pass shows
           "do_fft", "calculate_vedba_sum",                              // spectra, range sums
           "clear_trace_image",                                          // white backdrop, averaging
           "display_averaging_data", "display_raw_data",
           "display_undersampled_data", "draw_top_and_bottom_time_bars", "display_full_acc",
           "draw_sas_columns",                                           // SAS-style dated series
           "draw_the_white_lines", "update_text_value_boxes_with_slider_and_time_position",
           "display_overlay",                                            // white lines, values
           "draw_gps_plate",                                             // GPS plate
           "rebuild_white_line_instances",                               // ranges on the white lines
           "call_3d_render_routine"})                                    // 3-D scene
    steps.push_back({name, {}, {}});
  return steps;
}

// Where the analysis stands.
enum class LoopPhase : std::uint8_t {
  NotStarted,  // before "Load data"
  Loading,     // the next pass sets up and loads a split, then runs the post-load pipeline
  Polling,     // passes compare controls with their caches and redraw on request
  Ended,       // the user left the program
};

// Codes that the image windows' mouse callbacks store; the trace window's dispatcher reads and
// clears them once per pass. A callback never draws or changes data.
struct MouseCodes {
  int mouse_click = 0;   // pending code, 0 for none
  int mouse_click2 = 0;  // button edge in the trace windows: 17 down, 18 up
  bool mouse_up_after_down = false;  // the button came up again before the pass took the 17
  int mouse_x = 0;
  int mouse_y = 0;
  int mouse_wheel_direction = 0;  // +1 or -1 for the last wheel code
};

struct MainLoopState {
  explicit MainLoopState(platform::ControlRegistry& r)
      : width_textbox(r, "width_textbox", "1000"),
        height_textbox(r, "height_textbox", "600"),
        progressBar1(r, "progressBar1", 0, 100),
        image_window_combo(r, "image_window_combo"),
        image_window_raise_button(r, "image_window_raise_button", "Bring to front") {
    image_window_combo.set_items({kAllImageWindows});
    image_window_combo.set_selected_index(0);
    platform::place_rows("tab_file_select", {{&progressBar1, "Progress:", "Load and save", 0}});
    platform::place_rows("tab_file_select", {
        {&image_window_combo, "Window:", "Image windows", 0},
        {&image_window_raise_button, "", "Image windows", 0},
    });
    platform::place_rows("tab_display", {
        {&width_textbox, "Width (pixels):", "Trace image size", 0},
        {&height_textbox, "Height (pixels):", "Trace image size", 0},
    });
  }

  // Display page: the size of the trace images, read when an analysis starts.
  platform::TextBox width_textbox;
  platform::TextBox height_textbox;
  // The load's progress, moved every 5,000 sectors.
  platform::ProgressBar progressBar1;
  // The way back to an image window hidden behind others: the windows open (by title, after
  // "All image windows") and the button that brings the chosen one in front.
  static constexpr const char* kAllImageWindows = "All image windows";
  platform::ComboBox image_window_combo;
  platform::Button image_window_raise_button;

  // The `<control>_val` caches of every subsystem with their reactions.
  ControlCacheTable control_caches;

  // The fixed sequences; subsystems plug their operations into the named steps.
  std::vector<LoopStep> analysis_setup = analysis_setup_steps();
  std::vector<LoopStep> load_sequence = load_steps();
  std::vector<LoopStep> post_load_pipeline = post_load_pipeline_steps();
  std::vector<LoopStep> redraw_sequence = redraw_steps();
  std::vector<LoopStep> per_pass_checks = per_pass_check_steps();
  std::vector<LoopStep> requests = request_steps();
  // The derived channels' steps and what they owe.
  DerivedSteps derived;
  // Closes the output streams that stay open between operations; run when the program leaves.
  std::vector<std::function<void()>> close_output_streams;
  // What other subsystems do when the program leaves, before the streams close (the 3-D view is
  // hidden).
  std::vector<std::function<void(App&)>> on_leave;
  // Per-pass activities of other subsystems (a link that polls a worker thread's flags, ...):
  // while any of them holds, the pass timer keeps running (MainLoop::wants_passes).
  std::vector<std::function<bool(const App&)>> keep_awake;

  // The trace images: "drawing" (`ptr`), "drawing2" (`ptr30`), "overlay" (`ptr5`); made when
  // an analysis starts.
  std::shared_ptr<TraceImages> images;

  LoopPhase phase = LoopPhase::NotStarted;
  std::int64_t passes = 0;  // polling passes run since the analysis started

  // Requests that other subsystems raise; the loop reads and clears them.
  int redraw_screen = 0;  // 1 = redraw the traces, 2 = full redraw
  // Asks for a redraw of at least `level`; a request already pending at a higher level stays.
  void request_redraw(int level = 1) {
    if (redraw_screen < level) redraw_screen = level;
  }
  bool values_slider_movement_only = false;  // the pass only moved the value sliders
  bool reset_graphics = false;               // rebuild the trace images
  bool update_fft_graph = false;
  bool white_lines_changed = false;
  bool gps_graph_clicked = false;            // "Graph GPS"
  bool load_new_data = false;                // reload the split `selecting_data_split_value`
  bool export_all_bookmarks_as_raw_val = false;
  bool opengl_state_change = false;          // the 3-D scene changed

  // The split selection panel, shared with the trace windows' mouse input. The split to load is
  // `app.io.selecting_data_split_value`.
  bool selecting_data = false;
  bool grabbing = false;
  bool prepare_for_select_new_load = false;

  // Batch runs that load split after split.
  bool load_and_save_all_data = false;
  bool export_all_bookmarks_all_splits = false;
  // Splits the export loop moves on after each: 2 (the splits that do not overlap); the continuous
  // dead-reckoning export moves 1, half a split, so each track starts where the last one's end was kept.
  std::int64_t export_all_split_stride = 2;

  // Trace images: `image_width` x `image_height` from width_textbox and height_textbox.
  int image_width = 1600;
  int image_height = 1000;

  // Bands of the trace image (y in pixels).
  int bookmark_start = 61;
  int bookmark_stop = 161;
  int marked_events_start = 0;
  int marked_events_stop = 0;
  int bc_events_start = 0;
  int bc_events_stop = 0;

  MouseCodes mouse;

  // The view of the loaded split (first and last visible event, 0-based) and its width.
  std::int32_t Left_extreme_value = 0;
  std::int32_t Right_extreme_value = 0;
  std::int32_t target_range = 0;

  // The loaded split, counted from 1 once loaded (0 before the first load).
  std::int64_t split_loaded_tb_value = 0;
  std::int64_t event_25_percent = 0;
  std::int64_t event_75_percent = 0;
  double scale_acc_to_use = 9.81;
  bool interpolate_incoming_data = false;
  int file_sector_divisor = 54;  // samples per sector of the loaded layout
  // The made-up time table of an input without times: the file it was made for, and the month
  // and year its calendar reached at the end of the file.
  std::string made_up_time_table_file;
  std::int32_t made_up_time_month = 11;
  std::int32_t made_up_time_year = 2014;
  std::string command_string_actual;
  std::string command_string_actual_special;

  // Averaging of the trace display, set at each redraw from the averaging track bar's value (the
  // averaging mode derives its window's weight and half width from it).
  int data_resolution_averaging_slider_val = 2;
};

}  // namespace trevant
