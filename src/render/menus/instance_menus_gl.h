// The instance menus drawn with GL 1.1 in the layer `instance_menus`: the menu of the engaged
// instance, its rows as instance_menus.h places them, each a bar with its text, lit while its
// hover flag is set, outlined while held and marked while chosen.
#pragma once

#include <span>

#include "render/frame/frame_inputs.h"
#include "render/frame/widgets_gl.h"
#include "render/menus/instance_menus.h"

namespace trevant {

class App;

// The rows of the engaged instance's menu for a scene `half_width` wide (none while no instance is
// engaged): the rows instance_menu_rows gives, the dead-reckoning block from the menus' hook.
std::vector<MenuRow> engaged_menu_rows(const App& app, double half_width);

// Draws `rows` in the widgets' colours of `w`.
void draw_menu_rows(const WidgetContext& w, std::span<const MenuRow> rows);

// Drawing the menu from what is kept until a row changes (on by default): the texts' geometry,
// and from the frame after it the pixels that frame drew each row with, the bars filled as
// triangles across them; or the texts made and drawn stroke by stroke and the bars filled as fans
// every frame (tests compare the two).
void set_kept_menu_text(bool on);
// How many rows of the last menu drawn had their texts put back from kept pixels.
int menu_rows_from_kept_pixels();

void instance_menus_layer(const render_frame_inputs& in, RenderOutputs& out);

// Plugs the layer into the frame's layer list (a layer already plugged is left alone).
void install_instance_menus(App& app);

}  // namespace trevant
