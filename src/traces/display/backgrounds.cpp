/*
 * Paints the background layers of the trace view into one or two OpenCV images: time-of-day colour
 * columns, the bookmark colour strip and shading, gridlines, the coloured time bars along the top
 * and the whole-recording acceleration strip. Every painter works through a PaintContext. It maps
 * a screen column x to an event index using the visible range L to R spread over W columns, or
 * using all N events for the overview elements. Each layer draws into img1 and repeats into img2
 * when that second image exists. The App entry points build their own context and return without
 * drawing when none is available; the others take a context from their caller.
 */
#include "traces/display/backgrounds.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "app/channels.h"
#include "app/mainloop_state.h"
#include "app/display_state.h"
#include "traces/display/paint_context.h"
#include "traces/display/painter.h"

namespace trevant {
namespace {

const cv::Scalar kWhite(255, 255, 255);
const cv::Scalar kBlack(0, 0, 0);
// Colour of the zero line at each trace's base and of the bottom visible-range bar.
const cv::Scalar kZeroLine(0, 128, 255);

// Draws a full-width horizontal line; a thickness below 1 is raised to 1 so a zero or negative
// setting still draws one pixel.
void hline(cv::Mat& img, int y, int w, const cv::Scalar& c, int thickness) {
  cv::line(img, {0, y}, {w - 1, y}, c, std::max(1, thickness), kTraceLineType);
}

// Event shown at column x of the time layers: trunc((x / W) x (R - L) + L).
std::int64_t column_event(const PaintContext& c, int x) {
  // Example: W = 100, L = 1000, R = 2000, x = 50 gives 1500. The clamp keeps the index inside the
  // channel arrays even when L, R or x lie outside the data.
  const std::int64_t s = static_cast<std::int64_t>((static_cast<double>(x) / c.W) * static_cast<double>(c.R - c.L) +
                                                   static_cast<double>(c.L));
  return std::clamp<std::int64_t>(s, 0, c.N - 1);
}

// Gridline shading: G lines per side, gv the brightest grey and fade how much darker the farthest
// line is. level(k) darkens linearly with distance; with gv = 200, fade = 100 and G = 4, k = 0
// (farthest) gives 100 and k = 3 gives 175. For k above G the fraction turns negative and the
// level rises above gv.
struct Grid {
  int G = 0;
  double fade = 0;
  int gv = 0;
  int level(int k) const { return static_cast<int>(gv - (static_cast<double>(G - k) / G) * fade); }
};

// fade is gv scaled by how far the gradient slider is below its maximum: maximum 10, value 5 and
// gv 200 give 100. A slider at maximum, or a maximum of 0, gives no fade.
Grid grid_of(const PaintContext& c) {
  Grid g;
  TraceDisplayState& d = c.d;
  g.G = d.grid_range_value;
  g.gv = d.gridlines_value;
  const int mx = d.grid_lines_grad.maximum();
  g.fade = mx > 0 ? static_cast<double>(d.gridlines_value) * (mx - d.grid_lines_grad_value) / mx : 0.0;
  return g;
}

// True when any derived-motion trace for image '1' or '2' is both enabled and selected for that
// image. Each selector name is the group plus '_' plus the image character, so 'vedbasel' with '1'
// looks up 'vedbasel_1'.
bool vedba_condition(const PaintContext& c, char image) {
  auto sel = [&](const char* group) { return c.on(std::string(group) + "_" + image); };
  return ((c.on("vedba_smooth_cb") || c.on("CB6")) && sel("vedbasel")) || (sel("vesbasel") && c.on("vesba_cb")) ||
         (sel("odbasel") && c.on("odba_cb")) || (sel("animgsel") && c.on("animal_stat_cb"));
}

// Draws the two lines of grid level k at the same distance (G - k) x step above and below base, so
// k = 0 is the outermost pair.
void grid_pair(cv::Mat& img, const PaintContext& c, int base, int step, const Grid& g, int k, int level) {
  const cv::Scalar col(level, level, level);
  hline(img, base - (g.G - k) * step, c.W, col, c.d.grad_thickness_value);
  hline(img, base + (g.G - k) * step, c.W, col, c.d.grad_thickness_value);
}

}  // namespace

// Tints columns from row 41 down to y_bottom by the time of the event each column shows. When
// several of hours, minutes and seconds are enabled the later assignment wins, so seconds override
// minutes and minutes override hours. Each value is scaled into 0 to 64 on its own colour
// component over a base of 16; hour 12 gives 32.
void draw_time_of_day_columns(const PaintContext& c, int y_bottom) {
  const TraceDisplayState& d = c.d;
  if (!(d.extend_hours_val || d.extend_minutes_val || d.extend_seconds_val)) return;
  const std::int32_t* hour = c.ch(CH_HOUR);
  const std::int32_t* minute = c.ch(CH_MINUTE);
  const std::int32_t* second = c.ch(CH_SECOND);
  for (int x = 0; x < c.W; ++x) {
    const std::int64_t s = column_event(c, x);
    cv::Scalar col;
    bool any = false;
    if (d.extend_hours_val) col = cv::Scalar(16, 16, hour[s] / 24.0 * 64), any = true;
    if (d.extend_minutes_val) col = cv::Scalar(minute[s] / 60.0 * 64, 16, 16), any = true;
    if (d.extend_seconds_val) col = cv::Scalar(16, second[s] / 60.0 * 64, 16), any = true;
    if (!any) continue;
    cv::line(*c.img1, {x, 41}, {x, y_bottom}, col, 1, kTraceLineType);
    if (c.img2) cv::line(*c.img2, {x, 41}, {x, y_bottom}, col, 1, kTraceLineType);
  }
}

// Draws rows 61 to 70 with about one sample of the bookmark line channel per column: the step t is
// the visible span divided by W, at least 1. With span 10000 and W 500, t is 20 and event L + 20
// lands in column 1.
void draw_bookmark_colour_strip(const PaintContext& c) {
  const std::int64_t span = c.R - c.L;
  if (span <= 0) return;
  const std::int64_t t = std::max<std::int64_t>(1, span / c.W);
  const std::int32_t* lines = c.ch(CH_BOOKMARK_LINES);
  for (std::int64_t i = c.L; i < c.R - 1 - t; i += t) {
    const int x = static_cast<int>(static_cast<double>(i - c.L) / static_cast<double>(span) * c.W);
    // The bookmark channels pack a colour as red + 256 green + 65536 blue.
    const std::int32_t v = lines[i];
    const cv::Scalar col((v >> 16) & 255, (v >> 8) & 255, v & 255);
    cv::line(*c.img1, {x, 61}, {x, 70}, col, 1, kTraceLineType);
    if (c.img2) cv::line(*c.img2, {x, 61}, {x, 70}, col, 1, kTraceLineType);
  }
}

// Shades bookmarked runs between rows bookmark_start and bookmark_stop with a filled rectangle,
// limit lines at both ends, or both. Raw mode samples every t events and stops before R - t - 1;
// the other modes look at every event. A qualifying event starts a run that extends while the next
// event carries the same bookmark value.
void draw_bookmark_shading(const PaintContext& c, PaintMode mode) {
  const TraceDisplayState& d = c.d;
  if (d.bookmarks_hide_cb_val) return;
  const MainLoopState& ml = c.app.mainloop;
  const bool white = d.white_background.checked();
  const bool fill = d.bookmark_fill_between_limit_lines_cb_val;
  // Picks one of four scheme entries by the enhance option and the background colour.
  const int fill_entry = d.bookmark_enhance_cb_val ? (white ? 57 : 56) : (white ? 59 : 58);
  const cv::Scalar limit_colour = white ? cv::Scalar(0, 55, 30) : cv::Scalar(255, 165, 30);
  const bool by_bookmark = d.colour_2D_by_bookmark_cb_val, by_category = d.colour_2D_by_category_cb_val;
  const std::int64_t t = std::max<std::int64_t>(1, (c.R - c.L) / c.W);
  const std::int64_t step = mode == PaintMode::Raw ? t : 1;
  const std::int64_t end = mode == PaintMode::Raw ? c.R - t - 1 : (mode == PaintMode::Under ? c.R - 1 - t : c.R - 1);
  // With in-between bookmarking only the value 255 marks a run, and limit lines are then always
  // drawn.
  const std::int32_t* number = c.ch(d.bookmarking_inbetweeners_val ? CH_BOOKMARKS : CH_BOOKMARK_NUMBER);
  const std::int32_t* category = c.ch(CH_BOOKMARK_CATEGORY);

  auto draw_both = [&](auto&& f) {
    f(*c.img1);
    if (c.img2) f(*c.img2);
  };
  const cv::Scalar fill_entry_colour = c.entry(fill_entry);
  // run_colour is kept across runs, so when a colour callback reports false the run reuses the
  // colour of the last coloured run, starting from the fill entry.
  cv::Scalar run_colour = fill_entry_colour;
  // A run drawn exactly like the one before it sets no new pixel (many short runs in one column).
  struct Drawn {
    int x1 = -1, x2 = -1, thickness = 0;
    bool fill = false, lines = false;
    cv::Scalar colour;
  } last;
  for (std::int64_t i = c.L; i < end; i += step) {
    const std::int32_t b = number[i];
    bool run = false, coloured = false, lines = d.bookmark_limit_lines_cb_val;
    int thickness = 1;
    cv::Scalar fill_colour = fill_entry_colour;
    if (d.bookmarking_inbetweeners_val) {
      if (b != 255) continue;
      run = true;
      lines = true;
    } else if (b > 0) {
      run = true;
      // The value 65535 draws white with lines three pixels thick.
      if (b == 65535) {
        run_colour = kWhite;
        coloured = true;
        thickness = 3;
      } else if (by_bookmark || by_category) {
        if (by_bookmark && d.bookmark_colours.bookmark_colour) {
          // Components 0 to 2 from the callback are scaled by 255 and placed in reverse order in
          // the Scalar.
          double rgba[4] = {0, 0, 0, 0};
          if (d.bookmark_colours.bookmark_colour(b - 1, rgba))
            run_colour = cv::Scalar(static_cast<int>(rgba[2] * 255), static_cast<int>(rgba[1] * 255),
                                    static_cast<int>(rgba[0] * 255));
        }
        if (by_category && d.bookmark_colours.category_colour) {
          int rgb[3] = {0, 0, 0};
          if (d.bookmark_colours.category_colour(category[i], rgb)) run_colour = cv::Scalar(rgb[2], rgb[1], rgb[0]);
        }
        coloured = true;
      }
    } else if (b == -1) {
      run = true;
      lines = true;
      if (by_bookmark) run_colour = cv::Scalar(128, 128, 128);
      coloured = by_bookmark || by_category;
    }
    if (!run) continue;
    // Extends the run to the last event with the same value, never beyond R - 1.
    std::int64_t e = i;
    while (e + 1 <= c.R - 1 && number[e + 1] == b) ++e;
    const int x1 = c.x_of(i);
    int x2 = c.x_of(e);
    // In Under mode a run that maps to one column is widened by a pixel so it stays visible.
    if (mode == PaintMode::Under && x1 == x2) x2 = x1 + 1;
    if (coloured) fill_colour = run_colour;
    // Setting i to the run's end makes the loop's step move past the run.
    i = e;
    if (last.x1 == x1 && last.x2 == x2 && last.thickness == thickness && last.fill == fill && last.lines == lines &&
        last.colour == fill_colour)
      continue;
    last = {x1, x2, thickness, fill, lines, fill_colour};
    if (fill)
      draw_both([&](cv::Mat& m) {
        cv::rectangle(m, {x1, ml.bookmark_stop}, {x2, ml.bookmark_start}, fill_colour, cv::FILLED, kTraceLineType);
      });
    if (lines)
      draw_both([&](cv::Mat& m) {
        cv::line(m, {x1, ml.bookmark_start}, {x1, ml.bookmark_stop}, limit_colour, thickness, kTraceLineType);
        cv::line(m, {x2, ml.bookmark_start}, {x2, ml.bookmark_stop}, limit_colour, thickness, kTraceLineType);
      });
  }
}

// Draws gridlines on the first image. Every pass of the acceleration loop stores its level into
// the shared display state, so afterwards grid_line_level holds level(G - 1) even when the
// acceleration trace is not shown.
void draw_gridlines(App& app) {
  auto ctx = make_paint_context(app);
  if (!ctx || !ctx->d.gridlines_view_cb_val) return;
  const PaintContext& c = *ctx;
  const Grid g = grid_of(c);
  cv::Mat& img = *c.img1;
  const int th = c.d.grad_thickness_value;
  if (c.d.gridlines_view_acc_cb_val) {
    const bool acc = c.on("CB1") && c.on("winsel_acc_1");
    const int base = c.H - c.DS - c.val("slider1_offset");
    for (int k = 0; k < g.G; ++k) {
      c.d.grid_line_level = g.level(k);
      if (acc) grid_pair(img, c, base, c.val("sliderscale1"), g, k, c.d.grid_line_level);
    }
    if (acc) hline(img, base, c.W, kZeroLine, th);
  }
  if (c.d.gridlines_view_vedba_cb_val) {
    const bool cond = vedba_condition(c, '1');
    const int base = c.H - c.DS - c.val("slider6_offset");
    // The derived-motion grid has 2G lines on the upper side only, spaced sliderscale6 / 5 with
    // integer division after the multiply: G = 4 and scale 50 put k = 0 at 80 pixels above base
    // and k = 7 at 10. Levels are halved to keep these lines dimmer.
    for (int k = 0; k < 2 * g.G; ++k) {
      if (!cond) continue;
      const int level = static_cast<int>(g.level(k) * 0.5);
      hline(img, base - (2 * g.G - k) * c.val("sliderscale6") / 5, c.W, cv::Scalar(level, level, level), th);
    }
    if (cond) hline(img, base, c.W, kZeroLine, th);
  }
}

// Gridlines for the second image, returning when it is absent. Acceleration and magnetometer grids
// share one loop; the zero lines are drawn last so the grid does not cover them.
void draw_gridlines2(App& app) {
  auto ctx = make_paint_context(app);
  if (!ctx || !ctx->d.gridlines_view_cb_val || !ctx->img2) return;
  const PaintContext& c = *ctx;
  const Grid g = grid_of(c);
  cv::Mat& img = *c.img2;
  const int th = c.d.grad_thickness_value;
  const bool acc = c.on("CB1") && c.on("winsel_acc_2");
  const bool mag = c.on("CB2") && c.on("magsel_2");
  const bool vedba = vedba_condition(c, '2');
  const int acc_base = c.H - c.DS - c.val("slider1_offset");
  const int mag_base = c.H - c.DS - c.val("slider2_offset");
  const int vedba_base = c.H - c.DS - c.val("slider6_offset");
  for (int k = 0; k < g.G; ++k) {
    c.d.grid_line_level = g.level(k);
    if (acc) grid_pair(img, c, acc_base, c.val("sliderscale1"), g, k, c.d.grid_line_level);
    if (mag) grid_pair(img, c, mag_base, c.val("sliderscale2"), g, k, c.d.grid_line_level);
  }
  for (int k = 0; k < 2 * g.G && vedba; ++k) {
    const int level = static_cast<int>(g.level(k) * 0.5);
    hline(img, vedba_base - (2 * g.G - k) * c.val("sliderscale6") / 5, c.W, cv::Scalar(level, level, level), th);
  }
  if (acc) hline(img, acc_base, c.W, kZeroLine, th);
  if (mag) hline(img, mag_base, c.W, kZeroLine, th);
  if (vedba) hline(img, vedba_base, c.W, kZeroLine, th);
}

// Four 10-pixel bands at the top show the day, hour, minute and second of each column's event,
// scaled into 0 to 255: hour 6 gives about 63. A white tick over the hour and minute bands marks
// each column whose hour differs from the previous column's; the first column is compared with the
// event at L.
void draw_top_and_bottom_time_bars(App& app) {
  auto ctx = make_paint_context(app);
  if (!ctx) return;
  app.trace("draw_top_and_bottom_time_bars");
  const PaintContext& c = *ctx;
  const std::int32_t* day = c.ch(CH_DAY);
  const std::int32_t* hour = c.ch(CH_HOUR);
  const std::int32_t* minute = c.ch(CH_MINUTE);
  const std::int32_t* second = c.ch(CH_SECOND);
  // Days are scaled against the day counter plus one, so a day equal to the counter maps below
  // 255.
  const double days = app.store.orv_day_counter + 1.0;
  std::int32_t previous_hour = hour[c.L];
  auto both = [&](auto&& f) {
    f(*c.img1);
    if (c.img2) f(*c.img2);
  };
  for (int x = 0; x < c.W; ++x) {
    const std::int64_t s = column_event(c, x);
    both([&](cv::Mat& m) {
      cv::line(m, {x, 0}, {x, 10}, cv::Scalar(day[s] / days * 255, 0, 0), 1, kTraceLineType);
      cv::line(m, {x, 11}, {x, 20}, cv::Scalar(0, 0, hour[s] / 24.0 * 255), 1, kTraceLineType);
      cv::line(m, {x, 21}, {x, 30}, cv::Scalar(minute[s] / 60.0 * 255, 128, 128), 1, kTraceLineType);
      cv::line(m, {x, 31}, {x, 40}, cv::Scalar(128, second[s] / 60.0 * 255, 128), 1, kTraceLineType);
      if (hour[s] != previous_hour) cv::line(m, {x, 11}, {x, 30}, kWhite, 1, kTraceLineType);
    });
    previous_hour = hour[s];
  }
  // The bottom 30 rows show where L to R sits within all N events: N = 10000, L = 2500, R = 5000
  // and W = 800 give columns 200 to 400.
  const int xl = static_cast<int>(static_cast<double>(c.L) / c.N * c.W);
  const int xr = static_cast<int>(static_cast<double>(c.R) / c.N * c.W);
  both([&](cv::Mat& m) {
    cv::rectangle(m, {xl, c.H - 1}, {xr, c.H - 30}, kZeroLine, cv::FILLED, kTraceLineType);
    // The grey separator above that bar is drawn only on the first image.
    if (&m == c.img1) cv::line(m, {0, c.H - 31}, {c.W, c.H - 31}, cv::Scalar(128, 128, 128), 1, kTraceLineType);
    for (const int x : {c.W / 4, c.W / 2, 3 * c.W / 4})
      cv::line(m, {x, 0}, {x, 40}, cv::Scalar(0, 255, 0), 3, kTraceLineType);
    cv::line(m, {0, 42}, {c.W, 42}, cv::Scalar(0, 255, 0), 3, kTraceLineType);
  });
}

// Plots all N events of the three acceleration channels, one point every data_resolution events
// (at least 1), on each image whose selector is on. It then marks the visible limits L and R with
// short vertical lines around base.
void display_full_acc(App& app) {
  auto ctx = make_paint_context(app);
  if (!ctx || !ctx->d.overlay_full_acc.checked()) return;
  app.trace("display_full_acc");
  const PaintContext& c = *ctx;
  const std::int64_t s = std::max(1, c.d.data_resolution_value);
  const int scale = c.val("sliderscale1");
  const int base = c.H - c.d.slider1_offset2_val - c.DS;
  // A value is scaled by sliderscale1 / 4 and divided by 4096 before being taken from the
  // baseline, in 64-bit arithmetic: v = 16384 with scale 100 rises 100 pixels. clamp_y then limits
  // the row.
  auto y_of = [&](std::int32_t v) {
    return clamp_y(static_cast<std::int64_t>(c.H) - (static_cast<std::int64_t>(v) * scale / 4) / 4096 -
                   c.d.slider1_offset2_val - c.DS);
  };
  cv::Mat* a = c.on("winsel_acc_1") ? c.img1 : nullptr;
  cv::Mat* b = (c.img2 && c.on("winsel_acc_2")) ? c.img2 : nullptr;
  if (a || b) {
    for (int k = 0; k < 3; ++k) {
      const cv::Scalar col = c.entry(k);
      ColumnPen pen(a, col, b, col, c.d.thickness_value);
      const std::int32_t* v = c.ch(CH_ACC_X + k);
      for (std::int64_t i = 0; i < c.N - s - 1; i += s) {
        const int x1 = static_cast<int>(static_cast<double>(i) / c.N * (c.W - 1));
        const int x2 = static_cast<int>(static_cast<double>(i + 1) / c.N * (c.W - 1));
        pen.segment(x1, y_of(v[i]), x2, y_of(v[i + s]));
      }
    }
  }
  // Markers are black on a white background and white otherwise; they are drawn even when no
  // acceleration trace is.
  const cv::Scalar marker = c.d.white_background_val ? kBlack : kWhite;
  for (const std::int64_t e : {c.L, c.R}) {
    const int x = static_cast<int>(static_cast<double>(e) / c.N * c.W);
    cv::line(*c.img1, {x, base - 30}, {x, base + 30}, marker, 1, kTraceLineType);
    if (c.img2) cv::line(*c.img2, {x, base - 30}, {x, base + 30}, marker, 1, kTraceLineType);
  }
}

}  // namespace trevant
