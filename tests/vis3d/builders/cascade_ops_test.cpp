// The behavioural cascade on a headless application object: roots and sub-nodes over the class
// channel, a stored node run on another split, the structure file through the dialogs, the
// cascade instance through the sweep and the older pages' height button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "input/input_ops.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "traces/display/install.h"
#include "traces/display/mouse_input.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/cascade_file.h"
#include "vis3d/builders/cascade_ops.h"
#include "vis3d/builders/cascade_places.h"
#include "vis3d/builders/viz_export_requests.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr std::int64_t kEvents = 120;

class CascadeOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_model(*app);
    install_vis_builders(*app);
    install_trace_display(*app);
    register_cascade_builders(*app);
    app->mainloop.control_caches.prime();
    app->vis3d.opengl_new_system_enable = true;
    app->io.textBox3.set_text(dir.path().string());
    app->display.split_filename.set_text("tag1");
    app->display.split_counter.set_text("7");
    load(1);
  }
  // A split of random acceleration; the view shows all of it.
  void load(unsigned seed) {
    DataStore& st = app->store;
    st.target_events = st.events_per_file = st.initial_events_per_file = kEvents;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * kEvents));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::int32_t> acc(-4096, 4096);
    for (std::int64_t i = 0; i < kEvents; ++i)
      for (int c = 0; c < 3; ++c) st.at(CH_ACC_X + c, i) = acc(rng);
    view(0, kEvents - 1);
  }
  void view(std::int64_t left, std::int64_t right) {
    app->mainloop.Left_extreme_value = static_cast<std::int32_t>(left);
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(right);
  }
  int add(int type) {
    VisModelState& m = app->vis3d;
    const int k = m.myVizCreated++;
    Visualisation& v = m.myViz[static_cast<std::size_t>(k)];
    assign_creation_values(v);
    v.type = type;
    v.tracking = true;
    v.start_event = app->mainloop.Left_extreme_value;
    v.stop_event = app->mainloop.Right_extreme_value;
    return k;
  }
  Visualisation& vis(int k) { return app->vis3d.myViz[static_cast<std::size_t>(k)]; }
  std::vector<std::int32_t> classes() const {
    const auto c = std::as_const(app->store).channel(CH_CASCADE_CLASS);
    return {c.begin(), c.end()};
  }
  bool console_has(const std::string& line) const {
    const auto& l = app->console.lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // A dot plot made root 1 with one sub-node (address 3) holding every one of its points.
  int dot_plot_with_node() {
    const int plot = add(2);
    rebuild_instance(*app, plot);
    behavioural_cascade_root_check(*app, plot);
    const int cascade = add(14);
    vis(cascade).bh_parent_instance = plot;
    create_behav_cascade_sub_node(*app, cascade);  // marks the first layer
    create_behav_cascade_sub_node(*app, cascade);
    return cascade;
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(CascadeOpsTest, RootsGiveTheirViewRangeTheirAddressAndASecondRootWaitsForTheFirstLayer) {
  view(10, 49);
  const int a = add(2);
  behavioural_cascade_root_check(*app, a);
  EXPECT_EQ(vis(a).bh_root_number, 1);
  EXPECT_EQ(vis(a).cherry_address, 1);
  const int cascade = add(14);
  vis(cascade).bh_parent_instance = a;
  create_behav_cascade_sub_node(*app, cascade);
  EXPECT_TRUE(console_has("First sub node creation!"));
  view(60, 99);
  const int b = add(4);
  behavioural_cascade_root_check(*app, b);
  EXPECT_EQ(vis(b).bh_root_number, 2);
  EXPECT_EQ(vis(b).bh_root, 1);
  const std::vector<std::int32_t> c = classes();
  for (std::int64_t e = 0; e < kEvents; ++e)
    EXPECT_EQ(c[static_cast<std::size_t>(e)], e >= 10 && e <= 49 ? 1 : e >= 60 && e <= 99 ? 2 : 0) << e;
  EXPECT_TRUE(console_has("behavioural_cascade_roots --> 2"));
}

TEST_F(CascadeOpsTest, AStoredNodeRunOnASecondSplitGivesTheClassOfADirectMaskTest) {
  const int cascade = dot_plot_with_node();
  ASSERT_EQ(app->builders.cascade.number_cherrys_created(), 1);
  EXPECT_EQ(classes(), std::vector<std::int32_t>(kEvents, 3)) << "every point of class 1 moved";

  // Another split whose classes are a mix; the run moves exactly the events of class 1.
  load(2);
  auto channel = app->store.channel(CH_CASCADE_CLASS);
  std::mt19937 rng(3);
  std::uniform_int_distribution<std::int32_t> pick(0, 5);
  for (auto& c : channel) c = pick(rng);
  const std::vector<std::int32_t> before = classes();
  const int made = app->vis3d.myVizCreated;
  behav_cascade_find_and_report_address(*app, cascade, true, 3);
  ASSERT_EQ(app->vis3d.myVizCreated, made + 1) << "the run makes its own plot";
  EXPECT_TRUE(vis(made).node_filter);
  EXPECT_EQ(vis(made).cherry_address, 1);
  std::vector<std::int32_t> want = before;
  for (auto& c : want)
    if (c == 1) c = 3;  // the node filter of parent 1 takes exactly class 1 events
  EXPECT_EQ(classes(), want);
  EXPECT_TRUE(console_has("Cherry address: 3"));
}

TEST_F(CascadeOpsTest, TheSphereUnderTheCursorIsReportedWithoutRunning) {
  visualisation_names_setup(*app);
  const int cascade = dot_plot_with_node();
  vis(cascade).bh_layer = 1;
  vis(cascade).bh_cell = 0;
  EXPECT_EQ(behav_cascade_get_address(*app, cascade), 3);
  const int made = app->vis3d.myVizCreated;
  behav_cascade_find_and_report_address(*app, cascade, false, 0);
  EXPECT_EQ(app->vis3d.myVizCreated, made);
  EXPECT_TRUE(console_has("Visualisation type: 3D Plot"));
  EXPECT_TRUE(console_has("Total cell count --> 1 Address --> 3"));
}

TEST_F(CascadeOpsTest, ARefusedSubNodeSaysWhyAndChangesNothing) {
  const int cascade = dot_plot_with_node();
  app->builders.cascade.cherry_struct.resize(kCherryNodes);
  const std::vector<std::int32_t> before = classes();
  create_behav_cascade_sub_node(*app, cascade);
  EXPECT_EQ(app->builders.cascade.number_cherrys_created(), kCherryNodes);
  EXPECT_EQ(classes(), before);
  EXPECT_TRUE(dialogs.was_shown("No further sub-node: the cascade holds 1000 nodes"));
}

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(CascadeOpsTest, TheMouseUpRunsTheRequestedStructureFileExportInItsPlaceAmongTheExports) {
  dot_plot_with_node();
  const CascadeState built = app->builders.cascade;
  app->builders.export_bh_structure_go = true;
  app->builders.export_node_to_node_pattern_go = true;  // runs first, and takes counter 7
  run_requested_exports(*app, 0);
  EXPECT_FALSE(app->builders.export_bh_structure_go);
  const auto file = dir.path() / "behavioural_cascade_structure_tag1_data_8.csv";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(read(file), cascade_structure_text(built));
}

TEST_F(CascadeOpsTest, TheStructureFileLandsInTheOutputFolderAndReadsBackFromADialogStartingThere) {
  dot_plot_with_node();
  const CascadeState built = app->builders.cascade;
  export_bh_structure_data_new_vis(*app, 0);
  const auto file = dir.path() / "behavioural_cascade_structure_tag1_data_7.csv";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(read(file), cascade_structure_text(built));
  EXPECT_EQ(app->display.split_counter.text(), "8");
  // Declining the overwrite writes nothing and moves the counter past the file kept.
  app->display.split_counter.set_text("7");
  std::ofstream(file) << "kept";
  dialogs.yes_no_answers.push_back(false);
  export_bh_structure_data_new_vis(*app, 0);
  EXPECT_EQ(dialogs.questions().back(),
            "Overwrite existing node pattern file? (" + (dir.path() / "behavioural_cascade_structure_tag1_data_7").string() + ", csv)");
  EXPECT_EQ(read(file), "kept");
  EXPECT_EQ(app->display.split_counter.text(), "8");

  std::ofstream(file, std::ios::trunc) << cascade_structure_text(built);
  app->builders.cascade = CascadeState{};
  dialogs.file_answers.push_back(file.string());
  import_bh_structure_data_new_vis(*app, 0);
  // The file holds floats to six significant digits, as the records read back from it.
  const CascadeParse expected = parse_cascade_structure(cascade_structure_text(built), CascadeState{});
  ASSERT_TRUE(expected.cascade);
  EXPECT_EQ(app->builders.cascade, *expected.cascade);
  ASSERT_FALSE(dialogs.shown.empty());
  const auto& asked = dialogs.shown.back().request;
  EXPECT_EQ(asked.initial_folder, dir.path().string());
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0].description, "Behav Cascade files (*.csv)");
}

TEST_F(CascadeOpsTest, ADamagedFileIsRefusedWithItsLineAndTheCascadeStaysAsItWas) {
  dot_plot_with_node();
  const CascadeState built = app->builders.cascade;
  const std::string text = cascade_structure_text(built);
  const auto file = dir.path() / "cut.csv";
  std::ofstream(file, std::ios::binary) << text.substr(0, text.size() / 2);
  dialogs.file_answers.push_back(file.string());
  import_bh_structure_data_new_vis(*app, 0);
  EXPECT_EQ(app->builders.cascade, built);
  const auto messages = dialogs.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Behavioural cascade structure not imported: line ", 0), 0u) << messages[0];
  // A cancelled dialog changes nothing and says nothing.
  dialogs.file_answers.push_back(std::nullopt);
  import_bh_structure_data_new_vis(*app, 0);
  EXPECT_EQ(app->builders.cascade, built);
  EXPECT_EQ(dialogs.messages().size(), 1u);
}

// A structure file whose nodes form a cycle (a node its own parent, two nodes each the other's
// parent, a parent in another root) or list an address twice was imported: running such a node
// moved an unrelated class, and a repeated record hid the second. Each is refused naming its line,
// and the cascade held before stays; a byte-order mark and Windows line ends are read as any file.
TEST_F(CascadeOpsTest, CyclesAndRepeatedAddressesAreRefusedWithTheirLine) {
  dot_plot_with_node();
  const CascadeState built = app->builders.cascade;
  ASSERT_EQ(built.cherry_struct.size(), 1u);
  ASSERT_EQ(built.cherry_struct[0].address, 3);
  ASSERT_EQ(built.cherry_struct[0].parent_address, 1);
  struct Case {
    const char* what;
    std::function<void(CascadeState&)> change;
    std::string reason;  // in the message, after "line N: "
    std::string on_line;  // text the named line holds
  };
  const auto node = [](CascadeState& c, std::int32_t address, std::int64_t parent) {
    Behavioural_Cascade_Cherry r = c.cherry_struct[0];
    r.address = address;
    r.parent_address = parent;
    r.parent_address_low = static_cast<std::int32_t>(parent);
    return r;
  };
  const Case cases[] = {
      {"a node its own parent", [&](CascadeState& c) { c.cherry_struct[0] = node(c, 3, 3); }, "node 3 cannot have parent 3",
       ",3,"},
      {"two nodes each the other's parent",
       [&](CascadeState& c) {
         c.cherry_struct = {node(c, 3, 5), node(c, 5, 3)};
         c.behaviour_cascade_addresses[0].push_back(5);  // listed, so the cycle is what is refused
       },
       "node 3 cannot have parent 5", ",5,"},
      {"a parent in another root", [&](CascadeState& c) { c.cherry_struct[0] = node(c, 3, 2); },
       "node 3 cannot have parent 2", ",2,"},
      {"a node record repeated", [&](CascadeState& c) { c.cherry_struct.push_back(c.cherry_struct[0]); },
       "address 3 appears more than once", "3,3,"},
      {"a root's address listed twice", [](CascadeState& c) { c.behaviour_cascade_addresses[0].push_back(3); },
       "address 3 appears more than once", "1,3,3,"},
  };
  for (const Case& c : cases) {
    CascadeState bad = built;
    c.change(bad);
    const std::string text = cascade_structure_text(bad);
    const auto file = dir.path() / "bad.csv";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    dialogs.clear();
    dialogs.file_answers.push_back(file.string());
    import_bh_structure_data_new_vis(*app, 0);
    EXPECT_EQ(app->builders.cascade, built) << c.what;
    const auto messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 1u) << c.what;
    const std::string prefix = "Behavioural cascade structure not imported: line ";
    ASSERT_EQ(messages[0].rfind(prefix, 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(c.reason), std::string::npos) << c.what << ": " << messages[0];
    const int line = std::stoi(messages[0].substr(prefix.size()));
    std::istringstream lines(text);
    std::string named;
    for (int k = 0; k < line; ++k) std::getline(lines, named);
    EXPECT_NE(named.find(c.on_line), std::string::npos) << c.what << ": line " << line << " is " << named;
  }
  // The good file with a byte-order mark and Windows line ends.
  std::string crlf = "\xEF\xBB\xBF";
  for (const char ch : cascade_structure_text(built)) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const auto file = dir.path() / "good.csv";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << crlf;
  app->builders.cascade = CascadeState{};
  dialogs.clear();
  dialogs.file_answers.push_back(file.string());
  import_bh_structure_data_new_vis(*app, 0);
  const CascadeParse expected = parse_cascade_structure(cascade_structure_text(built), CascadeState{});
  ASSERT_TRUE(expected.cascade);
  EXPECT_EQ(app->builders.cascade, *expected.cascade);
}

TEST_F(CascadeOpsTest, AFileWithASphereCountOfTwoToThe31MinusOneIsRefusedAndLaterSubNodesWorkAsBefore) {
  // 45 bytes: one root whose second layer claims 2^31 - 1 spheres.
  const auto file = dir.path() / "rungs.csv";
  std::ofstream(file, std::ios::binary) << "1\n1\n0,\n1,1,1,1,1,\n0,\n0,\n0,\n2147483647,\n1,\n0\n\n";
  dialogs.file_answers.push_back(file.string());
  import_bh_structure_data_new_vis(*app, 0);
  EXPECT_EQ(app->builders.cascade, CascadeState{});
  const auto messages = dialogs.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Behavioural cascade structure not imported: line 8: ", 0), 0u) << messages[0];
  // The path that overflowed: a plot made a root, then two sub-node requests.
  dot_plot_with_node();
  EXPECT_EQ(app->builders.cascade.behaviour_cascade_addresses, (std::vector<std::vector<std::int64_t>>{{1, 3}}));
  EXPECT_EQ(app->builders.cascade.bc_spheres_per_rung, (std::vector<std::vector<std::int32_t>>{{1, 1}}));
}

TEST_F(CascadeOpsTest, TheCascadeInstanceBuildsThroughTheBuilderTableWithItsSplitNumber) {
  app->mainloop.split_loaded_tb_value = 4;
  const int k = add(14);
  const auto it = app->builders.builder_table.find("create_behavioural_cascade");
  ASSERT_NE(it, app->builders.builder_table.end());
  it->second(*app, k);
  EXPECT_TRUE(console_has("Behavioural Cascade split# --> 4"));
}

TEST_F(CascadeOpsTest, TheHeightButtonTakesTheHorizontalWhiteLinesInEitherOrder) {
  platform::Button& button = app->vis3d.older.set_visual_height_bc_button;
  EXPECT_EQ(button.text(), "Set visual height of Behavioural Cascade on 2D graphs");
  MouseInputState* m = mouse_input_state(*app);
  ASSERT_NE(m, nullptr);
  m->horiz_white_line1 = 300;
  m->horiz_white_line2 = 120;
  app->mainloop.redraw_screen = 0;
  button.click();
  EXPECT_EQ(app->mainloop.bc_events_start, 120);
  EXPECT_EQ(app->mainloop.bc_events_stop, 300);
  EXPECT_GE(app->mainloop.redraw_screen, 1);
}

// Splits of 120 events overlap by half: split 2 starts at event 60 of the file.
TEST_F(CascadeOpsTest, ClassesOfOneSplitReachTheClassChannelOfTheNextSplitAndItsRingList) {
  app->mainloop.split_loaded_tb_value = 1;
  view(70, 99);
  const int a = add(2);
  behavioural_cascade_root_check(*app, a);
  const std::vector<std::int32_t>& whole = app->io.behavioural_cascade_array;
  ASSERT_GE(whole.size(), static_cast<std::size_t>(kEvents));
  for (std::int64_t e = 0; e < kEvents; ++e) EXPECT_EQ(whole[static_cast<std::size_t>(e)], e >= 70 && e <= 99 ? 1 : 0) << e;

  // The next split: its events 10 ... 39 are the file's 70 ... 99.
  load(2);
  app->io.split_loaded_tb.set_text("1");  // the load's 0-based split while it transfers
  transfer_day_counter_and_create_accumulated_seconds(*app);
  app->mainloop.split_loaded_tb_value = 2;
  const std::vector<std::int32_t> c = classes();
  for (std::int64_t e = 0; e < kEvents; ++e) EXPECT_EQ(c[static_cast<std::size_t>(e)], e >= 10 && e <= 39 ? 1 : 0) << e;
  EXPECT_EQ(app->builders.cascade.cascade_rings, std::vector<std::int32_t>{1});

  // What split 2 classifies reaches the file's events from 60 on; split 1 sees its part.
  view(50, 59);
  behavioural_cascade_root_check(*app, add(4));  // joins root 1: its first layer is not made yet
  EXPECT_EQ(whole[115], 1);
  const int bc = add(14);
  vis(bc).bh_parent_instance = a;
  create_behav_cascade_sub_node(*app, bc);  // marks root 1's first layer
  view(100, 119);
  behavioural_cascade_root_check(*app, add(2));  // so this is root 2, class 2
  EXPECT_EQ(whole[165], 2);
  load(3);
  app->io.split_loaded_tb.set_text("0");
  transfer_day_counter_and_create_accumulated_seconds(*app);
  EXPECT_EQ(app->builders.cascade.cascade_rings, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(classes()[110], 1);
}

TEST_F(CascadeOpsTest, TheRingListHoldsEachClassOfTheSplitOnceAscending) {
  struct Case {
    std::vector<std::int32_t> classes, rings;
  };
  const Case cases[] = {
      {{}, {}},
      {{0, 0, 0}, {}},
      {{5, 5, 3, 0, 3, 9, 5}, {3, 5, 9}},
      {{-7, 0, 1, 1, 1 << 30}, {-7, 1, 1 << 30}},
  };
  for (const Case& k : cases) EXPECT_EQ(cascade_classes_present(k.classes), k.rings);
}

}  // namespace
}  // namespace trevant

namespace trevant {
namespace {

// Temperature in two far groups (0-1 and 8-9 x 100 for the first and the second half of the split):
// a 1-D histogram of ten bins holds two islands of 60 events each.
void two_islands(App& app) {
  DataStore& st = app.store;
  for (std::int64_t i = 0; i < kEvents; ++i)
    st.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(i < kEvents / 2 ? 100 * (i % 2) : 100 * (8 + i % 2));
}

// The node made from a histogram's island gave its address to no event, said nothing of the events
// it classified when made, and its run said "0 events given its address".
TEST_F(CascadeOpsTest, AHistogramsIslandSubNodeGivesItsAddressToTheIslandsEvents) {
  two_islands(*app);
  const int plot = add(4);
  Visualisation& h = vis(plot);
  h.channel_x = 22;  // temperature / 100
  h.bins_x = 10, h.y_axis_enabled = false;
  h.islands_enabled = h.hull_and_levels = true;
  h.water_level = 0;
  h.kmeans_enabled = false;
  rebuild_instance(*app, plot);
  behavioural_cascade_root_check(*app, plot);
  ASSERT_EQ(h.islands_present, 2);
  // The island under a Ctrl + click, then "Select island".
  h.island_selected = 2;
  h.select_island_request = true;
  rebuild_instance(*app, plot);
  const int cascade = add(14);
  vis(cascade).bh_parent_instance = plot;
  create_behav_cascade_sub_node(*app, cascade);  // marks the first layer
  create_behav_cascade_sub_node(*app, cascade);
  ASSERT_EQ(app->builders.cascade.number_cherrys_created(), 1);
  const std::int32_t node = static_cast<std::int32_t>(app->builders.cascade.cherry_struct[0].address);
  std::vector<std::int32_t> want(kEvents, 1);
  for (std::int64_t e = kEvents / 2; e < kEvents; ++e) want[static_cast<std::size_t>(e)] = node;
  EXPECT_EQ(classes(), want);
  EXPECT_TRUE(console_has("Events given address " + std::to_string(node) + " --> 60"));

  // The same node run on the next split, where the island's events still have the root's class.
  load(2);
  two_islands(*app);
  auto channel = app->store.channel(CH_CASCADE_CLASS);
  std::fill(channel.begin(), channel.end(), 1);
  behav_cascade_find_and_report_address(*app, cascade, true, node);
  EXPECT_EQ(classes(), want);
  const auto& lines = app->console.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Events given address " + std::to_string(node) + " --> 60"), 2);
}

}  // namespace
}  // namespace trevant
