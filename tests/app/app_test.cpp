/*
 * Exercises App start-up without a screen: each test builds a fresh App from an AppEnvironment
 * that points at a temporary settings folder and at scripted dialogs, then checks what
 * construction leaves behind. That covers the start-up console line, the usable screen area, the
 * settings folder and resolution.ini, the fixed-size constructor arrays and the start values of
 * the subsystems. Later tests drive the App's own array registry, lazy scratch buffers and
 * layout-failure reporting. Boxes land in the scripted dialogs, so a test can assert on what would
 * have been shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "links/links_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

// Each test gets its own temporary directory and dialog script, so no settings file or recorded
// box carries over between tests.
class AppTest : public testing::Test {
 protected:
  // The settings folder is only named here, not created; the constructor test shows that App makes
  // it. Echo is off, and the tests read the console's lines afterwards.
  AppEnvironment env(int width = 1920, int height = 1080) {
    AppEnvironment e;
    e.dialogs = &dialogs;
    e.screen_width = width;
    e.screen_height = height;
    e.console_echo = false;
    e.settings_folder = dir.path() / "config" / "VELM";
    return e;
  }
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
};

TEST_F(AppTest, ConstructsHeadlessInStartUpOrder) {
  App app(env(1280, 1024));
  ASSERT_FALSE(app.console.lines().empty());
  const std::string& first = app.console.lines().front();
  // " Console running" is 16 characters, so only the suffix of the first line is fixed; whatever
  // precedes it is not checked.
  EXPECT_EQ(first.substr(first.size() - 16), " Console running");

  // From a 1280 x 1024 screen the app keeps 1260 x 934, that is 20 pixels less in width and 90
  // less in height.
  EXPECT_EQ(app.screen_usable_width, 1260);
  EXPECT_EQ(app.screen_usable_height, 934);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "config" / "VELM"));
  EXPECT_EQ(app.settings_folder, dir.path() / "config" / "VELM");
  EXPECT_EQ(app.store.number_of_channels, 171);

  const auto& a = app.constructor_arrays;
  EXPECT_EQ(a.font_array_data.size(), 2220u);
  EXPECT_EQ(a.font_jump.size(), 85u);
  EXPECT_EQ(a.realtime_acc.size(), 300u);
  EXPECT_EQ(a.realtime_mag.size(), 300u);
  EXPECT_EQ(a.memblock.size(), 512u);
  EXPECT_EQ(a.fft_hist_array.size(), 1000u);
  // These two buffers stay empty until ensure_pixels and ensure_alpha_numeric_draw_list are
  // called; see LazyScratchBuffers.
  EXPECT_TRUE(a.pixels.empty());  // made on first use
  EXPECT_TRUE(a.alpha_numeric_draw_list.empty());
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_NE(app.controls.find("opengl_panel_cover"), nullptr);
}

TEST_F(AppTest, StartValuesOfTheSubsystems) {
  App app(env());
  EXPECT_EQ(app.bookmarks.number_of_bookmarks, 50000000);
  EXPECT_EQ(app.bookmarks.bookmark_fields, 2);
  EXPECT_EQ(app.analysis.compass_3_neg_val, -1);
  EXPECT_EQ(app.analysis.compass_4_neg_val, 1);
  EXPECT_TRUE(app.analysis.calc_differentials);
  EXPECT_EQ(app.analysis.pressure_string, "Pressure hbar");
  EXPECT_EQ(app.analysis.differential_channels_how_many_val, 61);
  EXPECT_FALSE(app.links.realtime_calibration_running);
  EXPECT_EQ(app.vis3d.opengl_3d_hist_xyz_labels, 48);
  EXPECT_EQ(app.vis3d.which_3d_2d_graphs_controls_total, 21);
}

// The failure is forced through app.arrays, so the App's own store is what gets emptied. After the
// message, exit_app stays false and a retry without the forced failure allocates 171 x 2000
// channel values and 4000 whole-file entries.
TEST_F(AppTest, FailedLoadLeavesTheAppUsable) {
  App app(env());
  LoadSizes s;
  s.target_events = 2000;
  s.total_events = 4000;
  app.arrays.fail_array_for_tests = "graph_data";
  EXPECT_FALSE(allocate_memory_to_arrays(app.arrays, s, app.dialogs, app.console));
  EXPECT_EQ(dialogs.messages(),
            std::vector<std::string>{
                "Please lower the number of events you are trying to load. Memory allocation error:  graph_data"});
  EXPECT_TRUE(app.store.graph_data.empty());
  EXPECT_FALSE(app.exit_app);

  app.arrays.fail_array_for_tests.reset();
  ASSERT_TRUE(allocate_memory_to_arrays(app.arrays, s, app.dialogs, app.console));
  EXPECT_EQ(app.store.graph_data.size(), 171u * 2000u);
  EXPECT_EQ(app.store.marked_events_global.size(), 4000u);
}

TEST_F(AppTest, LazyScratchBuffers) {
  App app(env());
  ASSERT_TRUE(app.ensure_pixels());
  EXPECT_EQ(app.constructor_arrays.pixels.size(), 75000000u);
  ASSERT_TRUE(app.ensure_alpha_numeric_draw_list());
  EXPECT_EQ(app.constructor_arrays.alpha_numeric_draw_list.size(), 1000000u);
  EXPECT_EQ(app.constructor_arrays.alpha_numeric_draw_list_strips.size(), 1000000u);
  // A second call still returns true and does not replace the buffer.
  EXPECT_TRUE(app.ensure_pixels());  // a second call keeps the buffer
}

// One call both shows a box captioned "Pause" with the text and appends the same text as the
// console's last line.
TEST_F(AppTest, LayoutFailureGoesToConsoleAndPauseBox) {
  App app(env());
  app.report_layout_failure("Cannot build page tabPage3");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Cannot build page tabPage3");
  EXPECT_EQ(dialogs.shown[0].caption, "Pause");
  EXPECT_EQ(app.console.lines().back(), "Cannot build page tabPage3");
}

// One valid key and one unparseable key: the valid width is applied, the bad height keeps the
// ResolutionSettings default and is named on the console. No dialog is shown for it.
TEST_F(AppTest, ReadsResolutionIniOfTheSettingsFolder) {
  std::filesystem::create_directories(dir.path() / "config" / "VELM");
  dir.write("config/VELM/resolution.ini", "image_width=1700\nimage_height=lots\n");
  App app(env());
  EXPECT_EQ(app.resolution.image_width, 1700);
  EXPECT_EQ(app.resolution.image_height, ResolutionSettings{}.image_height);
  EXPECT_TRUE(std::any_of(app.console.lines().begin(), app.console.lines().end(),
                          [](const std::string& l) { return l.find("image_height") != std::string::npos; }));
  EXPECT_TRUE(dialogs.shown.empty());
}

// The main window's height without the 3-D view: the file's when it holds one, else the height the
// screen allows (a strip of 248 pixels left the pages about 150 pixels on a 1366 x 768 screen).
TEST_F(AppTest, MainWindowHeightComesFromTheFileElseFromTheScreen) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no resolution.ini
    int screen_height;
    int expected;
  };
  // Traced from the cases: a stored 248 on a 768 screen is kept, while 2000 exceeds 768 and falls
  // back to 768 - kScreenHeightMargin. A text height also falls back, and with a screen height of
  // 0 the value is 248.
  const Case cases[] = {
      {"no file, small screen", nullptr, 768, 768 - kScreenHeightMargin},
      {"no height in the file", "image_width=900\n", 1080, 1080 - kScreenHeightMargin},
      {"height in the file", "main_window_height=248\n", 768, 248},
      {"stored height taller than the screen", "main_window_height=2000\n", 768, 768 - kScreenHeightMargin},
      {"damaged height", "main_window_height=tall\n", 768, 768 - kScreenHeightMargin},
      {"no screen known", nullptr, 0, 248},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case keeps one case's resolution.ini from being read by the next.
    test::TempDir folder;
    AppEnvironment e = env(1366, c.screen_height);
    e.settings_folder = folder.path() / "VELM";
    std::filesystem::create_directories(e.settings_folder);
    if (c.file) folder.write("VELM/resolution.ini", c.file);
    App app(e);
    EXPECT_EQ(app.resolution.main_window_height, c.expected);
  }
}

TEST_F(AppTest, SettingsFolderThatCannotBeMadeIsReportedAndStartUpGoesOn) {
  // A regular file at "blocker" makes the folder path below it impossible to create.
  dir.write("blocker", "a file where the folder should go");
  AppEnvironment e = env();
  e.settings_folder = dir.path() / "blocker" / "VELM";
  App app(e);
  EXPECT_TRUE(std::any_of(app.console.lines().begin(), app.console.lines().end(),
                          [](const std::string& l) { return l.find("settings folder") != std::string::npos; }));
  // With no readable file every setting is its default except main_window_height, which takes the
  // usable screen height.
  ResolutionSettings defaults;
  defaults.main_window_height = app.screen_usable_height;  // no file: the screen's height
  EXPECT_EQ(app.resolution, defaults);
  EXPECT_EQ(app.store.number_of_channels, 171);
}

TEST_F(AppTest, NeedsDialogs) {
  AppEnvironment e = env();
  e.dialogs = nullptr;
  // A null dialogs pointer is rejected in the constructor with std::invalid_argument.
  EXPECT_THROW(App{e}, std::invalid_argument);
}

}  // namespace
}  // namespace trevant
