/*
 * Builds the stroke-font table from the designed glyphs and turns glyphs, strings and number
 * labels into points and strip counts in scratch buffers the caller owns. flatten_glyphs packs
 * kGlyphs once into the table that stroke_font_table returns. create_font_array copies that table
 * into a caller's vector and records where each glyph starts, and a FontView over those two
 * vectors is what every drawing call reads. add_char_to_print_array is the one place that writes
 * points; add_glyph, append_text, append_lines and build_number_string only choose the character
 * step and stop at the first glyph that fails. number_glyphs picks the glyphs and sizes of a
 * labelled number before any drawing, and the fixed-notation helpers return strings without
 * touching the buffers.
 */
#include "render/frame/font.h"

#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "vis3d/model/labels.h"

namespace trevant {
namespace {

using Stroke = std::initializer_list<std::array<int, 2>>;
using Glyph = std::initializer_list<Stroke>;

// The glyphs in index order, each a list of strokes of grid points. Descender letters (g j p q y)
// have their bodies from y 7 to 22 so the tails end on the baseline.
// clang-format off
const std::initializer_list<Glyph> kGlyphs = {
  // 0 A
  {{{0,0},{2,15},{6,30},{10,30},{14,15},{16,0}}, {{14,15},{2,15}}},
  // 1 B
  {{{0,0},{0,30},{11,30},{14,28},{15,25},{15,19},{13,16},{10,15},{0,15}},
   {{10,15},{13,14},{16,11},{16,4},{14,1},{11,0},{0,0}}},
  // 2 C
  {{{16,26},{13,29},{10,30},{6,30},{3,29},{1,26},{0,21},{0,9},{1,4},{3,1},{6,0},{10,0},{13,1},{16,4}}},
  // 3 D
  {{{0,0},{0,30},{8,30},{12,29},{15,25},{16,19},{16,11},{15,5},{12,1},{8,0},{0,0}}},
  // 4 E
  {{{16,30},{0,30},{0,0},{16,0}}, {{0,15},{11,15}}},
  // 5 F
  {{{16,30},{0,30},{0,0}}, {{0,15},{11,15}}},
  // 6 G
  {{{16,26},{13,29},{10,30},{6,30},{3,29},{1,26},{0,21},{0,9},{1,4},{3,1},{6,0},{10,0},{13,1},{16,4},{16,13},{9,13}}},
  // 7 H
  {{{0,0},{0,30}}, {{16,0},{16,30}}, {{0,15},{16,15}}},
  // 8 I
  {{{4,30},{12,30}}, {{8,30},{8,0}}, {{4,0},{12,0}}},
  // 9 J
  {{{6,30},{16,30}}, {{12,30},{12,6},{10,1},{7,0},{4,0},{1,2},{0,6}}},
  // 10 K
  {{{0,0},{0,30}}, {{16,30},{0,11}}, {{5,16},{16,0}}},
  // 11 L
  {{{0,30},{0,0},{16,0}}},
  // 12 M
  {{{0,0},{0,30},{8,12},{16,30},{16,0}}},
  // 13 N
  {{{0,0},{0,30},{16,0},{16,30}}},
  // 14 O
  {{{6,30},{3,29},{1,26},{0,21},{0,9},{1,4},{3,1},{6,0},{10,0},{13,1},{15,4},{16,9},{16,21},{15,26},{13,29},{10,30},{6,30}}},
  // 15 P
  {{{0,0},{0,30},{11,30},{14,29},{16,26},{16,19},{14,16},{11,15},{0,15}}},
  // 16 Q
  {{{6,30},{3,29},{1,26},{0,21},{0,9},{1,4},{3,1},{6,0},{10,0},{13,1},{15,4},{16,9},{16,21},{15,26},{13,29},{10,30},{6,30}},
   {{10,7},{16,0}}},
  // 17 R
  {{{0,0},{0,30},{11,30},{14,29},{16,26},{16,19},{14,16},{11,15},{0,15}}, {{9,15},{16,0}}},
  // 18 S
  {{{16,26},{13,29},{9,30},{6,30},{2,29},{0,26},{0,21},{2,18},{6,16},{11,14},{14,12},{16,9},{16,4},{14,1},{10,0},{6,0},{3,1},{0,4}}},
  // 19 T
  {{{0,30},{16,30}}, {{8,30},{8,0}}},
  // 20 U
  {{{0,30},{0,8},{1,4},{3,1},{6,0},{10,0},{13,1},{15,4},{16,8},{16,30}}},
  // 21 V
  {{{0,30},{8,0},{16,30}}},
  // 22 W
  {{{0,30},{4,0},{8,20},{12,0},{16,30}}},
  // 23 X
  {{{0,30},{16,0}}, {{0,0},{16,30}}},
  // 24 Y
  {{{0,30},{8,15},{16,30}}, {{8,15},{8,0}}},
  // 25 Z
  {{{0,30},{16,30},{0,0},{16,0}}},
  // 26 0 (slashed, unlike O)
  {{{6,30},{3,28},{1,24},{0,18},{0,12},{1,6},{3,2},{6,0},{10,0},{13,2},{15,6},{16,12},{16,18},{15,24},{13,28},{10,30},{6,30}},
   {{2,5},{14,25}}},
  // 27 1
  {{{4,24},{9,30},{9,0}}, {{4,0},{14,0}}},
  // 28 2
  {{{0,25},{2,28},{6,30},{10,30},{14,28},{16,24},{15,19},{0,0},{16,0}}},
  // 29 3
  {{{0,27},{4,30},{11,30},{15,27},{15,20},{11,16},{5,16}}, {{11,16},{16,12},{16,4},{12,0},{4,0},{0,3}}},
  // 30 4
  {{{12,0},{12,30},{0,9},{16,9}}},
  // 31 5
  {{{15,30},{1,30},{0,16},{5,18},{10,18},{14,16},{16,12},{16,5},{13,1},{9,0},{4,0},{0,3}}},
  // 32 6
  {{{14,29},{10,30},{6,30},{2,27},{0,21},{0,8},{2,2},{6,0},{10,0},{14,2},{16,6},{16,11},{14,15},{10,17},{6,17},{2,15},{0,11}}},
  // 33 7
  {{{0,30},{16,30},{6,0}}},
  // 34 8
  {{{8,16},{3,18},{1,21},{1,26},{4,29},{8,30},{12,29},{15,26},{15,21},{13,18},{8,16},{3,14},{0,11},{0,5},{3,1},{8,0},{13,1},{16,5},{16,11},{13,14},{8,16}}},
  // 35 9
  {{{16,19},{14,15},{10,13},{6,13},{2,15},{0,19},{0,24},{2,28},{6,30},{10,30},{14,28},{16,22},{16,9},{14,3},{10,0},{6,0},{2,1}}},
  // 36 a
  {{{2,13},{5,15},{10,15},{13,13},{14,10},{14,0}}, {{14,8},{10,9},{4,9},{1,7},{0,4},{1,1},{4,0},{9,0},{14,3}}},
  // 37 b
  {{{0,30},{0,0}}, {{0,11},{3,14},{7,15},{11,15},{14,13},{16,9},{16,6},{14,2},{11,0},{7,0},{3,1},{0,4}}},
  // 38 c
  {{{15,12},{12,15},{6,15},{2,13},{0,9},{0,6},{2,2},{6,0},{12,0},{15,3}}},
  // 39 d
  {{{16,30},{16,0}}, {{16,11},{13,14},{9,15},{5,15},{2,13},{0,9},{0,6},{2,2},{5,0},{9,0},{13,1},{16,4}}},
  // 40 e
  {{{0,8},{16,8},{15,12},{12,15},{5,15},{1,12},{0,8},{0,6},{2,2},{6,0},{12,0},{15,3}}},
  // 41 f
  {{{14,28},{11,30},{8,30},{5,28},{4,24},{4,0}}, {{0,15},{12,15}}},
  // 42 g
  {{{16,22},{16,4},{13,1},{10,0},{5,0},{1,2}},
   {{16,18},{13,21},{9,22},{5,22},{2,20},{0,16},{0,13},{2,9},{5,7},{9,7},{13,8},{16,11}}},
  // 43 h
  {{{0,30},{0,0}}, {{0,10},{3,14},{7,15},{11,15},{14,13},{16,9},{16,0}}},
  // 44 i
  {{{8,15},{8,0}}, {{8,19},{8,21}}},
  // 45 j
  {{{10,22},{10,3},{8,0},{4,0},{1,2}}, {{10,26},{10,28}}},
  // 46 k
  {{{0,30},{0,0}}, {{14,15},{0,5}}, {{4,8},{15,0}}},
  // 47 l
  {{{6,30},{6,3},{8,0},{11,0}}},
  // 48 m
  {{{0,15},{0,0}}, {{0,11},{2,14},{5,15},{7,14},{8,11},{8,0}}, {{8,11},{10,14},{13,15},{15,14},{16,11},{16,0}}},
  // 49 n
  {{{0,15},{0,0}}, {{0,10},{3,14},{7,15},{11,15},{14,13},{16,9},{16,0}}},
  // 50 o
  {{{6,15},{2,13},{0,9},{0,6},{2,2},{6,0},{10,0},{14,2},{16,6},{16,9},{14,13},{10,15},{6,15}}},
  // 51 p
  {{{0,22},{0,0}}, {{0,18},{3,21},{7,22},{11,22},{14,20},{16,16},{16,13},{14,9},{11,7},{7,7},{3,8},{0,11}}},
  // 52 q
  {{{16,22},{16,0}}, {{16,18},{13,21},{9,22},{5,22},{2,20},{0,16},{0,13},{2,9},{5,7},{9,7},{13,8},{16,11}}},
  // 53 r
  {{{0,15},{0,0}}, {{0,9},{3,13},{7,15},{12,15},{15,13}}},
  // 54 s
  {{{15,13},{11,15},{5,15},{1,13},{0,11},{2,8},{6,7},{11,7},{14,6},{16,4},{14,1},{10,0},{5,0},{0,2}}},
  // 55 t
  {{{5,24},{5,3},{7,0},{11,0},{14,2}}, {{0,15},{12,15}}},
  // 56 u
  {{{0,15},{0,6},{2,2},{5,0},{9,0},{13,1},{16,5}}, {{16,15},{16,0}}},
  // 57 v
  {{{0,15},{8,0},{16,15}}},
  // 58 w
  {{{0,15},{4,0},{8,10},{12,0},{16,15}}},
  // 59 x
  {{{0,15},{16,0}}, {{0,0},{16,15}}},
  // 60 y
  {{{0,22},{8,9}}, {{16,22},{3,0}}},
  // 61 z
  {{{0,15},{16,15},{0,0},{16,0}}},
  // 62 full stop
  {{{2,1},{2,2},{3,3},{4,3},{5,2},{5,1},{4,0},{3,0},{2,1}}},
  // 63 comma
  {{{3,3},{4,4},{5,3},{5,1},{2,0}}},
  // 64 per cent
  {{{0,0},{16,30}}, {{3,30},{0,27},{3,24},{6,27},{3,30}}, {{13,6},{10,3},{13,0},{16,3},{13,6}}},
  // 65 colon
  {{{3,1},{4,0},{5,1},{4,2},{3,1}}, {{3,16},{4,15},{5,16},{4,17},{3,16}}},
  // 66 plus
  {{{0,15},{16,15}}, {{8,7},{8,23}}},
  // 67 minus
  {{{0,15},{16,15}}},
  // 68 tilde
  {{{0,14},{3,17},{6,17},{10,13},{13,13},{16,16}}},
  // 69 slash
  {{{0,0},{16,30}}},
  // 70 caret
  {{{0,23},{8,30},{16,23}}},
  // 71 (
  {{{10,30},{6,26},{4,20},{4,10},{6,4},{10,0}}},
  // 72 )
  {{{6,30},{10,26},{12,20},{12,10},{10,4},{6,0}}},
  // 73 =
  {{{0,19},{16,19}}, {{0,11},{16,11}}},
  // 74 degree sign
  {{{1,28},{3,30},{5,30},{7,29},{8,28},{8,25},{7,24},{6,23},{3,23},{2,24},{1,25},{1,26},{1,28}}},
  // 75 !
  {{{8,30},{8,8}}, {{7,0},{9,0},{9,2},{7,2},{7,0}}},
  // 76 triangle pointing up
  {{{0,0},{8,15},{16,0},{0,0}}},
  // 77 triangle pointing down
  {{{8,0},{0,15},{16,15},{8,0}}},
  // 78 #
  {{{4,2},{6,28}}, {{10,2},{12,28}}, {{0,10},{16,10}}, {{0,20},{16,20}}},
  // 79 double quote
  {{{5,30},{5,22}}, {{11,30},{11,22}}},
  // 80 plus-minus
  {{{0,15},{16,15}}, {{8,7},{8,23}}, {{0,6},{16,6}}},
  // 81 &
  {{{16,0},{3,22},{3,27},{6,30},{9,30},{11,27},{11,24},{0,10},{0,4},{3,1},{6,0},{10,1},{16,8}}},
  // 82 space
  {},
  // 83 ?
  {{{0,24},{2,28},{6,30},{10,30},{14,28},{16,24},{15,20},{8,15},{8,8}}, {{8,0},{8,2}}},
  // 84 apostrophe
  {{{8,30},{8,22}}},
};
// clang-format on

std::vector<std::int32_t> flatten_glyphs() {
  // Each glyph becomes one record: its stroke count, then each stroke's point count, then all its
  // points as x, y pairs. Glyph A (two strokes of 6 and 2 points) takes 1 + 2 + 16 = 19 values,
  // and the empty space glyph is the single value 0.
  std::vector<std::int32_t> t;
  for (const Glyph& g : kGlyphs) {
    t.push_back(static_cast<std::int32_t>(g.size()));
    for (const Stroke& s : g) t.push_back(static_cast<std::int32_t>(s.size()));
    for (const Stroke& s : g)
      for (const auto& p : s) {
        t.push_back(p[0]);
        t.push_back(p[1]);
      }
  }
  return t;
}

}  // namespace

std::span<const std::int32_t> stroke_font_table() {
  // Built on the first call only, as a function-local static, so the returned span stays valid for
  // the life of the program.
  static const std::vector<std::int32_t> table = flatten_glyphs();
  return table;
}

void create_font_array(std::vector<std::int32_t>& font_array_data, std::vector<std::int32_t>& font_jump) {
  const std::span<const std::int32_t> t = stroke_font_table();
  // Zero-filled to at least kFontArrayCapacity even when the table is shorter, then the table is
  // copied over its front.
  font_array_data.assign(std::max(kFontArrayCapacity, t.size()), 0);
  std::copy(t.begin(), t.end(), font_array_data.begin());
  font_jump.assign(kGlyphCount, 0);
  std::size_t at = 0;
  // Walks the table's records in order, so each start is the previous start plus the previous
  // record's length. Glyph A's record is 19 values long, so font_jump[1] is 19.
  for (int g = 0; g < kGlyphCount; ++g) {
    font_jump[static_cast<std::size_t>(g)] = static_cast<std::int32_t>(at);
    const std::int32_t n = t[at];
    std::size_t points = 0;
    for (std::int32_t k = 0; k < n; ++k) points += static_cast<std::size_t>(t[at + 1 + static_cast<std::size_t>(k)]);
    at += 1 + static_cast<std::size_t>(n) + 2 * points;
  }
}

// Checks sizes only; a jump entry pointing outside the data is caught later, in
// add_char_to_print_array.
bool FontView::usable() const { return jump.size() >= static_cast<std::size_t>(kGlyphCount) && !data.empty(); }

// The scene's map is the label map with two more characters.
int convert_ascii_to_font(int code) {
  // These two are tested before the label map, so they reach glyphs 83 and 84 whatever
  // form1_convert_ascii_to_font would give for them.
  if (code == '?') return 83;
  if (code == '\'') return 84;
  return form1_convert_ascii_to_font(code);
}

std::uint32_t reverse_form1_convert_ascii_to_font(int glyph) {
  if (glyph < 0) return 0;
  // Capitals first, then digits counted from glyph 26: glyph 28 gives '0' + 2.
  if (glyph <= 25) return static_cast<std::uint32_t>('A' + glyph);
  if (glyph <= 35) return static_cast<std::uint32_t>('0' + glyph - kGlyphDigit0);
  switch (glyph) {
    case 62: return '.';
    case 63: return ',';
    case 64: return '%';
    case 65: return ':';
    case 66: return '+';
    case 67: return '-';
    case 68: return '~';
    case 69: return '/';
    case 70: return 255;
    case 71: return '(';
    case 72: return ')';
    case 73: return '=';
    case 74: return 248;
    case 75: return '!';
    case 76: return 255;
    case 77: return 255;
    case 78: return '#';
    case 79: return '"';
    case 80: return 241;
    case 81: return '&';
    case 82: return ' ';
    // Lower case lies 61 codes above its glyph: glyph 36 gives 97, which is 'a'.
    default: return static_cast<std::uint32_t>(glyph + 61);
  }
}

std::int64_t add_char_to_print_array(const FontView& font, std::int64_t main_array_pointer, int char_to_display,
                                     int char_step, std::span<double> alpha_numeric_draw_list,
                                     std::int64_t& strip_counter, std::span<std::int32_t> alpha_numeric_draw_list_strips,
                                     double x_offset, double y_offset, double z_offset, double font_size) {
  // An unusable font or a negative counter leaves everything as it was; returning the pointer
  // unchanged is how callers learn that nothing went in.
  if (!font.usable() || main_array_pointer < 0 || strip_counter < 0) return main_array_pointer;
  const int g = char_to_display >= 0 && char_to_display < kGlyphCount ? char_to_display : 0;
  const std::int32_t jump = font.jump[static_cast<std::size_t>(g)];
  const std::span<const std::int32_t> d = font.data;
  // A jump entry can point anywhere when the table was not made by create_font_array, so it is
  // range-checked before its stroke count is read.
  if (jump < 0 || static_cast<std::size_t>(jump) >= d.size()) return main_array_pointer;
  const auto start = static_cast<std::size_t>(jump);
  const std::int32_t n = d[start];
  if (n < 0 || start + 1 + static_cast<std::size_t>(n) > d.size()) return main_array_pointer;
  // The whole glyph must fit the table and both buffers, or none of it goes in.
  std::size_t points = 0;
  // The stroke point counts are summed first, so the bounds of the table and of both buffers are
  // checked before any value is written; a negative count stops the glyph here.
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t c = d[start + 1 + static_cast<std::size_t>(k)];
    if (c < 0) return main_array_pointer;
    points += static_cast<std::size_t>(c);
  }
  const std::size_t first_point = start + 1 + static_cast<std::size_t>(n);
  if (first_point + 2 * points > d.size()) return main_array_pointer;
  const auto pointer = static_cast<std::size_t>(main_array_pointer);
  const auto strips = static_cast<std::size_t>(strip_counter);
  // Each point takes three doubles and the check is on the end position: with the pointer at 100
  // and 8 new points, the point buffer must hold at least 324 values.
  if ((pointer + points) * 3 > alpha_numeric_draw_list.size() ||
      strips + static_cast<std::size_t>(n) > alpha_numeric_draw_list_strips.size())
    return main_array_pointer;

  // With font size 1 the scale is 0.005, so point (16, 0) of a glyph at char_step 2 lands at x =
  // 0.08 + 0.24 + x_offset.
  const double scale = font_size / kGlyphGridUnitsPerSize;
  const double x0 = char_step * kGlyphAdvance * font_size + x_offset;
  double* out = alpha_numeric_draw_list.data() + pointer * 3;
  const std::int32_t* p = d.data() + first_point;
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t c = d[start + 1 + static_cast<std::size_t>(k)];
    // p walks the points of all strokes in one run, two values per point, because the points
    // follow the counts without gaps.
    for (std::int32_t i = 0; i < c; ++i, p += 2) {
      *out++ = p[0] * scale + x0;
      *out++ = p[1] * scale + y_offset;
      *out++ = z_offset;
    }
    // The strip counter belongs to the caller and grows by one per stroke, keeping in step with
    // the points just written.
    alpha_numeric_draw_list_strips[static_cast<std::size_t>(strip_counter++)] = c;
  }
  return main_array_pointer + static_cast<std::int64_t>(points);
}

bool add_glyph(const FontView& font, TextBuffers& b, int glyph, int char_step, double x, double y, double z,
               double font_size) {
  const std::int64_t strips = b.strip_counter;
  const std::int64_t before = b.main_array_pointer;
  b.main_array_pointer = add_char_to_print_array(font, b.main_array_pointer, glyph, char_step, b.alpha_numeric_draw_list,
                                                 b.strip_counter, b.alpha_numeric_draw_list_strips, x, y, z, font_size);
  // The space glyph has no strokes, so it moves neither counter. It still counts as added while
  // the font is usable, so a run of text is not cut at its first space.
  return b.main_array_pointer != before || b.strip_counter != strips ||
         (font.usable() && glyph == kGlyphSpace);
}

int append_text(const FontView& font, TextBuffers& b, std::string_view text, double x, double y, double z,
                double font_size) {
  int step = 0;
  for (const char ch : text) {
    // Characters are signed bytes: those above 127 are negative and map to glyph 0.
    if (!add_glyph(font, b, convert_ascii_to_font(static_cast<signed char>(ch)), step, x, y, z, font_size)) break;
    // The step counts only characters that went in, so the returned value is also the step at
    // which the next character would go.
    ++step;
  }
  return step;
}

void append_lines(const FontView& font, TextBuffers& b, std::span<const std::string_view> lines, double x, double y,
                  double z, double font_size) {
  // Lines step down by a fixed 0.06 whatever font_size is. Each line restarts at char_step 0 but
  // shares the same counters, so a line cut short still lets later lines try to fit.
  for (std::size_t k = 0; k < lines.size(); ++k)
    append_text(font, b, lines[k], x, y - kBlockLineStep * static_cast<double>(k), z, font_size);
}

// ---- numbers ----

int general_9_digits(double value, std::span<char, 32> out) {
  // Writes at most 32 characters and no terminating zero; on failure the count is 0 and the label
  // shows no number.
  const auto r = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::general, 9);
  return r.ec == std::errc() ? static_cast<int>(r.ptr - out.data()) : 0;
}

void NumberGlyphs::push(int glyph, double size) {
  // Glyphs past the 64th are dropped without notice.
  if (count >= static_cast<int>(glyphs.size())) return;
  glyphs[static_cast<std::size_t>(count++)] = SizedGlyph{static_cast<std::int16_t>(glyph), static_cast<float>(size)};
}

namespace {

// Ten glyph indices per prefix, one row for each of units 4 to 9 in order; trailing spaces keep
// every prefix ten characters long so the numbers after them line up.
constexpr std::array<std::array<int, 10>, 6> kRangePrefixes{{
    {11, 50, 49, 42, 82, 48, 44, 49, 65, 82},  // "Long min: "
    {11, 50, 49, 42, 82, 48, 36, 59, 65, 82},  // "Long max: "
    {11, 36, 55, 82, 48, 44, 49, 65, 82, 82},  // "Lat min:  "
    {11, 36, 55, 82, 48, 36, 59, 65, 82, 82},  // "Lat max:  "
    {0, 47, 55, 82, 48, 44, 49, 65, 82, 82},   // "Alt min:  "
    {0, 47, 55, 82, 48, 36, 59, 65, 82, 82},   // "Alt max:  "
}};

// The characters of the number after its sign, each by its own glyph.
void push_number(NumberGlyphs& g, double numeric, double size, bool skip_sign) {
  std::array<char, 32> text{};
  const int n = general_9_digits(numeric, text);
  // The sign is dropped when the caller has already pushed a minus glyph, which for units 4 to 9
  // is drawn at a different size from the digits.
  const int from = skip_sign && n > 0 && text[0] == '-' ? 1 : 0;
  for (int i = from; i < n; ++i) g.push(convert_ascii_to_font(static_cast<signed char>(text[static_cast<std::size_t>(i)])), size);
}

void push_clock_part(NumberGlyphs& g, int part, double size) {
  std::array<char, 16> text{};
  const auto r = std::to_chars(text.data(), text.data() + text.size(), part);
  const int n = static_cast<int>(r.ptr - text.data());
  // One-digit parts get a leading zero, so 7 becomes "07".
  if (n == 1) g.push(kGlyphDigit0, size);
  for (int i = 0; i < n; ++i) g.push(convert_ascii_to_font(text[static_cast<std::size_t>(i)]), size);
}

}  // namespace

NumberGlyphs number_glyphs(double numeric, int unit_label, const ClockTimes& t, double font_size) {
  NumberGlyphs g;
  const bool negative = numeric < 0;
  switch (unit_label) {
    case 0:
    case 1:
      // Units 0 and 1 ignore font_size and use the small size for every glyph.
      if (negative) g.push(kGlyphMinus, kNumberSmallSize);
      push_number(g, numeric, kNumberSmallSize, negative);
      if (unit_label == 1)
        for (const int glyph : {kGlyphSpace, 7, 61}) g.push(glyph, kNumberSmallSize);  // " Hz"
      break;
    case 2:
    case 3: {
      const bool start = unit_label == 2;
      push_clock_part(g, start ? t.hour_start : t.hour_stop, kNumberSmallSize);
      g.push(kGlyphColon, kNumberSmallSize);
      push_clock_part(g, start ? t.minute_start : t.minute_stop, kNumberSmallSize);
      g.push(kGlyphColon, kNumberSmallSize);
      push_clock_part(g, start ? t.second_start : t.second_stop, kNumberSmallSize);
      break;
    }
    case 4: case 5: case 6: case 7: case 8: case 9:
      // The prefix is drawn at size 0.5 but the number at font_size. Each glyph advances by its
      // own size times its position, so glyph 10 at font_size 1 starts at x + 1.2.
      for (const int glyph : kRangePrefixes[static_cast<std::size_t>(unit_label - 4)]) g.push(glyph, kNumberPrefixSize);
      if (negative) g.push(kGlyphMinus, kNumberPrefixSize);
      push_number(g, numeric, font_size, negative);
      break;
    case 10: case 11: case 12: case 13: {
      // Rows are nine entries long; -1 ends each prefix because std::array fills unused entries
      // with 0, which would otherwise draw extra glyphs of "A".
      static constexpr std::array<std::array<int, 9>, 4> kPrefixes{{
          {2, 50, 48, 51, 36, 54, 54, 82, -1},  // "Compass "
          {15, 44, 55, 38, 43, 82, -1},         // "Pitch "
          {17, 50, 47, 47, 82, -1},             // "Roll "
          {18, 51, 40, 40, 39, 82, -1},         // "Speed "
      }};
      for (const int glyph : kPrefixes[static_cast<std::size_t>(unit_label - 10)]) {
        if (glyph < 0) break;
        g.push(glyph, font_size);
      }
      if (negative) g.push(kGlyphMinus, font_size);
      push_number(g, numeric, font_size, negative);
      // Only the compass gets a degree sign and only speed gets its unit text.
      if (unit_label == 10) g.push(kGlyphDegree, font_size);
      if (unit_label == 13)
        for (const int glyph : {kGlyphSpace, 48, 69, 54}) g.push(glyph, font_size);  // " m/s"
      break;
    }
    default: break;
  }
  return g;
}

void build_number_string(const FontView& font, TextBuffers& b, double numeric, double x, double y, double z,
                         double font_size, int unit_label, const ClockTimes& t) {
  // Both counters are reset, so a number label is always a block of its own and never follows
  // earlier text.
  b.reset();
  const NumberGlyphs g = number_glyphs(numeric, unit_label, t, font_size);
  // Position i in the list is the char_step, so a glyph that does not fit ends the label there.
  for (int i = 0; i < g.count; ++i) {
    const SizedGlyph& s = g.glyphs[static_cast<std::size_t>(i)];
    if (!add_glyph(font, b, s.glyph, i, x, y, z, s.size)) break;
  }
}

// ---- fixed notation ----

// A float prints as the double it widens to: fixed notation rounds the exact value either way.
std::string to_string_with_precision(double value, int n) { return platform::format_fixed(value, std::clamp(n, 0, 20)); }
std::string to_string_with_precision(float value, int n) { return to_string_with_precision(static_cast<double>(value), n); }

// The precision is ignored for integers.
std::string to_string_with_precision(std::int32_t value, int) { return std::to_string(value); }

std::string fit_number_text(std::string_view full, double value, int n_max) {
  // No room gives an empty string.
  if (n_max <= 0) return {};
  const std::size_t n = static_cast<std::size_t>(n_max);
  const std::size_t point = full.find('.');
  const std::size_t integer_length = point == std::string_view::npos ? full.size() : point;
  // The fixed form is kept whenever the digits before the point fit, and cutting it then loses
  // only decimals. NaN and infinities are cut the same way.
  if (integer_length <= n || !std::isfinite(value)) return std::string(full.substr(0, n));
  // "m.mmme" then the exponent without sign padding: as many mantissa digits as fit.
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  std::string shortest;
  // Tries mantissa decimals from 8 down and returns the first form that fits. For 1234567.5 with
  // n_max 5, 8 decimals give "1.23456750e6" (12 characters), 2 give "1.23e6" (6) and 1 gives
  // "1.2e6" (5), which is returned.
  for (int decimals = 8; decimals >= 0; --decimals) {
    std::array<char, 64> m{};
    auto r = std::to_chars(m.data(), m.data() + m.size(), value, std::chars_format::scientific, decimals);
    std::string text(m.data(), r.ptr);
    // Rewrite "e+06" as "e6" and "e-05" as "e-5".
    const std::size_t e = text.find('e');
    if (e == std::string::npos) continue;
    // The exponent from log10 stays in exp should the written exponent fail to parse.
    int exp = exponent;
    // The '+' is skipped before parsing, while a '-' is parsed with the digits; leading zeros
    // vanish when the value is written back.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exp);
    text = text.substr(0, e) + "e" + std::to_string(exp);
    shortest = text;
    if (text.size() <= n) return text;
  }
  // When no form fits, the 0-decimal form such as "1e6" is returned, since it is the shortest
  // there is.
  return shortest;
}

}  // namespace trevant
