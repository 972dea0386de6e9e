// The store's sort, list lines and the bookmark channels of one split, on small splits.
#include "bookmarks/bookmark_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevant {
namespace {

// The alpha is fixed at 0.5. The order field keeps its default, so only the sort sets it.
Bookmark bm(std::int32_t start, std::int32_t stop, std::int32_t category = 0, double r = 1, double g = 0, double b = 0) {
  Bookmark k;
  k.start = start;
  k.stop = stop;
  k.category = category;
  k.colour = {r, g, b, 0.5};
  return k;
}

std::array<bool, kBookmarkCategories> all_enabled() {
  std::array<bool, kBookmarkCategories> e;
  e.fill(true);
  return e;
}

// Split s of a file with split length p, loaded with p events.
SplitWindow split(std::int64_t s, std::int64_t p) {
  // With p = 10, split 1 starts at 0, split 2 at 5, split 3 at 10 and split 4 at 15. Even splits
  // start half a split after the odd split before them. The result holds first, first + p and p.
  const std::int64_t first = ((s - 1) / 2) * p + (s % 2 == 0 ? p / 2 : 0);
  return {first, first + p, p};
}

TEST(BookmarkStore, EqualStartsKeepTheirOrderAndOrdersBecomePositions) {
  std::vector<Bookmark> items = {bm(50, 60, 1), bm(10, 20, 2), bm(50, 55, 3), bm(10, 12, 4), bm(5, 6, 5)};
  // Equal starts keep their input order, so (10,20) with category 2 stays ahead of (10,12) with
  // category 4. Then each order is set to its position.
  sort_bookmarks_by_start(items);
  std::vector<std::int32_t> categories, orders;
  for (const auto& b : items) {
    categories.push_back(b.category);
    orders.push_back(b.order);
  }
  EXPECT_EQ(categories, (std::vector<std::int32_t>{5, 2, 4, 1, 3}));
  EXPECT_EQ(orders, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
}

TEST(BookmarkStore, ListLinesNameTheHomeSplit) {
  struct Case {
    std::int32_t start, stop;
    std::int64_t e;
    std::int64_t split;
  };
  // Each case is {start, stop, split length, expected home split}. An odd split is used whenever
  // it holds the whole bookmark, and an even split only when no odd one does. For example, 100 to
  // 110 lies inside split 2 (50 to 149) but goes to split 3.
  const Case cases[] = {
      {0, 10, 100, 1},    // first half of split 1
      {60, 90, 100, 1},   // fits inside split 1 beneath split 2
      {60, 120, 100, 2},  // only split 2 holds it
      {100, 110, 100, 3},
      {150, 190, 100, 3},
      {150, 210, 100, 4},
      {5, 7, 1, 1},  // a split length below 2 has no half splits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bookmark_home_split(c.start, c.stop, c.e), c.split) << c.start << ".." << c.stop;
  }
  // Index 2 is shown as "no. 3", and the events are shown plus one: 60 and 120 become 61 and 121.
  EXPECT_EQ(bookmark_list_line(2, bm(60, 120), 100), "Bookmark no. 3: Split: 2 Event 61 to 121");
}

struct GapCase {
  const char* name;
  std::vector<Bookmark> sorted;
  std::int64_t split;
  std::vector<std::int32_t> expected;  // 10 events
};

TEST(BookmarkStore, GapChannelMarksTheStretchesBetweenBookmarksInsideTheSplit) {
  const std::vector<GapCase> cases = {
      {"one bookmark has no gap", {bm(2, 4)}, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"gap from the stop to before the next start", {bm(1, 2), bm(6, 7)}, 1, {0, 0, 255, 255, 255, 255, 0, 0, 0, 0}},
      {"overlapping bookmarks leave no gap", {bm(1, 5), bm(3, 7)}, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // The split ends at event 10: a gap ending at 14 is not marked even inside the split.
      {"a gap ending past the split end", {bm(1, 2), bm(6, 7), bm(14, 15)}, 1,
       {0, 0, 255, 255, 255, 255, 0, 0, 0, 0}},
      // Split 2 starts at total event 5.
      {"a later split", {bm(3, 6), bm(9, 12)}, 2, {0, 255, 255, 255, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Filling the channel with 7 beforehand shows that every event is overwritten, with 0 where
    // there is no gap.
    std::vector<std::int32_t> ch(10, 7);
    write_gap_channel(c.sorted, split(c.split, 10), ch);
    EXPECT_EQ(ch, c.expected) << c.name;
  }
}

struct MarkerCase {
  const char* name;
  std::vector<Bookmark> items;
  std::array<bool, kBookmarkCategories> enabled;
  std::int64_t split;
  std::vector<std::int32_t> number, category;
};

// Number 65535 marks events covered by two bookmarks. Otherwise an event carries its bookmark's
// position plus one. On split 2 (start 5), bm(2,7) covers total events 5 to 7, which are split
// indices 0 to 2.
TEST(BookmarkStore, MarkersNumberColourAndCategoriseTheCoveredEvents) {
  auto no_b = all_enabled();
  no_b[1] = false;
  const std::vector<MarkerCase> cases = {
      {"overlap reads 65535, the later bookmark's category wins", {bm(1, 4, 2), bm(3, 6, 5)}, all_enabled(), 1,
       {0, 1, 1, 65535, 65535, 2, 2, 0, 0, 0}, {0, 2, 2, 5, 5, 5, 5, 0, 0, 0}},
      {"a disabled category leaves no mark", {bm(1, 4, 1), bm(6, 7, 3)}, no_b, 1,
       {0, 0, 0, 0, 0, 0, 2, 2, 0, 0}, {0, 0, 0, 0, 0, 0, 3, 3, 0, 0}},
      {"starting in the previous split marks from the first event", {bm(2, 7, 4)}, all_enabled(), 2,
       {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {4, 4, 4, 0, 0, 0, 0, 0, 0, 0}},
      {"spanning the whole split marks every event", {bm(0, 40, 6)}, all_enabled(), 3,
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {6, 6, 6, 6, 6, 6, 6, 6, 6, 6}},
      {"P/2 ... P/2 + 9 on split 2 marks events 0 ... 9", {bm(5, 14, 0)}, all_enabled(), 2,
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a bookmark of a later split leaves this one alone", {bm(30, 34, 2)}, all_enabled(), 1,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (auto c : cases) {
    // The channels start at 9 so that any event left unwritten shows up.
    std::vector<std::int32_t> n(10, 9), lines(10, 9), cat(10, 9);
    write_marker_channels(c.items, c.enabled, split(c.split, 10), n, lines, cat);
    EXPECT_EQ(n, c.number) << c.name;
    // The category channel is 0 where nothing covers: compare only covered events.
    for (std::size_t i = 0; i < 10; ++i)
      if (c.number[i] != 0) {
        EXPECT_EQ(cat[i], c.category[i]) << c.name << " at " << i;
      }
  }
}

TEST(BookmarkStore, MarkerAndLineColoursPackRedGreenBlue) {
  const Bookmark b = bm(0, 0, 0, 1.0, 0.5, 0.2);
  // The marker colour scales each channel by 255 and truncates once at the end, so green adds
  // 127.5 × 256. The line colour truncates each channel first: 0.5 × 255 gives 127 and 0.2 × 255
  // gives 51, for a total of 255 + 32512 + 3342336 = 3375103.
  EXPECT_EQ(marker_colour(b), static_cast<std::int32_t>(0.5 * 255 * 256 + 255 + 0.2 * 255 * 65536));
  EXPECT_EQ(line_colour(b), 255 + 127 * 256 + 51 * 65536);
  // Category colours are already integers and are packed as they are: 1 + 512 + 196608.
  EXPECT_EQ(category_line_colour({1, 2, 3}), 1 + 2 * 256 + 3 * 65536);
}

// Lines filled after the markers recolour only: the bookmark numbers stay as the markers set
// them (no event turns into an overlap).
TEST(BookmarkStore, LinesAfterMarkersRecolourWithoutTurningEventsIntoOverlaps) {
  const std::vector<Bookmark> items = {bm(1, 3, 2, 0, 1, 0), bm(6, 8, 4, 0, 0, 1)};
  std::array<std::array<std::int32_t, 3>, kBookmarkCategories> categ{};
  categ[2] = {10, 20, 30};
  categ[4] = {40, 50, 60};
  std::vector<std::int32_t> n(10), lines(10), cat(10);
  write_marker_channels(items, all_enabled(), split(1, 10), n, lines, cat);
  // The numbers are copied so the check after the line pass can prove they did not change.
  const auto numbers = n;
  // With the flag true, lines take their category's colour. With it false, lines take the
  // bookmark's own colour, so green gives 255 × 256 and blue gives 255 × 65536.
  write_line_colours(items, all_enabled(), true, categ, split(1, 10), lines, cat);
  EXPECT_EQ(n, numbers);
  EXPECT_EQ(n, (std::vector<std::int32_t>{0, 1, 1, 1, 0, 0, 2, 2, 2, 0}));
  EXPECT_EQ(lines[2], category_line_colour(categ[2]));
  EXPECT_EQ(lines[7], category_line_colour(categ[4]));
  // Index 5 is covered by no bookmark, so it keeps the 0 that the marker pass wrote.
  EXPECT_EQ(lines[5], 0);
  write_line_colours(items, all_enabled(), false, categ, split(1, 10), lines, cat);
  EXPECT_EQ(lines[2], 255 * 256);
  EXPECT_EQ(lines[7], 255 * 65536);
}

TEST(BookmarkStore, BehaviourChannelHoldsOnlyBookmarksWhollyInsideTheSplit) {
  const std::vector<Bookmark> items = {bm(2, 3, 0), bm(8, 12, 5), bm(6, 6, 2)};
  std::vector<std::int32_t> ch(10, 9);
  write_behaviour_channel(items, split(1, 10), ch);
  // A bookmark's value is its position plus one: bm(2,3) gives 1 and bm(6,6) gives 3. bm(8,12)
  // runs past index 9, so it leaves no mark.
  EXPECT_EQ(ch, (std::vector<std::int32_t>{0, 0, 1, 1, 0, 0, 3, 0, 0, 0}));
}

}  // namespace
}  // namespace trevant
