// Lowest and highest y of the 2-D strip's curves per block of drawn vertices, so a pixel column of
// a long view costs the vertices at its two ends and the whole blocks between them instead of one
// step per event (the strip's counterpart of the trace windows' channel envelopes).
//
// The strip draws curve `row` of graph_data_d (x, y pairs, n per curve) with step k: strided vertex
// j is array vertex j k, so the curve's series runs from j = ceil(row n / k) to the last j whose
// array vertex lies in the curve and in the array. Per block of kBlock vertices of that series the
// envelope keeps the lowest and highest y. Envelopes are made the first time a curve is asked for
// and kept while the array, its size, the step and the count of the curves' y writes (made by
// whoever writes them: strip_curves_written) stay the same.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace trevant {

// Off: each column's extremes come from a pass over its every vertex (the reference the
// envelopes must match; for tests).
void set_strip_envelope_drawing(bool on);
bool strip_envelope_drawing();
// The strip's curves got new y values: every kept envelope is made again at its next use.
void strip_curves_written();
// Envelopes made in the process so far (for tests and benchmarks).
std::int64_t strip_envelope_builds();

class StripEnvelopes {
 public:
  static constexpr std::int64_t kBlock = 32;

  // The first and last strided vertex of curve `row` (last < first: none).
  static std::pair<std::int64_t, std::int64_t> series(std::size_t values, std::int64_t n, int row, int k);
  // Lowest and highest y of strided vertices j0 ... j1 (both included, inside the curve's series) of
  // curve `row` drawn with step k.
  std::pair<float, float> min_max(std::span<const float> d, std::int64_t n, int row, int k, std::int64_t j0,
                                  std::int64_t j1);

 private:
  struct Curve {
    bool built = false;
    std::int64_t first = 0, last = -1;
    std::vector<float> lo, hi;
  };
  void follow(std::span<const float> d, std::int64_t n, int k);
  void build(Curve& c, std::span<const float> d, std::int64_t n, int row, int k) const;
  const float* data_ = nullptr;
  std::size_t size_ = 0;
  std::uint64_t writes_ = 0;
  std::int64_t n_ = -1;
  int k_ = 0;
  std::vector<Curve> curves_;
};

}  // namespace trevant
