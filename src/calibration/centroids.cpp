/*
 * Finds, stores, lists and selects the magnetic centroids, and turns them into CSV text and back.
 * Finding takes the mean of the normalised field over the white-line stretch and puts it, with the
 * stretch's times and pressures, into the boxes and fields. Storing copies the direction typed in
 * the boxes and the times and pressures of the last find into a new StoredCentroid. The selection
 * handler recolours every centroid and shows the chosen one in the boxes. The CSV text carries
 * only x, y, z and the eight time and pressure values: colours and the origin are never written
 * and are not read back.
 */
#include "calibration/centroids.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// Eight significant digits, the precision of the CSV file and of the boxes.
std::string num(double v) { return platform::format_general(v, 8); }

// Item numbers start at 1: index 0 with start 120 and stop 480 reads "1: 120 to 480".
std::string item_text(std::size_t k, double start, double stop) {
  return std::to_string(k + 1) + ": " + num(start) + " to " + num(stop);
}

// Splits a line at commas; a trailing comma gives no empty last field.
std::vector<std::string_view> fields(std::string_view line) {
  // Every field is trimmed. An empty field between two commas is kept, so "1, ,2," gives "1", ""
  // and "2".
  std::vector<std::string_view> out;
  while (!line.empty()) {
    const auto comma = line.find(',');
    out.push_back(platform::trim(line.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace

std::string centroid_time_text(double h, double m, double s) {
  auto i = [](double v) { return std::to_string(static_cast<long long>(std::isfinite(v) ? v : 0)); };
  return i(h) + ":" + i(m) + ":" + i(s);
}

// The count line is written as "N,". After it, each centroid gives one line of 11 values, each
// value followed by a comma. Only the direction ends[3..5] is written, because ends[0..2] is
// always the origin.
std::string format_centroid_csv(std::span<const StoredCentroid> centroids) {
  std::string out = std::to_string(centroids.size()) + ",\n";
  for (const auto& c : centroids) {
    for (std::size_t k = 3; k < 6; ++k) out += num(c.ends[k]) + ",";
    for (double v : c.time_and_pressure) out += num(v) + ",";
    out += "\n";
  }
  return out;
}

// Lines are split at '\n', a trailing '\r' is dropped and blank lines are skipped. The first line
// that is not blank must begin with an integer. That count is never compared with the number of
// lines that follow it.
std::optional<std::vector<StoredCentroid>> parse_centroid_csv(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::vector<StoredCentroid>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::vector<StoredCentroid> out;
  bool first = true;
  std::size_t line_no = 0;
  text = platform::without_utf8_bom(text);
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // The last line may lack a newline, and then it takes the rest of the text.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    // Blank lines are counted as well, so each message gives the line number as it stands in the
    // file.
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (platform::trim(line).empty()) continue;
    const auto f = fields(line);
    if (first) {
      first = false;
      if (f.empty() || !platform::parse_int(f[0])) return fail("line 1 holds no count");
      continue;
    }
    // The check runs before the 101st centroid line is read: 100 lines pass and a 101st refuses
    // the file.
    if (out.size() == kMaxCentroids) return fail("more than " + std::to_string(kMaxCentroids) + " centroids");
    if (f.size() != 11) return fail("line " + std::to_string(line_no) + " does not hold 11 values");
    StoredCentroid c;
    for (std::size_t k = 0; k < 11; ++k) {
      const auto v = platform::parse_double(f[k]);
      if (!v || !std::isfinite(*v)) return fail("line " + std::to_string(line_no) + " holds a value that is no number");
      // The first three values are the direction at ends[3..5]; values 4 to 11 fill
      // time_and_pressure in order. The colours stay all zero.
      if (k < 3) c.ends[3 + k] = *v;
      else c.time_and_pressure[k - 3] = *v;
    }
    out.push_back(c);
  }
  // `first` still true means the text had no line that was not blank, not even a count.
  if (first) return fail("the file is empty");
  return out;
}

// Nothing happens until a split is ready. Both white lines are clamped to the split's events, and
// a stretch that clamps to a single event is refused with a message.
void find_centroid_button_Click(App& app) {
  app.trace("find_centroid_button_Click");
  CalibrationState& c = app.calibration;
  const DataStore& st = app.store;
  if (!st.split_ready()) return;
  const WhiteLineRange lines = white_line_range(app);
  const std::int64_t last = st.target_events - 1;
  // Clamping keeps an index into the split, e.g. a left line at -50 becomes event 0.
  const std::int64_t lo = std::clamp<std::int64_t>(lines.first, 0, last);
  const std::int64_t hi = std::clamp<std::int64_t>(lines.last, 0, last);
  if (lo == hi) {
    app.dialogs.message("Please select data using the white lines");
    return;
  }
  auto at = [&](int ch, std::int64_t i) { return st.at(ch, i); };
  c.centroid_time_start_hour = at(CH_HOUR, lo), c.centroid_time_start_minute = at(CH_MINUTE, lo),
  c.centroid_time_start_second = at(CH_SECOND, lo);
  c.centroid_time_stop_hour = at(CH_HOUR, hi), c.centroid_time_stop_minute = at(CH_MINUTE, hi),
  c.centroid_time_stop_second = at(CH_SECOND, hi);
  c.centroid_time_start_tb.set_text(
      centroid_time_text(c.centroid_time_start_hour, c.centroid_time_start_minute, c.centroid_time_start_second));
  c.centroid_time_stop_tb.set_text(
      centroid_time_text(c.centroid_time_stop_hour, c.centroid_time_stop_minute, c.centroid_time_stop_second));
  // The pressure channel is divided by 100000 and shown to 8 digits, while the stored whole-bar
  // value is cut toward zero: 101325 shows as 1.01325 and is stored as 1.
  const double p0 = at(CH_PRESSURE, lo) / 100000.0, p1 = at(CH_PRESSURE, hi) / 100000.0;
  c.centroid_pressure_start_tb.set_text(num(p0));
  c.centroid_pressure_stop_tb.set_text(num(p1));
  c.centroid_pressure_start = static_cast<std::int32_t>(p0);
  c.centroid_pressure_stop = static_cast<std::int32_t>(p1);
  // The event range is kept only for the list's item text.
  c.centroid_start_val = static_cast<double>(lo);
  c.centroid_stop_val = static_cast<double>(hi);
  c.centroid_combo.set_enabled(true);
  // Each normalised component is divided by 4096 and averaged over lo..hi inclusive. For example,
  // three events of X at 4096, 0 and -4096 give a centroid x of 0.
  double sum[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    const auto ch = st.channel(CH_MAG_NORM_X + k);
    for (std::int64_t i = lo; i <= hi; ++i) sum[k] += ch[static_cast<std::size_t>(i)] / 4096.0;
  }
  const double len = static_cast<double>(hi - lo + 1);
  c.centroid_x_val = sum[0] / len, c.centroid_y_val = sum[1] / len, c.centroid_z_val = sum[2] / len;
  c.centroid_x_tb.set_text(num(c.centroid_x_val));
  c.centroid_y_tb.set_text(num(c.centroid_y_val));
  c.centroid_z_tb.set_text(num(c.centroid_z_val));
}

// Refuses a 101st centroid. The direction comes from the boxes, and a box that is not a number
// stores 0. The times and pressures come from the fields of the last find, so editing the time or
// pressure boxes changes nothing stored.
void store_centroid_button_Click(App& app) {
  app.trace("store_centroid_button_Click");
  CalibrationState& c = app.calibration;
  if (c.centroids.size() >= kMaxCentroids) {
    app.dialogs.message("Sorry, maximum of 100 centroids already stored");
    return;
  }
  StoredCentroid s;
  s.ends[3] = platform::parse_double(c.centroid_x_tb.text()).value_or(0.0);
  s.ends[4] = platform::parse_double(c.centroid_y_tb.text()).value_or(0.0);
  s.ends[5] = platform::parse_double(c.centroid_z_tb.text()).value_or(0.0);
  // Both ends take the highlight colour, because the new centroid becomes the selected one.
  std::copy(kCentroidColour.begin(), kCentroidColour.end(), s.colours.begin());
  std::copy(kCentroidColour.begin(), kCentroidColour.end(), s.colours.begin() + 4);
  s.time_and_pressure = {static_cast<double>(c.centroid_time_start_hour), static_cast<double>(c.centroid_time_start_minute),
                         static_cast<double>(c.centroid_time_start_second), static_cast<double>(c.centroid_pressure_start),
                         static_cast<double>(c.centroid_time_stop_hour),  static_cast<double>(c.centroid_time_stop_minute),
                         static_cast<double>(c.centroid_time_stop_second), static_cast<double>(c.centroid_pressure_stop)};
  c.centroids.push_back(s);
  // The new item is numbered from the new size but shows the range of the last find.
  c.centroid_combo.add_item(item_text(c.centroids.size() - 1, c.centroid_start_val, c.centroid_stop_val));
  c.centroid_combo.set_selected_index(static_cast<int>(c.centroids.size()) - 1);
}

// Every centroid becomes white except the one at the cached selection, which takes the highlight.
// A selection outside the list, such as -1, leaves all of them white and the boxes as they were.
void centroid_combo_selected(App& app) {
  CalibrationState& c = app.calibration;
  const int sel = c.centroid_combo_val;
  for (std::size_t k = 0; k < c.centroids.size(); ++k) {
    const auto& col = static_cast<int>(k) == sel ? kCentroidColour : kCentroidOtherColour;
    std::copy(col.begin(), col.end(), c.centroids[k].colours.begin());
    std::copy(col.begin(), col.end(), c.centroids[k].colours.begin() + 4);
  }
  if (sel >= 0 && static_cast<std::size_t>(sel) < c.centroids.size()) {
    const StoredCentroid& s = c.centroids[static_cast<std::size_t>(sel)];
    const auto& t = s.time_and_pressure;
    c.centroid_x_tb.set_text(num(s.ends[3]));
    c.centroid_y_tb.set_text(num(s.ends[4]));
    c.centroid_z_tb.set_text(num(s.ends[5]));
    c.centroid_time_start_tb.set_text(centroid_time_text(t[0], t[1], t[2]));
    c.centroid_time_stop_tb.set_text(centroid_time_text(t[4], t[5], t[6]));
    c.centroid_pressure_start_tb.set_text(num(t[3]));
    c.centroid_pressure_stop_tb.set_text(num(t[7]));
  }
  app.mainloop.request_redraw();
  // The scene shows the new highlight.
  if (c.view_centroids_cb_val) app.mainloop.opengl_state_change = true;
}

// The buttons connect directly. The combo and the 3-D checkbox are registered with the main loop's
// control cache table together with their cached value fields and handlers.
void connect_centroid_handlers(App& app) {
  CalibrationState& c = app.calibration;
  App* p = &app;
  c.find_centroid_button.clicked.connect([p] { find_centroid_button_Click(*p); });
  c.store_centroid_button.clicked.connect([p] { store_centroid_button_Click(*p); });
  ControlCacheTable& table = app.mainloop.control_caches;
  table.add_selected(c.centroid_combo, c.centroid_combo_val, [p] { centroid_combo_selected(*p); });
  // Toggling the 3-D view of the centroids marks the scene as changed so that it is drawn again.
  table.add_checked(c.view_centroids_cb, c.view_centroids_cb_val, [p] {
    p->mainloop.opengl_state_change = true;
  });
}

}  // namespace trevant
