// The 2-D strip's groups on plain vectors: the start records against the hand-copied table, the
// enable flags and glyph names a load writes, and the values-table list's click cycle.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vis3d/model/labels.h"
#include "vis3d/model/strip_groups.h"

namespace trevant {
namespace {

// Reads field f of group g from the flat record array, which holds kStripFields floats per group.
float field(const std::vector<float>& r, int g, int f) { return r[static_cast<std::size_t>(g * kStripFields + f)]; }

TEST(StripGroupsTest, StartRecordsMatchTheTableGroupByGroup) {
  std::vector<float> sliders;
  initialise_3d_2d_amp_offs_sliders(sliders);
  // One start call writes 1000 floats.
  ASSERT_EQ(sliders.size(), 1000u);
  // group, fields 0-7, raw 11-13, 14, smoothed 18-20, 21 (hand-copied from the settings table)
  const struct {
    int g;
    float f[8];
    float raw[3];
    float row2;
    float sm[3];
    float row3;
  } rows[] = {
      {0, {0.087f, 500, 0.243f, 3200, 1, 20, 200, 3}, {1, 1, 1}, 3, {1, 1, 1}, 3},
      {1, {0.15f, 5000, 0.143f, 3200, 1, 10, 500, 3}, {1, 1, 1}, 3, {1, 1, 1}, 0},
      {2, {0.12f, 0.0684f, 0.1639f, 23.6f, 0, 0, 0, 1}, {1, 0, 0}, 0, {0, 0, 0}, 0},
      {3, {0.16f, 0.0001511f, 0.17f, 3200, 1, 7, 2000, 1}, {1, 0, 0}, 1, {1, 0, 0}, 1},
      {6, {0.1f, 2000, 0.033f, 3200, 1, 7, 200, 1}, {1, 0, 0}, 1, {1, 0, 0}, 0},
      {9, {0.3f, 2000, 0.3f, 3200, 1, 7, 200, 1}, {1, 0, 0}, 1, {1, 0, 0}, 1},
      {14, {0.3f, 2000, 0.3f, 3200, 0, 0.1f, 200, 1}, {1, 0, 0}, 0, {0, 0, 0}, 0},
      {13, {0.3f, 2000, 0.3f, 3200, 1, 10, 200, 1}, {1, 0, 0}, 1, {1, 0, 0}, 1},
      {16, {0.3f, 2000, 0.3f, 3200, 0, 0.1f, 200, 3}, {0, 0, 0}, 0, {0, 0, 0}, 3},
      {17, {0.3f, 2000, 0.3f, 3200, 0, 0.1f, 200, 3}, {1, 1, 1}, 0, {0, 0, 0}, 3},
      {19, {0, 2000, 0, 3200, 0, 0, 200, 0}, {0, 0, 0}, 0, {0, 0, 0}, 0},
      {20, {0.087f, 500, 0.243f, 3200, 1, 20, 1000, 3}, {1, 1, 1}, 3, {1, 1, 1}, 3},
  };
  // Each group is checked against the table values as follows. Fields 8-10 and 25-27 are zero.
  // Field 28 is 1 except in group 19. Field 29 is 0 and field 30 is 2.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.g);
    for (int f = 0; f < 8; ++f) EXPECT_EQ(field(sliders, r.g, f), r.f[f]) << "field " << f;
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(field(sliders, r.g, 11 + a), r.raw[a]);
      EXPECT_EQ(field(sliders, r.g, 18 + a), r.sm[a]);
      EXPECT_EQ(field(sliders, r.g, 8 + a), 0.0f);
      EXPECT_EQ(field(sliders, r.g, 25 + a), 0.0f);
    }
    EXPECT_EQ(field(sliders, r.g, 14), r.row2);
    EXPECT_EQ(field(sliders, r.g, 21), r.row3);
    EXPECT_EQ(field(sliders, r.g, 28), r.g == 19 ? 0.0f : 1.0f);
    EXPECT_EQ(field(sliders, r.g, 29), 0.0f);
    EXPECT_EQ(field(sliders, r.g, 30), 2.0f);
  }
  // Groups of one row of the table share it: 4-7, 8-10, 11/12/14/15/18.
  for (int g : {4, 5, 7}) EXPECT_EQ(field(sliders, g, 2), 0.033f);
  for (int g : {8, 10}) EXPECT_EQ(field(sliders, g, 21), 1.0f);
  for (int g : {11, 12, 15, 18}) EXPECT_EQ(field(sliders, g, 5), 0.1f);
  // Past the 21 records only zeros.
  for (std::size_t i = kStripGroups * kStripFields; i < sliders.size(); ++i) ASSERT_EQ(sliders[i], 0.0f) << i;
}

// A second start call appends another 1000 floats rather than resizing. It also rewrites the
// records at the front, so the 0.9 put in field 0 of group 0 returns to 0.087.
TEST(StripGroupsTest, SecondStartAppendsZerosAndResetsTheRecordsAtTheFront) {
  std::vector<float> sliders;
  initialise_3d_2d_amp_offs_sliders(sliders);
  sliders[0] = 0.9f;
  initialise_3d_2d_amp_offs_sliders(sliders);
  EXPECT_EQ(sliders.size(), 2000u);
  EXPECT_EQ(sliders[0], 0.087f);
}

TEST(StripGroupsTest, LoadEnablesOnlyTheSixStartGroupsWhateverWasOnBefore) {
  std::vector<std::int32_t> names;
  // Every flag is set before the load, and group 0 is cleared, to show that the load both turns
  // groups on and turns them off.
  std::vector<std::uint8_t> enabled(5000, 1);  // everything on before the load
  enabled[0] = 0;
  create_3d_2d_smoothing_channels(names, enabled);
  // The load keeps the vector's size and sets only groups 0-4 and 19; every other group is off.
  ASSERT_EQ(enabled.size(), 5000u);
  for (int g = 0; g < 5000; ++g) {
    const bool expected = g <= 4 || g == 19;
    ASSERT_EQ(enabled[static_cast<std::size_t>(g)] != 0, expected) << g;
  }
  // Slot g: the count, then the glyphs of the name.
  ASSERT_GE(names.size(), 5000u);
  EXPECT_EQ(names[0], 12);  // "Acceleration"
  EXPECT_EQ(names[1], form1_convert_ascii_to_font('A'));
  EXPECT_EQ(names[2], form1_convert_ascii_to_font('c'));
  EXPECT_EQ(names[18 * 25], 19);  // "Behavioural Cascade"
  EXPECT_EQ(names[20 * 25 + 1], form1_convert_ascii_to_font('A'));
}

TEST(StripGroupsTest, ThreeClicksOnAListEntryCycleHiddenShownHighlightedHidden) {
  // The list starts with 40 entries, and entry 7 starts at 0.
  std::vector<std::int32_t> selected = overlay_display_select_start();
  ASSERT_EQ(selected.size(), 40u);
  EXPECT_EQ(selected, (std::vector<std::int32_t>{1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<std::int32_t> seen;
  // Three clicks on entry 7 step it 0 to 1, 1 to 2 and 2 back to 0.
  for (int click = 0; click < 3; ++click) {
    overlay_display_select_click(selected, 7);
    seen.push_back(selected[7]);
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 0}));
  // Outside the list nothing changes.
  const auto before = selected;
  // Index -1 and index 40 are both outside the 40 entries and leave the list unchanged.
  overlay_display_select_click(selected, -1);
  overlay_display_select_click(selected, 40);
  EXPECT_EQ(selected, before);
  const auto integer = overlay_display_select_integer_start();
  EXPECT_EQ(integer[0], 1);
  EXPECT_EQ(integer[1], 1);
  EXPECT_EQ(integer[2], 0);
}

}  // namespace
}  // namespace trevant
