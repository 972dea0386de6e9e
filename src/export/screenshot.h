// The trace screenshot: trace image 1 as a TIFF file named by the shared output rule.
#pragma once

namespace trevant {

class App;

inline constexpr const char* kScreenshotTag = "_screenshot_";
inline constexpr const char* kScreenshotExtension = ".tif";

// Writes trace image 1 ("drawing") to <output folder>/<split file>_screenshot_<counter>.tif through
// a temporary file and a rename, asking before it replaces a file; advances the counter when it
// was written. False when there is no image yet, the user declined, or the write failed (said so).
bool save_screenshot(App& app);

}  // namespace trevant
