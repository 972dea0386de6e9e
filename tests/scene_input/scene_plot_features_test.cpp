// The plot types' features reached with the mouse as a researcher reaches them: an XYZ plot made
// from the add menu, clustered by k-means from its rows (on, nodes placed by clicking on the plot
// or k stepped with random seeds) and checked against an independent k-means; a histogram's
// island picked with Ctrl + click, selected and used to split a cascade node; the node-to-node
// instance's own rows changing its own export.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "render/drawing/instance_drawing.h"
#include "render/frame/frame_rules.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_fixture.h"
#include "scene_input/scene_menu_actions.h"
#include "app/display_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/cascade_ops.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/builders/sky_sphere.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_plot_features_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;
constexpr std::int64_t kEvents = 300;

class ScenePlotFeaturesTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    register_cascade_builders(*app);
    zeroed_split(kEvents, 0, kEvents - 1);
    show_scene();
  }
  // Three clouds in the XYZ plot's first axes (static acceleration X and Y, magnetic field length).
  void three_clouds() {
    DataStore& st = app->store;
    std::mt19937 rng(70);
    std::normal_distribution<double> spread(0, 120);
    const double centres[3][3] = {{-2400, -2000, 1200}, {2600, -1500, 2600}, {0, 2800, 3600}};
    for (std::int64_t i = 0; i < kEvents; ++i) {
      const auto& c = centres[i % 3];
      st.at(CH_ACC_STATIC_X, i) = static_cast<std::int32_t>(c[0] + spread(rng));
      st.at(CH_ACC_STATIC_Y, i) = static_cast<std::int32_t>(c[1] + spread(rng));
      st.at(CH_MAG_X, i) = static_cast<std::int32_t>(c[2] + spread(rng));
    }
  }
  int make(int type, ScenePt p) { return make_from_add_menu(type, p); }
  const MenuRow* row(const std::string& text) {
    const MenuRow* r = menu_row(text);
    if (r == nullptr) ADD_FAILURE() << "no row " << text;
    return r;
  }
  void click_row(const std::string& text) { click_menu_row(text); }
  void wheel_row(const std::string& text, int steps) { wheel_menu_row(text, steps); }
  // Where instance k draws its own point q.
  ScenePt drawn_at(int k, const std::array<double, 3>& q) {
    const Visualisation& v = viz(k);
    const Matrix4f t = instance_turn(v);
    return {v.pos_x + v.scale * (t[0] * q[0] + t[4] * q[1] + t[8] * q[2]),
            v.pos_y + v.scale * (t[1] * q[0] + t[5] * q[1] + t[9] * q[2])};
  }
  std::vector<std::array<double, 3>> points_of(int k) {
    const std::span<const double> xyz = app->builders.pools.points(k);
    std::vector<std::array<double, 3>> p(static_cast<std::size_t>(viz(k).point_count));
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
    return p;
  }
  // k-means on and one node clicked near each cloud's middle ("Seeding: Manual nodes").
  void cluster_with_three_nodes(int plot) {
    click_row("K-means");
    click_row("Seeding");  // Random -> Manual nodes
    click_row("Add node");
    const std::vector<std::array<double, 3>> p = points_of(plot);
    for (int cloud = 0; cloud < 3; ++cloud) {
      std::array<double, 3> mean{};
      for (std::size_t i = static_cast<std::size_t>(cloud); i < p.size(); i += 3)
        for (int a = 0; a < 3; ++a) mean[a] += p[i][a] / (kEvents / 3);
      const ScenePt s = drawn_at(plot, mean);
      panel1_MouseMove(*app, at(s));
      click(at(s, kMouseLeft));
    }
    click_row("Add node");
  }
  std::vector<std::int32_t> tags_of(int k) {
    const std::span<const std::int32_t> t = app->builders.pools.node_tags(k);
    return {t.begin(), t.begin() + viz(k).point_count};
  }
};

// Lloyd's k-means written out plainly: nearest centre (lower index on ties), centres to the means
// of their members, until fewer than 0.001 of the points change (at most 50 passes).
std::vector<std::int32_t> plain_kmeans(const std::vector<std::array<double, 3>>& p, std::vector<std::array<double, 3>> c) {
  std::vector<std::int32_t> tag(p.size(), 0);
  for (int pass = 0; pass < 50; ++pass) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      std::int32_t best = 0;
      double bd = 1e300;
      for (std::size_t n = 0; n < c.size(); ++n) {
        double d = 0;
        for (int a = 0; a < 3; ++a) d += (p[i][a] - c[n][a]) * (p[i][a] - c[n][a]);
        if (d < bd) bd = d, best = static_cast<std::int32_t>(n);
      }
      if (best != tag[i] || pass == 0) changed += best != tag[i];
      tag[i] = best;
    }
    for (std::size_t n = 0; n < c.size(); ++n) {
      std::array<double, 3> sum{};
      int members = 0;
      for (std::size_t i = 0; i < p.size(); ++i)
        if (tag[i] == static_cast<std::int32_t>(n)) {
          for (int a = 0; a < 3; ++a) sum[a] += p[i][a];
          ++members;
        }
      if (members > 0)
        for (int a = 0; a < 3; ++a) c[n][a] = sum[a] / members;
    }
    if (static_cast<double>(changed) / static_cast<double>(p.size()) < 0.001) break;
  }
  return tag;
}

TEST_F(ScenePlotFeaturesTest, KmeansTurnedOnWithThreeNodesPlacedByTheMouseMatchesAPlainKmeansFromTheSameSeeds) {
  three_clouds();
  const int plot = make(2, {-1.2, 0.0});
  ASSERT_EQ(viz(plot).point_count, kEvents);
  EXPECT_TRUE(row("K-means: Off"));
  click_row("K-means");
  EXPECT_TRUE(viz(plot).kmeans_enabled);
  EXPECT_TRUE(row("Seeding: Random"));
  click_row("Seeding");
  EXPECT_TRUE(row("Seeding: Manual nodes"));
  click_row("Add node");
  ASSERT_TRUE(viz(plot).kmeans_add_node);
  // One node clicked near each cloud's middle; the panel's node follows the mouse before.
  const std::vector<std::array<double, 3>> p = points_of(plot);
  for (int cloud = 0; cloud < 3; ++cloud) {
    std::array<double, 3> mean{};
    for (std::size_t i = static_cast<std::size_t>(cloud); i < p.size(); i += 3)
      for (int a = 0; a < 3; ++a) mean[a] += p[i][a] / (kEvents / 3);
    const ScenePt s = drawn_at(plot, mean);
    panel1_MouseMove(*app, at(s));
    // The node lies under the mouse's pixel.
    const SceneMouse pixel = at(s);
    const std::array<double, 3> under = instance_point_under(viz(plot), frame_pixel_to_scene(pixel.x, pixel.y, kW, kH));
    EXPECT_NEAR(viz(plot).kmeans_manual_x[static_cast<std::size_t>(cloud)], under[0], 1e-5);
    click(at(s, kMouseLeft));
    EXPECT_EQ(viz(plot).kmeans_nodes_added, cloud + 1);
  }
  click_row("Add node");
  EXPECT_FALSE(viz(plot).kmeans_add_node);
  EXPECT_EQ(viz(plot).kmeans_k, 3);
  std::vector<std::array<double, 3>> seeds;
  for (std::size_t n = 0; n < 3; ++n)
    seeds.push_back({viz(plot).kmeans_manual_x[n], viz(plot).kmeans_manual_y[n], viz(plot).kmeans_manual_z[n]});
  const std::vector<std::int32_t> want = plain_kmeans(points_of(plot), seeds);
  EXPECT_EQ(tags_of(plot), want);
  // The clouds are the clusters: every point of a cloud shares its node with the cloud.
  for (std::size_t i = 3; i < want.size(); ++i) EXPECT_EQ(want[i], want[i % 3]) << i;
  EXPECT_NE(want[0], want[1]);
  EXPECT_NE(want[1], want[2]);
  EXPECT_NE(want[0], want[2]);

  // "Delete nodes" drops them: a manual run has nothing to start from.
  click_row("Delete nodes");
  EXPECT_EQ(viz(plot).kmeans_nodes_added, 0);
}

TEST_F(ScenePlotFeaturesTest, TheClustersReachTheMarkedEventsAndTheBitLayersFromTheRows) {
  three_clouds();
  // The card's own marked events, which the clusters write over and "Restore marked events" puts back.
  for (std::int64_t i = 0; i < kEvents; i += 7) app->store.at(CH_MARKED_EVENTS, i) = 4;
  const int plot = make(2, {-1.2, 0.0});
  cluster_with_three_nodes(plot);
  // The cluster number (from 1) of each event: 0 where no point stands.
  auto clusters = [&] {
    std::vector<std::int32_t> c(kEvents, 0);
    const std::vector<std::int32_t> tags = tags_of(plot);
    const InstancePools& pools = app->builders.pools[plot];
    for (std::size_t q = 0; q < tags.size(); ++q)
      c[static_cast<std::size_t>(viz(plot).start_event + pools.new_3d_data_array_reference[q])] = tags[q] + 1;
    return c;
  };
  auto channel = [&](int ch) {
    const auto c = std::as_const(app->store).channel(ch);
    return std::vector<std::int32_t>(c.begin(), c.begin() + kEvents);
  };
  const std::vector<std::int32_t> own = channel(CH_MARKED_EVENTS);
  EXPECT_TRUE(row("Clusters to marked events: Off"));
  click_row("Clusters to marked events");
  std::vector<std::int32_t> want = clusters();
  EXPECT_EQ(channel(CH_MARKED_EVENTS), want);
  // Cluster 2 alone takes marked value 7; the rest keep what the last run wrote.
  wheel_row("Convert cluster", 2);
  wheel_row("As marked value", 6);
  EXPECT_TRUE(row("As marked value: 7"));
  for (auto& m : want)
    if (m == 2) m = 7;
  EXPECT_EQ(channel(CH_MARKED_EVENTS), want);
  // Each event's layer of its cluster.
  click_row("Clusters to bit layers");
  const std::vector<std::int32_t> c = clusters(), bits = channel(CH_BITWISE);
  for (std::size_t e = 0; e < c.size(); ++e) EXPECT_EQ(bits[e], c[e] > 0 ? 1 << (c[e] - 1) : 0) << e;
  // The card's marked events come back, and the next runs leave them alone.
  click_row("Restore marked events");
  EXPECT_EQ(channel(CH_MARKED_EVENTS), own);
  EXPECT_TRUE(row("Clusters to marked events: Off"));
  click_row("K-means");  // off, and on again: a new run
  click_row("K-means");
  ASSERT_TRUE(viz(plot).kmeans_enabled);
  EXPECT_EQ(channel(CH_MARKED_EVENTS), own);
  // Nothing more is kept: a second restore says so and changes nothing.
  click_row("Restore marked events");
  EXPECT_EQ(dialogs.messages().back(), std::string(kNoKeptMarkedEvents));
  EXPECT_EQ(channel(CH_MARKED_EVENTS), own);
}

TEST_F(ScenePlotFeaturesTest, TheExcludeSphereStartsAtThePointsMeanAndItsDiameterRowChangesItsShare) {
  three_clouds();
  const int plot = make(2, {-1.2, 0.0});
  click_row("Exclude sphere");
  const Visualisation& v = viz(plot);
  ASSERT_TRUE(v.exclude_sphere);
  // The built positions (the drawn ones may still be on their way there).
  const std::span<const double> built = app->builders.pools.morph_target(plot);
  std::vector<std::array<double, 3>> p(static_cast<std::size_t>(v.point_count));
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = {built[3 * i], built[3 * i + 1], built[3 * i + 2]};
  std::array<double, 3> mean{};
  for (const auto& q : p)
    for (int a = 0; a < 3; ++a) mean[a] += q[a] / static_cast<double>(p.size());
  EXPECT_NEAR(v.exclude_sphere_x, mean[0], 1e-9);
  EXPECT_NEAR(v.exclude_sphere_z, mean[2], 1e-9);
  auto share = [&] {
    int inside = 0;
    for (const auto& q : p)
      inside += std::hypot(q[0] - v.exclude_sphere_x, q[1] - v.exclude_sphere_y, q[2] - v.exclude_sphere_z) <
                v.exclude_sphere_diameter * 0.5;
    return static_cast<float>(inside * 100.0 / static_cast<double>(p.size()));
  };
  EXPECT_FLOAT_EQ(v.sphere_percentage, share());
  wheel_row("Exclude diameter", 20);  // 0.25 -> 1.25
  EXPECT_NEAR(v.exclude_sphere_diameter, 1.25, 1e-9);
  EXPECT_FLOAT_EQ(v.sphere_percentage, share());
  EXPECT_GT(v.sphere_percentage, 0.0f);
}

TEST_F(ScenePlotFeaturesTest, TheSphericalHistogramsMarkedValueRowCountsOnlyThatValuesEvents) {
  // Events marked 2 point up, events marked 3 point down.
  DataStore& st = app->store;
  for (std::int64_t i = 0; i < kEvents; ++i) {
    st.at(CH_MARKED_EVENTS, i) = i % 2 == 0 ? 2 : 3;
    st.at(CH_ACC_Z, i) = i % 2 == 0 ? 4096 : -4096;
  }
  const int sky = make(5, {-1.2, 0.0});
  ASSERT_TRUE(viz(sky).facets_ready);
  const InstancePools& pools = app->builders.pools[sky];
  const std::int32_t up = pools.dubai_facet_new_vis[0] - 1, down = pools.dubai_facet_new_vis[1] - 1;
  ASSERT_GE(up, 0);
  ASSERT_GE(down, 0);
  ASSERT_NE(up, down);
  // Layer 0 (the counts, over their largest) of every facet that holds something.
  auto lit = [&] {
    std::vector<std::int32_t> f;
    const std::span<const double> counts = app->builders.pools.sky(sky);
    for (std::int32_t k = 0; k < sky_facet_count(viz(sky).dubai_resolution); ++k)
      if (counts[static_cast<std::size_t>(k)] > 0) f.push_back(k);
    return f;
  };
  EXPECT_EQ(lit(), (std::vector<std::int32_t>{std::min(up, down), std::max(up, down)}));
  click_row("Marked events");
  wheel_row("Marked value", 3);
  EXPECT_TRUE(row("Marked value (0 all): 3"));
  EXPECT_EQ(lit(), std::vector<std::int32_t>{down});
  wheel_row("Marked value", -1);
  EXPECT_EQ(lit(), std::vector<std::int32_t>{up});
}

TEST_F(ScenePlotFeaturesTest, ADragOnAParallelCoordinatesAxisMovesTheNearestBandEndAndGreysTheLinesOutsideIt) {
  three_clouds();
  for (std::int64_t i = 0; i < kEvents; ++i) {
    DataStore& st = app->store;
    for (int c = 0; c < 3; ++c) st.at(CH_ACC_X + c, i) = static_cast<std::int32_t>((i * (c + 3)) % 97 * 40);
    st.at(CH_MAG_Y, i) = static_cast<std::int32_t>(i * 7 % 101);
    st.at(CH_MAG_Z, i) = static_cast<std::int32_t>(i * 11 % 103);
  }
  const int par = make(16, {-1.2, 0.0});
  const Visualisation& v = viz(par);
  ASSERT_EQ(app->vis3d.which_3d_engaged, par + 1);
  ASSERT_GT(v.parallel_vertex_count, 0);
  // Axis 3 (the magnetic field's x): the top of its band dragged to the middle.
  const double x3 = (3 - 2.5) * kParallelXScale;
  SceneMouse press = at(drawn_at(par, {x3, 0.9, 0}), kMouseLeft), move = at(drawn_at(par, {x3, 0.0, 0}), kMouseLeft);
  panel1_MouseDown(*app, press);
  panel1_MouseMove(*app, move);
  panel1_MouseUp(*app, move);
  EXPECT_EQ(v.parallel_selected_axis, 3);
  EXPECT_NEAR(v.parallel_selection[3][0], 0.0, 0.02);
  EXPECT_FLOAT_EQ(v.parallel_selection[3][1], -1.0f);
  // Every event's block of ten vertices is grey exactly when its axis-3 value lies above the band.
  const ParallelLines& lines = app->builders.parallel;
  const std::size_t blocks = static_cast<std::size_t>(v.parallel_vertex_count) / 10;
  ASSERT_EQ(blocks, static_cast<std::size_t>(kEvents - 1));  // the range's stop event has no line
  int grey = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const float y3 = lines.parallel_coords[2 * (10 * b + 6) + 1];
    const bool outside = y3 > v.parallel_selection[3][0];
    grey += outside;
    for (std::size_t q = 10 * b; q < 10 * b + 10; ++q)
      EXPECT_EQ(lines.parallel_coords_c[4 * q] == 0.2f && lines.parallel_coords_c[4 * q + 1] == 0.2f, outside) << b;
  }
  EXPECT_GT(grey, 0);
  EXPECT_LT(grey, kEvents);
}

TEST_F(ScenePlotFeaturesTest, ACascadeSubNodeOfAnXyzPlotTakesExactlyThePushedClustersEvents) {
  three_clouds();
  const int plot = make(2, {0.4, 0.2});  // well apart from the cascade
  cluster_with_three_nodes(plot);
  ASSERT_EQ(viz(plot).kmeans_k, 3);
  const std::vector<std::int32_t> tags = tags_of(plot);
  const int cascade = make(14, {-2.4, -1.0});
  EXPECT_EQ(viz(cascade).bh_parent_instance, plot);
  click_row("Create root");
  click_row("Create sub-node");  // the first request marks the first layer
  click(at({viz(plot).pos_x, viz(plot).pos_y}, kMouseLeft));
  ASSERT_EQ(app->vis3d.which_3d_engaged, plot + 1);
  wheel_row("Push cluster", 2);
  EXPECT_TRUE(row("Push cluster: 2"));
  click(at({viz(cascade).pos_x, viz(cascade).pos_y}, kMouseLeft));
  ASSERT_EQ(app->vis3d.which_3d_engaged, cascade + 1);
  click_row("Create sub-node");
  ASSERT_EQ(app->builders.cascade.number_cherrys_created(), 1);
  EXPECT_EQ(app->builders.cascade.cherry_struct[0].kmeans_node_used, 2);
  // The events of node 2 (tag 1) move to address 3, the others stay in the root's class 1.
  const auto classes = std::as_const(app->store).channel(CH_CASCADE_CLASS);
  const InstancePools& pools = app->builders.pools[plot];
  std::vector<std::int32_t> want(kEvents, 1);
  int pushed = 0;
  for (std::size_t q = 0; q < tags.size(); ++q)
    if (tags[q] == 1) {
      want[static_cast<std::size_t>(viz(plot).start_event + pools.new_3d_data_array_reference[q])] = 3;
      ++pushed;
    }
  EXPECT_EQ(pushed, kEvents / 3);
  EXPECT_EQ(std::vector<std::int32_t>(classes.begin(), classes.end()), want);
}

TEST_F(ScenePlotFeaturesTest, RandomSeedsWithKSteppedToThreeEndWithEveryPointAtItsNearestCentreAndCentresAtTheirMeans) {
  three_clouds();
  const int plot = make(2, {-1.2, 0.0});
  click_row("K-means");
  click_row("Seeding");  // Random -> Manual nodes
  EXPECT_TRUE(row("Seeding: Manual nodes"));
  wheel_row("Seeding", -1);
  EXPECT_TRUE(row("Seeding: Random"));
  wheel_row("Nodes", -100);
  wheel_row("Nodes", 2);
  EXPECT_TRUE(row("Nodes: 3"));
  const Visualisation& v = viz(plot);
  const std::vector<std::array<double, 3>> p = points_of(plot);
  const std::vector<std::int32_t> tags = tags_of(plot);
  ASSERT_EQ(tags.size(), p.size());
  std::vector<std::array<double, 3>> centres;
  for (std::size_t n = 0; n < 3; ++n) centres.push_back({v.kmeans_node_x[n], v.kmeans_node_y[n], v.kmeans_node_z[n]});
  // A finished run is a fixed point of the plain k-means.
  EXPECT_EQ(plain_kmeans(p, centres), tags);
}

TEST_F(ScenePlotFeaturesTest, AnIslandPickedWithCtrlClickSplitsACascadeNodeByExactlyItsEvents) {
  // Two heaps in a 2-D histogram of static acceleration X against Y.
  DataStore& st = app->store;
  for (std::int64_t i = 0; i < kEvents; ++i) {
    const bool left = i % 4 != 0;  // 225 events left, 75 right
    st.at(CH_ACC_STATIC_X, i) = (left ? -3000 : 3000) + static_cast<std::int32_t>(i % 7) * 10;
    st.at(CH_ACC_STATIC_Y, i) = (left ? -1000 : 2000) + static_cast<std::int32_t>(i % 5) * 10;
  }
  const int hist = make(4, {0.4, 0.2});  // well apart from the cascade
  EXPECT_TRUE(viz(hist).y_axis_enabled);
  click_row("Islands");
  EXPECT_TRUE(viz(hist).islands_enabled);
  EXPECT_TRUE(viz(hist).hull_and_levels) << "the islands are found with the hull";
  ASSERT_EQ(viz(hist).islands_present, 2);
  // Ctrl + click on the right heap's bin picks its island.
  const Visualisation& h = viz(hist);
  int right_bin = -1;
  for (std::size_t c = 0; c < h.hist_island_id.size() && right_bin < 0; ++c)
    if (h.hist_island_id[c] >= 2 && static_cast<int>(c) % h.bins_x > h.bins_x / 2) right_bin = static_cast<int>(c);
  ASSERT_GE(right_bin, 0);
  const int col = right_bin % h.bins_x, r = right_bin / h.bins_x;
  const ScenePt s = drawn_at(hist, {-1 + (col + 0.5) * 2.0 / h.bins_x, -1 + (r + 0.5) * 2.0 / h.bins_y, 0});
  SceneMouse m = at(s, kMouseLeft);
  m.ctrl = true;
  click(m);
  EXPECT_EQ(h.island_selected + 1, h.hist_island_id[static_cast<std::size_t>(right_bin)]);

  // The histogram is the root of a cascade; the picked island is selected and split off.
  const int cascade = make(14, {-2.4, -1.0});
  EXPECT_EQ(viz(cascade).bh_parent_instance, hist);
  click_row("Create root");
  click_row("Create sub-node");  // the first request marks the first layer
  click(at({viz(hist).pos_x, viz(hist).pos_y}, kMouseLeft));
  ASSERT_EQ(app->vis3d.which_3d_engaged, hist + 1);
  click_row("Select island");
  click(at({viz(cascade).pos_x, viz(cascade).pos_y}, kMouseLeft));
  ASSERT_EQ(app->vis3d.which_3d_engaged, cascade + 1);
  click_row("Create sub-node");
  ASSERT_EQ(app->builders.cascade.number_cherrys_created(), 1);
  const auto classes = std::as_const(app->store).channel(CH_CASCADE_CLASS);
  int moved = 0, right = 0;
  for (std::int64_t i = 0; i < kEvents; ++i) {
    right += i % 4 == 0;
    if (classes[static_cast<std::size_t>(i)] == 3) {
      ++moved;
      EXPECT_EQ(i % 4, 0) << "event " << i << " is not in the picked island";
    }
  }
  EXPECT_EQ(moved, right);
  EXPECT_EQ(std::as_const(app->store).channel(CH_MARKED_EVENTS)[0], 1) << "the selection tag";
}

TEST_F(ScenePlotFeaturesTest, ANew3dHistogramShowsTenBinsAndItsExportWritesTheBuiltCountsWhileItsMorphRuns) {
  three_clouds();
  const int hist = make(8, {-1.2, 0.0});
  const Visualisation& v = viz(hist);
  ASSERT_EQ(v.hist3d_bins, 10);
  const int n = v.hist3d_bins;
  // The counts written out by hand from the three channels (static acceleration X, Y, magnetic
  // field length), each value in the bin of n equal bins over its range whose edges hold it (the
  // maximum in the last).
  const DataStore& st = app->store;
  std::vector<std::array<double, 3>> p;
  for (std::int64_t i = 0; i < kEvents; ++i)
    p.push_back({st.at(CH_ACC_STATIC_X, i) / 4096.0, st.at(CH_ACC_STATIC_Y, i) / 4096.0,
                 std::abs(st.at(CH_MAG_X, i) / 4096.0)});
  std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
  for (const auto& q : p)
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], q[a]), hi[a] = std::max(hi[a], q[a]);
  std::vector<int> want(static_cast<std::size_t>(n * n * n), 0);
  for (const auto& q : p) {
    std::array<int, 3> b{};
    for (int a = 0; a < 3; ++a)
      while (b[a] < n - 1 && q[a] >= lo[a] + (hi[a] - lo[a]) * (b[a] + 1) / n) ++b[a];
    ++want[static_cast<std::size_t>((b[2] * n + b[1]) * n + b[0])];
  }
  // The morph still shows in-between counts.
  ASSERT_LT(v.transition_progress, 100);
  const std::span<const std::int32_t> shown = app->builders.pools.hist3d(hist);
  EXPECT_FALSE(std::equal(want.begin(), want.end(), shown.begin())) << "the shown counts are in between";
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("tag1");
  click_row("Export histogram");
  std::string text;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("3d_hist_", 0) == 0) {
      std::ifstream in(e.path());
      std::stringstream ss;
      ss << in.rdbuf();
      text = ss.str();
    }
  ASSERT_FALSE(text.empty());
  std::istringstream lines(text);
  std::string line;
  int row = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("Y bin ", 0) != 0) continue;
    const int i = row / n, j = row % n;
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, field, ',');  // the y bin's range
    for (int z = 0; z < n; ++z) {
      ASSERT_TRUE(std::getline(fields, field, ',')) << line;
      EXPECT_EQ(std::stoi(field), want[static_cast<std::size_t>((z * n + j) * n + i)]) << i << " " << j << " " << z;
    }
    ++row;
  }
  EXPECT_EQ(row, n * n);
}

TEST_F(ScenePlotFeaturesTest, TheNodeToNodeInstancesOwnRowsChangeItsOwnPathsAndExport) {
  // Marked values 1 2 1 3 1 2 ...: paths from 1.
  DataStore& st = app->store;
  const std::int32_t pattern[] = {1, 2, 1, 3};
  for (std::int64_t i = 0; i < kEvents; ++i) st.at(CH_MARKED_EVENTS, i) = pattern[i % 4];
  const int plot = make(2, {-1.2, 0.0});
  click_row("Node-to-node view");
  const int n2n = app->vis3d.myVizCreated - 1;
  ASSERT_EQ(viz(n2n).type, 50);
  ASSERT_EQ(app->vis3d.which_3d_engaged, n2n + 1);
  EXPECT_TRUE(row("Start node: 1"));
  const auto before = viz(n2n).node_to_node_sequences;
  EXPECT_FALSE(before.empty());
  wheel_row("Start node", 1);
  EXPECT_EQ(viz(n2n).node_to_node_start_node, 2);
  EXPECT_EQ(viz(plot).type, 2);
  ASSERT_FALSE(viz(n2n).node_to_node_sequences.empty());
  EXPECT_EQ(viz(n2n).node_to_node_sequences.front().front(), 2) << "the drawn paths start at the new node";
  // The export writes the same paths.
  app->io.textBox3.set_text(dir.path().string());  // the working folder, as typed
  app->display.split_filename.set_text("tag1");
  click_row("Export pattern");
  std::string text;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().find("node_to_node_pattern_") != std::string::npos) {
      std::ifstream in(e.path());
      std::stringstream ss;
      ss << in.rdbuf();
      text = ss.str();
    }
  ASSERT_FALSE(text.empty());
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("Total number of sequences, " + std::to_string(viz(n2n).node_to_node_sequences.size()), 0), 0u);
  std::getline(lines, line);
  std::getline(lines, line);
  EXPECT_EQ(line.substr(0, 2), "2,") << "the first path starts at node 2";
}

}  // namespace
}  // namespace trevant::scene_plot_features_test
