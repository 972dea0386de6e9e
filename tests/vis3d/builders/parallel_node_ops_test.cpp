// Parallel coordinates (type 16) and node-to-node sequences (type 50) through the rebuild sweep
// of a headless application object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/parallel_node_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::parallel_node_ops_test {
namespace {

constexpr std::int64_t kEvents = 16;

class ParallelNodeOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_builders(*app);
    app->mainloop.control_caches.prime();
    DataStore& st = app->store;
    st.target_events = st.events_per_file = st.initial_events_per_file = kEvents;
    // The store holds kNumberOfChannels × kEvents values and must be allocated before the st.at
    // writes below; every other channel is left at zero.
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * kEvents));
    // These are the same sixteen marked values as the worked node-to-node case in
    // parallel_node_test, so the sweep can be checked against those paths; CH_ACC_X rises by 256
    // per event, 0 … 3840.
    const int marks[kEvents] = {3, 3, 1, 1, 2, 3, 3, 4, 4, 4, 4, 4, 5, 6, 7, 8};
    for (std::int64_t i = 0; i < kEvents; ++i) {
      st.at(CH_MARKED_EVENTS, i) = marks[i];
      st.at(CH_ACC_X, i) = static_cast<std::int32_t>(i * 256);
    }
    // The extreme values span events 0 … 15, the whole loaded range.
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(kEvents - 1);
    app->vis3d.opengl_new_system_enable = true;
  }
  Visualisation& add(int type) {
    VisModelState& m = app->vis3d;
    // Takes the slot at myVizCreated and counts it as created, so each call to add() fills the
    // next slot.
    Visualisation& v = m.myViz[static_cast<std::size_t>(m.myVizCreated++)];
    assign_creation_values(v);
    v.type = type;
    v.tracking = true;
    v.start_event = 0;
    v.stop_event = static_cast<std::int32_t>(kEvents - 1);
    return v;
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(ParallelNodeOpsTest, NodeToNodeBuildsThroughTheSweepFromTheSmallestMarkedValue) {
  Visualisation& v = add(50);
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  // Nothing set the start node before the first sweep, so the build chose it from the marked
  // values, here 1.
  EXPECT_EQ(v.node_to_node_start_node, 1);  // the smallest value present
  EXPECT_TRUE(v.node_to_node_start_set);
  EXPECT_EQ(v.node_to_node_sequences, (std::vector<std::vector<std::int32_t>>{{1, 2, 3, 4, 5, 6}}));
  // The start node is now set, so the second sweep keeps 3 instead of choosing again, and gets the
  // two paths of the worked case.
  v.node_to_node_start_node = 3;
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  EXPECT_EQ(v.node_to_node_sequences, (std::vector<std::vector<std::int32_t>>{{3, 1, 2, 3}, {3, 4, 5, 6, 7, 8}}));
}

TEST_F(ParallelNodeOpsTest, ParallelCoordinatesBuildOnAViewChangeAndRecolourFromTheBands) {
  Visualisation& v = add(16);
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  EXPECT_EQ(v.parallel_vertex_count, 0) << "only a view change rebuilds type 16";
  // The stop event is left out, so events 0 … 14 give 15 segments × 2 vertices = 30, and 30 × 4
  // colour floats = 120.
  rebuild_tracking_instances(*app, SweepVariant::ViewChange);
  // Events 0 ... 14: only axis 0 varies, one segment each.
  ASSERT_EQ(v.parallel_vertex_count, 30);
  const auto& c = app->builders.parallel.parallel_coords_c;
  ASSERT_EQ(c.size(), 120u);
  EXPECT_FLOAT_EQ(c[0], 0.5f);
  // Events 0 … 14 span CH_ACC_X 0 … 3584, so y = -1 + 2i/14 and event 7 sits at 0; the band, upper
  // then lower, keeps y from 0 to 1.
  v.parallel_selection[0] = {1.0f, 0.0f};  // the upper half of axis 0: events 7 ... 14
  parallel_coordinates_intensity_adjust(*app, 0);
  EXPECT_FLOAT_EQ(c[0], 0.2f);
  // Each event has one segment of two vertices with four colour floats each, so event k starts at
  // c[k × 8]; event 6 lies below the band and is grey.
  EXPECT_FLOAT_EQ(c[6 * 8], 0.2f);
  EXPECT_FLOAT_EQ(c[7 * 8], 0.75f) << "event 7 sits at y = 0, inside the band";
}

}  // namespace
}  // namespace trevant::parallel_node_ops_test
