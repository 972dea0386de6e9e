#include "calibration/rotation_corrections.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/heading.h"
#include "analysis/vedba.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/click.h"
#include "calibration/calibration_state.h"
#include "calibration/mag_offsets.h"
#include "calibration/rotation_corrections_state.h"
#include "calibration/rotation_kernels.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "app/overlay_state.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr const char* kMarkedValueMessage = "Marked Event value must be a whole number from 1-9 only";
constexpr std::int32_t kMaxMarkedValue = 9;
constexpr const char* kNoRotationSelected = "No rotation matrices selected. Please create one first";

RotationCorrectionState& rot(App& app) { return app.calibration.rotation; }

// A float as the shortest text that reads back as the same float ("12.3", not 12.300000190734863).
std::string float_text(float v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// A typed angle in degrees: the box's number, or `fallback` when it holds none; the box is
// rewritten with the value used.
double read_angle(platform::TextBox& box, double fallback) {
  double v = platform::parse_double(box.text()).value_or(fallback);
  if (!std::isfinite(v)) v = fallback;
  box.set_text(platform::format_shortest(v));
  return v;
}

// A typed event of the split: the box's number (truncated), or `fallback`; held to 0..n - 1.
std::int64_t read_event(platform::TextBox& box, std::int64_t fallback, std::int64_t n) {
  const double d = platform::parse_double(box.text()).value_or(static_cast<double>(fallback));
  std::int64_t v = std::isfinite(d) && std::fabs(d) < 9.0e15 ? static_cast<std::int64_t>(d) : fallback;
  v = std::clamp<std::int64_t>(v, 0, std::max<std::int64_t>(n - 1, 0));
  return v;
}

// The ordered white-line events, kept inside the split.
std::pair<std::int64_t, std::int64_t> white_lines_in_split(const App& app) {
  const WhiteLineRange r = white_line_range(app);
  const std::int64_t last = std::max<std::int64_t>(app.store.target_events - 1, 0);
  return {std::clamp<std::int64_t>(r.first, 0, last), std::clamp<std::int64_t>(r.last, 0, last)};
}

// The whole-file arrays of the rotations exist for the file loaded.
bool whole_file_ready(const App& app) {
  const DataStore& st = app.store;
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(st.total_events, 0));
  return n > 0 && st.global_rotation_matrix.size() == n && st.global_rotation_matrix_marked_event_value.size() == n &&
         st.marked_events_global.size() == n;
}

// The split's events [i0, i1) and their whole-file events [first + i0, first + i1), held to the
// whole-file arrays.
struct SplitPlace {
  std::int64_t first = 0;  // whole-file event of split event 0
  std::int64_t i0 = 0, i1 = 0;
};
SplitPlace split_place(const App& app, std::int64_t split) {
  const DataStore& st = app.store;
  SplitPlace p;
  p.first = split_start_event(std::max<std::int64_t>(split, 1), st.initial_events_per_file);
  const std::int64_t total = static_cast<std::int64_t>(st.global_rotation_matrix.size());
  p.i0 = std::clamp<std::int64_t>(-p.first, 0, st.target_events);
  p.i1 = std::clamp<std::int64_t>(total - p.first, p.i0, st.target_events);
  return p;
}

RotationChannels split_channels(App& app) {
  DataStore& st = app.store;
  RotationChannels ch;
  for (int k = 0; k < 3; ++k) {
    const auto u = static_cast<std::size_t>(k);
    ch.acc_raw[u] = st.channel(CH_ACC_RAW_X + k);
    ch.acc[u] = st.channel(CH_ACC_X + k);
    ch.mag_raw[u] = st.channel(CH_MAG_RAW_X + k);
    ch.mag[u] = st.channel(CH_MAG_X + k);
  }
  ch.mag_offsets = {app.analysis.magxoff, app.analysis.magyoff, app.analysis.magzoff};
  return ch;
}

std::span<const float> stored_angles(const App& app) {
  const RotationCorrectionState& r = app.calibration.rotation;
  const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(r.global_rotation_correction_counter, 0,
                                                                   kMaxStoredRotations));
  return std::span<const float>(r.global_rotation_matrix_xyz).first(3 * n);
}

// Everything that follows a change of the acceleration and magnetometer: the smoothing, the
// normalised field, the typed accelerometer offsets, the acceleration family, the compass and
// heading, a redraw and the tracking 3-D instances.
void after_rotation(App& app) {
  // Each derived step once, after the data it reads, when this ends.
  const DerivedHold hold(app, app.mainloop.derived);
  AnalysisState& a = app.analysis;
  a.acc_smoothing_level_adjusted = true;
  a.mag_smoothing_changed = true;
  // The dynamic acceleration and everything made from it follow the turned axes too.
  a.vedba_changed = true;
  rebuild_mag_offset_channels(app);
  normalise_mag_data(app);
  app.calibration.set_acc_offsets = 1;
  recalc_vedba(app);
  smooth_acc_for_compass_heading(app);
  calculate_magnetic_heading(app);
  app.mainloop.request_redraw(2);
  app.mainloop.derived.mark(app, "rebuild_tracking_instances");
}

// The six angle boxes "0" and the six track bars (and their caches) 0.
void zero_angles(App& app) {
  RotationCorrectionState& r = rot(app);
  for (platform::TextBox* b : {&r.opengl_rotate_selected_adjust_rotx_tb, &r.opengl_rotate_selected_adjust_roty_tb,
                               &r.opengl_rotate_selected_adjust_rotz_tb, &r.opengl_rotate_selected_stad_rotx_tb,
                               &r.opengl_rotate_selected_stad_roty_tb, &r.opengl_rotate_selected_stad_rotz_tb})
    b->set_text("0");
  for (platform::TrackBar* t : {&r.opengl_rotate_selected_adjust_rotx, &r.opengl_rotate_selected_adjust_roty,
                                &r.opengl_rotate_selected_adjust_rotz, &r.opengl_rotate_selected_stad_rotx,
                                &r.opengl_rotate_selected_stad_roty, &r.opengl_rotate_selected_stad_rotz})
    t->set_value(0);
  r.opengl_rotate_selected_adjust_rotx_val = r.opengl_rotate_selected_adjust_roty_val =
      r.opengl_rotate_selected_adjust_rotz_val = 0;
  r.opengl_rotate_selected_stad_rotx_val = r.opengl_rotate_selected_stad_roty_val =
      r.opengl_rotate_selected_stad_rotz_val = 0;
}

// The three adjustment boxes and track bars show the angles (degrees); the boxes keep the
// angles as given, not the track bars' tenths.
std::string angle_text(float v) { return float_text(v); }
std::string angle_text(double v) { return platform::format_shortest(v); }

template <class Angle>
void show_adjust_angles(App& app, const std::array<Angle, 3>& angles) {
  RotationCorrectionState& r = rot(app);
  platform::TrackBar* bars[3] = {&r.opengl_rotate_selected_adjust_rotx, &r.opengl_rotate_selected_adjust_roty,
                                 &r.opengl_rotate_selected_adjust_rotz};
  platform::TextBox* boxes[3] = {&r.opengl_rotate_selected_adjust_rotx_tb, &r.opengl_rotate_selected_adjust_roty_tb,
                                 &r.opengl_rotate_selected_adjust_rotz_tb};
  for (std::size_t a = 0; a < 3; ++a) {
    const double tenths = std::clamp(std::round(angles[a] * 10.0), 0.0, static_cast<double>(kRotationTrackBarMaximum));
    bars[a]->set_value(static_cast<int>(tenths));
    boxes[a]->set_text(angle_text(angles[a]));
  }
  r.opengl_rotate_selected_adjust_rotx_val = r.opengl_rotate_selected_adjust_rotx.value();
  r.opengl_rotate_selected_adjust_roty_val = r.opengl_rotate_selected_adjust_roty.value();
  r.opengl_rotate_selected_adjust_rotz_val = r.opengl_rotate_selected_adjust_rotz.value();
}

// The range rotation over split events first..last by `angles`. The offsets in force are kept in
// the `_pres` copies (the side file writes those while a whole-split rotation is in force).
void rotate_range(App& app, const RotationAngles& angles, std::int64_t first, std::int64_t last) {
  CalibrationState& c = app.calibration;
  const AnalysisState& a = app.analysis;
  rotate_channels(split_channels(app), axis_rotation(angles), first, last);
  c.magxoff_pres = a.magxoff;
  c.magyoff_pres = a.magyoff;
  c.magzoff_pres = a.magzoff;
  zero_angles(app);
  after_rotation(app);
}

// The marked-event value of the page's box: 1 to 9, else the message and nothing.
std::optional<std::int32_t> marked_value(App& app) {
  const auto m = platform::parse_int(rot(app).rotation_correction_apply_global_marked_events_tb.text());
  if (!m || *m < 1 || *m > kMaxMarkedValue) {
    app.dialogs.message(kMarkedValueMessage);
    return std::nullopt;
  }
  return *m;
}

// The split's own marks into the whole-file marks (not the automatic offsets' work marks).
void copy_split_marks_to_whole_file(App& app) {
  if (app.calibration.marked_events_hold_work_marks || app.io.load_and_split_by_day_max_events != 0) return;
  DataStore& st = app.store;
  const SplitPlace p = split_place(app, app.mainloop.split_loaded_tb_value);
  if (p.i1 <= p.i0) return;
  const auto marks = std::as_const(st).channel(CH_MARKED_EVENTS);
  st.marked_events_global.write(static_cast<std::size_t>(p.first + p.i0),
                                marks.subspan(static_cast<std::size_t>(p.i0), static_cast<std::size_t>(p.i1 - p.i0)));
}

// The last whole-file event that `conflicts`, or -1.
template <class Pred>
std::int64_t last_conflict(const App& app, Pred conflicts) {
  const auto& numbers = app.store.global_rotation_matrix;
  for (std::size_t c = numbers.chunk_count(); c-- > 0;) {
    // Only the chunks written hold a rotation.
    const float* chunk = numbers.chunk(c);
    if (!chunk) continue;
    const std::size_t first = c * SparseEventArray<float>::kChunk;
    for (std::size_t k = std::min(SparseEventArray<float>::kChunk, numbers.size() - first); k-- > 0;)
      if (chunk[k] > 0 && conflicts(first + k)) return static_cast<std::int64_t>(first + k);
  }
  return -1;
}

void show_conflict(App& app, std::int64_t e) {
  app.dialogs.message("At least one conflict of rotation at (total) event number " + std::to_string(e) +
                      " - rotation already set for this event. No rotations applied at this time");
}

// Gives rotation n (from 1) and marked-event value m to every whole-file event `take` picks and
// rotates the split's ones.
template <class Pick>
void apply_stored_rotation(App& app, std::int32_t n, std::int32_t m, Pick take) {
  DataStore& st = app.store;
  auto& numbers = st.global_rotation_matrix;
  auto& values = st.global_rotation_matrix_marked_event_value;
  for (std::size_t e = 0; e < numbers.size(); ++e)
    if (take(e)) {
      numbers.set(e, static_cast<float>(n));
      values.set(e, m);
    }
  rot(app).global_rotation_applied = true;
  if (!st.split_ready()) return;
  // The split's events of rotation n, by the same kernel the load uses.
  const SplitPlace p = split_place(app, app.mainloop.split_loaded_tb_value);
  std::vector<float> mine(static_cast<std::size_t>(st.target_events), 0.0f);
  for (std::int64_t i = p.i0; i < p.i1; ++i)
    if (take(static_cast<std::size_t>(p.first + i))) mine[static_cast<std::size_t>(i)] = static_cast<float>(n);
  rotate_by_numbers(split_channels(app), mine, stored_angles(app));
  after_rotation(app);
}

// The ordered white-line range into a range's two boxes (the operations read the boxes).
void range_from_white_lines(App& app, platform::TextBox& start, platform::TextBox& stop) {
  const auto [lo, hi] = white_lines_in_split(app);
  start.set_text(std::to_string(lo));
  stop.set_text(std::to_string(hi));
  app.mainloop.request_redraw();
}

void reload_split_in_view(App& app) {
  if (app.mainloop.split_loaded_tb_value < 1) return;
  app.io.selecting_data_split_value = app.mainloop.split_loaded_tb_value;
  app.mainloop.load_new_data = true;
}

}  // namespace

void opengl_rotate_selected_stad_start_stop_set_Click(App& app) {
  app.trace("opengl_rotate_selected_stad_start_stop_set_Click");
  RotationCorrectionState& r = rot(app);
  range_from_white_lines(app, r.opengl_rotate_selected_stad_start, r.opengl_rotate_selected_stad_stop);
}

void opengl_rotate_selected_adjust_start_stop_set_Click(App& app) {
  app.trace("opengl_rotate_selected_adjust_start_stop_set_Click");
  RotationCorrectionState& r = rot(app);
  range_from_white_lines(app, r.opengl_rotate_selected_adjust_start, r.opengl_rotate_selected_adjust_stop);
}

void opengl_rotate_selected_apply_actual(App& app) {
  app.trace("opengl_rotate_selected_apply_actual");
  RotationCorrectionState& r = rot(app);
  const RotationAngles angles{read_angle(r.opengl_rotate_selected_adjust_rotx_tb, 0),
                              read_angle(r.opengl_rotate_selected_adjust_roty_tb, 0),
                              read_angle(r.opengl_rotate_selected_adjust_rotz_tb, 0)};
  if (!app.store.split_ready()) return;
  const std::int64_t n = app.store.target_events;
  std::int64_t first = read_event(r.opengl_rotate_selected_adjust_start, 0, n);
  std::int64_t last = read_event(r.opengl_rotate_selected_adjust_stop, n - 1, n);
  if (first > last) std::swap(first, last);
  r.opengl_rotate_selected_adjust_start.set_text(std::to_string(first));
  r.opengl_rotate_selected_adjust_stop.set_text(std::to_string(last));
  rotate_range(app, angles, first, last);
}

void opengl_rotate_selected_apply_whole_Click(App& app) {
  app.trace("opengl_rotate_selected_apply_whole_Click");
  RotationCorrectionState& r = rot(app);
  CalibrationState& c = app.calibration;
  c.rotate_correct_x_val = read_angle(r.opengl_rotate_selected_adjust_rotx_tb, 0);
  c.rotate_correct_y_val = read_angle(r.opengl_rotate_selected_adjust_roty_tb, 0);
  c.rotate_correct_z_val = read_angle(r.opengl_rotate_selected_adjust_rotz_tb, 0);
  opengl_rotate_selected_apply_whole_actual(app);
}

void opengl_rotate_selected_apply_whole_actual(App& app) {
  app.trace("opengl_rotate_selected_apply_whole_actual");
  CalibrationState& c = app.calibration;
  RotationCorrectionState& r = rot(app);
  c.rotate_correct_whole = true;
  const std::int64_t last = std::max<std::int64_t>(app.store.target_events - 1, 0);
  r.opengl_rotate_selected_adjust_start.set_text("0");
  r.opengl_rotate_selected_adjust_stop.set_text(std::to_string(last));
  r.opengl_rotate_selected_adjust_rotx_tb.set_text(platform::format_shortest(c.rotate_correct_x_val));
  r.opengl_rotate_selected_adjust_roty_tb.set_text(platform::format_shortest(c.rotate_correct_y_val));
  r.opengl_rotate_selected_adjust_rotz_tb.set_text(platform::format_shortest(c.rotate_correct_z_val));
  // Without a split the rotation stays in force for the next load.
  if (!app.store.split_ready()) return;
  rotate_range(app, {c.rotate_correct_x_val, c.rotate_correct_y_val, c.rotate_correct_z_val}, 0, last);
  // The boxes and track bars show the rotation in force on the whole dataset, not 0.
  show_adjust_angles(app, std::array<double, 3>{c.rotate_correct_x_val, c.rotate_correct_y_val, c.rotate_correct_z_val});
}

void do_quat(App& app) {
  app.trace("do_quat");
  VisModelState& vm = app.vis3d;
  const int k = vm.which_3d_engaged;
  if (k < 1 || k > vm.myVizCreated || static_cast<std::size_t>(k) > vm.myViz.size()) return;
  Visualisation& v = vm.myViz[static_cast<std::size_t>(k - 1)];
  if (app.store.split_ready()) {
    DataStore& st = app.store;
    rotate_acc_by_matrix({st.channel(CH_ACC_RAW_X), st.channel(CH_ACC_RAW_X + 1), st.channel(CH_ACC_RAW_X + 2)},
                         {st.channel(CH_ACC_X), st.channel(CH_ACC_X + 1), st.channel(CH_ACC_X + 2)}, v.rotation_matrix);
  }
  ArcballState& ab = vm.scene.arcball;
  ab.ab_quat = ab.ab_last = ab.ab_next = kIdentity4f;
  v.rotation_matrix = v.rotation_matrix_last = v.rotation_matrix_next = kIdentity4f;
  // The XYZ dot plots show the acceleration just turned.
  if (vm.rebuild_instance)
    for (int j = 0; j < vm.myVizCreated && static_cast<std::size_t>(j) < vm.myViz.size(); ++j)
      if (vm.myViz[static_cast<std::size_t>(j)].type == 2) vm.rebuild_instance(app, j);
  app.mainloop.request_redraw();
}

bool store_rotation(App& app, const std::string& item, float x, float y, float z) {
  RotationCorrectionState& r = rot(app);
  const std::int32_t n = std::max<std::int32_t>(r.global_rotation_correction_counter, 0);
  if (n >= kMaxStoredRotations) return false;
  const auto u = static_cast<std::size_t>(n);
  r.global_rotation_matrix_xyz[3 * u] = x;
  r.global_rotation_matrix_xyz[3 * u + 1] = y;
  r.global_rotation_matrix_xyz[3 * u + 2] = z;
  r.rotation_correction_set_orientation19_combo.add_item(item);
  r.rotation_correction_strings.push_back(item);
  r.global_rotation_correction_counter = n + 1;
  return true;
}

void clear_stored_rotations(App& app) {
  RotationCorrectionState& r = rot(app);
  std::fill(r.global_rotation_matrix_xyz.begin(), r.global_rotation_matrix_xyz.end(), 0.0f);
  r.global_rotation_correction_counter = 0;
  r.rotation_correction_set_orientation19_combo.clear_items();
  r.rotation_correction_strings.clear();
}

void rotation_correction_store_orientation19_button_Click(App& app) {
  app.trace("rotation_correction_store_orientation19_button_Click");
  RotationCorrectionState& r = rot(app);
  if (r.global_rotation_correction_counter >= kMaxStoredRotations) {
    app.dialogs.message("No room for more stored rotations (at most " + std::to_string(kMaxStoredRotations) + ")");
    return;
  }
  // The angles stored are the ones the item shows: the boxes' values (the track bars' where a box
  // holds no number), as floats.
  const float x = static_cast<float>(read_angle(r.opengl_rotate_selected_adjust_rotx_tb,
                                                r.opengl_rotate_selected_adjust_rotx.value() / 10.0));
  const float y = static_cast<float>(read_angle(r.opengl_rotate_selected_adjust_roty_tb,
                                                r.opengl_rotate_selected_adjust_roty.value() / 10.0));
  const float z = static_cast<float>(read_angle(r.opengl_rotate_selected_adjust_rotz_tb,
                                                r.opengl_rotate_selected_adjust_rotz.value() / 10.0));
  r.opengl_rotate_selected_adjust_rotx_tb.set_text(float_text(x));
  r.opengl_rotate_selected_adjust_roty_tb.set_text(float_text(y));
  r.opengl_rotate_selected_adjust_rotz_tb.set_text(float_text(z));
  const std::string item = stored_rotation_item(r.global_rotation_correction_counter + 1,
                                                r.rotation_correction_store_name_tb.text(), float_text(x),
                                                float_text(y), float_text(z));
  store_rotation(app, item, x, y, z);
  r.rotation_correction_set_orientation19_combo.set_selected_index(r.global_rotation_correction_counter - 1);
}

void rotation_correction_recall_orientation19_button_Click(App& app) {
  app.trace("rotation_correction_recall_orientation19_button_Click");
  RotationCorrectionState& r = rot(app);
  const int k = r.rotation_correction_set_orientation19_combo.selected_index();
  if (k < 0 || k >= r.global_rotation_correction_counter) return;
  const auto u = static_cast<std::size_t>(k);
  show_adjust_angles(app, std::array<float, 3>{r.global_rotation_matrix_xyz[3 * u], r.global_rotation_matrix_xyz[3 * u + 1],
                                               r.global_rotation_matrix_xyz[3 * u + 2]});
}

namespace {

// The stored rotation chosen in the list (numbered from 1) and the marked-event value it is
// recorded for; nothing, with the message shown, when either is missing or the file is not ready.
struct RotationChoice {
  std::int32_t number = 0, mark = 0;
};
std::optional<RotationChoice> chosen_rotation(App& app) {
  RotationCorrectionState& r = rot(app);
  const auto m = marked_value(app);
  if (!m) return std::nullopt;
  const int sel = r.rotation_correction_set_orientation19_combo.selected_index();
  if (sel < 0 || sel >= r.global_rotation_correction_counter) {
    app.dialogs.message(kNoRotationSelected);
    return std::nullopt;
  }
  if (!whole_file_ready(app)) return std::nullopt;
  return RotationChoice{sel + 1, *m};
}

// Applies the choice to the events `take` picks, unless one of them is rotated already (it would
// be turned twice on screen but once at the next load): then the conflict is shown.
template <class Pick>
void apply_unless_rotated(App& app, const RotationChoice& c, Pick take) {
  const std::int64_t e = last_conflict(app, take);
  if (e >= 0) {
    show_conflict(app, e);
    return;
  }
  apply_stored_rotation(app, c.number, c.mark, take);
}

}  // namespace

void rotation_correction_apply_global_marked_events_button_Click(App& app) {
  app.trace("rotation_correction_apply_global_marked_events_button_Click");
  const auto c = chosen_rotation(app);
  if (!c) return;
  if (app.store.split_ready()) copy_split_marks_to_whole_file(app);
  const auto& marks = app.store.marked_events_global;
  apply_unless_rotated(app, *c, [&](std::size_t i) { return marks[i] == c->mark; });
}

void apply_rotation_to_whole_dataset_button_Click(App& app) {
  app.trace("apply_rotation_to_whole_dataset_button_Click");
  const auto c = chosen_rotation(app);
  if (!c) return;
  apply_unless_rotated(app, *c, [](std::size_t) { return true; });
}

void rotation_correction_undo_all_button_Click(App& app) {
  app.trace("rotation_correction_undo_all_button_Click");
  DataStore& st = app.store;
  st.global_rotation_matrix.zero();
  st.global_rotation_matrix_marked_event_value.zero();
  rot(app).global_rotation_applied = false;
  reload_split_in_view(app);
}

void rotation_correction_undo_selected_button_Click(App& app) {
  app.trace("rotation_correction_undo_selected_button_Click");
  RotationCorrectionState& r = rot(app);
  const int sel = r.rotation_correction_set_orientation19_combo.selected_index();
  if (sel < 0) return;
  const auto n = static_cast<float>(sel + 1);
  auto& numbers = app.store.global_rotation_matrix;
  auto& values = app.store.global_rotation_matrix_marked_event_value;
  bool any = false;
  for (std::size_t e = 0; e < numbers.size(); ++e) {
    const float v = numbers.get(e);
    if (v == n) {
      numbers.set(e, 0);
      if (e < values.size()) values.set(e, 0);
    }
    any = any || (v != 0 && v != n);
  }
  if (!any) r.global_rotation_applied = false;
  reload_split_in_view(app);
}

void apply_global_rotation_matrices(App& app, std::int64_t split) {
  app.trace("apply_global_rotation_matrices");
  if (!app.store.split_ready() || !whole_file_ready(app)) return;
  const SplitPlace p = split_place(app, split);
  if (p.i1 <= p.i0) return;
  // Split event i has whole-file number numbers[first + i]; the kernel works on the split's span.
  std::vector<float> numbers(static_cast<std::size_t>(app.store.target_events), 0.0f);
  app.store.global_rotation_matrix.read(static_cast<std::size_t>(p.first + p.i0),
                                        std::span<float>(numbers).subspan(static_cast<std::size_t>(p.i0),
                                                                          static_cast<std::size_t>(p.i1 - p.i0)));
  rotate_by_numbers(split_channels(app), numbers, stored_angles(app));
}

void register_rotation_arrays(ArrayRegistry& registry, DataStore& store) {
  // The numbers of the whole file survive moving from split to split.
  registry.add(whole_file_array_entry("global_rotation_matrix", store.global_rotation_matrix,
                                      [](const LoadSizes& s) { return s.total_events; }));
  registry.add(whole_file_array_entry("global_rotation_matrix_marked_event_value",
                                      store.global_rotation_matrix_marked_event_value,
                                      [](const LoadSizes& s) { return s.total_events; }));
}

void connect_rotation_correction_handlers(App& app) {
  RotationCorrectionState& r = rot(app);
  register_rotation_arrays(app.arrays, app.store);
  App* p = &app;
  on_click(app, r.opengl_rotate_selected_stad_start_stop_set, opengl_rotate_selected_stad_start_stop_set_Click);
  on_click(app, r.opengl_rotate_selected_adjust_start_stop_set, opengl_rotate_selected_adjust_start_stop_set_Click);
  on_click(app, r.opengl_rotate_selected_apply, opengl_rotate_selected_apply_actual);
  on_click(app, r.opengl_rotate_selected_apply_whole, opengl_rotate_selected_apply_whole_Click);
  on_click(app, r.do_quat_button, do_quat);
  on_click(app, r.rotation_correction_store_orientation19_button, rotation_correction_store_orientation19_button_Click);
  on_click(app, r.rotation_correction_recall_orientation19_button,
           rotation_correction_recall_orientation19_button_Click);
  on_click(app, r.rotation_correction_apply_global_marked_events_button,
           rotation_correction_apply_global_marked_events_button_Click);
  on_click(app, r.apply_rotation_to_whole_dataset_button, apply_rotation_to_whole_dataset_button_Click);
  on_click(app, r.rotation_correction_undo_all_button, rotation_correction_undo_all_button_Click);
  on_click(app, r.rotation_correction_undo_selected_button, rotation_correction_undo_selected_button_Click);

  // A track bar moved: its box shows the angle in degrees.
  ControlCacheTable& table = app.mainloop.control_caches;
  const auto bar = [&table](platform::TrackBar& t, int& cache, platform::TextBox& box) {
    table.add_value(t, cache, [&t, &box] { box.set_text(platform::format_shortest(t.value() / 10.0)); });
  };
  bar(r.opengl_rotate_selected_adjust_rotx, r.opengl_rotate_selected_adjust_rotx_val, r.opengl_rotate_selected_adjust_rotx_tb);
  bar(r.opengl_rotate_selected_adjust_roty, r.opengl_rotate_selected_adjust_roty_val, r.opengl_rotate_selected_adjust_roty_tb);
  bar(r.opengl_rotate_selected_adjust_rotz, r.opengl_rotate_selected_adjust_rotz_val, r.opengl_rotate_selected_adjust_rotz_tb);
  bar(r.opengl_rotate_selected_stad_rotx, r.opengl_rotate_selected_stad_rotx_val, r.opengl_rotate_selected_stad_rotx_tb);
  bar(r.opengl_rotate_selected_stad_roty, r.opengl_rotate_selected_stad_roty_val, r.opengl_rotate_selected_stad_roty_tb);
  bar(r.opengl_rotate_selected_stad_rotz, r.opengl_rotate_selected_stad_rotz_val, r.opengl_rotate_selected_stad_rotz_tb);
  table.add_checked(r.rotation_correction_view_cb, r.rotation_correction_view_cb_val,
                    [p] { p->mainloop.request_redraw(); });

  std::vector<LoopStep>& post_load = app.mainloop.post_load_pipeline;
  // The split being loaded is the one asked for; the split box is set after the pipeline.
  plug_step(post_load, "rotate_by_stored_rotations",
            [](App& a) { apply_global_rotation_matrices(a, a.io.selecting_data_split_value); },
            [](const App& a) { return a.calibration.rotation.global_rotation_applied; });
  plug_step(post_load, "rotate_correct_whole", [](App& a) { opengl_rotate_selected_apply_whole_actual(a); },
            [](const App& a) { return a.calibration.rotate_correct_whole; });

  place_rotation_correction_page(app);
}

}  // namespace trevant
