// The huge-page advice of large arrays: the free huge-page room read from the kernel's table of
// free blocks, and how much of an array asks for huge pages given that room.
#include "platform/big_arrays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace trevant::platform {
namespace {

constexpr std::size_t kPage = 4096, kHuge = std::size_t{2} << 20;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// A count of free blocks taken wrongly would have the arrays ask for huge pages the kernel must
// first make by compacting memory, and a load wait on it.
TEST(HugePageAdvice, TheFreeRoomCountsOnlyBlocksOfAHugePageOrMoreOutsideTheDmaZone) {
  struct Case {
    std::string_view text;
    std::uint64_t want;
  };
  const Case cases[] = {
    // Orders 0..10: order 9 is 2 MiB, order 10 4 MiB.
    {"Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
     "Node 0, zone    DMA32      3      2      1      1      3      3      2      2      2      0    752 \n"
     "Node 0, zone   Normal   4426  11561  21002   7614   1702    436    216     94     34      6     10 \n",
     (752 * 4 + 6 * 2 + 10 * 4) * kMiB},
    {"Node 0, zone   Normal   4426  11561  21002   7614   1702    436    216     94     34      0      0 \n", 0},
    {"Node 0, zone   Normal      1      1\nNode 1, zone   Normal 0 0 0 0 0 0 0 0 0 5 1\n", (5 * 2 + 4) * kMiB},
    {"", 0},
    {"no table here\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(free_huge_page_bytes(c.text, kPage, kHuge), c.want) << c.text;
}

// Advice beyond the free huge pages is what made a first load on a nearly full machine wait half
// a minute on the kernel.
TEST(HugePageAdvice, AnArrayAsksOnlyForHugePagesTheKernelHoldsFree) {
  struct Case {
    std::size_t bytes;
    std::uint64_t free;
    std::size_t want;
  };
  const Case cases[] = {
    {684 * kMiB, 19000 * kMiB, 684 * kMiB},        // room to spare: the whole array
    {684 * kMiB, 0, 0},                            // none free: plain pages only
    {684 * kMiB, 256 * kMiB, 0},                   // the reserve alone
    {684 * kMiB, 1256 * kMiB, 500 * kMiB},         // half of what lies beyond the reserve
    {684 * kMiB, 1257 * kMiB, 500 * kMiB},         // in whole huge pages
    {3 * kMiB, 19000 * kMiB, 2 * kMiB},
  };
  for (const Case& c : cases)
    EXPECT_EQ(huge_page_advice_bytes(c.bytes, c.free, kHuge), c.want) << c.bytes << " bytes, " << c.free << " free";
}

}  // namespace
}  // namespace trevant::platform
