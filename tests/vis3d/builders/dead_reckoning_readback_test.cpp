// The dead-reckoned track's CSV export read back through "Preload DR data file" on one headless
// application object: the positions come back as they were written.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "app/channels.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "mainloop/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "traces/display/display_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/dead_reckoning_exports.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// The export wrote longitude first and the reader took column 0 as latitude: a track exported at
// lon -3, lat 51 came back at lon 51, lat -3.
TEST(DrReadBack, TheExportedTrackReadBackThroughPreloadDrGivesTheSamePositions) {
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  auto app = test::make_test_app(dialogs, dir.path() / "config");
  install_vis_builders(*app);
  app->mainloop.control_caches.prime();
  app->vis3d.opengl_new_system_enable = true;
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("tag1");
  app->display.split_counter.set_text("7");
  app->mainloop.phase = LoopPhase::Polling;
  // A split of 40 events walking north-east at 1 m per event.
  const std::int64_t n = 40;
  DataStore& st = app->store;
  st.target_events = st.events_per_file = st.initial_events_per_file = n;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
  app->mainloop.Left_extreme_value = 0;
  app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
  for (std::int64_t i = 0; i < n; ++i) {
    st.at(CH_HEADING_SMOOTH, i) = 45 * 4096;
    st.at(CH_VEDBA_SMOOTH, i) = 4096;
    st.at(CH_PRESSURE_SMOOTH, i) = 100000000;
    st.at(CH_HOUR, i) = 10;
    st.at(CH_YEAR, i) = 2024;
  }
  VisModelState& m = app->vis3d;
  Visualisation& v = m.myViz[static_cast<std::size_t>(m.myVizCreated++)];
  assign_creation_values(v);
  v.type = 11;
  v.tracking = true;
  v.start_event = 0;
  v.stop_event = 29;
  v.dr_threshold_coeff[1] = 1.0;
  v.dr_start_long = -3.9;
  v.dr_start_lat = 51.5;
  v.dr_store_in_main_array = true;
  v.dr_metres_display = false;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  which_3d_dr_export(*app, 0);
  const auto csv = dir.path() / "dead_reckoned_tag1_data_7.csv";
  ASSERT_TRUE(std::filesystem::exists(csv));
  const std::vector<double> exported = app->builders.dr.new_3d_dr_array_export;

  dialogs.file_answers.push_back(csv.string());
  app->io.load_dr_gps_raw_file.click();
  const FixTable& t = app->gps.table;
  ASSERT_EQ(t.GPS_coords, 29) << "events 0 ... 28";
  for (std::int64_t e = 0; e < t.GPS_coords; ++e) {
    const auto k = static_cast<std::size_t>(4 * e);
    EXPECT_NEAR(t.longitude(e), exported[k], 1e-9) << e;
    EXPECT_NEAR(t.latitude(e), exported[k + 1], 1e-9) << e;
  }
  EXPECT_NEAR(t.longitude(0), -3.9, 1e-9);
  EXPECT_NEAR(t.latitude(0), 51.5, 1e-9);
}

}  // namespace
}  // namespace trevant
