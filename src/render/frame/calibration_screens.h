// The magnetometer calibration screens without GL: which of the four is open, the bookmarks the
// bookmark-selection screen draws and the vertices it reads for them, the wire globe, the dashed
// ring, the search map's cells, the markers of the central square, the instruction lines and the
// view buttons. The drawing (calibration_screens_gl.h) and the scene's mouse handlers use these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bookmarks/bookmark_store.h"
#include "render/frame/widgets.h"

namespace trevant {

enum class CalibrationScreen : std::uint8_t { None, Bookmarks, Ellipsoid, MultiSynth, Synth };
CalibrationScreen calibration_screen(bool bm_selection, bool max_ellipse, bool mag_synth, bool multi_mag_synth);

// ---- screen 1: bookmark selection ----
// The loaded split in whole-recording events: w0 = ((split - 1) div 2) P, plus P div 2 for an
// even split; w1 = w0 + P.
struct EventWindow {
  std::int64_t w0 = 0, w1 = 0;
};
EventWindow calibration_split_window(std::int64_t split_val, std::int64_t initial_events_per_file);
// A run of vertices of one row of `pass_data` (first vertex within the row, count).
struct VertexRun {
  std::int64_t first = 0, count = 0;
};
// The bookmarks screen 1 draws: store positions from the first to the last (in list order) whose
// start and stop lie inside the window, the enabled ones of an enabled category (both read at the
// bookmark's order number, which must lie within the store; a category outside the list counts as
// not enabled), with `mag_only` only those selected for the magnetometer correction. Each with
// the vertices it reads: from start - w0 on, stop - start - 1 of them, held within the split's
// row of `row_events` vertices (a bookmark straddling the window or a short last split reads no
// vertex of the next row); runs left empty are dropped.
struct DrawnBookmark {
  int index = 0;  // position in the store
  int colour_of = 0;  // the order number whose colour it takes
  VertexRun run;
};
std::vector<DrawnBookmark> screen1_bookmarks(std::span<const Bookmark> items, std::span<const bool> category_enabled,
                                             EventWindow window, std::int64_t row_events, bool mag_only);
// The view's events Left ... Right of a row of `row_events` vertices, held within the row.
VertexRun view_run(std::int64_t left, std::int64_t right, std::int64_t row_events);
// Row `row` (vector-major, 3 doubles per vertex) of `pass_data` with `row_events` vertices per
// row: empty when the store does not hold it whole.
std::span<const double> pass_data_row(std::span<const double> pass_data, int row, std::int64_t row_events);
inline constexpr int kMagnetometerRow = 7;

// Opaque points of one colour and size that fall on the same pixel draw the same pixels: of the
// `count` points (3 doubles each) from vertex `first`, those whose centre lands on a pixel no
// earlier point took, under `clip` (projection times modelview, column-major) in a width x height
// viewport. Points whose centre falls outside the window or the depth range are all kept.
std::vector<float> first_point_per_pixel(std::span<const double> xyz, std::int64_t first, std::int64_t count,
                                         const std::array<double, 16>& clip, int width, int height);

// ---- shapes ----
// The wire globe of radius 0.4 with n = `sphere_num_points` (held to at least 1): n + 1 latitude
// rings of 2n + 1 points, then 2n half-meridians of n + 1 points, each a line strip; pi is 3.14.
struct LineStrips {
  std::vector<float> xyz;     // 3 per point
  std::vector<int> counts;    // points per strip, in order
};
LineStrips wire_globe(int n);
// The dashed ring of radius 1: points every 0.0105 rad up to 6.2705, joined in pairs (x, y).
std::vector<float> dashed_ring();

// The radius the dashed ring and the ellipsoid screen's marker lines are drawn at about the
// screen's centre: 1, or while the strip is shown (its top at `strip_top`) less, so that they end
// kRingAboveStrip above it, and less again so that they end that far from each of `keep_clear`
// (the screen's texts and buttons) whose x span meets the ring's; never less than the central
// square's half side (0.4).
inline constexpr double kRingAboveStrip = 0.05;
double calibration_ring_radius(std::optional<double> strip_top, std::span<const Rect> keep_clear = {});

// ---- screen 2: the search map ----
// The cells of the map at speed s (held to at least 1): a and b from -179 in steps of s while
// below 180 - s; each quad from (a/180, b/180) to ((a + s)/180, (b + s)/180) reads grid cell
// (a + 179) + 360 (b + 179). A cell beyond the grid reads as not above 0.
struct SearchCell {
  int a = 0, b = 0;
  std::size_t grid = 0;
};
std::vector<SearchCell> search_map_cells(int speed);
inline constexpr std::size_t kSearchGridCells = 360 * 360;
// The same map as an image: cells x cells texels (cell (i, j) is the quad of the i-th a and the
// j-th b, row j), each the ramp colour of its grid value or grey 0.5 for one not above 0, in an
// RGB texture of texture_side (a power of two) texels a side; the map spans x0 ... x1 both ways
// (before the screen's 0.4 scale).
struct SearchMapImage {
  int cells = 0, texture_side = 1;
  double x0 = 0, x1 = 0;
  std::vector<std::uint8_t> rgb;
};
SearchMapImage search_map_image(std::span<const double> grid, int speed);
// A marker coordinate of the central square, held to +-0.4.
double square_marker(double v);

// ---- screens 3 and 4: the side boxes ----
// Two boxes right of the main view, at most +-0.8 round x 1.5, one above the other: the upper one
// sees the sphere along z (x across, y up), the lower one along y (x across, z up). The upper box's
// top lies kRingAboveStrip below the global buttons' bar (kGlobalBarDepth below the view's top
// `view_top`), at most at 1.6; both shrink about it so that the lower one ends kRingAboveStrip
// above the shown strip (its top at `strip_top`) or the view's foot; what a box shows and its
// lines' distances from its centre shrink with it (`scale`).
inline constexpr double kSideBoxX = 1.5, kSideBoxY = 0.8, kSideBoxHalf = 0.8;
struct SideBoxes {
  Rect upper, lower;
  double scale = 1;
  const Rect& box(bool up) const { return up ? upper : lower; }
  double half() const { return kSideBoxHalf * scale; }
};
SideBoxes calibration_side_boxes(std::optional<double> strip_top, double view_top);
// Where a box's two lines cross, from the box's centre, for a synthetic sphere of centre c (the
// sphere is drawn round minus its centre): (-cx, -cy) above, (-cx, cz) below, times the boxes'
// scale, held to the box.
ScenePt side_box_marker(const SideBoxes& b, bool upper, const std::array<double, 3>& c);
// The centre whose lines cross at scene point p inside a box (the inverse of side_box_marker): the
// upper box sets x and y, the lower one x and z; the third coordinate stays. None outside both boxes.
std::optional<std::array<double, 3>> side_box_centre(const SideBoxes& b, ScenePt p, const std::array<double, 3>& c);
// The lowest y the synthetic-sphere screens' main view (its points and axis lines) is drawn at:
// kRingAboveStrip above the shown strip's top; none without the strip.
std::optional<double> calibration_view_floor(std::optional<double> strip_top);

// ---- texts and buttons ----
struct InstructionLine {
  std::string text;
  double dx = 0, dy = 0;
};
struct ScreenTexts {
  std::vector<InstructionLine> lines;
  double size_factor = 1;  // of which_3d_font_size
};
// Screen 3 also names the current selection (from 0) and the number of selections.
ScreenTexts calibration_instructions(CalibrationScreen screen, int selection = 0, int selections = 0);
// The lines wrapped at blanks so that each ends before `right` (scene x) when it starts at
// `left` + its dx, at `font_size` x the texts' size factor (a character is 0.12 x the size wide).
// A line's later pieces lie one step (0.08) below each other and push the lines below them down;
// the lower block (dy of 1 or more) moves up by its own extra pieces, to stay inside the view.
inline constexpr double kInstructionLineStep = 0.08;
ScreenTexts wrap_instructions(const ScreenTexts& t, double left, double right, double font_size);
// The view buttons of a screen: centres at (0, yt0 - 0.65) and (0, yt0 - 0.73), half size 0.07 x 0.03.
inline constexpr double kViewButtonHalfWidth = 0.07, kViewButtonHalfHeight = 0.03;
// A line of a screen where it is written (scene units; its glyphs stand on y).
struct PlacedLine {
  std::string text;
  double x = 0, y = 0;
};
// Where a screen's lines are written in a view with left edge xl0 and top yt0: the instructions
// wrapped inside the view at yt0 - 0.1 - dy; `spread` (none when empty) two steps below the upper
// block from xl0 + 0.28, wrapped to end left of the view buttons; the lower block (dy of 1 or
// more) lifted, when it reaches down to `floor` (the top of the shown strip), to stand a step above
// it, but never above a step below the lines over it; lifted, its lines are wrapped to end at
// kLiftedLinesRight, left of the central square and the ring round it. The lines end at `right`
// (the synthetic-sphere screens: left of the side boxes), by default inside the view's right edge;
// a piece of the upper block that would lie on one of `buttons` (the view buttons, its letters'
// tails included) ends
// kRingAboveStrip left of it.
inline constexpr double kLiftedLinesRight = -0.5;
std::vector<PlacedLine> calibration_text_layout(const ScreenTexts& raw, const std::string& spread, double xl0, double yt0,
                                                double font_size, double floor,
                                                std::optional<double> right = std::nullopt,
                                                std::span<const Rect> buttons = {});
int calibration_view_buttons(CalibrationScreen screen);
Rect calibration_view_button(double yt0, int i, bool hovered);
// The area a placed line takes written at `size`: its capitals above y, its letters' tails below.
Rect placed_line_rect(const PlacedLine& l, double size);

}  // namespace trevant
