/*
 * Draws the GPS plate, a 1000 by 520 pixel panel centred in the image, and maps clicks on it back
 * to what was drawn there. draw_gps_plate_image lists up to kGpsPlateRows fixes from the scroll
 * position, rotates every fix's offsets into the caller's work vectors, draws the plan view into
 * its own 460 pixel square and copies it in, then adds the buttons and the scroll strip. The hit,
 * row and position functions use the same centre-relative geometry as the drawing, so a click
 * lands on the button or fix drawn under it. The scroll position and the first row are inverse
 * mappings over the 440 pixel strip.
 */
#include "gps/gps_plate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <string>

namespace trevant {
namespace {

// OpenCV takes colours in blue, green, red order, so kRed is (0, 0, 255); table rows use kGreen
// for enabled fixes and kRed for fixes marked off.
const cv::Scalar kWhite(255, 255, 255), kGreen(0, 255, 0), kRed(0, 0, 255), kFrame(120, 120, 18);

// A whole pixel coordinate; wild values (a huge magnification, no span) stay far off the image
// instead of overflowing.
int px(double v) {
  // Infinite or NaN input maps to -100000; finite input is clamped before the cast, e.g. 3.7e12
  // gives 100000 and 12.9 truncates to 12.
  if (!std::isfinite(v)) return -100000;
  return static_cast<int>(std::clamp(v, -100000.0, 100000.0));
}

// The span the plan view shows, in degrees: the larger of the track's longitude and latitude
// ranges with a margin, so the whole track (both ends of its longer side, and a track longer
// north-south than east-west) lies inside the view; a single fix has no span.
double plan_span(const FixTable& t) {
  constexpr double kMargin = 1.1;
  // Example: long_diff 0.02 and lat_diff -0.05 give 1.1 * 0.05 = 0.055 degrees; the 1e-9 floor
  // keeps gps_plan_point from dividing by zero when every fix lies at one place.
  const double d = kMargin * std::max(std::fabs(t.long_diff), std::fabs(t.lat_diff));
  return std::isfinite(d) && d > 1e-9 ? d : 1e-9;
}

// Eight significant digits in %g form, e.g. -1.23456789 becomes -1.2345679.
std::string number8(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.8g", v);
  return b;
}

// Seconds to h:mm:ss with unbounded hours, e.g. 3725 gives 1:02:05 and 90000 gives 25:00:00.
std::string clock_text(std::int32_t s) {
  char b[32];
  std::snprintf(b, sizeof b, "%d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
  return b;
}

constexpr int kFont = cv::FONT_HERSHEY_COMPLEX;

void text(cv::Mat& m, const std::string& s, int x, int y, double scale, const cv::Scalar& c) {
  cv::putText(m, s, cv::Point(x, y), kFont, scale, c, 1, cv::LINE_AA);
}

int text_width(const std::string& s, double scale) {
  int base = 0;
  return cv::getTextSize(s, kFont, scale, 1, &base).width;
}

// The largest scale up to `scale` at which `s` is at most `width` pixels wide.
double fitting_scale(const std::string& s, double scale, int width) {
  while (scale > 0.2 && text_width(s, scale) > width) scale -= 0.01;
  return scale;
}

// A clickable rectangle whose edges are offsets from the image centre, tested inclusively by
// gps_plate_hit.
struct Button {
  GpsPlateHit hit;
  int x0, x1, y0, y1;  // relative to the centre
};

// Left to right along the bottom edge, then the strip beside the table.
constexpr Button kButtons[] = {
    {GpsPlateHit::ShowRemoved, -495, -363, 240, 255}, {GpsPlateHit::Resync, -353, -248, 240, 255},
    {GpsPlateHit::Update, -244, -149, 232, 257},      {GpsPlateHit::JoinLines, -145, -65, 240, 255},
    {GpsPlateHit::ScrollArrow, -50, 0, 232, 257},     {GpsPlateHit::Clear, 80, 168, 240, 255},
    {GpsPlateHit::Save, 178, 235, 240, 255},          {GpsPlateHit::LinkExtremes, 245, 345, 240, 255},
    {GpsPlateHit::Close, 445, 495, 235, 255},         {GpsPlateHit::ScrollStrip, -40, -10, -220, 220},
    {GpsPlateHit::PlanView, 30, 490, -230, 230},      {GpsPlateHit::Table, -490, -180, -230, 230},
};

// None has no entry and falls back to the first entry, ShowRemoved.
const Button& button(GpsPlateHit h) {
  for (const Button& b : kButtons)
    if (b.hit == h) return b;
  return kButtons[0];
}

// A button with its caption inside it: on one line when it fits, else on two lines when the
// button is tall enough, else smaller.
void draw_button(cv::Mat& m, int cx, int cy, GpsPlateHit h, const std::string& caption) {
  const Button& b = button(h);
  cv::rectangle(m, cv::Point(cx + b.x0, cy + b.y0), cv::Point(cx + b.x1, cy + b.y1), cv::Scalar(90, 60, 60), cv::FILLED);
  cv::rectangle(m, cv::Point(cx + b.x0, cy + b.y0), cv::Point(cx + b.x1, cy + b.y1), kFrame, 1);
  constexpr double kScale = 0.3;
  // Captions keep 3 pixels clear at each side. Of the bottom buttons only Update and ScrollArrow
  // are 25 pixels tall, so only they can wrap onto two lines; the others, 15 or 20 tall, shrink
  // one line in 0.01 steps until it fits or the scale nears 0.2.
  const int room = b.x1 - b.x0 - 6, x = cx + b.x0 + 3;
  if (const std::size_t cut = caption.rfind(' ');
      text_width(caption, kScale) > room && b.y1 - b.y0 >= 22 && cut != std::string::npos) {
    // Splits at the last space, so "Update/remove selected" becomes "Update/remove" over
    // "selected", and both lines take the smaller of their fitting scales so they match.
    const std::string first = caption.substr(0, cut), second = caption.substr(cut + 1);
    const double s = std::min(fitting_scale(first, kScale, room), fitting_scale(second, kScale, room));
    text(m, first, x, cy + b.y0 + 10, s, kWhite);
    text(m, second, x, cy + b.y1 - 4, s, kWhite);
    return;
  }
  text(m, caption, x, cy + b.y1 - 4, fitting_scale(caption, kScale, room), kWhite);
}

// An index outside gps_enabled counts as enabled, so a fix without a flag draws green and is never
// crossed out or hidden.
bool enabled(const FixTable& t, std::int64_t i) {
  return i < 0 || static_cast<std::size_t>(i) >= t.gps_enabled.size() || t.gps_enabled[static_cast<std::size_t>(i)] != 0;
}

}  // namespace

// Uses the flag bits left 1, Ctrl 8, Shift 16, Alt 32: left alone gives 30, Alt+left 31, Ctrl+left
// 32, Alt+Ctrl with no button 33 and with left 34, Shift+left 35, Alt+Shift+Ctrl with left 37 and
// without 38. A bare move gives 0; any other mix, such as Ctrl+Shift+left, gives -1.
int gps_plate_mouse_code(int flags) {
  switch (flags) {
    case 0: return 0;
    case 1: return 30;
    case 33: return 31;
    case 9: return 32;
    case 40: return 33;
    case 41: return 34;
    case 17: return 35;
    case 57: return 37;
    case 56: return 38;
    default: return -1;
  }
}

// Returns the first rectangle in table order that holds the point, measured from the image centre.
GpsPlateHit gps_plate_hit(int x, int y, int width, int height) {
  const int dx = x - width / 2, dy = y - height / 2;
  for (const Button& b : kButtons)
    if (dx >= b.x0 && dx <= b.x1 && dy >= b.y0 && dy <= b.y1) return b.hit;
  return GpsPlateHit::None;
}

std::int64_t gps_plate_first_row(int select_pos, int height, std::int64_t fixes) {
  // range is the last possible first row; with 38 fixes or fewer it is 0 and the table never
  // scrolls.
  const std::int64_t range = std::max<std::int64_t>(fixes - kGpsPlateRows, 0);
  // The strip spans 220 above to 220 below the centre, so f runs from 0 at its top to 1 at its
  // bottom. Example: height 600, select_pos 300, 138 fixes: range 100, f = 220 / 440 = 0.5, first
  // row 50; positions off the strip clamp to 0 or range.
  const double f = static_cast<double>(220 - height / 2 + select_pos) / 440.0;
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::trunc(f * static_cast<double>(range))), 0, range);
}

std::int64_t gps_plate_fix_at(int y, int select_pos, int height, int line_spacing, std::int64_t fixes) {
  // d counts pixels from the table's top edge, 230 above the centre; with line_spacing 12 a click
  // 30 pixels below that edge gives k = 2, the fix two below the first one shown.
  const int d = y - height / 2 + 230;
  if (d < 0 || line_spacing <= 0) return -1;
  const std::int64_t k = d / line_spacing;
  // Clicks below the 38th row give -1, as do rows past the last fix when the table is short.
  if (k >= kGpsPlateRows) return -1;
  const std::int64_t fix = k + gps_plate_first_row(select_pos, height, fixes);
  return fix < fixes ? fix : -1;
}

// Inverse of gps_plate_first_row; the ceiling keeps its truncation from landing a row early.
// Example: height 600, 138 fixes, row 33: 33 * 440 / 100 = 145.2 rounds up to 146, position 80 +
// 146 = 226, and trunc(146 / 440 * 100) = trunc(33.18) gives 33 back.
int gps_plate_pos_for_row(std::int64_t row, int height, std::int64_t fixes) {
  const std::int64_t range = std::max<std::int64_t>(fixes - kGpsPlateRows, 0);
  const int top = height / 2 - 220;
  // With no scrolling range every row maps to the strip's top, and the division below never sees a
  // zero range.
  if (range == 0) return top;
  row = std::clamp<std::int64_t>(row, 0, range);
  return top + static_cast<int>(std::ceil(static_cast<double>(row) * 440.0 / static_cast<double>(range)));
}

// The rotated offset is divided by the span and scaled to the 460 pixel side, shifted by 230 and
// scaled by gps_mag / 10, so 10 leaves it unscaled; x then gains the side and the x offset, and y
// is subtracted from the y offset so a larger yr draws higher.
cv::Point gps_plan_point(double xr, double yr, double diff, const GpsPlateState& p) {
  const double sx = (xr / diff * kGpsPlanSide - 230) * p.gps_mag / 10.0;
  const double sy = (yr / diff * kGpsPlanSide - 230) * p.gps_mag / 10.0;
  return {px(sx + kGpsPlanSide + p.gps_x_offset), px(p.gps_y_offset - sy)};
}

void draw_gps_plate_image(cv::Mat& image, GpsPlateState& p, const GpsPlateView& v) {
  const FixTable& t = *v.table;
  // Sizes below 1 become 1 so cv::Mat gets a valid size; the image is remade only when size or
  // type differ, and cleared to black on every draw.
  const int W = std::max(p.gps_image_width, 1), H = std::max(p.gps_image_height, 1);
  if (image.cols != W || image.rows != H || image.type() != CV_8UC3) image = cv::Mat(H, W, CV_8UC3);
  image.setTo(cv::Scalar(0, 0, 0));
  const int cx = W / 2, cy = H / 2;
  // The fixes of the first file that the arrays hold.
  const std::int64_t n = std::clamp<std::int64_t>(
      t.GPS_coords, 0,
      static_cast<std::int64_t>(std::min({t.gps_accum_time.size(), t.gps_long_lat_height.size() / 6,
                                          t.gps_offset.size() / 2, t.gps_dist.size()})));
  // No selection vector, or an index outside it, means not selected.
  auto selected = [&](std::int64_t i) {
    return v.selected && i >= 0 && static_cast<std::size_t>(i) < v.selected->size() && (*v.selected)[static_cast<std::size_t>(i)] != 0;
  };

  cv::rectangle(image, cv::Point(cx - 500, cy - 260), cv::Point(cx + 500, cy + 260), cv::Scalar(38, 18, 18), cv::FILLED);
  cv::rectangle(image, cv::Point(cx - 500, cy - 260), cv::Point(cx + 500, cy + 260), kFrame, 1);
  // Column starts; the distance column sits a little right of the date's so that a whole date fits,
  // and every cell is drawn no wider than its column (up to the scroll strip for the last).
  const std::pair<const char*, int> titles[] = {{"Counter", -490}, {"Longitude", -430}, {"Latitude", -360},
                                                {"Alt (m)", -290},   {"Time", -230},      {"Date", -160},
                                                {"Dist (m)", -98}};
  // Column k may run to the next column's start less 4 pixels, the last up to the scroll strip at
  // -40; e.g. Longitude gets -360 - (-430) - 4 = 66 pixels.
  const auto column_room = [&titles](int k) { return (k + 1 < 7 ? titles[k + 1].second : -40) - titles[k].second - 4; };
  for (int k = 0; k < 7; ++k)
    text(image, titles[k].first, cx + titles[k].second, cy - 240, fitting_scale(titles[k].first, 0.35, column_room(k)), kWhite);

  // The table.
  p.coord_ctr = gps_plate_first_row(p.gps_plate_select_pos, H, n);
  // coord_ctr is at most n - 38 when n exceeds 38 and 0 otherwise, so rows is never negative and
  // every drawn index stays below n, the bound of each per-fix array.
  const std::int64_t rows = std::min<std::int64_t>(kGpsPlateRows, n - p.coord_ctr);
  for (std::int64_t r = 0; r < rows; ++r) {
    const std::int64_t i = p.coord_ctr + r;
    const int y = p.line_spacing * static_cast<int>(r) + cy - 220;
    const double scale = selected(i) ? 0.4 : 0.3;
    const cv::Scalar c = enabled(t, i) ? kGreen : kRed;
    const GpsDate d = t.date(i);
    // Counters are shown from 1 though indices start at 0; gps_dist is multiplied by 1000 to match
    // the metres heading.
    const std::string cells[] = {std::to_string(i + 1), number8(t.longitude(i)), number8(t.latitude(i)),
                                 number8(t.height(i)), clock_text(t.gps_accum_time[static_cast<std::size_t>(i)]),
                                 std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year),
                                 number8(t.gps_dist[static_cast<std::size_t>(i)] * 1000)};
    for (int k = 0; k < 7; ++k) text(image, cells[k], cx + titles[k].second, y, fitting_scale(cells[k], scale, column_room(k)), c);
  }

  // The plan view.
  cv::rectangle(image, cv::Point(cx + 28, cy - 232), cv::Point(cx + 492, cy + 232), cv::Scalar(15, 15, 15), cv::FILLED);
  cv::rectangle(image, cv::Point(cx + 28, cy - 232), cv::Point(cx + 492, cy + 232), kFrame, 1);
  cv::Mat plan(kGpsPlanSide, kGpsPlanSide, CV_8UC3, cv::Scalar(15, 15, 15));
  const double diff = plan_span(t);
  const double sr = std::sin(p.gps_rotation), cr = std::cos(p.gps_rotation);
  // rot receives every fix's rotated offsets as x, y pairs and thin only those of enabled fixes,
  // both rebuilt on each draw; at holds each fix's plan pixel so all later passes share one
  // projection.
  std::vector<double>& rot = *v.rotated;
  std::vector<double>& thin = *v.thinned;
  rot.assign(static_cast<std::size_t>(2 * n), 0.0);
  thin.clear();
  thin.reserve(static_cast<std::size_t>(2 * n));
  std::vector<cv::Point> at(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const double x = t.gps_offset[static_cast<std::size_t>(2 * i)], y = t.gps_offset[static_cast<std::size_t>(2 * i + 1)];
    const double xr = sr * y + cr * x, yr = cr * y - sr * x;
    rot[static_cast<std::size_t>(2 * i)] = xr;
    rot[static_cast<std::size_t>(2 * i + 1)] = yr;
    at[static_cast<std::size_t>(i)] = gps_plan_point(xr, yr, diff, p);
    if (enabled(t, i)) {
      thin.push_back(xr);
      thin.push_back(yr);
    }
  }
  p.GPS_coords_thinned = static_cast<std::int64_t>(thin.size() / 2);
  auto shown = [&](std::int64_t i) { return !p.remove_gps_points || enabled(t, i); };
  // 1. North arrow.
  {
    // The stroke runs from y -50 to +50 with its head at +50, centred at plan point (400, 400)
    // counted upward, which is pixel row 60, so unrotated it points to the top edge.
    const double arrow[5][2] = {{0, -50}, {0, 50}, {-10, 40}, {0, 50}, {10, 40}};
    cv::Point q[5];
    for (int k = 0; k < 5; ++k) {
      const double x = arrow[k][0], y = arrow[k][1];
      const double xr = sr * y + cr * x, yr = cr * y - sr * x;
      q[k] = cv::Point(px(400 + xr), px(kGpsPlanSide - (400 + yr)));
    }
    for (int k = 0; k + 1 < 5; ++k) cv::line(plan, q[k], q[k + 1], cv::Scalar(0, 255, 128), 2);
  }
  // Unlinked, hi is n - 1 and the loops skip an empty table; linked, the range is gps_first_coord
  // to gps_last_coord clamped into the fixes, and the n > 0 tests stop an empty table from using
  // the clamped 0.
  std::int64_t lo = 0, hi = n - 1;
  if (v.link_extremes) {
    lo = std::clamp<std::int64_t>(t.gps_first_coord, 0, std::max<std::int64_t>(n - 1, 0));
    hi = std::clamp<std::int64_t>(t.gps_last_coord, lo, std::max<std::int64_t>(n - 1, 0));
  }
  // 2. Joined fixes.
  if (p.join_up_lines) {
    std::int64_t prev = -1;
    for (std::int64_t i = lo; i <= hi && n > 0; ++i) {
      if (!shown(i)) continue;
      // Only shown fixes are joined, so a hidden fix is bridged by a line from the previous shown
      // fix to the next.
      if (prev >= 0) cv::line(plan, at[static_cast<std::size_t>(prev)], at[static_cast<std::size_t>(i)], cv::Scalar(0, 120, 255), 1);
      prev = i;
    }
  }
  // 3. The table's visible rows.
  for (std::int64_t i = p.coord_ctr; i + 1 < p.coord_ctr + rows; ++i)
    cv::line(plan, at[static_cast<std::size_t>(i)], at[static_cast<std::size_t>(i + 1)], kGreen, 2);
  // 4. Crosses on the fixes marked for removal.
  if (!p.remove_gps_points && !(v.link_extremes && v.multi_on)) {
    // Crosses appear only while marked fixes are still shown, and not while the range is linked
    // with several files on.
    for (std::int64_t i = lo; i <= hi && n > 0; ++i) {
      if (enabled(t, i)) continue;
      const cv::Point c = at[static_cast<std::size_t>(i)];
      cv::line(plan, c - cv::Point(10, 10), c + cv::Point(10, 10), cv::Scalar(0, 0, 200), 1);
      cv::line(plan, c + cv::Point(-10, 10), c + cv::Point(10, -10), cv::Scalar(0, 0, 200), 1);
    }
  }
  // 5. Every fix as a dot.
  for (std::int64_t i = lo; i <= hi && n > 0; ++i)
    if (shown(i)) cv::circle(plan, at[static_cast<std::size_t>(i)], 1, cv::Scalar(255, 255, 0), cv::FILLED);
  // 6. A cross on the first selected fix, else on fix 0.
  if (n > 0) {
    std::int64_t mark = 0;
    // Only rows the table shows are searched; with none selected the cross stays on fix 0.
    for (std::int64_t i = p.coord_ctr; i < p.coord_ctr + rows; ++i)
      if (selected(i)) {
        mark = i;
        break;
      }
    const cv::Point c = at[static_cast<std::size_t>(mark)];
    cv::line(plan, c - cv::Point(10, 0), c + cv::Point(10, 0), cv::Scalar(255, 55, 128), 1);
    cv::line(plan, c - cv::Point(0, 10), c + cv::Point(0, 10), cv::Scalar(255, 55, 128), 1);
  }
  // 7. Guide lines: the centre, the offsets, the magnification and the rotation.
  const cv::Scalar guide(150, 50, 50), offs(128, 128, 128), knob(255, 165, 0);
  cv::line(plan, cv::Point(230, 0), cv::Point(230, kGpsPlanSide), guide, 1);
  cv::line(plan, cv::Point(0, 230), cv::Point(kGpsPlanSide, 230), guide, 1);
  // A click stores each offset as 32 times its pixel distance from the plan centre, so dividing by
  // 32 and adding 230 puts the offset lines back on that pixel; the magnification and rotation
  // lines sit at the plan coordinates of the clicks that set them.
  const int ox = px(p.gps_x_offset / 32.0 + 230), oy = px(p.gps_y_offset / 32.0 + 230);
  cv::line(plan, cv::Point(ox, 0), cv::Point(ox, kGpsPlanSide), offs, 3);
  cv::line(plan, cv::Point(0, oy), cv::Point(kGpsPlanSide, oy), offs, 3);
  cv::line(plan, cv::Point(p.gps_mag, 0), cv::Point(p.gps_mag, kGpsPlanSide), knob, 1);
  cv::line(plan, cv::Point(0, p.gps_rot_angle), cv::Point(kGpsPlanSide, p.gps_rot_angle), knob, 1);
  const cv::Rect dest(cx + 30, cy - 230, kGpsPlanSide, kGpsPlanSide);
  // The plan is clipped to the image so a small plate copies whatever part fits. Example: a 100 by
  // 100 plate puts dest at (80, -180) and inside at (80, 0, 20, 100), copying plan columns 0 to 19
  // and rows 180 to 279.
  const cv::Rect inside = dest & cv::Rect(0, 0, W, H);
  if (inside.area() > 0) plan(cv::Rect(inside.x - dest.x, inside.y - dest.y, inside.width, inside.height)).copyTo(image(inside));

  // Buttons and the scroll strip.
  draw_button(image, cx, cy, GpsPlateHit::ShowRemoved, p.remove_gps_points ? "Reshow selected points" : "Show selected removed");
  draw_button(image, cx, cy, GpsPlateHit::Resync, "Resync to ORV data");
  draw_button(image, cx, cy, GpsPlateHit::Update, "Update/remove selected");
  draw_button(image, cx, cy, GpsPlateHit::JoinLines, p.join_up_lines ? "Un-join lines" : "Join up lines");
  draw_button(image, cx, cy, GpsPlateHit::ScrollArrow, "v 10");
  draw_button(image, cx, cy, GpsPlateHit::Clear, "Clear selected");
  draw_button(image, cx, cy, GpsPlateHit::Save, "Save GPS");
  draw_button(image, cx, cy, GpsPlateHit::LinkExtremes, v.link_extremes ? "Unlink extremes" : "Link extremes");
  draw_button(image, cx, cy, GpsPlateHit::Close, "Close");
  const Button& s = button(GpsPlateHit::ScrollStrip);
  cv::rectangle(image, cv::Point(cx + s.x0, cy + s.y0), cv::Point(cx + s.x1, cy + s.y1), cv::Scalar(60, 40, 40), cv::FILLED);
  cv::rectangle(image, cv::Point(cx + s.x0, cy + s.y0), cv::Point(cx + s.x1, cy + s.y1), kFrame, 1);
  // Clamped into the strip, so a position stored for another plate height still draws on it.
  const int knob_y = std::clamp(p.gps_plate_select_pos, cy + s.y0, cy + s.y1);
  cv::rectangle(image, cv::Point(cx + s.x0 + 2, knob_y - 4), cv::Point(cx + s.x1 - 2, knob_y + 4), cv::Scalar(200, 200, 200), cv::FILLED);
}

}  // namespace trevant
