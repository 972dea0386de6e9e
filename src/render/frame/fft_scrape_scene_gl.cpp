/*
 * Draws the FFT scrape layer straight from the shared spectra and analysis state. fft_scrape_layer
 * is the entry point, and install_fft_scrape_scene hooks it into the "fft_scrape" render layer.
 * Each frame it builds a layout from the scene half width, and scrape_scene_point maps every grid
 * cell through that layout. It draws the blended surface from the back rows forward, then the
 * highlight row, the frequency column and the two side traces, and last the histogram. All drawing
 * sits between a matrix push and an attribute push that are undone at the end, so the layer leaves
 * the GL state as it found it.
 */
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/analysis_state.h"
#include "analysis/spectra.h"
#include "analysis/spectra_state.h"
#include "app/app.h"
#include "render/frame/fft_scrape_scene.h"
#include "render/frame/frame_inputs.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "app/render_state.h"

namespace trevant {

ScrapeSceneLayout scrape_scene_layout(double half_width) {
  ScrapeSceneLayout l;
  // With half_width 2: hist_x1 = 1.85, hist_x0 = 0.5, surface_x0 = -1.55, right = 0.5 - 0.35 - 0.7
  // = -0.55, so surface_width = 1.0 / 1.12 ≈ 0.89.
  l.hist_x1 = half_width - 0.15;
  l.hist_x0 = l.hist_x1 - 1.35;
  l.surface_x0 = -half_width + 0.45;
  // The last row's right end, with the VeDBA trace beside it, stays left of the histogram.
  const double right = l.hist_x0 - 0.35 - l.depth_dx;
  // The divisor leaves room for the VeDBA trace drawn at column share 1 + side_gap. The 0.5 floor
  // holds even in scenes too narrow for that room.
  l.surface_width = std::max(0.5, (right - l.surface_x0) / (1 + l.side_gap));
  return l;
}

ScenePoint2 scrape_scene_point(const ScrapeSceneLayout& l, double u, double d, double h) {
  // Oblique projection: later rows shift right by depth_dx and up by depth_dy, and amplitude adds
  // straight height. For u = 1, d = 1, h = 1, y = -1.3 + 1.2 + 0.9 = 0.8.
  return {l.surface_x0 + u * l.surface_width + d * l.depth_dx, l.base_y + d * l.depth_dy + h * l.height};
}

ScrapeRgb scrape_amplitude_colour(double h) {
  h = std::clamp(h, 0.0, 1.0);
  // Two linear ramps: h = 0 gives blue (0,0,1), 0.25 gives (0,0.5,0.5), 0.5 gives green, and 1
  // gives red.
  if (h < 0.5) return {0, 2 * h, 1 - 2 * h};
  return {2 * h - 1, 2 - 2 * h, 0};
}

ScrapeRgb vedba_threshold_colour(int k) {
  static constexpr ScrapeRgb kColours[5] = {{1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}, {0, 1, 1}, {0.7, 0.4, 1}};
  // Out-of-range indices reuse the first or the last colour.
  return kColours[std::clamp(k, 0, 4)];
}

namespace {

void vertex(const ScenePoint2& p) { glVertex3d(p.x, p.y, 0.0); }

// The rows and columns shown, held to the grid: [r0, r1] and [c0, c1].
struct Shown {
  std::int64_t r0 = 0, r1 = -1, c0 = 0, c1 = -1;
  // With a single shown column every point sits at share 0.5, and with a single row at share 0, so
  // the divisions never see zero.
  double u(std::int64_t c) const { return c1 > c0 ? static_cast<double>(c - c0) / static_cast<double>(c1 - c0) : 0.5; }
  double d(std::int64_t r) const { return r1 > r0 ? static_cast<double>(r - r0) / static_cast<double>(r1 - r0) : 0.0; }
};

Shown shown_part(const SpectraState& s, const ScrapeGrid& g) {
  Shown v;
  // Start and stop are clamped separately, so start can end up past stop. The caller checks r1 >=
  // r0 and c1 > c0 before drawing.
  v.r0 = std::clamp<std::int64_t>(s.fft_scrape_line_start_val, 0, std::max<std::int64_t>(g.rows - 1, 0));
  v.r1 = std::clamp<std::int64_t>(s.fft_scrape_line_stop_val, 0, g.rows - 1);
  v.c0 = std::clamp<std::int64_t>(s.fft_scrape_width_start_val, 0, std::max<std::int64_t>(g.columns - 1, 0));
  v.c1 = std::clamp<std::int64_t>(s.fft_scrape_width_stop_val, 0, g.columns - 1);
  return v;
}

double cell(const ScrapeGrid& g, std::int64_t r, std::int64_t c) {
  // The grid is row-major. Any index past the normalised data, including one made from a negative
  // row or column, reads as 0.
  const auto at = static_cast<std::size_t>(r * g.columns + c);
  return at < g.normalised.size() ? g.normalised[at] : 0.0;
}

// The surface, back rows first so that nearer rows cover them, at most about 160 strips each way.
void draw_surface(const ScrapeSceneLayout& l, const ScrapeGrid& g, const Shown& v, double alpha) {
  // Strides thin the mesh: 1000 shown rows (r1 - r0 = 999) give rs = 6, which is about 167 strips.
  const std::int64_t rs = std::max<std::int64_t>(1, (v.r1 - v.r0) / 160), cs = std::max<std::int64_t>(1, (v.c1 - v.c0) / 160);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Rows are walked downward from the top strip, and rn is capped at r1 so the last strip ends on
  // the stop row.
  for (std::int64_t r = v.r1 - rs; r >= v.r0; r -= rs) {
    const std::int64_t rn = std::min(r + rs, v.r1);
    glBegin(GL_QUADS);
    for (std::int64_t c = v.c0; c < v.c1; c += cs) {
      const std::int64_t cn = std::min(c + cs, v.c1);
      const double h[4] = {cell(g, r, c), cell(g, r, cn), cell(g, rn, cn), cell(g, rn, c)};
      // Each quad takes one flat colour, from the mean of its four corner heights.
      const ScrapeRgb col = scrape_amplitude_colour((h[0] + h[1] + h[2] + h[3]) / 4);
      glColor4d(col.r, col.g, col.b, alpha);
      vertex(scrape_scene_point(l, v.u(c), v.d(r), h[0]));
      vertex(scrape_scene_point(l, v.u(cn), v.d(r), h[1]));
      vertex(scrape_scene_point(l, v.u(cn), v.d(rn), h[2]));
      vertex(scrape_scene_point(l, v.u(c), v.d(rn), h[3]));
    }
    glEnd();
  }
  glDisable(GL_BLEND);
}

void draw_row_line(const ScrapeSceneLayout& l, const ScrapeGrid& g, const Shown& v, std::int64_t r) {
  glBegin(GL_LINE_STRIP);
  for (std::int64_t c = v.c0; c <= v.c1; ++c) vertex(scrape_scene_point(l, v.u(c), v.d(r), cell(g, r, c)));
  glEnd();
}

void draw_column_line(const ScrapeSceneLayout& l, const ScrapeGrid& g, const Shown& v, std::int64_t c) {
  glBegin(GL_LINE_STRIP);
  for (std::int64_t r = v.r0; r <= v.r1; ++r) vertex(scrape_scene_point(l, v.u(c), v.d(r), cell(g, r, c)));
  glEnd();
}

// A trace per row beside the surface at column share u: values already 0 to 1.
template <typename ValueOf>
void draw_side_trace(const ScrapeSceneLayout& l, const Shown& v, double u, ValueOf value_of) {
  glBegin(GL_LINE_STRIP);
  // The side trace uses a fixed column share, so it runs beside the surface and rises with the
  // value like the surface does.
  for (std::int64_t r = v.r0; r <= v.r1; ++r) vertex(scrape_scene_point(l, u, v.d(r), std::clamp(value_of(r), 0.0, 1.0)));
  glEnd();
}

void draw_vedba_histogram(const ScrapeSceneLayout& l, const App& app) {
  const SpectraState& s = app.spectra;
  // n is the zoom, held to between 1 and the number of bins. x_of maps bin units onto the box
  // width, so any bin or threshold past n is pinned to the right edge.
  const int n = std::clamp(s.vedba_sm_bins_zoom_val, 1, static_cast<int>(s.vedba_smooth_hist_array.size()));
  // The floor of 1 keeps the bar heights free of a division by zero.
  const double fullest = std::max(1, s.vedba_hist_smoothed_max_val);
  const double w = l.hist_x1 - l.hist_x0, h = l.hist_y1 - l.hist_y0;
  const auto x_of = [&](double bin) { return l.hist_x0 + std::clamp(bin / n, 0.0, 1.0) * w; };
  glColor3d(0.3, 0.9, 0.3);
  glBegin(GL_QUADS);
  for (int k = 0; k < n; ++k) {
    const double top = l.hist_y0 + std::min(1.0, s.vedba_smooth_hist_array[static_cast<std::size_t>(k)] / fullest) * h;
    // Bins with a count of 0 or less draw no bar.
    if (top <= l.hist_y0) continue;
    glVertex3d(x_of(k), l.hist_y0, 0);
    glVertex3d(x_of(k + 1), l.hist_y0, 0);
    glVertex3d(x_of(k + 1), top, 0);
    glVertex3d(x_of(k), top, 0);
  }
  glEnd();
  glColor3d(0.6, 0.6, 0.6);
  glBegin(GL_LINE_LOOP);
  glVertex3d(l.hist_x0, l.hist_y0, 0);
  glVertex3d(l.hist_x1, l.hist_y0, 0);
  glVertex3d(l.hist_x1, l.hist_y1, 0);
  glVertex3d(l.hist_x0, l.hist_y1, 0);
  glEnd();
  // The split's least smoothed VeDBA on the value axis (the bins run from 0 to the greatest).
  const AnalysisState& a = app.analysis;
  if (a.vedba_smoothed_max_val > 0) {
    // This tick is placed by its ratio to the greatest value, not by bin units like the bars. It
    // hangs 0.08 below the floor.
    const double x = l.hist_x0 + std::clamp(a.vedba_smoothed_min_val / a.vedba_smoothed_max_val, 0.0, 1.0) * w;
    glBegin(GL_LINES);
    glVertex3d(x, l.hist_y0 - 0.08, 0);
    glVertex3d(x, l.hist_y0, 0);
    glEnd();
  }
  glLineWidth(2.0f);
  glBegin(GL_LINES);
  for (int k = 0; k < 5; ++k) {
    const ScrapeRgb c = vedba_threshold_colour(k);
    glColor3d(c.r, c.g, c.b);
    // Threshold values are read in bin units through x_of, so they line up with the bars.
    const double x = x_of(s.vedba_sm_val[static_cast<std::size_t>(k)]);
    glVertex3d(x, l.hist_y0, 0);
    glVertex3d(x, l.hist_y1, 0);
  }
  glEnd();
  glLineWidth(1.0f);
}

}  // namespace

void fft_scrape_layer(const render_frame_inputs& in, RenderOutputs&) {
  const App& app = in.app;
  const SpectraState& s = app.spectra;
  // The surface needs the view checkbox, a grid, at least one row and at least two columns.
  const bool surface = s.fft_scrape_view_cb.checked() && s.scrape && s.scrape->rows > 0 && s.scrape->columns > 1;
  const bool histogram = s.show_vedba_smoothed_hist_cb.checked();
  if (!surface && !histogram) return;
  const ScrapeSceneLayout l = scrape_scene_layout(scene_half_width(in.opengl_3d_width_val, in.opengl_3d_height_val));
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The pushed attributes are popped at the end; the line width is also reset by hand after each
  // wide-line section.
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT);
  // Drawn whatever lies in front, and marking its pixels at a depth just short of the far plane:
  // the instances drawn later still pass over it, the backdrop leaves it alone.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  // Both ends of the depth range are pinned to kSceneMarkDepth, so every fragment of this layer
  // writes that same depth.
  glDepthRange(kSceneMarkDepth, kSceneMarkDepth);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  if (surface) {
    const ScrapeGrid& g = *s.scrape;
    const Shown v = shown_part(s, g);
    // More than one shown column is needed, because u divides by c1 - c0.
    if (v.r1 >= v.r0 && v.c1 > v.c0) {
      draw_surface(l, g, v, std::clamp(static_cast<double>(app.analysis.fft_scrape_mesh_alpha_val), 0.0, 1.0));
      glLineWidth(2.0f);
      const std::int64_t row = s.fft_scrape_highlight_val - 1;  // the slider counts rows from 1
      if (row >= v.r0 && row <= v.r1) {
        glColor3d(1, 1, 1);
        draw_row_line(l, g, v, row);
      }
      // The frequency value is used as a 0-based column index, with no offset.
      if (s.fft_scrape_frequency_val >= v.c0 && s.fft_scrape_frequency_val <= v.c1) {
        glColor3d(0, 1, 1);
        draw_column_line(l, g, v, s.fft_scrape_frequency_val);
      }
      if (s.fft_scrape_vedba_graph_cb.checked() && !g.vedba_smoothed.empty()) {
        glColor3d(1, 0.6, 0);
        draw_side_trace(l, v, 1 + l.side_gap, [&](std::int64_t r) {
          // Rows beyond the stored values plot at 0.
          return static_cast<std::size_t>(r) < g.vedba_smoothed.size() ? g.vedba_smoothed[static_cast<std::size_t>(r)] : 0.0;
        });
      }
      if (s.fft_scrape_integral_cb.checked() && !g.fft_integral.empty()) {
        double largest = 0;
        // Only the shown rows set the scale, so the trace fills its height for the current row
        // window.
        for (std::int64_t r = v.r0; r <= v.r1 && static_cast<std::size_t>(r) < g.fft_integral.size(); ++r)
          largest = std::max(largest, g.fft_integral[static_cast<std::size_t>(r)]);
        // If every shown integral is 0 or less, the trace is skipped rather than divided by zero.
        if (largest > 0) {
          glColor3d(1, 0.3, 1);
          draw_side_trace(l, v, -l.side_gap, [&](std::int64_t r) {
            return static_cast<std::size_t>(r) < g.fft_integral.size() ? g.fft_integral[static_cast<std::size_t>(r)] / largest : 0.0;
          });
        }
      }
      glLineWidth(1.0f);
    }
  }
  if (histogram) draw_vedba_histogram(l, app);
  glPopAttrib();
  glPopMatrix();
}

void install_fft_scrape_scene(App& app) {
  // Only an empty draw slot is filled, so any existing draw function is kept and a repeat call
  // changes nothing.
  for (RenderLayer& layer : app.render.render_layers)
    if (layer.name == "fft_scrape" && !layer.draw) layer.draw = fft_scrape_layer;
}

}  // namespace trevant
