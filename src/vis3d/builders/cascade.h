// The behavioural cascade: the events of a split divided step by step into classes. A root is a
// plot instance (type-2 dot plot or type-4 histogram) whose range becomes class 2^(r - 1) of root
// r; a sub-node moves the part of a node's events that the plot selects (a k-means cluster, or the
// histogram's selected bins or island) into a longer address, the node's address with one more bit
// set. Each event's class lives in CH_CASCADE_CLASS; the node settings are kept as records so that
// a stored cascade can classify other data, and the type-14 instance draws each root as rings of
// spheres, one per address.
//
// Addresses are 64-bit in the lists and the plots, but only 32 bits reach the events and the
// records, so an address never takes bit 31 or above and at most 31 roots exist.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trevant {

struct Visualisation;

inline constexpr int kCherryNodes = 1000;          // node records the store holds
inline constexpr int kCherryKmeansNodes = 100;     // k-means nodes a record holds
inline constexpr int kCherryBinRows = 900;         // selected bins: 900 lines of 100 in the file
inline constexpr int kCherryBinColumns = 100;
inline constexpr int kCherryBins = kCherryBinRows * kCherryBinColumns;  // 90,000 (300 x 300)
inline constexpr int kCherryFlagRows = 100;        // bin flags: 100 lines of 3 in the file
inline constexpr int kCherryFlagColumns = 3;
inline constexpr int kCherryBinFlags = kCherryFlagRows * kCherryFlagColumns;  // 300
inline constexpr int kCascadeTopBit = 30;          // the highest bit an address may take
inline constexpr int kCascadeMostRoots = kCascadeTopBit + 1;

// The histogram's selection the node was made with.
enum CascadeSelection : std::int32_t { kLineSelection = 0, kIslandSelection = 1, kBinSelection = 2 };

// One node of the cascade: the settings of the plot it was split from.
struct Behavioural_Cascade_Cherry {
  std::int32_t type = 0;                 // 2 (dot plot) or 4 (histogram)
  std::int32_t address = 0;              // low 32 bits
  std::int64_t parent_address = 0;
  std::int32_t parent_address_low = 0;
  // ---- type 2 ----
  std::int32_t kmeans_k = 0;
  std::int32_t kmeans_method = 0;        // kmeans_manual_seed
  std::array<float, kCherryKmeansNodes> node_x{}, node_y{}, node_z{};  // the manually added nodes
  std::int32_t channel_1 = 0, channel_2 = 0, channel_3 = 0;
  std::int32_t limits_mode = 0;          // scale_mode
  std::int32_t kmeans_node_used = 0;     // the pushed cluster, 0 = every point
  std::array<float, 6> limits{};         // data minimum, maximum of x, y, z
  std::array<float, 6> user_limits{};
  bool kmeans_enabled = false;
  std::int32_t kmeans_nodes_added = 0;
  // ---- type 4 ----
  std::int32_t water_level = 0;          // percent
  bool y_axis_enabled = false;
  std::int32_t bins_x = 0, bins_y = 0;
  std::array<float, 4> hist_limits{};       // limits_1d2d 0 ... 3
  std::array<float, 4> hist_user_limits{};  // limits_1d2d 8 ... 11
  bool limits_locked = false;
  std::int32_t selection_mode = kLineSelection;
  std::int32_t hist_channel_1 = 0, hist_channel_2 = 0;
  std::int32_t islands_present = 0;
  std::int32_t island_selected = 0;
  std::vector<std::uint8_t> selected_bins = std::vector<std::uint8_t>(kCherryBins);  // 0 or 1 per bin
  std::array<std::uint8_t, kCherryBinFlags> bin_flags{};  // the plot's row flags
  // Islands enabled, hull and levels, convex hull: what an island selection needs to run again.
  std::array<bool, 3> flags{};

  bool operator==(const Behavioural_Cascade_Cherry&) const = default;
};

// The whole cascade, kept for the life of the process; replaced only by an import.
struct CascadeState {
  std::vector<std::int32_t> behavioural_cascade_roots;   // per root its number, from 1
  std::vector<std::uint8_t> behav_cascade_first_layer;   // per root: its first sub-node level exists
  // Per root, in sphere order: the addresses grouped layer by layer (layer 0 the root alone).
  std::vector<std::vector<std::int64_t>> behaviour_cascade_addresses;
  std::vector<std::vector<std::int32_t>> bc_spheres_per_rung;  // per root, spheres in each layer
  std::vector<std::vector<std::int32_t>> bc_rung_spheres;      // per root and layer, its first sphere
  std::vector<std::vector<std::int32_t>> bc_rung_stack;        // per root and sphere, place in its layer
  std::vector<std::vector<std::int32_t>> bc_rung_layer;        // per root and sphere, its layer
  // Drawing aids, rebuilt from the class channel after a load.
  std::vector<std::int32_t> cascade_rings, behaviour_cascade_structure;
  std::vector<float> bh_ring_structure_colour;  // red, green, blue per ring
  // The node records, at most kCherryNodes.
  std::vector<Behavioural_Cascade_Cherry> cherry_struct;

  std::int32_t number_cherrys_created() const { return static_cast<std::int32_t>(cherry_struct.size()); }
  int roots() const { return static_cast<int>(behavioural_cascade_roots.size()); }
  bool operator==(const CascadeState&) const = default;
};

// Highest set bit of an address (-1 for 0).
int highest_bit(std::int64_t address);
// The address of root r (from 1).
std::int64_t root_address(int root_number);

// ---- roots ----
enum class RootOutcome { Created, Joined, Refused };
// Makes a plot a root, or lets it join the last root while that root has no first layer yet.
// The root's index goes to `root_index`; Refused when a new root would need bit 31.
RootOutcome add_root(CascadeState& c, int& root_index, std::vector<std::string>& console);

// ---- sub-nodes ----
enum class SubNodeOutcome { NoRoot, FirstLayerMarked, Created, NoAddressLeft, StoreFull, NotANode };
struct SubNodeResult {
  SubNodeOutcome outcome = SubNodeOutcome::NoRoot;
  std::int64_t address = 0;  // the new node's address when created
};
// The first address from `a` (in root `root`) that the root does not hold yet: `a` + 2^b for b
// above the highest bit of `a`, up to bit 30. Console lines as the candidates are tested.
std::optional<std::int64_t> next_sub_address(const CascadeState& c, int root, std::int64_t a,
                                             std::vector<std::string>& console);
// Steps 1-4 and 6 of a sub-node from plot `p` (its root `p.bh_root`, its address `p.cherry_address`):
// marks the first layer on the first request; later ones find the new address, fill the record
// from the plot and place the sphere. A full store, no free address below bit 31 or a plot address
// that is no node of its root creates nothing.
// The events are moved by the callers (classify_points, classify_selected_events).
SubNodeResult create_sub_node(CascadeState& c, const Visualisation& p, std::int64_t split,
                              std::vector<std::string>& console);
// Appends `address` to layer (layer of `parent`) + 1 of the root and brings the rung lists up to date.
void place_sphere(CascadeState& c, int root, std::int64_t parent, std::int64_t address,
                  std::vector<std::string>& console);
// Rebuilds bc_rung_spheres, bc_rung_stack and bc_rung_layer of a root from its sphere counts.
void restack_rungs(CascadeState& c, int root);

// The record of a node made from plot `p` (fields of its type).
Behavioural_Cascade_Cherry cherry_from_plot(const Visualisation& p, std::int64_t address);
// A new plot's settings from a record (the inverse of cherry_from_plot).
void plot_from_cherry(const Behavioural_Cascade_Cherry& r, Visualisation& v);

// ---- classification ----
// Dot plot: every point row q < rows whose event (start + reference[q]) has class `from` and whose
// k-means node (tags[q], from 0) is pushed - 1 (every point when pushed is 0) moves to `to`.
// Returns the events moved.
std::int64_t classify_points(std::span<std::int32_t> cascade_class, std::span<const std::int32_t> reference,
                             std::span<const std::int32_t> tags, std::int64_t rows, std::int64_t start,
                             std::int64_t from, std::int32_t pushed, std::int64_t to);
// Histogram: every event start ... stop (inclusive) of class `from` whose selection tag is above 0
// moves to `to`. Returns the events moved.
std::int64_t classify_selected_events(std::span<std::int32_t> cascade_class, std::span<const std::int32_t> tags,
                                      std::int64_t start, std::int64_t stop, std::int64_t from, std::int64_t to);

// ---- spheres and reports ----
// The address list index of sphere `cell` of layer `layer` of a root (negative counts skipped),
// with the console lines; nothing when it lies outside the list.
std::optional<std::int64_t> sphere_address(const CascadeState& c, int root, int layer, int cell,
                                           std::vector<std::string>& console);
// The first record with this address (low 32 bits), or null.
const Behavioural_Cascade_Cherry* find_cherry(const CascadeState& c, std::int64_t address);
// The report of a record; `type_names` are the visualisation names (entries 0-13).
std::vector<std::string> cherry_report(const Behavioural_Cascade_Cherry& r, std::span<const std::string> type_names);

}  // namespace trevant
