// The "FFT" page (`tab_fft` of tabControl1): the spectrum of the view, the sweep, the manual zero
// crossings, the sweep histogram, the scrape grid and the smoothed-VeDBA histogram, in that
// order. Every control gets its designer name as its tooltip.
#include "analysis/spectra_state.h"

namespace trevant {

namespace {
constexpr const char* kPage = "tab_fft";
}

// Builds the whole page as one table and passes it to the platform layer in a single call. Each
// row holds a pointer to a control of this object, its label text, its group heading and its row
// index within that group. An empty label leaves the control's own caption to stand alone, as with
// the check boxes and buttons. The table follows the order of the page's groups.
void SpectraState::place_controls() {
  // The group headings. Row indices restart at 0 under each heading. Controls that share a heading
  // and an index share a line: for example, fft_height_tb and fft_width_tb are both row 5 of
  // "Spectrum of the view", and fft_scrape_generate, fft_scrape_source and export_fft_scrape_array
  // are all row 3 of "Scrape grid".
  const char* sp = "Spectrum of the view";
  const char* pk = "Peak";
  const char* sw = "FFT sweep";
  const char* zc = "Manual zero crossings";
  const char* hi = "Sweep histogram";
  const char* sc = "Scrape grid";
  const char* vh = "Smoothed VeDBA histogram";
  // The rows point at members of this SpectraState, so the table is only good while the object
  // lives. The constructor therefore calls place_controls last, once every control member exists.
  const std::vector<platform::PageRow> rows = {
      {&auto_update_fft, "", sp, 0},
      {&fft_combo_channel, "Channel:", sp, 0},
      {&fft_on_white_lines_cb, "", sp, 1},
      {&fft_power_bank, "", sp, 1},
      {&fft_slider_min, "Lowest bin:", sp, 2},
      {&fft_slider_min_bin, "", sp, 2},
      {&fft_slider_max, "Highest bin:", sp, 3},
      {&fft_slider_max_bin, "", sp, 3},
      {&fft_window, "Band half-width (bins):", sp, 4},
      {&fft_lock_height, "", sp, 4},
      {&fft_height_tb, "Image height (pixels):", sp, 5},
      {&fft_width_tb, "width (pixels):", sp, 5},
      {&fft_out_of_range, "", sp, 6},
      {&FFT_peak_Text, "Frequency (Hz):", pk, 0},
      {&fft_peak_T_Text, "Period (s):", pk, 0},
      {&FFT_peak_per_min, "Rate:", pk, 0},
      {&fft_freq, "Band centre (Hz):", pk, 1},
      {&fft_bins_searched, "", pk, 2},
      {&fft_auto_update_bb_cb, "", pk, 3},
      {&fft_search_range, "Window length (events):", sw, 0},
      {&fft_sweep_smooth, "Smoothing (events):", sw, 0},
      {&window_fft_button, "", sw, 1},
      {&display_fft_sweep_cb, "", sw, 1},
      {&manual_zero_crossing_button, "", zc, 0},
      {&manual_zero_crossing_clear_button, "", zc, 0},
      {&fft_filter_hist, "", hi, 0},
      {&fft_hist_bins_tb, "Bins:", hi, 0},
      {&lock_hist_20Hz, "", hi, 1},
      {&hist_max_clamp, "Top (Hz):", hi, 1},
      {&filter_low, "Lowest frequency (Hz x 10):", hi, 2},
      {&filter_high, "Highest frequency (Hz x 10):", hi, 3},
      {&fft_sweep_hist_range_slider, "Redraw:", hi, 4},
      {&enable_scrape_memory_cb, "", sc, 0},
      {&fft_scrape_view_cb, "", sc, 0},
      {&fft_scrape_vedba_graph_cb, "", sc, 0},
      {&fft_scrape_integral_cb, "", sc, 0},
      {&fft_scrape_range_set, "", sc, 1},
      {&fft_scrape_range_start_tb, "Start (event):", sc, 1},
      {&fft_scrape_range_stop_tb, "Stop (event):", sc, 1},
      {&fft_scrape_width_set, "", sc, 2},
      {&fft_scrape_width_tb, "Width (events):", sc, 2},
      {&fft_scrape_step_tb, "Step (events):", sc, 2},
      {&fft_scrape_generate, "", sc, 3},
      {&fft_scrape_source, "Source:", sc, 3},
      {&export_fft_scrape_array, "", sc, 3},
      {&fft_scrape_line_start, "First row:", sc, 4},
      {&fft_scrape_line_stop, "Last row:", sc, 4},
      {&fft_scrape_rows_tb, "Rows shown:", sc, 4},
      {&fft_scrape_width_start, "First column:", sc, 5},
      {&fft_scrape_width_stop, "Last column:", sc, 5},
      {&fft_scrape_columns_tb, "Columns shown:", sc, 5},
      {&fft_scrape_freq_start_tb, "From (Hz):", sc, 6},
      {&fft_scrape_freq_stop_tb, "to (Hz):", sc, 6},
      {&fft_scrape_integral_sum_tb, "Integral:", sc, 6},
      {&fft_scrape_highlight, "Highlighted row:", sc, 7},
      {&fft_scrape_frequency, "Highlighted column:", sc, 7},
      {&fft_scrape_sweep_width_slider, "Sweep width (events):", sc, 8},
      {&fft_scrape_sweep_step_slider, "Sweep step (events):", sc, 8},
      {&fft_scrape_mesh_alpha_tb, "Mesh opacity (0-1):", sc, 9},
      {&button20, "", sc, 9},
      {&show_vedba_smoothed_hist_cb, "", vh, 0},
      {&vedba_sm_bins, "Bins:", vh, 0},
      {&vedba_sm_bins_tb, "", vh, 0},
      {&vedba_sm_bins_zoom, "Zoom (bins):", vh, 1},
      {&vedba_sm_1, "Threshold 1 (bin):", vh, 2},
      {&vedba_sm_2, "2:", vh, 2},
      {&vedba_sm_3, "3:", vh, 3},
      {&vedba_sm_4, "4:", vh, 3},
      {&vedba_sm_5, "5:", vh, 4},
  };
  // All rows are placed before any tooltip is set, and the loop below walks the same table.
  platform::place_rows(kPage, rows);
  // Rows with a null control are skipped. The tooltip is the control's registry name, such as
  // "fft_scrape_width_tb", not its label text.
  for (const auto& r : rows)
    if (r.control) r.control->set_tool_tip(r.control->name());
}

}  // namespace trevant
