// The white lines and the values overlay.
//
// The two white lines are event offsets from the first event of the view (`Left_extreme_value`):
// `values_slider_value` (left) and `values2_slider_value` (right), kept in step with their
// sliders through the control caches. `draw_the_white_lines` draws them over the trace images
// after the painter and refills the dates and texts of the two lines; `display_overlay` prints
// the values overlay; while a split is being chosen, the split selection panel with its "Load"
// box lies over trace image 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

#include "app/overlay_state.h"  // white_line_range

namespace cv {
class Mat;
}

namespace trevant {

class App;

// Column of the white line at the given offset in a view of target_range events drawn W pixels
// wide: trunc(offset / (target_range - 1) x W), held inside the image.
int white_line_x(std::int64_t offset, std::int64_t target_range, int width);

// Adds the rows of the white-line sliders to the control caches: a move of either slider takes
// its value, marks the white lines changed and asks for a redraw of the lines only.
void register_white_line_caches(App& app);

// The colour of a cursor line at column x: black or white, whichever lies farther from the mean
// colour of the column under it (dark on the white background, white on a black one, and on a
// coloured backdrop whichever stands out more).
cv::Scalar cursor_line_colour(const cv::Mat& image, int x);

void draw_the_white_lines(App& app);

// The texts of the values overlay, one per row: the lines' positions in the split and the file,
// their dates and times and the time between them; then the value boxes' table (values at the
// lines, their difference, the range statistics), leaving out groups whose values are all 0;
// then the differential rows when they are shown on the overlay; then the hovered bookmark.
std::vector<std::string> values_overlay_rows(App& app);

// Where the overlay's two columns of rows go on an image `image_width` wide: the text scale (made
// smaller, to a readable least, when the columns would not fit side by side), each column's left
// edge and the width its rows are cut to, so the columns never overlap or pass the image's edge.
struct OverlayColumns {
  double scale = 0.35;
  int x[2] = {6, 6};
  int width[2] = {1, 1};
};
OverlayColumns overlay_columns(const std::vector<std::string>& rows, int per_column, int image_width);
// Prints the rows into the overlay image (two columns) and the notice over trace image 1.
void display_overlay(App& app);
// What the overlay window shows while the compass has taken the values' place (a middle click in
// trace image 1 switches between them).
inline constexpr const char* kValuesHiddenLines[] = {
    "The values are hidden: the compass shows on Trace image 1.",
    "A middle click in Trace image 1 shows them here again",
    "(or tick \"Values in the overlay window (else the compass)\" on the Display page).",
};
// What the trace windows' mouse settings add to trace image 1: the horizontal marker lines, the
// compass while the values overlay is off, and the zoom inset (display_overlay draws them first).
void draw_trace_window_marks(App& app);

// "Noting bookmark" / "Saving screenshot": white text (Hershey complex, scale 0.6) at
// (W/2 - 95, H/2 + 5) on a black box from (W/2 - 100, H/2 - 20) to (W/2 + 100, H/2 + 20).
void draw_trace_notice(cv::Mat& image, const std::string& text);

// The split selection panel and its "Load" box, W/2 +- 40 wide and from H/2 + 53 to H/2 + 80
// (W, H the trace image's size).
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
PixelBox split_selection_load_box(int width, int height);
void draw_split_selection_panel(App& app);

}  // namespace trevant
