/*
 * Picks a sphere of a Full magnetometry instance under a Shift + left press and flips its
 * selection. `full_mag_sphere_at` places each sample as the instance draws it and keeps the one
 * nearest the press within the reach, mapping its sample index to a sphere index.
 * `scene_full_mag_press` tries the engaged instance first, then the other created ones. The first
 * sphere found within the selection table has its byte flipped. Its instance is engaged and the
 * indicators are recoloured.
 */
#include "scene_input/scene_full_mag_input.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app.h"
#include "render/frame/scene_panels.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/builders/full_mag_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

std::optional<std::int64_t> full_mag_sphere_at(std::span<const float> xyz, std::int64_t per_sphere,
                                               const Visualisation& v, ScenePt p, double reach) {
  // No sphere for a non-positive `per_sphere`, a zero, negative or NaN reach, or a non-finite
  // point.
  if (per_sphere <= 0 || !(reach > 0) || !std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  // As drawn: the instance's place, then its turn (column-major), then its scale.
  const Matrix4f t = instance_turn(v);
  const double k = v.scale;
  // Starting at reach squared keeps only points strictly inside the reach; on a tie the earlier
  // sample stays.
  double best = reach * reach;
  std::optional<std::int64_t> sphere;
  // Floats past the last whole triple are ignored.
  const std::size_t n = xyz.size() / 3;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = xyz[3 * i], y = xyz[3 * i + 1], z = xyz[3 * i + 2];
    // Only x and y are compared: the point's depth plays no part.
    const double dx = v.pos_x + k * (t[0] * x + t[4] * y + t[8] * z) - p.x;
    const double dy = v.pos_y + k * (t[1] * x + t[5] * y + t[9] * z) - p.y;
    const double d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      // Samples run sphere by sphere: with 50 to a sphere, sample 73 lies in sphere 1.
      sphere = static_cast<std::int64_t>(i) / per_sphere;
    }
  }
  return sphere;
}

bool scene_full_mag_press(App& app, const SceneMouse& m, ScenePt p) {
  if (!m.shift || !(m.buttons & kMouseLeft) || !app.vis3d.opengl_new_system_enable) return false;
  VisModelState& vm = app.vis3d;
  FullMagState& s = app.builders.full_mag;
  const int created = std::min(vm.myVizCreated, static_cast<int>(vm.myViz.size()));
  // The engaged instance first, where two lie over each other.
  const int engaged = vm.which_3d_engaged - 1;
  // j = -1 visits the engaged slot first; the loop then skips that slot, and with nothing engaged
  // (-1) the first pass is skipped.
  for (int j = -1; j < created; ++j) {
    const int slot = j < 0 ? engaged : j;
    if (slot < 0 || slot >= created || (j >= 0 && slot == engaged)) continue;
    const Visualisation& v = vm.myViz[static_cast<std::size_t>(slot)];
    if (v.type != kFullMagType || !v.all_mag_loaded || v.hidden) continue;
    const std::optional<std::int64_t> k =
        full_mag_sphere_at(full_mag_spaced(s, v), s.all_mag_sphere_data_size, v, p, kFullMagPickReach);
    // An index past the selection table passes over this instance and goes on to the next.
    if (!k || static_cast<std::size_t>(*k) >= s.all_mag_loaded_select.size()) continue;
    std::uint8_t& chosen = s.all_mag_loaded_select[static_cast<std::size_t>(*k)];
    // Any non-zero byte becomes 0, and 0 becomes 1.
    chosen = chosen != 0 ? 0 : 1;
    vm.which_3d_engaged = slot + 1;
    all_mag_selected_indicators(app, slot);  // tick marks and points in their new colours
    return true;
  }
  return false;
}

}  // namespace trevant
