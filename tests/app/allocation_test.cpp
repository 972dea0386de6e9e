#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "app/allocation.h"
#include "platform/console.h"
#include "platform/scripted_dialogs.h"

namespace trevant {
namespace {

const std::string kLoadMessage =
    "Please lower the number of events you are trying to load. Memory allocation error:  ";

bool console_mentions(const platform::Console& console, const std::string& word) {
  return std::any_of(console.lines().begin(), console.lines().end(),
                     [&](const std::string& l) { return l.find(word) != std::string::npos; });
}

class Allocation : public testing::Test {
 protected:
  Allocation() { register_data_store_arrays(registry, store); }

  LoadSizes sizes(std::int64_t target, std::int64_t total) {
    LoadSizes s;
    s.target_events = target;
    s.total_events = total;
    return s;
  }

  DataStore store;
  ArrayRegistry registry;
  platform::ScriptedDialogs dialogs;
  platform::Console console{false};
};

TEST_F(Allocation, LoadMakesZeroedStoreArrays) {
  EXPECT_EQ(registry.planned_bytes(sizes(1000, 5000)), 4u * (171 * 1000 + 5000 + 5000));
  ASSERT_TRUE(allocate_memory_to_arrays(registry, sizes(1000, 5000), dialogs, console));
  EXPECT_EQ(store.graph_data.size(), 171000u);
  EXPECT_EQ(store.marked_events_global.size(), 5000u);
  EXPECT_EQ(store.global_bitwise_matrix.size(), 5000u);
  EXPECT_TRUE(std::all_of(store.graph_data.span().begin(), store.graph_data.span().end(),
                          [](std::int32_t v) { return v == 0; }));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Allocation, RefusedArrayDropsTheLoadAndTheNextLoadWorks) {
  ASSERT_TRUE(allocate_memory_to_arrays(registry, sizes(10, 20), dialogs, console));
  registry.fail_array_for_tests = "global_bitwise_matrix";
  EXPECT_FALSE(allocate_memory_to_arrays(registry, sizes(1000, 5000), dialogs, console));
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kLoadMessage + "global_bitwise_matrix"});
  EXPECT_TRUE(console_mentions(console, "global_bitwise_matrix"));
  // Every array of the failed load is released, none of the previous load is left over.
  EXPECT_TRUE(store.graph_data.empty());
  EXPECT_TRUE(store.marked_events_global.empty());
  EXPECT_TRUE(store.global_bitwise_matrix.empty());

  registry.fail_array_for_tests.reset();
  dialogs.clear();
  ASSERT_TRUE(allocate_memory_to_arrays(registry, sizes(1000, 5000), dialogs, console));
  EXPECT_EQ(store.global_bitwise_matrix.size(), 5000u);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Allocation, PlanBeyondMemoryNamesTheArrayWherePassedAndChangesNothing) {
  ASSERT_TRUE(allocate_memory_to_arrays(registry, sizes(10, 20), dialogs, console));
  store.target_events = 10;
  store.at(CH_VEDBA, 3) = 77;
  // graph_data fits (the previous load's 7,000 bytes count as free); the running total passes
  // the limit at marked_events_global.
  registry.memory_limit_override = 4u * 171 * 1000 + 100;
  EXPECT_FALSE(allocate_memory_to_arrays(registry, sizes(1000, 5000), dialogs, console));
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kLoadMessage + "marked_events_global"});
  EXPECT_EQ(store.graph_data.size(), 1710u);  // the previous load is untouched
  EXPECT_EQ(store.at(CH_VEDBA, 3), 77);

  // A split whose channel store alone cannot exist is refused before any allocation.
  dialogs.clear();
  registry.memory_limit_override.reset();
  EXPECT_FALSE(allocate_memory_to_arrays(registry, sizes(std::int64_t{1} << 60, 10), dialogs, console));
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kLoadMessage + "graph_data"});

  dialogs.clear();
  EXPECT_FALSE(allocate_memory_to_arrays(registry, sizes(10, -5), dialogs, console));
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kLoadMessage + "marked_events_global"});
}

TEST_F(Allocation, ArraysOfThePreviousLoadCountAsFree) {
  ASSERT_TRUE(allocate_memory_to_arrays(registry, sizes(1000, 5000), dialogs, console));
  // No memory beyond what the previous load holds: a load of the same size still fits.
  registry.memory_limit_override = 0;
  EXPECT_TRUE(allocate_memory_to_arrays(registry, sizes(1000, 5000), dialogs, console));
  // One event more passes the limit at the last array.
  EXPECT_FALSE(allocate_memory_to_arrays(registry, sizes(1001, 5000), dialogs, console));
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kLoadMessage + "global_bitwise_matrix"});
}

TEST_F(Allocation, SystemRefusalInAnyArrayIsCaught) {
  bool released = false;
  registry.add({"font_array_test", [](const LoadSizes&) { return std::uint64_t{8}; },
                [](const LoadSizes&) { throw std::bad_alloc(); }, [&] { released = true; }, {}});
  EXPECT_FALSE(allocate_memory_to_arrays(registry, sizes(100, 100), dialogs, console));
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kLoadMessage + "font_array_test"});
  EXPECT_TRUE(released);
  EXPECT_TRUE(store.graph_data.empty());
}

TEST_F(Allocation, TimeTableHelperUsesTheSameMessage) {
  const auto time_of = [](std::int64_t i) { return TableTime{1, 0, 0, static_cast<std::int32_t>(i / 10), 2, 2024}; };
  ASSERT_TRUE(make_day_counter_info(store, 100, time_of, registry, dialogs, console));
  EXPECT_EQ(store.day_counter_info.events(), 100);
  EXPECT_EQ(store.max_number_of_events, 100);
  EXPECT_EQ(store.day_counter_info.value(TIME_YEAR, 99), 2024);
  EXPECT_EQ(store.day_counter_info.value(TIME_SECOND, 99), 9);

  registry.fail_array_for_tests = "day_counter_info";
  EXPECT_FALSE(make_day_counter_info(store, 100, time_of, registry, dialogs, console));
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kLoadMessage + "day_counter_info"});
  EXPECT_TRUE(store.day_counter_info.empty());
  EXPECT_EQ(store.max_number_of_events, 0);

  registry.fail_array_for_tests.reset();
  EXPECT_FALSE(make_day_counter_info(store, std::numeric_limits<std::int64_t>::max(), time_of, registry, dialogs, console));
  EXPECT_EQ(dialogs.messages().size(), 2u);
}

TEST(AllocationSizes, BytesSaturate) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(array_bytes(1000000, 4, 171), 684000000u);
  EXPECT_EQ(array_bytes(0, 4, 171), 0u);
  EXPECT_EQ(array_bytes(-1, 4), kMax);
  EXPECT_EQ(array_bytes(std::int64_t{1} << 62, 8, 171), kMax);
  EXPECT_GT(available_memory_bytes(), 0u);
}

}  // namespace
}  // namespace trevant
