// What the builders over the application object hand their kernels: the loaded split, the
// magnetometer offsets, the colour inputs, an instance's point rows, and a builder called by name.
#pragma once

#include <cstdint>
#include <string_view>

#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/pools.h"

namespace trevant {

class App;
struct Visualisation;

SplitView split_of(const App& app);
MagnetometerOffsets mag_offsets(const App& app);
std::int64_t wanted_rows(const App& app);  // point rows of an instance's pools
ColourInputs colour_inputs(const App& app);
PointRows point_rows(InstancePools& p);
// An instance whose range follows the white lines (`white_line_window`) takes their ordered
// range; others keep their own.
void follow_white_lines(const App& app, Visualisation& v);
// The builder `name` of the builder table on instance k; nothing when the name holds none.
void call_builder(App& app, std::string_view name, int k);

}  // namespace trevant
