// The instance lifecycle and the older 3-D pages on a headless application object, with a
// counting GL host for the 3-D window and the builders' pools made small by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/app.h"
#include "calibration/calibration_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_places.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/legacy_views.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

class InstanceOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "VELM");
    install_vis_builders(*app);
    install_render_frame(*app, nullptr);
    install_vis_model(*app);
    app->mainloop.control_caches.prime();
    app->render.OpenGL = &host;
    app->render.opengl_3d_width.set_text("900");
    app->render.opengl_3d_height.set_text("600");
    go_no_go_3d(*app);
    ASSERT_TRUE(app->render.render3d);
    app->vis3d.opengl_new_system_enable = true;
  }
  void load(std::int64_t n) {
    DataStore& st = app->store;
    st.target_events = st.events_per_file = st.initial_events_per_file = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
  }
  bool create(int type) {
    CreationRequest rq;
    rq.type = type;
    return create_new_visualisation(*app, rq);
  }
  // A new instance as a click on the add menu's row makes it, its release building nothing (the
  // test fills the pools): the morph waits for no first build.
  bool create_and_release(int type) {
    const bool made = create(type);
    app->vis3d.scene.my_viz_mouse_up_prepare = false;
    return made;
  }
  Visualisation& viz(int k) { return app->vis3d.myViz[static_cast<std::size_t>(k)]; }
  std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  test::FakeGlHost host;
};

TEST_F(InstanceOpsTest, CreationTableParallelCoordinatesOnceSeventeenCopyEighteenCreatedNoNineteenth) {
  VisModelState& m = app->vis3d;
  ASSERT_TRUE(create(16));
  EXPECT_FALSE(create(16));  // one "Parallel coordinates" at most
  EXPECT_EQ(m.myVizCreated, 1);
  while (m.myVizCreated < 17) ASSERT_TRUE(create(2));
  EXPECT_FALSE(which_3d_copy_instance(*app, 3));
  EXPECT_EQ(m.myVizCreated, 17);
  ASSERT_TRUE(create(2));
  EXPECT_EQ(m.myVizCreated, 18);
  EXPECT_EQ(m.which_3d_engaged, 18);
  // A full table: no write past its 18 slots.
  EXPECT_FALSE(create(2));
  EXPECT_EQ(m.myVizCreated, 18);
  EXPECT_EQ(m.myViz.size(), 18u);
}

TEST_F(InstanceOpsTest, CreationGrowsInFourteenFramesAndHandsTheInstanceToTheMouseUp) {
  InstanceScene& sc = app->vis3d.scene;
  sc.which_3d_main_menu_x = 450;
  sc.which_3d_main_menu_y = 300;
  sc.which_3d_main_menu = true;
  sc.menu.which_3d_copy_instance_ready = true;
  const int before = host.frames;
  ASSERT_TRUE(create(3));
  EXPECT_EQ(host.frames - before, 14);
  const Visualisation& v = viz(0);
  EXPECT_LT(v.scale, 0.7f);
  EXPECT_NEAR(v.scale, 0.65f, 1e-6f);
  // At the click's height, moved left just off its own menu at the scene's right.
  EXPECT_LT(v.pos_x, 0.0);
  EXPECT_GT(v.pos_x, -0.5);
  EXPECT_EQ(v.pos_y, 0.0);
  EXPECT_EQ(v.name, "XYZ Norm'd + Height mod");
  EXPECT_FALSE(sc.menu.which_3d_copy_instance_ready);
  EXPECT_FALSE(sc.which_3d_main_menu);
  EXPECT_TRUE(app->render.scene.opengl_window_enter);  // the one flag the drawn cursor reads
  EXPECT_TRUE(sc.my_viz_mouse_up_prepare);
  EXPECT_EQ(sc.my_viz_mouse_up_prepare_instance, 0);
  EXPECT_EQ(sc.my_viz_mouse_up_prepare_type, 3);
  // Nothing loaded: no 3-D memory before the instance has data.
  EXPECT_EQ(app->builders.pools.bytes(), 0u);
}

TEST_F(InstanceOpsTest, APoolThatCannotBeHadLeavesTheSlotFree) {
  load(50);
  app->builders.fail_pool_for_tests = "new_3d_temp_data_array";
  EXPECT_FALSE(create(2));
  EXPECT_EQ(app->vis3d.myVizCreated, 0);
  EXPECT_FALSE(dialogs.messages().empty());
  app->builders.fail_pool_for_tests.clear();
  ASSERT_TRUE(create(2));
  EXPECT_EQ(app->builders.pools[0].new_3d_data_array.size(), 150u);
}

// Twenty-five frames on the way made "Line up" of nine large instances take half a minute: the
// steps are paced by the clock, and frames of half a second each leave one step and the end at most.
TEST_F(InstanceOpsTest, LiningUpThreeMovesThemToTheirPlacesInTheFramesThatFitIntoHalfASecond) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(create(1));
  viz(1).dr_height_graph = 1;
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  app->display.clock = [this, start] { return start + std::chrono::milliseconds(450) * host.frames; };
  const int before = host.frames;
  which_3d_clear_the_board(*app);
  EXPECT_GE(host.frames - before, 1);
  EXPECT_LE(host.frames - before, 2);
  // The first at its place in the row; each of the others at its place or, where that lies under
  // the engaged instance's menu, clear of it.
  const double xs[] = {-1.4, 0, 1.4};
  const std::vector<Rect> fixed = scene_furniture_areas(*app, 900, 600);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(viz(k).scale, 1.0f / 3.0f);
    EXPECT_EQ(viz(k).dr_height_graph, 0);
    for (const Rect& f : fixed) EXPECT_FALSE(rects_meet(instance_area(viz(k)), f)) << k;
    if (k > 0) continue;
    EXPECT_NEAR(viz(k).pos_x, xs[k], 1e-12);
    EXPECT_EQ(viz(k).pos_y, 0.8);
  }
  EXPECT_EQ(viz(0).screen_x, static_cast<int>(600 * -1.4 / 3 + 450));
  // With no instance nothing moves and nothing is divided by zero.
  app->vis3d.myVizCreated = 0;
  const int idle = host.frames;
  which_3d_clear_the_board(*app);
  EXPECT_EQ(host.frames, idle);
}

TEST_F(InstanceOpsTest, ATypeTwoMorphEndsExactlyOnItsTargetsAfterTwentyPassesAndTypeSevenAtOnce) {
  load(4);
  ASSERT_TRUE(create_and_release(2));
  ASSERT_TRUE(create_and_release(7));
  InstancePools& p = app->builders.pools.write(0);
  Visualisation& v = viz(0);
  v.point_count = 3;
  for (std::size_t i = 0; i < 9; ++i) {
    p.new_3d_temp_data_array_origin[i] = static_cast<double>(i);
    p.new_3d_temp_data_array[i] = 100.0 + 0.1 * static_cast<double>(i);
  }
  p.new_3d_data_array[9] = -5;  // the fourth row is not one of the instance's points
  v.transition_progress = 0;
  viz(1).transition_progress = 0;
  for (int pass = 1; pass <= 20; ++pass) {
    const int frames = host.frames;
    check_3d_transitions(*app);
    EXPECT_EQ(host.frames - frames, 1) << "one frame a pass, however many instances morph";
    if (pass == 1) {
      EXPECT_EQ(viz(1).transition_progress, 100) << "type 7 has no picture between two builds";
    }
    if (pass == 10) {
      EXPECT_EQ(v.transition_progress, 50);
      EXPECT_NEAR(p.new_3d_data_array[0], 50.0, 1e-9);  // halfway
    }
    if (pass < 20) {
      EXPECT_LT(v.transition_progress, 100);
    }
  }
  EXPECT_EQ(v.transition_progress, 100);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(p.new_3d_data_array[i], p.new_3d_temp_data_array[i]);
    EXPECT_EQ(p.new_3d_temp_data_array_origin[i], p.new_3d_temp_data_array[i]);
  }
  EXPECT_EQ(p.new_3d_data_array[9], -5);
  const int frames = host.frames;
  check_3d_transitions(*app);  // every morph done: a pass draws nothing
  EXPECT_EQ(host.frames - frames, 0);
}

// A type-4 morph blended point rows the histogram does not hold and then set its height to 0.
TEST_F(InstanceOpsTest, ATypeFourMorphEndsOnTheNewHeightsWithTheLargestAsItsHeight) {
  load(6);
  for (std::int64_t i = 0; i < 6; ++i) app->store.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(100 * (i / 4));
  ASSERT_TRUE(create(4));
  Visualisation& v = viz(0);
  v.tracking = true;
  v.start_event = 0, v.stop_event = 5;
  v.channel_x = v.channel_y = 22;  // temperature / 100: 0, 0, 0, 0, 1, 1
  v.bins_x = 2, v.bins_y = 1, v.y_axis_enabled = false;
  v.opt_1d2d_hist_log_amp = false;
  rebuild_instance(*app, 0);
  v.transition_progress = 0;
  for (int pass = 0; pass < 20; ++pass) check_3d_transitions(*app);
  InstancePools& p = app->builders.pools.write(0);
  EXPECT_EQ(p.bin_heights[0], 4.0);
  // New data: a finished morph left its start to be zeroed by the next build, so the morph rises
  // from 0 to 1, 5.
  for (std::int64_t i = 0; i < 6; ++i) app->store.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(i == 0 ? 0 : 100);
  rebuild_instance(*app, 0);
  v.transition_progress = 0;
  for (int pass = 1; pass <= 20; ++pass) {
    check_3d_transitions(*app);
    if (pass == 10) {
      EXPECT_NEAR(p.bin_heights[1], 2.5, 1e-9);  // halfway
      EXPECT_EQ(v.hist_max_height, 2.5);
    }
  }
  EXPECT_EQ(p.bin_heights[0], 1.0);
  EXPECT_EQ(p.bin_heights[1], 5.0);
  EXPECT_EQ(v.hist_max_height, 5.0);
}

// A morph whose point count ran past its pools wrote beyond them.
TEST_F(InstanceOpsTest, AMorphBlendsOnlyWithinThePools) {
  load(4);
  ASSERT_TRUE(create_and_release(2));
  viz(0).point_count = 1000;
  viz(0).transition_progress = 0;
  for (int pass = 0; pass < 20; ++pass) check_3d_transitions(*app);
  EXPECT_EQ(viz(0).transition_progress, 100);
}

TEST_F(InstanceOpsTest, ACopyMidMorphCarriesEveryPoolRowAndAnOutsideSlotCopiesNothing) {
  load(4);
  ASSERT_TRUE(create_and_release(2));
  InstancePools& p = app->builders.pools.write(0);
  viz(0).point_count = 4;
  viz(0).transition_progress = 35;
  for (std::size_t i = 0; i < 12; ++i) {
    p.new_3d_temp_data_array_origin[i] = 1.0 + static_cast<double>(i);
    p.new_3d_temp_data_array[i] = 50.0 + static_cast<double>(i);
    p.new_3d_data_array[i] = 20.0 + static_cast<double>(i);
  }
  for (std::size_t i = 0; i < 4; ++i) {
    p.new_3d_data_array_reference[i] = static_cast<std::int32_t>(i + 7);
    p.new_3d_data_array_info[i] = static_cast<std::int32_t>(i + 70);
    p.kmeans_node_tag[i] = static_cast<std::int32_t>(i + 1);
  }
  EXPECT_FALSE(which_3d_copy_instance(*app, -1));
  EXPECT_FALSE(which_3d_copy_instance(*app, 1));  // slot 1 is not an instance yet
  ASSERT_TRUE(which_3d_copy_instance(*app, 0));
  EXPECT_EQ(app->vis3d.myVizCreated, 2);
  EXPECT_EQ(viz(1).name, "XYZ (Copy)");
  // A copy that landed on its source hid it: it lies beside it, a third of its size away.
  EXPECT_GT(std::hypot(viz(1).pos_x - viz(0).pos_x, viz(1).pos_y - viz(0).pos_y), 0.3 * viz(0).scale);
  EXPECT_NE(viz(1).screen_x, viz(0).screen_x);
  const InstancePools& q = app->builders.pools[1];
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(q.new_3d_temp_data_array_origin[i], p.new_3d_temp_data_array_origin[i]);
    EXPECT_EQ(q.new_3d_temp_data_array[i], p.new_3d_temp_data_array[i]);
    EXPECT_EQ(q.new_3d_data_array[i], p.new_3d_data_array[i]);
  }
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(q.new_3d_data_array_reference[i], p.new_3d_data_array_reference[i]);
    EXPECT_EQ(q.new_3d_data_array_info[i], p.new_3d_data_array_info[i]);
    EXPECT_EQ(q.kmeans_node_tag[i], p.kmeans_node_tag[i]);
  }
  // Both morphs run on and end on the same targets.
  for (int pass = 0; pass < 20; ++pass) check_3d_transitions(*app);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(q.new_3d_data_array[i], p.new_3d_data_array[i]);
}

TEST_F(InstanceOpsTest, TheInstanceSystemSwitchResetsTheArcballAndMakesTheWindowAgain) {
  load(30);
  app->vis3d.opengl_new_system_enable = false;
  viz(4).scale = 9;
  viz(4).rotation_matrix[1] = 0.5f;
  const int creates = host.creates;
  EXPECT_EQ(app->vis3d.older.enabled_new_3d_button.text(), "Instance 3D system: off");
  app->vis3d.older.enabled_new_3d_button.click();
  EXPECT_TRUE(app->vis3d.opengl_new_system_enable);
  EXPECT_EQ(app->vis3d.older.enabled_new_3d_button.text(), "Instance 3D system: on");
  EXPECT_EQ(viz(4).scale, 1.0f);
  EXPECT_EQ(viz(4).rotation_matrix, kIdentity4f);
  EXPECT_EQ(host.creates, creates + 1);
  EXPECT_EQ(app->builders.new_3d_undulation_array.size(), 30u);
  app->vis3d.older.enabled_new_3d_button.click();
  EXPECT_FALSE(app->vis3d.opengl_new_system_enable);
  EXPECT_EQ(app->vis3d.older.enabled_new_3d_button.text(), "Instance 3D system: off");
  EXPECT_EQ(host.creates, creates + 1);
}

TEST_F(InstanceOpsTest, FullWindowShowsTheViewOverTheWholeWindowOnce) {
  app->vis3d.older.button8.click();
  EXPECT_TRUE(app->render.full_opengl);
  EXPECT_TRUE(app->render.render3d);
  EXPECT_FALSE(app->main_window.tabControl1.visible());
  EXPECT_FALSE(app->vis3d.older.slide_pause_external_button.visible());
}

TEST_F(InstanceOpsTest, SetBoxesFallBackAndWriteTheirValueBack) {
  Older3dPages& o = app->vis3d.older;
  struct Case {
    const char* text;
    double radius;
    const char* shown;
  };
  for (const Case& c : {Case{"abc", 0.3, "0.3"}, Case{"7", 0.3, "0.3"}, Case{"0.05", 0.3, "0.3"}, Case{"2", 2.0, "2"}}) {
    app->calibration.opengl_mag_sphere_value.set_text(c.text);
    o.opengl_mag_sphere_radius_set_button.click();
    EXPECT_EQ(app->calibration.mag_sphere_radius, c.radius) << c.text;
    EXPECT_EQ(app->calibration.opengl_mag_sphere_value.text(), c.shown) << c.text;
  }
  o.opengl_distance_selection_range.set_text("x");
  o.opengl_distance_selection_range_button.click();
  EXPECT_EQ(o.second_sphere_radius, 1.0);
}

TEST_F(InstanceOpsTest, OlderPageButtonsCopyResetAndRotate) {
  Older3dPages& o = app->vis3d.older;
  o.opengl_box4_1d2d_histplot_x_AR_start.set_text("-3");
  o.opengl_box4_1d2d_histplot_y_AR_stop.set_text("9");
  o.opengl_2dhist_copy_limits_button.click();
  EXPECT_EQ(o.opengl_box4_1d2d_histplot_x_R_start.text(), "-3");
  EXPECT_EQ(o.opengl_box4_1d2d_histplot_y_R_stop.text(), "9");
  o.opengl_box4_3d_histplot_z_AR_stop.set_text("4.5");
  o.opengl_3dhist_copy_limits_button.click();
  EXPECT_EQ(o.opengl_box4_3d_histplot_z_stop.text(), "4.5");
  o.opengl_3dhist_set_limits_button.click();
  EXPECT_TRUE(o.opengl_3dhist_lock_range_cb.checked());
  o.opengl_gps_vert_trans_rel.set_value(7);
  o.opengl_gps_translate_rel_reset.click();
  EXPECT_EQ(o.opengl_gps_vert_trans_rel.value(), 100);
  o.show_onion_cb.set_checked(true);
  o.onion_compost.click();
  EXPECT_FALSE(o.show_onion_cb.checked());
  const int frames = host.frames;
  o.opengl_2dhist_rotate_on_z.click();
  EXPECT_EQ(o.opengl_rotate_report_x.text(), "287");
  EXPECT_EQ(o.opengl_rotate_report_z.text(), "300");
  EXPECT_TRUE(o.opengl_autospin_z.checked());
  EXPECT_FALSE(o.opengl_autospin_x.checked());
  EXPECT_TRUE(o.opengl_box4_1d2d_histplot_rotate_z_cb.checked());
  EXPECT_TRUE(app->legacy_3d.opengl_autospin.checked());
  EXPECT_EQ(host.frames, frames + 1);
  o.enable_3d_rotation_button.click();
  for (platform::CheckBox* c : app->legacy_3d.autorotate_boxes()) EXPECT_TRUE(c->checked()) << c->name();
}

TEST_F(InstanceOpsTest, UrchinPollingBoundsTheFacetChoiceAndShowsTheCount) {
  Older3dPages& o = app->vis3d.older;
  o.opengl_gs_hist.set_checked(true);
  urchin_controls_checks(*app);
  EXPECT_TRUE(o.opengl_hist_cb2.checked());  // the two boxes mirror each other
  o.opengl_facets_combo.set_selected_index(4);  // 20 degrees
  urchin_controls_checks(*app);
  EXPECT_EQ(o.opengl_gs_angle.value(), 80);
  EXPECT_EQ(o.opengl_gs_accep_angle.text(), "20");
  EXPECT_EQ(o.opengl_facets.text(), std::to_string(gsphere_points(20.0f)));
  // The histograms are out of date.
  EXPECT_FALSE(o.opengl_gs_hist.checked());
  EXPECT_FALSE(o.opengl_gs_hist.enabled());
  EXPECT_FALSE(o.opengl_hist_cb2.enabled());
  EXPECT_TRUE(o.opengl_view_coverage.checked());
  EXPECT_TRUE(o.opengl_gs_show_actual.checked());
  o.opengl_facets_combo.set_selected_index(-1);
  urchin_controls_checks(*app);
  EXPECT_EQ(o.opengl_facets_combo.selected_index(), 0);
  EXPECT_EQ(o.opengl_gs_angle.value(), 360);
  o.opengl_gs_angle.set_value(0);
  urchin_controls_checks(*app);
  EXPECT_EQ(o.opengl_facets.text(), "0");
  o.opengl_gs_hist_bins.set_value(7);
  o.opengl_urchin_offset_rot_y.set_value(-125);
  urchin_controls_checks(*app);
  EXPECT_EQ(o.opengl_gs_hist_bins_tb.text(), "70");
  EXPECT_EQ(o.opengl_urchin_offset_rot_y_tb.text(), "-12.5");
  o.gsphere_create_urchin.set_enabled(true);
  o.opengl_gsphere_source.set_selected_index(2);
  o.opengl_discs.set_checked(true);
  app->mainloop.values_slider_movement_only = false;
  urchin_controls_checks(*app);
  EXPECT_FALSE(o.gsphere_create_urchin.enabled());
  EXPECT_EQ(o.urchin_display_val["opengl_discs"], 1);
  EXPECT_TRUE(app->mainloop.values_slider_movement_only);
}

// The older builders' controls: their first values, and the cached value each pass takes after a
// change (the builders read only the caches).
TEST_F(InstanceOpsTest, OlderBuilderControlsStartAtTheirFirstValuesAndTheirCachesFollowThem) {
  Older3dPages& o = app->vis3d.older;
  Legacy3dControls& l = app->legacy_3d;
  EXPECT_EQ(o.nop_red_tb.text(), "255");
  EXPECT_EQ(o.nop_green_tb.text(), "255");
  EXPECT_EQ(o.nop_blue_tb.text(), "255");
  EXPECT_EQ(o.osphere_col_R_start_tb.text(), "0");
  EXPECT_EQ(o.osphere_col_R_stop_tb.text(), "1");
  EXPECT_EQ(o.sky_scraper_calculate.text(), "Calculate");
  EXPECT_EQ(o.sky_scraper_calculate.back_colour(), (platform::Colour{0, 255, 0}));
  EXPECT_EQ(o.sky_scraper_vector_select.items().size(), 9u);
  EXPECT_EQ(o.combo_data_set.items().size(), 9u);
  EXPECT_EQ(o.opengl_osphere_col_by_combo.items(), legacy_osphere_colour_names());
  EXPECT_EQ(o.opengl_distance_selection.items().size(), 10u);  // the unit sphere and nine channels
  // No two-vector table is made: choosing a reference from it is greyed and says why.
  for (const platform::Control* c : {static_cast<const platform::Control*>(&o.two_vec_diff_enable_cb),
                                     static_cast<const platform::Control*>(&o.two_vec_diff_select_combo)}) {
    EXPECT_FALSE(c->enabled()) << c->name();
    EXPECT_TRUE(c->tool_tip().starts_with("Does nothing: no two-vector table")) << c->tool_tip();
  }
  // The sky-scraper colour map moved to the sky-scraper page.
  EXPECT_EQ(app->vis3d.opengl_dubai_colourmap.placement().parent, kVis3dSkyScraperPage);

  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<int()> cached;
    int expected;
  };
  const std::vector<Case> cases = {
      {"urchins_select", [&] { o.urchins_select.set_selected_index(1); }, [&] { return o.urchins_select_val; }, 1},
      {"opengl_dot_data", [&] { o.opengl_dot_data.set_checked(true); }, [&] { return int(o.opengl_dot_data_val); }, 1},
      {"opengl_dot_data_angle", [&] { o.opengl_dot_data_angle.set_value(33); },
       [&] { return o.opengl_dot_data_angle_val; }, 33},
      {"combo_data_set", [&] { o.combo_data_set.set_selected_index(4); }, [&] { return o.combo_data_set_val; }, 4},
      {"opengl_separate_loops", [&] { o.opengl_separate_loops.set_checked(true); },
       [&] { return int(o.opengl_separate_loops_val); }, 1},
      {"sky_scraper_vector_select", [&] { o.sky_scraper_vector_select.set_selected_index(8); },
       [&] { return o.sky_scraper_vector_select_val; }, 8},
      {"opengl_solid_sphere_resolution", [&] { o.opengl_solid_sphere_resolution.set_value(100); },
       [&] { return o.opengl_solid_sphere_resolution_val; }, 100},
      {"opengl_solid_sphere_size", [&] { o.opengl_solid_sphere_size.set_value(150); },
       [&] { return o.opengl_solid_sphere_size_val; }, 150},
      {"opengl_even_sphere_log", [&] { o.opengl_even_sphere_log.set_checked(true); },
       [&] { return int(o.opengl_even_sphere_log_val); }, 1},
      {"opengl_distance_selection", [&] { o.opengl_distance_selection.set_selected_index(3); },
       [&] { return o.opengl_distance_selection_val; }, 3},
      {"opengl_osphere_col_by_combo", [&] { o.opengl_osphere_col_by_combo.set_selected_index(7); },
       [&] { return o.opengl_osphere_col_by_combo_val; }, 7},
      {"opengl_ball_which", [&] { l.opengl_ball_which.set_selected_index(2); }, [&] { return l.opengl_ball_which_val; },
       2},
      {"opengl_ball_height", [&] { l.opengl_ball_height.set_selected_index(5); },
       [&] { return l.opengl_ball_height_val; }, 5},
      {"opengl_ball_radius", [&] { l.opengl_ball_radius.set_value(300); }, [&] { return l.opengl_ball_radius_val; },
       300},
      {"opengl_ball_opacity", [&] { l.opengl_ball_opacity.set_value(40); }, [&] { return l.opengl_ball_opacity_val; },
       40},
      {"opengl_ball_monocol_slider", [&] { l.opengl_ball_monocol_slider.set_value(900); },
       [&] { return l.opengl_ball_monocol_slider_val; }, 900},
      {"opengl_ball_colour_cb", [&] { l.opengl_ball_colour_cb.set_checked(true); },
       [&] { return int(app->vis3d.opengl_ball_colour_cb_val); }, 1},
  };
  int ball_colours = 0;
  app->vis3d.calculate_opengl_ball_colour_array = [&](App&) { ++ball_colours; };
  for (const Case& c : cases) {
    c.change();
    urchin_controls_checks(*app);
    EXPECT_EQ(c.cached(), c.expected) << c.name;
  }
  // Every ball setting the colours read made them again, once each.
  EXPECT_EQ(ball_colours, 6);
}

TEST_F(InstanceOpsTest, AnOlderBuilderButtonRunsItsHandlerOrSaysOnTheConsoleThatItIsNotThere) {
  Older3dPages& o = app->vis3d.older;
  int without_handler = 0;
  for (const Older3dPages::HookedButton& h : o.hooked_buttons()) {
    *h.handler = nullptr;  // as before its builder is there
    ++without_handler;
    const std::size_t before = app->console.total_lines();
    h.button->set_enabled(true);  // "Create urchin" waits for the magnitudes
    h.button->click();
    ASSERT_EQ(app->console.total_lines(), before + 1) << h.button->name();
    EXPECT_NE(app->console.lines().back().find(h.button->text()), std::string::npos) << h.button->name();
  }
  EXPECT_GT(without_handler, 0);
  int runs = 0;
  o.nop_capture_Click = [&](App&) { ++runs; };
  const std::size_t before = app->console.total_lines();
  o.nop_capture.click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(app->console.total_lines(), before);
}

TEST_F(InstanceOpsTest, TheGridExportWritesTheRangesAndCountsAndAFailedWriteKeepsTheCounter) {
  Older3dPages& o = app->vis3d.older;
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("seal");
  app->display.split_counter.set_text("3");
  o.opengl_1d2d_histplot_x_bins = 2;
  o.opengl_1d2d_histplot_y_bins = 1;
  o.opengl_1d2d_hist_graph_array = {4, 5};
  o.opengl_box4_1d2d_histplot_x_AR_start.set_text("zz");
  o.opengl_box4_1d2d_histplot_x_AR_stop.set_text("2.5");
  const std::filesystem::path path = dir.path() / "2d_histogram_grid_seal_data_3.csv";
  ASSERT_EQ(histogram_grid_path(*app), path);
  ASSERT_TRUE(opengl_2dhist_export_csv_Click(*app));
  // No histogram was built over the split: its full-dataset block is empty.
  EXPECT_EQ(read(path), "Histogram x start/stop,0,2.5\n4,5,\n\nNormalised to full dataset\nHistogram x start/stop,0,0\n0,0,\n");
  EXPECT_EQ(o.opengl_box4_1d2d_histplot_x_AR_start.text(), "0");  // the unparsable box written back
  EXPECT_EQ(app->display.split_counter.text(), "4");
  EXPECT_EQ(o.opengl_2dhist_export_csv.back_colour(), (platform::Colour{0, 255, 0}));
  // An existing file is replaced only after a yes; a no writes nothing and keeps the counter.
  app->display.split_counter.set_text("3");
  o.opengl_1d2d_hist_graph_array = {6, 7};
  dialogs.yes_no_answers.push_back(false);
  EXPECT_FALSE(opengl_2dhist_export_csv_Click(*app));
  EXPECT_TRUE(dialogs.was_shown("Overwrite existing frequency histogram file? (" + path.string() + ")"));
  EXPECT_EQ(read(path).substr(0, 33), "Histogram x start/stop,0,2.5\n4,5,");
  EXPECT_EQ(app->display.split_counter.text(), "3");
  EXPECT_EQ(o.opengl_2dhist_export_csv.back_colour(), (platform::Colour{255, 0, 0}));
  dialogs.yes_no_answers.push_back(true);
  EXPECT_TRUE(opengl_2dhist_export_csv_Click(*app));
  EXPECT_EQ(read(path).substr(0, 33), "Histogram x start/stop,0,2.5\n6,7,");
  // A folder that cannot be written: reported, no file, no balloon, the counter kept.
  app->io.textBox3.set_text((dir.path() / "missing" / "deeper").string());
  dialogs.clear();
  EXPECT_FALSE(opengl_2dhist_export_csv_Click(*app));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  EXPECT_EQ(app->display.split_counter.text(), "4");
  EXPECT_FALSE(dialogs.messages().empty());
  // The dialog said only "Disk full?" while the console knew the cause.
  EXPECT_TRUE(dialogs.was_shown("File creation error: No such file or directory"));
  for (const auto& s : dialogs.shown) EXPECT_NE(s.text, "File(s) created");
}

}  // namespace
}  // namespace trevant

namespace trevant {
namespace {

// The copy writes each byte once, without a zeroing pass first: pools the source lacks must
// still come out zero, or a copy would show the slot's stale histogram beside its points.
TEST(InstancePoolsCopy, EveryPoolOfTheTargetIsCopiedOrZeroed) {
  InstancePools from, to;
  std::string failed;
  from.provide(pool_needs(2), 2, failed);
  for (std::size_t i = 0; i < 6; ++i) from.new_3d_data_array[i] = 1.0 + static_cast<double>(i);
  to.provide(pool_needs(4), 5, failed);
  to.provide(pool_needs(2), 5, failed);
  for (std::size_t i = 0; i < to.bin_heights.size(); i += 1000) to.bin_heights[i] = 9;
  for (std::size_t i = 0; i < 15; ++i) to.new_3d_data_array[i] = 9;
  copy_instance_pools(from, to, failed);
  EXPECT_EQ(to.rows, 2);
  ASSERT_EQ(to.new_3d_data_array.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(to.new_3d_data_array[i], from.new_3d_data_array[i]);
  for (std::size_t i = 0; i < to.bin_heights.size(); ++i) ASSERT_EQ(to.bin_heights[i], 0.0) << i;
}

}  // namespace
}  // namespace trevant
