/*
 * Computes the scene-space geometry and text of the 2-D strip from the window size and the strip's
 * state, and keeps no mutable state of its own. An event's position goes through strip_u, which
 * maps the view's left ... right onto -2 ... 2, and then becomes strip_x0 plus strip_scale times
 * that value. A position given as a fraction of the whole recording goes through strip_fraction_x,
 * while strip_fraction_at, strip_trace_left_at, strip_trace_width_at and white_line_offset_at turn
 * a scene x back into a value. The remaining functions lay out the bookmark bands and read-out,
 * the split navigator, the position box, buttons, sliders, lists and values table, and pick the
 * hovered control and its help line.
 */
#include "render/frame/strip_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/frame/font.h"

namespace trevant {

// Scene units make half the window height 1.5: a 1280 x 720 window gives a = 1.778, xl0 = -2.667,
// xr0 = 2.667 and yt0 = 1.5. width / 2 and h / 2 are integer halves, and a zero or negative height
// counts as 1.
StripFrame strip_frame(int width, int height) {
  const int h = std::max(height, 1);
  const double hd = static_cast<double>(h);
  StripFrame f;
  f.a = static_cast<double>(width) / hd;
  f.xl0 = -((width / 2) / hd) * 3;
  f.xr0 = ((width / 2) / hd) * 3;
  f.yt0 = ((h / 2) / hd) * 3;
  return f;
}

double strip_x0(double a, double w, double left) { return (-1.333 + (w + 1.3333) / 2) * a + (left - 0.167) * a; }

double strip_scale(double a, double w) { return (a / 1.5) * (w + 1.3333) / 2.667; }

// left ... right maps onto -2 ... 2: left 100, right 300 and i 150 give (0.25 - 0.5) 4 = -1. The
// span is at least 1, so a one-event view does not divide by zero.
double strip_u(std::int64_t i, std::int64_t left, std::int64_t right) {
  const double span = std::max<double>(static_cast<double>(right - left), 1.0);
  return (static_cast<double>(i - left) / span - 0.5) * 4;
}

// With trace_left 0.167 and trace_width 1.334, fraction 0 lands on -2 and fraction 1 on 2;
// trace_left shifts both ends, trace_width only the far one.
double strip_fraction_x(double f, double w, double left) {
  return (f * (1.333 + w) / 2.667) * 4 - 2 + ((left - 0.167) / 2.667) * 4;
}

double strip_fraction_at(double x, double w, double left) {
  const double per_fraction = 4 * (1.333 + w) / 2.667;
  // per_fraction is zero when w = -1.333, and a NaN also fails the test; every x then maps to
  // fraction 0.
  if (!(std::abs(per_fraction) > 0)) return 0.0;
  return (x + 2 - ((left - 0.167) / 2.667) * 4) / per_fraction;
}

StripExtent strip_extent(const StripFrame& f, double w, double l) {
  const double k = strip_fraction_scale(f);
  return {strip_fraction_x(0, w, l) * k, strip_fraction_x(1, w, l) * k};
}

// X(0) = -2 + 4 (l - 0.167) / 2.667 and X(1) - X(0) = 4 (1.333 + w) / 2.667 (fraction units), so
// each of trace_left and trace_width moves its end by 4 / 2.667 fraction units per unit.
namespace {
constexpr double kPerUnit = 4 / 2.667;
}  // namespace

float strip_trace_left_at(const StripFrame& f, double x, double w, double l) {
  const double k = strip_fraction_scale(f);
  // A non-finite x or a non-positive scale leaves trace_left unchanged.
  if (!std::isfinite(x) || !(k > 0)) return static_cast<float>(l);
  const StripExtent now = strip_extent(f, w, l);
  // Changing trace_left shifts both ends by the same amount, so the left end may go no further
  // right than xr0 minus the current extent. The extent is capped at the frame's width so that xr0
  // - extent never drops below xl0, as std::clamp requires.
  const double extent = std::min(std::max(now.right - now.left, kMinStripExtent), f.xr0 - f.xl0);
  const double to = std::clamp(x, f.xl0, f.xr0 - extent);
  // Scene distance over the frame scale gives fraction units, and dividing by kPerUnit gives the
  // change in trace_left.
  return static_cast<float>(l + (to - now.left) / k / kPerUnit);
}

float strip_trace_width_at(const StripFrame& f, double x, double w, double l) {
  const double k = strip_fraction_scale(f);
  if (!std::isfinite(x) || !(k > 0)) return static_cast<float>(w);
  const StripExtent now = strip_extent(f, w, l);
  // Only the right end moves: it stays at least kMinStripExtent right of the left end and inside
  // xr0. The min with xr0 keeps the lower bound no higher than the upper bound.
  const double to = std::clamp(x, std::min(now.left + kMinStripExtent, f.xr0), f.xr0);
  return static_cast<float>(w + (to - now.right) / k / kPerUnit);
}

int subsample_step(bool enabled, std::int64_t left, std::int64_t right, int width) {
  if (!enabled || width <= 0) return 1;
  // The step is how many times the view's span exceeds width times kSubsampleWidthFactor,
  // truncated: a ratio of 3.7 gives 3, ratios below 2 give 1, and large ratios stop at
  // kMaxSubsampleStep.
  const double k = std::trunc(static_cast<double>(right - left) / (width * kSubsampleWidthFactor));
  return static_cast<int>(std::clamp(k, 1.0, static_cast<double>(kMaxSubsampleStep)));
}

bool subsampled_view(bool enabled, std::int64_t left, std::int64_t right, int width) {
  // Tests the same ratio as subsample_step without truncating it, so a ratio of 1.5 counts as
  // subsampled although its step is 1.
  return enabled && width > 0 && static_cast<double>(right - left) / (width * kSubsampleWidthFactor) > 1;
}

StridedRange strip_row_range(int row, std::int64_t left, std::int64_t right, std::int64_t n, int k,
                             std::size_t vertices) {
  // Any invalid argument gives a default StridedRange.
  if (row < 0 || k < 1 || n <= 0 || left < 0 || right < left) return {};
  const std::int64_t row_start = static_cast<std::int64_t>(row) * n;
  const std::int64_t limit = std::min<std::int64_t>(row_start + n, static_cast<std::int64_t>(vertices));
  StridedRange r;
  // first rounds the view's first array vertex up to a multiple of k, and count takes one strided
  // vertex per k events, dropping any remainder. Row 1 with n = 1000, k = 4, left 10 and right 409
  // gives first = 253 and count = 100, which are array vertices 1012 ... 1408.
  r.first = (left + row_start + k - 1) / k;
  r.count = (right - left + 1) / k;
  // Strided vertex j is array vertex j k: the last one must lie before the limit.
  const std::int64_t past = limit <= 0 ? 0 : (limit - 1) / k + 1;  // strided vertices before the limit
  // Only past - first strided vertices remain before the row's end or the array's end, so count
  // shrinks there and never goes negative. In that row, left 950 and right 1149 give first 488 and
  // count min(50, 500 - 488) = 12.
  r.count = std::max<std::int64_t>(0, std::min(r.count, past - r.first));
  return r;
}

std::vector<BandRun> bookmark_band_runs(std::span<const std::int32_t> b, std::int64_t left, std::int64_t right) {
  std::vector<BandRun> runs;
  const std::int64_t size = static_cast<std::int64_t>(b.size());
  // A run may start no later than right - 2 and reach no further than right - 1, and never past
  // the array, so event right is never part of a run. b = 0, 2, 2, 2, 0, 5 with left 0 and right 5
  // gives one run, 1 ... 3 of value 2; the 5 is left out.
  const std::int64_t last_start = std::min(right - 2, size - 1);
  const std::int64_t last_end = std::min(right - 1, size - 1);
  for (std::int64_t i = std::max<std::int64_t>(left, 0); i <= last_start; ++i) {
    const std::int32_t v = b[static_cast<std::size_t>(i)];
    // Zero and negative values mark no bookmark, and a change from one positive value to another
    // starts a new run.
    if (v <= 0) continue;
    std::int64_t j = i;
    while (j + 1 <= last_end && b[static_cast<std::size_t>(j + 1)] == v) ++j;
    runs.push_back({i, j, v});
    // The loop's increment then resumes at the first event after the run.
    i = j;
  }
  return runs;
}

BandSpan band_span(const BandRun& run, std::int64_t left, std::int64_t right) {
  BandSpan s{strip_u(run.i0, left, right), strip_u(run.i1, left, right)};
  // A one-event run would have no width, so it is given one u unit.
  if (run.i0 == run.i1) s.u1 = s.u0 + 1.0;
  return s;
}

BandHeight band_height(double end1, double end2) {
  BandHeight h{std::min(end1, end2), std::max(end1, end2)};
  // Equal ends would give a band with no height, so its top is set 0.1 above its bottom.
  if (h.top == h.bottom) h.top = h.bottom + 0.1;
  return h;
}

Rect bookmark_band_rect(const StripFrame& f, const Strip2dState& s, const BandRun& run, std::int64_t left,
                        std::int64_t right) {
  const BandHeight h = band_height(s._3d_bookmarks_end1, s._3d_bookmarks_end2);
  const BandSpan u = band_span(run, left, right);
  const double x0 = strip_x0(f.a, s._3d_2d_trace_width, s._3d_2d_trace_left);
  const double k = strip_scale(f.a, s._3d_2d_trace_width);
  // x is x0 plus the scale times u, and y comes straight from the band's ends in scene units.
  return {x0 + k * u.u0, h.bottom, x0 + k * u.u1, h.top};
}

Rect marked_event_band_rect(const StripFrame& f, const Strip2dState& s, double end1, double end2) {
  const double x0 = strip_x0(f.a, s._3d_2d_trace_width, s._3d_2d_trace_left);
  const double k = strip_scale(f.a, s._3d_2d_trace_width);
  // Spans u = -2 ... 2, the whole width of the strip, between the two ends taken in either order.
  return {x0 - 2 * k, std::min(end1, end2), x0 + 2 * k, std::max(end1, end2)};
}

Rgba band_colour(const BandRun& run, std::int32_t category, const BandColourInputs& in) {
  constexpr Rgba kDefault{0.2f, 0.2f, 1.0f, 0.5f};
  // The overlap value always takes the default colour. Colouring by bookmark is tried before
  // colouring by category, and either one falls back to the default when no colour is found. Every
  // colour gets alpha 0.5.
  if (run.v == kOverlappingBookmarks) return kDefault;
  if (in.by_bookmark) {
    // Band values count bookmarks from 1, so the lookup is given v - 1.
    const std::optional<Rgb> c = in.bookmark_colour ? in.bookmark_colour(static_cast<std::int64_t>(run.v) - 1) : std::nullopt;
    return c ? Rgba{c->r, c->g, c->b, 0.5f} : kDefault;
  }
  if (in.by_category) {
    if (category < 0 || category >= static_cast<std::int32_t>(in.category_colours.size())) return kDefault;
    const auto& c = in.category_colours[static_cast<std::size_t>(category)];
    // Category colours are stored as 0 ... 255 per channel and are scaled to 0 ... 1.
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 0.5f};
  }
  return kDefault;
}

std::vector<std::string> bookmark_readout_lines(const Strip2dState& s, std::span<const std::string> names, int freq,
                                                std::int64_t split_val) {
  const int c = s.bookmark_2d_indicator_category;
  // An out-of-range category index shows an empty name.
  const std::string category = c >= 0 && static_cast<std::size_t>(c) < names.size() ? names[static_cast<std::size_t>(c)] : "";
  // The duration is the event count stop - start divided by the rate, to six digits; a rate of
  // zero or less gives n/a.
  const std::string duration =
      freq > 0 ? to_string_with_precision(static_cast<double>(s.bookmark_2d_indicator_stop - s.bookmark_2d_indicator_start) / freq, 6)
               : std::string("n/a");
  std::vector<std::string> lines{
      "Bookmark number: " + std::to_string(s.bookmark_2d_indicator_value + 1),
      "Category: " + category,
      // Events count from 1 on screen, as the bookmark list counts them; both ends are the
      // bookmark's own.
      "Event number in split: " + std::to_string(s.bookmark_2d_indicator_value_in_split_start + 1) + " - " +
          std::to_string(s.bookmark_2d_indicator_value_in_split_stop + 1),
      "Estimated duration (s): " + duration + " (Assuming " + std::to_string(freq) + " Hz)",
      "Event total number: " + std::to_string(s.bookmark_2d_indicator_start + 1) + " - " +
          std::to_string(s.bookmark_2d_indicator_stop + 1),
      "Current split: " + std::to_string(split_val)};
  // The correction line is added only when the mag find method's bookmark selection is on and a
  // correction was found for this bookmark.
  if (s.opengl_mag_find_method_enable_bookmark_selection_cb_val && s.bookmark_2d_indicator_selected_mag_correction_found)
    lines.push_back(s.bookmark_2d_indicator_selected_mag_correction ? "Mag sphere correction? Selected"
                                                                   : "Mag sphere correction? Not Selected");
  return lines;
}

double readout_first_line_y(double mouse_y, std::size_t lines, const StripFrame& f) {
  // The last line's foot stays clear of the view bar at the scene's bottom.
  const double floor = std::max(-f.yt0, kViewBarBottom) + (kViewBarTop - kViewBarBottom) + 0.02;
  // Lines step down by kReadoutLineStep, so the first line must sit lines - 1 steps above the
  // floor. The read-out follows the mouse down to that height and stops there.
  const double lowest_first = floor + kReadoutLineStep * static_cast<double>(lines > 0 ? lines - 1 : 0);
  return std::max(mouse_y, lowest_first);
}

Rect readout_panel(std::span<const std::string> lines, double x, double first_y, double size) {
  // The cap height scales the glyph grid to the font size, and half of it pads every side of the
  // panel.
  const double cap = kGlyphGridHeight / kGlyphGridUnitsPerSize * size;
  const double margin = cap / 2;
  std::size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  const double last_y = first_y - kReadoutLineStep * static_cast<double>(lines.empty() ? 0 : lines.size() - 1);
  // The width is the longest line's character count times a fixed advance; the box runs from below
  // the last line's baseline to above the first line's capitals.
  return {x - margin, last_y - margin, x + static_cast<double>(longest) * kGlyphAdvance * size + margin,
          first_y + cap + margin};
}

Rect navigator_upper_cell(int k, std::int64_t files) {
  const double f = static_cast<double>(std::max<std::int64_t>(files, 1));
  // files cells divide -1 ... 1 evenly, each 2 / files wide, on the upper row 0.5 ... 0.57.
  return {-1 + 2 * k / f, 0.5, -1 + 2 * (k + 1) / f, 0.57};
}

Rect navigator_lower_cell(int k, std::int64_t files) {
  const double f = static_cast<double>(std::max<std::int64_t>(files, 1));
  // Lower cells sit on the row below and are shifted half a cell right, so each straddles two
  // upper cells: with 3 files, lower cell 1 spans 0 ... 0.667.
  return {-1 + 2 * k / f + 1 / f, 0.43, -1 + 2 * (k + 1) / f + 1 / f, 0.5};
}

std::optional<Rect> navigator_split_cell(std::int64_t v, std::int64_t files) {
  // Even v names upper cell v / 2 and odd v names lower cell (v - 1) / 2, so n files give n upper
  // and n - 1 lower cells, v = 0 ... 2n - 2.
  if (files <= 0 || v < 0 || v > 2 * files - 2) return std::nullopt;
  if (v % 2 == 0) return navigator_upper_cell(static_cast<int>(v / 2), files);
  return navigator_lower_cell(static_cast<int>((v - 1) / 2), files);
}

std::optional<std::int64_t> navigator_split_at(double x, double y, std::int64_t files) {
  // The first cell in v order that contains the point wins; with no files the loop does not run.
  for (std::int64_t v = 0; v <= 2 * files - 2; ++v)
    if (const auto cell = navigator_split_cell(v, files); cell && cell->contains(x, y)) return v;
  return std::nullopt;
}

Rect navigator_arrow_rect(bool right) {
  const std::array<ScenePt, 3>& t = right ? kNavigatorRightArrow : kNavigatorLeftArrow;
  // The box starts at the first point and grows to bound all three.
  Rect r{t[0].x, t[0].y, t[0].x, t[0].y};
  for (const ScenePt& p : t) {
    r.x0 = std::min(r.x0, p.x);
    r.x1 = std::max(r.x1, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.y1 = std::max(r.y1, p.y);
  }
  return r;
}

Rect navigator_button_rect(ScenePt centre, bool hovered) {
  return button_rect(centre.x, centre.y, kNavigatorButtonHalfWidth, kNavigatorButtonHalfHeight, hovered);
}

std::string four_significant_digits(double value) {
  // %.4g keeps four significant digits and uses exponent form for small or large values: 12.3456
  // prints 12.35 and 123456 prints 1.235e+05. Infinite and NaN values print 0.
  if (!std::isfinite(value)) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4g", value);
  return buf;
}

PositionBox position_box(const StripFrame& f, std::int64_t left, std::int64_t right, std::int64_t target,
                         std::int64_t total, std::int64_t split_val, std::int64_t per_file) {
  PositionBox b;
  const double x1 = f.xr0 - 0.62 + 0.2, y1 = f.yt0 - 0.1;
  const double span = static_cast<double>(right - left);
  // Both percentages use the size of the span, against target for % display and against all events
  // for % total; a zero target or total gives 0.
  const double display = target > 0 ? std::abs(span) / static_cast<double>(target) * 100 : 0.0;
  const double share = total > 0 ? std::abs(span / static_cast<double>(total) * 100) : 0.0;
  b.lines = {"% display: " + four_significant_digits(display), "% total:  " + four_significant_digits(share),
             "Split #:  " + std::to_string(split_val)};
  b.first_line = {x1, y1 - 0.1};
  b.outline = {x1, y1 - 0.23, x1 + 0.4, y1 - 0.2};
  if (total > 0 && split_val >= 1) {
    // Splits count from 1 and come two per file: odd splits start at a file's first event and even
    // ones half a file later. With per_file 1000, split 4 gives s0 = 1500, and the bar covers s0 +
    // left ... s0 + right out of total in the 0.4-wide outline. With no events, or a split below
    // 1, there is no bar.
    std::int64_t s0 = ((split_val - 1) / 2) * per_file;
    if (split_val % 2 == 0) s0 += per_file / 2;
    const double t = static_cast<double>(total);
    b.bar = Rect{x1 + 0.4 * static_cast<double>(s0 + left) / t, y1 - 0.23, x1 + 0.4 * static_cast<double>(s0 + right) / t,
                 y1 - 0.2};
  }
  return b;
}

float strip_field(std::span<const float> sliders, int fields, int g, int f) {
  if (g < 0 || f < 0 || f >= fields) return 0.0f;
  // sliders holds fields values per group, one group after another; an index past its end reads 0.
  const std::size_t i = static_cast<std::size_t>(g) * static_cast<std::size_t>(fields) + static_cast<std::size_t>(f);
  return i < sliders.size() ? sliders[i] : 0.0f;
}

float strip_slider_position(std::span<const float> sliders, int fields, int g, int f) {
  const float v = strip_field(sliders, fields, g, f);
  // The position is clamped to 0 ... 1, and NaN or infinite values read 0.
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

std::span<const StripTrace> strip_traces(int background_mode) {
  // group, row, enable field, colour entry, swapped, field 1 in sy, invert field
  static constexpr std::array<StripTrace, 26> kTraces{{
      {0, 0, 11, 0, false, false, 25}, {0, 1, 12, 1, false, false, 26}, {0, 2, 13, 2, false, false, 27},
      {0, 6, 18, 3, false, false, 25}, {0, 7, 19, 4, false, false, 26}, {0, 8, 20, 5, false, false, 27},
      {1, 3, 11, 6, false, false, 25}, {1, 4, 12, 7, false, false, 26}, {1, 5, 13, 8, false, false, 27},
      {1, 9, 18, 9, false, false, 25}, {1, 10, 19, 10, false, false, 26}, {1, 11, 20, 11, false, false, 27},
      {2, 12, 11, 19, false, true, -1},
      {3, 13, 11, 20, false, true, 25}, {3, 14, 18, 21, false, true, 25},
      {4, 15, 11, 25, false, true, -1}, {4, 16, 18, 26, false, true, -1},
      {5, 17, 11, 27, false, true, -1}, {5, 18, 18, 27, true, true, -1},
      {6, 19, 11, 29, false, true, -1}, {6, 20, 18, 29, true, true, -1},
      {7, 21, 11, 28, false, true, -1}, {7, 22, 18, 28, true, true, -1},
      {20, 42, 18, 9, false, false, -1}, {20, 43, 19, 10, false, false, -1}, {20, 44, 20, 11, false, false, -1},
  }};
  static constexpr std::array<StripTrace, 26> kTracesOnWhite = [] {
    std::array<StripTrace, 26> t = kTraces;
    t[12].colour_entry = 18;  // temperature
    return t;
  }();
  // Background mode 3 picks the copy with entry 12's colour changed; both tables are static, so
  // the returned span stays valid.
  return background_mode == 3 ? std::span<const StripTrace>(kTracesOnWhite) : std::span<const StripTrace>(kTraces);
}

StripButtonPlace strip_button_place(StripButton b, const StripFrame& f) {
  const double xa = f.xa(), xb = f.xb();
  switch (b) {
    case StripButton::GraphControls: return {{xa, -0.9}, 0.03, 0.03, true, true, false};
    case StripButton::WhiteLines: return {{xb, 0.9}, 0.03, 0.03, true, true, false};
    case StripButton::CreateMarkedEvents: return {{xb, 0.98}, 0.03, 0.03, true, true, true};
    case StripButton::SplitNavigation: return {{xb + 0.08, 0.98}, 0.03, 0.03, true, true, false};
    case StripButton::ValuesTable: return {{xb + 0.08, 1.06}, 0.03, 0.03, true, true, true};
    case StripButton::StripPosition: return {{xb, 1.06}, 0.03, 0.03, true, true, false};
    case StripButton::BookmarkBand: return {{xb + 0.04, 0.8}, 0.08, 0.04, true, false, true};
    case StripButton::MarkedEventBand: return {{xb + 0.04, 0.7}, 0.08, 0.04, true, false, true};
  }
  // A value outside the enumeration gets a default place.
  return {};
}

Rect strip_button_rect(StripButton b, const StripFrame& f, bool hovered) {
  const StripButtonPlace p = strip_button_place(b, f);
  return button_rect(p.centre.x, p.centre.y, p.half_w, p.half_h, hovered);
}

std::array<Rect, 2> strip_taken_areas(const StripFrame& f, const Strip2dState& s) {
  // The band spans the whole frame, from the scene's bottom up to kStripAreaTop, or higher if a
  // white line's end is set above it.
  const double top = std::max({kStripAreaTop, static_cast<double>(s._3d_white_lines_end1),
                               static_cast<double>(s._3d_white_lines_end2)});
  // The union starts from the white lines' button and adds each button, at its hovered size, whose
  // bottom is at or above kStripAreaTop. The loop relies on StripButton values running 0 ...
  // kStripButtons - 1.
  Rect buttons = strip_button_rect(StripButton::WhiteLines, f, true);
  for (int b = 0; b < kStripButtons; ++b) {
    const Rect r = strip_button_rect(static_cast<StripButton>(b), f, true);
    if (r.y0 < kStripAreaTop) continue;  // the graph controls' button lies inside the band
    buttons = {std::min(buttons.x0, r.x0), std::min(buttons.y0, r.y0), std::max(buttons.x1, r.x1),
               std::max(buttons.y1, r.y1)};
  }
  return {Rect{f.xl0, -f.yt0, f.xr0, top}, buttons};
}

StripHoverFlag strip_button_hover_flag(StripButton b) {
  switch (b) {
    case StripButton::GraphControls: return &Strip2dState::which_3d_2d_graphs_controls_ready;
    case StripButton::WhiteLines: return &Strip2dState::which_3d_2d_graphs_white_lines_controls_ready;
    case StripButton::CreateMarkedEvents: return &Strip2dState::which_3d_2d_graphs_create_marked_events_controls_ready;
    case StripButton::SplitNavigation: return &Strip2dState::which_3d_2d_graphs_split_navigate_controls_ready;
    case StripButton::ValuesTable: return &Strip2dState::which_3d_2d_graphs_display_overlay_controls_ready;
    case StripButton::StripPosition: return &Strip2dState::which_3d_2d_graphs_adjust_position_ready;
    case StripButton::BookmarkBand: return &Strip2dState::which_3d_2d_graphs_bookmarks_controls_ready;
    case StripButton::MarkedEventBand: return &Strip2dState::which_3d_2d_graphs_marked_events_controls_ready;
  }
  return &Strip2dState::which_3d_2d_graphs_controls_ready;
}

std::optional<Rect> view_bar(std::int64_t left, std::int64_t right, std::int64_t n, double w, double l) {
  // left / n and right / n place the bar within the recording: with n = 10000, left 2500, right
  // 5000, trace_left 0.167 and trace_width 1.334, it spans x = -1 ... 0.
  if (n <= 0) return std::nullopt;
  const double nd = static_cast<double>(n);
  return Rect{strip_fraction_x(static_cast<double>(left) / nd, w, l), kViewBarBottom,
              strip_fraction_x(static_cast<double>(right) / nd, w, l), kViewBarTop};
}

Rect view_bar_outline(double w, double l) {
  return {strip_fraction_x(0, w, l), kViewBarBottom, strip_fraction_x(1, w, l), kViewBarTop};
}

std::optional<double> white_line_x(double p, std::int64_t left, std::int64_t right, double w, double l) {
  const std::int64_t count = right - left + 1;
  // p is an offset from the view's left event, and the view holds right - left + 1 events; an
  // empty view has no line.
  if (count < 1) return std::nullopt;
  return strip_fraction_x(p / static_cast<double>(count), w, l);
}

double handle_x(StripHandle h, const StripFrame& f) { return h == StripHandle::WhiteLines ? f.xb() : f.xb() + 0.08; }

Rect handle_end_rect(StripHandle h, const StripFrame& f, double y) {
  const double x = handle_x(h, f);
  return {x - kHandleTick, y - kHandleTick, x + kHandleTick, y + kHandleTick};
}

std::optional<std::int64_t> white_line_offset_at(double x, std::int64_t left, std::int64_t right, double w, double l) {
  const std::int64_t count = right - left + 1;
  if (count < 1 || !std::isfinite(x)) return std::nullopt;
  // Inverts white_line_x, rounding to the nearest offset and clamping it inside the view: with 200
  // events, fraction 0.5 gives 100, and any x past the right end gives 199.
  const double p = std::round(strip_fraction_at(x, w, l) * static_cast<double>(count));
  return static_cast<std::int64_t>(std::clamp(p, 0.0, static_cast<double>(count - 1)));
}

std::vector<ListRow> values_list_rows(int select, int list_size) {
  std::vector<ListRow> rows;
  // Shows up to 11 rows, select - 5 ... select + 5, with j = 0 as the selected one. Each row sits
  // 0.08 lower per step of j, and rows outside the list are skipped, so fewer rows show near the
  // list's ends.
  for (int j = -5; j <= 5; ++j) {
    const int q = select + j;
    if (q < 0 || q >= list_size) continue;
    ListRow r;
    r.j = j;
    r.item = q;
    r.button = {-0.6, 0.02 - 0.08 * j};
    r.band = {-0.52, -0.08 * j - 0.04, 0.12, -0.08 * j + 0.04};
    r.text = r.name = {-0.5, -0.08 * j};
    rows.push_back(r);
  }
  return rows;
}

std::string_view channel_list_prefix(int j, bool enabled) {
  // Only the centre row names its state; the other rows are padded with eight spaces.
  if (j != 0) return "        ";
  return enabled ? "Channel " : "Disabled : ";
}

std::vector<ListRow> channel_list_rows(const StripFrame& f, int controls, int total,
                                       std::span<const std::uint8_t> enabled, double font_size) {
  std::vector<ListRow> rows;
  const double xc = f.xc();
  for (int j = -5; j <= 5; ++j) {
    const int c = controls + j;
    if (c < 0 || c >= total) continue;
    // A channel with no entry in enabled counts as disabled.
    const bool on = static_cast<std::size_t>(c) < enabled.size() && enabled[static_cast<std::size_t>(c)] != 0;
    const double p = static_cast<double>(channel_list_prefix(j, on).size());
    const double y = -0.92 - 0.08 * j;
    ListRow r;
    r.j = j;
    r.item = c;
    r.text = {xc + 0.12, y};
    // The name starts after the prefix, whose width is its characters times the fixed advance at
    // the font size, so a disabled centre row pushes its name further right.
    r.name = {xc + 0.16 + kGlyphAdvance * p * font_size, y};
    const double b0 = r.name.x - 0.02;
    r.band = {b0, y - 0.04, b0 + 0.62, y + 0.04};
    rows.push_back(r);
  }
  return rows;
}

std::span<const std::int32_t> group_glyph_name(std::span<const std::int32_t> table, int g) {
  if (g < 0) return {};
  // The table holds 25 ints per group: a count clamped to 0 ... 24, then the entries. The count is
  // also cut to what remains of the table, and a group past the table's end gives none.
  const std::size_t at = static_cast<std::size_t>(g) * 25;
  if (at >= table.size()) return {};
  const std::int32_t n = std::clamp<std::int32_t>(table[at], 0, 24);
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), table.size() - at - 1);
  return table.subspan(at + 1, count);
}

SliderPlace strip_slider_place(StripSlider which, const StripFrame& f, double position) {
  // The three sliders stack 0.06 apart, each track 0.3 wide and 0.03 tall; the knob, 0.03 wide and
  // 0.04 tall, sits at the clamped position along its track.
  const double top = which == StripSlider::Amplitude ? -0.995 : which == StripSlider::Offset ? -1.055 : -1.115;
  const double xs = f.xs();
  const double p = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
  const double kx = xs + 0.3 * p, ky = top - 0.015;
  return {{xs, top - 0.03, xs + 0.3, top}, {kx - 0.015, ky - 0.02, kx + 0.015, ky + 0.02}};
}

// Column m lies 0.06 m to the right; row 1 lies at y -1.2 and each later row 0.06 lower.
ScenePt small_button_centre(const StripFrame& f, int row, int m) { return {f.xa() + 0.06 * m, -1.2 - 0.06 * (row - 1)}; }

int small_button_count(float count_field) {
  // The stored count is clamped to 0 ... 3 and truncated, so 2.7 gives 2, and NaN gives 0.
  return std::isfinite(count_field) ? static_cast<int>(std::clamp(count_field, 0.0f, 3.0f)) : 0;
}

bool strip_group_valid(int c) { return c >= 0 && c < 21; }

ValuesTableLayout values_table_layout(std::span<const std::int32_t> selected, std::span<const std::uint8_t> integer,
                                      std::span<const std::vector<std::int32_t>> kinds,
                                      std::span<const std::vector<std::string>> labels, double ox, double oy) {
  ValuesTableLayout t;
  t.ox = ox;
  t.oy = oy + 0.5;
  int r = 0;
  for (std::size_t g = 0; g < selected.size() && g < kinds.size(); ++g) {
    if (selected[g] == 0) continue;
    const std::vector<std::int32_t>& k = kinds[g];
    if (k.empty()) continue;
    // k[0] is the group's row count, clamped so that k[row + 1] stays inside the vector; the kinds
    // follow it.
    const int rows = std::clamp<std::int32_t>(k[0], 0, static_cast<std::int32_t>(k.size()) - 1);
    int p = 0;
    for (int row = 0; row < rows; ++row) {
      const int kind = k[static_cast<std::size_t>(row) + 1];
      // Only kinds 1 ... 3 make rows, and other kinds take neither a row nor any values.
      if (kind < 1 || kind > 3) continue;
      ValuesTableRow v;
      v.group = static_cast<int>(g);
      v.row = row;
      v.kind = kind;
      if (g < labels.size() && static_cast<std::size_t>(row) < labels[g].size()) v.label = labels[g][static_cast<std::size_t>(row)];
      // Rows are numbered across all shown groups, each 0.08 below the last, starting 0.08 below
      // oy.
      v.y = t.oy - 0.08 * (r + 1);
      v.highlighted = selected[g] == 2;
      v.integer = g < integer.size() && integer[g] != 0;
      v.time_row = g == 0 && row == 3;
      v.value_index = p;
      // value_index counts values within the group: kind 1 takes one value, kinds 2 and 3 take
      // two, so kinds 1, 3, 2 get indices 0, 1, 3.
      p += kind == 3 ? 2 : kind;
      t.rows.push_back(v);
      ++r;
    }
  }
  t.rows_total = r;
  return t;
}

ValuesTableLayout values_table_above(ValuesTableLayout t, double scale, double floor, double ceiling) {
  if (!(scale > 0) || !std::isfinite(floor) || !std::isfinite(ceiling)) return t;
  const Rect b = t.scene_backdrop(scale);
  // want is how far the backdrop's bottom lies below the line kValuesTableAboveStrip above floor;
  // a table that is already above that line stays put.
  const double want = floor + kValuesTableAboveStrip - b.y0;
  if (!(want > 0)) return t;
  // The rise is capped so the backdrop's top goes no higher than ceiling, and it is never
  // negative; it is then divided by scale before it moves oy and each row's y.
  const double dy = std::max(0.0, std::min(want, ceiling - b.y1)) / scale;
  t.oy += dy;
  for (ValuesTableRow& r : t.rows) r.y += dy;
  return t;
}

std::array<std::string, 3> values_table_cells(const ValuesTableRow& r, std::span<const double> values) {
  auto value = [&](int i) -> std::optional<double> {
    if (i < 0 || static_cast<std::size_t>(i) >= values.size()) return std::nullopt;
    return values[static_cast<std::size_t>(i)];
  };
  auto text = [&](std::optional<double> v) -> std::string {
    if (!v) return "";
    // Integer rows are clamped to ±9e18, inside the range of long long, and then truncated towards
    // zero; non-finite values print 0. All other rows print six digits.
    if (r.integer) return std::isfinite(*v) ? std::to_string(static_cast<long long>(std::clamp(*v, -9e18, 9e18))) : "0";
    return to_string_with_precision(*v, 6);
  };
  std::array<std::string, 3> c;
  // Cell 0 is the first value, cell 1 the second for kinds 2 and 3, and cell 2, for kind 3 only,
  // the second minus the first; a missing value leaves its cell empty.
  const auto a = value(r.value_index);
  c[0] = text(a);
  if (r.kind >= 2) c[1] = text(value(r.value_index + 1));
  if (r.kind == 3) {
    const auto b = value(r.value_index + 1);
    if (a && b) c[2] = text(*b - *a);
  }
  return c;
}

StripHover strip_hovered(const Strip2dState& s) {
  // When more than one flag is set, the first one in this order wins.
  if (s.which_3d_2d_graphs_white_lines_controls_ready) return StripHover::WhiteLines;
  if (s.which_3d_2d_graphs_bookmarks_controls_ready) return StripHover::BookmarkBand;
  if (s.which_3d_2d_graphs_controls_smoothing_ready) return StripHover::SmoothingSlider;
  if (s.which_3d_2d_graphs_display_overlay_controls_ready) return StripHover::ValuesTable;
  if (s.which_3d_2d_graphs_controls_ready) return StripHover::GraphControls;
  if (s.which_3d_2d_graphs_marked_events_controls_ready) return StripHover::MarkedEventBand;
  if (s.which_3d_2d_graphs_split_navigate_controls_ready) return StripHover::SplitNavigation;
  if (s.which_3d_2d_graphs_adjust_position_ready) return StripHover::StripPosition;
  if (s.which_3d_2d_graphs_create_marked_events_controls_ready) return StripHover::CreateMarkedEvents;
  return StripHover::None;
}

std::string strip_help_line(StripHover h, int v, std::span<const std::string> labels, std::string_view category) {
  // v counts labels from 1, and 0 or a value past the labels reads Unmarked; only the two
  // marked-event lines append the label.
  const std::string label =
      " (" + (v >= 1 && static_cast<std::size_t>(v) <= labels.size() ? labels[static_cast<std::size_t>(v - 1)]
                                                                     : std::string("Unmarked")) + ")";
  switch (h) {
    case StripHover::None: return "";
    case StripHover::WhiteLines:
      return "Left click to toggle white lines controls. Mousewheel to adjust white lines gap brightness";
    case StripHover::BookmarkBand:
      return "Left click to toggle bookmarks height controls. Right click to generate bookmark between white lines - " +
             std::string(category);
    case StripHover::SmoothingSlider:
      return "Ctrl + Left click to adjust smoothing / Right click apply level / (or) Hold Ctrl + Alt + Left click to "
             "adjust / autoupdate";
    case StripHover::ValuesTable:
      return "Left click to toggle values overlay. Shift + left click to move it around. Right click to toggle "
             "options. Mousewheel adjusts scale";
    case StripHover::GraphControls:
      return "Ctrl + Left click to toggle graph item. Left click to enable amplitude/offset/smoothing and individual "
             "channel toggle controls";
    case StripHover::MarkedEventBand:
      return (v == 0 ? std::string("Left click to marked events band height controls. Right click to CLEAR generate "
                                   "Marked Events between white lines. Mousewheel adjust.")
                     : "Left click to marked events band height controls. Right click to mark selected events with "
                       "value " + std::to_string(v)) + label;
    case StripHover::SplitNavigation: return "Left click to enable split navigation";
    case StripHover::StripPosition:
      return "Left click to toggle enable adjustment of the 2D graphs left most position and width (Ctrl + Shift / "
             "Ctrl)";
    case StripHover::CreateMarkedEvents:
      return (v == 0 ? std::string("Ctrl + Left click to mark selected events with value (clear marked events). "
                                   "Mousewheel adjust. Right clickm to toggle display")
                     : "Ctrl + Left click to mark selected events with value " + std::to_string(v) +
                           ". Mousewheel adjust. Right clickm to toggle display") + label;
  }
  // A value outside the enumeration gives no text.
  return "";
}

}  // namespace trevant
