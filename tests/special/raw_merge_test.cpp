// The .raw merge tool: files written by the program's own writers, merged, and read back by the
// program's readers, whole and split window by split window.
#include "special/raw_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "app/channels.h"
#include "app/data_store.h"
#include "export/raw_writer.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

// A split whose channel c at event i holds c * 1,000,000 + base + i.
DataStore make_split(std::int64_t n, std::int32_t base) {
  DataStore st;
  st.target_events = n;
  // Sized for every channel of n events and zeroed; the loop below then fills each slot through
  // st.at.
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
  // Each value encodes its channel and event: with base 500000, channel 2 at event 3 holds
  // 2500003, so a value read back after a merge shows which split and which event it came from.
  for (int c = 0; c < kNumberOfChannels; ++c)
    for (std::int64_t i = 0; i < n; ++i) st.at(c, i) = c * 1000000 + base + static_cast<std::int32_t>(i);
  return st;
}

// Writes the whole split, events 0 to target_events, as an RV file and returns its path; fly sets
// the flag that makes a merge report drops_fly_wire, as the two-file test expects.
std::filesystem::path write_rv(const test::TempDir& dir, const char* name, const DataStore& st, bool fly = false) {
  const auto p = dir.file(name);
  OutputFile out(p);
  write_raw_rv(out, st, {0, st.target_events}, std::string("C:\\tags\\") + name, fly, {});
  // EXPECT rather than ASSERT, since a gtest ASSERT can only be used in a function returning void.
  EXPECT_TRUE(out.commit());
  return p;
}

TEST(RawMerge, KindFollowsTheInputs) {
  using M = RawMagic;
  const struct {
    std::vector<M> in;
    M kind;
  } cases[] = {
      {{M::RM, M::RS}, M::RM}, {{M::RF, M::RV}, M::RM}, {{M::RU, M::RU}, M::RU}, {{M::RU, M::RS}, M::RS},
      {{M::RV, M::RG}, M::RW}, {{M::RW, M::RV}, M::RW}, {{M::RS, M::RV}, M::RS}, {{M::RV, M::RM}, M::RS},
  };
  // The order of the inputs counts: {RM, RS} gives RM but {RV, RM} gives RS, and RV with RG gives
  // RW.
  for (const auto& c : cases) EXPECT_EQ(raw_merge_kind(c.in), c.kind);
}

TEST(RawMerge, TwoNamedFilesBecomeAMergedFileTheWindowReaderReads) {
  test::TempDir dir;
  const DataStore a = make_split(1200, 0), b = make_split(800, 500000);
  // b is written with the fly flag, so the plan must report that the merge drops the fly wire.
  const std::vector<std::filesystem::path> in{write_rv(dir, "a.raw", a), write_rv(dir, "b.raw", b, true)};
  std::string error;
  const auto plan = merge_raw_files(in, dir.file("m.raw"), &error);
  ASSERT_TRUE(plan) << error;
  EXPECT_EQ(plan->kind, RawMagic::RW);
  EXPECT_TRUE(plan->drops_fly_wire);

  // The count field holds the events plus the bias; the reader takes it off.
  std::ifstream raw(dir.file("m.raw"), std::ios::binary);
  char head[6];
  raw.read(head, 6);
  std::int32_t count = 0;
  // The count is the 4-byte integer at offset 2 of the header, copied with memcpy because the char
  // buffer need not be aligned for int32.
  std::memcpy(&count, head + 2, 4);
  EXPECT_EQ(count, 2000 + kRawMergedCountBias);

  const auto d = read_raw_file(dir.file("m.raw"), &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->events, 2000);
  ASSERT_EQ(d->header.files.size(), 2u);
  EXPECT_EQ(d->header.files[1].name, "b.raw");
  EXPECT_EQ(d->header.files[1].events, 800);
  // CH_ACC_Z holds channel 2's values: merged event 1199 is a's last event, and event 1200 is b's
  // event 0 with base 500000.
  EXPECT_EQ(d->block(CH_ACC_Z)->at(1199), 2000000 + 1199);
  EXPECT_EQ(d->block(CH_ACC_Z)->at(1200), 2000000 + 500000);

  // Split windows of 600 events: the third split (index 2) starts at event 600.
  const std::int64_t per = 600;
  for (const std::int64_t s : {0, 1, 2, 5}) {
    const std::int64_t first = raw_window_start(s, per);
    const auto w = read_raw_window(dir.file("m.raw"), first, per, false, &error);
    ASSERT_TRUE(w) << error;
    const std::int64_t e = first + w->events - 1;
    // Merged events below 1200 come from a, the rest from b shifted by 1200: e = 1799 expects
    // 500599.
    const std::int32_t want = e < 1200 ? static_cast<std::int32_t>(e) : static_cast<std::int32_t>(500000 + e - 1200);
    EXPECT_EQ(w->block(CH_MAG_X)->back(), 3000000 + want) << "split " << s;
  }
}

TEST(RawMerge, BookmarkFileKeepsItsBookmarksAndAddsOneForAPlainFile) {
  test::TempDir dir;
  const DataStore a = make_split(100, 0), b = make_split(50, 7000);
  const auto pa = dir.file("a.raw");
  {
    OutputFile out(pa);
    // The first two fields of each bookmark are a start event and a count, as the checks below
    // bear out: events 10 to 29 and 60 to 64, 25 events before b's 50 are added.
    const RawBookmarkOut bms[2] = {{{10, 20}, 1, 3, 0, {0.1, 0.2, 0.3, 0.5}}, {{60, 5}, 0, 4, 1, {1, 0, 0, 1}}};
    std::array<std::string, kRawCategories> names;
    names[3] = "Diving";
    std::array<std::array<std::int32_t, 3>, kRawCategories> colours{};
    colours[3] = {10, 20, 30};
    write_raw_rm(out, a, bms, names, colours, false, {});
    ASSERT_TRUE(out.commit());
  }
  const auto pb = dir.file("b.raw");
  {
    OutputFile out(pb);
    write_raw_rs(out, b, {0, 50}, {});
    ASSERT_TRUE(out.commit());
  }
  const std::vector<std::filesystem::path> in{pa, pb};
  std::string error;
  const auto plan = merge_raw_files(in, dir.file("m.raw"), &error);
  ASSERT_TRUE(plan) << error;
  EXPECT_EQ(plan->kind, RawMagic::RM);
  const auto d = read_raw_file(dir.file("m.raw"), &error);
  ASSERT_TRUE(d) << error;
  ASSERT_TRUE(d->bookmarks);
  const RawBookmarkSection& s = *d->bookmarks;
  ASSERT_EQ(s.flags.size(), 3u);
  EXPECT_EQ(s.category_names[3], "Diving");
  EXPECT_EQ(s.category_colours[3][2], 30);
  EXPECT_EQ(s.flags[1].category, 4);
  EXPECT_EQ(s.event_counts[2], 50) << "the plain file is one bookmark over its events";
  EXPECT_EQ(d->events, 75);
  // Merged event 20 lies past the first bookmark's 20 events, so it is a's event 60, and CH_ACC_X,
  // channel 0, holds the event number.
  EXPECT_EQ(d->block(CH_ACC_X)->at(20), 60);    // second bookmark's first event
  EXPECT_EQ(d->block(CH_ACC_X)->at(25), 7000);  // the plain file's first event
}

TEST(RawMerge, DamagedInputWritesNothing) {
  test::TempDir dir;
  const DataStore a = make_split(100, 0);
  const auto good = write_rv(dir, "a.raw", a);
  const auto cut = dir.file("cut.raw");
  std::filesystem::copy_file(good, cut);
  // Cutting the last 9 bytes damages the copy; the merge must fail, name that file in the error
  // and leave no output.
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 9);
  const std::vector<std::filesystem::path> in{good, cut};
  std::string error;
  EXPECT_FALSE(merge_raw_files(in, dir.file("m.raw"), &error));
  EXPECT_NE(error.find("cut.raw"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir.file("m.raw")));
  // A single input is refused as well.
  const std::vector<std::filesystem::path> one{good};
  EXPECT_FALSE(merge_raw_files(one, dir.file("m.raw"), &error));
}

}  // namespace
}  // namespace trevant
