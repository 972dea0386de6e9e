// Drawing the stroke font's scratch buffers with GL 1.1: one line strip per stroke, a point
// (px, py, pz) of the buffer sent as the vertex (p[a] d, p[b] e, p[c] f), so one string can lie in
// the x-y plane, turn into the y-z plane or be mirrored (axis labels of turned plots). The
// layout of the strings is in font.h. Every function here needs a current GL context.
#pragma once

#include <string_view>

#include "render/frame/font.h"

namespace trevant {

// Draws the strokes of `b` with axis order (a, b_axis, c) (0 x, 1 y, 2 z) and signs (d, e, f) in
// the current colour and line width. An axis outside 0 ... 2 draws nothing.
void draw_text_buffers(const TextBuffers& b, int a, int b_axis, int c, double d, double e, double f);

// Resets both counters, appends `input_s` at (x, y, z) in `size`, and draws it in (col1 ... col4)
// at line width `thickness` with axis order (a, b, c) and signs (d, e, f). Returns 0.
int write_characters_to_screen(const FontView& font, TextBuffers& buffers, float thickness, int a, int b, int c,
                               double d, double e, double f, float col1, float col2, float col3, float col4,
                               std::string_view input_s, double x, double y, double z, double size);

// One label in the plane z = 0 at (xx, yy), nothing unless `test`; with `degree` a degree sign
// follows (as character number `length` at x offset xx - 0.069, y offset 1.03 yy, 1.2 times the
// size). Colour (col1, col2, col3), line width 1, axis order (off1, off2, off3), signs
// (neg1, neg2, neg3).
void draw_button_label(const FontView& font, TextBuffers& buffers, bool degree, double neg1, double neg2,
                       double neg3, int off1, int off2, int off3, bool test, float col1, float col2, float col3,
                       double font_size, std::string_view input_s, double xx, double yy);

// A number, a time or a labelled value (font.h, number_glyphs) in the current colour and line
// width, with axis order (axis_1, axis_2, axis_3) and signs (axis_polarity_1 ... 3).
void convert_number_and_build_string(const FontView& font, TextBuffers& buffers, double numeric, double x_offset,
                                     double y_offset, double z_offset, double font_size, double axis_polarity_1,
                                     double axis_polarity_2, double axis_polarity_3, int axis_1, int axis_2,
                                     int axis_3, int unit_label, const ClockTimes& times);

}  // namespace trevant
