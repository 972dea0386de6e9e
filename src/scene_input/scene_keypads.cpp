/*
 * Handles presses and hover over the number keypads and limits panels drawn beside the engaged 3-D
 * instance. A press goes first to an open keypad. A key edits the typed string kept on
 * SceneFrameState. A press anywhere else parses that string, stores it in the field that
 * panel_field picks for the panel's chosen box, and closes the keypad. If no keypad takes the
 * press, a box on an open limits panel opens that panel's keypad, and a tick flips a threshold
 * mode; each stored change rebuilds the instance.
 */
#include "scene_input/scene_keypads.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "app/render_state.h"
#include "render/frame/scene_panels_gl.h"
#include "scene_input/scene_input.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Indices into keypad_keys() of the keys with their own editing rule; every other valid index
// appends its label.
constexpr int kKeyPoint = 9, kKeyMinus = 11, kKeyClear = 12, kKeyDelete = 13;
// The range of a field that has none, so clamping leaves every finite value as typed.
constexpr double kAnyValue = std::numeric_limits<double>::max();
constexpr double kMinBins = 1, kMaxBins = 300;

// The engaged instance and its slot, or none.
Visualisation* engaged_for_edit(App& app, int* slot = nullptr) {
  if (engaged_instance(app) == nullptr) return nullptr;
  // which_3d_engaged counts from 1, so engaged instance 1 is slot 0 of myViz.
  const int k = app.vis3d.which_3d_engaged - 1;
  if (slot != nullptr) *slot = k;
  return &app.vis3d.myViz[static_cast<std::size_t>(k)];
}

void rebuild(App& app, int k) {
  // When no rebuild callback is set, a stored value only takes effect once something else
  // rebuilds.
  if (app.vis3d.rebuild_instance) app.vis3d.rebuild_instance(app, k);
}

void close_keypad(SceneFrameState& s, const ScenePanelState& p) {
  // Resetting the box and the typed text makes the next keypad start empty.
  s.*p.keypad_open = false;
  s.*p.box = 0;
  s.which_3d_input_string.clear();
  s.which_input_3d_string_neg = false;
}

const ScenePanelState* open_keypad(const SceneFrameState& s) {
  for (const ScenePanelState& p : scene_panel_states())
    if (s.*p.keypad_open) return &p;
  return nullptr;
}

template <std::size_t N>
double* at(std::array<double, N>& a, int i) {
  // An out-of-range index gives a null field, so no write goes past the array.
  return i >= 0 && static_cast<std::size_t>(i) < N ? &a[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace

void type_keypad_key(SceneFrameState& s, int key) {
  std::string& t = s.which_3d_input_string;
  const std::span<const KeypadKey, kKeypadKeys> keys = keypad_keys();
  if (key < 0 || key >= kKeypadKeys) return;
  switch (key) {
    case kKeyClear: t.clear(); break;
    case kKeyDelete:
      if (!t.empty()) t.pop_back();
      break;
    case kKeyMinus:  // the sign goes in front, and a second minus takes it away
      if (!t.empty() && t.front() == '-')
        t.erase(0, 1);
      else
        t.insert(0, 1, '-');
      break;
    case kKeyPoint:
      // A second point is ignored, so at most one decimal point is typed.
      if (t.find('.') == std::string::npos) t += '.';
      break;
    default: t += keys[static_cast<std::size_t>(key)].label; break;
  }
  // The sign flag is recomputed after every key, so it always matches a leading minus.
  s.which_input_3d_string_neg = !t.empty() && t.front() == '-';
}

PanelField panel_field(Visualisation& v, ScenePanel panel, int box) {
  PanelField f;
  f.lo = -kAnyValue;
  f.hi = kAnyValue;
  switch (panel) {
    case ScenePanel::Limits2d3d:  // rows 4-7: the user limits of the three axes and the colour
      // Box 1 maps to index 8 and box 8 to index 15.
      if (box >= 1 && box <= 8) f.value = at(v.limits_2d3d, 7 + box);
      break;
    case ScenePanel::Hist1d2d:
      if (box >= 1 && box <= 4) f.value = at(v.limits_1d2d, 7 + box);
      if (box == 5 || box == 6) {
        // Box 5 edits the Y bin count and box 6 the X count, each held to 1 ... 300.
        f.count = box == 5 ? &v.bins_y : &v.bins_x;
        f.lo = kMinBins;
        f.hi = kMaxBins;
      }
      // With ranges locked, the user's own width is edited rather than the computed one.
      if (box == 7) f.value = v.opt_1d2d_hist_lock_ranges ? &v.user_bin_width_x : &v.bin_width_x;
      if (box == 8) f.value = v.opt_1d2d_hist_lock_ranges ? &v.user_bin_width_y : &v.bin_width_y;
      break;
    case ScenePanel::DrThreshold:  // one pair, or a pair per marked-event value after the first
      // Without marked events, box 1 maps to index 0, box 2 to 1, and later boxes map to nothing;
      // with them, box 1 maps to index 2.
      if (box >= 1) f.value = at(v.dr_threshold_coeff, v.dr_marked_events ? box + 1 : box - 1);
      if (!v.dr_marked_events && box > 2) f.value = nullptr;
      break;
    case ScenePanel::DrStart:
      if (box == 1) f.value = &v.dr_start_long;
      if (box == 2) f.value = &v.dr_start_lat;
      if (box == 3) f.value = &v.dr_start_alt;
      break;
  }
  return f;
}

namespace {

// Puts `value`, held to the field's range, into field `f`.
bool assign_panel_value(Visualisation& v, ScenePanel panel, const PanelField& f, double value) {
  // Non-finite input, or a box with no field, changes nothing and returns false, so the caller
  // skips the rebuild.
  if (!std::isfinite(value) || (f.value == nullptr && f.count == nullptr)) return false;
  const double x = std::clamp(value, f.lo, f.hi);
  if (panel == ScenePanel::DrStart) {
    // All three start coordinates are saved before any of them is overwritten.
    v.dr_start_long_stored = v.dr_start_long;
    v.dr_start_lat_stored = v.dr_start_lat;
    v.dr_start_alt_stored = v.dr_start_alt;
  }
  if (f.count != nullptr)
    *f.count = static_cast<std::int32_t>(std::trunc(x));
  else
    *f.value = x;
  return true;
}

}  // namespace

bool store_panel_value(Visualisation& v, ScenePanel panel, int box, std::string_view typed) {
  const std::optional<double> typed_value = keypad_number(typed);
  return typed_value && assign_panel_value(v, panel, panel_field(v, panel, box), *typed_value);
}

bool step_panel_value(Visualisation& v, ScenePanel panel, int box, double by) {
  const PanelField f = panel_field(v, panel, box);
  // Stepping 300 bins by +1 clamps back to 300 but still returns true; a non-finite value steps
  // from 0.
  const double now = f.value != nullptr ? *f.value : f.count != nullptr ? *f.count : 0.0;
  return assign_panel_value(v, panel, f, (std::isfinite(now) ? now : 0.0) + by);
}

bool scene_keypad_press(App& app, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  int slot = -1;
  Visualisation* v = engaged_for_edit(app, &slot);
  bool taken = false;
  if (const ScenePanelState* k = open_keypad(s)) {
    const int key = keypad_key_at(keypad_centre(k->panel, panel_origin(s, *k)), p.x, p.y);
    if (key >= 0) {
      type_keypad_key(s, key);
      return true;
    }
    // Off the keys: the typed number goes into the chosen box and the keypad closes.
    if (v != nullptr && store_panel_value(*v, k->panel, s.*k->box, s.which_3d_input_string)) rebuild(app, slot);
    close_keypad(s, *k);
    taken = true;
  }
  // With no engaged instance, the limits panels are not hit-tested at all.
  if (v == nullptr) return taken;
  for (const ScenePanelState& ps : scene_panel_states()) {
    if (!(s.*ps.limits_open)) continue;
    const LimitsPanel panel = limits_panel(ps.panel, panel_origin(s, ps), *v, app.bookmarks.bookmark_category_names);
    if (const int box = limits_box_at(panel, p.x, p.y); box > 0) {
      // Closing every keypad first keeps at most one open.
      for (const ScenePanelState& other : scene_panel_states()) close_keypad(s, other);
      s.*ps.keypad_open = true;
      s.*ps.box = box;
      return true;
    }
    if (const int tick = limits_tick_at(panel, p.x, p.y); tick > 0) {
      // The single row and the row of marked-event value 1 are class 0; value m's row class m - 1.
      const auto cls = static_cast<std::size_t>(tick - 1);
      // A class past the mode array flips nothing, yet the instance is still rebuilt.
      if (cls < v->dr_threshold_mode.size()) v->dr_threshold_mode[cls] = !v->dr_threshold_mode[cls];
      rebuild(app, slot);
      return true;
    }
  }
  return taken;
}

void scene_limits_hover(App& app, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  const Visualisation* v = engaged_instance(app);
  // The tick hover is cleared each call and set again only while the threshold panel is open.
  s.which_3d_view_dr_threshold_coeff_vedba_box_ready = 0;
  for (const ScenePanelState& ps : scene_panel_states()) {
    // Each panel's hover box is reset first, so closed panels and a missing instance show no
    // hover.
    s.*ps.box_ready = 0;
    if (v == nullptr || !(s.*ps.limits_open)) continue;
    const LimitsPanel panel = limits_panel(ps.panel, panel_origin(s, ps), *v, app.bookmarks.bookmark_category_names);
    s.*ps.box_ready = limits_box_at(panel, p.x, p.y);
    if (ps.panel == ScenePanel::DrThreshold)
      s.which_3d_view_dr_threshold_coeff_vedba_box_ready = limits_tick_at(panel, p.x, p.y);
  }
}

}  // namespace trevant
