/*
 * Lets the mouse drag the ends of a band on one axis of the engaged parallel-coordinates instance.
 * A press finds the axis under the mouse in the instance's own plane, takes the band end nearer
 * the mouse and stores its index (0 or 1) in the scene's shared `parallel_band_end_held`. Drags
 * keep moving that end until the release sets the index back to -1, which is how the drag handler
 * knows nothing is held. Each move clamps the end to -1 ... 1 and recolours the lines through
 * parallel_coordinates_intensity_adjust.
 */
#include "scene_input/scene_parallel_input.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "render/drawing/instance_drawing.h"
#include "app/render_state.h"
#include "scene_input/scene_menu_actions.h"
#include "vis3d/builders/parallel_node_ops.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

namespace {

// The engaged instance is stored from 1 (0 for none). It is returned only when it lies within the
// created slots and is a parallel-coordinates instance that is not hidden; otherwise null.
Visualisation* engaged_parallel(App& app) {
  VisModelState& vm = app.vis3d;
  const int k = vm.which_3d_engaged - 1;
  if (k < 0 || k >= std::min(vm.myVizCreated, kVisualisationSlots)) return nullptr;
  Visualisation& v = vm.myViz[static_cast<std::size_t>(k)];
  return v.type == kParallelCoordinatesType && !v.hidden ? &v : nullptr;
}

// The point p in the lines' own units: x one per axis, y -1 ... 1 along the axes.
std::array<double, 2> axis_units(const Visualisation& v, ScenePt p) {
  const std::array<double, 3> local = instance_point_under(v, p);
  return {local[0] / kParallelXScale, local[1]};
}

void move_end(App& app, Visualisation& v, double y) {
  // The selected axis is clamped so that a stale value cannot index outside parallel_selection.
  // The end index is the 0 or 1 the press chose.
  const auto a = static_cast<std::size_t>(std::clamp(v.parallel_selected_axis, 0, kParallelAxes - 1));
  const auto end = static_cast<std::size_t>(app.vis3d.scene.parallel_band_end_held);
  v.parallel_selection[a][end] = static_cast<float>(std::clamp(y, -1.0, 1.0));
  parallel_coordinates_intensity_adjust(app, app.vis3d.which_3d_engaged - 1);
}

}  // namespace

bool scene_parallel_band_press(App& app, const SceneMouse& m, ScenePt p) {
  Visualisation* v = engaged_parallel(app);
  if (v == nullptr || !(m.buttons & kMouseLeft) || m.ctrl || m.shift || m.alt) return false;
  const auto [x, y] = axis_units(*v, p);
  // Rounding picks the nearest axis, e.g. x = -1.4 gives lround(1.1) = 1. The test below then
  // drops points farther than kParallelAxisReach from that axis, and y a little past the axis
  // ends.
  const int a = static_cast<int>(std::lround(x + 2.5));  // axis a lies at x = a - 2.5
  if (a < 0 || a >= kParallelAxes || std::abs(x - parallel_axis_x(a)) > kParallelAxisReach || std::abs(y) > 1.1)
    return false;
  v->parallel_selected_axis = a;
  const auto& band = v->parallel_selection[static_cast<std::size_t>(a)];
  // The nearer end is taken, with ties going to end 0. E.g. with band (-0.5, 0.5) and y = 0.1, the
  // distances are 0.6 and 0.4, so end 1 is taken.
  app.vis3d.scene.parallel_band_end_held = std::abs(y - band[0]) <= std::abs(y - band[1]) ? 0 : 1;
  move_end(app, *v, y);
  app.render.scene.mouse_down_selected = true;  // the drag goes on in the move handler
  return true;
}

bool scene_parallel_band_drag(App& app, ScenePt p) {
  // A drag acts only after a press took an end.
  if (app.vis3d.scene.parallel_band_end_held < 0) return false;
  Visualisation* v = engaged_parallel(app);
  // The instance stopped being an engaged, shown parallel plot during the drag. The hold is
  // dropped so that later moves stop at once.
  if (v == nullptr) {
    app.vis3d.scene.parallel_band_end_held = -1;
    return false;
  }
  move_end(app, *v, axis_units(*v, p)[1]);
  return true;
}

// After this, scene_parallel_band_drag returns false until the next press on an axis.
void scene_parallel_band_release(App& app) { app.vis3d.scene.parallel_band_end_held = -1; }

}  // namespace trevant
