// What the dead-reckoning view (instance type 11) writes and places in the scene, from the
// instance's settings and the bounds its last build kept: the common transform, the grid labels
// in degrees or metres with their axis titles, the text-orientation labels, the side plots'
// places, the drift arrow and the colours fixed for the view. Pure; the GL side is
// dead_reckoning_scene_gl.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "render/frame/widgets.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

// The whole-file cloud drawn in the box (all_mag_alignment): the magnetometer when channel_x is 2
// or 3, else the acceleration.
bool dr_cloud_is_magnetometer(const Visualisation& v);
// The factor that brings the cloud's largest finite component to 1 (1 for an empty or zero cloud).
double dr_cloud_scale(std::span<const float> xyz);

// Translate to (x, y, z), turn by angle_x about x, -angle_y about y, -angle_z about z (degrees),
// scale by `scale`.
struct DrSceneTransform {
  double x = 0, y = 0, z = 0;
  double angle_x = 0, angle_y = 0, angle_z = 0;
  double scale = 1;
};
// The frame's scene depth: -(perspective_far - 2) / 2 in perspective, else -6.
double dr_scene_depth(bool perspective, int perspective_far);
DrSceneTransform dr_scene_transform(const Visualisation& v, bool perspective, int perspective_far);

// A grid line of the box at `at` (-1 west or south ... 1 east or north) and its label.
struct DrGridLabel {
  double at = 0;
  std::string text;
};
struct DrSceneAxes {
  std::vector<DrGridLabel> east, north;  // along x and along y
  std::vector<DrGridLabel> up;           // along z (`at` in box units, the floor -vertical scale)
  std::string east_title, north_title;
  std::string vertical_title;  // empty on a flat track
};
// The box divided as the build's scale rounding gave (`dr_axis_divisions`, at least 1). In the
// metres display mode the lines are labelled 0 ... `dr_axis_metres` metres from the west and south
// edges; otherwise with the longitude and latitude there, in `dr_label_decimals` places (the
// box's longitudes unstretched about its middle). In 3-D the vertical axis is labelled at the
// rounded height axis's divisions that fall within the box (`dr_height_axis_floor` upwards in
// steps of `dr_height_axis_metres` / `dr_height_axis_divisions`), or at its floor and top with the
// track's lowest and highest heights when the heights span less than a metre; depths read
// downwards.
DrSceneAxes dr_scene_axes(const Visualisation& v);

// The text-orientation labels: "1 - " ... "8 - " along the south side and "1A - " ... "8E - " at
// the grid positions of rows A (south) to E (north), in box coordinates.
struct DrPlacedText {
  double x = 0, y = 0;
  std::string text;
};
std::vector<DrPlacedText> dr_text_orientation_labels();

// The side plots: 0 the VeDBA against GPS speed plot (at pos_x + 2.7 scale), 1 the bearing and
// range error plot (shifted by the side-plot offsets, scaled by the side-plot size), 2 the height
// graph (below the error plot). Centre and half size in scene units.
struct DrSidePlot {
  double x = 0, y = 0, half = 0;
};
DrSidePlot dr_side_plot(const Visualisation& v, int which);

// Axis titles of the side plots.
inline constexpr const char* kDrVedbaAxisTitle = "VeDBA, g";
inline constexpr const char* kDrSpeedAxisTitle = "GPS speed m/s";
inline constexpr std::array<const char*, 3> kDrErrorPlotTitles{"Time", "Bearing (G) error", "Range (R) error"};
// The height graph's title by its mode (1 time, 2 distance); empty otherwise.
std::string dr_height_graph_title(int mode);

// The hover flag of the drift control among the menu's hover flags (`which_3d_dr_ready`).
inline constexpr const char* kDrWindControlItem = "wind_vector_control";
// The hints written beside the drift control while it is hovered.
inline constexpr std::array<const char*, 3> kDrDriftHints{
    "Hold Ctrl and move mouse to adjust wind/current vector",
    "Hold Shift and move mouse to adjust wind/vector control position",
    "Click small circle to select / right click anywhere to end"};

// The drift control: an arrow from the control's centre along the drift's bearing (0 north,
// clockwise), its length growing with the drift length (times the multiplier), two head strokes,
// and the two small circles (the centre and the tip) with their radius. Scene units.
struct DrDriftArrow {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::array<double, 4> head{};  // two strokes from the tip: ends (x, y) and (x, y)
  double circle_radius = 0;
};
DrDriftArrow dr_drift_arrow(const Visualisation& v);

// Colours fixed for the view.
inline constexpr Rgb kDrOverlayJoinColour{0.8f, 0.5f, 0.7f};  // the corrected overlay's joining strip
inline constexpr Rgb kDrErrorMeanColour{0.0f, 1.0f, 0.0f};    // the error plots' mean lines
// The white-line point: white on the dark background (mode 3), black otherwise.
Rgb dr_white_line_point_colour(int background_mode);

// The overlay fixes drawn: every `dr_gps_undersample`-th of `count` (at least every one).
std::vector<std::int32_t> dr_overlay_fixes(std::int32_t count, std::int32_t undersample);

}  // namespace trevant
