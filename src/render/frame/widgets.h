// The in-scene widgets' looks and shapes, without GL: which colours a button takes in each state,
// how large an element grows when hovered, the outline of the rounded bars and key squares, the
// disc rim, the on-screen keyboard's keys, the menu lines and the texts of the value line and the
// limits boxes, and the colour ramp. The drawing (widgets_gl.h) and the scene's mouse handlers
// (which hit-test with the same shapes) both use these. All sizes are scene units.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace trevant {

struct Rgb {
  float r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};
inline Rgba opaque(Rgb c) { return {c.r, c.g, c.b, 1}; }
// Outlines and highlights often take the text colour with red and blue swapped.
inline Rgb swapped(Rgb c) { return {c.b, c.g, c.r}; }

inline constexpr Rgba kHoverGreen{0, 1, 0, 1};
inline constexpr Rgba kDeleteRed{1, 0, 0, 1};
inline constexpr Rgba kTrackingMagenta{1, 0, 1, 1};
inline constexpr Rgba kRotationCyan{0, 1, 1, 1};
inline constexpr Rgba kRotationHoverYellow{1, 1, 0, 1};
inline constexpr Rgba kWidePink{1, 0.2f, 0.6f, 1};
inline constexpr Rgba kWideOrange{1, 0.5f, 0, 1};
inline constexpr Rgba kWidgetBlack{0, 0, 0, 1};
inline constexpr Rgb kMenuHeaderBar{0.7f, 0.1f, 0.5f};
inline constexpr Rgb kMenuLineBar{0.1f, 0.1f, 0.1f};
inline constexpr Rgb kKeyboardGrey{0.4f, 0.4f, 0.4f};
// The first colour argument of a wide button that asks for orange in place of pink.
inline constexpr double kWideOrangeCode = 53.0;

struct ScenePt {
  double x = 0, y = 0;
};
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};

// The hexagons and the noise: backdrops whose lines, in the text's colour, would run through
// whatever is written over them.
inline bool patterned_backdrop(int background_mode) { return background_mode == 1 || background_mode == 2; }

// ---- buttons ----
inline constexpr double kHoverGrowth = 1.1;      // a hovered element, both directions
inline constexpr double kDiscHoverGrowth = 1.2;  // a hovered disc, on top of kHoverGrowth

struct ButtonState {
  bool ready = false;  // the mouse is over it
  bool delete_ = false, tracking = false, on_hold = false, vis_rot = false, real_tracking = false;
};
// The fill and outline of a button: the first row of the state table that matches.
struct ButtonLook {
  int row = 0;  // 0 ... 10, top to bottom
  Rgba fill;
  bool outline = false;
  Rgba outline_colour;
  float outline_width = 1;
  // `hollow_button`: the rows drawn as a frame (all but the tracking-with-real-tracking rows),
  // and those with the green bar inside (tracking without real tracking).
  bool hollow_frame = true;
  bool hollow_tracking_bar = false;
};
ButtonLook button_look(const ButtonState& s, Rgb text, double half_wid);
// The rectangle of `button` centred at (xx, yy), grown by 10 % when `ready`.
Rect button_rect(double xx, double yy, double half_wid, double half_hei, bool ready);
// `hollow_button`'s inner black rectangle and green tracking bar.
Rect hollow_inner_rect(const Rect& outer);
Rect hollow_tracking_bar(const Rect& outer);

// `formulate_button`: 0 square, 1 wide, 2 disc.
enum class ButtonMenu : std::uint8_t { Square = 0, Wide = 1, Disc = 2 };
struct FormulatedShape {
  ButtonMenu menu = ButtonMenu::Square;
  double cx = 0, cy = 0;    // centre
  double rx = 0, ry = 0;    // half sizes (square: of the button; wide: of the bar; disc: radii)
  Rgba fill;                // wide and disc
};
FormulatedShape formulate_button_shape(ButtonMenu menu, bool ready, double xx, double yy, double size_xx,
                                       double size_yy, double button_menu_x, double button_menu_y, double colour);
// The disc's rim: angles k x 0.3925 for k = 0 ... 16, then angle 0 again (18 points).
inline constexpr int kDiscRimPoints = 18;
std::array<ScenePt, kDiscRimPoints> disc_rim(double cx, double cy, double rx, double ry);
bool inside_disc(double x, double y, double cx, double cy, double rx, double ry);

// The caption right of a limits line's tick box.
inline constexpr std::string_view kVedbaCoeffTickLabel = "By VeDBA coeff?";

// ---- rounded bars and key squares ----
// The union of two rectangles and four quarter discs of `radius` at (cx +- corner_x,
// cy +- corner_y): the rounded bar of half-width w has corner_x = w, corner_y = radius = 0.0175;
// the key square corner_x = corner_y = radius = 0.03 (edges at +-0.06).
struct RoundedBox {
  double cx = 0, cy = 0, corner_x = 0, corner_y = 0, radius = 0;
  bool contains(double x, double y) const;
  Rect bounds() const;
};
inline constexpr double kBarRadius = 0.0175;
inline constexpr double kKeySquareRadius = 0.03;
RoundedBox rounded_bar(double cx, double cy, double half_width);
RoundedBox rounded_key_square(double cx, double cy);
// The outline as one closed line strip: the four edges joined by the four quarter arcs, each arc
// traced from its start angle in steps of 0.157 rad while below its end angle, a point at
// (corner.x + r sin a, corner.y + r cos a).
struct Outline {
  std::array<ScenePt, 64> points{};
  int count = 0;
};
Outline rounded_outline(const RoundedBox& b);

// ---- menus, keypads, limits ----
inline constexpr double kMenuLineStep = 0.07;
double menu_header_y(double centre_y);
double menu_line_y(double centre_y, int line);
// The highlighted line of `draw_button_panel`, or -1: none while the menu is not ready or the
// selection lies outside the lines.
int highlighted_menu_line(bool which_3d_main_menu_ready, int which_3d_main_menu_selected, int num_lines);
// The keypad's value line: the six-decimal form cut to 8 characters ("3.141593"); "-0." while
// the entry is a lone minus (negative and 0); an integer part longer than the line in short
// exponent form.
inline constexpr int kValueLineChars = 8;
std::string value_line_text(double value, bool negative);
// A limits box: 13 decimals cut to n_max characters (pi with 6: "3.1415"); an integer part
// longer than the box in short exponent form.
std::string limits_value_text(double value, int n_max);
// The x where a text of `chars` characters starts so that it is centred on cx.
double centred_text_x(double cx, std::size_t chars, double font_size);

// ---- on-screen keyboard ----
inline constexpr int kKeyboardColumns = 10, kKeyboardRows = 3;
// Key (column c, row r): x from 0.2c - 2.0 to 0.2(c + 1) - 2.0, y from 0.25 - 0.2r to 0.45 - 0.2r.
Rect keyboard_key(int column, int row);
// The key c + 10 r under (x, y), or -1.
int keyboard_key_at(double x, double y);
// The letters of the three rows ("QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM-"): key c + 10 r types
// letter c of row r. After its letters row 1 has "Space" (column 9), row 2 "Del" (8) and "Ent" (9).
const std::array<std::string_view, kKeyboardRows>& keyboard_letter_rows();
enum class KeyboardAction : std::uint8_t { None, Type, Delete, Enter };
struct KeyboardKeyMeaning {
  KeyboardAction action = KeyboardAction::None;
  char typed = 0;  // the letter, '-' or ' ' a Type key adds
};
KeyboardKeyMeaning keyboard_key_meaning(int key);
// The text drawn on key c + 10 r: its letter or "-", or "Space", "Del", "Ent"; "" for no key.
std::string_view keyboard_key_label(int key);

// ---- colour ramp ----
// Blue at 0, cyan at 0.25, green at 0.5, yellow at 0.75, red at 1; h is held to 0 ... 1.
Rgb elevation_ramp(double h);

}  // namespace trevant
