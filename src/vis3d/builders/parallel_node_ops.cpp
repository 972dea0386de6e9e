/*
 * Connects the parallel-coordinates and node-to-node builders to the app. Each build entry point
 * goes through opened, which checks the slot, needs a tracking instance and a ready split, and
 * calls follow_white_lines and clip_range before the build reads the range. The intensity adjust
 * only recolours lines already built. The registration puts both builds in the builder table by
 * name.
 */
#include "vis3d/builders/parallel_node_ops.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Tracking gate, white-line range and range clipped to the split; these two types build no time
// labels and no pools.
Visualisation* opened(App& app, int k) {
  if (k < 0 || k >= kVisualisationSlots) return nullptr;
  Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  // An instance not tracking, or a split not yet ready, is left as it is.
  if (!v.tracking || !app.store.split_ready()) return nullptr;
  follow_white_lines(app, v);
  clip_range(v, split_of(app).n);
  return &v;
}

}  // namespace

void create_parallel_coords(App& app, int k) {
  app.trace("create_parallel_coords");
  Visualisation* v = opened(app, k);
  if (!v) return;
  build_parallel_coords(split_of(app), v->start_event, v->stop_event, *v, app.builders.parallel);
}

void parallel_coordinates_intensity_adjust(App& app, int k) {
  app.trace("parallel_coordinates_intensity_adjust");
  if (k < 0 || k >= kVisualisationSlots) return;
  // No rebuild: the colours come from the lines held in app.builders.parallel, which the last
  // parallel build of any slot wrote.
  parallel_coordinates_recolour(app.vis3d.myViz[static_cast<std::size_t>(k)], app.builders.parallel);
}

void create_node_to_node_new_vis(App& app, int k) {
  app.trace("create_node_to_node_new_vis");
  Visualisation* v = opened(app, k);
  if (!v) return;
  std::vector<std::string> lines;
  // The console lines are gathered during the build and written only afterwards, in order.
  build_node_to_node({split_of(app), v->start_event, v->stop_event, &lines}, *v);
  for (const std::string& line : lines) app.console.write_line(line);
}

void register_parallel_node_builders(App& app) {
  auto& t = app.builders.builder_table;
  t["create_parallel_coords"] = [](App& a, int k) { create_parallel_coords(a, k); };
  t["create_node_to_node_new_vis"] = [](App& a, int k) { create_node_to_node_new_vis(a, k); };
}

}  // namespace trevant
