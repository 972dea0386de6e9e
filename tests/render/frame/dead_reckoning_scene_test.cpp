// What the dead-reckoning view writes in the scene: grid labels in metres and degrees, axis
// titles, text-orientation labels, the transform, and the drift arrow, against hand-worked values.
#include "render/frame/dead_reckoning_scene.h"
#include "vis3d/model/visualisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>

namespace trevant {
namespace {

std::vector<std::string> texts(const std::vector<DrGridLabel>& g) {
  std::vector<std::string> t;
  for (const DrGridLabel& l : g) t.push_back(l.text);
  return t;
}

// The build rounds an extent of 137 m to a box of 140 m in 4 divisions, 146 m to 160 m and 7 m
// to 8 m (dead_reckoning_vis.h); the grid lines read the metres from the west and south edges.
TEST(DrSceneAxes, MetreGridLabelsFollowTheRoundedBox) {
  struct Case {
    double extent;
    std::int32_t label, divisions;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases{{137, 140, 4, {"0", "35", "70", "105", "140"}},
                                {146, 160, 4, {"0", "40", "80", "120", "160"}},
                                {7, 8, 4, {"0", "2", "4", "6", "8"}},
                                {5, 6, 3, {"0", "2", "4", "6"}},
                                {3, 4, 4, {"0", "1", "2", "3", "4"}}};
  for (const Case& c : cases) {
    Visualisation v;
    v.dr_metres_display = true;
    v.dr_axis_metres = c.label;
    v.dr_axis_divisions = c.divisions;
    const DrSceneAxes a = dr_scene_axes(v);
    EXPECT_EQ(texts(a.east), c.want) << c.extent;
    EXPECT_EQ(texts(a.north), c.want) << c.extent;
    ASSERT_EQ(a.east.size(), c.want.size());
    EXPECT_EQ(a.east.front().at, -1.0);
    EXPECT_EQ(a.east.back().at, 1.0);
    EXPECT_EQ(a.east_title, "Distance East (m)");
    EXPECT_EQ(a.north_title, "Distance North (m)");
  }
}

// Degrees: latitudes straight from the box, longitudes unstretched about the box's middle by the
// cosine of its middle latitude, in the instance's decimal places.
TEST(DrSceneAxes, DegreeLabelsUndoTheLongitudeStretch) {
  Visualisation v;
  v.dr_metres_display = false;
  v.dr_axis_divisions = 2;
  v.dr_label_decimals = 3;
  v.dr_lat_min = 59.9;
  v.dr_lat_max = 60.1;  // cos 60 = 0.5
  v.dr_long_min = -3.2;
  v.dr_long_max = -2.8;  // stretched: the real span is half as wide
  const DrSceneAxes a = dr_scene_axes(v);
  EXPECT_EQ(texts(a.north), (std::vector<std::string>{"59.900", "60.000", "60.100"}));
  EXPECT_EQ(texts(a.east), (std::vector<std::string>{"-3.100", "-3.000", "-2.900"}));
  EXPECT_EQ(a.east_title, "Longitude");
  EXPECT_EQ(a.north_title, "Latitude");
  v.dr_axis_divisions = 0;  // never divided: the box's two edges
  EXPECT_EQ(dr_scene_axes(v).east.size(), 2u);
}

TEST(DrSceneAxes, VerticalTitleBySourceAndHeights) {
  struct Case {
    bool three_d, altitude, inverted;
    int stack;
    const char* want;
  };
  for (const Case& c : {Case{false, true, false, 0, ""}, Case{true, true, false, 0, "Altitude"},
                        Case{true, false, true, 0, "Depth (m)"}, Case{true, false, false, 0, "Pressure"},
                        Case{true, true, true, 1, "VeDBA (Sm)"}}) {
    Visualisation v;
    v.dr_use_pitch_2 = c.three_d;
    v.dr_altitude_metres = c.altitude;
    v.dr_pressure_inverted = c.inverted;
    v.dr_stack_source = c.stack;
    EXPECT_EQ(dr_scene_axes(v).vertical_title, c.want) << c.three_d << c.altitude << c.inverted << c.stack;
  }
}

// The vertical axis: the rounded height axis's divisions that fall within the track's heights,
// where the build placed those heights; under a metre of heights, the floor and the top; depths
// read downwards.
TEST(DrSceneAxes, VerticalLabelsMarkTheRoundedHeightsWithinTheBox) {
  Visualisation v;
  v.dr_use_pitch_2 = true;
  v.dr_vertical_scale = 60;
  v.dr_height_min = 3.4;  // heights 3.4 ... 17.9: floor 2, label 18 in 4 divisions (2, 6.5, ... 20)
  v.dr_height_max = 17.9;
  v.dr_height_axis_floor = 2;
  v.dr_height_axis_metres = 18;
  v.dr_height_axis_divisions = 4;
  DrSceneAxes a = dr_scene_axes(v);
  EXPECT_EQ(texts(a.up), (std::vector<std::string>{"6.5", "11", "15.5"}));
  ASSERT_EQ(a.up.size(), 3u);
  EXPECT_NEAR(a.up[1].at, ((11 - 3.4) / 14.5 - 0.5) * 2 * 0.6, 1e-12);
  v.dr_metres_display = true;  // the box drawn at the label: heights squeezed by 14.5 / 18, 2 m inside
  a = dr_scene_axes(v);
  EXPECT_EQ(texts(a.up), (std::vector<std::string>{"2", "6.5", "11", "15.5"}));
  ASSERT_EQ(a.up.size(), 4u);
  EXPECT_NEAR(a.up[2].at, ((11 - 3.4) / 14.5 - 0.5) * 2 * 0.6 * 14.5 / 18, 1e-12);
  v.dr_metres_display = false;
  v.dr_pressure_inverted = v.dr_pressure_not_pitch = true;  // stored negated: depths
  EXPECT_EQ(texts(dr_scene_axes(v).up), (std::vector<std::string>{"-6.5", "-11", "-15.5"}));
  v = Visualisation{};
  v.dr_use_pitch_2 = true;
  v.dr_vertical_scale = 50;
  v.dr_height_min = 10.25;
  v.dr_height_max = 10.75;
  a = dr_scene_axes(v);
  ASSERT_EQ(a.up.size(), 2u);
  EXPECT_EQ(a.up[0].at, -0.5);
  EXPECT_EQ(a.up[1].at, 0.5);
  EXPECT_EQ(texts(a.up), (std::vector<std::string>{"10.2", "10.8"}));
  v.dr_use_pitch_2 = false;
  EXPECT_TRUE(dr_scene_axes(v).up.empty());
}

TEST(DrSceneText, OrientationLabelsNameEightColumnsAndFiveRows) {
  const auto labels = dr_text_orientation_labels();
  ASSERT_EQ(labels.size(), 8u + 40u);
  EXPECT_EQ(labels.front().text, "1 - ");
  EXPECT_EQ(labels[1].text, "1A - ");
  EXPECT_EQ(labels.back().text, "8E - ");
  for (const DrPlacedText& t : labels) {
    EXPECT_GT(t.x, -1.0);
    EXPECT_LT(t.x, 1.0);
  }
  EXPECT_EQ(dr_height_graph_title(1), "Time, linear when moving");
  EXPECT_EQ(dr_height_graph_title(2), "Distance, proportional when moving");
  EXPECT_EQ(dr_height_graph_title(0), "");
}

TEST(DrSceneTransform, CreationAnglesAndTheFramesDepth) {
  Visualisation v;
  assign_creation_values(v);
  v.pos_x = 0.5;
  const DrSceneTransform o = dr_scene_transform(v, false, 100);
  EXPECT_EQ(o.angle_x, -75);
  EXPECT_EQ(o.angle_y, 0);
  EXPECT_EQ(o.angle_z, -315);
  EXPECT_EQ(o.z, -6);
  EXPECT_EQ(o.x, 0.5);
  EXPECT_EQ(dr_scene_transform(v, true, 100).z, -49);
  EXPECT_EQ(dr_scene_transform(v, true, 101).z, -49);  // whole-number halves
  EXPECT_EQ(v.dr_side_plot_x, 1.0);
  EXPECT_EQ(v.dr_side_plot_y, 1.2);
  EXPECT_EQ(v.dr_side_plot_size, 0.5);
  EXPECT_EQ(v.dr_overlay_colour_value, 750);
  EXPECT_EQ(v.dr_overlay_thickness, 2.0f);
}

// The drift arrow points along the bearing (0 north, 90 east) and never vanishes.
TEST(DrSceneDrift, ArrowFollowsTheBearing) {
  Visualisation v;
  v.scale = 1;
  v.dr_wind_multiplier = 1;
  v.dr_wind_speed = 2;
  for (const auto& [bearing, dx, dy] : {std::tuple{0.0, 0, 1}, std::tuple{90.0, 1, 0}, std::tuple{180.0, 0, -1}}) {
    v.dr_wind_direction = bearing;
    const DrDriftArrow a = dr_drift_arrow(v);
    const double len = std::hypot(a.x1 - a.x0, a.y1 - a.y0);
    EXPECT_NEAR((a.x1 - a.x0) / len, dx, 1e-12) << bearing;
    EXPECT_NEAR((a.y1 - a.y0) / len, dy, 1e-12) << bearing;
  }
  v.dr_wind_speed = std::nan("");
  EXPECT_GT(std::hypot(dr_drift_arrow(v).x1 - dr_drift_arrow(v).x0, dr_drift_arrow(v).y1 - dr_drift_arrow(v).y0), 0);
}

TEST(DrSceneOverlay, EveryUndersampleThFixAndNeverAStepBelowOne) {
  EXPECT_EQ(dr_overlay_fixes(7, 3), (std::vector<std::int32_t>{0, 3, 6}));
  EXPECT_EQ(dr_overlay_fixes(3, 0), (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_TRUE(dr_overlay_fixes(0, 1).empty());
  EXPECT_EQ(dr_white_line_point_colour(3), (Rgb{1, 1, 1}));
  EXPECT_EQ(dr_white_line_point_colour(0), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace trevant
