// The scene answers the hand, on a headless application object through the mouse handlers: the
// full-window button leaves the view as it found it, a right click on the backdrop releases the
// engaged instance, a drag turns the types drawn by three angles, a morph keeps the loop awake,
// and the information layers (notices, the instance box, the wheel-sensitivity line, the strip's
// bookmark read-out) light under the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "app/data_store.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "app/mainloop_state.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "app/render_state.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_info_gl.h"
#include "render/frame/scene_panels.h"
#include "render/frame/scene_places.h"
#include "render/frame/strip_geometry.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_fixture.h"
#include "scene_input/scene_input.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/builders/sweep.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_hand_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

class SceneHandTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    show_scene();
  }
  SceneMouse global_button(int k, unsigned buttons = kMouseLeft) {
    const ScenePt c = SceneFixture::global_button(k);
    const int w = app->render.opengl_3d_width_val, h = app->render.opengl_3d_height_val;
    return px(static_cast<int>(std::lround(c.x * h / 3.0 + w / 2.0)), static_cast<int>(std::lround(h / 2.0 - c.y * h / 3.0)),
              buttons);
  }
  void drag(const SceneMouse& from, int dx, int dy) {
    panel1_MouseDown(*app, from);
    for (int step = 1; step <= 5; ++step) {
      SceneMouse m = from;
      m.x += dx * step / 5;
      m.y += dy * step / 5;
      panel1_MouseMove(*app, m);
    }
    SceneMouse end = from;
    end.x += dx;
    end.y += dy;
    panel1_MouseUp(*app, end);
  }
};

TEST_F(SceneHandTest, TheFullWindowButtonClickedTwiceShowsThePageControlsAgainAndKeepsTheView) {
  platform::Control* tabs = app->controls.find("tabControl1");
  platform::Control* show = app->controls.find("go_3d");
  ASSERT_NE(tabs, nullptr);
  ASSERT_NE(show, nullptr);
  ASSERT_TRUE(tabs->visible());

  click(global_button(0));
  EXPECT_TRUE(app->render.full_opengl);
  EXPECT_FALSE(tabs->visible());
  EXPECT_FALSE(show->visible());
  EXPECT_TRUE(app->render.render3d);
  EXPECT_EQ(app->main_window.opengl_panel_cover.placement().y, 2);

  click(global_button(0));
  EXPECT_FALSE(app->render.full_opengl);
  EXPECT_TRUE(tabs->visible());
  EXPECT_TRUE(show->visible());
  EXPECT_TRUE(app->main_window.opengl_panel_cover.visible());
  EXPECT_TRUE(app->render.render3d);
  EXPECT_EQ(app->main_window.opengl_panel_cover.placement().y, 212);
}

TEST_F(SceneHandTest, ARightClickOnTheBackdropReleasesTheEngagedInstanceAndTheDesignerThenAnswers) {
  ASSERT_TRUE(create_at(2, 300, 250));
  ASSERT_EQ(app->vis3d.which_3d_engaged, 1);
  click(global_button(2));
  ASSERT_TRUE(app->render.scene.which_3d_enable_colourmap_designer);
  const Rect store = designer_button_rect(0, false);
  const SceneMouse on_store = at({(store.x0 + store.x1) / 2, (store.y0 + store.y1) / 2});
  panel1_MouseMove(*app, on_store);
  EXPECT_FALSE(app->render.scene.which_3d_colourmap_designer_store_map_ready) << "answers while engaged";

  // Far from the instance, under the designer's map and above the strip's place.
  click(px(kW / 2, kH - 20, kMouseRight));
  EXPECT_EQ(app->vis3d.which_3d_engaged, 0);
  EXPECT_TRUE(app->vis3d.scene.which_3d_main_menu);  // the add menu opens there too
  click(px(kW / 2, kH - 20, kMouseRight));
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);

  panel1_MouseMove(*app, on_store);
  EXPECT_TRUE(app->render.scene.which_3d_colourmap_designer_store_map_ready);
  // A left click on the instance engages it again.
  click(px(viz(0).screen_x, viz(0).screen_y, kMouseLeft));
  EXPECT_EQ(app->vis3d.which_3d_engaged, 1);
}

TEST_F(SceneHandTest, ADragTurnsEachTypeDrawnByItsThreeAnglesAndTheTurnItIsDrawnWith) {
  for (const int type : {4, 6, 7, 9}) {
    ASSERT_TRUE(create_at(type, kW / 2, kH / 2)) << type;
    const int k = app->vis3d.myVizCreated - 1;
    Visualisation& v = viz(k);
    app->vis3d.which_3d_engaged = k + 1;
    const Matrix4f before = instance_turn(v);
    drag(px(v.screen_x, v.screen_y, kMouseLeft), 40, 20);
    EXPECT_NE(instance_turn(v), before) << "type " << type;
    EXPECT_NEAR(v.rotation_angles[1], -10.0f, 1e-4) << "type " << type;  // a quarter degree per pixel across
    EXPECT_NEAR(v.rotation_angles[0], 5.0f, 1e-4) << "type " << type;
    app->vis3d.myVizCreated = 0;  // the next alone in the scene
    app->vis3d.which_3d_engaged = 0;
  }
}

TEST_F(SceneHandTest, AMorphInProgressKeepsTheLoopAwakeUntilItEnds) {
  ASSERT_TRUE(create_at(3, kW / 2, kH / 2));
  EXPECT_TRUE(morph_in_progress(*app));
  int passes = 0;
  while (morph_in_progress(*app) && passes < 100) {
    check_3d_transitions(*app);
    ++passes;
  }
  EXPECT_FALSE(morph_in_progress(*app));
  EXPECT_LE(passes, 50);
}

TEST_F(SceneHandTest, ColourBarOnShowsTheBarOfEveryTypeButADeadReckoningTrackNotColouredByAltitude) {
  Visualisation v;
  v.created = true;
  v.toggle_view_colourmap = true;
  for (int type = 1; type <= 16; ++type) {
    v.type = type;
    EXPECT_EQ(shows_colour_bar(v), type != 11) << type;
  }
  // A track coloured from its map shows it (the dead-reckoning tests reach that through its rows).
}

TEST_F(SceneHandTest, HoveringANoticeIconShowsItsFullTextAndAnotherInstanceShowsItsBox) {
  ASSERT_TRUE(create_at(2, 300, 250));
  ASSERT_TRUE(create_at(6, 800, 250));  // engaged: the rotation notice
  ASSERT_EQ(app->vis3d.which_3d_engaged, 2);
  const double xl0 = -((kW / 2) / static_cast<double>(kH)) * 3, yt0 = ((kH / 2) / static_cast<double>(kH)) * 3;
  const Rect icon = notice_icon(xl0 + 0.08, yt0, 0.24);
  panel1_MouseMove(*app, at({(icon.x0 + icon.x1) / 2, (icon.y0 + icon.y1) / 2}));
  EXPECT_TRUE(app->render.scene.which_3d_bkgd2c_ready);
  panel1_MouseMove(*app, px(5, kH - 5));
  EXPECT_FALSE(app->render.scene.which_3d_bkgd2c_ready);

  panel1_MouseMove(*app, px(viz(0).screen_x, viz(0).screen_y));
  EXPECT_EQ(app->render.scene.which_3d_selected, 1);
  panel1_MouseMove(*app, px(viz(1).screen_x, viz(1).screen_y));
  EXPECT_EQ(app->render.scene.which_3d_selected, 0) << "the engaged instance's box covers its own picture";
}

TEST_F(SceneHandTest, HoveringTheMouseSensitivityRowShowsTheWheelSensitivityLine) {
  ASSERT_TRUE(create_at(2, 300, 250));
  const std::vector<MenuRow> rows = engaged_menu_rows(*app, scene_half_width(kW, kH));
  const MenuRow* sense = nullptr;
  for (const MenuRow& r : rows)
    if (r.text.starts_with("Mouse sensitivity")) sense = &r;
  ASSERT_NE(sense, nullptr);
  panel1_MouseMove(*app, at({sense->box.cx, sense->box.cy}));
  EXPECT_TRUE(app->render.scene.which_3d_adjust_wheel_sensitivity);
  panel1_MouseMove(*app, px(5, kH - 5));
  EXPECT_FALSE(app->render.scene.which_3d_adjust_wheel_sensitivity);
}

TEST_F(SceneHandTest, AutoRotateOnTurnsTheInstanceEachPassAndKeepsTheLoopAwakeUntilOff) {
  ASSERT_TRUE(create_at(2, 300, 250));
  const std::vector<MenuRow> rows = engaged_menu_rows(*app, scene_half_width(kW, kH));
  SceneMouse on_row{};
  for (const MenuRow& r : rows)
    if (r.text.starts_with("Auto rotate")) on_row = at({r.box.cx - 0.2, r.box.cy}, kMouseLeft);
  EXPECT_FALSE(auto_motion_on(*app));
  click(on_row);
  ASSERT_TRUE(viz(0).auto_rotate);
  EXPECT_TRUE(auto_motion_on(*app));
  const Matrix4f before = viz(0).rotation_matrix;
  const int frames = host.frames;
  advance_auto_motion(*app);
  EXPECT_NE(viz(0).rotation_matrix, before);
  EXPECT_EQ(host.frames - frames, 1);
  click(on_row);
  EXPECT_FALSE(auto_motion_on(*app));
}

TEST_F(SceneHandTest, AutoSpinTicksTurnEveryInstanceByTheThreeRates) {
  ASSERT_TRUE(create_at(2, 300, 250));
  ASSERT_TRUE(create_at(4, 800, 250));
  app->render.opengl_autospin_y_tb.set_text("2");
  app->legacy_3d.opengl_autospin.set_checked(true);
  const Matrix4f ball = viz(0).rotation_matrix;
  const float angle = viz(1).rotation_angles[1];
  call_3d_render_routine(*app);
  EXPECT_NE(viz(0).rotation_matrix, ball);
  EXPECT_NEAR(viz(1).rotation_angles[1], angle + 2.0f, 1e-4);
  app->legacy_3d.opengl_autospin.set_checked(false);
}

TEST_F(SceneHandTest, ARowWithoutEffectIgnoresTheClickAndSaysWhyOnItsHelpLine) {
  ASSERT_TRUE(create_at(3, 300, 250));
  const std::vector<MenuRow> rows = engaged_menu_rows(*app, scene_half_width(kW, kH));
  const MenuRow* cogs = nullptr;
  for (const MenuRow& r : rows)
    if (r.text.starts_with("Cogs")) cogs = &r;
  ASSERT_NE(cogs, nullptr);
  ASSERT_FALSE(cogs->table_entry->no_effect.empty());
  EXPECT_EQ(no_effect_help(*cogs->table_entry), "No effect yet: " + std::string(cogs->table_entry->no_effect));
  const bool was = viz(0).cogs;
  click(at({cogs->box.cx - 0.2, cogs->box.cy}, kMouseLeft));
  EXPECT_EQ(viz(0).cogs, was);
}

TEST_F(SceneHandTest, TheStripsRightHandButtonsStayClearOfTheEngagedInstancesMenu) {
  ASSERT_TRUE(create_at(2, 300, 250));
  click(global_button(10));  // the 2-D strip
  ASSERT_TRUE(app->builders.which_3d_show_2d_trace);
  const StripFrame f = strip_frame(kW, kH);
  const std::vector<MenuRow> rows = engaged_menu_rows(*app, scene_half_width(kW, kH));
  ASSERT_FALSE(rows.empty());
  for (int k = 0; k < kStripButtons; ++k) {
    const auto b = static_cast<StripButton>(k);
    if (b == StripButton::GraphControls) continue;  // the left-hand one
    const Rect button = strip_button_rect(b, f, true);
    for (const MenuRow& r : rows) {
      const Rect row = r.box.bounds();
      const bool overlap = row.x0 < button.x1 && button.x0 < row.x1 && row.y0 < button.y1 && button.y0 < row.y1;
      EXPECT_FALSE(overlap) << "strip button " << k << " under row " << r.text;
    }
  }
}

TEST_F(SceneHandTest, DraggingARotationCorrectionInstanceReadsOutItsCorrectionAngles) {
  ASSERT_TRUE(create_at(12, kW / 2, kH / 2));
  ASSERT_EQ(viz(0).correction_angles, (std::array<float, 3>{0, 0, 0}));
  drag(px(viz(0).screen_x, viz(0).screen_y, kMouseLeft), 60, 0);  // across: a turn about the vertical
  EXPECT_GT(std::abs(viz(0).correction_angles[1]), 1.0f);
  EXPECT_EQ(rotation_correction_line(viz(0).correction_angles).find("Xcorr "), 0u);
}

TEST_F(SceneHandTest, AnAltDragLeavesTheInstanceTurningAndARightClickOnItsCentreStopsIt) {
  ASSERT_TRUE(create_at(2, 400, 250));
  SceneMouse from = px(viz(0).screen_x, viz(0).screen_y, kMouseLeft);
  from.alt = true;
  drag(from, 10, 0);
  EXPECT_TRUE(viz(0).auto_rotate);
  click(px(viz(0).screen_x, viz(0).screen_y, kMouseRight));
  EXPECT_FALSE(viz(0).auto_rotate);
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
  // A plain drag leaves it still.
  drag(px(viz(0).screen_x, viz(0).screen_y, kMouseLeft), 10, 0);
  EXPECT_FALSE(viz(0).auto_rotate);
}

TEST_F(SceneHandTest, CtrlShiftWheelWithAnInstanceEngagedStepsTheFontSizeWithinItsRange) {
  ASSERT_TRUE(create_at(2, 400, 250));
  SceneMouse m = px(700, 400);
  m.ctrl = m.shift = true;
  const float size = app->render.scene.which_3d_font_size;
  m.wheel_steps = 2;
  panel1_MouseWheel(*app, m);
  EXPECT_NEAR(app->render.scene.which_3d_font_size, size + 0.04f, 1e-5);
  m.wheel_steps = -100;
  panel1_MouseWheel(*app, m);
  EXPECT_NEAR(app->render.scene.which_3d_font_size, 0.1f, 1e-6);
}

TEST_F(SceneHandTest, HoveringABookmarksBandInTheStripShowsItsReadOut) {
  constexpr int kEvents = 1000;
  DataStore& st = app->store;
  st.target_events = kEvents;
  st.events_per_file = kEvents;
  st.initial_events_per_file = kEvents;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * kEvents);
  app->mainloop.Left_extreme_value = 0;
  app->mainloop.Right_extreme_value = kEvents - 1;
  Bookmark mark;
  mark.start = 300;
  mark.stop = 419;
  mark.category = 2;
  app->bookmarks.store.items.push_back(mark);
  for (int i = 300; i < 420; ++i) st.at(CH_BOOKMARK_NUMBER, i) = 1;
  click(global_button(10));  // the 2-D strip
  ASSERT_TRUE(app->builders.which_3d_show_2d_trace);
  const Strip2dState& s = app->render.strip;
  const StripFrame f = strip_frame(kW, kH);
  const double x = strip_x0(f.a, s._3d_2d_trace_width, s._3d_2d_trace_left) +
                   strip_scale(f.a, s._3d_2d_trace_width) * strip_u(360, 0, kEvents - 1);
  const double y = (s._3d_bookmarks_end1 + s._3d_bookmarks_end2) / 2;
  panel1_MouseMove(*app, at({x, y}));
  ASSERT_TRUE(s.bookmark_2d_indicator_found);
  EXPECT_EQ(s.bookmark_2d_indicator_value, 0);
  EXPECT_EQ(s.bookmark_2d_indicator_category, 2);
  EXPECT_EQ(s.bookmark_2d_indicator_start, 300);
  EXPECT_EQ(s.bookmark_2d_indicator_stop, 419);
  // The drawn read-out counts the bookmark's events from 1 at both ends, in the split and in the
  // file, as the bookmark list does ("864 - 51892" beside "864 - 51891" misread the bookmark).
  const std::vector<std::string> lines = bookmark_readout_lines(s, app->bookmarks.bookmark_category_names, 25, 1);
  EXPECT_EQ(lines[2], "Event number in split: 301 - 420");
  EXPECT_EQ(lines[4], "Event total number: 301 - 420");
  EXPECT_NE(bookmark_list_line(0, mark, kEvents).find("Event 301 to 420"), std::string::npos);
  // Off the band, or over events without a bookmark: no read-out.
  panel1_MouseMove(*app, at({x, y + 0.3}));
  EXPECT_FALSE(s.bookmark_2d_indicator_found);
  panel1_MouseMove(*app, at({strip_x0(f.a, s._3d_2d_trace_width, s._3d_2d_trace_left) +
                                 strip_scale(f.a, s._3d_2d_trace_width) * strip_u(800, 0, kEvents - 1),
                             y}));
  EXPECT_FALSE(s.bookmark_2d_indicator_found);
}

// Regression: the band started above the strip, in the scene, so the calibration screen's
// Alt + right click on it missed until its height was changed.
TEST_F(SceneHandTest, TheBookmarkBandLiesInTheStripAndAnAltRightClickThereSelectsItsBookmark) {
  constexpr int kEvents = 1000;
  DataStore& st = app->store;
  st.total_events = st.target_events = st.events_per_file = st.initial_events_per_file = kEvents;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * kEvents);
  app->mainloop.split_loaded_tb_value = 1;
  app->mainloop.Left_extreme_value = 0;
  app->mainloop.Right_extreme_value = kEvents - 1;
  Bookmark mark;
  mark.start = 300;
  mark.stop = 419;
  app->bookmarks.store.items.push_back(mark);
  for (int i = 300; i < 420; ++i) st.at(CH_BOOKMARK_NUMBER, i) = 1;
  click(global_button(10));  // the 2-D strip
  click(global_button(6));   // "Initiate magnetometer correction algorithm": the bookmark screen
  ASSERT_TRUE(app->builders.which_3d_show_2d_trace);
  ASSERT_TRUE(app->render.scene.which_3d_mag_corr_bm_selection);
  const Strip2dState& s = app->render.strip;
  ASSERT_FALSE(s.which_3d_bookmarks_adjust_height);  // the height button untouched
  const std::vector<BandRun> runs = bookmark_band_runs(st.channel(CH_BOOKMARK_NUMBER), 0, kEvents - 1);
  ASSERT_EQ(runs.size(), 1u);
  const Rect band = bookmark_band_rect(strip_frame(kW, kH), s, runs[0], 0, kEvents - 1);
  // Between the view bar and the top of the white lines, as drawn.
  EXPECT_GE(band.y0, kViewBarTop);
  EXPECT_LE(band.y1, std::max(s._3d_white_lines_end1, s._3d_white_lines_end2));
  SceneMouse m = at({(band.x0 + band.x1) / 2, (band.y0 + band.y1) / 2}, kMouseRight);
  m.alt = true;
  panel1_MouseDown(*app, m);
  panel1_MouseUp(*app, m);
  EXPECT_NE(app->bookmarks.store.items[0].selected_mag_correction, 0);
}

TEST_F(SceneHandTest, ANewInstancesRotationSphereIsGreyNotBlack) {
  ASSERT_TRUE(create_at(2, 300, 250));
  EXPECT_GT(viz(0).grey_level, 0);
}

// A move that lights nothing new draws no frame; one that lights or darkens a hover draws one. The
// parallel coordinates' lines are the ones built, whatever the moves and frames.
TEST_F(SceneHandTest, APointerMoveDrawsAFrameOnlyWhenItChangesWhatIsShown) {
  constexpr int kEvents = 500;
  DataStore& st = app->store;
  st.target_events = st.events_per_file = st.initial_events_per_file = kEvents;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * kEvents);
  for (int i = 0; i < kEvents; ++i)
    for (int c : {CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_MAG_X, CH_MAG_Y, CH_MAG_Z})
      st.at(c, i) = static_cast<std::int32_t>((i * (c + 7)) % 4096);
  app->mainloop.Left_extreme_value = 0;
  app->mainloop.Right_extreme_value = kEvents - 1;
  ASSERT_TRUE(create_at(kParallelCoordinatesType, 300, 250));
  rebuild_tracking_instances(*app, SweepVariant::ViewChange);  // as a move of the view builds them
  ASSERT_GT(viz(0).parallel_vertex_count, 0);
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);  // the loop's passes
  ASSERT_FALSE(morph_in_progress(*app));

  panel1_MouseMove(*app, px(1000, 470));  // the mouse in the window, over the backdrop
  SceneMouse beside_button = global_button(3, 0);
  beside_button.x += 1;
  const struct {
    const char* what;
    SceneMouse m;
    int frames;
  } moves[] = {
      {"over the backdrop again", px(1010, 480), 0},
      {"onto a global button", global_button(3, 0), 1},
      {"within the same button", beside_button, 0},
      {"off the button, onto the backdrop", px(1000, 470), 1},
      {"over the backdrop once more", px(990, 475), 0},
  };
  for (const auto& mv : moves) {
    const int frames = app->render.frames_drawn;
    panel1_MouseMove(*app, mv.m);
    EXPECT_EQ(app->render.frames_drawn - frames, mv.frames) << mv.what;
    EXPECT_EQ(app->render.mouse_move, 0) << mv.what << ": no frame left owed to the timer";
  }
  // With the cursor shown (Ctrl + click on the text-colour button) every move draws it anew.
  SceneMouse ctrl_click = global_button(1);
  ctrl_click.ctrl = true;
  click(ctrl_click);
  ASSERT_TRUE(app->render.scene.show_3d_cursor);
  panel1_MouseMove(*app, px(1000, 470));
  const int frames = app->render.frames_drawn;
  panel1_MouseMove(*app, px(1001, 471));
  EXPECT_EQ(app->render.frames_drawn - frames, 1) << "the cursor follows the mouse";

  Visualisation fresh_v = viz(0);
  ParallelLines fresh;
  build_parallel_coords(split_of(*app), fresh_v.start_event, fresh_v.stop_event, fresh_v, fresh);
  EXPECT_EQ(app->builders.parallel.parallel_coords, fresh.parallel_coords);
  EXPECT_EQ(app->builders.parallel.parallel_coords_c, fresh.parallel_coords_c);
  EXPECT_EQ(viz(0).parallel_vertex_count, fresh_v.parallel_vertex_count);
}

namespace {
bool meets(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
Rect grown(const Rect& r, double by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }
}  // namespace

// Regression: the tag of an instance at the top left lay over the notices there, the tag of an
// instance lay over the instance above it, and a tag lowered below the global buttons' bar lay on
// its own instance's axis labels: each hid the other's text.
TEST_F(SceneHandTest, NameTagsKeepClearOfTheNoticesAndOfTheOtherInstances) {
  const double left = -scene_half_width(kW, kH);
  // Each made clear of the others, then moved where the tags would meet.
  const int below = make_from_add_menu(2, {left + 1.6, -0.2});
  move_engaged_to({left + 1.6, -0.2});
  const int above = make_from_add_menu(7, {left + 1.6, 0.9});
  move_engaged_to({left + 1.6, 0.9});
  const int corner = make_from_add_menu(7, {left + 0.5, 1.2});  // engaged: "Notice (rotation)" too
  move_engaged_to({left + 0.5, 1.2});
  const std::vector<Rect> notices = drawn_notice_areas(*app, kW, kH);
  ASSERT_EQ(notices.size(), 2u);  // data tracking, rotation
  const std::vector<ScenePt> tags = drawn_name_tag_places(*app, kW, kH);
  const auto tag = [&](int i, ScenePt c) { return name_tag_rect(i, viz(i), c); };
  const auto on_notice = [&](const Rect& r) {
    return std::any_of(notices.begin(), notices.end(), [&](const Rect& n) { return meets(r, n); });
  };
  // As the tags were placed, above their instances (the top ones lowered onto their own labels).
  ASSERT_TRUE(on_notice(tag(corner, name_tag_centre(viz(corner)))));
  ASSERT_TRUE(meets(tag(below, name_tag_centre(viz(below))), instance_area(viz(above))));
  ASSERT_TRUE(meets(tag(above, name_tag_centre(viz(above))), instance_area(viz(above))));
  for (int i = 0; i < app->vis3d.myVizCreated; ++i) {
    const Rect r = tag(i, tags[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(on_notice(r)) << i;
    for (int j = 0; j < app->vis3d.myVizCreated; ++j)
      if (j != i || std::abs(tags[static_cast<std::size_t>(i)].y - name_tag_centre(viz(i)).y) > 1e-9) {
        EXPECT_FALSE(meets(r, instance_area(viz(j)))) << i << " on " << j;
      }
    EXPECT_LT(std::abs(tags[static_cast<std::size_t>(i)].x - viz(i).pos_x), 1.6) << i;  // still by its instance
  }
}

// "Line up" laid the name tags over the 2-D strip at the bottom and over one another: the tags
// and the strip's traces hid each other.
TEST_F(SceneHandTest, LinedUpNameTagsKeepClearOfTheStripAndOfEachOther) {
  for (const int type : {2, 7, 2, 7, 2, 7}) ASSERT_TRUE(create_at(type, 300, 250));
  click(global_button(10));  // the 2-D strip
  ASSERT_TRUE(app->builders.which_3d_show_2d_trace);
  click_menu_row("Line up");
  const int n = app->vis3d.myVizCreated;
  ASSERT_EQ(n, 6);
  const std::vector<ScenePt> tags = drawn_name_tag_places(*app, kW, kH);
  const std::array<Rect, 2> strip = strip_taken_areas(strip_frame(kW, kH), app->render.strip);
  for (int i = 0; i < n; ++i) {
    const Rect r = name_tag_rect(i, viz(i), tags[static_cast<std::size_t>(i)]);
    for (const Rect& s : strip) EXPECT_FALSE(meets(r, s)) << i;
    for (int j = 0; j < i; ++j) EXPECT_FALSE(meets(r, name_tag_rect(j, viz(j), tags[static_cast<std::size_t>(j)]))) << i << " on " << j;
  }
}

// With "Full magnetometry" added to a crowded scene two name tags lay one over the other: a tag with
// no clear place beside its instance stayed where it was, on the tag placed before it. A table of
// crowded scenes (nine instances, the strip shown or not, lined up or not; a scene too full for
// every instance; six as a walk made them, the last engaged with a menu whose short side column
// was taken as reaching down the whole menu, so the tag of the instance below it went across the
// view): no tag lies on another, on a notice or on the strip. Where the scene has room
// (`near`), each tag also lies near its instance (tags stood 200-300 pixels away, kept clear of
// every other instance's whole area) and on no other instance's axis names; and no tag moves
// while the mouse passes over the instances, the menu and the backdrop.
TEST_F(SceneHandTest, NameTagsOfACrowdedSceneNeverLieOnOneAnother) {
  const std::vector<int> nine{1, 2, 3, 4, 5, 7, 8, 10, kFullMagType};
  const std::vector<int> full{2, 7, 2, 7, 2, 7, 2, 7, 2, 7, 2, 7, 2, 7, kFullMagType};
  // The last made engaged: the 3-D histogram, whose menu has a short side column ("Copy limits").
  const std::vector<int> six{2, 3, 4, 7, 5, 8};
  const struct {
    const char* name;
    const std::vector<int>& types;
    bool strip, line_up;
    int width = kW, height = kH;  // "GL width (pixels)" and "GL height (pixels)"
    int grow_first = 0;           // wheel notches over the first instance, made larger
    bool near = false;            // room for every tag near its instance
    std::vector<std::array<int, 2>> at = {};  // where the add menu was opened for each, in pixels
  } scenes[] = {{"nine as made", nine, false, false},
                {"nine, strip shown", nine, true, false},
                {"nine lined up with the strip", nine, true, true},
                {"nine lined up in a view of the walked size", nine, false, true, 1111, 483},
                {"nine as made, in a view of the walked size", nine, false, false, 1111, 483, 0, true},
                {"six as made where a walk made them, the 3-D histogram's menu with its short side column", six, false,
                 false, 1111, 483, 0, true, {{139, 68}, {439, 68}, {709, 58}, {849, 378}, {589, 408}, {239, 418}}},
                {"fifteen: the scene full", full, false, false},
                {"fifteen, strip shown", full, true, false},
                {"nine in a small view", nine, false, false, 500, 250},
                {"fifteen in a small view", full, false, false, 500, 250},
                {"nine, the first grown over the view", nine, false, false, kW, kH, 30},
                {"nine, strip shown, in a view of odd height", nine, true, false, 1111, 483},
                {"fifteen in a view of odd height", full, false, false, 1111, 483}};
  for (const auto& sc : scenes) {
    SCOPED_TRACE(sc.name);
    // A fresh application object for each scene, its view shown at the size typed in.
    test::SceneFixture::SetUp();
    app->render.opengl_3d_width.set_text(std::to_string(sc.width));
    app->render.opengl_3d_height.set_text(std::to_string(sc.height));
    show_scene();
    ASSERT_EQ(app->render.opengl_3d_width_val, sc.width);
    if (sc.strip) {
      click(global_button(10));  // the 2-D strip
      ASSERT_TRUE(app->builders.which_3d_show_2d_trace);
    }
    for (std::size_t t = 0; t < sc.types.size(); ++t) {
      const int type = sc.types[t];
      if (t < sc.at.size())
        ASSERT_TRUE(create_at(type, sc.at[t][0], sc.at[t][1]));
      else
        ASSERT_TRUE(create_at(type, sc.width / 3, sc.height / 2));
      if (app->vis3d.myVizCreated > 1 || sc.grow_first == 0) continue;
      SceneMouse wheel = px(viz(0).screen_x, viz(0).screen_y);
      panel1_MouseMove(*app, wheel);
      wheel.wheel_steps = sc.grow_first;
      const float scale = viz(0).scale;
      panel1_MouseWheel(*app, wheel);
      ASSERT_GT(viz(0).scale, 4 * scale);
    }
    if (sc.line_up) click_menu_row("Line up");
    const int n = app->vis3d.myVizCreated;
    ASSERT_EQ(n, static_cast<int>(sc.types.size()));
    const std::vector<ScenePt> tags = drawn_name_tag_places(*app, sc.width, sc.height);
    std::vector<Rect> fixed = drawn_notice_areas(*app, sc.width, sc.height);
    if (sc.strip) {
      const std::array<Rect, 2> strip = strip_taken_areas(strip_frame(sc.width, sc.height), app->render.strip);
      fixed.insert(fixed.end(), strip.begin(), strip.end());
    }
    // Each tag wholly inside the view and below the global buttons' bar (widened across the view
    // while the strip is shown), so no part of it is hidden.
    const StripFrame frame = strip_frame(sc.width, sc.height);
    const Rect below_the_bar{frame.xl0, -frame.yt0, frame.xr0, frame.yt0 - kGlobalBarDepth};
    for (int i = 0; i < n; ++i) {
      if (!viz(i).show_hide_label) continue;
      const Rect r = name_tag_rect(i, viz(i), tags[static_cast<std::size_t>(i)]);
      constexpr double kRounding = 1e-9;
      EXPECT_TRUE(r.x0 >= below_the_bar.x0 - kRounding && r.x1 <= below_the_bar.x1 + kRounding &&
                  r.y0 >= below_the_bar.y0 - kRounding && r.y1 <= below_the_bar.y1 + kRounding)
          << i << " at " << r.x0 << " " << r.y0 << " " << r.x1 << " " << r.y1 << " in view top " << frame.yt0;
      // Apart from them by the gap, which holds the outlines' smoothed edges and, over a patterned
      // backdrop, the plain ground about each tag.
      const Rect apart = grown(r, kNameTagGap - 1e-9);
      for (const Rect& f : fixed) EXPECT_FALSE(meets(apart, f)) << i;
      for (int j = 0; j < i; ++j)
        EXPECT_FALSE(meets(apart, name_tag_rect(j, viz(j), tags[static_cast<std::size_t>(j)]))) << i << " on " << j;
      if (!sc.near) continue;
      // Near its instance: within twice the reach of its usual place, the bar's lowering aside.
      const ScenePt usual = name_tag_centre(viz(i));
      const ScenePt at = tags[static_cast<std::size_t>(i)];
      EXPECT_LE(std::abs(at.x - usual.x), 2 * kNameTagReach + 1e-9) << i;
      EXPECT_LE(std::abs(at.y - usual.y), 2 * kNameTagReach + kGlobalBarDepth) << i;
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        for (const Rect& l : axis_label_areas(viz(j))) EXPECT_FALSE(meets(r, l)) << i << " on the axis names of " << j;
      }
    }
    if (!sc.near) continue;
    // The mouse over each instance, rows of the engaged menu and the backdrop: no tag moves.
    std::vector<SceneMouse> hovers{px(5, sc.height - 5), px(sc.width / 2, sc.height / 2)};
    const auto pixel = [&](ScenePt p) {
      return px(static_cast<int>(std::lround(p.x * sc.height / 3.0 + sc.width / 2.0)),
                static_cast<int>(std::lround(sc.height / 2.0 - p.y * sc.height / 3.0)));
    };
    for (int i = 0; i < n; ++i) hovers.push_back(pixel({viz(i).pos_x, viz(i).pos_y}));
    const std::vector<MenuRow> rows = engaged_menu_rows(*app, scene_half_width(sc.width, sc.height));
    for (std::size_t r = 0; r < rows.size(); r += 7) hovers.push_back(pixel({rows[r].box.cx, rows[r].box.cy}));
    for (const SceneMouse& h : hovers) {
      panel1_MouseMove(*app, h);
      const std::vector<ScenePt> now = drawn_name_tag_places(*app, sc.width, sc.height);
      ASSERT_EQ(now.size(), tags.size());
      for (std::size_t i = 0; i < now.size(); ++i)
        EXPECT_TRUE(now[i].x == tags[i].x && now[i].y == tags[i].y) << "tag " << i << " moved with the mouse at " << h.x << ", " << h.y;
    }
  }
}

}  // namespace
}  // namespace trevant::scene_hand_test
