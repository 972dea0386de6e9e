/*
 * Draws a strip at the foot of the values overlay image with the full GPS sync's per-bin fix
 * counts as green columns scaled to the fullest bin. Yellow marks show where the trace view lies
 * in the file, and a caption sits above the columns. draw_gps_fix_density asks
 * gps_fix_density_rows how many rows it may take, clears them, writes the caption and passes the
 * histogram to draw_fix_density. The rows are 0, and nothing is drawn, until the full sync has
 * filled its histogram and its per-event fix numbers. view_in_file adds the loaded split's place
 * in the file to the view's ends, and the caption and the marks both use it.
 */
#include "traces/overlay/gps_fix_density.h"

#include <algorithm>
#include <string>
#include <utility>

#include <opencv2/imgproc.hpp>

#include "app/app.h"
#include "gps/gps_state.h"
#include "gps/gps_sync.h"
#include "gps/gps_sync_state.h"
#include "app/mainloop_state.h"
#include "app/trace_images.h"

namespace trevant {
namespace {

// The side margin, and the height of the caption band above the columns.
constexpr int kMargin = 6, kCaptionRows = 16;
const cv::Scalar kBars(0, 200, 0), kViewMarks(0, 255, 255), kCaption(255, 255, 255), kFloor(90, 90, 90);

bool fix_density_shown(const App& app) {
  const GpsSyncState& s = app.gps.sync;
  // The per-event fix numbers must be present too, since their count is the file length that the
  // view marks divide by.
  return s.gps_full_sync_done && !s.full.gps_full_sync_gps_hist.empty() && !s.full.gps_full_sync_gps_number.empty();
}

}  // namespace

int gps_fix_density_rows(const App& app, int height) {
  // The overlay must be at least twice the strip's height: an overlay 100 pixels high gets no
  // strip.
  if (!fix_density_shown(app) || height < 2 * kFixDensityStripHeight) return 0;
  return kFixDensityStripHeight;
}

void draw_fix_density(cv::Mat& image, const cv::Rect& area, std::span<const std::int32_t> bins, double view_first,
                      double view_last) {
  if (image.empty() || bins.empty() || area.width <= 0 || area.height <= 0) return;
  const cv::Rect inside = area & cv::Rect(0, 0, image.cols, image.rows);
  // An area that reaches outside the image is not drawn at all rather than clipped.
  if (inside != area) return;
  const std::int32_t fullest = *std::max_element(bins.begin(), bins.end());
  const int n = static_cast<int>(bins.size());
  const int foot = area.y + area.height - 1;
  // The floor line goes one row below the area when the image has that row, else on the area's
  // foot.
  cv::line(image, cv::Point(area.x, foot + 1 < image.rows ? foot + 1 : foot),
           cv::Point(area.x + area.width - 1, foot + 1 < image.rows ? foot + 1 : foot), kFloor, 1);
  if (fullest > 0) {
    for (int b = 0; b < n; ++b) {
      const std::int32_t count = bins[static_cast<std::size_t>(b)];
      if (count <= 0) continue;
      // Columns are split with 64-bit products. With 4 bins over 100 columns, bin 1 spans columns
      // 25 to 49; when bins outnumber columns, several bins share one column.
      const int x0 = area.x + static_cast<int>(static_cast<std::int64_t>(b) * area.width / n);
      const int x1 = std::max(x0, area.x + static_cast<int>(static_cast<std::int64_t>(b + 1) * area.width / n) - 1);
      // Height is proportional to the fullest bin: 5 of 20 in a 40-row area gives 10 rows. Any
      // non-zero count keeps at least one row.
      const int h = std::max(1, static_cast<int>(static_cast<double>(count) / fullest * area.height));
      cv::rectangle(image, cv::Point(x0, foot - h + 1), cv::Point(x1, foot), kBars, cv::FILLED);
    }
  }
  for (double at : {view_first, view_last}) {
    // A mark past either end of the file is held on the area's first or last column.
    const int x = area.x + std::clamp(static_cast<int>(at * area.width), 0, area.width - 1);
    cv::line(image, cv::Point(x, area.y), cv::Point(x, foot), kViewMarks, 1);
  }
}

namespace {

// The view's first and last event in the file.
std::pair<std::int64_t, std::int64_t> view_in_file(const App& app) {
  const MainLoopState& ml = app.mainloop;
  // With a split loaded, its offset comes from split_start_event on the split number, raised to at
  // least 1. Otherwise the view is taken from the file's first event.
  const std::int64_t first = app.store.split_ready()
                                 ? split_start_event(std::max<std::int64_t>(ml.split_loaded_tb_value, 1),
                                                     app.store.initial_events_per_file)
                                 : 0;
  return {first + ml.Left_extreme_value, first + ml.Right_extreme_value};
}

}  // namespace

std::string gps_fix_density_caption(const App& app) {
  const GpsFullSync& full = app.gps.sync.full;
  if (full.gps_full_sync_gps_hist.empty()) return {};
  const std::int32_t fullest = *std::max_element(full.gps_full_sync_gps_hist.begin(), full.gps_full_sync_gps_hist.end());
  const auto [a, b] = view_in_file(app);
  const auto latest = [&](std::int64_t e) {
    const auto n = static_cast<std::int64_t>(full.temp_gps_number_present.size());
    // No fix numbers held: the caption shows 0.
    if (n == 0) return 0;
    return full.temp_gps_number_present[static_cast<std::size_t>(std::clamp<std::int64_t>(e, 0, n - 1))];
  };
  return "GPS fixes over the file (full sync): fullest bin " + std::to_string(fullest) + "; view: fixes " +
         std::to_string(latest(a)) + " to " + std::to_string(latest(b));
}

void draw_gps_fix_density(App& app) {
  const MainLoopState& ml = app.mainloop;
  if (!ml.images || ml.images->ptr5.empty()) return;
  cv::Mat& image = ml.images->ptr5;
  const int rows = gps_fix_density_rows(app, image.rows);
  // An image no wider than both margins gets no strip.
  if (rows == 0 || image.cols <= 2 * kMargin) return;
  app.trace("draw_gps_fix_density");
  const GpsFullSync& full = app.gps.sync.full;
  const double events = static_cast<double>(full.gps_full_sync_gps_number.size());
  // The view's place in the file.
  const auto [a, b] = view_in_file(app);
  // Events is non-zero here, since a strip is drawn only with fix numbers present. A view
  // 5000..6000 in 100000 events is marked at 0.05 and 0.06.
  const double view_first = static_cast<double>(a) / events;
  const double view_last = static_cast<double>(b) / events;
  const int top = image.rows - rows;
  cv::rectangle(image, cv::Point(0, top), cv::Point(image.cols - 1, image.rows - 1), cv::Scalar(0, 0, 0), cv::FILLED);
  cv::putText(image, gps_fix_density_caption(app), cv::Point(kMargin, top + kCaptionRows - 4), cv::FONT_HERSHEY_SIMPLEX,
              0.35, kCaption, 1, cv::LINE_AA);
  // With the 64-row strip, the columns get 64 - 16 - 3 = 45 rows below the caption.
  const cv::Rect area(kMargin, top + kCaptionRows, image.cols - 2 * kMargin, rows - kCaptionRows - 3);
  draw_fix_density(image, area, full.gps_full_sync_gps_hist, view_first, view_last);
}

}  // namespace trevant
