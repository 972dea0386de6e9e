// What the 3-D side offers of the differential channels: the older 3-D plots' lists on plain
// names, and after a processing run on a headless application object the lists, the axis labels
// and their counts, and the sweep that rebuilds the instances.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/derived_state.h"
#include "analysis/differential_ops.h"
#include "analysis/differential_state.h"
#include "app/app.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/item_lists.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Builds n plain names "ch0" to "ch(n-1)", so a list entry can be checked by its position;
// names(65) gives more names than the 48 the lists keep.
std::vector<std::string> names(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back("ch" + std::to_string(i));
  return v;
}

// With 65 names and two views, every list keeps only the first 48 names and then gains one "Diff "
// entry per view. The histogram x list has four extra entries before them, so 48 + 4 + 2 = 54; the
// y list has two, so 48 + 2 + 2 = 52; the graph list has none, so 48 + 2 = 50, ending its base
// names at "ch47".
TEST(Legacy3dItems, OfferTheFirst48ChannelsTheirOwnEntriesAndEachDifferential) {
  const std::vector<std::string> views{"VeDBA (R=5)", "Pressure (R=4)"};
  const Legacy3dItems items = legacy_3d_items(names(65), views);
  ASSERT_EQ(items.histogram_x.size(), 48u + 4 + 2);
  ASSERT_EQ(items.histogram_y.size(), 48u + 2 + 2);
  ASSERT_EQ(items.graph.size(), 48u + 2);
  EXPECT_EQ(items.graph[47], "ch47");
  EXPECT_EQ(std::vector<std::string>(items.histogram_x.begin() + 48, items.histogram_x.end()),
            (std::vector<std::string>{"PPAM", "PPAM Smoothed", "Time", "Consecutiveness of nodes", "Diff VeDBA (R=5)",
                                      "Diff Pressure (R=4)"}));
  EXPECT_EQ(std::vector<std::string>(items.histogram_y.begin() + 48, items.histogram_y.end()),
            (std::vector<std::string>{"PPAM", "PPAM Smoothed", "Diff VeDBA (R=5)", "Diff Pressure (R=4)"}));
  EXPECT_EQ(items.graph[48], "Diff VeDBA (R=5)");
  // Fewer base names than 48: only those.
  EXPECT_EQ(legacy_3d_items(names(3), {}).graph.size(), 3u);
}

class ItemListsTest : public testing::Test {
 protected:
  // A headless application with 40 events in one file. VeDBA runs 0, 4096, 8192, 12288, 16384 and
  // repeats, the extremes span events 0 to 39, and the new OpenGL system is switched on.
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_builders(*app);
    DataStore& st = app->store;
    const std::int64_t n = 40;
    st.target_events = n;
    st.events_per_file = n;
    st.initial_events_per_file = n;
    st.total_events = n;
    // One zeroed int32 per channel per event; st.at below writes into this array.
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    for (std::int64_t i = 0; i < n; ++i) st.at(CH_VEDBA, i) = static_cast<std::int32_t>(4096 * (i % 5));
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
    app->vis3d.opengl_new_system_enable = true;
  }
  // Selects the base sources at `positions` with range 5 and processes them.
  void process(std::initializer_list<int> positions) {
    // The selection is cleared first, so each call processes only the given positions. The
    // stepping text "5" is what appears as "(R=5)" in the resulting names.
    DifferentialState& d = app->differentials;
    differentials_clear_all_selected_channels(*app);
    for (int p : positions) d.differential_channels_channels_enable_cbl.set_item_checked(p, true);
    d.differential_channels_stepping_tb.set_text("5");
    differential_channels_channels_add_to_selected_button_actual_fn(*app);
    differential_channels_process_actual(*app);
  }
  // Takes the next unused slot of myViz and advances myVizCreated, so repeated calls fill
  // consecutive slots. The instance tracks and covers events 0 to target_events - 1, here 0 to 39.
  Visualisation& add(int type) {
    VisModelState& m = app->vis3d;
    Visualisation& v = m.myViz[static_cast<std::size_t>(m.myVizCreated++)];
    assign_creation_values(v);
    v.type = type;
    v.tracking = true;
    v.start_event = 0;
    v.stop_event = static_cast<std::int32_t>(app->store.target_events - 1);
    return v;
  }
  // Replaces every builder by one that records its name.
  std::shared_ptr<std::vector<std::string>> record_builders() {
    // The vector is shared so that every replacement lambda appends to the one list the test
    // reads. Each lambda captures its own copy of the table key as n.
    auto calls = std::make_shared<std::vector<std::string>>();
    for (auto& [name, fn] : app->builders.builder_table) fn = [calls, n = name](App&, int) { calls->push_back(n); };
    return calls;
  }

  // Declared before app, so the directory and the scripted dialogs are built before the
  // application that uses them and destroyed after it.
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(ItemListsTest, ListsStartWithTheChannelsAlone) {
  const Legacy3dItemLists& l = app->builders.item_lists;
  // Before any processing: 48 channels plus 4 extras on the histogram x list, plus 2 on the y
  // list, and none on the 3-D graph list.
  EXPECT_EQ(l.opengl_box4_1d2d_histplot_x.items().size(), 52u);
  EXPECT_EQ(l.opengl_box4_1d2d_histplot_y.items().size(), 50u);
  EXPECT_EQ(l.opengl_even_select_3d_graph_combo_z.items().size(), 48u);
  EXPECT_EQ(l.opengl_even_select_3d_graph_combo_x.items()[0], "Accel vectorial sum");
}

TEST_F(ItemListsTest, ProcessingOffersTheDifferentialsOnEveryListAndAxisLabel) {
  Legacy3dItemLists& l = app->builders.item_lists;
  // The checkbox and the index 7 are set here so the test can see processing reset them: each
  // index goes back to 0 and the box is unchecked.
  l.opengl_box4_1d2d_histplot_cb.set_checked(true);
  l.opengl_even_select_3d_graph_combo_y.set_selected_index(7);
  process({25, 23});  // selected in list order: Pressure, then VeDBA
  const std::string vedba = "Diff VeDBA (R=5)", pressure = "Diff Pressure (R=5)";
  for (const platform::ComboBox* c : {&l.opengl_box4_1d2d_histplot_x, &l.opengl_box4_1d2d_histplot_y,
                                      &l.opengl_even_select_3d_graph_combo_x, &l.opengl_even_select_3d_graph_combo_y,
                                      &l.opengl_even_select_3d_graph_combo_z}) {
    ASSERT_GE(c->items().size(), 2u) << c->name();
    EXPECT_EQ(c->items()[c->items().size() - 2], pressure) << c->name();
    EXPECT_EQ(c->items().back(), vedba) << c->name();
    EXPECT_EQ(c->selected_index(), 0) << c->name();
  }
  // 52 + 2 differentials.
  EXPECT_EQ(l.opengl_box4_1d2d_histplot_x.items().size(), 54u);
  EXPECT_FALSE(l.opengl_box4_1d2d_histplot_cb.checked());
  // The PPAM list keeps its own 65 items and gains the two.
  EXPECT_EQ(app->derived.ppam_combo.items().size(), 67u);
  // Label counts and the labels of every slot: the differentials follow the 48 channels.
  EXPECT_EQ(app->vis3d.opengl_3d_dot_x_labels, label_counts(2).opengl_3d_dot_x_labels);
  // 51 without differentials, as the empty run at the end shows, plus the two.
  EXPECT_EQ(app->vis3d.opengl_3d_dot_x_labels, 53);
  EXPECT_EQ(app->vis3d.opengl_1d2d_hist_x_labels, 54);
  EXPECT_EQ(app->vis3d.opengl_3d_hist_xyz_labels, 50);
  EXPECT_EQ(app->vis3d.opengl_3d_ball_colour_labels, 51);
  // One cell more than max_glyphs, so the cell after the last glyph also fits. The comparison
  // below covers count + 1 cells, that trailing cell included.
  std::vector<std::int32_t> glyphs(kDot3dXLabels.max_glyphs + 1);
  const int count = write_glyph_string(vedba, glyphs);
  // Both the first and the last slot of myViz must carry the new label.
  for (const Visualisation& v : {app->vis3d.myViz.front(), app->vis3d.myViz.back()}) {
    const auto& cells = v.dot_3d_x_label_glyphs;
    // The dot x axis has 53 labels, so index 52 is the last one: the VeDBA differential.
    const std::size_t at = static_cast<std::size_t>(kDot3dXLabels.slot_cells) * 52;  // label 52 of axis 0
    ASSERT_GT(cells.size(), at + static_cast<std::size_t>(count));
    EXPECT_EQ(std::vector<std::int32_t>(cells.begin() + static_cast<std::ptrdiff_t>(at),
                                        cells.begin() + static_cast<std::ptrdiff_t>(at) + count + 1),
              std::vector<std::int32_t>(glyphs.begin(), glyphs.begin() + count + 1));
  }
  // Processing nothing leaves the channels alone.
  process({});
  // 52 is back to the four extras alone, and 51 is the count without differentials.
  EXPECT_EQ(l.opengl_box4_1d2d_histplot_x.items().size(), 52u);
  EXPECT_EQ(app->vis3d.opengl_3d_dot_x_labels, 51);
}

// New differential rows rebuild the tracking instances without the rose plot, and none while
// dated day-mode data are loaded.
TEST_F(ItemListsTest, ProcessingRebuildsTheInstancesWithoutRosePlots) {
  // Three instances of types 1, 7 and 4, yet the first run below records only two builder names.
  add(1);
  add(7);
  add(4);
  auto calls = record_builders();
  process({25});
  EXPECT_EQ(*calls, (std::vector<std::string>{"opengl_1d2d_dotplot_arrays_new_vis", "create_1d2d_hist_new_vis"}));
  calls->clear();
  // With io.quillan set, the same processing calls no builder at all.
  app->io.quillan = true;
  process({25});
  EXPECT_TRUE(calls->empty());
}

}  // namespace
}  // namespace trevant
