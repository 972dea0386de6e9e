// The 2-D strip of the 3-D scene without GL: where the view's events, the fractions of the strip's
// extent, the strided rows of the vertex arrays, the bookmark bands, the split navigator's cells,
// the strip's buttons, sliders and lists, the values table's rows and the help lines lie, and the
// texts they show. The drawing (strip_2d_gl.h) and the scene's mouse handlers (hit tests) both
// use these functions, so what is drawn is what is clicked. All places are scene units.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/scene_frame_state.h"
#include "render/frame/widgets.h"

namespace trevant {

// ---- the window ----
// a = width / height; the scene's left and right edges and top, from the pixel sizes halved as
// whole numbers. A height below 1 counts as 1.
struct StripFrame {
  double a = 0, xl0 = 0, xr0 = 0, yt0 = 0;
  double xa() const { return xl0 + 0.08; }  // left button column
  double xb() const { return xr0 - 0.16; }  // right button column
  double xc() const { return -1.49 * a + 0.06; }  // channel list
  double xs() const { return xa() - 0.06; }  // slider tracks
};
StripFrame strip_frame(int width, int height);

// ---- strip coordinates ----
// Traces and bands: translate (X0, y, z) and scale (s, sy, 1).
double strip_x0(double a, double trace_width, double trace_left);
double strip_scale(double a, double trace_width);
// Event i of the view Left ... Right at u = ((i - Left) / (N - 1) - 0.5) 4, N = Right - Left + 1;
// a one-event view puts its event at -2 (no division by zero).
double strip_u(std::int64_t i, std::int64_t left, std::int64_t right);
// A fraction f of the strip's extent, under scale (a / 1.5, 1, 1).
double strip_fraction_x(double f, double trace_width, double trace_left);
// The fraction at x (the inverse), and the scale a / 1.5 from those x to the scene's.
double strip_fraction_at(double x, double trace_width, double trace_left);
inline double strip_fraction_scale(const StripFrame& f) { return f.a / 1.5; }
// The strip's extent in the scene: its left-most and right-most x (X(0) and X(1) drawn).
struct StripExtent {
  double left = 0, right = 0;
};
StripExtent strip_extent(const StripFrame& f, double trace_width, double trace_left);
// Moving and widening the strip ("strip position"): the `_3d_2d_trace_left` that puts its left
// end at scene x with its width kept, and the `_3d_2d_trace_width` that puts its right end at x
// with its left end kept. Both keep the whole strip inside the scene's left and right edges and
// at least kMinStripExtent wide; a non-finite x keeps the value.
inline constexpr double kMinStripExtent = 0.25;
float strip_trace_left_at(const StripFrame& f, double x, double trace_width, double trace_left);
float strip_trace_width_at(const StripFrame& f, double x, double trace_width, double trace_left);

// ---- strided rows ----
inline constexpr double kSubsampleWidthFactor = 0.8887;
inline constexpr int kMaxSubsampleStep = 31;
// k = (Right - Left) / (width 0.8887) held to 1 ... 31 while sub-sampling is on, else 1.
int subsample_step(bool enabled, std::int64_t left, std::int64_t right, int width);
// True when the view is wider than the sub-sampling threshold (the view bar turns orange).
bool subsampled_view(bool enabled, std::int64_t left, std::int64_t right, int width);
// Strided vertices j = first ... first + count - 1 (array vertex j k) of strip row r: first is
// ceil((Left + r n) / k), count (Right - Left + 1) div k, bounded so no vertex lies past the row
// (r + 1) n or past the `vertices` the array holds. Empty for a bad row, step or view.
struct StridedRange {
  std::int64_t first = 0, count = 0;
};
StridedRange strip_row_range(int row, std::int64_t left, std::int64_t right, std::int64_t target_events, int k,
                             std::size_t vertices);

// ---- bookmark bands ----
inline constexpr std::int32_t kOverlappingBookmarks = 65535;
struct BandRun {
  std::int64_t i0 = 0, i1 = 0;  // first and last event
  std::int32_t v = 0;           // bookmark number + 1, or 65535 where bookmarks overlap
};
// Runs of channel 56 over events Left ... Right - 2, each extending while its value stays, up to
// Right - 1; events past the channel end the scan.
std::vector<BandRun> bookmark_band_runs(std::span<const std::int32_t> bookmark_numbers, std::int64_t left,
                                        std::int64_t right);
// The band of a run: u(i0) ... u(i1), 1.0 wide for a one-event run.
struct BandSpan {
  double u0 = 0, u1 = 0;
};
BandSpan band_span(const BandRun& run, std::int64_t left, std::int64_t right);
// Bottom and top of the bands from the two ends, swapped so bottom <= top; equal ends give 0.1.
struct BandHeight {
  double bottom = 0, top = 0;
};
BandHeight band_height(double end1, double end2);
// The run's band in the scene: x0 + s u0 ... x0 + s u1 over the band's height, with the strip's
// x0 and s of frame f. The drawing and the mouse's hit tests both use it.
Rect bookmark_band_rect(const StripFrame& f, const Strip2dState& s, const BandRun& run, std::int64_t left,
                        std::int64_t right);
// The marked-event band across the strip's view: X0 - 2 s ... X0 + 2 s (its records' x run from -2
// to just under 2) between its two ends (`_3d_marked_events_end1` and `_end2`, in either order),
// with the strip's x0 and s of frame f. The drawing places the band by it.
Rect marked_event_band_rect(const StripFrame& f, const Strip2dState& s, double end1, double end2);
// The band's colour (alpha 0.5): by bookmark (its colour, entry v - 1), by category (the category
// at the run's first event, colours / 255), else (0.2, 0.2, 1). A run of 65535, a bookmark beyond
// the store and a category outside 0 ... 13 take (0.2, 0.2, 1).
struct BandColourInputs {
  bool by_bookmark = false, by_category = false;
  // Bookmark b's colour (b from 0); nullopt for a bookmark the store does not hold.
  std::function<std::optional<Rgb>(std::int64_t b)> bookmark_colour;
  std::span<const std::array<std::int32_t, 3>> category_colours;
};
Rgba band_colour(const BandRun& run, std::int32_t category, const BandColourInputs& in);

// ---- the bookmark read-out ----
// The seven (or six) lines at the mouse. The duration reads "n/a" at a rate of 0; a category
// outside the names gives an empty name.
std::vector<std::string> bookmark_readout_lines(const Strip2dState& s, std::span<const std::string> category_names,
                                                int freq_det_val_value, std::int64_t split_val);
// The y of the read-out's first line at the mouse's y: the lines run down 0.06 apart, lifted so
// that the last stays above the view bar at the scene's bottom, below the bands.
inline constexpr double kReadoutLineStep = 0.06;
double readout_first_line_y(double mouse_y, std::size_t lines, const StripFrame& f);
// The panel the read-out's lines lie on, written at `size` from (x, first_y) down a step a line:
// the read-out sits over the strip's traces, which would otherwise run through its letters.
Rect readout_panel(std::span<const std::string> lines, double x, double first_y, double size);

// ---- split navigator ----
// Upper-row cell k (splits 2k + 1) and lower-row cell k (splits 2k + 2, shifted half a cell).
Rect navigator_upper_cell(int k, std::int64_t files);
Rect navigator_lower_cell(int k, std::int64_t files);
// The cell of a split counted from 0 (even: upper cell value / 2; odd: lower cell (value - 1) / 2);
// none for no files, a negative split or one beyond the file's 2F - 1 splits.
std::optional<Rect> navigator_split_cell(std::int64_t split_from_0, std::int64_t files);
inline constexpr Rect kNavigatorPanel{-1.2, 0.1, 1.2, 0.75};
inline constexpr std::array<ScenePt, 3> kNavigatorLeftArrow{{{-1.06, 0.6}, {-1.06, 0.4}, {-1.18, 0.5}}};
inline constexpr std::array<ScenePt, 3> kNavigatorRightArrow{{{1.06, 0.6}, {1.06, 0.4}, {1.18, 0.5}}};
inline constexpr ScenePt kNavigatorLoad{0.5, 0.2}, kNavigatorCancel{-0.5, 0.2};
inline constexpr double kNavigatorButtonHalfWidth = 0.2, kNavigatorButtonHalfHeight = 0.05;
// The split (counted from 0) whose cell holds (x, y); none outside the cells.
std::optional<std::int64_t> navigator_split_at(double x, double y, std::int64_t files);
// The box around an arrow (left or right) and a button ("Load split", "Cancel") as drawn.
Rect navigator_arrow_rect(bool right);
Rect navigator_button_rect(ScenePt centre, bool hovered);

// ---- position box ----
// "% display: " (never negative), "% total:  ", "Split #:  " and the view's place in the whole
// recording. No events, no total or no split leave the bar out and read 0.
struct PositionBox {
  std::array<std::string, 3> lines;
  ScenePt first_line;       // lines at y - 0.04 each after the first
  Rect outline;
  std::optional<Rect> bar;  // filled part
};
PositionBox position_box(const StripFrame& f, std::int64_t left, std::int64_t right, std::int64_t target_events,
                         std::int64_t total_events, std::int64_t split_val, std::int64_t initial_events_per_file);
std::string four_significant_digits(double value);

// ---- group records ----
// Field f of group g, 0 outside the records the list holds.
float strip_field(std::span<const float> sliders, int fields, int g, int f);
// Amplitude (field 0) and offset (field 2) as the sliders show them: held to 0 ... 1.
float strip_slider_position(std::span<const float> sliders, int fields, int g, int f);

// ---- traces ----
struct StripTrace {
  int group = 0;
  int row = 0;           // strip row of graph_data_d
  int enable_field = 0;
  int colour_entry = 0;  // entry of the trace colour scheme
  bool swapped = false;  // the entry's colour with red and blue swapped
  bool amplitude_factor = false;  // sy takes field 1
  int invert_field = -1;          // none
};
// The traces of groups 0-7 and 20 in drawing order; temperature's colour entry on background mode 3.
std::span<const StripTrace> strip_traces(int background_mode);

// ---- buttons ----
enum class StripButton : std::uint8_t {
  GraphControls,
  WhiteLines,
  CreateMarkedEvents,
  SplitNavigation,
  ValuesTable,
  StripPosition,
  BookmarkBand,
  MarkedEventBand,
};
inline constexpr int kStripButtons = 8;
struct StripButtonPlace {
  ScenePt centre;
  double half_w = 0.03, half_h = 0.03;
  bool left = false, middle = false, right = false;  // mouse buttons that act on it
};
StripButtonPlace strip_button_place(StripButton b, const StripFrame& f);
// The button's rectangle as drawn (grown 10 % while hovered).
Rect strip_button_rect(StripButton b, const StripFrame& f, bool hovered);
// The hover flag of each button (`which_3d_2d_graphs_..._ready`), in StripButton order.
using StripHoverFlag = bool Strip2dState::*;
StripHoverFlag strip_button_hover_flag(StripButton b);

// What the shown strip takes of the scene, where nothing else is placed: its band of traces along
// the bottom, up to kStripAreaTop or the white lines' upper end when higher, and the column of its
// buttons at the right.
inline constexpr double kStripAreaTop = -0.55;
std::array<Rect, 2> strip_taken_areas(const StripFrame& f, const Strip2dState& s);

// ---- view bar, white lines and height handles ----
// The view bar X(Left / n) ... X(Right / n) and the whole extent's outline X(0) ... X(1), by
// -1.5 ... -1.43, under scale (a / 1.5, 1, 1); no bar without events.
inline constexpr double kViewBarBottom = -1.5, kViewBarTop = -1.43;
std::optional<Rect> view_bar(std::int64_t left, std::int64_t right, std::int64_t target_events, double trace_width,
                             double trace_left);
Rect view_bar_outline(double trace_width, double trace_left);
// A white line at position p within the view of N = Right - Left + 1 events: X(p / N); none for
// an empty view.
std::optional<double> white_line_x(double p, std::int64_t left, std::int64_t right, double trace_width,
                                   double trace_left);
// The white-line position (0 ... R - L) nearest x, the inverse of white_line_x; none for an
// empty view.
std::optional<std::int64_t> white_line_offset_at(double x, std::int64_t left, std::int64_t right, double trace_width,
                                                 double trace_left);
// A white line is taken by the mouse this far (scene units) either side of it.
inline constexpr double kWhiteLineGrab = 0.03;
// Height handles: the white lines' at xb, the marked events' and the bookmarks' at xb + 0.08.
enum class StripHandle : std::uint8_t { WhiteLines, MarkedEvents, Bookmarks };
double handle_x(StripHandle h, const StripFrame& f);
inline constexpr double kHandleTick = 0.035;
// Where the mouse takes a handle's end at height y: its tick, kHandleTick up and down.
Rect handle_end_rect(StripHandle h, const StripFrame& f, double y);

// ---- values-table list and channel list ----
inline constexpr Rect kValuesListPanel{-0.65, -0.45, 1.05, 0.48};
struct ListRow {
  int j = 0;     // -5 ... 5, 0 the middle row
  int item = 0;  // list entry or group
  ScenePt button;  // values list: the hollow button (half size 0.03)
  Rect band;
  ScenePt text;    // where the name (values list) or prefix (channel list) starts
  ScenePt name;    // channel list: where the glyph name starts
};
std::vector<ListRow> values_list_rows(int select, int list_size);
std::vector<ListRow> channel_list_rows(const StripFrame& f, int controls, int total,
                                       std::span<const std::uint8_t> enabled, double font_size);
// The channel list's prefix: "Channel " or "Disabled : " on the middle row, eight blanks on the others.
std::string_view channel_list_prefix(int j, bool enabled);
// A group's glyph name from its 25-cell slot: at most 24 glyphs, none past the table.
std::span<const std::int32_t> group_glyph_name(std::span<const std::int32_t> smoothing_channels, int g);

// ---- the locked panel ----
enum class StripSlider : std::uint8_t { Amplitude, Offset, Smoothing };
struct SliderPlace {
  Rect track, knob;
};
// `position` 0 ... 1 along the track (held there).
SliderPlace strip_slider_place(StripSlider which, const StripFrame& f, double position);
// Small button m of row 1, 2 or 3 (half size 0.02).
inline constexpr double kSmallButtonHalf = 0.02;
ScenePt small_button_centre(const StripFrame& f, int row, int m);
// Buttons a row shows: its count field held to 0 ... 3.
int small_button_count(float count_field);
// True when group c is a strip group.
bool strip_group_valid(int c);

// ---- values table ----
struct ValuesTableRow {
  int group = 0, row = 0, kind = 1;
  std::string_view label;
  double y = 0;
  bool highlighted = false, integer = false, time_row = false;
  int value_index = 0;  // running index into the group's values
};
struct ValuesTableLayout {
  double ox = 0, oy = 0;
  int rows_total = 0;  // R
  std::vector<ValuesTableRow> rows;
  // The table's backdrop (ox, oy - 0.08 R) ... (ox + 3.2, oy + 0.08), before the table's scale.
  Rect backdrop() const { return {ox, oy - 0.08 * rows_total, ox + 3.2, oy + 0.08}; }
  // The backdrop in the scene, under the table's uniform scale.
  Rect scene_backdrop(double scale) const {
    const Rect b = backdrop();
    return {std::min(b.x0, b.x1) * scale, std::min(b.y0, b.y1) * scale, std::max(b.x0, b.x1) * scale,
            std::max(b.y0, b.y1) * scale};
  }
};
inline constexpr std::array<double, 4> kValuesTableColumns{0.0, 1.2, 2.0, 2.8};  // from ox
// The shown groups (selected entry not 0) in list order with their rows (kinds and labels of the
// values table); kinds outside 1 ... 3 and missing lists count as no rows.
ValuesTableLayout values_table_layout(std::span<const std::int32_t> selected, std::span<const std::uint8_t> integer,
                                      std::span<const std::vector<std::int32_t>> kinds,
                                      std::span<const std::vector<std::string>> labels, double overlay_x,
                                      double overlay_y);
// Where the shown table is drawn and taken by the mouse: moved up, where at `scale` it would reach
// down into the strip's band (whose top is `floor`), to end kValuesTableAboveStrip above it, but
// never so far that its top leaves the view (`ceiling`); its rows' values and times would
// otherwise lie on the strip's traces.
inline constexpr double kValuesTableAboveStrip = 0.05;
ValuesTableLayout values_table_above(ValuesTableLayout t, double scale, double floor, double ceiling);
// The value columns of one row: value p, p + 1, difference, each present by the kind, with six
// decimals or the integer part; values past the group's list are empty.
std::array<std::string, 3> values_table_cells(const ValuesTableRow& r, std::span<const double> values);

// ---- help line ----
enum class StripHover : std::uint8_t {
  None,
  WhiteLines,
  BookmarkBand,
  SmoothingSlider,
  ValuesTable,
  GraphControls,
  MarkedEventBand,
  SplitNavigation,
  StripPosition,
  CreateMarkedEvents,
};
// The hovered element whose help line shows (the first hovered in the order above).
StripHover strip_hovered(const Strip2dState& s);
std::string strip_help_line(StripHover h, int marked_events_val, std::span<const std::string> marked_event_labels,
                            std::string_view bookmark_category_name);

}  // namespace trevant
