// The behavioural cascade with the mouse: plots and the cascade made from the add menu, the
// cascade menu's "Create root", "Create sub-node" and "Run selected" rows, a click on a node's
// sphere, the plot the cascade works on, and the refusals with their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "render/drawing/instance_drawing.h"
#include "render/frame/frame_rules.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "render/frame/scene_info.h"
#include "scene_input/scene_cascade_input.h"
#include "scene_input/scene_fixture.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/cascade_ops.h"
#include "vis3d/builders/cascade_places.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;
constexpr std::int64_t kEvents = 200;

class SceneCascadeTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    register_cascade_builders(*app);
    zeroed_split(kEvents, 20, 179);
    DataStore& st = app->store;
    std::mt19937 rng(51);
    std::uniform_int_distribution<std::int32_t> acc(-4096, 4096);
    for (std::int64_t i = 0; i < kEvents; ++i)
      for (int c = 0; c < 3; ++c) st.at(CH_ACC_X + c, i) = acc(rng);
    show_scene();
  }
  // An instance of `type` from the add menu opened at scene point p; its slot.
  int make(int type, ScenePt p) { return make_from_add_menu(type, p); }
  ScenePt centre(int k) { return {viz(k).pos_x, viz(k).pos_y}; }
  const MenuRow* row(const std::string& text) {
    const MenuRow* r = menu_row(text);
    if (r == nullptr) ADD_FAILURE() << "no row " << text;
    return r;
  }
  void click_row(const std::string& text) { click_menu_row(text); }
  // Where the cascade instance k draws the sphere of `address`.
  ScenePt sphere_of(int k, std::int64_t address) {
    const Visualisation& v = viz(k);
    const Matrix4f t = instance_turn(v);
    for (const CascadeSphere& s : cascade_layout(app->builders.cascade).spheres)
      if (s.address == address)
        return {v.pos_x + v.scale * (t[0] * s.x + t[4] * s.y), v.pos_y + v.scale * (t[1] * s.x + t[5] * s.y)};
    ADD_FAILURE() << "no sphere " << address;
    return {1e9, 1e9};
  }
  std::vector<std::int32_t> classes() const {
    const auto c = std::as_const(app->store).channel(CH_CASCADE_CLASS);
    return {c.begin(), c.end()};
  }
  std::vector<std::int32_t> classes_of_view(std::int32_t inside) const {
    std::vector<std::int32_t> want(kEvents, 0);
    std::fill(want.begin() + 20, want.begin() + 180, inside);
    return want;
  }
  bool console_has(const std::string& line) const {
    const auto& l = app->console.lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }

};

TEST_F(SceneCascadeTest, TheRowsMakeARootFromThePlotThenASubNodeAndRunTheClickedNodeOnNewData) {
  make(2, {-1.0, -0.9});  // where the run's plot went beside the cascade, over this one
  const int plot = make(2, {0.6, -0.9});
  const int cascade = make(14, {-2.4, -1.0});
  EXPECT_EQ(viz(cascade).bh_parent_instance, plot) << "the newest plot";
  EXPECT_TRUE(row("Create root: 0"));

  click_row("Create root");
  EXPECT_EQ(viz(plot).bh_root_number, 1);
  EXPECT_EQ(viz(plot).cherry_address, 1);
  EXPECT_EQ(classes(), classes_of_view(1)) << "the view range is class 1";
  EXPECT_TRUE(row("Create root: 1"));

  // The first press only opens the root's first layer: it says so, and that a second is needed.
  click_row("Create sub-node");
  EXPECT_TRUE(console_has("First sub node creation!"));
  EXPECT_TRUE(dialogs.was_shown(kCascadeFirstLayerOpened));
  EXPECT_EQ(app->builders.cascade.number_cherrys_created(), 0);
  click_row("Create sub-node");
  ASSERT_EQ(app->builders.cascade.number_cherrys_created(), 1);
  EXPECT_EQ(app->builders.cascade.cherry_struct[0].address, 3);
  EXPECT_EQ(classes(), classes_of_view(3)) << "no cluster pushed: every point of the plot moves";

  // The root's own sphere is no node to run: the click says so rather than "No cascade node".
  click(at(sphere_of(cascade, 1), kMouseLeft));
  EXPECT_EQ(viz(cascade).bh_layer, 0);
  EXPECT_FALSE(console_has("No cascade node at address --> 1"));
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_NE(dialogs.shown.back().text.find(kCascadeRootNotRun), std::string::npos) << dialogs.shown.back().text;

  // A click on node 3's sphere selects and reports it.
  click(at(sphere_of(cascade, 3), kMouseLeft));
  EXPECT_EQ(app->vis3d.which_3d_engaged, cascade + 1);
  EXPECT_EQ(viz(cascade).bh_layer, 1);
  EXPECT_EQ(viz(cascade).bh_cell, 0);
  EXPECT_TRUE(console_has("Cherry address: 3"));

  // Newly loaded data of class 1: the run makes its own plot of class 1 and moves it to node 3.
  auto channel = app->store.channel(CH_CASCADE_CLASS);
  std::fill(channel.begin() + 20, channel.begin() + 180, 1);
  const int made = app->vis3d.myVizCreated;
  click_row("Run selected");
  ASSERT_EQ(app->vis3d.myVizCreated, made + 1);
  EXPECT_EQ(viz(made).type, 2);
  EXPECT_TRUE(viz(made).node_filter);
  EXPECT_EQ(viz(made).cherry_address, 1);
  EXPECT_EQ(classes(), classes_of_view(3));
  EXPECT_TRUE(console_has("Events given address 3 --> 160"));
  EXPECT_TRUE(dialogs.messages().empty());
  // The run's plot made on the cascade took the next click on "Run selected" as its own row: it
  // lies beside the cascade, and the cascade keeps its menu.
  EXPECT_EQ(app->vis3d.which_3d_engaged, cascade + 1);
  EXPECT_GT(std::abs(viz(made).pos_x - viz(cascade).pos_x), 1.0);
  // Nor on another instance.
  for (int k = 0; k < made; ++k) EXPECT_FALSE(rects_meet(instance_area(viz(made)), instance_area(viz(k)))) << k;
  EXPECT_TRUE(row("Run selected"));
}

TEST_F(SceneCascadeTest, APressOnAnotherPlotMakesItTheCascadesPlot) {
  // Apart, so that the cascade's wide rotation sphere does not take the click on the first plot.
  const int first = make(2, {-2.5, -0.3});
  const int second = make(4, {-2.5, 0.9});
  const int cascade = make(14, {1.0, -0.6});
  for (const int k : {first, second})
    ASSERT_GT(std::hypot(viz(k).pos_x - viz(cascade).pos_x, viz(k).pos_y - viz(cascade).pos_y),
              viz(cascade).scale * viz(cascade).rotation_sphere_size) << k;
  EXPECT_EQ(viz(cascade).bh_parent_instance, second);
  click(at(centre(first), kMouseLeft));
  EXPECT_EQ(app->vis3d.which_3d_engaged, first + 1);
  EXPECT_EQ(viz(cascade).bh_parent_instance, first);
  click(at(centre(cascade), kMouseLeft));
  ASSERT_EQ(app->vis3d.which_3d_engaged, cascade + 1);
  click_row("Create root");
  EXPECT_EQ(viz(first).bh_root_number, 1);
  EXPECT_EQ(viz(second).bh_root_number, 0);
}

struct Refusal {
  const char* name;
  bool plot, root;
  const char* row;
  const char* message;
};

TEST_F(SceneCascadeTest, RowsWithoutWhatTheyNeedSayWhatIsMissingAndChangeNothing) {
  const Refusal cases[] = {
      {"no plot", false, false, "Create root", kCascadeNoPlot},
      {"no plot", false, false, "Create sub-node", kCascadeNoPlot},
      {"a plot that is no root", true, false, "Create sub-node", kCascadePlotNotInCascade},
      {"no node selected", true, true, "Run selected", kCascadeNothingSelected},
  };
  for (const Refusal& r : cases) {
    SCOPED_TRACE(std::string(r.name) + ": " + r.row);
    TearDown(), SetUp();
    if (r.plot) make(2, {0.6, -0.9});
    const int cascade = make(14, {-2.4, -1.0});
    if (r.root) click_row("Create root");
    const std::vector<std::int32_t> before = classes();
    const int made = app->vis3d.myVizCreated;
    click_row(r.row);
    // Said on the status line: a dialog would hold the next click meant for the scene.
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, r.message);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(app->builders.cascade.number_cherrys_created(), 0);
    EXPECT_EQ(app->vis3d.myVizCreated, made);
    EXPECT_EQ(classes(), before);
    EXPECT_EQ(app->vis3d.which_3d_engaged, cascade + 1);
  }
}

}  // namespace
}  // namespace trevant
