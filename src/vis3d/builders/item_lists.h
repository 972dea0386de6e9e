// The channel lists of the older 3-D plots: the 1-D/2-D histogram's x and y channels with its
// switch, and the x, y and z channels of the 3-D graph. Each offers the 48 channels every axis
// list begins with (the histogram adds its own entries) and, after them, one entry per processed
// differential channel ("Diff " and the differential's view name).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/control.h"

namespace trevant {

inline constexpr const char* kLegacy3dListsGroup = "Channels of the older 3-D plots";
inline constexpr int kLegacy3dBaseChannels = 48;

struct Legacy3dItemLists {
  explicit Legacy3dItemLists(platform::ControlRegistry& r);
  Legacy3dItemLists(const Legacy3dItemLists&) = delete;
  Legacy3dItemLists& operator=(const Legacy3dItemLists&) = delete;

  platform::ComboBox opengl_box4_1d2d_histplot_x;  // 1-D/2-D histogram, x channel
  platform::ComboBox opengl_box4_1d2d_histplot_y;  // 1-D/2-D histogram, y channel
  platform::CheckBox opengl_box4_1d2d_histplot_cb; // 1-D/2-D histogram on
  platform::ComboBox opengl_even_select_3d_graph_combo_x, opengl_even_select_3d_graph_combo_y,
      opengl_even_select_3d_graph_combo_z;
};

// The items of the lists: `base` holds the first 48 channel names (more are ignored), `views`
// the view names of the processed differentials.
struct Legacy3dItems {
  std::vector<std::string> histogram_x;  // base, "PPAM", "PPAM Smoothed", "Time", "Consecutiveness of nodes", diffs
  std::vector<std::string> histogram_y;  // base, "PPAM", "PPAM Smoothed", diffs
  std::vector<std::string> graph;        // base, diffs (each of x, y and z)
};
Legacy3dItems legacy_3d_items(std::span<const std::string> base, std::span<const std::string> views);

// Fills the lists with `items`, unticks the histogram and selects the first item of each list.
void set_legacy_3d_items(Legacy3dItemLists& lists, const Legacy3dItems& items);

}  // namespace trevant
