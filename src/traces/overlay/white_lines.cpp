#include "traces/overlay/white_lines.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "analysis/derived_state.h"
#include "analysis/differential_state.h"
#include "analysis/spectra_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "input/raw_reader.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "special/cyto_state.h"
#include "app/display_state.h"
#include "traces/display/mouse_input.h"
#include "app/trace_images.h"
#include "traces/display/value_boxes.h"
#include "traces/overlay/gps_fix_density.h"
#include "app/overlay_state.h"
#include "traces/overlay/sas_columns.h"
#include "vis3d/builders/builders_state.h"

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

// Shades the columns between the white lines: the image there takes `alpha` of a mid grey.
void shade_between(cv::Mat& image, int x1, int x2, double alpha) {
  if (image.empty() || alpha <= 0) return;
  const int a = std::clamp(std::min(x1, x2), 0, image.cols - 1), b = std::clamp(std::max(x1, x2), 0, image.cols - 1);
  if (b - a < 2) return;
  cv::Mat band = image.colRange(a + 1, b);
  cv::addWeighted(band, 1.0 - std::min(alpha, 1.0), cv::Mat(band.size(), band.type(), cv::Scalar(128, 128, 128)),
                  std::min(alpha, 1.0), 0.0, band);
}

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

namespace {

// The values overlay's row switches on the display page: each shows rows of the value boxes'
// table (a group with all its rows, or one row of a group) and extra rows of its own.
struct TableRows {
  int group;
  int row = -1;  // -1: every row of the group
};
struct OverlaySwitch {
  const char* name;
  const char* caption;
  std::vector<TableRows> rows;
  bool on_at_start;
};
const std::vector<OverlaySwitch>& overlay_switches() {
  static const std::vector<OverlaySwitch> t = {
      {"disp_accel", "Acceleration", {{2}, {3}}, true},
      {"disp_accel_sm", "Acceleration smoothed", {{5}}, false},
      {"disp_acc_CH", "Acceleration for the compass", {{22}}, false},
      {"disp_acc_sm_amp", "Acceleration vectorial sums", {{4}, {6}}, false},
      {"disp_acc_dyn", "Dynamic acceleration means", {}, false},
      {"disp_activity", "Activity", {}, false},
      {"disp_marked_events", "Marked events", {{30}}, true},
      {"disp_mag", "Geomagnetism", {{14}}, true},
      {"disp_mag_norm", "Geomagnetism normalised", {{16}}, false},
      {"disp_mag_smooth", "Geomagnetism smoothed", {{15}}, false},
      {"disp_mag_vec_sum", "Geomagnetism vectorial sums", {{17}}, false},
      {"disp_spdmag", "Speed sensor", {}, false},
      {"disp_pitch", "Pitch and roll", {{24}, {25}, {26}, {27}}, true},
      {"disp_cumulative_heading_cb", "Cumulative heading", {}, false},
      {"disp_temp", "Temperature", {{18}}, true},
      {"disp_press", "Pressure", {{19}}, true},
      {"disp_press_sm", "Pressure smoothed", {{20}}, false},
      {"disp_alt_press", "Altitude (barometric)", {{21}}, false},
      {"disp_anlg", "Analogue", {{39, 0}}, false},
      {"disp_anlg_sm", "Analogue smoothed", {{39, 1}}, false},
      {"disp_behav_cascade", "Behavioural cascade node", {{37}}, false},
      {"disp_aav", "Absolute angular velocity", {{28}}, false},
      {"disp_ang_vel", "Angular velocity", {{29}}, false},
      {"disp_vedba", "VeDBA", {{7}, {8}}, true},
      {"disp_vesba", "VeSBA", {{9}, {10}}, false},
      {"disp_odba", "ODBA with the sums and means", {{11, 0}, {12}}, false},
      {"disp_odba_sm", "ODBA smoothed", {{11, 1}}, false},
      {"disp_anim", "VeSBA+", {{13}}, false},
      {"disp_pam", "PPAM", {{32}}, false},
      {"disp_gyro", "Gyroscope", {{33}}, false},
      {"disp_euler", "Euler angles", {{34}}, false},
      {"disp_variance", "Variance", {{31}}, false},
      {"fix_long_lat_alt_cb", "GPS position", {}, false},
      {"disp_gps_mean_vel", "GPS fix and velocities", {{36, 0}, {36, 1}, {36, 2}}, false},
      {"disp_gps_ground_speed", "GPS ground speed", {{36, 3}}, false},
      {"disp_battery", "Battery", {}, false},
      {"disp_light", "Light", {}, false},
      {"disp_fft", "FFT peak of the view", {}, false},
      {"disp_fft_search", "FFT sweep at the lines", {}, false},
      {"disp_finger", "Finger sensor words", {}, false},
      {"disp_raw_ident", "Source file (merged .raw)", {}, false},
  };
  return t;
}

// Rows of the table that switches of other pages show: the statistics switches and the heading
// rows of the value boxes, and the dead-reckoned track's switch of the painter.
std::vector<TableRows> rows_of_other_switches(const App& app, const ValueBoxesState& vb) {
  std::vector<TableRows> r;
  if (vb.acc_vec_sum_disp_mean_min_max_cb_val) r.insert(r.end(), {{4, 2}, {4, 3}});
  if (vb.vedba_disp_mean_min_max_cb_val) r.insert(r.end(), {{8, 3}, {8, 4}});
  if (vb.vesba_disp_mean_min_max_cb_val) r.insert(r.end(), {{10, 3}, {10, 4}});
  if (vb.pitchroll_disp_mean_min_max_cb_val) r.insert(r.end(), {{25}, {27}});
  if (vb.disp_heading_val) r.push_back({23});
  if (app.display.val("disp_dr_data")) r.push_back({38});
  return r;
}

// Per App: the switches' caches, in table order, and their controls (owned by the application
// object).
struct OverlaySwitchCaches {
  std::deque<bool> on;
  bool raw_ident_loaded = false;  // what the last .raw load said of its source files
};
std::map<const App*, std::shared_ptr<OverlaySwitchCaches>>& switch_caches() {
  static std::map<const App*, std::shared_ptr<OverlaySwitchCaches>> m;
  return m;
}
const OverlaySwitchCaches* overlay_switch_caches(const App& app) {
  const auto it = switch_caches().find(&app);
  return it == switch_caches().end() ? nullptr : it->second.get();
}

void make_overlay_switches(App& app) {
  auto caches = std::make_shared<OverlaySwitchCaches>();
  switch_caches()[&app] = caches;
  std::vector<platform::PageRow> rows;
  const auto& table = overlay_switches();
  App* a = &app;
  for (std::size_t k = 0; k < table.size(); ++k) {
    const OverlaySwitch& w = table[k];
    platform::CheckBox* box = app.controls.find_as<platform::CheckBox>(w.name);
    if (!box) {
      auto made = std::make_unique<platform::CheckBox>(app.controls, w.name, w.caption, w.on_at_start);
      box = made.get();
      app.display.row_controls.push_back(std::move(made));
      rows.push_back({box, "", "Values overlay rows", static_cast<int>(k / 4)});
    }
    caches->on.push_back(box->checked());
    app.mainloop.control_caches.add_checked(*box, caches->on.back(), [a] { a->mainloop.request_redraw(); });
  }
  platform::place_rows("tab_display", rows);
  // A merged .raw load ticks the source-file row.
  if (auto* ident = app.controls.find_as<platform::CheckBox>("disp_raw_ident")) {
    caches->raw_ident_loaded = app.io.raw_files.disp_raw_ident;
    app.mainloop.control_caches.add(
        "raw_files.disp_raw_ident", [a] { return a->io.raw_files.disp_raw_ident; }, caches->raw_ident_loaded,
        [a, ident] {
          if (a->io.raw_files.disp_raw_ident) ident->set_checked(true);
        });
  }
}

}  // namespace

void register_white_line_caches(App& app) {
  if (app.mainloop.control_caches.contains(app.overlay.values_slider.name())) return;
  make_overlay_switches(app);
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
    if (const MouseInputState* m = mouse_input_state(app)) {
      shade_between(ml.images->ptr, x1, x2, m->whitelines_fill_transp);
      if (!app.io.quillan) shade_between(ml.images->ptr30, x1, x2, m->whitelines_fill_transp);
    }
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

// The GPS fix in force at each line: the last synced fix at or before the line's event in the
// split, with its age, or "no fix yet" before the split's first fix.
void gps_fix_rows(const App& app, std::vector<std::string>& rows) {
  std::int64_t e1 = 0, e2 = 0;
  if (!white_line_events(app, std::max({CH_GPS_FIX_NUMBER, CH_GPS_LONGITUDE, CH_GPS_LATITUDE, CH_GPS_ALTITUDE}), e1, e2))
    return;
  const DataStore& st = app.store;
  const auto number_ch = st.channel(CH_GPS_FIX_NUMBER);
  const auto hz = platform::parse_double(app.io.freq_det_val.text());
  static const char* const kLabels[2] = {"GPS fix at left: ", "GPS fix at right: "};
  const std::int64_t at[2] = {e1, e2};
  for (std::size_t k = 0; k < 2; ++k) {
    std::int64_t f = at[k];
    while (f >= 0 && number_ch[static_cast<std::size_t>(f)] == 0) --f;
    if (f < 0) {
      rows.push_back(std::string(kLabels[k]) + "no fix yet");
      continue;
    }
    std::string age = std::to_string(at[k] - f) + " events";
    if (hz && *hz > 0 && std::isfinite(*hz)) age = number(static_cast<double>(at[k] - f) / *hz) + " s";
    rows.push_back(std::string(kLabels[k]) + "fix " + std::to_string(number_ch[static_cast<std::size_t>(f)]) +
                   ", long " + number(st.at(CH_GPS_LONGITUDE, f) / 10000000.0) + ", lat " +
                   number(st.at(CH_GPS_LATITUDE, f) / 10000000.0) + ", alt " + number(st.at(CH_GPS_ALTITUDE, f) / 4096.0) +
                   " (" + age + " old)");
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

// The value boxes' row of the altitude from the smoothed pressure.
constexpr std::string_view kAltitudeRowLabel = "Pressure smoothed altitude (m)";

std::vector<std::string> values_overlay_rows(App& app) {
  if (app.io.quillan) return sas_overlay_rows(app);  // dated series: the SAS table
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
  const TraceDisplayState& d = app.display;
  rows.push_back("View: " + std::to_string(static_cast<long long>(d.slider1_val_Text)) + " to " +
                 std::to_string(static_cast<long long>(d.slider2_val_Text)) + "  (" +
                 std::to_string(static_cast<long long>(d.values_slider_delta_Text)) + " events)");
  static const char* const kTimeLabels[3] = {"Left: ", "Right: ", "Between: "};
  for (std::size_t i = 0; i < ov.trace_slider_time_extd.size() && i < 3; ++i)
    rows.push_back(kTimeLabels[i] + ov.trace_slider_time_extd[i]);
  if (app.io.cyto && app.cytometry.disp_cyto_val) cyto_overlay_rows(app, rows);
  if (!vb) return rows;

  // The value boxes' table; group 0 (positions and times) is printed above.
  const auto& kinds = vb->_3d_display_overlay_values_struct_values;
  const auto& labels = vb->_3d_display_overlay_values_struct_row_labels;
  const auto& values = vb->_3d_display_overlay_values_struct_variables_values;
  // The rows the ticked switches ask for, per group (every row while the switches are not
  // installed); the sector positions always.
  const OverlaySwitchCaches* sw = overlay_switch_caches(app);
  std::vector<std::vector<bool>> wanted(kinds.size());
  for (std::size_t g = 0; g < kinds.size(); ++g)
    wanted[g].assign(kinds[g].empty() ? 0 : kinds[g].size() - 1, sw == nullptr);
  const auto want = [&](const TableRows& t) {
    if (t.group < 0 || static_cast<std::size_t>(t.group) >= wanted.size()) return;
    auto& w = wanted[static_cast<std::size_t>(t.group)];
    if (t.row < 0) {
      w.assign(w.size(), true);
    } else if (static_cast<std::size_t>(t.row) < w.size()) {
      w[static_cast<std::size_t>(t.row)] = true;
    }
  };
  want({1});
  if (sw) {
    const auto& table = overlay_switches();
    for (std::size_t k = 0; k < table.size() && k < sw->on.size(); ++k)
      if (sw->on[k])
        for (const TableRows& t : table[k].rows) want(t);
    for (const TableRows& t : rows_of_other_switches(app, *vb)) want(t);
    // Minimum, maximum and mean between the lines are computed only while their statistics
    // switch (or the scene's strip) asks for them: without it their rows would show stale values.
    const bool strip = app.builders.which_3d_show_2d_trace;
    const auto drop_unless = [&](bool on, std::initializer_list<TableRows> stats) {
      if (on || strip) return;
      for (const TableRows& t : stats)
        if (static_cast<std::size_t>(t.group) < wanted.size() && static_cast<std::size_t>(t.row) < wanted[static_cast<std::size_t>(t.group)].size())
          wanted[static_cast<std::size_t>(t.group)][static_cast<std::size_t>(t.row)] = false;
    };
    drop_unless(vb->acc_vec_sum_disp_mean_min_max_cb_val, {{4, 2}, {4, 3}});
    drop_unless(vb->vedba_disp_mean_min_max_cb_val, {{8, 3}, {8, 4}});
    drop_unless(vb->vesba_disp_mean_min_max_cb_val, {{10, 3}, {10, 4}});
    drop_unless(vb->pitchroll_disp_mean_min_max_cb_val, {{25, 0}, {25, 1}, {27, 0}, {27, 1}});
  }
  for (std::size_t g = 1; g < kinds.size() && g < labels.size() && g < values.size(); ++g) {
    const std::vector<double>& v = values[g];
    std::size_t k = 0;
    for (std::size_t r = 0; r + 1 < kinds[g].size() && r < labels[g].size(); ++r) {
      const int kind = kinds[g][r + 1];
      const std::size_t n = kind == 1 ? 1 : 2;
      if (k + n > v.size()) break;
      if (r < wanted[g].size() && wanted[g][r] && labels[g][r] == kAltitudeRowLabel &&
          !app.derived.altitude_none_reason.empty()) {
        rows.push_back(labels[g][r] + ": none (" + app.derived.altitude_none_reason + ")");
      } else if (r < wanted[g].size() && wanted[g][r]) {
        std::string row = labels[g][r] + ": " + number(v[k]);
        if (n == 2) row += "  " + number(v[k + 1]);
        if (kind == 3) row += "  (" + number(v[k + 1] - v[k]) + ")";
        rows.push_back(std::move(row));
      }
      k += n;
    }
  }

  // Rows of the switches that have no group of the table.
  if (sw) {
    const auto on = [&](const char* name) {
      const auto& table = overlay_switches();
      for (std::size_t k = 0; k < table.size() && k < sw->on.size(); ++k)
        if (std::string_view(table[k].name) == name) return static_cast<bool>(sw->on[k]);
      return false;
    };
    const auto pair = [&](const char* label, const char* left, const char* right) {
      rows.push_back(std::string(label) + ": " + number(field(left)) + "  " + number(field(right)));
    };
    if (on("disp_acc_dyn"))
      rows.push_back("Dyn acc mean X, Y, Z: " + number(field("mean_accx_tb_Text")) + "  " +
                     number(field("mean_accy_tb_Text")) + "  " + number(field("mean_accz_tb_Text")));
    if (on("disp_activity")) pair("Activity", "activity_text1", "activity_text2");
    if (on("disp_spdmag")) pair("Speed sensor vec sum", "spd_vec_sum_text1", "spd_vec_sum_text2");
    if (on("disp_cumulative_heading_cb")) pair("Cumulative heading (%)", "cumulative_heading_text", "cumulative_heading_text2");
    if (on("fix_long_lat_alt_cb")) gps_fix_rows(app, rows);
    if (on("disp_battery")) pair("Battery (V)", "bat_val_Text", "bat2_val_Text");
    if (on("disp_light")) pair("Light", "light_val_Text", "light2_val_Text");
    // The spectrum of the view: its dominant frequency and that frequency's period.
    if (on("disp_fft")) {
      const SpectraState& sp = app.spectra;
      rows.push_back(sp.fft_spectrum_valid && sp.fft_peak_hz > 0
                         ? "FFT peak: " + number(sp.fft_peak_hz) + " Hz  (" + number(1.0 / sp.fft_peak_hz) + " s)"
                         : std::string("FFT peak: no spectrum of the view"));
    }
    // The FFT sweep's dominant frequency at the two lines (stored in Hz x 100).
    const DataStore& st = app.store;
    std::int64_t e1 = 0, e2 = 0;
    if (on("disp_fft_search") && white_line_events(app, CH_FFT_SWEEP, e1, e2))
      rows.push_back("FFT sweep (Hz): " + number(st.at(CH_FFT_SWEEP, e1) / 100.0) + "  " +
                     number(st.at(CH_FFT_SWEEP, e2) / 100.0));
    // The finger sensor's words as read (X, Y, Z) at the two lines.
    if (on("disp_finger") && white_line_events(app, CH_ACC_RAW_Z, e1, e2)) {
      const auto words = [&](std::int64_t e) {
        return std::to_string(st.at(CH_ACC_RAW_X, e)) + " " + std::to_string(st.at(CH_ACC_RAW_Y, e)) +
               " " + std::to_string(st.at(CH_ACC_RAW_Z, e));
      };
      rows.push_back("Finger X Y Z: " + words(e1) + "  |  " + words(e2));
    }
    // The source file of each line's event in a merged recording.
    const RawFileState& rf = app.io.raw_files;
    if (on("disp_raw_ident") && !rf.raw_ident_array.empty()) {
      const auto source = [&](const char* position) {
        const auto e = static_cast<std::int64_t>(field(position)) - 1;
        if (e < 0 || e >= static_cast<std::int64_t>(rf.raw_ident_array.size())) return std::string("-");
        const std::int32_t k = rf.raw_ident_array[static_cast<std::size_t>(e)];
        return k >= 0 && static_cast<std::size_t>(k) < rf.merged_raw_file_filename_strings.size()
                   ? rf.merged_raw_file_filename_strings[static_cast<std::size_t>(k)]
                   : std::to_string(k);
      };
      rows.push_back("Source file: " + source("trace_position_total_Text") + "  " + source("trace2_position_total_Text"));
    }
  }

  // Differential rows: per ticked row its values at the lines, then its means between them.
  if (vb->differential_channels_display_on_overlay_cb_val) {
    rows.emplace_back("Differentials: left, right / mean, mean of |x|");
    const auto& d = vb->differential_channels_left_right_whitelines_values;
    // The processed differentials of the differential page, with the view list's ticks.
    const DifferentialState& dd = app.differentials;
    const std::size_t count = static_cast<std::size_t>(std::max(0, dd.differential_channels_used_val));
    const auto& view = dd.differential_channels_channels_view_cbl;
    const auto ticked = [&](std::size_t r) { return r < view.items().size() && view.item_checked(static_cast<int>(r)); };
    const std::size_t n = std::min<std::size_t>(count, d.size() / 4);
    for (std::size_t r = 0; r < n; ++r) {
      if (!ticked(r)) continue;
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
  constexpr double kScale = 0.35, kSmallest = 0.28, kStep = 0.005;
  constexpr int kMargin = 6, kGap = 14, kPad = 3;
  const auto widest_at = [&](double scale, int (&widest)[2]) {
    widest[0] = widest[1] = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::size_t column = i / static_cast<std::size_t>(std::max(1, per_column));
      if (column > 1) break;
      widest[column] = std::max(widest[column], text_width(rows[i], scale));
    }
  };
  int widest[2];
  widest_at(kScale, widest);
  OverlayColumns c;
  // Shrink the text, down to a still readable size, until both columns with their pads fit side
  // by side.
  const int room = std::max(1, image_width - 2 * kMargin - (widest[1] > 0 ? kGap : 0));
  const int pads = widest[1] > 0 ? 2 * kPad : kPad;
  const int text_room = std::max(1, room - pads);
  const int needed = widest[0] + widest[1];
  c.scale = needed > text_room ? std::max(kSmallest, kScale * text_room / needed) : kScale;
  // The font's widths do not shrink exactly with the scale: measured again at the size chosen.
  if (c.scale < kScale) {
    widest_at(c.scale, widest);
    while (widest[0] + widest[1] > text_room && c.scale > kSmallest) {
      c.scale = std::max(kSmallest, c.scale - kStep);
      widest_at(c.scale, widest);
    }
  }
  int w0 = widest[0] + kPad, w1 = widest[1] > 0 ? widest[1] + kPad : 0;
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

namespace {

// The horizontal marker lines (Alt + right at the left edge) across trace image 1; while Alt is
// held their ends carry their y.
void draw_marker_lines(cv::Mat& image, const MouseInputState& m) {
  // The two horizontal white lines that "Set visual height" takes, once placed.
  for (const int y : {m.horiz_white_line1, m.horiz_white_line2})
    if (y > 0 && y < image.rows) cv::line(image, cv::Point(0, y), cv::Point(image.cols - 1, y), cv::Scalar(96, 96, 96), 1);
  for (const int y : m.horiz_lines) {
    if (y < 0 || y >= image.rows) continue;
    cv::line(image, cv::Point(0, y), cv::Point(image.cols - 1, y), cv::Scalar(128, 128, 128), 1);
    if (m.reveal_horiz_lines_ends)
      cv::putText(image, std::to_string(y), cv::Point(2, std::max(10, y - 2)), cv::FONT_HERSHEY_SIMPLEX, 0.35,
                  cv::Scalar(64, 64, 64), 1, cv::LINE_AA);
  }
}

// The zoom inset: the part of trace image 1 around the last hover position, magnified by the zoom
// in percent, in a framed box whose top left corner is (x, y) (held inside the image).
void draw_zoom_inset(cv::Mat& image, int cx, int cy, int zoom_percent, int x, int y) {
  constexpr int kW = 240, kH = 160;
  if (image.cols < kW + 2 || image.rows < kH + 2) return;
  const double zoom = std::max(zoom_percent, 100) / 100.0;
  const int sw = std::max(2, static_cast<int>(kW / zoom)), sh = std::max(2, static_cast<int>(kH / zoom));
  const int sx = std::clamp(cx - sw / 2, 0, image.cols - sw), sy = std::clamp(cy - sh / 2, 0, image.rows - sh);
  cv::Mat source = image(cv::Rect(sx, sy, sw, sh)).clone();
  const int ix = std::clamp(x, 1, image.cols - kW - 1), iy = std::clamp(y, 1, image.rows - kH - 1);
  cv::resize(source, image(cv::Rect(ix, iy, kW, kH)), cv::Size(kW, kH), 0, 0, cv::INTER_NEAREST);
  cv::rectangle(image, cv::Point(ix - 1, iy - 1), cv::Point(ix + kW, iy + kH), kBlack, 1);
}

// The compass: the heading at the left white line (red) and at the right one (blue) on a rose
// centred at (x, y).
void draw_compass(cv::Mat& image, const App& app, int x, int y) {
  std::int64_t e1 = 0, e2 = 0;
  if (!white_line_events(app, CH_HEADING, e1, e2)) return;
  constexpr int kR = 50;
  const cv::Point c(std::clamp(x, kR + 12, std::max(kR + 12, image.cols - kR - 12)),
                    std::clamp(y, kR + 12, std::max(kR + 12, image.rows - kR - 12)));
  cv::circle(image, c, kR, cv::Scalar(40, 40, 40), cv::FILLED, cv::LINE_AA);
  cv::circle(image, c, kR, kWhite, 1, cv::LINE_AA);
  const char* points[4] = {"N", "E", "S", "W"};
  for (int k = 0; k < 4; ++k) {
    const double a = k * CV_PI / 2;
    cv::putText(image, points[k], cv::Point(c.x + static_cast<int>((kR - 9) * std::sin(a)) - 4,
                                            c.y - static_cast<int>((kR - 9) * std::cos(a)) + 4),
                cv::FONT_HERSHEY_SIMPLEX, 0.35, kWhite, 1, cv::LINE_AA);
  }
  const auto needle = [&](std::int64_t e, const cv::Scalar& colour) {
    const double a = app.store.at(CH_HEADING, e) / 4096.0 * CV_PI / 180.0;
    cv::line(image, c, cv::Point(c.x + static_cast<int>((kR - 14) * std::sin(a)), c.y - static_cast<int>((kR - 14) * std::cos(a))),
             colour, 2, cv::LINE_AA);
  };
  needle(e2, cv::Scalar(255, 128, 0));
  needle(e1, cv::Scalar(0, 0, 255));
}

}  // namespace

void draw_trace_window_marks(App& app) {
  const MainLoopState& ml = app.mainloop;
  const MouseInputState* m = mouse_input_state(app);
  if (!ml.images || ml.images->ptr.empty() || !m) return;
  cv::Mat& image = ml.images->ptr;
  const OverlayState& ov = app.overlay;
  draw_marker_lines(image, *m);
  // The banner quarter under the mouse (screenshot, bookmark, marked events, split selection).
  if (ov.top_banner_position >= 1 && ov.top_banner_position <= 4) {
    const int q = image.cols / 4, x0 = (ov.top_banner_position - 1) * q;
    cv::rectangle(image, cv::Point(x0 + 1, 1), cv::Point(x0 + q - 2, 48), cv::Scalar(160, 160, 160), 1);
  }
  if (!m->values_overlay_on && !app.differentials.turning_points_hist_bins_cb_val) {
    const bool placed = ov.compass_overlay_x != 0 || ov.compass_overlay_y != 0;
    draw_compass(image, app, placed ? ov.compass_overlay_x : image.cols - 70, placed ? ov.compass_overlay_y : 120);
  }
  if (m->zoom_panel_on) {
    const bool placed = ov.zoom_panel_x != 0 || ov.zoom_panel_y != 0;
    draw_zoom_inset(image, m->zoom_panel_x_posn, m->zoom_panel_y_posn, m->zoom_panel_zoom,
                    placed ? ov.zoom_panel_x : image.cols - 250, placed ? ov.zoom_panel_y : 55);
  }
}

void display_overlay(App& app) {
  app.trace("display_overlay");
  const MainLoopState& ml = app.mainloop;
  if (!ml.images) return;
  draw_trace_window_marks(app);
  const MouseInputState* m = mouse_input_state(app);
  const bool values = !m || m->values_overlay_on;
  const bool dark = !m || m->overlay_background_on;
  if (!ml.images->ptr5.empty()) {
    cv::Mat& image = ml.images->ptr5;
    image.setTo(dark ? kBlack : kWhite);
    std::vector<std::string> rows = values ? values_overlay_rows(app) : std::vector<std::string>{};
    // Two columns of rows fit; past them the last row says how many more there are.
    const std::size_t fit = 2 * static_cast<std::size_t>(std::max(1, (image.rows - kOverlayTop) / kOverlayLineSpacing));
    if (rows.size() > fit) {
      const std::size_t hidden = rows.size() - fit + 1;
      rows.resize(fit - 1);
      rows.push_back(std::to_string(hidden) + " more rows not shown: raise \"Height (pixels)\" on the display page");
    }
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
      const cv::Scalar selected = dark ? kYellow : cv::Scalar(0, 96, 192);
      const cv::Scalar colour = state == 1 || state == 3 ? selected : (dark ? kWhite : kBlack);
      if (state == 2 || state == 3)
        cv::rectangle(image, cv::Point(x - 3, base - kOverlayLineSpacing + 3),
                      cv::Point(x + cols.width[column] + 3, base + 2), colour, 1);
      cv::putText(image, fit_text(rows[i], cols.scale, cols.width[column]), cv::Point(x, base),
                  cv::FONT_HERSHEY_SIMPLEX, cols.scale, colour, 1, cv::LINE_AA);
    }
    if (!values) {
      // The compass took the values' place: the window says so rather than stand empty.
      int base = kOverlayTop;
      for (const char* line : kValuesHiddenLines) {
        cv::putText(image, fit_text(line, 0.4, image.cols - 12), cv::Point(6, base), cv::FONT_HERSHEY_SIMPLEX, 0.4,
                    dark ? kWhite : kBlack, 1, cv::LINE_AA);
        base += kOverlayLineSpacing;
      }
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
