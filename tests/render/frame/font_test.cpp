// The stroke font on plain vectors: the glyph table's layout and grid, the character maps, how a
// glyph lands in the scratch buffers and where the buffers stop, the glyphs of numbers, times
// and labelled values, and the fixed and fitted number texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "render/frame/font.h"

namespace trevant {
namespace {

using Points = std::vector<std::array<int, 2>>;
using Strokes = std::vector<Points>;

// Holds the glyph data and jump table that create_font_array fills. strokes(g) decodes glyph g
// starting at jump[g]: a stroke count n, then n point counts, then an x, y pair for each point.
// For example, the minus glyph 67 reads 1, 2, 0, 15, 16, 15.
struct Font {
  Font() { create_font_array(data, jump); }
  FontView view() const { return {data, jump}; }
  Strokes strokes(int g) const {
    Strokes out;
    std::size_t at = static_cast<std::size_t>(jump[static_cast<std::size_t>(g)]);
    const int n = data[at];
    std::vector<int> counts(data.begin() + static_cast<long>(at) + 1, data.begin() + static_cast<long>(at) + 1 + n);
    at += 1 + static_cast<std::size_t>(n);
    for (const int c : counts) {
      Points p;
      for (int i = 0; i < c; ++i, at += 2) p.push_back({data[at], data[at + 1]});
      out.push_back(p);
    }
    return out;
  }
  std::vector<std::int32_t> data, jump;
};

// ---- the table ----

TEST(StrokeFont, TheGivenRowsMatchExactly) {
  const Font f;
  const struct {
    int glyph;
    Strokes strokes;
  } rows[] = {
      {0, {{{0, 0}, {2, 15}, {6, 30}, {10, 30}, {14, 15}, {16, 0}}, {{14, 15}, {2, 15}}}},
      {62, {{{2, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 2}, {5, 1}, {4, 0}, {3, 0}, {2, 1}}}},
      {67, {{{0, 15}, {16, 15}}}},
      {70, {{{0, 23}, {8, 30}, {16, 23}}}},
      {76, {{{0, 0}, {8, 15}, {16, 0}, {0, 0}}}},
      {77, {{{8, 0}, {0, 15}, {16, 15}, {8, 0}}}},
      {80, {{{0, 15}, {16, 15}}, {{8, 7}, {8, 23}}, {{0, 6}, {16, 6}}}},
      {82, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(f.strokes(r.glyph), r.strokes) << "glyph " << r.glyph;
  // The degree sign: one closed ring of 13 points through the given ones, in order.
  const Strokes degree = f.strokes(74);
  ASSERT_EQ(degree.size(), 1u);
  ASSERT_EQ(degree[0].size(), 13u);
  EXPECT_EQ(degree[0].front(), (std::array<int, 2>{1, 28}));
  EXPECT_EQ(degree[0].back(), (std::array<int, 2>{1, 28}));
  std::size_t from = 0;
  for (const std::array<int, 2> p : {std::array<int, 2>{3, 30}, {8, 28}, {8, 25}, {6, 23}, {1, 25}}) {
    const auto it = std::find(degree[0].begin() + static_cast<long>(from), degree[0].end(), p);
    ASSERT_NE(it, degree[0].end()) << p[0] << "," << p[1];
    from = static_cast<std::size_t>(it - degree[0].begin());
  }
}

// The jump table must follow the recurrence: each glyph starts at the previous start plus 1 + n +
// 2 x points, and the last glyph ends exactly at the table's size.
TEST(StrokeFont, EveryGlyphFollowsTheJumpRecurrenceAndStaysInTheGrid) {
  const Font f;
  ASSERT_EQ(f.jump.size(), static_cast<std::size_t>(kGlyphCount));
  EXPECT_EQ(f.jump[0], 0);
  const std::span<const std::int32_t> table = stroke_font_table();
  EXPECT_LE(table.size(), kFontArrayCapacity);
  for (int g = 0; g < kGlyphCount; ++g) {
    const auto at = static_cast<std::size_t>(f.jump[static_cast<std::size_t>(g)]);
    const int n = f.data[at];
    int points = 0;
    for (int k = 0; k < n; ++k) points += f.data[at + 1 + static_cast<std::size_t>(k)];
    const std::size_t next = at + 1 + static_cast<std::size_t>(n) + 2 * static_cast<std::size_t>(points);
    if (g + 1 < kGlyphCount)
      EXPECT_EQ(static_cast<std::size_t>(f.jump[static_cast<std::size_t>(g + 1)]), next) << "glyph " << g;
    else
      EXPECT_EQ(next, table.size());
    // Only the space glyph may have no strokes.
    EXPECT_EQ(n == 0, g == kGlyphSpace) << "glyph " << g;
    for (const Points& s : f.strokes(g)) {
      // A stroke needs at least two points to draw a line.
      EXPECT_GE(s.size(), 2u) << "glyph " << g << " has a stroke of one point";
      for (const auto& p : s) {
        EXPECT_TRUE(p[0] >= 0 && p[0] <= kGlyphGridWidth && p[1] >= 0 && p[1] <= kGlyphGridHeight)
            << "glyph " << g << " point " << p[0] << "," << p[1];
      }
    }
  }
}

// Glyphs 0 to 35 are the capitals and digits, and each must span y from 0 to exactly 30; the
// listed lower-case letters must span 0 to 15.
TEST(StrokeFont, CapitalsAndDigitsAreFullHeightAndTheLowerCaseBodyHalf) {
  const Font f;
  auto y_range = [&](int g) {
    int lo = 99, hi = -1;
    for (const Points& s : f.strokes(g))
      for (const auto& p : s) lo = std::min(lo, p[1]), hi = std::max(hi, p[1]);
    return std::array<int, 2>{lo, hi};
  };
  for (int g = 0; g <= 35; ++g) EXPECT_EQ(y_range(g), (std::array<int, 2>{0, 30})) << "glyph " << g;
  for (const char c : std::string("acemnorsuvwxz"))
    EXPECT_EQ(y_range(convert_ascii_to_font(c)), (std::array<int, 2>{0, 15})) << c;
  // Ascenders reach the capital height; descender tails end on the baseline.
  for (const char c : std::string("bdhkl")) EXPECT_EQ(y_range(convert_ascii_to_font(c))[1], 30) << c;
  for (const char c : std::string("gjpqy")) EXPECT_EQ(y_range(convert_ascii_to_font(c))[0], 0) << c;
}

// ---- maps ----

TEST(StrokeFont, CharactersMapToGlyphsAndBack) {
  const struct {
    int code, glyph;
  } map[] = {{'A', 0},  {'Z', 25}, {'0', 26}, {'9', 35}, {'a', 36}, {'z', 61}, {'.', 62}, {',', 63},
             {'%', 64}, {':', 65}, {'+', 66}, {'-', 67}, {'~', 68}, {'/', 69}, {'(', 71}, {')', 72},
             {'=', 73}, {'!', 75}, {'#', 78}, {'"', 79}, {'&', 81}, {' ', 82}, {'?', 83}, {'\'', 84},
             {'_', 0},  {'*', 0},  {0, 0},    {-61, 0},  {200, 0}};
  // Codes with no glyph of their own, such as '_', '*', 0, negative bytes and 200, fall back to
  // glyph 0, the same glyph as 'A'.
  for (const auto& m : map) EXPECT_EQ(convert_ascii_to_font(m.code), m.glyph) << m.code;
  for (int c = 32; c < 127; ++c) {
    const int g = convert_ascii_to_font(c);
    // Glyph 0 is skipped except for 'A', because every unmapped code shares it; '?' and '\'' are
    // also left out of the round trip.
    if ((g != 0 || c == 'A') && c != '?' && c != '\'') {
      EXPECT_EQ(reverse_form1_convert_ascii_to_font(g), static_cast<std::uint32_t>(c));
    }
  }
  // Glyphs 70, 74 and 80 map back to codes above 127 rather than to printable ASCII.
  EXPECT_EQ(reverse_form1_convert_ascii_to_font(70), 255u);
  EXPECT_EQ(reverse_form1_convert_ascii_to_font(74), 248u);
  EXPECT_EQ(reverse_form1_convert_ascii_to_font(80), 241u);
}

// ---- buffers ----

struct Buffers {
  // list holds three doubles (x, y, z) per point, and strips holds one point count per stroke; b
  // refers to both through its two draw-list members.
  explicit Buffers(std::size_t points = 1000, std::size_t strokes = 1000) : list(points * 3), strips(strokes) {
    b.alpha_numeric_draw_list = list;
    b.alpha_numeric_draw_list_strips = strips;
  }
  std::vector<double> list;
  std::vector<std::int32_t> strips;
  TextBuffers b;
};

TEST(StrokeFont, AGlyphLandsAtItsCharacterPosition) {
  const Font f;
  Buffers s;
  std::int64_t strips = 0;
  const std::int64_t points =
      add_char_to_print_array(f.view(), 0, kGlyphMinus, 2, s.list, strips, s.strips, 1.0, -0.5, 3.0, 0.4);
  ASSERT_EQ(points, 2);
  ASSERT_EQ(strips, 1);
  // The single stroke records its two points.
  EXPECT_EQ(s.strips[0], 2);
  // (0, 15) and (16, 15) at size 0.4, third character: x = p/200 0.4 + 2 x 0.12 x 0.4 + 1.
  EXPECT_DOUBLE_EQ(s.list[0], 0.0 + 0.096 + 1.0);
  EXPECT_DOUBLE_EQ(s.list[1], 15 / 200.0 * 0.4 - 0.5);
  EXPECT_DOUBLE_EQ(s.list[2], 3.0);
  EXPECT_DOUBLE_EQ(s.list[3], 16 / 200.0 * 0.4 + 0.096 + 1.0);
}

// Empty text writes nothing and leaves both counters as they were, at zero.
TEST(StrokeFont, AnEmptyStringLeavesBothCountersAtZero) {
  const Font f;
  Buffers s;
  EXPECT_EQ(append_text(f.view(), s.b, "", 0, 0, 0, 1), 0);
  EXPECT_EQ(s.b.strip_counter, 0);
  EXPECT_EQ(s.b.main_array_pointer, 0);
}

// Text longer than the buffers used to run past their end; it now stops at the last whole glyph.
TEST(StrokeFont, TextLongerThanTheBuffersStopsAtTheirEnd) {
  const Font f;
  // With 5 points of room, only two minus glyphs of 2 points each fit; with 3 strokes of room,
  // only three glyphs fit. So the count returned is min(points / 2, strokes).
  for (const auto& [points, strokes] : {std::pair<std::size_t, std::size_t>{5, 1000}, {1000, 3}}) {
    Buffers s(points, strokes);
    const int n = append_text(f.view(), s.b, "--------", 0, 0, 0, 1);  // 2 points, 1 stroke each
    EXPECT_EQ(n, static_cast<int>(std::min(points / 2, strokes)));
    // main_array_pointer counts points, so three times its value must stay within the double list.
    EXPECT_LE(static_cast<std::size_t>(s.b.main_array_pointer) * 3, s.list.size());
    EXPECT_LE(static_cast<std::size_t>(s.b.strip_counter), s.strips.size());
  }
}

// Bytes above 127 are negative as signed characters and once indexed the table below its start.
TEST(StrokeFont, BytesAbove127DrawAsGlyphZero) {
  const Font f;
  Buffers a, b;
  append_text(f.view(), a.b, "\xC3\xA9", 0, 0, 0, 1);
  append_text(f.view(), b.b, "AA", 0, 0, 0, 1);
  // Both bytes draw glyph 0, so the output must match "AA" value for value.
  EXPECT_EQ(a.b.main_array_pointer, b.b.main_array_pointer);
  EXPECT_EQ(a.list, b.list);
  // A glyph index outside the table draws glyph 0 as well.
  Buffers c, d;
  add_glyph(f.view(), c.b, -5, 0, 0, 0, 0, 1);
  add_glyph(f.view(), d.b, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(c.list, d.list);
}

TEST(StrokeFont, LinesOfABlockStepDown) {
  const Font f;
  Buffers s;
  const std::string_view lines[] = {"-", "-"};
  // Two one-glyph lines give 4 points, two per minus stroke.
  append_lines(f.view(), s.b, lines, 0.0, 1.0, 0.0, 0.5);
  ASSERT_EQ(s.b.main_array_pointer, 4);
  // Index 1 is the first point's y and index 7 is the third point's y, which is the second line's
  // first point; the difference shows the second line sits exactly kBlockLineStep lower.
  EXPECT_NEAR(s.list[1] - s.list[7], kBlockLineStep, 1e-12);
}

// ---- numbers ----

std::vector<int> glyphs_of(const NumberGlyphs& g) {
  std::vector<int> out;
  for (int i = 0; i < g.count; ++i) out.push_back(g.glyphs[static_cast<std::size_t>(i)].glyph);
  return out;
}

// Maps the glyphs back to characters so a whole label can be compared as one string.
std::string text_of(const NumberGlyphs& g) {
  std::string out;
  for (const int x : glyphs_of(g)) out += static_cast<char>(reverse_form1_convert_ascii_to_font(x));
  return out;
}

// Exponent forms once drew "e", "+" and "-" as full stops: 1.5e+09 read "1.5..09".
TEST(NumberGlyphs, NumbersTimesAndLabelsGiveTheirGlyphs) {
  ClockTimes t;
  t.hour_start = 7;
  t.minute_start = 5;
  t.second_start = 9;
  t.hour_stop = 13;
  t.minute_stop = 0;
  t.second_stop = 59;
  const struct {
    double value;
    int unit;
    std::vector<int> glyphs;
  } cases[] = {
      {-0.5, 0, {67, 26, 62, 31}},
      {1e-05, 0, {27, 40, 67, 26, 31}},
      {1.5e9, 0, {27, 62, 31, 40, 66, 26, 35}},
      {1234567.5, 0, {27, 28, 29, 30, 31, 32, 33, 62, 31}},
      {0, 0, {26}},
      {50, 1, {31, 26, 82, 7, 61}},
      {0, 2, {26, 33, 65, 26, 31, 65, 26, 35}},
      {0, 3, {27, 29, 65, 26, 26, 65, 31, 35}},
      {0, 14, {}},
      {0, -1, {}},
  };
  // The last argument is the font size, which is 0.3 for every case.
  for (const auto& c : cases) EXPECT_EQ(glyphs_of(number_glyphs(c.value, c.unit, t, 0.3)), c.glyphs) << c.value << " unit " << c.unit;
}

TEST(NumberGlyphs, LabelledValuesReadTheirPrefixesAndSuffixes) {
  const struct {
    int unit;
    std::string text;
  } cases[] = {{4, "Long min: -1.25"}, {5, "Long max: -1.25"}, {6, "Lat min:  -1.25"}, {7, "Lat max:  -1.25"},
               {8, "Alt min:  -1.25"}, {9, "Alt max:  -1.25"}, {10, "Compass -1.25\xF8"}, {11, "Pitch -1.25"},
               {12, "Roll -1.25"},     {13, "Speed -1.25 m/s"}};
  // Each text shows the same value, -1.25, with the prefix or suffix that belongs to its unit.
  for (const auto& c : cases) EXPECT_EQ(text_of(number_glyphs(-1.25, c.unit, {}, 0.3)), c.text) << c.unit;
  // Units 4 to 9: the prefix and the sign at 0.5, the number at the font size.
  const NumberGlyphs g = number_glyphs(-1.25, 4, {}, 0.3);
  // In "Long min: -1.25", index 9 is the space after the colon, 10 is the sign and 11 is the first
  // digit.
  EXPECT_FLOAT_EQ(g.glyphs[9].size, 0.5f);
  EXPECT_FLOAT_EQ(g.glyphs[10].size, 0.5f);
  EXPECT_FLOAT_EQ(g.glyphs[11].size, 0.3f);
  // Unit 0 is at 0.25 whatever the font size.
  EXPECT_FLOAT_EQ(number_glyphs(2, 0, {}, 0.9).glyphs[0].size, 0.25f);
}

TEST(NumberGlyphs, BuildingRestartsBothCounters) {
  const Font f;
  Buffers s;
  append_text(f.view(), s.b, "ABC", 0, 0, 0, 1);
  build_number_string(f.view(), s.b, 0, 0, 0, 0, 1, 0, {});
  EXPECT_EQ(s.b.strip_counter, 2);  // the zero alone: its ring and its slash
  // After the earlier text, each build starts from zero again. Unit 99 gives no glyphs, so both
  // counters end at 0.
  build_number_string(f.view(), s.b, 5, 0, 0, 0, 1, 99, {});
  EXPECT_EQ(s.b.strip_counter, 0);
  EXPECT_EQ(s.b.main_array_pointer, 0);
}

// ---- fixed and fitted texts ----

TEST(NumberText, FixedNotationAndFittedBoxes) {
  // to_string_with_precision writes fixed notation with the given number of decimals, and an
  // integer gets none.
  EXPECT_EQ(to_string_with_precision(std::numbers::pi, 13), "3.1415926535898");
  EXPECT_EQ(to_string_with_precision(2.5f, 2), "2.50");
  EXPECT_EQ(to_string_with_precision(std::int32_t{-42}, 3), "-42");
  const struct {
    std::string full;
    double value;
    int n_max;
    std::string shown;
  } cases[] = {
      {"3.1415926535898", std::numbers::pi, 6, "3.1415"},
      {"123456.0000000000000", 123456.0, 6, "123456"},
      {"1234567.5000000000000", 1234567.5, 6, "1.23e6"},
      {"-1234567.5000000000000", -1234567.5, 8, "-1234567"},
      {"-1234567.5000000000000", -1234567.5, 7, "-1.23e6"},
      {"0.0000010000000", 1e-6, 6, "0.0000"},
  };
  // fit_number_text cuts the full text to n_max characters: pi becomes "3.1415". When the integer
  // part does not fit, it switches to mantissa-and-exponent form, as 1234567.5 in 6 characters
  // becomes "1.23e6". The sign counts toward the width, so -1234567 fits in 8 but not in 7. A tiny
  // value such as 1e-6 is truncated to "0.0000" rather than put in exponent form.
  for (const auto& c : cases) EXPECT_EQ(fit_number_text(c.full, c.value, c.n_max), c.shown) << c.full;
}

}  // namespace
}  // namespace trevant
