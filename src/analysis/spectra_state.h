// Settings, fields and controls of the channel spectra: the spectrum of the view in the "fft"
// window, the FFT sweep, the manual zero crossings, the cursor read-out, the sweep histogram in
// "fft_filtered_hist", the scrape grid and the smoothed-VeDBA histogram. The computing kernels
// are in spectra.h; the operations on the application object in spectra_ops.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/control.h"

namespace cv {
class Mat;
}

namespace trevant {

class App;
class FftPlans;
struct ScrapeGrid;
struct SpectraImages;  // spectra_images.h (OpenCV images)

// Source channels of `fft_combo_channel`, by item.
inline constexpr int kFftSourceChannels[14] = {0, 1, 2, 3, 4, 5, 14, 15, 16, 108, 109, 110, 137, 138};

struct SpectraState {
  explicit SpectraState(platform::ControlRegistry& r);
  ~SpectraState();
  // Writes the page table of these controls (spectra_page_layout.cpp).
  void place_controls();

  // --- Spectrum of the view.
  platform::ComboBox fft_combo_channel;
  platform::CheckBox auto_update_fft;         // "FFT on the fly?"
  platform::CheckBox fft_on_white_lines_cb;
  platform::CheckBox fft_power_bank;          // transform length the next power of two
  platform::TrackBar fft_slider_min;          // 1-300, 1 (bins)
  platform::TrackBar fft_slider_max;          // 1-300, 300
  platform::TrackBar fft_window;              // band half-width, 1-200, 200 (bins)
  platform::CheckBox fft_lock_height;         // "Lock height"
  platform::TextBox fft_height_tb, fft_width_tb;  // image size, "200" x "500"
  platform::TextBox FFT_peak_Text;            // Hz
  platform::TextBox fft_peak_T_Text;          // s
  platform::Label FFT_peak_per_min;
  platform::TextBox fft_freq;                 // Hz
  platform::CheckBox fft_out_of_range;
  // The sliders' bins beside them ("bin 300", with its frequency once a spectrum is drawn), and
  // the bins the peak was searched in with a larger peak above them when there is one.
  platform::Label fft_slider_min_bin, fft_slider_max_bin;
  platform::Label fft_bins_searched;
  // --- Sweep.
  platform::TextBox fft_search_range;         // window length L, "200"
  platform::TextBox fft_sweep_smooth;         // "160"
  platform::Button window_fft_button;
  platform::CheckBox display_fft_sweep_cb;    // "Display sweep"
  // --- Manual zero crossings.
  platform::Button manual_zero_crossing_button, manual_zero_crossing_clear_button;
  // --- Read-out.
  platform::CheckBox fft_auto_update_bb_cb;
  // --- Sweep histogram.
  platform::CheckBox fft_filter_hist;         // "Histogram"
  platform::TextBox fft_hist_bins_tb;         // "300"
  platform::TextBox hist_max_clamp;           // "20" (Hz)
  platform::CheckBox lock_hist_20Hz;          // "Lock max @"
  platform::TrackBar filter_low, filter_high; // 0-200 (Hz x 10)
  platform::TrackBar fft_sweep_hist_range_slider;
  // --- Scrape grid.
  platform::CheckBox enable_scrape_memory_cb;     // "Enable Scrape"
  platform::CheckBox fft_scrape_view_cb;          // "View scrape 3D"
  platform::CheckBox fft_scrape_vedba_graph_cb;   // "VeDBA Trace 3D"
  platform::CheckBox fft_scrape_integral_cb;      // "View FFT integral"
  platform::Button fft_scrape_range_set, fft_scrape_width_set, fft_scrape_generate, export_fft_scrape_array;
  platform::TextBox fft_scrape_range_start_tb, fft_scrape_range_stop_tb, fft_scrape_width_tb, fft_scrape_step_tb;
  platform::TextBox fft_scrape_columns_tb, fft_scrape_rows_tb, fft_scrape_integral_sum_tb;
  platform::TextBox fft_scrape_freq_start_tb, fft_scrape_freq_stop_tb;
  platform::TextBox fft_scrape_mesh_alpha_tb;
  platform::Button button20;                      // "Set": mesh opacity
  platform::ComboBox fft_scrape_source;
  platform::TrackBar fft_scrape_line_start, fft_scrape_line_stop, fft_scrape_width_start, fft_scrape_width_stop;
  platform::TrackBar fft_scrape_highlight, fft_scrape_frequency;
  platform::TrackBar fft_scrape_sweep_width_slider;  // 100-10000
  platform::TrackBar fft_scrape_sweep_step_slider;   // 20-2000
  // --- Smoothed-VeDBA histogram.
  platform::CheckBox show_vedba_smoothed_hist_cb;  // "Histogram VeDBA"
  platform::TrackBar vedba_sm_bins;                // 1-1000, 100
  platform::TrackBar vedba_sm_bins_zoom;
  platform::TrackBar vedba_sm_1, vedba_sm_2, vedba_sm_3, vedba_sm_4, vedba_sm_5;  // 1-1000, 1
  platform::TextBox vedba_sm_bins_tb;

  // Cached values.
  int fft_slider_min_val = 1, fft_slider_max_val = 300;
  int fft_sb_val = 200;
  int fft_combo_channel_val = 0;
  bool fft_power_bank_val = false, fft_on_white_lines_cb_val = false;
  bool fft_lock_height_val = false;
  bool fft_auto_update_bb_cb_val = false;
  bool fft_filter_hist_val = false;
  int filter_low_val = 0, filter_high_val = 20;
  int fft_sweep_hist_range_slider_val = 0;
  bool enable_scrape_memory_cb_val = false;
  int fft_scrape_source_val = 0;
  int fft_scrape_line_start_val = 0, fft_scrape_line_stop_val = 100;
  int fft_scrape_width_start_val = 0, fft_scrape_width_stop_val = 100;
  int fft_scrape_highlight_val = 1, fft_scrape_frequency_val = 0;
  int fft_scrape_sweep_width_slider_val = 100, fft_scrape_sweep_step_slider_val = 20;
  int vedba_sm_bins_val = 0;  // 0 until the first histogram, so the first one always bins
  int vedba_sm_bins_zoom_val = 100;
  std::array<int, 5> vedba_sm_val{1, 1, 1, 1, 1};

  // --- Fields of the spectrum.
  double fft_locked_height = 0;  // plotted full-scale amplitude
  int fft_image_width = 500, fft_image_height = 200;
  bool fft_spectrum_valid = false;  // the last do_fft made a spectrum
  std::int64_t fft_samples = 0;     // n of the last spectrum
  std::int64_t fft_length = 0;      // N of the last spectrum
  std::int64_t fft_first_event = 0; // s of the last spectrum
  int fft_peak_bin = 0;
  double fft_peak_hz = 0;

  // --- Sweep histogram.
  std::int32_t hist_max_val = 0, hist_min_val = 0;
  int fft_sweep_hist_first_bin_hist = 0, fft_sweep_hist_last_bin_hist = 0;
  int fft_hist_bin_count = 0;
  int fft_hist_image_width = 500, fft_hist_image_height = 200;

  // --- Scrape grid.
  std::int64_t fft_scrape_range_start_val = 0, fft_scrape_range_stop_val = 0;
  int fft_scrape_width_val = 0;
  std::unique_ptr<ScrapeGrid> scrape;  // null while "Enable Scrape" is clear or before a scrape

  // --- Smoothed-VeDBA histogram.
  std::array<std::int32_t, 1000> vedba_smooth_hist_array{};
  std::int32_t vedba_hist_smoothed_max_val = 0, vedba_hist_smoothed_min_val = 0;

  // One plan per transform length, kept across redraws.
  std::unique_ptr<FftPlans> plans;
  // "fft" (`ptr3`), its cursor overlay (`ptr17`) and "fft_filtered_hist" (`ptr6`).
  std::shared_ptr<SpectraImages> images;
  // Shows an image in a window; set by the main loop that owns the windows (empty: not shown).
  std::function<void(const char* window, const cv::Mat& image)> show;
  // What the trace windows' dispatcher calls for the codes of the spectrum windows: 600 to 699
  // (`fft_histogram`) and 7 (`fft_hist_display_graphs`); empty until the spectra are installed.
  std::function<void(App&)> fft_histogram_hook;
  std::function<void(App&)> fft_hist_display_graphs_hook;
};

}  // namespace trevant
