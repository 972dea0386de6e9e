// The lifecycle's kernels: vec, the arc-ball's sphere projection and drag, the store reset, the
// set-up of a new instance by type, the grow and line-up steps, the morph blend, the menu flags,
// the urchin's facet count and the older 2-D histogram's grid CSV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "vis3d/model/arcball.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vec.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

void expect_vec(const vec& v, float x, float y, float z, float tol = 1e-6f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

// M a for the 3 x 3 part of a column-major matrix.
vec turn(const Matrix4f& m, const vec& a) {
  return {m[0] * a.x + m[4] * a.y + m[8] * a.z, m[1] * a.x + m[5] * a.y + m[9] * a.z,
          m[2] * a.x + m[6] * a.y + m[10] * a.z};
}

TEST(Vec, ArithmeticCrossUnitAndLength) {
  expect_vec(vec(0, 0, 0).unit(), 0, 0, 0);
  expect_vec(vec(3, 0, 4).unit(), 0.6f, 0, 0.8f);
  expect_vec(vec(1, 0, 0) ^ vec(0, 1, 0), 0, 0, 1);
  expect_vec(vec(0, 1, 0) ^ vec(1, 0, 0), 0, 0, -1);
  expect_vec(vec(5, 7, 9) - vec(1, 2, 3), 4, 5, 6);
  expect_vec(vec(1, -2, 3) * 2.0f, 2, -4, 6);
  EXPECT_FLOAT_EQ(vec(1, 2, 3) * vec(4, -5, 6), 12.0f);
  EXPECT_FLOAT_EQ(vec(3, 0, 4).length(), 5.0f);
  // Formed in double: the squares of large components do not overflow single precision.
  EXPECT_FLOAT_EQ(vec(3e20f, 0, 4e20f).length(), 5e20f);
}

TEST(Arcball, TheSphereProjectionMapsTheCentreToThePoleAndOutsidePointsToTheRim) {
  bool outside = true;
  expect_vec(sphere_point(0, 0, 50, &outside), 0, 0, 1);
  EXPECT_FALSE(outside);
  expect_vec(sphere_point(30, 0, 50, &outside), 0.6f, 0, 0.8f);
  expect_vec(sphere_point(0, 200, 50, &outside), 0, 1, 0);
  EXPECT_TRUE(outside);
  expect_vec(sphere_point(-60, 80, 50), -0.6f, 0.8f, 0);
  // A sphere of scale 0 counts as one pixel: no division by zero, no NaN.
  const vec tiny = sphere_point(0.5, 0, 0, &outside);
  EXPECT_FALSE(outside);
  EXPECT_TRUE(std::isfinite(tiny.z));
  expect_vec(sphere_point(0, 0, 0), 0, 0, 1);
}

TEST(Arcball, ADragFromAToBTurnsAOntoB) {
  const vec cases[][2] = {{{0, 0, 1}, {0.6f, 0, 0.8f}},
                          {{0, 0, 1}, {0, 1, 0}},
                          {{0.6f, 0, 0.8f}, {0, -0.6f, 0.8f}},
                          {{1, 0, 0}, {0, 0.28f, 0.96f}}};
  for (const auto& c : cases) {
    Matrix4f next = kIdentity4f;
    drag_rotation(c[0], c[1], next);
    const vec b = turn(next, c[0]);
    expect_vec(b, c[1].x, c[1].y, c[1].z, 1e-5f);
  }
  // Through an instance: the rotation at the press, turned by the drag.
  ArcballState ab;
  Visualisation v;
  v.rotation_matrix = kIdentity4f;
  begin_drag(ab, v, {0, 0, 1});
  drag_instance(ab, v, {0, 1, 0});
  expect_vec(turn(v.rotation_matrix, {0, 0, 1}), 0, 1, 0, 1e-5f);
  EXPECT_EQ(v.rotation_matrix_last, kIdentity4f);
}

// A press and a move on the same point whose dot product rounds above 1 once put NaN into the
// instance's rotation, and the instance vanished from the scene.
TEST(Arcball, ADotProductRoundedPastOneGivesTheIdentityNotNaN) {
  const vec a = vec(0.0005f, 0.707106709f, 0.707106709f);
  ASSERT_GT(a * a, 1.0f);
  Matrix4f next = kIdentity4f;
  drag_rotation(a, a, next);
  for (const float x : next) EXPECT_TRUE(std::isfinite(x));
  for (const int i : {0, 5, 10}) EXPECT_NEAR(next[static_cast<std::size_t>(i)], 1.0f, 1e-6f);
}

TEST(Arcball, TheStoreResetHoldsForAllEighteenSlots) {
  ArcballState ab;
  ab.ab_quat = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  VisTable table(kVisualisationSlots);
  for (auto& v : table) {
    v.scale = 3;
    v.cogs = true;
    v.quads = 2;
    v.kmeans_k = 40;
    v.dubai_vectors = false;
  }
  initialise_ab_store(ab, table);
  for (std::size_t k = 0; k < table.size(); ++k) {
    const Visualisation& v = table[k];
    EXPECT_EQ(v.rotation_matrix, ab.ab_quat);
    EXPECT_EQ(v.rotation_matrix_last, ab.ab_quat);
    EXPECT_EQ(v.rotation_matrix_next, ab.ab_quat);
    EXPECT_EQ(v.scale, 1.0f);
    EXPECT_EQ(v.rotation_sphere_size, 1.0f);
    EXPECT_TRUE(v.dubai_vectors);
    EXPECT_FALSE(v.cogs);
    EXPECT_EQ(v.quads, 0);
    EXPECT_EQ(v.kmeans_k, 10);  // a wheel-stepped value takes its creation value
  }
}

TEST(Creation, SphereSizesAndAxisChannelsFollowTheType) {
  struct Case {
    int type;
    bool quillan;
    int columns;
    bool mag_sphere;
    float sphere;
    int x, y, z, colour;
  };
  const Case cases[] = {
      {1, false, 0, false, 0.5f, 5, 7, 2, 0},    {2, false, 0, false, 0.5f, 5, 7, 2, 0},
      {3, false, 0, false, 1.0f, 0, 23, 9, 22},  {3, false, 0, true, 1.0f, 11, 15, 19, 22},
      {4, false, 0, false, 0.5f, 5, 7, 2, 0},    {5, false, 0, false, 0.5f, 0, 0, 2, 0},
      {6, false, 0, false, 1.0f, 1, 7, 2, 0},    {7, false, 0, false, 1.0f, 1, 7, 2, 0},
      {8, false, 0, false, 1.0f, 5, 7, 2, 0},    {10, false, 0, false, 1.0f, 1, 7, 2, 0},
      {12, false, 0, false, 0.5f, 5, 7, 2, 0},   {13, false, 0, false, 1.5f, 0, 4, 2, 0},
      {14, false, 0, false, 3.0f, 1, 7, 2, 0},   {15, false, 0, false, 5.0f, 1, 7, 2, 0},
      {50, false, 0, false, 3.0f, 1, 7, 2, 0},   {2, true, 5, false, 0.5f, 0, 1, 2, 0},
      {2, true, 2, false, 0.5f, 0, 1, 1, 0},     {2, true, 1, false, 0.5f, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " quillan " << c.quillan << " columns " << c.columns);
    Visualisation v;
    CreationContext cx;
    cx.quillan = c.quillan;
    cx.quillan_columns = c.columns;
    cx.background_mag_sphere_hovered = c.mag_sphere;
    cx.scene_width = 900;
    cx.scene_height = 600;
    CreationRequest rq;
    rq.type = c.type;
    set_up_new_instance(v, rq, cx);
    EXPECT_EQ(v.rotation_sphere_size, c.sphere);
    EXPECT_EQ(v.channel_x, c.x);
    EXPECT_EQ(v.channel_y, c.y);
    EXPECT_EQ(v.channel_z, c.z);
    EXPECT_EQ(v.channel_colour, c.colour);
    EXPECT_EQ(v.scale_mode, c.quillan ? 1 : 0);
  }
}

TEST(Creation, TheClickPlacesTheInstanceAndTheArgumentsSetItsFilters) {
  Visualisation v;
  v.label = "kept";
  CreationContext cx;
  cx.scene_width = 900;
  cx.scene_height = 600;
  cx.click_x = 450;
  cx.click_y = 300;
  cx.left_extreme = 10;
  cx.right_extreme = 5000;
  cx.last_split_event = 999;
  cx.slot = 0;
  CreationRequest rq;
  rq.type = 7;
  rq.bearing_error_roseplot = true;
  set_up_new_instance(v, rq, cx);
  EXPECT_EQ(v.pos_x, 0.0);
  EXPECT_EQ(v.pos_y, 0.0);
  EXPECT_EQ(v.screen_x, 450);
  EXPECT_EQ(v.screen_y, 300);
  EXPECT_EQ(v.start_event, 10);
  EXPECT_EQ(v.stop_event, 999);  // held to the split
  EXPECT_EQ(v.name, "Bearing error");
  // No instance before it: no source, never slot -1.
  EXPECT_EQ(v.bearing_error_source, -1);
  EXPECT_EQ(v.marked_events_filter, 0);  // every event
  EXPECT_EQ(v.scale, 0.7f);
  EXPECT_EQ(v.label, "kept");
  ASSERT_EQ(v.kmeans_cluster_names.size(), 200u);
  EXPECT_EQ(v.kmeans_cluster_names.back(), "Cluster #200");

  cx.slot = 3;
  cx.click_x = 700;
  cx.click_y = 200;
  set_up_new_instance(v, rq, cx);
  EXPECT_EQ(v.bearing_error_source, 2);
  EXPECT_DOUBLE_EQ(v.pos_x, 1.25);
  EXPECT_DOUBLE_EQ(v.pos_y, 0.5);
  // Nearer the top right corner the drawing at its grown size would leave the scene (1.5 high,
  // 2.25 wide each side of the centre): the centre is held that reach inside.
  cx.click_x = 750;
  cx.click_y = 100;
  set_up_new_instance(v, rq, cx);
  EXPECT_DOUBLE_EQ(v.pos_x, 2.25 - kInstanceDrawnReach * kGrowEnd);
  EXPECT_DOUBLE_EQ(v.pos_y, 1.5 - kInstanceDrawnReach * kGrowEnd);

  rq = {};
  rq.type = 4;
  set_up_new_instance(v, rq, cx);
  EXPECT_TRUE(v.y_axis_enabled);
  EXPECT_EQ(v.bin_width_x, 1.0);
  rq.y_axis_enabled = false;
  set_up_new_instance(v, rq, cx);
  EXPECT_FALSE(v.y_axis_enabled);
  rq = {};
  rq.type = 2;
  rq.assign_axes = true;
  rq.assign_axis_1 = 30;
  rq.assign_axis_2 = 31;
  rq.assign_axis_3 = 32;
  set_up_new_instance(v, rq, cx);
  EXPECT_EQ(v.channel_x, 30);
  EXPECT_EQ(v.channel_z, 32);
}

TEST(Creation, TheGrowTakesFourteenStepsBelowPointSeven) {
  const std::vector<float> s = grow_scales();
  ASSERT_EQ(s.size(), 14u);
  EXPECT_EQ(s.front(), 0.0f);
  EXPECT_LT(s.back(), 0.7f);
  EXPECT_NEAR(s.back(), 0.65f, 1e-6f);
}

// An animation played against a clock whose frames each cost `frame_s`: the steps drawn and the
// time it took.
struct Played {
  std::vector<int> steps;
  double seconds = 0;
};
Played play(int steps, double frame_s, double first_guess_s) {
  Played p;
  double guess = first_guess_s;
  for (int i = next_paced_step(steps, -1, 0, guess); i < steps; i = next_paced_step(steps, i, p.seconds, frame_s)) {
    p.steps.push_back(i);
    p.seconds += frame_s;
    if (p.steps.size() > 100) break;
  }
  return p;
}

TEST(PacedAnimation, QuickFramesShowEveryStepAndSlowOnesEndInPlaceWithinAboutASecond) {
  struct Case {
    int steps;
    double frame_s, first_guess_s;
    std::size_t frames_at_least, frames_at_most;
    double seconds_at_most;
  };
  const Case cases[] = {
      {14, 0.0, 0.0, 14, 14, 0.0},     // frames that cost nothing: every step
      {14, 0.005, 0.0, 14, 14, 0.5},   // a fast renderer: every step in 70 ms
      {25, 0.015, 0.0, 25, 25, 0.5},   // the line-up at 66 frames/s: every step
      {25, 0.05, 0.0, 8, 10, 0.5},     // what fits into half a second
      {14, 0.2, 0.0, 2, 2, 0.5},       // two frames fit: one on the way, then the end
      {14, 0.45, 0.0, 2, 2, 1.0},      // the software renderer unknown at first: one step, then the end
      {14, 0.45, 0.45, 1, 1, 0.5},     // and known from the frame before: the end at once
      {25, 2.0, 0.0, 2, 2, 4.0},       // a frame dearer than the budget: never more than two
      {1, 0.45, 0.0, 1, 1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.steps << " steps, frames of " << c.frame_s << " s, first guess "
                                    << c.first_guess_s);
    const Played p = play(c.steps, c.frame_s, c.first_guess_s);
    ASSERT_FALSE(p.steps.empty());
    EXPECT_EQ(p.steps.back(), c.steps - 1);  // it ends in place
    EXPECT_TRUE(std::is_sorted(p.steps.begin(), p.steps.end()));
    EXPECT_EQ(std::adjacent_find(p.steps.begin(), p.steps.end()), p.steps.end());  // no step twice
    EXPECT_GE(p.steps.size(), c.frames_at_least);
    EXPECT_LE(p.steps.size(), c.frames_at_most);
    EXPECT_LE(p.seconds, c.seconds_at_most + 1e-9);
  }
  EXPECT_EQ(next_paced_step(0, -1, 0, 0.1), 0);  // nothing to play
  EXPECT_EQ(next_paced_step(14, 3, std::nan(""), 0.1), 13);  // a clock gone wrong ends it
}

TEST(LineUp, TargetsSpreadFromLeftToRight) {
  EXPECT_TRUE(line_up_targets(0).empty());
  const auto one = line_up_targets(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].pos_x, 0.0);
  EXPECT_EQ(one[0].scale, 0.5f);
  const auto three = line_up_targets(3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_NEAR(three[0].pos_x, -1.4, 1e-12);
  EXPECT_NEAR(three[1].pos_x, 0.0, 1e-12);
  EXPECT_NEAR(three[2].pos_x, 1.4, 1e-12);
  for (const auto& t : three) {
    EXPECT_EQ(t.pos_y, 0.8);
    EXPECT_FLOAT_EQ(t.scale, 1.0f / 3.0f);
  }
}

TEST(Morph, TheBlendStaysWithinEveryArrayAndTheWeightFalls) {
  EXPECT_NEAR(morph_weight(50), 0.5, 1e-12);
  EXPECT_GT(morph_weight(5), 0.99);
  EXPECT_LT(morph_weight(100), 0.003);
  std::vector<double> shown(6, -1), origin{0, 0, 0, 0}, target{10, 20, 30, 40, 50, 60};
  // Asked for six values, three arrays of which one holds four: four are blended.
  EXPECT_EQ(blend_values(shown, origin, target, 6, 0.5), 4u);
  EXPECT_EQ(shown, (std::vector<double>{5, 10, 15, 20, -1, -1}));
  std::vector<std::int32_t> cells(3, 9);
  const std::vector<double> o{0, 0, 1e300}, t{3, 4, 1e300};
  EXPECT_EQ(blend_cells(cells, o, t, 0.25), 3u);
  EXPECT_EQ(cells, (std::vector<std::int32_t>{2, 3, std::numeric_limits<std::int32_t>::max()}));
}

TEST(MenuFlags, OneResetClearsEveryFlagOfTheList) {
  InstanceMenuFlags f;
  // The list holds every member: a flag added to the struct but not the list fails here.
  EXPECT_EQ(f.all().size() * sizeof(bool), sizeof(InstanceMenuFlags));
  for (auto& [name, flag] : f.all()) *flag = true;
  f.clear();
  for (auto& [name, flag] : f.all()) EXPECT_FALSE(*flag) << name;
}

TEST(Facets, TheFacetCountInSinglePrecision) {
  const std::pair<float, int> cases[] = {{45.0f, 14}, {30.0f, 45}, {90.0f, 1}, {0.0f, 0}, {-10.0f, 0}, {200.0f, 1}};
  for (const auto& [angle, facets] : cases) EXPECT_EQ(gsphere_points(angle), facets) << angle;
  EXPECT_EQ(gsphere_points(std::numeric_limits<float>::quiet_NaN()), 0);
  // Finer angles give more facets, each choice's count is its angle's.
  const FacetChoices c = facet_choices();
  ASSERT_EQ(c.facet_array.size(), 3 * c.names.size());
  for (std::size_t k = 1; k < c.names.size(); ++k) EXPECT_GE(c.facet_array[3 * k], c.facet_array[3 * k - 3]);
  EXPECT_EQ(c.facet_array[3 * 2], 14);
  EXPECT_EQ(c.facet_array[3 * 2 + 1], 180);
}

TEST(GridCsv, GoldenTextsWithTheSecondAxisOnAndOff) {
  const std::vector<double> counts{1, 2, 3, 4, 5, 6}, full{10, 20, 30, 40, 50, 60};
  HistogramGrid g;
  g.x_start = -1.5;
  g.x_stop = 2.123456789;
  g.y_start = 0;
  g.y_stop = 4;
  g.full_norm = {-2, 3, -1, 5};
  g.x_bins = 3;
  g.y_bins = 2;
  g.counts = counts;
  g.counts_full_norm = full;
  g.second_axis = true;
  EXPECT_EQ(histogram_grid_csv(g),
            "Histogram x start/stop,-1.5,2.1234568\n"
            "Histogram y start/stop,0,4\n"
            "\n"
            "1,2,3,\n"
            "4,5,6,\n"
            "\n"
            "Normalised to full dataset\n"
            "Histogram x start/stop,-2,3\n"
            "Histogram y start/stop,-1,5\n"
            "\n"
            "10,20,30,\n"
            "40,50,60,\n");
  g.second_axis = false;
  EXPECT_EQ(histogram_grid_csv(g),
            "Histogram x start/stop,-1.5,2.1234568\n"
            "1,2,3,\n"
            "\n"
            "Normalised to full dataset\n"
            "Histogram x start/stop,-2,3\n"
            "10,20,30,\n");
  // More bins than the arrays hold: the cells past them read 0.
  g.x_bins = 4;
  g.counts = std::span<const double>(counts).first(2);
  EXPECT_EQ(histogram_grid_csv(g).substr(0, 44), "Histogram x start/stop,-1.5,2.1234568\n1,2,0,");
}

}  // namespace
}  // namespace trevant
