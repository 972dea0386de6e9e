// The in-scene widget toolkit drawn with GL 1.1: buttons, the mouse glyph, menus, keypad keys and
// value line, limits panels, the on-screen keyboard and the colour ramp. Each operation draws one
// element completely and keeps no state; the looks and shapes come from widgets.h, which the
// scene's mouse handlers hit-test with. Every function here needs a current GL context.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "render/frame/font.h"
#include "render/frame/widgets.h"

namespace trevant {

// The mouse glyph tables (values in glyph units / 50): the outline with its header "4, 9, 6, 11,
// 6", the left and right buttons as fans of 7 points, the middle one as four triangles.
struct MouseGlyphView {
  std::span<const float> outline, left, middle, right;
};

// What every widget reads: the frame's text colour and scheme, the background mode, the glyph
// table and the text buffers, the mouse glyph.
struct WidgetContext {
  Rgb text;              // new_3d_text_col1 ... 3
  int text_scheme = 0;   // which_3d_text_colour_switch
  int background_mode = 0;
  FontView font;
  TextBuffers* buffers = nullptr;
  MouseGlyphView mouse;
  double font_size = 0.3;  // which_3d_font_size
};

// Filled rectangle button centred at (xx, yy); its colours follow button_look. `GLpersp` does not
// change the drawing.
void button(const WidgetContext& w, double z_range, bool GLpersp, Rgb colour, bool ready, double xx, double yy,
            double half_wid, double half_hei, bool delete_, bool tracking, bool on_hold, bool vis_rot,
            bool real_tracking);
// The framed variant: the fill as a frame with a black inside (tracking with real tracking stays
// filled), a green bar inside while tracking.
void hollow_button(const WidgetContext& w, double z_range, bool GLpersp, Rgb colour, bool ready, double xx,
                   double yy, double half_wid, double half_hei, bool delete_, bool tracking, bool on_hold,
                   bool vis_rot, bool real_tracking);

// The general button as the scene's information layers use it: a `button` and, when
// `ready_mouse`, the mouse glyph (the wide bar and disc shapes are in formulate_button_shape).
struct FormulateButtonArgs {
  double z_range = 0;
  bool GLpersp = false;
  Rgb colour;
  double mouse_buttons_x = 0, mouse_buttons_y = 0;
  bool ready_mouse = false, ready = false, show_it = true;
  double xx = 0, yy = 0, size_xx = 0, size_yy = 0;
  bool button1 = false, button2 = false, button3 = false, button4 = false;  // delete, tracking, hold, rotation
  double scale = 1;
  bool mouse1 = false, mouse2 = false, mouse3 = false;  // left, middle, right
};
void formulate_button(const WidgetContext& w, const FormulateButtonArgs& a);

// The mouse glyph at (xx, yy) (x = (px + xx) scale, y = py scale + yy), its buttons filled when
// set; `draw_mouse` places it at x = (px + 1) scale, y = (py - 1) scale.
void draw_mouse_vis_menus(const WidgetContext& w, double z_range, Rgb colour, double xx, double yy, double scale,
                          bool left, bool middle, bool right);
void draw_mouse(const WidgetContext& w, double z_range, Rgb colour, double scale, bool left, bool middle,
                bool right);

// A filled rectangle at z (one quad), in the current colour.
void quad_rect(const Rect& r, double z);
// Its outline as one closed line strip, in the current colour.
void outline_rect(const Rect& r, double z);
// Over a patterned backdrop (patterned_backdrop), each area filled at z with the plain ground, the
// black the scene clears to without a pattern: what is written there reads as it does on that
// ground. Over any other backdrop nothing is drawn.
void plain_ground_panels(const WidgetContext& w, std::span<const Rect> areas, double z);
// A text in the x-y plane from (x, y, z) at `size` in `c` (through the context's text buffers).
void text_at(const WidgetContext& w, std::string_view s, double x, double y, double z, double size, Rgb c);

// An RGB image (tex_w x tex_h texels, rows bottom up, both powers of two) on the rectangle at z,
// texel (0, 0) at its lower left and (u1, v1) of the texture at its upper right, each texel one
// flat colour (nearest sampling). The texture lives for this one draw.
void draw_image_rect(const Rect& r, double z, std::span<const std::uint8_t> rgb, int tex_w, int tex_h, double u1,
                     double v1);

// Rounded bars (filled and outlined) at z.
void fill_rounded(const RoundedBox& b, double z);
void outline_rounded(const RoundedBox& b, double z);

// The add/change menu: `menu_label` on a header bar, then `input` line by line, the selected line
// highlighted while `which_3d_main_menu_ready`.
void draw_button_panel(const WidgetContext& w, int which_3d_bkgd_enabled, Rgb colour, bool which_3d_main_menu_ready,
                       std::string_view menu_label, double button_width, int which_3d_main_menu_selected,
                       std::span<const std::string_view> input, double centre_x, double centre_y,
                       int which_3d_text_colour_switch);
// One keypad key (`input` in a key square), or with `bottom_number` the keypad's value line.
void draw_number_panel(const WidgetContext& w, Rgb colour, bool negative, bool bottom_number, double value,
                       bool header, std::string_view menu_label, double button_width, std::string_view input,
                       double centre_x, double centre_y, double button_off_x, double button_off_y, double font_size);
// The header (its label centred on the bar) or one labelled line of a limits panel.
void draw_limits_panel(const WidgetContext& w, Rgb colour, bool header, std::string_view menu_label,
                       double button_width, std::string_view input, double centre_x, double centre_y,
                       double button_off_x, double button_off_y, double font_size);
// The two value boxes of a limits line, with the "By VeDBA coeff?" tick box when asked.
struct LimitsValuesArgs {
  bool show_left_numeric = true, dr_marked_events_vedba = false, dr_marked_events_vedba_yes = true;
  Rgb colour;
  bool fill1 = false, fill2 = false, fill3 = false, button_border = true;
  double centre_x = 0, centre_y = 0, button_off_x = 0, button_off_y = 0;
  double font_size = 0.3;
  double val1 = 0, val2 = 0;
  double bw2 = 0.1;  // box half-width
  double box_pos_left = 0, box_pos_right = 0;
  int n_max = 6;     // characters shown
};
void draw_limits_values_panel(const WidgetContext& w, const LimitsValuesArgs& a);

// The 3 x 10 key outlines of the on-screen keyboard, grey, at z = 0.
void show_keyboard();

// The GL colour from the ramp of widgets.h (alpha 1, or `opacity`).
void set_box_colour(double height);
void set_box_colour_opacity(double height, double opacity);
// The same ramp into the window object's elevation colour.
void get_elevation_colour(double value, float& elev_r, float& elev_g, float& elev_b);

}  // namespace trevant
