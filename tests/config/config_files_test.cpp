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

// `save_split_cb<TAB>maybe` unticked a ticked box and counted as set, a track-bar value of
// -99999999 was held to the range without a word, and a list index of 99 or -5 deselected the list. A value its control cannot take leaves the
// control as it was; a clamped one is set and reported; the report names the first lines.
TEST(ConfigFiles, JunkValuesLeaveTheirControlAndAreNamed) {
  struct Case {
    const char* what;
    std::string line;    // the file's third line (after the header and a good line)
    bool checked;        // the box after the load (ticked before)
    int track;           // the track bar after the load (5 before)
    int combo;           // the list's selection after the load (1 before)
    std::string named;   // the report's first named line, empty for none
  };
  const Case cases[] = {
      {"a check state that is no check state", "save_split_cb\tmaybe", true, 5, 1, "line 3 (save_split_cb cannot take \"maybe\")"},
      {"an empty check state", "save_split_cb\t", true, 5, 1, "line 3 (save_split_cb cannot take \"\")"},
      {"False unticks", "save_split_cb\tFalse", false, 5, 1, ""},
      {"0 unticks, with a Windows line end", "save_split_cb\t0\r", false, 5, 1, ""},
      {"a track-bar value far below the range", "thickness\t-99999999", true, 1, 1,
       "line 3 (thickness -99999999 held to its range)"},
      {"a track-bar value that is no number", "thickness\tten", true, 5, 1, "line 3 (thickness cannot take \"ten\")"},
      {"a list index that is no number", "bookmark_category_combo\t2.5", true, 5, 1,
       "line 3 (bookmark_category_combo cannot take \"2.5\")"},
      // An index outside the list left the combo selecting nothing and counted as set.
      {"a list index past the list", "bookmark_category_combo\t99", true, 5, 1,
       "line 3 (bookmark_category_combo cannot take \"99\")"},
      {"a list index of the list's size", "bookmark_category_combo\t3", true, 5, 1,
       "line 3 (bookmark_category_combo cannot take \"3\")"},
      {"a list index below -1", "bookmark_category_combo\t-5", true, 5, 1,
       "line 3 (bookmark_category_combo cannot take \"-5\")"},
      {"-1, the setting of a list selecting nothing, still reads", "bookmark_category_combo\t-1", true, 5, -1, ""},
      {"a checked list with other letters", "differential_channels_cbl\t1x0", true, 5, 1,
       "line 3 (differential_channels_cbl cannot take \"1x0\")"},
      {"an unknown control", "no_such_control\t1", true, 5, 1, "line 3 (unknown control no_such_control)"},
      {"no tab", "save_split_cb False", true, 5, 1, "line 3 (damaged)"},
  };
  for (const Case& c : cases) {
    for (const std::string& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
      test::TempDir dir;
      Page p;
      p.check.set_checked(true);
      p.track.set_value(5);
      p.combo.set_selected_index(1);
      const std::string text = mark + std::string(kConfigFileHeader) + "\ntextBox3\tread\n" + c.line + "\n";
      const auto report = read_config_file(dir.write("junk.con", text), p.r);
      EXPECT_EQ(p.text.text(), "read") << c.what;
      EXPECT_EQ(p.check.checked(), c.checked) << c.what;
      EXPECT_EQ(p.track.value(), c.track) << c.what;
      EXPECT_EQ(p.combo.selected_index(), c.combo) << c.what;
      EXPECT_EQ(report.complete(), c.named.empty()) << c.what;
      EXPECT_EQ(report.first_lines.empty() ? std::string() : report.first_lines[0], c.named) << c.what;
    }
  }
}

// The report names at most the first five lines it skipped or clamped.
TEST(ConfigFiles, OnlyTheFirstFiveProblemLinesAreNamed) {
  std::string text;
  for (int i = 0; i < 8; ++i) text += "thickness\tx" + std::to_string(i) + "\n";
  Page p;
  const auto report = restore_config(p.r, text);
  EXPECT_EQ(report.unread, 1u);  // the one track bar; the other lines name a second, third ... track bar
  EXPECT_EQ(report.unknown.size(), 7u);
  ASSERT_EQ(report.first_lines.size(), 5u);
  EXPECT_EQ(report.first_lines[4], "line 5 (unknown control thickness)");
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
