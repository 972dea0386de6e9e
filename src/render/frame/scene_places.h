// Where things are put in the 3-D scene so that they lie on nothing else drawn: what the scene's
// fixed parts take (the notices, the 2-D strip, the engaged instance's menu) and the clear place
// for an instance, through nearest_clear_place (scene_info.h) as the name tags' places are.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "render/frame/widgets.h"
#include "render/menus/instance_menus.h"

namespace trevant {

class App;

// The global buttons' bar and their help line take the view's top this deep: instances lie below.
inline constexpr double kGlobalBarDepth = 0.12;

// The rows of the engaged instance's menu for a scene `half_width` wide (none while no instance is
// engaged): the rows instance_menu_rows gives, the dead-reckoning block from the menus' hook, below
// the strip's buttons while the strip is shown.
std::vector<MenuRow> engaged_instance_menu_rows(const App& app, double half_width);

// What the scene's fixed parts take in a view of width x height pixels: the notices, the 2-D strip
// while shown and the engaged instance's menu.
std::vector<Rect> scene_furniture_areas(const App& app, int width, int height);

// The centre nearest `wanted` at which instance k, drawn at `scale` with its name tag, lies inside
// the view below the global buttons' bar, clear of the scene's fixed parts and of every other shown instance; in a
// scene too crowded for that, the nearest clear of the other instances alone; none when no place
// is clear of them.
// `also_taken` adds places kept clear for this placing alone.
std::optional<ScenePt> clear_place_for_instance(const App& app, int k, ScenePt wanted, double scale,
                                                std::span<const Rect> also_taken = {});

}  // namespace trevant
