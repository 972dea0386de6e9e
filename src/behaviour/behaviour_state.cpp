/*
 * Builds the behaviour builder's controls. Each one is registered with the registry under its own
 * name, and some also get an initial text or caption: the four spectral boxes start at "0".
 */
#include "behaviour/behaviour_state.h"

namespace trevant {

BehaviourState::BehaviourState(platform::ControlRegistry& r)
    : expression_builder_time_series_tb(r, "expression_builder_time_series_tb"),
      expression_builder_time_series_live_track_cb(r, "expression_builder_time_series_live_track_cb", "Live tracking"),
      expression_build_fft_freq_min_tb(r, "expression_build_fft_freq_min_tb", "0"),
      expression_build_fft_freq_max_tb(r, "expression_build_fft_freq_max_tb", "0"),
      expression_build_fft_amplitude_threshold_tb(r, "expression_build_fft_amplitude_threshold_tb", "0"),
      expression_build_fft_window_width_tb(r, "expression_build_fft_window_width_tb", "0"),
      expression_build_diffchan_combo(r, "expression_build_diffchan_combo"),
      expression_build_diffchan_button(r, "expression_build_diffchan_button", "Add differential") {
  // The differential button is the only control this constructor leaves disabled.
  expression_build_diffchan_button.set_enabled(false);
}

}  // namespace trevant
