// Configuration files: every kind of control saved, changed and restored; settings matched by
// name; short, damaged and foreign files restore what they can and say what they could not.
#include <gtest/gtest.h>

#include "config/config_files.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

using namespace platform;

struct Page {
  ControlRegistry r;
  TextBox text{r, "textBox3", "first"};
  TextBox multi{r, "notes", "a\tb\nc\\d"};
  CheckBox check{r, "save_split_cb", "Save split"};
  RadioButton radio_a{r, "radio_a", "g", "A", true};
  RadioButton radio_b{r, "radio_b", "g", "B"};
  ComboBox combo{r, "bookmark_category_combo"};
  ListBox list{r, "list"};
  CheckedListBox checked_list{r, "differential_channels_cbl"};
  TrackBar track{r, "thickness", 1, 10, 1};
  Button button{r, "save_data_button", "Save"};
  Label label{r, "label1", "caption"};
  Page() {
    combo.set_items({"a", "b", "c"});
    list.set_items({"x", "y"});
    checked_list.set_items({"p", "q", "r"});
  }
};

TEST(ConfigFiles, EveryControlKindIsRestored) {
  test::TempDir dir;
  Page saved;
  saved.text.set_text("/data/out");
  saved.check.set_checked(true);
  saved.radio_b.set_checked(true);
  saved.combo.set_selected_index(2);
  saved.list.set_selected_index(1);
  saved.checked_list.set_item_checked(0, true);
  saved.checked_list.set_item_checked(2, true);
  saved.track.set_value(7);
  const auto file = config_file_name(dir.path(), "penguin", "3");
  EXPECT_EQ(file.filename(), "controls_config_penguin_3.con");
  ASSERT_TRUE(write_config_file(file, saved.r));

  Page loaded;
  const auto report = read_config_file(file, loaded.r);
  EXPECT_TRUE(report.complete());
  EXPECT_EQ(report.restored, 9u);  // buttons and labels hold no setting
  EXPECT_EQ(loaded.text.text(), "/data/out");
  EXPECT_EQ(loaded.multi.text(), "a\tb\nc\\d");
  EXPECT_TRUE(loaded.check.checked());
  EXPECT_TRUE(loaded.radio_b.checked());
  EXPECT_FALSE(loaded.radio_a.checked());
  EXPECT_EQ(loaded.combo.selected_index(), 2);
  EXPECT_EQ(loaded.list.selected_index(), 1);
  EXPECT_EQ(loaded.checked_list.setting(), "101");
  EXPECT_EQ(loaded.track.value(), 7);
  EXPECT_EQ(loaded.button.text(), "Save");
}

TEST(ConfigFiles, SettingsFollowNamesNotPositions) {
  // A file of another build: lines in another order, a control this build lacks, and one it has
  // that the file does not name.
  Page p;
  const auto report = restore_config(p.r,
                                     "# controls configuration\n"
                                     "thickness\t4\n"
                                     "gone_control\tTrue\n"
                                     "save_split_cb\tTrue\n"
                                     "textBox3\tC:\\\\tags\n");
  EXPECT_EQ(report.restored, 3u);
  ASSERT_EQ(report.unknown.size(), 1u);
  EXPECT_EQ(report.unknown[0], "gone_control");
  EXPECT_EQ(p.track.value(), 4);
  EXPECT_TRUE(p.check.checked());
  EXPECT_EQ(p.text.text(), "C:\\tags");
  EXPECT_EQ(p.multi.text(), "a\tb\nc\\d");  // not in the file: kept
}

TEST(ConfigFiles, ShortOrDamagedFileRestoresWhatParses) {
  Page saved;
  saved.track.set_value(9);
  saved.check.set_checked(true);
  std::string text = format_config(saved.r);
  text.insert(text.find("save_split_cb"), "no tab on this line\nbad\\qescape\tx\n");
  text.resize(text.find("thickness") + 4);  // cut inside the track bar's line

  Page p;
  const auto report = restore_config(p.r, text);
  EXPECT_FALSE(report.complete());
  EXPECT_EQ(report.damaged.size(), 3u);
  EXPECT_TRUE(p.check.checked());
  EXPECT_EQ(p.track.value(), 1);  // its line was cut: untouched
}

TEST(ConfigFiles, MissingFileRestoresNothing) {
  test::TempDir dir;
  Page p;
  const auto report = read_config_file(dir.file("none.con"), p.r);
  EXPECT_TRUE(report.file_error);
  EXPECT_EQ(report.restored, 0u);
}

}  // namespace
}  // namespace trevant
