// Axis labels as glyph strings.
//
// Text in the 3-D scene is drawn glyph by glyph with the stroke font; texts that change rarely
// (the channel names offered on each axis, the orientation names, an instance's start and stop
// times, the 2-D strip's group names) are turned into glyph strings once and stored. A glyph
// string is a run of int32 cells: the glyph count n, then n glyph indices. Cells behind the n
// glyphs are not read.
//
// Each label table of a record is cut into fixed slots; label n of axis a starts at cell
// axis_cells * a + slot_cells * n and holds at most max_glyphs glyphs (33 in the 35-cell tables,
// one cell less than the slot elsewhere). Writes that would not
// fit the table (an axis beyond the table, a label beyond its axis block) are not made.
//
// Text is taken by character (UTF-8): a character the map does not know, one above 127
// included, gives one glyph 0 (the glyph of "A").
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vis3d/model/vis_table.h"

namespace trevant {

// An instance's axis labels as glyph strings (a group of the `Visualisation` record); none is set
// at creation.
struct VisLabelsKept {
  std::array<std::int32_t, 50> start_time_glyphs{};
  std::array<std::int32_t, 50> stop_time_glyphs{};
  std::vector<std::int32_t> hist_1d2d_label_glyphs;          // 10,000 when written
  std::vector<std::int32_t> dot_3d_x_label_glyphs;           // 5,000
  std::vector<std::int32_t> dot_3d_y_label_glyphs;           // 5,000
  std::vector<std::int32_t> dot_3d_z_label_glyphs;           // 5,000
  std::vector<std::int32_t> hist_3d_label_glyphs;            // 7,500
  std::vector<std::int32_t> dot_3d_colour_label_glyphs;      // 5,000
  std::vector<std::int32_t> dot_1d2d_colour_label_glyphs;    // 5,000
  std::vector<std::int32_t> ball_colour_label_glyphs;        // 5,000
  std::vector<std::int32_t> orientation_label_glyphs;        // 10,000
  std::vector<std::int32_t> orientation_device_label_glyphs; // 5,000
};

// Glyph index of a character code by the main window's character map; 0 for codes it lacks.
int form1_convert_ascii_to_font(int code);

// Shape of one label table.
struct LabelTable {
  std::vector<std::int32_t> VisLabelsKept::*field;
  int cells;           // size of the table
  int slot_cells;      // cells per label
  int max_glyphs;      // glyphs a label holds at most (after its count)
  int axis_cells;      // cells between the starts of axes a and a + 1
  int labels_per_axis; // labels an axis block holds
};

inline constexpr LabelTable kHist1d2dLabels{&VisLabelsKept::hist_1d2d_label_glyphs, 10000, 40, 39, 4000, 100};
inline constexpr LabelTable kDot3dXLabels{&VisLabelsKept::dot_3d_x_label_glyphs, 5000, 35, 33, 2500, 142};
inline constexpr LabelTable kDot3dYLabels{&VisLabelsKept::dot_3d_y_label_glyphs, 5000, 35, 33, 2500, 142};
inline constexpr LabelTable kDot3dZLabels{&VisLabelsKept::dot_3d_z_label_glyphs, 5000, 35, 33, 2500, 142};
inline constexpr LabelTable kHist3dLabels{&VisLabelsKept::hist_3d_label_glyphs, 7500, 25, 24, 2500, 100};
inline constexpr LabelTable kDot3dColourLabels{&VisLabelsKept::dot_3d_colour_label_glyphs, 5000, 35, 33, 2500, 142};
inline constexpr LabelTable kDot1d2dColourLabels{&VisLabelsKept::dot_1d2d_colour_label_glyphs, 5000, 35, 33, 2500, 142};
inline constexpr LabelTable kBallColourLabels{&VisLabelsKept::ball_colour_label_glyphs, 5000, 35, 33, 2500, 142};
inline constexpr LabelTable kOrientationLabels{&VisLabelsKept::orientation_label_glyphs, 10000, 25, 24, 2500, 100};
inline constexpr LabelTable kOrientationDeviceLabels{&VisLabelsKept::orientation_device_label_glyphs, 5000, 25,
                                                     24, 2500, 100};

// Writes the glyph string of `text` (at most max_glyphs glyphs) at `out`, which has room for
// max_glyphs + 1 cells; returns the glyph count.
int write_glyph_string(std::string_view text, std::span<std::int32_t> out);

// The generic translator: one glyph string into label n of axis a of `table` in record `v`.
// False (nothing written) when the label lies outside the table.
bool translate_label(Visualisation& v, const LabelTable& table, std::string_view text, int n, int a);

// The glyphs of label n of axis a of `table` in record `v`, as the drawing reads them: empty
// when the label lies outside the table, the table was never written, or the stored count lies
// outside 0 ... max_glyphs. Glyph codes are returned as stored (a damaged one may lie outside
// the font).
std::span<const std::int32_t> label_glyphs(const Visualisation& v, const LabelTable& table, int n, int a);
// The glyphs of a glyph string held in `cells` (count, then glyphs); empty when the count lies
// outside 0 ... cells.size() - 1.
std::span<const std::int32_t> glyph_string(std::span<const std::int32_t> cells);

// The named translators: (text, label position n, axis a, instance slot v). A slot outside the
// table writes nothing.
void translate_chars_to_number_array(VisTable& myViz, std::string_view text, int n, int a, int v);
void translate_3d_dot_x_chars_to_number_array(VisTable& myViz, std::string_view text, int n, int a, int v);
void translate_3d_dot_y_chars_to_number_array(VisTable& myViz, std::string_view text, int n, int a, int v);
void translate_3d_dot_z_chars_to_number_array(VisTable& myViz, std::string_view text, int n, int a, int v);
void translate_3d_chars_to_number_array(VisTable& myViz, std::string_view text, int n, int a, int v);
void translate_3d_col_chars_to_number_array(VisTable& myViz, std::string_view text, int n, int a, int v);
void translate_1d2d_col_chars_to_number_array(VisTable& myViz, std::string_view text, int n, int a, int v);
void translate_3d_col_ball_chars_to_number_array(VisTable& myViz, std::string_view text, int n, int a, int v);
void translate_orientation_chars_to_number_array(VisTable& myViz, std::string_view text, int n, int a, int v);
void translate_orientation_devices_chars_to_number_array(VisTable& myViz, std::string_view text, int n, int a,
                                                         int v);
// start_or_stop 0: `start_time_glyphs`, 1: `stop_time_glyphs` (49 glyphs at most).
void translate_chars_to_number_array_1d2d_startstop_timedate(VisTable& myViz, std::string_view text,
                                                             int start_or_stop, int v);
// Slot n (25 cells, 24 glyphs at most) of the 2-D strip's group-name table.
inline constexpr int kSmoothingChannelsCells = 5000;
inline constexpr int kSmoothingChannelsSlot = 25;
void translate_3d_2d_chars_to_number_array(std::vector<std::int32_t>& _3d_2d_smoothing_channels,
                                           std::string_view text, int n);

// The 48 channel names every axis list begins with; `histogram` gives the histogram wording
// ("smooth" for "smoothed").
const std::array<std::string, 48>& axis_channel_names(bool histogram);

// Label counts: the base counts and, after a rebuild, base + the differential labels stored.
struct LabelCounts {
  int opengl_1d2d_hist_x_labels = 52;
  int opengl_1d2d_hist_y_labels = 50;
  int opengl_3d_hist_xyz_labels = 48;
  int opengl_3d_dot_x_labels = 51;
  int opengl_3d_dot_y_labels = 51;
  int opengl_3d_dot_z_labels = 50;
  int opengl_3d_dotplot_colour_labels = 51;
  int opengl_3d_ball_colour_labels = 49;
  int opengl_1d2d_dotplot_colour_labels = 50;
  friend bool operator==(const LabelCounts&, const LabelCounts&) = default;
};

// The counts with `differentials` differential channels, each held to the labels its block
// can store.
LabelCounts label_counts(int differentials);

// The rebuilds, each filling its lists in all slots of `myViz`. `differentials` are the items
// of the differential channels' view list; item k is labelled "Diff " + its text. A list stops
// at its block's last label.
void reconstruct_1d2d_hist_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials);
void reconstruct_3d_hist_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials);
void reconstruct_3d_dotplot_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials);
void reconstruct_3d_dotplot_colour_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials);
void reconstruct_1d2d_dotplot_colour_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials);
void reconstruct_3d_ball_colour_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials);
void reconstruct_orientation_Axes_labels_new_vis(VisTable& myViz);

// All six rebuilds; returns the counts held to the labels stored.
LabelCounts reconstruct_all_axes_labels(VisTable& myViz, std::span<const std::string> differentials);

}  // namespace trevant
