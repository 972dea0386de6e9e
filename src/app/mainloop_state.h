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

#include "platform/control.h"
#include "platform/control_cache.h"

namespace trevant {

class App;
class ImageWindows;
struct TraceImages;  // app/trace_images.h (OpenCV images)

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

// Plugs every subsystem into the main loop: its control-cache rows, handlers, named steps and
// hooks, in the order they run. Defined by the composition (src/compose), which knows every
// subsystem; the loop calls it when it is made and names none of them. `enter_analysis` starts a
// load of a split.
void install_subsystems(App& app, ImageWindows& windows, std::function<void(std::int64_t)> enter_analysis);

// Names of the post-load pipeline, in the order they run after a split is decoded:
// bookmarks, magnetometer, accelerometer, derived channels, what follows them, GPS, 3-D data,
// trace set-up, 3-D window.
std::vector<LoopStep> post_load_pipeline_steps();

// The derived steps that follow a change of the magnetometer or the acceleration, in the order of
// their data: the acceleration family (which smooths the magnetometer), the normalised field
// (which may read the smoothed one), the heading (which reads the normalised field and the
// compass acceleration), the cumulative heading (which reads the heading), the tracking instances
// (which read all of them). A change marks the steps that depend on it; the marked steps run once
// each, in this order, when the change's handler ends, or where a load's pipeline reaches them.
std::vector<LoopStep> derived_step_names();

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
std::vector<LoopStep> analysis_setup_steps();

// Names of the steps of every load right after the arrays are allocated, and around decoding.
std::vector<LoopStep> load_steps();

// Names of the checks of every pass, run after the control caches and before the redraw
// decision: the trace windows' mouse dispatchers first, then the per-pass duties of the other
// subsystems (each checks its own switch).
std::vector<LoopStep> per_pass_check_steps();

// Names of the operations that answer the requests other subsystems raise by flag.
std::vector<LoopStep> request_steps();

// Names of the redraw, in the order a redrawing pass runs them.
std::vector<LoopStep> redraw_steps();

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
  explicit MainLoopState(platform::ControlRegistry& r);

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
