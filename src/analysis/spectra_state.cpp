/*
 * Builds the spectra settings. Each control is registered in the shared control registry under its
 * own name, with a caption or default text; track bars also get a minimum, a maximum and a start
 * value. The two combo boxes then get their item lists and first selections. The indicator and the
 * scrape controls are disabled, and place_controls lays out the page and sets the tooltips.
 * place_controls runs last because its table points at the members built here. The FFT plan cache
 * is allocated once and kept for the object's life.
 */
#include "analysis/spectra_state.h"

#include "analysis/spectra.h"

namespace trevant {

// Members are constructed in their declaration order in spectra_state.h, whatever the order here;
// this list follows that order. Track bar arguments are minimum, maximum and start. For example,
// fft_slider_max is 1 to 300 starting at 300, the same as the cached fft_slider_max_val.
// filter_high starts at 20, which on its Hz x 10 scale is 2 Hz.
SpectraState::SpectraState(platform::ControlRegistry& r)
    : fft_combo_channel(r, "fft_combo_channel"),
      auto_update_fft(r, "auto_update_fft", "FFT on the fly?"),
      fft_on_white_lines_cb(r, "fft_on_white_lines_cb", "FFT limits based on white lines instead of extremes"),
      fft_power_bank(r, "fft_power_bank", "Pad to a power of two"),
      fft_slider_min(r, "fft_slider_min", 1, 300, 1),
      fft_slider_max(r, "fft_slider_max", 1, 300, 300),
      fft_window(r, "fft_window", 1, 200, 200),
      fft_lock_height(r, "fft_lock_height", "Lock height"),
      fft_height_tb(r, "fft_height_tb", "200"),
      fft_width_tb(r, "fft_width_tb", "500"),
      FFT_peak_Text(r, "FFT_peak_Text", "0"),
      fft_peak_T_Text(r, "fft_peak_T_Text", "0"),
      FFT_peak_per_min(r, "FFT_peak_per_min", "0 per minute"),
      fft_freq(r, "fft_freq", "0"),
      fft_out_of_range(r, "fft_out_of_range", "Too few or too many events for a spectrum"),
      fft_slider_min_bin(r, "fft_slider_min_bin", "bin 1"),
      fft_slider_max_bin(r, "fft_slider_max_bin", "bin 300"),
      fft_bins_searched(r, "fft_bins_searched", "Peak searched in bins 1 to 300"),
      fft_search_range(r, "fft_search_range", "200"),
      fft_sweep_smooth(r, "fft_sweep_smooth", "160"),
      window_fft_button(r, "window_fft_button", "FFT sweep"),
      display_fft_sweep_cb(r, "display_fft_sweep_cb", "Display sweep"),
      manual_zero_crossing_button(r, "manual_zero_crossing_button", "Toggle zero crossing at left line"),
      manual_zero_crossing_clear_button(r, "manual_zero_crossing_clear_button", "Clear manual zero crossings"),
      fft_auto_update_bb_cb(r, "fft_auto_update_bb_cb", "Auto update FFT parameters on Behaviour Builder control panel"),
      fft_filter_hist(r, "fft_filter_hist", "Histogram"),
      fft_hist_bins_tb(r, "fft_hist_bins_tb", "300"),
      hist_max_clamp(r, "hist_max_clamp", "20"),
      lock_hist_20Hz(r, "lock_hist_20Hz", "Lock max @"),
      filter_low(r, "filter_low", 0, 200, 0),
      filter_high(r, "filter_high", 0, 200, 20),
      fft_sweep_hist_range_slider(r, "fft_sweep_hist_range_slider", 0, 100, 0),
      enable_scrape_memory_cb(r, "enable_scrape_memory_cb", "Enable Scrape"),
      fft_scrape_view_cb(r, "fft_scrape_view_cb", "View scrape 3D"),
      fft_scrape_vedba_graph_cb(r, "fft_scrape_vedba_graph_cb", "VeDBA Trace 3D"),
      fft_scrape_integral_cb(r, "fft_scrape_integral_cb", "View FFT integral"),
      fft_scrape_range_set(r, "fft_scrape_range_set", "Range from white lines"),
      fft_scrape_width_set(r, "fft_scrape_width_set", "Width from white lines"),
      fft_scrape_generate(r, "fft_scrape_generate", "Generate"),
      export_fft_scrape_array(r, "export_fft_scrape_array", "Export grid"),
      fft_scrape_range_start_tb(r, "fft_scrape_range_start_tb", "100000"),
      fft_scrape_range_stop_tb(r, "fft_scrape_range_stop_tb", "0"),
      fft_scrape_width_tb(r, "fft_scrape_width_tb", "0"),
      fft_scrape_step_tb(r, "fft_scrape_step_tb", "25"),
      fft_scrape_columns_tb(r, "fft_scrape_columns_tb", "0"),
      fft_scrape_rows_tb(r, "fft_scrape_rows_tb", "0"),
      fft_scrape_integral_sum_tb(r, "fft_scrape_integral_sum_tb", "0"),
      fft_scrape_freq_start_tb(r, "fft_scrape_freq_start_tb", "0"),
      fft_scrape_freq_stop_tb(r, "fft_scrape_freq_stop_tb", "0"),
      fft_scrape_mesh_alpha_tb(r, "fft_scrape_mesh_alpha_tb", "1.0"),
      button20(r, "button20", "Set"),
      fft_scrape_source(r, "fft_scrape_source"),
      fft_scrape_line_start(r, "fft_scrape_line_start", 0, 100, 0),
      fft_scrape_line_stop(r, "fft_scrape_line_stop", 0, 100, 100),
      fft_scrape_width_start(r, "fft_scrape_width_start", 0, 100, 0),
      fft_scrape_width_stop(r, "fft_scrape_width_stop", 0, 100, 100),
      fft_scrape_highlight(r, "fft_scrape_highlight", 1, 100, 1),
      fft_scrape_frequency(r, "fft_scrape_frequency", 0, 100, 0),
      fft_scrape_sweep_width_slider(r, "fft_scrape_sweep_width_slider", 100, 10000, 100),
      fft_scrape_sweep_step_slider(r, "fft_scrape_sweep_step_slider", 20, 2000, 20),
      show_vedba_smoothed_hist_cb(r, "show_vedba_smoothed_hist_cb", "Histogram VeDBA"),
      vedba_sm_bins(r, "vedba_sm_bins", 1, 1000, 100),
      vedba_sm_bins_zoom(r, "vedba_sm_bins_zoom", 1, 1000, 100),
      vedba_sm_1(r, "vedba_sm_1", 1, 1000, 1),
      vedba_sm_2(r, "vedba_sm_2", 1, 1000, 1),
      vedba_sm_3(r, "vedba_sm_3", 1, 1000, 1),
      vedba_sm_4(r, "vedba_sm_4", 1, 1000, 1),
      vedba_sm_5(r, "vedba_sm_5", 1, 1000, 1),
      vedba_sm_bins_tb(r, "vedba_sm_bins_tb", "100"),
      plans(std::make_unique<FftPlans>()) {
  // The items follow kFftSourceChannels, so item i reads channel kFftSourceChannels[i]. For
  // example, "Mag X smoothed" is item 9 and reads channel 108. Both lists have 14 entries, and
  // adding an item means adding a channel there too.
  fft_combo_channel.set_items({"Accel X", "Accel Y", "Accel Z", "Mag X", "Mag Y", "Mag Z", "Accel X smoothed",
                               "Accel Y smoothed", "Accel Z smoothed", "Mag X smoothed", "Mag Y smoothed",
                               "Mag Z smoothed", "VecSum", "VecSum smoothed"});
  // Selection 0 agrees with the cached fft_combo_channel_val of 0.
  fft_combo_channel.set_selected_index(0);
  // The scrape offers only the six raw channels, and its first selection agrees with
  // fft_scrape_source_val of 0.
  fft_scrape_source.set_items({"AccX", "AccY", "AccZ", "MagX", "MagY", "MagZ"});
  fft_scrape_source.set_selected_index(0);
  fft_out_of_range.set_enabled(false);  // an indicator, set by the spectrum
  // The scrape controls wait for "Enable Scrape".
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &fft_scrape_range_set, &fft_scrape_width_set, &fft_scrape_generate, &fft_scrape_sweep_width_slider,
           &fft_scrape_sweep_step_slider, &fft_scrape_source})
    c->set_enabled(false);
  // Runs after the combo items and enabled states are set, so the page is laid out from controls
  // already in their starting state.
  place_controls();
}

// Defined here, after spectra.h is included, because the unique_ptr members hold types that
// spectra_state.h only forward-declares. Deleting through unique_ptr needs the complete type at
// the point where the destructor is defined.
SpectraState::~SpectraState() = default;

}  // namespace trevant
