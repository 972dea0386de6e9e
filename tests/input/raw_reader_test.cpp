// Damaged and hostile .raw files: each is refused with a message, allocates nothing it cannot
// justify from the file's size, and runs clean under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

#include "app/app.h"
#include "app/channels.h"
#include "input/input_ops.h"
#include "input/raw_reader.h"
#include "platform/scripted_dialogs.h"
#include "support/byte_writer.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant {
namespace {

using test::ByteWriter;

// A good "RS" file of n events (18 blocks).
ByteWriter rs_file(std::int32_t n) {
  // An "RS" file has a two-byte magic and a little-endian int32 event count, then 18 blocks of n
  // int32 values. That is 6 + 72n bytes in all. Value k * 1000 + i marks block k and event i, so
  // any value read back shows where it came from.
  ByteWriter w;
  w.text("RS").i32_le(n);
  for (int k = 0; k < 18; ++k)
    for (int i = 0; i < n; ++i) w.i32_le(k * 1000 + i);
  return w;
}

// An "RM" header with B bookmarks and N events, the names and (optionally) the flags.
ByteWriter rm_start(std::int32_t b, std::int32_t n) {
  // After the magic come the bookmark count and the event count. Then 14 comma-ended names follow,
  // c0 to c13.
  ByteWriter w;
  w.text("RM").i32_le(b).i32_le(n);
  for (int c = 0; c < 14; ++c) w.text("c" + std::to_string(c) + ",");
  return w;
}

// Each bookmark gets three int32 values (1, the category, its index) and then four doubles of 0.5.
// The 42 bytes of 7 follow the colours.
void rm_flags_and_colours(ByteWriter& w, int b, std::int32_t category = 0) {
  for (int i = 0; i < b; ++i) w.i32_le(1).i32_le(category).i32_le(i);
  for (int i = 0; i < b * 4; ++i) w.f64_le(0.5);
  w.fill(42, 7);
}

struct BadCase {
  const char* name;
  std::function<ByteWriter()> make;
  const char* says;  // part of the message
};

class BadRawFiles : public ::testing::TestWithParam<BadCase> {};

// Every bad file must be refused by all three readers. Only the header reader's message is checked
// for the expected words; the others just need a message.
TEST_P(BadRawFiles, AreRefusedWithAMessage) {
  test::TempDir dir;
  const auto path = dir.file("bad.raw");
  GetParam().make().save(path);
  std::string why;
  EXPECT_FALSE(read_raw_header(path, &why));
  EXPECT_NE(why.find(GetParam().says), std::string::npos) << why;
  // The message is cleared between readers so each reader must supply its own.
  why.clear();
  EXPECT_FALSE(read_raw_file(path, &why));
  EXPECT_FALSE(why.empty());
  why.clear();
  EXPECT_FALSE(read_raw_window(path, 0, 10, true, &why));
  EXPECT_FALSE(why.empty());
}

// The lambda names each instance after its BadCase name.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadRawFiles,
    ::testing::Values(
        BadCase{"empty", [] { return ByteWriter(); }, "too short"},
        BadCase{"unknown_magic", [] { return ByteWriter().text("RX").i32_le(0); }, "magic"},
        BadCase{"header_cut", [] { return ByteWriter().text("RS").u8(1); }, "header"},
        BadCase{"negative_count", [] { return ByteWriter().text("RS").i32_le(-5); }, "not possible"},
        BadCase{"count_beyond_file", [] {
                  auto w = rs_file(10);
                  // Bytes 2 to 5 hold the event count. They are overwritten with INT32_MAX, so the
                  // header claims far more values than the 10 per block present.
                  w.put_at(2, std::string("\xff\xff\xff\x7f", 4));
                  return w;
                }, "fewer values"},
        BadCase{"blocks_cut_short", [] {
                  auto w = rs_file(10);
                  // Dropping three bytes leaves the last value of the last block incomplete.
                  w.bytes().resize(w.size() - 3);
                  return w;
                }, "fewer values"},
        BadCase{"name_too_long", [] { return ByteWriter().text("RV").i32_le(0).i32_le(100).fill(100, 'a'); }, "name length"},
        BadCase{"name_negative", [] { return ByteWriter().text("RG").i32_le(0).i32_le(-1); }, "name length"},
        BadCase{"name_cut", [] { return ByteWriter().text("RV").i32_le(0).i32_le(20).text("abc"); }, "file name"},
        BadCase{"merged_count_below_bias", [] { return ByteWriter().text("RW").i32_le(1000).i32_le(0); }, "not possible"},
        BadCase{"merged_file_count_huge", [] {
                  return ByteWriter().text("RW").i32_le(262143).i32_le(2000000000);
                }, "file count"},
        BadCase{"merged_files_exceed_events", [] {
                  return ByteWriter().text("RW").i32_le(262143 + 5).i32_le(1).i32_le(1).text("a").i32_le(6);
                }, "more events"},
        BadCase{"bookmark_count_huge", [] { return ByteWriter().text("RM").i32_le(2000000000).i32_le(0); }, "bookmark count"},
        BadCase{"bookmarks_beyond_file", [] { return rm_start(1000, 0); }, "too short"},
        BadCase{"category_name_unended", [] {
                  // With no bookmarks, 600 bytes without a comma mean the first category name
                  // never ends.
                  auto w = ByteWriter().text("RM").i32_le(0).i32_le(0);
                  w.fill(600, 'x');
                  return w;
                }, "category name"},
        BadCase{"category_out_of_range", [] {
                  // A category of 14 has no matching name, since only c0 to c13 were written.
                  auto w = rm_start(1, 0);
                  rm_flags_and_colours(w, 1, 14);
                  return w;
                }, "category of 14"},
        BadCase{"bookmark_events_beyond_file", [] {
                  // The header claims 2000000 events and the bookmark claims as many, but no
                  // values follow.
                  auto w = rm_start(1, 2000000);
                  rm_flags_and_colours(w, 1);
                  w.i32_le(2000000);
                  return w;
                }, "too short"},
        BadCase{"bookmark_events_exceed_count", [] {
                  // The bookmark carries 2 events, with 2 * 18 values, while the header's count is
                  // 1.
                  auto w = rm_start(1, 1);
                  rm_flags_and_colours(w, 1);
                  w.i32_le(2);
                  for (int i = 0; i < 2 * 18; ++i) w.i32_le(i);
                  return w;
                }, "more events"},
        BadCase{"huge_count_few_bookmark_events", [] {
                  // The header claims 2000000000 events, but the only bookmark supplies one event.
                  auto w = rm_start(1, 2000000000);
                  rm_flags_and_colours(w, 1);
                  w.i32_le(1);
                  for (int i = 0; i < 18; ++i) w.i32_le(i);
                  return w;
                }, "fewer events"},
        BadCase{"colour_not_a_number", [] {
                  // The flags are written by hand so the first colour can be a NaN, followed by
                  // three zeros.
                  auto w = rm_start(1, 0);
                  w.i32_le(1).i32_le(0).i32_le(0);
                  w.f64_le(std::numeric_limits<double>::quiet_NaN()).f64_le(0).f64_le(0).f64_le(0);
                  w.fill(42, 0).i32_le(0);
                  return w;
                }, "not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RawReader, CountOfTheFileIsItsOwn) {
  test::TempDir dir;
  const auto path = dir.file("good.raw");
  rs_file(25).save(path);
  // Passing nullptr for the message is allowed on success.
  const auto d = read_raw_file(path, nullptr);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->events, 25);
  EXPECT_EQ(d->blocks[17][24], 17 * 1000 + 24);
  // A window past the end is held to the file.
  const auto w = read_raw_window(path, 20, 100, false, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->events, 5);
  EXPECT_EQ(w->blocks[3][0], 3 * 1000 + 20);
}

TEST(RawReader, MagicsAndTypes) {
  // Each magic's enum value, two-letter text and type number (0 to 6) must map to one another in
  // both directions.
  for (const auto& [m, text, type] : {std::tuple{RawMagic::RS, "RS", 0}, {RawMagic::RM, "RM", 1}, {RawMagic::RF, "RF", 2},
                                     {RawMagic::RG, "RG", 3}, {RawMagic::RU, "RU", 4}, {RawMagic::RV, "RV", 5},
                                     {RawMagic::RW, "RW", 6}}) {
    EXPECT_STREQ(raw_magic_text(m), text);
    EXPECT_EQ(raw_type(m), type);
    EXPECT_EQ(raw_magic_from_text(text), m);
  }
  // RG files carry 24 block channels and RU files 26.
  EXPECT_EQ(raw_block_channels(RawMagic::RG).size(), 24u);
  EXPECT_EQ(raw_block_channels(RawMagic::RU).size(), 26u);
}

// A file longer than its header says (trailing bytes, or two files joined) loaded without a word.
// The load says how many bytes were left, and loads the events the header describes.
TEST(RawReader, BytesAfterWhatTheHeaderDescribesAreNamedAndNotLoaded) {
  // This is a valid RM file: one bookmark holding all 3 events, followed by 18 blocks of 3 values.
  const auto rm_file = [] {
    ByteWriter w = rm_start(1, 3);
    rm_flags_and_colours(w, 1);
    w.i32_le(3);
    for (int k = 0; k < 18; ++k)
      for (int i = 0; i < 3; ++i) w.i32_le(k * 1000 + i);
    return w;
  };
  struct Case {
    const char* what;
    std::function<ByteWriter()> make;
    std::uint64_t trailing;
  };
  // When a 2-event RS file is joined on, its 6 header bytes plus 18 * 2 * 4 value bytes are all
  // trailing, 150 in total.
  const Case cases[] = {
      {"a whole file", [] { return rs_file(3); }, 0},
      {"five stray bytes", [] { return rs_file(3).fill(5, 7); }, 5},
      {"two files joined",
       [] {
         const ByteWriter second = rs_file(2);
         return rs_file(3).text(std::string(second.bytes().begin(), second.bytes().end()));
       },
       6 + 18 * 2 * 4},
      {"a bookmark file with a stray byte", [&] { return rm_file().fill(1, 1); }, 1},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const auto path = dir.file("t.raw");
    c.make().save(path);
    // The header reader counts the bytes left after what the header describes.
    const auto h = read_raw_header(path, nullptr);
    ASSERT_TRUE(h) << c.what;
    EXPECT_EQ(h->trailing_bytes, c.trailing) << c.what;
    platform::ScriptedDialogs dialogs;
    auto app = test::make_test_app(dialogs, dir.path() / "config");
    // analyse_raw_header reads the path from textBox2 and needs the raw flag set.
    app->io.textBox2.set_text(path.string());
    app->io.raw = true;
    ASSERT_TRUE(analyse_raw_header(*app)) << c.what;
    EXPECT_EQ(app->io.textBox4.text(), "3") << c.what;
    const auto& lines = app->console.lines();
    const std::string said = std::string(kRawTrailingPrefix) + std::to_string(c.trailing) +
                             " bytes after the 3 events its header describes; only those events are loaded";
    // The trailing-bytes line must appear exactly once when bytes are left over, and never for a
    // whole file.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), said), c.trailing > 0 ? 1 : 0) << c.what;
    DataStore& st = app->store;
    // The store is sized and zeroed for 3 events before loading, matching the count the header
    // gave.
    st.target_events = 3;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * 3);
    ASSERT_TRUE(load_raw_data_into_array(*app)) << c.what;
    // Block 2 lands in channel CH_ACC_X + 2, so event 2 holds 2002 even when extra bytes follow.
    EXPECT_EQ(st.at(CH_ACC_X + 2, 2), 2 * 1000 + 2) << c.what;
  }
}

// A split index far past any file starts its window past the end instead of overflowing: the
// window is empty.
TEST(RawReader, SplitIndexAtTheInt64LimitGivesAnEmptyWindow) {
  test::TempDir dir;
  const auto path = dir.file("merged.raw");
  rs_file(25).save(path);
  EXPECT_EQ(raw_window_start(3, 10), 15);
  // At INT64_MAX the start must not wrap to a small or negative offset. The window read from it is
  // empty, not an error.
  const std::int64_t start = raw_window_start(std::numeric_limits<std::int64_t>::max(), 10);
  const auto w = read_raw_window(path, start, 10, false, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->events, 0);
}

// The time channels of a damaged file can hold any value: the time of day made from an hour of
// 2^31 - 1 is computed without overflow, by the load and by the split's time transfer from the
// time table, and the ordinary events beside it are unharmed.
TEST(RawReader, TimeChannelsAtTheInt32LimitLoad) {
  test::TempDir dir;
  const auto path = dir.file("extreme_hour.raw");
  auto w = rs_file(3);
  // Blocks 10, 11, 12 are second, minute and hour; event 1 of the hour block holds INT32_MAX.
  w.put_at(6 + 4 * (12 * 3 + 1), std::string("\xff\xff\xff\x7f", 4));
  w.save(path);
  platform::ScriptedDialogs dialogs;
  auto app = test::make_test_app(dialogs, dir.path() / "config");
  app->io.textBox2.set_text(path.string());
  app->io.raw = true;
  ASSERT_TRUE(analyse_raw_header(*app));
  DataStore& st = app->store;
  st.target_events = 3;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * 3);
  ASSERT_TRUE(load_raw_data_into_array(*app));
  // The first pass checks the load. The second checks that the time transfer leaves the hour and
  // times of day as they were.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(st.at(CH_HOUR, 1), INT32_MAX);
    for (const std::int64_t i : {0, 2})
      EXPECT_EQ(st.at(CH_TIME_OF_DAY, i), ((12000 + i) * 60 + 11000 + i) * 60 + 10000 + i);
    transfer_day_counter_and_create_accumulated_seconds(*app);
  }
}

}  // namespace
}  // namespace trevant
