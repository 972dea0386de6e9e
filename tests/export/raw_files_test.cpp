// The program's own binary files written and read back: every magic, a window of a merged file
// reached by seeking, the undersampled file, and bookmark files with their section.
#include <gtest/gtest.h>

#include <random>

#include "app/channels.h"
#include "app/data_store.h"
#include "export/raw_writer.h"
#include "input/raw_reader.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

// Builds a store of n events with every channel filled from a seeded generator in
// -2,000,000..2,000,000, so each read-back value can be checked against st.at; the same seed
// always gives the same split.
DataStore make_split(std::int64_t n, unsigned seed = 7) {
  DataStore st;
  st.target_events = n;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::int32_t> any(-2000000, 2000000);
  for (auto& v : st.graph_data.span()) v = any(rng);
  // Every third event starts a second (millisecond 0).
  auto ms = st.channel(CH_MILLISECOND);
  // Event i gets millisecond 0 when i % 3 == 0, else 100 or 200: event 10 gets 100, event 12 gets
  // 0 and so starts a whole second.
  for (std::int64_t i = 0; i < n; ++i) ms[static_cast<std::size_t>(i)] = i % 3 == 0 ? 0 : static_cast<std::int32_t>(i % 3) * 100;
  return st;
}

// Opens the file, lets f write into it and commits it; a failed ASSERT here ends only this helper,
// not the calling test.
void write_file(const std::filesystem::path& p, const std::function<void(OutputFile&)>& f) {
  OutputFile out(p);
  ASSERT_TRUE(out.ok());
  f(out);
  ASSERT_TRUE(out.commit()) << out.error();
}

// The value the reader should give back: the stored value less the magnetometer offset for
// CH_MAG_X/Y/Z, unchanged for other channels; with o.y = -22, CH_MAG_Y reads st.at + 22.
std::int32_t expected(const DataStore& st, int c, std::int64_t i, MagOffsets o) {
  const std::int32_t off = c == CH_MAG_X ? o.x : c == CH_MAG_Y ? o.y : c == CH_MAG_Z ? o.z : 0;
  return st.at(c, i) - off;
}

// One parameter: the magic to write, with a name that becomes the instantiated test's suffix.
struct WholeCase {
  const char* name;
  RawMagic magic;
};

class WholeFiles : public ::testing::TestWithParam<WholeCase> {};

// Writes events 40..339 (first 40, count 300) with the RS writer, or with the RV writer for RV and
// RG (its flag is true only for RG), then reads the whole file back.
TEST_P(WholeFiles, ReadBackTheWrittenRangeWithOffsetsTaken) {
  test::TempDir dir;
  const DataStore st = make_split(500);
  const MagOffsets off{11, -22, 33};
  const EventRange range{40, 300};
  const auto path = dir.file("out.raw");
  const RawMagic m = GetParam().magic;
  write_file(path, [&](OutputFile& out) {
    if (m == RawMagic::RS) write_raw_rs(out, st, range, off);
    else write_raw_rv(out, st, range, "C:\\data\\tags\\penguin_7.txt", m == RawMagic::RG, off);
  });
  std::string why;
  const auto d = read_raw_file(path, &why);
  ASSERT_TRUE(d) << why;
  EXPECT_EQ(d->header.magic, m);
  EXPECT_EQ(d->events, range.count);
  // Only the RV and RG writers are given the source path; it must come back as the bare name after
  // the last backslash.
  if (m != RawMagic::RS) {
    EXPECT_EQ(d->header.source_name, "penguin_7.txt");
  }
  // Block k holds channel d->channels[k], so the channel list must match raw_block_channels for
  // this magic before the blocks are compared.
  ASSERT_EQ(d->channels, raw_block_channels(m));
  for (std::size_t k = 0; k < d->channels.size(); ++k)
    for (std::int64_t i = 0; i < range.count; ++i)
      ASSERT_EQ(d->blocks[k][static_cast<std::size_t>(i)], expected(st, d->channels[k], range.first + i, off))
          << "channel " << d->channels[k] << " event " << i;
}

INSTANTIATE_TEST_SUITE_P(Magics, WholeFiles,
                         ::testing::Values(WholeCase{"RS", RawMagic::RS}, WholeCase{"RV", RawMagic::RV},
                                           WholeCase{"RG", RawMagic::RG}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RawFiles, UndersampledFileHoldsEveryStepOfTheWholeSeconds) {
  test::TempDir dir;
  const DataStore st = make_split(100);
  const auto path = dir.file("u.raw");
  // Range {10, 80} covers events 10..89, and step 2 keeps every second whole second.
  write_file(path, [&](OutputFile& out) { write_raw_ru(out, st, {10, 80}, 2, {}); });
  // Whole seconds in 10..89: 12, 15, ..., 87 (26 events); every second one of them.
  const auto ev = undersampled_events(st, {10, 80}, 2);
  // 26 whole seconds halved gives 13 events: 12, 18, 24 and so on, skipping 15, 21 and the rest.
  ASSERT_EQ(ev.size(), 13u);
  EXPECT_EQ(ev.front(), 12);
  EXPECT_EQ(ev[1], 18);
  std::string why;
  const auto d = read_raw_file(path, &why);
  ASSERT_TRUE(d) << why;
  EXPECT_EQ(d->header.magic, RawMagic::RU);
  ASSERT_EQ(d->events, 13);
  for (std::size_t k = 0; k < d->channels.size(); ++k)
    for (std::size_t i = 0; i < ev.size(); ++i) ASSERT_EQ(d->blocks[k][i], st.at(d->channels[k], ev[i]));
  // The undersampled layout ends with the smoothed pressure channel.
  EXPECT_EQ(d->channels.back(), CH_PRESSURE_SMOOTH);
}

TEST(RawFiles, BookmarkFileLaysTheBookmarksEndToEnd) {
  test::TempDir dir;
  const DataStore st = make_split(400);
  std::array<std::string, kRawCategories> names;
  std::array<std::array<std::int32_t, 3>, kRawCategories> colours{};
  for (int c = 0; c < kRawCategories; ++c) {
    names[static_cast<std::size_t>(c)] = "cat " + std::to_string(c);
    colours[static_cast<std::size_t>(c)] = {c * 10, 255 - c, c};
  }
  names[3] = "dive, deep";  // the comma cannot be kept
  // Three bookmarks of 100, 50 and 10 events, laid end to end, give a 160-event file; the last one
  // runs to the split's final event 399.
  std::vector<RawBookmarkOut> bms(3);
  bms[0].events = {5, 100};
  bms[1].events = {200, 50};
  bms[1].category = 13;
  bms[1].enabled = 0;
  bms[1].colour = {0.25, 0.5, 1.0, 1.0};
  bms[2].events = {390, 10};
  // Without fly the file is RM; with fly it is RF and also carries the fly channels, checked at
  // the end.
  for (const bool fly : {false, true}) {
    const auto path = dir.file(fly ? "f.raw" : "m.raw");
    write_file(path, [&](OutputFile& out) { write_raw_rm(out, st, bms, names, colours, fly, {1, 2, 3}); });
    std::string why;
    const auto d = read_raw_file(path, &why);
    ASSERT_TRUE(d) << why;
    EXPECT_EQ(d->header.magic, fly ? RawMagic::RF : RawMagic::RM);
    EXPECT_EQ(d->header.bookmarks, 3);
    ASSERT_EQ(d->events, 160);
    ASSERT_TRUE(d->bookmarks);
    const auto& s = *d->bookmarks;
    EXPECT_EQ(s.event_counts, (std::vector<std::int64_t>{100, 50, 10}));
    // The comma is dropped from the saved category name, leaving "dive deep".
    EXPECT_EQ(s.category_names[3], "dive deep");
    EXPECT_EQ(s.category_names[13], "cat 13");
    EXPECT_EQ(s.flags[1].category, 13);
    EXPECT_EQ(s.flags[1].enabled, 0);
    EXPECT_EQ(s.colours[1], (std::array<double, 4>{0.25, 0.5, 1.0, 1.0}));
    // Category 5's colour from the loop above: {5 * 10, 255 - 5, 5}.
    EXPECT_EQ(s.category_colours[5], (std::array<std::uint8_t, 3>{50, 250, 5}));
    // Bookmark 1 (events 200..249 of the split) lies at 100..149 of the file.
    const auto* acc = d->block(CH_ACC_X);
    const auto* mag = d->block(CH_MAG_Y);
    ASSERT_TRUE(acc && mag);
    for (int i = 0; i < 50; ++i) {
      ASSERT_EQ((*acc)[static_cast<std::size_t>(100 + i)], st.at(CH_ACC_X, 200 + i));
      // The offsets {1, 2, 3} were given to the writer, so CH_MAG_Y reads 2 less than the store.
      ASSERT_EQ((*mag)[static_cast<std::size_t>(100 + i)], st.at(CH_MAG_Y, 200 + i) - 2);
    }
    // Bookmark 2 starts after 100 + 50 events, at file index 150.
    EXPECT_EQ((*acc)[150], st.at(CH_ACC_X, 390));
    EXPECT_EQ(d->block(CH_FLY1_ACC_X) != nullptr, fly);
  }
}

TEST(RawFiles, MergedFileIsReadWindowByWindow) {
  // 2,500 events at 1,000 per split: index 1 covers 500..1499, 3 covers 1500..2499 and 4 covers
  // 2000..2499 (500 events).
  test::TempDir dir;
  const std::int64_t total = 2500;
  std::vector<std::vector<std::int32_t>> blocks;
  for (const int c : raw_block_channels(RawMagic::RW)) {
    blocks.emplace_back(total);
    // Each value is channel * 100000 + event index, so a window's first and last values show which
    // events it holds.
    for (std::int64_t i = 0; i < total; ++i) blocks.back()[static_cast<std::size_t>(i)] = c * 100000 + static_cast<std::int32_t>(i);
  }
  // The two source files' counts, 1,200 and 1,300, add up to the 2,500 events written.
  const std::vector<RawFileEntry> files{{"a.raw", 1200}, {"b.raw", 1300}};
  const auto path = dir.file("w.raw");
  write_file(path, [&](OutputFile& out) { write_raw_rw(out, blocks, total, files); });

  // Reads only the header; no reason string is asked for.
  const auto h = read_raw_header(path, nullptr);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->events, total);
  ASSERT_EQ(h->files.size(), 2u);
  EXPECT_EQ(h->files[1].name, "b.raw");
  EXPECT_EQ(h->files[1].events, 1300);

  struct Window { std::int64_t index, first, count; };
  // Window starts step by 500 per index, so splits overlap by half; index 4 starts at 2,000 and is
  // cut to the 500 events left.
  for (const Window w : {Window{0, 0, 1000}, Window{1, 500, 1000}, Window{3, 1500, 1000}, Window{4, 2000, 500}}) {
    const std::int64_t start = raw_window_start(w.index, 1000);
    EXPECT_EQ(start, w.first) << w.index;
    std::string why;
    // Asks for 1,000 events; the result also carries six whole-file channels holding all 2,500
    // events, checked below.
    const auto d = read_raw_window(path, start, 1000, true, &why);
    ASSERT_TRUE(d) << why;
    EXPECT_EQ(d->events, w.count);
    for (std::size_t k = 0; k < d->channels.size(); ++k) {
      ASSERT_EQ(d->blocks[k].front(), d->channels[k] * 100000 + w.first);
      ASSERT_EQ(d->blocks[k].back(), d->channels[k] * 100000 + w.first + w.count - 1);
    }
    ASSERT_EQ(d->whole_channels.size(), 6u);
    for (const auto& b : d->whole_blocks) ASSERT_EQ(b.size(), static_cast<std::size_t>(total));
  }
}

}  // namespace
}  // namespace trevant
