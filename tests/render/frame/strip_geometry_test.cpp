// The 2-D strip's geometry and texts on plain values: strided rows on a three-row fixture, the
// sub-sampling step, band runs of a channel-56 fixture and their colours, the navigator's cells,
// the position box, the values table's rows, the read-out, the lists and the help lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "render/frame/strip_geometry.h"

namespace trevant {
namespace {

// Rows of vertices, x then y per vertex; vertex v holds y = v so a read names its vertex.
std::vector<float> rows_of(int vertices) {
  std::vector<float> d(static_cast<std::size_t>(2 * vertices));
  for (int v = 0; v < vertices; ++v) d[static_cast<std::size_t>(2 * v + 1)] = static_cast<float>(v);
  return d;
}

TEST(StripGeometryTest, StridedRowsStartAtTheViewAndNeverReadPastTheRow) {
  constexpr int n = 100;
  const std::vector<float> d = rows_of(3 * n);
  const struct {
    int row, k;
    std::int64_t left, right;
    std::int64_t first, count;
  } cases[] = {
      {1, 1, 10, 89, 110, 80}, {1, 5, 10, 89, 22, 16},  {1, 31, 10, 89, 4, 2},
      {2, 31, 0, 99, 7, 3},    {0, 5, 3, 99, 1, 19},    // ceil(3 / 5) = 1: vertices 5 ... 95
      {2, 1, 0, 120, 200, 100},                         // a view past the split stops at the row's end
      {2, 5, 90, 120, 58, 2},                           // 290, 295; 300 would be the next row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " k " << c.k << " view " << c.left << "-" << c.right);
    const StridedRange r = strip_row_range(c.row, c.left, c.right, n, c.k, d.size() / 2);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.count, c.count);
    // Every strided vertex read lies in the row (the sanitizers watch the reads).
    for (std::int64_t j = r.first; j < r.first + r.count; ++j) {
      const float v = d[static_cast<std::size_t>(2 * j * c.k + 1)];
      EXPECT_GE(v, c.row * n);
      EXPECT_LT(v, (c.row + 1) * n);
    }
  }
  // An array shorter than its rows: only the vertices it holds.
  const std::vector<float> shorter = rows_of(250);
  EXPECT_EQ(strip_row_range(2, 0, 99, n, 1, shorter.size() / 2).count, 50);
  EXPECT_EQ(strip_row_range(2, 0, 99, n, 31, shorter.size() / 2).count, 2);  // 217, 248
  EXPECT_EQ(strip_row_range(2, 0, 99, n, 1, 0).count, 0);
  // Bad rows, steps and views draw nothing.
  EXPECT_EQ(strip_row_range(-1, 0, 99, n, 1, 300).count, 0);
  EXPECT_EQ(strip_row_range(0, 0, 99, n, 0, 300).count, 0);
  EXPECT_EQ(strip_row_range(0, 50, 10, n, 1, 300).count, 0);
}

TEST(StripGeometryTest, SubsamplingStepIsThirtyOneForAHundredTimesTheWidth) {
  constexpr int width = 1111;
  const auto view = static_cast<std::int64_t>(std::ceil(100 * width * 0.8887));
  EXPECT_EQ(subsample_step(true, 0, view, width), 31);
  EXPECT_EQ(subsample_step(false, 0, view, width), 1);
  EXPECT_EQ(subsample_step(true, 0, static_cast<std::int64_t>(std::ceil(5 * width * 0.8887)), width), 5);
  EXPECT_EQ(subsample_step(true, 0, 500, width), 1);  // fewer events than pixels
  EXPECT_EQ(subsample_step(true, 0, view, 0), 1);     // no width
  EXPECT_TRUE(subsampled_view(true, 0, 1000, width));
  EXPECT_FALSE(subsampled_view(true, 0, 900, width));
  EXPECT_FALSE(subsampled_view(false, 0, 1000, width));
}

TEST(StripGeometryTest, TracesSpanTheSameExtentAsTheViewBar) {
  // Events Left ... Right lie at u = -2 ... 2 under (X0, s); the bar's X(0) ... X(1) under a / 1.5.
  for (const auto& [w, left] : std::array<std::pair<double, double>, 3>{{{1.202, 0.34}, {0.5, 0.0}, {2.0, 0.6}}}) {
    const StripFrame f = strip_frame(1111, 500);
    const double x0 = strip_x0(f.a, w, left), s = strip_scale(f.a, w);
    EXPECT_NEAR(x0 + s * strip_u(10, 10, 20), strip_fraction_x(0, w, left) * f.a / 1.5, 0.005);
    EXPECT_NEAR(x0 + s * strip_u(20, 10, 20), strip_fraction_x(1, w, left) * f.a / 1.5, 0.005);
  }
  EXPECT_DOUBLE_EQ(strip_u(15, 10, 20), 0.0);
  // A one-event view divides by nothing.
  EXPECT_DOUBLE_EQ(strip_u(7, 7, 7), -2.0);
  const StripFrame f = strip_frame(1111, 500);
  EXPECT_NEAR(f.xl0, -555.0 / 500 * 3, 1e-12);
  EXPECT_NEAR(f.yt0, 1.5, 1e-12);
  EXPECT_EQ(strip_frame(100, 0).yt0, 0.0);  // no height: no division by zero
}

TEST(StripGeometryTest, MovingOrWideningTheStripFollowsTheMouseAndKeepsItInsideTheScene) {
  // 1111 x 500, the start extent (width 1.202, left 0.34): the strip spans -2.5783 ... 3.0538 and
  // the scene -3.33 ... 3.33. Hand-worked from X(0) = -2 + 4 (l - 0.167) / 2.667 under a / 1.5.
  const StripFrame f = strip_frame(1111, 500);
  const double w = 1.202, l = 0.34;
  const StripExtent start = strip_extent(f, w, l);
  EXPECT_NEAR(start.left, -2.57831, 1e-4);
  EXPECT_NEAR(start.right, 3.05376, 1e-4);
  const struct {
    double x;
    float left;  // trace_left after moving the left end to x (width kept)
    float width;  // trace_width after moving the right end to x (left end kept)
  } cases[] = {
      {-3.0, 0.15020f, -1.22047f},  // inside the scene; the right end cannot pass the left end
      {1.0, 0.46434f, 0.27760f},    // the left end only as far as keeps the right end in the scene
      {-10, 0.00166f, -1.22047f},   // held at the scene's left edge; at least kMinStripExtent wide
      {10, 0.46434f, 1.32634f},     // held at the scene's right edge
      {NAN, 0.34f, 1.202f},         // nothing
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(strip_trace_left_at(f, c.x, w, l), c.left, 1e-4) << c.x;
    EXPECT_NEAR(strip_trace_width_at(f, c.x, w, l), c.width, 1e-4) << c.x;
  }
  // The width is kept while the strip moves, and the left end while it widens.
  const StripExtent moved = strip_extent(f, w, strip_trace_left_at(f, -3.0, w, l));
  EXPECT_NEAR(moved.right - moved.left, start.right - start.left, 1e-5);
  EXPECT_NEAR(strip_extent(f, strip_trace_width_at(f, -3.0, w, l), l).left, start.left, 1e-12);
  EXPECT_NEAR(strip_extent(f, strip_trace_width_at(f, -10, w, l), l).right - start.left, kMinStripExtent, 1e-5);
}

TEST(StripGeometryTest, BandRunsOfAChannel56Fixture) {
  //                                      0  1  2  3  4  5  6  7  8      9      10 11
  const std::vector<std::int32_t> ch56{0, 0, 3, 3, 3, 0, 5, 0, 65535, 65535, 2, 2};
  const std::vector<BandRun> runs = bookmark_band_runs(ch56, 0, 11);
  ASSERT_EQ(runs.size(), 3u);  // a run starts at Right - 2 at the latest
  EXPECT_EQ(runs[0].i0, 2);
  EXPECT_EQ(runs[0].i1, 4);
  EXPECT_EQ(runs[1].i0, 6);
  EXPECT_EQ(runs[1].i1, 6);
  EXPECT_EQ(runs[2].v, 65535);
  EXPECT_EQ(runs[2].i1, 9);
  const std::vector<BandRun> wider = bookmark_band_runs(ch56, 0, 12);
  ASSERT_EQ(wider.size(), 4u);
  EXPECT_EQ(wider[3].i0, 10);  // ends at Right - 1
  EXPECT_EQ(wider[3].i1, 11);
  // A one-event run is a band 1.0 wide.
  const BandSpan one = band_span(runs[1], 0, 11);
  EXPECT_DOUBLE_EQ(one.u1 - one.u0, 1.0);
  EXPECT_NEAR(one.u0, (6.0 / 11 - 0.5) * 4, 1e-12);
  // A view past the channel scans what the channel holds.
  EXPECT_EQ(bookmark_band_runs(ch56, 0, 500).size(), 4u);
  EXPECT_TRUE(bookmark_band_runs(ch56, 20, 30).empty());
  // Equal ends give 0.1 high; swapped ends are put in order.
  const BandHeight equal = band_height(0.3, 0.3);
  EXPECT_DOUBLE_EQ(equal.bottom, 0.3);
  EXPECT_NEAR(equal.top, 0.4, 1e-12);
  const BandHeight swapped = band_height(0.35, 0.25);
  EXPECT_DOUBLE_EQ(swapped.bottom, 0.25);
  EXPECT_DOUBLE_EQ(swapped.top, 0.35);
}

TEST(StripGeometryTest, BandColoursReadNoEntryTheValueDoesNotName) {
  const std::vector<Rgb> bookmarks{{1, 0, 0}, {0, 1, 0}};
  std::array<std::array<std::int32_t, 3>, 14> categories{};
  categories[13] = {255, 0, 255};
  BandColourInputs in;
  in.bookmark_colour = [&](std::int64_t b) -> std::optional<Rgb> {
    if (b < 0 || b >= static_cast<std::int64_t>(bookmarks.size())) return std::nullopt;
    return bookmarks[static_cast<std::size_t>(b)];
  };
  in.category_colours = categories;
  const Rgba fallback{0.2f, 0.2f, 1.0f, 0.5f};
  in.by_bookmark = true;
  EXPECT_EQ(band_colour({0, 0, 2}, 0, in), (Rgba{0, 1, 0, 0.5f}));
  EXPECT_EQ(band_colour({0, 0, 3}, 0, in), fallback);      // beyond the store
  EXPECT_EQ(band_colour({0, 0, 65535}, 0, in), fallback);  // overlapping bookmarks
  in.by_bookmark = false;
  in.by_category = true;
  EXPECT_EQ(band_colour({0, 0, 1}, 13, in), (Rgba{1, 0, 1, 0.5f}));
  EXPECT_EQ(band_colour({0, 0, 1}, 14, in), fallback);
  EXPECT_EQ(band_colour({0, 0, 1}, -1, in), fallback);
  EXPECT_EQ(band_colour({0, 0, 65535}, 13, in), fallback);
  in.by_category = false;
  EXPECT_EQ(band_colour({0, 0, 1}, 13, in), fallback);
}

TEST(StripGeometryTest, NavigatorCellsForOneAndThreeFiles) {
  // One file: split 1 only, the whole row.
  const auto only = navigator_split_cell(0, 1);
  ASSERT_TRUE(only);
  EXPECT_DOUBLE_EQ(only->x0, -1.0);
  EXPECT_DOUBLE_EQ(only->x1, 1.0);
  EXPECT_FALSE(navigator_split_cell(1, 1));
  // Three files: splits 1 ... 5; split 2 is the first lower cell, split 5 the last upper cell.
  const auto second = navigator_split_cell(1, 3);
  ASSERT_TRUE(second);
  EXPECT_NEAR(second->x0, -1.0 + 1.0 / 3, 1e-12);
  EXPECT_NEAR(second->x1, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(second->y0, 0.43);
  const auto last = navigator_split_cell(4, 3);
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->x0, 1.0 / 3, 1e-12);
  EXPECT_NEAR(last->x1, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(last->y1, 0.57);
  // Beyond the file, before it, or no files: no cell.
  EXPECT_FALSE(navigator_split_cell(5, 3));
  EXPECT_FALSE(navigator_split_cell(-1, 3));
  EXPECT_FALSE(navigator_split_cell(0, 0));
}

TEST(StripGeometryTest, PositionBoxNeverReadsNegativeAndSurvivesEmptyCounts) {
  const StripFrame f = strip_frame(1000, 500);
  const PositionBox reversed = position_box(f, 800, 200, 1000, 4000, 3, 2000);
  EXPECT_EQ(reversed.lines[0], "% display: 60");
  EXPECT_EQ(reversed.lines[1], "% total:  15");
  EXPECT_EQ(reversed.lines[2], "Split #:  3");
  const PositionBox third = position_box(f, 0, 1, 3, 3, 1, 3);
  EXPECT_EQ(third.lines[0], "% display: 33.33");  // four significant digits
  // Split 2 starts half a split in.
  const PositionBox even = position_box(f, 0, 1000, 1000, 4000, 2, 2000);
  ASSERT_TRUE(even.bar);
  EXPECT_NEAR(even.bar->x0 - even.outline.x0, 0.4 * 1000 / 4000, 1e-12);
  EXPECT_NEAR(even.bar->x1 - even.outline.x0, 0.4 * 2000 / 4000, 1e-12);
  // No events, no total: zeros and no bar, nothing divided by zero.
  const PositionBox empty = position_box(f, 0, 0, 0, 0, 1, 0);
  EXPECT_EQ(empty.lines[0], "% display: 0");
  EXPECT_EQ(empty.lines[1], "% total:  0");
  EXPECT_FALSE(empty.bar);
}

TEST(StripGeometryTest, ValuesRowsForEachKindAndTheTimeRow) {
  const std::vector<std::int32_t> selected{2, 0, 1};
  const std::vector<std::uint8_t> integer{0, 0, 1};
  const std::vector<std::vector<std::int32_t>> kinds{{4, 3, 3, 3, 3}, {1, 2}, {3, 1, 2, 3}};
  const std::vector<std::vector<std::string>> labels{{"a", "b", "c", "d"}, {"e"}, {"one", "two", "three"}};
  const ValuesTableLayout t = values_table_layout(selected, integer, kinds, labels, 0.1, 0.2);
  ASSERT_EQ(t.rows_total, 7);
  EXPECT_DOUBLE_EQ(t.oy, 0.7);
  EXPECT_TRUE(t.rows[0].highlighted);
  EXPECT_TRUE(t.rows[3].time_row);
  EXPECT_NEAR(t.rows[6].y, 0.7 - 0.08 * 7, 1e-12);
  // Group 2 (integers): kind 1 takes value 0, kind 2 values 1 and 2, kind 3 values 3, 4 and their difference.
  const std::vector<double> v{1.9, 2.5, 3.5, 10.25, 4.75};
  EXPECT_EQ(values_table_cells(t.rows[4], v), (std::array<std::string, 3>{"1", "", ""}));
  EXPECT_EQ(values_table_cells(t.rows[5], v), (std::array<std::string, 3>{"2", "3", ""}));
  EXPECT_EQ(values_table_cells(t.rows[6], v), (std::array<std::string, 3>{"10", "4", "-5"}));
  ValuesTableRow decimals = t.rows[6];
  decimals.integer = false;
  EXPECT_EQ(values_table_cells(decimals, v), (std::array<std::string, 3>{"10.250000", "4.750000", "-5.500000"}));
  // Values missing from the group's list leave their cells empty.
  EXPECT_EQ(values_table_cells(t.rows[6], std::vector<double>{1, 2, 3}), (std::array<std::string, 3>{"", "", ""}));
  // A row count beyond the kinds it lists, and kinds outside 1 ... 3, make no rows.
  const std::vector<std::vector<std::int32_t>> bad{{9, 1}, {2, 0, 7}};
  EXPECT_EQ(values_table_layout(std::vector<std::int32_t>{1, 1}, {}, bad, {}, 0, 0).rows_total, 1);
}

TEST(StripGeometryTest, ReadoutDurationAndCategoryAreGuarded) {
  Strip2dState s;
  s.bookmark_2d_indicator_value = 4;
  s.bookmark_2d_indicator_category = 1;
  s.bookmark_2d_indicator_start = 1000;
  s.bookmark_2d_indicator_stop = 1050;
  s.bookmark_2d_indicator_value_in_split_start = 10;
  s.bookmark_2d_indicator_value_in_split_stop = 60;
  const std::vector<std::string> names{"Resting", "Diving"};
  auto lines = bookmark_readout_lines(s, names, 25, 3);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Bookmark number: 5");
  EXPECT_EQ(lines[1], "Category: Diving");
  EXPECT_EQ(lines[2], "Event number in split: 11 - 61");
  EXPECT_EQ(lines[3], "Estimated duration (s): 2.000000 (Assuming 25 Hz)");
  EXPECT_EQ(lines[4], "Event total number: 1001 - 1051");
  EXPECT_EQ(lines[5], "Current split: 3");
  s.bookmark_2d_indicator_category = 14;
  s.opengl_mag_find_method_enable_bookmark_selection_cb_val = true;
  s.bookmark_2d_indicator_selected_mag_correction_found = true;
  lines = bookmark_readout_lines(s, names, 0, 3);
  EXPECT_EQ(lines[1], "Category: ");
  EXPECT_EQ(lines[3], "Estimated duration (s): n/a (Assuming 0 Hz)");
  EXPECT_EQ(lines[6], "Mag sphere correction? Not Selected");
}

TEST(StripGeometryTest, GroupRecordsAndNamesAreReadWithinTheirTables) {
  std::vector<float> short_records(31 * 2, 0.5f);
  short_records[31 + 0] = 1.7f;   // amplitude above the slider
  short_records[31 + 2] = -0.2f;  // offset below it
  EXPECT_EQ(strip_field(short_records, 31, 1, 5), 0.5f);
  EXPECT_EQ(strip_field(short_records, 31, 2, 0), 0.0f);   // no third record
  EXPECT_EQ(strip_field(short_records, 31, 20, 30), 0.0f);
  EXPECT_EQ(strip_field(short_records, 31, 0, 31), 0.0f);  // past the record
  EXPECT_EQ(strip_slider_position(short_records, 31, 1, 0), 1.0f);
  EXPECT_EQ(strip_slider_position(short_records, 31, 1, 2), 0.0f);
  // A glyph count above 24 is held to the slot; a table shorter than its slot gives what it holds.
  std::vector<std::int32_t> names(50, 7);
  names[25] = 99;
  EXPECT_EQ(group_glyph_name(names, 1).size(), 24u);
  names[0] = -3;
  EXPECT_EQ(group_glyph_name(names, 0).size(), 0u);
  names.resize(30);
  EXPECT_EQ(group_glyph_name(names, 1).size(), 4u);
  EXPECT_TRUE(group_glyph_name(names, 2).empty());
  EXPECT_FALSE(strip_group_valid(21));
  EXPECT_FALSE(strip_group_valid(-1));
  EXPECT_EQ(small_button_count(7.0f), 3);
  EXPECT_EQ(small_button_count(-1.0f), 0);
}

TEST(StripGeometryTest, ListsShowElevenRowsAroundTheMiddleWithinTheirLists) {
  const std::vector<ListRow> values = values_list_rows(2, 40);
  ASSERT_EQ(values.size(), 8u);  // entries 0 ... 7
  EXPECT_EQ(values.front().item, 0);
  EXPECT_DOUBLE_EQ(values.front().button.y, 0.02 + 0.16);
  const StripFrame f = strip_frame(1000, 500);
  const std::vector<std::uint8_t> enabled{1, 0, 1};
  const std::vector<ListRow> channels = channel_list_rows(f, 1, 21, enabled, 0.3);
  ASSERT_EQ(channels.size(), 7u);  // groups 0 ... 6
  EXPECT_EQ(channel_list_prefix(0, false), "Disabled : ");
  EXPECT_EQ(channel_list_prefix(0, true), "Channel ");
  EXPECT_EQ(channel_list_prefix(2, true), "        ");
  const ListRow& middle = channels[1];
  EXPECT_EQ(middle.item, 1);
  EXPECT_NEAR(middle.name.x, f.xc() + 0.16 + 0.12 * 11 * 0.3, 1e-12);
  EXPECT_NEAR(middle.band.width(), 0.62, 1e-12);
}

TEST(StripGeometryTest, HelpLinesForMarkedEventValuesZeroAndThree) {
  const std::vector<std::string> labels{"Walking", "Running", "Diving"};
  EXPECT_EQ(strip_help_line(StripHover::MarkedEventBand, 0, labels, ""),
            "Left click to marked events band height controls. Right click to CLEAR generate Marked Events between "
            "white lines. Mousewheel adjust. (Unmarked)");
  EXPECT_EQ(strip_help_line(StripHover::MarkedEventBand, 3, labels, ""),
            "Left click to marked events band height controls. Right click to mark selected events with value 3 "
            "(Diving)");
  EXPECT_EQ(strip_help_line(StripHover::CreateMarkedEvents, 0, labels, ""),
            "Ctrl + Left click to mark selected events with value (clear marked events). Mousewheel adjust. Right "
            "clickm to toggle display (Unmarked)");
  EXPECT_EQ(strip_help_line(StripHover::CreateMarkedEvents, 3, labels, ""),
            "Ctrl + Left click to mark selected events with value 3. Mousewheel adjust. Right clickm to toggle "
            "display (Diving)");
  EXPECT_EQ(strip_help_line(StripHover::BookmarkBand, 0, labels, "Diving"),
            "Left click to toggle bookmarks height controls. Right click to generate bookmark between white lines - "
            "Diving");
  // A value without a label reads as unmarked.
  const std::string nine = strip_help_line(StripHover::MarkedEventBand, 9, labels, "");
  EXPECT_TRUE(nine.ends_with("with value 9 (Unmarked)")) << nine;
  Strip2dState s;
  EXPECT_EQ(strip_hovered(s), StripHover::None);
  s.which_3d_2d_graphs_adjust_position_ready = true;
  EXPECT_EQ(strip_hovered(s), StripHover::StripPosition);
}

TEST(StripGeometryTest, ButtonsSitInTheirColumnsAndGrowWhenHovered) {
  const StripFrame f = strip_frame(1000, 500);
  const Rect values = strip_button_rect(StripButton::ValuesTable, f, false);
  EXPECT_NEAR(values.x0, f.xr0 - 0.16 + 0.08 - 0.03, 1e-12);
  EXPECT_NEAR(values.y1, 1.09, 1e-12);
  const Rect band = strip_button_rect(StripButton::BookmarkBand, f, true);
  EXPECT_NEAR(band.width(), 0.16 * 1.1, 1e-12);
  EXPECT_NEAR(band.height(), 0.08 * 1.1, 1e-12);
  const SliderPlace amp = strip_slider_place(StripSlider::Amplitude, f, 2.0);  // held to the track's end
  EXPECT_NEAR((amp.knob.x0 + amp.knob.x1) / 2, amp.track.x1, 1e-12);
  EXPECT_NEAR(amp.track.y1, -0.995, 1e-12);
  EXPECT_NEAR(amp.track.y0, -1.025, 1e-12);
  EXPECT_NEAR(small_button_centre(f, 3, 2).y, -1.32, 1e-12);
}

}  // namespace
}  // namespace trevant
