// The behavioural cascade's structure file: roots, per-root sphere layout and addresses, and every
// node record as comma-separated text, so that a cascade built on one data set can classify
// another. Lines, in order (a list's every value followed by a comma):
//   "1"; the number of roots R; the R first-layer flags;
//   per root: the sizes of its rung-layer, rung-stack, rung-spheres, spheres-per-rung and address
//   lists, then one line per list with its values;
//   the number of nodes N; the N node addresses;
//   per node: type, kmeans_k, kmeans_method, limits_mode, kmeans_node_used, kmeans_enabled,
//   kmeans_nodes_added / limits (6) / user_limits (6) / kmeans_k / kmeans_k lines of x, y, z /
//   19 values (channels 1-3, parent_address_low, y_axis_enabled, bins_x, bins_y, the two histogram
//   channels, limits_locked, selection_mode, islands_present, water_level, the first two trailing
//   flags, limits_mode, kmeans_node_used, kmeans_enabled, parent_address, selection_mode) /
//   hist_limits (4) then hist_user_limits (4) / 900 lines of 100 selected bins / 100 lines of 3
//   bin flags.
// The record's third trailing flag is not in the file: an imported node has it cleared.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vis3d/builders/cascade.h"

namespace trevant {

class App;

inline constexpr const char* kCascadeFileTag = "behavioural_cascade_structure_";
inline constexpr const char* kCascadeOverwriteQuestion = "Overwrite existing node pattern file? (";
inline constexpr const char* kCascadeFilterName = "Behav Cascade files (*.csv)";
inline constexpr const char* kCascadeImportRefused = "Behavioural cascade structure not imported: ";

// The file's text.
std::string cascade_structure_text(const CascadeState& c);

// A whole file read into a new cascade, or the first fault with its line (counted from 1).
struct CascadeParse {
  std::optional<CascadeState> cascade;
  std::string error;  // "line L: ..." when refused
};
// Every count is checked against the file and the store's limits (at most 31 roots, lists of at
// most 1,001 values, 1,000 nodes, 100 k-means nodes), and the nodes must form a tree under the
// roots (each node in a root's address list, none at a root's own address, every parent a root or
// a node of the file); anything short, long, unreadable or no tree refuses the whole file. The drawing aids (rings, structure, ring colours) are carried over from `keep`.
CascadeParse parse_cascade_structure(std::string_view text, const CascadeState& keep);

// ---- over the application object (visual_val is not used; defined in cascade_ops.cpp) ----
// Writes the cascade to the output folder as behavioural_cascade_structure_<split>_data_<n>.csv,
// asking before it replaces a file.
void export_bh_structure_data_new_vis(App& app, int visual_val);
// Asks for a file (starting in the output folder) and replaces the cascade with it; a damaged
// file is refused with a message naming the line and the cascade stays as it was.
void import_bh_structure_data_new_vis(App& app, int visual_val);

}  // namespace trevant
