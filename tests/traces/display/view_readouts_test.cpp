// The read-outs of the trace view describe what is on screen after the last action: the spectrum
// of the view after a zoom, the lines after a zoom to them, the values overlay's ticked rows, the
// cumulative heading and the heading at the left line for the lines where they are, and the data
// slide moving the view pass by pass. A small demo card loaded through the main loop; the mouse
// through the image window's callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/heading_state.h"
#include "analysis/spectra.h"
#include "analysis/spectra_state.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "export/export_state.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "mainloop/mouse_codes.h"
#include "platform/text.h"
#include "support/card_image.h"
#include "support/loop_app_test.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "traces/display/value_boxes.h"
#include "traces/overlay/white_lines.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

constexpr double kHours = 0.1;  // 14,400 events at 40 Hz

class ViewReadouts : public test::LoopAppTest {
 protected:
  ViewReadouts() {
    const auto card = dir.file("demo.txt");
    test::demo_card(kHours).write(card);
    choose(card, app->io.select_file_by_type_button_txt);
    load("1000000");
    passes();
  }
  void passes(int n = 3) {
    for (int i = 0; i < n; ++i) loop->run_pass();
  }
  // The image window's callback stores the code; the next pass acts on it and redraws.
  void mouse(int event, int x, int y, int flags, int delta = 0) {
    CallBackFunc(app->mainloop.mouse, ImageMouseEvent{event, x, y, flags, delta});
    passes();
  }
  void left_click(int x) { mouse(0, x, 300, 1); }
  void right_click(int x) { mouse(0, x, 300, 2); }
  std::int64_t left() const { return app->mainloop.Left_extreme_value; }
  std::int64_t right() const { return app->mainloop.Right_extreme_value; }
  std::int64_t line_event(bool second) const {
    return left() + (second ? app->overlay.values2_slider_value : app->overlay.values_slider_value);
  }
  void tick(const char* name) {
    auto* box = app->controls.find_as<platform::CheckBox>(name);
    ASSERT_NE(box, nullptr) << name;
    box->set_checked(true);
    passes();
  }
  // The overlay row that starts with `label`, "" when it is not shown.
  std::string overlay_row(const std::string& label) {
    for (const std::string& r : values_overlay_rows(*app))
      if (r.rfind(label, 0) == 0) return r;
    return "";
  }
};

// The spectrum ran before the pass took the new view: after a zoom the spectrum window showed the
// spectrum of the view before it.
TEST_F(ViewReadouts, TheSpectrumAfterAZoomIsTheSpectrumOfTheNewView) {
  SpectraState& s = app->spectra;
  s.auto_update_fft.set_checked(true);
  passes();
  ASSERT_TRUE(s.fft_spectrum_valid);
  ASSERT_EQ(s.fft_samples, right() - left() + 1);
  struct Zoom {
    const char* name;
    std::function<void()> act;
  };
  const Zoom zooms[] = {
      {"wheel", [this] {
         mouse(0, 600, 300, 0);  // the hover sets where the wheel zooms
         for (int k = 0; k < 8; ++k) mouse(kMouseEventWheel, 600, 300, 0, 120);
       }},
      {"to the lines", [this] {
         left_click(200);
         right_click(700);
         // Ctrl + Shift + Alt + left, pressed and released as a window delivers it.
         CallBackFunc(app->mainloop.mouse, ImageMouseEvent{kMouseEventLeftDown, 400, 300, 57, 0});
         CallBackFunc(app->mainloop.mouse, ImageMouseEvent{kMouseEventLeftUp, 400, 300, 56, 0});
         passes();
       }},
  };
  for (const Zoom& z : zooms) {
    SCOPED_TRACE(z.name);
    const std::int64_t before = right() - left() + 1;
    z.act();
    const std::int64_t n = right() - left() + 1;
    ASSERT_LT(n, before);
    EXPECT_EQ(s.fft_first_event, left());
    EXPECT_EQ(s.fft_samples, n);
    // The spectrum the kernel gives for the samples of the view shown.
    const auto src = std::as_const(app->store).channel(kFftSourceChannels[s.fft_combo_channel.selected_index()]);
    std::vector<double> x;
    for (std::int64_t e = left(); e <= right(); ++e) x.push_back(src[static_cast<std::size_t>(e)] / 4096.0);
    SpectrumSettings set;
    set.power_of_two = s.fft_power_bank.checked();
    set.bin_min = s.fft_slider_min_val;
    set.bin_max = s.fft_slider_max_val;
    set.band_half_width = s.fft_sb_val;
    set.sampling_hz = 40;
    FftPlans plans;
    const Spectrum want = channel_spectrum(x, set, plans);
    EXPECT_EQ(s.fft_peak_bin, want.peak_bin);
    EXPECT_DOUBLE_EQ(s.fft_peak_hz, want.peak_hz);
  }
}

// Zooming to the lines pulled both lines onto the new view's last event ("apart 0").
TEST_F(ViewReadouts, ZoomToTheLinesKeepsThemAtTheViewsEnds) {
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "left line right of the right one" : "lines in order");
    app->display.Left_extreme.set_value(0);
    app->display.Right_extreme.set_value(static_cast<int>(app->store.target_events - 1));
    passes();
    left_click(reversed ? 700 : 200);
    right_click(reversed ? 200 : 700);
    const std::int64_t a = std::min(line_event(false), line_event(true));
    const std::int64_t b = std::max(line_event(false), line_event(true));
    mouse(0, 400, 300, 57);
    EXPECT_EQ(left(), a);
    EXPECT_EQ(right(), b);
    EXPECT_EQ(std::min(line_event(false), line_event(true)), a);
    EXPECT_EQ(std::max(line_event(false), line_event(true)), b);
    EXPECT_EQ(line_event(false) < line_event(true), !reversed);
    EXPECT_NE(overlay_row("Event in split:").find("apart " + std::to_string(b - a)), std::string::npos)
        << overlay_row("Event in split:");
  }
}

// Every move of the view but the wheel kept the lines' offsets from the view's first event, so
// they marked other events: a Ctrl + click moved them by the step, dragging the sliders to the
// full view put them near the split's start. Each move keeps them on their events; a line the view
// no longer holds waits at its nearer edge and the status line names the event it marked.
TEST_F(ViewReadouts, EveryMoveOfTheViewKeepsTheLinesOnTheirEvents) {
  TraceDisplayState& d = app->display;
  const int bottom = app->mainloop.image_height - 10;  // the strip of the view's ends
  const auto set_view = [&](int l, int r) {
    d.Left_extreme.set_value(l);
    d.Right_extreme.set_value(r);
    passes();
  };
  const auto jump = [&](const char* events) {
    auto* box = app->controls.find_as<platform::TextBox>("mouse_jump");
    ASSERT_NE(box, nullptr);
    box->set_text(events);
    passes();
  };
  struct Move {
    const char* name;
    std::function<void()> act;
    bool pushes;  // the move leaves a line outside the view
  };
  const Move moves[] = {
      {"Ctrl + right click steps right", [&] { jump("1000"); mouse(0, 500, 300, 10); }, false},
      {"Ctrl + left click steps left", [&] { jump("1000"); mouse(0, 500, 300, 9); }, false},
      {"Ctrl + right click steps past the left line", [&] { jump("3000"); mouse(0, 500, 300, 10); }, true},
      {"Centre slider", [&] { d.Centre_bar.set_value(d.Centre_bar.value() - 700); passes(); }, false},
      {"Centre slider past the right line", [&] { d.Centre_bar.set_value(d.Centre_bar.value() - 3500); passes(); }, true},
      {"First event slider", [&] { d.Left_extreme.set_value(2000); passes(); }, false},
      {"Last event slider past the right line", [&] { d.Right_extreme.set_value(5500); passes(); }, true},
      {"both sliders to the full view",
       [&] { set_view(0, static_cast<int>(app->store.target_events - 1)); }, false},
      {"bottom strip, left button", [&] { mouse(0, 200, bottom, 1); }, false},
      {"bottom strip, right button", [&] { mouse(0, 350, bottom, 2); }, true},
      {"Alt + left", [&] { mouse(0, 600, 300, 33); }, true},
      {"wheel", [&] {
         mouse(0, 900, 300, 0);
         for (int k = 0; k < 25; ++k) mouse(kMouseEventWheel, 900, 300, 0, 120);
       }, true},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    set_view(4000, 8000);
    left_click(300);
    right_click(600);
    const std::int64_t e[2] = {line_event(false), line_event(true)};
    ASSERT_GT(e[0], 4000);
    ASSERT_LT(e[1], 8000);
    dialogs.status_lines.clear();
    const std::int64_t view_before[2] = {left(), right()};
    m.act();
    ASSERT_TRUE(left() != view_before[0] || right() != view_before[1]) << "the view moved";
    bool pushed = false;
    for (const bool second : {false, true}) {
      const std::int64_t was = e[second ? 1 : 0];
      const std::int64_t now = line_event(second);
      if (was >= left() && was <= right()) {
        EXPECT_EQ(now, was) << (second ? "right" : "left") << " line";
        continue;
      }
      pushed = true;
      EXPECT_EQ(now, was < left() ? left() : right()) << "at the nearer edge";
      ASSERT_FALSE(dialogs.status_lines.empty());
      const std::string& said = dialogs.status_lines.back();
      EXPECT_NE(said.find(std::string(second ? "right " : "left ") + std::to_string(was + 1) + " -> " +
                          std::to_string(now + 1)),
                std::string::npos)
          << said;
    }
    EXPECT_EQ(pushed, m.pushes);
    if (!pushed) {
      EXPECT_TRUE(dialogs.status_lines.empty());
    }
  }
}

// A line pushed on by a second move of the view was named by its last hop only ("left 137996 ->
// 141595" for a line that started at 130,163).
TEST_F(ViewReadouts, ALinePushedTwiceIsNamedByTheEventItMarked) {
  TraceDisplayState& d = app->display;
  d.Left_extreme.set_value(4000);
  d.Right_extreme.set_value(8000);
  passes();
  left_click(300);
  const std::int64_t marked = line_event(false);
  auto* box = app->controls.find_as<platform::TextBox>("mouse_jump");
  ASSERT_NE(box, nullptr);
  box->set_text("1000");
  for (int step = 1; step <= 3; ++step) {
    mouse(0, 500, 300, 10);
    if (left() <= marked) {
      EXPECT_EQ(line_event(false), marked);
      continue;
    }
    EXPECT_EQ(line_event(false), left());
    ASSERT_FALSE(dialogs.status_lines.empty());
    EXPECT_NE(dialogs.status_lines.back().find("left " + std::to_string(marked + 1) + " -> " + std::to_string(left() + 1)),
              std::string::npos)
        << dialogs.status_lines.back();
  }
  EXPECT_GT(left(), marked + 1000) << "pushed twice";
}

// A configuration restored on the file it was saved with brought the view back one event short
// (the centre saved with the ends took the view about it, losing an event of an odd width), and
// the lines' offsets were then taken from another first event.
TEST_F(ViewReadouts, AConfigurationRestoresTheViewAndTheLinesOnTheSameFile) {
  TraceDisplayState& d = app->display;
  app->io.textBox3.set_text(dir.path().string());
  struct View {
    int l, r;
  };
  for (const View v : {View{0, static_cast<int>(app->store.target_events - 1)}, View{3001, 9000}, View{5000, 5999}}) {
    SCOPED_TRACE(std::to_string(v.l) + " to " + std::to_string(v.r));
    d.Left_extreme.set_value(v.l);
    d.Right_extreme.set_value(v.r);
    passes();
    left_click(250);
    right_click(800);
    const std::int64_t e[2] = {line_event(false), line_event(true)};
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
      if (f.path().extension() == ".con") std::filesystem::remove(f.path());
    app->exporting.save_config_button.click();
    std::filesystem::path saved;
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
      if (f.path().extension() == ".con") saved = f.path();
    ASSERT_FALSE(saved.empty());
    // Elsewhere, then the configuration again.
    d.Left_extreme.set_value(100);
    d.Right_extreme.set_value(600);
    passes();
    left_click(900);
    dialogs.file_answers.push_back(saved.string());
    app->exporting.load_config_button.click();
    passes();
    EXPECT_EQ(left(), v.l);
    EXPECT_EQ(right(), v.r);
    EXPECT_EQ(line_event(false), e[0]);
    EXPECT_EQ(line_event(true), e[1]);
  }
}

// The range statistics started where the static window's box stood at the last load ("split
// events 80 to ...") while the window in force, the analysis page's slider, was another.
TEST_F(ViewReadouts, TheRangeStatisticsStartAtTheStaticWindowInForce) {
  AnalysisState& an = app->analysis;
  for (const int window : {an.vedba_slider.value(), 35}) {
    an.vedba_slider.set_value(window);
    passes();
    left_click(0);
    right_click(500);
    const ValueBoxesState* vb = value_boxes_state(*app);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->range.first, window);
    EXPECT_EQ(vb->range.last, line_event(true));
  }
}

// Share of the 72 five-degree sectors visited from `first` to `last` by the heading, each step
// taking the short way round (half a turn going up); the count starts again after a full circle.
std::vector<double> sectors_visited(const DataStore& st, std::int64_t first, std::int64_t last) {
  std::array<bool, 72> seen{};
  const auto sector = [&](std::int64_t t) {
    const double h = std::fmod(std::fmod(st.at(CH_HEADING, t) / 4096.0, 360.0) + 360.0, 360.0);
    return std::clamp(static_cast<int>(h / 5.0), 0, 71);
  };
  std::vector<double> out;
  int p = sector(first);
  seen[static_cast<std::size_t>(p)] = true;
  for (std::int64_t t = first; t <= last; ++t) {
    if (!out.empty() && t > first + 1 && out.back() >= 100.0 * 4096) seen.fill(false);
    const int c = sector(t);
    const int up = (c - p + 72) % 72;
    if (up != 0 && (up < 36 || (up == 36 && c > p)))
      for (int k = 0; k <= up; ++k) seen[static_cast<std::size_t>((p + k) % 72)] = true;
    else if (up != 0)
      for (int k = 0; k <= 72 - up; ++k) seen[static_cast<std::size_t>((p - k + 72) % 72)] = true;
    p = c;
    out.push_back(std::trunc(static_cast<double>(std::count(seen.begin(), seen.end(), true)) / 72.0 * 100.0 * 4096.0));
  }
  for (double& v : out) v /= 4096.0;
  return out;
}

// The cumulative heading was 0 unless its trace was shown, and when shown the overlay gave the
// lines' previous positions.
TEST_F(ViewReadouts, CumulativeHeadingIsThatOfTheLinesWhereTheyAreNow) {
  tick("disp_cumulative_heading_cb");
  const std::pair<int, int> placements[] = {{100, 400}, {100, 900}, {500, 600}};
  for (const auto& [l, r] : placements) {
    left_click(l);
    right_click(r);
    const std::vector<double> want = sectors_visited(app->store, line_event(false), line_event(true));
    ASSERT_GT(want.back(), want.front());
    const std::string row = overlay_row("Cumulative heading (%): ");
    EXPECT_EQ(row, "Cumulative heading (%): " + platform::format_general(want.front(), 6) + "  " +
                       platform::format_general(want.back(), 6));
  }
}

// Ticked rows whose values were all 0 were hidden ("Marked events" never showed), and the GPS
// position showed only on a line that sat exactly on a fix.
TEST_F(ViewReadouts, TickedRowsShowAndTheGpsRowsGiveTheFixInForceAtEachLine) {
  EXPECT_NE(overlay_row("Marked Events: 0  0"), "");
  tick("fix_long_lat_alt_cb");
  EXPECT_EQ(overlay_row("GPS fix at left: "), "GPS fix at left: no fix yet") << "no fix synced";

  dialogs.file_answers.push_back(dir.write("demo_gps.csv", test::demo_gps_csv(kHours)).string());
  app->gps.preload_imu_mag_button.click();
  app->gps.sync.gps_sync_to_orv_button.click();
  passes();
  left_click(0);
  right_click(517);
  const auto fixes = std::as_const(app->store).channel(CH_GPS_FIX_NUMBER);
  for (const bool second : {false, true}) {
    const std::int64_t e = line_event(second);
    std::int64_t f = e;
    while (f >= 0 && fixes[static_cast<std::size_t>(f)] == 0) --f;
    const std::string row = overlay_row(second ? "GPS fix at right: " : "GPS fix at left: ");
    if (f < 0) {
      EXPECT_NE(row.find("no fix yet"), std::string::npos) << row;
      continue;
    }
    EXPECT_NE(row.find("fix " + std::to_string(fixes[static_cast<std::size_t>(f)]) + ", long "), std::string::npos) << row;
    EXPECT_NE(row.find("(" + platform::format_general((e - f) / 40.0, 6) + " s old)"), std::string::npos) << row;
  }
  EXPECT_NE(line_event(true), 0);
}

// The heading at the left line was computed only when its box was toggled: a moved line kept
// the old heading.
TEST_F(ViewReadouts, HeadingAtTheLeftLineFollowsTheLine) {
  HeadingState& hs = app->heading;
  hs.orvalo_3d_heading_cb.set_checked(true);
  for (const int x : {100, 650, 900}) {
    left_click(x);
    const std::int64_t e = line_event(false);
    EXPECT_EQ(hs.orvalo_3d_heading_tb.text(), platform::format_shortest(app->store.at(CH_HEADING_SMOOTH, e) / 4096.0));
  }
}

// "Slide" placed the view once and nothing moved it on; "Pause" toggled a flag nothing read.
TEST_F(ViewReadouts, TheDataSlideAdvancesTheViewEachPassAndStopsOnPause) {
  Legacy3dControls& g = app->legacy_3d;
  g.sky_scraper_calculate_start.set_text("11000");
  g.sky_scraper_calculate_width.set_text("3000");
  g.sky_scraper_slide.click();
  ASSERT_EQ(g.sky_scraper_slide.text(), "Stop slide");
  passes(1);
  const std::int64_t step = std::max<std::int64_t>(1, (right() - left() + 1) / app->mainloop.image_width);
  std::int64_t l = left();
  for (int k = 0; k < 4; ++k) {
    passes(1);
    EXPECT_EQ(left(), l + step);
    EXPECT_EQ(right() - left(), 3000);
    EXPECT_EQ(app->overlay.values_slider_value, (right() - left()) / 2);
    l = left();
  }
  app->vis3d.older.slide_pause_external_button.click();
  passes(3);
  EXPECT_EQ(left(), l);
  app->vis3d.older.sky_scraper_slide_stop.click();  // "Unpause"
  passes(1);
  EXPECT_EQ(left(), l + step);
  // At the split's end the slide stops.
  for (int k = 0; k < 20000 && g.slide_skyscraper; ++k) loop->run_pass();
  EXPECT_FALSE(g.slide_skyscraper);
  EXPECT_EQ(g.sky_scraper_slide.text(), "Slide");
  EXPECT_LE(right(), app->store.target_events - 1);
}

// Hovering a bookmark with "Select the bookmark under the mouse" ticked selects it in the list.
TEST_F(ViewReadouts, HoveringABookmarkSelectsItInTheBookmarkList) {
  BookmarkState& bm = app->bookmarks;
  for (const auto& [a, b] : {std::pair{100, 200}, std::pair{500, 600}}) {
    left_click(a);
    right_click(b);
    mouse(0, 400, 300, 26);  // Ctrl + Shift + right: a bookmark over the white lines
  }
  ASSERT_EQ(bm.bookmark_index(), 2);
  ASSERT_EQ(bm.bookmark_combo.selected_index(), 1);
  mouse(0, 150, 300, 0);  // over bookmark 1, the box clear
  EXPECT_EQ(bm.bookmark_combo.selected_index(), 1);
  bm.bookmark_sync_bookmark_and_category_cb.set_checked(true);
  passes();
  mouse(0, 150, 300, 0);
  EXPECT_EQ(bm.bookmark_combo.selected_index(), 0);
  mouse(0, 550, 300, 0);
  EXPECT_EQ(bm.bookmark_combo.selected_index(), 1);
}

}  // namespace
}  // namespace trevant
