/*
 * Works out, without drawing, how the scene's widgets look and where they lie: a button's style
 * row, fill and outline from its state flags; button rectangles grown while hovered and their
 * hollow inner parts; menu-button shapes, disc rims and disc hit tests; rounded boxes, their hit
 * tests and outlines; menu line heights and number texts; the on-screen keyboard's keys, meanings
 * and labels; and a height colour ramp. keyboard_key_at tests the same rectangles keyboard_key
 * gives, so the key that is drawn is the key that is clicked. keyboard_key_label goes through
 * keyboard_key_meaning, and both read the same letter rows.
 */
#include "render/frame/widgets.h"

#include <algorithm>
#include <cmath>

#include "render/frame/font.h"

namespace trevant {

ButtonLook button_look(const ButtonState& s, Rgb text, double half_wid) {
  const Rgba t = opaque(text);
  ButtonLook k;
  auto set = [&k](int row, Rgba fill, bool outline, Rgba outline_colour = {}, float width = 1) {
    k.row = row;
    k.fill = fill;
    k.outline = outline;
    k.outline_colour = outline_colour;
    k.outline_width = width;
  };
  // The first matching case wins, so the order matters: rotation states come before tracking, hold
  // and delete. For example, vis_rot with both on_hold and ready gives row 0, not row 1.
  if (s.vis_rot && s.on_hold)
    set(0, kHoverGreen, true, kTrackingMagenta, 4);
  else if (s.vis_rot && s.ready)
    set(1, kHoverGreen, true, kRotationHoverYellow, 1);
  else if (s.vis_rot)
    set(2, kRotationCyan, false);
  else if (s.tracking && s.real_tracking && s.ready)
    set(3, kHoverGreen, true, t);
  else if (s.tracking && s.real_tracking)
    set(4, kTrackingMagenta, true, t);
  else if (s.on_hold)
    set(5, kHoverGreen, true, kTrackingMagenta, half_wid > 0.015 ? 4.0f : 1.0f);
  else if (!s.tracking && !s.delete_ && s.ready)
    set(6, kHoverGreen, true, t);
  else if (!s.tracking && !s.delete_)
    set(7, t, false);
  else if (s.tracking)
    set(8, kHoverGreen, true, t);
  else if (!s.ready)
    set(9, kDeleteRed, true, t);
  else
    set(10, kHoverGreen, true, t);
  // Rows 3 and 4, real tracking, get no hollow frame. Only row 8, tracking without real tracking,
  // gets the tracking bar.
  k.hollow_frame = k.row != 3 && k.row != 4;
  k.hollow_tracking_bar = k.row == 8;
  return k;
}

Rect button_rect(double xx, double yy, double half_wid, double half_hei, bool ready) {
  if (ready) {
    half_wid *= kHoverGrowth;
    half_hei *= kHoverGrowth;
  }
  return {xx - half_wid, yy - half_hei, xx + half_wid, yy + half_hei};
}

Rect hollow_inner_rect(const Rect& o) {
  const double cx = (o.x0 + o.x1) / 2, cy = (o.y0 + o.y1) / 2;
  const double hw = o.width() / 2 * 0.8, hh = o.height() / 2 * 0.8;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

// Like the hollow inner part, but only 70 % as wide, so the bar reads as narrower than the frame.
Rect hollow_tracking_bar(const Rect& o) {
  const double cx = (o.x0 + o.x1) / 2, cy = (o.y0 + o.y1) / 2;
  const double hw = o.width() / 2 * 0.7, hh = o.height() / 2 * 0.8;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

FormulatedShape formulate_button_shape(ButtonMenu menu, bool ready, double xx, double yy, double size_xx,
                                       double size_yy, double button_menu_x, double button_menu_y, double colour) {
  FormulatedShape f;
  f.menu = menu;
  const double grow = ready ? kHoverGrowth : 1.0;
  switch (menu) {
    case ButtonMenu::Square:
      // The button grows by itself when hovered.
      f.cx = xx;
      f.cy = yy;
      f.rx = size_xx * grow;
      f.ry = size_yy * grow;
      f.fill = kHoverGreen;
      break;
    case ButtonMenu::Wide:
      f.cx = button_menu_x;
      f.cy = button_menu_y;
      f.rx = 2 * size_xx * grow;
      f.ry = size_yy * grow;
      // A button that is not hovered is orange only when its colour code equals kWideOrangeCode;
      // any other code gives pink.
      f.fill = ready ? kHoverGreen : colour == kWideOrangeCode ? kWideOrange : kWidePink;
      break;
    case ButtonMenu::Disc: {
      // A hovered disc grows by kHoverGrowth times kDiscHoverGrowth, more than the other shapes;
      // when not hovered it keeps its size.
      const double g = ready ? grow * kDiscHoverGrowth : 1.0;
      f.cx = button_menu_x;
      f.cy = button_menu_y;
      f.rx = size_xx * g;
      f.ry = size_yy * g;
      f.fill = ready ? kHoverGreen : kWideOrange;
      break;
    }
  }
  return f;
}

std::array<ScenePt, kDiscRimPoints> disc_rim(double cx, double cy, double rx, double ry) {
  std::array<ScenePt, kDiscRimPoints> rim{};
  // Points go round in steps of 0.3925 rad. The last slot is set to the angle-0 point, so the rim
  // ends exactly where it began.
  for (int k = 0; k < kDiscRimPoints - 1; ++k) {
    const double a = k * 0.3925;
    rim[static_cast<std::size_t>(k)] = {cx + rx * std::cos(a), cy + ry * std::sin(a)};
  }
  rim[kDiscRimPoints - 1] = {cx + rx, cy};
  return rim;
}

bool inside_disc(double x, double y, double cx, double cy, double rx, double ry) {
  // A flat or negative radius would divide by zero or flip the test, so such a disc contains
  // nothing.
  if (rx <= 0 || ry <= 0) return false;
  const double u = (x - cx) / rx, v = (y - cy) / ry;
  return u * u + v * v <= 1.0;
}

// ---- rounded boxes ----

bool RoundedBox::contains(double x, double y) const {
  // Symmetry folds the point into one quadrant. The box is two crossed rectangles plus a circle of
  // `radius` at each inner corner.
  const double dx = std::fabs(x - cx), dy = std::fabs(y - cy);
  if (dx <= corner_x && dy <= corner_y + radius) return true;
  if (dx <= corner_x + radius && dy <= corner_y) return true;
  const double ex = dx - corner_x, ey = dy - corner_y;
  return ex * ex + ey * ey <= radius * radius;
}

Rect RoundedBox::bounds() const {
  return {cx - corner_x - radius, cy - corner_y - radius, cx + corner_x + radius, cy + corner_y + radius};
}

RoundedBox rounded_bar(double cx, double cy, double half_width) { return {cx, cy, half_width, kBarRadius, kBarRadius}; }

RoundedBox rounded_key_square(double cx, double cy) {
  return {cx, cy, kKeySquareRadius, kKeySquareRadius, kKeySquareRadius};
}

Outline rounded_outline(const RoundedBox& b) {
  struct Arc {
    double sx, sy, from, to;
  };
  // Upper left, upper right, lower right, lower left: clockwise from the left edge's top.
  const Arc arcs[4] = {{-1, 1, -1.57, 0.0}, {1, 1, 0.0, 1.57}, {1, -1, 1.57, 3.142}, {-1, -1, 3.142, 4.718}};
  Outline o;
  auto put = [&o](double x, double y) {
    if (o.count < static_cast<int>(o.points.size())) o.points[static_cast<std::size_t>(o.count++)] = {x, y};
  };
  for (const Arc& arc : arcs) {
    const double ccx = b.cx + arc.sx * b.corner_x, ccy = b.cy + arc.sy * b.corner_y;
    // Each quarter is walked in 0.157 rad steps and then its exact end angle is added. `put` drops
    // points once the outline's fixed array is full.
    for (double a = arc.from; a < arc.to; a += 0.157) put(ccx + b.radius * std::sin(a), ccy + b.radius * std::cos(a));
    put(ccx + b.radius * std::sin(arc.to), ccy + b.radius * std::cos(arc.to));
  }
  // Repeating the first point closes the outline.
  put(o.points[0].x, o.points[0].y);
  return o;
}

// ---- menus, keypads, limits ----

double menu_header_y(double centre_y) { return centre_y + kMenuLineStep; }
double menu_line_y(double centre_y, int line) { return centre_y - kMenuLineStep * line; }

int highlighted_menu_line(bool ready, int selected, int num_lines) {
  // -1 stands for no highlighted line: either not hovered, or a selection outside 0 ... num_lines
  // - 1.
  return ready && selected >= 0 && selected < num_lines ? selected : -1;
}

std::string value_line_text(double value, bool negative) {
  // A negative zero compares equal to 0 and would print without its sign, so it is spelled out
  // here.
  if (negative && value == 0) return "-0.";
  return fit_number_text(to_string_with_precision(value, 6), value, kValueLineChars);
}

std::string limits_value_text(double value, int n_max) {
  return fit_number_text(to_string_with_precision(value, 13), value, n_max);
}

double centred_text_x(double cx, std::size_t chars, double font_size) {
  return cx - static_cast<double>(chars) * kGlyphAdvance * font_size / 2;
}

// ---- keyboard ----

Rect keyboard_key(int c, int r) { return {0.2 * c - 2.0, 0.25 - 0.2 * r, 0.2 * (c + 1) - 2.0, 0.45 - 0.2 * r}; }

int keyboard_key_at(double x, double y) {
  for (int r = 0; r < kKeyboardRows; ++r)
    for (int c = 0; c < kKeyboardColumns; ++c)
      if (keyboard_key(c, r).contains(x, y)) return c + kKeyboardColumns * r;
  return -1;
}

const std::array<std::string_view, kKeyboardRows>& keyboard_letter_rows() {
  static constexpr std::array<std::string_view, kKeyboardRows> rows{"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM-"};
  return rows;
}

KeyboardKeyMeaning keyboard_key_meaning(int key) {
  // Keys beyond the letters of their row get fixed meanings: row 1 column 9 types a space, row 2
  // column 8 deletes and row 2 column 9 enters. Any other leftover key, or a key outside the grid,
  // means nothing.
  if (key < 0 || key >= kKeyboardColumns * kKeyboardRows) return {};
  const int r = key / kKeyboardColumns, c = key % kKeyboardColumns;
  const std::string_view letters = keyboard_letter_rows()[static_cast<std::size_t>(r)];
  if (static_cast<std::size_t>(c) < letters.size()) return {KeyboardAction::Type, letters[static_cast<std::size_t>(c)]};
  if (r == 1 && c == 9) return {KeyboardAction::Type, ' '};
  if (r == 2 && c == 8) return {KeyboardAction::Delete};
  if (r == 2 && c == 9) return {KeyboardAction::Enter};
  return {};
}

std::string_view keyboard_key_label(int key) {
  const KeyboardKeyMeaning m = keyboard_key_meaning(key);
  switch (m.action) {
    case KeyboardAction::Delete: return "Del";
    case KeyboardAction::Enter: return "Ent";
    case KeyboardAction::Type:
      if (m.typed == ' ') return "Space";
      // A typed letter's label is the one-character slice of its row, taken at the key's column.
      return keyboard_letter_rows()[static_cast<std::size_t>(key / kKeyboardColumns)].substr(
          static_cast<std::size_t>(key % kKeyboardColumns), 1);
    case KeyboardAction::None: break;
  }
  return {};
}

// ---- ramp ----

Rgb elevation_ramp(double h) {
  // NaN counts as 0, and other heights are held to 0 ... 1.
  h = std::isnan(h) ? 0.0 : std::clamp(h, 0.0, 1.0);
  const auto f = [](double v) { return static_cast<float>(v); };
  // The ramp runs from blue through cyan, green and yellow to red, one quarter each. For example,
  // h = 0.6 gives (0.4, 1, 0).
  if (h < 0.25) return {0, f(4 * h), 1};
  if (h < 0.5) return {0, 1, f(2 - 4 * h)};
  if (h < 0.75) return {f(4 * h - 2), 1, 0};
  return {1, f(4 - 4 * h), 0};
}

}  // namespace trevant
