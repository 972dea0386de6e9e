// Bookmark files, the whole-file event files, the text imports and the store operations on
// plain arrays. Every fixture is written by the test.
#include "bookmarks/bookmark_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace trevant::bookmark_files_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns a sink that appends every chunk to b. It holds b by reference, so b must outlive every
// call to it.
ByteSink into(Bytes& b) {
  return [&b](const void* d, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(d);
    b.insert(b.end(), p, p + n);
  };
}

// Appends v as four little-endian bytes. Going through uint32 gives negative values their
// two's-complement bytes, so −5 becomes FB FF FF FF.
void i32(Bytes& b, std::int32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
}
// Appends the eight bytes of the double's bit pattern, least significant first.
void f64(Bytes& b, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int k = 0; k < 8; ++k) b.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
}

// Builds a bookmark with the given start, stop and category, leaving every other field at its
// default.
Bookmark bm(std::int32_t start, std::int32_t stop, std::int32_t category = 0) {
  Bookmark b;
  b.start = start;
  b.stop = stop;
  b.category = category;
  return b;
}

std::vector<std::pair<std::int32_t, std::int32_t>> spans(const std::vector<Bookmark>& v) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  for (const Bookmark& b : v) out.emplace_back(b.start, b.stop);
  return out;
}

// ---------------------------------------------------------------- .bmk

BmkFile sample_bmk() {
  BmkFile f;
  f.split_size = 1000;
  Bookmark a = bm(10, 20, 2);
  a.colour = {0.25, 0.5, 1.0, 0.5};
  a.order = 0;
  Bookmark b = bm(30, 45, 13);
  b.enabled = 0;
  b.order = 1;
  b.colour = {1, 1, 1, 1};
  f.bookmarks = {a, b};
  for (int c = 0; c < kBookmarkCategories; ++c) f.category_names[static_cast<std::size_t>(c)] = "Cat" + std::to_string(c);
  f.category_names[0] = "Run";
  for (int c = 0; c < kBookmarkCategories; ++c) f.category_colours[static_cast<std::size_t>(c)] = {c, 2 * c, 255};
  return f;
}

// Compares every stored field of two files, bookmark by bookmark, and stops early if the counts
// differ.
void expect_same(const BmkFile& a, const BmkFile& b) {
  ASSERT_EQ(a.bookmarks.size(), b.bookmarks.size());
  for (std::size_t k = 0; k < a.bookmarks.size(); ++k) {
    const Bookmark &x = a.bookmarks[k], &y = b.bookmarks[k];
    EXPECT_EQ(x.start, y.start);
    EXPECT_EQ(x.stop, y.stop);
    EXPECT_EQ(x.enabled, y.enabled);
    EXPECT_EQ(x.category, y.category);
    EXPECT_EQ(x.order, y.order);
    EXPECT_EQ(x.colour, y.colour);
  }
  EXPECT_EQ(a.category_names, b.category_names);
  EXPECT_EQ(a.category_colours, b.category_colours);
  EXPECT_EQ(a.split_size, b.split_size);
}

TEST(BmkFile, WrittenFileReadsBackIdentically) {
  const BmkFile f = sample_bmk();
  Bytes b;
  write_bmk(f, into(b));
  std::string error;
  const auto back = parse_bmk(b, &error);
  ASSERT_TRUE(back) << error;
  expect_same(f, *back);
}

// The layout laid down byte by byte: a three-letter category name is a length byte 3 and three bytes.
TEST(BmkFile, HandBuiltFixtureReadsToItsBookmarks) {
  // Lays out count 1 and split size 500, then start 7 and stop 9, then enabled 1, category 4 and
  // order 0, then four colour doubles, one name-length byte per category, and the name bytes.
  Bytes b;
  i32(b, 1);
  i32(b, 500);
  i32(b, 7);
  i32(b, 9);
  i32(b, 1);
  i32(b, 4);
  i32(b, 0);
  for (double c : {0.1, 0.2, 0.3, 0.5}) f64(b, c);
  for (int c = 0; c < kBookmarkCategories; ++c) b.push_back(c == 4 ? 3 : 0);
  for (char ch : std::string("Dig")) b.push_back(static_cast<std::uint8_t>(ch));
  // Category colours take one byte per channel, so bytes 0 to 41 give category 1 the values 3, 4
  // and 5.
  for (int k = 0; k < 42; ++k) b.push_back(static_cast<std::uint8_t>(k));
  test::TempDir dir;
  const auto path = dir.path() / "hand.bmk";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  std::string error;
  const auto f = read_bmk(path, &error);
  ASSERT_TRUE(f) << error;
  ASSERT_EQ(f->bookmarks.size(), 1u);
  EXPECT_EQ(f->bookmarks[0].start, 7);
  EXPECT_EQ(f->bookmarks[0].stop, 9);
  EXPECT_EQ(f->bookmarks[0].category, 4);
  EXPECT_EQ(f->bookmarks[0].colour, (std::array<double, 4>{0.1, 0.2, 0.3, 0.5}));
  EXPECT_EQ(f->category_names[4], "Dig");
  EXPECT_EQ(f->category_names[0], "");
  EXPECT_EQ(f->category_colours[1], (std::array<std::int32_t, 3>{3, 4, 5}));

  // The writer lays down the same bytes.
  Bytes again;
  write_bmk(*f, into(again));
  EXPECT_EQ(again, b);
}

// Every case must be refused with a non-empty error. The offsets assume an 8-byte header, then the
// two bookmarks' start/stop pairs (16 bytes), their enabled/category/order triples (24 bytes) and
// their colours (64 bytes), so the names begin at 8 + 2 × 52 = 112.
TEST(BmkFile, DamagedFilesAreRefused) {
  Bytes good;
  write_bmk(sample_bmk(), into(good));
  struct Case {
    const char* fault;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"shorter than its header", Bytes(good.begin(), good.begin() + 6)});
  cases.push_back({"truncated in the records", Bytes(good.begin(), good.begin() + 40)});
  cases.push_back({"truncated in the category colours", Bytes(good.begin(), good.end() - 1)});
  {
    Bytes b = good;
    b.push_back(0);
    cases.push_back({"bytes after the category colours", b});
  }
  {
    Bytes b = good;
    b[0] = 0xFF, b[1] = 0xFF, b[2] = 0xFF, b[3] = 0x7F;  // count 2^31 - 1
    cases.push_back({"count above the store's limit", b});
  }
  {
    Bytes b = good;
    b[0] = 3;  // one more bookmark than the file holds
    cases.push_back({"count larger than the file", b});
  }
  {
    Bytes b = good;
    b[8 + 2 * 8 + 4] = 14;  // category of bookmark 1
    cases.push_back({"category 14", b});
  }
  {
    Bytes b = good;
    // Setting the top byte of the little-endian category to 0x80 makes it negative.
    b[8 + 2 * 8 + 4 + 3] = 0x80;  // category negative
    cases.push_back({"negative category", b});
  }
  {
    Bytes b = good;
    const std::size_t colours = 8 + 2 * 8 + 2 * 12;
    for (int k = 0; k < 8; ++k) b[colours + static_cast<std::size_t>(k)] = 0xFF;  // NaN
    cases.push_back({"colour not a number", b});
  }
  {
    Bytes b = good;
    b[8 + 2 * 52] = 200;  // first name length runs past the end
    cases.push_back({"name length past the end", b});
  }
  // A file of zeros loaded as an empty bookmark file without a word.
  cases.push_back({"a file of zeros", Bytes(4096, 0)});
  // These eight zero bytes differ from the accepted file in NonPositiveCountIsAnEmptyStore only in
  // the split size, which is 10 there.
  cases.push_back({"a header of zeros", Bytes(8, 0)});
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_bmk(c.bytes, &error)) << c.fault;
    EXPECT_FALSE(error.empty()) << c.fault;
  }
}

// A count of 0 with a split size of 10 and nothing after it parses as an empty store. A null error
// pointer is accepted.
TEST(BmkFile, NonPositiveCountIsAnEmptyStore) {
  Bytes b;
  i32(b, 0);
  i32(b, 10);
  const auto f = parse_bmk(b, nullptr);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->bookmarks.empty());
}

TEST(BmkFile, TwinTextListsPositionStartStopAndCategoryName) {
  Bytes b;
  write_bmk_text(sample_bmk().bookmarks, sample_bmk().category_names, into(b));
  // Rows are numbered from 1 and name each bookmark's category by its index: category 13 prints
  // "Cat13".
  EXPECT_EQ(std::string(b.begin(), b.end()), "BM number\tBM start\tBM stop\tCategory\n1\t10\t20\tCat2\n2\t30\t45\tCat13\n");
}

TEST(BmkFile, BookmarksAcrossEverySplitWindowAreDropped) {
  // E = 100, T = 1000: windows [0,100], [50,150], [100,200] ...
  std::vector<Bookmark> v{bm(0, 100), bm(45, 105), bm(60, 140), bm(150, 251), bm(900, 999), bm(990, 1000)};
  // [45, 105] reaches past the [0, 100] window but starts before the [50, 150] window, and [150,
  // 251] spans 102 events, more than one window holds, so both are dropped.
  EXPECT_EQ(keep_bookmarks_inside_split_windows(v, 100, 1000), 3);
  EXPECT_EQ(spans(v), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 100}, {60, 140}, {900, 999}}));
}

// ---------------------------------------------------------------- store operations

// The repeated sweep: merge the first neighbouring pair that passes, re-sort, start again.
void pairwise_merge(std::vector<Bookmark>& v, std::int64_t gap) {
  sort_bookmarks_by_start(v);
  bool merged = true;
  while (merged && v.size() > 1) {
    merged = false;
    for (std::size_t k = 0; k + 1 < v.size(); ++k) {
      if (static_cast<std::int64_t>(v[k + 1].start) - v[k].stop > gap || v[k].category != v[k + 1].category) continue;
      v[k].stop = std::max(v[k].stop, v[k + 1].stop);
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      sort_bookmarks_by_start(v);
      merged = true;
      break;
    }
  }
}

TEST(MergeBookmarks, NeighboursOfOneCategoryWithinTheGapMerge) {
  struct Case {
    const char* what;
    std::vector<Bookmark> in;
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
  };
  const std::vector<Case> cases{
      {"gap 2 merges", {bm(10, 20), bm(22, 30)}, {{10, 30}}},
      {"gap 4 stays apart", {bm(10, 20), bm(24, 30)}, {{10, 20}, {24, 30}}},
      {"other category never merges", {bm(10, 20, 0), bm(21, 30, 1)}, {{10, 20}, {21, 30}}},
      {"chains merge", {bm(30, 40), bm(10, 20), bm(21, 29)}, {{10, 40}}},
      // Merging shrank the outer bookmark to the inner one's stop, losing the rest of it.
      {"a bookmark inside another keeps the outer stop", {bm(10, 100), bm(20, 30)}, {{10, 100}}},
  };
  for (const Case& c : cases) {
    auto v = c.in;
    merge_bookmarks_within(v, 2);
    EXPECT_EQ(spans(v), c.out) << c.what;
  }
}

// 2000 random bookmarks in two categories are shuffled. enabled holds each input's index, to tell
// which one survives a merge, and the fast merge must match the sweep and renumber order from 0.
TEST(MergeBookmarks, EqualsThePairwiseSweep) {
  std::mt19937 rng(7);
  std::vector<Bookmark> v;
  std::int32_t at = 0;
  for (int k = 0; k < 2000; ++k) {
    at += static_cast<std::int32_t>(rng() % 8);
    Bookmark b = bm(at, at + static_cast<std::int32_t>(rng() % 12), static_cast<std::int32_t>(rng() % 2));
    b.enabled = static_cast<std::int32_t>(k);
    v.push_back(b);
  }
  std::shuffle(v.begin(), v.end(), rng);
  auto fast = v, slow = v;
  merge_bookmarks_within(fast, 3);
  pairwise_merge(slow, 3);
  ASSERT_EQ(fast.size(), slow.size());
  for (std::size_t k = 0; k < fast.size(); ++k) {
    EXPECT_EQ(fast[k].start, slow[k].start);
    EXPECT_EQ(fast[k].stop, slow[k].stop);
    EXPECT_EQ(fast[k].enabled, slow[k].enabled);
    EXPECT_EQ(fast[k].order, static_cast<std::int32_t>(k));
  }
}

TEST(DeleteBookmarks, ShorterThanSizeRangeAndCategory) {
  std::vector<Bookmark> v{bm(0, 48), bm(100, 149)};  // 49 and 50 events
  // Lengths count both ends, so 0–48 spans 49 events and is the only one below 50. A limit of 0
  // removes none.
  EXPECT_EQ(delete_bookmarks_shorter_than(v, 50), 1);
  EXPECT_EQ(spans(v), (std::vector<std::pair<std::int32_t, std::int32_t>>{{100, 149}}));
  EXPECT_EQ(delete_bookmarks_shorter_than(v, 0), 0);

  std::vector<Bookmark> r{bm(1, 2, 0), bm(3, 4, 1), bm(5, 6, 0), bm(7, 8, 1)};
  auto cat = r;
  // Positions 2 to 4 in category 1 remove bookmarks 2 and 4. A range of 3 to 99 is held to 3 to 4,
  // and a start above the stop removes nothing.
  EXPECT_EQ(delete_bookmarks_in_range(cat, 2, 4, 1), 2);
  EXPECT_EQ(spans(cat), (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 2}, {5, 6}}));
  auto held = r;
  EXPECT_EQ(delete_bookmarks_in_range(held, 3, 99), 2);  // last above N is N
  EXPECT_EQ(held.size(), 2u);
  auto none = r;
  EXPECT_EQ(delete_bookmarks_in_range(none, 4, 2), 0);
  EXPECT_EQ(none.size(), 4u);
}

TEST(MinutePeriods, StartAtTheNextWholeMinuteAndDropTheTail) {
  // 2 events per second from 10:00:30 for 200 s: minute values per event.
  std::vector<std::int32_t> minute;
  for (int s = 30; s < 230; ++s)
    for (int k = 0; k < 2; ++k) minute.push_back(s / 60);
  // Event i falls at second 30 + i / 2, so the minute beginning at second 60 runs from event 60 to
  // event 179. The minute beginning at second 180 has data only up to second 229, so it is left
  // out.
  const auto one = minute_periods(minute, 0, 1);
  ASSERT_EQ(one.size(), 2u);  // 10:01 and 10:02; 10:03 is not finished
  EXPECT_EQ(one[0].first, 60);
  EXPECT_EQ(one[0].last, 179);
  EXPECT_EQ(one[1].first, 180);
  // A two-minute period runs from second 60 to second 179, which is events 60 to 299.
  const auto two = minute_periods(minute, 0, 2);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].last, 299);
}

// The first stretch holds 400 × 3 = 1200 events, so 1199 and 1200 test each side of the clock's
// jump back to 00:01:00.
TEST(MinutePeriods, FromTheTimeTableEqualTheWalkOverEveryEvent) {
  // 3 events per second from 31 Dec 23:57:10 for 400 s, then a stretch of 2 per second with a
  // clock that repeats a minute: across midnight and the year end.
  TimeTableBuilder b;
  std::vector<std::int32_t> minute;
  TableTime t{31, 23, 57, 10, 12, 2021};
  auto put = [&](const TableTime& x) {
    b.append(x);
    minute.push_back(x.minute);
  };
  for (int s = 0; s < 400; ++s, advance_time(t, 1))
    for (int k = 0; k < 3; ++k) put(t);
  t = {1, 0, 1, 0, 1, 2022};
  for (int s = 0; s < 300; ++s, advance_time(t, 1))
    for (int k = 0; k < 2; ++k) put(t);
  const TimeTable table = b.finish();
  // Each start point and period length is compared between the time-table search and the walk over
  // every event's minute.
  for (const std::int64_t from : {0, 1, 500, 1199, 1200, 1500, 1799})
    for (const int minutes : {1, 2, 3}) {
      const auto want = minute_periods(minute, from, minutes);
      const auto got = minute_periods(table, from, minutes);
      ASSERT_EQ(got.size(), want.size()) << from << " " << minutes;
      for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first);
        EXPECT_EQ(got[i].last, want[i].last);
      }
    }
}

// ---------------------------------------------------------------- .gme and .gbw

TEST(GmeFile, RoundTripAndMergeWithAndWithoutOverwrite) {
  // Nine labels go with eleven values. Values written as int32 are read back as bytes.
  const std::vector<std::string> labels{"Rest", "Walk", "", "Dive", "e", "f", "g", "h", "i"};
  const std::vector<std::int32_t> values{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  Bytes b;
  write_gme(labels, values, into(b));
  std::string error;
  const auto g = parse_gme(b, &error);
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(g->labels, labels);
  EXPECT_EQ(g->values, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));

  // Both calls take values from the file only where the file value is nonzero. Overwrite replaces
  // event 1's 5 with 1, while no-overwrite fills only zeros. Event 11, beyond the file, keeps 7.
  std::vector<std::int32_t> yes{5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, no = yes;
  merge_marked_events(yes, g->values, true);
  merge_marked_events(no, g->values, false);
  EXPECT_EQ(yes, (std::vector<std::int32_t>{5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 7}));
  EXPECT_EQ(no, (std::vector<std::int32_t>{5, 5, 2, 3, 4, 5, 6, 7, 8, 9, 0, 7}));
}

// Each file must be refused with an error. The cases cover counts and label lengths that are too
// large, negative or past the end, and bytes left over after the values.
TEST(GmeFile, HostileFilesAreRefused) {
  struct Case {
    const char* fault;
    Bytes bytes;
  };
  std::vector<Case> cases;
  Bytes b;
  i32(b, 2);
  cases.push_back({"shorter than its header", b});
  b.clear();
  i32(b, 2);
  i32(b, 1000000);
  cases.push_back({"label count far above 9", b});
  b.clear();
  i32(b, 2);
  i32(b, 1);
  i32(b, 0x7FFFFFFF);
  b.push_back('a');
  cases.push_back({"label length past the end", b});
  b.clear();
  i32(b, 2);
  i32(b, 1);
  i32(b, -5);
  cases.push_back({"negative label length", b});
  b.clear();
  i32(b, 0x7FFFFFF0);
  i32(b, 0);
  b.push_back(1);
  cases.push_back({"count larger than the file", b});
  b.clear();
  i32(b, -1);
  i32(b, 0);
  cases.push_back({"negative count", b});
  b.clear();
  i32(b, 1);
  i32(b, 0);
  b.push_back(1);
  b.push_back(2);
  cases.push_back({"bytes after the values", b});
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_gme(c.bytes, &error)) << c.fault;
    EXPECT_FALSE(error.empty()) << c.fault;
  }
}

// The file keeps only the low eight bits, and with no embedded layers the current words are
// replaced entirely: 0x0181 becomes 0x81 and 0xFFFF becomes 0xFF.
TEST(GbwFile, RoundTripKeepsLayersOneToEight) {
  const std::vector<std::int32_t> words{0x0000, 0x00FF, 0x0181, 0xFFFF};
  EXPECT_TRUE(has_upper_layers(words));
  Bytes b;
  write_gbw(words, into(b));
  const auto back = parse_gbw(b, nullptr);
  ASSERT_TRUE(back);
  std::vector<std::int32_t> now(4, 0x5A5A);
  apply_bitwise_layers(now, *back, 0);
  EXPECT_EQ(now, (std::vector<std::int32_t>{0x00, 0xFF, 0x81, 0xFF}));
  EXPECT_FALSE(has_upper_layers(now));
  Bytes bad = b;
  bad.pop_back();
  EXPECT_FALSE(parse_gbw(bad, nullptr));
}

// With four embedded layers, the low four bits come from the file and the rest from the current
// words: 0x0010 with file byte 0x05 becomes 0x0015.
TEST(GbwFile, EmbeddedLayersComeFromTheFileAndUpperLayersAreKept) {
  std::vector<std::int32_t> now{0xFFF0, 0x0010};
  const std::vector<std::uint8_t> file{0xFF, 0x05};
  const std::int32_t upper = apply_bitwise_layers(now, file, 4);
  EXPECT_EQ(upper, 0xFFF0);
  EXPECT_EQ(now, (std::vector<std::int32_t>{0xFFFF, 0x0015}));
}

// Layer 5 is bit 0x10 and the marked value is 3. Without merging, events marked 3 get the bit and
// others lose it. With merging, the bit is only added. clear_layer(1) then clears bit 0x01, so
// 0x11 becomes 0x10.
TEST(BitwiseLayers, MarkedEventsToALayerAndClearing) {
  const std::vector<std::int32_t> marks{3, 0, 3, 1};
  std::vector<std::int32_t> plain{0x10, 0x10, 0, 0x11}, merged = plain;
  marked_events_to_layer(plain, marks, 5, 3, false);
  marked_events_to_layer(merged, marks, 5, 3, true);
  EXPECT_EQ(plain, (std::vector<std::int32_t>{0x10, 0x00, 0x10, 0x01}));
  EXPECT_EQ(merged, (std::vector<std::int32_t>{0x10, 0x10, 0x10, 0x11}));
  clear_layer(merged, 1);
  EXPECT_EQ(merged, (std::vector<std::int32_t>{0x10, 0x10, 0x10, 0x10}));
}

// ---------------------------------------------------------------- text imports

// A time table of `rate` events per second from a date and time, for `seconds` seconds.
struct Table {
  std::vector<std::int32_t> day, month, year, hour, minute, second;
  Table(int d, int mo, int y, int h, int mi, int s, int seconds, int rate) {
    for (int k = 0; k < seconds; ++k) {
      for (int e = 0; e < rate; ++e) {
        day.push_back(d), month.push_back(mo), year.push_back(y), hour.push_back(h), minute.push_back(mi),
            second.push_back(s);
      }
      if (++s < 60) continue;
      s = 0;
      if (++mi < 60) continue;
      mi = 0;
      if (++h < 24) continue;
      h = 0;
      if (++d <= days_in_month(mo, y)) continue;
      d = 1;
      if (++mo <= 12) continue;
      mo = 1;
      ++y;
    }
  }
  // Feeds every stored event time into a TimeTableBuilder, in order.
  TimeTable view() const {
    TimeTableBuilder b;
    for (std::size_t e = 0; e < day.size(); ++e) {
      TableTime t;
      t.day = day[e], t.month = month[e], t.year = year[e], t.hour = hour[e], t.minute = minute[e], t.second = second[e];
      b.append(t);
    }
    return b.finish();
  }
};

// Each category line sets R to its index, G to 10 and B to 255, so colours[5] is {5, 10, 255}. Two
// lines are skipped before the behaviour lines, which end in CRLF.
std::string ethogram(char sep, const std::vector<std::string>& behaviours) {
  std::string s = std::string("Name") + sep + "x" + sep + "R" + sep + "G" + sep + "B\n";
  for (int c = 0; c < kBookmarkCategories; ++c)
    s += "Beh" + std::to_string(c + 1) + sep + "-" + sep + std::to_string(c) + sep + "10" + sep + "255\n";
  s += "ignored\nignored\n";
  for (const auto& b : behaviours) s += b + "\r\n";
  return s;
}

TEST(Ethogram, CommaAndSemicolonFilesGiveTheSameBookmarks) {
  // 4 Hz from 31 Jan 2023 23:59:50 for 30 s: across the month end.
  const Table t(31, 1, 2023, 23, 59, 50, 30, 4);
  for (char sep : {',', ';'}) {
    const std::string timed = std::string("31") + sep + "1" + sep + "2023" + sep + "23" + sep + "59" + sep + "58" +
                              sep + "3" + sep + "2" + sep + "0" + sep + "0";
    // A line opening with 999 gives events directly: 4 to 9 in category 14, stored as 13, just as
    // category 2 on the timed line is stored as 1.
    const std::string indexed = std::string("999") + sep + "4" + sep + "9" + sep + "14";
    const auto f = parse_ethogram(ethogram(sep, {timed, indexed, "", "1,1,1,1,1,1,1,1,1,1"}), nullptr);
    ASSERT_TRUE(f) << sep;
    EXPECT_EQ(f->names[2], "Beh3") << sep;
    EXPECT_EQ(f->colours[5], (std::array<std::int32_t, 3>{5, 10, 255})) << sep;
    ASSERT_EQ(f->lines.size(), 2u) << sep;  // the short line ends the file
    const auto r = ethogram_bookmarks(*f, t.view(), {}, 4.0, 120, 100);
    ASSERT_EQ(r.bookmarks.size(), 2u) << sep;
    // 23:59:58 is event 32; 3 s later is 1 Feb 00:00:01 at event 44; stop = 44 - 1.
    EXPECT_EQ(r.bookmarks[0].start, 32);
    EXPECT_EQ(r.bookmarks[0].stop, 43);
    EXPECT_EQ(r.bookmarks[0].category, 1);
    EXPECT_EQ(r.bookmarks[1].start, 4);
    EXPECT_EQ(r.bookmarks[1].stop, 9);
    EXPECT_EQ(r.bookmarks[1].category, 13);
    EXPECT_EQ(r.loaded, 2);
    EXPECT_EQ(r.rows, 2);
    EXPECT_FALSE(r.stop_message);
  }
}

TEST(Ethogram, LeapDaySubSecondWidthAndFaults) {
  // 10 Hz from 29 Feb 2024 23:59:55 for 20 s.
  const Table t(29, 2, 2024, 23, 59, 55, 20, 10);
  // The split holds events 40 ... 139 with milliseconds 0, 100, ... 900.
  std::vector<std::int32_t> ms(100), sec(100);
  for (int i = 0; i < 100; ++i) ms[static_cast<std::size_t>(i)] = ((40 + i) % 10) * 100, sec[static_cast<std::size_t>(i)] = t.second[static_cast<std::size_t>(40 + i)];
  const ImportSplit split{40, ms, sec};
  const auto f = parse_ethogram(ethogram(',', {
                                             "29,2,2024,23,59,59,2.5,1,0.5,0",  // ends 1 Mar 00:00:02.0
                                             "29,2,2024,23,59,59,0,2,0,100",    // width 100
                                             "1,3,2024,0,0,1,1,3,0,0",
                                             "29,2,2024,23,59,58,1,3,0,0",  // earlier: stops
                                             "1,3,2024,0,0,5,1,3,0,0",
                                         }),
                                nullptr);
  ASSERT_TRUE(f);
  const auto r = ethogram_bookmarks(*f, t.view(), split, 10.0, 200, 100);
  ASSERT_EQ(r.bookmarks.size(), 3u);
  // 23:59:59 is event 40; the millisecond 500 lies at 45. Adding trunc(0.5 x 10) on top of the
  // matched event put the start half a second late.
  EXPECT_EQ(r.bookmarks[0].start, 45);
  EXPECT_EQ(r.bookmarks[0].stop, 70 - 1);  // 00:00:02 at event 70, fraction 0
  // The width line starts at event 40 and stops 100 events on, at 140.
  EXPECT_EQ(r.bookmarks[1].start, 40);
  EXPECT_EQ(r.bookmarks[1].stop, 140);  // 101 events
  // The third line, 00:00:01, lies 6 s after the start, so it begins at event 60. The fourth line
  // goes back in time and stops the import, so the fifth is never read.
  EXPECT_EQ(r.bookmarks[2].start, 60);
  EXPECT_EQ(r.loaded, 2);  // the width line is not accounted for
  EXPECT_EQ(r.rows, 4);
  ASSERT_TRUE(r.stop_message);
  EXPECT_EQ(*r.stop_message, "You have behaviour ethogram out of chronological order at line 4");

  // Category 0 on the first line stops the import before any bookmark is made.
  const auto bad = parse_ethogram(ethogram(',', {"999,1,2,0", "999,1,2,3"}), nullptr);
  const auto rb = ethogram_bookmarks(*bad, t.view(), split, 10.0, 200, 100);
  EXPECT_TRUE(rb.bookmarks.empty());
  EXPECT_EQ(*rb.stop_message, "Behaviour category value out of bounds; should be between 1 and 14: 0 at line 1");
  // A stop of 200 lies past the table's last event, 199.
  const auto far = parse_ethogram(ethogram(',', {"999,1,200,3"}), nullptr);
  EXPECT_EQ(*ethogram_bookmarks(*far, t.view(), split, 10.0, 200, 100).stop_message,
            "Event value (start or stop) out of bounds for the entire file; at line 1");
}

// With no split loaded, fractions are ignored and a time maps to the first event of its second:
// 10:00:02 is event 20.
TEST(Ethogram, OutsideTheLoadedSplitTheStartIsTheWholeSecond) {
  const Table t(1, 6, 2022, 10, 0, 0, 10, 10);
  const auto f = parse_ethogram(ethogram(',', {"1,6,2022,10,0,2,0,1,0,0", "1,6,2022,10,0,2,0,1,0,5"}), nullptr);
  const auto r = ethogram_bookmarks(*f, t.view(), {}, 10.0, 100, 100);
  ASSERT_EQ(r.bookmarks.size(), 2u);
  EXPECT_EQ(r.bookmarks[0].start, 20);
  // The same time again: the search starts at the first one's event and finds it again.
  EXPECT_EQ(r.bookmarks[1].start, 20);
  EXPECT_EQ(r.bookmarks[1].stop, 25);
}

// Two lines cannot hold the title, category and skipped lines, so parsing fails with an error.
TEST(Ethogram, TooFewLinesIsRefused) {
  std::string error;
  EXPECT_FALSE(parse_ethogram("a,b\n1,2\n", &error));
  EXPECT_FALSE(error.empty());
}

// The split starts at event 8, which is 10:00:02, and holds 40 events, up to 10:00:11.
TEST(HeartRate, RatesFillTheirWholeSecondInTheLoadedSplitOnly) {
  // 4 Hz from 10:00:00 for 20 s; the split holds events 8 ... 47.
  const Table t(3, 4, 2021, 10, 0, 0, 20, 4);
  std::vector<std::int32_t> sec(40), analogue(40, 0);
  for (int i = 0; i < 40; ++i) sec[static_cast<std::size_t>(i)] = t.second[static_cast<std::size_t>(8 + i)];
  const auto lines = parse_heart_rate(
      "header\n3,4,2021,10,0,1,0,60\n3,4,2021,10,0,5,0,72\n3,4,2021,10,0,15,0,80\n3,4,2021,10,0,16,0,900\n3,4,2021,10,0,17,0,81\n");
  ASSERT_EQ(lines.size(), 5u);
  const auto r = heart_rate_into_split(lines, t.view(), {8, {}, sec}, analogue);
  EXPECT_EQ(r.points, 1);
  EXPECT_EQ(r.outside_split, 2);  // 10:00:01 and 10:00:15 lie outside the split
  ASSERT_TRUE(r.stop_message);
  EXPECT_EQ(*r.stop_message, "heartrate value out of bounds; should be between 1 and 500: 900 at line 4");
  std::vector<std::int32_t> want(40, 0);
  for (int i = 12; i < 16; ++i) want[static_cast<std::size_t>(i)] = 72;  // events 20 ... 23
  EXPECT_EQ(analogue, want);
}

}  // namespace
}  // namespace trevant::bookmark_files_test
