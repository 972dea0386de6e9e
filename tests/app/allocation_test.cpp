#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "app/allocation.h"
#include "platform/console.h"
#include "platform/scripted_dialogs.h"

namespace trevant {
namespace {

// The tables of chunks of a sparse whole-file array of 5,000 and of 20 events (one chunk each).
const std::uint64_t kTable5000 = SparseEventArray<std::int32_t>::table_bytes(5000);
const std::uint64_t kTable20 = SparseEventArray<std::int32_t>::table_bytes(20);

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
  // The whole-file arrays are sparse: made, they hold only their tables of chunks.
  EXPECT_EQ(registry.planned_bytes(sizes(1000, 5000)), 4u * 171 * 1000 + 2 * kTable5000);
  ASSERT_TRUE(allocate_memory_to_arrays(registry, sizes(1000, 5000), dialogs, console));
  EXPECT_EQ(store.graph_data.size(), 171000u);
  EXPECT_EQ(store.marked_events_global.size(), 5000u);
  EXPECT_EQ(store.global_bitwise_matrix.size(), 5000u);
  EXPECT_TRUE(std::all_of(store.graph_data.span().begin(), store.graph_data.span().end(),
                          [](std::int32_t v) { return v == 0; }));
  EXPECT_EQ(store.global_bitwise_matrix.values(), std::vector<std::int32_t>(5000, 0));
  EXPECT_TRUE(dialogs.shown.empty());
}

// A load of the same size keeps the channel block and zeroes in place only the pages written
// before; a value of the previous load left anywhere would be read as the new split's data.
TEST_F(Allocation, ALoadOfTheSameSizeStartsFromZerosInTheBlockItHas) {
  const LoadSizes s = sizes(20000, 20000);  // 171 channels: 13.7 MB, most pages never written
  ASSERT_TRUE(allocate_memory_to_arrays(registry, s, dialogs, console));
  const std::int32_t* const block = store.graph_data.data();
  const std::size_t n = store.graph_data.size();
  for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{1024}, n / 2, n / 2 + 1,
                              n / 3 * 2, n - 1})
    store.graph_data[i] = static_cast<std::int32_t>(i) + 1;
  std::fill(store.graph_data.data() + 20000 * 7, store.graph_data.data() + 20000 * 9, -5);  // two whole channels
  const std::uint64_t writes = store.channel_writes;
  ASSERT_TRUE(allocate_memory_to_arrays(registry, s, dialogs, console));
  EXPECT_EQ(store.graph_data.data(), block);
  EXPECT_TRUE(std::all_of(store.graph_data.span().begin(), store.graph_data.span().end(),
                          [](std::int32_t v) { return v == 0; }));
  // Counted as a write the store does not log: what was kept from the channels is made again.
  EXPECT_NE(store.channel_writes, writes);
  EXPECT_FALSE(store.replay_writes_since(writes, [](int, std::int64_t, std::int64_t) {}));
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
  // graph_data does not fit (the previous load's 6,840 bytes and tables count as free): the plan
  // stops at it.
  registry.memory_limit_override = 4u * 171 * 1000 - 6840 - 2 * kTable20 - 1;
  EXPECT_FALSE(allocate_memory_to_arrays(registry, sizes(1000, 5000), dialogs, console));
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kLoadMessage + "graph_data"});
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
  // One event more passes the limit at the channels.
  EXPECT_FALSE(allocate_memory_to_arrays(registry, sizes(1001, 5000), dialogs, console));
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kLoadMessage + "graph_data"});
}

// Regression: the plan counted 8 bytes per event of the whole file for arrays nobody had written,
// so a card of billions of events was refused although a split of it fitted with room to spare.
TEST_F(Allocation, WholeFileArraysOfALargeCardAreNotRefusedByThePlan) {
  const std::int64_t total = std::int64_t{4} << 30;  // 16 GiB per whole-file array if dense
  const std::uint64_t table = SparseEventArray<std::int32_t>::table_bytes(static_cast<std::size_t>(total));
  registry.memory_limit_override = 4u * 171 * 1000 + 2 * table;
  ASSERT_TRUE(allocate_memory_to_arrays(registry, sizes(1000, total), dialogs, console));
  EXPECT_EQ(store.marked_events_global.size(), static_cast<std::size_t>(total));
  EXPECT_EQ(store.global_bitwise_matrix.get(static_cast<std::size_t>(total - 1)), 0);
  store.marked_events_global.set(static_cast<std::size_t>(total / 2), 9);
  // The next load of the same file keeps the values; the chunk written counts as held and kept.
  const std::uint64_t chunk = SparseEventArray<std::int32_t>::kChunk * sizeof(std::int32_t);
  EXPECT_EQ(registry.planned_bytes(sizes(500, total)), 4u * 171 * 500 + 2 * table + chunk);
  ASSERT_TRUE(allocate_memory_to_arrays(registry, sizes(500, total), dialogs, console));
  EXPECT_EQ(store.marked_events_global.get(static_cast<std::size_t>(total / 2)), 9);
  EXPECT_TRUE(dialogs.shown.empty());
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
