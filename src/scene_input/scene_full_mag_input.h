// Choosing the spheres of a Full magnetometry instance with the mouse: Shift + left click on a
// sphere's points selects the sphere or lets it go (its points and tick marks turn green or red),
// and engages the instance. The selection is what the magnetometer-correction button's
// several-selections screen then works through. A Shift click away from every sphere goes on to
// the instance's turn as a plain press does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "scene_input/scene_input.h"

namespace trevant {

class App;
struct Visualisation;

// A sphere is taken by a click this near (scene units) to one of its points as drawn.
inline constexpr double kFullMagPickReach = 0.05;

// A Shift + left press: true when it chose a sphere (and so ends the press).
bool scene_full_mag_press(App& app, const SceneMouse& m, ScenePt p);

// ---- the rule, for tests ----
// The sphere (samples 3 floats each, `per_sphere` to a sphere) of instance v whose point, drawn
// with the instance's place, turn and scale, lies nearest p within `reach`; none beyond.
std::optional<std::int64_t> full_mag_sphere_at(std::span<const float> xyz, std::int64_t per_sphere,
                                               const Visualisation& v, ScenePt p, double reach);

}  // namespace trevant
