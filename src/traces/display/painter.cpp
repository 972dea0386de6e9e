#include "traces/display/painter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/differential_state.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "calibration/calibration_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/parallel.h"
#include "traces/display/backgrounds.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "traces/display/envelope_queries.h"
#include "traces/display/paint_context.h"
#include "traces/display/special_rows.h"
#include "app/trace_images.h"
#include "traces/display/trace_rows.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

// ---------------------------------------------------------------------------------------------
// Pen and column runs.

namespace {

// A one-pixel vertical line from row y1 to row y2 (either order) at column x, clipped to the
// image: the pixels cv::line sets for it, written directly (most of a redraw's lines are these
// column runs, and cv::line's set-up costs more than their few pixels). The image is 8-bit with
// three channels.
void vertical_run(cv::Mat& m, int x, int y1, int y2, const cv::Vec3b& c) {
  if (x < 0 || x >= m.cols) return;
  const int lo = std::max(0, std::min(y1, y2)), hi = std::min(m.rows - 1, std::max(y1, y2));
  if (lo > hi) return;
  const std::size_t step = m.step[0];
  const uchar c0 = c[0], c1 = c[1], c2 = c[2];  // not read again after each store
  uchar* p = m.ptr(lo) + 3 * static_cast<std::size_t>(x);
  for (int y = lo; y <= hi; ++y, p += step) {
    p[0] = c0;
    p[1] = c1;
    p[2] = c2;
  }
}

cv::Vec3b pixel_of(const cv::Scalar& colour) {
  return {cv::saturate_cast<uchar>(colour[0]), cv::saturate_cast<uchar>(colour[1]), cv::saturate_cast<uchar>(colour[2])};
}

bool vertical_run(cv::Mat& m, int x, int y1, int y2, const cv::Scalar& colour) {
  if (m.type() != CV_8UC3) return false;
  vertical_run(m, x, y1, y2, pixel_of(colour));
  return true;
}

}  // namespace

void ColumnPen::draw(int x1, int y1, int x2, int y2) {
  const bool vertical = x1 == x2 && thickness_ == 1;
  if (a_ && !(vertical && vertical_run(*a_, x1, y1, y2, ca_)))
    cv::line(*a_, {x1, y1}, {x2, y2}, ca_, thickness_, kTraceLineType);
  if (b_ && !(vertical && vertical_run(*b_, x1, y1, y2, cb_)))
    cv::line(*b_, {x1, y1}, {x2, y2}, cb_, thickness_, kTraceLineType);
}

void ColumnPen::segment(int x1, int y1, int x2, int y2) {
  if (!merge_ || x1 != x2) {
    draw(x1, y1, x2, y2);
    return;
  }
  const int lo = std::min(y1, y2), hi = std::max(y1, y2);
  if (open_ && run_x_ == x1 && lo <= run_hi_ + 1 && hi >= run_lo_ - 1) {
    run_lo_ = std::min(run_lo_, lo);
    run_hi_ = std::max(run_hi_, hi);
    return;
  }
  flush();
  open_ = true;
  run_x_ = x1;
  run_lo_ = lo;
  run_hi_ = hi;
}

void ColumnPen::flush() {
  if (!open_) return;
  open_ = false;
  draw(run_x_, run_lo_, run_x_, run_hi_);
}

void SegmentRecord::replay(ColumnPen& pen) const {
  for (const auto& [x1, y1, x2, y2] : strokes_) {
    if (x1 == kFlush) pen.flush();
    else pen.segment(x1, y1, x2, y2);
  }
}

void SegmentRecord::sort_into_bands(int band, int width) {
  band = band > 0 ? static_cast<int>(std::bit_floor(static_cast<unsigned>(band))) : 0;
  band_ = band;
  width_ = width;
  band_start_.clear();
  band_strokes_.clear();
  if (band <= 0) return;
  const int shift = std::countr_zero(static_cast<unsigned>(band));  // a power of two
  const int bands = width > 0 ? ((width - 1) >> shift) + 1 : 0;
  // Counted into start[b + 2], summed so start[b + 1] is where band b begins, then each stroke
  // placed at start[b + 1]++: that leaves start[b] at the beginning of band b and start[b + 1]
  // at its end.
  band_start_.assign(static_cast<std::size_t>(bands) + 2, 0);
  auto each_band = [&](const std::array<int, 4>& s, auto fn) {
    if (s[0] == kFlush) return;
    const int lo = std::max(0, std::min(s[0], s[2])), hi = std::min(width - 1, std::max(s[0], s[2]));
    if (lo > hi) return;  // wholly left or right of the image
    for (int b = lo >> shift; b <= hi >> shift; ++b) fn(b);
  };
  for (const auto& s : strokes_) each_band(s, [&](int b) { ++band_start_[static_cast<std::size_t>(b) + 2]; });
  for (std::size_t b = 2; b < band_start_.size(); ++b) band_start_[b] += band_start_[b - 1];
  band_strokes_.resize(band_start_.back());
  for (std::size_t i = 0; i < strokes_.size(); ++i)
    each_band(strokes_[i], [&](int b) { band_strokes_[band_start_[static_cast<std::size_t>(b) + 1]++] = static_cast<std::uint32_t>(i); });
}

namespace {

// The pixels of one band of an image that a run of up to 255 records set, each marked with the
// number (from 1) of the last record that sets it, column by column: the records mark their
// strokes in order, then each marked pixel is written once, row by row, in its record's colour.
// Marking a column's run is filling a few bytes, and the image is written along its rows.
class BandMarks {
 public:
  static constexpr std::size_t kMost = 255;
  void start(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    const std::size_t n = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (marks_.size() < n) marks_.resize(n, 0);  // all 0 between bands
    lo_.assign(static_cast<std::size_t>(columns), rows);
    hi_.assign(static_cast<std::size_t>(columns), -1);
  }
  int rows() const { return rows_; }
  // Rows y1 to y2 (either order, clipped) of column c of the band.
  void run(int c, int y1, int y2, std::uint8_t k) {
    const int lo = std::max(0, std::min(y1, y2)), hi = std::min(rows_ - 1, std::max(y1, y2));
    if (lo > hi) return;
    const auto cc = static_cast<std::size_t>(c);
    std::memset(&marks_[cc * static_cast<std::size_t>(rows_) + static_cast<std::size_t>(lo)], k, static_cast<std::size_t>(hi - lo + 1));
    lo_[cc] = std::min(lo_[cc], lo);
    hi_[cc] = std::max(hi_[cc], hi);
  }
  // Writes every marked pixel into the image, whose column `first` is the band's first, in the
  // colour of its mark, and clears the marks.
  void write(cv::Mat& img, int first, const std::array<cv::Vec3b, kMost + 1>& colour) {
    int top = rows_, bottom = -1;
    for (std::size_t c = 0; c < lo_.size(); ++c) {
      top = std::min(top, lo_[c]);
      bottom = std::max(bottom, hi_[c]);
    }
    if (bottom < top) return;  // nothing marked in this band
    const auto rows = static_cast<std::size_t>(rows_);
    const int columns = columns_;
    const std::size_t step = img.step[0];
    // The band's part of a row lies a row's length after the one before: asked for a few rows
    // ahead (the hardware does not fetch along such a stride for long).
    constexpr int kAhead = 6;
    uchar* row = img.ptr(top) + 3 * static_cast<std::size_t>(first);
    for (int y = top; y <= bottom; ++y, row += step) {
      if (y + kAhead <= bottom)
        for (int b = 0; b < 3 * columns; b += 64) __builtin_prefetch(row + kAhead * step + static_cast<std::size_t>(b), 1);
      const std::uint8_t* m = marks_.data() + y;
      uchar* p = row;
      for (int c = 0; c < columns; ++c, p += 3, m += rows) {
        const std::uint8_t k = *m;
        if (k == 0) continue;
        std::memcpy(p, &colour[k], 3);
      }
    }
    for (std::size_t c = 0; c < lo_.size(); ++c)
      if (lo_[c] <= hi_[c])
        std::memset(&marks_[c * rows + static_cast<std::size_t>(lo_[c])], 0, static_cast<std::size_t>(hi_[c] - lo_[c] + 1));
  }

 private:
  int columns_ = 0, rows_ = 0;
  std::vector<std::uint8_t> marks_;
  std::vector<int> lo_, hi_;  // per column the rows marked (lo > hi: none)
};

// Marks the pixels of a stroke of a one-pixel pen in columns lo to hi of an image `width` pixels
// wide: those cv::line (line type 4) sets there. The line iterator walks the pixels cv::line
// sets, the line clipped to the image as cv::line clips it; a column's run is those rows.
void mark_thin_stroke(BandMarks& marks, int width, const std::array<int, 4>& s, int lo, int hi, std::uint8_t k) {
  const auto [x1, y1, x2, y2] = s;
  if (x1 == x2) {
    marks.run(x1 - lo, y1, y2, k);
    return;
  }
  cv::LineIterator it(cv::Size(width, marks.rows()), {x1, y1}, {x2, y2}, kTraceLineType, true);
  for (int i = 0; i < it.count; ++i, ++it) {
    const cv::Point p = it.pos();
    if (p.x >= lo && p.x <= hi) marks.run(p.x - lo, p.y, p.y, k);
  }
}

}  // namespace

void replay_records(std::span<const RecordedTrace> traces, int width, int band) {
  band = band > 0 ? static_cast<int>(std::bit_floor(static_cast<unsigned>(band))) : 0;
  // The records drawn in bands share their images: image j of each is null or the group's image j
  // (the two images being different ones).
  std::array<cv::Mat*, 2> target{};
  auto joins = [&](const RecordedTrace& t) {
    if (band <= 0 || width <= 0 || t.record->thickness() != 1) return false;
    std::array<cv::Mat*, 2> next = target;
    for (std::size_t j = 0; j < 2; ++j) {
      cv::Mat* m = t.img[j];
      if (!m) continue;
      if (m->type() != CV_8UC3 || m->cols != width || (next[j] && next[j] != m)) return false;
      next[j] = m;
    }
    if (next[0] && next[1] && (next[0] == next[1] || next[0]->data == next[1]->data)) return false;
    target = next;
    return true;
  };
  for (std::size_t k = 0; k < traces.size();) {
    target = {};
    if (!joins(traces[k])) {
      const RecordedTrace& t = traces[k++];
      ColumnPen pen(t.img[0], t.col[0], t.img[1], t.col[1], t.record->thickness());
      t.record->replay(pen);
      continue;
    }
    std::size_t end = k + 1;
    while (end < traces.size() && joins(traces[end])) ++end;
    const std::span<const RecordedTrace> group = traces.subspan(k, end - k);
    k = end;
    platform::parallel_ranges(0, static_cast<std::int64_t>(group.size()), 1, [&](std::int64_t a, std::int64_t b) {
      for (auto i = static_cast<std::size_t>(a); i < static_cast<std::size_t>(b); ++i)
        if (!group[i].record->sorted_into_bands(band, width)) group[i].record->sort_into_bands(band, width);
    });
    const int bands = (width + band - 1) / band;
    platform::parallel_ranges(0, bands, 1, [&](std::int64_t a, std::int64_t b) {
      thread_local std::array<BandMarks, 2> marks;
      std::array<std::array<cv::Vec3b, BandMarks::kMost + 1>, 2> colour;
      for (auto n = static_cast<int>(a); n < static_cast<int>(b); ++n) {
        const int lo = n * band, hi = std::min(width, lo + band) - 1;
        for (std::size_t first = 0; first < group.size(); first += BandMarks::kMost) {
          const std::size_t last = std::min(group.size(), first + BandMarks::kMost);
          for (std::size_t j = 0; j < 2; ++j)
            if (target[j]) marks[j].start(hi - lo + 1, target[j]->rows);
          for (std::size_t i = first; i < last; ++i) {
            const RecordedTrace& t = group[i];
            const auto mark = static_cast<std::uint8_t>(i - first + 1);
            for (std::size_t j = 0; j < 2; ++j) {
              if (!t.img[j]) continue;
              colour[j][mark] = pixel_of(t.col[j]);
              t.record->for_each_in_band(n, [&](const std::array<int, 4>& s) { mark_thin_stroke(marks[j], width, s, lo, hi, mark); });
            }
          }
          for (std::size_t j = 0; j < 2; ++j)
            if (target[j]) marks[j].write(*target[j], lo, colour[j]);
        }
      }
    });
  }
}

ColumnRuns make_column_runs(std::int64_t n, int width, std::int64_t step) {
  ColumnRuns r;
  r.n = n;
  r.width = width;
  r.step = std::max<std::int64_t>(1, step);
  if (n < 1) return r;
  const std::int64_t s = r.step, m = (n - 1) / s + 1;  // samples
  auto x_of = [&](std::int64_t k) { return trace_x(k * s, 0, n, width); };
  int x = x_of(0);
  r.start.push_back(0);
  r.x.push_back(x);
  if (width > 0 && m > 4 * static_cast<std::int64_t>(width)) {
    // Many samples per column: per column its first sample, found from the column's position and
    // moved to the exact boundary of trace_x (monotone in the event), so the cost is per column.
    for (int col = x + 1; col <= width; ++col) {
      const double event = std::ceil(static_cast<double>(col) * static_cast<double>(n - 1) / width);
      std::int64_t k = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(event / static_cast<double>(s))), 1, m);
      while (k > 1 && x_of(k - 1) >= col) --k;
      while (k < m && x_of(k) < col) ++k;
      if (k >= m) break;
      const int xk = x_of(k);
      if (xk != col) continue;  // no sample falls in this column
      r.start.push_back(k);
      r.x.push_back(xk);
    }
    r.start.push_back(m);
    return r;
  }
  for (std::int64_t k = 1; k < m; ++k) {
    const int xk = x_of(k);
    if (xk == x) continue;
    x = xk;
    r.start.push_back(k);
    r.x.push_back(x);
  }
  r.start.push_back(m);
  return r;
}

std::vector<LayerStroke> bitwise_layer_strokes(std::span<const std::int32_t> words, std::int64_t l, std::int64_t r,
                                               int layers, int width) {
  std::vector<LayerStroke> out;
  layers = std::clamp(layers, 0, 16);
  r = std::min<std::int64_t>(r, static_cast<std::int64_t>(words.size()) - 1);
  if (layers == 0 || width <= 0 || l < 0 || r < l) return out;
  const std::int64_t target_range = r - l + 1;
  const int half = target_range > 1 ? static_cast<int>(static_cast<double>(width) / static_cast<double>(target_range - 1) / 2.0) : 0;
  const std::uint32_t wanted = (1u << layers) - 1u;
  // Per column the layers of the strokes that cover it.
  std::vector<std::uint16_t> columns(static_cast<std::size_t>(width), 0);
  for (std::int64_t i = l; i <= r; ++i) {
    const auto mask = static_cast<std::uint16_t>(static_cast<std::uint32_t>(words[static_cast<std::size_t>(i)]) & wanted);
    if (mask == 0) continue;
    const int x = trace_x(i, l, target_range, width);
    const int x0 = std::max(0, x - half), x1 = std::min(width - 1, x + half);
    for (int k = x0; k <= x1; ++k) columns[static_cast<std::size_t>(k)] |= mask;
  }
  for (int b = 0; b < layers; ++b) {
    const auto bit = static_cast<std::uint16_t>(1u << b);
    for (int x = 0; x < width;) {
      if (!(columns[static_cast<std::size_t>(x)] & bit)) {
        ++x;
        continue;
      }
      const int x0 = x;
      while (x < width && (columns[static_cast<std::size_t>(x)] & bit)) ++x;
      out.push_back({b, x0, x - 1});
    }
  }
  return out;
}

namespace {
bool g_per_event = false;
bool g_envelopes = true;
}

void set_raw_per_event_drawing(bool on) { g_per_event = on; }
void set_raw_envelope_drawing(bool on) { g_envelopes = on; }

namespace {
// The stride of the envelopes that serve a redraw of the raw (step 1) or undersampled mode: the
// step's own when the columns hold 4 x 64 samples or more on average, else 0 (no envelopes). With
// fewer, the samples at a column's ends outside its whole blocks are most of it, and reading them
// from the envelope's blocks costs more than a pass over the column.
std::int64_t envelope_stride(std::int64_t target_range, int width, std::int64_t step) {
  if (!g_envelopes || g_per_event || width <= 0) return 0;
  return (target_range - 1) / step >= 4 * ChannelEnvelope::kBaseEvents * width ? step : 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Paint context.

cv::Scalar PaintContext::entry(int e) const {
  const auto& t = d.colourscheme_2d_array;
  if (e < 0 || static_cast<std::size_t>(3 * e + 2) >= t.size()) return cv::Scalar(128, 128, 128);
  return cv::Scalar(t[3 * e], t[3 * e + 1], t[3 * e + 2]);
}

cv::Scalar PaintContext::colour(const ColourSpec& c) const {
  const auto& t = d.colourscheme_2d_array;
  auto part = [&](const ColourPart& p) -> double {
    if (p.entry < 0) return p.value;
    const std::size_t k = static_cast<std::size_t>(3 * p.entry + p.value);
    return k < t.size() ? t[k] : 128;
  };
  return cv::Scalar(part(c.b), part(c.g), part(c.r));
}

int PaintContext::x_of(std::int64_t i) const { return trace_x(i, L, tr, W); }

std::optional<PaintContext> make_paint_context(App& app) {
  MainLoopState& ml = app.mainloop;
  const DataStore& st = app.store;
  if (!ml.images || ml.images->ptr.empty() || ml.images->ptr.type() != CV_8UC3) return std::nullopt;
  if (st.target_events < 2 ||
      st.graph_data.size() < static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(st.target_events))
    return std::nullopt;
  PaintContext c{app, app.display};
  c.img1 = &ml.images->ptr;
  c.quillan = app.io.quillan;
  if (!c.quillan && ml.images->ptr30.size() == ml.images->ptr.size() && ml.images->ptr30.type() == CV_8UC3)
    c.img2 = &ml.images->ptr30;
  c.W = c.img1->cols;
  c.H = c.img1->rows;
  c.DS = app.display.data_scale;
  c.N = st.target_events;
  c.L = std::clamp<std::int64_t>(ml.Left_extreme_value, 0, c.N - 1);
  c.R = std::clamp<std::int64_t>(ml.Right_extreme_value, 0, c.N - 1);
  if (c.R < c.L) std::swap(c.L, c.R);
  c.tr = c.R - c.L + 1;
  return c;
}

double PaintContext::mag_offset(std::string_view name) const {
  const double* offsets[6] = {&app.analysis.magxoff, &app.analysis.magyoff, &app.analysis.magzoff,
                              &app.derived.magspdxoff, &app.derived.magspdyoff, &app.derived.magspdzoff};
  static constexpr std::string_view kNames[6] = {"magxoff", "magyoff", "magzoff", "magspdxoff", "magspdyoff", "magspdzoff"};
  for (int k = 0; k < 6; ++k)
    if (name == kNames[k]) return *offsets[k];
  return 0.0;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Rows resolved for one call.

struct Resolved {
  const TraceRow* row = nullptr;
  int channel = 0;
  cv::Mat* img[2] = {nullptr, nullptr};
  cv::Scalar col[2];
  std::int64_t S = 0, O = 0, div_i = 4096;
  double div = 4096;
  bool bar = false;
  int sign = 1;
  double off = 0;
  int shift = 0;
  int thick = 1;
  int diff_mult = 1;
  bool value_invert = false;
  bool circular = false;
  // Autoscale.
  double mn = 0, mx = 0, span = 1, cc = 0;
  bool fixed_pressure = false, inv_pressure = false;
  int H = 0, DS = 0;

  // y of a stored value (or an averaged one); monotone in v for every rule but the circular one.
  int y(std::int64_t v) const {
    const std::int64_t base = H - DS - O;
    switch (row->rule) {
      case TraceRule::F: {
        std::int64_t p = v * sign;
        if (row->fft_sweep) p /= 4;
        return clamp_y(base - (p * S) / div_i + shift);
      }
      case TraceRule::M:
        return clamp_y(static_cast<double>(base) - ((static_cast<double>(v) * diff_mult - off) * S) / 4096.0 + shift);
      case TraceRule::Q: {
        const double p = value_invert ? 4096.0 - static_cast<double>(v) : static_cast<double>(v);
        return clamp_y(static_cast<double>(base) - p * S / div + shift);
      }
      case TraceRule::Tagged:
        return clamp_y(base - v * 50);
      case TraceRule::KalmanDiff:
        return clamp_y(base - S * v / 5);
      case TraceRule::Auto:
        return auto_y(static_cast<double>(v) / div);
    }
    return 0;
  }

  int auto_y(double p) const {
    const double h2 = (mx - mn) / 2;
    const double q = (p - mn) / span * S;
    const double oc = static_cast<double>(O) - cc;
    switch (row->autokind) {
      case AutoKind::Temperature: return clamp_y(H / 2 + (h2 / span) * S + oc - q);
      case AutoKind::Altitude: return clamp_y(H / 2 - (h2 / span) * S - oc - q);
      case AutoKind::Pressure: {
        if (fixed_pressure) {
          const double qf = p / 2000.0 * S;
          return clamp_y(inv_pressure ? H / 2 - oc + qf : H / 2 - oc - qf);
        }
        const double h = (h2 / span) * S;
        return clamp_y(inv_pressure ? H / 2 - h - oc + q : H / 2 + h - oc - q);
      }
      case AutoKind::MagSum: return clamp_y(H / 2 + h2 - oc - q);
      case AutoKind::Light: return clamp_y(H - ((p - mn) + h2) / span * S - static_cast<double>(O));
      case AutoKind::Variance: return clamp_y(H - DS + (h2 / span) * S - oc - q);
      case AutoKind::None: break;
    }
    return 0;
  }

  // Circular rule: y of an angle (pitch and roll v / 500, heading v / 4096 degrees).
  int circular_y(std::int64_t v) const {
    const double a = static_cast<double>(v) / row->circular_div * std::numbers::pi / 180.0;
    return clamp_y(static_cast<double>(H - DS - O) - std::cos(a) * S * row->circular);
  }
};

void set_autoscale(Resolved& r, double mn, double mx, const PaintContext& c) {
  r.mn = mn / r.div;
  r.mx = mx / r.div;
  const bool half = r.row->autokind == AutoKind::Pressure || r.row->autokind == AutoKind::Variance;
  r.span = std::abs(r.mx - r.mn - (half ? 0.5 : 0.0));
  if (r.span == 0) r.span = 1;
  r.cc = c.maximum_of(r.row->centre_from ? r.row->centre_from : r.row->offset, 2000) / 2;
}

// `stride`: the envelopes the view's extremes of an autoscaled row are taken from (0: a pass over
// the events).
std::optional<Resolved> resolve(const PaintContext& c, const TraceRow& row, PaintMode mode, std::int64_t stride = 0) {
  const std::uint8_t bit = mode == PaintMode::Raw ? kModeRaw : mode == PaintMode::Under ? kModeUnder : kModeAvg;
  if (!(row.modes & bit)) return std::nullopt;
  if (!c.on(row.show) || (row.show2 && !c.on(row.show2))) return std::nullopt;
  if (row.gps_combo >= 0 && mode != PaintMode::Under && c.val("gps_combo") != row.gps_combo) return std::nullopt;
  const char* sel = row.sel;
  if (mode == PaintMode::Raw && row.sel_raw) sel = row.sel_raw;
  if (mode == PaintMode::Avg && row.sel_avg) sel = row.sel_avg;
  Resolved r;
  r.row = &row;
  r.H = c.H;
  r.DS = c.DS;
  const bool on1 = !sel || c.on(std::string(sel) + "_1");
  const bool on2 = sel && row.image2 && c.img2 && c.on(std::string(sel) + "_2") &&
                   !(mode == PaintMode::Under && row.under_image1_only);
  if (!on1 && !on2) return std::nullopt;
  ColourSpec spec = row.colour;
  if (mode == PaintMode::Raw && row.colour_raw.set()) spec = row.colour_raw;
  if (mode == PaintMode::Avg && row.colour_avg.set()) spec = row.colour_avg;
  if (row.white_bkgd_colour19 && c.d.white_background.checked()) spec = entry(19);
  r.col[0] = c.colour(spec);
  r.col[1] = (mode == PaintMode::Under && row.colour_under2.set()) ? c.colour(row.colour_under2) : r.col[0];
  r.img[0] = on1 ? c.img1 : nullptr;
  r.img[1] = on2 ? c.img2 : nullptr;
  r.S = row.scale ? c.val(row.scale) : 0;
  if (row.scale2) r.S *= c.val(row.scale2, 100);
  r.O = row.offset ? c.val(row.offset) : 0;
  r.div = (mode == PaintMode::Under && row.div_under > 0) ? row.div_under : row.div;
  r.div_i = std::max<std::int64_t>(1, static_cast<std::int64_t>(r.div));
  const BarSwitch bs = (mode == PaintMode::Avg && row.bar_avg != BarSwitch::None) ? row.bar_avg : row.bar;
  r.bar = bs == BarSwitch::Solid ? c.d.solid_lines_val : bs == BarSwitch::Mag ? c.d.mag_solid_val : false;
  r.sign = row.invert && c.on(row.invert) ? -1 : 1;
  r.off = (row.mag_off && mode != PaintMode::Avg) ? c.mag_offset(row.mag_off) : 0;
  r.shift = row.separate_slider ? row.separate * c.val(row.separate_slider) : 0;
  r.thick = std::max(1, c.d.thickness_value + (mode == PaintMode::Under ? row.thick_under_extra : 0));
  r.diff_mult = row.diff_amp_mag ? c.d.diff_amp_mag_val : 1;
  r.value_invert = row.value_invert && c.on(row.value_invert);
  r.circular = mode == PaintMode::Under && row.circular && c.on("pitch_roll_heading_2d_circular_cb");
  r.channel = (row.alt_flag && c.on(row.alt_flag)) ? row.alt_channel : row.channel;
  r.inv_pressure = row.autokind == AutoKind::Pressure && c.on("inv_pressure_cb");
  r.fixed_pressure = row.autokind == AutoKind::Pressure && mode == PaintMode::Under && !c.on("CB4_autoscale");
  if (row.autokind != AutoKind::None && mode != PaintMode::Avg) {
    const std::int32_t* v = c.ch(r.channel);
    std::int32_t lo = v[c.L], hi = v[c.L];
    const ChannelEnvelope* e = stride > 0 && c.R > c.L ? c.d.envelopes.channel(c.app.store, r.channel, stride) : nullptr;
    if (e) {
      std::tie(lo, hi) = min_max_every(*e, v, c.L, c.R - 1);
    } else {
      for (std::int64_t i = c.L; i < c.R; ++i) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
      }
    }
    set_autoscale(r, lo, hi, c);
  }
  return r;
}

// FFT-sweep colour of a value, or nothing outside the filter band.
std::optional<cv::Scalar> sweep_colour(const PaintContext& c, std::int64_t v) {
  const double f = static_cast<double>(v) / 100.0;
  const double lo = c.val("filter_low") / 10.0, hi = c.val("filter_high") / 10.0;
  if (f < lo || f > hi) return std::nullopt;
  const double k = hi > lo ? std::clamp(std::trunc((f - lo) / (hi - lo) * 255.0), 0.0, 255.0) : 0.0;
  return cv::Scalar(k, 255 - k, 255);
}

void draw_line_on(const Resolved& r, cv::Point a, cv::Point b, const cv::Scalar* colour = nullptr) {
  for (int k = 0; k < 2; ++k)
    if (r.img[k]) cv::line(*r.img[k], a, b, colour ? *colour : r.col[k], r.thick, kTraceLineType);
}

// Save marks: at each marked event's column a red tick (y 41 to 50) where `CH_SAVE_MARKER` is 0
// and a green one (y 51 to 60) where it is not, on both images. Flags per column: 1 red, 2 green.
void draw_save_mark_flags(const PaintContext& c, const std::vector<std::uint8_t>& flags) {
  for (int x = 0; x < c.W; ++x) {
    const std::uint8_t f = flags[static_cast<std::size_t>(x)];
    for (cv::Mat* m : {c.img1, c.img2}) {
      if (!m) continue;
      if (f & 1) cv::line(*m, {x, 41}, {x, 50}, cv::Scalar(0, 0, 255), 1, kTraceLineType);
      if (f & 2) cv::line(*m, {x, 51}, {x, 60}, cv::Scalar(0, 255, 0), 1, kTraceLineType);
    }
  }
}

// The save marks of the events from, from + step, ... below `to`, placed by x_of, one event at a
// time (the averaging mode's placement; and, drawn tick by tick, the reference of the per-column
// drawing below).
void draw_save_marks(const PaintContext& c, std::int64_t from, std::int64_t to, std::int64_t step, auto x_of) {
  const std::int32_t* saved = c.ch(CH_SAVE_MARKER);
  if (g_per_event) {
    for (std::int64_t i = from; i < to; i += step)
      for (cv::Mat* m : {c.img1, c.img2})
        if (m) {
          const int x = x_of(i);
          if (saved[i] == 0) cv::line(*m, {x, 41}, {x, 50}, cv::Scalar(0, 0, 255), 1, kTraceLineType);
          else cv::line(*m, {x, 51}, {x, 60}, cv::Scalar(0, 255, 0), 1, kTraceLineType);
        }
    return;
  }
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(c.W) + 2, 0);
  for (std::int64_t i = from; i < to; i += step) {
    const int x = x_of(i);
    if (x < 0 || x >= c.W) continue;
    flags[static_cast<std::size_t>(x)] |= saved[i] == 0 ? 1 : 2;
  }
  draw_save_mark_flags(c, flags);
}

// Calls f(x, k0, k1) for each pixel column of the runs with samples k0..k1, clipped to samples
// 0..last: the mark layers' work per column instead of per event.
template <class F>
void for_each_column(const ColumnRuns& runs, std::int64_t last, F f) {
  for (std::size_t k = 0; k < runs.x.size(); ++k) {
    const std::int64_t k0 = runs.start[k], k1 = std::min(runs.start[k + 1] - 1, last);
    if (k1 < k0) break;
    if (runs.x[k] >= 0) f(runs.x[k], k0, k1);
  }
}

// The raw and undersampled modes' save marks, samples 0 to m - 2 of the runs (events L, L + s, ...
// up to R - s): per column, whether a sample of it is 0 and whether one is not. Long columns take
// the signs of the channel's extremes from its envelope (`stride`, 0 for none): every sample is 0
// when both are, none is when the lowest is above 0 or the highest below; a column whose extremes
// straddle 0 without being 0 is scanned.
void draw_save_marks(const PaintContext& c, const ColumnRuns& runs, std::int64_t stride) {
  const std::int64_t s = runs.step, m = (runs.n - 1) / s + 1;
  if (g_per_event) {
    draw_save_marks(c, c.L, c.L + (m - 1) * s, s, [&c](std::int64_t i) { return c.x_of(i); });
    return;
  }
  const std::int32_t* saved = c.ch(CH_SAVE_MARKER) + c.L;  // sample k at k x s
  const ChannelEnvelope* e = stride == s ? c.d.envelopes.channel(c.app.store, CH_SAVE_MARKER, s) : nullptr;
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(c.W) + 2, 0);
  for_each_column(runs, m - 2, [&](int x, std::int64_t k0, std::int64_t k1) {
    if (x >= c.W) return;
    std::uint8_t f = 0;
    if (e && k1 - k0 >= 2 * ChannelEnvelope::kBaseEvents) {
      // Only the signs of the extremes matter: an end is read only where its block could change one.
      const auto [lo, hi] = column_extremes(*e, saved - c.L, c.L % s, c.L / s + k0, c.L / s + k1,
                                            [](std::int64_t v) { return (v > 0) - (v < 0); });
      if (lo > 0 || hi < 0) f = 2;
      else if (lo == 0 && hi == 0) f = 1;
      else if (lo == 0 || hi == 0) f = 3;
      // else a zero may lie between a negative lowest and a positive highest: scanned below
    }
    if (f == 0)
      for (std::int64_t k = k0; k <= k1 && f != 3; ++k) f |= saved[k * s] == 0 ? 1 : 2;
    flags[static_cast<std::size_t>(x)] = f;
  });
  draw_save_mark_flags(c, flags);
}

void draw_sd_resets(const PaintContext& c, std::int64_t step) {
  if (!c.on("sd_card_resets_cb")) return;
  const std::int32_t* reset = c.ch(CH_SD_RESET);
  const int base = c.H - c.DS - c.val("sd_card_reset_offset_slider");
  // Per column: which kinds occur and which came last (it lies on top).
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(c.W) + 2, 0);
  for (std::int64_t i = c.L; i < c.R; i += step) {
    const int x = c.x_of(i);
    if (x < 0 || x >= c.W) continue;
    auto& f = flags[static_cast<std::size_t>(x)];
    if (reset[i] == 0) f = static_cast<std::uint8_t>((f | 1) & ~4);
    else if (reset[i] == 1) f = static_cast<std::uint8_t>(f | 2 | 4);
  }
  const cv::Scalar green(0, 180, 0), red(0, 0, 160);
  for (int x = 0; x < c.W; ++x) {
    const std::uint8_t f = flags[static_cast<std::size_t>(x)];
    const bool red_last = f & 4;
    if ((f & 1) && red_last) cv::line(*c.img1, {x, base}, {x, base - 10}, green, 1, kTraceLineType);
    if (f & 2) cv::line(*c.img1, {x, base}, {x, base - 50}, red, 1, kTraceLineType);
    if ((f & 1) && !red_last) cv::line(*c.img1, {x, base}, {x, base - 10}, green, 1, kTraceLineType);
  }
}

// Dead-reckoning state (undersampled mode, image 1): per column of the view, a green dot at H/6
// where the export array holds a track point and a blue one 5 pixels lower where the position was
// filled from the point before.
void draw_dr_state(const PaintContext& c, std::int64_t step) {
  if (!c.on("disp_dr_data")) return;
  const std::vector<double>& dr = c.app.builders.dr.new_3d_dr_array_export;
  const std::int64_t events = std::min<std::int64_t>(static_cast<std::int64_t>(dr.size() / 4), c.N);
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(c.W) + 2, 0);
  for (std::int64_t i = c.L; i < c.R && i < events; i += step) {
    const int x = c.x_of(i);
    if (x < 0 || x >= c.W) continue;
    const double present = dr[static_cast<std::size_t>(4 * i + 3)];
    if (present == 1.0) flags[static_cast<std::size_t>(x)] |= 1;
    else if (present == 2.0) flags[static_cast<std::size_t>(x)] |= 2;
  }
  const int y = c.H / 6;
  for (int x = 0; x < c.W; ++x) {
    const std::uint8_t f = flags[static_cast<std::size_t>(x)];
    if (f & 1) cv::line(*c.img1, {x, y}, {x, y}, cv::Scalar(0, 255, 0), 4, kTraceLineType);
    if (f & 2) cv::line(*c.img1, {x, y + 5}, {x, y + 5}, cv::Scalar(255, 0, 0), 4, kTraceLineType);
  }
}

}  // namespace

cv::Scalar marked_event_colour(const PaintContext& c, int m) {
  int rgb[3] = {128, 128, 128};
  if (c.d.bookmark_colours.marked_event_colour) c.d.bookmark_colours.marked_event_colour(m, rgb);
  return cv::Scalar(rgb[2], rgb[1], rgb[0]);
}

namespace {

// Behavioural-cascade marks while a created visualisation filters by a cascade node: a grey line
// in the cascade band at every drawn event (L, L + s, ... below R) with a cascade class, and, when
// the engaged instance filters, a line above the band where the class lies under its node (the
// class agrees with the node address on bits 0 to the address's highest set bit).
void draw_cascade_marks(const PaintContext& c, std::int64_t s) {
  const VisModelState& v = c.app.vis3d;
  const int created = std::clamp(v.myVizCreated, 0, static_cast<int>(v.myViz.size()));
  bool any = false;
  for (int k = 0; k < created; ++k) any = any || (v.myViz[static_cast<std::size_t>(k)].created && v.myViz[static_cast<std::size_t>(k)].node_filter);
  if (!any) return;
  const Visualisation* engaged = v.which_3d_engaged >= 1 && v.which_3d_engaged <= created
                                     ? &v.myViz[static_cast<std::size_t>(v.which_3d_engaged - 1)]
                                     : nullptr;
  const bool node = engaged && engaged->node_filter;
  const std::int64_t a = node ? engaged->cherry_address : 0;
  std::int64_t mask = 0;
  for (std::int64_t bits = a; bits > 0; bits >>= 1) mask = (mask << 1) | 1;
  const std::int32_t* cls = c.ch(CH_CASCADE_CLASS);
  std::vector<std::uint8_t> columns(static_cast<std::size_t>(c.W), 0);
  for (std::int64_t i = c.L; i < c.R; i += std::max<std::int64_t>(s, 1)) {
    const int x = c.x_of(i);
    if (x < 0 || x >= c.W || cls[i] == 0) continue;
    columns[static_cast<std::size_t>(x)] |= 1;
    if (node && (cls[i] & mask) == a) columns[static_cast<std::size_t>(x)] |= 2;
  }
  const MainLoopState& ml = c.app.mainloop;
  const int top = 2 * (ml.bc_events_start - 15) - ml.bc_events_stop, bottom = ml.bc_events_start - 30;
  for (int x = 0; x < c.W; ++x) {
    const std::uint8_t f = columns[static_cast<std::size_t>(x)];
    for (cv::Mat* m : {c.img1, c.img2}) {
      if (!m) continue;
      if (f & 1) cv::line(*m, {x, ml.bc_events_start}, {x, ml.bc_events_stop}, cv::Scalar(200, 200, 200), 1, kTraceLineType);
      if (f & 2) cv::line(*m, {x, top}, {x, bottom}, cv::Scalar(50, 200, 200), 1, kTraceLineType);
    }
  }
}

// Marked events: where `CH_MARKED_EVENTS` = m > 0 at a drawn event (L, L + s, ... below R), a
// vertical line from `marked_events_start` to `marked_events_stop` in marked-event colour m - 1.
// Lines of one column overlap, so per column the last marked event's line is the one seen: found
// per column from the channel's envelope (`stride`, 0 for none) or a backward scan of its samples.
void draw_marked_events(const PaintContext& c, const ColumnRuns& runs, std::int64_t stride) {
  if (!c.on("exp_builder_marked_events_cb")) return;
  const bool on1 = c.on("expbldrsel_1"), on2 = c.img2 && c.on("expbldrsel_2");
  if (!on1 && !on2) return;
  const std::int32_t* marked = c.ch(CH_MARKED_EVENTS);
  const MainLoopState& ml = c.app.mainloop;
  auto mark = [&](int x, std::int32_t m) {
    const cv::Scalar col = marked_event_colour(c, m - 1);
    if (on1) cv::line(*c.img1, {x, ml.marked_events_start}, {x, ml.marked_events_stop}, col, 1, kTraceLineType);
    if (on2) cv::line(*c.img2, {x, ml.marked_events_start}, {x, ml.marked_events_stop}, col, 1, kTraceLineType);
  };
  const std::int64_t s = runs.step;
  if (g_per_event) {
    for (std::int64_t i = c.L; i < c.R; i += s)
      if (marked[i] > 0) mark(c.x_of(i), marked[i]);
    return;
  }
  const ChannelEnvelope* e = stride == s ? c.d.envelopes.channel(c.app.store, CH_MARKED_EVENTS, s) : nullptr;
  for_each_column(runs, (runs.n - 2) / s, [&](int x, std::int64_t k0, std::int64_t k1) {
    if (x >= c.W) return;
    const std::int64_t first = c.L + k0 * s, last = c.L + k1 * s;
    std::int64_t i = -1;
    if (e && k1 - k0 >= 2 * ChannelEnvelope::kBaseEvents) {
      i = last_above(*e, marked, first, last, 0);
    } else {
      for (std::int64_t j = last; j >= first; j -= s)
        if (marked[j] > 0) {
          i = j;
          break;
        }
    }
    if (i >= 0) mark(x, marked[i]);
  });
}

// Bitwise layers (undersampled mode, image 1): every layer below `combined_analogue` set at an
// event of the view as a horizontal stroke at y = H - DS - offset - layer x spacing, in the
// layer's marked-event colour.
void draw_bitwise_layers(const PaintContext& c) {
  if (!c.on("graph_bitwise_cb")) return;
  const int layers = c.app.bookmarks.files.combined_analogue;
  if (layers <= 0) return;
  const std::span<const std::int32_t> words(c.ch(CH_BITWISE), static_cast<std::size_t>(c.N));
  const int base = c.H - c.DS - c.val("bitwise_offset_slider");
  const int spacing = c.val("combined_analogue_sep_slider");
  const int thick = std::max(1, c.d.thickness_value);
  for (const LayerStroke& s : bitwise_layer_strokes(words, c.L, c.R, layers, c.W)) {
    const int y = clamp_y(static_cast<std::int64_t>(base) - static_cast<std::int64_t>(s.layer) * spacing);
    cv::line(*c.img1, {s.x0, y}, {s.x1, y}, marked_event_colour(c, s.layer), thick, kTraceLineType);
  }
}

void draw_gps_fixes(const PaintContext& c) {
  if (!c.on("CB7") || c.val("gps_combo") != 1) return;
  const bool on1 = c.on("gpssel_1"), on2 = c.img2 && c.on("gpssel_2");
  const std::int32_t* fix = c.ch(CH_GPS_FIX_PRESENT);
  const std::int32_t* mark = c.ch(CH_GPS_MARK);
  const int base = c.H - c.DS - c.val("slider7_offset");
  const int scale = c.val("sliderscale7");
  int last_x = -1, last_y = 0, last_kind = -1;
  auto put = [&](cv::Point a, cv::Point b, const cv::Scalar& col, int th) {
    if (on1) cv::line(*c.img1, a, b, col, th, kTraceLineType);
    if (on2) cv::line(*c.img2, a, b, col, th, kTraceLineType);
  };
  for (std::int64_t i = c.L; i <= c.R; ++i) {
    const int x = c.x_of(i);
    const int kind = fix[i] < 2000 ? 0 : 1;
    const int y = clamp_y(static_cast<std::int64_t>(base) - static_cast<std::int64_t>(fix[i]) * scale / 200);
    if (!(x == last_x && y == last_y && kind == last_kind)) {  // the same mark again sets no new pixel
      put({x, base}, {x, y}, c.entry(kind == 0 ? 31 : 32), kind == 0 ? 3 : 1);
      last_x = x, last_y = y, last_kind = kind;
    }
    if (mark[i] == 1) put({x, base - 30}, {x, base - 30}, c.entry(33), 5);
  }
}

// The trace of a stored channel's row (not drawn per column without runs).
RawTrace stored_channel_trace(const PaintContext& c, const Resolved& r, std::int64_t step, const ColumnRuns* runs) {
  RawTrace t{{c.ch(r.channel) + c.L, static_cast<std::size_t>(c.tr)}, c.W, r.bar, g_per_event ? nullptr : runs};
  t.step = step;
  // The envelopes serve only columns of many samples: made for the step in use when it leaves
  // some column 2 x 64 samples or more.
  if (runs && envelope_stride(c.tr, c.W, step) == step) {
    t.envelope = c.d.envelopes.channel(c.app.store, r.channel, step);
    t.first = c.L;
  }
  return t;
}

// The row of the heading's difference from its smoothed heading (rule KalmanDiff), through the
// pen: segments from event i to the next step, or per column when the view has runs of many
// samples a column.
template <class Pen>
void draw_kalman_difference(const PaintContext& c, const Resolved& r, std::int64_t step, const ColumnRuns* runs, Pen& pen) {
  const std::int32_t* v = c.ch(r.channel);
  const std::int32_t* smooth = c.ch(CH_HEADING_SMOOTH);
  auto d = [&](std::int64_t i) {
    double a = (static_cast<double>(v[i]) - smooth[i]) / 4096.0 + 180.0;
    if (a > 360) a -= 360;
    else if (a < 0) a += 360;
    return static_cast<std::int64_t>(a);
  };
  if (g_per_event || !runs || (c.tr - 1) / step < 4 * static_cast<std::int64_t>(c.W)) {  // few samples a column
    for (std::int64_t i = c.L; i + step <= c.R; i += step)
      pen.segment(c.x_of(i), r.y(d(i)), c.x_of(i + 1), r.y(d(i + step)));
    pen.flush();
    return;
  }
  // Per column like a stored channel (y is monotone in the difference). With many samples a
  // column, from the difference of every event of the split and its envelope, kept until a
  // channel changes; else over the differences of the drawn events, at their places in the view.
  if (envelope_stride(c.tr, c.W, step) == step) {
    const int sources[] = {r.channel, CH_HEADING_SMOOTH};
    const ChannelEnvelope& e = c.d.kalman_difference.get(c.app.store, step, sources, [&](std::int64_t first, std::span<std::int32_t> out) {
      platform::parallel_ranges(0, static_cast<std::int64_t>(out.size()), 1 << 16, [&](std::int64_t a, std::int64_t b) {
        for (std::int64_t i = a; i < b; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(d(first + i));
      });
    });
    RawTrace t{c.d.kalman_difference.values().subspan(static_cast<std::size_t>(c.L), static_cast<std::size_t>(c.tr)),
               c.W, false, runs};
    t.step = step;
    t.envelope = &e;
    t.first = c.L;
    draw_raw_trace(t, [&r](std::int64_t value) { return r.y(value); }, pen);
    return;
  }
  std::vector<std::int32_t> diff(static_cast<std::size_t>(c.tr), 0);
  for (std::int64_t i = c.L; i <= c.R; i += step) diff[static_cast<std::size_t>(i - c.L)] = static_cast<std::int32_t>(d(i));
  RawTrace t{diff, c.W, false, runs};
  t.step = step;
  draw_raw_trace(t, [&r](std::int64_t value) { return r.y(value); }, pen);
}

// One row in raw or undersampled mode: segments from event i to the next step.
void draw_row_segments(const PaintContext& c, const Resolved& r, std::int64_t step, const ColumnRuns* runs) {
  const std::int32_t* v = c.ch(r.channel);
  const bool merge = !g_per_event;
  if (r.row->rule == TraceRule::KalmanDiff) {
    ColumnPen pen(r.img[0], r.col[0], r.img[1], r.col[1], r.thick, merge);
    draw_kalman_difference(c, r, step, runs, pen);
    return;
  }
  if (r.row->fft_sweep || r.circular) {
    for (std::int64_t i = c.L; i + step <= c.R; i += step) {
      const int x1 = c.x_of(i), x2 = r.bar ? x1 : c.x_of(i + 1);
      if (r.row->fft_sweep) {
        const auto col = sweep_colour(c, v[i]);
        if (!col) continue;
        draw_line_on(r, {x1, r.bar ? r.y(0) : r.y(v[i])}, {x2, r.bar ? r.y(v[i]) : r.y(v[i + step])}, &*col);
      } else {
        const bool negative = v[i] < 0;
        for (int k = 0; k < 2; ++k) {
          if (!r.img[k]) continue;
          cv::Scalar col = r.col[k];
          if (negative) std::swap(col[0], col[1]);
          const cv::Point a{x1, r.bar ? r.circular_y(0) : r.circular_y(v[i])};
          const cv::Point b{x2, r.bar ? r.circular_y(v[i]) : r.circular_y(v[i + step])};
          cv::line(*r.img[k], a, b, col, r.thick, kTraceLineType);
        }
      }
    }
    return;
  }
  ColumnPen pen(r.img[0], r.col[0], r.img[1], r.col[1], r.thick, merge);
  draw_raw_trace(stored_channel_trace(c, r, step, runs), [&r](std::int64_t value) { return r.y(value); }, pen);
}

// The rows of one redraw in their order. Rows of stored channels drawn per column are worked out
// first, on several threads (each into its own record of strokes), the heading's difference on
// this thread; then every row is drawn in turn: the
// records of consecutive rows together, band by band, the other rows each in its place between
// them. The images get the pixels of a row after another as before.
void draw_rows(const PaintContext& c, PaintMode mode, std::int64_t stride, std::int64_t step, const ColumnRuns& runs) {
  std::vector<Resolved> rows;
  for (const TraceRow& row : trace_rows())
    if (auto r = resolve(c, row, mode, stride)) rows.push_back(*r);
  const auto per_column = [&](const Resolved& r) {
    return !g_per_event && r.row->rule != TraceRule::KalmanDiff && !r.row->fft_sweep && !r.circular;
  };
  // The heading's difference is recorded too (on this thread: its envelope is kept for the next
  // redraw), so it joins the records drawn in bands.
  const auto recorded_here = [&](const Resolved& r) { return !g_per_event && r.row->rule == TraceRule::KalmanDiff; };
  std::vector<RawTrace> traces(rows.size());
  // The records keep their room from one redraw to the next: memory handed back and asked for
  // again at every redraw comes as fresh pages the system must clear.
  // (The worker threads reach them through this reference: the name of a thread_local would
  // give each thread its own.)
  thread_local std::vector<SegmentRecord> kept;
  std::vector<SegmentRecord>& records = kept;
  if (records.size() < rows.size()) records.resize(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    records[k].restart(rows[k].thick);
    if (per_column(rows[k])) traces[k] = stored_channel_trace(c, rows[k], step, &runs);  // envelopes made here
    if (recorded_here(rows[k])) draw_kalman_difference(c, rows[k], step, &runs, records[k]);
  }
  platform::parallel_ranges(0, static_cast<std::int64_t>(rows.size()), 1, [&](std::int64_t a, std::int64_t b) {
    for (auto k = static_cast<std::size_t>(a); k < static_cast<std::size_t>(b); ++k)
      if (per_column(rows[k])) {
        const Resolved& r = rows[k];
        draw_raw_trace(traces[k], [&r](std::int64_t value) { return r.y(value); }, records[k]);
      }
  });
  std::vector<RecordedTrace> recorded;
  auto draw_recorded = [&] {
    replay_records(recorded, c.W);
    recorded.clear();
  };
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Resolved& r = rows[k];
    if (per_column(r) || recorded_here(r)) {
      recorded.push_back({&records[k], {r.img[0], r.img[1]}, {r.col[0], r.col[1]}});
      continue;
    }
    draw_recorded();
    draw_row_segments(c, r, step, &runs);
  }
  draw_recorded();
}

// Cytometry: a red tick where the event lies outside a counted cell, green inside; per column the
// last event's tick lies on top.
void draw_cytometry_marks(const PaintContext& c) {
  const std::int32_t* hits = c.ch(CH_TIMESERIES_HITS);
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(c.W) + 2, 0);
  for (std::int64_t i = c.L; i <= c.R; ++i) {
    const int x = static_cast<int>(static_cast<double>(i - c.L) / static_cast<double>(c.tr) * (c.W - 1));
    if (x < 0 || x >= c.W) continue;
    auto& f = flags[static_cast<std::size_t>(x)];
    f = hits[i] == 0 ? static_cast<std::uint8_t>((f | 1) & ~4) : static_cast<std::uint8_t>(f | 2 | 4);
  }
  const cv::Scalar red(0, 0, 255), green(0, 255, 0);
  for (int x = 0; x < c.W; ++x) {
    const std::uint8_t f = flags[static_cast<std::size_t>(x)];
    const bool green_last = f & 4;
    if ((f & 2) && !green_last) cv::line(*c.img1, {x, c.H - 81}, {x, c.H - 90}, green, 1, kTraceLineType);
    if (f & 1) cv::line(*c.img1, {x, c.H - 80}, {x, c.H - 90}, red, 1, kTraceLineType);
    if ((f & 2) && green_last) cv::line(*c.img1, {x, c.H - 81}, {x, c.H - 90}, green, 1, kTraceLineType);
  }
}

// The differential rows ticked in the view list: a zero line (0, 255, 255) at each row's offset,
// then the row as a trace y = H - DS - offset - v x amplitude x coefficient in its own colour, one
// segment every `step` events, on each image whose "diffsel" switch is on.
void draw_differentials(const PaintContext& c, std::int64_t step) {
  cv::Mat* on1 = c.val("diffsel_1", 1) ? c.img1 : nullptr;
  cv::Mat* on2 = c.val("diffsel_2", 1) ? c.img2 : nullptr;
  if (!on1 && !on2) return;
  const DifferentialState& dd = c.app.differentials;
  const auto& view = dd.differential_channels_channels_view_cbl;
  const auto n = static_cast<std::size_t>(c.N);
  const int rows = std::min<int>(static_cast<int>(view.items().size()), dd.differential_channels_used_val);
  for (int k = 0; k < rows && k < static_cast<int>(dd.display.size()); ++k) {
    if (!view.item_checked(k) || (static_cast<std::size_t>(k) + 1) * n > dd.differential_channels_array.size()) continue;
    const DifferentialDisplay& disp = dd.display[static_cast<std::size_t>(k)];
    const int base = c.H - c.DS - disp.offset;
    for (cv::Mat* m : {on1, on2})
      if (m) cv::line(*m, {0, base}, {c.W - 1, base}, cv::Scalar(0, 255, 255), 1, kTraceLineType);
    const double* v = dd.differential_channels_array.data() + static_cast<std::size_t>(k) * n;
    const double scale = disp.amplitude * disp.coeff_viewed;
    const cv::Scalar colour(disp.colour[2], disp.colour[1], disp.colour[0]);
    ColumnPen pen(on1, colour, on2, colour, 1);
    auto y_of = [&](std::int64_t i) { return clamp_y(base - v[i] * scale); };
    for (std::int64_t i = c.L; i + step <= c.R && i + step < c.N; i += step)
      pen.segment(c.x_of(i), y_of(i), c.x_of(i + step), y_of(i + step));
  }
}

// Turning points of the chosen differential row, in undersampled mode: a vertical tick per
// sample around y = H/2 - 60, five pixels per unit of the mark (magenta above 0, yellow otherwise);
// the row itself with its two threshold lines; and a dark box of the finder's width after each
// turning point proper (marks 2 and -2).
void draw_turning_points(const PaintContext& c, std::int64_t step) {
  const DifferentialState& dd = c.app.differentials;
  if (!dd.diffs_turning_points_mark_events_cb_val) return;
  const auto n = static_cast<std::size_t>(c.N);
  const auto& marks = dd.turning_point_array;
  if (marks.size() < n) return;
  const int r = dd.diffs_turning_points_combo.selected_index();
  if (r >= 0 && r < dd.differential_channels_used_val && static_cast<std::size_t>(r) < dd.display.size() &&
      (static_cast<std::size_t>(r) + 1) * n <= dd.differential_channels_array.size()) {
    const DifferentialDisplay& disp = dd.display[static_cast<std::size_t>(r)];
    const int base = c.H - c.DS - disp.offset;
    const double scale = disp.amplitude * disp.coeff_viewed;
    const cv::Scalar colour(disp.colour[2], disp.colour[1], disp.colour[0]);
    for (const int y : {clamp_y(base - dd.diffs_turning_point_threshold * scale), clamp_y(base + dd.diffs_turning_point_threshold * scale)})
      cv::line(*c.img1, {0, y}, {c.W - 1, y}, colour, 1, kTraceLineType);
    const double* v = dd.differential_channels_array.data() + static_cast<std::size_t>(r) * n;
    ColumnPen pen(c.img1, colour, nullptr, colour, 1);
    for (std::int64_t i = c.L; i + step <= c.R && i + step < c.N; i += step)
      pen.segment(c.x_of(i), clamp_y(base - v[i] * scale), c.x_of(i + step), clamp_y(base - v[i + step] * scale));
  }
  const int mid = c.H / 2 - 60;
  const int thick = std::max(1, c.d.thickness_value + 1);
  const double box = std::max(0, dd.turning_points_width_slider_val - 1) * (static_cast<double>(c.W) / std::max<std::int64_t>(1, c.R - c.L));
  for (std::int64_t i = c.L; i <= c.R; i += step) {
    const std::int32_t t = marks[static_cast<std::size_t>(i)];
    const int x = c.x_of(i);
    const cv::Scalar colour = t > 0 ? cv::Scalar(255, 0, 255) : cv::Scalar(0, 255, 255);
    cv::line(*c.img1, {x, clamp_y(std::int64_t{mid} + 5 * t)}, {x, clamp_y(std::int64_t{mid} - 5 * t)}, colour, thick, kTraceLineType);
    if (t == 2 || t == -2)
      cv::rectangle(*c.img1, cv::Point(x, mid), cv::Point(static_cast<int>(x + box), mid - 20), cv::Scalar(50, 50, 50),
                    cv::FILLED, kTraceLineType);
  }
}

void copy_to_image2(const PaintContext& c) {
  if (c.img2 && c.d.display_2d_traces_cb_val) c.img1->copyTo(*c.img2);
}

}  // namespace

void display_raw_data(App& app) {
  auto ctx = make_paint_context(app);
  if (!ctx) return;
  app.trace("display_raw_data");
  const PaintContext& c = *ctx;
  if (!c.quillan) draw_time_of_day_columns(c, c.H - 41);
  draw_bookmark_shading(c, PaintMode::Raw);
  if (!c.quillan) copy_to_image2(c);
  draw_gridlines(app);
  draw_gridlines2(app);
  if (!c.d.display_2d_traces_cb_val || c.quillan) return;
  const std::int64_t t = std::max<std::int64_t>(1, (c.R - c.L) / c.W);
  const ColumnRuns runs = make_column_runs(c.tr, c.W);
  const std::int64_t stride = envelope_stride(c.tr, c.W, 1);
  draw_sd_resets(c, t);
  draw_save_marks(c, runs, stride);
  draw_differentials(c, 1);
  draw_rows(c, PaintMode::Raw, stride, 1, runs);
  if (app.io.cyto) draw_cytometry_rows(c, 1);
  draw_marked_events(c, runs, stride);
  draw_cascade_marks(c, 1);
  draw_gps_fixes(c);
}

void display_undersampled_data(App& app) {
  auto ctx = make_paint_context(app);
  if (!ctx) return;
  app.trace("display_undersampled_data");
  const PaintContext& c = *ctx;
  if (!c.quillan) {
    draw_time_of_day_columns(c, 119);
    draw_bookmark_colour_strip(c);
  }
  draw_bookmark_shading(c, PaintMode::Under);
  if (!c.quillan) copy_to_image2(c);
  draw_gridlines(app);
  draw_gridlines2(app);
  if (c.d.display_2d_traces_cb_val && !c.quillan && app.io.cyto) draw_cytometry_rows(c, undersampling_step(c));
  if (!c.d.display_2d_traces_cb_val || app.io.cyto || c.quillan) return;
  if (c.on("CB1")) {
    const int y = c.H - c.DS - c.val("slider1_offset");
    for (cv::Mat* m : {c.img1, c.img2})
      if (m) cv::line(*m, {0, y}, {c.W - 1, y}, cv::Scalar(0, 128, 255), std::max(1, c.d.grad_thickness_value), kTraceLineType);
  }
  // The step holds for this call only.
  const std::int64_t s = undersampling_step(c);
  draw_sd_resets(c, s);
  draw_bitwise_layers(c);
  draw_dr_state(c, s);
  draw_gps_fixes(c);
  const ColumnRuns runs = make_column_runs(c.tr, c.W, s);
  // The step's envelopes serve the traces, marks and autoscaled rows' extremes of this redraw, or
  // none do (a pass over the events instead).
  const std::int64_t stride = envelope_stride(c.tr, c.W, s);
  draw_save_marks(c, runs, stride);
  draw_differentials(c, s);
  draw_rows(c, PaintMode::Under, stride, s, runs);
  draw_turning_points(c, s);
  draw_marked_events(c, runs, stride);
  draw_cascade_marks(c, s);
  if (app.calibration.rotation.rotation_correction_view_cb_val) draw_rotation_marks(c, s);
}

void display_averaging_data(App& app) {
  auto ctx = make_paint_context(app);
  if (!ctx) return;
  app.trace("display_averaging_data");
  PaintContext& c = *ctx;
  if (!c.quillan) draw_time_of_day_columns(c, c.H - 41);
  if (!c.quillan) copy_to_image2(c);
  draw_gridlines(app);
  draw_gridlines2(app);
  draw_bookmark_shading(c, PaintMode::Avg);

  MainLoopState& ml = app.mainloop;
  TraceDisplayState& d = app.display;
  const std::int64_t A = std::max(2, ml.data_resolution_averaging_slider_val);
  if (c.N <= 5 * A) {
    app.dialogs.message("Not enough data to show averaging display");
    return;
  }
  // Every window must lie inside the split.
  if (c.L < A) {
    c.L = A;
    d.Left_extreme.set_value(static_cast<int>(A));
  }
  if (c.N - c.R < A) {
    c.R = c.N - A;
    d.Right_extreme.set_value(static_cast<int>(c.R));
  }
  if (c.R <= c.L) {
    c.R = std::min(c.N - A, c.L + 1);
    c.L = std::min(c.L, c.R - 1);
    d.Left_extreme.set_value(static_cast<int>(c.L));
    d.Right_extreme.set_value(static_cast<int>(c.R));
  }
  keep_white_lines_on_their_events(app, c.L, c.R);
  ml.Left_extreme_value = static_cast<std::int32_t>(c.L);
  ml.Right_extreme_value = static_cast<std::int32_t>(c.R);
  if (d.recalc_3d_accel_trace) d.recalc_3d_accel_trace(app);
  d.Centre_bar.set_value((d.Left_extreme.value() + d.Right_extreme.value()) / 2);
  d.Centre_bar_value = d.Centre_bar.value();
  c.tr = c.R - c.L + 1;
  ml.target_range = static_cast<std::int32_t>(c.tr);
  d.slider1_val_Text = static_cast<double>(c.L) + 1.0;
  d.slider2_val_Text = static_cast<double>(c.R) + 1.0;
  d.slider3_val.set_text(std::to_string(d.Centre_bar_value + 1));
  d.values_slider_delta_Text = static_cast<double>(c.tr);

  // Column windows: A - 1 events from averaging_multiplier[c].
  const double half = static_cast<double>(A / 2);
  const double one_over = 1.0 / static_cast<double>(A - 1);
  std::vector<std::int64_t> first(static_cast<std::size_t>(c.W));
  for (int x = 0; x < c.W; ++x) {
    const double f = (static_cast<double>(c.R + 1 - c.L) / c.W) * x - half;
    first[static_cast<std::size_t>(x)] = std::clamp<std::int64_t>(static_cast<std::int64_t>(f) + c.L, 0, c.N - (A - 1));
  }
  draw_save_marks(c, c.L, c.R + 1, 1, [&c](std::int64_t i) {
    return static_cast<int>(static_cast<double>(i - c.L) / static_cast<double>(c.tr) * (c.W - 1));
  });
  if (app.io.cyto) draw_cytometry_marks(c);
  std::vector<std::int64_t> avg(static_cast<std::size_t>(c.W));
  for (const TraceRow& row : trace_rows()) {
    auto r = resolve(c, row, PaintMode::Avg);
    if (!r) continue;
    const std::int32_t* v = c.ch(r->channel);
    const double off = row.mag_off ? c.mag_offset(row.mag_off) : 0.0;
    for (int x = 0; x < c.W; ++x) {
      const std::int32_t* w = v + first[static_cast<std::size_t>(x)];
      std::int64_t sum = 0;
      for (std::int64_t j = 0; j < A - 1; ++j) sum += w[j];
      avg[static_cast<std::size_t>(x)] =
          static_cast<std::int64_t>(one_over * (static_cast<double>(sum) - off * static_cast<double>(A - 1)));
    }
    if (row.autokind != AutoKind::None) {
      const auto [lo, hi] = std::minmax_element(avg.begin(), avg.end());
      set_autoscale(*r, static_cast<double>(*lo), static_cast<double>(*hi), c);
    }
    ColumnPen pen(r->img[0], r->col[0], r->img[1], r->col[1], r->thick, false);
    for (int x = 1; x < c.W; ++x) {
      const std::int64_t a = avg[static_cast<std::size_t>(x - 1)], b = avg[static_cast<std::size_t>(x)];
      if (row.fft_sweep) {
        const auto col = sweep_colour(c, a);
        if (col) draw_line_on(*r, {x, r->bar ? r->y(0) : r->y(a)}, {x, r->y(b)}, &*col);
        continue;
      }
      pen.segment(x, r->bar ? r->y(0) : r->y(a), x, r->y(b));
    }
  }
  if (app.io.cyto) draw_cytometry_rows_averaged(c, first, A);
  if (app.io.fly_wire_loaded) draw_fly_wire(c, first, A);
}

}  // namespace trevant
