// Where things are put in the 3-D scene so that they lie on nothing else drawn: what the scene's
// fixed parts take (the notices, the 2-D strip, the engaged instance's menu) and the clear place
// for an instance, through nearest_clear_place (scene_info.h) as the name tags' places are.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "render/frame/frame_setup.h"
#include "render/frame/widgets.h"
#include "render/menus/instance_menus.h"

namespace trevant {

class App;

// The rows of the engaged instance's menu for a scene `half_width` wide (none while no instance is
// engaged): the rows instance_menu_rows gives, the dead-reckoning block from the menus' hook, below
// the strip's buttons while the strip is shown.
std::vector<MenuRow> engaged_instance_menu_rows(const App& app, double half_width);

// What the scene's fixed parts take in a view of width x height pixels: the notices, the 2-D strip
// while shown and the engaged instance's menu, a rectangle for each of its columns.
std::vector<Rect> scene_furniture_areas(const App& app, int width, int height);

// Where instance k, drawn at `scale` with its name tag, is put near `wanted`: inside the view
// below the global buttons' bar, never on the scene's fixed parts (the notices, the strip, the
// engaged instance's menu). The nearest centre clear of every other shown instance as well
// (`clear`); in a scene too full for that, where it covers least of the other instances (`clear`
// false: the caller says the scene is full). `also_taken` adds places kept clear for this placing
// alone. Without `with_name_tag` its tag is left to the tags' own placing (name_tag_places): the
// line-up gives the tags rows of their own.
struct InstancePlace {
  ScenePt at;
  bool clear = false;
};
InstancePlace place_for_instance(const App& app, int k, ScenePt wanted, double scale,
                                 std::span<const Rect> also_taken = {}, bool with_name_tag = true);
// The clear place of place_for_instance, or none.
std::optional<ScenePt> clear_place_for_instance(const App& app, int k, ScenePt wanted, double scale,
                                                std::span<const Rect> also_taken = {});

// Said on the status line when an instance had to be put on others.
inline constexpr const char* kSceneFull =
    "The 3-D scene is full: an instance was put where it covers least of the others. Hide, delete or "
    "line up instances to make room.";
// After a placing: says kSceneFull on the status line when `full`; otherwise clears the line
// where it still says so, as the scene had room after all.
void say_whether_scene_full(App& app, bool full);

}  // namespace trevant
