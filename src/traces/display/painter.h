// The trace painter: raw (one segment per event), undersampled (one segment every s events) and
// averaging (one point per pixel column from window means) modes over the rows of the trace
// table (trace_rows.h), with the background layers and per-event marks.
//
// Where a trace has more events than the image has pixel columns, the raw and undersampled modes
// draw per column: the column's lowest to highest point as one vertical line, plus each segment
// that joins one column to the next. That sets exactly the pixels of the per-event drawing (the
// vertical segments inside a column overlap end to end, and the pen merges them into one line
// anyway), at a cost of one line per column.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "app/envelopes.h"

namespace trevant {

class App;

// Line type 1 of the drawing routine: 4-connected lines.
inline constexpr int kTraceLineType = 4;  // cv::LINE_4

// Draws segments of one colour into one or two images; vertical segments that continue the
// previous vertical run in the same column are merged into one line (same pixels, fewer calls).
class ColumnPen {
 public:
  ColumnPen(cv::Mat* a, cv::Scalar ca, cv::Mat* b, cv::Scalar cb, int thickness, bool merge = true)
      : a_(a), b_(b), ca_(ca), cb_(cb), thickness_(thickness), merge_(merge) {}
  ~ColumnPen() { flush(); }
  ColumnPen(const ColumnPen&) = delete;
  ColumnPen& operator=(const ColumnPen&) = delete;

  void segment(int x1, int y1, int x2, int y2);
  void flush();
  int thickness() const { return thickness_; }

 private:
  void draw(int x1, int y1, int x2, int y2);
  cv::Mat* a_;
  cv::Mat* b_;
  cv::Scalar ca_, cb_;
  int thickness_;
  bool merge_;
  bool open_ = false;
  int run_x_ = 0, run_lo_ = 0, run_hi_ = 0;
};

// The segments a trace hands its pen, kept to be drawn later in the trace's turn: the traces of a
// redraw are worked out on several threads and drawn one after another, so each image gets the
// same strokes in the same order as when each trace draws straight away.
class SegmentRecord {
 public:
  explicit SegmentRecord(int thickness = 1) : thickness_(thickness) {}
  void segment(int x1, int y1, int x2, int y2) { strokes_.push_back({x1, y1, x2, y2}); }
  void flush() { strokes_.push_back({kFlush, 0, 0, 0}); }
  // Empty again, with the thickness of another trace; the room stays for the next redraw.
  void restart(int thickness) {
    thickness_ = thickness;
    strokes_.clear();
    band_ = 0;
  }
  int thickness() const { return thickness_; }
  void replay(ColumnPen& pen) const;

  // Sorts the strokes by the vertical bands of `band` columns (a power of two, else the one below)
  // of an image `width` pixels wide that their pixels may fall in (a stroke across a band edge
  // goes in each band it reaches; one wholly left or right of the image in none), so a band finds
  // its strokes at once.
  void sort_into_bands(int band, int width);
  bool sorted_into_bands(int band, int width) const { return band_ == band && width_ == width && band > 0; }
  // The strokes of band b, in the order recorded (after sort_into_bands).
  template <class Fn>
  void for_each_in_band(int b, Fn fn) const {
    for (std::uint32_t i = band_start_[static_cast<std::size_t>(b)]; i < band_start_[static_cast<std::size_t>(b) + 1]; ++i)
      fn(strokes_[band_strokes_[i]]);
  }

 private:
  static constexpr int kFlush = -2147483647 - 1;  // no x a segment has
  int thickness_;
  std::vector<std::array<int, 4>> strokes_;
  int band_ = 0, width_ = 0;
  std::vector<std::uint32_t> band_start_;    // per band its first entry in band_strokes_, then the end
  std::vector<std::uint32_t> band_strokes_;  // indices into strokes_, band by band
};

// A recorded trace and the pen it is drawn with: its strokes go into one or two images (either
// may be null), each in its colour, at the record's thickness.
struct RecordedTrace {
  SegmentRecord* record = nullptr;
  cv::Mat* img[2] = {nullptr, nullptr};
  cv::Scalar col[2];
};
// Columns of the bands a redraw's records are drawn in: 192 bytes of a row. Where a row's bytes
// (3 x width) are a multiple of 64 and the image starts on a cache line, that is three whole cache
// lines and no two threads write into one; otherwise two neighbouring bands share the cache line at
// their edge (slower writes there, the same pixels).
inline constexpr int kReplayBand = 64;
// Draws the records one after another, each as a ColumnPen of its images, colours and thickness
// would. Runs of one-pixel records that draw into the same one or two images, 8-bit three-channel
// and `width` pixels wide, go band by band instead, the bands (of `band` columns, a power of two)
// on several threads: each band writes only its own columns, and a pixel gets the colour of the
// last record that sets it, as when drawn in turn. Records not yet sorted into those bands are
// sorted first. band <= 0: every record in turn.
void replay_records(std::span<const RecordedTrace> traces, int width, int band = kReplayBand);

// Drawn events of a view of n events (relative to L) that share a pixel column, with a step s
// (the undersampled mode's; 1 in raw mode): the view draws events 0, s, 2s, ... up to n - 1, its
// samples 0 to (n - 1) / s. Run k covers samples start[k] to start[k + 1] - 1 at column x[k]; the
// last entry of start is the number of samples. Made once per redraw for all traces.
struct ColumnRuns {
  std::vector<std::int64_t> start;
  std::vector<int> x;
  std::int64_t n = 0;
  int width = 0;
  std::int64_t step = 1;
};
ColumnRuns make_column_runs(std::int64_t n, int width, std::int64_t step = 1);

// One trace of event values v[L..R] (the span holds events L to R) with a monotone value-to-y
// mapping y_of, drawn per column (runs given) or per event (runs null). x of event i is
// trunc((i - L) / (R - L) x W). With a step s it draws every s-th event i = L, L + s, ... from
// (x(i), y_of(v_i)) to (x(i + 1), y_of(v_(i+s))) while i + s <= R (raw mode: s = 1). Bar mode
// draws from y_of(0) to y_of(v_i) at x(i).
struct RawTrace {
  std::span<const std::int32_t> v;  // events L to R
  int width = 0;
  bool bar = false;
  const ColumnRuns* runs = nullptr;
  // With runs: the extremes of a long run come from the envelope (of stride `step`) of the channel
  // whose event `first` is v[0] (the same numbers a pass over the run gives).
  const ChannelEnvelope* envelope = nullptr;
  std::int64_t first = 0;
  std::int64_t step = 1;
};
template <class YOf, class Pen>
void draw_raw_trace(const RawTrace& t, YOf y_of, Pen& pen);

// The strokes of the bitwise layers over events l to r of a split's `CH_BITWISE` words: each
// event draws, for every layer b below `layers` set in its word, a horizontal stroke one event
// wide centred on its column (x of the event -/+ half the pixels per event, truncated). Strokes
// of one layer that touch or overlap are joined, so each run is one stroke: the pixels are those
// of a stroke per event. Strokes come layer by layer, left to right, clipped to 0 .. width - 1.
struct LayerStroke {
  int layer = 0;
  int x0 = 0, x1 = 0;
  friend bool operator==(const LayerStroke&, const LayerStroke&) = default;
};
std::vector<LayerStroke> bitwise_layer_strokes(std::span<const std::int32_t> words, std::int64_t l, std::int64_t r,
                                               int layers, int width);

// The three modes; each draws one complete picture into the images the main loop prepared.
void display_raw_data(App& app);
void display_undersampled_data(App& app);
void display_averaging_data(App& app);

// Drawing the raw and undersampled traces per event instead of per column (benchmarks and tests
// compare the two).
void set_raw_per_event_drawing(bool on);
// Per column without the channels' envelopes, every event scanned (on by default; benchmarks).
void set_raw_envelope_drawing(bool on);

// x of event i in a view from l over target_range events, W pixels wide.
inline int trace_x(std::int64_t i, std::int64_t l, std::int64_t target_range, int width) {
  if (target_range <= 1) return 0;
  return static_cast<int>((static_cast<double>(i - l) / static_cast<double>(target_range - 1)) * width);
}

// Lowest and highest of the series events p + k x s, k = k0 .. k1, of phase p (s the envelope's
// stride; the range holds at least one whole base block), as far as y_of (monotone) shows them.
// First the whole blocks of the coarsest level that has one inside the range (side by side; at
// most 14 of them, since the range holds no whole block of the level above and so lies within two
// of those), then the two ends outside them: an end is looked into (the whole blocks of the
// next finer level inside it, and so on down to its events) only where the block around it
// reaches past the extremes so far by a different y. Otherwise the end's events, lying within
// that block's extremes, cannot move y_of of either extreme (nor can they once later blocks
// widen the extremes). The two ends go down a level at a time side by side, and events are read
// last, so an end is judged against as many blocks as the column offers. A column so costs a few
// blocks whatever the events it covers, unless its ends hold its extremes.
template <class YOf>
std::pair<std::int32_t, std::int32_t> column_extremes(const ChannelEnvelope& e, const std::int32_t* values,
                                                      std::int64_t p, std::int64_t k0, std::int64_t k1, YOf y_of) {
  const std::int64_t s = e.stride(), end = k1 + 1;
  auto whole_from = [&](std::int64_t k, int l) {  // the first block edge of level l at or after k
    const std::int64_t size = std::int64_t{1} << e.level_shift(l);
    return (k + size - 1) & ~(size - 1);
  };
  int l = e.levels() - 1;
  while (l > 0 && whole_from(k0, l) + (std::int64_t{1} << e.level_shift(l)) > end) --l;
  std::int32_t lo = std::numeric_limits<std::int32_t>::max(), hi = std::numeric_limits<std::int32_t>::min();
  auto take = [&](int level, std::int64_t from, std::int64_t to) {  // whole blocks of the level over from .. to - 1
    const int shift = e.level_shift(level);
    for (std::int64_t b = from >> shift; b < to >> shift; ++b) {
      const auto [block_lo, block_hi] = e.block(level, p, b);
      lo = block_lo < lo ? block_lo : lo;
      hi = block_hi > hi ? block_hi : hi;
    }
  };
  auto seen = [&](int level, std::int64_t b) {  // block b of the level can move neither extreme's y
    const auto [block_lo, block_hi] = e.block(level, p, b);
    return (block_lo >= lo || y_of(block_lo) == y_of(lo)) && (block_hi <= hi || y_of(block_hi) == y_of(hi));
  };
  auto scan = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t k = from; k < to; ++k) {
      const std::int32_t v = values[p + k * s];
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
  };
  const std::int64_t a = whole_from(k0, l), b = (end >> e.level_shift(l)) << e.level_shift(l);
  take(l, a, b);
  // The open parts of the two ends, k0 .. to - 1 and from .. k1, each inside the block of level m
  // that ends at `to` or starts at `from`.
  std::int64_t to = a, from = b;
  bool start_open = k0 < to, end_open = from < end;
  for (int m = l; m > 0 && (start_open || end_open); --m) {
    if (start_open && seen(m, (to >> e.level_shift(m)) - 1)) start_open = false;
    if (start_open) {
      const std::int64_t inside = whole_from(k0, m - 1);
      take(m - 1, inside, to);
      to = inside;
      start_open = k0 < to;
    }
    if (end_open && seen(m, from >> e.level_shift(m))) end_open = false;
    if (end_open) {
      const std::int64_t inside = (end >> e.level_shift(m - 1)) << e.level_shift(m - 1);
      take(m - 1, from, inside);
      from = inside;
      end_open = from < end;
    }
  }
  if (start_open && !seen(0, (to >> e.level_shift(0)) - 1)) scan(k0, to);
  if (end_open && !seen(0, from >> e.level_shift(0))) scan(from, end);
  return {lo, hi};
}

template <class YOf, class Pen>
void draw_raw_trace(const RawTrace& t, YOf y_of, Pen& pen) {
  const std::int64_t n = static_cast<std::int64_t>(t.v.size());  // R - L + 1
  const std::int64_t s = std::max<std::int64_t>(1, t.step);
  if (n < 2) return;
  const std::int64_t m = (n - 1) / s + 1;  // samples: events 0, s, ... (relative to L)
  if (m < 2) return;
  const std::int32_t* v = t.v.data();
  auto x_of = [&](std::int64_t i) { return trace_x(i, 0, n, t.width); };
  if (t.runs == nullptr || t.runs->n != n || t.runs->width != t.width || t.runs->step != s) {
    for (std::int64_t k = 0; k + 1 < m; ++k) {
      const std::int64_t i = k * s;
      const int x1 = x_of(i);
      if (t.bar) pen.segment(x1, y_of(0), x1, y_of(v[i]));
      else pen.segment(x1, y_of(v[i]), x_of(i + 1), y_of(v[i + s]));
    }
    pen.flush();
    return;
  }
  // The vertical segments of a run cover the y of its lowest to highest value; y_of is
  // monotone, so those are y_of(min) and y_of(max).
  const ChannelEnvelope* envelope = t.envelope && t.envelope->stride() == s ? t.envelope : nullptr;
  // Sample k is event t.first + k x s of the channel: series number series0 + k of its phase.
  const std::int64_t phase = t.first % s, series0 = t.first / s;
  const int y0 = t.bar ? y_of(0) : 0;
  const auto& start = t.runs->start;
  const std::size_t runs = t.runs->x.size();
  // The segment joining a column to the next is drawn once the next column's run is known: a
  // thin one whose rows both columns' runs already cover sets no pixel of its own (a line
  // between two points keeps inside their bounding box). Between two columns worked out from the
  // envelope that is first asked of the base block (or two) holding the join's two samples: when
  // both columns cover the rows of its extremes, they cover the join's ends, and the channel
  // itself is not read there.
  struct Run {
    bool drawn = false;
    int x = 0, lo = 0, hi = 0;
    bool enveloped = false;  // its extremes came from the envelope (a long column)
    bool covers(int xx, int y1, int y2) const { return drawn && x == xx && lo <= std::min(y1, y2) && hi >= std::max(y1, y2); }
  } previous, run;
  bool joining = false;
  int jx1 = 0, jx2 = 0;
  std::int64_t jk = 0;  // the join's first sample
  const bool thin = pen.thickness() <= 1;
  auto join = [&] {
    if (!joining) return;
    joining = false;
    if (thin && previous.enveloped && run.enveloped && jx2 == jx1 + 1) {
      auto [lo, hi] = envelope->base_block(phase, series0 + jk);
      if (((series0 + jk + 1) & (ChannelEnvelope::kBaseEvents - 1)) == 0) {
        const auto [lo2, hi2] = envelope->base_block(phase, series0 + jk + 1);
        lo = std::min(lo, lo2);
        hi = std::max(hi, hi2);
      }
      const int ylo = y_of(lo), yhi = y_of(hi);
      if (previous.covers(jx1, ylo, yhi) && run.covers(jx2, ylo, yhi)) return;
    }
    const int jy1 = y_of(v[jk * s]), jy2 = y_of(v[(jk + 1) * s]);
    const bool covered = thin && previous.covers(jx1, jy1, jy2) && (jx2 == jx1 || (jx2 == jx1 + 1 && run.covers(jx2, jy1, jy2)));
    if (!covered) pen.segment(jx1, jy1, jx2, jy2);
  };
  // What a column reads lies around the boundary with the column before: the envelope's base
  // block there (the join, and the column's ends when coarser blocks leave them open), and the
  // channel's events around it when the join or an end is not settled by blocks. Columns lie a
  // column's width apart, so each is a fresh cache line the hardware does not fetch ahead: the
  // base block is asked for kAhead columns early, and the events too where columns are short
  // (their ends are mostly read; the whole block in raw mode).
  constexpr std::size_t kAhead = 8;
  constexpr std::int64_t kBlockBytes = ChannelEnvelope::kBaseEvents * sizeof(std::int32_t);
  constexpr std::int64_t kLongColumn = ChannelEnvelope::kBaseEvents * ChannelEnvelope::kFanOut * ChannelEnvelope::kFanOut;
  const bool short_columns = m < static_cast<std::int64_t>(runs) * kLongColumn;
  const bool fetch_blocks = envelope && s == 1 && short_columns;
  const std::int32_t* events = t.v.data() - t.first;  // event e of the channel at events[e]
  for (std::size_t k = 0; k < runs; ++k) {
    if (k + kAhead < runs) {
      const std::int64_t j = start[k + kAhead];
      if (envelope) envelope->prefetch_base_block(phase, series0 + j);
      if (fetch_blocks) {
        const auto* block = reinterpret_cast<const char*>(events + ((t.first + j) & ~(ChannelEnvelope::kBaseEvents - 1)));
        for (std::int64_t b = 0; b < kBlockBytes; b += 64) __builtin_prefetch(block + b);
      } else if (!envelope || short_columns) {
        __builtin_prefetch(v + j * s);
        __builtin_prefetch(v + (j - 1) * s);
      }
    }
    const std::int64_t k0 = start[k], k1 = start[k + 1] - 1;
    const int x = t.runs->x[k];
    const std::int64_t last = t.bar ? std::min(k1, m - 2) : k1;  // the last sample draws no bar
    previous = run;
    run = Run{};
    if (t.bar ? last >= k0 : k1 > k0) {
      std::int32_t lo = 0, hi = 0;
      if (envelope && last - k0 >= 2 * ChannelEnvelope::kBaseEvents) {
        std::tie(lo, hi) = column_extremes(*envelope, v - t.first, phase, series0 + k0, series0 + last, y_of);
        run.enveloped = true;
      } else {
        lo = hi = v[k0 * s];
        for (std::int64_t j = k0 + 1; j <= last; ++j) {
          const std::int32_t e = v[j * s];
          lo = e < lo ? e : lo;
          hi = e > hi ? e : hi;
        }
      }
      const int ya = y_of(lo), yb = y_of(hi);
      if (t.bar) pen.segment(x, std::min({y0, ya, yb}), x, std::max({y0, ya, yb}));
      else pen.segment(x, std::min(ya, yb), x, std::max(ya, yb));
      run = {!t.bar, x, std::min(ya, yb), std::max(ya, yb), run.enveloped};
    }
    join();
    if (!t.bar && k1 + 1 < m) {
      joining = true;
      jx1 = x, jk = k1, jx2 = x_of(k1 * s + 1);
    }
  }
  previous = run;
  run = Run{};
  join();
  pen.flush();
}

}  // namespace trevant
