// The fix density of the full GPS sync drawn at the foot of the values overlay: one column per
// bin of the 451-bin histogram (fixes counted over the whole file), scaled to the fullest bin,
// with the place of the trace view in the file marked and a caption naming the fullest bin's
// count and the fixes in the view. Drawn once "Perform full GPS sync for histogram" has run.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <opencv2/core/types.hpp>

namespace cv {
class Mat;
}

namespace trevant {

class App;

// Rows of the overlay the strip takes, caption included.
inline constexpr int kFixDensityStripHeight = 64;

// The strip's rows at the foot of an overlay `height` pixels high, or 0 when none is drawn.
int gps_fix_density_rows(const App& app, int height);

// Draws the histogram's columns into `area` of `image`: bin b spans columns
// area.x + b * area.width / bins to the next bin's start - 1 (at least one column), its height
// count / fullest * area.height from the area's foot, in green. `view_first` and `view_last` (0
// to 1, the view's place in the file) are marked by yellow lines over the area's height.
void draw_fix_density(cv::Mat& image, const cv::Rect& area, std::span<const std::int32_t> bins, double view_first,
                      double view_last);

// The strip's caption: the fullest bin's count and the fixes the trace view spans (the latest fix
// at or before its first and its last event; 0 before the first fix).
std::string gps_fix_density_caption(const App& app);

// The strip under the overlay's rows (image ptr5), when the full sync has run.
void draw_gps_fix_density(App& app);

}  // namespace trevant
