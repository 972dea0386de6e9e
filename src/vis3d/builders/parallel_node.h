// Parallel coordinates (type 16): every event of a range as a polyline across six vertical axes
// (acceleration x, y, z and magnetometer x, y, z, each over 4096), with a band on each axis that
// picks out the events passing through all bands. Node-to-node sequences (type 50): the
// marked-event channel read as visited nodes, cut into paths from a start node and grouped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vis3d/builders/dotplot.h"

namespace trevant {

inline constexpr std::int64_t kParallelMostEvents = 10000;  // more events than this are stepped
inline constexpr int kNodeToNodeNodes = 20;                 // node values 1 ... 20

// The vertex lists of the type-16 instance built last. A segment joins axis a - 1 to axis a of one
// event; the recolouring goes segment by segment, each knowing its event, so an event with fewer
// segments (a constant axis) shifts no other event's colours.
struct ParallelLines {
  std::vector<float> parallel_coords;    // per vertex x, y
  std::vector<float> parallel_coords_c;  // per vertex red, green, blue, alpha
  std::vector<float> event_y;            // per event drawn, its six line values (-1 ... 1)
  std::vector<std::int32_t> segment_event;  // per segment, the event drawn it belongs to (from 0)
  void clear();
};

// Builds the lines, the axis ranges and histograms of events start ... stop - 1 (every event, or
// every (stop - start) / 10,000-th when the range holds more than 10,000), then recolours. An axis
// constant over the range starts no segment and has no histogram; segments ending on it meet it
// in the middle (line value 0).
void build_parallel_coords(const SplitView& split, std::int64_t start, std::int64_t stop, Visualisation& v,
                           ParallelLines& lines);
// Colours the lines from the instance's bands: an event inside every band keeps its build colour,
// one outside any band is grey (0.2, 0.2, 0) on every segment.
void parallel_coordinates_recolour(const Visualisation& v, ParallelLines& lines);

struct NodeToNodeInputs {
  SplitView split;
  std::int64_t start = 0, stop = -1;  // inclusive
  std::vector<std::string>* console = nullptr;  // lines printed, when given
};

// Start node and maximum length held to 1 ... 20 and 2 ... 20, the start node chosen when not yet
// set, the paths cut and grouped into the instance's node-to-node lists.
void build_node_to_node(const NodeToNodeInputs& in, Visualisation& v);

}  // namespace trevant
