// The scene's information layers drawn with GL 1.1: `help_designer_keyboard_panels` under the
// menus (the help page, the marked-event pies, the colour-map designer, the k-means panels, the
// selected instance's box, the wheel sensitivity, the colour bars, the name tags, the building
// sign, the engaged instance's sphere with its out-of-sphere arrows and the notices) and
// `scene_keyboard` over the menus (the on-screen keyboard for a colour-map or instance name).
// Their texts and shapes are in scene_info.h.
#pragma once

#include <string>
#include <vector>

#include "render/frame/frame_inputs.h"
#include "render/frame/scene_info.h"
#include "render/frame/widgets_gl.h"

namespace trevant {

class App;

void help_designer_keyboard_panels_layer(const render_frame_inputs& in, RenderOutputs& out);
void scene_keyboard_layer(const render_frame_inputs& in, RenderOutputs& out);

// One pie of `shares` and slice sizes at (x, y, z), tilted -60 degrees about x, scaled 0.25.
void draw_pie(std::span<const float> shares, std::span<const std::int32_t> sizes,
              std::span<const std::array<std::int32_t, 3>> colours, double x, double y, double z);

// Where the layer draws each created instance's name tag (indexed as the instances): see
// name_tag_places, clear of the scene's fixed parts (scene_furniture_areas: the notices at the top
// left, the strip while shown, the engaged instance's menu), for a view of width x height pixels.
std::vector<ScenePt> drawn_name_tag_places(const App& app, int width, int height);
// The notices' areas (notice_areas) as the layer places them in a view of width x height pixels.
std::vector<Rect> drawn_notice_areas(const App& app, int width, int height);

// The building sign the layer draws now (building_sign_text of `building_sign_slot`), or empty.
std::string drawn_building_sign(const App& app);

// Plugs the two layers into the frame's layer list (a layer already plugged is left alone).
void install_scene_info(App& app);

}  // namespace trevant
