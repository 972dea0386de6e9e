// The behavioural cascade under the mouse: the three rows of the cascade instance's menu that run
// the cascade ("Create root", "Create sub-node", "Run selected"), the plot they work on, and a
// click on one of the cascade's spheres.
//
// The plot: roots and sub-nodes are made from a dot plot (type 2) or a histogram (type 4). The
// cascade instance names it in `bh_parent_instance`: the newest plot when the cascade is made,
// then the plot a press engaged last. The cascade's `bh_root_number` shows that plot's root, so
// the row reads "Create root: n" (0 while the plot is no root).
//
// A sphere: a left click on a sphere of the cascade instance selects it (`bh_root`, `bh_layer`,
// `bh_cell`) and reports its node on the console; "Run selected" runs the node of the sphere
// selected on the data loaded now.
#pragma once

#include "scene_input/scene_input.h"

namespace trevant {

class App;

inline constexpr const char* kCascadeNoPlot =
    "The behavioural cascade has no plot: click an XYZ plot or a 1D/2D histogram, then the cascade's menu";
inline constexpr const char* kCascadePlotNotInCascade =
    "No sub-node: the plot is no part of the behavioural cascade yet; make it a root first (\"Create root\")";
inline constexpr const char* kCascadeRootNotRun = "click a sub-node's sphere to choose what \"Run selected\" runs";
inline constexpr const char* kCascadeNothingSelected =
    "Nothing to run: click the sphere of a sub-node of the behavioural cascade first";

// A left press. On one of the three rows of the engaged cascade instance's menu: runs it (true).
// On a sphere of a cascade instance (and on no menu row): selects and reports it, and the press
// goes on to engage and turn the instance (false).
bool scene_cascade_press(App& app, const SceneMouse& m, ScenePt p);
// An instance was made from the add menu (the last one): a cascade takes the newest plot.
void scene_cascade_created(App& app);
// Instance k (from 0) was engaged by a press: a dot plot or histogram becomes the cascade's plot.
void scene_cascade_engaged(App& app, int k);

}  // namespace trevant
