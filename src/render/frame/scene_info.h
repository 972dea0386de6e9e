// The scene's information layers without GL: the help page's lines, the label lists the instance
// menus print, the marked-event pies' slices, the selected instance's lines, the k-means panels'
// texts and the row of notices with their hover boxes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/frame/widgets.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

// ---- help page ----
inline constexpr int kHelpLines = 15;
std::span<const std::string_view, kHelpLines> help_page_lines();

// ---- label lists of the instance menus: fixed tables, built once ----
struct SceneLabelLists {
  std::vector<std::string_view> first_channel, first_channel_altitude, second_channel, second_channel_altitude,
      third_channel, height_modulation, colour_by, height_sum, vector, channel_data, side_controls,
      data_sources, height_parameters, histogram_side, sphere_side, axis_directions, housings;
};
const SceneLabelLists& scene_label_lists();
// Entry i of a list, or "" outside it.
std::string_view label_entry(std::span<const std::string_view> list, int i);

// ---- marked-event pies ----
inline constexpr int kPieSteps = 10000;  // a whole turn
struct PieSlice {
  int value = 0;            // marked-event value 0 ... 9
  int first = 0, last = 0;  // rim steps, inclusive
  bool closed = false;      // the last slice: closed at angle 0, the point (0, 1)
};
// Slices of the values whose share is above 0, each starting on the previous one's last step; a
// slice size is read only for values within `sizes` and steps stay within one turn.
std::vector<PieSlice> pie_slices(std::span<const float> shares, std::span<const std::int32_t> sizes);
// The rim point of step j: (sin a, cos a) with a = 2 pi j / 10000, pi taken as 3.1416.
ScenePt pie_rim(int step);
// Top, wall and bottom colours of a value: grey 0.5, 0.35, 0.425 for 0; marked-event colour v - 1
// (/255) times 1, 0.7, 0.85 otherwise (white for a colour outside the table).
std::array<Rgb, 3> pie_colours(int value, std::span<const std::array<std::int32_t, 3>> marked_event_colours);

// ---- selected instance ----
// The lines of the selected instance's box, from "Split origin: " to its type's own lines. Types
// without a name in the box's list take their menu names.
std::vector<std::string> selected_instance_lines(const Visualisation& v);
// The box's lower right corner (its upper left is (0.08, -0.08) from the instance).
ScenePt selected_box_corner(int type);

// ---- k-means ----
// A node value: six decimals, cut to 11 characters or padded with "0" to 11 ("1.500000000"); a
// value whose integer part does not fit is written in exponent form, padded with blanks.
inline constexpr int kKmeansValueChars = 11;
std::string kmeans_value_text(double value);
// The three values of a node line joined by four blanks.
std::string kmeans_node_line(double a, double b, double c);
// "Node StdDev" then "(n): " + the node's spread, or "0 datapoints" for a node without members;
// nothing for k <= 0. k is held to the arrays' sizes.
std::vector<std::string> kmeans_stddev_lines(int k, std::span<const float> rms, std::span<const std::int32_t> counts);

// ---- notices ----
inline constexpr double kNoticeHalfSize = 0.03;
struct NoticeInputs {
  std::span<const Visualisation> created;
  const Visualisation* engaged = nullptr;
  bool colourmap_designer = false;
  bool acc_mag_rotation_corrected = false;  // acc/mag data changed by a rotation correction
  std::array<bool, 5> hovered{};            // by notice, in the order of the table
};
struct Notice {
  double d = 0;  // below the top edge
  std::string title, full;
  bool hovered = false;
  std::string_view text() const { return hovered ? std::string_view(full) : std::string_view(title); }
};
std::vector<Notice> scene_notices(const NoticeInputs& in);
// Device-orientation axis choices (0-1 X, 2-3 Y, 4-5 Z): two of the three name the same axis.
bool orientation_axes_conflict(int a, int b, int c);
// The notice icon at (x0, y0 - d) and its hover box.
Rect notice_icon(double x0, double y0, double d);

}  // namespace trevant
