// The scene's panels on plain values: the add/change menu's lines, the keypads' keys and value
// line, the limits panels' rows, labels, boxes and hit tests, the turn by three angles, the dotted
// rotation sphere, the gizmo's rules and the common limits of linked instances.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/frame/scene_panels.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

TEST(MainMenu, OffersSeventeenTypesInTypeOrderAndFiveInQuillanMode) {
  const auto full = main_menu_lines(false);
  ASSERT_EQ(full.size(), 17u);
  EXPECT_EQ(full[0], "Removed");
  EXPECT_EQ(full[5], "Spherial hist plot");
  EXPECT_EQ(full[11], "Dead reckoning");
  EXPECT_EQ(full[16], "Parallel coordinates");
  // Each line of the full menu gives the type equal to its own index, so full-menu line i and
  // instance type i are the same number.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(main_menu_line_type(false, i), i);

  const auto quillan = main_menu_lines(true);
  ASSERT_EQ(quillan.size(), 5u);
  const struct {
    std::string_view line;
    int type;
  } expected[] = {{"XY plot", 1}, {"XYZ plot", 2}, {"1D/2D hist plot", 4}, {"3D hist plot", 8}, {"Rotation correction", 12}};
  // Quillan mode's five lines map to types 1, 2, 4, 8 and 12, not to their indices.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(quillan[static_cast<std::size_t>(i)], expected[i].line);
    EXPECT_EQ(main_menu_line_type(true, i), expected[i].type);
    // The quillan line names the same type as the full menu's line of that type.
    EXPECT_EQ(full[static_cast<std::size_t>(expected[i].type)], expected[i].line);
  }
  // One past the quillan menu's last line, one past the full menu's last line, and a negative
  // index each give -1, meaning no type.
  EXPECT_EQ(main_menu_line_type(true, 5), -1);
  EXPECT_EQ(main_menu_line_type(false, 17), -1);
  EXPECT_EQ(main_menu_line_type(false, -1), -1);
}

TEST(MainMenu, HitTestFindsTheLineUnderThePointAndNothingBetweenOrBeyond) {
  const ScenePt c{0.2, 0.5};
  // Line i's bar: y = 0.5 - 0.07 i, half height 0.035, x within 0.43 + 0.0175 of the centre.
  EXPECT_EQ(main_menu_line_at(c, false, 0.2, 0.5), 0);
  // x = 0.6 is 0.4 right of the centre, still inside the 0.4475 reach.
  EXPECT_EQ(main_menu_line_at(c, false, 0.6, 0.5 - 0.07 * 3), 3);
  EXPECT_EQ(main_menu_line_at(c, false, 0.2, 0.5 - 0.07 * 16 + 0.01), 16);
  // The bars (half height 0.035) meet: just below line 0's middle half-step is line 1.
  EXPECT_EQ(main_menu_line_at(c, false, 0.2, 0.5 - 0.034), 0);
  EXPECT_EQ(main_menu_line_at(c, false, 0.2, 0.5 - 0.036), 1);
  EXPECT_EQ(main_menu_line_at(c, false, 0.2, 0.5 - 0.07 * 16 - 0.036), -1);  // past the last line
  EXPECT_EQ(main_menu_line_at(c, false, 0.2, 0.5 + 0.036), -1);              // on the header
  EXPECT_EQ(main_menu_line_at(c, true, 0.2, 0.5 - 0.07 * 5), -1);    // quillan: five lines
  EXPECT_EQ(main_menu_line_at(c, true, 0.2, 0.5 - 0.07 * 4), 4);
  // x = 0.7 is 0.5 from the centre, past the 0.4475 reach.
  EXPECT_EQ(main_menu_line_at(c, false, 0.2 + 0.5, 0.5), -1);        // beside the bar
}

// Apart from the "-0." cases, every expected line is eight characters long. Examples: "12.5"
// becomes "12.50000" and "3.14159265" is rounded to "3.141593". A lone "-" reads "-0." whatever
// the negative flag. "0" with the flag set also reads "-0.".
TEST(Keypad, ValueLineReadsZeroForEmptyOrUnparsableTextAndMinusZeroForALoneMinus) {
  const struct {
    const char* typed;
    bool negative;
    const char* line;
  } cases[] = {
      {"", false, "0.000000"},   {"-", false, "-0."},       {"-", true, "-0."},
      {"abc", false, "0.000000"}, {"1.2.3", false, "0.000000"}, {"12.5", false, "12.50000"},
      {"-3", true, "-3.00000"},  {"3.14159265", false, "3.141593"}, {"0", true, "-0."},
  };
  for (const auto& c : cases) EXPECT_EQ(keypad_value_line(c.typed, c.negative), c.line) << '"' << c.typed << '"';
  // Unparsable text gives 0, the same value the value line shows for it.
  EXPECT_EQ(keypad_value("abc"), 0);
  EXPECT_EQ(keypad_value("-2.25"), -2.25);
}

TEST(Keypad, FourteenKeysAtTheirOffsetsAndTheEmptyMiddleOfTheLastRowHitsNothing) {
  const auto keys = keypad_keys();
  std::string labels;
  for (const KeypadKey& k : keys) labels += std::string(k.label) + ' ';
  // Fourteen keys: digits 1 to 9 in three rows, then ".", "0", "-", and the "Clr" and "Del" keys.
  EXPECT_EQ(labels, "1 2 3 4 5 6 7 8 9 . 0 - Clr Del ");
  const struct {
    ScenePanel panel;
    double dx;
  } centres[] = {{ScenePanel::Limits2d3d, 0.5}, {ScenePanel::Hist1d2d, 0.5}, {ScenePanel::DrThreshold, 1.32},
                 {ScenePanel::DrStart, 0.65}};
  const ScenePt origin{-1.0, 0.8};
  for (const auto& c : centres) {
    // Each panel's keypad sits at its own x offset from the panel origin, but always 0.0375 below
    // it.
    const ScenePt k = keypad_centre(c.panel, origin);
    EXPECT_DOUBLE_EQ(k.x, origin.x + c.dx);
    EXPECT_DOUBLE_EQ(k.y, origin.y - 0.0375);
    // From the keypad centre, 0.16 down in the middle column lands on index 4, the "5" key.
    EXPECT_EQ(keypad_key_at(k, k.x, k.y - 0.16), 4);           // "5"
    // Index 13, "Del", is at the right of the bottom row, 0.55 below the centre.
    EXPECT_EQ(keypad_key_at(k, k.x + 0.13, k.y - 0.55), 13);   // "Del"
    // The point is 0.08 left of and 0.6 below the keypad centre. It lies inside "Clr" near its
    // corner, so the key's box reaches at least 0.05 past its centre in both directions.
    EXPECT_EQ(keypad_key_at(k, k.x - 0.13 + 0.05, k.y - 0.55 - 0.05), 12);  // inside "Clr" near its corner
    // The bottom row's middle column holds no key.
    EXPECT_EQ(keypad_key_at(k, k.x, k.y - 0.55), -1);          // no key there
    // Halfway between the "2" and "3" columns is a gap that belongs to neither key.
    EXPECT_EQ(keypad_key_at(k, k.x + 0.065, k.y - 0.03), -1);  // between "2" and "3"
  }
}

TEST(LimitsPanel, TwoDThreeDLabelsFollowTheInstanceType) {
  using L = std::array<std::string_view, 8>;
  const struct {
    int type;
    L labels;
  } cases[] = {
      {2, {"Extremes rng Ch1", "Extremes rng Ch2", "Extremes rng Ch3", "Extremes range Col", "Set range Ch1",
           "Set range Ch2", "Set range Ch3", "Set Col range"}},
      {3, {"Height range", "Not used", "Not used", "Extremes range Col", "Set Height range", "Not used", "Not used",
           "Set Col range"}},
      {1, {"Extremes rng Ch1", "Extremes rng Ch2", "Not used", "Extremes range Col", "Set range Ch1", "Set range Ch2",
           "Not used", "Set Col range"}},
      {6, {"Not used", "Not used", "Not used", "Extremes range Col", "not used", "not used", "Not used",
           "Set Col range"}},
      {8, {"Extremes rng Ch1", "Extremes rng Ch2", "Extremes rng Ch3", "Not used", "Set range Ch1", "Set range Ch2",
           "Set range Ch3", "Not used"}},
  };
  // Each type switches off the channels it lacks by labelling them "Not used". Type 6 writes the
  // lower-case "not used" in rows 4 and 5.
  for (const auto& c : cases) EXPECT_EQ(limits_2d3d_labels(c.type), c.labels) << "type " << c.type;
  // Type 6 gets its own header, while type 2 gets the common 2D/3D one.
  EXPECT_EQ(limits_2d3d_header(6), "O-Sphere colour min/max limits");
  EXPECT_EQ(limits_2d3d_header(2), "2D/3D  min/max limits");
}

TEST(LimitsPanel, TwoDThreeDRowsShowTheirPairsAndOnlyTheLastFourAreEditableBoxesOneToEight) {
  Visualisation v;
  v.type = 2;
  // The limits read 10 to 25, so row i's pair can be checked against 10 + 2i and 11 + 2i.
  for (std::size_t i = 0; i < 16; ++i) v.limits_2d3d[i] = 10.0 + static_cast<double>(i);
  const ScenePt o{-0.5, 1.0};
  const LimitsPanel p = limits_panel(ScenePanel::Limits2d3d, o, v, {});
  ASSERT_EQ(p.rows.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const LimitsRow& r = p.rows[static_cast<std::size_t>(i)];
    EXPECT_EQ(r.val1, 10.0 + 2 * i);
    EXPECT_EQ(r.val2, 11.0 + 2 * i);
    // Rows 0 to 3 are read-only with box number 0. Rows 4 to 7 take boxes 1 to 8: row 4 takes 1
    // and 2, and row 7 takes 7 and 8.
    const int left = i < 4 ? 0 : 2 * (i - 3) - 1, right = i < 4 ? 0 : 2 * (i - 3);
    EXPECT_EQ(r.left_box, left) << i;
    EXPECT_EQ(r.right_box, right) << i;
    // The boxes by hand: x at the origin -+ 0.16, y 0.6346 - 0.55 below the row's line.
    const double y = o.y - 0.08 * i - 0.0846;
    // The left box is hit 0.16 left of the origin.
    EXPECT_EQ(limits_box_at(p, o.x - 0.16, y), left) << i;
    // 0.26 right of the origin is still inside the right box.
    EXPECT_EQ(limits_box_at(p, o.x + 0.16 + 0.1, y), right) << i;
  }
  // The panel's middle falls between the two boxes and hits nothing.
  EXPECT_EQ(limits_box_at(p, o.x, o.y - 0.08 * 5 - 0.0846), 0);  // between the two boxes
  // The 2D/3D panel has no tick boxes, so a tick hit test returns 0.
  EXPECT_EQ(limits_tick_at(p, o.x + 0.34, o.y - 0.0846), 0);     // no tick boxes here
}

TEST(LimitsPanel, TenThresholdRowsAreNamedAfterTheFirstTenCategoriesAndMissingNamesStayEmpty) {
  Visualisation v;
  v.type = 11;
  v.dr_marked_events = true;
  // Each coefficient equals its index, so a row's values show which pair it reads.
  for (std::size_t i = 0; i < v.dr_threshold_coeff.size(); ++i) v.dr_threshold_coeff[i] = static_cast<double>(i);
  v.dr_threshold_mode[2] = true;  // value 3's class steps by VeDBA
  std::vector<std::string> names;
  // Fourteen names are given, but only the first ten are used for rows.
  for (int k = 0; k < 14; ++k) names.push_back("Cat" + std::to_string(k));
  const ScenePt o{0, 0};
  const LimitsPanel p = limits_panel(ScenePanel::DrThreshold, o, v, names);
  ASSERT_EQ(p.rows.size(), 10u);  // marked-event values 1 to 10
  EXPECT_TRUE(p.individual);
  for (int k = 0; k < 10; ++k) {
    const LimitsRow& r = p.rows[static_cast<std::size_t>(k)];
    EXPECT_EQ(r.label, "Cat" + std::to_string(k) + " (" + std::to_string(k + 1) + ")");
    // Row k shows coefficients 2k+2 and 2k+3. Pair 0 and 1 is left out of the individual rows and
    // shows as the single common row further down.
    EXPECT_EQ(r.val1, 2 * k + 2);
    EXPECT_EQ(r.val2, 2 * k + 3);
    // Row k's boxes are 2k+1 and 2k+2 and its tick box is k+1. For example, row 0 has boxes 1 and
    // 2 and tick box 1.
    EXPECT_EQ(r.left_box, 2 * k + 1);
    EXPECT_EQ(r.right_box, 2 * k + 2);
    EXPECT_EQ(r.tick_box, k + 1);
    // Only dr_threshold_mode[2] is set, so only row 2 shows a tick.
    EXPECT_EQ(r.tick, k == 2) << k;
    // Tick box: right box (0.24) + half-width 0.18 + 0.07.
    EXPECT_EQ(limits_tick_at(p, 0.49, -0.08 * k - 0.0846), k + 1);
    EXPECT_EQ(limits_box_at(p, -0.17, -0.08 * k - 0.0846), 2 * k + 1);
  }
  // Five names: the last four rows keep only their numbers.
  names.resize(5);
  const LimitsPanel few = limits_panel(ScenePanel::DrThreshold, o, v, names);
  EXPECT_EQ(few.rows[4].label, "Cat4 (5)");
  // Past the supplied names, a label is an empty name followed by the bracketed value number.
  EXPECT_EQ(few.rows[5].label, " (6)");
  EXPECT_EQ(few.rows[9].label, " (10)");
  // Without individual settings: one common row.
  v.dr_marked_events = false;
  // With individual settings off, mode[0] drives the one common row's tick.
  v.dr_threshold_mode[0] = true;
  const LimitsPanel one = limits_panel(ScenePanel::DrThreshold, o, v, names);
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.rows[0].label, "Threshold/Coeff");
  EXPECT_EQ(one.rows[0].val1, 0);
  EXPECT_EQ(one.rows[0].val2, 1);
  EXPECT_TRUE(one.rows[0].tick);
  EXPECT_EQ(one.header, "DR VeDBA Threshold/Coefficient");
}

TEST(LimitsPanel, HistogramRowsSkipTwoRowsAndShowTheBinWidthsInForce) {
  Visualisation v;
  v.type = 4;
  for (std::size_t i = 0; i < 12; ++i) v.limits_1d2d[i] = static_cast<double>(i);
  v.bins_x = 30;
  v.bins_y = 40;
  v.bin_width_x = 0.5;
  v.bin_width_y = 0.25;
  v.user_bin_width_x = 2;
  v.user_bin_width_y = 3;
  v.limits_exceed_y = true;
  const LimitsPanel p = limits_panel(ScenePanel::Hist1d2d, {0, 0}, v, {});
  // Histogram rows skip rows 2 and 3. The six rows carry the row numbers 0, 1, 4, 5, 6 and 7.
  ASSERT_EQ(p.rows.size(), 6u);
  const int rows[] = {0, 1, 4, 5, 6, 7};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(p.rows[i].row, rows[i]);
  EXPECT_EQ(p.rows[2].label, "Set range Ch1");
  // Row 4's first value is limits_1d2d[8], and row 5's second value is limits_1d2d[11].
  EXPECT_EQ(p.rows[2].val1, 8);
  EXPECT_EQ(p.rows[3].val2, 11);
  EXPECT_FALSE(p.rows[2].outside_label);
  // With limits_exceed_y set, only row 5 is flagged outside_label; row 4 is not.
  EXPECT_TRUE(p.rows[3].outside_label);
  // The bin-count row shows bins_y first, then bins_x.
  EXPECT_EQ(p.rows[4].val1, 40);  // bins Ch1/2: y then x
  EXPECT_EQ(p.rows[4].val2, 30);
  // While the ranges are unlocked, the bin-width row shows bin_width_x (0.5), not the user's
  // width.
  EXPECT_EQ(p.rows[5].val1, 0.5);
  EXPECT_EQ(p.rows[5].right_box, 8);
  v.opt_1d2d_hist_lock_ranges = true;
  const LimitsPanel locked = limits_panel(ScenePanel::Hist1d2d, {0, 0}, v, {});
  // Locked ranges show the user's bin widths, 2 and 3, instead.
  EXPECT_EQ(locked.rows[5].val1, 2);
  EXPECT_EQ(locked.rows[5].val2, 3);
}

TEST(LimitsPanel, StartCoordinatesShowTheStoredCopyLeftAndOnlyTheRightBoxesAreEditable) {
  Visualisation v;
  v.dr_start_long = -1.5;
  v.dr_start_lat = 51.25;
  v.dr_start_alt = 12;
  // The stored longitude (-1.0) differs from the current one (-1.5), so the test can tell which
  // one the left column shows.
  v.dr_start_long_stored = -1.0;
  const ScenePt o{0.3, 0.2};
  const LimitsPanel p = limits_panel(ScenePanel::DrStart, o, v, {});
  ASSERT_EQ(p.rows.size(), 3u);
  EXPECT_EQ(p.rows[0].label, "Longitude");
  EXPECT_EQ(p.rows[1].label, "Latitude");
  EXPECT_EQ(p.rows[2].label, "Altitude");
  EXPECT_EQ(p.rows[0].val1, -1.0);
  EXPECT_EQ(p.rows[1].val2, 51.25);
  EXPECT_EQ(p.header_half_width, 0.45);
  for (int r = 0; r < 3; ++r) {
    const double y = o.y - 0.08 * r - 0.0846;
    // The left boxes hit 0 (not editable). The right boxes are numbered 1 to 3 in row order.
    EXPECT_EQ(limits_box_at(p, o.x - 0.16, y), 0);
    EXPECT_EQ(limits_box_at(p, o.x + 0.16, y), r + 1);
  }
}

TEST(CommonLimits, LinkedInstancesShareTheSmallestMinimumAndLargestMaximumOfTheFirstFourPairs) {
  std::vector<Visualisation> created(3);
  const double a[8] = {-1, 4, 0, 2, 5, 6, 0, 1};
  const double b[8] = {-3, 1, 1, 9, 4, 7, -2, 0.5};
  const double c[8] = {-100, 100, -100, 100, -100, 100, -100, 100};  // not linked
  for (std::size_t i = 0; i < 8; ++i) {
    created[0].limits_2d3d[i] = a[i];
    created[1].limits_2d3d[i] = b[i];
    created[2].limits_2d3d[i] = c[i];
  }
  // An entry past index 7 must not reach the result.
  created[0].limits_2d3d[8] = -50;  // past the first four pairs
  created[0].vis_link = created[1].vis_link = true;
  const CommonLimits l = common_linked_limits(created);
  ASSERT_TRUE(l.any);
  // Each pair takes the smaller minimum and larger maximum of the two linked instances. Pair 0
  // gives -3 and 4, pair 1 gives 0 and 9, pair 2 gives 4 and 7, and pair 3 gives -2 and 1.
  // Instance c is not linked, so its ±100 values are left out.
  const std::array<double, 8> expected = {-3, 4, 0, 9, 4, 7, -2, 1};
  EXPECT_EQ(l.limits, expected);
  created[0].vis_link = created[1].vis_link = false;
  // With no instance linked, `any` is false.
  EXPECT_FALSE(common_linked_limits(created).any);
}

// Applies a column-major matrix to (x, y, z).
std::array<double, 3> apply(const Matrix4f& m, double x, double y, double z) {
  std::array<double, 3> r{};
  // Column j occupies m[4j] to m[4j+2]. Only the upper 3×3 part is used, so any translation is
  // ignored.
  for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = m[static_cast<std::size_t>(i)] * x + m[static_cast<std::size_t>(4 + i)] * y + m[static_cast<std::size_t>(8 + i)] * z;
  return r;
}

TEST(InstanceTurn, ThreeAnglesTurnAboutXThenMinusYByTheSecondThenMinusZByTheThird) {
  // Hand-worked: M = Rx(a) Ry(-b) Rz(-c) applied to the unit x axis.
  const struct {
    float a, b, c;
    std::array<double, 3> x_axis_to;
  } cases[] = {
      {0, 0, 0, {1, 0, 0}},  {0, 90, 0, {0, 0, 1}},  {0, 0, 90, {0, -1, 0}},
      {90, 90, 0, {0, -1, 0}}, {90, 0, 90, {0, 0, -1}}, {0, 90, 90, {0, -1, 0}},
  };
  for (const auto& t : cases) {
    const auto r = apply(turn_by_angles(t.a, t.b, t.c), 1, 0, 0);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(r[static_cast<std::size_t>(i)], t.x_axis_to[static_cast<std::size_t>(i)], 1e-6)
          << t.a << ' ' << t.b << ' ' << t.c << " axis " << i;
  }
  // Types 4, 6, 7, 9 and 11 turn by their angles (none yet: a drag gives them, see the scene's
  // mouse tests); the others by their rotation matrix.
  Visualisation v;
  // A non-identity matrix, so the angle types and the matrix types give different results.
  v.rotation_matrix = turn_by_angles(10, 20, 30);
  for (int type = 0; type <= 16; ++type) {
    v.type = type;
    const bool angles = type == 4 || type == 6 || type == 7 || type == 9 || type == 11;
    EXPECT_EQ(instance_turn(v), angles ? kIdentity4f : v.rotation_matrix) << type;
  }
  v.type = 11;
  // Type 11 with all_mag_alignment set uses its rotation matrix instead of its angles.
  v.all_mag_alignment = true;
  EXPECT_EQ(instance_turn(v), v.rotation_matrix);
}

TEST(RotationSphere, PointsLieOnTheSphereAndZeroPointsIsHeldToOne) {
  const struct {
    int n;
    std::size_t points;
  } cases[] = {{4, 20 * 11}, {1, 5 * 3}, {0, 5 * 3}, {-3, 5 * 3}};
  for (const auto& c : cases) {
    const std::vector<float> xyz = rotation_sphere_points(0.5, c.n);
    ASSERT_EQ(xyz.size(), 3 * c.points) << c.n;
    for (std::size_t i = 0; i < xyz.size(); i += 3) {
      ASSERT_TRUE(std::isfinite(xyz[i]) && std::isfinite(xyz[i + 1]) && std::isfinite(xyz[i + 2]));
      // Every point lies on the radius 0.5 to within 1e-6.
      EXPECT_NEAR(std::hypot(xyz[i], xyz[i + 1], xyz[i + 2]), 0.5, 1e-6);
    }
  }
}

TEST(RotationSphereAndGizmo, ShownOnlyForTheTypesThatTurnFreely) {
  Visualisation v;
  v.perspective_boxes = true;
  const struct {
    int type;
    bool sphere, gizmo;
  } cases[] = {{1, true, true},   {2, true, true},  {3, true, true},  {4, false, false}, {6, false, false},
               {7, false, false}, {8, true, true},  {9, true, true},  {10, false, false}, {11, false, true},
               {14, true, false}, {16, false, true}};
  for (const auto& c : cases) {
    v.type = c.type;
    EXPECT_EQ(shows_rotation_sphere(v), c.sphere) << c.type;
    EXPECT_EQ(shows_axis_gizmo(v), c.gizmo) << c.type;
  }
  v.type = 8;
  // The alternative 3D-histogram view hides both the sphere and the gizmo for type 8.
  v.opt_3dhist_alt_view = true;
  EXPECT_FALSE(shows_rotation_sphere(v));
  EXPECT_FALSE(shows_axis_gizmo(v));
  v.type = 11;
  v.all_mag_alignment = true;
  EXPECT_FALSE(shows_axis_gizmo(v));
  v.type = 2;
  // Without perspective boxes no type shows the gizmo; type 2 is checked here.
  v.perspective_boxes = false;
  EXPECT_FALSE(shows_axis_gizmo(v));
}

TEST(AxisGizmo, DepthAndScaleMatchTheOrthographicSceneAtThatDepth) {
  // A size of 100 gives a depth of -49.
  EXPECT_EQ(gizmo_depth(100), -49);
  // A size of 101 also gives -49, so the depth is kept to whole units.
  EXPECT_EQ(gizmo_depth(101), -49);  // whole units
  // 90 degrees: the half height at depth 49 is 49, the scene's 1.5.
  EXPECT_NEAR(gizmo_scale(90, 100), 49 / 1.5, 1e-9);
}

}  // namespace
}  // namespace trevant
