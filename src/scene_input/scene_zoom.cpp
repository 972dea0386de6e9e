#include "scene_input/scene_zoom.h"

#include <algorithm>
#include <cmath>

#include "vis3d/model/visualisation.h"

namespace trevant {

double wheel_zoom_factor(std::int32_t mouse_sensitivity) {
  return 1.0 + 0.1 * std::clamp(mouse_sensitivity, 1, 10);
}

bool wheel_zoom_instance(Visualisation& v, const SceneMouse& m) {
  if (m.wheel_steps == 0 || m.ctrl || m.shift || m.alt) return false;
  // A scale outside the range (or not a number) is brought into it by the first notch.
  const double from = std::isfinite(v.scale) ? v.scale : 1.0;
  const double to = from * std::pow(wheel_zoom_factor(v.mouse_sensitivity), m.wheel_steps);
  const float held = std::clamp(static_cast<float>(to), kInstanceScaleMin, kInstanceScaleMax);
  if (held == v.scale) return false;
  v.scale = held;
  return true;
}

}  // namespace trevant
