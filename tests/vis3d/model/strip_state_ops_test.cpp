// The 2-D strip's state through the main loop's named steps on a headless application object:
// the load step resets the enable flags, the set-up step writes the records, lists and flags.
#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "app/render_state.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

class StripStateOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_model(*app);
  }
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(StripStateOpsTest, EveryLoadLeavesOnlyGroupsZeroToFourAndNineteenEnabled) {
  VisModelState& m = app->vis3d;
  for (int load = 0; load < 2; ++load) {
    m._3d_2d_channels_enabled.assign(5000, 0);
    for (int g : {5, 6, 12, 20}) m._3d_2d_channels_enabled[static_cast<std::size_t>(g)] = 1;  // the user's choice
    run_step(*app, app->mainloop.load_sequence, "create_3d_2d_smoothing_channels");
    ASSERT_EQ(m._3d_2d_channels_enabled.size(), 5000u);
    for (int g = 0; g < 21; ++g)
      EXPECT_EQ(m._3d_2d_channels_enabled[static_cast<std::size_t>(g)] != 0, g <= 4 || g == 19) << g;
  }
  EXPECT_EQ(m._3d_2d_smoothing_channels[19 * 25], 13);  // "Marked Events"
}

TEST_F(StripStateOpsTest, SetUpStepWritesRecordsListsAndFlags) {
  VisModelState& m = app->vis3d;
  run_step(*app, app->mainloop.analysis_setup, "init_3d_2d_strip_state");
  ASSERT_EQ(app->builders._3d_2d_amp_offs_sliders.size(), 1000u);
  EXPECT_EQ(app->builders._3d_2d_amp_offs_sliders[31 * 3 + 1], 0.0001511f);
  ASSERT_EQ(m._3d_2d_overlay_display_select_list.size(), 40u);
  EXPECT_EQ(m._3d_2d_overlay_display_select_list[21], "Altitude (from barometric pressure)");
  EXPECT_EQ(m._3d_2d_overlay_display_select_list[39], "Analogue raw/smoothed");
  EXPECT_EQ(m._3d_2d_overlay_display_select_list_selected[5], 1);
  for (bool f : m._2d_trace_flags) EXPECT_TRUE(f);
  // The strip settings start with the main window; sub-sampling starts on.
  EXPECT_TRUE(app->render.strip.which_3d_2d_graphs_subsample_enabled);
  EXPECT_FLOAT_EQ(app->render.strip._3d_2d_trace_width, 1.202f);
  EXPECT_FLOAT_EQ(app->render.strip._3d_white_lines_end2, -1.411f);
}

}  // namespace
}  // namespace trevant
