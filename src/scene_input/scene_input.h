// The mouse over the 3-D scene, without a window toolkit: the four handlers of the scene's panel
// (`panel1_MouseDown`, `panel1_MouseMove`, `panel1_MouseWheel`, `panel1_MouseUp`) and the
// window's enter and leave, over the pixel position, the buttons, the modifiers and whole wheel
// steps. The GL window (src/qt/gl_host.cpp) only forwards its events here.
//
// The handlers set the hover flags the frame reads (the global buttons' on SceneFrameState, the
// engaged instance's menu's on InstanceMenuFlags, the add menu's line), open the add menu on a
// right click over the background and create an instance from its line, and turn the engaged
// instance with the arc-ball. Hit tests use the frame's own geometry functions, so what is drawn
// is what is hit. Every handler runs the morphs and ends with one frame request.
#pragma once

#include <array>
#include <cstdint>

#include "render/frame/frame_setup.h"

namespace trevant {

class App;

enum SceneMouseButton : unsigned { kMouseLeft = 1u, kMouseRight = 2u, kMouseMiddle = 4u };

struct SceneMouse {
  int x = 0, y = 0;      // pixels from the GL window's top left
  unsigned buttons = 0;  // SceneMouseButton bits: held (move), pressed or released (down, up)
  bool ctrl = false, shift = false, alt = false;
  int wheel_steps = 0;  // whole notches, away from the user positive
};

void panel1_MouseDown(App& app, const SceneMouse& m);
void panel1_MouseMove(App& app, const SceneMouse& m);
void panel1_MouseWheel(App& app, const SceneMouse& m);
void panel1_MouseUp(App& app, const SceneMouse& m);
// A key typed into the GL window: a character, or one of the editing keys.
enum class SceneKeyKind : std::uint8_t { Character, Backspace, Enter };
struct SceneKey {
  SceneKeyKind kind = SceneKeyKind::Character;
  char32_t ch = 0;
};
// True when an open on-screen keyboard took the key (the change then asked for one frame).
bool panel1_KeyDown(App& app, const SceneKey& k);
// The mouse came into the GL window, or left it (hover flags are cleared on leaving).
void scene_mouse_enter(App& app);
void scene_mouse_leave(App& app);

// The hover flags of the global buttons in the order of `global_button_rows`.
using GlobalHoverFlag = bool SceneFrameState::*;
std::array<GlobalHoverFlag, kGlobalButtons> global_hover_flags();
// The global button (0 ... 10) whose square holds scene point (x, y), or -1.
int global_button_at(const std::array<GlobalButtonRow, kGlobalButtons>& rows, double x, double y);

}  // namespace trevant
