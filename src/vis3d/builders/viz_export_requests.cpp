#include "vis3d/builders/viz_export_requests.h"

#include <utility>

#include "app/app.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/viz_exports.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

void run_requested_exports(App& app, int visual_val) {
  BuildersState& f = app.builders;
  const bool there = visual_val >= 0 && visual_val < app.vis3d.myVizCreated && visual_val < kVisualisationSlots;
  // Each flag is taken (and cleared) in turn, so an export that asks again runs at the next release.
  const auto run = [&](bool& flag, void (*exporter)(App&, int)) {
    if (std::exchange(flag, false) && there) exporter(app, visual_val);
  };
  run(f.which_3d_roseplot_export_histogram_ready_go, which_3d_export_roseplot_hist_data);
  run(f.which_3d_export_1d2d_export_1d_graph_and_cumu_freq_go, which_3d_export_1d2d_hist_cumu_freq);
  run(f.which_3d_1d2d_find_convex_hull_ready_export_go, which_3d_export_1d2d_hist_convex_hull);
  run(f.export_3d_hist_data_new_vis_go, export_3d_hist_data_new_vis);
  run(f.export_node_to_node_pattern_go, export_node_to_node_pattern_data_new_vis);
  // The behavioural cascade's structure file, export then import: the cascade's operations sit
  // above this library and are found by name in the builder table.
  const auto run_named = [&](bool& flag, const char* name) {
    if (!std::exchange(flag, false) || !there) return;
    if (auto it = f.builder_table.find(name); it != f.builder_table.end()) it->second(app, visual_val);
  };
  run_named(f.export_bh_structure_go, "export_bh_structure_data_new_vis");
  run_named(f.import_bh_structure_go, "import_bh_structure_data_new_vis");
  run(app.vis3d.scene.menu.which_3d_kmeans_negate_sphere_export_SD_references, export_butterfly_node_data);
  run(f.export_3d_dotplot_cluster_stats_go, export_3d_dotplot_cluster_stats_fn);
  run(f.which_3d_mouse_export_3d_point_ready_go, which_3d_3d_export);
  const bool two_d = there && app.vis3d.myViz[static_cast<std::size_t>(visual_val)].y_axis_enabled;
  if (std::exchange(f.which_3d_1d2d_hist_export_ready_go, false) && two_d) which_3d_2d_hist_export(app, visual_val);
}

}  // namespace trevant
