// The mouse over the scene's 2-D strip and the colour-map designer.
//
// Strip: the hover flags of its eight buttons and of the locked panel's sliders; a press on a
// button does what its help line says (graph controls: lock the panel to the listed group, Ctrl
// turns the group on or off; white lines, bookmark band, marked-event band: their height
// controls; split navigation; values table and, right, its group list; strip position; Ctrl on
// "create marked events" and right on the marked-event band paint the selected events with the
// marks value; right on the bookmark band adds a bookmark between the white lines); a drag of the
// amplitude or offset slider sets field 0 or 2 of the group's record (0 ... 1), of the smoothing
// slider field 5 (pending, field 29 = 1; with Alt applied at once, otherwise by a right click);
// the small buttons toggle the group's traces; a click on a row of the values-table group list
// steps its show flag 0 -> 1 -> 2 -> 0; dragging the view bar moves the view (the trace windows
// follow); dragging a white line moves it as the trace windows move theirs (and the values
// follow); dragging the end of a shown height handle sets that end (within the scene); while
// "strip position" is on, moving with Ctrl + Shift sets the strip's left end and with Ctrl its
// right end, its width (the strip stays within the scene); Shift +
// left drags the values table; in the split navigator a cell (or a drag over the cells) chooses a
// split, the arrows step the choice, "Load split" loads it and "Cancel" closes the navigator.
// The wheel scrolls the lists and steps the values.
//
// Designer: the hover flags of its five buttons and 21 stop buttons; "Store current map",
// "Import map" and "Export map"; dragging a stop moves its position, the wheel over a stop steps
// its colour; each change rebuilds the working map. "Set map name" opens and closes the on-screen
// keyboard: its keys, or keys typed into the window, build the name of the next stored map (the
// name box of the colour-map page, which the designer's title shows), "Del" takes a character
// off and "Ent" closes the keyboard; storing closes it too. "Show custom maps" holds or lets go.
//
// Hit tests use strip_geometry.h and scene_info.h, the places the frame draws. The entry points
// that return true have ended the change (one frame).
#pragma once

#include "render/frame/strip_geometry.h"
#include "render/frame/widgets.h"
#include "scene_input/scene_input.h"

namespace trevant {

class App;

// What the mouse holds in the strip between a press and its release (besides the sliders and the
// view bar): a white line, one end of a height handle, the values table (Shift + left) or the
// split navigator's cells.
enum class StripHold : int {
  None,
  LeftWhiteLine,
  RightWhiteLine,
  WhiteLinesEnd1,
  WhiteLinesEnd2,
  MarkedEventsEnd1,
  MarkedEventsEnd2,
  BookmarksEnd1,
  BookmarksEnd2,
  ValuesTable,
  Navigator,
};

void scene_strip_hover(App& app, ScenePt p);
bool scene_strip_press(App& app, const SceneMouse& m, ScenePt p);
// A move while a slider of the locked panel (or another strip item) is held, or with Ctrl while
// "strip position" is on.
bool scene_strip_move(App& app, const SceneMouse& m, ScenePt p);
bool scene_strip_wheel(App& app, const SceneMouse& m, ScenePt p);
void scene_strip_release(App& app);

void scene_designer_hover(App& app, ScenePt p);
bool scene_designer_press(App& app, const SceneMouse& m, ScenePt p);
// A move while a stop is held.
bool scene_designer_move(App& app, const SceneMouse& m, ScenePt p);
bool scene_designer_wheel(App& app, const SceneMouse& m, ScenePt p);
// The shown colour-map designer's drawing (map, stops, title, buttons) holds p: the wheel there
// does not reach what lies beneath.
bool scene_designer_covers(const App& app, ScenePt p);
void scene_designer_release(App& app);
// A key typed into the window: true while the designer's keyboard is open (it takes every key,
// so that A types a letter there rather than standing in for Alt).
bool scene_designer_key(App& app, const SceneKey& k);

// ---- the rules, for tests ----
// The slider position (0 ... 1) of scene x on a slider's track.
double strip_slider_fraction_at(StripSlider which, const StripFrame& f, double x);
// The view's centre event after the view bar is dragged dx scene units (a: width / height),
// within the split's `events`.
std::int32_t view_centre_after_drag(std::int32_t centre, double dx, double trace_width, double a, std::int64_t events);
// A values-table group's show flag after a click: 0 -> 1 -> 2 -> 0.
int next_show_flag(int flag);
// The map entry (0 ... 999) under scene x on the designer's bar.
int designer_entry_at(double x);
// A map name takes letters, digits, blanks, '-' and '_' (ASCII), up to 31 characters, the length
// of the menus' list entries. The names are fields of the colour-map file, where a comma or a
// semicolon would split one.
inline constexpr std::size_t kColourmapNameChars = 31;
bool colourmap_name_character(char32_t c);

}  // namespace trevant
