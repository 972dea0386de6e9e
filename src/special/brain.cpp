/*
 * Builds the random network of the network page. Every neuron gets three coordinates from -1 up to
 * just under 1, a link count, and a threshold. Each of its link slots gets a target found by
 * random draws within a reach that grows, plus a weight. All randomness comes from the Random15
 * passed in, so a scripted source gives a fixed network. uniform_below turns that source's 15-bit
 * draws into even picks of a neuron.
 */
#include "special/brain.h"

#include <algorithm>

namespace trevant {

// Joins two 15-bit draws into a 30-bit value and redraws any value at or above the largest
// multiple of n not above 2^30, so v % n is even over 0..n-1. For n = 3, 2^30 % 3 = 1, so only the
// value 1073741823 is redrawn.
std::int64_t uniform_below(Random15& r, std::int64_t n) {
  if (n < 2) return 0;
  constexpr std::int64_t kSpan = std::int64_t{1} << 30;
  const std::int64_t limit = kSpan - kSpan % n;
  while (true) {
    const std::int64_t v = (static_cast<std::int64_t>(r.next() & 0x7fff) << 15) | (r.next() & 0x7fff);
    if (v < limit) return v % n;
  }
}

BrainStats generate_brain(Brain& b, const BrainSettings& s, Random15& r) {
  BrainStats st;
  // Out-of-range settings are held, not rejected: at least 2 neurons, 2 to 100 slots, and at least
  // one draw per pass.
  const std::int64_t n = std::clamp<std::int64_t>(s.neurons, 2, kBrainMaxNeurons);
  const int links = std::clamp(s.links, 2, kBrainMaxLinks);
  const int fails = std::max(s.allowed_fails, 1);
  const auto nn = static_cast<std::size_t>(n), slots = nn * static_cast<std::size_t>(links);
  b.neurons = n;
  b.links = links;
  b.brain_data.assign(3 * nn, 0.0);
  b.brain_data_connections_amount.assign(nn, 0);
  b.brain_data_connections.assign(slots, 0);
  b.brain_data_weights.assign(slots, 0.0);
  b.brain_data_thresholds.assign(nn, 0.0);

  // Coordinates are next() / 16384 - 1, so they run from -1 to 32767 / 16384 - 1, just under 1.
  // Weights and thresholds later use / 32768, giving 0 up to just under 1.
  for (double& v : b.brain_data) v = r.next() / 16384.0 - 1.0;
  auto count_draw = [&st] {
    if (++st.draws == 1000000) {
      st.draws = 0;
      ++st.wraps;
    }
  };
  auto dist2 = [&](std::size_t a, std::size_t c) {
    double d = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const double x = b.brain_data[3 * a + k] - b.brain_data[3 * c + k];
      d += x * x;
    }
    return d;
  };
  for (std::size_t i = 0; i < nn; ++i) {
    int l = links;
    // With 33 slots, div = 992, so a draw of 5000 gives 5 links. Draws giving 0 to 3 are repeated,
    // so a neuron has from 4 links up to the slot count.
    if (links >= 5) {
      const int div = 32768 / links;
      do l = r.next() / div;
      while (l <= 3);
      l = std::min(l, links);
    }
    b.brain_data_connections_amount[i] = l;
    for (int k = 0; k < l; ++k) {
      const std::size_t slot = i * static_cast<std::size_t>(links) + static_cast<std::size_t>(k);
      double reach = s.interdist / 1000.0;
      bool found = false;
      for (int pass = 0; pass < 5 && !found; ++pass, reach *= 1.2) {
        for (int d = 0; d < fails; ++d) {
          const auto t = static_cast<std::size_t>(uniform_below(r, n));
          count_draw();
          if (t == i) continue;
          // Squared distances are compared, so no root is taken. With interdist 500 the five
          // passes reach 0.5, 0.6, 0.72, 0.864 and 1.0368.
          if (dist2(i, t) < reach * reach) {
            b.brain_data_connections[slot] = static_cast<std::int32_t>(t);
            b.brain_data_weights[slot] = r.next() / 32768.0;
            found = true;
            break;
          }
        }
      }
      if (found) {
        ++st.found;
      } else {
        // Any other neuron (n >= 2).
        auto t = static_cast<std::size_t>(uniform_below(r, n - 1));
        if (t >= i) ++t;
        b.brain_data_connections[slot] = static_cast<std::int32_t>(t);
        ++st.failed;
        if (st.failed_neurons.size() < 1000) st.failed_neurons.push_back(static_cast<std::int64_t>(i));
      }
    }
    b.brain_data_thresholds[i] = r.next() / 32768.0;
  }
  return st;
}

}  // namespace trevant
