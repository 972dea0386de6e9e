// `analysis_loop` as a state machine. The Qt event loop drives it: a timer calls run_pass()
// (src/qt/loop_driver.h) and tests call run_pass() directly, so no handler ever runs a loop of
// its own inside another. Each pass does one of:
//   - Loading: on the first entry the analysis set-up (image sizes, the windows "drawing",
//     "drawing2" and "overlay" with their mouse handlers, the band positions); then the split
//     size, the allocation of the arrays and the load sequence up to the decoding; the sectors
//     are decoded kDecodeSectorsPerPass at a time, pass after pass; then the rest of the load
//     sequence (time transfer, ...), the post-load pipeline and the view of the new split; a
//     full redraw follows;
//   - Polling: leave when `exit_app` is set; start a load when a split move or reload was
//     asked for; otherwise walk the control caches, run the per-pass checks, redraw when a
//     redraw is due, show the image windows and give them their events.
// Event handlers of the main window only set cached values or flags; the next pass acts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <chrono>
#include <cstddef>

#include "input/sector_decoders.h"
#include "mainloop/load_loop.h"

namespace trevant {

class App;
class ImageWindows;
struct LoopStep;

// What the running program gives the loop (all optional).
struct MainLoopHost {
  std::function<void()> hide_tray_icon;
  std::function<void()> quit;  // ends the application's event loop
};

inline constexpr const char* kNoEventsToLoad =
    "No events to load: choose a data file with \"Select data file\" or a file-type button first.";
inline constexpr const char* kExitQuestion = "Are you sure that you would like to close the program?";
inline constexpr const char* kSdCardResetsMessage =
    "SD Card power fails detected in this split. To view time, enable SD card markers in 2D sliders/Metric tab: ";
// Console line after a load in which BMP085 readings could not be converted (stored as 0).
inline constexpr const char* kPressureReadingsRejectedLine =
    "Pressure sensor readings outside the sensor's range, stored as 0: ";
inline constexpr const char* kInterpolateQuestionText = "Interpolate pressure and mag on load? ";
inline constexpr const char* kInterpolateQuestionCaption = "Interpolate pressure and mag on load?";

class MainLoop {
 public:
  // Connects "Load data" and "next split"; app and windows must outlive the loop.
  MainLoop(App& app, ImageWindows& windows, MainLoopHost host = {});
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Enters the analysis (or moves it) to load the given split, counted from 1, at the next pass:
  // "Load data" enters with split 1; the by-days export and the realtime capture enter the same
  // way once they exist.
  void enter_analysis(std::int64_t split);
  // "Load data".
  void convertnow_Click_1();
  // The next split (half a split on).
  void next_portion_Click();

  // Sectors decoded per pass while a split loads: a large split takes several passes, between
  // which the windows stay alive.
  static constexpr std::int64_t kDecodeSectorsPerPass = 4096;

  // The 3,000 ms redraw timer: the next pass redraws the traces, or, when nothing the painter
  // reads has changed since the last redraw (channels, controls, view, image sizes) and nothing
  // else asked for a redraw, shows the last images again (the same pixels) without drawing.
  void request_redraw();

  // One pass. False once the program has left.
  bool run_pass();

  // True while a pass has work to do without any new input: a load in progress, a request or
  // redraw pending, or a per-pass activity on (one of `keep_awake`, which the subsystems fill). While it is false and
  // nothing wakes it, the pass timer sleeps.
  bool wants_passes() const;
  // Called whenever a control changes or is clicked (the pass that reacts is due). The driver
  // sets it to restart its pass timer; empty: nothing is called.
  void set_wake(std::function<void()> wake) { wake_ = std::move(wake); }

  // The closing question. Yes sets `exit_app`; the next pass leaves. True for Yes.
  bool request_exit();
  // Leaves: closes the open output streams, hides the tray icon, closes the image windows and
  // ends the application.
  void leave();

  // The split the next load reads: its number held to the splits of the file (1 to 2K - 1 for
  // K splits of `initial_events_per_file`, the even ones starting half a split later).
  std::int64_t last_split() const;

  // The redraw, as a pass runs it when a redraw is due (exposed for tests).
  void redraw();

  // Names of the steps that ran, in order, while record_steps is set (for tests).
  std::vector<std::string> ran_steps;
  bool record_steps = false;
  // How long each step took the last time it ran, in milliseconds.
  std::map<std::string, double> step_ms;
  // What the decoders kept over the last load (SD-card resets, dropped events, the working g).
  const DecodeState& decode_state() const { return decode_state_; }

 private:
  enum class LoadStage { Start, Decode, Finish };
  void run_load_pass();
  bool begin_load();
  bool decode_some();
  void report_decoding();
  void finish_load();
  std::size_t decode_step_index() const;
  void start_analysis();
  void set_up_image_windows();
  void make_images();
  void run_steps(std::vector<LoopStep>& steps);
  void run_steps(std::vector<LoopStep>& steps, std::size_t from, std::size_t to);
  void take_window_sizes();
  bool handle_split_requests();
  bool answer_requests();
  void show_windows();
  // Lists the open image windows in `image_window_combo` when they changed.
  void list_image_windows();
  // "Bring to front": the chosen image window, or all of them.
  void raise_chosen_image_window();
  // What the redraw reads that may change without a redraw request: a change of any of them since
  // the last redraw makes the timer's redraw draw.
  struct PainterInputs {
    std::uint64_t channel_writes = 0, control_changes = 0;
    const void* channels = nullptr;
    std::int64_t events = 0, decoded = 0;
    std::int32_t left = 0, right = 0;
    int width = 0, height = 0;
    bool operator==(const PainterInputs&) const = default;
  };
  PainterInputs painter_inputs() const;

  App& app_;
  ImageWindows& windows_;
  MainLoopHost host_;
  bool analysis_started_ = false;
  bool in_pass_ = false;
  LoadStage load_stage_ = LoadStage::Start;
  CardSplitLoader loader_;
  DecodeState decode_state_;
  double decode_ms_ = 0;
  std::chrono::steady_clock::time_point load_started_{};
  // The interpolation question is asked once per data file: the file answered for (its path) and
  // the answer, which every later split load of that file takes.
  std::string interpolation_answered_for_;
  bool interpolation_answer_ = false;
  // "Load data" set up the image windows: they come in front of the main window when the load
  // ends (closing the load's question brings the main window forward).
  bool raise_windows_after_load_ = false;
  std::vector<int> connections_;
  int any_change_connection_ = 0;
  std::uint64_t control_changes_ = 0;  // control changes and clicks seen
  bool redraw_tick_ = false;           // the redraw timer ticked since the last pass
  bool drawn_valid_ = false;           // drawn_ holds the inputs of the images shown
  PainterInputs drawn_;
  std::function<void()> wake_;
  std::vector<std::pair<std::vector<LoopStep>*, std::string>> own_steps_;
  std::map<std::string, std::pair<int, int>> window_sizes_;  // trace window sizes seen last pass
  std::vector<std::string> listed_windows_;  // the image windows `image_window_combo` lists
};

}  // namespace trevant
