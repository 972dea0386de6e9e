// The scene's information layers without GL: the help page's lines, the label lists the instance
// menus print, the marked-event pies' slices, the selected instance's lines, the k-means panels'
// texts and the row of notices with their hover boxes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/frame/font.h"
#include "render/frame/widgets.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/vis_table.h"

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
// The box's lower right corner (its upper left is (0.08, -0.08) from the instance) for lines that
// fit it.
ScenePt selected_box_corner(int type);
// The box in the scene: from the corner of its type, grown right and down so that every line
// (at kSelectedTextSize from (0.09, -0.12) of the instance, kSelectedLineStep apart) ends inside.
inline constexpr double kSelectedTextSize = 0.2, kSelectedLineStep = 0.04;
Rect selected_box(const Visualisation& v, std::span<const std::string> lines);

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

// The k-means panels of an instance in info-box style: the add-node, node-mean, node-spread,
// exclude-sphere, include-sphere and loop-node boxes that its settings ask for, with their lines
// (scene units; x0, y0 the panels' origin). Nothing while the instance is hidden.
struct InfoLine {
  double x = 0, y = 0;
  std::string text;
};
struct InfoBox {
  Rect box;
  std::vector<InfoLine> lines;
};
// The panels' text size; each box reaches at least to the end of its longest line at this size.
inline constexpr double kKmeansPanelTextSize = 0.2;
std::vector<InfoBox> kmeans_panels(const Visualisation& v, double x0, double y0, double xl0);

// ---- the colour-map designer ----
inline constexpr int kDesignerBars = 999;
inline constexpr int kDesignerStopButtons = 3 * 7;  // red, green, blue of seven stops
inline constexpr int kDesignerButtons = 5;
inline constexpr double kDesignerStopHalfSize = 0.015, kDesignerButtonHalfSize = 0.03, kDesignerButtonX = 2.08;
// Bar i of the designed map: x from -2 + 4i/1000 to -2 + 4(i + 1)/1000, y 0.72 ... 0.98.
Rect designer_bar(int i);
// The centre of stop button k (stop k div 3, colour k mod 3): at the x of its stop's entry on the
// map (stop 1 at entry 0, stops 2-6 at the definition's positions, stop 7 at 999), the red one at
// y 0.69, the green at 0.66 and the blue at 0.63, below the map.
ScenePt designer_stop_button(std::span<const std::int32_t> definition, int k);
Rect designer_stop_button_rect(std::span<const std::int32_t> definition, int k, bool hovered);
// The five buttons: "Store current map", "Import map", "Export map", "Set map name", "Show custom maps".
struct DesignerButton {
  std::string_view label;
  double y = 0;
};
std::span<const DesignerButton, kDesignerButtons> designer_buttons();
Rect designer_button_rect(int i, bool hovered);
std::string designer_title(bool name_set, std::string_view name, bool instance_engaged);
// The hovered stop's values box: "Red:   ", "Green: ", "Blue:  " with the stop's three values, then
// "(0 - 255 max)". Nothing for a hovered number outside the 21 buttons.
std::vector<std::string> designer_stop_value_lines(int controls_val, std::span<const std::int32_t> definition);

// ---- colour bars ----
inline constexpr int kColourBarLines = 1000;
// The map a colour bar shows (kColourmapValues doubles): the bank's first map for correction
// hairs, the designer's map for a working-map instance, else map `colourmap_index` of the bank.
// Empty (no bar) for a map index outside 0-49 or a map beyond the arrays.
std::span<const double> colour_bar_map(const Visualisation& v, std::span<const double> bank, std::span<const double> working);
bool shows_colour_bar(const Visualisation& v);
// How far a shown colour bar's drawing reaches from its instance's centre, its texts included
// (values of up to eight characters right of the bar, the title and "Range error" above it).
inline constexpr double kColourBarBelow = 0.58, kColourBarAbove = 0.68, kColourBarRight = 0.8;
// The bar's texts: the title (may be empty) and the upper and lower values.
struct ColourBarLabels {
  std::string title, upper, lower;
  bool range_error = false;  // a dead-reckoning range-error bar: "Range error" above its values
};
ColourBarLabels colour_bar_labels(const Visualisation& v, std::span<const std::string_view> colour_by);
// The text of label n of axis a in a glyph-string table of `v` ("" where none is written).
std::string glyph_label_text(const Visualisation& v, const LabelTable& table, int n, int a);

// ---- clear places ----
// The one search for the nearest place where nothing else lies: new instances, copies, plots made
// beside the cascade and name tags all take it. `extent` is what is placed, about its centre (x0
// and y0 left of and below 0); the result is the centre nearest `wanted` at which the extent lies
// inside `within`, keeps `gap` from each of `taken` and passes `allowed` (when given); none when no
// place does. The places tried are the wanted one and those one move in x and one in y from it
// where the extent touches an edge of `within` or comes `gap` from an edge of something taken: the
// nearest clear place is always one of them.
std::optional<ScenePt> nearest_clear_place(ScenePt wanted, const Rect& extent, std::span<const Rect> taken,
                                           const Rect& within, double gap,
                                           const std::function<bool(ScenePt)>& allowed = {});
// Where nothing clear is left: the centre at which the extent lies inside `within`, clear of every
// rectangle of `keep_clear` by `gap`, and covers the least area of `cover_least` (each grown by
// `gap`), the nearest `wanted` among equals. When no place inside `within` is clear of `keep_clear`
// either, the one that covers least of both, `keep_clear` weighing a hundredfold. An extent larger
// than `within` is centred in it. `covered` (when given) receives the area covered there, 0 when
// the place is clear after all.
ScenePt least_covering_place(ScenePt wanted, const Rect& extent, std::span<const Rect> keep_clear,
                             std::span<const Rect> cover_least, const Rect& within, double gap,
                             double* covered = nullptr);
// Whether two rectangles overlap (touching edges do not).
bool rects_meet(const Rect& a, const Rect& b);

// ---- name tags ----
// "(" + (i + 1) + ") " + the name (for a dead-reckoning instance aligned to all its data, "All mag
// data" when its vector is a geomagnetism one, else "All acc data") and where the tag's bar is
// centred.
std::string name_tag_text(int i, const Visualisation& v);
// Above the instance; an instance near the top has its tag lowered so that the tag's bar stays
// clear below the global buttons' bar (whose foot lies 0.12 below the view's top edge at 1.5).
ScenePt name_tag_centre(const Visualisation& v);
// yc + 0.1 at most: the centre then at 1.335 and the outline's top, 0.035 above it, at 1.37.
inline constexpr double kNameTagHighestYc = 1.345;
inline constexpr double kNameTagCharStep = 0.037, kNameTagHalfStep = 0.02, kNameTagSize = 0.3;
// The area a tag centred at c takes: its bar's outline and its text, capitals and tails.
Rect name_tag_rect(int i, const Visualisation& v, ScenePt c);
// The least gap a tag moved to a clear place keeps from what it keeps clear of.
inline constexpr double kNameTagGap = 0.02;
// A tag's area (name_tag_rect) with the plain ground around it over a patterned backdrop: half the
// gap all round, which holds the outline's smoothed edge.
Rect name_tag_ground(const Rect& tag);
// The area an instance is drawn in, its axes' labels included: its scale about its centre (the
// start and stop times below it included where they are written), and its colour bar while shown.
Rect instance_area(const Visualisation& v);
// Where the names of an instance's axes are drawn, beyond its instance_area: the vertical axis's
// name above its top, the horizontal axis's name right of its end.
inline constexpr double kAxisLabelOut = 1.08, kAxisLabelHeight = 0.05, kAxisLabelWidth = 0.3;
std::array<Rect, 2> axis_label_areas(const Visualisation& v);
// How far a tag is put from its usual place (name_tag_centre) while room allows (twice that at most
// while it finds a clear place).
inline constexpr double kNameTagReach = 0.45;
// Where the tags of the shown, labelled instances among `created` are drawn (indexed as
// `created`; unlabelled or hidden ones keep name_tag_centre). A tag stays at name_tag_centre
// unless it lies on one of `keep_clear` (the notices, the menu, the strip), on another shown
// instance or its axes' names, on a tag placed before it, or reaches out of the view (half width
// `half_w`, top edge at `top`) or up into the global buttons' bar (a view of odd height has its
// top below 1.5: the tag is first lowered by as much); then it takes the nearest clear place
// within kNameTagReach of there (else within twice that), wholly in the view below the bar and, away from its own height
// or when lowered below the bar, not on its own instance. With none it takes the place there
// that covers least of the instances; only where that would lie on a tag or on `keep_clear`
// does it look further: the nearest clear place in the view, else the one that covers least of
// the instances, never another tag or a notice. The places depend on the instances, the
// notices, the menu and the strip alone: never on the mouse.
std::vector<ScenePt> name_tag_places(std::span<const Visualisation> created, std::span<const Rect> keep_clear,
                                     double half_w, double top);

// ---- rotation corrections ----
// "Xcorr " + third angle + " Ycorr " + second + " Zcorr " + first, six decimals.
std::string rotation_correction_line(const std::array<float, 3>& angles);
inline constexpr double kRotationCorrectionD = 0.64;  // its icon's depth below the top edge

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
// The notice icon at (x0, y0 - d) and its hover box; its text starts kNoticeTextDx right of x0,
// its baseline kNoticeBaselineDy below the icon's centre.
Rect notice_icon(double x0, double y0, double d);
inline constexpr double kNoticeTextDx = 0.05, kNoticeBaselineDy = 0.028;
// The rotation correction's two lines under its icon (at kRotationCorrectionD), at this size.
inline constexpr double kRotationCorrectionTextSize = 0.3, kRotationCorrectionLineStep = 0.08;
inline constexpr std::string_view kRotationCorrectionDragLine = "Ctrl + left-click to drag out the correction";
// The areas the notices' icons and titles (text at `font_size`) take at (x0, y0), and the
// rotation correction's lines of each created type-12 instance: name tags keep clear of them.
// `as_drawn`: a hovered notice's area holds its full text, as it is written.
std::vector<Rect> notice_areas(const NoticeInputs& in, double x0, double y0, double font_size, bool as_drawn = false);

// ---- the building sign ----
// While an instance's build is owed to the mouse's release, or runs after a frame that says so,
// the scene shows "Building (k) name ..." in a box at the middle of its top, so that a long build
// never leaves the scene still without a word.
std::string building_sign_text(int slot, const Visualisation& v);
inline constexpr double kBuildingSignTextSize = 0.4, kBuildingSignBaseline = 1.1;
// The sign's box in scene units (centred on x = 0 around its text).
Rect building_sign_box(std::string_view text);

}  // namespace trevant
