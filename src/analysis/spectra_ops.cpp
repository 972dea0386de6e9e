/*
 * Computes, stores and draws three spectral analyses and wires their controls: the spectrum of the
 * trace view or of the span between the white lines, a sweep of windowed spectra over the whole
 * recording with its histogram, and a scrape grid of spectra over a chosen event range. Results go
 * into integer store channels, scaled by 4096, and into SpectraState fields and text boxes that
 * later handlers read back. For example, do_fft caches the transform length, first event and
 * slider bins, and fft_histogram reads them under the cursor. The images sit in a SpectraImages
 * held by the spectra state, and images() resizes them on each access. connect_spectra_handlers
 * runs once per App and install_spectra then binds the main loop's window steps; both capture the
 * App and ImageWindows by pointer or reference, so these must outlive the callbacks.
 */
#include "analysis/spectra_ops.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/running_mean.h"
#include "analysis/spectra.h"
#include "analysis/spectra_images.h"
#include "analysis/spectra_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "behaviour/behaviour_state.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/image_windows.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

using platform::format_general;

// Button back colours set around long operations: red or lime while work runs, lime or gainsboro
// once it ends.
constexpr platform::Colour kRed{255, 0, 0};
constexpr platform::Colour kLime{0, 255, 0};
constexpr platform::Colour kGainsboro{220, 220, 220};

// Text of the read-outs: Hershey complex, scale 0.4, thickness 1, anti-aliased.
void put_text(cv::Mat& img, const std::string& text, int x, int y, const cv::Scalar& colour) {
  cv::putText(img, text, {x, y}, cv::FONT_HERSHEY_COMPLEX, 0.4, colour, 1, cv::LINE_AA);
}
// The one colour of the read-out text on the spectrum images.
const cv::Scalar kReadoutColour(200, 200, 250);

// Every handler that indexes store channels checks this gate first and returns without touching
// them when it fails.
bool ready(const App& app) { return app.store.split_ready(); }

// An empty, unparsable or non-finite box gives 0 Hz, so frequency read-outs show 0 and period_of
// returns 0 instead of dividing by zero.
double sampling_hz(const App& app) {
  const auto f = platform::parse_double(app.io.freq_det_val.text());
  return f && std::isfinite(*f) ? *f : 0.0;
}

// 0 Hz maps to 0 s rather than infinity; for example 2 Hz gives 0.5 s.
double period_of(double hz) { return hz != 0 ? 1.0 / hz : 0.0; }

// Accepts 1 to 16384 pixels and falls back to 100 otherwise: "640" gives 640, while "0" or "abc"
// gives 100.
int image_side(const platform::TextBox& box) {
  const auto v = platform::parse_int(box.text());
  return v && *v >= 1 && *v <= 16384 ? *v : 100;
}

// Creates the images on first use and reallocates each one as a black image whenever its size
// differs from the state's sizes, which erases what was drawn on it. ptr17 is not sized here:
// fft_histogram copies it from ptr3.
SpectraImages& images(App& app) {
  SpectraState& s = app.spectra;
  if (!s.images) s.images = std::make_shared<SpectraImages>();
  SpectraImages& im = *s.images;
  if (im.ptr3.cols != s.fft_image_width || im.ptr3.rows != s.fft_image_height)
    im.ptr3 = cv::Mat(s.fft_image_height, s.fft_image_width, CV_8UC3, cv::Scalar(0, 0, 0));
  if (im.ptr6.cols != s.fft_hist_image_width || im.ptr6.rows != s.fft_hist_image_height)
    im.ptr6 = cv::Mat(s.fft_hist_image_height, s.fft_hist_image_width, CV_8UC3, cv::Scalar(0, 0, 0));
  return im;
}

// Does nothing until install_spectra has set the show callback, and never passes an empty image.
void show(App& app, const char* window, const cv::Mat& image) {
  if (app.spectra.show && !image.empty()) app.spectra.show(window, image);
}

// Maps combo indexes 0 to 13 through kFftSourceChannels; no selection (-1) or any other index
// falls back to CH_ACC_X.
int source_channel(const App& app) {
  const int k = app.spectra.fft_combo_channel.selected_index();
  return k >= 0 && k < 14 ? kFftSourceChannels[k] : CH_ACC_X;
}

// The first event the next spectrum would take: the trace view's, or the lower white line's.
std::int64_t spectrum_first_event(const App& app) {
  // Compared with fft_first_event by the redraw step to tell whether the spectrum shown is stale.
  const MainLoopState& ml = app.mainloop;
  if (app.spectra.fft_on_white_lines_cb.checked())
    return white_line_range(app).first;
  return ml.Left_extreme_value;
}

// The events the next spectrum would take: the trace view's, or those between the white lines.
std::int64_t spectrum_events(const App& app) {
  // The view count includes both ends: Left 0 and Right 999 give 1000 events. The white-line count
  // is the plain distance between the two sliders, so 40 and 100 give 60.
  const MainLoopState& ml = app.mainloop;
  if (app.spectra.fft_on_white_lines_cb.checked())
    return std::abs(static_cast<std::int64_t>(app.overlay.values2_slider_value) - app.overlay.values_slider_value);
  return static_cast<std::int64_t>(ml.Right_extreme_value) - ml.Left_extreme_value + 1;
}

// What the spectrum window shows while it holds no spectrum: how to get one, so that a window
// opened at the load is not a black square without a word.
void draw_no_spectrum_hint(const App& app, cv::Mat& img) {
  // Clears the image first so that no earlier spectrum stays under the text.
  img.setTo(cv::Scalar(0, 0, 0));
  std::vector<std::string> lines;
  if (!app.spectra.auto_update_fft.checked()) {
    lines = {"No spectrum yet.", "Tick \"FFT on the fly?\" (page \"FFT\")", "to draw the spectrum of the trace view here."};
  } else {
    // The sample-count bounds are exclusive, so one is added to the lower and one taken from the
    // upper to show the inclusive range.
    lines = {"No spectrum: it takes " + std::to_string(kFftMinSamplesExclusive + 1) + " to " +
                 std::to_string(kFftMaxSamplesExclusive - 1) + " events,",
             "and the " + std::string(app.spectra.fft_on_white_lines_cb.checked() ? "white lines hold " : "view holds ") +
                 std::to_string(spectrum_events(app)) + ".",
             "Zoom the trace view to fewer events."};
  }
  // The lines start at y 25 and are spaced 20 pixels apart.
  for (std::size_t i = 0; i < lines.size(); ++i) put_text(img, lines[i], 10, 25 + 20 * static_cast<int>(i), kReadoutColour);
}

// The amplitude trace of bins m .. M in one colour; nothing when the range or the height is
// degenerate.
void draw_amplitudes(cv::Mat& img, const std::vector<double>& A, int m, int M, double locked, const cv::Scalar& colour) {
  // Uses the truncated locked height as full scale over the top H - 40 rows. With H 240, Lh 2 and
  // an amplitude of 1, v is 100 and y is 100. Bins outside A count as 0, and the clamp keeps huge
  // amplitudes inside int range.
  const int W = img.cols, H = img.rows;
  const double Lh = std::trunc(locked);
  if (m >= M || Lh <= 0 || !std::isfinite(Lh) || H <= 40) return;
  const auto y_of = [&](std::int64_t k) {
    const double a = k >= 0 && k < static_cast<std::int64_t>(A.size()) ? A[static_cast<std::size_t>(k)] : 0.0;
    const double v = std::trunc(a / Lh * (H - 40));
    return static_cast<int>(std::clamp(H - v - 40, -1e6, 1e6));
  };
  // Bins m to M are spread across the width and segment k joins bins k and k + 1, so bin M is also
  // read. For example m 10, M 20 and W 200 put bin 12 at x 40 to 60.
  for (int k = m; k < M; ++k) {
    const int x1 = static_cast<int>(static_cast<double>(k - m) / (M - m) * W);
    const int x2 = static_cast<int>(static_cast<double>(k - m + 1) / (M - m) * W);
    cv::line(img, {x1, y_of(k)}, {x2, y_of(k + 1)}, colour, 1);
  }
}

// "bin k", with its frequency f k / N once a spectrum of length N is drawn.
std::string bin_text(const App& app, int k) {
  // Adds the frequency k times the sampling rate over N only while a valid spectrum has a length:
  // 100 Hz, N 1024 and k 64 give 6.25 Hz.
  const SpectraState& s = app.spectra;
  std::string t = "bin " + std::to_string(k);
  if (s.fft_spectrum_valid && s.fft_length > 0)
    t += " (" + format_general(sampling_hz(app) * k / static_cast<double>(s.fft_length), 3) + " Hz)";
  return t;
}

// The sliders' bins beside them.
void show_slider_bins(App& app) {
  // Runs on each move of a bin slider and after each spectrum, so the labels follow the current
  // transform length.
  SpectraState& s = app.spectra;
  s.fft_slider_min_bin.set_text(bin_text(app, s.fft_slider_min.value()));
  s.fft_slider_max_bin.set_text(bin_text(app, s.fft_slider_max.value()));
}

// The read-out of the bins searched, and of a larger peak above them: lines of text.
std::vector<std::string> bins_searched_lines(const Spectrum& sp, double hz) {
  // at(k) is the frequency of bin k; N / 2 - 1 is the highest bin named in the text.
  const auto at = [&](int k) { return format_general(hz * k / static_cast<double>(sp.N), 3); };
  std::vector<std::string> lines;
  // An empty search range (last below first) means the sliders lie beyond the bins the transform
  // has.
  if (sp.searched_last < sp.searched_first) {
    lines.push_back("No bin searched: the sliders lie above bin " + std::to_string(sp.N / 2 - 1));
  } else {
    lines.push_back("Peak searched in bins " + std::to_string(sp.searched_first) + " to " +
                    std::to_string(sp.searched_last) + " (" + at(sp.searched_first) + " to " + at(sp.searched_last) +
                    " Hz) of 1 to " + std::to_string(sp.N / 2 - 1));
  }
  // The amplitude ratio is only given when the peak amplitude is positive, so it never divides by
  // zero.
  if (sp.larger_above_bin > 0) {
    const double ratio = sp.peak_amplitude > 0 ? sp.larger_above_amplitude / sp.peak_amplitude : 0.0;
    lines.push_back("Larger peak above the sliders: bin " + std::to_string(sp.larger_above_bin) + ", " +
                    at(sp.larger_above_bin) + " Hz" + (ratio > 0 ? ", " + format_general(ratio, 3) + " x" : std::string()));
  }
  return lines;
}

}  // namespace

// --- Spectrum of the view.

void do_fft(App& app) {
  // Takes n events from start, divided by 4096, and runs channel_spectrum with settings read from
  // the controls. It writes amplitude, band and cleaned values back into store channels at the
  // same events, then caches N, n, start, peak and locked height in the state and fills the text
  // boxes. Last it draws on ptr3 and recomputes the zero crossings of the cleaned channel.
  app.trace("do_fft");
  SpectraState& s = app.spectra;
  if (!ready(app)) return;
  DataStore& st = app.store;
  const MainLoopState& ml = app.mainloop;
  const std::int64_t L = ml.Left_extreme_value, R = ml.Right_extreme_value;
  // By default the trace view, with both ends included.
  std::int64_t n = R - L + 1, start = L;
  if (s.fft_on_white_lines_cb.checked()) {
    const WhiteLineRange r = white_line_range(app);
    n = r.last - r.first;
    start = r.first;
  }
  // Rejects counts that fft_sample_count_ok refuses and ranges outside the store. The cleanup runs
  // only when a spectrum was valid, so repeated rejections do no more work. Zero crossings are
  // still recomputed so that they follow the cleared channel.
  if (!fft_sample_count_ok(n) || start < 0 || start + n > st.target_events) {
    if (s.fft_spectrum_valid) {
      st.clear_channel(CH_FFT_CLEANED);
      s.fft_out_of_range.set_checked(true);
      s.fft_spectrum_valid = false;
      s.fft_bins_searched.set_text("No spectrum: no bin searched");
      show_slider_bins(app);
    }
    calculate_crossing_fft(app);
    return;
  }
  s.fft_out_of_range.set_checked(false);
  // Cleared before writing so that events of an older, differently placed spectrum do not remain.
  st.clear_channel(CH_FFT_CLEANED);
  // These cached bins, not the live sliders, are what the drawing and fft_histogram use, so the
  // cursor read-out matches the drawn spectrum.
  s.fft_slider_min_val = s.fft_slider_min.value();
  s.fft_slider_max_val = s.fft_slider_max.value();

  const auto src = std::as_const(st).channel(source_channel(app));
  std::vector<double> x(static_cast<std::size_t>(n));
  // A stored value of 8192 becomes 2.0.
  for (std::int64_t k = 0; k < n; ++k) x[static_cast<std::size_t>(k)] = src[static_cast<std::size_t>(start + k)] / 4096.0;
  SpectrumSettings set;
  set.power_of_two = s.fft_power_bank.checked();
  set.bin_min = s.fft_slider_min_val;
  set.bin_max = s.fft_slider_max_val;
  set.band_half_width = s.fft_sb_val;
  set.lock_height = s.fft_lock_height_val;
  // The locked height goes in and the returned one is stored back below, which keeps the scale
  // from one spectrum to the next.
  set.locked_height = s.fft_locked_height;
  set.sampling_hz = sampling_hz(app);
  const Spectrum sp = channel_spectrum(x, set, *s.plans);

  auto amp = st.channel(CH_FFT_AMPLITUDE);
  auto band = st.channel(CH_FFT_AUX);
  auto cleaned = st.channel(CH_FFT_CLEANED);
  // Bin k is stored at event start + k, only for bins 1 to N/2 - 1 that also lie within the n
  // events. fft_histogram reads the channel back at fft_first_event plus the bin: with start 500,
  // bin 3 sits at event 503.
  for (std::int64_t k = 1; k < sp.N / 2 && k < n; ++k)
    amp[static_cast<std::size_t>(start + k)] = trunc_to_i32(sp.amplitude[static_cast<std::size_t>(k)] * 4096.0);
  // Band and cleaned cover all n events; cleaned is stored without the 4096 scale.
  for (std::int64_t k = 0; k < n; ++k) {
    band[static_cast<std::size_t>(start + k)] = trunc_to_i32(sp.band[static_cast<std::size_t>(k)] * 4096.0);
    cleaned[static_cast<std::size_t>(start + k)] = trunc_to_i32(sp.cleaned[static_cast<std::size_t>(k)]);
  }
  // These caches feed the redraw step's staleness test and the cursor read-out.
  s.fft_spectrum_valid = true;
  s.fft_samples = n;
  s.fft_length = sp.N;
  s.fft_first_event = start;
  s.fft_peak_bin = sp.peak_bin;
  s.fft_peak_hz = sp.peak_hz;
  s.fft_locked_height = sp.locked_height;

  const double fr = sp.peak_hz;
  s.FFT_peak_Text.set_text(format_general(fr, 6));
  s.fft_peak_T_Text.set_text(format_general(period_of(fr), 6));
  s.FFT_peak_per_min.set_text(format_general(fr * 60, 6) + " per minute");
  s.fft_freq.set_text(format_general(fr, 6));
  // Joined with ". " into one text box, but drawn below as separate lines.
  const std::vector<std::string> searched = bins_searched_lines(sp, set.sampling_hz);
  std::string searched_text;
  for (const std::string& line : searched) searched_text += (searched_text.empty() ? "" : ". ") + line;
  s.fft_bins_searched.set_text(searched_text);
  show_slider_bins(app);

  // Drawing.
  SpectraImages& im = images(app);
  // ptr3 is not cleared here; the redraw step clears it before calling.
  cv::Mat& img = im.ptr3;
  const int m = s.fft_slider_min_val, M = s.fft_slider_max_val;
  const int W = img.cols, H = img.rows;
  draw_amplitudes(img, sp.amplitude, m, M, s.fft_locked_height, cv::Scalar(128, 255, 255));
  // Peak marker x is W (peak - m) / (M - m): m 0, M 100, W 400 and a peak at bin 25 give x 100.
  // The guard avoids dividing by zero.
  if (M != m) {
    const int xp = static_cast<int>(static_cast<double>(W) * (sp.peak_bin - m) / (M - m));
    cv::line(img, {xp, H - 1}, {xp, 0}, cv::Scalar(0, 255, 0), 1);
  }
  draw_amplitudes(img, sp.band, m, M, s.fft_locked_height, cv::Scalar(0, 0, 255));
  put_text(img, format_general(fr, 3) + " Hz", 200, 15, kReadoutColour);
  put_text(img, format_general(period_of(fr), 3) + " s", 200, 30, kReadoutColour);
  put_text(img, format_general(fr * 60, 3) + " per minute", 200, 45, kReadoutColour);
  put_text(img, "Peak amplitude: " + format_general(s.fft_locked_height, 6), 200, 60, kReadoutColour);
  // Lines start at y 75, 15 pixels apart; the first uses the read-out colour and any larger-peak
  // line a second colour.
  for (std::size_t i = 0; i < searched.size(); ++i)
    put_text(img, searched[i], 10, 75 + 15 * static_cast<int>(i), i == 0 ? kReadoutColour : cv::Scalar(0, 200, 255));

  // Crossings are refreshed on both the success and the rejection path.
  calculate_crossing_fft(app);
}

void calculate_crossing_fft(App& app) {
  // Finds the zero crossings of the cleaned channel over the current view, Left to Right, and
  // writes them into CH_FFT_ZERO_CROSSINGS.
  app.trace("calculate_crossing_fft");
  if (!ready(app)) return;
  DataStore& st = app.store;
  zero_crossings(std::as_const(st).channel(CH_FFT_CLEANED), app.mainloop.Left_extreme_value,
                 app.mainloop.Right_extreme_value, st.channel(CH_FFT_ZERO_CROSSINGS));
}

// --- Sweep.

void window_fft(App& app) {
  // The button turns red while the sweep runs and lime after it. An unparsable window falls back
  // to 1 and is then raised to kSweepWindowMin. top is the event count held between
  // kSweepWindowMin and kSweepWindowMax.
  app.trace("window_fft");
  SpectraState& s = app.spectra;
  s.window_fft_button.set_back_colour(kRed);
  const std::int64_t n = ready(app) ? app.store.target_events : 0;
  const int top = static_cast<int>(std::max<std::int64_t>(kSweepWindowMin, std::min<std::int64_t>(n, kSweepWindowMax)));
  const int L = std::clamp(platform::parse_int_or(s.fft_search_range.text(), 1), kSweepWindowMin, top);
  // The box is rewritten with the window actually used.
  s.fft_search_range.set_text(std::to_string(L));
  const auto typed_w = platform::parse_int(s.fft_sweep_smooth.text());
  // Smoothing defaults to 160 and is held to 2 through the event count: with 1000 events, a typed
  // 5000 becomes 1000.
  const int w = std::clamp(typed_w.value_or(160), 2, static_cast<int>(std::max<std::int64_t>(2, std::min<std::int64_t>(n, 1 << 30))));
  s.fft_sweep_smooth.set_text(std::to_string(w));
  // With too few events only the boxes are normalised, and the channels stay as they were.
  if (n >= kSweepWindowMin) {
    DataStore& st = app.store;
    fft_sweep(std::as_const(st).channel(source_channel(app)), 4096.0, L, sampling_hz(app), *s.plans,
              st.channel(CH_FFT_SWEEP), st.channel(CH_FFT_SWEEP2));
    // Smoothing reads the sweep just written, so it must follow fft_sweep.
    sweep_smoothing(st.channel(CH_FFT_SWEEP), w, st.channel(CH_FFT_SWEEP_SUM));
  }
  s.window_fft_button.set_back_colour(kLime);
  app.mainloop.request_redraw();
}

void manual_zero_crossing_button_Click(App& app) {
  app.trace("manual_zero_crossing_button_Click");
  if (!ready(app)) return;
  // The event under the value slider: Left 1000 and a slider at 25 give event 1025.
  const std::int64_t t = static_cast<std::int64_t>(app.mainloop.Left_extreme_value) + app.overlay.values_slider_value;
  if (t < 0 || t >= app.store.target_events) return;
  std::int32_t& v = app.store.at(CH_ZERO_CROSSINGS_MANUAL, t);
  // Toggles 1 to 0; any other value, 0 included, becomes 1.
  v = v == 1 ? 0 : 1;
  app.mainloop.request_redraw();
}

void manual_zero_crossing_clear_button_Click(App& app) {
  app.trace("manual_zero_crossing_clear_button_Click");
  // The redraw is requested even when the store is not ready.
  if (ready(app)) app.store.clear_channel(CH_ZERO_CROSSINGS_MANUAL);
  app.mainloop.request_redraw();
}

// --- Cursor read-out.

void fft_histogram(App& app) {
  // Reads the code that CallBackFunc_fft left. 601 picks a threshold for the "BB" fields, and 602
  // and 603 pick left and right frequency limits. Any other code only redraws the cursor lines'
  // limit read-outs.
  app.trace("fft_histogram");
  MouseCodes& mc = app.mainloop.mouse;
  const int code = mc.mouse_click;
  // The code is consumed before any early return, so one click is handled once.
  mc.mouse_click = 0;
  if (app.io.quillan) return;
  SpectraState& s = app.spectra;
  // Without a spectrum there is nothing under the cursor to read or to pick: the window keeps
  // saying how to get one, and the behaviour builder keeps its values.
  if (!s.fft_spectrum_valid) return;
  SpectraImages& im = images(app);
  // A fresh copy of ptr3 on each call, so cursor lines never pile up on the spectrum itself.
  im.ptr3.copyTo(im.ptr17);
  cv::Mat& img = im.ptr17;
  const int W = img.cols, H = img.rows;
  const double f = sampling_hz(app);
  const int m = s.fft_slider_min_val, M = s.fft_slider_max_val;
  // Bins are over the transform length of the spectrum shown (the view, should none be kept).
  const std::int64_t view = static_cast<std::int64_t>(app.mainloop.Right_extreme_value) - app.mainloop.Left_extreme_value + 1;
  // Falls back to the view's event count, at least 1, when no transform length is cached, so N is
  // never zero.
  const double N = static_cast<double>(s.fft_length > 0 ? s.fft_length : std::max<std::int64_t>(view, 1));
  // Frequency at pixel x: f (m + (M - m) x / W) / N. With f 100, m 0, M 512, W 512, N 1024 and x
  // 256, that is 25 Hz.
  const auto F = [&](double x) { return f * (m + (M - m) * x / W) / N; };
  const auto amplitude = [&](int x) {
    // Maps x over the M + 1 - m bins to an event past fft_first_event and reads the stored
    // amplitude back, divided by 4096. Events outside the store read 0.
    const std::int64_t t = s.fft_first_event + m + static_cast<std::int64_t>(static_cast<double>(M + 1 - m) * x / W);
    if (!ready(app) || t < 0 || t >= app.store.target_events) return 0.0;
    return app.store.at(CH_FFT_AMPLITUDE, t) / 4096.0;
  };
  // The inverse of draw_amplitudes' vertical scale: y = H - 40 gives 0 and y = 0 gives the locked
  // height. With H 240, locked 2 and y 100, the threshold is 1.
  const auto threshold = [&](int y) { return H > 40 ? s.fft_locked_height * (H - y - 40) / (H - 40) : 0.0; };
  BehaviourState& b = app.behaviour;
  int x = mc.mouse_x, y = mc.mouse_y;
  std::string prefix = "BB-";
  // The number of events behind the spectrum, or the view's when none is cached.
  const std::string width_text = std::to_string(s.fft_samples > 0 ? s.fft_samples : view);
  const auto readouts = [&](const std::string& thr_prefix) {
    put_text(img, "Amplitude: " + format_general(amplitude(x), 6), 200, 90, kReadoutColour);
    put_text(img, thr_prefix + format_general(threshold(y), 6), 200, 105, kReadoutColour);
    put_text(img, "Frequency: " + format_general(F(x), 3), 200, 75, kReadoutColour);
    cv::line(img, {x, 0}, {x, H - 1}, cv::Scalar(128, 128, 128), 1);
    cv::line(img, {0, y}, {W - 1, y}, cv::Scalar(128, 128, 128), 1);
  };
  if (code == 601) {
    // Clamps the cursor into the image and above the 40-row band before reading the threshold, so
    // it stays between 0 and the locked height.
    x = std::clamp(x, 0, W);
    y = std::clamp(y, 0, std::max(0, H - 40));
    b.expression_build_fft_amplitude_threshold = threshold(y);
    b.expression_build_fft_amplitude_threshold_tb.set_text(format_general(threshold(y), 6));
    b.expression_build_fft_window_width_tb.set_text(width_text);
    readouts("BB-Threshold: ");
  } else if ((code == 602 || code == 603) && x >= 0 && x < W && y >= 0 && y < H - 40) {
    prefix = "EB-";
    b.expression_build_fft_amplitude_threshold = threshold(y);
    readouts("EB-Threshold: ");
    // The threshold value is always updated; the limits and the builder boxes change only while
    // "auto update" is ticked.
    if (s.fft_auto_update_bb_cb_val) {
      if (code == 602) {
        b.expression_build_fft_left_limit = F(x);
        b.expression_build_fft_freq_min_tb.set_text(format_general(F(x), 6));
      } else {
        b.expression_build_fft_right_limit = F(x);
        b.expression_build_fft_freq_max_tb.set_text(format_general(F(x), 6));
      }
      b.expression_build_fft_window_width_tb.set_text(width_text);
      b.expression_build_fft_amplitude_threshold_tb.set_text(format_general(threshold(y), 6));
    }
  } else if (code == 602 || code == 603) {
    prefix = "EB-";
  }
  // The two limits.
  const double f0 = F(0), f1 = F(W - 1);
  const auto limit_line = [&](double limit, const char* which, int ty) {
    // No line when the columns share one frequency or the limit is not finite. A line far off
    // screen is skipped to keep the int cast in range, yet its text is still drawn.
    if (f1 != f0 && std::isfinite(limit)) {
      const double lx = (limit - f0) / (f1 - f0) * W;
      if (std::abs(lx) < 1e6) {
        const int xi = static_cast<int>(lx);
        cv::line(img, {xi, 0}, {xi, H - 1}, cv::Scalar(128, 128, 255), 1);
      }
    }
    put_text(img, prefix + which + format_general(limit, 6) + " Hz / " + format_general(period_of(limit), 6) + " s", 200, ty,
             kReadoutColour);
  };
  limit_line(b.expression_build_fft_left_limit, "Left limit: ", 120);
  limit_line(b.expression_build_fft_right_limit, "Right limit: ", 135);
  // The annotated copy replaces the plain spectrum in the spectrum window.
  show(app, kFftWindow, img);
}

// --- Sweep histogram.

void fft_hist_display(App& app) {
  // Histograms the sweep channel between the two trace positions, taken in ascending order, and
  // draws it on ptr6. Nothing happens when the positions are equal or the store is not ready.
  app.trace("fft_hist_display");
  SpectraState& s = app.spectra;
  const OverlayState& ov = app.overlay;
  std::int64_t a = static_cast<std::int64_t>(ov.trace_position_Text), b = static_cast<std::int64_t>(ov.trace2_position_Text);
  if (a == b || !ready(app)) return;
  if (a > b) std::swap(a, b);
  const auto typed_clamp = platform::parse_int(s.hist_max_clamp.text());
  // The clamp box is held to 1 through 1000000, with 1 when unparsable; both filter sliders then
  // run to 10 times it.
  const int clamp_hz = std::clamp(typed_clamp.value_or(1), 1, 1000000);
  s.filter_low.set_range(s.filter_low.minimum(), 10 * clamp_hz);
  s.filter_high.set_range(s.filter_high.minimum(), 10 * clamp_hz);
  const auto typed_bins = platform::parse_int(s.fft_hist_bins_tb.text());
  // Bins are held to 2 through 300, and the box is rewritten only when it was unparsable or out of
  // range.
  const int bins = std::clamp(typed_bins.value_or(1), 2, 300);
  if (!typed_bins || *typed_bins != bins) s.fft_hist_bins_tb.set_text(std::to_string(bins));
  const SweepHistogram h = sweep_histogram(std::as_const(app.store).channel(CH_FFT_SWEEP), a, b, bins,
                                           s.lock_hist_20Hz.checked(), clamp_hz * 100);
  auto& arr = app.constructor_arrays.fft_hist_array;
  // Copied only when the array has room for every bin; otherwise the array keeps its old counts.
  if (arr.size() >= h.bins.size()) std::copy(h.bins.begin(), h.bins.end(), arr.begin());
  s.hist_max_val = h.max_val;
  s.hist_min_val = h.min_val;
  s.fft_sweep_hist_first_bin_hist = h.first_bin;
  s.fft_sweep_hist_last_bin_hist = h.last_bin;
  s.fft_hist_bin_count = h.bin_count;
  // An all-empty histogram draws nothing, which also keeps y_of from dividing by zero.
  if (h.largest <= 0) return;
  cv::Mat& img = images(app).ptr6;
  const int W = img.cols, H = img.rows;
  // The largest bin reaches the top: with H 200, a count of 5 and a largest of 10, y is 100.
  const auto y_of = [&](int k) {
    return static_cast<int>(H - static_cast<double>(h.bins[static_cast<std::size_t>(k)]) / h.largest * H);
  };
  for (int k = 0; k + 1 < h.bin_count; ++k) {
    const int x1 = static_cast<int>(static_cast<double>(k) / h.bin_count * W);
    const int x2 = static_cast<int>(static_cast<double>(k + 1) / h.bin_count * W);
    cv::line(img, {x1, y_of(k)}, {x2, y_of(k + 1)}, cv::Scalar(150, 75, 255), 1);
  }
}

// Redraws ptr6 from scratch, then adds a cursor read-out when a filter slider moved from its cache
// or the histogram window was clicked (code 7).
void fft_hist_display_graphs(App& app) {
  app.trace("fft_hist_display_graphs");
  SpectraState& s = app.spectra;
  SpectraImages& im = images(app);
  im.ptr6.setTo(cv::Scalar(0, 0, 0));
  fft_hist_display(app);
  MouseCodes& mc = app.mainloop.mouse;
  const bool filters_moved = s.filter_low.value() != s.filter_low_val || s.filter_high.value() != s.filter_high_val;
  if (filters_moved || mc.mouse_click == 7) {
    s.filter_low_val = s.filter_low.value();
    s.filter_high_val = s.filter_high.value();
    // Only a click is consumed here; a slider move alone leaves the code as it is.
    if (mc.mouse_click == 7) mc.mouse_click = 0;
    cv::Mat& img = im.ptr6;
    const int W = std::max(img.cols, 1);
    const int x = mc.mouse_x;
    // Frequency under the cursor: W 400, x 100 and hist_max_val 2000 give 5 Hz.
    const double hz = static_cast<double>(x) / W * s.hist_max_val / 100.0;
    put_text(img, format_general(hz, 3) + " Hz, " + format_general(period_of(hz), 3) + " s", 80, 50,
             cv::Scalar(255, 255, 255));
    const int bins = std::max(s.fft_hist_bin_count, 1);
    // The bin under the cursor; a count outside the array reads 0.
    const int k = static_cast<int>(static_cast<double>(x) / W * bins);
    const auto& arr = app.constructor_arrays.fft_hist_array;
    const std::int32_t count = k >= 0 && static_cast<std::size_t>(k) < arr.size() ? arr[static_cast<std::size_t>(k)] : 0;
    put_text(img, "Value: " + std::to_string(count), 80, 70, cv::Scalar(255, 255, 255));
    cv::line(img, {x, 0}, {x, img.rows - 1}, cv::Scalar(255, 255, 255), 1);
  }
  // The first show after the loop starts also creates this window through s.show.
  if (!app.io.quillan) show(app, kFftHistWindow, im.ptr6);
}

// --- Scrape grid.

namespace {
// The six sources the scrape can use; the source combo's index is held to 0 through 5.
constexpr int kScrapeSources[6] = {CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_MAG_X, CH_MAG_Y, CH_MAG_Z};

// The 16 scrape controls in fixed order; past the end it returns null, which ends the disabling
// loop.
platform::Control* scrape_control_list(SpectraState& s, std::size_t i) {
  platform::Control* list[] = {&s.fft_scrape_view_cb,        &s.fft_scrape_vedba_graph_cb,  &s.fft_scrape_integral_cb,
                               &s.fft_scrape_range_set,      &s.fft_scrape_width_set,       &s.fft_scrape_generate,
                               &s.export_fft_scrape_array,   &s.fft_scrape_source,          &s.fft_scrape_line_start,
                               &s.fft_scrape_line_stop,      &s.fft_scrape_width_start,     &s.fft_scrape_width_stop,
                               &s.fft_scrape_highlight,      &s.fft_scrape_frequency,       &s.fft_scrape_sweep_width_slider,
                               &s.fft_scrape_sweep_step_slider};
  return i < std::size(list) ? list[i] : nullptr;
}

// Returns the typed 64-bit value, or keep when the box does not parse.
std::int64_t box_int(platform::TextBox& box, std::int64_t keep) {
  const auto v = platform::parse_int64(box.text());
  return v ? *v : keep;
}

// The scrape range's boxes show split events counted from 1, as the values overlay does; the
// range itself is held from 0.
std::int64_t scrape_event_box(platform::TextBox& box, std::int64_t keep) { return box_int(box, keep + 1) - 1; }

// A column's frequency is column / width times the sampling rate: width 256, column 32 and 64 Hz
// give 8 Hz. Without a grid the width counts as 1.
void show_frequency_boxes(App& app) {
  SpectraState& s = app.spectra;
  const double w = s.scrape && s.scrape->width > 0 ? static_cast<double>(s.scrape->width) : 1.0;
  const double f = sampling_hz(app);
  s.fft_scrape_freq_start_tb.set_text(format_general(s.fft_scrape_width_start_val / w * f, 6));
  s.fft_scrape_freq_stop_tb.set_text(format_general(s.fft_scrape_width_stop_val / w * f, 6));
}
}  // namespace

// The cache is updated first, so the change handler calls this only on a real change. Ticking
// turns on the three views and enables the range button.
void enable_scrape_memory_cb_CheckedChanged(App& app) {
  app.trace("enable_scrape_memory_cb_CheckedChanged");
  SpectraState& s = app.spectra;
  const bool on = s.enable_scrape_memory_cb.checked();
  s.enable_scrape_memory_cb_val = on;
  if (on) {
    s.fft_scrape_view_cb.set_checked(true);
    s.fft_scrape_vedba_graph_cb.set_checked(true);
    s.fft_scrape_integral_cb.set_checked(true);
    s.fft_scrape_range_set.set_enabled(true);
    return;
  }
  // The grid goes with the memory it held.
  s.scrape.reset();
  s.fft_scrape_view_cb.set_checked(false);
  s.fft_scrape_vedba_graph_cb.set_checked(false);
  s.fft_scrape_integral_cb.set_checked(false);
  for (std::size_t i = 0; platform::Control* c = scrape_control_list(s, i); ++i) c->set_enabled(false);
}

// Takes the white-line range and shows it from 1 in the boxes: event 0 shows as "1".
void fft_scrape_range_set_Click(App& app) {
  app.trace("fft_scrape_range_set_Click");
  SpectraState& s = app.spectra;
  const WhiteLineRange r = white_line_range(app);
  const std::int64_t start = r.first, stop = r.last;
  s.fft_scrape_range_start_val = start;
  s.fft_scrape_range_stop_val = stop;
  s.fft_scrape_range_start_tb.set_text(std::to_string(start + 1));
  s.fft_scrape_range_stop_tb.set_text(std::to_string(stop + 1));
  // Only a non-empty range rebins the VeDBA histogram and enables the width steps.
  if (stop > start) {
    s.show_vedba_smoothed_hist_cb.set_checked(true);
    s.vedba_sm_bins_val = 0;  // forces the binning
    vedba_smoothed_hist_calculate_draw(app);
    s.fft_scrape_width_set.set_enabled(true);
    s.fft_scrape_sweep_width_slider.set_enabled(true);
  }
}

void fft_scrape_width_set_Click(App& app) {
  app.trace("fft_scrape_width_set_Click");
  SpectraState& s = app.spectra;
  const std::int64_t a = app.overlay.values_slider_value, b = app.overlay.values2_slider_value;
  // Inclusive width between the two value sliders: 40 and 100 give 61. It is capped at 2^30 and is
  // always at least 1.
  const std::int64_t w = std::max(a, b) - std::min(a, b) + 1;
  s.fft_scrape_width_val = static_cast<int>(std::min<std::int64_t>(w, 1 << 30));
  s.fft_scrape_width_tb.set_text(std::to_string(s.fft_scrape_width_val));
  if (w > 0) s.fft_scrape_generate.set_enabled(true);
}

void fft_scrape_generate_Click(App& app) {
  app.trace("fft_scrape_generate_Click");
  SpectraState& s = app.spectra;
  // The button shows lime while the scrape runs and gainsboro after.
  s.fft_scrape_generate.set_back_colour(kLime);
  fft_do_the_scrape(app);
  s.fft_scrape_generate.set_back_colour(kGainsboro);
}

void fft_do_the_scrape(App& app) {
  app.trace("fft_do_the_scrape");
  SpectraState& s = app.spectra;
  AnalysisState& an = app.analysis;
  // The boxes are read as events from 1; empty or unparsable boxes fall back to the cached range.
  const std::int64_t start = scrape_event_box(s.fft_scrape_range_start_tb, s.fft_scrape_range_start_val);
  const std::int64_t stop = scrape_event_box(s.fft_scrape_range_stop_tb, s.fft_scrape_range_stop_val);
  const std::int64_t w = box_int(s.fft_scrape_width_tb, s.fft_scrape_width_val);
  // A step below 1 would never move on (and divides the size check by zero): held to 1.
  const std::int64_t step = std::max<std::int64_t>(1, box_int(s.fft_scrape_step_tb, an.fft_scrape_step_val));
  // The box is rewritten only when it did not already hold the step used.
  if (platform::parse_int64(s.fft_scrape_step_tb.text()) != step) s.fft_scrape_step_tb.set_text(std::to_string(step));
  // On too large a grid the caches keep their old values and the view is unticked.
  if (scrape_grid_too_large(w, start, stop, step) || w > (1 << 30)) {
    s.fft_scrape_view_cb.set_checked(false);
    app.dialogs.message(kScrapeTooLargeMessage);
    return;
  }
  s.fft_scrape_range_start_val = start;
  s.fft_scrape_range_stop_val = stop;
  s.fft_scrape_width_val = static_cast<int>(w);
  an.fft_scrape_step_val = static_cast<int>(step);
  // The caches are updated even when the grid is not built.
  if (!ready(app) || !s.enable_scrape_memory_cb.checked()) return;
  const int src = kScrapeSources[std::clamp(s.fft_scrape_source.selected_index(), 0, 5)];
  // The old grid is freed before the new one is allocated, so both are never held at once.
  s.scrape.reset();
  try {
    s.scrape = std::make_unique<ScrapeGrid>(scrape_grid(std::as_const(app.store).channel(src), 4096.0,
                                                        std::as_const(app.store).channel(CH_VEDBA_SMOOTH), start, stop,
                                                        static_cast<int>(w), static_cast<int>(step), *s.plans));
  } catch (const std::bad_alloc&) {
    s.scrape.reset();
    app.console.write_line("Memory allocation error: fft_scrape_array");
    app.dialogs.message(std::string(kConstructorAllocationMessage) + "fft_scrape_array");
    return;
  }
  const int R = static_cast<int>(std::min<std::int64_t>(s.scrape->rows, 1 << 30));
  // The columns are the bins up to half the sampling rate: 0 .. w/2.
  const int W = static_cast<int>(s.scrape->columns - 1);
  // Row sliders run 0 to R (at least 1) and column sliders 0 to W; the stop sliders start at their
  // maxima, so the whole grid is selected.
  s.fft_scrape_line_start.set_range(0, std::max(R, 1));
  s.fft_scrape_line_stop.set_range(0, std::max(R, 1));
  s.fft_scrape_line_stop.set_value(R);
  s.fft_scrape_width_start.set_range(0, W);
  s.fft_scrape_width_stop.set_range(0, W);
  s.fft_scrape_width_stop.set_value(W);
  s.fft_scrape_view_cb.set_checked(true);
  s.fft_scrape_highlight.set_range(1, std::max(R, 1));
  s.fft_scrape_highlight.set_value(1);
  // The frequency slider's maximum is never set below its minimum.
  s.fft_scrape_frequency.set_range(s.fft_scrape_frequency.minimum(), std::max(W, s.fft_scrape_frequency.minimum()));
  s.fft_scrape_frequency.set_value(s.fft_scrape_frequency.minimum());
  s.fft_scrape_sweep_step_slider.set_enabled(true);
  s.fft_scrape_source.set_enabled(true);
  s.export_fft_scrape_array.set_enabled(true);
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &s.fft_scrape_line_start, &s.fft_scrape_line_stop, &s.fft_scrape_width_start, &s.fft_scrape_width_stop,
           &s.fft_scrape_highlight, &s.fft_scrape_frequency})
    c->set_enabled(true);
  s.fft_scrape_line_start_val = s.fft_scrape_line_start.value();
  s.fft_scrape_line_stop_val = s.fft_scrape_line_stop.value();
  s.fft_scrape_width_start_val = s.fft_scrape_width_start.value();
  s.fft_scrape_width_stop_val = s.fft_scrape_width_stop.value();
  // Column count is inclusive: stops 0 and 128 give 129.
  s.fft_scrape_columns_tb.set_text(std::to_string(s.fft_scrape_width_stop_val - s.fft_scrape_width_start_val + 1));
  // The row sliders run to R while the grid's rows are 0 .. R - 1: the box counts the rows that exist,
  // as the export and the integral do.
  const std::int64_t last_row = std::min<std::int64_t>(s.fft_scrape_line_stop_val, s.scrape->rows - 1);
  // With R 10, start 0 and stop 10, last_row is 9 and the box shows 10.
  s.fft_scrape_rows_tb.set_text(std::to_string(std::max<std::int64_t>(0, last_row - s.fft_scrape_line_start_val + 1)));
  fft_scrape_fft_integral(app);
  app.mainloop.request_redraw();
}

// Sums the grid over the selected columns and rows and refreshes the frequency boxes; without a
// grid nothing changes.
void fft_scrape_fft_integral(App& app) {
  app.trace("fft_scrape_fft_integral");
  SpectraState& s = app.spectra;
  if (!s.scrape) return;
  const double sum = scrape_integral(*s.scrape, s.fft_scrape_width_start_val, s.fft_scrape_width_stop_val,
                                     s.fft_scrape_line_start_val, s.fft_scrape_line_stop_val);
  s.fft_scrape_integral_sum_tb.set_text(format_general(sum, 8));
  show_frequency_boxes(app);
}

std::string fft_grid_file_name(const App& app) {
  // The name combines the output folder, the split file name and the split counter.
  const std::filesystem::path folder = output_folder(app);
  return (folder / ("fft_grid_" + app.display.split_filename.text() + "_data_" + app.display.split_counter.text() + ".csv"))
      .string();
}

void export_fft_scrape_array_Click(App& app) {
  app.trace("export_fft_scrape_array_Click");
  SpectraState& s = app.spectra;
  if (!s.scrape) {
    app.dialogs.message("No scrape grid to export: press \"Generate\" first.");
    return;
  }
  const std::string name = fft_grid_file_name(app);
  std::error_code ec;
  // The error_code form of exists does not throw; a failed check counts as no file, so no question
  // is asked.
  if (std::filesystem::exists(name, ec) &&
      !app.dialogs.yes_no(kFftGridOverwriteQuestion + name + ", txt, kml, raw)", kFftGridOverwriteCaption))
    return;
  s.export_fft_scrape_array.set_back_colour(kRed);
  // The CSV text is built before the file is opened.
  const std::string text = scrape_grid_csv(*s.scrape, s.fft_scrape_width_start_val, s.fft_scrape_width_stop_val,
                                           s.fft_scrape_line_start_val, s.fft_scrape_line_stop_val, sampling_hz(app));
  remove_stale_temp_files(name);
  OutputFile out(name);
  if (out.ok()) out.write(text);
  // Counts as written only when the stream stayed good and commit succeeded.
  const bool wrote = out.ok() && out.commit();
  s.export_fft_scrape_array.set_back_colour(kGainsboro);
  if (!wrote) {
    report_output_failure(app, name, out.error());
    return;
  }
  app.dialogs.tray_balloon("", kFilesCreated);
  app.dialogs.tray_balloon("", kTrayRestoreText);
  // Advancing the counter gives the next export a new file name.
  app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
}

void button20_Click(App& app) {
  app.trace("button20_Click");
  SpectraState& s = app.spectra;
  const auto v = platform::parse_double(s.fft_scrape_mesh_alpha_tb.text());
  // An unparsable or non-finite alpha becomes 1.0, and the box is reset to "1.0".
  app.analysis.fft_scrape_mesh_alpha_val = v && std::isfinite(*v) ? static_cast<float>(*v) : 1.0f;
  if (!v || !std::isfinite(*v)) s.fft_scrape_mesh_alpha_tb.set_text("1.0");
  app.mainloop.request_redraw();
}

// --- Smoothed-VeDBA histogram.

void vedba_smoothed_hist_calculate_draw(App& app) {
  // Works in one of two modes. When the bin count differs from its cache, it recomputes the
  // histogram and resets the zoom and threshold sliders. Otherwise it keeps each moved threshold
  // slider between its neighbours.
  app.trace("vedba_smoothed_hist_calculate_draw");
  SpectraState& s = app.spectra;
  platform::TrackBar* th[5] = {&s.vedba_sm_1, &s.vedba_sm_2, &s.vedba_sm_3, &s.vedba_sm_4, &s.vedba_sm_5};
  if (s.vedba_sm_bins.value() != s.vedba_sm_bins_val) {
    const int bins = s.vedba_sm_bins.value();
    s.vedba_sm_bins_val = bins;
    // The histogram is recomputed only when ready, but the slider bookkeeping below runs either
    // way.
    if (ready(app)) {
      // Empty boxes give event 0 for both ends.
      const std::int64_t from = scrape_event_box(s.fft_scrape_range_start_tb, 0);
      const std::int64_t to = scrape_event_box(s.fft_scrape_range_stop_tb, 0);
      const VedbaHistogram h = vedba_histogram(std::as_const(app.store).channel(CH_VEDBA_SMOOTH), from, to,
                                               app.analysis.vedba_smoothed_max_val, bins);
      s.vedba_smooth_hist_array = h.bins;
      s.vedba_hist_smoothed_max_val = h.largest;
      s.vedba_hist_smoothed_min_val = h.smallest;
    }
    s.vedba_sm_bins_zoom.set_range(s.vedba_sm_bins_zoom.minimum(), std::max(bins, s.vedba_sm_bins_zoom.minimum()));
    s.vedba_sm_bins_zoom.set_value(bins);
    s.vedba_sm_bins_zoom_val = s.vedba_sm_bins_zoom.value();
    s.vedba_sm_bins_tb.set_text(std::to_string(bins));
    const int zoom = std::max(s.vedba_sm_bins_zoom_val, 1);
    for (int k = 0; k < 5; ++k) {
      // Only sliders that moved from their caches are divided by the zoom.
      if (th[k]->value() != s.vedba_sm_val[static_cast<std::size_t>(k)]) th[k]->set_value(th[k]->value() / zoom);
    }
    // One forward pass lowers each slider to at most the next one's value.
    for (int k = 0; k < 4; ++k)
      if (th[k]->value() > th[k + 1]->value()) th[k]->set_value(th[k + 1]->value());
    for (int k = 0; k < 5; ++k) s.vedba_sm_val[static_cast<std::size_t>(k)] = th[k]->value();
    return;
  }
  for (int k = 0; k < 5; ++k) {
    int v = th[k]->value();
    if (v == s.vedba_sm_val[static_cast<std::size_t>(k)]) continue;
    // Held between the neighbours: with sliders at 10, 20 and 30, moving the second to 35 sets it
    // to 30.
    if (k < 4 && v > th[k + 1]->value()) v = th[k + 1]->value();
    if (k > 0 && v < th[k - 1]->value()) v = th[k - 1]->value();
    th[k]->set_value(v);
    s.vedba_sm_val[static_cast<std::size_t>(k)] = th[k]->value();
  }
}

// --- Mouse handlers.

void CallBackFunc_fft(MouseCodes& m, const ImageMouseEvent& e) {
  // Maps four event flag values to click codes for fft_histogram; any other flag leaves the mouse
  // state unchanged.
  int code = 0;
  switch (e.flags) {
    case 1: code = 601; break;
    case 2: code = 600; break;
    case 33: code = 603; break;
    case 9: code = 602; break;
    default: return;
  }
  m.mouse_click = code;
  m.mouse_x = e.x;
  m.mouse_y = e.y;
}

void CallBackFunc_hist(MouseCodes& m, const ImageMouseEvent& e) {
  // Only flag 0 is recorded, as click code 7 for fft_hist_display_graphs.
  if (e.flags != 0) return;
  m.mouse_click = 7;
  m.mouse_x = e.x;
  m.mouse_y = e.y;
}

// --- Wiring.

void window_fft_button_Click(App& app) {
  window_fft(app);
  // Ticks the sweep display after the sweep has run.
  app.spectra.display_fft_sweep_cb.set_checked(true);
}

void connect_spectra_handlers(App& app) {
  SpectraState& s = app.spectra;
  // The histogram hook marks that the wiring was done, so a second call would not connect every
  // handler twice.
  if (s.fft_histogram_hook) return;  // once per application object
  // The connected lambdas hold this pointer, so the App must outlive its controls.
  App* p = &app;
  s.fft_histogram_hook = [](App& a) { fft_histogram(a); };
  s.fft_hist_display_graphs_hook = [](App& a) { fft_hist_display_graphs(a); };
  s.window_fft_button.clicked.connect([p] { window_fft_button_Click(*p); });
  s.manual_zero_crossing_button.clicked.connect([p] { manual_zero_crossing_button_Click(*p); });
  s.manual_zero_crossing_clear_button.clicked.connect([p] { manual_zero_crossing_clear_button_Click(*p); });
  s.enable_scrape_memory_cb.changed.connect([p] {
    if (p->spectra.enable_scrape_memory_cb.checked() != p->spectra.enable_scrape_memory_cb_val)
      enable_scrape_memory_cb_CheckedChanged(*p);
  });
  s.fft_scrape_range_set.clicked.connect([p] { fft_scrape_range_set_Click(*p); });
  s.fft_scrape_width_set.clicked.connect([p] { fft_scrape_width_set_Click(*p); });
  s.fft_scrape_generate.clicked.connect([p] { fft_scrape_generate_Click(*p); });
  s.export_fft_scrape_array.clicked.connect([p] { export_fft_scrape_array_Click(*p); });
  s.button20.clicked.connect([p] { button20_Click(*p); });

  // The main loop's reactions.
  ControlCacheTable& t = app.mainloop.control_caches;
  // Sets update_fft_graph and asks for a redraw, so the do_fft step runs on the next pass even
  // with "FFT on the fly?" unticked.
  const auto spectrum_again = [p] {
    p->mainloop.update_fft_graph = true;
    p->mainloop.request_redraw();
  };
  // Labels update on each move, apart from the cache rows below.
  for (platform::TrackBar* slider : {&s.fft_slider_min, &s.fft_slider_max})
    slider->changed.connect([p] { show_slider_bins(*p); });
  t.add_value(s.fft_slider_min, s.fft_slider_min_val, spectrum_again);
  t.add_value(s.fft_slider_max, s.fft_slider_max_val, spectrum_again);
  t.add_value(s.fft_window, s.fft_sb_val, spectrum_again);
  t.add_checked(s.fft_lock_height, s.fft_lock_height_val, spectrum_again);
  t.add_selected(s.fft_combo_channel, s.fft_combo_channel_val, spectrum_again);
  t.add_checked(s.fft_power_bank, s.fft_power_bank_val, spectrum_again);
  t.add_checked(s.fft_on_white_lines_cb, s.fft_on_white_lines_cb_val, spectrum_again);
  // Only the cache is kept; fft_histogram reads it.
  t.add_checked(s.fft_auto_update_bb_cb, s.fft_auto_update_bb_cb_val);
  // The histogram is redrawn only while histogram filtering is on.
  t.add_checked(s.fft_filter_hist, s.fft_filter_hist_val, [p] {
    if (p->spectra.fft_filter_hist_val) fft_hist_display_graphs(*p);
  });
  t.add_value(s.fft_sweep_hist_range_slider, s.fft_sweep_hist_range_slider_val, [p] {
    if (p->spectra.fft_filter_hist_val) fft_hist_display_graphs(*p);
  });
  t.add_selected(s.fft_scrape_source, s.fft_scrape_source_val, [p] {
    SpectraState& x = p->spectra;
    if (!x.scrape) return;
    // The four row and column sliders are kept across the new scrape.
    const int a = x.fft_scrape_line_start.value(), b = x.fft_scrape_line_stop.value();
    const int c = x.fft_scrape_width_start.value(), d = x.fft_scrape_width_stop.value();
    fft_do_the_scrape(*p);
    x.fft_scrape_line_start.set_value(a);
    x.fft_scrape_line_stop.set_value(b);
    x.fft_scrape_width_start.set_value(c);
    x.fft_scrape_width_stop.set_value(d);
    // The caches are reread from the sliders after restoring, then the integral is summed again.
    x.fft_scrape_line_start_val = x.fft_scrape_line_start.value();
    x.fft_scrape_line_stop_val = x.fft_scrape_line_stop.value();
    x.fft_scrape_width_start_val = x.fft_scrape_width_start.value();
    x.fft_scrape_width_stop_val = x.fft_scrape_width_stop.value();
    fft_scrape_fft_integral(*p);
  });
  t.add_value(s.fft_scrape_line_start, s.fft_scrape_line_start_val, [p] { fft_scrape_fft_integral(*p); });
  t.add_value(s.fft_scrape_line_stop, s.fft_scrape_line_stop_val, [p] { fft_scrape_fft_integral(*p); });
  t.add_value(s.fft_scrape_width_start, s.fft_scrape_width_start_val, [p] {
    SpectraState& x = p->spectra;
    // Keeps start below stop: with stop at 50, a start dragged to 50 becomes 49.
    if (x.fft_scrape_width_start_val >= x.fft_scrape_width_stop_val) {
      x.fft_scrape_width_start.set_value(x.fft_scrape_width_stop_val - 1);
      x.fft_scrape_width_start_val = x.fft_scrape_width_start.value();
    }
    fft_scrape_fft_integral(*p);
    p->mainloop.request_redraw();
  });
  t.add_value(s.fft_scrape_width_stop, s.fft_scrape_width_stop_val, [p] {
    SpectraState& x = p->spectra;
    // Keeps stop above start: with start at 50, a stop dragged to 50 becomes 51.
    if (x.fft_scrape_width_stop_val <= x.fft_scrape_width_start_val) {
      x.fft_scrape_width_stop.set_value(x.fft_scrape_width_start_val + 1);
      x.fft_scrape_width_stop_val = x.fft_scrape_width_stop.value();
    }
    fft_scrape_fft_integral(*p);
    p->mainloop.request_redraw();
  });
  t.add_value(s.fft_scrape_highlight, s.fft_scrape_highlight_val, [p] { p->mainloop.request_redraw(); });
  t.add_value(s.fft_scrape_frequency, s.fft_scrape_frequency_val, [p] { p->mainloop.request_redraw(); });
  // Cached with no reaction.
  t.add_value(s.fft_scrape_sweep_width_slider, s.fft_scrape_sweep_width_slider_val);
  t.add_value(s.fft_scrape_sweep_step_slider, s.fft_scrape_sweep_step_slider_val);
  t.add_value(s.vedba_sm_bins_zoom, s.vedba_sm_bins_zoom_val, [p] { vedba_smoothed_hist_calculate_draw(*p); });
  // The bin count and the threshold sliders are compared with their caches inside the histogram
  // itself: these rows only notice a move.
  for (platform::TrackBar* bar : {&s.vedba_sm_bins, &s.vedba_sm_1, &s.vedba_sm_2, &s.vedba_sm_3, &s.vedba_sm_4, &s.vedba_sm_5}) {
    // Held by shared_ptr and captured by the reaction, so the int that add keeps a reference to
    // outlives this loop; each bar gets its own.
    auto seen = std::make_shared<int>(bar->value());
    t.add(bar->name(), [bar] { return bar->value(); }, *seen, [p, seen] {
      if (p->spectra.show_vedba_smoothed_hist_cb.checked()) vedba_smoothed_hist_calculate_draw(*p);
    });
  }
}

// Connects the handlers, then installs the show callback and binds two main-loop steps when
// find_step finds them. The callbacks hold the ImageWindows by pointer and the App by reference.
void install_spectra(App& app, ImageWindows& windows) {
  connect_spectra_handlers(app);
  ImageWindows* w = &windows;
  SpectraState& s = app.spectra;
  // Under the spectrum, beside trace image 2 (the image windows keep them on the screen).
  auto place = [w](App& a, const char* name) {
    const SpectraImages& im = images(a);
    // For example, an 800 by 600 trace image and a 240-row spectrum put the spectrum window at
    // 810, 640 and the histogram at 810, 920.
    const int left = a.mainloop.image_width + 10, top = a.mainloop.image_height + 40;
    w->move(name, left, name == std::string(kFftWindow) ? top : top + im.ptr3.rows + 40);
  };
  // The sweep histogram's window opens with its first picture.
  s.show = [w, &app, place](const char* name, const cv::Mat& image) {
    // Only the histogram window is created here, and only once the loop has started; showing a
    // window that does not exist does nothing.
    if (!w->exists(name) && name == std::string(kFftHistWindow) && app.mainloop.phase != LoopPhase::NotStarted) {
      w->create(name, image.cols, image.rows);
      place(app, name);
      w->set_mouse_handler(name, [&app](const ImageMouseEvent& e) { CallBackFunc_hist(app.mainloop.mouse, e); });
    }
    if (w->exists(name)) w->show(name, image);
  };
  MainLoopState& ml = app.mainloop;
  if (LoopStep* st = find_step(ml.analysis_setup, "spectrum_windows")) {
    st->run = [w, place](App& a) {
      SpectraState& x = a.spectra;
      // Both images take the spectrum's sizes from the boxes, and images() reallocates them on
      // each load.
      x.fft_image_width = image_side(x.fft_width_tb);
      x.fft_image_height = image_side(x.fft_height_tb);
      x.fft_hist_image_width = x.fft_image_width;
      x.fft_hist_image_height = x.fft_image_height;
      SpectraImages& im = images(a);
      // A window made by an earlier load stays where the user put it.
      if (!w->exists(kFftWindow)) {
        w->create(kFftWindow, im.ptr3.cols, im.ptr3.rows);
        place(a, kFftWindow);
      }
      // The mouse handler is set on each load, also for a window kept from an earlier one.
      w->set_mouse_handler(kFftWindow, [&a](const ImageMouseEvent& e) { CallBackFunc_fft(a.mainloop.mouse, e); });
      // Without a spectrum, the window shows how to get one rather than staying black.
      if (!x.fft_spectrum_valid && !a.io.quillan) {
        draw_no_spectrum_hint(a, im.ptr3);
        show(a, kFftWindow, im.ptr3);
      }
    };
  }
  if (LoopStep* st = find_step(ml.redraw_sequence, "do_fft")) {
    st->run = [](App& a) {
      // Only on a pass that did more than move the value sliders, with "FFT on the fly?" ticked or
      // a new spectrum asked for (a bin slider moved); and on any redraw whose view (or lines) the
      // spectrum shown no longer describes, so that it never tells of the view before.
      const MainLoopState& m = a.mainloop;
      const SpectraState& sp = a.spectra;
      const std::int64_t n = spectrum_events(a);
      // Stale when auto update is on, the count is acceptable, and the spectrum is invalid or
      // covers another count or first event. Moving the view from 0..999 to 100..1099 changes the
      // first event and makes it stale.
      const bool stale = sp.auto_update_fft.checked() && fft_sample_count_ok(n) &&
                         (!sp.fft_spectrum_valid || sp.fft_samples != n || sp.fft_first_event != spectrum_first_event(a));
      if ((m.values_slider_movement_only && !stale) || !(sp.auto_update_fft.checked() || m.update_fft_graph)) return;
      SpectraImages& im = images(a);
      // ptr3 is cleared only when it will be shown; ptr6 is always cleared.
      if (!a.io.quillan) im.ptr3.setTo(cv::Scalar(0, 0, 0));
      im.ptr6.setTo(cv::Scalar(0, 0, 0));
      do_fft(a);
      if (a.io.quillan) return;
      // After a rejected range the hint replaces the black image.
      if (!a.spectra.fft_spectrum_valid) draw_no_spectrum_hint(a, im.ptr3);
      show(a, kFftWindow, im.ptr3);
    };
  }
}

}  // namespace trevant
