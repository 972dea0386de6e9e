// Operations of the channel spectra on the application object: the spectrum of the view drawn
// in "fft" and written into the spectral channels, the zero crossings, the FFT sweep, the manual
// zero crossings, the cursor read-out of "fft", the sweep histogram in "fft_filtered_hist", the
// scrape grid with its integral and CSV file, and the smoothed-VeDBA histogram. The kernels are
// in spectra.h.
#pragma once

#include <string>

namespace trevant {

class App;
class ImageWindows;
struct ImageMouseEvent;
struct MouseCodes;

inline constexpr const char* kFftWindow = "fft";
inline constexpr const char* kFftHistWindow = "fft_filtered_hist";
inline constexpr const char* kScrapeTooLargeMessage =
    "Reduce grid size (width too large and/or step-size too small, creating too large an array";
inline constexpr const char* kFftGridOverwriteQuestion = "Overwrite existing frequency file? (";
inline constexpr const char* kFftGridOverwriteCaption = "Overwrite?";

// The spectrum of the view (or of the white-line range): channels 24, 25, 26, the peak boxes and
// the drawing into the "fft" image; then the zero crossings.
void do_fft(App& app);
void calculate_crossing_fft(App& app);
// The FFT sweep ("FFT sweep" button): channels 36, 37 and 60 over the split.
void window_fft(App& app);
// "FFT sweep": the sweep, then its display switched on.
void window_fft_button_Click(App& app);
void manual_zero_crossing_button_Click(App& app);
void manual_zero_crossing_clear_button_Click(App& app);

// The cursor read-out of "fft" (codes 600 to 699).
void fft_histogram(App& app);
// The sweep histogram into its image; with its read-out and shown (`fft_hist_display_graphs`).
void fft_hist_display(App& app);
void fft_hist_display_graphs(App& app);

// The scrape grid.
void enable_scrape_memory_cb_CheckedChanged(App& app);
void fft_scrape_range_set_Click(App& app);
void fft_scrape_width_set_Click(App& app);
void fft_scrape_generate_Click(App& app);
void fft_do_the_scrape(App& app);
void fft_scrape_fft_integral(App& app);
void export_fft_scrape_array_Click(App& app);
void button20_Click(App& app);
// The grid file's name: folder + "fft_grid_" + split name + "_data_" + counter + ".csv".
std::string fft_grid_file_name(const App& app);

void vedba_smoothed_hist_calculate_draw(App& app);

// The mouse handlers of "fft" (codes 600 to 603) and "fft_filtered_hist" (code 7).
void CallBackFunc_fft(MouseCodes& m, const ImageMouseEvent& e);
void CallBackFunc_hist(MouseCodes& m, const ImageMouseEvent& e);

// Connects the buttons, registers the cache rows and their reactions and the dispatcher's hooks
// (once per application object); plugs the redraw step "do_fft" and the set-up step
// "spectrum_windows", which makes "fft" and "fft_filtered_hist" in `windows` (again for each
// main loop).
void install_spectra(App& app, ImageWindows& windows);
// The buttons, caches and hooks alone (no windows): the part of install_spectra tests use.
void connect_spectra_handlers(App& app);

}  // namespace trevant
