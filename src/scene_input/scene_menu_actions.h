// What the rows of the engaged instance's menu do under the mouse. The rows and their hit test are
// the menus' own (src/render/menus): an entry's field and label list decide most actions (a flag
// toggles, a list index steps through its labels), and one table by hover flag adds the rest: the
// settings held to ranges, copy, line-up, delete, the jump of the trace view to the instance's
// data, renaming on the scene's keyboard, the sub-buttons that turn and move the instance, the
// orientation reset and the exports and imports asked for here and run on the mouse-up.
//
// A change of a setting the instance's builder reads prepares its rebuild; the mouse-up runs it
// through the builder table (the day-series builders in the day and time-of-day mode).
#pragma once

#include <array>

#include <cstdint>
#include <string>
#include <string_view>

#include "render/menus/instance_menus.h"
#include "scene_input/scene_input.h"

namespace trevant {

class App;
struct BuildersState;

enum class MenuActionKind : std::uint8_t {
  None,
  Toggle,   // the row's flag flips
  Step,     // the row's number steps by `step` within lo ... hi
  Channel,  // the row's channel (a list index) steps within 0 ... its label count - 1
  Request,  // an export or import is asked for; the mouse-up runs it
  Copy,     // the instance is copied into the next slot
  LineUp,   // every instance is lined up along the top
  ResetOrientation,
  Delete,          // the instance is removed from the scene (its slot is kept, of type 0)
  JumpToData,      // the trace view shows the instance's events
  Rename,          // the scene's keyboard opens for a new name
  RotateDrag,      // a drag from the row turns the instance
  MoveDrag,        // a drag from the row moves the instance with the mouse
  CopyLimits,      // the data limits become the user limits
  DeleteNodes,     // the k-means nodes added by hand are dropped
  NodeToNodeView,  // a node-to-node instance is made over this one
  HistogramSelection,  // a histogram's island, islands, picked bins or flagged rows become its selection (on a rebuild)
  ClearBins,           // a histogram's picked bins and flagged rows are dropped
  RestoreMarked,       // the marked events k-means wrote over are put back
};

// What follows a change of the row's setting.
enum class MenuRebuild : std::uint8_t {
  None,
  Prepared,    // the instance's builder on the mouse-up
  Recolour,    // the parallel-coordinate lines recoloured at once
  NodeToNode,  // the node-to-node paths rebuilt at once
};

struct MenuAction {
  MenuActionKind kind = MenuActionKind::None;
  double lo = 0, hi = 0, step = 0;  // Step
  // Request: the flag raised. On a Toggle row, the flag a click with Ctrl raises instead.
  bool BuildersState::* request = nullptr;
  MenuRebuild rebuild = MenuRebuild::None;
};

// The action of `e`, an entry of `section` of an instance menu.
MenuAction menu_action(const MenuEntry& e, MenuSection section);

// The labels a channel entry of an instance of `type` steps through: the label counts stored
// for the channel lists, the list's length for the other lists.
int menu_channel_count(const App& app, const MenuEntry& e, int type);

// `x` held to what the row of `e` in instance `v` accepts (its range, or 0 ... its label count
// - 1), rounded to whole numbers for whole-number fields; a value that is not finite gives the
// field's value.
double held_menu_value(const App& app, const MenuEntry& e, const Visualisation& v, double x);

// The number the entry's field holds (flags 0 or 1), 0 for an entry without one.
double menu_field_value(const MenuEntry& e, const Visualisation& v);

// A press on the engaged instance's menu: the left button does the row's action (a step up),
// the right button steps a number or channel down. True when a row lay under the mouse.
bool scene_menu_press(App& app, const SceneMouse& m, ScenePt p);
// The wheel over a row of the engaged instance's menu steps its number or channel by the
// notches and rebuilds the instance at once. True when it stepped one.
bool scene_menu_wheel(App& app, const SceneMouse& m, ScenePt p);
// The mouse-up: the rebuild a menu action or a creation prepared. True when one ran.
bool scene_menu_release(App& app);
// The instance (from 0) the next mouse-up will build, or -1: the scene shows its "Building ..."
// sign from the press on, so the frame before a long build already says what is coming.
int release_build_slot(const App& app);

// While a drag that began on the "Move sub-button" row is held, the engaged instance follows the
// mouse to scene point p. True when it moved.
bool scene_menu_drag(App& app, const SceneMouse& m, ScenePt p);

// Removes instance k (from 0) from the scene: its slot keeps its place in the table with type 0,
// nothing draws or rebuilds it, and no instance is engaged.
void delete_instance(App& app, int k);
// The trace view moves to the events of instance k (its start to its stop event).
void jump_to_instance_data(App& app, int k);

// The scene's keyboard while it names the engaged instance: a click on a key types it ("Del" takes
// the last character back, "Space" types a blank, "Ent" gives the instance the name typed, when
// there is one, and closes the keyboard); a click off the keys closes it with the name unchanged.
// True when the keyboard was open.
bool scene_name_keyboard_press(App& app, ScenePt p);
// Lights the key under p while the keyboard names an instance.
void scene_name_keyboard_hover(App& app, ScenePt p);
inline constexpr std::size_t kInstanceNameChars = 30;
// The name typed so far after key `key` (keyboard_key_label), at most kInstanceNameChars long.
std::string typed_name_after_key(std::string typed, std::string_view key);

// Placing k-means nodes by hand. While the engaged dot plot's "Add node" is on, the node being
// placed follows the mouse over the instance (in the plane through its centre facing the viewer,
// in the instance's own turned coordinates, half the axis values like its points), and a left
// click on the instance adds it: the node count grows (at most 50) and a manual-seeded plot is
// clustered again. Both true when they acted.
bool scene_kmeans_node_hover(App& app, ScenePt p);
bool scene_kmeans_node_press(App& app, const SceneMouse& m, ScenePt p);
// Ctrl + left click on the engaged 1-D/2-D histogram: the bin under the mouse (on its floor,
// seen along the view) gives its island to the "Island" row when it lies in one, else it is
// picked or unpicked for "Select bins"; with Shift too, its row is flagged or let go for "Mark
// flagged rows". True when it acted.
bool scene_histogram_pick(App& app, const SceneMouse& m, ScenePt p);
// The bin (column, row) of a histogram of bins_x by bins_y under scene point p, or -1 in each.
std::array<int, 2> histogram_bin_under(const Visualisation& v, ScenePt p);

// The point of the instance's own coordinates under scene point p, in its plane through its
// centre that faces the viewer.
std::array<double, 3> instance_point_under(const Visualisation& v, ScenePt p);

// Keeps the loops of instance `v` as its references: the per-node statistics whole, the loop
// values of the first loops_total loops the store holds.
void keep_loops_as_references(Visualisation& v);

}  // namespace trevant
