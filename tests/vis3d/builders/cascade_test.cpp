// The behavioural cascade's kernels and structure file on plain state: roots and their addresses,
// sub-node addresses and sphere placement, the refusals at bit 31 and at a full store, the
// classification of points and selected events, and the file's text, round trip and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vis3d/builders/cascade.h"
#include "vis3d/builders/cascade_file.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Heap Visualisation with only type, cherry_address and bh_root set; all other fields keep their
// default values. Callers pass *plot(...) to create_sub_node, so the object lives until the end of
// that full expression.
std::unique_ptr<Visualisation> plot(int type, std::int64_t address, int root) {
  auto v = std::make_unique<Visualisation>();
  v->type = type;
  v->cherry_address = address;
  v->bh_root = root;
  return v;
}

// A cascade whose root 1 has had its first-layer request.
CascadeState one_root() {
  CascadeState c;
  std::vector<std::string> console;
  int root = -1;
  // An empty state has no root to join, so the first add_root must report Created and write index
  // 0 into `root`.
  EXPECT_EQ(add_root(c, root, console), RootOutcome::Created);
  // Setting root 0's first-layer flag directly does what the first create_sub_node request would
  // do, so every later request makes a node.
  c.behav_cascade_first_layer[0] = 1;
  return c;
}

// Asks for a node under the plot at address `from` in root index 0 and returns the new address. On
// any outcome other than Created, the expectation fails and r.address is returned as it is.
std::int64_t sub_node(CascadeState& c, std::int64_t from) {
  std::vector<std::string> console;
  const SubNodeResult r = create_sub_node(c, *plot(2, from, 0), 1, console);
  EXPECT_EQ(r.outcome, SubNodeOutcome::Created) << "from " << from;
  return r.address;
}

// Root r gets address 2^(r-1): roots 1 and 2 get 1 and 2 here, and the next test expects 2^30 for
// the last allowed root. The int passed by reference receives the 0-based index of the root that
// was made or joined; -1 is only its starting value.
TEST(CascadeRoots, RootsOneAndTwoGetAddressesOneAndTwo) {
  CascadeState c;
  std::vector<std::string> console;
  int root = -1;
  ASSERT_EQ(add_root(c, root, console), RootOutcome::Created);
  EXPECT_EQ(root, 0);
  // Each created root writes one console line with the running root count.
  EXPECT_EQ(console, std::vector<std::string>{"behavioural_cascade_roots --> 1"});
  // Before root 1 has a first layer a second plot joins it.
  ASSERT_EQ(add_root(c, root, console), RootOutcome::Joined);
  EXPECT_EQ(root, 0);
  c.behav_cascade_first_layer[0] = 1;
  ASSERT_EQ(add_root(c, root, console), RootOutcome::Created);
  EXPECT_EQ(root, 1);
  EXPECT_EQ(c.behavioural_cascade_roots, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(c.behaviour_cascade_addresses, (std::vector<std::vector<std::int64_t>>{{1}, {2}}));
  EXPECT_EQ(root_address(1), 1);
  EXPECT_EQ(root_address(2), 2);
}

TEST(CascadeRoots, AThirtySecondRootIsRefusedSinceItsClassWouldNeedBit31) {
  CascadeState c;
  std::vector<std::string> console;
  int root = -1;
  // Each root is flagged right after it is made; otherwise the next add_root would join it instead
  // of creating a new root.
  for (int r = 0; r < kCascadeMostRoots; ++r) {
    ASSERT_EQ(add_root(c, root, console), RootOutcome::Created);
    c.behav_cascade_first_layer[static_cast<std::size_t>(r)] = 1;
  }
  EXPECT_EQ(c.behaviour_cascade_addresses.back(), std::vector<std::int64_t>{std::int64_t{1} << 30});
  // The copy lets the refusal be checked as leaving the whole state unchanged, compared through
  // CascadeState's operator==.
  const CascadeState before = c;
  EXPECT_EQ(add_root(c, root, console), RootOutcome::Refused);
  EXPECT_EQ(c, before);
}

TEST(CascadeSubNodes, TheFirstRequestOnlyMarksTheFirstLayerThenFromOneTheSubNodesAreThreeThenFive) {
  CascadeState c;
  std::vector<std::string> console;
  int root = -1;
  add_root(c, root, console);
  const auto p = plot(2, 1, 0);
  // With root 0's flag still 0, this request only sets the flag and makes no node, whatever plot
  // it names.
  EXPECT_EQ(create_sub_node(c, *p, 4, console).outcome, SubNodeOutcome::FirstLayerMarked);
  EXPECT_EQ(c.behav_cascade_first_layer[0], 1);
  EXPECT_EQ(c.number_cherrys_created(), 0);
  // The expected addresses fit adding to the parent one bit above its highest set bit, choosing
  // the lowest bit whose sum is not yet listed: 1+2=3, 1+4=5, 3+4=7, 1+8=9, and 5+8=13 because 7
  // is taken.
  EXPECT_EQ(sub_node(c, 1), 3);
  EXPECT_EQ(sub_node(c, 1), 5);
  EXPECT_EQ(sub_node(c, 3), 7);
  EXPECT_EQ(sub_node(c, 1), 9);
  EXPECT_EQ(sub_node(c, 5), 13);
  // Spheres grouped by layer, each layer in the order its spheres were made.
  EXPECT_EQ(c.behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3, 5, 9, 7, 13}));
  // Layer 0 holds 1, layer 1 holds 3, 5 and 9, layer 2 holds 7 and 13. So the rung lists give each
  // address's layer and its place within that layer, and bc_rung_spheres gives the list index of
  // each layer's first sphere: 0, 1, 4.
  EXPECT_EQ(c.bc_spheres_per_rung[0], (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_EQ(c.bc_rung_layer[0], (std::vector<std::int32_t>{0, 1, 1, 1, 2, 2}));
  EXPECT_EQ(c.bc_rung_stack[0], (std::vector<std::int32_t>{0, 0, 1, 2, 0, 1}));
  EXPECT_EQ(c.bc_rung_spheres[0], (std::vector<std::int32_t>{0, 1, 4}));
  ASSERT_EQ(c.number_cherrys_created(), 5);
  // cherry_struct is in creation order, not layer order: index 3 is the fourth node made, address
  // 9.
  EXPECT_EQ(c.cherry_struct[3].address, 9);
  EXPECT_EQ(c.cherry_struct[3].parent_address, 1);
}

TEST(CascadeSubNodes, TheSphereUnderTheCursorCountsTheLayersBeforeIt) {
  CascadeState c = one_root();
  for (const std::int64_t from : {1, 1, 3, 1}) sub_node(c, from);  // 1 | 3 5 9 | 7
  struct Case {
    int layer, cell;
    std::optional<std::int64_t> address;
  };
  // Layer 1 begins at list index 1, so (1, 2) reads index 3, which is address 9. A negative cell
  // gives the layer's first sphere. Layer 2 has a single sphere, and layer 9 does not exist; both
  // give no address.
  for (const Case& k : {Case{0, 0, 1}, Case{1, 0, 3}, Case{1, 2, 9}, Case{2, 0, 7}, Case{2, 1, std::nullopt},
                        Case{1, -4, 3}, Case{9, 0, std::nullopt}}) {
    std::vector<std::string> console;
    EXPECT_EQ(sphere_address(c, 0, k.layer, k.cell, console), k.address) << k.layer << "/" << k.cell;
  }
}

TEST(CascadeSubNodes, AnAddressThatWouldNeedBit31IsRefusedAndNothingChanges) {
  CascadeState c = one_root();
  // Address 2^30 + 1 already uses bit 30, so any child of it would need bit 31.
  c.behaviour_cascade_addresses[0].push_back((std::int64_t{1} << 30) + 1);
  const CascadeState before = c;
  std::vector<std::string> console;
  const auto deep = plot(2, (std::int64_t{1} << 30) + 1, 0);
  EXPECT_EQ(create_sub_node(c, *deep, 1, console).outcome, SubNodeOutcome::NoAddressLeft);
  EXPECT_EQ(c, before);
  // With bits 1 ... 30 of address 1 all taken the next would be 2^31 + 1.
  for (int b = 1; b <= kCascadeTopBit; ++b) c.behaviour_cascade_addresses[0].push_back(1 + (std::int64_t{1} << b));
  const CascadeState full = c;
  // Each of 1 + 2^b for b up to kCascadeTopBit is now listed, so address 1 has no free bit left
  // below 31.
  EXPECT_EQ(create_sub_node(c, *plot(2, 1, 0), 1, console).outcome, SubNodeOutcome::NoAddressLeft);
  EXPECT_EQ(c, full);
}

TEST(CascadeSubNodes, APlotAddressThatIsNoNodeOfItsRootMakesNothing) {
  CascadeState c = one_root();
  const CascadeState before = c;
  std::vector<std::string> console;
  // Address 3 is not in root 1's address list yet, so nothing is created and the state stays
  // equal.
  EXPECT_EQ(create_sub_node(c, *plot(2, 3, 0), 1, console).outcome, SubNodeOutcome::NotANode);
  EXPECT_EQ(c, before);
}

TEST(CascadeSubNodes, TheThousandAndFirstNodeIsRefusedAndNothingChanges) {
  CascadeState c = one_root();
  // kCherryNodes default records fill the store. The node count follows cherry_struct's size.
  c.cherry_struct.resize(kCherryNodes);
  const auto addresses = c.behaviour_cascade_addresses;
  std::vector<std::string> console;
  EXPECT_EQ(create_sub_node(c, *plot(2, 1, 0), 1, console).outcome, SubNodeOutcome::StoreFull);
  EXPECT_EQ(c.number_cherrys_created(), kCherryNodes);
  EXPECT_EQ(c.behaviour_cascade_addresses, addresses);
}

TEST(CascadeClassification, PushedClusterZeroMovesTheWholeClassAndClusterCOnlyNodeCMinusOne) {
  // Events 10 ... 17; point rows refer to events 10 + reference.
  const std::vector<std::int32_t> classes{1, 1, 1, 2, 1, 3, 1, 1};
  const std::vector<std::int32_t> reference{0, 1, 2, 3, 4, 5, 6};  // event 17 is not a point
  const std::vector<std::int32_t> tags{0, 1, 2, 1, 1, 1, 0};
  struct Case {
    std::int32_t pushed;
    std::vector<std::int32_t> want;
  };
  // A nonzero pushed value selects the rows tagged pushed - 1. For pushed 2, tag 1 picks rows 1,
  // 3, 4 and 5, and only events 11 and 14 there are class 1. Pushed 9 asks for tag 8, which no row
  // has.
  for (const Case& k : {Case{0, {5, 5, 5, 2, 5, 3, 5, 1}}, Case{2, {1, 5, 1, 2, 5, 3, 1, 1}},
                        Case{3, {1, 1, 5, 2, 1, 3, 1, 1}}, Case{9, {1, 1, 1, 2, 1, 3, 1, 1}}}) {
    std::vector<std::int32_t> all(20, 0);
    std::copy(classes.begin(), classes.end(), all.begin() + 10);
    // The arguments are: the channel, the row references, the row tags, 7 rows, start event 10,
    // from class 1, pushed, and to class 5.
    classify_points(all, reference, tags, 7, 10, 1, k.pushed, 5);
    EXPECT_EQ(std::vector<std::int32_t>(all.begin() + 10, all.begin() + 18), k.want) << "pushed " << k.pushed;
    // Events before the start are never reached, so they keep their zeros.
    EXPECT_EQ(std::count(all.begin(), all.begin() + 10, 0), 10);
  }
}

// Row by row, each row's event looked up and tested on its own: class 1 moves to 6.
std::vector<std::int32_t> plain_classify(std::vector<std::int32_t> classes, const std::vector<std::int32_t>& reference,
                                         const std::vector<std::int32_t>& tags, std::int64_t rows, std::int64_t start,
                                         std::int32_t pushed) {
  // A row whose event falls before 0 or past the channel's end is skipped, not clamped.
  const auto n = static_cast<std::int64_t>(classes.size());
  for (std::int64_t q = 0; q < rows; ++q) {
    const std::int64_t e = start + reference[static_cast<std::size_t>(q)];
    if (e < 0 || e >= n) continue;
    // The class test comes first, so an event reached by a second row after it has moved to 6 is
    // not moved again.
    if (classes[static_cast<std::size_t>(e)] == 1 && (pushed == 0 || tags[static_cast<std::size_t>(q)] == pushed - 1))
      classes[static_cast<std::size_t>(e)] = 6;
  }
  return classes;
}

TEST(CascadeClassification, PointRowsOnEveryEventAndOnScatteredEventsMoveAsAPlainRowByRowLoop) {
  std::mt19937 rng(112);
  for (int run = 0; run < 40; ++run) {
    // Every third run starts at -5, so the first rows fall before event 0.
    const std::int64_t n = 300, start = run % 3 == 0 ? -5 : 20;
    std::vector<std::int32_t> classes(n), reference, tags;
    for (auto& c : classes) c = static_cast<std::int32_t>(rng() % 3);
    // Even runs: every event a point; odd runs: rows skip events and some fall outside.
    // Runs 4, 10, 16 ...: rows 0 ... 249 on events 20 ... 269, the straight pass.
    const std::int32_t last = run % 3 == 1 ? 250 : 400;
    for (std::int32_t e = 0; e < last; e += run % 2 == 0 ? 1 : 1 + static_cast<std::int32_t>(rng() % 3)) {
      reference.push_back(e);
      tags.push_back(static_cast<std::int32_t>(rng() % 4));
    }
    // Lowering the row count by run % 5 leaves the last rows of the list unused.
    const auto rows = static_cast<std::int64_t>(reference.size()) - run % 5;
    // Tags run from 0 to 3, so pushed 1 to 3 each select one tag and pushed 0 selects every row.
    const std::int32_t pushed = run % 4;
    const std::vector<std::int32_t> want = plain_classify(classes, reference, tags, rows, start, pushed);
    classify_points(classes, reference, tags, rows, start, 1, pushed, 6);
    EXPECT_EQ(classes, want) << "run " << run;
  }
}

// Long runs of rows, thousands at a time: straight stretches broken by a skipped event, a row
// repeated, rows out of order or outside the channel, so some stretches go one way and some the
// other.
TEST(CascadeClassification, LongRowListsMixingStraightAndScatteredStretchesMoveAsAPlainRowByRowLoop) {
  std::mt19937 rng(151);
  struct Case {
    std::int64_t start;
    int breaks;  // rows made irregular
  };
  for (const Case& k : {Case{0, 0}, Case{0, 1}, Case{7, 3}, Case{-3, 0}, Case{0, 40}, Case{2, 9000}}) {
    const std::int64_t n = 10000;
    // All 9,000 rows start as references 0, 1, 2 and so on: one straight run over events start,
    // start + 1 and onward.
    std::vector<std::int32_t> classes(n), tags(9000), reference(9000);
    for (auto& c : classes) c = static_cast<std::int32_t>(rng() % 3);
    for (auto& t : tags) t = static_cast<std::int32_t>(rng() % 3);
    for (std::size_t q = 0; q < reference.size(); ++q) reference[q] = static_cast<std::int32_t>(q);
    for (int b = 0; b < k.breaks; ++b)
      reference[rng() % reference.size()] = static_cast<std::int32_t>(rng() % (n + 40)) - 20;
    for (const std::int32_t pushed : {0, 2}) {
      std::vector<std::int32_t> got = classes;
      // 8999 rows leave the list's last row unused.
      const auto want = plain_classify(classes, reference, tags, 8999, k.start, pushed);
      const std::int64_t moved = classify_points(got, reference, tags, 8999, k.start, 1, pushed, 6);
      EXPECT_EQ(got, want) << "start " << k.start << ", breaks " << k.breaks << ", pushed " << pushed;
      // The returned count must equal the events that became class 6. No event starts at 6, and a
      // repeated row cannot move an event twice, so repeats are not counted twice.
      EXPECT_EQ(moved, std::count(want.begin(), want.end(), 6) - std::count(classes.begin(), classes.end(), 6));
    }
  }
}

TEST(CascadeClassification, AHistogramMovesTheSelectedEventsOfItsClassInsideItsRange) {
  std::vector<std::int32_t> classes{1, 1, 1, 1, 2, 1, 1};
  const std::vector<std::int32_t> tags{1, 1, 0, 1, 1, 3, 1};
  // Within events 1 to 5, each event with a nonzero tag and class 1 moves to class 3: events 1, 3
  // and 5. Event 2 has tag 0, event 4 has class 2, and events 0 and 6 lie outside the range. The
  // call returns 3.
  EXPECT_EQ(classify_selected_events(classes, tags, 1, 5, 1, 3), 3);
  EXPECT_EQ(classes, (std::vector<std::int32_t>{1, 3, 1, 3, 2, 3, 1}));
}

// ---- the file ----

TEST(CascadeFile, TheEmptyCascadeWritesOneZeroAnEmptyLineZeroAndAnEmptyLine) {
  // The expected text is: version 1, root count 0, an empty first-layer line, node count 0, and an
  // empty node-address line.
  EXPECT_EQ(cascade_structure_text(CascadeState{}), "1\n0\n\n0\n\n");
  const CascadeParse back = parse_cascade_structure("1\n0\n\n0\n\n", CascadeState{});
  ASSERT_TRUE(back.cascade) << back.error;
  EXPECT_EQ(*back.cascade, CascadeState{});
}

// Three roots and five nodes with every field filled (the values the file does not carry, the
// third trailing flag and the island selected, left clear).
CascadeState full_cascade() {
  std::mt19937 rng(51);
  // The `byte` distribution, despite its name, yields only 0 or 1 and fills selected_bins.
  // bin_flags get values from 0 to 255 instead.
  std::uniform_int_distribution<std::int32_t> small(0, 400), bit(0, 1), byte(0, 1);
  std::uniform_real_distribution<float> real(-3.0f, 3.0f);
  CascadeState c;
  std::vector<std::string> console;
  for (int r = 0; r < 3; ++r) {
    int root = -1;
    add_root(c, root, console);
    c.behav_cascade_first_layer[static_cast<std::size_t>(r)] = 1;
  }
  // Root 3 is unflagged after it is made, so the file carries a 0 among the flags (checked as
  // "1,1,0,").
  c.behav_cascade_first_layer[2] = 0;
  // Nodes 3, 5 and 7 go under root 1. The loop below then makes two nodes under root 2's address
  // with a type-4 plot.
  for (const std::int64_t from : {1, 1, 3}) sub_node(c, from);
  for (const int r : {1}) {
    std::vector<std::string> lines;
    const auto p = plot(4, 2, r);
    EXPECT_EQ(create_sub_node(c, *p, 1, lines).outcome, SubNodeOutcome::Created);
    EXPECT_EQ(create_sub_node(c, *p, 1, lines).outcome, SubNodeOutcome::Created);
  }
  for (auto& n : c.cherry_struct) {
    // k is set to kCherryKmeansNodes and every element of the node and limit arrays is filled, so
    // all their values are written and compared.
    n.kmeans_k = kCherryKmeansNodes;
    n.kmeans_method = small(rng), n.limits_mode = small(rng), n.kmeans_node_used = small(rng);
    n.kmeans_enabled = bit(rng) != 0, n.kmeans_nodes_added = small(rng);
    for (auto* a : {&n.node_x, &n.node_y, &n.node_z})
      for (float& f : *a) f = real(rng);
    for (float& f : n.limits) f = real(rng);
    for (float& f : n.user_limits) f = real(rng) * 1e6f;
    // A negative channel_3 checks that negative values survive the round trip.
    n.channel_1 = small(rng), n.channel_2 = small(rng), n.channel_3 = -small(rng);
    // parent_address_low is kept equal to parent_address narrowed to 32 bits.
    n.parent_address_low = static_cast<std::int32_t>(n.parent_address);
    n.y_axis_enabled = bit(rng) != 0, n.bins_x = small(rng), n.bins_y = small(rng);
    n.hist_channel_1 = small(rng), n.hist_channel_2 = small(rng), n.limits_locked = bit(rng) != 0;
    n.selection_mode = small(rng) % 3, n.islands_present = small(rng), n.water_level = small(rng);
    n.flags = {bit(rng) != 0, bit(rng) != 0, false};
    for (float& f : n.hist_limits) f = real(rng) * 1e-5f;
    for (float& f : n.hist_user_limits) f = real(rng);
    for (auto& b : n.selected_bins) b = byte(rng);
    for (auto& b : n.bin_flags) b = static_cast<std::uint8_t>(small(rng) % 256);
  }
  // Floats as the file writes them (six significant digits), so the records compare exactly.
  CascadeParse once = parse_cascade_structure(cascade_structure_text(c), c);
  EXPECT_TRUE(once.cascade) << once.error;
  // If the parse fails the expectation has already failed; the unparsed state is returned so the
  // caller can go on.
  return once.cascade ? *once.cascade : c;
}

TEST(CascadeFile, ExportImportExportIsByteIdenticalForThreeRootsAndFiveFullNodes) {
  const CascadeState c = full_cascade();
  ASSERT_EQ(c.roots(), 3);
  ASSERT_EQ(c.number_cherrys_created(), 5);
  const std::string text = cascade_structure_text(c);
  const CascadeParse back = parse_cascade_structure(text, CascadeState{});
  ASSERT_TRUE(back.cascade) << back.error;
  // Writing the parsed state again must reproduce the text exactly, not just an equal state.
  EXPECT_EQ(cascade_structure_text(*back.cascade), text);
  EXPECT_EQ(*back.cascade, c) << "roots, lists and every record with its 90,000 bins and 300 flags";
  EXPECT_EQ(text.substr(0, 10), "1\n3\n1,1,0,") << "the version, the root count and the first-layer flags";
}

// Splits text into lines without their '\n'. Empty lines in the middle are kept, and nothing is
// added after the final '\n'.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// n copies of "0,", the form of an all-zero list line with its trailing comma.
std::string zeros(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "0,";
  return s;
}

// The inverse of lines_of: every line, the last included, gets a '\n'.
std::string text_of(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// A list line with its value `index` (from 0) replaced.
std::string with_value(const std::string& line, std::size_t index, const std::string& value) {
  std::vector<std::string> values;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t comma = line.find(',', at);
    values.push_back(line.substr(at, comma - at));
    at = comma + 1;
  }
  values.at(index) = value;
  std::string out;
  for (const auto& v : values) out += v + ",";
  return out;
}

TEST(CascadeFile, ADamagedFileIsRefusedNamingItsLine) {
  // One root (lines 4-9), one type-2 node with two k-means nodes: addresses line 11, its block
  // from line 12 (head), 13-14 limits, 15 k, 16-17 nodes, 18 settings, 19 histogram limits, 20-919
  // bins, 920-1019 flags.
  CascadeState c = one_root();
  sub_node(c, 1);
  c.cherry_struct[0].kmeans_k = 2;
  const std::string good = cascade_structure_text(c);
  const std::vector<std::string> lines = lines_of(good);
  ASSERT_EQ(lines.size(), 1019u);
  ASSERT_EQ(lines[14], "2");
  struct Case {
    const char* what;
    int line;             // 1-based line changed (0: the text is cut there)
    std::string becomes;  // the changed line, or with line 0 the number of lines kept
    int fault_line;       // the line the message names
  };
  const Case cases[] = {
      {"cut after the roots", 0, "9", 10},
      {"cut after the node head", 0, "12", 13},
      {"cut inside the bins", 0, "500", 501},
      {"cut before the last flags", 0, "1018", 1019},
      {"root count one up", 2, "2", 3},
      {"root count beyond 31", 2, "32", 2},
      {"root count negative", 2, "-1", 2},
      {"a first-layer flag of 2", 3, "2,", 3},
      {"a list size one up", 4, "2,2,2,2,3,", 9},
      {"a list size beyond the store", 4, "2,2,2,5000,2,", 4},
      {"a list one value short", 5, "0,", 5},
      {"node count one up", 10, "2", 11},
      {"an address line one value long", 11, "3,5,", 11},
      {"node count beyond 1,000", 10, "1001", 10},
      {"an address not a number", 11, "x,", 11},
      {"k-means k beyond 100", 12, "2,101,0,0,0,0,0,", 12},
      {"k-means k repeated differently", 15, "3", 15},
      {"a limit with a letter", 13, "0,0,0,0,0,1e,", 13},
      {"a settings line short", 18, "0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,", 18},
      {"a selected bin of 2", 20, "2," + zeros(99), 20},
      {"a bin line one value short", 20, zeros(99), 20},
      {"a flag line of four", 920, "0,0,0,0,", 920},
      {"an extra line at the end", 1020, "7", 1020},
      {"a sphere count of 2147483647", 8, "1,2147483647,", 8},
      {"a sphere count of 2000000000", 8, "1,2000000000,", 8},
      {"a negative sphere count", 8, "1,-1,", 8},
      {"more spheres than addresses", 8, "1,2,", 8},
      {"a sphere's layer past the list", 5, "0,2147483647,", 5},
      {"a negative place in a layer", 6, "0,-5,", 6},
      {"a layer's first sphere of the least int32", 7, "0,-2147483648,", 7},
      {"an address with bit 31", 9, "1,2147483651,", 9},
      {"an address of the largest int64", 9, "1,9223372036854775807,", 9},
      {"an address of 0", 9, "1,0,", 9},
      {"a negative node address", 11, "-3,", 11},
      {"a parent address with bit 40", 18, with_value(lines[17], 18, "1099511627777"), 18},
      {"a negative parent address", 18, with_value(lines[17], 18, "-1"), 18},
  };
  for (const Case& k : cases) {
    std::vector<std::string> damaged = lines;
    if (k.line == 0) damaged.resize(static_cast<std::size_t>(std::stoi(k.becomes)));
    else if (k.line > static_cast<int>(damaged.size())) damaged.push_back(k.becomes);
    else damaged[static_cast<std::size_t>(k.line - 1)] = k.becomes;
    const CascadeParse parsed = parse_cascade_structure(text_of(damaged), c);
    EXPECT_FALSE(parsed.cascade) << k.what;
    // The message must start with "line N" followed by a colon; only the text before the first
    // colon is compared.
    EXPECT_EQ(parsed.error.substr(0, parsed.error.find(':')), "line " + std::to_string(k.fault_line))
        << k.what << ": " << parsed.error;
  }
  // The good text itself reads, with Windows line ends too.
  EXPECT_TRUE(parse_cascade_structure(good, c).cascade);
  std::string crlf;
  for (const auto& l : lines) crlf += l + "\r\n";
  // The same lines ended with "\r\n" must also read.
  EXPECT_TRUE(parse_cascade_structure(crlf, c).cascade);
}

// Files whose nodes are no tree were imported: a node whose parent exists nowhere, a node in no
// root's address list (the next "create sub node" made a second node of its address), a node at
// a root's own address with parent 0. Each is refused naming its line; the loaded cascade stays.
TEST(CascadeFile, NodesThatAreNoTreeAreRefusedNamingTheirLine) {
  // Two roots; root 1 has node 3 (root 1's list "1,3,", root 2's "2,", the node addresses "3,").
  CascadeState c;
  std::vector<std::string> console;
  for (int r = 0; r < 2; ++r) {
    int root = -1;
    ASSERT_EQ(add_root(c, root, console), RootOutcome::Created);
    // Both roots are flagged, so the sub_node call below makes node 3 under root 1 rather than
    // marking a first layer.
    c.behav_cascade_first_layer[static_cast<std::size_t>(r)] = 1;
  }
  sub_node(c, 1);
  const std::vector<std::string> lines = lines_of(cascade_structure_text(c));
  // Returns the 1-based number of the first line that matches; a missing line fails the
  // expectation.
  const auto line_of = [&](const std::function<bool(const std::string&)>& is) {
    const auto at = std::find_if(lines.begin(), lines.end(), is);
    EXPECT_NE(at, lines.end());
    return static_cast<int>(at - lines.begin()) + 1;
  };
  const int root1_list = line_of([](const std::string& l) { return l == "1,3,"; });
  // The search for "2," starts after root 1's list line, so it finds root 2's list and not an
  // earlier line.
  const int root2_list = static_cast<int>(std::find(lines.begin() + root1_list, lines.end(), "2,") - lines.begin()) + 1;
  const int root2_sizes = root2_list - 5;
  ASSERT_EQ(lines[static_cast<std::size_t>(root2_sizes - 1)], "1,1,1,1,1,");
  const int nodes = line_of([](const std::string& l) { return l == "3,"; });
  // The node's settings line is the only one with 20 commas. The check after it shows that value
  // 18 holds the parent address, 1.
  const int settings = line_of([](const std::string& l) { return std::count(l.begin(), l.end(), ',') == 20; });
  ASSERT_EQ(with_value(lines[static_cast<std::size_t>(settings - 1)], 18, "1"), lines[static_cast<std::size_t>(settings - 1)]);
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> changes;  // line (from 1), its new text
    int fault_line;
  };
  // Builds the settings line with the parent address, value 18, replaced.
  const auto parent = [&](const char* p) { return with_value(lines[static_cast<std::size_t>(settings - 1)], 18, p); };
  const Case cases[] = {
      {"a node whose parent exists nowhere (node 7 under 3, no node 3)",
       {{root1_list, "1,7,"}, {nodes, "7,"}, {settings, parent("3")}}, settings},
      {"a node in no root's address list", {{root1_list, "1,5,"}}, nodes},
      // "create sub node" under root 1 looks in root 1's list: it would make node 3 a second time.
      {"node 3 of root 1 listed only in root 2's address list",
       {{root1_list, "1,5,"}, {root2_sizes, "1,1,1,1,2,"}, {root2_list, "2,3,"}}, nodes},
      {"a node at root 2's own address with parent 0", {{root1_list, "1,2,"}, {nodes, "2,"}, {settings, parent("0")}}, nodes},
  };
  // Each bad text is parsed against a cascade that already has a root, which a refusal must leave
  // as it was.
  CascadeState loaded = one_root();
  for (const Case& k : cases) {
    std::vector<std::string> changed = lines;
    for (const auto& [line, text] : k.changes) changed[static_cast<std::size_t>(line - 1)] = text;
    const CascadeParse parsed = parse_cascade_structure(text_of(changed), loaded);
    EXPECT_FALSE(parsed.cascade) << k.what;
    EXPECT_EQ(parsed.error.substr(0, parsed.error.find(':')), "line " + std::to_string(k.fault_line))
        << k.what << ": " << parsed.error;
  }
  // The unchanged lines must parse against the same loaded cascade, so each refusal comes from its
  // changes alone.
  EXPECT_TRUE(parse_cascade_structure(text_of(lines), loaded).cascade) << "the tree itself reads";
}

TEST(CascadeFile, TinyFilesWithValuesTheAddressListCannotHoldAreRefusedNamingTheirLine) {
  // One root of one sphere: sizes, layer, place, first sphere, sphere count, address, no node.
  struct Case {
    const char* what;
    const char* text;
    int fault_line;
  };
  const Case cases[] = {
      {"the good file", "1\n1\n0,\n1,1,1,1,1,\n0,\n0,\n0,\n1,\n1,\n0\n\n", 0},
      {"a sphere count of 2^31 - 1", "1\n1\n0,\n1,1,1,1,1,\n0,\n0,\n0,\n2147483647,\n1,\n0\n\n", 8},
      {"a sphere count of 2e9", "1\n1\n0,\n1,1,1,1,1,\n0,\n0,\n0,\n2000000000,\n1,\n0\n\n", 8},
      {"two spheres for one address", "1\n1\n0,\n1,1,1,1,1,\n0,\n0,\n0,\n2,\n1,\n0\n\n", 8},
      {"a layer of 2e9", "1\n1\n0,\n1,1,1,1,1,\n2000000000,\n0,\n0,\n1,\n1,\n0\n\n", 5},
      {"a root address of 2^31", "1\n1\n0,\n1,1,1,1,1,\n0,\n0,\n0,\n1,\n2147483648,\n0\n\n", 9},
      {"a root address of -1", "1\n1\n0,\n1,1,1,1,1,\n0,\n0,\n0,\n1,\n-1,\n0\n\n", 9},
  };
  for (const Case& k : cases) {
    const CascadeParse parsed = parse_cascade_structure(k.text, CascadeState{});
    // A fault line of 0 marks the text that must parse.
    if (k.fault_line == 0) {
      EXPECT_TRUE(parsed.cascade) << k.what << ": " << parsed.error;
      continue;
    }
    EXPECT_FALSE(parsed.cascade) << k.what;
    EXPECT_EQ(parsed.error.substr(0, parsed.error.find(':')), "line " + std::to_string(k.fault_line))
        << k.what << ": " << parsed.error;
  }
}

}  // namespace
}  // namespace trevant
