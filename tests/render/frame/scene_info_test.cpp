// The scene's information layers on plain values: the label lists, the help page, the pies'
// slices, the selected instance's lines per type, the k-means texts and the notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "render/frame/font.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_info.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Each case names a list, the size it must have, an index into it and the entry expected there, as
// read back through label_entry.
TEST(LabelLists, HaveTheirSizesAndTheirEntriesInOrder) {
  const SceneLabelLists& l = scene_label_lists();
  const struct {
    const std::vector<std::string_view>* list;
    std::size_t size;
    int index;
    std::string_view entry;
  } cases[] = {
      {&l.first_channel, 49, 48, "Time"},
      {&l.first_channel_altitude, 51, 49, "Climb rate"},
      {&l.second_channel, 48, 47, "Light level"},
      {&l.second_channel_altitude, 51, 50, "Compass heading 3D"},
      {&l.third_channel, 50, 48, "Altitude"},
      {&l.height_modulation, 49, 0, "Accel vectorial sum"},
      {&l.colour_by, 53, 1, "Accel vectorial smoothed sum"},
      {&l.colour_by, 53, 52, "Diff O-Sphere (heading vs pitch)"},
      {&l.height_sum, 13, 8, "Animal-g"},
      {&l.vector, 5, 4, "Heading and pitch"},
      {&l.channel_data, 3, 2, "Geomag smooth"},
      {&l.side_controls, 21, 20, "Rotation sphere"},
      {&l.data_sources, 9, 8, " Speed (geomag #2)"},
      {&l.height_parameters, 10, 9, " Accel normalised + height param: Surfaced"},
      {&l.histogram_side, 4, 3, "X scale adjust"},
      {&l.sphere_side, 2, 1, "Flatten sphere"},
      {&l.axis_directions, 6, 5, "-z"},
      {&l.housings, 4, 2, "Tivet"},
  };
  // The size check streams the entry, so a failing size still says which list it came from.
  for (const auto& c : cases) {
    EXPECT_EQ(c.list->size(), c.size) << c.entry;
    EXPECT_EQ(label_entry(*c.list, c.index), c.entry);
  }
  // Only the colour-by list renames the base list's entry 1.
  EXPECT_EQ(l.first_channel[1], "Accel sm vectorial sum");
  // Built once: the same tables every time.
  EXPECT_EQ(&scene_label_lists(), &l);
  // An index one past the end (4 in a list of four) or below zero gives an empty entry instead of
  // a read outside the list.
  EXPECT_EQ(label_entry(l.housings, 4), "");
  EXPECT_EQ(label_entry(l.housings, -1), "");
  // The help page is a fixed table of 15 lines, and its first line is the right-click hint.
  EXPECT_EQ(help_page_lines().size(), 15u);
  EXPECT_EQ(help_page_lines()[0], "Right-click on background to obtain vis-menu");
}

// The arrays hold ten values, so the entries after the four given are zero. Value 1 has a share of
// 0 and gets no slice, which leaves three. Slice 0 runs from step 0 to 0 + 5000 - 1 = 4999. The
// next slice starts on that last step and runs to 4999 + 2500 - 1 = 7498. Only the final slice is
// closed.
TEST(PieSlices, ChainOnTheirLastStepsAndReadSizesOnlyWithinTheirArrays) {
  const std::array<float, 10> shares = {0.5f, 0, 0.25f, 0.25f};
  const std::array<std::int32_t, 10> sizes = {5000, 0, 2500, 2500};
  const auto s = pie_slices(shares, sizes);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].value, 0);
  EXPECT_EQ(s[0].first, 0);
  EXPECT_EQ(s[0].last, 4999);
  EXPECT_EQ(s[1].value, 2);
  EXPECT_EQ(s[1].first, 4999);
  EXPECT_EQ(s[1].last, 7498);
  EXPECT_EQ(s[2].first, 7498);
  EXPECT_TRUE(s[2].closed);
  EXPECT_FALSE(s[0].closed);
  // Only value 0: one closed slice, a whole grey disc.
  const std::array<float, 1> zero = {1.0f};
  const std::array<std::int32_t, 1> whole = {10000};
  const auto disc = pie_slices(zero, whole);
  ASSERT_EQ(disc.size(), 1u);
  EXPECT_TRUE(disc[0].closed);
  EXPECT_EQ(pie_colours(0, {})[0], (Rgb{0.5f, 0.5f, 0.5f}));
  // Shares without sizes, and sizes past a turn, stay within the turn.
  const std::array<std::int32_t, 1> huge = {99999};
  const std::array<float, 3> three = {0.2f, 0.3f, 0.5f};
  for (const PieSlice& p : pie_slices(three, huge)) {
    EXPECT_LE(p.last, kPieSteps);
    EXPECT_GE(p.last, p.first);
  }
  // Step 0 lies on the unit rim at y = 1, and step 2500 lies at x = 1.
  EXPECT_NEAR(pie_rim(0).y, 1, 1e-12);
  EXPECT_NEAR(pie_rim(2500).x, 1, 1e-4);
  // A value past the colour table is white rather than read past it.
  EXPECT_EQ(pie_colours(9, {})[0], (Rgb{1, 1, 1}));
}

TEST(SelectedInstance, LinesPerType) {
  Visualisation v;
  v.split_origin = 3;
  v.this_datafile = true;
  v.start_event = 9;
  v.stop_event = 99;
  const struct {
    int type;
    std::string_view type_line;
  } names[] = {{0, "General"}, {2, "XYZ"}, {4, "1D/2D hist "}, {11, "Dead reckoning"}, {12, "Rotation correction"},
               {13, "Device orientation"}, {14, "Behavioural cascade"}, {15, "Full magnetometry"},
               {16, "Parallel coordinates"}};
  for (const auto& n : names) {
    v.type = n.type;
    const auto l = selected_instance_lines(v);
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[0], "Split origin: 3");
    EXPECT_EQ(l[1], "This datafile? Yes");
    EXPECT_EQ(l[2], "Data start: 10");
    EXPECT_EQ(l[3], "Data stop: 100");
    EXPECT_EQ(l[4], n.type_line);
  }
  // For type 7 the last line reports rose_class_max_previous[0].
  v.type = 7;
  v.rose_class_max_previous[0] = 42;
  EXPECT_EQ(selected_instance_lines(v).back(), "Hist max: 42");
  // Type 4 adds three lines after the five common ones. With the y axis on, the bins read as
  // bins_y x bins_x ("20 x 30"), and the local ranges come from limits_1d2d[0..3].
  v.type = 4;
  v.bins_x = 30;
  v.bins_y = 20;
  v.y_axis_enabled = true;
  v.limits_1d2d = {0, 1, 2, 3, 4, 5, 6, 7, 8.5, 9, 10, 11};
  auto l = selected_instance_lines(v);
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[5], "Bins: 20 x 30");
  EXPECT_EQ(l[6], "Local X: 0 to 1");
  EXPECT_EQ(l[7], "Local Y: 2 to 3");
  // Locked ranges read limits_1d2d[8..11] instead of [0..3], and with the y axis off only one bin
  // count is shown.
  v.opt_1d2d_hist_lock_ranges = true;
  v.y_axis_enabled = false;
  l = selected_instance_lines(v);
  EXPECT_EQ(l[5], "Bins: 20");
  EXPECT_EQ(l[6], "Locked X: 8.5 to 9");
  EXPECT_EQ(l[7], "Locked Y: 10 to 11");
  // Each type has its own box corner, and type 4's box reaches lower (-0.415) than type 7's
  // (-0.325).
  EXPECT_EQ(selected_box_corner(4).y, -0.415);
  EXPECT_EQ(selected_box_corner(7).y, -0.325);
}

// Regression: a dead-reckoning track's extents line ("E-W: 280.61641 m, N-S: 207.859831 m") ran
// past the box's fixed right edge, onto whatever lay beside it.
TEST(SelectedInstance, EveryLineOfTheBoxEndsInsideIt) {
  // The instance uses long extents and a wide height range, and the histogram has limits with many
  // digits. The rose is left at its defaults as a short case.
  Visualisation dr;
  dr.type = 11;
  dr.pos_x = -1;
  dr.pos_y = 0.5;
  dr.dr_extent_ew = 280.61641;
  dr.dr_extent_ns = 207.859831;
  dr.dr_use_pitch_2 = true;
  dr.dr_height_min = -1234.5678;
  dr.dr_height_max = 3.411;
  dr.dr_extent_height = 1238.0;
  Visualisation hist;
  hist.type = 4;
  hist.y_axis_enabled = true;
  hist.limits_1d2d = {-123456.789, 987654.321, -0.000123, 45678.9, 0, 0, 0, 0, 0, 0, 0, 0};
  Visualisation rose;
  rose.type = 7;
  for (const Visualisation& v : {dr, hist, rose}) {
    const std::vector<std::string> lines = selected_instance_lines(v);
    const Rect box = selected_box(v, lines);
    // The box never shrinks below its type's corner.
    EXPECT_GE(box.x1, v.pos_x + selected_box_corner(v.type).x) << v.type;
    EXPECT_LE(box.y0, v.pos_y + selected_box_corner(v.type).y) << v.type;
    // The check estimates each line's width as its character count times kGlyphAdvance times
    // kSelectedTextSize, starting 0.09 right of pos_x. The first baseline sits 0.12 below pos_y,
    // and each later line steps down by kSelectedLineStep.
    double baseline = v.pos_y - 0.12;
    for (const std::string& l : lines) {
      EXPECT_LT(v.pos_x + 0.09 + static_cast<double>(l.size()) * kGlyphAdvance * kSelectedTextSize, box.x1) << l;
      EXPECT_GT(baseline, box.y0) << l;
      baseline -= kSelectedLineStep;
    }
  }
  // The long lines must widen the box past the fixed corner of its type.
  EXPECT_GT(selected_box(dr, selected_instance_lines(dr)).x1, dr.pos_x + selected_box_corner(11).x);
}

// Each value fills eleven characters. A sign takes one decimal place ("-1.50000000"), and a wide
// integer part takes more ("12345678.90"). A value too wide even for that, 1.5e15, switches to
// exponent form, so its magnitude is kept rather than cut.
TEST(Kmeans, NodeValuesAreElevenCharactersAndTooWideOnesKeepTheirMagnitude) {
  const struct {
    double v;
    const char* text;
  } cases[] = {{1.5, "1.500000000"},     {-1.5, "-1.50000000"},   {123.456789123, "123.4567890"},
               {0, "0.000000000"},      {12345678.9, "12345678.90"}, {1.5e15, "1.500000e15"}};
  for (const auto& c : cases) EXPECT_EQ(kmeans_value_text(c.v), c.text) << c.v;
  // A node line joins its three values with four spaces between them.
  EXPECT_EQ(kmeans_node_line(1.5, 0, 2), "1.500000000    0.000000000    2.000000000");
}

// The lines are a header plus one line per node, numbered from 1. A node with a count of 0 shows
// "0 datapoints" instead of its spread.
TEST(Kmeans, ANodeWithoutMembersShowsZeroDatapointsAndNoNodesShowNoPanel) {
  const std::array<float, 3> rms = {0.5f, 0.25f, 2};
  const std::array<std::int32_t, 3> counts = {4, 0, 7};
  const auto l = kmeans_stddev_lines(3, rms, counts);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "Node StdDev");
  EXPECT_EQ(l[1], "(1): 0.5");
  EXPECT_EQ(l[2], "(2): 0 datapoints");
  EXPECT_EQ(l[3], "(3): 2");
  // A node count of 0 gives no lines at all. A count of 50 is held to the three-entry arrays, so
  // it gives four lines.
  EXPECT_TRUE(kmeans_stddev_lines(0, rms, counts).empty());
  EXPECT_EQ(kmeans_stddev_lines(50, rms, counts).size(), 4u);  // held to the arrays
}

// Only instance 0 counts at first, because the type-13 instance is excluded even though it is
// tracking. The notice shows its title until hovered[0] is set, and then shows the full sentence
// with the singular or plural count.
TEST(Notices, TrackingIsSingularForOneAndCountsSeveralAndAnAxisNamedTwiceConflicts) {
  std::vector<Visualisation> created(3);
  created[0].tracking = true;
  created[2].type = 13;
  created[2].tracking = true;  // device orientation does not count
  NoticeInputs in;
  in.created = created;
  auto n = scene_notices(in);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].text(), "Notice (data tracking)");
  in.hovered[0] = true;
  n = scene_notices(in);
  EXPECT_EQ(n[0].text(),
            "Note that there is 1 visual that will update when changing viewing data-limits in 2D window (2D data "
            "tracking mode enabled)");
  created[1].tracking = true;
  n = scene_notices(in);
  EXPECT_EQ(n[0].text(),
            "Note that there are 2 visuals that will update when changing viewing data-limits in 2D window (2D data "
            "tracking mode enabled)");

  // The cases treat channels as pairs: 0 and 1, 2 and 3, and 4 and 5 each name one axis with its
  // two signs. A conflict is reported only when two of x, y and z come from the same pair.
  const struct {
    int x, y, z;
    bool conflict;
  } axes[] = {{0, 1, 2, true} /* X and -X */, {0, 2, 4, false}, {1, 3, 5, false}, {2, 4, 5, true}, {5, 2, 0, false}};
  for (const auto& a : axes) {
    Visualisation e;
    e.type = 13;
    e.channel_x = a.x;
    e.channel_y = a.y;
    e.channel_z = a.z;
    NoticeInputs o;
    o.engaged = &e;
    const auto list = scene_notices(o);
    const bool shown = !list.empty() && list[0].title == "Notice (orientation conflict)";
    EXPECT_EQ(shown, a.conflict) << a.x << a.y << a.z;
    if (shown) {
      // The conflict notice stands at d 0.4.
      EXPECT_EQ(list[0].d, 0.4);
    }
  }
  // A new orientation instance opened with surge X and heave -X, in conflict before any choice.
  {
    // The instance is built by set_up_new_instance with type 13 and a default context. None of the
    // notices it then raises may be the conflict notice.
    Visualisation fresh;
    CreationRequest rq;
    rq.type = 13;
    set_up_new_instance(fresh, rq, CreationContext{});
    NoticeInputs o;
    o.engaged = &fresh;
    for (const auto& n : scene_notices(o)) EXPECT_NE(n.title, "Notice (orientation conflict)");
  }
  // Combining type 11 with the designer and the rotation flag gives three notices: rotation first,
  // colourmap second, and a third at d 0.48.
  Visualisation dr;
  dr.type = 11;
  NoticeInputs o;
  o.engaged = &dr;
  o.colourmap_designer = true;
  o.acc_mag_rotation_corrected = true;
  const auto list = scene_notices(o);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].title, "Notice (rotation)");
  EXPECT_EQ(list[1].title, "Notice (colourmap)");
  EXPECT_EQ(list[2].d, 0.48);
  // With top 1 and d 0.16, the icon covers (-1, 0.84) but not (-1, 0.78).
  EXPECT_TRUE(notice_icon(-1, 1, 0.16).contains(-1, 0.84));
  EXPECT_FALSE(notice_icon(-1, 1, 0.16).contains(-1, 0.78));
}

// The texts of the boxes, in order.
std::vector<std::string> box_texts(const InfoBox& b) {
  // Collects the text of each line in order, so a whole box can be compared as one vector.
  std::vector<std::string> t;
  for (const InfoLine& l : b.lines) t.push_back(l.text);
  return t;
}

// The default channels are not acceleration axes, so only the means box is built. Its row 2 holds
// the first node's means and row 5 holds the second node's z spread (0.25).
TEST(KmeansPanels, ShowTheNodeMeansAndSpreadsOnlyWithNodesAndNoSphere) {
  Visualisation v;
  v.kmeans_enabled = true;
  v.kmeans_k = 2;
  v.kmeans_mean_x[0] = 1.5f;
  v.kmeans_sd_z[1] = 0.25f;
  const double x0 = -3.2, y0 = 0.7, xl0 = -3.28;
  std::vector<InfoBox> boxes = kmeans_panels(v, x0, y0, xl0);
  ASSERT_EQ(boxes.size(), 1u);  // not acceleration axes: no spread box
  const std::vector<std::string> t = box_texts(boxes[0]);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0], "Node mean Ch1  Node mean Ch2  Node mean Ch3");
  EXPECT_EQ(t[2], "1.500000000    0.000000000    0.000000000");
  EXPECT_EQ(t[5], "0.000000000    0.000000000    0.250000000");
  // Moved down by 0.2: node 1's spread line at y0 - 0.2 - 0.24 - 0.09.
  EXPECT_NEAR(boxes[0].lines[5].y, y0 - 0.2 - 0.24 - 0.09, 1e-12);
  EXPECT_NEAR(boxes[0].box.y0, y0 - 0.2 - 0.16 - 0.18, 1e-12);

  // Zero nodes, or a hidden instance, give no panels.
  v.kmeans_k = 0;
  EXPECT_TRUE(kmeans_panels(v, x0, y0, xl0).empty()) << "kmeans_k 0 draws no node panel";
  v.kmeans_k = 2;
  v.hidden = true;
  EXPECT_TRUE(kmeans_panels(v, x0, y0, xl0).empty());
  v.hidden = false;
  // With exclude_sphere set, the sphere box takes the place of the means box. It shows X as 0.5
  // for an exclude_sphere_x of 0.25.
  v.exclude_sphere = true;
  v.exclude_sphere_x = 0.25;
  v.sphere_percentage = 12.5f;
  boxes = kmeans_panels(v, x0, y0, xl0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(box_texts(boxes[0]),
            (std::vector<std::string>{"Exclude", "Sphere coords", "X: 0.5", "Y: 0", "Z: 0", "r: 0", "%: 12.5"}));
}

// Channels 5, 6 and 9 count as acceleration axes, so the spread box is built, with one line per
// node plus a header. The include-sphere box follows it.
TEST(KmeansPanels, TheSpreadBoxNeedsAccelerationAxesAndRisesPastFourNodes) {
  Visualisation v;
  v.kmeans_enabled = true;
  v.channel_x = 5;
  v.channel_y = 6;
  v.channel_z = 9;
  v.include_sphere = true;  // the means box gives way; the spread box stays
  v.include_sphere_diameter = 2;
  const double y0 = 0.7, xl0 = -3.28;
  for (const int k : {3, 6}) {
    v.kmeans_k = k;
    v.kmeans_count[1] = 0;
    v.kmeans_count[0] = 5;
    const std::vector<InfoBox> boxes = kmeans_panels(v, xl0 + 0.08, y0, xl0);
    ASSERT_EQ(boxes.size(), 2u) << k;
    const InfoBox& spread = boxes[0];
    EXPECT_EQ(spread.lines.size(), static_cast<std::size_t>(k + 1));
    EXPECT_EQ(spread.lines[2].text, "(2): 0 datapoints");
    // The spread box rises by 0.04 for each node past four. For k = 6 that is 0.08, which puts its
    // top at 0.7 - 0.01 + 0.08 = 0.77 and its bottom at 0.7 - 0.08 - 0.24 + 0.08 = 0.46.
    const double up = k > 4 ? 0.04 * (k - 4) : 0;
    EXPECT_NEAR(spread.box.y1, y0 - 0.01 + up, 1e-12) << k;
    EXPECT_NEAR(spread.box.y0, y0 - 0.08 - 0.04 * k + up, 1e-12) << k;
    EXPECT_EQ(box_texts(boxes[1]), (std::vector<std::string>{"Include spheres", "Radius 2"}));
  }
  // A y channel of 8 drops the spread box, leaving only the include box.
  v.channel_y = 8;  // not an acceleration y channel
  EXPECT_EQ(kmeans_panels(v, xl0 + 0.08, y0, xl0).size(), 1u);
}

// Ten nodes with long spreads: "(10): 0 datapoints" ran over the spread box's right edge; the
// exclude panel's long coordinates and its first row's capitals reached its edges.
TEST(KmeansPanels, EveryRowEndsInsideItsBox) {
  // The cap height is the glyph grid height over its units per size, times the panel text size.
  // Each row must start at or after the box's left edge and end before its right edge by the same
  // width estimate. Its capitals must stay under the top, and its baseline must stay above the
  // bottom.
  const auto inside = [](const std::vector<InfoBox>& boxes) {
    const double cap = kGlyphGridHeight / kGlyphGridUnitsPerSize * kKmeansPanelTextSize;
    for (const InfoBox& b : boxes)
      for (const InfoLine& l : b.lines) {
        EXPECT_GE(l.x, b.box.x0) << l.text;
        EXPECT_LT(l.x + static_cast<double>(l.text.size()) * kGlyphAdvance * kKmeansPanelTextSize, b.box.x1) << l.text;
        EXPECT_LT(l.y + cap, b.box.y1) << l.text;
        EXPECT_GT(l.y, b.box.y0) << l.text;
      }
  };
  Visualisation ex;
  ex.kmeans_k = 2;
  ex.exclude_sphere = ex.include_sphere = ex.distant_loops = true;
  ex.exclude_sphere_x = -0.0540882931;
  ex.exclude_sphere_y = 12345.678;
  ex.exclude_sphere_diameter = 0.25f;
  ex.sphere_percentage = 48.5578194f;
  ex.loop_node_count[0] = 123456;
  ex.loop_dist_sd[0] = -0.000123456f;
  inside(kmeans_panels(ex, -3.2, 0.7, -3.28));
  Visualisation v;
  // Ten nodes are set, and every odd one has no members, so node 10 shows the widest line, "(10):
  // 0 datapoints".
  v.kmeans_enabled = true;
  v.channel_x = 4;
  v.channel_y = 6;
  v.channel_z = 8;
  v.kmeans_k = 10;
  for (std::size_t n = 0; n < 10; ++n) {
    v.kmeans_count[n] = n % 2 ? 0 : 7;
    v.kmeans_rms_dist[n] = 0.00257104921f;
    v.kmeans_mean_x[n] = -0.175617f;
  }
  const double xl0 = -3.28;
  const std::vector<InfoBox> boxes = kmeans_panels(v, xl0 + 0.08, 0.7, xl0);
  ASSERT_EQ(boxes.size(), 2u);  // the node means and the spreads
  inside(boxes);
  EXPECT_EQ(boxes[1].lines[10].text, "(10): 0 datapoints");
}

// Only nodes whose loop count is above zero get a box, titled with their 1-based number. Each
// later box lies 0.3 lower, with the loop count in row 4 and the SD in row 5.
TEST(KmeansPanels, LoopNodeBoxesStackBelowTheSpheres) {
  Visualisation v;
  v.kmeans_k = 3;
  v.exclude_sphere = v.distant_loops = true;
  v.loop_node_count[1] = 4;
  v.loop_node_count[2] = 2;
  v.loop_dist_sd[2] = 0.5f;
  const double y0 = 0.7;
  const std::vector<InfoBox> boxes = kmeans_panels(v, -3, y0, -3.08);
  ASSERT_EQ(boxes.size(), 3u);  // the exclude sphere, nodes 2 and 3
  EXPECT_EQ(boxes[1].lines[0].text, "Sphere/Node #2");
  EXPECT_EQ(boxes[1].lines[4].text, "Loop count: 4");
  EXPECT_EQ(boxes[2].lines[5].text, "SD: 0.5");
  EXPECT_NEAR(boxes[2].box.y1 - boxes[1].box.y1, -0.3, 1e-12);
}

// The reference copies of the loops were kept but shown nowhere.
TEST(KmeansPanels, KeptReferenceSpheresShowBesideTheLoopNodesOnlyWhileKeptAsReferences) {
  // Reference spheres exist for nodes 1 and 3. They appear only once loops_as_references is set,
  // in a column 0.4 to the right of the loops' box, with the first at the same top and the next
  // 0.3 lower.
  Visualisation v;
  v.kmeans_k = 3;
  v.exclude_sphere = v.distant_loops = true;
  v.loop_node_count[0] = 4;
  v.ref_loop_node_count[0] = 6;
  v.ref_loop_node_count[2] = 1;
  v.ref_loop_mean_x[2] = 0.25f;
  v.ref_loop_dist_sd[2] = 0.5f;
  const double x0 = -3, y0 = 0.7;
  EXPECT_EQ(kmeans_panels(v, x0, y0, -3.08).size(), 2u) << "not kept as references: no reference boxes";
  v.loops_as_references = true;
  const std::vector<InfoBox> boxes = kmeans_panels(v, x0, y0, -3.08);
  ASSERT_EQ(boxes.size(), 4u);  // the exclude sphere, node 1's loops, reference spheres 1 and 3
  EXPECT_EQ(box_texts(boxes[3]), (std::vector<std::string>{"Ref sphere #3", "X: 0.25", "Y: 0", "Z: 0", "Loop count: 1",
                                                           "SD: 0.5"}));
  EXPECT_EQ(boxes[2].lines[0].text, "Ref sphere #1");
  EXPECT_NEAR(boxes[2].box.x0, boxes[1].box.x0 + 0.4, 1e-12);  // beside the loops' box
  EXPECT_NEAR(boxes[2].box.y1, boxes[1].box.y1, 1e-12);
  EXPECT_NEAR(boxes[3].box.y1 - boxes[2].box.y1, -0.3, 1e-12);
  // Without the exclude sphere, no box is drawn at all, not even for loops or references.
  v.exclude_sphere = false;
  EXPECT_TRUE(kmeans_panels(v, x0, y0, -3.08).empty());
}

// A button's x is -2 + 4 · position / 1000. Button 6 reads 250 from entry 22 and lands at x = -1,
// and button 15 reads 900 from entry 25. Buttons 0 and 2 stay at -2, and button 20 sits at the 999
// end.
TEST(Designer, StopButtonsSitAtTheirStopsEntriesAndTheHoveredStopShowsItsValues) {
  ColourmapDefinition def{};
  for (int i = 0; i < 21; ++i) def[static_cast<std::size_t>(i)] = 10 * i;
  def[21] = 166;
  def[22] = 250;
  def[25] = 900;
  EXPECT_DOUBLE_EQ(designer_stop_button(def, 0).x, -2.0);
  EXPECT_DOUBLE_EQ(designer_stop_button(def, 2).x, -2.0);  // the blue button of stop 1
  EXPECT_DOUBLE_EQ(designer_stop_button(def, 6).x, -2 + 4.0 * 250 / 1000);
  EXPECT_DOUBLE_EQ(designer_stop_button(def, 15).x, -2 + 4.0 * 900 / 1000);
  EXPECT_DOUBLE_EQ(designer_stop_button(def, 20).x, -2 + 4.0 * 999 / 1000);
  EXPECT_DOUBLE_EQ(designer_stop_button(def, 4).y, 0.66);
  // Button 4 shows entries 3, 4 and 5 (30, 40, 50), and button 21's blue comes from entry 20.
  // Buttons 0 and 22 show no values.
  EXPECT_EQ(designer_stop_value_lines(4, def),
            (std::vector<std::string>{"Red:   30", "Green: 40", "Blue:  50", "(0 - 255 max)"}));
  EXPECT_EQ(designer_stop_value_lines(21, def)[2], "Blue:  200");
  EXPECT_TRUE(designer_stop_value_lines(0, def).empty());
  EXPECT_TRUE(designer_stop_value_lines(22, def).empty());
  // Every bar lies on the map band; the last ends just short of x = 2.
  EXPECT_DOUBLE_EQ(designer_bar(998).x1, 1.996);
  EXPECT_TRUE(designer_button_rect(3, false).contains(2.08, 0.71));
  EXPECT_EQ(designer_buttons()[4].label, "Show custom maps");
  EXPECT_EQ(designer_title(false, "", false), "Click Set map name and then Store current map to save");
  EXPECT_EQ(designer_title(true, "Dusk", true), "Click Store current map to save (Dusk) Deselect visual to adjust");
}

// Index 49 is the last map in the bank, and 50 and -1 fall outside it. Correction hairs always
// take the first map. Dynamic colour takes the working map whatever the index.
TEST(ColourBars, AMapIndexOutsideTheBankDrawsNoBar) {
  std::vector<double> bank(kColourmapBankValues, 0.0), working(kColourmapValues, 0.5);
  Visualisation v;
  const struct {
    int index;
    bool hairs, dyn;
    const double* first;  // the map's first value, or null for no bar
  } cases[] = {{0, false, false, bank.data()},
               {49, false, false, bank.data() + 49 * kColourmapValues},
               {50, false, false, nullptr},
               {-1, false, false, nullptr},
               {50, true, false, bank.data()},  // correction hairs: the first map
               {-1, false, true, working.data()}};
  for (const auto& c : cases) {
    v.colourmap_index = c.index;
    v.dr_correction_hairs = c.hairs;
    v.osphere_dyncolour = c.dyn;
    const std::span<const double> m = colour_bar_map(v, bank, working);
    if (c.first == nullptr) {
      EXPECT_TRUE(m.empty()) << c.index;
    } else {
      EXPECT_EQ(m.data(), c.first) << c.index;
      EXPECT_EQ(m.size(), static_cast<std::size_t>(kColourmapValues));
    }
  }
  v.colourmap_index = 49;
  v.dr_correction_hairs = v.osphere_dyncolour = false;
  // Cutting the bank short makes index 49 fall outside it, so the range check follows the span's
  // size.
  EXPECT_TRUE(colour_bar_map(v, std::span<const double>(bank).first(49 * kColourmapValues), working).empty());
}

// Type 2 reads its upper label from limits_2d3d[7], and full colour moves the lower label to [14].
// Type 6 titles the bar with its channel's colour-by entry, and its labels are the 1-based start
// (upper) and stop (lower) events.
TEST(ColourBars, LabelsPerType) {
  Visualisation v;
  v.limits_2d3d[6] = -2;
  v.limits_2d3d[7] = 3.5;
  v.limits_2d3d[14] = -20;
  v.limits_2d3d[15] = 35;
  v.type = 2;
  EXPECT_EQ(colour_bar_labels(v, {}).upper, "3.5");
  v.full_colour = true;
  EXPECT_EQ(colour_bar_labels(v, {}).lower, "-20");
  v.type = 6;
  v.channel_x = 48;
  v.start_event = 9;
  v.stop_event = 99;
  const ColourBarLabels six = colour_bar_labels(v, scene_label_lists().colour_by);
  EXPECT_EQ(six.title, "Time");  // entry 48 of the colour-by list
  EXPECT_EQ(six.upper, "10");
  EXPECT_EQ(six.lower, "100");
  v.type = 4;
  v.hist_max_height = 12;
  EXPECT_EQ(colour_bar_labels(v, {}).lower, "0");
  v.type = 11;
  v.dr_correction_hairs = true;
  v.dr_range_error_max = 40;
  EXPECT_TRUE(colour_bar_labels(v, {}).range_error);
  EXPECT_EQ(colour_bar_labels(v, {}).upper, "40");
  // A type-3 title read back from the instance's colour-label glyphs.
  Visualisation three;
  three.type = 3;
  three.channel_colour = 2;
  VisTable table(1);
  table[0] = three;
  translate_3d_col_chars_to_number_array(table, "VeDBA", 2, 0, 0);
  EXPECT_EQ(colour_bar_labels(table[0], {}).title, "VeDBA");
}

// Instance index 2 is shown as "(3)". The centre sits 0.15 + scale above pos_y: at pos_y 1.2 that
// is 1.85, and since 1.85 + 0.1 = 1.86 passes 1.345, it is lowered by 0.515 to 1.335.
TEST(NameTags, NumberTheNameAndStayBelowTheTopEdge) {
  Visualisation v;
  v.name = "Rose";
  v.pos_y = 0.2;
  v.scale = 0.5f;
  EXPECT_EQ(name_tag_text(2, v), "(3) Rose");
  EXPECT_NEAR(name_tag_centre(v).y, 0.2 + 0.15 + 0.5, 1e-6);
  v.pos_y = 1.2;  // yc + 0.1 = 1.86: lowered by 1.86 - 1.345
  EXPECT_NEAR(name_tag_centre(v).y, 1.2 + 0.15 + 0.5 - (1.86 - 1.345), 1e-6);
  // Regression: the tag of an instance at the top lay under the global buttons' bar, then its
  // outline's rounded top still reached into the bar.
  const Rect bar = global_button_bar(global_button_origin(1111, 500), true);
  EXPECT_LT(name_tag_rect(2, v, name_tag_centre(v)).y1, bar.y0);
  // For type 11 with all_mag_alignment, the name follows channel_x: 2 gives magnetometer data and
  // 0 gives accelerometer data.
  v.type = 11;
  v.all_mag_alignment = true;
  v.channel_x = 2;
  EXPECT_EQ(name_tag_text(0, v), "(1) All mag data");
  v.channel_x = 0;
  EXPECT_EQ(name_tag_text(0, v), "(1) All acc data");
}

// The candidate search replaced a grid search over the whole view: on random scenes its place is
// clear, and no clear place of a fine grid lies nearer the wanted one.
TEST(ClearPlaces, TheNearestClearPlaceIsClearAndNoFartherThanAnyClearPlaceOfAFineGrid) {
  // A fixed seed keeps the 40 random scenes the same on every run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-2.5, 2.5), size(0.1, 0.9);
  const Rect within{-2.6, -1.5, 2.6, 1.4};
  constexpr double kGap = 0.05, kStep = 0.01;
  // A place is clear when its box lies within bounds, allowing 1e-9 of slack. It must also not
  // meet any taken box grown by the gap less 1e-6, so a box exactly one gap away still counts as
  // clear.
  const auto clear = [&](ScenePt c, const Rect& e, const std::vector<Rect>& taken) {
    const Rect r{c.x + e.x0, c.y + e.y0, c.x + e.x1, c.y + e.y1};
    if (r.x0 < within.x0 - 1e-9 || r.x1 > within.x1 + 1e-9 || r.y0 < within.y0 - 1e-9 || r.y1 > within.y1 + 1e-9) return false;
    for (const Rect& o : taken)
      if (rects_meet(r, {o.x0 - kGap + 1e-6, o.y0 - kGap + 1e-6, o.x1 + kGap - 1e-6, o.y1 + kGap - 1e-6})) return false;
    return true;
  };
  int found = 0;
  for (int scene = 0; scene < 40; ++scene) {
    std::vector<Rect> taken;
    for (int k = 0; k < 2 + scene % 6; ++k) {
      const double x = u(rng), y = u(rng) * 0.55, w = size(rng), h = size(rng);
      taken.push_back({x - w, y - h, x + w, y + h});
    }
    const Rect extent{-size(rng), -size(rng), size(rng), size(rng)};
    const ScenePt wanted{u(rng), u(rng) * 0.55};
    const std::optional<ScenePt> got = nearest_clear_place(wanted, extent, taken, within, kGap);
    // The grid tries every position, 0.01 apart, whose box fits inside the bounds, and keeps the
    // distance of the nearest clear one.
    double grid_best = 1e9;
    for (double y = within.y0 - extent.y0; y <= within.y1 - extent.y1; y += kStep)
      for (double x = within.x0 - extent.x0; x <= within.x1 - extent.x1; x += kStep)
        if (clear({x, y}, extent, taken)) grid_best = std::min(grid_best, std::hypot(x - wanted.x, y - wanted.y));
    SCOPED_TRACE(scene);
    // When the search finds nothing, the grid must find nothing either.
    if (!got) {
      EXPECT_EQ(grid_best, 1e9);
      continue;
    }
    ++found;
    EXPECT_TRUE(clear(*got, extent, taken));
    EXPECT_LE(std::hypot(got->x - wanted.x, got->y - wanted.y), grid_best + 1e-9);
  }
  // More than 30 of the 40 scenes must have a place, so the comparison is not met only by empty
  // results.
  EXPECT_GT(found, 30);
  // A clear wanted place is kept; a place that `allowed` refuses is not taken.
  const std::vector<Rect> one{{-0.2, -0.2, 0.2, 0.2}};
  const Rect small{-0.1, -0.1, 0.1, 0.1};
  EXPECT_EQ(nearest_clear_place({1, 1}, small, one, within, kGap)->x, 1.0);
  const auto right_only = [](ScenePt c) { return c.x > 0; };
  // Only x > 0 is allowed, so from (0, 0) the nearest place lies just right of the taken box: 0.2
  // + 0.05 + 0.1 = 0.35, on the same y.
  const std::optional<ScenePt> right = nearest_clear_place({0, 0}, small, one, within, kGap, right_only);
  ASSERT_TRUE(right);
  EXPECT_NEAR(right->x, 0.2 + kGap + 0.1, 1e-12);
  EXPECT_NEAR(right->y, 0.0, 1e-12);
}

// Given {1, 2.5, -3}, the line prints -3 as Xcorr and 1 as Zcorr, each with six decimals.
TEST(RotationCorrection, ReadsTheAnglesLastFirstWithSixDecimals) {
  EXPECT_EQ(rotation_correction_line({1.0f, 2.5f, -3.0f}), "Xcorr -3.000000 Ycorr 2.500000 Zcorr 1.000000");
}

}  // namespace
}  // namespace trevant
