// A GPS or DR table preloaded before the card, through the card's analysis, its load, the sync and
// "Save GPS"; and "Save GPS" before any card.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/channels.h"
#include "app/display_state.h"
#include "gps/gps_export.h"
#include "gps/gps_plate.h"
#include "gps/gps_plate_ops.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_state.h"
#include "input/input_state.h"
#include "input/output_folder.h"
#include "support/card_image.h"
#include "support/loop_app_test.h"
#include "support/small_files.h"

namespace trevant {
namespace {

constexpr double kHours = 0.5;
constexpr std::int64_t kFixes = static_cast<std::int64_t>(kHours * 3600) / 10 + 1;  // one every 10 s

// A DR file of `n` positions: latitude, longitude and three more columns.
std::string dr_file(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(51.5 + 0.0001 * i) + "," + std::to_string(-3.9 + 0.0001 * i) + ",7,8,9\n";
  return s;
}

std::int64_t lines_of(const std::filesystem::path& p) {
  const std::string s = test::read_file(p);
  return std::count(s.begin(), s.end(), '\n');
}

class GpsPreload : public test::LoopAppTest {
 protected:
  // The GPS page as the table shows it.
  void expect_page_shows(std::int64_t n, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(app->gps.table.GPS_coords, n);
    EXPECT_EQ(app->io.number_GPS.text(), std::to_string(n));
    EXPECT_EQ(app->io.GPS_yes_no.text(), "Yes");
    EXPECT_TRUE(app->io.export_GPS.enabled());
  }
  // "Sync GPS" places a fix on the first event of each second of the split that carries one: the
  // demo track's fixes fall on 22:30:00 and every 10 s after.
  void expect_sync_places_every_fix_of_the_split() {
    app->gps.sync.gps_sync_to_orv_button.click();
    const auto numbers = std::as_const(app->store).channel(CH_GPS_FIX_NUMBER);
    const std::int64_t placed = std::count_if(numbers.begin(), numbers.end(), [](std::int32_t v) { return v != 0; });
    std::set<std::int64_t> seconds;
    for (std::int64_t e = 0; e < app->store.target_events; ++e)
      seconds.insert(3600 * app->store.at(CH_HOUR, e) + 60 * app->store.at(CH_MINUTE, e) + app->store.at(CH_SECOND, e));
    std::int64_t want = 0;
    for (std::int64_t k = 0; k < kFixes; ++k) want += static_cast<std::int64_t>(seconds.count((22 * 3600 + 30 * 60 + 10 * k) % 86400));
    ASSERT_GT(want, 100);
    EXPECT_EQ(placed, want);
    EXPECT_EQ(app->gps.sync.gps_coord_counter, placed);
  }
  // A new session: the application object and its loop made afresh.
  void restart() {
    loop.reset();
    app = test::make_test_app(dialogs, dir.path() / "config");
    loop = std::make_unique<MainLoop>(*app, windows, MainLoopHost{});
    dialogs.clear();
  }
  void choose_demo_card() {
    const auto card = dir.file("demo.txt");
    test::demo_card(kHours).write(card);
    choose(card, app->io.select_file_by_type_button_txt);
  }
};

// The card's analysis reset the GPS page: "Fixes loaded 0", "GPS present No", "Save GPS" greyed,
// and "Save GPS" (on the page or the plate) then wrote nothing and said nothing. The table is
// shown, saved whole (a GPS table; a DR table says it holds no GPS fixes) and synced onto the split.
TEST_F(GpsPreload, APreloadedTableStaysShownThroughTheCardsAnalysisAndLoadAndIsSynced) {
  const struct {
    const char* name;
    std::string file;
    std::string text;
    platform::Button InputState::*button;  // "Preload GPS data file", "Preload DR data file"
    std::int64_t fixes;
  } cases[] = {{"GPS file", "demo_gps.csv", test::demo_gps_csv(kHours), &InputState::load_gps_raw_file, kFixes},
               {"DR file", "track_dr.csv", dr_file(40), &InputState::load_dr_gps_raw_file, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    choose(dir.write(c.file, c.text), app->io.*c.button);
    expect_page_shows(c.fixes, "preloaded");
    choose_demo_card();
    expect_page_shows(c.fixes, "card analysed");
    const auto out = dir.path() / "out";
    std::filesystem::create_directories(out);
    dialogs.file_answers.push_back(out.string());
    app->io.set_working_directory_button.click();  // "Set working directory"
    load("100000");
    expect_page_shows(c.fixes, "split loaded");

    // "Save GPS": every fix, into the working folder, named after the card. A DR table holds
    // positions without a date, time or height of a fix (they were written as 00/0/0000
    // 00:00:00 at 0.05 m): it says so and writes nothing.
    dialogs.clear();
    app->io.export_GPS.click();
    const auto csv = out / "GPS_demo_data_1.csv";
    if (c.button == &InputState::load_dr_gps_raw_file) {
      EXPECT_FALSE(std::filesystem::exists(csv));
      EXPECT_TRUE(dialogs.was_shown(kGpsDrNothingToSave)) << testing::PrintToString(dialogs.messages());
      std::filesystem::remove_all(out);
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(csv)) << testing::PrintToString(dialogs.messages());
    EXPECT_EQ(lines_of(csv), c.fixes + 1);
    std::filesystem::remove_all(out);
    if (c.button == &InputState::load_gps_raw_file) expect_sync_places_every_fix_of_the_split();
  }
}

// Before a card, "Save GPS" wrote "Directory/GPS__data_1.csv": the folder box's first text taken
// as a folder. The files go beside the GPS file, named after it; without fixes it says why.
TEST_F(GpsPreload, SaveGpsBeforeACardWritesBesideTheGpsFileAndWithoutFixesSaysWhy) {
  ASSERT_EQ(app->io.textBox3.text(), kFirstFolderText);
  app->io.export_GPS.set_enabled(true);  // the button is greyed without fixes; its handler still answers
  app->io.export_GPS.click();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0], kGpsNothingToSave);

  const auto folder = dir.path() / "fixes";
  std::filesystem::create_directories(folder);
  const auto gps = folder / "demo_gps.csv";
  test::write_text(gps, test::demo_gps_csv(kHours));
  choose(gps, app->io.load_gps_raw_file);
  dialogs.clear();
  app->io.export_GPS.click();
  EXPECT_TRUE(dialogs.messages().empty()) << testing::PrintToString(dialogs.messages());
  EXPECT_EQ(lines_of(folder / "GPS_demo_gps_data_1.csv"), kFixes + 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "GPS_demo_gps_data_1.kml"));
  EXPECT_FALSE(std::filesystem::exists(kFirstFolderText));
  EXPECT_NE(dialogs.status_lines.back().find((folder / "GPS_demo_gps_data_1.csv").string()), std::string::npos);
}

}  // namespace
}  // namespace trevant
