// Full magnetometry (type 15) on a headless application object: the whole-file load of a card
// image through the builder table, a load beyond reach, the reuse by a second instance, the menu's
// click and wheel, and the release when another file's split is loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/sector_builder.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/builders/full_mag_ops.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// 30 sectors of 54 samples: 1620 samples in the file.
constexpr int kSectors = 30;
constexpr int kPerSector = 54;

// A card image of 54-sample sectors whose magnetometer words carry the sector number.
std::string card_bytes(int sectors) {
  // A zeroed 1024-byte block comes before the first sector.
  std::string bytes(1024, '\0');
  for (int s = 0; s < sectors; ++s) {
    test::SectorBuilder b(test::SectorLayout::SWx);
    for (int j = 0; j < kPerSector; ++j) {
      auto& v = b.sample(j);
      v.acc = {256, -256, 4096};
      // The magnetometer X and Y scale with the sector number, so a decoded value shows which
      // sector it came from.
      v.mag = {static_cast<std::int16_t>(110 * s), static_cast<std::int16_t>(-98 * s), 550};
      v.tp = {0x40, 0, 0x59, 0, 0, 0};
    }
    const auto sec = b.bytes();
    bytes.append(reinterpret_cast<const char*>(sec.data()), sec.size());
  }
  return bytes;
}

class FullMagOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Builders are installed and caches primed before the file and store settings that the builds
    // read.
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_builders(*app);
    app->mainloop.control_caches.prime();
    CardFormat& f = app->io;
    f.calc_pressure_mag_on_load = f.issue3b = f.keller = f.prs = true;
    f.g_range_coeff = 1.0 / 256;
    card = dir.write("card.txt", card_bytes(kSectors));
    app->io.textBox2.set_text(card.string());
    DataStore& st = app->store;
    // The store's totals are set directly, so the sphere size and point rows do not depend on a
    // load.
    st.total_events = kSectors * kPerSector;
    st.initial_events_per_file = 3 * kPerSector;  // a sphere: three sectors of a split
    st.target_events = st.events_per_file = 100;    // the instance's point rows
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * st.target_events));
    app->vis3d.opengl_new_system_enable = true;
  }
  Visualisation& add() {
    VisModelState& m = app->vis3d;
    // Each add takes the next free slot, so the k passed to build is the order of creation.
    Visualisation& v = m.myViz[static_cast<std::size_t>(m.myVizCreated++)];
    assign_creation_values(v);
    v.type = kFullMagType;
    v.tracking = true;
    return v;
  }
  // Runs the named builder for instance k. at throws if the name was never installed.
  void build(const char* name, int k) { app->builders.builder_table.at(name)(*app, k); }
  bool console_has(const std::string& line) const {
    const auto& l = app->console.lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  std::filesystem::path card;
};

TEST_F(FullMagOpsTest, TheLoadKeepsTheLoadedSamplesSpacesACopyAndSelectsSphereZeroOfFewerThanTen) {
  Visualisation& v = add();
  build("dr_load_all_mag_etc", 0);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(console_has("Actual total events --> 1620"));
  EXPECT_TRUE(console_has("Final --> 1620"));
  ASSERT_TRUE(v.all_mag_loaded);
  EXPECT_EQ(v.all_mag_total, kSectors * kPerSector);
  const FullMagState& s = app->builders.full_mag;
  EXPECT_TRUE(s.defined_total_mag_dr_data);
  EXPECT_EQ(s.all_mag_sphere_data_size, 3 * kPerSector);
  // 1620 samples in spheres of 162 give 10 spheres.
  EXPECT_EQ(v.all_mag_sphere_count, 10);
  // 10 spheres: s = 1, every sphere selected.
  EXPECT_EQ(s.all_mag_loaded_select, std::vector<std::uint8_t>(10, 1));
  EXPECT_EQ(s.all_mag_array_selected_indicator.size(), 10u * 4 * 3);
  // The loaded copy as decoded: x = w0 / 1100 x 2 of sample 0 of sector 29 (offsets 0 here).
  const std::int64_t last = static_cast<std::int64_t>(29) * kPerSector;
  // Sample 0 of sector 29: 110 x 29 / 1100 x 2 = 5.8.
  EXPECT_FLOAT_EQ(s.loaded.all_mag_array[3 * last], static_cast<float>(110 * 29 / 1100.0 * 2));
  // The spaced copy: sphere 9 moved by -9 along x.
  const std::span<const float> spaced = full_mag_spaced(s, v);
  EXPECT_FLOAT_EQ(spaced[3 * last], static_cast<float>(110 * 29 / 1100.0 * 2 - 9 * 1.0));
  EXPECT_FLOAT_EQ(spaced[3 * last + 1], s.loaded.all_mag_array[3 * last + 1]);
  // The drawn points: 1,620 samples into 100 rows, every 17th (ceil 16.2): 96 points.
  EXPECT_EQ(v.point_count, 96);
  EXPECT_EQ(app->builders.pools[0].new_3d_data_array[0], spaced[0]);
}

TEST_F(FullMagOpsTest, FewerSamplesThanTenSpheresSelectSphereZeroOnly) {
  // 1620 / 216 = 7.5, so 8 spheres, the last holding 108 samples.
  app->store.initial_events_per_file = 4 * kPerSector;  // 8 spheres of 4 sectors (the last of 2)
  Visualisation& v = add();
  build("dr_load_all_mag_etc", 0);
  ASSERT_TRUE(v.all_mag_loaded);
  EXPECT_EQ(v.all_mag_sphere_count, 8);
  EXPECT_EQ(app->builders.full_mag.all_mag_loaded_select, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(FullMagOpsTest, KeepEveryBelowOneIsHeldToOneAndKeepEveryTenKeepsATenth) {
  Visualisation& v = add();
  // A keep below one is raised to one before the load.
  v.all_mag_keep_every = 0;
  build("dr_load_all_mag_etc", 0);
  EXPECT_EQ(v.all_mag_keep_every, 1);
  EXPECT_EQ(v.all_mag_total, 1620);
  v.all_mag_keep_every = 10;  // another keep: the file is loaded again
  build("dr_load_all_mag_etc", 0);
  EXPECT_EQ(v.all_mag_total, 3 * kPerSector);
  EXPECT_TRUE(console_has("Actual total events --> 162"));
  // Sectors 10, 20, 30 were kept: sample 0 of the second kept sector is sector 19's.
  EXPECT_FLOAT_EQ(app->builders.full_mag.loaded.all_mag_array[3 * kPerSector], static_cast<float>(110 * 19 / 1100.0 * 2));
}

TEST_F(FullMagOpsTest, ALoadBeyondReachSaysWhatItNeedsAndAllocatesNothing) {
  Visualisation& v = add();
  app->arrays.memory_limit_override = 1000;
  build("dr_load_all_mag_etc", 0);
  const std::uint64_t need = full_mag_pool_bytes(1620);
  // The message carries the sample count, the bytes needed and the limit.
  ASSERT_EQ(dialogs.messages(), (std::vector<std::string>{full_mag_beyond_reach_message(1620, need, 1000)}));
  EXPECT_NE(dialogs.messages()[0].find("1620 samples"), std::string::npos);
  EXPECT_NE(dialogs.messages()[0].find("needs 1 MB"), std::string::npos);
  const FullMagState& s = app->builders.full_mag;
  EXPECT_FALSE(s.defined_total_mag_dr_data);
  // Zero capacity shows nothing was reserved, not merely cleared.
  EXPECT_EQ(s.loaded.all_mag_array.capacity(), 0u);
  EXPECT_EQ(s.loaded.all_dr_acc_array.capacity(), 0u);
  EXPECT_EQ(s.loaded.all_pressure_array.capacity(), 0u);
  EXPECT_FALSE(v.all_mag_loaded);
  EXPECT_EQ(v.point_count, 0);
}

TEST_F(FullMagOpsTest, AFileTheLoaderDoesNotKnowGetsItsMessageAndNothingIsAllocated) {
  app->io.calc_pressure_mag_on_load = false;  // a layout without a whole-file decoder
  Visualisation& v = add();
  build("dr_load_all_mag_etc", 0);
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{kAllChannelsUnsupportedMessage}));
  EXPECT_FALSE(app->builders.full_mag.defined_total_mag_dr_data);
  EXPECT_EQ(app->builders.full_mag.loaded.all_mag_array.capacity(), 0u);
  EXPECT_FALSE(v.all_mag_loaded);
}

TEST_F(FullMagOpsTest, ASecondInstanceReusesTheLoadAndSpacesItsOwnWay) {
  add();
  build("dr_load_all_mag_etc", 0);
  // The array's address shows whether the second build loaded again.
  const float* pools = app->builders.full_mag.loaded.all_mag_array.data();
  Visualisation& w = add();
  w.all_mag_axis = 2;
  build("dr_load_all_mag_etc", 1);
  EXPECT_EQ(app->builders.full_mag.loaded.all_mag_array.data(), pools) << "not loaded again";
  EXPECT_EQ(w.all_mag_total, 1620);
  EXPECT_TRUE(w.all_mag_loaded);
  EXPECT_EQ(w.all_mag_axis_applied, 2);
  EXPECT_EQ(w.point_count, 96);
}

TEST_F(FullMagOpsTest, TheMenuLoadsOnAClickAndTheWheelSpacesAndTurnsTheAxis) {
  Visualisation& v = add();
  app->vis3d.which_3d_engaged = 1;
  InstanceMenuFlags& f = app->vis3d.scene.menu;
  // Click returns false while no menu row is flagged ready.
  EXPECT_FALSE(full_mag_menu_click(*app)) << "no row lit";
  f.which_3d_all_mag_load_ready = true;
  EXPECT_TRUE(full_mag_menu_click(*app));
  ASSERT_TRUE(v.all_mag_loaded);
  f.clear();
  f.which_3d_all_mag_spacing_ready = true;
  // From the default spacing 1.0 (sphere 9 moved by -9 above), five notches give 1.5, so 0.1 a
  // notch.
  EXPECT_TRUE(full_mag_menu_wheel(*app, 5));
  EXPECT_FLOAT_EQ(v.all_mag_spacing, 1.5f);
  EXPECT_TRUE(full_mag_menu_wheel(*app, -40));
  EXPECT_EQ(v.all_mag_spacing, 0.0f) << "held at 0";
  f.clear();
  f.which_3d_all_mag_axis_ready = true;
  // One notch down from axis 0 gives 2 and is applied at once.
  EXPECT_TRUE(full_mag_menu_wheel(*app, -1));
  EXPECT_EQ(v.all_mag_axis, 2);
  EXPECT_EQ(v.all_mag_axis_applied, 2);
  EXPECT_TRUE(full_mag_menu_click(*app));
  EXPECT_EQ(v.all_mag_axis, 0);
  f.clear();
  f.which_3d_all_mag_keep_every_ready = true;
  // A wheel below one holds keep-every at 1. Two notches up then give 3.
  EXPECT_TRUE(full_mag_menu_wheel(*app, -3));
  EXPECT_EQ(v.all_mag_keep_every, 1) << "held at 1";
  EXPECT_TRUE(full_mag_menu_wheel(*app, 2));
  EXPECT_EQ(v.all_mag_keep_every, 3);
  v.type = 2;  // another type's menu is not this one's
  EXPECT_FALSE(full_mag_menu_wheel(*app, 1));
}

TEST_F(FullMagOpsTest, ASplitOfAnotherFileGivesTheWholeFileArraysBack) {
  Visualisation& v = add();
  build("dr_load_all_mag_etc", 0);
  ASSERT_TRUE(app->builders.full_mag.defined_total_mag_dr_data);
  // The file named in textBox2 is unchanged, so the release step keeps the arrays.
  run_step(*app, app->mainloop.post_load_pipeline, "full_mag_release_other_file");
  EXPECT_TRUE(app->builders.full_mag.defined_total_mag_dr_data) << "the same file keeps them";
  // Naming another file makes the same step free the arrays and clear the instance.
  app->io.textBox2.set_text((dir.path() / "other.txt").string());
  run_step(*app, app->mainloop.post_load_pipeline, "full_mag_release_other_file");
  EXPECT_FALSE(app->builders.full_mag.defined_total_mag_dr_data);
  EXPECT_EQ(app->builders.full_mag.loaded.all_mag_array.capacity(), 0u);
  EXPECT_FALSE(v.all_mag_loaded);
  EXPECT_EQ(v.point_count, 0);
}

TEST_F(FullMagOpsTest, TheSpheresTheCalibrationReadsAreTheSpacedCopyWithTheSelection) {
  Visualisation& v = add();
  v.all_mag_spacing = 0.5f;
  v.all_mag_axis = 1;
  build("dr_load_all_mag_etc", 0);
  const FullMagSpheres sp = full_mag_spheres(*app, 0);
  EXPECT_EQ(sp.points.data(), full_mag_spaced(app->builders.full_mag, v).data());
  // Three floats per sample, and 162 samples per sphere.
  EXPECT_EQ(sp.points.size(), 3u * 1620);
  EXPECT_EQ(sp.points_per_sphere, 3 * kPerSector);
  EXPECT_DOUBLE_EQ(sp.spacing, 0.5);
  EXPECT_EQ(sp.spacing_axis, 1);
  EXPECT_EQ(sp.selected.size(), 10u);
}

}  // namespace
}  // namespace trevant
