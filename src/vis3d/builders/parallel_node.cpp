#include "vis3d/builders/parallel_node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "app/channels.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr std::array<int, kParallelAxes> kParallelChannels{CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_MAG_X, CH_MAG_Y, CH_MAG_Z};
constexpr double kCountsPerG = 4096.0;
constexpr float kGrey = 0.2f;

double axis_value(const SplitView& split, int a, std::int64_t e) {
  return split.at(kParallelChannels[static_cast<std::size_t>(a)], e) / kCountsPerG;
}

struct AxisRange {
  double lo = 0, hi = 0;
  bool flat() const { return !(hi > lo); }
  // 0 ... 1 along the axis; the middle on a constant axis.
  double share(double value) const { return flat() ? 0.5 : (value - lo) / (hi - lo); }
};

void put_colour(float* c, float y, float alpha) {
  c[0] = (y + 1.0f) * 0.25f + 0.5f;
  c[1] = 1.0f - c[0];
  c[2] = 0.0f;
  c[3] = alpha;
}

}  // namespace

void ParallelLines::clear() {
  parallel_coords.clear();
  parallel_coords_c.clear();
  event_y.clear();
  segment_event.clear();
  segment_axis.clear();
}

void build_parallel_coords(const SplitView& split, std::int64_t start, std::int64_t stop, Visualisation& v,
                           ParallelLines& lines) {
  lines.clear();
  v.parallel_vertex_count = 0;
  for (auto& h : v.parallel_axis_hist) h.fill(0);
  v.parallel_axis_max_count.fill(0);
  if (start < 0 || start >= split.n) return;
  stop = std::min(stop, split.n);

  std::array<AxisRange, kParallelAxes> range;
  for (int a = 0; a < kParallelAxes; ++a) {
    AxisRange& r = range[static_cast<std::size_t>(a)];
    r.lo = r.hi = axis_value(split, a, start);
    for (std::int64_t e = start + 1; e < stop; ++e) {
      const double x = axis_value(split, a, e);
      r.lo = std::min(r.lo, x);
      r.hi = std::max(r.hi, x);
    }
    v.parallel_axis_range[static_cast<std::size_t>(a)] = {static_cast<float>(r.lo), static_cast<float>(r.hi)};
  }

  const std::int64_t step = stop - start > kParallelMostEvents ? (stop - start) / kParallelMostEvents : 1;
  std::int32_t drawn = 0;
  for (std::int64_t e = start; e < stop; e += step, ++drawn) {
    std::array<double, kParallelAxes> share{};
    for (int a = 0; a < kParallelAxes; ++a) {
      const auto i = static_cast<std::size_t>(a);
      const double x = axis_value(split, a, e);
      share[i] = range[i].share(x);
      lines.event_y.push_back(static_cast<float>((share[i] - 0.5) * 2.0));
      if (!range[i].flat()) {
        const auto bin = std::clamp(static_cast<int>(share[i] * (kParallelBins - 1)), 0, kParallelBins - 1);
        ++v.parallel_axis_hist[i][static_cast<std::size_t>(bin)];
      }
    }
    const float* y = lines.event_y.data() + static_cast<std::size_t>(drawn) * kParallelAxes;
    for (int a = 1; a < kParallelAxes; ++a) {
      if (range[static_cast<std::size_t>(a - 1)].flat()) continue;
      lines.parallel_coords.insert(lines.parallel_coords.end(),
                                   {static_cast<float>(a) - 3.5f, y[a - 1], static_cast<float>(a) - 2.5f, y[a]});
      lines.segment_event.push_back(drawn);
      lines.segment_axis.push_back(static_cast<std::int8_t>(a - 1));
    }
  }
  for (std::size_t a = 0; a < kParallelAxes; ++a)
    v.parallel_axis_max_count[a] = *std::max_element(v.parallel_axis_hist[a].begin(), v.parallel_axis_hist[a].end());
  v.parallel_vertex_count = static_cast<std::int32_t>(lines.segment_event.size() * 2);
  lines.parallel_coords_c.assign(lines.segment_event.size() * 8, 0.0f);
  parallel_coordinates_recolour(v, lines);
}

void parallel_coordinates_recolour(const Visualisation& v, ParallelLines& lines) {
  const auto segments = std::min<std::size_t>(static_cast<std::size_t>(std::max(v.parallel_vertex_count, 0)) / 2,
                                              lines.segment_event.size());
  if (segments == 0 || lines.parallel_coords_c.size() < segments * 8 || lines.parallel_coords.size() < segments * 4) return;
  const std::size_t events = lines.event_y.size() / kParallelAxes;
  std::vector<std::uint8_t> inside(events, 1);
  for (std::size_t j = 0; j < events; ++j) {
    for (std::size_t a = 0; a < kParallelAxes; ++a) {
      const float y = lines.event_y[j * kParallelAxes + a];
      const auto& band = v.parallel_selection[a];  // upper, lower
      if (!(band[1] <= y && y <= band[0])) {
        inside[j] = 0;
        break;
      }
    }
  }
  const float alpha = v.parallel_alpha;
  for (std::size_t s = 0; s < segments; ++s) {
    float* c = lines.parallel_coords_c.data() + s * 8;
    const auto j = static_cast<std::size_t>(lines.segment_event[s]);
    if (j < events && inside[j]) {
      put_colour(c, lines.parallel_coords[s * 4 + 1], alpha);
      put_colour(c + 4, lines.parallel_coords[s * 4 + 3], alpha);
    } else {
      for (int k = 0; k < 2; ++k) {
        c[4 * k] = kGrey;
        c[4 * k + 1] = kGrey;
        c[4 * k + 2] = 0.0f;
        c[4 * k + 3] = alpha;
      }
    }
  }
}

namespace {

// Running population variance (divided by the count; 0 for no values).
struct RunningVariance {
  std::int64_t n = 0;
  double mean = 0, m2 = 0;
  void add(double x) {
    ++n;
    const double d = x - mean;
    mean += d / static_cast<double>(n);
    m2 += d * (x - mean);
  }
  double variance() const { return n > 0 ? m2 / static_cast<double>(n) : 0.0; }
};

void say(const NodeToNodeInputs& in, std::string line) {
  if (in.console) in.console->push_back(std::move(line));
}

void cut_paths(const NodeToNodeInputs& in, Visualisation& v) {
  const std::int32_t* marked = in.split.channel(CH_MARKED_EVENTS);
  const std::array<const std::int32_t*, 3> acc{in.split.channel(CH_ACC_X), in.split.channel(CH_ACC_Y),
                                               in.split.channel(CH_ACC_Z)};
  const std::int64_t stop = in.stop;
  const std::int32_t s = v.node_to_node_start_node;
  const std::int32_t max_length = v.node_to_node_max_length;
  std::int64_t e = in.start;
  while (e < stop - 1) {
    if (marked[e] != s) {
      ++e;
      continue;
    }
    std::vector<std::int32_t> nodes{s}, runs{1};
    std::vector<float> variances{0.0f};
    std::int32_t c = 1;
    ++e;
    // The start run follows the start node itself, so a one-event start run holds its own event
    // and the next node keeps its events.
    std::int32_t followed = s;
    bool closed = false, ended = false;
    while (c <= max_length && e <= stop && !closed) {
      std::array<RunningVariance, 3> collected{};
      // The range is tested before the event is read: the stop event is the last one read.
      while (e <= stop && marked[e] == followed) {
        ++runs.back();
        for (std::size_t k = 0; k < 3; ++k) collected[k].add(acc[k][e] / kCountsPerG);
        ++e;
      }
      variances.back() = static_cast<float>(
          (collected[0].variance() + collected[1].variance() + collected[2].variance()) / 3.0);
      if (e == stop + 1) {
        ended = true;
        break;
      }
      if (marked[e] != s && c < max_length) {
        ++c;
        followed = marked[e];
        nodes.push_back(followed);
        runs.push_back(0);
        variances.push_back(0.0f);
      } else {
        closed = true;
      }
    }
    if (closed && !ended) {
      nodes.push_back(marked[e]);
      runs.push_back(0);
      variances.push_back(0.0f);
    }
    if (nodes.size() > 1) {
      say(in, "Current seq size --> " + std::to_string(nodes.size()));
      v.node_to_node_sequences.push_back(std::move(nodes));
      v.node_to_node_run_lengths.push_back(std::move(runs));
      v.node_to_node_variances.push_back(std::move(variances));
    }
  }
}

struct PathHash {
  std::size_t operator()(const std::vector<std::int32_t>& p) const {
    std::size_t h = p.size();
    for (std::int32_t x : p) h = h * 1000003u ^ static_cast<std::uint32_t>(x);
    return h;
  }
};

void group_paths(const NodeToNodeInputs& in, Visualisation& v) {
  v.node_to_node_assigned.clear();
  v.node_to_node_unique.clear();
  v.node_to_node_sequence_unique.clear();
  v.node_to_node_unique_instances.assign(1, 0);
  const auto& paths = v.node_to_node_sequences;
  if (paths.empty()) {
    say(in, "No sequences found");
    return;
  }
  v.node_to_node_assigned.assign(paths.size(), 0);
  auto entry = [](const std::vector<std::int32_t>& path) {
    std::vector<std::int32_t> u{static_cast<std::int32_t>(path.size())};
    u.insert(u.end(), path.begin(), path.end());
    return u;
  };
  v.node_to_node_unique.push_back({1});
  v.node_to_node_unique.push_back(entry(paths[0]));
  say(in, "");
  say(in, "");
  // Unique paths are distinct, so the first equal one is the only equal one: a lookup by the path
  // finds it without comparing against every unique path before it.
  std::unordered_map<std::vector<std::int32_t>, std::int32_t, PathHash> index;
  index.emplace(paths[0], 0);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto [it, added] = index.emplace(paths[i], static_cast<std::int32_t>(v.node_to_node_unique.size() - 1));
    const auto j = static_cast<std::size_t>(it->second);
    v.node_to_node_assigned[i] = 1;
    v.node_to_node_sequence_unique.push_back(it->second);
    if (!added) {
      ++v.node_to_node_unique_instances[j];
      say(in, "Sequence (" + std::to_string(i) + ") matches unique stored sequence: " + std::to_string(j));
      continue;
    }
    say(in, "Adding new sequence --> " + std::to_string(paths[i].size()));
    v.node_to_node_unique.push_back(entry(paths[i]));
    say(in, "New sequence stored (" + std::to_string(j + 1) + ")");
    v.node_to_node_unique_instances.push_back(1);
  }
  say(in, "");
  const std::size_t unique = v.node_to_node_unique.size() - 1;
  for (std::size_t j = 0; j < unique; ++j) {
    std::string line = "Unique sequence " + std::to_string(j) + ", having " +
                       std::to_string(v.node_to_node_unique_instances[j]) + " instances --> ";
    const auto& u = v.node_to_node_unique[j + 1];
    for (std::size_t k = 1; k < u.size(); ++k) line += std::to_string(u[k]) + "  ";
    say(in, std::move(line));
  }
  say(in, "");
  say(in, "Total number of unique stored sequences: " + std::to_string(unique));
  say(in, "");
}

}  // namespace

void build_node_to_node(const NodeToNodeInputs& in, Visualisation& v) {
  v.node_to_node_start_node = std::clamp(v.node_to_node_start_node, 1, kNodeToNodeNodes);
  v.node_to_node_max_length = std::clamp(v.node_to_node_max_length, 2, kNodeToNodeNodes);
  v.node_to_node_sequences.clear();
  v.node_to_node_run_lengths.clear();
  v.node_to_node_variances.clear();
  NodeToNodeInputs r = in;
  r.start = std::max<std::int64_t>(in.start, 0);
  r.stop = std::min<std::int64_t>(in.stop, in.split.n - 1);
  if (in.split.graph_data == nullptr) r.stop = -1;

  std::array<std::int64_t, kNodeToNodeNodes> count{};
  for (std::int64_t e = r.start; e <= r.stop; ++e) {
    const std::int32_t m = in.split.at(CH_MARKED_EVENTS, e);
    if (m >= 1 && m <= kNodeToNodeNodes) ++count[static_cast<std::size_t>(m - 1)];
  }
  for (int k = 0; k < kNodeToNodeNodes; ++k) say(r, std::to_string(k) + " --> " + std::to_string(count[static_cast<std::size_t>(k)]));
  if (!v.node_to_node_start_set) {
    const auto first = std::find_if(count.begin(), count.end(), [](std::int64_t c) { return c > 0; });
    if (first != count.end()) v.node_to_node_start_node = static_cast<std::int32_t>(first - count.begin()) + 1;
    v.node_to_node_start_set = true;
  }
  say(r, "Begin sequencing...");
  if (r.stop >= r.start) cut_paths(r, v);
  group_paths(r, v);
}

}  // namespace trevant
