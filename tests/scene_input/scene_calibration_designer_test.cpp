// The calibration screens' Alt + right click on the strip's bookmarks and the synthetic sphere
// moved with Shift, and the colour-map designer's "Set map name" keyboard, through the scene's
// handlers on a headless application object.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid.h"
#include "calibration/ellipsoid_state.h"
#include "app/mainloop_state.h"
#include "render/frame/calibration_screens.h"
#include "render/frame/calibration_screens_gl.h"
#include "render/frame/frame_setup.h"
#include "app/render_state.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_places.h"
#include "render/frame/strip_geometry.h"
#include "render/frame/widgets.h"
#include "scene_input/scene_calibration_input.h"
#include "scene_input/scene_fixture.h"
#include "scene_input/scene_input.h"
#include "scene_input/scene_strip_input.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/strip_groups.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant::scene_calibration_designer_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

class SceneCalibrationDesignerTest : public test::SceneFixture {
 protected:
  // A split of 2,000 events whose magnetometer channels (corrected, raw, median and undo) run a
  // spiral over a sphere of 0.5 gauss round zero.
  void load_mag_spiral() {
    constexpr std::int64_t kEvents = 2000;
    DataStore& st = app->store;
    st.target_events = st.events_per_file = st.initial_events_per_file = st.total_events = kEvents;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * kEvents);
    app->mainloop.split_loaded_tb_value = 1;
    for (std::int64_t i = 0; i < kEvents; ++i) {
      const double t = static_cast<double>(i) / (kEvents - 1), z = 1 - 2 * t, r = std::sqrt(1 - z * z), a = 40 * M_PI * t;
      const double p[3] = {0.5 * r * std::cos(a), 0.5 * r * std::sin(a), 0.5 * z};
      for (int k = 0; k < 3; ++k)
        for (int ch : {CH_MAG_X, CH_MAG_RAW_X, CH_MAG_MEDIAN_X, CH_MAG_UNDO_X})
          st.at(ch + k, i) = static_cast<std::int32_t>(p[k] * 4096);
    }
  }
  void SetUp() override {
    SceneFixture::SetUp();
    show_scene();
    scene_mouse_enter(*app);
  }
  int frames_of(void (*handler)(App&, const SceneMouse&), const SceneMouse& m) {
    const int before = host.frames;
    handler(*app, m);
    return host.frames - before;
  }
  static ScenePt centre(const Rect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }
};

// ---- Alt + right click on the strip's bookmarks (bookmark calibration screen) ----

class StripBookmarkTest : public SceneCalibrationDesignerTest {
 protected:
  static constexpr std::int64_t kEvents = 1000;
  void SetUp() override {
    SceneCalibrationDesignerTest::SetUp();
    DataStore& st = app->store;
    st.total_events = st.initial_events_per_file = kEvents;
    st.target_events = st.events_per_file = kEvents;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * kEvents));
    app->mainloop.split_loaded_tb_value = 1;
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = kEvents - 1;
    // A and B overlap over 250 ... 299; C alone.
    for (const auto& [start, stop] : {std::pair{100, 299}, std::pair{250, 400}, std::pair{600, 700}}) {
      Bookmark b;
      b.start = start;
      b.stop = stop;
      app->bookmarks.store.items.push_back(b);
    }
    clear_and_regenerate_channel78_with_sorted_bookmarks(*app, 1);  // orders them
    fill_bookmarker_channel_with_markers(*app, 1);
    create_3d_2d_smoothing_channels(*app);
    initialise_3d_2d_strip_state(*app);
    app->builders.which_3d_show_2d_trace = true;
    app->render.scene.which_3d_mag_corr_bm_selection = true;  // the bookmark calibration screen
  }
  // The strip point over event e, at height y (the band's middle by default).
  ScenePt over_event(std::int64_t e, double y) const {
    const Strip2dState& s = app->render.strip;
    const double a = strip_frame(kW, kH).a;
    return {strip_x0(a, s._3d_2d_trace_width, s._3d_2d_trace_left) +
                strip_scale(a, s._3d_2d_trace_width) * strip_u(e, 0, kEvents - 1),
            y};
  }
  double band_middle() const {
    const BandHeight h = band_height(app->render.strip._3d_bookmarks_end1, app->render.strip._3d_bookmarks_end2);
    return (h.bottom + h.top) / 2;
  }
  std::vector<int> selected() const {
    std::vector<int> out;
    const auto& items = app->bookmarks.store.items;
    for (std::size_t k = 0; k < items.size(); ++k)
      if (items[k].selected_mag_correction) out.push_back(static_cast<int>(k));
    return out;
  }
};

TEST_F(StripBookmarkTest, AltRightClickOnABandFlipsTheFirstBookmarkThereAndNothingElseDoes) {
  struct Case {
    const char* what;
    std::int64_t event;
    bool alt, on_band, screen_open;
    std::vector<int> selected_after;
  };
  const Case cases[] = {
      {"A alone", 150, true, true, true, {0}},
      {"where A and B overlap: the first of the store, A", 280, true, true, true, {}},
      {"B alone", 350, true, true, true, {1}},
      {"C", 650, true, true, true, {1, 2}},
      {"between the bookmarks", 500, true, true, true, {1, 2}},
      {"without Alt", 650, false, true, true, {1, 2}},
      {"above the band", 650, true, false, true, {1, 2}},
      {"C again", 650, true, true, true, {1}},
      {"with the screen closed", 650, true, true, false, {1}},
  };
  for (const Case& c : cases) {
    app->render.scene.which_3d_mag_corr_bm_selection = c.screen_open;
    SceneMouse m = at(over_event(c.event, c.on_band ? band_middle() : band_middle() + 0.3), kMouseRight);
    m.alt = c.alt;
    EXPECT_EQ(frames_of(panel1_MouseDown, m), 1) << c.what;
    panel1_MouseUp(*app, m);
    EXPECT_EQ(selected(), c.selected_after) << c.what;
  }
  // The screen's right sphere shows the selected bookmark.
  std::array<bool, kBookmarkCategories> categories{};
  categories.fill(true);
  const auto right = screen1_bookmarks(app->bookmarks.store.items, categories, calibration_split_window(1, kEvents),
                                       kEvents, true);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].index, 1);
}

TEST(FullMagSphereMiddle, TheMiddleKeptSampleTimesTheSectorsKeptEveryAndTheLastSphereHoldsTheRest) {
  const struct {
    std::int64_t sphere, per_sphere, samples;
    int keep_every;
    std::int32_t event;
  } cases[] = {
      {0, 54, 648, 1, 27},   {11, 54, 648, 1, 621},  {1, 54, 648, 3, 243},  // (54 + 27) x 3
      {2, 100, 250, 1, 225},                                                   // the last: 200 ... 249
      {20, 54, 648, 1, 647},                                                   // beyond the samples: the last one
      {0, 54, 648, 0, 27},                                                     // keep every 0 counts as 1
      {-1, 54, 648, 1, 0},   {0, 0, 648, 1, 0},       {0, 54, 0, 1, 0},
      {1, 3000000000LL, 6000000000LL, 1, INT32_MAX},                           // held to the event's type
  };
  for (const auto& c : cases)
    EXPECT_EQ(full_mag_sphere_centre_event(c.sphere, c.per_sphere, c.samples, c.keep_every), c.event)
        << c.sphere << " " << c.per_sphere << " " << c.samples << " " << c.keep_every;
}

// ---- the synthetic sphere moved with Shift ----

TEST_F(SceneCalibrationDesignerTest, ShiftOverASideBoxPutsTheSyntheticSphereWhereItsLinesCross) {
  EllipsoidWork& w = app->calibration.ellipsoid;
  which_3d_mag_synth_go(*app);
  ASSERT_EQ(open_calibration_screen(*app), CalibrationScreen::Synth);
  const std::vector<float> at_origin = w.mag_sphere_synth;

  // A move without Shift leaves it.
  panel1_MouseMove(*app, at({1.7, 1.0}));
  EXPECT_EQ(w.which_3d_mag_synth_x, 0);

  // Shift and a move in the upper box: x and y, one frame.
  SceneMouse m = at({1.7, 1.0});
  m.shift = true;
  EXPECT_EQ(frames_of(panel1_MouseMove, m), 1);
  const ScenePt p = frame_pixel_to_scene(m.x, m.y, kW, kH);
  // Measured from the boxes' centres, in the boxes' scale.
  const SideBoxes boxes = drawn_side_boxes(*app, kW, kH);
  const ScenePt upper = centre(boxes.upper), lower = centre(boxes.lower);
  EXPECT_NEAR(w.which_3d_mag_synth_x, -(p.x - upper.x) / boxes.scale, 1e-9);
  EXPECT_NEAR(w.which_3d_mag_synth_y, -(p.y - upper.y) / boxes.scale, 1e-9);
  EXPECT_EQ(w.which_3d_mag_synth_z, 0);
  // The sphere is made anew round minus its centre.
  ASSERT_EQ(w.mag_sphere_synth.size(), at_origin.size());
  EXPECT_NEAR(w.mag_sphere_synth[0], at_origin[0] - w.which_3d_mag_synth_x, 1e-5);
  EXPECT_NEAR(w.mag_sphere_synth[1], at_origin[1] - w.which_3d_mag_synth_y, 1e-5);

  // Shift and a click in the lower box: x and z; the view does not turn.
  SceneMouse c = at({1.2, -0.4}, kMouseLeft);
  c.shift = true;
  EXPECT_EQ(frames_of(panel1_MouseDown, c), 1);
  panel1_MouseUp(*app, c);
  const ScenePt q = frame_pixel_to_scene(c.x, c.y, kW, kH);
  EXPECT_NEAR(w.which_3d_mag_synth_x, -(q.x - lower.x) / boxes.scale, 1e-9);
  EXPECT_NEAR(w.which_3d_mag_synth_z, (q.y - lower.y) / boxes.scale, 1e-9);
  EXPECT_EQ(app->vis3d.scene.arcball.mag_corr_quat, kIdentity4f);
}

// ---- a message box shown while the left button holds the calibration sphere ----

// The message box takes the button's release; the held drag used to stay, so the next press
// and move turned the sphere from the old press point.
TEST_F(SceneCalibrationDesignerTest, TheTooLittleDataMessageLetsGoOfTheHeldSphere) {
  // A spiral over a sphere of 0.5 gauss; the bookmark holds four points of it.
  load_mag_spiral();
  Bookmark b;
  b.selected_mag_correction = 1;
  b.start = 5, b.stop = 8;
  app->bookmarks.store.items.push_back(b);
  app->render.scene.which_3d_mag_corr_bm_selection = true;  // the bookmark calibration screen
  const std::string message =
      "Please use more data to obtain a more complete sphere of mag data to complete this mag correction. The "
      "'corrected' right-hand side sphere of data will revert to the uncorrected left-hand sphere upon exit. "
      "Ellipsoid parameters cleared.";
  app->calibration.ellipsoid.opengl_mag_find_r_button.click();  // "Correct offset and locate ellipsoid end"
  ASSERT_EQ(open_calibration_screen(*app), CalibrationScreen::Ellipsoid);
  ASSERT_TRUE(dialogs.was_shown(message));
  dialogs.clear();

  // The left button takes hold of the sphere; a right click while it is held runs the scan,
  // whose fits of the cap are all invalid: it ends in the message that says so.
  panel1_MouseDown(*app, at({0.4, -0.3}, kMouseLeft));
  ASSERT_TRUE(app->render.scene.mouse_down_selected);
  panel1_MouseDown(*app, at({0.4, -0.3}, kMouseRight));
  ASSERT_EQ(dialogs.messages().size(), 1u);
  ASSERT_EQ(dialogs.messages()[0].rfind(kScanFoundNoAngles, 0), 0u) << dialogs.messages()[0];
  EXPECT_FALSE(app->render.scene.mouse_down_selected);
  // The release went to the message box: a later move with the button down turns nothing.
  const Matrix4f before = app->vis3d.scene.arcball.mag_corr_quat;
  panel1_MouseMove(*app, at({0.9, 0.2}, kMouseLeft));
  EXPECT_EQ(app->vis3d.scene.arcball.mag_corr_quat, before);
}

// The synthetic sphere's accept took its centre into the offsets unchecked, however far that
// spread the field: it is asked about in the accept's name, and "No" keeps the offsets and the
// sphere on the screen to be moved.
TEST_F(SceneCalibrationDesignerTest, AcceptingASyntheticSphereThatSpreadsTheFieldIsAskedAbout) {
  load_mag_spiral();  // round zero
  EllipsoidWork& w = app->calibration.ellipsoid;
  which_3d_mag_synth_go(*app);
  ASSERT_EQ(open_calibration_screen(*app), CalibrationScreen::Synth);
  // Shift and a move in the upper box: the sphere off the data's centre.
  SceneMouse m = at({1.7, 1.0});
  m.shift = true;
  panel1_MouseMove(*app, m);
  ASSERT_GT(std::abs(w.which_3d_mag_synth_x), 0.05);
  const Rect accept = calibration_view_button(strip_frame(kW, kH).yt0, 0, false);
  const SceneMouse press = at({0, (accept.y0 + accept.y1) / 2}, kMouseLeft);

  dialogs.yes_no_answers.push_back(false);
  panel1_MouseDown(*app, press);
  panel1_MouseUp(*app, press);
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0].rfind("\"Accept the synthetic sphere\" would make the magnetometer data", 0), 0u)
      << dialogs.questions()[0];
  EXPECT_EQ(app->analysis.magxoff, 0);
  EXPECT_EQ(app->analysis.magyoff, 0);
  EXPECT_EQ(app->calibration.geomag_offset_x_tb.text(), "0");
  EXPECT_EQ(open_calibration_screen(*app), CalibrationScreen::Synth);

  // Yes: the data's centre, at minus the sphere's, becomes the offsets.
  const double centre_x = -w.which_3d_mag_synth_x * 4096.0;
  dialogs.yes_no_answers.push_back(true);
  panel1_MouseDown(*app, press);
  panel1_MouseUp(*app, press);
  EXPECT_EQ(dialogs.questions().size(), 2u);
  EXPECT_EQ(app->analysis.magxoff, std::lround(centre_x));
  EXPECT_NE(open_calibration_screen(*app), CalibrationScreen::Synth);
}

// ---- leaving the calibration screens ----

class LeavingCalibrationTest : public SceneCalibrationDesignerTest {
 protected:
  void SetUp() override {
    SceneCalibrationDesignerTest::SetUp();
    load_mag_spiral();
    Bookmark b;
    b.selected_mag_correction = 1;
    b.start = 0, b.stop = 1998;
    app->bookmarks.store.items.push_back(b);
  }
  void press(const SceneMouse& m) {
    panel1_MouseDown(*app, m);
    panel1_MouseUp(*app, m);
  }
  // The scene's "Initiate magnetometer correction" button.
  SceneMouse calibration_button() const {
    const auto rows = global_button_rows(global_button_inputs(app->render.scene, app->render.strip,
                                                              app->render.full_opengl, app->builders.which_3d_show_2d_trace),
                                         global_button_origin(kW, kH));
    return at(rows[6].centre, kMouseLeft);
  }
  SceneMouse view_button(int i) const {
    const Rect r = calibration_view_button(strip_frame(kW, kH).yt0, i, false);
    return at({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, kMouseLeft);
  }
  // What a calibration step applies: the offsets and the magnetometer channels.
  std::vector<double> applied() const {
    std::vector<double> v{app->analysis.magxoff, app->analysis.magyoff, app->analysis.magzoff};
    for (int k = 0; k < 3; ++k)
      for (const std::int32_t x : app->store.channel(CH_MAG_X + k)) v.push_back(x);
    return v;
  }
  CalibrationScreen screen() const { return open_calibration_screen(*app); }
};

// After the synthetic sphere was moved and its accept answered "No", neither the scene's
// calibration button nor a right click left the screen: only "Yes" did, applying offsets that
// spread the field. Every calibration screen is now left without applying anything: the button
// leaves whichever is open, and a right click leaves the synthetic sphere's screen.
TEST_F(LeavingCalibrationTest, EveryCalibrationScreenIsLeftWithoutApplyingAnything) {
  // The bookmark screen.
  press(calibration_button());
  ASSERT_EQ(screen(), CalibrationScreen::Bookmarks);
  std::vector<double> before = applied();
  press(calibration_button());
  EXPECT_EQ(screen(), CalibrationScreen::None);
  EXPECT_EQ(applied(), before);

  // The ellipsoid screen, reached with "Correct offset and locate ellipsoid end".
  press(calibration_button());
  press(view_button(0));
  ASSERT_EQ(screen(), CalibrationScreen::Ellipsoid);
  before = applied();
  press(calibration_button());
  EXPECT_EQ(screen(), CalibrationScreen::None);
  EXPECT_EQ(applied(), before);

  // The synthetic sphere, moved off the data's centre, its accept answered "No"; left by a right
  // click (back to the ellipsoid screen) and by the calibration button.
  EllipsoidWork& w = app->calibration.ellipsoid;
  for (const bool right_click : {true, false}) {
    SCOPED_TRACE(right_click ? "right click" : "calibration button");
    press(calibration_button());
    ASSERT_EQ(screen(), CalibrationScreen::Ellipsoid);
    press(view_button(1));  // "create a synthetic sphere"
    ASSERT_EQ(screen(), CalibrationScreen::Synth);
    SceneMouse m = at({1.7, 1.0});
    m.shift = true;
    panel1_MouseMove(*app, m);
    ASSERT_GT(std::abs(w.which_3d_mag_synth_x), 0.05);
    before = applied();
    dialogs.clear();
    dialogs.yes_no_answers.push_back(false);
    press(view_button(0));  // accept: "No"
    ASSERT_EQ(dialogs.unanswered, 0) << ::testing::PrintToString(dialogs.questions());
    ASSERT_EQ(dialogs.questions().size(), 1u);
    ASSERT_EQ(screen(), CalibrationScreen::Synth);
    if (right_click) {
      click(at({0.3, 0.2}, kMouseRight));
      EXPECT_EQ(screen(), CalibrationScreen::Ellipsoid);
      EXPECT_EQ(w.which_3d_mag_synth_x, 0);
    }
    press(calibration_button());
    EXPECT_EQ(screen(), CalibrationScreen::None);
    EXPECT_EQ(applied(), before);
  }
}

// With the strip shown the synthetic sphere's lower side box and its main view's axis lines ran
// down into the strip's traces, and on the ellipsoid screen the square's lines ran through the
// instructions' text. Each screen, reached with its buttons, with the strip shown and hidden: what
// it draws keeps clear of the strip and of its texts, and Shift over a shrunk box still puts the
// sphere's lines under the mouse.
TEST_F(LeavingCalibrationTest, TheScreensDrawingsKeepClearOfTheStripAndOfTheirTexts) {
  const auto strip_button = [this] {
    const auto rows = global_button_rows(global_button_inputs(app->render.scene, app->render.strip,
                                                              app->render.full_opengl, app->builders.which_3d_show_2d_trace),
                                         global_button_origin(kW, kH));
    return at(rows[10].centre, kMouseLeft);  // "Toggle 2D graphs"
  };
  const auto meet_any = [](const Rect& r, std::span<const Rect> others) {
    return std::any_of(others.begin(), others.end(), [&](const Rect& o) { return rects_meet(r, o); });
  };
  for (const bool strip : {false, true}) {
    SCOPED_TRACE(strip ? "strip shown" : "strip hidden");
    if (strip != app->builders.which_3d_show_2d_trace) press(strip_button());
    ASSERT_EQ(app->builders.which_3d_show_2d_trace, strip);
    const std::optional<double> top = calibration_strip_top(*app, kW, kH);
    ASSERT_EQ(top.has_value(), strip);
    std::vector<Rect> taken;
    if (strip) {
      const auto a = strip_taken_areas(strip_frame(kW, kH), app->render.strip);
      taken.assign(a.begin(), a.end());
    }

    // The first time by the bookmark screen's button, later straight to the ellipsoid screen.
    press(calibration_button());
    if (screen() == CalibrationScreen::Bookmarks) press(view_button(0));
    ASSERT_EQ(screen(), CalibrationScreen::Ellipsoid);
    const double r = ellipsoid_ring_radius(*app, kW, kH);
    const Rect ring{-r, -r, r, r};  // the ring and the square's lines through it
    const std::vector<Rect> texts = ellipsoid_screen_text_areas(*app, kW, kH);
    ASSERT_GE(texts.size(), 8u);
    EXPECT_FALSE(meet_any(ring, texts)) << "radius " << r;
    EXPECT_FALSE(meet_any(ring, taken)) << "radius " << r;
    EXPECT_GE(r, 0.4);  // never inside the central square
    // The view buttons stood on the last upper line: no line meets a button.
    const double yt0 = strip_frame(kW, kH).yt0;
    const std::vector<Rect> lines = calibration_screen_line_areas(*app, CalibrationScreen::Ellipsoid, kW, kH);
    for (int b = 0; b < calibration_view_buttons(CalibrationScreen::Ellipsoid); ++b)
      EXPECT_FALSE(meet_any(calibration_view_button(yt0, b, true), lines)) << "button " << b;

    press(view_button(1));  // "create a synthetic sphere"
    ASSERT_EQ(screen(), CalibrationScreen::Synth);
    const SideBoxes boxes = drawn_side_boxes(*app, kW, kH);
    EXPECT_FALSE(rects_meet(boxes.upper, boxes.lower));
    // The upper box reached above the view's top, through the global buttons' bar (widened while
    // the strip is shown or a button is hovered) and across the instruction lines.
    const std::vector<Rect> synth_lines = calibration_screen_line_areas(*app, CalibrationScreen::Synth, kW, kH);
    ASSERT_GE(synth_lines.size(), 4u);
    const Rect bar = global_button_bar(global_button_origin(kW, kH), true);
    for (const bool upper : {true, false}) {
      const Rect& b = boxes.box(upper);
      SCOPED_TRACE(upper ? "upper box" : "lower box");
      EXPECT_FALSE(rects_meet(b, bar));
      EXPECT_LE(b.y1, yt0 - kGlobalBarDepth);
      EXPECT_GE(b.y0, -yt0);
      EXPECT_FALSE(meet_any(b, synth_lines));
    }
    for (const Rect& l : synth_lines) EXPECT_FALSE(rects_meet(l, bar)) << l.x0 << " " << l.y1;
    for (const bool upper : {true, false}) {
      EXPECT_FALSE(meet_any(boxes.box(upper), taken)) << (upper ? "upper box" : "lower box");
      // Shift in the box's lower left quarter: the lines cross under the mouse.
      const Rect& b = boxes.box(upper);
      SceneMouse m = at({b.x0 + 0.3 * (b.x1 - b.x0), b.y0 + 0.3 * (b.y1 - b.y0)});
      m.shift = true;
      panel1_MouseMove(*app, m);
      const EllipsoidWork& w = app->calibration.ellipsoid;
      const ScenePt p = frame_pixel_to_scene(m.x, m.y, kW, kH);
      const ScenePt cross = side_box_marker(boxes, upper, {w.which_3d_mag_synth_x, w.which_3d_mag_synth_y, w.which_3d_mag_synth_z});
      EXPECT_NEAR(cross.x, p.x - (b.x0 + b.x1) / 2, 1e-9);
      EXPECT_NEAR(cross.y, p.y - (b.y0 + b.y1) / 2, 1e-9);
    }
    // The main view's points and axis lines are cut off above the strip.
    const std::optional<double> floor = calibration_view_floor(top);
    ASSERT_EQ(floor.has_value(), strip);
    if (floor) {
      EXPECT_FALSE(meet_any({-3, *floor, 3, 3}, taken));
    }
    click(at({-1.0, 0.2}, kMouseRight));  // back to the ellipsoid screen
    press(calibration_button());
    ASSERT_EQ(screen(), CalibrationScreen::None);
  }
}

// The magnetometer scan (about 80 s for 2,595 cells) showed nothing of how far it had got: each
// redraw of the scan's map says it, on the screen and the status line.
TEST_F(LeavingCalibrationTest, TheMagnetometerScanShowsHowFarItHasGot) {
  press(calibration_button());
  press(view_button(0));
  ASSERT_EQ(screen(), CalibrationScreen::Ellipsoid);
  EllipsoidWork& w = app->calibration.ellipsoid;
  std::vector<std::int64_t> done;
  std::int64_t total = 0;
  w.hooks.redraw_scene = [&] {
    done.push_back(w.scan_cells_done);
    total = w.scan_cells_total;
    if (done.size() == 3) w.ellipsoid_mag_variance = false;  // as a click in the view does
  };
  dialogs.status_lines.clear();
  click(at({0.3, 0.2}, kMouseRight));  // the scan
  ASSERT_GE(done.size(), 3u);
  EXPECT_EQ(done[0], 5);
  EXPECT_EQ(done[1], 10);
  EXPECT_EQ(total, 180 * 180);  // every angle pair at the scan's 2-degree step
  const std::vector<std::string> expected = {mag_scan_progress_text(5, total), mag_scan_progress_text(10, total),
                                             mag_scan_progress_text(15, total)};
  ASSERT_GE(dialogs.status_lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(dialogs.status_lines.begin(), dialogs.status_lines.begin() + 3), expected);
  EXPECT_EQ(expected[1], "Mag scan: 10 of 32400 cells (0 %); a click in the view stops it");
  EXPECT_EQ(mag_scan_progress_text(1298, 2595), "Mag scan: 1298 of 2595 cells (50 %); a click in the view stops it");
}

// ---- the designer's "Set map name" keyboard ----

class DesignerNameTest : public SceneCalibrationDesignerTest {
 protected:
  void SetUp() override {
    SceneCalibrationDesignerTest::SetUp();
    app->render.scene.which_3d_enable_colourmap_designer = true;
    ensure_colourmap_arrays(*app);
  }
  static ScenePt key_centre(int key) {
    return centre(keyboard_key(key % kKeyboardColumns, key / kKeyboardColumns));
  }
  // The key that types c, or the editing key.
  static int key_of(KeyboardAction action, char c = 0) {
    for (int k = 0; k < kKeyboardColumns * kKeyboardRows; ++k) {
      const KeyboardKeyMeaning m = keyboard_key_meaning(k);
      if (m.action == action && m.typed == c) return k;
    }
    ADD_FAILURE() << "no key for " << c;
    return 0;
  }
  int click_key(int key) {
    const SceneMouse m = at(key_centre(key), kMouseLeft);
    const int frames = frames_of(panel1_MouseDown, m);
    panel1_MouseUp(*app, m);
    return frames;
  }
  int type(const SceneKey& k) {
    const int before = host.frames;
    EXPECT_TRUE(panel1_KeyDown(*app, k));
    return host.frames - before;
  }
  void click_button(int i) { click(at(centre(designer_button_rect(i, false)), kMouseLeft)); }
  const std::string& name_box() const { return app->vis3d.opengl_colourmap_maps_tb.text(); }
};

TEST_F(DesignerNameTest, TheKeyboardAndTypedKeysBuildTheNameThatStoringUses) {
  SceneFrameState& s = app->render.scene;
  const SceneKey not_taken{SceneKeyKind::Character, U'x'};
  EXPECT_FALSE(panel1_KeyDown(*app, not_taken));  // no keyboard open
  click_button(3);
  ASSERT_TRUE(s.which_3d_colourmap_designer_name_map_selected);

  // Hovering a key lights its cell.
  panel1_MouseMove(*app, at(key_centre(12)));
  EXPECT_TRUE(s.which_3d_colourmap_designer_name_map_key_ready);
  EXPECT_EQ(s.which_3d_colourmap_name_x, 2);
  EXPECT_EQ(s.which_3d_colourmap_name_y, 1);

  struct Step {
    const char* what;
    int key;           // a key of the panel clicked, or -1
    SceneKey typed;    // else this key typed into the window
    const char* name;  // the name then
    int frames;
  };
  const Step steps[] = {
      {"R on the panel", key_of(KeyboardAction::Type, 'R'), {}, "R", 1},
      {"I", key_of(KeyboardAction::Type, 'I'), {}, "RI", 1},
      {"Space", key_of(KeyboardAction::Type, ' '), {}, "RI ", 1},
      {"-", key_of(KeyboardAction::Type, '-'), {}, "RI -", 1},
      {"a typed lower-case a", -1, {SceneKeyKind::Character, U'a'}, "RI -a", 1},
      {"a typed digit", -1, {SceneKeyKind::Character, U'7'}, "RI -a7", 1},
      {"a typed comma is refused", -1, {SceneKeyKind::Character, U','}, "RI -a7", 0},
      {"a typed semicolon is refused", -1, {SceneKeyKind::Character, U';'}, "RI -a7", 0},
      {"a typed slash is refused", -1, {SceneKeyKind::Character, U'/'}, "RI -a7", 0},
      {"a letter beyond ASCII is refused", -1, {SceneKeyKind::Character, U'\u00e9'}, "RI -a7", 0},
      {"Backspace", -1, {SceneKeyKind::Backspace, 0}, "RI -a", 1},
      {"Del on the panel", key_of(KeyboardAction::Delete), {}, "RI -", 1},
  };
  for (const Step& st : steps) {
    const int frames = st.key >= 0 ? click_key(st.key) : type(st.typed);
    EXPECT_EQ(s.which_3d_colourname_name_chars, st.name) << st.what;
    EXPECT_EQ(name_box(), st.name) << st.what;
    EXPECT_TRUE(app->vis3d.colourmap_name_set) << st.what;
    EXPECT_EQ(frames, st.frames) << st.what;
  }
  // The frame's title reads the name box.
  EXPECT_EQ(designer_title(app->vis3d.colourmap_name_set, name_box(), false), "Click Store current map to save (RI -)");

  // Ent closes the keyboard and keeps the name; storing adds it to every map list and forgets it.
  EXPECT_EQ(type({SceneKeyKind::Enter, 0}), 1);
  EXPECT_FALSE(s.which_3d_colourmap_designer_name_map_selected);
  EXPECT_FALSE(panel1_KeyDown(*app, not_taken));
  const std::size_t entries = app->vis3d.opengl_colourmap_combo.items().size();
  click_button(0);
  ASSERT_EQ(app->vis3d.opengl_colourmap_combo.items().size(), entries + 1);
  for (const platform::ComboBox* c : app->vis3d.colourmap_lists()) EXPECT_EQ(c->items().back(), "RI -");
  EXPECT_FALSE(app->vis3d.colourmap_name_set);
}

TEST_F(DesignerNameTest, ANameHoldsThirtyOneCharactersAndDeletingItAllGivesTheBoxBackItsStartText) {
  SceneFrameState& s = app->render.scene;
  click_button(3);
  for (int i = 0; i < 40; ++i) (void)type({SceneKeyKind::Character, U'Q'});
  EXPECT_EQ(s.which_3d_colourname_name_chars, std::string(kColourmapNameChars, 'Q'));
  EXPECT_EQ(type({SceneKeyKind::Character, U'Q'}), 0);
  for (std::size_t i = 0; i < kColourmapNameChars; ++i) (void)type({SceneKeyKind::Backspace, 0});
  EXPECT_EQ(name_box(), kUserDefinedName);
  EXPECT_FALSE(app->vis3d.colourmap_name_set);
  EXPECT_EQ(type({SceneKeyKind::Backspace, 0}), 0);  // nothing left to take off

  // "Set map name" again closes the keyboard; turning the designer off closes it too.
  click_button(3);
  EXPECT_FALSE(s.which_3d_colourmap_designer_name_map_selected);
  click_button(3);
  ASSERT_TRUE(s.which_3d_colourmap_designer_name_map_selected);
  EXPECT_TRUE(s.which_3d_colourname_name_chars.empty());  // a new name
  const auto rows = global_button_rows(
      global_button_inputs(s, app->render.strip, app->render.full_opengl, app->builders.which_3d_show_2d_trace),
      global_button_origin(kW, kH));
  click(at(rows[2].centre, kMouseLeft));  // the designer's global button
  ASSERT_FALSE(s.which_3d_enable_colourmap_designer);
  EXPECT_FALSE(s.which_3d_colourmap_designer_name_map_selected);
  EXPECT_FALSE(panel1_KeyDown(*app, {SceneKeyKind::Character, U'Q'}));
  // "Show custom maps" holds and lets go.
  click(at(rows[2].centre, kMouseLeft));
  click_button(4);
  EXPECT_TRUE(s.which_3d_colourmap_designer_show_custom_maps_selected);
  click_button(4);
  EXPECT_FALSE(s.which_3d_colourmap_designer_show_custom_maps_selected);
}

}  // namespace
}  // namespace trevant::scene_calibration_designer_test
