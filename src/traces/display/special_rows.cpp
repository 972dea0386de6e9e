#include "traces/display/special_rows.h"

#include <algorithm>
#include <array>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "app/channels.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "app/render_state.h"
#include "special/cyto_state.h"
#include "special/fly_wire_state.h"
#include "traces/display/painter.h"
#include "app/trace_images.h"
#include "vis3d/builders/dotplot.h"

namespace trevant {
namespace {

// ---------------------------------------------------------------------------------------------
// Cytometry.

constexpr int kCytoRows = 4;
constexpr int kCytoSliderCentre = 500;  // the separation and time-offset sliders' "Reset" position

// Where each of the four rows sits and what it reads.
struct CytoRows {
  std::array<std::int64_t, kCytoRows> base{};    // y of the row's zero
  std::array<std::int64_t, kCytoRows> offset{};  // added to every value (the channel offsets)
  std::array<std::int64_t, kCytoRows> shift{};   // the row at event i shows event i - shift
  std::int64_t S = 0;                            // scale: y moves v x S / 4096
  int thick = 1;

  int y(int k, std::int64_t v) const {
    return clamp_y(base[static_cast<std::size_t>(k)] - (v + offset[static_cast<std::size_t>(k)]) * S / 4096);
  }
};

CytoRows cyto_rows(const PaintContext& c) {
  const CytoState& cy = c.app.cytometry;
  CytoRows r;
  r.S = c.val("sliderscale1");
  r.thick = std::max(1, c.d.thickness_value);
  // Rows a fifth of the separation slider's value apart (100 pixels at its centre), Ch0 lowest.
  const std::int64_t spacing = cy.slider_scale_cyto_sep_val / 5;
  const std::int64_t d = cy.slider_scale_cyto_time_offset_val - kCytoSliderCentre;
  const std::int32_t offsets[kCytoRows] = {cy.cyto_ch0_offset_val, cy.cyto_ch1_offset_val, cy.cyto_ch2_offset_val,
                                           cy.cyto_ch3_offset_val};
  for (int k = 0; k < kCytoRows; ++k) {
    const auto u = static_cast<std::size_t>(k);
    r.base[u] = std::int64_t{c.H} - c.DS - c.val("slider1_offset") - k * spacing;
    r.offset[u] = offsets[k];
    r.shift[u] = k * d;
  }
  return r;
}

cv::Scalar cyto_colour(const PaintContext& c, int k) { return c.entry(k); }

// ---------------------------------------------------------------------------------------------
// Column windows shared by the averaged rows.

// The mean of the A - 1 events of channel v from j, or nothing when the window leaves the split.
bool window_mean(const std::int32_t* v, std::int64_t n, std::int64_t j, std::int64_t A, std::int64_t& out) {
  if (j < 0 || j + (A - 1) > n) return false;
  std::int64_t sum = 0;
  for (std::int64_t m = 0; m < A - 1; ++m) sum += v[j + m];
  out = static_cast<std::int64_t>(static_cast<double>(sum) / static_cast<double>(A - 1));
  return true;
}

// One averaged row: at each column x from 1 a vertical line from the previous column's y (bar:
// the zero level) to this column's; a column without a window draws nothing.
template <class YOf>
void averaged_row(cv::Mat& img, const cv::Scalar& colour, int thick, bool bar, const std::int32_t* v, std::int64_t n,
                  std::span<const std::int64_t> first, std::int64_t shift, std::int64_t A, YOf y_of) {
  ColumnPen pen(&img, colour, nullptr, colour, thick, false);
  std::int64_t prev = 0;
  bool have_prev = false;
  for (std::size_t x = 0; x < first.size(); ++x) {
    std::int64_t a = 0;
    const bool have = window_mean(v, n, first[x] - shift, A, a);
    if (have && x > 0 && (have_prev || bar)) {
      const int xi = static_cast<int>(x);
      pen.segment(xi, bar ? y_of(0) : y_of(prev), xi, y_of(a));
    }
    prev = a;
    have_prev = have;
  }
}

// ---------------------------------------------------------------------------------------------
// Fly wire.

constexpr int kFlyRows = 12;
constexpr int kFlySensorGap = 200;  // sensor 2 sits this far below sensor 1

cv::Mat* fly_wire_image(const PaintContext& c) {
  MainLoopState& ml = c.app.mainloop;
  if (!ml.images) return nullptr;
  cv::Mat& m = ml.images->ptr15;
  if (m.cols != c.W || m.rows != c.H || m.type() != CV_8UC3) m = cv::Mat(c.H, c.W, CV_8UC3);
  m.setTo(cv::Scalar(255, 255, 255));
  return &m;
}

}  // namespace

std::int64_t undersampling_step(const PaintContext& c) {
  std::int64_t s = std::max(1, c.d.data_resolution_value);
  if (c.d.undersampling_dynamic_cb_val) s = std::max<std::int64_t>(1, (c.R - c.L) / std::max(1, c.W));
  return s;
}

void draw_cytometry_rows(const PaintContext& c, std::int64_t step) {
  const CytoRows rows = cyto_rows(c);
  step = std::max<std::int64_t>(1, step);
  for (int k = 0; k < kCytoRows; ++k) {
    const std::int32_t* v = c.ch(CH_CYTO_1 + k);
    const std::int64_t shift = rows.shift[static_cast<std::size_t>(k)];
    const cv::Scalar colour = cyto_colour(c, k);
    ColumnPen pen(c.img1, colour, nullptr, colour, rows.thick);
    // Only events whose shifted event lies in the split are drawn.
    const std::int64_t from = std::max(c.L, shift), to = std::min(c.R, c.N - 1 + shift);
    for (std::int64_t i = from; i + step <= to; i += step)
      pen.segment(c.x_of(i), rows.y(k, v[i - shift]), c.x_of(i + 1), rows.y(k, v[i - shift + step]));
  }
}

void draw_cytometry_rows_averaged(const PaintContext& c, std::span<const std::int64_t> first, std::int64_t A) {
  const CytoRows rows = cyto_rows(c);
  for (int k = 0; k < kCytoRows; ++k)
    averaged_row(*c.img1, cyto_colour(c, k), rows.thick, false, c.ch(CH_CYTO_1 + k), c.N, first,
                 rows.shift[static_cast<std::size_t>(k)], A, [&rows, k](std::int64_t v) { return rows.y(k, v); });
}

void draw_fly_wire(const PaintContext& c, std::span<const std::int64_t> first, std::int64_t A) {
  cv::Mat* img = fly_wire_image(c);
  if (!img) return;
  PaintContext fly = c;
  fly.img1 = img;
  fly.img2 = nullptr;
  draw_bookmark_shading(fly, PaintMode::Avg);
  const FlyWireState& f = c.app.fly_wire;
  const std::int64_t S = f.slider_scale_flywire_val, O = f.slider_offset_flywire_val, sep = f.slider_separate_flywire_val;
  const int thick = std::max(1, c.d.thickness_value);
  for (int k = 0; k < kFlyRows; ++k) {
    if (!f.flywire_cb_val[static_cast<std::size_t>(k)]) continue;
    // Boxes: x, y, z of sensor 1, of sensor 2, then the smoothed ones in the same order.
    const bool smoothed = k >= 6;
    const int sensor = (k % 6) / 3, axis = k % 3;
    const int channel = (smoothed ? CH_FLY1_ACC_SMOOTH_X : CH_FLY1_ACC_X) + 3 * sensor + axis;
    const std::int64_t base = std::int64_t{c.H} - c.DS - O + (sensor == 0 ? -sep : kFlySensorGap + sep);
    averaged_row(*img, c.entry((smoothed ? 3 : 0) + axis), thick, c.d.solid_lines_val, c.ch(channel), c.N, first, 0,
                 A, [base, S](std::int64_t v) { return clamp_y(base - v * S / 4096); });
  }
  if (ImageWindows* w = c.app.render.image_windows) {
    if (!w->exists(kFlyWireWindow)) w->create(kFlyWireWindow, c.W, c.H);
    w->show(kFlyWireWindow, *img);
  }
}

void draw_rotation_marks(const PaintContext& c, std::int64_t step) {
  const DataStore& st = c.app.store;
  const SparseEventArray<float>& numbers = st.global_rotation_matrix;
  if (numbers.empty()) return;
  const std::int64_t first =
      split_start_event(std::max<std::int64_t>(c.app.mainloop.split_loaded_tb_value, 1), st.initial_events_per_file);
  const auto total = static_cast<std::int64_t>(numbers.size());
  // Per column the rotation of the last corrected event in it.
  std::vector<int> last(static_cast<std::size_t>(c.W), 0);
  for (std::int64_t i = c.L; i < c.R; i += std::max<std::int64_t>(1, step)) {
    const std::int64_t e = first + i;
    if (e < 0 || e >= total) continue;
    const float n = numbers.get(static_cast<std::size_t>(e));
    if (!(n >= 1.0f && n < 1.0e6f)) continue;  // none, or a value no stored rotation has
    const int x = c.x_of(i);
    if (x >= 0 && x < c.W) last[static_cast<std::size_t>(x)] = static_cast<int>(n);
  }
  const int y = c.H / 2 + 20;
  for (int x = 0; x < c.W; ++x)
    if (const int n = last[static_cast<std::size_t>(x)]; n > 0)
      cv::line(*c.img1, {x, y - 20}, {x, y}, marked_event_colour(c, n - 1), 1, kTraceLineType);
}

}  // namespace trevant
