// State of the main loop: the requests that other subsystems raise and the loop acts on in its
// next pass, the split selection, the size of the trace images and their bands, the mouse codes
// the image windows store, the view of the loaded split and what a load sets up. The loop itself
// (src/mainloop/main_loop.h) works on this state through the application object.
#pragma once

#include <cstdint>
#include <string>

#include "mainloop/control_cache.h"
#include "platform/control.h"

namespace trevant {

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
  int mouse_x = 0;
  int mouse_y = 0;
  int mouse_wheel_direction = 0;  // +1 or -1 for the last wheel code
};

struct MainLoopState {
  explicit MainLoopState(platform::ControlRegistry& r)
      : width_textbox(r, "width_textbox", "1000"), height_textbox(r, "height_textbox", "600") {}

  // Display page: the size of the trace images, read when an analysis starts.
  platform::TextBox width_textbox;
  platform::TextBox height_textbox;

  // The `<control>_val` caches of every subsystem with their reactions.
  ControlCacheTable control_caches;

  LoopPhase phase = LoopPhase::NotStarted;
  std::int64_t passes = 0;  // polling passes run since the analysis started

  // Requests that other subsystems raise; the loop reads and clears them.
  int redraw_screen = 0;  // 1 = redraw the traces, 2 = full redraw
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

  // Trace images: `image_width` x `image_height` from width_textbox and height_textbox.
  int image_width = 1000;
  int image_height = 600;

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
  std::string command_string_actual;
  std::string command_string_actual_special;

  // Averaging of the trace display, set at each redraw from the averaging track bar's value.
  int data_resolution_averaging_slider_val = 2;
  double one_over_data_resolution = 1.0;
  double half_data_resolution = 1.0;
};

}  // namespace trevant
