// Centroids: find, store (with its 100 limit), the list's selection, and the CSV file: write,
// read, write gives identical bytes; hostile files are refused and change nothing.
#include "calibration/centroids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/app.h"
#include "app/channels.h"
#include "calibration/centroid_files.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// Builds n centroids from a fixed seed, so equal n always gives equal values; only ends 3 to 5 are
// drawn, each within (-1/3, 1/3), and every centroid gets the same eight-value time-and-pressure
// row.
std::vector<StoredCentroid> some_centroids(std::size_t n) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<StoredCentroid> out(n);
  for (auto& c : out) {
    for (std::size_t k = 3; k < 6; ++k) c.ends[k] = u(rng) / 3;
    c.time_and_pressure = {12, 5, 59, 3, 13, 0, 1, 17};
  }
  return out;
}

TEST(CentroidCsv, WriteReadWriteGivesIdenticalBytes) {
  // Writes 100 centroids, parses the text and writes it again; the two texts must match byte for
  // byte.
  const std::string once = format_centroid_csv(some_centroids(100));
  std::string why;
  const auto back = parse_centroid_csv(once, &why);
  ASSERT_TRUE(back) << why;
  ASSERT_EQ(back->size(), 100u);
  EXPECT_EQ(format_centroid_csv(*back), once);
  // The first line holds the count and a trailing comma, so 100 centroids start with "100,\n".
  EXPECT_EQ(once.substr(0, 5), "100,\n");
  // A count of zero with no lines is a valid empty file, whereas the wholly empty text below is
  // refused.
  const auto empty = parse_centroid_csv("0,\n", &why);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// The count of line 1 was trusted, overran the 100 slots and counted lines never read.
TEST(CentroidCsv, HostileFilesAreRefused) {
  // Eleven fields, each followed by a comma: three decimals, then eight integers.
  const std::string good_line = "0.1,0.2,0.3,1,2,3,4,5,6,7,8,\n";
  // Count and lines both say 101, one more than the 100 slots.
  std::string many = "101,\n";
  for (int i = 0; i < 101; ++i) many += good_line;
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"no count", "x,\n" + good_line},
      {"more than 100 lines", many},
      {"short line", "1,\n0.1,0.2,\n"},
      {"long line", "1,\n0.1,0.2,0.3,1,2,3,4,5,6,7,8,9,\n"},
      {"not a number", "1,\n0.1,abc,0.3,1,2,3,4,5,6,7,8,\n"},
      {"infinity", "1,\n0.1,inf,0.3,1,2,3,4,5,6,7,8,\n"},
      {"binary", std::string("\0\xff\x01,\n\x80", 6)},
  };
  // Each case must fail and must also leave a non-empty reason for the message shown to the user.
  for (const auto& [name, text] : cases) {
    std::string why;
    EXPECT_FALSE(parse_centroid_csv(text, &why)) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
  // A count larger than the lines: the lines actually read.
  std::string why;
  // The count says 99, but only two lines follow and the count line ends in "\r\n"; the result
  // holds just the two lines actually read.
  const auto two = parse_centroid_csv("99,\r\n" + good_line + good_line, &why);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->size(), 2u);
}

class CentroidApp : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "VELM");
    connect_centroid_file_handlers(*app);
    const std::int64_t n = 100;
    app->store.target_events = n;
    // Sized as channels times events, so store.at can address every channel of each of the 100
    // events.
    app->store.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * n);
    for (std::int64_t i = 0; i < n; ++i) {
      // Odd events hold 4096 and even events 2048, so any two adjacent events average to 3072.
      app->store.at(CH_MAG_NORM_X, i) = static_cast<std::int32_t>(i % 2 ? 4096 : 2048);
      app->store.at(CH_MAG_NORM_X + 2, i) = -1024;
      app->store.at(CH_HOUR, i) = 7;
      app->store.at(CH_MINUTE, i) = 5;
      // The second rises every ten events, so events 40 and 41 both fall at second 4.
      app->store.at(CH_SECOND, i) = static_cast<std::int32_t>(i / 10);
      // Event 41 holds 291000, which shows as "2.91" once divided by 100000.
      app->store.at(CH_PRESSURE, i) = static_cast<std::int32_t>(250000 + i * 1000);
    }
    app->io.textBox3.set_text(dir.path().string());
    app->display.split_filename.set_text("tag");
  }
  // The two slider values bound the selection that the find button averages over.
  void white_lines(std::int32_t a, std::int32_t b) {
    app->overlay.values_slider_value = a;
    app->overlay.values2_slider_value = b;
  }
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(CentroidApp, FindStoreAndSelect) {
  CalibrationState& c = app->calibration;
  // Equal lines select no events, so finding is refused and the combo stays disabled.
  white_lines(30, 30);
  c.find_centroid_button.click();
  EXPECT_TRUE(dialogs.was_shown("Please select data using the white lines"));
  EXPECT_FALSE(c.centroid_combo.enabled());
  white_lines(41, 40);  // two adjacent events: the mean of two samples
  c.find_centroid_button.click();
  EXPECT_TRUE(c.centroid_combo.enabled());
  // 3072 / 4096 = 0.75; on the z channel, -1024 / 4096 = -0.25.
  EXPECT_DOUBLE_EQ(c.centroid_x_val, 0.75);
  EXPECT_DOUBLE_EQ(c.centroid_z_val, -0.25);
  EXPECT_EQ(c.centroid_time_start_tb.text(), "7:5:4");
  EXPECT_EQ(c.centroid_pressure_stop_tb.text(), "2.91");
  // Event 41's pressure of 291000 is shown as "2.91", while the stored integer is truncated to 2.
  EXPECT_EQ(c.centroid_pressure_stop, 2);
  c.store_centroid_button.click();
  ASSERT_EQ(c.centroids.size(), 1u);
  EXPECT_EQ(c.centroid_combo.items().back(), "1: 40 to 41");
  EXPECT_EQ(c.centroid_combo.selected_index(), 0);
  // Together with the first store, this makes exactly 100.
  for (int k = 1; k < 100; ++k) c.store_centroid_button.click();
  // The 101st changes nothing.
  c.store_centroid_button.click();
  EXPECT_EQ(c.centroids.size(), 100u);
  EXPECT_TRUE(dialogs.was_shown("Sorry, maximum of 100 centroids already stored"));
  c.centroid_combo.set_selected_index(3);
  // A control-cache pass applies the new selection, giving the selected centroid's second colour
  // 0.5 while centroid 4 keeps 1.0.
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(c.centroids[3].colours[1], 0.5);
  EXPECT_EQ(c.centroids[4].colours[1], 1.0);
}

TEST_F(CentroidApp, SaveAndLoadTheFile) {
  CalibrationState& c = app->calibration;
  c.centroids = some_centroids(3);
  c.export_centroids.click();
  // The file name combines the split filename "tag", "_centroids_" and the counter; the counter
  // then advances to 2.
  const auto file = dir.path() / "tag_centroids_1.csv";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(dialogs.was_shown("Centroid data saved"));
  EXPECT_EQ(app->display.split_counter.text(), "2");
  const auto saved = c.centroids;
  c.centroids.clear();
  // The scripted dialog answers the load button's file prompt with this path.
  dialogs.file_answers.push_back(file.string());
  c.load_centroids.click();
  ASSERT_EQ(c.centroids.size(), 3u);
  // Comparing the formatted text checks every field, not only the count.
  EXPECT_EQ(format_centroid_csv(c.centroids), format_centroid_csv(saved));
  EXPECT_EQ(c.centroid_combo.items().size(), 3u);
  // A damaged file is refused and the loaded centroids stay.
  const auto bad = dir.path() / "bad.csv";
  // The count promises two centroids, but the only line has two fields.
  std::ofstream(bad) << "2,\n1,2,\n";
  dialogs.file_answers.push_back(bad.string());
  c.load_centroids.click();
  EXPECT_EQ(c.centroids.size(), 3u);
  ASSERT_FALSE(dialogs.messages().empty());
  EXPECT_NE(dialogs.messages().back().find("Not a centroid file"), std::string::npos);
}

// A centroid file saved by an editor that writes a byte-order mark was refused with "line 1 holds
// no count": files with a mark or Windows line ends load as the plain file.
TEST_F(CentroidApp, FilesWithAMarkOrWindowsLineEndsLoad) {
  CalibrationState& c = app->calibration;
  // These three bytes are the UTF-8 byte-order mark.
  const std::string bom = "\xEF\xBB\xBF", line = "0.1,0.2,0.3,1,2,3,4,5,6,7,8,";
  struct Case {
    const char* what;
    std::string text;
  };
  for (const Case& k : {Case{"a mark", bom + "2,\n" + line + "\n" + line + "\n"},
                        Case{"a mark and Windows line ends", bom + "2,\r\n" + line + "\r\n" + line + "\r\n"}}) {
    // Both the list and the dialog history are cleared, so each case sees only its own load.
    c.centroids.clear();
    dialogs.clear();
    dialogs.file_answers.push_back(dir.write("marked.csv", k.text).string());
    c.load_centroids.click();
    ASSERT_EQ(c.centroids.size(), 2u) << k.what << ": " << (dialogs.messages().empty() ? "" : dialogs.messages().back());
    // The first three fields land in ends 3 to 5, and the eighth integer lands in
    // time_and_pressure[7].
    EXPECT_EQ(c.centroids[1].ends[3], 0.1) << k.what;
    EXPECT_EQ(c.centroids[1].time_and_pressure[7], 8) << k.what;
    EXPECT_TRUE(dialogs.messages().empty()) << k.what;
  }
}

}  // namespace
}  // namespace trevant
