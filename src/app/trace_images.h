// The images of the trace windows, owned by the main loop (beside its state). Included only by code
// that draws.
#pragma once

#include <opencv2/core.hpp>

namespace trevant {

struct TraceImages {
  cv::Mat ptr;    // trace image 1, shown in "drawing"
  cv::Mat ptr30;  // trace image 2, shown in "drawing2"
  cv::Mat ptr5;   // the values overlay, shown in "overlay"
  cv::Mat ptr15;  // the fly-wire traces, shown in "Fly_wire" (averaging mode, fly-wire recordings)
};

}  // namespace trevant
