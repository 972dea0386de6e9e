// Axis labels: the character map, glyph strings cut to each table's slot, the rebuilds over all
// 18 slots and their stop at each block's last label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vis3d/model/labels.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Returns the count stored at `start` followed by that many cells, so a label of count n yields n
// + 1 values; the loop runs to i <= n for this reason. Comparing these slices against a probe
// checks both length and glyphs without reading the cells past the label.
std::vector<int> glyphs_at(const std::vector<std::int32_t>& table, int start) {
  std::vector<int> out;
  const int n = cell(table, static_cast<std::size_t>(start));
  for (int i = 0; i <= n; ++i) out.push_back(cell(table, static_cast<std::size_t>(start + i)));
  return out;
}

// Each case writes one text as label 0 of block 0 in a fresh instance and checks its count, its
// glyphs when given, and that the first cell of label 1 stays zero. The three 45-character cases
// show the cut: 24 glyphs in the 25-cell table, 33 in the 35-cell table and 39 in the 40-cell
// table.
TEST(GlyphStrings, TextsBecomeCountThenGlyphs) {
  const std::string long45(45, 'a');
  struct Case {
    const char* what;
    const LabelTable* table;
    std::string text;
    std::vector<int> want;  // count then glyphs; empty: only the count is checked
    // The expected count cell; it is checked even when `want` is empty.
    int count;
  } cases[] = {
      {"Accel X", &kHist3dLabels, "Accel X", {7, 0, 38, 38, 40, 47, 82, 23}, 7},
      {"question mark shows as A", &kHist3dLabels, "Max?", {4, 12, 36, 59, 0}, 4},
      {"degree sign is one glyph 0", &kHist3dLabels, "\xC2\xB0", {1, 0}, 1},
      {"three-byte character is one glyph", &kHist3dLabels, "a\xE2\x82\xAC" "b", {3, 36, 0, 37}, 3},
      {"lone high byte", &kHist3dLabels, "\xFF" "A", {2, 0, 0}, 2},
      {"45 characters in a 25-cell table", &kHist3dLabels, long45, {}, 24},
      {"45 characters in a 35-cell table", &kDot3dXLabels, long45, {}, 33},
      {"45 characters in the 1-D/2-D histogram table", &kHist1d2dLabels, long45, {}, 39},
      {"punctuation", &kHist3dLabels, ".,%:+-~/()=!#\"& ", {16, 62, 63, 64, 65, 66, 67, 68, 69, 71, 72, 73, 75, 78, 79, 81, 82}, 16},
  };
  // A new Visualisation per case keeps one case's cells from showing up in the next.
  for (const Case& c : cases) {
    Visualisation v{};
    // The last two arguments are the label and the block. The other tests show each block holding
    // 100 labels, so a label starts at slot_cells * (100 * block + label); label 3 of block 1 in
    // the 40-cell table starts at 40 * 103.
    ASSERT_TRUE(translate_label(v, *c.table, c.text, 0, 0)) << c.what;
    // The table's member pointer picks which of the instance's glyph arrays to read, so one loop
    // covers every table.
    const auto& cells = v.*(c.table->field);
    EXPECT_EQ(cells[0], c.count) << c.what;
    if (!c.want.empty()) {
      EXPECT_EQ(glyphs_at(cells, 0), c.want) << c.what;
    }
    // The glyphs never reach the next label's count.
    EXPECT_EQ(cells[static_cast<std::size_t>(c.table->slot_cells)], 0) << c.what;
  }
}

// A character above 127 was read as a negative signed byte: the glyph index must never be negative.
TEST(GlyphStrings, NoCharacterGivesANegativeGlyph) {
  // Every byte from 1 to 255 goes into one string; the output vector of 300 cells has room for all
  // of them plus the count.
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::vector<std::int32_t> out(300);
  const int n = write_glyph_string(all, out);
  // Only the glyph cells 1 to n are checked; cell 0 holds the count.
  for (int i = 1; i <= n; ++i) EXPECT_GE(out[static_cast<std::size_t>(i)], 0);
}

TEST(LabelTranslators, WriteTheNamedSlotOnlyAndRefuseLabelsOutsideTheTable) {
  VisTable myViz(kVisualisationSlots);
  // Label 3 of block 1 in slot 5 has its count at 40 * 103; the count is 5, the length of the
  // text. Slot 4 is never touched, so its array stays empty.
  translate_chars_to_number_array(myViz, "VeDBA", 3, 1, 5);
  EXPECT_EQ(myViz[5].hist_1d2d_label_glyphs[40 * (100 + 3)], 5);
  EXPECT_TRUE(myViz[4].hist_1d2d_label_glyphs.empty());
  // Outside the table: no write, no growth past its size.
  translate_chars_to_number_array(myViz, "x", 100, 0, 5);
  translate_chars_to_number_array(myViz, "x", 0, 2, 5);
  translate_3d_chars_to_number_array(myViz, "x", -1, 0, 5);
  translate_3d_dot_x_chars_to_number_array(myViz, "x", 142, 0, 5);
  translate_3d_dot_x_chars_to_number_array(myViz, "x", 0, 1, 5);
  translate_orientation_chars_to_number_array(myViz, "x", 0, 0, 18);
  translate_orientation_chars_to_number_array(myViz, "x", 0, 0, -1);
  // 10000 cells is slot 5's size after the first write; none of the refused calls grew it.
  EXPECT_EQ(myViz[5].hist_1d2d_label_glyphs.size(), 10000u);
  EXPECT_TRUE(myViz[5].dot_3d_x_label_glyphs.empty());
  // Label 141 is the last of a 35-cell table.
  translate_3d_dot_x_chars_to_number_array(myViz, "Last", 141, 0, 5);
  EXPECT_EQ(myViz[5].dot_3d_x_label_glyphs[35 * 141], 4);
  // With argument 1 the text goes to the stop field of slot 2, and the start field's count stays
  // 0.
  translate_chars_to_number_array_1d2d_startstop_timedate(myViz, "12/03/2024 10:00:00", 1, 2);
  EXPECT_EQ(myViz[2].stop_time_glyphs[0], 19);
  EXPECT_EQ(myViz[2].start_time_glyphs[0], 0);
  std::vector<std::int32_t> groups;
  // Groups are 25 cells each, so group 20 starts at 500 and holds 12, the length of
  // "Acceleration". The vector ends at 5000 = 200 * 25, so group 200 has no room and is refused.
  translate_3d_2d_chars_to_number_array(groups, "Acceleration", 20);
  translate_3d_2d_chars_to_number_array(groups, "Outside", 200);
  ASSERT_EQ(groups.size(), 5000u);
  EXPECT_EQ(groups[25 * 20], 12);
}

TEST(LabelRebuilds, WithNoDifferentialsEveryListHoldsItsBaseNames) {
  VisTable myViz(kVisualisationSlots);
  // No differentials give the default counts.
  const LabelCounts counts = reconstruct_all_axes_labels(myViz, {});
  EXPECT_EQ(counts, LabelCounts{});
  // The probe rebuilds single labels with translate_label, so each comparison below checks that
  // the rebuild put the same base name at the same position.
  Visualisation probe{};
  translate_label(probe, kHist1d2dLabels, "Consecutiveness of nodes", 51, 0);
  translate_label(probe, kHist1d2dLabels, "Accel X smooth", 5, 1);
  translate_label(probe, kDot3dYLabels, "Compass heading 3D", 50, 0);
  translate_label(probe, kBallColourLabels, "Time", 48, 0);
  translate_label(probe, kHist3dLabels, "Geomag vectorial sum smooth", 37, 2);
  translate_label(probe, kOrientationDeviceLabels, "Brisa", 3, 0);
  translate_label(probe, kOrientationLabels, "- Z", 5, 0);
  EXPECT_EQ(glyphs_at(myViz[0].hist_1d2d_label_glyphs, 40 * 51), glyphs_at(probe.hist_1d2d_label_glyphs, 40 * 51));
  EXPECT_EQ(glyphs_at(myViz[0].hist_1d2d_label_glyphs, 4000 + 40 * 5), glyphs_at(probe.hist_1d2d_label_glyphs, 4000 + 40 * 5));
  EXPECT_EQ(glyphs_at(myViz[0].dot_3d_y_label_glyphs, 35 * 50), glyphs_at(probe.dot_3d_y_label_glyphs, 35 * 50));
  EXPECT_EQ(glyphs_at(myViz[0].ball_colour_label_glyphs, 35 * 48), glyphs_at(probe.ball_colour_label_glyphs, 35 * 48));
  EXPECT_EQ(glyphs_at(myViz[0].hist_3d_label_glyphs, 5000 + 25 * 37), glyphs_at(probe.hist_3d_label_glyphs, 5000 + 25 * 37));
  EXPECT_EQ(glyphs_at(myViz[0].orientation_device_label_glyphs, 75), glyphs_at(probe.orientation_device_label_glyphs, 75));
  EXPECT_EQ(glyphs_at(myViz[0].orientation_label_glyphs, 125), glyphs_at(probe.orientation_label_glyphs, 125));
  // Nothing written past the base names.
  EXPECT_EQ(myViz[0].hist_1d2d_label_glyphs[40 * 52], 0);
  EXPECT_EQ(myViz[0].ball_colour_label_glyphs[35 * 49], 0);
}

TEST(LabelRebuilds, EverySlotCarriesTheSameLabelsAsSlotZero) {
  VisTable myViz(kVisualisationSlots);
  const std::vector<std::string> diffs = {"Accel X - Accel Y", "Pressure"};
  reconstruct_all_axes_labels(myViz, diffs);
  // Slot 17 is the last of the 18 slots; its arrays must equal slot 0's for each listed field.
  for (auto field : {&VisLabelsKept::hist_1d2d_label_glyphs, &VisLabelsKept::dot_3d_x_label_glyphs,
                     &VisLabelsKept::hist_3d_label_glyphs, &VisLabelsKept::dot_1d2d_colour_label_glyphs,
                     &VisLabelsKept::orientation_device_label_glyphs})
    EXPECT_EQ(myViz[17].*field, myViz[0].*field);
  Visualisation probe{};
  // Differential k goes to 3-D histogram label 48 + k with "Diff " in front, so "Pressure", the
  // second one, lands at label 49 of block 2.
  translate_label(probe, kHist3dLabels, "Diff Pressure", 49, 2);
  EXPECT_EQ(glyphs_at(myViz[9].hist_3d_label_glyphs, 5000 + 25 * 49), glyphs_at(probe.hist_3d_label_glyphs, 5000 + 25 * 49));
}

// More differentials than a block holds ran past the 1-D/2-D x block (over 48), the 3-D
// histogram's (over 52) and a 35-cell table's label 141: each list now stops at its last label.
TEST(LabelRebuilds, AHundredDifferentialsStopAtEachBlocksLastLabel) {
  VisTable myViz(kVisualisationSlots);
  std::vector<std::string> diffs;
  for (int k = 0; k < 100; ++k) diffs.push_back("Channel " + std::to_string(k));
  const LabelCounts c = reconstruct_all_axes_labels(myViz, diffs);
  // The 1-D/2-D and 3-D histogram counts stop at 100, one block's labels; the 35-cell tables stop
  // at 142, after label 141.
  EXPECT_EQ(c.opengl_1d2d_hist_x_labels, 100);
  EXPECT_EQ(c.opengl_1d2d_hist_y_labels, 100);
  EXPECT_EQ(c.opengl_3d_hist_xyz_labels, 100);
  EXPECT_EQ(c.opengl_3d_dot_x_labels, 142);
  EXPECT_EQ(c.opengl_3d_dot_z_labels, 142);
  EXPECT_EQ(c.opengl_3d_ball_colour_labels, 142);
  // The x list's last label holds differential 47; the y axis starts with its own first name.
  Visualisation probe{};
  // On the x axis differential k sits at label 52 + k, so label 99 holds differential 47. On the y
  // axis it sits at 50 + k, so label 99 holds differential 49.
  translate_label(probe, kHist1d2dLabels, "Diff Channel 47", 99, 0);
  translate_label(probe, kHist1d2dLabels, "Accel vectorial sum", 0, 1);
  translate_label(probe, kHist1d2dLabels, "Diff Channel 49", 99, 1);
  // Slot 17 shows that the capped lists reached the last slot too.
  const auto& t = myViz[17].hist_1d2d_label_glyphs;
  EXPECT_EQ(glyphs_at(t, 40 * 99), glyphs_at(probe.hist_1d2d_label_glyphs, 40 * 99));
  EXPECT_EQ(glyphs_at(t, 4000), glyphs_at(probe.hist_1d2d_label_glyphs, 4000));
  EXPECT_EQ(glyphs_at(t, 4000 + 40 * 99), glyphs_at(probe.hist_1d2d_label_glyphs, 4000 + 40 * 99));
  // Ball colour: 49 + k up to label 141, differential 92.
  translate_label(probe, kBallColourLabels, "Diff Channel 92", 141, 0);
  EXPECT_EQ(glyphs_at(myViz[3].ball_colour_label_glyphs, 35 * 141), glyphs_at(probe.ball_colour_label_glyphs, 35 * 141));
  // The ball-colour array keeps its 5000 cells; the hundred differentials did not grow it.
  EXPECT_EQ(myViz[3].ball_colour_label_glyphs.size(), 5000u);
}

// A single differential lands at 3-D histogram label 48, dot-z label 50 and 1-D/2-D label 52. Its
// 200 characters are cut to 24, 33 and 39 glyphs, and label 49 after it stays empty.
TEST(LabelRebuilds, ALongDifferentialNameIsCutToItsSlot) {
  VisTable myViz(kVisualisationSlots);
  const std::vector<std::string> diffs = {std::string(200, 'x')};
  reconstruct_all_axes_labels(myViz, diffs);
  EXPECT_EQ(myViz[0].hist_3d_label_glyphs[25 * 48], 24);
  EXPECT_EQ(myViz[0].hist_3d_label_glyphs[25 * 49], 0);
  EXPECT_EQ(myViz[0].dot_3d_z_label_glyphs[35 * 50], 33);
  EXPECT_EQ(myViz[0].hist_1d2d_label_glyphs[40 * 52], 39);
}

}  // namespace
}  // namespace trevant
