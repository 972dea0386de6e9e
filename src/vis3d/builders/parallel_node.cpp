#include "vis3d/builders/parallel_node.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Sums of one axis's whole acceleration counts over a run: exact, so the variance is as exact as
// one division makes it.
struct CountVariance {
  __extension__ using Wide = __int128;  // the squares of any int32 counts of a split
  std::int64_t n = 0, sum = 0;
  Wide squares = 0;
  void add(std::int64_t x) {
    ++n;
    sum += x;
    squares += x * x;
  }
  // n^2 times the variance; 64 bits hold it while n < 2^16 and the squares < 2^46.
  double scaled_spread() const {
    if (n < (std::int64_t{1} << 16) && squares < (Wide{1} << 46))
      return static_cast<double>(n * static_cast<std::int64_t>(squares) - sum * sum);
    return static_cast<double>(static_cast<Wide>(n) * squares - static_cast<Wide>(sum) * sum);
  }
};

// The mean of the three axes' variances, in g squared (one division for the three).
double mean_variance(const std::array<CountVariance, 3>& a) {
  const std::int64_t n = a[0].n;
  if (n == 0) return 0.0;
  const double spread = a[0].scaled_spread() + a[1].scaled_spread() + a[2].scaled_spread();
  return spread / (3.0 * static_cast<double>(n) * static_cast<double>(n) * kCountsPerG * kCountsPerG);
}

void say(const NodeToNodeInputs& in, std::string line) {
  if (in.console) in.console->push_back(std::move(line));
}

// A console line of a text and a count, out of line: the build's loops print only on request.
[[gnu::noinline]] void say_count(const NodeToNodeInputs& in, const char* text, std::size_t count) {
  say(in, text + std::to_string(count));
}

// Entry `used` of a list of lists, emptied; its storage from the build before is kept (a rebuild
// then allocates nothing for entries that fit where the last ones were), a new entry gets `room`.
// A new entry is made out of line: the build's loops then keep their values in registers.
template <typename T>
[[gnu::noinline]] void new_entry(std::vector<std::vector<T>>& list, std::size_t room) {
  list.emplace_back().reserve(room);
}
template <typename T>
std::vector<T>& empty_entry(std::vector<std::vector<T>>& list, std::size_t used, std::size_t room) {
  if (used == list.size()) new_entry(list, room);
  std::vector<T>& entry = list[used];
  entry.clear();
  return entry;
}

// A path's key, the same for equal paths. When the path has at most 11 nodes, each 0 ... 31 (node
// values are 1 ... 20, and the default length gives 6 nodes), the key is exact: the nodes 5 bits
// each then the node count, equal only for equal paths. Otherwise it is a hash of the nodes with
// the top bit set, and equal keys still need the nodes compared.
struct PathKey {
  using Bits = std::uint64_t;
  static constexpr Bits kHashed = Bits{1} << 63;
  static constexpr std::size_t kExactNodes = 11;  // and the count: 60 bits
  Bits packed = 0;
  std::uint32_t wide = 0;  // not 0 when a node is outside 0 ... 31
  void add(std::int32_t node) {
    packed = (packed << 5) | (static_cast<std::uint32_t>(node) & 31u);
    wide |= static_cast<std::uint32_t>(node) >> 5;
  }
  Bits finish(const std::vector<std::int32_t>& nodes) const {
    if (wide == 0 && nodes.size() <= kExactNodes) return (packed << 5) | nodes.size();
    std::uint64_t h = nodes.size();
    for (const std::int32_t node : nodes) h = (h ^ static_cast<std::uint32_t>(node)) * 0x9E3779B97F4A7C15ull;
    return kHashed | (h ^ (h >> 29));
  }
};

// A key mixed: its low bits are where the key's probe starts in the table.
std::uint64_t key_hash(PathKey::Bits key) {
  const std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 31);
}

// The build's working arrays. They are kept by the thread between builds: at a million events
// they run to megabytes, and fresh pages for them on every rebuild cost more than the grouping.
struct NodeScratch {
  std::vector<std::uint64_t> starts;   // per event of the range, a bit: its value is the start node
  std::vector<std::uint64_t> changes;  // per event of the range, a bit: its value differs from the one before
  std::vector<PathKey::Bits> keys;       // per path, its key
  // A run of two events or more: its path and node, and its events from ... to - 1.
  struct LongRun {
    std::uint32_t path, node;
    std::int64_t from, to;
  };
  std::vector<LongRun> long_runs;
  // The table of unique paths: per slot a key (0 for an empty slot; no path has key 0) and the
  // number of the unique path with that key.
  std::vector<PathKey::Bits> table_keys;
  std::vector<std::int32_t> table_unique;
};

NodeScratch& node_scratch() {
  thread_local NodeScratch s;
  return s;
}

// Bit k of the result: p[k] equals value (kSame false) or p[k] equals p[k - 1] (kSame true), for k
// below count (at most 64).
template <bool kSame>
std::uint64_t equal_bits(const std::int32_t* p, std::int32_t value, std::int64_t count) {
  std::uint64_t bits = 0;
  std::int64_t k = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(value);
  for (; k + 4 <= count; k += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i y = kSame ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 1)) : v;
    bits |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y)))) << k;
  }
#endif
  for (; k < count; ++k) bits |= static_cast<std::uint64_t>(p[k] == (kSame ? p[k - 1] : value)) << k;
  return bits;
}

// The first set bit at or after bit i; the caller has set a bit there or later.
std::int64_t next_set(const std::vector<std::uint64_t>& bits, std::int64_t i) {
  auto w = static_cast<std::size_t>(i >> 6);
  std::uint64_t x = bits[w] & (~std::uint64_t{0} << (i & 63));
  while (x == 0) x = bits[++w];
  return static_cast<std::int64_t>(w * 64) + std::countr_zero(x);
}

// Marks the events first ... last of the range as bits 0 ... last - first: where the value is the
// start node, and where it differs from the event before (bit 0 always). Bit start_limit - first
// of the start bits and bit last - first + 1 of the change bits are set as well, so next_set
// stops there at the latest. The paths are then found from the bits
// (a count of trailing zeros per run) rather than by a branch per event, which mispredicts on runs
// often a single event long.
void mark_runs(const std::int32_t* marked, std::int64_t first, std::int64_t last, std::int32_t s,
               std::int64_t start_limit, NodeScratch& scratch) {
  const std::int64_t count = last - first + 1;
  const auto words = static_cast<std::size_t>(count / 64 + 2);
  scratch.starts.assign(words, 0);
  scratch.changes.assign(words, 0);
  for (std::int64_t i = 0; i < count; i += 64) {
    const std::int64_t k = std::min<std::int64_t>(64, count - i);
    const auto w = static_cast<std::size_t>(i >> 6);
    scratch.starts[w] = equal_bits<false>(marked + first + i, s, k);
    if (i == 0)
      scratch.changes[w] = ~(equal_bits<true>(marked + first + 1, 0, k - 1) << 1);
    else
      scratch.changes[w] = ~equal_bits<true>(marked + first + i, 0, k);
  }
  // Bits past the range are clear but for the stops.
  if (const std::int64_t tail = count & 63; tail != 0)
    scratch.changes[static_cast<std::size_t>(count >> 6)] &= (std::uint64_t{1} << tail) - 1;
  const auto put = [](std::vector<std::uint64_t>& bits, std::int64_t i) {
    bits[static_cast<std::size_t>(i >> 6)] |= std::uint64_t{1} << (i & 63);
  };
  put(scratch.starts, std::max<std::int64_t>(start_limit - first, 0));
  put(scratch.changes, count);
}

// The sums of one axis's counts over events first ... last - 1.
CountVariance axis_sums(const std::int32_t* a, std::int64_t first, std::int64_t last) {
  CountVariance c;
  for (std::int64_t e = first; e < last; ++e) c.add(a[e]);
  return c;
}

// The mean acceleration variance of events first ... last - 1 (two or more; one event's variance is
// exactly 0).
float run_variance(const std::array<const std::int32_t*, 3>& acc, std::int64_t first, std::int64_t last) {
  return static_cast<float>(
      mean_variance({axis_sums(acc[0], first, last), axis_sums(acc[1], first, last), axis_sums(acc[2], first, last)}));
}

// The paths that start at the start node (see build_node_to_node), each path's key in
// scratch.keys. A path holds at most max_length + 1 nodes. A node's run is found whole from the
// bits of mark_runs; the variances of runs of two events or more are taken once the paths are cut.
void cut_paths(const NodeToNodeInputs& in, Visualisation& v, NodeScratch& scratch) {
  std::size_t used = 0;
  if (in.stop >= in.start) {
    const std::int64_t first = in.start;
    const std::int32_t* marked = in.split.channel(CH_MARKED_EVENTS) + first;
    const std::array<const std::int32_t*, 3> acc{in.split.channel(CH_ACC_X) + first, in.split.channel(CH_ACC_Y) + first,
                                                 in.split.channel(CH_ACC_Z) + first};
    // Event numbers from here on count from the range's first event. The range is tested before an
    // event is read: the stop event is the last one read, and no path starts in the last two.
    const std::int64_t end = in.stop + 1 - first;
    const std::int64_t last_start = in.stop - 1 - first;
    const std::int32_t s = v.node_to_node_start_node;
    const std::int32_t max_length = v.node_to_node_max_length;
    mark_runs(in.split.channel(CH_MARKED_EVENTS), first, in.stop, s, in.stop - 1, scratch);
    const auto room = static_cast<std::size_t>(max_length) + 1;
    // A node's variance is 0 for a run of one event (most runs, where values change often); runs
    // of two events or more are noted, without a branch, and their variances taken after the cut.
    std::vector<NodeScratch::LongRun>& long_runs = scratch.long_runs;
    std::size_t noted = 0;
    const auto note = [&](std::size_t node, std::int64_t from, std::int64_t to) {
      long_runs[noted] = {static_cast<std::uint32_t>(used), static_cast<std::uint32_t>(node), from, to};
      noted += static_cast<std::size_t>(to - from >= 2);
    };
    std::int64_t e = 0;
    while (e < last_start) {
      e = next_set(scratch.starts, e);
      if (e >= last_start) break;
      if (long_runs.size() < noted + room) long_runs.resize(2 * (noted + room));
      const std::size_t noted_before = noted;
      // The path is written straight into its entries; one that ends up with a single node is
      // overwritten by the next.
      std::vector<std::int32_t>& nodes = empty_entry(v.node_to_node_sequences, used, room);
      std::vector<std::int32_t>& runs = empty_entry(v.node_to_node_run_lengths, used, room);
      std::vector<float>& variances = empty_entry(v.node_to_node_variances, used, room);
      // The start run follows the start node itself, so a one-event start run holds its own event
      // and the next node keeps its events; the run's first event is not in its variance.
      std::int64_t next = next_set(scratch.changes, e + 1);
      nodes.push_back(s);
      runs.push_back(static_cast<std::int32_t>(next - e));
      variances.push_back(0.0f);
      note(0, e + 1, next);
      PathKey key;
      key.add(s);
      e = next;
      // A node after the start node: its run starts at e, whose value it has.
      while (e < end && marked[e] != s && static_cast<std::int32_t>(nodes.size()) < max_length) {
        next = next_set(scratch.changes, e + 1);
        nodes.push_back(marked[e]);
        runs.push_back(static_cast<std::int32_t>(next - e));
        variances.push_back(0.0f);
        note(nodes.size() - 1, e, next);
        key.add(marked[e]);
        e = next;
      }
      // Closed by the return to the start node or by the length: the event's node terminates the
      // path, and the next search starts at it. A path running to the end of the range has none.
      if (e < end) {
        nodes.push_back(marked[e]);
        runs.push_back(0);
        variances.push_back(0.0f);
        key.add(marked[e]);
      }
      if (nodes.size() > 1) {
        if (in.console) say_count(in, "Current seq size --> ", nodes.size());
        scratch.keys.push_back(key.finish(nodes));
        ++used;
      } else {
        noted = noted_before;  // the path is not kept
      }
    }
    // The acceleration of the long runs, in the order of their events, fetched kAhead runs ahead.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < noted; ++k) {
      if (k + kAhead < noted)
        for (const std::int32_t* a : acc) __builtin_prefetch(a + long_runs[k + kAhead].from);
      const NodeScratch::LongRun& r = long_runs[k];
      v.node_to_node_variances[r.path][r.node] = run_variance(acc, r.from, r.to);
    }
  }
  v.node_to_node_sequences.resize(used);
  v.node_to_node_run_lengths.resize(used);
  v.node_to_node_variances.resize(used);
}

// A path and a unique path's entry (its length, then its nodes) hold the same nodes. Only paths
// with hashed keys need it: out of line, so the table's probe keeps its values in registers.
[[gnu::noinline]] bool same_nodes(const std::vector<std::int32_t>& path, const std::vector<std::int32_t>& entry) {
  return entry.size() == path.size() + 1 && std::equal(path.begin(), path.end(), entry.begin() + 1);
}

void group_paths(const NodeToNodeInputs& in, Visualisation& v, NodeScratch& scratch) {
  const std::vector<PathKey::Bits>& keys = scratch.keys;
  v.node_to_node_assigned.clear();
  v.node_to_node_sequence_unique.clear();
  v.node_to_node_unique_instances.assign(1, 0);
  const auto& paths = v.node_to_node_sequences;
  auto& unique = v.node_to_node_unique;
  if (paths.empty()) {
    unique.clear();
    say(in, "No sequences found");
    return;
  }
  v.node_to_node_assigned.assign(paths.size(), 1);
  v.node_to_node_sequence_unique.reserve(paths.size());
  // Entry 0 stands for nothing; entry j + 1 is unique path j, its length then its nodes, written
  // when the unique path is found.
  const std::int32_t placeholder = 1;
  empty_entry(unique, 0, 1).push_back(placeholder);
  const auto room = static_cast<std::size_t>(v.node_to_node_max_length) + 2;
  std::size_t unique_count = 0;
  const auto add_unique = [&](std::size_t i) {
    std::vector<std::int32_t>& entry = empty_entry(unique, ++unique_count, room);
    entry.push_back(static_cast<std::int32_t>(paths[i].size()));
    entry.insert(entry.end(), paths[i].begin(), paths[i].end());
  };
  say(in, "");
  say(in, "");
  // Unique paths are distinct, so the first equal one is the only equal one: an open-addressed
  // table of unique paths by their keys finds it without comparing against every unique path
  // before it. A probe reads the key in the slot; only hashed keys need the nodes compared. At
  // most three slots in four are taken.
  const std::size_t mask = std::bit_ceil(paths.size() + paths.size() / 3 + 2) - 1;
  std::vector<PathKey::Bits>& table_keys = scratch.table_keys;
  std::vector<std::int32_t>& table_unique = scratch.table_unique;
  table_keys.assign(mask + 1, 0);
  table_unique.resize(mask + 1);
  const auto slot_of = [&](std::size_t i) {
    const PathKey::Bits key = keys[i];
    std::size_t at = key_hash(key) & mask;
    for (;; at = (at + 1) & mask) {
      if (table_keys[at] == 0) return at;
      if (table_keys[at] != key) continue;
      if ((key & PathKey::kHashed) == 0) return at;
      if (same_nodes(paths[i], unique[static_cast<std::size_t>(table_unique[at]) + 1])) return at;
    }
  };
  // Path 0 is unique path 0 (and in the loop matches it).
  add_unique(0);
  const std::size_t first_slot = slot_of(0);
  table_keys[first_slot] = keys[0];
  table_unique[first_slot] = 0;
  // The table is far bigger than the cache and read at random: the slot of the path kAhead on is
  // fetched ahead, and the nodes of that path (read when it is a new unique path).
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i + kAhead < paths.size()) {
      const std::size_t ahead = key_hash(keys[i + kAhead]) & mask;
      __builtin_prefetch(&table_keys[ahead]);
      __builtin_prefetch(&table_unique[ahead]);
      __builtin_prefetch(paths[i + kAhead].data());
    }
    const std::size_t at = slot_of(i);
    if (table_keys[at] != 0) {
      const std::int32_t j = table_unique[at];
      v.node_to_node_sequence_unique.push_back(j);
      ++v.node_to_node_unique_instances[static_cast<std::size_t>(j)];
      if (in.console) say(in, "Sequence (" + std::to_string(i) + ") matches unique stored sequence: " + std::to_string(j));
      continue;
    }
    const auto j = static_cast<std::int32_t>(unique_count);
    table_keys[at] = keys[i];
    table_unique[at] = j;
    v.node_to_node_sequence_unique.push_back(j);
    if (in.console) say(in, "Adding new sequence --> " + std::to_string(paths[i].size()));
    add_unique(i);
    if (in.console) say(in, "New sequence stored (" + std::to_string(j + 1) + ")");
    v.node_to_node_unique_instances.push_back(1);
  }
  const std::size_t entries = unique_count + 1;
  unique.resize(entries);
  say(in, "");
  const std::size_t count = entries - 1;
  if (in.console)
    for (std::size_t j = 0; j < count; ++j) {
      std::string line = "Unique sequence " + std::to_string(j) + ", having " +
                         std::to_string(v.node_to_node_unique_instances[j]) + " instances --> ";
      const auto& u = unique[j + 1];
      for (std::size_t k = 1; k < u.size(); ++k) line += std::to_string(u[k]) + "  ";
      say(in, std::move(line));
    }
  say(in, "");
  say(in, "Total number of unique stored sequences: " + std::to_string(count));
  say(in, "");
}

}  // namespace

void build_node_to_node(const NodeToNodeInputs& in, Visualisation& v) {
  v.node_to_node_start_node = std::clamp(v.node_to_node_start_node, 1, kNodeToNodeNodes);
  v.node_to_node_max_length = std::clamp(v.node_to_node_max_length, 2, kNodeToNodeNodes);
  NodeToNodeInputs r = in;
  r.start = std::max<std::int64_t>(in.start, 0);
  r.stop = std::min<std::int64_t>(in.stop, in.split.n - 1);
  if (in.split.graph_data == nullptr) r.stop = -1;

  // The events of each node value, for the console and for choosing the start node: not counted
  // when neither needs them. Values outside 1 ... 20 go to slot 0, so the count has no branch.
  if (in.console || !v.node_to_node_start_set) {
    std::array<std::int64_t, kNodeToNodeNodes + 1> all{};
    const std::int32_t* marked = r.stop >= r.start ? in.split.channel(CH_MARKED_EVENTS) : nullptr;
    for (std::int64_t e = r.start; e <= r.stop; ++e) {
      const std::int32_t m = marked[e];
      ++all[static_cast<std::size_t>(m >= 1 && m <= kNodeToNodeNodes ? m : 0)];
    }
    const auto count = std::span(all).subspan(1);
    for (int k = 0; k < kNodeToNodeNodes; ++k) say(r, std::to_string(k) + " --> " + std::to_string(count[static_cast<std::size_t>(k)]));
    if (!v.node_to_node_start_set) {
      const auto first = std::find_if(count.begin(), count.end(), [](std::int64_t c) { return c > 0; });
      if (first != count.end()) v.node_to_node_start_node = static_cast<std::int32_t>(first - count.begin()) + 1;
      v.node_to_node_start_set = true;
    }
  }
  say(r, "Begin sequencing...");
  NodeScratch& scratch = node_scratch();
  scratch.keys.clear();
  cut_paths(r, v, scratch);  // an empty range empties the lists
  group_paths(r, v, scratch);
}

}  // namespace trevant
