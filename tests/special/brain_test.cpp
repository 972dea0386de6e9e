// The network generator with a scripted and a seeded generator.
#include "special/brain.h"

#include <gtest/gtest.h>

#include <deque>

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

TEST(Brain, LinksStayWithinReachOrFail) {
  SeededRandom15 r(11);
  Brain b;
  const BrainStats st = generate_brain(b, BrainSettings{300, 10, 150, 20}, r);
  EXPECT_GT(st.found, 0);
  for (std::int64_t n = 0; n < b.neurons; ++n)
    EXPECT_GE(b.brain_data_connections_amount[static_cast<std::size_t>(n)], 4);
  for (const double v : b.brain_data) {
    EXPECT_GE(v, -1.0);
    EXPECT_LT(v, 1.0);
  }
}

TEST(Brain, UniformDrawsCoverTheRange) {
  SeededRandom15 r(1);
  std::vector<int> seen(7, 0);
  for (int i = 0; i < 7000; ++i) ++seen[static_cast<std::size_t>(uniform_below(r, 7))];
  for (const int c : seen) EXPECT_GT(c, 800);
}

}  // namespace
}  // namespace trevant
