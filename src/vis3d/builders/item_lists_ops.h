// What the 3-D side offers of the differential channels: after each processing run the channel
// lists of the older 3-D plots, the axis labels of every instance slot and the label counts gain
// one entry per processed differential, and the instances are rebuilt.
#pragma once

namespace trevant {

class App;

// The older 3-D plots' lists from the view names of the processed differentials; the histogram is
// unticked and each list shows its first item.
void fill_legacy_3d_item_lists(App& app);
// The lists above, then the axis labels of every instance slot and the label counts.
void rebuild_3d_item_lists(App& app);

// Fills the lists and plugs the rebuild and the differentials' sweep into the analysis hooks
// (once, from install_vis_builders).
void install_3d_item_lists(App& app);

}  // namespace trevant
