// What the rest of the program uses of the behaviour builder: the time-series sequence (its
// markers, their row on the trace image, the element under the mouse and the sequence text box),
// the spectral-term limits, and the differential list of the builder's page.
//
// The builder's expression language and its time-series search are not part of this program: the
// search entry point clears its hits channel and says so on the console.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/control.h"

namespace trevant {

struct BehaviourState {
  explicit BehaviourState(platform::ControlRegistry& r);

  // The time-series sequence: `time_series_markers_num_of_channels` values per element, element k
  // at k x that count: 0 start event, 1 length, 2 and 4 the element parameters the wheel steps.
  std::vector<std::int32_t> time_series_markers;
  int time_series_markers_num_of_channels = 5;
  int time_series_markers_counter = 0;
  std::int32_t time_series_vertical_position = 100;  // y of the first element's row (rows 50 high)
  // The element under the mouse.
  bool time_series_marker_found = false;
  int time_series_indicator_value = -1;

  // Spectral-term limits (Hz) and amplitude threshold, written by the FFT cursor read-out.
  double expression_build_fft_left_limit = 0, expression_build_fft_right_limit = 0;
  double expression_build_fft_amplitude_threshold = 0;

  bool expression_builder_time_series_live_track_cb_val = false;

  platform::TextBox expression_builder_time_series_tb;  // the sequence as text
  platform::CheckBox expression_builder_time_series_live_track_cb;
  platform::TextBox expression_build_fft_freq_min_tb, expression_build_fft_freq_max_tb;
  platform::TextBox expression_build_fft_amplitude_threshold_tb, expression_build_fft_window_width_tb;
  platform::ComboBox expression_build_diffchan_combo;
  platform::Button expression_build_diffchan_button;
};

}  // namespace trevant
