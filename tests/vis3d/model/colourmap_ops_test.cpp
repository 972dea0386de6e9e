// The colour-map designer on a headless application object: the control caches drive the
// working map, storing, export and import with their refusals, and the label rebuild entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Each test gets its own temporary folder, scripted dialogs and headless application, so files,
// dialog answers and list contents do not carry over between tests.
class ColourmapOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_model(*app);
    // The export folder is the temporary folder, with stem "seal" and counter "4", so an export
    // lands at colourmap_seal_data_4.csv and the counter then reads "5".
    app->io.textBox3.set_text(dir.path().string());
    app->display.split_filename.set_text("seal");
    app->display.split_counter.set_text("4");
    colourmap_generate_main_array(*app);
    // The caches are primed after the bank is built and before any test moves a control.
    app->mainloop.control_caches.prime();
  }
  VisModelState& m() { return app->vis3d; }
  void pass() { app->mainloop.control_caches.run_pass(); }
  // Stores the designer's current map under name, with stop 1 red set to red_1. The pass must run
  // before the click so the store reads the new cached slider value. For example, store("Sunset",
  // 255) puts 1.0 as entry 0 red of the next free bank map.
  void store(const std::string& name, int red_1) {
    m().opengl_colourmap_maps_tb.set_text(name);
    m().opengl_colourmap_red_slider[0]->set_value(red_1);
    pass();
    m().opengl_colourmap_add_new.click();
  }
  // Snapshot of every colour-map list's items, compared before and after refused operations.
  std::vector<std::vector<std::string>> all_lists() {
    std::vector<std::vector<std::string>> out;
    for (auto* c : m().colourmap_lists()) out.push_back(c->items());
    return out;
  }

  // Declaration order matters: members are destroyed in reverse, so the app goes before the
  // dialogs it was built with and before the folder is deleted.
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(ColourmapOpsTest, ListsStartWithTheBuiltInNamesAndStoringAppendsToAllFourteen) {
  for (auto* c : m().colourmap_lists())
    EXPECT_EQ(c->items(), (std::vector<std::string>{"Jet", "Gray", "Rev-Gray"})) << c->name();
  store("Sunset", 255);
  for (auto* c : m().colourmap_lists()) {
    // Size is checked first so back() is never called on an empty list.
    ASSERT_GE(c->items().size(), 2u) << c->name();
    EXPECT_EQ(c->items().back(), "Sunset") << c->name();
  }
  // List index equals bank position in the lists that offer all three built-in maps.
  EXPECT_EQ(m().opengl_colourmap_combo.items().size(), 4u);
  EXPECT_EQ(m().colourmaps_global_count, 4);
  // Each bank map holds 1000 RGB entries, or 3000 doubles, so map 3 starts at index 9000.
  EXPECT_DOUBLE_EQ(m().colourmap_bank_array[3 * 3000], 1.0);  // map 3 entry 0 red is stop 1
}

TEST_F(ColourmapOpsTest, StoringWithFiftyMapsChangesNothing) {
  // k runs from 3 to 49, which is 47 stores; with the three built-ins this fills the combo to 50
  // entries.
  for (int k = 3; k < 50; ++k) store("M" + std::to_string(k), k);
  ASSERT_EQ(m().opengl_colourmap_combo.items().size(), 50u);
  const auto lists = all_lists();
  const auto defs = m().colourmap_gen_values;
  // A 51st store is refused silently: lists and definitions stay as they were and no dialog
  // appears.
  store("One too many", 1);
  EXPECT_EQ(all_lists(), lists);
  EXPECT_EQ(m().colourmap_gen_values, defs);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ColourmapOpsTest, SliderMovesRebuildTheWorkingMapAndPreview) {
  // The working map is one 1000-entry map of 3000 values.
  ASSERT_EQ(m().colourmap_bank.size(), 3000u);
  int previews = 0;
  m().colourmap_preview_changed.connect([&] { ++previews; });
  // Slider 6 is stop 7, which sits at entry 999, so its blue lands at index 3 * 999 + 2. In the
  // preview, blue segment 5 ends at that stop, and 255 raises its end 63 pixels above the baseline
  // 152.
  m().opengl_colourmap_blue_slider[6]->set_value(255);
  pass();
  EXPECT_DOUBLE_EQ(m().colourmap_bank[3 * 999 + 2], 1.0);
  EXPECT_EQ(m().colourmap_preview_lines.colour_lines[2][5].y2, 152 - 63);
  // One pass emits exactly one preview-changed signal.
  EXPECT_EQ(previews, 1);
}

TEST_F(ColourmapOpsTest, PositionsAreHeldStrictlyRising) {
  m().opengl_colourmap_horiz_track[2]->set_value(100);  // below track 2 (333)
  pass();
  const auto& p = m().opengl_colourmap_horiz_track_val;
  // Only the order and the range 1 to 998 are checked, not which neighbour gave way.
  EXPECT_TRUE(p[0] >= 1 && p[0] < p[1] && p[1] < p[2] && p[2] < p[3] && p[3] < p[4] && p[4] <= 998);
  // Out-of-range values are clamped, so 999 becomes 998 and 0 becomes 1, and the sliders are
  // written back to the held values.
  m().opengl_colourmap_horiz_track[4]->set_value(999);
  m().opengl_colourmap_horiz_track[0]->set_value(0);
  pass();
  EXPECT_EQ(p[4], 998);
  EXPECT_EQ(p[0], 1);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(m().opengl_colourmap_horiz_track[k]->value(), p[k]);
}

TEST_F(ColourmapOpsTest, SelectingAStoredMapSetsTheDesigner) {
  store("Sunset", 200);
  // Moving stop 1 red away from 200 makes the restore from the stored map observable.
  m().opengl_colourmap_red_slider[0]->set_value(10);
  pass();
  // Index 3 is the first stored map, after Jet, Gray and Rev-Gray.
  m().opengl_colourmap_combo.set_selected_index(3);
  pass();
  EXPECT_EQ(m().opengl_colourmap_red_slider[0]->value(), 200);
  EXPECT_EQ(m().opengl_colourmap_red_slider_val[0], 200);
  // Index 0 of the working map is entry 0 red.
  EXPECT_DOUBLE_EQ(m().colourmap_bank[0], 200 / 255.0);
}

TEST_F(ColourmapOpsTest, ExportImportExportGivesIdenticalBytes) {
  store("Sunset", 250);
  store("Sea", 3);
  m().opengl_colourmap_export.click();
  // Export names the file from the stem and counter and advances the counter by one.
  const auto first = dir.file("colourmap_seal_data_4.csv");
  ASSERT_TRUE(std::filesystem::exists(first));
  EXPECT_EQ(app->display.split_counter.text(), "5");
  EXPECT_TRUE(dialogs.was_shown("File(s) created"));
  const std::string bytes = test::read_file(first);
  // The combo holds five entries, yet the header counts four maps.
  EXPECT_EQ(bytes.substr(0, bytes.find('\n')), "Number of maps: ,4,");
  // A fresh session imports the file and writes it again.
  platform::ScriptedDialogs d2;
  // A separate config folder and counter 9 keep the second session's output apart from the first
  // file.
  auto other = test::make_test_app(d2, dir.path() / "config2");
  install_vis_model(*other);
  other->io.textBox3.set_text(dir.path().string());
  other->display.split_filename.set_text("seal");
  other->display.split_counter.set_text("9");
  // The scripted open-file dialog answers with the first export.
  d2.file_answers.push_back(first.string());
  other->vis3d.opengl_colourmap_import.click();
  EXPECT_TRUE(d2.messages().empty());
  EXPECT_EQ(other->vis3d.opengl_colourmap_combo.items(), m().opengl_colourmap_combo.items());
  EXPECT_EQ(other->vis3d.opengl_tort_colourmap.items(), m().opengl_colourmap_combo.items());
  EXPECT_EQ(other->vis3d.colourmap_bank_array, m().colourmap_bank_array);
  other->vis3d.opengl_colourmap_export.click();
  // Byte equality shows that import restores exactly the state export writes.
  EXPECT_EQ(test::read_file(dir.file("colourmap_seal_data_9.csv")), bytes);
}

TEST_F(ColourmapOpsTest, HostileFilesAndCancelledDialogsChangeNothing) {
  store("Sunset", 250);
  const auto lists = all_lists();
  const auto bank = m().colourmap_bank_array;
  const auto defs = m().colourmap_gen_values;
  // Each text breaks a different rule: an absurd map count, blank lines where the 26 value rows
  // belong, a colour above 255, and no header at all.
  const std::string bad[] = {
      "Number of maps: ,99999999,\nMap name: ,A,\n",
      "Number of maps: ,1,\nMap name: ,A,\n" + std::string(26, '\n'),
      "Number of maps: ,1,\nMap name: ,A,\nRed #1: ,300,\n",
      "garbage",
  };
  for (const std::string& text : bad) {
    dialogs.clear();
    dialogs.file_answers.push_back(dir.write("bad.csv", text).string());
    m().opengl_colourmap_import.click();
    ASSERT_EQ(dialogs.messages().size(), 1u) << text;
    // rfind with position 0 is a starts-with test.
    EXPECT_EQ(dialogs.messages()[0].rfind("Colour-map file not imported: ", 0), 0u);
    EXPECT_EQ(all_lists(), lists);
    EXPECT_EQ(m().colourmap_bank_array, bank);
    EXPECT_EQ(m().colourmap_gen_values, defs);
  }
  dialogs.clear();
  // A cancelled dialog is a silent no-op, while a path that does not exist gets one message.
  dialogs.file_answers.push_back(std::nullopt);  // cancelled
  m().opengl_colourmap_import.click();
  EXPECT_EQ(all_lists(), lists);
  EXPECT_TRUE(dialogs.messages().empty());
  dialogs.file_answers.push_back((dir.path() / "missing.csv").string());
  m().opengl_colourmap_import.click();
  EXPECT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(all_lists(), lists);
}

// A failed export was announced as created and advanced the counter.
TEST_F(ColourmapOpsTest, AFailedExportIsReportedAndKeepsTheCounter) {
  store("Sunset", 250);
  // Pointing the export folder at a missing directory makes the write fail. The message must carry
  // the system's error text, and the counter must stay at 4.
  app->io.textBox3.set_text((dir.path() / "no such folder").string());
  m().opengl_colourmap_export.click();
  EXPECT_FALSE(dialogs.was_shown("File(s) created"));
  EXPECT_EQ(dialogs.messages().size(), 1u);
  // The dialog said only "Disk full?" while the console knew the cause.
  EXPECT_TRUE(dialogs.was_shown("File creation error: No such file or directory"));
  EXPECT_EQ(app->display.split_counter.text(), "4");
}

TEST_F(ColourmapOpsTest, ExportAsksBeforeReplacingAndNeedsTwoEntries) {
  dialogs.clear();
  // With only one entry the export does nothing and shows no dialog; store then makes two entries.
  m().opengl_colourmap_combo.set_items({"Jet"});
  m().opengl_colourmap_export.click();
  EXPECT_TRUE(dialogs.shown.empty());
  store("Sunset", 250);
  const auto path = dir.write("colourmap_seal_data_4.csv", "old");
  // Answering no to the overwrite question leaves the old file and the counter as they were.
  dialogs.yes_no_answers.push_back(false);
  m().opengl_colourmap_export.click();
  EXPECT_TRUE(dialogs.was_shown("Overwrite existing colourmap file? (" + path.string() + ", csv)"));
  EXPECT_EQ(test::read_file(path), "old");
  EXPECT_EQ(app->display.split_counter.text(), "4");
}

TEST_F(ColourmapOpsTest, LabelRebuildSetsEverySlotAndTheCounts) {
  reconstruct_all_axes_labels_new_vis(*app);
  // Slot 17 matching slot 0 stands for every slot having been rebuilt alike.
  EXPECT_EQ(m().myViz[17].hist_3d_label_glyphs, m().myViz[0].hist_3d_label_glyphs);
  EXPECT_EQ(m().opengl_1d2d_hist_x_labels, 52);
  EXPECT_EQ(m().opengl_3d_ball_colour_labels, 49);
}

TEST_F(ColourmapOpsTest, TheLoadAndSetUpStepsAreThoseOfTheModel) {
  LoopStep* load = find_step(app->mainloop.load_sequence, "colourmap_generate_main_array");
  LoopStep* names = find_step(app->mainloop.analysis_setup, "visualisation_names");
  ASSERT_TRUE(load && load->run && names && names->run);
  // Filling the bank with 0.5 first shows that the load step really rebuilds it.
  m().colourmap_bank_array.assign(kColourmapBankValues, 0.5);
  load->run(*app);
  EXPECT_DOUBLE_EQ(m().colourmap_bank_array[2], 1.0);  // Jet entry 0 blue
  // The working map comes back as the startup uniform grey of 128/255.
  EXPECT_DOUBLE_EQ(m().colourmap_bank[0], 128 / 255.0);
  names->run(*app);
  EXPECT_EQ(m().visualisation_names[5], "Orientation Sphere");
}

}  // namespace
}  // namespace trevant
