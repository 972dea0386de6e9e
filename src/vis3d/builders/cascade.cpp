/*
 * Builds and updates the behavioural cascade held in a CascadeState. Each root starts with one
 * sphere at its own bit. Each sub-node takes the next free address above its parent's highest bit
 * and is inserted into its root's address list after the layer it joins, and restack_rungs then
 * rebuilds the per-sphere layer and place lists from the per-layer counts. create_sub_node is the
 * entry point for a plot: a root's first request only marks its first layer, while later ones
 * store a record from cherry_from_plot and place a sphere, and plot_from_cherry turns a record
 * back into plot settings. The classify functions rewrite per-event class values, and the
 * remaining functions read the state back for drawing and reports, appending log lines to the
 * caller's console vector.
 */
#include "vis3d/builders/cascade.h"
#include "vis3d/builders/cascade_places.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// No separator goes before the first value, so {3, 5} with ", " gives "3, 5".
std::string joined(std::span<const std::int32_t> values, const char* separator) {
  std::string s;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) s += separator;
    s += std::to_string(values[i]);
  }
  return s;
}

// Checks the root index against roots() and against the three per-root lists the callers read; the
// rung lists are not checked here.
bool valid_root(const CascadeState& c, int root) {
  return root >= 0 && root < c.roots() && static_cast<std::size_t>(root) < c.behaviour_cascade_addresses.size() &&
         static_cast<std::size_t>(root) < c.bc_spheres_per_rung.size() &&
         static_cast<std::size_t>(root) < c.behav_cascade_first_layer.size();
}

// Grows every per-root list to `roots` entries.
void size_roots(CascadeState& c, std::size_t roots) {
  c.behav_cascade_first_layer.resize(roots);
  c.behaviour_cascade_addresses.resize(roots);
  c.bc_spheres_per_rung.resize(roots);
  c.bc_rung_spheres.resize(roots);
  c.bc_rung_stack.resize(roots);
  c.bc_rung_layer.resize(roots);
}

// Copies at most N values, so a longer source is cut to the array and a shorter one leaves the
// remaining entries as they were.
template <std::size_t N, typename T>
void copy_floats(std::array<float, N>& to, const T* from, std::size_t n) {
  for (std::size_t i = 0; i < std::min(N, n); ++i) to[i] = static_cast<float>(from[i]);
}

std::string yes_no(bool b) { return b ? "Yes" : "No"; }

}  // namespace

// bit_width of the value seen as unsigned, minus one: 6 (110b) gives 2 and 1 gives 0; a negative
// value has bit 63 set and gives 63.
int highest_bit(std::int64_t address) {
  return address == 0 ? -1 : std::bit_width(static_cast<std::uint64_t>(address)) - 1;
}

// Root 1 gets 1 and root 3 gets 4: each root owns one bit, which stays the lowest bit of every
// address next_sub_address derives under it.
std::int64_t root_address(int root_number) { return std::int64_t{1} << (root_number - 1); }

// While the last root's first layer is unmarked, the call reuses that root instead of adding one,
// so plots keep joining it until create_sub_node marks it. A new root gets number n + 1, one
// sphere in layer 0 and its own bit as its only address; with no roots, the first is index 0 at
// address 1. At 31 roots the next would need bit 31, so it is refused.
RootOutcome add_root(CascadeState& c, int& root_index, std::vector<std::string>& console) {
  const int n = c.roots();
  if (n > 0 && static_cast<std::size_t>(n) <= c.behav_cascade_first_layer.size() &&
      !c.behav_cascade_first_layer[static_cast<std::size_t>(n - 1)]) {
    root_index = n - 1;
    return RootOutcome::Joined;
  }
  if (n >= kCascadeMostRoots) return RootOutcome::Refused;
  c.behavioural_cascade_roots.push_back(n + 1);
  size_roots(c, static_cast<std::size_t>(n + 1));
  const auto r = static_cast<std::size_t>(n);
  c.behav_cascade_first_layer[r] = 0;
  c.behaviour_cascade_addresses[r] = {root_address(n + 1)};
  c.bc_spheres_per_rung[r] = {1};
  // The new root's rung lists become layer 0, place 0 for its single sphere.
  restack_rungs(c, n);
  // Every root number is logged, not only the new one.
  for (const std::int32_t v : c.behavioural_cascade_roots) console.push_back("behavioural_cascade_roots --> " + std::to_string(v));
  root_index = n;
  return RootOutcome::Created;
}

// Tries bits from just above a's highest bit upward and returns the first sum not yet listed for
// the root, so a child keeps all its parent's bits. Example: a = 1 with list {1, 3}: bit 1 gives
// 3, which is taken; bit 2 gives 5, which is new. For a = 0 the search starts at bit 0. Nothing is
// returned for an invalid root or when every candidate up to bit 30 is taken.
std::optional<std::int64_t> next_sub_address(const CascadeState& c, int root, std::int64_t a,
                                             std::vector<std::string>& console) {
  if (!valid_root(c, root)) return std::nullopt;
  const auto& list = c.behaviour_cascade_addresses[static_cast<std::size_t>(root)];
  std::string existing;
  // The list is formatted once and logged again after each candidate.
  for (std::size_t i = 0; i < list.size(); ++i) existing += (i > 0 ? ", " : "") + std::to_string(list[i]);
  for (int b = highest_bit(a) + 1; b <= kCascadeTopBit; ++b) {
    const std::int64_t candidate = a + (std::int64_t{1} << b);
    console.push_back("Original address --> " + std::to_string(a) + " Testing address --> " + std::to_string(candidate));
    console.push_back(existing);
    if (std::find(list.begin(), list.end(), candidate) == list.end()) {
      console.push_back("is a new address");
      return candidate;
    }
    console.push_back("is an existing address");
  }
  return std::nullopt;
}

// Expects root to index all four per-root rung lists; it is not checked here. Negative counts
// count as zero. Example: counts {1, 2, 1} give first spheres {0, 1, 3}, places {0, 0, 1, 0} and
// layers {0, 1, 1, 2}.
void restack_rungs(CascadeState& c, int root) {
  const auto r = static_cast<std::size_t>(root);
  const auto& per_rung = c.bc_spheres_per_rung[r];
  auto& first = c.bc_rung_spheres[r];
  auto& stack = c.bc_rung_stack[r];
  auto& layer = c.bc_rung_layer[r];
  first.clear(), stack.clear(), layer.clear();
  std::int32_t total = 0;
  for (std::size_t l = 0; l < per_rung.size(); ++l) {
    first.push_back(total);
    for (std::int32_t s = 0; s < std::max(per_rung[l], 0); ++s) {
      stack.push_back(s);
      layer.push_back(static_cast<std::int32_t>(l));
    }
    total += std::max(per_rung[l], 0);
  }
}

// Expects root to index the root's lists; create_sub_node calls it only with a parent it has found
// in the address list. cascade_rings is emptied on every placement.
void place_sphere(CascadeState& c, int root, std::int64_t parent, std::int64_t address,
                  std::vector<std::string>& console) {
  c.cascade_rings.clear();
  const auto r = static_cast<std::size_t>(root);
  auto& list = c.behaviour_cascade_addresses[r];
  auto& per_rung = c.bc_spheres_per_rung[r];
  const auto at = std::find(list.begin(), list.end(), parent);
  const auto i = static_cast<std::int64_t>(at - list.begin());
  console.push_back("Original address (" + std::to_string(parent) + ") is at --> " + std::to_string(i));
  // The parent's layer: the first whose running total of spheres passes its index.
  std::size_t layer = 0;
  std::int64_t total = 0;
  for (; layer < per_rung.size(); ++layer) {
    total += std::max(per_rung[layer], 0);
    if (total > i) break;
  }
  // The child's layer is the one after the parent's; the min keeps the value in range when the
  // loop ran past the last layer.
  const std::size_t next = std::min(layer, per_rung.size()) + 1;
  console.push_back("New sphere to be placed into layer --> " + std::to_string(next));
  // A layer reached for the first time is added with zero spheres; resizing to next + 1 makes
  // index next valid.
  if (per_rung.size() <= next) per_rung.resize(next + 1, 0);
  // The new sphere goes after the last sphere of its layer, so the list stays grouped by layer.
  std::int64_t end = 0;
  // Example: counts {1, 1}, list {1, 3}, parent 3 at index 1: the parent is in layer 1, next is 2,
  // counts become {1, 1, 0}, end is 2, so 5 goes to index 2 and counts become {1, 1, 1}.
  for (std::size_t l = 0; l <= next; ++l) end += std::max(per_rung[l], 0);
  // The insert position is clamped to the list size in case the counts add up to more than the
  // list holds.
  list.insert(list.begin() + std::min<std::int64_t>(end, static_cast<std::int64_t>(list.size())), address);
  ++per_rung[next];
  // The rung lists are derived from the counts, so they must be rebuilt after every insertion.
  restack_rungs(c, root);
  console.push_back("Rung layer now --> " + joined(c.bc_rung_layer[r], ", "));
  console.push_back("Rung stack now --> " + joined(c.bc_rung_stack[r], ", "));
}

// Only the fields of the plot's type are filled; any other type gets just the type and addresses.
// The record's address is cut to 32 bits, while parent_address keeps all 64 and parent_address_low
// the low 32.
Behavioural_Cascade_Cherry cherry_from_plot(const Visualisation& p, std::int64_t address) {
  Behavioural_Cascade_Cherry r;
  r.type = p.type;
  r.address = static_cast<std::int32_t>(address);
  r.parent_address = p.cherry_address;
  r.parent_address_low = static_cast<std::int32_t>(p.cherry_address);
  if (p.type == 2) {
    // Clamping keeps kmeans_k within the 100 node slots a record holds.
    r.kmeans_k = std::clamp(p.kmeans_k, 0, kCherryKmeansNodes);
    r.kmeans_method = p.kmeans_manual_seed;
    copy_floats(r.node_x, p.kmeans_manual_x.data(), p.kmeans_manual_x.size());
    copy_floats(r.node_y, p.kmeans_manual_y.data(), p.kmeans_manual_y.size());
    copy_floats(r.node_z, p.kmeans_manual_z.data(), p.kmeans_manual_z.size());
    r.channel_1 = p.channel_x, r.channel_2 = p.channel_y, r.channel_3 = p.channel_z;
    r.limits_mode = p.scale_mode;
    r.kmeans_node_used = p.bh_push_cluster_value;
    // Data limits come from entries 0 ... 5 of limits_2d3d and user limits from entries 8 ... 13,
    // the same places plot_from_cherry writes them back to.
    copy_floats(r.limits, p.limits_2d3d.data(), 6);
    copy_floats(r.user_limits, p.limits_2d3d.data() + 8, 6);
    r.kmeans_enabled = p.kmeans_enabled;
    r.kmeans_nodes_added = p.kmeans_nodes_added;
  } else if (p.type == 4) {
    r.water_level = p.water_level;
    r.y_axis_enabled = p.y_axis_enabled;
    r.bins_x = p.bins_x, r.bins_y = p.bins_y;
    copy_floats(r.hist_limits, p.limits_1d2d.data(), 4);
    copy_floats(r.hist_user_limits, p.limits_1d2d.data() + 8, 4);
    r.limits_locked = p.opt_1d2d_hist_lock_ranges;
    const bool any_bin = std::any_of(p.hist_bin_selected.begin(), p.hist_bin_selected.end(), [](auto f) { return f != 0; });
    // Selected bins take precedence over islands, and an island counts only when islands are
    // enabled and its number is 1 or more; otherwise it is line selection. Example: no bin set,
    // islands enabled and island 2 give island selection.
    r.selection_mode = any_bin ? kBinSelection : p.islands_enabled && p.island_selected >= 1 ? kIslandSelection : kLineSelection;
    r.hist_channel_1 = p.channel_x, r.hist_channel_2 = p.channel_y;
    r.islands_present = p.islands_present;
    r.island_selected = p.island_selected;
    // At most 90,000 bins are kept, each stored as 0 or 1 whatever its value.
    for (std::size_t i = 0; i < std::min<std::size_t>(p.hist_bin_selected.size(), kCherryBins); ++i)
      r.selected_bins[i] = p.hist_bin_selected[i] != 0 ? 1 : 0;
    for (std::size_t i = 0; i < kCherryBinFlags; ++i) r.bin_flags[i] = p.row_flags[i] ? 1 : 0;
    r.flags = {p.islands_enabled, p.hull_and_levels, p.opt_1d2d_find_convex_hull};
  }
  return r;
}

// Sets node_filter and makes the plot's cherry_address the record's parent address, not its own.
// Fields of the type not stored in the record are left as they were.
void plot_from_cherry(const Behavioural_Cascade_Cherry& r, Visualisation& v) {
  v.node_filter = true;
  v.cherry_address = r.parent_address;
  if (r.type == 2) {
    v.channel_x = r.channel_1, v.channel_y = r.channel_2, v.channel_z = r.channel_3;
    // k is clamped to the plot's kKmeansNodes, and that many node coordinates are copied.
    v.kmeans_k = std::clamp(r.kmeans_k, 0, static_cast<std::int32_t>(kKmeansNodes));
    v.kmeans_manual_seed = r.kmeans_method;
    for (std::size_t i = 0; i < kKmeansNodes; ++i) {
      v.kmeans_manual_x[i] = r.node_x[i], v.kmeans_manual_y[i] = r.node_y[i], v.kmeans_manual_z[i] = r.node_z[i];
    }
    v.scale_mode = r.limits_mode;
    v.bh_push_cluster_value = r.kmeans_node_used;
    for (std::size_t i = 0; i < 6; ++i) v.limits_2d3d[i] = r.limits[i], v.limits_2d3d[8 + i] = r.user_limits[i];
    v.kmeans_enabled = r.kmeans_enabled;
    v.kmeans_nodes_added = r.kmeans_nodes_added;
  } else if (r.type == 4) {
    v.channel_x = r.hist_channel_1, v.channel_y = r.hist_channel_2;
    v.water_level = r.water_level;
    v.y_axis_enabled = r.y_axis_enabled;
    v.bins_x = r.bins_x, v.bins_y = r.bins_y;
    for (std::size_t i = 0; i < 4; ++i) v.limits_1d2d[i] = r.hist_limits[i], v.limits_1d2d[8 + i] = r.hist_user_limits[i];
    v.opt_1d2d_hist_lock_ranges = r.limits_locked;
    v.islands_present = r.islands_present;
    v.island_selected = r.island_selected;
    // All 90,000 stored bins replace the plot's selection, whatever its size was before.
    v.hist_bin_selected.assign(r.selected_bins.begin(), r.selected_bins.end());
    for (std::size_t i = 0; i < kCherryBinFlags; ++i) v.row_flags[i] = r.bin_flags[i] != 0;
    v.islands_enabled = r.flags[0], v.hull_and_levels = r.flags[1], v.opt_1d2d_find_convex_hull = r.flags[2];
    // The selection runs again at the next build and tags the events it takes.
    if (v.selection_tag <= 0) v.selection_tag = 1;
    // A line selection sets neither request.
    v.select_bins_request = r.selection_mode == kBinSelection;
    v.select_island_request = r.selection_mode == kIslandSelection;
  }
}

// Checks in order: NoRoot when there are no roots or p.bh_root is invalid; FirstLayerMarked on the
// root's first request, which only sets the flag, after which add_root no longer joins that root;
// StoreFull at 1000 records; NotANode when p.cherry_address is not in the root's list;
// NoAddressLeft when no bit up to 30 is free. Only Created stores a record and places a sphere.
// split is only logged.
SubNodeResult create_sub_node(CascadeState& c, const Visualisation& p, std::int64_t split,
                              std::vector<std::string>& console) {
  SubNodeResult result;
  const int root = p.bh_root;
  if (c.roots() == 0 || !valid_root(c, root)) return result;
  const std::int64_t a = p.cherry_address;
  const int h = highest_bit(a);
  auto& first_layer = c.behav_cascade_first_layer[static_cast<std::size_t>(root)];
  if (!first_layer) {
    console.push_back("First sub node creation!");
    console.push_back("Node address --> " + std::to_string(a));
    console.push_back("Test bit maxed at --> " + std::to_string(h));
    // Logs a's highest set bit as a power of two, or 0 when a is 0.
    console.push_back("Use existing primary node at address --> " + std::to_string(h < 0 ? 0 : std::int64_t{1} << h));
    first_layer = 1;
    console.push_back("Current split = " + std::to_string(split));
    result.outcome = SubNodeOutcome::FirstLayerMarked;
    return result;
  }
  console.push_back("Find existing sub-node and create new sub-node");
  console.push_back("Node address --> " + std::to_string(a));
  console.push_back("Test bit maxed at --> " + std::to_string(h));
  if (c.number_cherrys_created() >= kCherryNodes) {
    result.outcome = SubNodeOutcome::StoreFull;
    return result;
  }
  const auto& list = c.behaviour_cascade_addresses[static_cast<std::size_t>(root)];
  if (std::find(list.begin(), list.end(), a) == list.end()) {
    result.outcome = SubNodeOutcome::NotANode;
    return result;
  }
  console.push_back("Find a useable sub-node address");
  const std::optional<std::int64_t> address = next_sub_address(c, root, a, console);
  if (!address) {
    result.outcome = SubNodeOutcome::NoAddressLeft;
    return result;
  }
  // The record is stored before the sphere is placed, and both use the same new address.
  c.cherry_struct.push_back(cherry_from_plot(p, *address));
  console.push_back("Create sub-node at address --> " + std::to_string(*address));
  console.push_back("Current split = " + std::to_string(split));
  console.push_back("Plot selected address --> " + std::to_string(a));
  place_sphere(c, root, a, *address, console);
  result.outcome = SubNodeOutcome::Created;
  result.address = *address;
  return result;
}

// rows is cut to the lengths of reference and tags, and from and to are used as their low 32 bits;
// with no rows it returns 0. With pushed 0 every point counts; otherwise the k-means tag must
// equal pushed - 1, so pushed 3 takes tag 2.
std::int64_t classify_points(std::span<std::int32_t> cascade_class, std::span<const std::int32_t> reference,
                             std::span<const std::int32_t> tags, std::int64_t rows, std::int64_t start,
                             std::int64_t from, std::int32_t pushed, std::int64_t to) {
  const auto n = static_cast<std::int64_t>(cascade_class.size());
  rows = std::min({rows, static_cast<std::int64_t>(reference.size()), static_cast<std::int64_t>(tags.size())});
  const auto f = static_cast<std::int32_t>(from), t = static_cast<std::int32_t>(to);
  const std::int32_t wanted = pushed - 1;
  if (rows <= 0) return 0;
  const auto refs = reference.first(static_cast<std::size_t>(rows));
  std::int64_t moved = 0;
  // Every event a point (row q = event start + q): one straight pass over the channel.
  bool straight = start >= 0 && start + rows <= n;
  // Each row must name its own offset, as in {0, 1, 2}; any other order takes the general path
  // below.
  for (std::size_t q = 0; q < refs.size(); ++q) straight &= refs[q] == static_cast<std::int32_t>(q);
  if (straight) {
    std::int32_t* cls = cascade_class.data() + start;
    const std::int32_t* tag = tags.data();
    for (std::int64_t q = 0; q < rows; ++q) {
      // hit is 1 or 0, and its negation is an all-ones or all-zero mask: for class 4 and t = 12, a
      // hit gives 4 ^ (4 ^ 12) = 12 and a miss leaves 4.
      const bool hit = (cls[q] == f) & ((pushed == 0) | (tag[q] == wanted));
      cls[q] ^= (cls[q] ^ t) & -static_cast<std::int32_t>(hit);  // t on a hit, without a branch
      moved += hit;
    }
    return moved;
  }
  // Rows whose event lies outside the channel are skipped; checked once when none does.
  std::int32_t lo = refs[0], hi = refs[0];
  for (const std::int32_t r : refs) lo = std::min(lo, r), hi = std::max(hi, r);
  // One bounds test covers the whole reference range; when it fails, each row is tested on its
  // own. Example: n = 100, start 90 and references 0 ... 12 reach 102, so rows landing at 100 or
  // above are skipped.
  const bool inside = start + lo >= 0 && start + hi < n;
  for (std::int64_t q = 0; q < rows; ++q) {
    const std::int64_t e = start + reference[static_cast<std::size_t>(q)];
    if (!inside && (e < 0 || e >= n)) continue;
    std::int32_t& c = cascade_class[static_cast<std::size_t>(e)];
    // An event named by two rows moves once, because after the first its class is t and the second
    // misses, unless from equals to, in which case both count.
    const bool hit = (c == f) & ((pushed == 0) | (tags[static_cast<std::size_t>(q)] == wanted));
    c ^= (c ^ t) & -static_cast<std::int32_t>(hit);
    moved += hit;
  }
  return moved;
}

// stop is clamped to the last index of both spans and start to 0, so a window outside them
// shrinks, and empty spans move nothing. Unlike classify_points, tags are indexed by event here,
// and any positive tag counts.
std::int64_t classify_selected_events(std::span<std::int32_t> cascade_class, std::span<const std::int32_t> tags,
                                      std::int64_t start, std::int64_t stop, std::int64_t from, std::int64_t to) {
  const std::int64_t last = std::min({stop, static_cast<std::int64_t>(cascade_class.size()) - 1,
                                      static_cast<std::int64_t>(tags.size()) - 1});
  const auto f = static_cast<std::int32_t>(from), t = static_cast<std::int32_t>(to);
  std::int64_t moved = 0;
  // Branch-free, so the pass runs as wide as the channel allows.
  for (std::int64_t e = std::max<std::int64_t>(start, 0); e <= last; ++e) {
    std::int32_t& c = cascade_class[static_cast<std::size_t>(e)];
    const bool hit = (c == f) & (tags[static_cast<std::size_t>(e)] > 0);
    c = hit ? t : c;
    moved += hit;
  }
  return moved;
}

// Adds up the spheres of the layers before `layer` (layers past the counts add nothing, negative
// counts add zero), then adds cell, with a negative cell taken as 0. Example: counts {1, 2, 1},
// layer 2, cell 0: before is 3, so list entry 3 is returned.
std::optional<std::int64_t> sphere_address(const CascadeState& c, int root, int layer, int cell,
                                           std::vector<std::string>& console) {
  if (!valid_root(c, root)) return std::nullopt;
  const auto& per_rung = c.bc_spheres_per_rung[static_cast<std::size_t>(root)];
  std::int64_t before = 0;
  for (int l = 0; l < layer && static_cast<std::size_t>(l) < per_rung.size(); ++l)
    before += std::max(per_rung[static_cast<std::size_t>(l)], 0);
  const std::int64_t index = before + std::max(cell, 0);
  const auto& list = c.behaviour_cascade_addresses[static_cast<std::size_t>(root)];
  console.push_back("Cell count to layer before --> " + std::to_string(before));
  if (index >= static_cast<std::int64_t>(list.size())) {
    console.push_back("Total cell count --> " + std::to_string(index) + " Address --> none");
    return std::nullopt;
  }
  const std::int64_t address = list[static_cast<std::size_t>(index)];
  console.push_back("Total cell count --> " + std::to_string(index) + " Address --> " + std::to_string(address));
  return address;
}

// Compares only the low 32 bits, the width records keep; the first record in store order wins.
const Behavioural_Cascade_Cherry* find_cherry(const CascadeState& c, std::int64_t address) {
  const auto low = static_cast<std::int32_t>(address);
  for (const auto& r : c.cherry_struct)
    if (r.address == low) return &r;
  return nullptr;
}

// A type without a name entry is reported by its number. Types other than 2 and 4 get only the
// type and address lines. Floats are formatted by std::to_string with six decimals.
std::vector<std::string> cherry_report(const Behavioural_Cascade_Cherry& r, std::span<const std::string> type_names) {
  std::vector<std::string> out;
  const std::string name = r.type >= 0 && static_cast<std::size_t>(r.type) < type_names.size()
                               ? type_names[static_cast<std::size_t>(r.type)]
                               : std::to_string(r.type);
  out.push_back("Visualisation type: " + name);
  out.push_back("Cherry address: " + std::to_string(r.address));
  auto f = [](float v) { return std::to_string(v); };
  if (r.type == 2) {
    out.push_back("Number of k-means nodes assigned: " + std::to_string(r.kmeans_k));
    out.push_back("Mode of k-means used: " + std::to_string(r.kmeans_method));
    out.push_back("Visualisation Channel 1: " + std::to_string(r.channel_1));
    out.push_back("Visualisation Channel 2: " + std::to_string(r.channel_2));
    out.push_back("Visualisation Channel 3: " + std::to_string(r.channel_3));
    out.push_back("Visualisation limits mode: " + std::to_string(r.limits_mode));
    out.push_back("Selected k-means node used: " + std::to_string(r.kmeans_node_used));
    // limits holds a min and max pair per channel: entries 0 and 1 for channel 1, 2 and 3 for
    // channel 2, 4 and 5 for channel 3.
    for (int a = 0; a < 3; ++a) {
      const std::string ch = "Channel " + std::to_string(a + 1);
      out.push_back(ch + " min: " + f(r.limits[static_cast<std::size_t>(2 * a)]));
      out.push_back(ch + " max: " + f(r.limits[static_cast<std::size_t>(2 * a + 1)]));
    }
    for (int a = 0; a < 3; ++a) {
      const std::string ch = "Channel " + std::to_string(a + 1);
      out.push_back(ch + " user min: " + f(r.user_limits[static_cast<std::size_t>(2 * a)]));
      out.push_back(ch + " user max: " + f(r.user_limits[static_cast<std::size_t>(2 * a + 1)]));
    }
    // Only the first kmeans_k nodes are listed, with the count clamped to 0 ... 100.
    for (int n = 0; n < std::clamp(r.kmeans_k, 0, kCherryKmeansNodes); ++n) {
      const auto i = static_cast<std::size_t>(n);
      const std::string node = "Node " + std::to_string(n);
      out.push_back(node + " x coord: " + f(r.node_x[i]));
      out.push_back(node + " y coord: " + f(r.node_y[i]));
      out.push_back(node + " z coord: " + f(r.node_z[i]));
    }
  } else if (r.type == 4) {
    out.push_back("Number of bins X: " + std::to_string(r.bins_x));
    out.push_back("Number of bins Y: " + std::to_string(r.bins_y));
    out.push_back("Visualisation Channel 1: " + std::to_string(r.hist_channel_1));
    out.push_back("Visualisation Channel 2: " + std::to_string(r.hist_channel_2));
    out.push_back("Limits locked: " + yes_no(r.limits_locked));
    out.push_back(r.selection_mode == kIslandSelection ? "data selection mode: Island Selection"
                  : r.selection_mode == kBinSelection  ? "data selection mode: Bin Selection"
                                                       : "data selection mode: Line Selection");
    out.push_back("Number of islands present: " + std::to_string(r.islands_present));
    out.push_back("Water level %: " + std::to_string(r.water_level));
    out.push_back("Island number selected: " + std::to_string(r.island_selected));
    out.push_back("Hist cherry address --> " + std::to_string(r.address));
  }
  return out;
}

// Class 0 is never reported. Example: {0, 3, 3, 0, 5, 3} pushes 3, 5 and 3, and returns {3, 5}.
std::vector<std::int32_t> cascade_classes_present(std::span<const std::int32_t> cascade_class) {
  std::vector<std::int32_t> present;
  std::int32_t last = 0;  // classes come in runs: one entry per run, then sorted and made unique
  for (const std::int32_t c : cascade_class) {
    if (c != last && c != 0) present.push_back(c);
    last = c;
  }
  std::sort(present.begin(), present.end());
  present.erase(std::unique(present.begin(), present.end()), present.end());
  return present;
}

}  // namespace trevant
