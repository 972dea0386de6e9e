// The spherical histogram ("sky-scraper", type 5, and its older form on the sky-scraper page):
// the sphere of directions cut into facets, each event's vector given to the first facet whose
// direction lies within the acceptance angle, and per-facet sums of activity measures over a
// range of events, normalised and with logarithmic copies.
//
// Facets. Resolution R sets rings at polar angles t = pi/R, pi/R + 2pi/R, ... below pi; a ring
// holds int(R sin t) facets at azimuths a = 0, 2pi/n, ... The polar axis is the event vector's x
// (negative x at t = 0): in the event's own frame (x, y, z) a facet points along
// (cos(t - pi), sin t cos a, sin t sin a); the scene draws the same direction with its first two
// components swapped, (sin t cos a, cos(t - pi), sin t sin a). Facets are numbered from 0, ring by
// ring and azimuth by azimuth. An event belongs to the first facet (lowest number) whose cosine
// with the event's vector exceeds cos(asin(2pi/R)).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/pools.h"

namespace trevant {

// R is held to 2 ... 415, so that the facets stay within the 55,000 of a layer.
inline constexpr int kSkyResolutionMin = 2;
inline constexpr int kSkyResolutionMax = 415;
inline constexpr int kLegacySkyLayers = 12;

struct FacetGeometry {
  int resolution = 0;
  std::vector<double> ring_polar;         // t of each ring
  std::vector<double> ring_sin, ring_cos; // sin t and cos t of each ring
  std::vector<std::int32_t> ring_facets;  // facets of each ring
  std::vector<std::int32_t> ring_first;   // number of each ring's first facet
  std::vector<double> direction;          // 3 per facet, in the event's frame (unit length)
  std::vector<std::int32_t> facet_ring;   // ring of each facet
  double cos_acceptance = 0;              // cos(asin(2pi/R)), 0 where 2pi/R reaches 1
  double acceptance = 0;                  // the angle itself, radians
  // The index of the fast assignment: the sphere as a cube of 6 x cube_cells x cube_cells cells,
  // each with the facets (lowest first) an event inside it could fall in, at
  // cell_facets[cell_start[c] ... cell_start[c + 1]).
  int cube_cells = 0;
  std::vector<std::int32_t> cell_start, cell_facets;

  std::int32_t facets() const { return static_cast<std::int32_t>(facet_ring.size()); }
  int rings() const { return static_cast<int>(ring_facets.size()); }
  // The direction as the scene draws it (first two components swapped).
  std::array<double, 3> scene_direction(std::int32_t f) const {
    const auto b = static_cast<std::size_t>(3 * f);
    return {direction[b + 1], direction[b], direction[b + 2]};
  }
  // The acceptance test itself: cosine between facet f and (x, y, z) above cos_acceptance. A
  // zero or non-finite vector belongs to no facet.
  bool accepts(std::int32_t f, double x, double y, double z) const;
  // The same with the vector's length sqrt(x x + y y + z z) already taken (finite and above 0).
  bool accepts(std::int32_t f, double x, double y, double z, double len) const {
    const double* d = direction.data() + 3 * static_cast<std::size_t>(f);
    return d[0] * x + d[1] * y + d[2] * z > cos_acceptance * len;
  }
};

// `resolution` is held to kSkyResolutionMin ... kSkyResolutionMax first.
FacetGeometry facet_geometry(int resolution);
// The number of facets alone (what facet_geometry(resolution).facets() gives), without the
// directions and the index.
std::int32_t sky_facet_count(int resolution);
int held_sky_resolution(int resolution);

// The vectors facets are assigned from: 3 per event.
// Which vector: 0 acceleration, 1 static acceleration, 2 magnetic field less its offsets,
// 3 smoothed magnetic field, 4 the orientation direction (from pitch and heading); with
// `legacy_fly` the older page's list instead: 0-3 as above, 4-7 fly-wire accelerations (raw 1, raw
// 2, smoothed 1, smoothed 2), 8 the orientation direction.
std::array<double, 3> sky_vector(const SplitView& split, int which, const MagnetometerOffsets& mag, std::int64_t i,
                                 bool legacy_list = false);
// (1, 0, 0) turned by the pitch p about z, then by the heading h about y, as the orientation
// sphere turns it: x'' = cos p cos h, y'' = sin p, z'' = cos p sin h.
std::array<double, 3> orientation_direction(double pitch_degrees, double heading_degrees);

// Facet of every event from `first` to `last` (inclusive) into `facet` (index from 0, -1: none).
// Fast: per event only the candidates of its cube-map cell are tried, lowest facet first (the
// candidates were found once per geometry by the rings and azimuths within reach of the cell). `progress(done, total)`
// is called every `progress_every` events and may return false to stop (the events not reached
// keep -1). Returns false when stopped.
using FacetProgress = std::function<bool(std::int64_t done, std::int64_t total)>;
// Whether the assignment's progress may draw a frame of the scene: at most one per half second,
// so that a quick assignment (tens of milliseconds for a day of events) draws none and a long one
// still shows how far it got. A frame of a full scene costs far more than the assignment.
class ProgressFrames {
 public:
  bool due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(500)) return false;
    last_ = now;
    return true;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};
bool assign_facets(const FacetGeometry& g, const std::function<std::array<double, 3>(std::int64_t)>& vector_of,
                   std::int64_t first, std::int64_t last, std::span<std::int32_t> facet,
                   const FacetProgress& progress = {}, std::int64_t progress_every = 0);
// The first accepting facet of one vector, or -1.
std::int32_t facet_of(const FacetGeometry& g, double x, double y, double z);
// The same by trying every facet in order (the reference the fast form is proved against).
std::int32_t facet_of_brute_force(const FacetGeometry& g, double x, double y, double z);
// Every facet in turn over every event still without one (3 values per event in `vectors`):
// the plain form of the assignment, for comparison.
void assign_facets_brute_force(const FacetGeometry& g, std::span<const double> vectors, std::span<std::int32_t> facet);

// ---- layers ----
// Which events of a range count, and the measures summed per facet.
struct SkyLayerInputs {
  SplitView split;
  MagnetometerOffsets mag;
  std::int64_t first = 0, last = -1;  // inclusive
  bool marked_only = false;           // only events with a marked-event value above 0
  std::int32_t marked_value = 0;      // with marked_only: only this value when not 0
};

// The instance's 13 layers (13 x kSkyFacets in `sky`), their log copies and flags and the
// per-layer extremes; `facet_of_event(i)` gives the facet index from 0, or -1 for none. Returns
// the count of facet 0 (`sky_max`) and sets `building_log_base` to the smallest logarithm.
struct SkyLayers {
  std::span<double> sky, sky_log;
  std::span<std::uint8_t> log_present;
  std::span<double> min, max;  // one per layer
};
struct SkyLayerResult {
  std::int32_t sky_max = 0;
  double building_log_base = 0;
};
SkyLayerResult fill_sky_layers(const SkyLayerInputs& in, const std::function<std::int32_t(std::int64_t)>& facet_of_event,
                               std::int32_t facets, const SkyLayers& out);

// The older page's 12 layers (no roll layer; work channels over 4096) over [first, last) of the
// view, normalised; a facet at its layer's minimum or a layer without range has no log copy,
// the others log(normalised - raw minimum), normalised over the facets from the smallest.
SkyLayerResult fill_legacy_sky_layers(const SkyLayerInputs& in,
                                      const std::function<std::int32_t(std::int64_t)>& facet_of_event,
                                      std::int32_t facets, const SkyLayers& out);

// ---- the facet export ----
// The text of the "_dubai_" file: `log` shows the log copies of layer `layer`.
std::string dubai_export_text(const FacetGeometry& g, std::span<const double> sky, std::span<const double> sky_log,
                              std::span<const double> min, std::span<const double> max, int layer, bool log);

}  // namespace trevant
