// The scene's frame-level panels without GL: the add/change menu, the four number keypads, the
// four limits panels of the engaged instance, the rotation sphere, the axis gizmo's rules, the
// turn of the instances shown by three angles and the common limits of linked instances.
//
// Every clickable element has one geometry function here (menu lines, keypad keys, value boxes
// and tick boxes); the drawing (scene_panels_gl.h) and the scene's mouse handlers use the same
// ones. All positions are scene units.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/scene_frame_state.h"
#include "render/frame/widgets.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

// ---- the add/change menu ----
inline constexpr int kVisualisationTypeCount = 16;
inline constexpr int kMainMenuLines = kVisualisationTypeCount + 1;  // 17
inline constexpr int kQuillanMenuLines = 5;
inline constexpr double kMainMenuHalfWidth = 0.43;
inline constexpr std::string_view kAddMenuHeader = "Add new visualisation";
inline constexpr std::string_view kChangeMenuHeader = "Change to visualisation";
// The menu's lines: line i of the full menu stands for type code i; in quillan mode five lines.
std::span<const std::string_view> main_menu_lines(bool quillan);
// The type code of a line, or -1 for a line outside the menu.
int main_menu_line_type(bool quillan, int line);
// The bar of line i of a menu centred at `centre`, and the line under (x, y) or -1.
RoundedBox main_menu_line_box(ScenePt centre, int line);
int main_menu_line_at(ScenePt centre, bool quillan, double x, double y);
// The add menu's lines: the type lines, with the line that says how many instances the scene can
// still make (`made` of kVisualisationSlots made so far) in place of "Removed", which adds
// nothing; in quillan mode, whose lines are all types, after the last line. The change menu keeps
// main_menu_lines.
std::vector<std::string> add_menu_lines(bool quillan, int made);
std::string instances_left_line(int made);

// ---- keypads ----
enum class ScenePanel : std::uint8_t { Limits2d3d, Hist1d2d, DrThreshold, DrStart };
inline constexpr int kKeypadKeys = 14;
inline constexpr double kKeypadHalfWidth = 0.2;
inline constexpr std::string_view kKeypadName = "Enter value";
struct KeypadKey {
  std::string_view label;
  double dx = 0, dy = 0;  // from the keypad centre
};
std::span<const KeypadKey, kKeypadKeys> keypad_keys();
// The keypad's centre: the panel origin + (0.5, -0.0375), (1.32, -0.0375) for the threshold
// keypad, (0.65, -0.0375) for the start keypad.
ScenePt keypad_centre(ScenePanel panel, ScenePt origin);
// How far right of the panel origin the panel's keypad reaches (its keys and its value line): a
// panel placed beside the menu keeps this much room so that no key lies under the menu.
double keypad_reach_right(ScenePanel panel);
RoundedBox keypad_key_box(ScenePt centre, int key);
// The key under (x, y), or -1.
int keypad_key_at(ScenePt centre, double x, double y);
// The typed text as a number in the C locale's form ("-1.5", "2e3"); none for an empty text, one
// that is not wholly a number, or one that is not finite ("1e999", "nan", "inf").
std::optional<double> keypad_number(std::string_view typed);
// The value of the typed text: 0 for an empty text or one that is not wholly a number.
double keypad_value(std::string_view typed);
// A minus has been typed: the keypad's flag, or the text starts with one.
bool keypad_minus(std::string_view typed, bool negative);
// The value line: the minus rule of the toolkit ("-0." while only a minus is typed).
std::string keypad_value_line(std::string_view typed, bool negative);

// Where each of the four panels keeps its state on SceneFrameState: its keypad's and its limits
// panel's open flags, its origin, and its chosen and hovered value boxes (from 1; 0 none).
struct ScenePanelState {
  ScenePanel panel = ScenePanel::Limits2d3d;
  bool SceneFrameState::*keypad_open = nullptr;
  bool SceneFrameState::*limits_open = nullptr;
  double SceneFrameState::*origin_x = nullptr;
  double SceneFrameState::*origin_y = nullptr;
  int SceneFrameState::*box = nullptr;
  int SceneFrameState::*box_ready = nullptr;
};
inline constexpr int kScenePanels = 4;
std::span<const ScenePanelState, kScenePanels> scene_panel_states();
ScenePt panel_origin(const SceneFrameState& s, const ScenePanelState& p);

// ---- limits panels ----
inline constexpr double kLimitsRowStep = 0.08;
inline constexpr double kLimitsFontSize = 0.3;
inline constexpr double kLimitsLabelFontSize = 0.2;
inline constexpr int kLimits2d3dRows = 8;
inline constexpr int kThresholdRows = 10;
inline constexpr std::string_view kIndividualSettingsLine = "(Individual Marked Events settings) ";
inline constexpr std::string_view kOutsideLimitsLabel = "Data outside limits";

struct LimitsRow {
  int row = 0;  // position from the top, 0 the first
  std::string label;
  double val1 = 0, val2 = 0;
  int left_box = 0, right_box = 0;  // value box numbers from 1; 0 not editable
  int tick_box = 0;                 // tick box number from 1; 0 none
  bool tick = true;                 // the tick is set (the left value shows)
  bool outside_label = false;       // "Data outside limits" 1.18 to the right
};
struct LimitsPanel {
  ScenePanel kind = ScenePanel::Limits2d3d;
  ScenePt origin;
  std::string header;
  double header_half_width = 0.55;
  // Labels start at the header bar's left end (0.27 + its half-width left of the origin, less
  // 0.02), 0.08 below their row's line, so they end before the left value box.
  ScenePt label_offset{-0.8, -0.08};
  double box_left = -0.16, box_right = 0.16, box_half_width = 0.11;  // box x from the origin
  int n_max = 6;
  bool individual = false;  // the threshold panel lists one row per marked-event value
  std::vector<LimitsRow> rows;
};
// The labels of the 2-D/3-D panel's eight rows for an instance type.
std::array<std::string_view, kLimits2d3dRows> limits_2d3d_labels(int type);
std::string_view limits_2d3d_header(int type);
// A panel for the engaged instance `v`, its top at `origin`. The threshold panel names its rows
// after the first ten of `category_names`; rows past the names given stay unnamed.
LimitsPanel limits_panel(ScenePanel kind, ScenePt origin, const Visualisation& v,
                         std::span<const std::string> category_names);
// Row positions: the label's line (the header sits on row 0's line) and the values' line.
ScenePt limits_row_line(ScenePt origin, int row);
double limits_values_y(ScenePt origin, int row);
RoundedBox limits_value_box(const LimitsPanel& p, const LimitsRow& r, bool right);
Rect limits_tick_box(const LimitsPanel& p, const LimitsRow& r);
// The area the panel's header, labels, values and tick boxes take, with a margin: its backing,
// drawn under them so that nothing behind the panel shows through its text.
Rect limits_panel_area(const LimitsPanel& p);
// The editable value box or the tick box under (x, y): its number from 1, or 0.
int limits_box_at(const LimitsPanel& p, double x, double y);
int limits_tick_at(const LimitsPanel& p, double x, double y);

// ---- instance turns ----
// Types drawn turned by their three rotation angles rather than by their rotation matrix (a
// dead-reckoning instance aligned to all magnetometer data turns by its matrix).
bool turned_by_angles(int type);
// The turn by three angles (degrees): about x by the first, then about y by minus the second and
// about z by minus the third, as GL composes them (column-major).
Matrix4f turn_by_angles(float ax, float ay, float az);
// One step of the auto-spin: instance `v` turned about the screen's x, y and z axes by the given
// degrees (its three angles for the types turned by angles; the dead-reckoning track not at all).
void spin_instance(Visualisation& v, double x_degrees, double y_degrees, double z_degrees);
// The turn the rotation sphere and the axis gizmo take for instance `v`.
Matrix4f instance_turn(const Visualisation& v);

// ---- rotation sphere ----
// The sphere is drawn while an instance is held and engaged, for types that rotate freely.
bool shows_rotation_sphere(const Visualisation& v);
// The engaged instance's sphere of the information layer (not hidden; not types 1, 4, 6, 7, 10, 16,
// a dead-reckoning instance only when aligned to all magnetometer data, no 3-D histogram in its
// alternative view), and the types that show the out-of-sphere arrows.
bool shows_engaged_sphere(const Visualisation& v);
bool shows_out_of_sphere_arrows(int type);
// The two out-of-sphere arcs (radius + 0.15, 22-66 and 202-246 degrees in 1-degree steps) with
// arrow heads at their ends, as x, y line pairs.
std::vector<float> out_of_sphere_arrows(double radius);
// The dotted sphere: half-circles of points at steps pi / (2.5 n), each turned about x by
// 180 / (2.5 n) degrees more, through 360 degrees; n is held to at least 1. x, y, z per point.
std::vector<float> rotation_sphere_points(double radius, int sphere_num_points);

// ---- axis gizmo ----
inline constexpr double kGizmoAxisLength = 0.2, kGizmoConeStart = 0.17, kGizmoConeRadius = 0.0135;
inline constexpr double kGizmoDiscRadius = 0.03, kGizmoDiscScale = 1.7, kGizmoNear = 2.0;
bool shows_axis_gizmo(const Visualisation& v);
// The gizmo's depth, -(perspective_far - 2) / 2 in whole units, and the scale that makes one unit
// at that depth as long as one unit of the orthographic scene.
double gizmo_depth(int perspective_far);
double gizmo_scale(double fov_degrees, int perspective_far);

// ---- common limits of linked instances ----
struct CommonLimits {
  bool any = false;               // some instance is linked
  std::array<double, 8> limits{};  // the first four pairs: smallest minimum, largest maximum
};
CommonLimits common_linked_limits(std::span<const Visualisation> created);

}  // namespace trevant
