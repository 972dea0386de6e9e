// Per-instance data pools of the 3-D builders: the points, colours and work rows one
// visualisation instance draws from, held beside its record.
//
// Each of the 18 instance slots owns its own pools; a slot gets only the pools its type uses,
// made the first time it is built or copied into, so a session with three dot plots holds three
// sets of point rows and nothing else. The pools are kept from load to load (an instance whose
// tracking is off keeps showing its data) and are resized only when `events_per_file` changes.
//
// Layout inside one instance (row n is the n-th event that passed the builder's filter):
//   new_3d_data_array              double, 3 per row: x, y, z in scene units
//   new_3d_data_colour_array       double, 4 per row: red, green, blue, alpha in 0 ... 1
//   new_3d_data_array_reference    int32 per row: the row's event, counted from `start_event`
//   new_3d_data_array_info         int32 per row: per-point information of some builders
//   kmeans_node_tag                int32 per row: k-means node (from 1) or histogram selection
//   new_3d_temp_data_array         double, 3 per row: the morph target
//   new_3d_temp_data_array_origin  double, 3 per row: the morph start
//   bin_heights                    double: the 1-D/2-D histogram's bins (type 4, 300 x 300) or the
//                                  rose's 10 classes of 144 bins (type 7)
//   bin_heights_target, bin_heights_origin  double: the histogram's morph target and start, as
//                                  many as bin_heights (type 4)
//   opengl_3d_graph_array_new_vis (int32), ..._temp, ..._temp_origin (double): 100 x 100 x 100
//                                  bins of the 3-D histogram (type 8)
//   sky_sphere_new_vis, sky_sphere_log_new_vis (double), sky_sphere_selected_new_vis,
//   sky_sphere_log_bool_new_vis (one byte each): 13 layers of 55,000 facets (type 5);
//   dubai_min_array_new_vis, dubai_max_array_new_vis: 13 per-layer extremes.
// Dead reckoning (type 11) adds, per point row:
//   dr_long_lat_alt                          double, 3: longitude, latitude (deg), kept altitude
//   new_3d_dr_timing_array                   int32, 7: hour, minute, second, ms, day, month, year
//   new_3d_data_array_dr_alternate_height    double, 1: the kept altitude, normalised as z
//   new_3d_data_array_dr_height_map          double, 4: graph x, 0, graph x, altitude
//   new_3d_data_array_dr_height_map_colour   float, 6
//   new_3d_data_array_dr_stack               double, 6: top x, y, z, bottom x, y, base
//   new_3d_data_array_dr_stack_colour        float, 8
//   vedba_gps_spd_plot_data                  double, 2; vedba_gps_spd_plot_data_colour float, 4
// and, per fix of the overlay, new_3d_data_array_gps (double, 3; sized at each build).
// The GPS track (type 9) holds, per fix of the table (sized to GPS_coords at each build, the drawn
// fixes from row 0): new_3d_data_array_gps (double, 3), new_3d_data_array_shadow_gps (double, 3:
// the point on the ground plane) and new_3d_data_array_gps_colour (double, 4).
// The spherical histogram (type 5) keeps beside its layers the facet of every split event,
// dubai_facet_new_vis (int32: facet number + 1, 0 for none; sized at each assignment).
//
// The renderer reads an instance's pools through the span accessors below; an instance without a
// pool gives an empty span.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/data_store.h"

namespace trevant {

inline constexpr int kPointComponents = 3;
inline constexpr int kColourComponents = 4;
inline constexpr std::size_t kBinHeightsHistogram = 300 * 300;
inline constexpr std::size_t kBinHeightsRose = 10 * 144;
inline constexpr std::size_t kHist3dBins = 100 * 100 * 100;
inline constexpr std::size_t kSkyLayers = 13;
inline constexpr std::size_t kSkyFacets = 55000;
inline constexpr std::size_t kSkyCells = kSkyLayers * kSkyFacets;  // 715,000

// The work rows of the k-means clustering and the neighbour check of a dot plot, beside its
// pools: made the first time they run (`rows` each; the cluster numbers one per split event),
// copied with the pools and zeroed with them.
inline constexpr int kNeighbours = 4;
struct KmeansWork {
  std::vector<std::int32_t> kmeans_prev_node_tag;  // the tags before the last pass
  std::vector<float> kmeans_dist;                  // distance of the point to its node
  std::vector<float> kmeans_dist_x, kmeans_dist_y, kmeans_dist_z;  // the point's unscaled axis values
  std::vector<std::uint8_t> kmeans_grey;           // 1: the point was greyed (no cluster)
  std::vector<std::int32_t> neighbour_list;        // kNeighbours per point, -1 empty
  std::vector<std::int32_t> visualisation_clusters_nodes;  // per split event: cluster from 1, 0 none
  std::size_t bytes() const;
  void clear();  // zeroes every value held (neighbour entries become -1)
};

// The pools a type uses.
struct PoolNeeds {
  bool points = false;       // the seven point-row pools
  bool tags = false;         // kmeans_node_tag alone (histograms select events through it)
  std::size_t bin_heights = 0;
  bool bin_morph = false;    // bin_heights_target and bin_heights_origin beside bin_heights
  bool hist3d = false;
  bool sky = false;
  bool dr = false;           // the dead-reckoning rows
  friend bool operator==(const PoolNeeds&, const PoolNeeds&) = default;
};
PoolNeeds pool_needs(int type);

struct InstancePools {
  std::int64_t rows = 0;  // point rows held (events_per_file when made)
  ZeroedArray<double> new_3d_data_array, new_3d_data_colour_array, new_3d_temp_data_array,
      new_3d_temp_data_array_origin;
  ZeroedArray<std::int32_t> new_3d_data_array_reference, new_3d_data_array_info, kmeans_node_tag;
  ZeroedArray<double> bin_heights;
  ZeroedArray<double> bin_heights_target, bin_heights_origin;
  ZeroedArray<std::int32_t> opengl_3d_graph_array_new_vis;
  ZeroedArray<double> opengl_3d_graph_array_new_vis_temp, opengl_3d_graph_array_new_vis_temp_origin;
  ZeroedArray<double> sky_sphere_new_vis, sky_sphere_log_new_vis;
  ZeroedArray<std::uint8_t> sky_sphere_selected_new_vis, sky_sphere_log_bool_new_vis;
  std::array<double, kSkyLayers> dubai_min_array_new_vis{}, dubai_max_array_new_vis{};
  ZeroedArray<double> dr_long_lat_alt, new_3d_data_array_dr_alternate_height, new_3d_data_array_dr_height_map,
      new_3d_data_array_dr_stack, vedba_gps_spd_plot_data;
  ZeroedArray<std::int32_t> new_3d_dr_timing_array;
  ZeroedArray<float> new_3d_data_array_dr_height_map_colour, new_3d_data_array_dr_stack_colour,
      vedba_gps_spd_plot_data_colour;
  std::vector<double> new_3d_data_array_gps;  // the GPS overlay, 3 per fix
  std::vector<double> new_3d_data_array_shadow_gps, new_3d_data_array_gps_colour;  // 3 and 4 per fix
  std::vector<std::int32_t> dubai_facet_new_vis;  // per split event: facet + 1, 0 none
  // What the facets above were assigned for: the resolution and the vector (-1: never assigned).
  std::int32_t dubai_facet_resolution = -1, dubai_facet_vector = -1;
  KmeansWork kmeans;

  // Bytes held.
  std::size_t bytes() const;
  // True when every pool `needs` names is held with `rows` point rows.
  bool holds(const PoolNeeds& needs, std::int64_t rows) const;
  // Makes the pools `needs` names that are missing or hold another number of rows; rows kept
  // across a resize keep their values. Throws std::bad_alloc naming nothing; the caller reports.
  // `name_of_failed` receives the name of the pool that could not be had.
  // `fail_for_tests` names a pool whose allocation is made to fail, as if the system refused it.
  void provide(const PoolNeeds& needs, std::int64_t rows, std::string& name_of_failed,
               std::string_view fail_for_tests = {});
  // Bytes provide() would add for `needs` and `rows`.
  std::size_t bytes_to_provide(const PoolNeeds& needs, std::int64_t rows) const;
  // Zeroes every pool held (instance creation).
  void clear();
  // Gives back every pool.
  void release();
};

// The 18 slots' pools.
class BuilderPools {
 public:
  BuilderPools();
  // Read access to instance k's pools (the drawing, the mouse handlers, the exports).
  const InstancePools& operator[](int k) const { return slots_[static_cast<std::size_t>(k)]; }
  // Write access to instance k's pools, the one door of every writer: each hand-out moves k's
  // version on (as the channel store counts its write hand-outs). A writer writes through the
  // reference before the next frame is drawn, or takes it again.
  InstancePools& write(int k) {
    ++versions_[static_cast<std::size_t>(k)];
    return slots_[static_cast<std::size_t>(k)];
  }
  // Moves on at each write hand-out of instance k's pools: whatever was drawn from them stays as
  // it is only while this is unchanged.
  std::uint64_t version(int k) const { return versions_[static_cast<std::size_t>(k)]; }
  std::size_t bytes() const;

  // ---- what the renderer reads: instance k's pools as spans (empty when not held) ----
  std::span<const double> points(int k) const;            // new_3d_data_array, 3 per row
  std::span<const double> colours(int k) const;           // new_3d_data_colour_array, 4 per row
  std::span<const std::int32_t> references(int k) const;  // new_3d_data_array_reference
  std::span<const std::int32_t> info(int k) const;        // new_3d_data_array_info
  std::span<const std::int32_t> node_tags(int k) const;   // kmeans_node_tag
  std::span<const double> morph_target(int k) const;      // new_3d_temp_data_array
  std::span<const double> morph_origin(int k) const;      // new_3d_temp_data_array_origin
  std::span<const double> bin_heights(int k) const;
  std::span<const double> bin_heights_target(int k) const;
  std::span<const double> bin_heights_origin(int k) const;
  std::span<const std::int32_t> hist3d(int k) const;      // opengl_3d_graph_array_new_vis
  std::span<const double> hist3d_target(int k) const;     // opengl_3d_graph_array_new_vis_temp
  std::span<const double> hist3d_origin(int k) const;     // opengl_3d_graph_array_new_vis_temp_origin
  std::span<const double> sky(int k) const;               // sky_sphere_new_vis
  std::span<const double> sky_log(int k) const;           // sky_sphere_log_new_vis
  std::span<const std::uint8_t> sky_selected(int k) const;
  std::span<const std::uint8_t> sky_log_present(int k) const;  // sky_sphere_log_bool_new_vis
  std::span<const double> gps(int k) const;          // new_3d_data_array_gps, 3 per fix
  std::span<const double> gps_shadow(int k) const;   // new_3d_data_array_shadow_gps, 3 per fix
  std::span<const double> gps_colour(int k) const;   // new_3d_data_array_gps_colour, 4 per fix

 private:
  std::vector<InstancePools> slots_;
  std::vector<std::uint64_t> versions_;
};

// Copies every pool of `from` into `to` (which is made to hold the same pools and rows first).
// Throws std::bad_alloc with `name_of_failed` set when `to` cannot be made.
void copy_instance_pools(const InstancePools& from, InstancePools& to, std::string& name_of_failed,
                         std::string_view fail_for_tests = {});

}  // namespace trevant
