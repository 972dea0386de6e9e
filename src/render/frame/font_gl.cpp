/*
 * Turns the stroke font's scratch buffers into GL 1.1 line strips. Each entry point first fills
 * the shared `TextBuffers` (resetting the counters, appending text or building a number string)
 * and then calls `draw_text_buffers`. That call maps each buffered point through an
 * axis-order-and-sign matrix pushed on the modelview stack.
 */
#include "render/frame/font_gl.h"

#include <GL/gl.h>

namespace trevant {

void draw_text_buffers(const TextBuffers& b, int a, int b_axis, int c, double d, double e, double f) {
  const auto axis_ok = [](int k) { return k >= 0 && k <= 2; };
  // A bad axis index or an empty strip list returns before any GL state is touched.
  if (!axis_ok(a) || !axis_ok(b_axis) || !axis_ok(c) || b.strip_counter <= 0) return;
  const auto points = static_cast<std::size_t>(b.main_array_pointer);
  const auto strips = static_cast<std::size_t>(b.strip_counter);
  // Each point takes three doubles, so 10 points need at least 30 entries. Counters that run past
  // the arrays draw nothing at all.
  if (points * 3 > b.alpha_numeric_draw_list.size() || strips > b.alpha_numeric_draw_list_strips.size()) return;
  // The axis order and signs as a matrix (column-major): output row r takes input axis k.
  GLdouble m[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  // Element col*4+row: column `a`, row 0 holds `d`, so output x = d·p[a]. For example, a = 1 and d
  // = -1 gives x = -py.
  m[a * 4 + 0] = d;
  m[b_axis * 4 + 1] = e;
  m[c * 4 + 2] = f;
  glMatrixMode(GL_MODELVIEW);
  // The push/pop pair leaves the caller's modelview as it was.
  glPushMatrix();
  glMultMatrixd(m);
  // Immediate mode: the driver gathers the strips into one batch (a draw call per stroke from a
  // client array costs a buffer upload each).
  const double* p = b.alpha_numeric_draw_list.data();
  std::size_t first = 0;
  for (std::size_t s = 0; s < strips; ++s) {
    const std::int32_t n = b.alpha_numeric_draw_list_strips[s];
    // A zero or negative length is skipped without moving `first`, so the next strip starts at the
    // same point.
    if (n <= 0) continue;
    // A strip that would read past `points` ends the loop, and no later strip is drawn.
    if (first + static_cast<std::size_t>(n) > points) break;
    glBegin(GL_LINE_STRIP);
    for (std::size_t i = first; i < first + static_cast<std::size_t>(n); ++i) glVertex3dv(p + 3 * i);
    glEnd();
    first += static_cast<std::size_t>(n);
  }
  glPopMatrix();
}

int write_characters_to_screen(const FontView& font, TextBuffers& buffers, float thickness, int a, int b, int c,
                               double d, double e, double f, float col1, float col2, float col3, float col4,
                               std::string_view input_s, double x, double y, double z, double size) {
  buffers.reset();
  append_text(font, buffers, input_s, x, y, z, size);
  glColor4f(col1, col2, col3, col4);
  glLineWidth(thickness);
  draw_text_buffers(buffers, a, b, c, d, e, f);
  return 0;
}

void draw_button_label(const FontView& font, TextBuffers& buffers, bool degree, double neg1, double neg2,
                       double neg3, int off1, int off2, int off3, bool test, float col1, float col2, float col3,
                       double font_size, std::string_view input_s, double xx, double yy) {
  if (!test) return;
  // Both counters restart: the strokes are drawn from the buffers' start.
  buffers.reset();
  const int n = append_text(font, buffers, input_s, xx, yy, 0, font_size);
  // `n`, the count of characters just appended, places the degree sign as the next character.
  if (degree)
    add_glyph(font, buffers, kGlyphDegree, n, xx - 0.069, yy * 1.03, 0, 1.2 * font_size);
  glColor3f(col1, col2, col3);
  glLineWidth(1.0f);
  draw_text_buffers(buffers, off1, off2, off3, neg1, neg2, neg3);
}

void convert_number_and_build_string(const FontView& font, TextBuffers& buffers, double numeric, double x_offset,
                                     double y_offset, double z_offset, double font_size, double axis_polarity_1,
                                     double axis_polarity_2, double axis_polarity_3, int axis_1, int axis_2,
                                     int axis_3, int unit_label, const ClockTimes& times) {
  build_number_string(font, buffers, numeric, x_offset, y_offset, z_offset, font_size, unit_label, times);
  draw_text_buffers(buffers, axis_1, axis_2, axis_3, axis_polarity_1, axis_polarity_2, axis_polarity_3);
}

}  // namespace trevant
