// The network generator with a scripted and a seeded generator.
#include "special/brain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>

namespace trevant {
namespace {

// Answers from a list, then repeats its last value.
class ScriptedRandom final : public Random15 {
 public:
  explicit ScriptedRandom(std::deque<int> v) : v_(std::move(v)) {}
  int next() override {
    if (v_.size() > 1) {
      const int x = v_.front();
      v_.pop_front();
      return x;
    }
    return v_.front();
  }

 private:
  std::deque<int> v_;
};

TEST(Brain, FiveSlotsGiveFourLinksPerNeuron) {
  // Every draw 26214: L = 26214 div 6553 = 4; positions all alike, so every target is in reach.
  ScriptedRandom r({26214});
  Brain b;
  const BrainStats st = generate_brain(b, BrainSettings{50, 5, 500, 25}, r);
  for (const std::int32_t l : b.brain_data_connections_amount) EXPECT_EQ(l, 4);
  EXPECT_EQ(st.found + st.failed, 50 * 4);
}

// Links 2 to 4 waited for a draw above 3 that never comes; above 32,768 neurons the divisor was 0.
TEST(Brain, FewSlotsAndManyNeuronsFinish) {
  for (const int links : {2, 3, 4}) {
    SeededRandom15 r(3);
    Brain b;
    generate_brain(b, BrainSettings{200, links, 500, 25}, r);
    for (const std::int32_t l : b.brain_data_connections_amount) EXPECT_EQ(l, links);
  }
  SeededRandom15 r(5);
  Brain b;
  generate_brain(b, BrainSettings{40000, 2, 100, 5}, r);
  std::int32_t highest = 0;
  for (const std::int32_t t : b.brain_data_connections) highest = std::max(highest, t);
  EXPECT_GT(highest, 32768) << "targets reach every neuron";
  for (std::size_t i = 0; i < b.brain_data_connections.size(); ++i)
    EXPECT_NE(b.brain_data_connections[i], static_cast<std::int32_t>(i / 2)) << "no neuron links to itself";
}

// The reach starts at interdist / 1000 and grows by 1.2 after each of the four failed passes
// before the fifth: no link that was found may be longer, so every longer link must be one that
// was counted as failed (a failed link may still land near by chance). Per neuron when the list
// of failed neurons holds every failure, else over the whole network.
void expect_links_within_reach_or_failed(const Brain& b, const BrainSettings& settings, const BrainStats& st) {
  const double reach = settings.interdist / 1000.0 * 1.2 * 1.2 * 1.2 * 1.2;
  const bool listed = static_cast<std::int64_t>(st.failed_neurons.size()) == st.failed;
  std::map<std::int64_t, int> failures;
  for (const std::int64_t n : st.failed_neurons) ++failures[n];
  std::int64_t links = 0, beyond = 0;
  for (std::int64_t n = 0; n < b.neurons; ++n) {
    const auto i = static_cast<std::size_t>(n);
    int long_links = 0;
    for (int k = 0; k < b.brain_data_connections_amount[i]; ++k) {
      const std::size_t slot = i * static_cast<std::size_t>(b.links) + static_cast<std::size_t>(k);
      const auto t = static_cast<std::size_t>(b.brain_data_connections[slot]);
      EXPECT_NE(t, i);
      const double* p = &b.brain_data[3 * i];
      const double* q = &b.brain_data[3 * t];
      const double d = std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
      if (d >= reach) ++long_links;
      ++links;
    }
    if (listed) {
      EXPECT_LE(long_links, failures[n]) << "neuron " << n << ": links beyond the reach " << reach
                                         << " that were not counted as failed";
    }
    beyond += long_links;
  }
  EXPECT_EQ(st.found + st.failed, links);
  EXPECT_LE(beyond, st.failed) << "links beyond the reach " << reach << " that were not counted as failed";
  EXPECT_GT(beyond, 0) << "the settings are chosen so that some links fail and land far away";
}

TEST(Brain, LinksStayWithinReachOrFail) {
  SeededRandom15 r(11);
  Brain b;
  const BrainSettings settings{300, 10, 150, 20};
  const BrainStats st = generate_brain(b, settings, r);
  EXPECT_GT(st.found, 0);
  for (std::int64_t n = 0; n < b.neurons; ++n)
    EXPECT_GE(b.brain_data_connections_amount[static_cast<std::size_t>(n)], 4);
  for (const double v : b.brain_data) {
    EXPECT_GE(v, -1.0);
    EXPECT_LT(v, 1.0);
  }
  expect_links_within_reach_or_failed(b, settings, st);
  // A sparser network whose failures all fit in the list of failed neurons, so that every long
  // link is matched with a failure of its own neuron.
  SeededRandom15 r2(5);
  Brain sparse;
  const BrainSettings sparse_settings{300, 5, 200, 20};
  const BrainStats sparse_st = generate_brain(sparse, sparse_settings, r2);
  ASSERT_LT(sparse_st.failed_neurons.size(), 1000u) << "every failure of this network is listed";
  expect_links_within_reach_or_failed(sparse, sparse_settings, sparse_st);
}

TEST(Brain, UniformDrawsCoverTheRange) {
  SeededRandom15 r(1);
  std::vector<int> seen(7, 0);
  for (int i = 0; i < 7000; ++i) ++seen[static_cast<std::size_t>(uniform_below(r, 7))];
  for (const int c : seen) EXPECT_GT(c, 800);
}

}  // namespace
}  // namespace trevant
