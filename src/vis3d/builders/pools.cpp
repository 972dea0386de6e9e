/*
 * Sizes, measures, zeroes, frees and copies the per-slot data pools of the 3-D builders.
 * pool_needs maps a visualisation type to the pools it draws on. InstancePools::provide resizes
 * each pool through make(), which keeps the leading values and records the name of a pool whose
 * allocation failed before rethrowing. holds() and bytes_to_provide() let a caller check or cost
 * that step before running it. BuilderPools owns one InstancePools per slot and hands out read
 * spans and counted write references. copy_instance_pools first provides the target with the
 * source's pools and row count, then overwrites every pool once.
 */
#include "vis3d/builders/pools.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "vis3d/model/vis_table.h"

namespace trevant {
namespace {

// An unallocated pool gives an empty span, which is what the BuilderPools accessors return for a
// slot lacking that pool.
template <class T>
std::span<const T> view(const ZeroedArray<T>& a) {
  return a.span();
}

// Only the contents are zeroed and the size stays, so holds() still sees the pool as made; an
// empty pool is skipped.
template <class T>
void zero(ZeroedArray<T>& a) {
  if (!a.empty()) std::memset(a.data(), 0, a.size() * sizeof(T));
}

// Makes `a` hold `n` values; the first values it held are kept. Throws std::bad_alloc after
// naming the pool.
template <class T>
void make(ZeroedArray<T>& a, std::size_t n, const char* name, std::string& failed, std::string_view fail_for_tests) {
  // At the same size nothing is allocated and the values stay, so repeated provide() calls with an
  // unchanged row count cost nothing.
  if (a.size() == n) return;
  ZeroedArray<T> fresh;
  try {
    // The test hook fails by pool name before any allocation, so it runs through the same catch
    // path as a real refusal.
    if (fail_for_tests == name) throw std::bad_alloc();
    fresh = ZeroedArray<T>(n);
  } catch (const std::bad_alloc&) {
    // On failure `a` is untouched and keeps its old size; only `failed` records which pool it was.
    failed = name;
    throw;
  }
  // Growing from 1000 to 3000 values copies 1000 of them. Shrinking from 3000 to 1000 copies the
  // first 1000 and drops the rest. Values past `keep` stay as ZeroedArray(n) made them.
  const std::size_t keep = std::min(n, a.size());
  if (keep > 0) std::memcpy(fresh.data(), a.data(), keep * sizeof(T));
  // The old buffer is replaced only here, after the copy, so a throw above never loses the old
  // values.
  a = std::move(fresh);
}

// Copies `from` into the start of `to` and zeroes the rest of `to`: one write per byte.
template <class T>
void copy_or_zero(const ZeroedArray<T>& from, ZeroedArray<T>& to) {
  const std::size_t n = std::min(from.size(), to.size());
  if (n > 0) std::memcpy(to.data(), from.data(), n * sizeof(T));
  if (to.size() > n) std::memset(to.data() + n, 0, (to.size() - n) * sizeof(T));
}

// Zero or negative row counts give 0, so pools sized from them become empty instead of wrapping to
// a huge size_t.
std::size_t row_count(std::int64_t rows) { return rows > 0 ? static_cast<std::size_t>(rows) : 0; }

}  // namespace

// This counts capacity rather than size, so memory the vectors reserved but do not use is
// included; kmeans_grey counts one byte per element.
std::size_t KmeansWork::bytes() const {
  return kmeans_prev_node_tag.capacity() * sizeof(std::int32_t) +
         (kmeans_dist.capacity() + kmeans_dist_x.capacity() + kmeans_dist_y.capacity() + kmeans_dist_z.capacity()) *
             sizeof(float) +
         kmeans_grey.capacity() + (neighbour_list.capacity() + visualisation_clusters_nodes.capacity()) * sizeof(std::int32_t);
}

// Sizes are kept and only values are reset. The neighbour list alone is filled with -1, its empty
// mark.
void KmeansWork::clear() {
  std::fill(kmeans_prev_node_tag.begin(), kmeans_prev_node_tag.end(), 0);
  for (auto* f : {&kmeans_dist, &kmeans_dist_x, &kmeans_dist_y, &kmeans_dist_z}) std::fill(f->begin(), f->end(), 0.0f);
  std::fill(kmeans_grey.begin(), kmeans_grey.end(), 0);
  std::fill(neighbour_list.begin(), neighbour_list.end(), -1);
  std::fill(visualisation_clusters_nodes.begin(), visualisation_clusters_nodes.end(), 0);
}

// Types not listed, for instance 9, 16 or 50, get every flag false and zero bin heights. For them
// provide() only keeps, and resizes to the row count, what the slot already holds.
PoolNeeds pool_needs(int type) {
  PoolNeeds n;
  switch (type) {
    case 1: case 2: case 3: case 6: case 12: case 15:
      n.points = true;
      break;
    case 11:
      n.points = true;
      n.dr = true;
      break;
    // The 2-D histogram selects events through kmeans_node_tag and morphs its 300 x 300 bins. So
    // it gets tags, bin heights and both morph rows, but no point rows.
    case 4:
      n.tags = true;
      n.bin_heights = kBinHeightsHistogram;
      n.bin_morph = true;
      break;
    // The rose needs only its 1440 bins, with no morph rows and no tags.
    case 7:
      n.bin_heights = kBinHeightsRose;
      break;
    case 8:
      n.hist3d = true;
      break;
    case 5:
      n.sky = true;
      break;
    default:
      break;
  }
  return n;
}

// ZeroedArray pools count their size, while the std::vector members and kmeans count their
// capacity. sizeof(a[0]) is not evaluated, so an empty pool simply adds 0.
std::size_t InstancePools::bytes() const {
  std::size_t b = 0;
  auto add = [&b](const auto& a) { b += a.size() * sizeof(a[0]); };
  add(new_3d_data_array);
  add(new_3d_data_colour_array);
  add(new_3d_temp_data_array);
  add(new_3d_temp_data_array_origin);
  add(new_3d_data_array_reference);
  add(new_3d_data_array_info);
  add(kmeans_node_tag);
  add(bin_heights);
  add(bin_heights_target);
  add(bin_heights_origin);
  add(opengl_3d_graph_array_new_vis);
  add(opengl_3d_graph_array_new_vis_temp);
  add(opengl_3d_graph_array_new_vis_temp_origin);
  add(sky_sphere_new_vis);
  add(sky_sphere_log_new_vis);
  add(sky_sphere_selected_new_vis);
  add(sky_sphere_log_bool_new_vis);
  add(dr_long_lat_alt);
  add(new_3d_data_array_dr_alternate_height);
  add(new_3d_data_array_dr_height_map);
  add(new_3d_data_array_dr_stack);
  add(vedba_gps_spd_plot_data);
  add(new_3d_dr_timing_array);
  add(new_3d_data_array_dr_height_map_colour);
  add(new_3d_data_array_dr_stack_colour);
  add(vedba_gps_spd_plot_data_colour);
  b += new_3d_data_array_gps.capacity() * sizeof(double);
  b += (new_3d_data_array_shadow_gps.capacity() + new_3d_data_array_gps_colour.capacity()) * sizeof(double);
  b += dubai_facet_new_vis.capacity() * sizeof(std::int32_t);
  b += kmeans.bytes();
  return b;
}

// Point and dead-reckoning rows must match `r` exactly, checked through `rows` and the sizes of a
// few of their pools. Bin heights only need to reach the asked count, so a slot holding type 4's
// 90,000 bins also satisfies type 7's 1440. A bin_heights need of 0 always passes.
bool InstancePools::holds(const PoolNeeds& needs, std::int64_t r) const {
  const std::size_t n = row_count(r);
  if (needs.points && (rows != r || new_3d_data_array.size() != 3 * n || new_3d_data_colour_array.size() != 4 * n ||
                       new_3d_temp_data_array_origin.size() != 3 * n))
    return false;
  if (needs.tags && kmeans_node_tag.size() != n) return false;
  if (bin_heights.size() < needs.bin_heights) return false;
  if (needs.bin_morph && (bin_heights_target.size() < needs.bin_heights || bin_heights_origin.size() < needs.bin_heights))
    return false;
  // The 3-D histogram and sky pools have fixed sizes, so an exact comparison is enough.
  if (needs.hist3d && opengl_3d_graph_array_new_vis.size() != kHist3dBins) return false;
  if (needs.sky && sky_sphere_new_vis.size() != kSkyCells) return false;
  if (needs.dr && (rows != r || dr_long_lat_alt.size() != 3 * n || new_3d_data_array_dr_stack_colour.size() != 8 * n))
    return false;
  return true;
}

void InstancePools::provide(const PoolNeeds& needs, std::int64_t r, std::string& failed, std::string_view fail_for_tests) {
  const std::size_t n = row_count(r);
  // A type change keeps the pools the slot already held; a new row count resizes them all.
  const bool had_points = !new_3d_data_array.empty();
  // Point pools already held are resized to the new row count even when the new type does not use
  // them. Example: 1000 rows give 3000 doubles for positions, 4000 for colours, and 1000 int32
  // each for references and info.
  if (needs.points || had_points) {
    make(new_3d_data_array, 3 * n, "new_3d_data_array", failed, fail_for_tests);
    make(new_3d_data_colour_array, 4 * n, "new_3d_data_colour_array", failed, fail_for_tests);
    make(new_3d_data_array_reference, n, "new_3d_data_array_reference", failed, fail_for_tests);
    make(new_3d_data_array_info, n, "new_3d_data_array_info", failed, fail_for_tests);
    make(new_3d_temp_data_array, 3 * n, "new_3d_temp_data_array", failed, fail_for_tests);
    make(new_3d_temp_data_array_origin, 3 * n, "new_3d_temp_data_array_origin", failed, fail_for_tests);
  }
  // Tags follow the point rows as well as the tags flag, so every point type gets one tag per row.
  if (needs.points || needs.tags || !kmeans_node_tag.empty()) make(kmeans_node_tag, n, "kmeans_node_tag", failed, fail_for_tests);
  // bin_heights only ever grows. A type 7 after a type 4 keeps the 90,000 bins, and make() keeps
  // their values.
  if (needs.bin_heights > bin_heights.size()) make(bin_heights, needs.bin_heights, "bin_heights", failed, fail_for_tests);
  if (needs.bin_morph || !bin_heights_target.empty()) {
    // m is never below the current size, so the morph rows never shrink either, and both keep the
    // same length.
    const std::size_t m = std::max(needs.bin_heights, bin_heights_target.size());
    make(bin_heights_target, m, "bin_heights_target", failed, fail_for_tests);
    make(bin_heights_origin, m, "bin_heights_origin", failed, fail_for_tests);
  }
  // Fixed-size pools do not depend on the row count. They are made only when the type asks and are
  // otherwise left as held.
  if (needs.hist3d) {
    make(opengl_3d_graph_array_new_vis, kHist3dBins, "opengl_3d_graph_array_new_vis", failed, fail_for_tests);
    make(opengl_3d_graph_array_new_vis_temp, kHist3dBins, "opengl_3d_graph_array_new_vis_temp", failed, fail_for_tests);
    make(opengl_3d_graph_array_new_vis_temp_origin, kHist3dBins, "opengl_3d_graph_array_new_vis_temp_origin", failed, fail_for_tests);
  }
  if (needs.sky) {
    make(sky_sphere_new_vis, kSkyCells, "sky_sphere_new_vis", failed, fail_for_tests);
    make(sky_sphere_log_new_vis, kSkyCells, "sky_sphere_log_new_vis", failed, fail_for_tests);
    make(sky_sphere_selected_new_vis, kSkyCells, "sky_sphere_selected_new_vis", failed, fail_for_tests);
    make(sky_sphere_log_bool_new_vis, kSkyCells, "sky_sphere_log_bool_new_vis", failed, fail_for_tests);
  }
  // Once held, dead-reckoning rows follow the row count like the point rows. 1000 rows give 3000
  // long/lat/alt values and 7000 timing values.
  if (needs.dr || !dr_long_lat_alt.empty()) {
    make(dr_long_lat_alt, 3 * n, "dr_long_lat_alt", failed, fail_for_tests);
    make(new_3d_dr_timing_array, 7 * n, "new_3d_dr_timing_array", failed, fail_for_tests);
    make(new_3d_data_array_dr_alternate_height, n, "new_3d_data_array_dr_alternate_height", failed, fail_for_tests);
    make(new_3d_data_array_dr_height_map, 4 * n, "new_3d_data_array_dr_height_map", failed, fail_for_tests);
    make(new_3d_data_array_dr_height_map_colour, 6 * n, "new_3d_data_array_dr_height_map_colour", failed, fail_for_tests);
    make(new_3d_data_array_dr_stack, 6 * n, "new_3d_data_array_dr_stack", failed, fail_for_tests);
    make(new_3d_data_array_dr_stack_colour, 8 * n, "new_3d_data_array_dr_stack_colour", failed, fail_for_tests);
    make(vedba_gps_spd_plot_data, 2 * n, "vedba_gps_spd_plot_data", failed, fail_for_tests);
    make(vedba_gps_spd_plot_data_colour, 4 * n, "vedba_gps_spd_plot_data_colour", failed, fail_for_tests);
  }
  // rows is set only after every make() succeeded. After a throw it keeps its old value, so
  // holds() reports the point and dead-reckoning pools as not held and a later provide() tries
  // again. Pools resized before the failing one keep their new sizes.
  rows = r;
}

// The result is the total that the requested and already-held pools would take, minus everything
// bytes() counts now, clamped at 0. Example: an empty slot, type 1, 1000 rows gives 1000 × (13 × 8
// + 2 × 4) + 1000 × 4 = 116,000 bytes.
std::size_t InstancePools::bytes_to_provide(const PoolNeeds& needs, std::int64_t r) const {
  const std::size_t n = row_count(r);
  std::size_t want = 0;
  // The 13 doubles are 3 position + 4 colour + 3 morph target + 3 morph start; the 2 int32 are
  // reference and info.
  if (needs.points || !new_3d_data_array.empty()) want += n * (13 * sizeof(double) + 2 * sizeof(std::int32_t));
  if (needs.points || needs.tags || !kmeans_node_tag.empty()) want += n * sizeof(std::int32_t);
  want += std::max(needs.bin_heights, bin_heights.size()) * sizeof(double);
  if (needs.bin_morph || !bin_heights_target.empty())
    want += 2 * std::max(needs.bin_heights, bin_heights_target.size()) * sizeof(double);
  if (needs.hist3d || !opengl_3d_graph_array_new_vis.empty())
    want += kHist3dBins * (sizeof(std::int32_t) + 2 * sizeof(double));
  // Each cell holds the two double layers plus the two one-byte layers.
  if (needs.sky || !sky_sphere_new_vis.empty()) want += kSkyCells * (2 * sizeof(double) + 2);
  // Each row holds 16 doubles (3 + 1 + 4 + 6 + 2), 7 int32 timing values and 18 floats (6 + 8 +
  // 4).
  if (needs.dr || !dr_long_lat_alt.empty()) want += n * (16 * sizeof(double) + 7 * sizeof(std::int32_t) + 18 * sizeof(float));
  const std::size_t held = bytes();
  return want > held ? want - held : 0;
}

// Nothing is freed here. ZeroedArray pools and k-means rows keep their sizes and `rows` keeps its
// value, while the GPS and facet vectors become empty.
void InstancePools::clear() {
  zero(new_3d_data_array);
  zero(new_3d_data_colour_array);
  zero(new_3d_temp_data_array);
  zero(new_3d_temp_data_array_origin);
  zero(new_3d_data_array_reference);
  zero(new_3d_data_array_info);
  zero(kmeans_node_tag);
  zero(bin_heights);
  zero(bin_heights_target);
  zero(bin_heights_origin);
  zero(opengl_3d_graph_array_new_vis);
  zero(opengl_3d_graph_array_new_vis_temp);
  zero(opengl_3d_graph_array_new_vis_temp_origin);
  zero(sky_sphere_new_vis);
  zero(sky_sphere_log_new_vis);
  zero(sky_sphere_selected_new_vis);
  zero(sky_sphere_log_bool_new_vis);
  zero(dr_long_lat_alt);
  zero(new_3d_dr_timing_array);
  zero(new_3d_data_array_dr_alternate_height);
  zero(new_3d_data_array_dr_height_map);
  zero(new_3d_data_array_dr_height_map_colour);
  zero(new_3d_data_array_dr_stack);
  zero(new_3d_data_array_dr_stack_colour);
  zero(vedba_gps_spd_plot_data);
  zero(vedba_gps_spd_plot_data_colour);
  new_3d_data_array_gps.clear();
  new_3d_data_array_shadow_gps.clear();
  new_3d_data_array_gps_colour.clear();
  dubai_facet_new_vis.clear();
  kmeans.clear();
  dubai_min_array_new_vis.fill(0);
  dubai_max_array_new_vis.fill(0);
}

// Assigning a default-constructed value frees every pool, sets rows to 0 and sets both facet
// markers back to -1.
void InstancePools::release() { *this = InstancePools{}; }

// Every slot starts with no pools and version 0.
BuilderPools::BuilderPools() : slots_(kVisualisationSlots), versions_(kVisualisationSlots, 0) {}

std::size_t BuilderPools::bytes() const {
  std::size_t b = 0;
  for (const auto& s : slots_) b += s.bytes();
  return b;
}

// k must be a slot index from 0 to kVisualisationSlots - 1. These reads go through the const
// operator[] and never move the version.
std::span<const double> BuilderPools::points(int k) const { return view((*this)[k].new_3d_data_array); }
std::span<const double> BuilderPools::colours(int k) const { return view((*this)[k].new_3d_data_colour_array); }
std::span<const std::int32_t> BuilderPools::references(int k) const {
  return view((*this)[k].new_3d_data_array_reference);
}
std::span<const std::int32_t> BuilderPools::info(int k) const { return view((*this)[k].new_3d_data_array_info); }
std::span<const std::int32_t> BuilderPools::node_tags(int k) const { return view((*this)[k].kmeans_node_tag); }
std::span<const double> BuilderPools::morph_target(int k) const { return view((*this)[k].new_3d_temp_data_array); }
std::span<const double> BuilderPools::morph_origin(int k) const {
  return view((*this)[k].new_3d_temp_data_array_origin);
}
std::span<const double> BuilderPools::bin_heights(int k) const { return view((*this)[k].bin_heights); }
std::span<const double> BuilderPools::bin_heights_target(int k) const { return view((*this)[k].bin_heights_target); }
std::span<const double> BuilderPools::bin_heights_origin(int k) const { return view((*this)[k].bin_heights_origin); }
std::span<const std::int32_t> BuilderPools::hist3d(int k) const {
  return view((*this)[k].opengl_3d_graph_array_new_vis);
}
std::span<const double> BuilderPools::hist3d_target(int k) const {
  return view((*this)[k].opengl_3d_graph_array_new_vis_temp);
}
std::span<const double> BuilderPools::hist3d_origin(int k) const {
  return view((*this)[k].opengl_3d_graph_array_new_vis_temp_origin);
}
std::span<const double> BuilderPools::sky(int k) const { return view((*this)[k].sky_sphere_new_vis); }
std::span<const double> BuilderPools::sky_log(int k) const { return view((*this)[k].sky_sphere_log_new_vis); }
std::span<const std::uint8_t> BuilderPools::sky_selected(int k) const {
  return view((*this)[k].sky_sphere_selected_new_vis);
}
std::span<const std::uint8_t> BuilderPools::sky_log_present(int k) const {
  return view((*this)[k].sky_sphere_log_bool_new_vis);
}

// The GPS vectors convert to spans directly. Their length is whatever the last build set, not a
// multiple of `rows`.
std::span<const double> BuilderPools::gps(int k) const { return (*this)[k].new_3d_data_array_gps; }
std::span<const double> BuilderPools::gps_shadow(int k) const { return (*this)[k].new_3d_data_array_shadow_gps; }
std::span<const double> BuilderPools::gps_colour(int k) const { return (*this)[k].new_3d_data_array_gps_colour; }

void copy_instance_pools(const InstancePools& from, InstancePools& to, std::string& failed,
                         std::string_view fail_for_tests) {
  // Copying a slot onto itself does nothing.
  if (&from == &to) return;
  // The needs are read off what `from` holds, with its exact bin_heights count. Example: `from`
  // holds 1440 rose bins and `to` held 90,000 from a 2-D histogram. provide() leaves the 90,000,
  // the first 1440 are copied and the other 88,560 are zeroed.
  PoolNeeds needs;
  needs.points = !from.new_3d_data_array.empty();
  needs.tags = !from.kmeans_node_tag.empty();
  needs.bin_heights = from.bin_heights.size();
  needs.bin_morph = !from.bin_heights_target.empty();
  needs.hist3d = !from.opengl_3d_graph_array_new_vis.empty();
  needs.sky = !from.sky_sphere_new_vis.empty();
  needs.dr = !from.dr_long_lat_alt.empty();
  // If this throws, nothing has been copied yet, but `to` may hold some pools already resized to
  // from.rows.
  to.provide(needs, from.rows, failed, fail_for_tests);
  // Every pool of `to` is written once: copied where `from` holds it, zeroed where not.
  copy_or_zero(from.new_3d_data_array, to.new_3d_data_array);
  copy_or_zero(from.new_3d_data_colour_array, to.new_3d_data_colour_array);
  copy_or_zero(from.new_3d_temp_data_array, to.new_3d_temp_data_array);
  copy_or_zero(from.new_3d_temp_data_array_origin, to.new_3d_temp_data_array_origin);
  copy_or_zero(from.new_3d_data_array_reference, to.new_3d_data_array_reference);
  copy_or_zero(from.new_3d_data_array_info, to.new_3d_data_array_info);
  copy_or_zero(from.kmeans_node_tag, to.kmeans_node_tag);
  copy_or_zero(from.bin_heights, to.bin_heights);
  copy_or_zero(from.bin_heights_target, to.bin_heights_target);
  copy_or_zero(from.bin_heights_origin, to.bin_heights_origin);
  copy_or_zero(from.opengl_3d_graph_array_new_vis, to.opengl_3d_graph_array_new_vis);
  copy_or_zero(from.opengl_3d_graph_array_new_vis_temp, to.opengl_3d_graph_array_new_vis_temp);
  copy_or_zero(from.opengl_3d_graph_array_new_vis_temp_origin, to.opengl_3d_graph_array_new_vis_temp_origin);
  copy_or_zero(from.sky_sphere_new_vis, to.sky_sphere_new_vis);
  copy_or_zero(from.sky_sphere_log_new_vis, to.sky_sphere_log_new_vis);
  copy_or_zero(from.sky_sphere_selected_new_vis, to.sky_sphere_selected_new_vis);
  copy_or_zero(from.sky_sphere_log_bool_new_vis, to.sky_sphere_log_bool_new_vis);
  copy_or_zero(from.dr_long_lat_alt, to.dr_long_lat_alt);
  copy_or_zero(from.new_3d_dr_timing_array, to.new_3d_dr_timing_array);
  copy_or_zero(from.new_3d_data_array_dr_alternate_height, to.new_3d_data_array_dr_alternate_height);
  copy_or_zero(from.new_3d_data_array_dr_height_map, to.new_3d_data_array_dr_height_map);
  copy_or_zero(from.new_3d_data_array_dr_height_map_colour, to.new_3d_data_array_dr_height_map_colour);
  copy_or_zero(from.new_3d_data_array_dr_stack, to.new_3d_data_array_dr_stack);
  copy_or_zero(from.new_3d_data_array_dr_stack_colour, to.new_3d_data_array_dr_stack_colour);
  copy_or_zero(from.vedba_gps_spd_plot_data, to.vedba_gps_spd_plot_data);
  copy_or_zero(from.vedba_gps_spd_plot_data_colour, to.vedba_gps_spd_plot_data_colour);
  // The vectors and k-means rows are assigned whole, so `to` takes `from`'s sizes for them.
  to.new_3d_data_array_gps = from.new_3d_data_array_gps;
  to.new_3d_data_array_shadow_gps = from.new_3d_data_array_shadow_gps;
  to.new_3d_data_array_gps_colour = from.new_3d_data_array_gps_colour;
  to.dubai_facet_new_vis = from.dubai_facet_new_vis;
  to.kmeans = from.kmeans;
  to.dubai_min_array_new_vis = from.dubai_min_array_new_vis;
  to.dubai_max_array_new_vis = from.dubai_max_array_new_vis;
}

}  // namespace trevant
