// k-means clustering of an XYZ dot plot's points, the cluster numbers it hands to the marked
// events and the bitwise layers, the distant loops out of the exclude sphere with their
// statistics, and the neighbour check. Kernels over an instance's rows; the operations over the
// application object (builder_ops.h) gather the inputs and call them.
//
// A point's position p is half its `get_channel_axes` values (its drawn position); node tags run
// from 0 and a point's cluster number is its tag + 1 (0: greyed, no cluster).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "vis3d/builders/marked_stats.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

inline constexpr int kKmeansPasses = 50;
inline constexpr double kKmeansStopRatio = 0.001;
inline constexpr const char* kTooManyLoops =
    "Too many loops (exceeds 9999). Please turn off Distant Loops control and reduce dataset presented to this vis. "
    "Clustering disabled.";

// `kmeans_node_colour`: red, green, blue, alpha of the 50 nodes.
std::array<float, 4 * kKmeansNodes> kmeans_node_colours();

// The seeds of a run. Manual seeding (`kmeans_manual_seed` not 0): k becomes the number of added
// nodes (held to 0 ... 50) and the added nodes are the centres; one console line each goes to
// `console`. Random seeding: k held to 1 ... 50, each coordinate (random mod 200 - 100) / 100.
// True when the run goes ahead.
bool kmeans_seeds(Visualisation& v, const RandomSource& random, std::vector<std::string>& console);

// The points of a run: p and the unscaled axis values, one each per point.
struct KmeansPoints {
  std::vector<double> x, y, z;           // p
  std::vector<double> act_x, act_y, act_z;  // get_channel_axes unscaled values
  std::vector<std::uint8_t> excluded;    // inside the exclude sphere (when it is on)
  std::vector<std::int32_t> event;       // split event of the point (start_event + reference)
  std::size_t size() const { return x.size(); }
  void resize(std::size_t n);
};
// Marks the points inside the exclude sphere (within half its diameter of its centre) when it is on.
void mark_excluded(const Visualisation& v, KmeansPoints& pts);

// The passes of k-means from the centres in the record: each point outside the exclude sphere
// goes to its nearest centre (the lower node on ties), each node with members moves to their
// mean; at most 50 passes, ending after the pass in which fewer than 0.001 of the points changed
// node. `tags` and `work` hold at least pts.size() rows. `each_pass` (may be empty) runs after
// every pass (the animation's frame). Returns the passes run.
int kmeans_passes(Visualisation& v, const KmeansPoints& pts, std::span<std::int32_t> tags, KmeansWork& work,
                  const std::function<void()>& each_pass = {});

// The colours of the clustered points: node colour shaded by the distance to the node, the
// highlight, the spheres' greys; sets work.kmeans_grey.
void kmeans_colours(const Visualisation& v, const KmeansPoints& pts, std::span<const std::int32_t> tags,
                    std::span<const float> node_colour, KmeansWork& work, std::span<double> rgba);

// Cluster number of every split event (0 where no point or a greyed point), `clusters` n long.
void cluster_numbers(const KmeansPoints& pts, std::span<const std::int32_t> tags, std::span<const std::uint8_t> grey,
                     std::span<std::int32_t> clusters);
// The marked events from the cluster numbers: mode 0 replaces every value by the cluster number;
// mode m sets `value` where the cluster number is m.
void clusters_to_marked(std::span<const std::int32_t> clusters, int mode, int value, std::span<std::int32_t> marked);
// The bitwise layers of the points' events: layers 1 ... min(k, 16) cleared, then layer c set for
// cluster c (1 ... 16); a cluster above 16 has no layer, the other layers stay.
void clusters_to_bit_layers(const KmeansPoints& pts, std::span<const std::int32_t> clusters, int k,
                            std::span<std::int32_t> bitwise);

// The distant loops: excursions of the points out of the exclude sphere after having been inside
// it, each ended by the re-entry; apex = the loop's point farthest from the sphere centre (the
// later one on ties). A greyed apex, or with the include sphere on an apex outside its node's
// include sphere, is not counted. False when the store filled (10,000 loops): the walk stops.
bool distant_loops(Visualisation& v, const KmeansPoints& pts, std::span<const std::int32_t> tags,
                   const KmeansWork& work, std::span<const std::int32_t> vedba, std::span<const std::int32_t> vesba);
// Loop statistics per node from the loop store.
void loop_statistics(Visualisation& v);
// Node statistics of a run without distant loops.
void node_statistics(Visualisation& v, const KmeansPoints& pts, std::span<const std::int32_t> tags, const KmeansWork& work);

// The neighbour check: each point's list (kNeighbours entries, -1 empty) of the points at most
// `distance` away, filled in the order of the point pairs (i, j) and without duplicates, a point
// never its own neighbour. Points are found through a grid of cells `distance` wide.
void neighbour_lists(std::span<const double> x, std::span<const double> y, std::span<const double> z, double distance,
                     std::span<std::int32_t> lists);

}  // namespace trevant
