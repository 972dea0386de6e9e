// The images of the spectrum windows, owned by the spectra state. Included only by code that
// draws.
#pragma once

#include <opencv2/core.hpp>

namespace trevant {

struct SpectraImages {
  cv::Mat ptr3;   // the spectrum, shown in "fft"
  cv::Mat ptr17;  // the spectrum with the cursor read-out, shown in "fft" after a click
  cv::Mat ptr6;   // the sweep histogram, shown in "fft_filtered_hist"
};

}  // namespace trevant
