// The FFT scrape grid in the 3-D scene (layer "fft_scrape"): the grid of spectra as a surface,
// one strip per row (a window of the scrape) and one step across per frequency column, seen
// obliquely so that later rows stand behind and above earlier ones and the amplitude rises. The
// surface is coloured by amplitude (blue low, green, red high) with the opacity set by "Set"
// (`button20`); the highlighted row (`fft_scrape_highlight`) is drawn across it in white and the
// chosen frequency column (`fft_scrape_frequency`) along it in cyan. Beside the surface: the
// smoothed VeDBA per row ("VeDBA Trace 3D", orange, right) and the FFT integral per row ("View
// FFT integral", magenta, left, scaled to its largest shown row). At the right of the scene the
// smoothed-VeDBA histogram ("Histogram VeDBA"): green bars for the bins shown by the zoom, scaled
// to the fullest bin, the five thresholds as coloured lines and a grey tick where the split's least
// smoothed VeDBA lies.
#pragma once

namespace trevant {

class App;
struct render_frame_inputs;
struct RenderOutputs;

// Where the layer puts things, in scene units, for a scene of half width `half_width` (the
// visible y runs from -1.5 to 1.5).
struct ScrapeSceneLayout {
  static constexpr double base_y = -1.3;                  // the first row's floor
  static constexpr double depth_dx = 0.7, depth_dy = 1.2;  // the shift from the first row to the last
  static constexpr double height = 0.9;                   // the rise of amplitude 1
  static constexpr double side_gap = 0.12;  // the traces beside the surface, as a share of its width
  static constexpr double hist_y0 = -1.3, hist_y1 = -0.4;
  double surface_x0 = 0, surface_width = 0;  // the first row's left end and its width
  double hist_x0 = 0, hist_x1 = 0;
};
ScrapeSceneLayout scrape_scene_layout(double half_width);

// The scene point of column share u (0 at the first shown column, 1 at the last), row share d
// (0 at the first shown row, 1 at the last) and height h (amplitude 0 to 1).
struct ScenePoint2 {
  double x = 0, y = 0;
};
ScenePoint2 scrape_scene_point(const ScrapeSceneLayout& l, double u, double d, double h);

// The colour of amplitude h (0 to 1): red, green, blue.
struct ScrapeRgb {
  double r = 0, g = 0, b = 0;
};
ScrapeRgb scrape_amplitude_colour(double h);

// Threshold colours of the smoothed-VeDBA histogram (vedba_sm_1 .. vedba_sm_5).
ScrapeRgb vedba_threshold_colour(int k);

void fft_scrape_layer(const render_frame_inputs& in, RenderOutputs& out);
void install_fft_scrape_scene(App& app);

}  // namespace trevant
