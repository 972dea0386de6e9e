// The GPS plate drawn into an image: a table of 38 fixes from `coord_ctr` beside a plan view of
// the track, buttons along the bottom edge and a scroll strip between them. Positions are taken
// relative to the image centre (cx, cy). The hit tests and the mouse-flag table are pure so that
// clicks can be checked without a window.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "gps/fix_table.h"
#include "gps/gps_plate_state.h"

namespace trevant {

struct GpsPlateImage {
  cv::Mat ptr;
};

inline constexpr const char* kGpsWindow = "gps";
inline constexpr int kGpsPlateRows = 38;
inline constexpr int kGpsPlanSide = 460;

// The code the window's mouse handler stores for the event flags (left 1, Ctrl 8, Shift 16,
// Alt 32); -1 for flags the plate does not use.
int gps_plate_mouse_code(int flags);

// The drawn buttons and strips.
enum class GpsPlateHit {
  None, ShowRemoved, Resync, Update, JoinLines, Clear, ScrollArrow, Save, LinkExtremes, Close, ScrollStrip,
  PlanView, Table,
};
GpsPlateHit gps_plate_hit(int x, int y, int width, int height);

// The table's first row for a scroll position: 0 to the fixes beyond one screenful.
std::int64_t gps_plate_first_row(int select_pos, int height, std::int64_t fixes);
// The fix under a point of the table, or -1 past the last fix.
std::int64_t gps_plate_fix_at(int y, int select_pos, int height, int line_spacing, std::int64_t fixes);
// The scroll position that puts `row` first.
int gps_plate_pos_for_row(std::int64_t row, int height, std::int64_t fixes);

// What the drawing reads beside the plate state: the selection and the work copies of the
// rotated offsets (resized here), the link of the fix range and the "Multi?" box.
struct GpsPlateView {
  const FixTable* table = nullptr;
  const std::vector<std::int32_t>* selected = nullptr;
  std::vector<double>* rotated = nullptr;  // gps_long_lat_height_rotated
  std::vector<double>* thinned = nullptr;  // gps_thinned_list
  bool link_extremes = false;
  bool multi_on = false;
};

// Draws the whole plate into `image` (made at the plate size when it differs); sets `coord_ctr`
// and `GPS_coords_thinned`.
void draw_gps_plate_image(cv::Mat& image, GpsPlateState& p, const GpsPlateView& v);

// Point of the plan view (460 x 460) for rotated offsets (x', y').
cv::Point gps_plan_point(double xr, double yr, double diff, const GpsPlateState& p);

}  // namespace trevant
