// The random three-dimensional network of the network page: neurons at random places in the cube
// -1..1, each linked to a few neurons within a reach that grows when none is found. The random
// draws come through a small interface so that tests can script them.
#pragma once

#include <cstdint>
#include <vector>

namespace trevant {

// Draws 0..32767.
class Random15 {
 public:
  virtual ~Random15() = default;
  virtual int next() = 0;
};

// The classic linear congruential generator with a 15-bit output, seeded.
class SeededRandom15 final : public Random15 {
 public:
  explicit SeededRandom15(std::uint32_t seed = 1) : state_(seed) {}
  int next() override {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7fffu);
  }

 private:
  std::uint32_t state_;
};

// A draw in 0..n - 1 with every value equally likely (two 15-bit draws, rejecting the
// incomplete top); 0 for n below 2.
std::int64_t uniform_below(Random15& r, std::int64_t n);

inline constexpr std::int64_t kBrainMaxNeurons = 100000;
inline constexpr int kBrainMaxLinks = 100;

struct BrainSettings {
  std::int64_t neurons = 1000;  // 2..100,000
  int links = 33;               // slots per neuron, 2..100
  int interdist = 500;          // first reach x 1000
  int allowed_fails = 25;       // draws per pass
};

struct Brain {
  std::int64_t neurons = 0;
  int links = 0;  // slots per neuron
  std::vector<double> brain_data;                        // 3 per neuron
  std::vector<std::int32_t> brain_data_connections_amount;  // per neuron
  std::vector<std::int32_t> brain_data_connections;     // `links` per neuron
  std::vector<double> brain_data_weights;               // per slot
  std::vector<double> brain_data_thresholds;            // per neuron
};

struct BrainStats {
  std::int64_t found = 0, failed = 0;
  std::int64_t draws = 0, wraps = 0;  // target draws, wrapping at 1,000,000
  std::vector<std::int64_t> failed_neurons;  // the first 1,000 neurons with a failed link
};

// Builds the network in `b` (sized here; std::bad_alloc when the memory cannot be had).
// Links per neuron: with 5 or more slots, L = r div (32768 / links) drawn until L > 3 (at most
// the slots); with 2 to 4 slots every neuron fills its slots. Each link searches up to five
// passes of `allowed_fails` draws for another neuron within the reach (interdist / 1000,
// growing x 1.2 per failed pass); a link that finds none gets a random other neuron and counts
// as failed. Targets are drawn uniformly over every neuron.
BrainStats generate_brain(Brain& b, const BrainSettings& s, Random15& r);

}  // namespace trevant
