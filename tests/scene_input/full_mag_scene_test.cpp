// The full-magnetometry view reached with the mouse: the add menu's "Full magnetometry" line makes a
// type-15 instance, a click on its menu's "Load whole file" row loads the file's card image, and the
// wheel over its "Spacing" row spreads the spheres further.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid.h"
#include "calibration/ellipsoid_state.h"
#include "input/input_state.h"
#include "render/frame/calibration_screens.h"
#include "render/frame/calibration_screens_gl.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_rules.h"
#include "render/frame/scene_panels.h"
#include "render/frame/strip_geometry.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_card.h"
#include "scene_input/scene_fixture.h"
#include "scene_input/scene_input.h"
#include "support/sector_builder.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::full_mag_scene_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

class FullMagSceneTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // A card of 12 sectors of 54 samples.
    test::load_card_as_split(*app, dir, 12, 54, [](int s, int) {
      return std::array<std::int16_t, 3>{static_cast<std::int16_t>(100 * s), 0, 550};
    });
    show_scene();
  }
  // The centre of the engaged menu's row whose text begins with `text`.
  ScenePt row(const std::string& text) {
    for (const MenuRow& r : engaged_menu_rows(*app, scene_half_width(kW, kH)))
      if (!r.header && r.text.rfind(text, 0) == 0) return {r.box.cx, r.box.cy};
    ADD_FAILURE() << "no row " << text;
    return {1e9, 1e9};
  }
  // A Full magnetometry instance in the middle of the view, engaged, its "Load whole file" clicked.
  void create_and_load_whole_file() {
    ASSERT_TRUE(create_at(kFullMagType, kW / 2, kH / 2));
    for (int i = 0; i < 100; ++i) check_3d_transitions(*app);
    place_instances_on_screen(*app);
    const ScenePt load = row("Load whole file");
    panel1_MouseMove(*app, at(load));
    click(at(load, kMouseLeft));
  }
  std::vector<std::string> row_texts() {
    std::vector<std::string> t;
    for (const MenuRow& r : engaged_menu_rows(*app, scene_half_width(kW, kH)))
      if (r.section == MenuSection::Type) t.push_back(r.text);
    return t;
  }

};

TEST_F(FullMagSceneTest, TheAddMenuMakesTheViewAndItsMenuLoadsAndSpacesTheWholeFile) {
  // Right click on the background, then the add menu's line 15.
  SceneMouse right = at({-2, 0}, kMouseRight);
  click(right);
  ASSERT_TRUE(app->vis3d.scene.which_3d_main_menu);
  const RoundedBox line = main_menu_line_box(frame_pixel_to_scene(right.x, right.y, kW, kH), kFullMagType);
  panel1_MouseMove(*app, at({line.cx, line.cy}));
  click(at({line.cx, line.cy}, kMouseLeft));
  ASSERT_EQ(app->vis3d.myVizCreated, 1);
  Visualisation& v = app->vis3d.myViz[0];
  ASSERT_EQ(v.type, kFullMagType);
  EXPECT_EQ(row_texts(), (std::vector<std::string>{"Full magnetometry", "Load whole file: Off", "Keep every: 1",
                                                   "Spacing: 1", "Axis: X"}));

  const ScenePt load = row("Load whole file");
  panel1_MouseMove(*app, at(load));
  click(at(load, kMouseLeft));
  EXPECT_TRUE(dialogs.messages().empty());
  ASSERT_TRUE(v.all_mag_loaded);
  EXPECT_EQ(v.all_mag_total, 648);
  EXPECT_EQ(v.all_mag_sphere_count, 12);
  EXPECT_EQ(v.point_count, 648);
  EXPECT_EQ(row_texts()[1], "Load whole file: On");

  const ScenePt spacing = row("Spacing");
  SceneMouse wheel = at(spacing);
  panel1_MouseMove(*app, wheel);
  wheel.wheel_steps = 5;
  panel1_MouseWheel(*app, wheel);
  EXPECT_FLOAT_EQ(v.all_mag_spacing, 1.5f);
  // Sample 0 of sphere 11 now sits 11 x 1.5 along -x from its loaded place.
  const FullMagState& s = app->builders.full_mag;
  EXPECT_FLOAT_EQ(full_mag_spaced(s, v)[3 * 11 * 54], s.loaded.all_mag_array[3 * 11 * 54] - 16.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(app->builders.pools[0].new_3d_data_array[3 * 11 * 54]),
                  full_mag_spaced(s, v)[3 * 11 * 54]);
}

// The several-selections calibration screen works through the selected spheres one by one.
TEST_F(FullMagSceneTest, TheMagnetometerButtonOpensTheSpheresScreenWhichAcceptsAndFlipsThroughTheSelections) {
  ASSERT_NO_FATAL_FAILURE(create_and_load_whole_file());
  ASSERT_TRUE(app->vis3d.myViz[0].all_mag_loaded);

  const auto frames_of = [this](void (*handler)(App&, const SceneMouse&), const SceneMouse& m) {
    const int before = host.frames;
    handler(*app, m);
    return host.frames - before;
  };
  const auto rows = global_button_rows(global_button_inputs(app->render.scene, app->render.strip, app->render.full_opengl,
                                                            app->builders.which_3d_show_2d_trace),
                                       global_button_origin(kW, kH));
  EXPECT_EQ(frames_of(panel1_MouseDown, at(rows[6].centre, kMouseLeft)), 1);  // "Initiate magnetometer correction"
  panel1_MouseUp(*app, at(rows[6].centre, kMouseLeft));
  ASSERT_EQ(open_calibration_screen(*app), CalibrationScreen::MultiSynth);
  CalibrationState& c = app->calibration;
  EllipsoidWork& w = c.ellipsoid;
  ASSERT_EQ(w.all_mag_loaded_select_short_list.size(), 12u);  // every sphere of so few is selected
  EXPECT_EQ(w.all_mag_final_selected, 0);
  EXPECT_EQ(w.all_mag_array_single_size, 54);
  EXPECT_FALSE(app->render.scene.which_3d_mag_corr_bm_selection);

  // Shift over the upper side box moves the first selection's centre there.
  SceneMouse shift = at({1.3, 1.0});
  shift.shift = true;
  EXPECT_EQ(frames_of(panel1_MouseMove, shift), 1);
  const ScenePt p = frame_pixel_to_scene(shift.x, shift.y, kW, kH);
  // From the upper box's centre, in the boxes' scale.
  const SideBoxes boxes = drawn_side_boxes(*app, kW, kH);
  const double upper_x = (boxes.upper.x0 + boxes.upper.x1) / 2, upper_y = (boxes.upper.y0 + boxes.upper.y1) / 2;
  ASSERT_TRUE(boxes.upper.contains(p.x, p.y));
  EXPECT_NEAR(c.all_mag_loaded_select_short_list_which_3d_mag_synth_x[0], -(p.x - upper_x) / boxes.scale, 1e-6);
  EXPECT_NEAR(c.all_mag_loaded_select_short_list_which_3d_mag_synth_y[0], -(p.y - upper_y) / boxes.scale, 1e-6);
  EXPECT_EQ(c.all_mag_loaded_select_short_list_which_3d_mag_synth_x[1], 0.0f);

  // Ctrl + the wheel on the accept button flips through the selections, held to the list.
  const double yt0 = strip_frame(kW, kH).yt0;
  const Rect accept = calibration_view_button(yt0, 0, false);
  SceneMouse flip = at({0, (accept.y0 + accept.y1) / 2});
  flip.ctrl = true;
  const float first_x = w.all_mag_array_single[0];
  const struct {
    int steps, selected;
  } flips[] = {{2, 2}, {-5, 0}, {20, 11}, {-11, 0}};
  for (const auto& f : flips) {
    flip.wheel_steps = f.steps;
    EXPECT_EQ(frames_of(panel1_MouseWheel, flip), 1);
    EXPECT_EQ(w.all_mag_final_selected, f.selected) << f.steps;
    if (f.selected == 2) {
      EXPECT_GT(w.all_mag_array_single[0], first_x);  // sphere 2's points, not sphere 0's
    }
  }
  // Elsewhere Ctrl + the wheel sizes the sphere and leaves the selection.
  const double scale = app->render.scene.all_mag_synth_sphere_scale;
  SceneMouse size = at({-1.0, 0});
  size.ctrl = true;
  size.wheel_steps = 1;
  panel1_MouseWheel(*app, size);
  EXPECT_GT(app->render.scene.all_mag_synth_sphere_scale, scale);
  EXPECT_EQ(w.all_mag_final_selected, 0);

  // Each accept goes to the next selection; after the last the offsets are complete, each at its
  // sphere's middle event, and the screen closes.
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(frames_of(panel1_MouseDown, at({0, (accept.y0 + accept.y1) / 2}, kMouseLeft)), 1);
    panel1_MouseUp(*app, at({0, (accept.y0 + accept.y1) / 2}, kMouseLeft));
    if (k < 12) {
      EXPECT_EQ(w.all_mag_final_selected, k);
    }
  }
  EXPECT_EQ(open_calibration_screen(*app), CalibrationScreen::None);
  EXPECT_TRUE(c.all_mag_offsets_complete);
  std::vector<std::int32_t> middles;
  for (int s = 0; s < 12; ++s) middles.push_back(54 * s + 27);
  EXPECT_EQ(c.all_mag_loaded_select_short_list_by_event, middles);
  EXPECT_NEAR(c.all_mag_loaded_select_short_list_which_3d_mag_synth_x[0], -(p.x - upper_x) / boxes.scale, 1e-6);
  // The offsets were reported on the console alone, and spheres of too few points were accepted
  // without a word: the last accept lists each sphere's event and offset, and each thin sphere
  // (54 points) was named as it was accepted.
  const std::vector<std::string> shown = dialogs.messages();
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().find("Full magnetometry offsets set for 12 spheres"), std::string::npos) << shown.back();
  EXPECT_NE(shown.back().find("Sphere 1 at event 27: "), std::string::npos) << shown.back();
  EXPECT_NE(shown.back().find("Sphere 12 at event 621: "), std::string::npos) << shown.back();
  const auto thin = std::count_if(shown.begin(), shown.end(), [](const std::string& m) {
    return m.find("holds only 54 points: too little data") != std::string::npos;
  });
  EXPECT_EQ(thin, 12);
}

// Full magnetometry said a sphere "was not moved ... Move the sphere before accepting", then went on
// and after the last accept reported its offsets 0, 0, 0 as set and marked the offsets complete.
// The refusal now refuses: the screen stays on that sphere, nothing is set; a right click or the
// calibration button leaves the screen without setting anything.
TEST_F(FullMagSceneTest, AnUnmovedSphereIsNotAcceptedAndTheScreenIsLeftWithoutSettingAnything) {
  app->store.initial_events_per_file = 216;  // spheres of 4 sectors: enough points to place a centre
  ASSERT_NO_FATAL_FAILURE(create_and_load_whole_file());
  ASSERT_TRUE(app->vis3d.myViz[0].all_mag_loaded);
  const auto rows = global_button_rows(global_button_inputs(app->render.scene, app->render.strip, app->render.full_opengl,
                                                            app->builders.which_3d_show_2d_trace),
                                       global_button_origin(kW, kH));
  const SceneMouse calibration = at(rows[6].centre, kMouseLeft);
  const Rect accept_rect = calibration_view_button(strip_frame(kW, kH).yt0, 0, false);
  const SceneMouse accept = at({0, (accept_rect.y0 + accept_rect.y1) / 2}, kMouseLeft);
  CalibrationState& c = app->calibration;
  EllipsoidWork& w = c.ellipsoid;
  for (const bool right_click : {true, false}) {
    SCOPED_TRACE(right_click ? "right click" : "calibration button");
    click(calibration);
    ASSERT_EQ(open_calibration_screen(*app), CalibrationScreen::MultiSynth);
    ASSERT_GE(w.all_mag_loaded_select_short_list.size(), 1u);
    ASSERT_GE(w.all_mag_array_single_size, 100);
    const std::size_t selections = w.all_mag_loaded_select_short_list.size();
    dialogs.clear();
    for (std::size_t k = 0; k < selections + 1; ++k) click(accept);  // never moved
    EXPECT_EQ(w.all_mag_final_selected, 0);
    EXPECT_EQ(open_calibration_screen(*app), CalibrationScreen::MultiSynth);
    EXPECT_FALSE(c.all_mag_offsets_complete);
    const std::vector<std::string> shown = dialogs.messages();
    ASSERT_EQ(shown.size(), selections + 1);
    EXPECT_NE(shown[0].find("sphere 1 of " + std::to_string(selections) +
                            ": the synthetic sphere was not moved, so nothing was accepted"),
              std::string::npos)
        << shown[0];
    for (const std::string& m : shown) EXPECT_EQ(m.find("offsets set"), std::string::npos) << m;
    if (right_click)
      click(at({0.3, 0.2}, kMouseRight));
    else
      click(calibration);
    EXPECT_EQ(open_calibration_screen(*app), CalibrationScreen::None);
    EXPECT_FALSE(c.all_mag_offsets_complete);
    EXPECT_TRUE(c.all_mag_loaded_select_short_list_by_event.empty());
  }
}

// Shift + left click on a sphere's points selects it or lets it go; nothing else does.
TEST_F(FullMagSceneTest, AShiftClickOnASpheresPointsTogglesItsSelectionAndRecoloursItsTicksWithOneFrame) {
  ASSERT_NO_FATAL_FAILURE(create_and_load_whole_file());
  const Visualisation& v = app->vis3d.myViz[0];
  ASSERT_TRUE(v.all_mag_loaded);
  const FullMagState& s = app->builders.full_mag;
  ASSERT_EQ(s.all_mag_loaded_select, std::vector<std::uint8_t>(12, 1));  // so few spheres: all selected
  ASSERT_EQ(v.rotation_matrix, kIdentity4f);
  // Sphere k's points (all alike in this card) as drawn unturned: the instance's place plus its scale
  // times the spaced sample.
  const auto sphere_point = [&](int k) {
    const std::span<const float> xyz = full_mag_spaced(s, v);
    const auto i = static_cast<std::size_t>(3 * 54 * k);
    return ScenePt{v.pos_x + v.scale * xyz[i], v.pos_y + v.scale * xyz[i + 1]};
  };
  const auto tick_green = [&](int k) {
    return s.all_mag_array_selected_indicator_col[static_cast<std::size_t>(16 * k + 1)] == kFullMagSelectedColour[1];
  };
  const struct {
    int sphere;
    bool shift;
    double off;  // scene units beside the points
    std::vector<std::uint8_t> selected;
  } cases[] = {
      {2, true, 0.0, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},   // lets it go
      {1, true, 0.03, {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // within reach
      {2, true, 0.0, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},   // selects it again
      {0, true, 0.3, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},   // out of reach of every sphere
      {0, false, 0.0, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // a plain press turns the view
  };
  for (const auto& c : cases) {
    const ScenePt p = sphere_point(c.sphere);
    SceneMouse m = at({p.x, p.y - c.off}, kMouseLeft);
    m.shift = c.shift;
    const int frames = host.frames;
    panel1_MouseDown(*app, m);
    EXPECT_EQ(host.frames - frames, 1) << c.sphere;
    panel1_MouseUp(*app, m);
    EXPECT_EQ(s.all_mag_loaded_select, c.selected) << c.sphere << " " << c.off;
    for (int k = 0; k < 12; ++k) EXPECT_EQ(tick_green(k), c.selected[static_cast<std::size_t>(k)] != 0) << k;
  }
  // The several-selections screen works through the spheres chosen.
  const auto rows = global_button_rows(global_button_inputs(app->render.scene, app->render.strip, app->render.full_opengl,
                                                            app->builders.which_3d_show_2d_trace),
                                       global_button_origin(kW, kH));
  click(at(rows[6].centre, kMouseLeft));
  EXPECT_EQ(app->calibration.ellipsoid.all_mag_loaded_select_short_list,
            (std::vector<std::int32_t>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

}  // namespace
}  // namespace trevant::full_mag_scene_test
