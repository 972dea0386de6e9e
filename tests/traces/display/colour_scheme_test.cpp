// The trace colour scheme: defaults, reset, the editor, and the CSV file written and read back.
#include "traces/display/colour_scheme.h"

#include <filesystem>
#include <random>

#include "display_fixture.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "app/display_state.h"

namespace trevant {
namespace {

using test::DisplayTest;

// Points the output-folder box at the temporary folder and sets the split name to "card" and the
// counter to 3, so a save lands at colourscheme_2Dgraph_card_data_3.csv in that folder.
class ColourSchemeTest : public DisplayTest {
 protected:
  void SetUp() override {
    app->io.textBox3.set_text(dir.path().string());
    app->display.split_filename.set_text("card");
    app->display.split_counter.set_text("3");
  }
  // Reference to the live scheme: three ints per entry in blue, green, red order, so entry e
  // occupies indices 3e, 3e+1 and 3e+2.
  std::vector<std::int32_t>& table() { return app->display.colourscheme_2d_array; }
};

TEST(ColourSchemeDefaults, NamesAndValuesOfSomeEntries) {
  // With 101 entries the table holds 303 values; entry 100 is the last.
  ASSERT_EQ(colour_scheme_names().size(), 101u);
  EXPECT_STREQ(colour_scheme_names()[69], "2D Backdrop");
  EXPECT_STREQ(colour_scheme_names()[100], "PPAM Sm - Power Above Minimum VeDBA");
  struct Case {
    int entry, b, g, r;
  };
  const auto& d = colour_scheme_defaults();
  // Each case gives an entry and its default blue, green and red. For example, entry 33 is (0, 0,
  // 255), so d[99..101] reads 0, 0, 255.
  for (const Case c : {Case{0, 0, 0, 200}, Case{18, 255, 0, 150}, Case{33, 0, 0, 255}, Case{56, 80, 80, 60},
                       Case{59, 200, 200, 215}, Case{69, 0, 0, 0}, Case{87, 173, 55, 20}, Case{100, 40, 96, 180}}) {
    EXPECT_EQ(d[3 * c.entry], c.b) << c.entry;
    EXPECT_EQ(d[3 * c.entry + 1], c.g) << c.entry;
    EXPECT_EQ(d[3 * c.entry + 2], c.r) << c.entry;
  }
}

// Edits entry 69, the backdrop, whose default is black, and the green of entry 5. The reset must
// restore both and ask for a redraw.
TEST_F(ColourSchemeTest, ResetToDefaultsUndoesEditsIncludingTheBackdrop) {
  table()[3 * 69] = 255;
  table()[3 * 5 + 1] = 1;
  // Cleared first, so the final check shows that the reset click set it.
  app->mainloop.redraw_screen = 0;
  app->display.colour_scheme_reset_defaults.click();
  EXPECT_TRUE(std::equal(table().begin(), table().end(), colour_scheme_defaults().begin()));
  EXPECT_EQ(table()[3 * 69], 0);
  EXPECT_EQ(app->mainloop.redraw_screen, 1);
}

TEST_F(ColourSchemeTest, EditorShowsTheSelectedEntryAndWritesTheBarsIntoIt) {
  TraceDisplayState& d = app->display;
  d.colourscheme_2d.set_selected_index(33);
  // The editor follows the selected entry only on a control-cache pass. Entry 33 defaults to red
  // 255 and green 0, and the swatch colour lists red first, the reverse of the table's order.
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(d.colourscheme_2d_red.value(), 255);
  EXPECT_EQ(d.colourscheme_2d_green.value(), 0);
  EXPECT_EQ(d.colourscheme_2d_rect.back_colour(), (platform::Colour{255, 0, 0}));
  // Green 77 goes to index 3*33+1 = 100, while red at index 101 stays 255.
  d.colourscheme_2d_green.set_value(77);
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(table()[3 * 33 + 1], 77);
  EXPECT_EQ(table()[3 * 33 + 2], 255);
  EXPECT_EQ(d.colourscheme_2d_rect.back_colour(), (platform::Colour{255, 77, 0}));
}

TEST_F(ColourSchemeTest, SavedFileLoadsBackExactly) {
  // Seed 3 fills all 303 values with bytes 0..255, so the round trip is checked on values that
  // differ from the defaults.
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> v(0, 255);
  for (auto& x : table()) x = v(rng);
  const auto saved = table();
  ASSERT_TRUE(colour_scheme_save_Click(*app));
  const auto file = dir.path() / "colourscheme_2Dgraph_card_data_3.csv";
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string text = test::read_file(file);
  // The scheme is written as one line, with a comma after every value, including the last.
  EXPECT_EQ(text.back(), ',');
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_TRUE(dialogs.was_shown("File(s) created"));
  // A successful save moves the split counter from 3 to 4.
  EXPECT_EQ(app->display.split_counter.text(), "4");

  // Resetting first means only the load can bring the saved values back. The scripted chooser
  // answers with the saved path.
  app->display.colour_scheme_reset_defaults.click();
  dialogs.file_answers.push_back(file.string());
  app->display.colour_scheme_load.click();
  EXPECT_EQ(table(), saved);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ColourSchemeTest, ShortOrDamagedFileChangesOnlyWhatParsesAndSaysSo) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<int, int>> expect;  // position, value after the load
  };
  for (const Case& c : {
           // "short line" sets indices 0..2 only, and the rest keep their defaults (index 302
           // keeps entry 100's red, 180). In "damaged fields", "abc", -1 and 300 leave their
           // indices at the default, while 9, 5 and a final 7 with no comma are applied.
           Case{"short line", "1,2,3,", {{0, 1}, {1, 2}, {2, 3}, {4, 200}, {9, 75}, {302, 180}}},
           Case{"damaged fields", "9,abc,-1,5,300,7", {{0, 9}, {1, 0}, {2, 200}, {3, 5}, {4, 200}, {5, 7}, {6, 200}}},
           Case{"binary", std::string("\x01\x02\xff,,", 5), {{0, 0}, {2, 200}}},
           Case{"empty", "", {{0, 0}, {2, 200}}},
       }) {
    app->display.colour_scheme_reset_defaults.click();
    dialogs.clear();
    const auto file = dir.write("scheme.csv", c.text);
    dialogs.file_answers.push_back(file.string());
    app->display.colour_scheme_load.click();
    for (const auto& [pos, value] : c.expect) EXPECT_EQ(table()[pos], value) << c.what << " at " << pos;
    // Every case ends with exactly one message, and that message mentions "unchanged".
    ASSERT_EQ(dialogs.messages().size(), 1u) << c.what;
    EXPECT_NE(dialogs.messages()[0].find("unchanged"), std::string::npos) << c.what;
  }
}

// A scheme saved by an editor that writes a byte-order mark lost its first value (the mark made
// it no number): files with a mark or Windows line ends give the values of the plain file.
TEST_F(ColourSchemeTest, FilesWithAMarkOrWindowsLineEndsLoadEveryValue) {
  const std::string bom = "\xEF\xBB\xBF";
  std::string values;
  // Writes every value as k % 256, so index 300 holds 44.
  for (int k = 0; k < kColourSchemeValues; ++k) values += std::to_string(k % 256) + ",";
  struct Case {
    const char* what;
    std::string text;
  };
  for (const Case& c : {Case{"a mark", bom + values}, Case{"a mark and a Windows line end", bom + values + "\r\n"}}) {
    app->display.colour_scheme_reset_defaults.click();
    dialogs.clear();
    dialogs.file_answers.push_back(dir.write("scheme.csv", c.text).string());
    app->display.colour_scheme_load.click();
    // Both variants must give the values of the plain file and show no message.
    EXPECT_EQ(table()[0], 0) << c.what;
    EXPECT_EQ(table()[1], 1) << c.what;
    EXPECT_EQ(table()[300], 300 % 256) << c.what;
    EXPECT_TRUE(dialogs.messages().empty()) << c.what << ": " << (dialogs.messages().empty() ? "" : dialogs.messages()[0]);
  }
}

// A failed save named no cause, so the user could not tell a missing folder from a full disk.
TEST_F(ColourSchemeTest, FailedSaveIsNotReportedAsCreatedAndNamesItsCause) {
  // Pointing the box at a folder that does not exist makes the save fail. The counter stays at 3,
  // and the single message carries the system's cause.
  app->io.textBox3.set_text((dir.path() / "no such folder").string());
  EXPECT_FALSE(colour_scheme_save_Click(*app));
  EXPECT_FALSE(dialogs.was_shown("File(s) created"));
  EXPECT_EQ(app->display.split_counter.text(), "3");
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("No such file or directory"), std::string::npos) << dialogs.messages()[0];
}

// The scheme went to the box's text even while it named no folder, so it did not land beside
// the data as every other output does.
TEST_F(ColourSchemeTest, SavedBesideTheLoadedFileWhileTheFolderBoxNamesNoFolder) {
  // "Directory" names no folder, so the save goes to the folder of the loaded file named in
  // textBox2.
  app->io.textBox3.set_text("Directory");
  app->io.textBox2.set_text((dir.path() / "card.txt").string());
  EXPECT_TRUE(colour_scheme_save_Click(*app));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "colourscheme_2Dgraph_card_data_3.csv"));
}

TEST_F(ColourSchemeTest, ExistingFileIsReplacedOnlyAfterYes) {
  const auto file = dir.write("colourscheme_2Dgraph_card_data_3.csv", "old");
  // Answering no keeps the old contents and the counter. The question quotes the full path.
  dialogs.yes_no_answers.push_back(false);
  EXPECT_FALSE(colour_scheme_save_Click(*app));
  EXPECT_EQ(test::read_file(file), "old");
  EXPECT_EQ(app->display.split_counter.text(), "3");
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0], "Overwrite existing frequency file? (" + file.string() + ", csv)");
  dialogs.yes_no_answers.push_back(true);
  EXPECT_TRUE(colour_scheme_save_Click(*app));
  // After yes, the file holds exactly what colour_scheme_csv makes of the table.
  EXPECT_EQ(test::read_file(file), colour_scheme_csv(table()));
  // No temporary file is left beside it.
  int files = 0;
  // Counts regular files in the folder; only the scheme file may remain.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(ColourSchemeTest, CancelledLoadChangesNothing) {
  table()[0] = 42;
  app->mainloop.redraw_screen = 0;
  // An empty answer stands for a cancelled chooser. The load returns false, and neither the table
  // nor the redraw flag changes.
  dialogs.file_answers.push_back(std::nullopt);
  EXPECT_FALSE(colour_scheme_load_Click(*app));
  EXPECT_EQ(table()[0], 42);
  EXPECT_EQ(app->mainloop.redraw_screen, 0);
}

}  // namespace
}  // namespace trevant
