// Where the behavioural cascade's spheres stand in the cascade instance, for the drawing and the
// mouse, and the ring list of the loaded split.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vis3d/builders/cascade.h"

namespace trevant {

// ---- where the spheres stand (instance units, before the instance's scale and turn) ----
// Root r of R stands at x = -1 + (r + 0.5) 2 / R, y = 0; its layer 0 (the root) at that centre,
// layer l on a ring of radius l times the ring step, sphere k of n at 360 k / n degrees clockwise
// from +y. One sphere per address of the root's list, layer by layer in list order (the layer's
// first sphere is its bc_rung_spheres entry).
inline constexpr double kCascadeRingStep = 0.15;
inline constexpr double kCascadeSphereRadius = 0.05;
struct CascadeSpherePlace {
  int root = 0, layer = 0, cell = 0;
  std::int64_t address = 0;
  double x = 0, y = 0, radius = 0;
};
std::vector<CascadeSpherePlace> cascade_sphere_places(const CascadeState& c);
// The place whose sphere holds instance point (x, y), the nearest centre where spheres overlap.
std::optional<CascadeSpherePlace> cascade_place_at(std::span<const CascadeSpherePlace> places, double x, double y);

// The classes other than 0 that the events hold, ascending: the ring list of the loaded split.
std::vector<std::int32_t> cascade_classes_present(std::span<const std::int32_t> cascade_class);

}  // namespace trevant
