/*
 * Draws the slots of a SAS-style file on trace image 1, one working day per view event, and builds
 * the values overlay's rows for the two white lines. Slots come in three runs of C =
 * quillan_max_cols / 3: the columns as read, then their daily and then their weekly differences.
 * Both the colours and the scaling map a slot back to its column by s % C. install_sas_columns
 * adds draw_sas_columns to the main loop's redraw sequence. The view ends come from the main loop
 * state, cut to the stored days.
 */
#include "traces/overlay/sas_columns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <opencv2/imgproc.hpp>

#include "app/app.h"
#include "app/dates.h"
#include "input/input_state.h"
#include "input/sas_csv.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/trace_images.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// Hues of the columns as read (blue, green, red), readable on the white and the dark backdrop.
constexpr std::array<std::array<int, 3>, 8> kHues{{{200, 100, 0},
                                                   {0, 120, 230},
                                                   {40, 160, 40},
                                                   {40, 40, 210},
                                                   {170, 60, 160},
                                                   {30, 100, 150},
                                                   {160, 160, 0},
                                                   {110, 110, 110}}};

// The trace band: between the top time bar and the bottom one, with a margin.
struct Band {
  int top = 0, bottom = 0;
  int mid() const { return (top + bottom) / 2; }
  // At least 1, so scaling by the height never divides by zero.
  int height() const { return std::max(1, bottom - top); }
};
// The bottom stays at least one row below the top, however short the image.
Band band_of(int image_height) { return {50 + 8, std::max(50 + 9, image_height - 40 - 8)}; }

// The least and greatest value of slot s over working days l .. r; nothing placed: 0 and 1.
std::pair<double, double> view_extremes(const SasState& sas, int s, std::int64_t l, std::int64_t r) {
  // Values 3, 7 and 5 in the view give 3 and 7.
  double lo = 0, hi = 0;
  bool any = false;
  for (std::int64_t w = l; w <= r; ++w) {
    if (!sas.has_day(s, w)) continue;
    const double v = sas.value_at(s, w);
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  if (!any) return {0, 1};
  return {lo, hi};
}

std::string number(double v) { return platform::format_general(v, 6); }

std::string date_text(int working_day) {
  static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const SasDate d = sas_date_of_working_day(working_day);
  // Pads to two digits: 7 gives "07".
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return two(d.day) + "/" + two(d.month) + "/" + std::to_string(d.year) + " " +
         kDays[test_weekday(d.day, d.month, d.year)];
}

}  // namespace

cv::Scalar sas_slot_colour(int slot, int value_columns) {
  // With 4 columns, slot 6 is column 2's daily difference: hue (40, 160, 40) times 0.45 gives (18,
  // 72, 18). Slot 10, the weekly one, moves 55% toward white: (158, 212, 158). Without columns,
  // the slot itself picks the hue, unchanged.
  const int c = value_columns > 0 ? slot % value_columns : slot;
  const int kind = value_columns > 0 ? slot / value_columns : 0;  // 0 as read, 1 daily, 2 weekly
  // Past 8 columns the hues repeat.
  const auto& h = kHues[static_cast<std::size_t>(c) % kHues.size()];
  cv::Scalar out;
  for (int k = 0; k < 3; ++k) {
    const double v = h[static_cast<std::size_t>(k)];
    out[k] = kind == 1 ? v * 0.45 : (kind == 2 ? v + (255 - v) * 0.55 : v);
  }
  return out;
}

void draw_sas_columns(App& app) {
  const MainLoopState& ml = app.mainloop;
  const SasState& sas = app.io.sas;
  if (!app.io.quillan || !ml.images || ml.images->ptr.empty() || sas.quillan_max_cols <= 0) return;
  app.trace("draw_sas_columns");
  cv::Mat& image = ml.images->ptr;
  const int W = image.cols;
  const Band band = band_of(image.rows);
  const std::int64_t L = std::max<std::int64_t>(0, ml.Left_extreme_value);
  // Left end at least 0, right end at most the last stored day. A view that starts past the data
  // draws nothing.
  const std::int64_t R = std::min<std::int64_t>(ml.Right_extreme_value, sas.quillan_max_array_length - 1);
  if (R < L) return;
  const int C = sas.quillan_max_cols / 3;
  const auto x_of = [&](std::int64_t w) {
    // A one-day view puts its point in the middle column.
    if (R == L) return W / 2;
    // With L = 10, R = 20 and W = 1000, day 15 lands on x = 500 and day 20 on 1000, which is held
    // at 999.
    return std::clamp(static_cast<int>(static_cast<double>(w - L) / static_cast<double>(R - L) * W), 0, W - 1);
  };
  // Amplification below 1 is taken as 1.
  const double k = std::max(1, sas.quillan_diffs_amplitude_coeff);
  // As every trace: the line thickness of the display page, plain (not smoothed) lines.
  const int thick = std::max(1, app.display.thickness_value);
  bool zero_line = false;
  int legend = 0;
  for (int s = 0; s < sas.quillan_max_cols; ++s) {
    const int mode = sas.quillan_drawing_mode[static_cast<std::size_t>(s)];
    if (mode == kSasHidden) continue;
    // With fewer than 3 slots C is 0: no slot is a difference and each is scaled on its own.
    const bool difference = C > 0 && s >= C;
    // A difference is scaled as its column is: the column's span in the view fills the band.
    const std::pair<double, double> extremes = view_extremes(sas, C > 0 ? s % C : s, L, R);
    const double lo = extremes.first, hi = extremes.second;
    // A flat column takes its value's size as the span (5 for 5, 1 for 0), so the division below
    // stays finite.
    const double span = hi > lo ? hi - lo : std::max(1.0, std::abs(hi));
    const auto y_of = [&](double v) {
      // Band 58..458 (height 400, mid 258), span 10, k 2: a difference of 1 is drawn at 258 - 0.1
      // × 2 × 200 = 218. Values beyond the band are held on its edges.
      const double y = difference ? band.mid() - v / span * k * band.height() / 2.0
                                  : band.bottom - (v - lo) / span * band.height();
      return static_cast<int>(std::lround(std::clamp(y, static_cast<double>(band.top), static_cast<double>(band.bottom))));
    };
    const int base = difference ? band.mid() : band.bottom;
    zero_line = zero_line || difference;
    const cv::Scalar colour = sas_slot_colour(s, C);
    bool have_last = false;
    cv::Point last;
    for (std::int64_t w = L; w <= R; ++w) {
      if (!sas.has_day(s, w)) {
        have_last = false;  // a line breaks at a day without a value
        continue;
      }
      const cv::Point p(x_of(w), y_of(sas.value_at(s, w)));
      switch (mode) {
        case kSasLine:
          // The first point of a run draws a line from itself to itself, a dot.
          cv::line(image, have_last ? last : p, p, colour, thick, cv::LINE_8);
          break;
        case kSasPoints: cv::circle(image, p, 1 + thick, colour, cv::FILLED, cv::LINE_8); break;
        // Bars rise from the zero line for differences and from the band's bottom for columns.
        case kSasBars: cv::line(image, cv::Point(p.x, base), p, colour, thick, cv::LINE_8); break;
        default: break;
      }
      last = p;
      have_last = true;
    }
    // Only drawn slots take a legend row, 14 pixels apart, so hidden ones leave no gap.
    cv::putText(image, sas.quillan_cols[static_cast<std::size_t>(s)].name, cv::Point(6, band.top + 12 + 14 * legend++),
                cv::FONT_HERSHEY_SIMPLEX, 0.4, colour, 1, cv::LINE_AA);
  }
  // Drawn once after all slots, over them, when any difference was drawn.
  if (zero_line)
    cv::line(image, cv::Point(0, band.mid()), cv::Point(W - 1, band.mid()), cv::Scalar(160, 160, 160), 1);
}

std::vector<std::string> sas_overlay_rows(const App& app) {
  const SasState& sas = app.io.sas;
  const OverlayState& ov = app.overlay;
  const std::int64_t l = app.mainloop.Left_extreme_value;
  // The lines' slider values are offsets into the view, so the working day is the view's left end
  // plus the offset; the rows show it counted from 1.
  const std::int64_t e1 = l + ov.values_slider_value, e2 = l + ov.values2_slider_value;
  std::vector<std::string> rows;
  rows.push_back("Working day: " + std::to_string(e1 + 1) + "  " + std::to_string(e2 + 1) + "  apart " +
                 std::to_string(std::abs(e2 - e1)));
  // The date is the file's first working day plus the event.
  rows.push_back("Left: " + date_text(static_cast<int>(sas.quillan_first_day + e1)));
  rows.push_back("Right: " + date_text(static_cast<int>(sas.quillan_first_day + e2)));
  rows.push_back("Differences magnified x" + std::to_string(sas.quillan_diffs_amplitude_coeff));
  // Days without a value show "-".
  const auto value = [&](int s, std::int64_t w) { return sas.has_day(s, w) ? number(sas.value_at(s, w)) : std::string("-"); };
  for (int s = 0; s < sas.quillan_max_cols; ++s)
    rows.push_back(sas.quillan_cols[static_cast<std::size_t>(s)].name + ": " + value(s, e1) + "  " + value(s, e2) +
                   "  (" + sas_drawing_mode_name(sas.quillan_drawing_mode[static_cast<std::size_t>(s)]) + ")");
  return rows;
}

void install_sas_columns(App& app) {
  // Adds the drawing step to the redraw sequence under the name "draw_sas_columns".
  plug_step(app.mainloop.redraw_sequence, "draw_sas_columns", [](App& a) { draw_sas_columns(a); });
}

}  // namespace trevant
