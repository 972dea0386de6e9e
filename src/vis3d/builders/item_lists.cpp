/*
 * Builds the older 3-D plots' channel combo boxes and their switch, lays them out in two rows of
 * the 3-D view tab, and fills them from a base channel list plus one "Diff" entry per differential
 * view. legacy_3d_items only computes the item vectors and touches no control. set_legacy_3d_items
 * then pushes those vectors into a Legacy3dItemLists, so the two are called in that order.
 */
#include "vis3d/builders/item_lists.h"

#include <algorithm>

namespace trevant {

Legacy3dItemLists::Legacy3dItemLists(platform::ControlRegistry& r)
    : opengl_box4_1d2d_histplot_x(r, "opengl_box4_1d2d_histplot_x"),
      opengl_box4_1d2d_histplot_y(r, "opengl_box4_1d2d_histplot_y"),
      opengl_box4_1d2d_histplot_cb(r, "opengl_box4_1d2d_histplot_cb", "1-D/2-D histogram"),
      opengl_even_select_3d_graph_combo_x(r, "opengl_even_select_3d_graph_combo_x"),
      opengl_even_select_3d_graph_combo_y(r, "opengl_even_select_3d_graph_combo_y"),
      opengl_even_select_3d_graph_combo_z(r, "opengl_even_select_3d_graph_combo_z") {
  // Row 0 holds the histogram switch and its two channels, and row 1 the three 3-D graph channels.
  // The checkbox gets its caption from its constructor, so its row label is left empty.
  platform::place_rows("tab_3d_view", {
      {&opengl_box4_1d2d_histplot_cb, "", kLegacy3dListsGroup, 0},
      {&opengl_box4_1d2d_histplot_x, "Histogram x channel", kLegacy3dListsGroup, 0},
      {&opengl_box4_1d2d_histplot_y, "Histogram y channel", kLegacy3dListsGroup, 0},
      {&opengl_even_select_3d_graph_combo_x, "3-D graph x channel", kLegacy3dListsGroup, 1},
      {&opengl_even_select_3d_graph_combo_y, "y channel", kLegacy3dListsGroup, 1},
      {&opengl_even_select_3d_graph_combo_z, "z channel", kLegacy3dListsGroup, 1},
  });
}

Legacy3dItems legacy_3d_items(std::span<const std::string> base, std::span<const std::string> views) {
  Legacy3dItems out;
  // At most 48 names are kept: 60 given names lose their last 12, while 30 stay as 30 with no
  // padding.
  const auto first = base.first(std::min<std::size_t>(base.size(), kLegacy3dBaseChannels));
  out.graph.assign(first.begin(), first.end());
  // Each list starts as a copy of the previous one. So y is the graph list plus the two PPAM
  // entries, and x is y plus "Time" and "Consecutiveness of nodes". This keeps the fixed entries
  // ahead of the diffs appended below.
  out.histogram_y = out.graph;
  out.histogram_y.insert(out.histogram_y.end(), {"PPAM", "PPAM Smoothed"});
  out.histogram_x = out.histogram_y;
  out.histogram_x.insert(out.histogram_x.end(), {"Time", "Consecutiveness of nodes"});
  // Each view adds the same "Diff " entry to all three lists, in the order of `views`.
  for (const std::string& v : views)
    for (auto* list : {&out.histogram_x, &out.histogram_y, &out.graph}) list->push_back("Diff " + v);
  return out;
}

void set_legacy_3d_items(Legacy3dItemLists& lists, const Legacy3dItems& items) {
  const auto fill = [](platform::ComboBox& c, const std::vector<std::string>& v) {
    c.set_items(v);
    c.set_selected_index(v.empty() ? -1 : 0);
  };
  fill(lists.opengl_box4_1d2d_histplot_x, items.histogram_x);
  fill(lists.opengl_box4_1d2d_histplot_y, items.histogram_y);
  fill(lists.opengl_even_select_3d_graph_combo_x, items.graph);
  fill(lists.opengl_even_select_3d_graph_combo_y, items.graph);
  fill(lists.opengl_even_select_3d_graph_combo_z, items.graph);
  lists.opengl_box4_1d2d_histplot_cb.set_checked(false);
}

}  // namespace trevant
