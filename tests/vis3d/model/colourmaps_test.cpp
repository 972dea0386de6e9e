// Colour maps: the built-in ramps, a designed map's ramp, the bank rebuild, the preview's line
// ends, and the colour-map CSV written and read back, with damaged files refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vis3d/model/colourmaps.h"

namespace trevant {
namespace {

struct Rgb {
  double r, g, b;
};
// Reads one RGB entry from a bank of 1000-entry maps stored as consecutive doubles. For example,
// map 3 entry 166 starts at 3 * 3166 = 9498.
Rgb entry(const std::vector<double>& bank, int map, int e) {
  const std::size_t i = static_cast<std::size_t>(3 * (1000 * map + e));
  return {bank[i], bank[i + 1], bank[i + 2]};
}

// Builds a definition from 21 colour values for seven RGB stops, followed by the five inner stop
// positions at indices 21 to 25. The default positions match the designer's startup sliders.
ColourmapDefinition design(std::array<int, 5> positions = {166, 333, 500, 666, 833}) {
  ColourmapDefinition d{};
  const int stops[7][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {10, 20, 30}};
  for (int k = 0; k < 7; ++k)
    for (int c = 0; c < 3; ++c) d[static_cast<std::size_t>(3 * k + c)] = stops[k][c];
  for (std::size_t k = 0; k < 5; ++k) d[21 + k] = positions[k];
  return d;
}

TEST(Colourmaps, BuiltInMaps) {
  // Pre-filled with -1 so untouched entries show.
  std::vector<double> bank(kColourmapBankValues, -1.0);
  fill_builtin_colourmaps(bank);
  // Jet runs from blue through cyan and green to red; Gray rises from 0.2, and Rev-Gray falls to
  // it.
  struct Case {
    int map, e;
    Rgb want;
  } cases[] = {
      {0, 0, {0, 0, 1}},       {0, 250, {0, 1, 1}},       {0, 500, {0, 1, 0}},      {0, 999, {1, 0.004, 0}},
      {1, 0, {0.2, 0.2, 0.2}}, {1, 999, {0.9992, 0.9992, 0.9992}}, {2, 0, {1, 1, 1}}, {2, 999, {0.2008, 0.2008, 0.2008}},
  };
  for (const Case& c : cases) {
    const Rgb got = entry(bank, c.map, c.e);
    EXPECT_NEAR(got.r, c.want.r, 1e-6) << c.map << " " << c.e;
    EXPECT_NEAR(got.g, c.want.g, 1e-6) << c.map << " " << c.e;
    EXPECT_NEAR(got.b, c.want.b, 1e-6) << c.map << " " << c.e;
  }
  EXPECT_EQ(entry(bank, 3, 0).r, -1.0);  // only maps 0-2
}

TEST(Colourmaps, StartUpDesignerGivesUniformGrey) {
  ColourmapDefinition d{};
  for (int i = 0; i < 21; ++i) d[static_cast<std::size_t>(i)] = 128;
  const int pos[5] = {166, 333, 500, 666, 833};
  for (std::size_t k = 0; k < 5; ++k) d[21 + k] = pos[k];
  // Pre-filled with 5.0 so the check proves every value was written.
  std::vector<double> map(kColourmapValues, 5.0);
  build_working_colourmap(d, map);
  for (double v : map) ASSERT_DOUBLE_EQ(v, 128 / 255.0);
}

TEST(Colourmaps, StopsLandOnTheirEntries) {
  std::vector<double> map(kColourmapValues, -1.0);
  // Stop 1 is pinned to entry 0 and stop 7 to entry 999, with stops 2 to 6 at the given positions.
  colourmap_ramp(design(), map);
  const auto at = [&](int e, int c) { return map[static_cast<std::size_t>(3 * e + c)]; };
  EXPECT_DOUBLE_EQ(at(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(at(166, 0), 1.0);  // stop 2 exactly at entry 166
  EXPECT_DOUBLE_EQ(at(333, 1), 1.0);
  EXPECT_DOUBLE_EQ(at(999, 0), 10 / 255.0);  // stop 7 at entry 999
  EXPECT_DOUBLE_EQ(at(999, 2), 30 / 255.0);
  // No -1 remains, so every entry was written.
  for (double v : map) EXPECT_GE(v, 0.0);
}

// A file can give S5 = 999: the last segment has length 0 and divided by zero; entry 999 is stop 7.
TEST(Colourmaps, LastSegmentOfLengthZeroSetsEntry999ToStop7) {
  std::vector<double> map(kColourmapValues, -1.0);
  colourmap_ramp(design({100, 200, 300, 400, 999}), map);
  EXPECT_DOUBLE_EQ(map[3 * 999], 10 / 255.0);
  EXPECT_DOUBLE_EQ(map[3 * 999 + 1], 20 / 255.0);
  // Segment 5 runs from yellow at 400 to cyan at 999, a span of 599 entries. At entry 998, offset
  // 598, red has fallen from 255 to 255 - 255 * 598/599, which is about 0.43.
  EXPECT_DOUBLE_EQ(map[3 * 998], (255 - 255 * (598.0 / 599.0)) / 255.0);  // segment 5 runs to entry 998
  // All values stay within 0 to 1 despite the zero-length segment.
  for (double v : map) EXPECT_TRUE(v >= 0.0 && v <= 1.0);
}

TEST(Colourmaps, BankRebuildFillsDesignedMapsUpToTheListLength) {
  std::vector<double> bank(kColourmapBankValues, 7.0);
  // 1300 ints hold 50 definitions of 26 values each.
  std::vector<std::int32_t> defs(1300, 0);
  set_colourmap_definition(defs, 3, design());
  set_colourmap_definition(defs, 4, design());
  // With a list length of 4, only slot 3 is ramped; slot 4 holds a definition but lies past the
  // list.
  generate_colourmap_bank(bank, defs, 4);
  EXPECT_DOUBLE_EQ(entry(bank, 3, 166).r, 1.0);
  EXPECT_EQ(entry(bank, 4, 166).r, 0.0);   // beyond the list: zeroed only
  EXPECT_EQ(entry(bank, 19, 999).b, 0.0);  // maps 0-19 zeroed
  EXPECT_EQ(entry(bank, 20, 0).r, 7.0);    // later maps untouched
}

TEST(Colourmaps, PreviewLineEnds) {
  const ColourmapPreview p = colourmap_preview(design());
  // x runs from 7 at entry 0 to 1006 at entry 999, and y from 152 for 0 up 63 pixels to 89 for
  // 255. Stop 7's blue of 30 gives 152 - 30 * 63 / 255 = 144.6, stored as 144.
  EXPECT_EQ(p.colour_lines[0][0], (PreviewLine{7, 152, 173, 89}));  // red from 0 to 255
  EXPECT_EQ(p.colour_lines[2][5], (PreviewLine{840, 89, 1006, 144}));
  EXPECT_EQ(p.vertical_lines[0].x1, 173);
  EXPECT_EQ(p.vertical_lines[4].x1, 840);
}

TEST(ColourmapFile, ExportThenParseGivesTheMapsBack) {
  std::vector<std::int32_t> defs(1300, 0);
  set_colourmap_definition(defs, 3, design());
  set_colourmap_definition(defs, 4, design({1, 2, 3, 4, 998}));
  const std::vector<std::string> names = {"Gray", "Rev-Gray", "Sunset", "Sea"};
  // The names leave out Jet, and the header counts the four names given.
  const std::string text = colourmap_csv_text(names, defs, 1);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Number of maps: ,4,");
  EXPECT_NE(text.find("\nMap name: ,Gray,Rev-Gray,Sunset,Sea,\n"), std::string::npos);
  // This row holds the fifth position of each column: 0 for the two built-in columns, then 833 and
  // 998.
  EXPECT_NE(text.find("\nSlider #5: ,0,0,833,998,\n"), std::string::npos);
  const ColourmapParse p = parse_colourmap_csv(text);
  ASSERT_TRUE(p.maps) << p.error;
  // Parsing drops the Gray and Rev-Gray columns and returns only the designed maps.
  EXPECT_EQ(p.maps->names, (std::vector<std::string>{"Sunset", "Sea"}));
  EXPECT_EQ(p.maps->definitions[0], design());
  EXPECT_EQ(p.maps->definitions[1], design({1, 2, 3, 4, 998}));
  // Semicolons and CR LF line ends read the same.
  std::string semi = text;
  for (char& c : semi)
    if (c == ',') c = ';';
  std::string crlf;
  // Every LF becomes CR LF after the commas have been turned into semicolons.
  for (char c : semi) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const ColourmapParse q = parse_colourmap_csv(crlf);
  ASSERT_TRUE(q.maps) << q.error;
  EXPECT_EQ(q.maps->definitions, p.maps->definitions);
}

// Replaces the header line and keeps the rest of the file.
std::string with_first_line(const std::string& first, const std::string& t) { return first + t.substr(t.find('\n')); }
// The last value in a file_with text is position 5, which is 500, so erasing the last "500,"
// leaves the final row one field short.
std::string without_last_value(std::string t) { return t.erase(t.rfind("500,"), 4); }

// Writes a header, a names line and 26 value rows across n columns. Rows 0 to 20 hold colour 100,
// and rows 21 to 25 hold positions 100 to 500. bad_row puts value in every column of that row.
std::string file_with(int n, const std::string& names, const std::string& value, int bad_row = -1) {
  std::string t = "Number of maps: ," + std::to_string(n) + ",\nMap name: ," + names + "\n";
  for (int row = 0; row < 26; ++row) {
    t += "Row: ,";
    for (int j = 0; j < n; ++j) {
      const int v = row < 21 ? 100 : 100 * (row - 20);
      t += (row == bad_row ? value : std::to_string(v)) + ",";
    }
    t += "\n";
  }
  return t;
}

TEST(ColourmapFile, DamagedFilesAreRefused) {
  std::string too_many_names, too_many;
  for (int j = 0; j < 48; ++j) too_many_names += "M" + std::to_string(j) + ",";
  too_many = file_with(48, too_many_names, "");
  std::string builtins_and_47 = "Jet,Gray,Rev-Gray,";
  for (int j = 0; j < 47; ++j) builtins_and_47 += "M" + std::to_string(j) + ",";
  // 48 designed maps are refused, while 47 plus the three built-in columns, 50 in all, are
  // accepted. positions_not_rising puts 100 in row 23, after 200 in row 22.
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  } cases[] = {
      {"good", file_with(2, "A,B,", ""), true},
      {"empty", "", false},
      {"short_lines", "Number of maps: ,2,\nMap name: ,A,B,\nRed #1: ,1,\n", false},
      {"huge_n", with_first_line("Number of maps: ,2000000000,", file_with(2, "A,B,", "")), false},
      {"negative_n", with_first_line("Number of maps: ,-3,", file_with(2, "A,B,", "")), false},
      {"letters", file_with(2, "A,B,", "abc", 4), false},
      {"colour_above_255", file_with(2, "A,B,", "256", 3), false},
      {"colour_below_0", file_with(2, "A,B,", "-1", 0), false},
      {"positions_not_rising", file_with(2, "A,B,", "100", 23), false},
      {"position_above_999", file_with(2, "A,B,", "1000", 25), false},
      {"missing_field", without_last_value(file_with(2, "A,B,", "")), false},
      {"no_separator", "Number of maps 2\n", false},
      {"48_maps", too_many, false},
      {"47_maps_and_the_built_in_columns", file_with(50, builtins_and_47, ""), true},
  };
  for (const Case& c : cases) {
    const ColourmapParse p = parse_colourmap_csv(c.text);
    // A refusal must always carry a non-empty error.
    EXPECT_EQ(p.maps.has_value(), c.accepted) << c.name << ": " << p.error;
    if (!c.accepted) {
      EXPECT_FALSE(p.error.empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace trevant
