// The colour-map designer in the scene (declared in scene_strip_input.h).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/render_state.h"
#include "render/frame/scene_info.h"
#include "render/frame/widgets.h"
#include "scene_input/scene_dr_input.h"
#include "scene_input/scene_strip_input.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

// The designer answers while it is shown and no instance is engaged (its title asks to deselect
// one; the engaged instance's menu lies over the designer's buttons).
bool designer_shown(const App& app) {
  // Also requires the main menu to be closed. which_3d_engaged of 0 means no instance is engaged.
  return app.render.render3d && app.vis3d.opengl_new_system_enable && app.render.scene.which_3d_enable_colourmap_designer &&
         !app.vis3d.scene.which_3d_main_menu && app.vis3d.which_3d_engaged == 0;
}

// The designer button (0 ... 4) under p, or -1.
int button_at(ScenePt p) {
  // Buttons are tested in index order, and the first rectangle containing p wins.
  for (int i = 0; i < kDesignerButtons; ++i)
    if (designer_button_rect(i, false).contains(p.x, p.y)) return i;
  return -1;
}

// The stop button (0 ... 20) under p, or -1.
int stop_at(const App& app, ScenePt p) {
  // The stop rectangles depend on the current definition, so it is fetched on each call.
  const ColourmapDefinition def = app.vis3d.designer_definition();
  for (int k = 0; k < kDesignerStopButtons; ++k)
    if (designer_stop_button_rect(def, k, false).contains(p.x, p.y)) return k;
  return -1;
}

platform::TrackBar& colour_slider(App& app, int k) {
  VisModelState& m = app.vis3d;
  // Control index k packs a stop and a channel: k / 3 is the stop and k % 3 picks red, green or
  // blue. For example, k = 7 is stop 2's green slider.
  const std::size_t stop = static_cast<std::size_t>(k / 3);
  switch (k % 3) {
    case 0: return *m.opengl_colourmap_red_slider[stop];
    case 1: return *m.opengl_colourmap_green_slider[stop];
    default: return *m.opengl_colourmap_blue_slider[stop];
  }
}

// Uses the same packing as colour_slider. The int mirrors the slider's value and is rewritten
// after each slider change.
int& colour_cache(App& app, int k) {
  VisModelState& m = app.vis3d;
  const std::size_t stop = static_cast<std::size_t>(k / 3);
  switch (k % 3) {
    case 0: return m.opengl_colourmap_red_slider_val[stop];
    case 1: return m.opengl_colourmap_green_slider_val[stop];
    default: return m.opengl_colourmap_blue_slider_val[stop];
  }
}

// Stop k's position to the entry under scene x (stops 2 ... 6; the ends stay at 0 and 999).
bool move_stop(App& app, int k, double x) {
  const int stop = k / 3;
  // Stop 0 and stops past kColourmapPositions have no horizontal track. Stop s uses track s - 1,
  // so k = 6 (stop 2) moves track 1.
  if (stop < 1 || stop > kColourmapPositions) return false;
  app.vis3d.opengl_colourmap_horiz_track[static_cast<std::size_t>(stop - 1)]->set_value(designer_entry_at(x));
  hold_colourmap_positions(app);
  redraw_colourmap_bands_assign_to_colourmap(app);
  return true;
}

bool keyboard_open(const App& app) {
  return designer_shown(app) && app.render.scene.which_3d_colourmap_designer_name_map_selected;
}

// Opening starts a new name; the name box keeps what it holds until a key is typed.
void show_name_keyboard(App& app, bool open) {
  SceneFrameState& s = app.render.scene;
  s.which_3d_colourmap_designer_name_map_selected = open;
  // Clears any highlighted key so the first hover after a toggle starts unlit.
  s.which_3d_colourmap_designer_name_map_key_ready = false;
  s.which_3d_colourname_name_chars.clear();
}

// One key into the name; true when it changed something.
bool type_name_key(App& app, KeyboardAction action, char32_t c) {
  std::string& name = app.render.scene.which_3d_colourname_name_chars;
  switch (action) {
    case KeyboardAction::Type:
      // Characters outside colourmap_name_character, or past kColourmapNameChars, are refused.
      // Only ASCII passes the filter, so the narrowing to char keeps the character unchanged.
      if (!colourmap_name_character(c) || name.size() >= kColourmapNameChars) return false;
      name.push_back(static_cast<char>(c));
      break;
    case KeyboardAction::Delete:
      if (name.empty()) return false;
      name.pop_back();
      break;
    // Enter closes the keyboard and leaves the name and the maps text box as they were.
    case KeyboardAction::Enter: show_name_keyboard(app, false); return true;
    case KeyboardAction::None: return false;
  }
  VisModelState& m = app.vis3d;
  // An emptied name clears colourmap_name_set and puts kUserDefinedName back in the text box.
  m.colourmap_name_set = !name.empty();
  m.opengl_colourmap_maps_tb.set_text(name.empty() ? std::string(kUserDefinedName) : name);
  return true;
}

}  // namespace

bool colourmap_name_character(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U' ' || c == U'-' ||
         c == U'_';
}

bool scene_designer_key(App& app, const SceneKey& k) {
  if (!keyboard_open(app)) return false;
  // Any key other than Backspace or Enter counts as typing its ch, which type_name_key then
  // filters.
  const KeyboardAction action = k.kind == SceneKeyKind::Backspace ? KeyboardAction::Delete
                                : k.kind == SceneKeyKind::Enter   ? KeyboardAction::Enter
                                                                  : KeyboardAction::Type;
  if (type_name_key(app, action, k.ch)) end_scene_change(app);
  // Returns true whenever the keyboard is open, even for a refused key, so keys do not reach other
  // scene handlers while a name is being typed.
  return true;
}

int designer_entry_at(double x) {
  if (!std::isfinite(x)) return 0;
  // Maps scene x from -2 ... 2 linearly onto entries: x = -2 gives 0, x = 0 gives 500, and x = 2
  // gives 1000, clamped to kColourmapEntries - 1. A non-finite x gives 0.
  return static_cast<int>(std::clamp(std::lround((x + 2.0) / 4.0 * 1000.0), 0L, static_cast<long>(kColourmapEntries - 1)));
}

void scene_designer_hover(App& app, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  const bool shown = designer_shown(app);
  // With the designer hidden, b is -1 and every ready flag goes false.
  const int b = shown ? button_at(p) : -1;
  s.which_3d_colourmap_designer_store_map_ready = b == 0;
  s.which_3d_colourmap_designer_import_map_ready = b == 1;
  s.which_3d_colourmap_designer_export_map_ready = b == 2;
  s.which_3d_colourmap_designer_name_map_ready = b == 3;
  s.which_3d_colourmap_designer_show_custom_maps_ready = b == 4;
  // Stored as the stop index plus one, so stop_at's -1 becomes 0 for none.
  s.which_3d_colourmap_controls_val = shown ? stop_at(app, p) + 1 : 0;
  const int key = keyboard_open(app) ? keyboard_key_at(p.x, p.y) : -1;
  s.which_3d_colourmap_designer_name_map_key_ready = key >= 0;
  if (key >= 0) {
    // The key index runs row by row: key % kKeyboardColumns is its column and key /
    // kKeyboardColumns its row.
    s.which_3d_colourmap_name_x = key % kKeyboardColumns;
    s.which_3d_colourmap_name_y = key / kKeyboardColumns;
  }
}

bool scene_designer_press(App& app, const SceneMouse& m, ScenePt p) {
  if (!designer_shown(app) || !(m.buttons & kMouseLeft)) return false;
  SceneFrameState& s = app.render.scene;
  // The keyboard is tested before the buttons, so a key drawn over a button takes the press.
  if (const int key = keyboard_open(app) ? keyboard_key_at(p.x, p.y) : -1; key >= 0) {
    const KeyboardKeyMeaning meaning = keyboard_key_meaning(key);
    (void)type_name_key(app, meaning.action, static_cast<unsigned char>(meaning.typed));
    end_scene_change(app);
    return true;
  }
  switch (button_at(p)) {
    case 0:
      opengl_colourmap_add_new_actual(app);  // under the name typed, which it then forgets
      show_name_keyboard(app, false);
      break;
    case 1: opengl_colourmap_import_actual(app); break;
    case 2: opengl_colourmap_export_actual(app); break;
    // Either way show_name_keyboard empties the typed name.
    case 3: show_name_keyboard(app, !s.which_3d_colourmap_designer_name_map_selected); break;
    case 4: s.which_3d_colourmap_designer_show_custom_maps_selected = !s.which_3d_colourmap_designer_show_custom_maps_selected; break;
    default: {
      const int k = stop_at(app, p);
      // A press on no button and no stop is left to other handlers.
      if (k < 0) return false;
      // The selection is stored from 1, and hold lets scene_designer_move drag this stop until
      // scene_designer_release clears it.
      s.which_3d_colourmap_controls_val_selected = k + 1;
      s.which_3d_colourmap_controls_hold = true;
      break;
    }
  }
  end_scene_change(app);
  return true;
}

bool scene_designer_move(App& app, const SceneMouse& m, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  if (!s.which_3d_colourmap_controls_hold || !(m.buttons & kMouseLeft) || !designer_shown(app)) return false;
  // move_stop refuses the end stops, so dragging them falls through to other handlers.
  if (!move_stop(app, s.which_3d_colourmap_controls_val_selected - 1, p.x)) return false;
  end_scene_change(app);
  return true;
}

bool scene_designer_wheel(App& app, const SceneMouse& m, ScenePt p) {
  if (!designer_shown(app) || m.wheel_steps == 0) return false;
  const int k = stop_at(app, p);
  if (k < 0) return false;
  platform::TrackBar& slider = colour_slider(app, k);
  // Ctrl makes each notch ten steps: a value of 100 moved two notches up with Ctrl becomes 120.
  slider.set_value(slider.value() + m.wheel_steps * (m.ctrl ? 10 : 1));  // held to 0 ... 255
  // Read back after set_value so the cache holds the slider's value after the slider applies its
  // range.
  colour_cache(app, k) = slider.value();
  redraw_colourmap_bands_assign_to_colourmap(app);
  end_scene_change(app);
  return true;
}

bool scene_designer_covers(const App& app, ScenePt p) {
  const SceneFrameState& s = app.render.scene;
  // Unlike designer_shown, this ignores the main menu and the engaged instance, because the
  // designer is drawn in either case.
  if (!app.render.render3d || !app.vis3d.opengl_new_system_enable || !s.which_3d_enable_colourmap_designer) return false;
  // The map, its stops below it and the title above it, drawn whether or not an instance is
  // engaged; the buttons at its right.
  const ColourmapDefinition def = app.vis3d.designer_definition();
  Rect area = designer_bar(0);
  // The area spans from the first bar's left edge to the last bar's right edge, then is lowered to
  // the lowest stop button.
  area.x1 = designer_bar(kDesignerBars - 1).x1;
  for (int k = 0; k < kDesignerStopButtons; ++k) area.y0 = std::min(area.y0, designer_stop_button_rect(def, k, false).y0);
  area.y1 += 0.1;  // the title
  if (area.contains(p.x, p.y)) return true;
  for (int i = 0; i < kDesignerButtons; ++i)
    if (designer_button_rect(i, false).contains(p.x, p.y)) return true;
  return false;
}

// Ending the hold stops scene_designer_move from dragging a stop.
void scene_designer_release(App& app) { app.render.scene.which_3d_colourmap_controls_hold = false; }

}  // namespace trevant
