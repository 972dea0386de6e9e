/*
 * Draws the in-scene widgets with immediate-mode GL 1.1. Each public function takes its colours
 * and geometry from widgets.h (button_look, button_rect, rounded_outline, the menu line positions,
 * the key rectangles, the colour ramp) and sends the vertices at once. The only state a call
 * leaves behind is GL's current colour; any line width it changes for an outline is set back to 1.
 * Text goes through text_at, which refills the context's shared text buffers on every call, so
 * each text is drawn before the next one is appended. The panels are drawn at z = 30, in front of
 * the scene.
 */
#include "render/frame/widgets_gl.h"

#include <GL/gl.h>

#include <cmath>

#include "render/frame/font_gl.h"

namespace trevant {
namespace {

// Panels are overlays: they lie at the front of the scene.
constexpr double kWidgetZ = 30.0;

// Sets all four channels, so a translucent Rgba really draws translucent.
void colour(Rgba c) { glColor4f(c.r, c.g, c.b, c.a); }
// glColor3f sets alpha to 1, so an Rgb colour is always opaque.
void colour(Rgb c) { glColor3f(c.r, c.g, c.b); }

// Two triangles that share the diagonal (x0, y0) to (x1, y1) cover the rectangle; quad_rect does
// the same with one GL_QUADS.
void fill_rect(const Rect& r, double z) {
  glBegin(GL_TRIANGLES);
  glVertex3d(r.x0, r.y0, z);
  glVertex3d(r.x1, r.y0, z);
  glVertex3d(r.x1, r.y1, z);
  glVertex3d(r.x0, r.y0, z);
  glVertex3d(r.x1, r.y1, z);
  glVertex3d(r.x0, r.y1, z);
  glEnd();
}


// A text centred on (cx, cy): centred along x with the advance, the capital height halved along y.
void centred_text(const WidgetContext& w, std::string_view s, double cx, double cy, double z, double size, Rgb c) {
  // The glyph grid's height in size units, times `size`, gives the capital height. Shifting the
  // baseline down by half of it puts the middle of the capitals on cy.
  const double cap_height = kGlyphGridHeight / kGlyphGridUnitsPerSize * size;
  text_at(w, s, centred_text_x(cx, s.size(), size), cy - cap_height / 2, z, size, c);
}

// Fill first, then the outline, so the outline lies on top of the fill's edge. The width goes back
// to 1 so later line strips are not drawn thick.
void draw_button_rect(const Rect& r, const ButtonLook& k, double z) {
  colour(k.fill);
  fill_rect(r, z);
  if (k.outline) {
    colour(k.outline_colour);
    glLineWidth(k.outline_width);
    outline_rect(r, z);
    glLineWidth(1.0f);
  }
}

// The mouse glyph with a point (px, py) of the tables placed at (px + ox) scale, py scale + oy.
void mouse_glyph(const WidgetContext& w, double z, Rgb c, double ox, double oy, double scale, bool left, bool middle,
                 bool right) {
  // Table layout: t[0] × 50 is the number of strokes, the next `strokes` entries × 50 are each
  // stroke's point count, and x, y pairs follow. For example, t[0] = 0.08 rounds to 4 strokes. An
  // empty table draws nothing.
  const std::span<const float> t = w.mouse.outline;
  if (t.empty()) return;
  auto at = [&](float px, float py) { glVertex3d((px + ox) * scale, py * scale + oy, z); };
  colour(c);
  glLineWidth(0.5f);
  const int strokes = static_cast<int>(std::lround(t[0] * 50.0f));
  // p starts at the first coordinate pair, just after the header entries.
  std::size_t p = 1 + static_cast<std::size_t>(strokes > 0 ? strokes : 0);
  for (int s = 0; s < strokes && static_cast<std::size_t>(1 + s) < t.size(); ++s) {
    const int n = static_cast<int>(std::lround(t[static_cast<std::size_t>(1 + s)] * 50.0f));
    // A negative count, or one whose pairs would run past the table, ends the outline early. The
    // strokes already drawn stay.
    if (n < 0 || p + 2 * static_cast<std::size_t>(n) > t.size()) break;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i, p += 2) at(t[p], t[p + 1]);
    glEnd();
  }
  // Width back to 1 before the filled button shapes. Fans and triangles do not use it, but later
  // lines would.
  glLineWidth(1.0f);
  auto filled = [&](std::span<const float> pts, GLenum mode) {
    glBegin(mode);
    // Takes whole pairs only, so a trailing odd value is ignored.
    for (std::size_t i = 0; i + 1 < pts.size(); i += 2) at(pts[i], pts[i + 1]);
    glEnd();
  };
  // The buttons are drawn after the outline in the same colour; a pressed button shows as a solid
  // area inside the outline.
  if (left) filled(w.mouse.left, GL_TRIANGLE_FAN);
  if (middle) filled(w.mouse.middle, GL_TRIANGLES);
  if (right) filled(w.mouse.right, GL_TRIANGLE_FAN);
}

}  // namespace

void outline_rect(const Rect& r, double z) {
  glBegin(GL_LINE_STRIP);
  glVertex3d(r.x0, r.y0, z);
  glVertex3d(r.x1, r.y0, z);
  glVertex3d(r.x1, r.y1, z);
  glVertex3d(r.x0, r.y1, z);
  glVertex3d(r.x0, r.y0, z);
  glEnd();
}

void text_at(const WidgetContext& w, std::string_view s, double x, double y, double z, double size, Rgb c) {
  // Without text buffers no text can be built, so nothing is drawn.
  if (w.buffers == nullptr) return;
  // The buffers are cleared first, so they hold only this text; every caller draws its text before
  // appending another.
  w.buffers->reset();
  append_text(w.font, *w.buffers, s, x, y, z, size);
  colour(c);
  draw_text_buffers(*w.buffers, 0, 1, 2, 1, 1, 1);
}

void plain_ground_panels(const WidgetContext& w, std::span<const Rect> areas, double z) {
  // Only the patterned backdrops get the black ground; on any other backdrop the text already sits
  // on the clear colour.
  if (!patterned_backdrop(w.background_mode)) return;
  glColor3f(0, 0, 0);
  for (const Rect& r : areas) quad_rect(r, z);
}

void quad_rect(const Rect& r, double z) {
  glBegin(GL_QUADS);
  glVertex3d(r.x0, r.y0, z);
  glVertex3d(r.x1, r.y0, z);
  glVertex3d(r.x1, r.y1, z);
  glVertex3d(r.x0, r.y1, z);
  glEnd();
}

void draw_image_rect(const Rect& r, double z, std::span<const std::uint8_t> rgb, int tex_w, int tex_h, double u1,
                     double v1) {
  // Returns without drawing when the size is not positive or the pixel data is shorter than 3
  // bytes × tex_w × tex_h. For example, 64 × 32 needs at least 6144 bytes.
  if (tex_w <= 0 || tex_h <= 0 || rgb.size() < 3 * static_cast<std::size_t>(tex_w) * static_cast<std::size_t>(tex_h)) return;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  // Rows of 3-byte texels are tightly packed, so an unpack alignment of 1 keeps a width such as 5
  // (15 bytes a row) from being read with padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tex_w, tex_h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // GL_REPLACE shows the texels as they are, ignoring the current colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glTexCoord2d(0, 0);
  glVertex3d(r.x0, r.y0, z);
  glTexCoord2d(u1, 0);
  glVertex3d(r.x1, r.y0, z);
  glTexCoord2d(u1, v1);
  glVertex3d(r.x1, r.y1, z);
  glTexCoord2d(0, v1);
  glVertex3d(r.x0, r.y1, z);
  glEnd();
  // Texturing is switched off and the texture deleted at once, so later untextured drawing is
  // unaffected and nothing is kept between calls.
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
}

void button(const WidgetContext&, double z_range, bool, Rgb c, bool ready, double xx, double yy, double half_wid,
            double half_hei, bool delete_, bool tracking, bool on_hold, bool vis_rot, bool real_tracking) {
  // real_tracking takes part in the look; the GLpersp flag and the context are not read.
  const ButtonLook k = button_look({ready, delete_, tracking, on_hold, vis_rot, real_tracking}, c, half_wid);
  draw_button_rect(button_rect(xx, yy, half_wid, half_hei, ready), k, z_range);
}

void hollow_button(const WidgetContext&, double z_range, bool, Rgb c, bool ready, double xx, double yy,
                   double half_wid, double half_hei, bool delete_, bool tracking, bool on_hold, bool vis_rot,
                   bool real_tracking) {
  const ButtonLook k = button_look({ready, delete_, tracking, on_hold, vis_rot, real_tracking}, c, half_wid);
  const Rect r = button_rect(xx, yy, half_wid, half_hei, ready);
  // The tracking-with-real-tracking rows are not hollow and draw like a plain button.
  if (!k.hollow_frame) {
    draw_button_rect(r, k, z_range);
    return;
  }
  // The full rectangle is filled in the state colour, and the black inner rectangle is painted
  // after it; what stays uncovered is the frame.
  colour(k.fill);
  quad_rect(r, z_range);
  colour(kWidgetBlack);
  quad_rect(hollow_inner_rect(r), z_range);
  // The green bar goes over the black inside, so it must come after the inner quad.
  if (k.hollow_tracking_bar) {
    colour(kHoverGreen);
    quad_rect(hollow_tracking_bar(r), z_range);
  }
  if (k.outline) {
    colour(k.outline_colour);
    glLineWidth(k.outline_width);
    outline_rect(r, z_range);
    glLineWidth(1.0f);
  }
}

void formulate_button(const WidgetContext& w, const FormulateButtonArgs& a) {
  if (!a.show_it) return;
  // real_tracking is always false here, and the args' scale is not read.
  button(w, a.z_range, a.GLpersp, a.colour, a.ready, a.xx, a.yy, a.size_xx, a.size_yy, a.button1, a.button2,
         a.button3, a.button4, false);
  // The glyph is drawn at scale 1 in the context's text colour, placed by mouse_buttons_x and
  // mouse_buttons_y.
  if (a.ready_mouse)
    mouse_glyph(w, a.z_range, w.text, a.mouse_buttons_x, a.mouse_buttons_y, 1.0, a.mouse1, a.mouse2, a.mouse3);
}

void draw_mouse_vis_menus(const WidgetContext& w, double z_range, Rgb c, double xx, double yy, double scale,
                          bool left, bool middle, bool right) {
  // x = (px + xx) scale, y = py scale + yy.
  mouse_glyph(w, z_range, c, xx, yy, scale, left, middle, right);
}

void draw_mouse(const WidgetContext& w, double z_range, Rgb c, double scale, bool left, bool middle, bool right) {
  // x = (px + 1) scale, y = (py - 1) scale.
  mouse_glyph(w, z_range, c, 1.0, -scale, scale, left, middle, right);
}

void fill_rounded(const RoundedBox& b, double z) {
  // The fan starts at the box centre and runs through the outline points in order. This fills the
  // box because the rounded outline is convex around its centre.
  const Outline o = rounded_outline(b);
  glBegin(GL_TRIANGLE_FAN);
  glVertex3d(b.cx, b.cy, z);
  for (int i = 0; i < o.count; ++i) glVertex3d(o.points[static_cast<std::size_t>(i)].x, o.points[static_cast<std::size_t>(i)].y, z);
  glEnd();
}

void outline_rounded(const RoundedBox& b, double z) {
  const Outline o = rounded_outline(b);
  // The outline's last point meets its first, so a line strip closes it without GL_LINE_LOOP.
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < o.count; ++i) glVertex3d(o.points[static_cast<std::size_t>(i)].x, o.points[static_cast<std::size_t>(i)].y, z);
  glEnd();
}

void draw_button_panel(const WidgetContext& w, int mode, Rgb c, bool ready, std::string_view menu_label,
                       double button_width, int selected, std::span<const std::string_view> input, double centre_x,
                       double centre_y, int scheme) {
  const double z = kWidgetZ;
  const double size = w.font_size;
  const Rgb white{1, 1, 1};
  // The header bar is filled first and its label written over it.
  const RoundedBox header = rounded_bar(centre_x, menu_header_y(centre_y), button_width);
  colour(kMenuHeaderBar);
  fill_rounded(header, z);
  centred_text(w, menu_label, centre_x, menu_header_y(centre_y), z, size,
               mode == 3 ? Rgb{1, 0, 1} : Rgb{1, 1, 0});
  const int lines = static_cast<int>(input.size());
  // -1 when nothing is highlighted, so no line matches i == lit.
  const int lit = highlighted_menu_line(ready, selected, lines);
  // Scheme 5 draws line text and accents in white; any other scheme uses the given colour, with
  // the accent having red and blue swapped.
  const Rgb line_text = scheme == 5 ? white : c;
  const Rgb accent = scheme == 5 ? white : swapped(c);
  for (int i = 0; i < lines; ++i) {
    const double y = menu_line_y(centre_y, i);
    const RoundedBox bar = rounded_bar(centre_x, y, button_width);
    // The highlighted line is a solid accent bar with black text. The others are dark bars with an
    // accent outline and text in the line colour.
    if (i == lit) {
      colour(accent);
      fill_rounded(bar, z);
      centred_text(w, input[static_cast<std::size_t>(i)], centre_x, y, z, size, Rgb{0, 0, 0});
    } else {
      colour(kMenuLineBar);
      fill_rounded(bar, z);
      colour(accent);
      outline_rounded(bar, z);
      centred_text(w, input[static_cast<std::size_t>(i)], centre_x, y, z, size, line_text);
    }
  }
}

void draw_number_panel(const WidgetContext& w, Rgb c, bool negative, bool bottom_number, double value, bool header,
                       std::string_view, double button_width, std::string_view input, double centre_x,
                       double centre_y, double button_off_x, double button_off_y, double font_size) {
  const double z = kWidgetZ;
  // The header is only an outlined bar 0.68 below the centre; the menu label is not drawn.
  if (header) {
    colour(swapped(c));
    outline_rounded(rounded_bar(centre_x, centre_y - 0.68, button_width), z);
  }
  // The key square's centre, from the panel centre plus the key's offset.
  const double kx = centre_x + button_off_x, ky = centre_y + button_off_y;
  if (!bottom_number) {
    centred_text(w, input, kx, ky, z, font_size, c);
  } else {
    // The value line is centred on the panel, not on the key, 0.67 below the centre. The key
    // square outline below is still drawn at the key's place.
    const std::string line = value_line_text(value, negative);
    centred_text(w, line, centre_x, centre_y - 0.67, z, font_size, c);
  }
  colour(swapped(c));
  outline_rounded(rounded_key_square(kx, ky), z);
}

void draw_limits_panel(const WidgetContext& w, Rgb c, bool header, std::string_view menu_label, double button_width,
                       std::string_view input, double centre_x, double centre_y, double button_off_x,
                       double button_off_y, double font_size) {
  const double z = kWidgetZ;
  if (header) {
    // The header bar's colour is the given colour with red at 70 % and green at 50 %, blue kept.
    colour(Rgb{0.7f * c.r, 0.5f * c.g, c.b});
    fill_rounded(rounded_bar(centre_x - 0.27, centre_y, button_width), z);
    // Centred on the bar (a left-aligned header ran past the bar's right end).
    centred_text(w, menu_label, centre_x - 0.265, centre_y, z, 0.3, Rgb{0, 1, 0});
  }
  // Line text is left-aligned at the offset point; it is lowered by half the capital height so it
  // is vertically centred there.
  const double cap_height = kGlyphGridHeight / kGlyphGridUnitsPerSize * font_size;
  text_at(w, input, centre_x + button_off_x, centre_y + button_off_y - cap_height / 2, z, font_size, c);
}

void draw_limits_values_panel(const WidgetContext& w, const LimitsValuesArgs& a) {
  const double z = kWidgetZ;
  const Rgb c = a.colour;
  // Both boxes share one y; their x positions are the panel offset plus each box's own position.
  const double y = a.centre_y + a.button_off_y;
  const double left_x = a.centre_x + a.button_off_x + a.box_pos_left;
  const double right_x = a.centre_x + a.button_off_x + a.box_pos_right;
  // The left value appears only when "By VeDBA coeff" is ticked. With show_left_numeric off it is
  // written in black.
  if (a.dr_marked_events_vedba_yes)
    centred_text(w, limits_value_text(a.val1, a.n_max), left_x, y, z, a.font_size,
                 a.show_left_numeric ? c : Rgb{0, 0, 0});
  centred_text(w, limits_value_text(a.val2, a.n_max), right_x, y, z, a.font_size, c);
  // The marked-box colour doubles green. For example, c = (0.2, 0.4, 0.6) gives (0.2, 0.8, 0.6).
  const Rgb filled{c.r, 2 * c.g, c.b};
  if (a.button_border) {
    colour(a.fill1 ? filled : swapped(c));
    outline_rounded(rounded_bar(left_x, y, a.bw2), z);
    colour(a.fill2 ? filled : swapped(c));
    outline_rounded(rounded_bar(right_x, y, a.bw2), z);
  }
  // The tick box is a square of half-size 0.035, centred 0.07 to the right of the right box's
  // edge.
  if (a.dr_marked_events_vedba) {
    const double tx = right_x + a.bw2 + 0.07;
    const Rect box{tx - 0.035, y - 0.035, tx + 0.035, y + 0.035};
    colour(a.fill3 ? filled : swapped(c));
    outline_rect(box, z);
    // When ticked, a cross joins the box's opposite corners, 2 units wide, in the colour with
    // green and blue swapped.
    if (a.dr_marked_events_vedba_yes) {
      colour(Rgb{c.r, c.b, c.g});
      glLineWidth(2.0f);
      glBegin(GL_LINES);
      glVertex3d(box.x0, box.y0, z);
      glVertex3d(box.x1, box.y1, z);
      glVertex3d(box.x0, box.y1, z);
      glVertex3d(box.x1, box.y0, z);
      glEnd();
      glLineWidth(1.0f);
    }
    const double cap_height = kGlyphGridHeight / kGlyphGridUnitsPerSize * a.font_size;
    // The caption starts 0.07 right of the tick box centre, vertically centred like the limits
    // line text.
    text_at(w, kVedbaCoeffTickLabel, tx + 0.07, y - cap_height / 2, z, a.font_size, c);
  }
}

void show_keyboard() {
  // All 30 keys are outlined in grey at z = 0, not at the panels' z.
  colour(kKeyboardGrey);
  for (int r = 0; r < kKeyboardRows; ++r)
    for (int c = 0; c < kKeyboardColumns; ++c) outline_rect(keyboard_key(c, r), 0.0);
}

void set_box_colour(double height) {
  const Rgb c = elevation_ramp(height);
  // Alpha is 1; set_box_colour_opacity differs only in taking its alpha from `opacity`.
  glColor4f(c.r, c.g, c.b, 1.0f);
}

void set_box_colour_opacity(double height, double opacity) {
  const Rgb c = elevation_ramp(height);
  glColor4f(c.r, c.g, c.b, static_cast<float>(opacity));
}

void get_elevation_colour(double value, float& elev_r, float& elev_g, float& elev_b) {
  const Rgb c = elevation_ramp(value);
  elev_r = c.r;
  elev_g = c.g;
  elev_b = c.b;
}

}  // namespace trevant
