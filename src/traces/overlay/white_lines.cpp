#include "traces/overlay/white_lines.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "mainloop/trace_images.h"
#include "platform/text.h"
#include "traces/display/value_boxes.h"
#include "traces/overlay/gps_fix_density.h"

namespace trevant {
namespace {

const cv::Scalar kWhite(255, 255, 255);
const cv::Scalar kBlack(0, 0, 0);
const cv::Scalar kGrey(64, 64, 64);
const cv::Scalar kYellow(0, 255, 255);

std::string two_digits(std::int32_t v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); }

// "dd/mm/yyyy time"
std::string line_date_time(std::int32_t day, std::int32_t month, std::int32_t year, const std::string& time) {
  return two_digits(day) + "/" + two_digits(month) + "/" + std::to_string(year) + " " + time;
}

// Rows of the values overlay: the first baseline and the spacing, in pixels.
// Row i of the values overlay lies between y = 8 + 13 i and 21 + 13 i (its text's baseline 3
// pixels above the lower edge), so that the row under the pointer is (y - 15 + 7) / 13.
constexpr int kOverlayLineSpacing = 13;
constexpr int kOverlayTop = 8 + kOverlayLineSpacing - 3;

// A value as printed in the overlay: up to 6 significant digits.
std::string number(double v) { return platform::format_general(v, 6); }

void draw_lines_on(cv::Mat& image, int x1, int x2) {
  if (image.empty()) return;
  // Each line in the colour that stands out from what lies under it: white lines on the white
  // background could not be seen.
  const cv::Scalar c1 = cursor_line_colour(image, x1), c2 = cursor_line_colour(image, x2);
  cv::line(image, cv::Point(x1, 0), cv::Point(x1, image.rows - 1), c1, 1);
  cv::line(image, cv::Point(x2, 0), cv::Point(x2, image.rows - 1), c2, 1);
}

}  // namespace

cv::Scalar cursor_line_colour(const cv::Mat& image, int x) {
  if (image.empty() || x < 0 || x >= image.cols) return kWhite;
  const cv::Scalar mean = cv::mean(image.col(x));
  double to_black = 0, to_white = 0;
  for (int k = 0; k < std::min(image.channels(), 3); ++k) {
    to_black += mean[k] * mean[k];
    to_white += (255.0 - mean[k]) * (255.0 - mean[k]);
  }
  return to_black > to_white ? kBlack : kWhite;
}

int white_line_x(std::int64_t offset, std::int64_t target_range, int width) {
  if (width <= 0 || target_range <= 1) return 0;
  const double x = static_cast<double>(offset) / static_cast<double>(target_range - 1) * width;
  return static_cast<int>(std::clamp(x, 0.0, static_cast<double>(width - 1)));
}

WhiteLineRange white_line_range(const App& app) {
  const std::int64_t left = app.mainloop.Left_extreme_value;
  const std::int64_t a = app.overlay.values_slider_value, b = app.overlay.values2_slider_value;
  return {left + std::min(a, b), left + std::max(a, b)};
}

void register_white_line_caches(App& app) {
  if (app.mainloop.control_caches.contains(app.overlay.values_slider.name())) return;
  App* a = &app;
  auto moved = [a] {
    a->overlay.white_lines_moved_pass = a->mainloop.passes;
    a->mainloop.white_lines_changed = true;
    a->mainloop.values_slider_movement_only = true;
    a->mainloop.request_redraw();
  };
  app.mainloop.control_caches.add_value(app.overlay.values_slider, app.overlay.values_slider_value, moved);
  app.mainloop.control_caches.add_value(app.overlay.values2_slider, app.overlay.values2_slider_value, moved);
  app.mainloop.control_caches.add_checked(app.overlay.disp_bitwise, app.overlay.disp_bitwise_val,
                                          [a] { a->mainloop.request_redraw(); });
}

void draw_the_white_lines(App& app) {
  app.trace("draw_the_white_lines");
  OverlayState& ov = app.overlay;
  const MainLoopState& ml = app.mainloop;
  if (ml.images) {
    const int x1 = white_line_x(ov.values_slider_value, ml.target_range, ml.image_width);
    const int x2 = white_line_x(ov.values2_slider_value, ml.target_range, ml.image_width);
    draw_lines_on(ml.images->ptr, x1, x2);
    if (!app.io.quillan) draw_lines_on(ml.images->ptr30, x1, x2);
  }

  // The dates and texts of the lines, while both lie inside the loaded split.
  const DataStore& st = app.store;
  const std::int64_t e1 = ml.Left_extreme_value + static_cast<std::int64_t>(ov.values_slider_value);
  const std::int64_t e2 = ml.Left_extreme_value + static_cast<std::int64_t>(ov.values2_slider_value);
  const std::size_t needed = static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(std::max<std::int64_t>(0, st.target_events));
  if (e1 < 0 || e2 < 0 || e1 >= st.target_events || e2 >= st.target_events || st.graph_data.size() < needed) return;
  ov.trace_position_Text = static_cast<double>(e1 + 1);
  ov.trace2_position_Text = static_cast<double>(e2 + 1);
  ov.day_capture = st.at(CH_DAY, e1);
  ov.month_capture = st.at(CH_MONTH, e1);
  ov.year_capture = st.at(CH_YEAR, e1);
  ov.day_capture2 = st.at(CH_DAY, e2);
  ov.month_capture2 = st.at(CH_MONTH, e2);
  ov.year_capture2 = st.at(CH_YEAR, e2);
  ov.trace_slider_time_extd = {
      line_date_time(ov.day_capture, ov.month_capture, ov.year_capture, ov.trace_slider_time),
      line_date_time(ov.day_capture2, ov.month_capture2, ov.year_capture2, ov.trace2_slider_time),
      ov.time_delta};
}

namespace {

// One row per embedded bitwise layer (`combined_analogue` of them): the layer's number and label,
// then its bit at the left and at the right line. Nothing while a line lies outside the split.
// The split events at the left and right white lines; false while a line lies outside the split
// or channel c is not held.
bool white_line_events(const App& app, int c, std::int64_t& e1, std::int64_t& e2) {
  const DataStore& st = app.store;
  const std::int64_t left = app.mainloop.Left_extreme_value;
  e1 = left + app.overlay.values_slider_value;
  e2 = left + app.overlay.values2_slider_value;
  const std::size_t needed =
      static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(std::max<std::int64_t>(0, st.target_events));
  return c < st.number_of_channels && e1 >= 0 && e2 >= 0 && e1 < st.target_events && e2 < st.target_events &&
         st.graph_data.size() >= needed;
}

void bitwise_overlay_rows(const App& app, std::vector<std::string>& rows) {
  const DataStore& st = app.store;
  std::int64_t e1 = 0, e2 = 0;
  if (!white_line_events(app, CH_BITWISE, e1, e2)) return;
  const auto w1 = static_cast<std::uint32_t>(st.at(CH_BITWISE, e1)), w2 = static_cast<std::uint32_t>(st.at(CH_BITWISE, e2));
  const int layers = std::clamp(app.bookmarks.files.combined_analogue, 0, 16);
  for (int b = 0; b < layers; ++b) {
    std::string row = "Bitwise " + std::to_string(b + 1);
    const std::string box = "combined_analogue_label" + std::to_string(b + 1) + "_tb";
    if (const auto* label = app.controls.find_as<platform::TextBox>(box); label && !label->text().empty())
      row += " (" + label->text() + ")";
    rows.push_back(row + ": " + std::to_string((w1 >> b) & 1u) + "  " + std::to_string((w2 >> b) & 1u));
  }
}

// The four cytometry channels ("Cyto, Ch0:" ...) at the left and right line.
void cyto_overlay_rows(const App& app, std::vector<std::string>& rows) {
  std::int64_t e1 = 0, e2 = 0;
  if (!white_line_events(app, CH_CYTO_1 + 3, e1, e2)) return;
  for (int k = 0; k < 4; ++k)
    rows.push_back("Cyto, Ch" + std::to_string(k) + ": " + std::to_string(app.store.at(CH_CYTO_1 + k, e1)) + "  " +
                   std::to_string(app.store.at(CH_CYTO_1 + k, e2)));
}

}  // namespace

std::vector<std::string> values_overlay_rows(App& app) {
  const OverlayState& ov = app.overlay;
  std::vector<std::string> rows;
  const ValueBoxesState* vb = value_boxes_state(app);
  const auto field = [vb](const char* name) {
    if (!vb) return 0.0;
    const auto it = vb->fields.find(name);
    return it == vb->fields.end() ? 0.0 : it->second;
  };
  const auto whole = [&](const char* name) { return std::to_string(static_cast<long long>(field(name))); };
  rows.push_back("Event in split: " + whole("trace_position_Text") + "  " + whole("trace2_position_Text") +
                 "  apart " + whole("trace_delta_Text"));
  rows.push_back("Event in file: " + whole("trace_position_total_Text") + "  " + whole("trace2_position_total_Text"));
  rows.push_back("Sector: " + whole("sector_position_total_Text") + "  " + whole("sector2_position_total_Text"));
  rows.push_back("Split in file: " + whole("extreme_left_total_Text") + " to " + whole("extreme_right_total_Text"));
  static const char* const kTimeLabels[3] = {"Left: ", "Right: ", "Between: "};
  for (std::size_t i = 0; i < ov.trace_slider_time_extd.size() && i < 3; ++i)
    rows.push_back(kTimeLabels[i] + ov.trace_slider_time_extd[i]);
  if (app.io.cyto && app.cytometry.disp_cyto_val) cyto_overlay_rows(app, rows);
  if (!vb) return rows;

  // The value boxes' table; group 0 (positions and times) is printed above.
  const auto& kinds = vb->_3d_display_overlay_values_struct_values;
  const auto& labels = vb->_3d_display_overlay_values_struct_row_labels;
  const auto& values = vb->_3d_display_overlay_values_struct_variables_values;
  for (std::size_t g = 1; g < kinds.size() && g < labels.size() && g < values.size(); ++g) {
    const std::vector<double>& v = values[g];
    if (std::all_of(v.begin(), v.end(), [](double x) { return x == 0; })) continue;
    std::size_t k = 0;
    for (std::size_t r = 0; r + 1 < kinds[g].size() && r < labels[g].size(); ++r) {
      const int kind = kinds[g][r + 1];
      const std::size_t n = kind == 1 ? 1 : 2;
      if (k + n > v.size()) break;
      std::string row = labels[g][r] + ": " + number(v[k]);
      if (n == 2) row += "  " + number(v[k + 1]);
      if (kind == 3) row += "  (" + number(v[k + 1] - v[k]) + ")";
      rows.push_back(std::move(row));
      k += n;
    }
  }

  // Differential rows: per ticked row its values at the lines, then its means between them.
  if (vb->differential_channels_display_on_overlay_cb_val) {
    rows.emplace_back("Differentials: left, right / mean, mean of |x|");
    const auto& d = vb->differential_channels_left_right_whitelines_values;
    const std::size_t n = std::min<std::size_t>(vb->differential_channels_view.size(), d.size() / 4);
    for (std::size_t r = 0; r < n; ++r) {
      if (!vb->differential_channels_view[r]) continue;
      rows.push_back("Differential " + std::to_string(r + 1) + ": " + number(d[4 * r]) + "  " + number(d[4 * r + 1]));
      rows.push_back("  means: " + number(d[4 * r + 2]) + "  " + number(d[4 * r + 3]));
    }
  }
  if (ov.disp_bitwise_val) bitwise_overlay_rows(app, rows);
  if (!ov.bookmark_2d_indicator.empty()) rows.push_back(ov.bookmark_2d_indicator);
  return rows;
}

namespace {

int text_width(const std::string& text, double scale) {
  int baseline = 0;
  return cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 1, &baseline).width;
}

// The text cut, with "..." at its end, to fit `width` pixels at `scale`.
std::string fit_text(const std::string& text, double scale, int width) {
  if (text_width(text, scale) <= width) return text;
  std::size_t keep = text.size();
  while (keep > 0 && text_width(text.substr(0, keep) + "...", scale) > width) --keep;
  return text.substr(0, keep) + "...";
}

}  // namespace

OverlayColumns overlay_columns(const std::vector<std::string>& rows, int per_column, int image_width) {
  constexpr double kScale = 0.35, kSmallest = 0.28;
  constexpr int kMargin = 6, kGap = 14;
  int widest[2] = {0, 0};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t column = i / static_cast<std::size_t>(std::max(1, per_column));
    if (column > 1) break;
    widest[column] = std::max(widest[column], text_width(rows[i], kScale));
  }
  OverlayColumns c;
  // Shrink the text, down to a still readable size, until both columns fit side by side.
  const int room = std::max(1, image_width - 2 * kMargin - (widest[1] > 0 ? kGap : 0));
  const int needed = widest[0] + widest[1];
  c.scale = needed > room ? std::max(kSmallest, kScale * room / needed) : kScale;
  const double shrink = c.scale / kScale;
  int w0 = static_cast<int>(widest[0] * shrink) + 3, w1 = widest[1] > 0 ? static_cast<int>(widest[1] * shrink) + 3 : 0;
  // What still does not fit is shared out: each column keeps at least half the room.
  if (w0 + w1 > room) {
    if (w0 > room / 2 && w1 > room / 2) {
      w0 = room / 2;
    } else if (w0 > room / 2) {
      w0 = room - w1;
    }
    w1 = room - w0;
  }
  c.x[0] = kMargin;
  c.x[1] = std::min(kMargin + w0 + kGap, std::max(kMargin, image_width - kMargin - 1));
  c.width[0] = std::min(w0, c.x[1] - c.x[0]);
  c.width[1] = std::max(1, image_width - kMargin - c.x[1]);
  return c;
}

void display_overlay(App& app) {
  app.trace("display_overlay");
  const MainLoopState& ml = app.mainloop;
  if (!ml.images) return;
  if (!ml.images->ptr5.empty()) {
    cv::Mat& image = ml.images->ptr5;
    image.setTo(kBlack);
    const std::vector<std::string> rows = values_overlay_rows(app);
    OverlayState& ov = app.overlay;
    ov.line_spacing = kOverlayLineSpacing;
    ov.number_of_values = static_cast<int>(rows.size());
    if (ov.values_selected.size() < rows.size()) ov.values_selected.resize(rows.size(), 0);
    // The rows stop above the full GPS sync's fix density strip.
    const int strip = gps_fix_density_rows(app, image.rows);
    const int per_column = std::max(1, (image.rows - strip - kOverlayTop) / kOverlayLineSpacing);
    const OverlayColumns cols = overlay_columns(rows, per_column, image.cols);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int column = static_cast<int>(i) / per_column;
      if (column > 1) break;  // what does not fit in two columns is left out
      const int row = static_cast<int>(i) % per_column;
      const int x = cols.x[column], base = kOverlayTop + row * kOverlayLineSpacing;
      // Selected rows in yellow; the marked row framed.
      const int state = ov.values_selected[i];
      const cv::Scalar colour = state == 1 || state == 3 ? kYellow : kWhite;
      if (state == 2 || state == 3)
        cv::rectangle(image, cv::Point(x - 3, base - kOverlayLineSpacing + 3),
                      cv::Point(x + cols.width[column] + 3, base + 2), colour, 1);
      cv::putText(image, fit_text(rows[i], cols.scale, cols.width[column]), cv::Point(x, base),
                  cv::FONT_HERSHEY_SIMPLEX, cols.scale, colour, 1, cv::LINE_AA);
    }
    draw_gps_fix_density(app);
  }
  if (!app.overlay.trace_notice.empty()) draw_trace_notice(ml.images->ptr, app.overlay.trace_notice);
}

void draw_trace_notice(cv::Mat& image, const std::string& text) {
  if (image.empty()) return;
  const int w = image.cols, h = image.rows;
  cv::rectangle(image, cv::Point(w / 2 - 100, h / 2 - 20), cv::Point(w / 2 + 100, h / 2 + 20), kBlack, cv::FILLED);
  cv::putText(image, text, cv::Point(w / 2 - 95, h / 2 + 5), cv::FONT_HERSHEY_COMPLEX, 0.6, kWhite);
}

PixelBox split_selection_load_box(int width, int height) {
  return {width / 2 - 40, height / 2 + 53, width / 2 + 40, height / 2 + 80};
}

void draw_split_selection_panel(App& app) {
  const MainLoopState& ml = app.mainloop;
  if (!ml.selecting_data || !ml.images || ml.images->ptr.empty()) return;
  app.trace("draw_split_selection_panel");
  cv::Mat& image = ml.images->ptr;
  const int w = image.cols, h = image.rows;
  // The panel reaches past the step arrows (W/2 -/+ 250 to 275) and the close box.
  const cv::Point top_left(w / 2 - 300, h / 2 - 60), bottom_right(w / 2 + 300, h / 2 + 100);
  cv::rectangle(image, top_left, bottom_right, kGrey, cv::FILLED);
  cv::rectangle(image, top_left, bottom_right, kWhite, 1);
  const std::string split = "Split: " + std::to_string(app.io.selecting_data_split_value);
  cv::putText(image, split, cv::Point(w / 2 - 120, h / 2), cv::FONT_HERSHEY_SIMPLEX, 0.8, kWhite, 2, cv::LINE_AA);
  cv::putText(image, "Arrows: previous / next split", cv::Point(w / 2 - 120, h / 2 + 30), cv::FONT_HERSHEY_SIMPLEX,
              0.45, kWhite, 1, cv::LINE_AA);
  // Step arrows: down on the left, up on the right.
  const std::vector<std::vector<cv::Point>> arrows{
      {{w / 2 - 274, h / 2}, {w / 2 - 251, h / 2 - 22}, {w / 2 - 251, h / 2 + 22}},
      {{w / 2 + 274, h / 2}, {w / 2 + 251, h / 2 - 22}, {w / 2 + 251, h / 2 + 22}}};
  cv::fillPoly(image, arrows, kWhite, cv::LINE_AA);
  const PixelBox box = split_selection_load_box(w, h);
  cv::rectangle(image, cv::Point(box.left, box.top), cv::Point(box.right, box.bottom), kWhite, 1);
  cv::putText(image, "Load", cv::Point(box.left + 18, box.bottom - 8), cv::FONT_HERSHEY_SIMPLEX, 0.6, kWhite, 1,
              cv::LINE_AA);
  cv::rectangle(image, cv::Point(w / 2 + 240, h / 2 + 70), cv::Point(w / 2 + 290, h / 2 + 90), kWhite, 1);
  cv::putText(image, "Close", cv::Point(w / 2 + 243, h / 2 + 85), cv::FONT_HERSHEY_SIMPLEX, 0.4, kWhite, 1, cv::LINE_AA);
}

}  // namespace trevant
