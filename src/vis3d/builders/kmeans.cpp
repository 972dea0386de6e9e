/*
 * Runs k-means over 3-D points and derives colours, cluster numbers, distant loops and per-node
 * statistics from the result. kmeans_seeds sets the starting centres, and mark_excluded flags
 * points after KmeansPoints::resize. kmeans_passes then writes tags, centres, counts and
 * distances. kmeans_colours, cluster_numbers and node_statistics read those tags and distances.
 * distant_loops also reads the grey flags that kmeans_colours sets, and loop_statistics summarises
 * its loops. Visualisation carries the centres, counts and loop arrays every step shares, and
 * KmeansWork carries per-point scratch. neighbour_lists is a separate cell-grid search for bounded
 * neighbour lists.
 */
#include "vis3d/builders/kmeans.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>

#include "app/channels.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Number of low bits of a bitwise word given to cluster layers.
constexpr int kBitLayers = 16;

double sq(double a) { return a * a; }

// Turns a signed counter into an array index; callers keep it non-negative.
std::size_t idx(std::int64_t k) { return static_cast<std::size_t>(k); }

}  // namespace

// One RGBA colour per node, always with alpha 1. Nodes 0 to 9 take fixed primaries and mixes, and
// later nodes take an HSV-to-RGB conversion.
std::array<float, 4 * kKmeansNodes> kmeans_node_colours() {
  std::array<float, 4 * kKmeansNodes> c{};
  constexpr float first[10][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1},
                                  {1, 1, 1}, {0, 1, 1}, {0.5f, 0, 1}, {0.5f, 0.5f, 1}, {0, 0.5f, 1}};
  for (std::size_t n = 0; n < kKmeansNodes; ++n) {
    float rgb[3];
    if (n < 10) {
      std::copy_n(first[n], 3, rgb);
    } else {
      // Mixed shades: hues spread by the golden ratio, two brightness levels.
      const double h = std::fmod(static_cast<double>(n) * 0.6180339887, 1.0) * 6.0;
      const double f = h - std::floor(h), value = n % 2 ? 1.0 : 0.75, s = 0.7;
      const double p = value * (1 - s), q = value * (1 - s * f), t = value * (1 - s * (1 - f));
      const double table[6][3] = {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}};
      // The integer part of h picks the hue sextant. For n = 10: 10*0.618034 = 6.180340, whose
      // fraction 0.180340 times 6 gives h = 1.08204. That selects sextant 1 with f = 0.082. Even n
      // gives value 0.75, so p = 0.225, q = 0.75*(1-0.7*0.082) ≈ 0.707, and the colour is about
      // (0.707, 0.75, 0.225).
      const auto& row = table[static_cast<int>(h) % 6];
      for (int k = 0; k < 3; ++k) rgb[k] = static_cast<float>(row[k]);
    }
    std::copy_n(rgb, 3, c.begin() + static_cast<std::ptrdiff_t>(4 * n));
    c[4 * n + 3] = 1.0f;
  }
  return c;
}

// In manual mode the seeds are the manually added nodes, each logged to `console`, and k becomes
// their count. Returns false only when none were added. Otherwise k is clamped to 1..kKmeansNodes,
// and each centre coordinate is drawn on a 0.01 grid from -1.00 to 0.99.
bool kmeans_seeds(Visualisation& v, const RandomSource& random, std::vector<std::string>& console) {
  if (v.kmeans_manual_seed != 0) {
    v.kmeans_nodes_added = std::clamp(v.kmeans_nodes_added, 0, static_cast<int>(kKmeansNodes));
    if (v.kmeans_nodes_added == 0) {
      // Nothing to seed from: k stays as the menu shows it, and the scene says what is missing.
      console.emplace_back("K-means: no manual node added; nothing clustered");
      return false;
    }
    // The menu's k is replaced here, so in manual mode only the added-node count matters.
    v.kmeans_k = v.kmeans_nodes_added;
    for (std::size_t n = 0; n < static_cast<std::size_t>(v.kmeans_nodes_added); ++n) {
      v.kmeans_node_x[n] = v.kmeans_manual_x[n];
      v.kmeans_node_y[n] = v.kmeans_manual_y[n];
      v.kmeans_node_z[n] = v.kmeans_manual_z[n];
      char line[160];
      std::snprintf(line, sizeof line, "Manual node XYZ --> %g / %g / %g", static_cast<double>(v.kmeans_node_x[n]),
                    static_cast<double>(v.kmeans_node_y[n]), static_cast<double>(v.kmeans_node_z[n]));
      console.emplace_back(line);
    }
    return v.kmeans_nodes_added > 0;
  }
  v.kmeans_k = std::clamp(v.kmeans_k, 1, static_cast<int>(kKmeansNodes));
  // random() % 200 lies in 0..199, so 150 becomes 0.5 and 0 becomes -1.0.
  auto coordinate = [&random] { return static_cast<float>(static_cast<int>(random() % 200) - 100) / 100.0f; };
  for (std::size_t n = 0; n < static_cast<std::size_t>(v.kmeans_k); ++n) {
    v.kmeans_node_x[n] = coordinate();
    v.kmeans_node_y[n] = coordinate();
    v.kmeans_node_z[n] = coordinate();
  }
  return true;
}

// Gives every per-point array the same length n. Only the exclusion flags are reset; the others
// keep their values for indices already present.
void KmeansPoints::resize(std::size_t n) {
  for (auto* a : {&x, &y, &z, &act_x, &act_y, &act_z}) a->resize(n);
  excluded.assign(n, 0);
  event.resize(n);
}

// Flags points strictly inside the exclusion sphere, and with the sphere off all flags stay 0. A
// diameter of 2 gives r2 = 1, so a point exactly 1 from the centre is not excluded.
void mark_excluded(const Visualisation& v, KmeansPoints& pts) {
  std::fill(pts.excluded.begin(), pts.excluded.end(), 0);
  if (!v.exclude_sphere) return;
  const double r2 = sq(v.exclude_sphere_diameter * 0.5);
  for (std::size_t k = 0; k < pts.size(); ++k)
    pts.excluded[k] = sq(pts.x[k] - v.exclude_sphere_x) + sq(pts.y[k] - v.exclude_sphere_y) + sq(pts.z[k] - v.exclude_sphere_z) < r2;
}

// Runs at most kKmeansPasses passes and returns how many ran. With no points, or k clamped to 0,
// it returns 0 and leaves tags untouched. `tags` and the work arrays need at least n entries. Each
// pass assigns nearest nodes with the centres held fixed, then moves the centres. An empty
// `each_pass` means no per-pass callback.
int kmeans_passes(Visualisation& v, const KmeansPoints& pts, std::span<std::int32_t> tags, KmeansWork& work,
                  const std::function<void()>& each_pass) {
  const std::size_t n = pts.size();
  const int k = std::clamp(v.kmeans_k, 0, static_cast<int>(kKmeansNodes));
  if (n == 0 || k == 0) return 0;
  // Centres in double through the run; the record's float fields follow after every pass.
  std::array<double, kKmeansNodes> cx{}, cy{}, cz{};
  for (std::size_t c = 0; c < static_cast<std::size_t>(k); ++c)
    cx[c] = v.kmeans_node_x[c], cy[c] = v.kmeans_node_y[c], cz[c] = v.kmeans_node_z[c];
  std::vector<double> best_d2(n);
  std::vector<std::int32_t> best(n);
  const double* px = pts.x.data();
  const double* py = pts.y.data();
  const double* pz = pts.z.data();
  int passes = 0;
  for (int pass = 0; pass < kKmeansPasses; ++pass) {
    ++passes;
    // The tags before this pass are kept, so a point's change of node can be counted.
    std::copy_n(tags.begin(), n, work.kmeans_prev_node_tag.begin());
    // Nearest centre: a later node takes a point only when strictly nearer, so the lower node
    // wins ties.
    // Blocks of points small enough to stay in the first-level cache: every node passes over the
    // block, then the block's points take their nodes and enter the sums.
    constexpr std::size_t kBlock = 512;
    std::int64_t changes = 0;
    std::array<double, kKmeansNodes> sx{}, sy{}, sz{};
    std::array<std::int32_t, kKmeansNodes> count{};
    double* bd = best_d2.data();
    std::int32_t* bi = best.data();
    for (std::size_t from = 0; from < n; from += kBlock) {
      const std::size_t to = std::min(n, from + kBlock);
      // Four points at a time against every node, their nearest so far held in registers.
      constexpr std::size_t kLanes = 4;
      // Blocks are 512 points, a multiple of 4, so only a last, shorter block leaves a tail. For
      // example, n = 522 gives a last block of 10: the four-wide loop covers 8 and the scalar loop
      // below the remaining 2.
      std::size_t q0 = from;
      for (; q0 + kLanes <= to; q0 += kLanes) {
        double b[kLanes];
        std::int32_t w[kLanes] = {0, 0, 0, 0};
        for (std::size_t l = 0; l < kLanes; ++l) b[l] = std::numeric_limits<double>::infinity();
        for (int c = 0; c < k; ++c) {
          const double ax = cx[idx(c)], ay = cy[idx(c)], az = cz[idx(c)];
          for (std::size_t l = 0; l < kLanes; ++l) {
            const std::size_t q = q0 + l;
            const double d2 = (px[q] - ax) * (px[q] - ax) + (py[q] - ay) * (py[q] - ay) + (pz[q] - az) * (pz[q] - az);
            // Strict comparison keeps the earlier node on ties, the same rule as the scalar loop.
            const bool nearer = d2 < b[l];
            b[l] = nearer ? d2 : b[l];
            w[l] = nearer ? c : w[l];
          }
        }
        for (std::size_t l = 0; l < kLanes; ++l) bd[q0 + l] = b[l], bi[q0 + l] = w[l];
      }
      for (std::size_t q = q0; q < to; ++q) {
        double b = std::numeric_limits<double>::infinity();
        std::int32_t w = 0;
        for (int c = 0; c < k; ++c) {
          const double d2 = (px[q] - cx[idx(c)]) * (px[q] - cx[idx(c)]) + (py[q] - cy[idx(c)]) * (py[q] - cy[idx(c)]) +
                            (pz[q] - cz[idx(c)]) * (pz[q] - cz[idx(c)]);
          if (d2 < b) b = d2, w = c;
        }
        bd[q] = b, bi[q] = w;
      }
      // Excluded points keep their previous tag, add nothing to the sums and never count as a
      // change, although their nearest node was still computed.
      for (std::size_t q = from; q < to; ++q) {
        if (pts.excluded[q]) continue;
        const std::int32_t c = bi[q];
        changes += c != work.kmeans_prev_node_tag[q];
        tags[q] = c;
        sx[idx(c)] += px[q], sy[idx(c)] += py[q], sz[idx(c)] += pz[q];
        ++count[idx(c)];
      }
    }
    // Distances to the nodes: every pass when a pass is shown, else once after the last.
    auto distances = [&] {
      for (std::size_t q = 0; q < n; ++q)
        if (!pts.excluded[q]) work.kmeans_dist[q] = static_cast<float>(std::sqrt(bd[q]));
    };
    // A node with members moves to their mean; one without stays where it was.
    for (std::size_t c = 0; c < static_cast<std::size_t>(k); ++c) {
      // kmeans_count keeps the last pass's member counts; node_statistics divides by them later.
      v.kmeans_count[c] = count[c];
      if (count[c] > 0) {
        const double m = static_cast<double>(count[c]);
        cx[c] = sx[c] / m, cy[c] = sy[c] / m, cz[c] = sz[c] / m;
      }
      v.kmeans_node_x[c] = static_cast<float>(cx[c]);
      v.kmeans_node_y[c] = static_cast<float>(cy[c]);
      v.kmeans_node_z[c] = static_cast<float>(cz[c]);
    }
    // Changes are divided by all n points, excluded ones included. For example, 5 changes among
    // 1000 points give 0.005, which is compared with kKmeansStopRatio.
    const bool settled = static_cast<double>(changes) / static_cast<double>(n) < kKmeansStopRatio;
    // bd comes from this pass's search against the centres before they moved, so kmeans_dist is
    // measured to the previous centres.
    if (each_pass || settled || pass == kKmeansPasses - 1) distances();
    if (each_pass) each_pass();
    if (settled) break;
  }
  return passes;
}

// Colours each point with its node's colour, scaled by how near it lies within its node. The
// nearest member gets factor 1.0 and the farthest 0.4. Also sets kmeans_grey to 1 for every point
// drawn grey, which distant_loops reads. Both the distances and the tags come from kmeans_passes.
void kmeans_colours(const Visualisation& v, const KmeansPoints& pts, std::span<const std::int32_t> tags,
                    std::span<const float> node_colour, KmeansWork& work, std::span<double> rgba) {
  const std::size_t n = pts.size();
  std::array<float, kKmeansNodes> dmax{}, dmin{};
  // dmin starts high and dmax at 0. Only nodes that some non-excluded point is tagged with are
  // read below, and those have real bounds.
  dmin.fill(100000.0f);
  for (std::size_t q = 0; q < n; ++q) {
    if (pts.excluded[q]) continue;
    const auto c = static_cast<std::size_t>(std::clamp<std::int32_t>(tags[q], 0, kKmeansNodes - 1));
    dmax[c] = std::max(dmax[c], work.kmeans_dist[q]);
    dmin[c] = std::min(dmin[c], work.kmeans_dist[q]);
  }
  const double highlight_grey = v.exclude_sphere ? 0.3 : 0.2;
  const double include_r = v.include_sphere_diameter * 0.5;
  auto grey = [&](std::size_t q, double level, double alpha) {
    rgba[4 * q] = rgba[4 * q + 1] = rgba[4 * q + 2] = level;
    rgba[4 * q + 3] = alpha;
    work.kmeans_grey[q] = 1;
  };
  for (std::size_t q = 0; q < n; ++q) {
    if (pts.excluded[q]) {
      grey(q, 0.3, 0.5);
      continue;
    }
    const auto c = static_cast<std::size_t>(std::clamp<std::int32_t>(tags[q], 0, kKmeansNodes - 1));
    const float* col = node_colour.data() + 4 * c;
    // Nodes whose members all lie at one distance shade with factor 1.
    const double f = dmax[c] == dmin[c] ? 1.0 : (dmax[c] - work.kmeans_dist[q]) * 0.6 / (dmax[c] - dmin[c]) + 0.4;
    // kmeans_highlight_node counts from 1 and tags from 0. So highlighting node 1 keeps tag-0
    // points coloured and greys every other node at the node's own alpha.
    if (v.kmeans_highlight && tags[q] != v.kmeans_highlight_node - 1) {
      grey(q, highlight_grey, col[3]);
    } else {
      for (int a = 0; a < 3; ++a) rgba[4 * q + static_cast<std::size_t>(a)] = col[a] * f;
      rgba[4 * q + 3] = col[3];
      work.kmeans_grey[q] = 0;
    }
    // This test runs last, so a point farther from its node than the include radius turns grey
    // even after the highlight kept it coloured.
    if (v.include_sphere && work.kmeans_dist[q] > include_r) grey(q, 0.3, 0.5);
  }
}

// Stores, per event, the point's node number plus one, or 0 for a grey point. An event no point
// maps to stays 0, and one outside `clusters` is skipped. When several points share an event, the
// last point wins.
void cluster_numbers(const KmeansPoints& pts, std::span<const std::int32_t> tags, std::span<const std::uint8_t> grey,
                     std::span<std::int32_t> clusters) {
  std::fill(clusters.begin(), clusters.end(), 0);
  for (std::size_t q = 0; q < pts.size(); ++q) {
    const std::int64_t e = pts.event[q];
    if (e < 0 || static_cast<std::size_t>(e) >= clusters.size()) continue;
    clusters[static_cast<std::size_t>(e)] = grey[q] ? 0 : tags[q] + 1;
  }
}

// Mode 0 copies the cluster numbers straight across. Any other mode writes `value` only where the
// cluster equals `mode` and leaves other entries alone. Only the shorter span's length is touched.
void clusters_to_marked(std::span<const std::int32_t> clusters, int mode, int value, std::span<std::int32_t> marked) {
  const std::size_t n = std::min(clusters.size(), marked.size());
  if (mode == 0) {
    std::copy_n(clusters.begin(), n, marked.begin());
    return;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (clusters[i] == mode) marked[i] = value;
}

// Clears the low min(k,16) bits of each mapped event's word, keeps the higher bits, and sets bit
// c-1 for cluster c. For k = 3 the mask is 0b111, so word 0b101000 with cluster 2 becomes
// 0b101010.
void clusters_to_bit_layers(const KmeansPoints& pts, std::span<const std::int32_t> clusters, int k,
                            std::span<std::int32_t> bitwise) {
  const int layers = std::clamp(k, 0, kBitLayers);
  const auto cluster_layers = static_cast<std::uint32_t>((1u << layers) - 1u);
  for (std::size_t q = 0; q < pts.size(); ++q) {
    const std::int64_t e = pts.event[q];
    if (e < 0 || static_cast<std::size_t>(e) >= bitwise.size() || static_cast<std::size_t>(e) >= clusters.size()) continue;
    auto word = static_cast<std::uint32_t>(bitwise[static_cast<std::size_t>(e)]) & ~cluster_layers;
    const std::int32_t c = clusters[static_cast<std::size_t>(e)];
    if (c >= 1 && c <= kBitLayers) word |= 1u << (c - 1);
    bitwise[static_cast<std::size_t>(e)] = static_cast<std::int32_t>(word);
  }
}

// Walks the points in order. Once the data have been inside the exclusion sphere, each run of
// points outside it is a loop, and its apex is the point farthest from the sphere centre. A loop
// is recorded on re-entry, and only when its apex is not grey and, with the include sphere on,
// lies within the include radius of its node. A run still open at the end is dropped. Returns
// false once kMaxLoops loops are stored.
bool distant_loops(Visualisation& v, const KmeansPoints& pts, std::span<const std::int32_t> tags,
                   const KmeansWork& work, std::span<const std::int32_t> vedba, std::span<const std::int32_t> vesba) {
  v.loops_total = 0;
  // The loop arrays are emptied first, so nothing from an earlier run survives even when no loop
  // is found.
  for (auto* a : {&v.loop_event, &v.loop_node}) a->clear();
  for (auto* a : {&v.loop_distance, &v.loop_x, &v.loop_y, &v.loop_z, &v.loop_vedba, &v.loop_vesba}) a->clear();
  auto centre_distance = [&](std::size_t q) {
    return std::sqrt(sq(pts.x[q] - v.exclude_sphere_x) + sq(pts.y[q] - v.exclude_sphere_y) + sq(pts.z[q] - v.exclude_sphere_z));
  };
  const double include_r = v.include_sphere_diameter * 0.5;
  bool been_inside = false, in_loop = false;
  std::size_t apex = 0;
  double apex_d = 0;
  for (std::size_t q = 0; q < pts.size(); ++q) {
    const double d = centre_distance(q);
    if (pts.excluded[q]) {
      if (in_loop) {
        in_loop = false;
        const bool counted = !work.kmeans_grey[apex] && (!v.include_sphere || work.kmeans_dist[apex] <= include_r);
        if (counted) {
          const std::int64_t e = pts.event[apex];
          const bool has_event = e >= 0 && static_cast<std::size_t>(e) < vedba.size() && static_cast<std::size_t>(e) < vesba.size();
          v.loop_event.push_back(static_cast<std::int32_t>(e));
          v.loop_distance.push_back(static_cast<float>(apex_d));
          v.loop_x.push_back(static_cast<float>(pts.x[apex]));
          v.loop_y.push_back(static_cast<float>(pts.y[apex]));
          v.loop_z.push_back(static_cast<float>(pts.z[apex]));
          // The event's vedba and vesba are stored scaled by 1/4096. An apex whose event is
          // outside either array records 0.
          v.loop_vedba.push_back(has_event ? static_cast<float>(vedba[static_cast<std::size_t>(e)] / 4096.0) : 0.0f);
          v.loop_vesba.push_back(has_event ? static_cast<float>(vesba[static_cast<std::size_t>(e)] / 4096.0) : 0.0f);
          v.loop_node.push_back(tags[apex]);
          ++v.loops_total;
          if (static_cast<std::size_t>(v.loops_total) >= kMaxLoops) return false;
        }
      }
      been_inside = true;
      continue;
    }
    if (!been_inside) continue;  // the data have not yet been inside the sphere
    if (!in_loop) {
      in_loop = true;
      apex = q, apex_d = d;
    } else if (d >= apex_d) {
      apex = q, apex_d = d;  // the later point wins ties
    }
  }
  return true;
}

// Per-node means, variances and standard deviations of the recorded loops, read over loops_total
// entries of the arrays distant_loops filled. loop_sphere_count ends as the highest node index
// seen plus one, and loop_sd_max as the largest distance spread.
void loop_statistics(Visualisation& v) {
  for (auto* a : {&v.loop_mean_x, &v.loop_mean_y, &v.loop_mean_z, &v.loop_mean_vedba, &v.loop_mean_vesba,
                  &v.loop_vedba_var, &v.loop_vesba_var, &v.loop_vedba_sd, &v.loop_vesba_sd, &v.loop_dist_mean,
                  &v.loop_dist_var, &v.loop_dist_sd})
    a->fill(0.0f);
  v.loop_node_count.fill(0);
  v.loop_sd_max = 0;
  v.loop_sphere_count = 0;
  const auto loops = static_cast<std::size_t>(std::max(v.loops_total, 0));
  // The distance measure of a loop: from the sphere centre, or from its node's centre over the
  // axes switched on.
  auto measure = [&v](std::size_t l) -> double {
    if (v.loop_sun_distance) return v.loop_distance[l];
    const auto c = static_cast<std::size_t>(v.loop_node[l]);
    double s = 0;
    if (v.loop_axis_x) s += sq(v.loop_x[l] - v.kmeans_node_x[c]);
    if (v.loop_axis_y) s += sq(v.loop_y[l] - v.kmeans_node_y[c]);
    if (v.loop_axis_z) s += sq(v.loop_z[l] - v.kmeans_node_z[c]);
    return std::sqrt(s);
  };
  std::array<double, kKmeansNodes> mx{}, my{}, mz{}, mve{}, mvs{}, md{};
  for (std::size_t l = 0; l < loops; ++l) {
    const auto c = static_cast<std::size_t>(std::clamp<std::int32_t>(v.loop_node[l], 0, kKmeansNodes - 1));
    v.loop_sphere_count = std::max(v.loop_sphere_count, static_cast<std::int32_t>(c) + 1);
    ++v.loop_node_count[c];
    // Apex coordinates are summed doubled, so loop_mean_x holds twice the mean apex x.
    mx[c] += 2.0 * v.loop_x[l], my[c] += 2.0 * v.loop_y[l], mz[c] += 2.0 * v.loop_z[l];
    mve[c] += v.loop_vedba[l], mvs[c] += v.loop_vesba[l], md[c] += measure(l);
  }
  std::array<double, kKmeansNodes> var_ve{}, var_vs{}, var_d{};
  for (std::size_t c = 0; c < kKmeansNodes; ++c) {
    const double m = v.loop_node_count[c];
    // Nodes without loops keep their zero sums and are skipped.
    if (m == 0) continue;
    mx[c] /= m, my[c] /= m, mz[c] /= m, mve[c] /= m, mvs[c] /= m, md[c] /= m;
  }
  for (std::size_t l = 0; l < loops; ++l) {
    const auto c = static_cast<std::size_t>(std::clamp<std::int32_t>(v.loop_node[l], 0, kKmeansNodes - 1));
    var_ve[c] += sq(v.loop_vedba[l] - mve[c]);
    var_vs[c] += sq(v.loop_vesba[l] - mvs[c]);
    var_d[c] += sq(measure(l) - md[c]);
  }
  for (std::size_t c = 0; c < kKmeansNodes; ++c) {
    const double m = v.loop_node_count[c];
    if (m == 0) continue;
    v.loop_mean_x[c] = static_cast<float>(mx[c]);
    v.loop_mean_y[c] = static_cast<float>(my[c]);
    v.loop_mean_z[c] = static_cast<float>(mz[c]);
    v.loop_mean_vedba[c] = static_cast<float>(mve[c]);
    v.loop_mean_vesba[c] = static_cast<float>(mvs[c]);
    // Population variance, divided by the loop count: vedba values 1 and 3 give mean 2 and
    // variance 1.
    v.loop_vedba_var[c] = static_cast<float>(var_ve[c] / m);
    v.loop_vesba_var[c] = static_cast<float>(var_vs[c] / m);
    v.loop_vedba_sd[c] = std::sqrt(v.loop_vedba_var[c]);
    v.loop_vesba_sd[c] = std::sqrt(v.loop_vesba_var[c]);
    v.loop_dist_mean[c] = static_cast<float>(md[c]);
    v.loop_dist_var[c] = static_cast<float>(var_d[c] / m);
    v.loop_dist_sd[c] = std::sqrt(v.loop_dist_var[c]);
    v.loop_sd_max = std::max(v.loop_sd_max, v.loop_dist_sd[c]);
  }
}

// With neither sphere on, gives each node the mean and spread of kmeans_dist and kmeans_dist_x/y/z
// over its tagged members, dividing by the kmeans_count of the last pass. With either sphere on,
// it instead recounts the members that pass both sphere tests. That count overwrites kmeans_count,
// and only the root-mean-square distance is produced.
void node_statistics(Visualisation& v, const KmeansPoints& pts, std::span<const std::int32_t> tags, const KmeansWork& work) {
  for (auto* a : {&v.kmeans_mean_dist, &v.kmeans_mean_x, &v.kmeans_mean_y, &v.kmeans_mean_z, &v.kmeans_rms_dist,
                  &v.kmeans_sd_x, &v.kmeans_sd_y, &v.kmeans_sd_z})
    a->fill(0.0f);
  const int k = std::clamp(v.kmeans_k, 0, static_cast<int>(kKmeansNodes));
  const std::size_t n = pts.size();
  auto node_of = [&](std::size_t q) { return static_cast<std::size_t>(tags[q]); };
  auto member = [&](std::size_t q) { return tags[q] >= 0 && tags[q] < k; };
  if (!v.include_sphere && !v.exclude_sphere) {
    std::array<double, kKmeansNodes> md{}, mx{}, my{}, mz{}, vd{}, vx{}, vy{}, vz{};
    for (std::size_t q = 0; q < n; ++q) {
      if (!member(q)) continue;
      const std::size_t c = node_of(q);
      md[c] += work.kmeans_dist[q], mx[c] += work.kmeans_dist_x[q], my[c] += work.kmeans_dist_y[q], mz[c] += work.kmeans_dist_z[q];
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(k); ++c) {
      if (v.kmeans_count[c] <= 0) continue;
      const double m = v.kmeans_count[c];
      md[c] /= m, mx[c] /= m, my[c] /= m, mz[c] /= m;
    }
    for (std::size_t q = 0; q < n; ++q) {
      if (!member(q)) continue;
      const std::size_t c = node_of(q);
      vd[c] += sq(work.kmeans_dist[q] - md[c]), vx[c] += sq(work.kmeans_dist_x[q] - mx[c]);
      vy[c] += sq(work.kmeans_dist_y[q] - my[c]), vz[c] += sq(work.kmeans_dist_z[q] - mz[c]);
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(k); ++c) {
      v.kmeans_mean_dist[c] = static_cast<float>(md[c]);
      v.kmeans_mean_x[c] = static_cast<float>(mx[c]);
      v.kmeans_mean_y[c] = static_cast<float>(my[c]);
      v.kmeans_mean_z[c] = static_cast<float>(mz[c]);
      // Means are written for every node up to k. Squared spreads are written only for nodes with
      // members and stay squared until the final loop.
      if (v.kmeans_count[c] <= 0) continue;
      const double m = v.kmeans_count[c];
      v.kmeans_rms_dist[c] = static_cast<float>(vd[c] / m);
      v.kmeans_sd_x[c] = static_cast<float>(vx[c] / m);
      v.kmeans_sd_y[c] = static_cast<float>(vy[c] / m);
      v.kmeans_sd_z[c] = static_cast<float>(vz[c] / m);
    }
  } else {
    const double exclude_r2 = sq(v.exclude_sphere_diameter * 0.5);
    std::array<double, kKmeansNodes> s{};
    std::array<std::int32_t, kKmeansNodes> count{};
    for (std::size_t q = 0; q < n; ++q) {
      if (!member(q)) continue;
      const bool in_include = !v.include_sphere || work.kmeans_dist[q] < v.include_sphere_diameter;
      const bool outside_exclude =
          !v.exclude_sphere ||
          sq(pts.x[q] - v.exclude_sphere_x) + sq(pts.y[q] - v.exclude_sphere_y) + sq(pts.z[q] - v.exclude_sphere_z) > exclude_r2;
      if (!in_include || !outside_exclude) continue;
      const std::size_t c = node_of(q);
      ++count[c];
      s[c] += sq(work.kmeans_dist[q]);
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(k); ++c) {
      v.kmeans_count[c] = count[c];
      v.kmeans_rms_dist[c] = count[c] > 0 ? static_cast<float>(s[c] / count[c]) : 0.0f;
    }
  }
  // Every field above holds a squared quantity until here. Roots are taken over all kKmeansNodes,
  // and zeroed entries stay 0.
  for (std::size_t c = 0; c < kKmeansNodes; ++c) {
    v.kmeans_rms_dist[c] = std::sqrt(v.kmeans_rms_dist[c]);
    v.kmeans_sd_x[c] = std::sqrt(v.kmeans_sd_x[c]);
    v.kmeans_sd_y[c] = std::sqrt(v.kmeans_sd_y[c]);
    v.kmeans_sd_z[c] = std::sqrt(v.kmeans_sd_z[c]);
  }
}

// Fills each point's kNeighbours slots with indices of other points at most `distance` away,
// leaving -1 in unused slots. Each pair enters both lists at once, and pairs are offered in rising
// index order. So each list ends up with the lowest-indexed neighbours, as a plain scan of every
// point would give. No points, or a distance that is not positive, leaves every slot at -1.
void neighbour_lists(std::span<const double> x, std::span<const double> y, std::span<const double> z, double distance,
                     std::span<std::int32_t> lists) {
  std::fill(lists.begin(), lists.end(), -1);
  const std::size_t n = std::min({x.size(), y.size(), z.size(), lists.size() / kNeighbours});
  if (n == 0 || !(distance > 0)) return;
  // Cells `distance` wide: a neighbour lies in the point's cell or one of the 26 around it. The
  // points sorted by cell, so that a run of three cells along z is one stretch of the order.
  using Cell = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
  auto cell_of = [&](std::size_t q) {
    auto c = [distance](double v) {
      const double f = std::floor(v / distance);
      // Clamped before the cast so very large or infinite coordinates stay within the int64 range.
      return static_cast<std::int64_t>(std::clamp(f, -4e18, 4e18));
    };
    return Cell{c(x[q]), c(y[q]), c(z[q])};
  };
  std::vector<Cell> cells(n);
  std::vector<std::int32_t> order(n);
  for (std::size_t q = 0; q < n; ++q) cells[q] = cell_of(q), order[q] = static_cast<std::int32_t>(q);
  std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    // Ties are broken by index, so the points of one cell stay in index order.
    return std::tie(cells[idx(a)], a) < std::tie(cells[idx(b)], b);
  });
  // The distinct cells in order, the first sorted point of each, and how many of its points still
  // have room in their lists.
  std::vector<Cell> distinct;
  std::vector<std::size_t> first;
  std::vector<std::int32_t> open;
  std::vector<std::int32_t> cell_index(n);
  for (std::size_t r = 0; r < n; ++r) {
    const std::size_t q = idx(order[r]);
    if (distinct.empty() || distinct.back() != cells[q]) {
      distinct.push_back(cells[q]);
      first.push_back(r);
      open.push_back(0);
    }
    ++open.back();
    cell_index[q] = static_cast<std::int32_t>(distinct.size() - 1);
  }
  // A final entry n lets first[ci + 1] bound the last cell's run like any other.
  first.push_back(n);
  std::vector<std::uint8_t> filled(n, 0);
  auto add = [&](std::size_t to, std::int32_t who) {
    std::int32_t* list = lists.data() + kNeighbours * to;
    for (int s = 0; s < kNeighbours; ++s) {
      if (list[s] == who) return;
      if (list[s] < 0) {
        list[s] = who;
        // When the last slot fills, the point is marked full and its cell's open count drops. Once
        // a cell reaches 0, full points skip it entirely.
        if (s == kNeighbours - 1) filled[to] = 1, --open[idx(cell_index[to])];
        return;
      }
    }
  };
  std::vector<std::int32_t> near;
  for (std::size_t q = 0; q < n; ++q) {
    near.clear();
    // A pair of two full lists changes nothing: with this point's list full, only the cells with
    // room are looked at.
    const bool full = filled[q] != 0;
    const auto [cx, cy, cz] = cells[q];
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        // For fixed dx and dy, the cells from cz-1 to cz+1 sit next to each other in the sorted
        // distinct list. So one lower_bound and a forward scan cover all three.
        auto c = std::lower_bound(distinct.begin(), distinct.end(), Cell{cx + dx, cy + dy, cz - 1});
        for (; c != distinct.end() && *c <= Cell{cx + dx, cy + dy, cz + 1}; ++c) {
          const auto ci = static_cast<std::size_t>(c - distinct.begin());
          if (full && open[ci] == 0) continue;
          for (std::size_t r = first[ci]; r < first[ci + 1]; ++r) {
            const std::int32_t j = order[r];
            if (idx(j) == q || (full && filled[idx(j)])) continue;
            const double d2 = sq(x[q] - x[idx(j)]) + sq(y[q] - y[idx(j)]) + sq(z[q] - z[idx(j)]);
            // Inclusive: a point exactly `distance` away counts as a neighbour.
            if (std::sqrt(d2) <= distance) near.push_back(j);
          }
        }
      }
    // The pairs in the order a comparison with every point meets them.
    std::sort(near.begin(), near.end());
    for (std::int32_t j : near) {
      add(q, j);
      add(idx(j), static_cast<std::int32_t>(q));
    }
  }
}

}  // namespace trevant
