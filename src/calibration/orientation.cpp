/*
 * Turns a tag mounting into the twelve heading settings kept on the App: the axis choices in the
 * heading state, the five signs in the analysis state and the two inversion boxes. It also keeps
 * the sign buttons and axis lists in step with those settings. A mounting comes from the
 * orientation page's row (turn and flips) or from a 3-D scene instance whose surge, heave and sway
 * codes match one of its housing's entries; that entry reaches the device table through the remap
 * table. write_heading_orientation is the shared writer, and callers recompute the heading after
 * it. connect_orientation_handlers wires the buttons, adds one cache row per axis list and plugs a
 * post-load step that re-applies the page's choice while orv_orientation_auto is set.
 */
#include "calibration/orientation.h"

#include <algorithm>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/heading.h"
#include "analysis/heading_state.h"
#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/orientation_controls.h"
#include "calibration/orientation_tables.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

namespace col = orientation_column;

constexpr platform::Colour kLime{0, 255, 0};
constexpr platform::Colour kRed{255, 0, 0};
constexpr platform::Colour kGainsboro{220, 220, 220};

// k must be 0-4; it indexes the five sign fields in the order of the tables' sign columns, so k =
// 0 is compass_1_neg_val.
int* sign_field(App& app, int k) {
  AnalysisState& a = app.analysis;
  int* const signs[5] = {&a.compass_1_neg_val, &a.compass_2_neg_val, &a.compass_3_neg_val, &a.compass_4_neg_val,
                         &a.compass_5_neg_val};
  return signs[k];
}

// The five lists in the order of the tables' columns, with their caches.
std::array<platform::ComboBox*, 5> axis_lists(App& app) {
  TagOrientationControls& o = app.calibration.orientation;
  return {&o.mag_heading_combo1, &o.mag_heading_combo2, &o.mag_heading_combo3, &o.mag_heading_pitch_combo,
          &o.mag_heading_roll_combo};
}
// The pointers come in the same order as axis_lists, so index i pairs a list with the value it
// shows; show_axis_lists and the cache rows depend on that pairing.
std::array<int*, 5> axis_values(App& app) {
  HeadingState& h = app.heading;
  return {&h.mag_heading_combo1_val, &h.mag_heading_combo2_val, &h.mag_heading_combo3_val,
          &h.mag_heading_pitch_combo_val, &h.mag_heading_roll_combo_val};
}

// An axis choice from a table value: 0-2.
int axis_value(double v) { return std::clamp(static_cast<int>(v), 0, 2); }

}  // namespace

// The axis choices are copied from the heading state's caches, not read from the lists, so a list
// not yet refreshed cannot change the result.
HeadingOrientation current_orientation(App& app) {
  HeadingOrientation o;
  const auto vals = axis_values(app);
  for (std::size_t i = 0; i < 3; ++i) o.compass[i] = *vals[i];
  o.pitch = *vals[3];
  o.roll = *vals[4];
  for (int k = 0; k < 5; ++k) o.signs[static_cast<std::size_t>(k)] = *sign_field(app, k);
  o.pitch_invert = app.heading.mag_compass_final_pitch_invert_cb.checked();
  o.roll_invert = app.heading.mag_compass_final_roll_invert_cb_val;
  return o;
}

namespace {

// The lists show the axis choices in force (their rows react only to a choice made in a list).
void show_axis_lists(App& app) {
  // A cached value outside 0-2 is shown as the nearest list item; for example 3 shows "Mag Z".
  const auto lists = axis_lists(app);
  const auto vals = axis_values(app);
  TagOrientationControls& o = app.calibration.orientation;
  for (std::size_t i = 0; i < 5; ++i) {
    lists[i]->set_selected_index(std::clamp(*vals[i], 0, 2));
    // The record is read back from the list rather than taken from the clamped value, so the cache
    // row sees no difference and does not mistake this update for a user's choice.
    o.axis_lists_shown[i] = lists[i]->selected_index();
  }
}

}  // namespace

// Both each inversion box and its cached value are set, so readers of either agree. The heading is
// not recomputed here; callers do that after writing.
void write_heading_orientation(App& app, const HeadingOrientation& o) {
  const auto vals = axis_values(app);
  for (std::size_t i = 0; i < 3; ++i) *vals[i] = o.compass[i];
  *vals[3] = o.pitch;
  *vals[4] = o.roll;
  for (int k = 0; k < 5; ++k) *sign_field(app, k) = o.signs[static_cast<std::size_t>(k)];
  HeadingState& h = app.heading;
  h.mag_compass_final_roll_invert_cb.set_checked(o.roll_invert);
  h.mag_compass_final_roll_invert_cb_val = o.roll_invert;
  h.mag_compass_final_pitch_invert_cb.set_checked(o.pitch_invert);
  h.mag_compass_final_pitch_invert_cb_val = o.pitch_invert;
  // This runs last, so the buttons and the lists show the values just written.
  colour_compass_sign_buttons(app);
}

namespace {

// These guard the pointer arithmetic into the device tables: the housing selects a block of
// entries and the entry selects one row in it.
bool housing_in_range(std::int32_t s) { return s >= 0 && static_cast<std::size_t>(s) < kDeviceHousings; }
bool entry_in_range(std::int32_t k) { return k >= 0 && static_cast<std::size_t>(k) < kDeviceOrientations; }

// The slot must be below both the count of created instances and the vector's size; otherwise the
// callers return without changing anything.
Visualisation* instance(App& app, int v) {
  if (v < 0 || v >= app.vis3d.myVizCreated || static_cast<std::size_t>(v) >= app.vis3d.myViz.size()) return nullptr;
  return &app.vis3d.myViz[static_cast<std::size_t>(v)];
}

}  // namespace

// --- Tables.

int orientation_page_row(int turn, bool flip1, bool flip2, bool flip3) {
  // The turn is clamped and each flip sets one bit. For example, turn 2 with flip1 and flip3 gives
  // 2 x 8 + 1 + 4 = 21, and turn 7 is held to 3, giving rows 24-31.
  return std::clamp(turn, 0, 3) * 8 + (flip1 ? 1 : 0) + (flip2 ? 2 : 0) + (flip3 ? 4 : 0);
}

HeadingOrientation orientation_page_settings(int row) {
  // An out-of-range row is clamped to the first or last row; each row holds
  // kOrientationPageColumns floats.
  const std::size_t r = static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(kOrientationPageRows) - 1));
  const float* t = orientation_page_table.data() + r * kOrientationPageColumns;
  HeadingOrientation o;
  for (std::size_t i = 0; i < 3; ++i) o.compass[i] = axis_value(t[col::kCompass1 + i]);
  o.pitch = axis_value(t[col::kPitch]);
  o.roll = axis_value(t[col::kRoll]);
  // In this table a negative value means -1 and any other value, 0 included, means +1.
  for (std::size_t k = 0; k < 5; ++k) o.signs[k] = t[col::kSign1 + k] < 0 ? -1 : 1;
  o.roll_invert = t[col::kPageRollInvert] != 0;
  o.pitch_invert = t[col::kPagePitchInvert] != 0;
  return o;
}

HeadingOrientation device_orientation_settings(int housing, int row) {
  const std::size_t s = static_cast<std::size_t>(std::clamp(housing, 0, static_cast<int>(kDeviceHousings) - 1));
  const std::size_t r = static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(kDeviceOrientations) - 1));
  // Row r of housing s starts at (s x kDeviceOrientations + r) x kDeviceRowValues; housing and row
  // are clamped first.
  const std::int32_t* t = orientation_matrices_params.data() + s * kDeviceOrientations * kDeviceRowValues +
                          r * kDeviceRowValues;
  HeadingOrientation o;
  for (std::size_t i = 0; i < 3; ++i) o.compass[i] = axis_value(t[col::kCompass1 + i]);
  o.pitch = axis_value(t[col::kPitch]);
  o.roll = axis_value(t[col::kRoll]);
  // In this table the convention differs: 0 means +1 and any non-zero value means -1.
  for (std::size_t k = 0; k < 5; ++k) o.signs[k] = t[col::kSign1 + k] == 0 ? 1 : -1;
  o.pitch_invert = t[col::kDevicePitchInvert] != 0;
  o.roll_invert = t[col::kDeviceRollInvert] != 0;
  return o;
}

// --- The scene's device orientations.

void surge_heave_sway_orientation_check(Visualisation& v) {
  if (!housing_in_range(v.device_orientation_selection)) return;
  // Each housing holds kDeviceOrientations entries of three axis codes: surge, heave, sway.
  const std::int32_t* set = orientation_matrices.data() +
                            static_cast<std::size_t>(v.device_orientation_selection) * kDeviceOrientations * 3;
  bool& surge = v.all_orientation_device;
  bool& heave = v.all_orientation_device_heave;
  bool& sway = v.all_orientation_device_sway;
  surge = heave = sway = false;
  for (std::size_t k = 0; k < kDeviceOrientations; ++k) {
    const std::int32_t* e = set + k * 3;
    // Each flag tells this entry's comparison only: a flag left from an earlier entry would let
    // a click apply an orientation that matched nothing.
    surge = e[0] == v.channel_x;
    // A later flag is set only when the earlier ones matched, so sway true implies all three codes
    // agree.
    heave = surge && e[1] == v.channel_y;
    sway = heave && e[2] == v.channel_z;
    if (sway) {
      v.all_orientation_device_2 = static_cast<std::int32_t>(k);
      v.device_24_orientation = static_cast<std::int32_t>(k);
      return;
    }
  }
  // After the loop the flags describe the last entry only.
  if (surge) v.device_24_orientation = v.all_orientation_device_2;
}

// The codes are copied from the chosen entry, so the check that follows finds that entry or an
// earlier one with the same codes, and the flags end up set.
void set_orv_orientation_axes_from_list(Visualisation& v) {
  if (!housing_in_range(v.device_orientation_selection) || !entry_in_range(v.device_24_orientation)) return;
  const std::int32_t* e = orientation_matrices.data() +
                          static_cast<std::size_t>(v.device_orientation_selection) * kDeviceOrientations * 3 +
                          static_cast<std::size_t>(v.device_24_orientation) * 3;
  v.channel_x = e[0];
  v.channel_y = e[1];
  v.channel_z = e[2];
  surge_heave_sway_orientation_check(v);
}

void set_orv_orientation_axes_from_list(App& app, int v) {
  Visualisation* z = instance(app, v);
  if (z == nullptr) return;
  set_orv_orientation_axes_from_list(*z);
  // The scene is marked changed so it is drawn again with the new axis codes.
  app.mainloop.opengl_state_change = true;
}

bool device_orientation_from_scene(App& app, int v) {
  Visualisation* z = instance(app, v);
  if (z == nullptr || !(z->all_orientation_device && z->all_orientation_device_heave && z->all_orientation_device_sway))
    return false;
  const std::int32_t s = z->device_orientation_selection, m = z->all_orientation_device_2;
  if (!housing_in_range(s) || !entry_in_range(m)) return false;
  // The remap table holds one value per housing entry and is 1-based. A value of 0, or one beyond
  // the table, means the entry has no device row, and false is returned with nothing written.
  const std::int32_t r = orientation_remap_params[static_cast<std::size_t>(s) * kDeviceOrientations +
                                                  static_cast<std::size_t>(m)];
  if (!(r >= 1 && static_cast<std::size_t>(r) <= kDeviceOrientations)) return false;
  app.console.write_line("Orientation remap " + std::to_string(m) + " = " + std::to_string(r - 1));
  // For example r = 5 selects row 4. The settings are written before the heading is computed, so
  // the heading uses them.
  write_heading_orientation(app, device_orientation_settings(s, r - 1));
  CalibrationState& c = app.calibration;
  calculate_magnetic_heading(app);
  c.device_24_orientation_value = z->device_24_orientation;
  c.device_orientation_selection_value = z->device_orientation_selection;
  app.mainloop.request_redraw();
  return true;
}

// --- The orientation page and the sign buttons.

void orientation_scene_apply_button_actual(App& app) {
  app.trace("orientation_scene_apply_button_actual");
  TagOrientationControls& o = app.calibration.orientation;
  // Setting this flag makes the post-load step re-apply the page's choice at every later load.
  app.calibration.orv_orientation_auto = true;
  // A list with no selection (-1) counts as turn 0.
  const int row = orientation_page_row(std::max(o.orientation_scene_ORV_orient.selected_index(), 0),
                                       o.orientation_scene_ORV_flip1_cb.checked(),
                                       o.orientation_scene_ORV_flip2_cb.checked(),
                                       o.orientation_scene_ORV_flip3_cb.checked());
  write_heading_orientation(app, orientation_page_settings(row));
}

void orientation_scene_apply_button_Click(App& app) {
  app.trace("orientation_scene_apply_button_Click");
  orientation_scene_apply_button_actual(app);
  calculate_magnetic_heading(app);
  app.mainloop.request_redraw();
}

void compass_neg_button_Click(App& app, int k) {
  if (k < 1 || k > 5) return;
  app.trace("compass_" + std::to_string(k) + "_neg_button_Click");
  CalibrationState& c = app.calibration;
  // Clearing the automatic flag keeps the next load from overwriting a sign set by hand.
  c.orv_orientation_auto = false;
  int& sign = *sign_field(app, k - 1);
  // Negation swaps +1 and -1.
  sign = -sign;
  colour_compass_sign_buttons(app);
  calculate_magnetic_heading(app);
  app.mainloop.request_redraw();
}

void compass_6_neg_button_Click(App& app) {
  app.trace("compass_6_neg_button_Click");
  int& sign = app.analysis.compass_6_neg_val;
  // The cycle is 0 (Automatic), then +1, then -1, then 0 again; the button shows the state after
  // the click.
  sign = sign == 0 ? 1 : (sign == 1 ? -1 : 0);  // Automatic, +1, -1, Automatic ...
  colour_compass_sign_buttons(app);
  calculate_magnetic_heading(app);
  app.mainloop.request_redraw();
}

// These buttons only recompute the heading and ask for a frame.
void CB1_pitch_offset_button_Click(App& app) {
  app.trace("CB1_pitch_offset_button_Click");
  calculate_magnetic_heading(app);
  app.mainloop.request_redraw();
}

void CB1_roll_offset_button_Click(App& app) {
  app.trace("CB1_roll_offset_button_Click");
  calculate_magnetic_heading(app);
  app.mainloop.request_redraw();
}

void colour_compass_sign_buttons(App& app) {
  // Whoever sets the signs (a side file, the tables) has set the axis choices with them: the lists
  // show those too.
  show_axis_lists(app);
  TagOrientationControls& o = app.calibration.orientation;
  // Any sign that is not negative shows as lime, so 0 looks like +1.
  for (int k = 0; k < 5; ++k) o.compass_neg_button[static_cast<std::size_t>(k)]->set_back_colour(*sign_field(app, k) < 0 ? kRed : kLime);
  // The caption is the sign in force ("-" for -1, "+" for +1), not only the colour.
  for (int k = 0; k < 5; ++k) o.compass_neg_button[static_cast<std::size_t>(k)]->set_text(*sign_field(app, k) < 0 ? "-" : "+");
  const int sixth = app.analysis.compass_6_neg_val;
  o.compass_6_neg_button.set_text(sixth == 0 ? "Auto" : (sixth < 0 ? "-1" : "+1"));
  // Gainsboro marks Automatic, so it cannot be mistaken for a fixed sign.
  o.compass_6_neg_button.set_back_colour(sixth == 0 ? kGainsboro : (sixth < 0 ? kRed : kLime));
}

void connect_orientation_handlers(App& app) {
  CalibrationState& c = app.calibration;
  TagOrientationControls& o = c.orientation;
  // The handlers capture a pointer to app, so app must outlive every connection made here.
  App* p = &app;
  o.orientation_scene_apply_button.clicked.connect([p] { orientation_scene_apply_button_Click(*p); });
  for (int k = 1; k <= 5; ++k)
    o.compass_neg_button[static_cast<std::size_t>(k - 1)]->clicked.connect([p, k] { compass_neg_button_Click(*p, k); });
  o.compass_6_neg_button.clicked.connect([p] { compass_6_neg_button_Click(*p); });
  o.CB1_pitch_offset_button.clicked.connect([p] { CB1_pitch_offset_button_Click(*p); });
  o.CB1_roll_offset_button.clicked.connect([p] { CB1_roll_offset_button_Click(*p); });
  // This hook lets the heading code end the automatic re-application, just as a sign click does.
  app.heading.hooks.clear_automatic_orientation = [p] { p->calibration.orv_orientation_auto = false; };
  // The buttons and lists start out showing the settings already held.
  colour_compass_sign_buttons(app);

  // A choice made in one of the five lists becomes the heading's setting. The rows compare the
  // list with what was last shown in it, so a setting written elsewhere (a side file, the tables)
  // is never overwritten by a list that has not been shown it yet.
  ControlCacheTable& table = app.mainloop.control_caches;
  const auto lists = axis_lists(app);
  for (std::size_t i = 0; i < 5; ++i) {
    platform::ComboBox* list = lists[i];
    // The row's action takes the new choice from axis_lists_shown[i], so the table must have
    // recorded the list's index there before calling it.
    table.add(list->name(), [list] { return list->selected_index(); }, o.axis_lists_shown[i], [p, i] {
      const int v = p->calibration.orientation.axis_lists_shown[i];
      // A negative index means the list has no selection; the setting is left alone.
      if (v < 0) return;
      *axis_values(*p)[i] = v;
      calculate_magnetic_heading(*p);
      p->mainloop.request_redraw();
    });
  }

  // At every load: the orientation page's choice again while it is automatic. The heading was
  // computed earlier in the load, so it is computed again when the choice changes a setting.
  MainLoopState& ml = app.mainloop;
  plug_step(ml.post_load_pipeline, "orientation_scene_apply_button_actual", [](App& a) {
    if (a.calibration.orv_orientation_auto) {
      const HeadingOrientation before = current_orientation(a);
      orientation_scene_apply_button_actual(a);
      // The heading is recomputed only when re-applying changed at least one of the twelve
      // settings.
      if (!(current_orientation(a) == before)) calculate_magnetic_heading(a);
    }
    // The buttons and lists are refreshed at every load, whether or not the choice is automatic.
    colour_compass_sign_buttons(a);
  });
}

}  // namespace trevant
