// The stroke font of the 3-D scene and the text scratch buffers, without GL.
//
// Every text in the scene is drawn as line strips of an 85-glyph vector font, so it can be
// placed, scaled and turned like any geometry. The glyph table (`font_array_data`) holds the
// glyphs one after another: stroke count n, the n point counts, then the strokes' points as
// (x, y) pairs in a 16 x 30 design grid (baseline y = 0; capitals and digits 30 high, the
// lower-case body 15 high, descender letters raised so their tails stay in the grid). 200 grid
// units are one font-size unit on screen and the advance is 0.12 font size. `font_jump[g]` is
// where glyph g starts.
//
// A string becomes points in the scratch buffers: `alpha_numeric_draw_list` (x, y, z per point)
// and `alpha_numeric_draw_list_strips` (points per stroke), with the counters `strip_counter`
// (strokes) and `main_array_pointer` (points). A block of text is one or more strings appended
// before one draw. Text that would run past either buffer stops at the last glyph that fits;
// nothing is allocated per glyph.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevant {

inline constexpr int kGlyphCount = 85;
inline constexpr int kGlyphGridWidth = 16, kGlyphGridHeight = 30;
inline constexpr double kGlyphGridUnitsPerSize = 200.0;
inline constexpr double kGlyphAdvance = 0.12;  // font sizes per character
// How far, in font sizes, the tails of letters such as "g" reach below a line's baseline.
inline constexpr double kTextTailDepth = 0.08;
inline constexpr std::size_t kFontArrayCapacity = 5000;

// Glyphs named by index.
inline constexpr int kGlyphCapitalA = 0, kGlyphDigit0 = 26, kGlyphSmallA = 36;
inline constexpr int kGlyphFullStop = 62, kGlyphColon = 65, kGlyphPlus = 66, kGlyphMinus = 67;
inline constexpr int kGlyphCaret = 70, kGlyphDegree = 74, kGlyphTriangleUp = 76, kGlyphTriangleDown = 77;
inline constexpr int kGlyphPlusMinus = 80, kGlyphSpace = 82;

// The designed glyph table in the layout of `font_array_data`.
std::span<const std::int32_t> stroke_font_table();

// Copies the glyph table into `font_array_data` (made at least kFontArrayCapacity long) and
// computes `font_jump` (85 entries): entry 0 is 0, entry g + 1 = entry g + 1 + n + 2 (c1 + ... + cn).
void create_font_array(std::vector<std::int32_t>& font_array_data, std::vector<std::int32_t>& font_jump);

// The glyph table as the drawing reads it.
struct FontView {
  std::span<const std::int32_t> data;  // font_array_data
  std::span<const std::int32_t> jump;  // font_jump
  // False for a table never made (no jump entries): nothing is drawn. A jump entry outside the
  // data draws nothing.
  bool usable() const;
};

// Character code to glyph ("A"..."Z" 0...25, "0"..."9" 26...35, "a"..."z" 36...61, signs as the
// table in font.cpp). Every other code, bytes above 127 (negative as signed bytes) included,
// gives 0, the glyph of "A".
int convert_ascii_to_font(int code);
// Glyph to character code, for turning glyph strings back into text. Glyphs drawn only by index
// give 255 (caret, triangles), 248 (degree) or 241 (plus-minus); a negative glyph gives 0.
std::uint32_t reverse_form1_convert_ascii_to_font(int glyph);

// The scratch buffers of one block of text and their two counters.
struct TextBuffers {
  std::span<double> alpha_numeric_draw_list;             // 3 values per point
  std::span<std::int32_t> alpha_numeric_draw_list_strips;  // one point count per stroke
  std::int64_t strip_counter = 0;
  std::int64_t main_array_pointer = 0;
  void reset() { strip_counter = main_array_pointer = 0; }
};

// Appends glyph `char_to_display` as character number `char_step` of a string: each point
// (px, py) goes in as (px / 200 size + char_step 0.12 size + x_offset, py / 200 size + y_offset,
// z_offset); each stroke's point count goes in `strips[strip_counter++]`. Returns the new point
// count. A glyph outside 0...84 is glyph 0; a glyph that does not fit the buffers is left out
// whole (the count is returned unchanged).
std::int64_t add_char_to_print_array(const FontView& font, std::int64_t main_array_pointer, int char_to_display,
                                     int char_step, std::span<double> alpha_numeric_draw_list,
                                     std::int64_t& strip_counter, std::span<std::int32_t> alpha_numeric_draw_list_strips,
                                     double x_offset, double y_offset, double z_offset, double font_size);
// The same on a TextBuffers. False when the glyph did not fit.
bool add_glyph(const FontView& font, TextBuffers& b, int glyph, int char_step, double x, double y, double z,
               double font_size);
// Appends every character of `text` with char_step 0, 1, 2, ... Returns the characters appended.
int append_text(const FontView& font, TextBuffers& b, std::string_view text, double x, double y, double z,
                double font_size);

// A multi-line block: line k at y - 0.06 k (scene units), all at `font_size` (the renderer's
// lines use which_3d_font_size x 0.7).
inline constexpr double kBlockLineStep = 0.06;
void append_lines(const FontView& font, TextBuffers& b, std::span<const std::string_view> lines, double x, double y,
                  double z, double font_size);

// ---- numbers ----
// The general form of a number with 9 significant digits ("0.5", "1e-05", "1234567.5",
// "1.5e+09"), written into `out`; returns the characters written.
int general_9_digits(double value, std::span<char, 32> out);

// One glyph of a number label and its size.
struct SizedGlyph {
  std::int16_t glyph = 0;
  float size = 0;
};
// The glyphs `convert_number_and_build_string` draws, in order (char_step = position).
struct NumberGlyphs {
  std::array<SizedGlyph, 64> glyphs{};
  int count = 0;
  void push(int glyph, double size);
};
// The times of units 2 (start) and 3 (stop).
struct ClockTimes {
  int hour_start = 0, hour_stop = 0, minute_start = 0, minute_stop = 0, second_start = 0, second_stop = 0;
};
inline constexpr int kUnitLabelCount = 14;  // units 0 ... 13
inline constexpr double kNumberSmallSize = 0.25, kNumberPrefixSize = 0.5;
// By `unit_label`: 0 the number (size 0.25); 1 the number then " Hz"; 2 and 3 the start or stop
// time "hh:mm:ss"; 4 to 9 a ten-glyph prefix (size 0.5, "Long min: " ... "Alt max:  ") then the
// number at `font_size`; 10 to 13 "Compass " with a degree sign, "Pitch ", "Roll ", "Speed "
// with " m/s", all at `font_size`. Other units give nothing. Every character of the number is
// drawn by its own glyph, so exponents read "1.5e+09" and "1e-05".
NumberGlyphs number_glyphs(double numeric, int unit_label, const ClockTimes& t, double font_size);
// Resets both counters and appends `number_glyphs` at (x, y, z).
void build_number_string(const FontView& font, TextBuffers& b, double numeric, double x, double y, double z,
                         double font_size, int unit_label, const ClockTimes& t);

// ---- fixed notation ----
// The value in fixed notation with n decimals ("3.1415926535898" for pi with 13); whole numbers
// are written as they are. n is held to 0 ... 20.
std::string to_string_with_precision(double value, int n);
std::string to_string_with_precision(float value, int n);
std::string to_string_with_precision(std::int32_t value, int n);

// The text of a number in at most `n_max` characters: `full` (a fixed-notation form) cut to
// n_max when its integer part fits, else a short exponent form ("1.23e6") so the magnitude is
// never wrong. The exponent form may exceed n_max only when n_max is below its shortest form.
std::string fit_number_text(std::string_view full, double value, int n_max);

}  // namespace trevant
