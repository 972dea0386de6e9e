// The trace windows' mouse input: the codes the image windows' callbacks store for each event
// and its keys, and what the dispatcher does with them on a small generated split.
#include "traces/display/mouse_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "behaviour/behaviour_state.h"
#include "behaviour/time_series.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "input/input_state.h"
#include "mainloop/mouse_codes.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "traces/display/install.h"
#include "traces/display/view_range.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr int kWheel = kMouseEventWheel;
constexpr int kMove = 0;

struct CodeCase {
  int event, flags, delta;
  int code, direction;
};

TEST(MouseCodesTable, EventsAndKeysGiveTheirCodes) {
  const CodeCase cases[] = {
      {kMove, 9, 0, 1, 0},       {kMove, 10, 0, 2, 0},     {kMove, 32, 0, 58, 0},    {kMove, 1, 0, 3, 0},
      {kMove, 4, 0, 139, 0},     {kMove, 12, 0, 55, 0},    {kMove, 2, 0, 4, 0},      {kMove, 0, 0, 13, 0},
      {kMove, 58, 0, 138, 0},    {kMove, 33, 0, 5, 0},     {kMove, 17, 0, 6, 0},     {kMove, 18, 0, 77, 0},
      {kMove, 49, 0, 8, 0},      {kMove, 50, 0, 17, 0},    {kMove, 57, 0, 9, 0},     {kMove, 40, 0, 10, 0},
      {kMove, 41, 0, 11, 0},     {kMove, 25, 0, 141, 0},   {kMove, 26, 0, 15, 0},    {kMove, 42, 0, 20, 0},
      {kMove, 34, 0, 71, 0},     {kMove, 3, 0, 12, 0},
      // The wheel: plain (the other way), Ctrl, Alt, Shift, and the chords with the step's sign.
      {kWheel, 0, 120, 97, -1},  {kWheel, 0, -120, 97, 1}, {kWheel, 8, 120, 98, 1},  {kWheel, 32, 120, 99, -1},
      {kWheel, 16, -120, 96, 1}, {kWheel, 24, 120, 142, 1}, {kWheel, 56, -120, 143, -1},
      {kWheel, 48, 120, 144, 1},
  };
  for (const CodeCase& c : cases) {
    MouseCodes m;
    CallBackFunc(m, ImageMouseEvent{c.event, 30, 40, c.flags, c.delta});
    EXPECT_EQ(m.mouse_click, c.code) << "event " << c.event << " flags " << c.flags;
    if (c.direction != 0) {
      EXPECT_EQ(m.mouse_wheel_direction, c.direction) << "flags " << c.flags;
    }
  }
  MouseCodes pending;
  pending.mouse_click = 71;
  CallBackFunc(pending, ImageMouseEvent{kMove, 5, 5, 1, 0});
  EXPECT_EQ(pending.mouse_click, 71) << "a plain left drag does not replace a pending code";
}

struct ZoomCase {
  std::int64_t left, right;
  double f;
  int direction;
  std::int64_t n, want_left, want_right;
};

TEST(WheelZoom, AroundTheMouseInsideTheSplitKeepingTwoSamples) {
  const ZoomCase cases[] = {
      {0, 999, 0.5, -1, 1000, 20, 978},  // span 999 -> trunc(1009 x 0.95) = 958 around 499.5
      {100, 200, 0.0, 1, 1000, 100, 205},  // widen 5 % to the right of the mouse
      {0, 999, 0.5, 1, 1000, 0, 999},    // never past the ends
      {10, 11, 0.5, 1, 1000, 9, 11},     // a short view still widens
      {0, 1, 1.0, -1, 2, 0, 1},          // two samples stay two samples
  };
  for (const ZoomCase& c : cases) {
    const ViewEnds v = wheel_zoom(c.left, c.right, c.f, c.direction, c.n);
    EXPECT_EQ(v.left, c.want_left) << c.left << ".." << c.right;
    EXPECT_EQ(v.right, c.want_right) << c.left << ".." << c.right;
    EXPECT_GE(v.right - v.left, 1);
  }
}

class MouseInputTest : public testing::Test {
 protected:
  MouseInputTest() {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_trace_display(*app);
    s = mouse_input_state(*app);
  }

  // Split 1 of a file of 4 x per events, viewed whole, images W x H.
  void load(std::int64_t per = 1000) {
    DataStore& st = app->store;
    st.initial_events_per_file = per;
    st.events_per_file = per;
    st.total_events = 4 * per;
    LoadSizes sizes;
    sizes.target_events = per;
    sizes.events_per_file = per;
    sizes.total_events = 4 * per;
    st.target_events = 0;
    ASSERT_TRUE(allocate_memory_to_arrays(app->arrays, sizes, dialogs, app->console));
    st.target_events = per;
    MainLoopState& ml = app->mainloop;
    ml.split_loaded_tb_value = 1;
    ml.image_width = 1000;
    ml.image_height = 600;
    reset_slider_bars(*app);
    update_slider_bar_checkboxes(*app);
  }
  // The callback stores the code; one pass of the dispatchers acts on it.
  void mouse(int event, int x, int y, int flags, int delta = 0) {
    CallBackFunc(app->mainloop.mouse, ImageMouseEvent{event, x, y, flags, delta});
    run_checks();
  }
  void run_checks() {
    for (auto& step : app->mainloop.per_pass_checks)
      if ((step.name == "check_for_mouse_clicks" || step.name == "check_for_mouse_clicks_2") && step.run) step.run(*app);
  }
  int console_count(const std::string& line) {
    const auto& l = app->console.lines();
    return static_cast<int>(std::count(l.begin(), l.end(), line));
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  MouseInputState* s = nullptr;
};

TEST_F(MouseInputTest, InstalledIntoTheNamedChecksAndClearsTheCodes) {
  ASSERT_NE(s, nullptr);
  load();
  app->mainloop.mouse.mouse_click = 850;  // a histogram window's code
  app->mainloop.mouse.mouse_click2 = 17;
  run_checks();
  EXPECT_EQ(app->mainloop.mouse.mouse_click, 0);
  EXPECT_EQ(app->mainloop.mouse.mouse_click2, 0);
}

TEST_F(MouseInputTest, WheelZoomsAroundTheMouseAndTheViewFollows) {
  load();
  mouse(kMove, 250, 300, 0);  // hover: remembers the position
  mouse(kWheel, 250, 300, 0, 120);
  update_slider_bar_checkboxes(*app);
  // span 999 -> 958, anchor 249.75 at a quarter of the image.
  EXPECT_EQ(app->mainloop.Left_extreme_value, 10);
  EXPECT_EQ(app->mainloop.Right_extreme_value, 968);
  for (int i = 0; i < 200; ++i) {
    mouse(kWheel, 250, 300, 0, -120);
    update_slider_bar_checkboxes(*app);
  }
  EXPECT_EQ(app->mainloop.Left_extreme_value, 0);
  EXPECT_EQ(app->mainloop.Right_extreme_value, 999);
}

// The lines are offsets from the view's first event: a zoom that kept the offsets put them on other
// events, and the statistics, saves and bookmarks between them used other data without a word.
TEST_F(MouseInputTest, WheelZoomKeepsTheWhiteLinesOnTheirEvents) {
  load();
  mouse(kMove, 300, 300, 1);  // left line: trunc(300 / 999 x 1000) = event 300
  mouse(kMove, 400, 300, 2);  // right line: trunc(400 / 999 x 999) = event 400
  const auto left_event = [this] { return app->mainloop.Left_extreme_value + app->overlay.values_slider_value; };
  const auto right_event = [this] { return app->mainloop.Left_extreme_value + app->overlay.values2_slider_value; };
  ASSERT_EQ(left_event(), 300);
  ASSERT_EQ(right_event(), 400);
  mouse(kMove, 750, 300, 0);
  for (int notch = 0; notch < 5; ++notch) {
    mouse(kWheel, 750, 300, 0, 120);
    update_slider_bar_checkboxes(*app);
  }
  EXPECT_GT(app->mainloop.Left_extreme_value, 100) << "five notches zoomed in around three quarters";
  EXPECT_EQ(left_event(), 300);
  EXPECT_EQ(right_event(), 400);
  EXPECT_TRUE(dialogs.status_lines.empty()) << "both lines stayed inside the view";
  // Out again: still on their events.
  for (int notch = 0; notch < 3; ++notch) {
    mouse(kWheel, 750, 300, 0, -120);
    update_slider_bar_checkboxes(*app);
  }
  EXPECT_EQ(left_event(), 300);
  EXPECT_EQ(right_event(), 400);
  // Zoomed in at the right edge until the view starts past both lines: they wait at its first
  // event and the status line says which moved.
  mouse(kMove, 999, 300, 0);
  while (app->mainloop.Left_extreme_value <= 400) {
    mouse(kWheel, 999, 300, 0, 120);
    update_slider_bar_checkboxes(*app);
  }
  EXPECT_EQ(app->overlay.values_slider_value, 0);
  EXPECT_EQ(app->overlay.values2_slider_value, 0);
  ASSERT_FALSE(dialogs.status_lines.empty());
  const std::string& said = dialogs.status_lines.back();
  EXPECT_NE(said.find("white line outside the view moved to its edge"), std::string::npos) << said;
  EXPECT_NE(said.find("right 401 -> " + std::to_string(app->mainloop.Left_extreme_value + 1)), std::string::npos) << said;
  bool left_said = false;
  for (const std::string& line : dialogs.status_lines)
    left_said = left_said || line.find("left 301 -> ") != std::string::npos;
  EXPECT_TRUE(left_said);
}

TEST_F(MouseInputTest, CtrlClicksStepTheViewByTheJumpBox) {
  load();
  app->display.Left_extreme.set_value(0);
  app->display.Right_extreme.set_value(99);
  update_slider_bar_checkboxes(*app);
  auto* jump = app->controls.find_as<platform::TextBox>("mouse_jump");
  ASSERT_NE(jump, nullptr);
  jump->set_text("x");  // unreadable: 1000 written back, and the step would leave the split
  mouse(kMove, 10, 300, 10);
  EXPECT_EQ(jump->text(), "1000");
  jump->set_text("200");
  const int c = app->display.Centre_bar.value();
  mouse(kMove, 10, 300, 10);
  EXPECT_EQ(app->display.Centre_bar.value(), c + 200);
  mouse(kMove, 10, 300, 9);
  EXPECT_EQ(app->display.Centre_bar.value(), c);
  mouse(kMove, 10, 300, 9);  // would reach 0 or below: stays
  EXPECT_EQ(app->display.Centre_bar.value(), c);
  // "Ctrl + click steps half the view": 49 events for a view of 100.
  app->controls.find_as<platform::CheckBox>("autostep")->set_checked(true);
  mouse(kMove, 10, 300, 10);
  EXPECT_EQ(app->display.Centre_bar.value(), c + 49);
}

TEST_F(MouseInputTest, ChordsChangeTheTraceWindowSettingsOnTheDisplayPage) {
  load();
  const auto box = [this](const char* name) { return app->controls.find_as<platform::CheckBox>(name); };
  auto* zoom = app->controls.find_as<platform::TrackBar>("zoom_panel_zoom_slider");
  auto* fill = app->controls.find_as<platform::TextBox>("whitelines_fill_transp_tb");
  ASSERT_TRUE(box("zoom_panel_cb") && box("values_overlay_cb") && box("overlay_background_cb") && zoom && fill);
  // Ctrl + Shift + Alt + right: the zoom inset on and off.
  mouse(kMove, 400, 300, 58);
  EXPECT_TRUE(box("zoom_panel_cb")->checked());
  EXPECT_TRUE(s->zoom_panel_on);
  mouse(kMove, 400, 300, 58);
  EXPECT_FALSE(box("zoom_panel_cb")->checked());
  // The middle button: the values overlay and its background together.
  mouse(kMove, 400, 300, 4);
  EXPECT_FALSE(box("values_overlay_cb")->checked());
  EXPECT_FALSE(box("overlay_background_cb")->checked());
  EXPECT_FALSE(s->values_overlay_on);
  // Alt + wheel: the inset's zoom by 200, held to 200 ... 10000.
  const int z = zoom->value();
  mouse(kWheel, 400, 300, 32, -120);
  EXPECT_EQ(zoom->value(), z + 200);
  for (int i = 0; i < 100; ++i) mouse(kWheel, 400, 300, 32, 120);
  EXPECT_EQ(zoom->value(), 200);
  EXPECT_EQ(s->zoom_panel_zoom, 200);
  // Shift + wheel: the shading between the white lines by 0.05, from 0.2 when unreadable.
  fill->set_text("?");
  mouse(kWheel, 400, 300, 16, 120);
  EXPECT_EQ(fill->text(), "0.25");
  EXPECT_DOUBLE_EQ(s->whitelines_fill_transp, 0.25);
  // Shift + right places the zoom inset; Shift + left, with the values overlay off, the compass.
  mouse(kMove, 321, 123, 18);
  EXPECT_EQ(app->overlay.zoom_panel_x, 321);
  EXPECT_EQ(app->overlay.zoom_panel_y, 123);
  mouse(kMove, 222, 111, 17);
  EXPECT_EQ(app->overlay.compass_overlay_x, 222);
  EXPECT_EQ(app->overlay.compass_overlay_y, 111);
  // Alt + right at the left edge starts a horizontal marker line at the mouse; at the right edge
  // all go.
  mouse(kMove, 50, 240, 34);
  ASSERT_EQ(s->horiz_lines, std::vector<int>{240});
  mouse(kMove, 950, 240, 34);
  EXPECT_TRUE(s->horiz_lines.empty());
}

TEST_F(MouseInputTest, LeftAndRightButtonsPlaceTheWhiteLines) {
  load();
  app->display.Left_extreme.set_value(100);
  app->display.Right_extreme.set_value(199);
  update_slider_bar_checkboxes(*app);
  mouse(kMove, 999, 300, 1);  // left: trunc(x / (W - 1) x (R - L + 1)) held to R - L
  EXPECT_EQ(app->overlay.values_slider_value, 99);
  mouse(kMove, 500, 300, 1);
  EXPECT_EQ(app->overlay.values_slider_value, 50);
  app->mainloop.passes = 7;
  mouse(kMove, 500, 300, 2);  // right: trunc(x / (W - 1) x (R - L))
  EXPECT_EQ(app->overlay.values2_slider_value, 49);
  EXPECT_TRUE(app->mainloop.white_lines_changed);
  EXPECT_EQ(app->overlay.white_lines_moved_pass, 7) << "the pass that moved a line";
  // Shift + Alt + left at x = 0 keeps the distance.
  app->overlay.values_slider_value = 10;
  app->overlay.values2_slider_value = 30;
  mouse(kMove, 0, 300, 49);
  EXPECT_EQ(app->overlay.values_slider_value, 0);
  EXPECT_EQ(app->overlay.values2_slider_value, 20);
}

// The mouse moved onto the place and clicked there before the next pass: the click moves the line.
TEST_F(MouseInputTest, AClickStraightAfterAMovePlacesTheLeftLine) {
  load();
  app->display.Left_extreme.set_value(100);
  app->display.Right_extreme.set_value(199);
  update_slider_bar_checkboxes(*app);
  const int before = app->overlay.values_slider_value;
  CallBackFunc(app->mainloop.mouse, ImageMouseEvent{kMove, 420, 300, 0, 0});
  CallBackFunc(app->mainloop.mouse, ImageMouseEvent{kMouseEventLeftDown, 500, 300, 1, 0});
  CallBackFunc(app->mainloop.mouse, ImageMouseEvent{kMouseEventLeftUp, 500, 300, 0, 0});
  run_checks();
  ASSERT_NE(before, 50);
  EXPECT_EQ(app->overlay.values_slider_value, 50);
}

TEST_F(MouseInputTest, LeftButtonSendsTheMarkedEventUnderTheLineBeforeMovingItButNotWhilePainting) {
  load();
  std::vector<std::int32_t> sent_at;  // the left white line when the feed was asked
  s->send_marked_event = [&sent_at](App& a) { sent_at.push_back(a.overlay.values_slider_value); };
  app->overlay.values_slider_value = 7;
  mouse(kMove, 500, 300, 1);
  EXPECT_EQ(sent_at, std::vector<std::int32_t>{7});
  s->dynamic_marked_events_2d = 1;
  mouse(kMove, 600, 300, 1);
  EXPECT_EQ(sent_at.size(), 1u) << "dynamic marking sends nothing";
}

// The 3-D views that follow the white lines stayed where they were when a click moved the line.
TEST_F(MouseInputTest, LeftButtonRebuildsTheViewsThatFollowTheWhiteLinesOnlyWhenItMovesTheLine) {
  load();
  std::vector<std::int32_t> rebuilt_at;  // the left white line when the 3-D views were asked
  app->display.white_lines_clicked = [&rebuilt_at](App& a) { rebuilt_at.push_back(a.overlay.values_slider_value); };
  app->overlay.values_slider_value = 7;
  mouse(kMove, 500, 300, 1);
  ASSERT_EQ(rebuilt_at.size(), 1u);
  EXPECT_EQ(rebuilt_at[0], app->overlay.values_slider_value) << "after the line moved";
  EXPECT_NE(rebuilt_at[0], 7);
  s->dynamic_marked_events_2d = 1;
  mouse(kMove, 600, 300, 1);
  EXPECT_EQ(rebuilt_at.size(), 1u) << "painting marked events rebuilds nothing";
}

TEST_F(MouseInputTest, CtrlAltMarksAndSelectsValuesOverlayRows) {
  load();
  OverlayState& ov = app->overlay;
  ov.number_of_values = 6;  // as printed by the overlay, 13 pixels apart, row i from y = 8 + 13 i
  const auto in_overlay = [&](int flags, int row) {
    CallBackFunc3(app->mainloop.mouse, ImageMouseEvent{kMove, 40, 8 + 13 * row + 6, flags, 0});
    run_checks();
  };
  in_overlay(40, 2);  // Ctrl + Alt: row 2 marked
  EXPECT_EQ(ov.values_selected, (std::vector<int>{0, 0, 2, 0, 0, 0}));
  in_overlay(40, 4);  // one marked row at a time
  EXPECT_EQ(ov.values_selected, (std::vector<int>{0, 0, 0, 0, 2, 0}));
  in_overlay(41, 4);  // Ctrl + Alt + left: selected (a plain selection, the mark gone)
  in_overlay(41, 1);
  EXPECT_EQ(ov.values_selected, (std::vector<int>{0, 1, 0, 0, 1, 0}));
  in_overlay(40, 1);  // marking a selected row keeps its selection
  EXPECT_EQ(ov.values_selected, (std::vector<int>{0, 3, 0, 0, 1, 0}));
  in_overlay(41, 4);  // toggled off
  EXPECT_EQ(ov.values_selected[4], 0);
  in_overlay(40, 6);  // below the last printed row: nothing
  EXPECT_EQ(ov.values_selected, (std::vector<int>{0, 3, 0, 0, 0, 0}));

  // In "drawing" the overlay sits at overlay_x, overlay_y; away from it Ctrl + Alt + left and
  // right place the horizontal white lines.
  ov.overlay_x = 300;
  ov.overlay_y = 200;
  mouse(kMove, 350, 200 + 13 * 5 - 7, 41);
  EXPECT_EQ(ov.values_selected[5], 1);
  mouse(kMove, 500, 260, 41);
  EXPECT_EQ(s->horiz_white_line1, 260);
  mouse(kMove, 500, 270, 42);
  EXPECT_EQ(s->horiz_white_line2, 270);
}

TEST_F(MouseInputTest, ChordBookmarkIsCreatedOnceThenDuplicate) {
  load();
  app->overlay.values_slider_value = 30;
  app->overlay.values2_slider_value = 10;
  mouse(kMove, 400, 300, 26);  // Ctrl + Shift + right: over the white lines
  ASSERT_EQ(app->bookmarks.bookmark_index(), 1);
  EXPECT_EQ(app->bookmarks.store.items[0].start, 10);
  EXPECT_EQ(app->bookmarks.store.items[0].stop, 30);
  EXPECT_EQ(console_count("Bookmark added: 1"), 1);
  mouse(kMove, 400, 300, 26);
  EXPECT_EQ(app->bookmarks.bookmark_index(), 1);
  EXPECT_EQ(console_count("Duplicate"), 1);
  // Ctrl + Shift + left: one sample step under the mouse.
  mouse(kMove, 500, 300, 25);
  ASSERT_EQ(app->bookmarks.bookmark_index(), 2);
  EXPECT_EQ(app->store.at(CH_BOOKMARK_NUMBER, 499), 2);
  EXPECT_EQ(app->store.at(CH_BOOKMARK_NUMBER, 500), 2);
  mouse(kMove, 500, 300, 25);
  EXPECT_EQ(app->bookmarks.bookmark_index(), 2);
  // The count box counts the bookmarks held, not the chords ("Bookmarks: 3" with 2 bookmarks).
  EXPECT_EQ(app->bookmarks.number_of_bookmarks_tb.text(), "2");
}

// Hovering a bookmark in the trace band names its category as the Bookmarks page does, not by
// its position in the list ("category 2").
TEST_F(MouseInputTest, HoveringABookmarkNamesItsCategory) {
  load();
  BookmarkState& bm = app->bookmarks;
  bm.bm_categ[2]->set_text("Dig");
  bm.bookmarks_rename_categories_button.click();
  bm.bookmark_category_combo.set_selected_index(2);
  app->overlay.values_slider_value = 10;
  app->overlay.values2_slider_value = 30;
  mouse(kMove, 400, 300, 26);  // Ctrl + Shift + right: a bookmark over the white lines
  ASSERT_EQ(bm.bookmark_index(), 1);
  ASSERT_EQ(bm.store.items[0].category, 2);
  mouse(kMove, 20, 300, 0);
  EXPECT_EQ(app->overlay.bookmark_2d_indicator.rfind("Bookmark 1: 11 to 31, category Dig (11 to 31)", 0), 0u)
      << app->overlay.bookmark_2d_indicator;
}

// A new bookmark relabels the engaged dead-reckoning view's track at once; a view of another
// type, or none engaged, is left alone.
TEST_F(MouseInputTest, ANewBookmarkRelabelsTheEngagedDeadReckoningView) {
  load();
  std::vector<int> relabelled;
  app->builders.dr.dr_show_bookmark_categs = [&relabelled](App&, int k) { relabelled.push_back(k); };
  app->vis3d.myViz[2].type = 11;
  app->vis3d.myViz[0].type = 2;
  app->overlay.values_slider_value = 30;
  app->overlay.values2_slider_value = 10;
  mouse(kMove, 400, 300, 26);  // no instance engaged
  app->vis3d.which_3d_engaged = 1;
  app->overlay.values2_slider_value = 11;
  mouse(kMove, 400, 300, 26);  // an instance of type 2
  EXPECT_TRUE(relabelled.empty());
  app->vis3d.which_3d_engaged = 3;
  app->overlay.values2_slider_value = 12;
  mouse(kMove, 400, 300, 26);
  ASSERT_EQ(app->bookmarks.bookmark_index(), 3);
  EXPECT_EQ(relabelled, std::vector<int>{2});
  mouse(kMove, 400, 300, 26);  // a duplicate adds nothing and relabels nothing
  EXPECT_EQ(relabelled, std::vector<int>{2});
}

TEST_F(MouseInputTest, BannerBookmarkAndScreenshotRequestsAreCarriedOutOnTheNextMove) {
  load();
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  app->display.clock = [&now] { return now; };
  app->overlay.values_slider_value = 5;
  app->overlay.values2_slider_value = 8;
  mouse(kMove, 300, 20, 3);  // both buttons over the second quarter of the banner
  EXPECT_TRUE(s->prepare_for_bookmark);
  EXPECT_EQ(app->bookmarks.bookmark_index(), 0);
  app->mainloop.redraw_screen = 0;
  mouse(kMove, 300, 300, 0);
  EXPECT_FALSE(s->prepare_for_bookmark);
  ASSERT_EQ(app->bookmarks.bookmark_index(), 1);
  // The notice is shown by the redraws of the next second, then a redraw takes it away.
  EXPECT_EQ(app->overlay.trace_notice, "Noting bookmark");
  EXPECT_GE(app->mainloop.redraw_screen, 1);
  now += std::chrono::milliseconds(999);
  app->mainloop.redraw_screen = 0;
  run_checks();
  EXPECT_EQ(app->overlay.trace_notice, "Noting bookmark");
  now += std::chrono::milliseconds(1);
  run_checks();
  EXPECT_EQ(app->overlay.trace_notice, "");
  EXPECT_GE(app->mainloop.redraw_screen, 1);
  // A screenshot asked for in the first quarter: its notice and the writer on the next move.
  int shots = 0;
  s->save_screenshot = [&shots](App&) { ++shots; };
  mouse(kMove, 100, 20, 3);
  EXPECT_EQ(shots, 0);
  mouse(kMove, 300, 300, 0);
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(app->overlay.trace_notice, "Saving screenshot");
  s->save_screenshot = nullptr;
  // A full store: the banner request shows the limit message.
  app->bookmarks.number_of_bookmarks = 1;
  mouse(kMove, 300, 20, 3);
  mouse(kMove, 300, 300, 0);
  EXPECT_TRUE(dialogs.was_shown(kBookmarksCreateLimitMessage));
  EXPECT_EQ(app->bookmarks.bookmark_index(), 1);
}

TEST_F(MouseInputTest, MarkedEventsFromTheBannerAndByPainting) {
  load();
  app->overlay.values_slider_value = 20;
  app->overlay.values2_slider_value = 22;
  app->bookmarks.expression_build_marked_events_category_value_tb.set_text("4");
  mouse(kMove, 600, 20, 3);  // third quarter: mark between the lines
  for (int e = 20; e <= 22; ++e) EXPECT_EQ(app->store.at(CH_MARKED_EVENTS, e), 4) << e;
  EXPECT_EQ(app->store.at(CH_MARKED_EVENTS, 23), 0);
  // Ctrl + middle in that quarter switches to painting; the left button paints m, the right m + 1.
  mouse(kMove, 600, 20, 12);
  EXPECT_EQ(s->dynamic_marked_events_2d, 1);
  mouse(kMove, 999, 300, 1);
  EXPECT_EQ(app->store.at(CH_MARKED_EVENTS, 999), 4);
  mouse(kMove, 0, 300, 2);
  EXPECT_EQ(app->store.at(CH_MARKED_EVENTS, 0), 5);
  // The wheel over that quarter (the position is the last move's) steps the value box up.
  mouse(kMove, 600, 20, 0);
  mouse(kWheel, 600, 20, 0, 120);
  EXPECT_EQ(app->bookmarks.expression_build_marked_events_category_value_tb.text(), "5");
}

TEST_F(MouseInputTest, SplitSelectionPanelStepsAndLoads) {
  load();
  mouse(kMove, 900, 20, 3);  // last quarter: ask for the panel
  mouse(kMove, 500, 300, 0);  // opened on the next move
  ASSERT_TRUE(app->mainloop.selecting_data);
  mouse(kMove, 500 + 260, 300, 1);  // right arrow
  EXPECT_EQ(app->io.selecting_data_split_value, 2);
  mouse(kMove, 500 - 260, 300, 1);
  mouse(kMove, 500 - 260, 300, 1);  // not below 1
  EXPECT_EQ(app->io.selecting_data_split_value, 1);
  // Short clicks: press, release and a move all before the pass, on the right arrow, then "Load".
  const auto short_click = [&](int x, int y) {
    CallBackFunc(app->mainloop.mouse, ImageMouseEvent{1, x, y, 1, 0});
    CallBackFunc(app->mainloop.mouse, ImageMouseEvent{4, x, y, 0, 0});
    CallBackFunc(app->mainloop.mouse, ImageMouseEvent{kMove, x + 30, y + 30, 0, 0});
    run_checks();
  };
  short_click(500 + 260, 300);
  EXPECT_EQ(app->io.selecting_data_split_value, 2);
  // A press that carries no button flag (as some image windows send it) steps as well.
  CallBackFunc(app->mainloop.mouse, ImageMouseEvent{1, 500 - 260, 300, 0, 0});
  CallBackFunc(app->mainloop.mouse, ImageMouseEvent{4, 500 - 260, 300, 0, 0});
  run_checks();
  EXPECT_EQ(app->io.selecting_data_split_value, 1);
  short_click(500 + 260, 300);
  short_click(500, 300 + 60);  // "Load" on the button-down edge
  EXPECT_FALSE(app->mainloop.selecting_data);
  EXPECT_FALSE(app->mainloop.grabbing);
  EXPECT_TRUE(app->mainloop.load_new_data);
}

TEST_F(MouseInputTest, WheelOverATimeSeriesElementStepsItAndTheTextParsesBack) {
  load();
  BehaviourState& b = app->behaviour;
  b.time_series_markers = {100, 50, 1, 0, 5, 150, 50, 1, 0, 5};
  b.time_series_markers_counter = 2;
  b.time_series_vertical_position = 0;
  mouse(kMove, 100, 20, 0);  // over element 0's start, in its row
  ASSERT_TRUE(b.time_series_marker_found);
  EXPECT_EQ(b.time_series_indicator_value, 0);
  mouse(kWheel, 100, 20, 48, 120);  // Shift + Alt + wheel: field 2 up
  EXPECT_EQ(b.time_series_markers[2], 2);
  mouse(kWheel, 100, 20, 56, 120);  // Ctrl + Shift + Alt + wheel: the length up, the next start follows
  EXPECT_EQ(b.time_series_markers[1], 51);
  EXPECT_EQ(b.time_series_markers[5], 151);
  const auto parsed = time_series_markers_from_text(b.expression_builder_time_series_tb.text(), 5);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, b.time_series_markers);

  // Ctrl + Shift + left with markers: the sequence moves to the mouse; no bookmark is made.
  app->mainloop.mouse.mouse_click = 141;
  app->mainloop.mouse.mouse_x = 300;
  app->mainloop.mouse.mouse_y = 70;
  run_checks();
  EXPECT_EQ(b.time_series_markers[0], 300);
  EXPECT_EQ(b.time_series_markers[5], 351);
  EXPECT_EQ(b.time_series_vertical_position, 70);
  EXPECT_EQ(app->bookmarks.bookmark_index(), 0);
}

}  // namespace
}  // namespace trevant
