/*
 * Builds the facet sphere for a spherical histogram, gives each event's 3-vector to a facet, sums
 * per-facet measures into layers and writes them out as text. facet_geometry lays out the rings
 * and facets, then build_cell_index records, for each cube-map cell, every facet that could accept
 * a vector inside that cell, using facets_near. facet_of tries only those candidates, in ascending
 * order, so it returns the same facet as facet_of_brute_force. assign_facets runs facet_of over a
 * range of events. The two fill functions take a facet-per-event callback, sum through sum_layers,
 * then normalise each layer and its log copy; dubai_export_text reads those arrays back.
 */
#include "vis3d/builders/sky_sphere.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "app/channels.h"

namespace trevant {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegrees = kPi / 180.0;
// Candidate windows are widened by this much (radians), so that rounding never drops a facet the
// exact test would accept; the exact test then decides.
constexpr double kWindowMargin = 1e-9;

double length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// Reads channels c, c + 1 and c + 2 as one X, Y, Z triple, less an optional offset, scaled down by
// 4096.
std::array<double, 3> triple(const SplitView& s, int c, std::int64_t i, double ox = 0, double oy = 0, double oz = 0) {
  return {(s.at(c, i) - ox) / 4096.0, (s.at(c + 1, i) - oy) / 4096.0, (s.at(c + 2, i) - oz) / 4096.0};
}

// Declared here because facet_geometry calls it, and its definition sits in the later anonymous
// namespace beside its helpers.
void build_cell_index(FacetGeometry& g);

}  // namespace

int held_sky_resolution(int resolution) { return std::clamp(resolution, kSkyResolutionMin, kSkyResolutionMax); }

// Repeats facet_geometry's loop exactly, with t computed from the ring index and the same
// truncation, so the counts agree. For example, R = 4 gives t = pi/4 and 3pi/4 (5pi/4 ends the
// loop), each with int(4 x 0.707) = 2 facets, so 4 in all.
std::int32_t sky_facet_count(int resolution) {
  const int r = held_sky_resolution(resolution);
  std::int32_t facets = 0;
  for (int ring = 0;; ++ring) {
    const double t = kPi / r + ring * (kTwoPi / r);
    if (!(t < kPi)) break;
    facets += static_cast<std::int32_t>(r * std::sin(t));
  }
  return facets;
}

FacetGeometry facet_geometry(int resolution) {
  FacetGeometry g;
  const int r = held_sky_resolution(resolution);
  g.resolution = r;
  // For R up to 6, 2pi/R exceeds 1 and asin would fail, so s is capped at 1. That gives an
  // acceptance of pi/2, and cos_acceptance is set to exactly 0, so any vector with a positive dot
  // product is accepted. R = 7 gives asin(0.898), about 1.12 rad.
  const double s = std::min(kTwoPi / r, 1.0);
  g.acceptance = std::asin(s);
  g.cos_acceptance = s >= 1.0 ? 0.0 : std::cos(g.acceptance);
  const double step = kTwoPi / r;
  for (int ring = 0;; ++ring) {
    const double t = kPi / r + ring * step;
    if (!(t < kPi)) break;
    const auto n = static_cast<std::int32_t>(r * std::sin(t));
    g.ring_polar.push_back(t);
    g.ring_sin.push_back(std::sin(t));
    g.ring_cos.push_back(std::cos(t));
    g.ring_facets.push_back(n);
    // Pushed before this ring's facets are appended, so it holds the number of the ring's first
    // facet.
    g.ring_first.push_back(g.facets());
    // Guards against division by zero if a ring truncates to no facets; such a ring is still
    // recorded.
    const double a_step = n > 0 ? kTwoPi / n : 0.0;
    for (std::int32_t k = 0; k < n; ++k) {
      const double a = k * a_step;
      // cos(t - pi) = -cos t, so ring 0 points toward negative x, and the three components have
      // unit length.
      g.direction.push_back(std::cos(t - kPi));
      g.direction.push_back(std::sin(t) * std::cos(a));
      g.direction.push_back(std::sin(t) * std::sin(a));
      g.facet_ring.push_back(ring);
    }
  }
  build_cell_index(g);
  return g;
}

bool FacetGeometry::accepts(std::int32_t f, double x, double y, double z) const {
  const double len = length(x, y, z);
  // Zero, NaN or infinite lengths are rejected here. The five-argument form then compares the dot
  // product with cos_acceptance x len, which avoids dividing by the length.
  if (!(len > 0) || !std::isfinite(len)) return false;
  return accepts(f, x, y, z, len);
}

std::array<double, 3> orientation_direction(double pitch_degrees, double heading_degrees) {
  const double p = pitch_degrees * kDegrees, h = heading_degrees * kDegrees;
  // (1, 0, 0) about z by p: (cos p, sin p, 0); about y by h: x'' = x' cos h, z'' = x' sin h.
  const double xp = std::cos(p);
  // For example, pitch 0 and heading 90 give roughly (0, 0, 1).
  return {xp * std::cos(h), std::sin(p), xp * std::sin(h)};
}

std::array<double, 3> sky_vector(const SplitView& split, int which, const MagnetometerOffsets& mag, std::int64_t i,
                                 bool legacy_list) {
  // In the legacy list, 4 to 7 select the fly-wire channels through kFly, and 8 is renumbered to 4
  // so that it reaches the orientation case. An unknown index gives the zero vector, which no
  // facet accepts.
  if (legacy_list && which >= 4 && which <= 7) {
    static constexpr int kFly[4] = {CH_FLY1_ACC_X, CH_FLY2_ACC_X, CH_FLY1_ACC_SMOOTH_X, CH_FLY2_ACC_SMOOTH_X};
    return triple(split, kFly[which - 4], i);
  }
  if (legacy_list && which == 8) which = 4;
  switch (which) {
    case 0: return triple(split, CH_ACC_X, i);
    case 1: return triple(split, CH_ACC_STATIC_X, i);
    case 2: return triple(split, CH_MAG_X, i, mag.x, mag.y, mag.z);
    case 3: return triple(split, CH_MAG_SMOOTH_X, i);
    // Pitch is stored times 500 and heading times 4096; both are turned into degrees here.
    case 4: return orientation_direction(split.at(CH_PITCH, i) / 500.0, split.at(CH_HEADING, i) / 4096.0);
    default: return {0, 0, 0};
  }
}

std::int32_t facet_of_brute_force(const FacetGeometry& g, double x, double y, double z) {
  const double len = length(x, y, z);
  if (!(len > 0) || !std::isfinite(len)) return -1;
  for (std::int32_t f = 0; f < g.facets(); ++f)
    if (g.accepts(f, x, y, z, len)) return f;
  return -1;
}

void assign_facets_brute_force(const FacetGeometry& g, std::span<const double> vectors, std::span<std::int32_t> facet) {
  const std::size_t n = std::min(vectors.size() / 3, facet.size());
  std::fill_n(facet.begin(), n, -1);
  // Loops facet first: each facet is tried only on events still at -1. Because facets ascend, each
  // event keeps its lowest accepting facet, the same as facet_of_brute_force, at a cost of facets
  // x events tests.
  for (std::int32_t f = 0; f < g.facets(); ++f)
    for (std::size_t i = 0; i < n; ++i)
      if (facet[i] < 0 && g.accepts(f, vectors[3 * i], vectors[3 * i + 1], vectors[3 * i + 2])) facet[i] = f;
}

namespace {

// Every facet whose direction lies within `half` (radians) of the unit vector (x, y, z), and a few
// just beyond it: per ring only the azimuths that can be that close are looked at.
void facets_near(const FacetGeometry& g, double x, double y, double z, double half, std::vector<std::int32_t>& out) {
  // The polar angle is measured from negative x, matching direction[0] = -cos t, so cos theta = -x
  // for a unit vector. The clamp absorbs rounding.
  const double cos_theta = std::clamp(-x, -1.0, 1.0);
  const double theta = std::acos(cos_theta);
  const double sin_theta = std::sqrt(std::max(0.0, 1.0 - cos_theta * cos_theta));
  // The azimuth uses the y and z components, as the facet directions do, and is moved into [0,
  // 2pi) to match the facet azimuths.
  double phi = std::atan2(z, y);
  if (phi < 0) phi += kTwoPi;
  const int r = g.resolution;
  const double step = kTwoPi / r, first_t = kPi / r;
  const double cos_half = std::cos(std::min(half, kPi));
  // A ring can only be within half if |t - theta| <= half. For example, R = 8 with theta = pi/2
  // and half = 0.3 gives ring_lo = ceil(1.117) = 2 and ring_hi = floor(1.882) = 1, so no ring is
  // visited; rings 1 and 2 lie 0.393 away.
  const int ring_lo = std::max(0, static_cast<int>(std::ceil((theta - half - first_t) / step)));
  const int ring_hi = std::min(g.rings() - 1, static_cast<int>(std::floor((theta + half - first_t) / step)));
  for (int ring = ring_lo; ring <= ring_hi; ++ring) {
    const std::int32_t n = g.ring_facets[static_cast<std::size_t>(ring)];
    if (n == 0) continue;
    const double st = g.ring_sin[static_cast<std::size_t>(ring)], ct = g.ring_cos[static_cast<std::size_t>(ring)];
    // cos(angle) = cos t cos theta + sin t sin theta cos(a - phi) above cos(half): |a - phi| below
    // acos(q).
    const double denom = st * sin_theta;
    // Stays at the whole ring when the event or the ring sits on the axis (denom near 0), because
    // there every azimuth is at the same angle.
    std::int64_t k_lo = 0, k_hi = n - 1;
    if (denom > 1e-12) {
      const double q = (cos_half - ct * cos_theta) / denom;
      // q above 1 means even the azimuth nearest phi is farther than half, so the ring is skipped.
      // The 1e-9 tolerance keeps borderline rings.
      if (q > 1.0 + 1e-9) continue;
      // q at or below -1 means every azimuth is within half, so the whole ring is kept.
      if (q > -1.0) {
        const double window = std::acos(std::min(q, 1.0)) + kWindowMargin;
        const double a_step = kTwoPi / n;
        // The k bounds may fall below 0 or reach n or beyond; the push below wraps them into [0,
        // n).
        k_lo = static_cast<std::int64_t>(std::ceil((phi - window) / a_step));
        k_hi = static_cast<std::int64_t>(std::floor((phi + window) / a_step));
        // A window covering the whole circle would push some facets twice, so it is reduced to the
        // ring once.
        if (k_hi - k_lo + 1 >= n) k_lo = 0, k_hi = n - 1;
      }
    }
    for (std::int64_t k = k_lo; k <= k_hi; ++k)
      out.push_back(g.ring_first[static_cast<std::size_t>(ring)] + static_cast<std::int32_t>(((k % n) + n) % n));
  }
}

// The cube-map cell of a non-zero vector: the face of its largest component, then the gnomonic
// coordinates of the other two in `cells` steps each.
inline int cube_cell(double x, double y, double z, int cells) {
  const double ax = std::abs(x), ay = std::abs(y), az = std::abs(z);
  int face;
  double m, u, v;
  // Ties go to x, then y. Faces are 0 +x, 1 -x, 2 +y, 3 -y, 4 +z and 5 -z, the numbering
  // cube_point and build_cell_index also use.
  if (ax >= ay && ax >= az) face = x > 0 ? 0 : 1, m = ax, u = y, v = z;
  else if (ay >= az) face = y > 0 ? 2 : 3, m = ay, u = x, v = z;
  else face = z > 0 ? 4 : 5, m = az, u = x, v = y;
  // Maps u/m in [-1, 1] onto [0, cells); the clamp keeps u/m = 1 in the last cell. For example,
  // cells = 4 and u/m = 0.3 give int(2.6) = 2.
  const int i = std::clamp(static_cast<int>((u / m + 1.0) * 0.5 * cells), 0, cells - 1);
  const int j = std::clamp(static_cast<int>((v / m + 1.0) * 0.5 * cells), 0, cells - 1);
  return (face * cells + i) * cells + j;
}

// The direction of face f at gnomonic coordinates (u, v), as a unit vector.
std::array<double, 3> cube_point(int face, double u, double v) {
  std::array<double, 3> d{};
  // Even faces lie on the positive axis and odd faces on the negative one, matching cube_cell.
  const double s = face % 2 == 0 ? 1.0 : -1.0;
  if (face < 2) d = {s, u, v};
  else if (face < 4) d = {u, s, v};
  else d = {u, v, s};
  const double l = length(d[0], d[1], d[2]);
  return {d[0] / l, d[1] / l, d[2] / l};
}

// For every cube-map cell the facets, lowest first, that an event inside it could fall in: those
// within the acceptance angle plus the cell's own radius (centre to its farthest corner) of the
// cell's centre. An event's first accepting facet is then the first of its cell's list that
// accepts it.
void build_cell_index(FacetGeometry& g) {
  // For example, R = 9 gives 3, raised to 4, and R = 415 gives 139, lowered to 128.
  const int cells = std::clamp((g.resolution + 2) / 3, 4, 128);
  g.cube_cells = cells;
  const int total = 6 * cells * cells;
  // Uses a compressed layout: entry c + 1 is written once cell c's facets have been appended, and
  // entry 0 stays 0. The loops visit cells in the same order as cube_cell's index formula, so the
  // entries come out in sequence.
  g.cell_start.assign(static_cast<std::size_t>(total) + 1, 0);
  g.cell_facets.clear();
  std::vector<std::int32_t> near;
  for (int face = 0; face < 6; ++face)
    for (int i = 0; i < cells; ++i)
      for (int j = 0; j < cells; ++j) {
        const double u0 = -1.0 + 2.0 * i / cells, u1 = -1.0 + 2.0 * (i + 1) / cells;
        const double v0 = -1.0 + 2.0 * j / cells, v1 = -1.0 + 2.0 * (j + 1) / cells;
        const auto c = cube_point(face, (u0 + u1) / 2, (v0 + v1) / 2);
        double radius = 0;
        for (const auto& [u, v] : {std::pair{u0, v0}, std::pair{u0, v1}, std::pair{u1, v0}, std::pair{u1, v1}}) {
          const auto k = cube_point(face, u, v);
          radius = std::max(radius, std::acos(std::clamp(c[0] * k[0] + c[1] * k[1] + c[2] * k[2], -1.0, 1.0)));
        }
        near.clear();
        // Any vector in the cell lies within radius of c, and any facet accepting it lies within
        // acceptance of that vector. So every such facet is within acceptance + radius of c; 1e-7
        // adds slack for rounding.
        facets_near(g, c[0], c[1], c[2], g.acceptance + radius + 1e-7, near);
        // facets_near emits facets ring by ring with wrapped azimuths, so a ring's higher numbers
        // can come first. Sorting restores lowest-first order, which facet_of relies on to return
        // the first accepting facet, and unique drops any repeat.
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        g.cell_facets.insert(g.cell_facets.end(), near.begin(), near.end());
        g.cell_start[static_cast<std::size_t>((face * cells + i) * cells + j) + 1] =
            static_cast<std::int32_t>(g.cell_facets.size());
      }
}

}  // namespace

std::int32_t facet_of(const FacetGeometry& g, double x, double y, double z) {
  const double len = length(x, y, z);
  // cube_cells of 0 means the geometry was not built by facet_geometry and has no index.
  if (!(len > 0) || !std::isfinite(len) || g.cube_cells == 0) return -1;
  const auto cell = static_cast<std::size_t>(cube_cell(x, y, z, g.cube_cells));
  const std::int32_t* f = g.cell_facets.data();
  for (std::int32_t k = g.cell_start[cell], end = g.cell_start[cell + 1]; k < end; ++k)
    if (g.accepts(f[k], x, y, z, len)) return f[k];
  return -1;
}

bool assign_facets(const FacetGeometry& g, const std::function<std::array<double, 3>(std::int64_t)>& vector_of,
                   std::int64_t first, std::int64_t last, std::span<std::int32_t> facet, const FacetProgress& progress,
                   std::int64_t progress_every) {
  // The range is clipped to the facet span, so an empty or inverted range does nothing and returns
  // true.
  last = std::min<std::int64_t>(last, static_cast<std::int64_t>(facet.size()) - 1);
  first = std::max<std::int64_t>(first, 0);
  const std::int64_t total = std::max<std::int64_t>(last - first + 1, 0);
  for (std::int64_t i = first; i <= last; ++i) {
    // Progress is never reported at the first event; after that it is reported each time
    // progress_every events are done. On a false result the entries from i on are left as they
    // were.
    if (progress && progress_every > 0 && (i - first) % progress_every == 0 && i > first &&
        !progress(i - first, total))
      return false;
    const auto v = vector_of(i);
    facet[static_cast<std::size_t>(i)] = facet_of(g, v[0], v[1], v[2]);
  }
  return true;
}

namespace {

// The 13 measures of one event (layer 0 the count); the legacy list stops at 12 with the work
// channels signed and over 4096.
void event_measures(const SkyLayerInputs& in, std::int64_t i, bool legacy, double m[13]) {
  const SplitView& s = in.split;
  auto len = [&](int c, double ox, double oy, double oz) {
    return length((s.at(c, i) - ox) / 4096.0, (s.at(c + 1, i) - oy) / 4096.0, (s.at(c + 2, i) - oz) / 4096.0);
  };
  // Layer 0 adds 1 per event, so it holds the event count.
  m[0] = 1;
  m[1] = len(CH_ACC_X, 0, 0, 0);
  m[2] = len(CH_ACC_STATIC_X, 0, 0, 0);
  m[3] = len(CH_MAG_X, in.mag.x, in.mag.y, in.mag.z);
  m[4] = len(CH_MAG_SMOOTH_X, 0, 0, 0);
  m[5] = s.at(CH_VEDBA, i) / 4096.0;
  m[6] = s.at(CH_ODBA, i) / 4096.0;
  m[7] = s.at(CH_VESBA, i) / 4096.0;
  m[8] = s.at(CH_VESBA_PLUS, i) / 4096.0;
  // In the legacy list the work channels stay signed and are taken over 4096, and m[12] is unused
  // because only 12 layers are summed.
  if (legacy) {
    m[9] = s.at(CH_OSPHERE_WORK1, i) / 4096.0;
    m[10] = s.at(CH_OSPHERE_WORK2, i) / 4096.0;
    m[11] = s.at(CH_OSPHERE_WORK3, i) / 4096.0;
    m[12] = 0;
  } else {
    // The first work channel and roll are scaled over 500, the others over 4096, and all are taken
    // as absolute values.
    m[9] = std::abs(s.at(CH_OSPHERE_WORK1, i) / 500.0);
    m[10] = std::abs(s.at(CH_OSPHERE_WORK2, i) / 4096.0);
    m[11] = std::abs(s.at(CH_OSPHERE_WORK3, i) / 4096.0);
    m[12] = std::abs(s.at(CH_ROLL, i) / 500.0);
  }
}

bool counts(const SkyLayerInputs& in, std::int64_t i) {
  if (!in.marked_only) return true;
  const std::int32_t m = in.split.at(CH_MARKED_EVENTS, i);
  // A marked_value of 0 accepts any positive mark.
  return m > 0 && (in.marked_value == 0 || m == in.marked_value);
}

// Sums over the events of [first, last] into `layers` layers of out.sky (zeroed first with the
// log copies and flags).
void sum_layers(const SkyLayerInputs& in, const std::function<std::int32_t(std::int64_t)>& facet_of_event,
                std::int32_t facets, std::size_t layers, bool legacy, const SkyLayers& out) {
  // Clears the whole spans, not just the first `layers` layers.
  std::fill(out.sky.begin(), out.sky.end(), 0.0);
  std::fill(out.sky_log.begin(), out.sky_log.end(), 0.0);
  std::fill(out.log_present.begin(), out.log_present.end(), std::uint8_t{0});
  if (in.split.graph_data == nullptr) return;
  const std::int64_t first = std::max<std::int64_t>(in.first, 0);
  // The range is clipped to the view and is inclusive at both ends.
  const std::int64_t last = std::min<std::int64_t>(in.last, in.split.n - 1);
  double m[13];
  for (std::int64_t i = first; i <= last; ++i) {
    if (!counts(in, i)) continue;
    const std::int32_t f = facet_of_event(i);
    // Rejects -1 and any facet beyond the clamped count; layer l of facet f sits at l x kSkyFacets
    // + f.
    if (f < 0 || f >= facets) continue;
    event_measures(in, i, legacy, m);
    for (std::size_t l = 0; l < layers; ++l) out.sky[l * kSkyFacets + static_cast<std::size_t>(f)] += m[l];
  }
}

}  // namespace

SkyLayerResult fill_sky_layers(const SkyLayerInputs& in, const std::function<std::int32_t(std::int64_t)>& facet_of_event,
                               std::int32_t facets, const SkyLayers& out) {
  SkyLayerResult result;
  facets = std::clamp<std::int32_t>(facets, 0, static_cast<std::int32_t>(kSkyFacets));
  // When the spans are too small, nothing is written and the default result is returned.
  if (out.sky.size() < kSkyCells || out.sky_log.size() < kSkyCells || out.log_present.size() < kSkyCells ||
      out.min.size() < kSkyLayers || out.max.size() < kSkyLayers)
    return result;
  sum_layers(in, facet_of_event, facets, kSkyLayers, false, out);
  if (facets == 0) return result;
  // The event count of facet 0, read before normalising.
  result.sky_max = static_cast<std::int32_t>(out.sky[0]);
  bool any_log = false;
  double log_lo_all = 0;
  for (std::size_t l = 0; l < kSkyLayers; ++l) {
    double* layer = out.sky.data() + l * kSkyFacets;
    double* logs = out.sky_log.data() + l * kSkyFacets;
    std::uint8_t* present = out.log_present.data() + l * kSkyFacets;
    // Seeding from facet 0 is valid here because facets is at least 1.
    double lo = layer[0], hi = layer[0], log_lo = 0, log_hi = 0;
    bool seeded = false;
    for (std::int32_t f = 0; f < facets; ++f) {
      const double v = layer[f];
      lo = std::min(lo, v), hi = std::max(hi, v);
      if (!(v > 0)) continue;  // zero (or a negative sum from damaged data) has no logarithm
      present[f] = 1;
      logs[f] = std::log(v);
      if (!seeded) log_lo = log_hi = logs[f], seeded = true;
      log_lo = std::min(log_lo, logs[f]), log_hi = std::max(log_hi, logs[f]);
    }
    out.min[l] = lo, out.max[l] = hi;
    // Min-max normalises, so 2, 5 and 8 become 0, 0.5 and 1. A layer whose facets are all equal
    // keeps its raw values.
    if (hi > lo)
      for (std::int32_t f = 0; f < facets; ++f) layer[f] = (layer[f] - lo) / (hi - lo);
    // Logs are normalised over their own range, so raw 1, e and e squared become 0, 0.5 and 1.
    // Facets with no log read 0, and equal logs stay raw.
    for (std::int32_t f = 0; f < facets; ++f) {
      if (!present[f]) logs[f] = 0;
      else if (log_hi > log_lo) logs[f] = (logs[f] - log_lo) / (log_hi - log_lo);
    }
    // The base is the smallest logarithm over all layers that have any positive facet, or 0 if
    // none does.
    if (seeded && (!any_log || log_lo < log_lo_all)) log_lo_all = log_lo, any_log = true;
  }
  result.building_log_base = log_lo_all;
  return result;
}

SkyLayerResult fill_legacy_sky_layers(const SkyLayerInputs& in,
                                      const std::function<std::int32_t(std::int64_t)>& facet_of_event,
                                      std::int32_t facets, const SkyLayers& out) {
  SkyLayerResult result;
  facets = std::clamp<std::int32_t>(facets, 0, static_cast<std::int32_t>(kSkyFacets));
  const std::size_t cells = kLegacySkyLayers * kSkyFacets;
  if (out.sky.size() < cells || out.sky_log.size() < cells || out.log_present.size() < cells ||
      out.min.size() < kLegacySkyLayers || out.max.size() < kLegacySkyLayers)
    return result;
  sum_layers(in, facet_of_event, facets, kLegacySkyLayers, true, out);
  if (facets == 0) return result;
  result.sky_max = static_cast<std::int32_t>(out.sky[0]);
  bool any_log = false;
  for (std::size_t l = 0; l < kLegacySkyLayers; ++l) {
    double* layer = out.sky.data() + l * kSkyFacets;
    double* logs = out.sky_log.data() + l * kSkyFacets;
    std::uint8_t* present = out.log_present.data() + l * kSkyFacets;
    const auto [lo_it, hi_it] = std::minmax_element(layer, layer + facets);
    const double lo = *lo_it, hi = *hi_it;
    out.min[l] = lo, out.max[l] = hi;
    // The log copies and flags keep the zeros sum_layers wrote.
    if (!(hi > lo)) continue;  // no range: raw values, no log copies
    double log_lo = 0, log_hi = 0;
    bool seeded = false;
    for (std::int32_t f = 0; f < facets; ++f) {
      const double raw = layer[f];
      layer[f] = (raw - lo) / (hi - lo);
      // The log copy is the logarithm of the raw value, as the instance form takes it.
      if (raw == lo || !(raw > 0)) continue;
      present[f] = 1;
      logs[f] = std::log(raw);
      if (!seeded) log_lo = log_hi = logs[f], seeded = true;
      log_lo = std::min(log_lo, logs[f]), log_hi = std::max(log_hi, logs[f]);
    }
    if (seeded && (!any_log || log_lo < result.building_log_base)) result.building_log_base = log_lo, any_log = true;
    if (log_hi > log_lo)
      for (std::int32_t f = 0; f < facets; ++f)
        if (present[f]) logs[f] = (logs[f] - log_lo) / (log_hi - log_lo);
  }
  return result;
}

std::string dubai_export_text(const FacetGeometry& g, std::span<const double> sky, std::span<const double> sky_log,
                              std::span<const double> min, std::span<const double> max, int layer, bool log) {
  std::string out;
  out += log ? "Dubai plot (logarithimic, normalised 0-1)\n" : "Dubai plot\n";
  out += "Ring,Facets per ring,,Data\n";
  // The layer is clamped to the legacy 12 even when 13-layer data is passed. Missing extremes read
  // 0, which turns every non-log value into 0.
  const auto l = static_cast<std::size_t>(std::clamp(layer, 0, kLegacySkyLayers - 1));
  const double lo = l < min.size() ? min[l] : 0.0, hi = l < max.size() ? max[l] : 0.0;
  // Both tables show a facet's value the same way: the log copy, or the normalised value scaled
  // back by the shown layer's own range.
  auto value = [&](std::int32_t f) {
    const std::size_t c = l * kSkyFacets + static_cast<std::size_t>(f);
    if (c >= sky.size() || c >= sky_log.size()) return 0.0;
    // Normalised 0.5 with lo 2 and hi 8 prints 5. A layer without range has hi equal to lo, so
    // every facet prints lo, which was its raw value.
    return log ? sky_log[c] : sky[c] * (hi - lo) + lo;
  };
  char buf[64];
  auto number = [&buf](double v) {
    // Prints up to 8 significant digits.
    std::snprintf(buf, sizeof buf, "%.8g", v);
    return std::string(buf);
  };
  const std::int32_t facets = std::min<std::int32_t>(g.facets(), static_cast<std::int32_t>(kSkyFacets));
  for (int r = 0; r < g.rings(); ++r) {
    const std::int32_t n = g.ring_facets[static_cast<std::size_t>(r)], first = g.ring_first[static_cast<std::size_t>(r)];
    // One row per ring: ring, facet count, an empty column, then that ring's values.
    out += std::to_string(r) + "," + std::to_string(n) + ",,";
    for (std::int32_t k = 0; k < n && first + k < facets; ++k) out += number(value(first + k)) + ",";
    out += "\n";
  }
  out += "\n\nRing number,Facet number,X,Y,Z,Histogram value\n";
  for (std::int32_t f = 0; f < facets; ++f) {
    const double* d = g.direction.data() + 3 * static_cast<std::size_t>(f);
    // The direction is given in the event's frame, not the scene's swapped order.
    out += std::to_string(g.facet_ring[static_cast<std::size_t>(f)]) + "," + std::to_string(f) + "," + number(d[0]) +
           "," + number(d[1]) + "," + number(d[2]) + "," + number(value(f)) + "\n";
  }
  return out;
}

}  // namespace trevant
