// The exports the scene's mouse-down asks for: it only raises their request flags
// (`..._go` on the builders' state, and the distant-loop export's menu row under the mouse), and
// the mouse-up runs them here, once the press has ended.
#pragma once

namespace trevant {

class App;

// Runs the requested exports of instance `visual_val` (from 0; the engaged one) in their fixed
// order, each when its flag is set, and clears every flag: rose plot, 1-D histogram and
// cumulative frequency, convex hull, 3-D histogram, node-to-node paths, the cascade structure
// file, distant loops, k-means statistics, XYZ plot points, 2-D histogram (only with a y axis).
// Without such an instance the flags are cleared and nothing runs.
void run_requested_exports(App& app, int visual_val);

}  // namespace trevant
