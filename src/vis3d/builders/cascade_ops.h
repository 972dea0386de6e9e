// The behavioural cascade over the application object: roots, sub-nodes, the sphere under the
// cursor, the node report and run, the cascade instance's console line and the older pages'
// cascade-height button. Called from the mouse handlers of the cascade menu.
#pragma once

#include <cstdint>

namespace trevant {

class App;

// Said (a status line, not a dialog that would hold the next click) when the first "Create
// sub-node" of a root opens its first layer.
inline constexpr const char* kCascadeFirstLayerOpened =
    "The root's first layer now starts at its own node: click \"Create sub-node\" again to make a sub-node "
    "of the plot's points";

// Makes plot instance `visual_val` (slot from 0) a root, or lets it join the last root, and gives
// the events of the view range the root's class.
void behavioural_cascade_root_check(App& app, int visual_val);
// A sub-node from the plot named by the cascade instance's bh_parent_instance: the first request
// of a root marks its first layer; later ones make a node, move the plot's selected events of the
// plot's class into it and place its sphere. A full store, or an address that would need bit 31,
// is refused with a message. The second argument is not used.
void create_behav_cascade_sub_node(App& app, int bc_vis, int unused = 0);
// The address of the sphere under the cursor (the instance's bh_layer and bh_cell); 0 for none.
std::int32_t behav_cascade_get_address(App& app, int visual_val);
// Reports the node at `cherry_add` (with run_cherry) or under the cursor; with run_cherry also
// runs it: a new plot of the node's type and settings, restricted to the node's parent, built
// beside the cascade (which stays engaged), and the events it selects given the node's address.
void behav_cascade_find_and_report_address(App& app, int visual_val, bool run_cherry, std::int64_t cherry_add);
// The cascade instance's build: the split number on the console.
void create_behavioural_cascade(App& app, int visual_val);

// The split's classes into the whole file's classes (io.behavioural_cascade_array), from which the
// transfer of every later load fills the class channel.
void publish_cascade_classes(App& app);
// The ring list (cascade_rings): the classes the loaded split holds; rebuilt after each transfer.
void rebuild_cascade_rings(App& app);

// Puts create_behavioural_cascade into the builder table, connects the button and rebuilds the
// ring list after each split transfer.
void register_cascade_builders(App& app);

}  // namespace trevant
