// VELM files written by the test writer read back as written (every version, every timing form,
// split by split through the load), and hostile files are refused with a message naming the
// field.
#include "input/velm_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/heading_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "input/input_ops.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "support/velm_writer.h"

namespace trevant {
namespace {

using test::VelmWriter;

// Codes of every stored kind, one code whose values are not stored (13) and code 20.
const std::vector<std::int32_t> kDataCodes = {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 15, 16, 17, 19, 20, 32, 35, 38};

double value_of(std::int64_t e, std::size_t k) { return 0.25 * static_cast<double>(k + 1) - 0.001 * static_cast<double>(e * (k + 3)); }

TableTime date_time_of(std::int64_t e) {
  // 14 March 2019 from 09:05:07, one event every 0.4 s.
  const std::int64_t s = 7 + e * 2 / 5;
  return TableTime{14, 9, static_cast<std::int32_t>(5 + s / 60), static_cast<std::int32_t>(s % 60), 3, 2019};
}
std::int32_t ms_of(std::int64_t e) { return static_cast<std::int32_t>(e * 400 % 1000); }

enum class Timing { None, DateTime, TimeOnly, DateAndTime };

// A file of n events in the given version and timing form; the timing codes sit among the data
// codes, as files list them.
VelmWriter make_file(int version, Timing timing, std::int64_t n) {
  VelmWriter w;
  w.version = version;
  w.codes = kDataCodes;
  if (timing == Timing::DateTime) w.codes.insert(w.codes.begin() + 3, 10);
  if (timing == Timing::TimeOnly) w.codes.insert(w.codes.begin() + 3, 9);
  if (timing == Timing::DateAndTime) w.codes.insert(w.codes.begin() + 3, {8, 9});
  for (std::int64_t e = 0; e < n; ++e) {
    const TableTime t = date_time_of(e);
    if (timing == Timing::DateTime) w.timing.push_back(encode_velm_date_time(t, ms_of(e)));
    if (timing == Timing::TimeOnly) w.timing.push_back(encode_velm_time(t, ms_of(e)));
    if (timing == Timing::DateAndTime) {
      w.timing.push_back(encode_velm_date(t));
      w.timing.push_back(encode_velm_time(t, 0));
    }
    w.marked.push_back(static_cast<std::int32_t>(e % 10));
    std::vector<double> r;
    for (std::size_t k = 0; k < w.codes.size(); ++k) r.push_back(value_of(e, k));
    w.records.push_back(r);
  }
  w.labels = {"rest", "walk", "run"};
  if (version >= 6) {
    w.combined_analogue = 2;
    w.combined_labels = {"dive", "surface"};
  }
  return w;
}

// The channel a test expects code `code` in, with its multiplier and copy.
struct Expect {
  int channel, copy;
  double multiplier;
};
std::optional<Expect> expected_channel(std::int32_t code) {
  switch (code) {
    case 0: return Expect{CH_ACC_X, CH_ACC_RAW_X, 4096};
    case 1: return Expect{CH_ACC_Y, CH_ACC_RAW_Y, 4096};
    case 2: return Expect{CH_ACC_Z, CH_ACC_RAW_Z, 4096};
    case 3: return Expect{CH_MAG_X, CH_MAG_RAW_X, 4096};
    case 4: return Expect{CH_MAG_Y, CH_MAG_RAW_Y, 4096};
    case 5: return Expect{CH_MAG_Z, CH_MAG_RAW_Z, 4096};
    case 6: return Expect{CH_TEMPERATURE, -1, 100};
    case 7: return Expect{CH_PRESSURE, -1, 100000};
    case 11: return Expect{CH_ANALOGUE, -1, 1};
    case 12: return Expect{CH_BATTERY, -1, 4096};
    case 15: return Expect{CH_HEADING_SMOOTH, CH_HEADING, 4096};
    case 16: return Expect{CH_PITCH, CH_PITCH_SMOOTH, 4096};
    case 17: return Expect{CH_ROLL, CH_ROLL_SMOOTH, 4096};
    case 19: return Expect{CH_GPS_GROUND_SPEED, -1, 4096};
    case 20: return Expect{CH_BITWISE, -1, 1};
    case 32: return Expect{CH_GYRO_X, -1, 4096};
    case 35: return Expect{CH_EULER_X, -1, 4096};
    case 38: return Expect{CH_LIGHT, -1, 4096};
    default: return std::nullopt;
  }
}

class VelmVersions : public ::testing::TestWithParam<std::tuple<int, Timing>> {};

TEST_P(VelmVersions, ReadBackAsWrittenWindowByWindow) {
  const auto [version, timing] = GetParam();
  constexpr std::int64_t n = 30;
  test::TempDir dir;
  const auto path = dir.file("data.velm");
  const VelmWriter w = make_file(version, timing, n);
  w.bytes().save(path);
  std::string why;
  const auto h = read_velm_header(path, &why);
  ASSERT_TRUE(h) << why;
  EXPECT_EQ(h->version, version);
  EXPECT_EQ(h->events, n);
  EXPECT_EQ(h->origin, 12345);
  EXPECT_EQ(h->codes, w.codes);
  EXPECT_EQ(h->data_start, w.data_start());
  EXPECT_EQ(h->record_size, w.codes.size() * 8);
  EXPECT_EQ(h->heading_imported, true);
  EXPECT_EQ(h->unstored_codes, std::vector<int>{13});
  // Marked events from version 3, labels from 5, combined-analogue labels from 6.
  EXPECT_EQ(h->marked_events, version >= 3 ? w.marked : std::vector<std::int32_t>{});
  EXPECT_EQ(h->labels, version >= 5 ? w.labels : std::vector<std::string>{});
  EXPECT_EQ(h->combined_labels, version >= 6 ? w.combined_labels : std::vector<std::string>{});
  EXPECT_EQ(h->combined_analogue, version >= 6 ? 2 : 0);

  // Times.
  VelmTimeWalker walker(*h);
  for (std::int64_t e = 0; e < n && timing != Timing::None; ++e) {
    const VelmTime t = walker.next(e);
    TableTime want = date_time_of(e);
    if (timing == Timing::TimeOnly) want.day = 1, want.month = 1, want.year = 2000;  // made-up dates
    EXPECT_EQ(t.time, want) << "event " << e;
    EXPECT_EQ(t.milliseconds, timing == Timing::DateAndTime ? 0 : ms_of(e)) << "event " << e;
  }
  EXPECT_EQ(h->timing == VelmTiming::None, timing == Timing::None);

  // Windows of 12 events: from the start, inside the file, and one that runs past its end.
  for (const std::int64_t first : {0, 11, 25}) {
    constexpr std::int64_t stride = 12;
    std::vector<std::int32_t> graph(static_cast<std::size_t>(kNumberOfChannels * stride), -7);
    const auto got = read_velm_records(path, *h, first, stride, graph.data(), stride, &why);
    ASSERT_TRUE(got) << why;
    EXPECT_EQ(*got, std::min<std::int64_t>(stride, n - first));
    for (std::int64_t i = 0; i < *got; ++i)
      for (std::size_t k = 0; k < w.codes.size(); ++k) {
        const auto x = expected_channel(w.codes[k]);
        if (!x) continue;
        const std::int32_t want = static_cast<std::int32_t>(value_of(first + i, k) * x->multiplier);
        ASSERT_EQ(graph[static_cast<std::size_t>(x->channel * stride + i)], want) << "code " << w.codes[k];
        if (x->copy >= 0) {
          ASSERT_EQ(graph[static_cast<std::size_t>(x->copy * stride + i)], want);
        }
      }
    // Nothing past the file's end is written.
    for (std::int64_t i = *got; i < stride; ++i) EXPECT_EQ(graph[static_cast<std::size_t>(CH_ACC_X * stride + i)], -7);
  }
}

INSTANTIATE_TEST_SUITE_P(AllVersions, VelmVersions,
                         ::testing::Combine(::testing::Range(2, 9), ::testing::Values(Timing::None, Timing::DateTime,
                                                                                       Timing::TimeOnly,
                                                                                       Timing::DateAndTime)));

// The block decoder (channel by channel over blocks of records) stores exactly what the record
// decoder stores record by record, across a block boundary.
TEST(VelmRecord, BlockDecodeEqualsRecordByRecord) {
  constexpr std::int64_t n = 9000;
  test::TempDir dir;
  VelmWriter w = make_file(7, Timing::TimeOnly, n);
  w.records[8191][0] = std::numeric_limits<double>::quiet_NaN();
  w.records[8192][1] = -1e12;
  const auto path = dir.file("blocks.velm");
  w.bytes().save(path);
  const auto h = read_velm_header(path, nullptr);
  ASSERT_TRUE(h);
  std::vector<std::int32_t> fast(static_cast<std::size_t>(kNumberOfChannels * n)), naive(fast.size());
  ASSERT_EQ(read_velm_records(path, *h, 0, n, fast.data(), n, nullptr), n);
  const auto slots = velm_slots(h->codes);
  for (std::int64_t e = 0; e < n; ++e)
    translate_a_record_velm_file_method(slots, w.records[static_cast<std::size_t>(e)], naive.data(), n, e);
  EXPECT_TRUE(fast == naive);
  EXPECT_EQ(fast[static_cast<std::size_t>(CH_ACC_X * n + 8191)], 0);
  EXPECT_EQ(fast[static_cast<std::size_t>(CH_ACC_RAW_Y * n + 8192)], INT32_MIN);
}

TEST(VelmTime, DateAndTimeFieldsOfAKnownInstant) {
  const TableTime t{14, 9, 5, 7, 3, 2019};
  const double v = encode_velm_date_time(t, 250);
  const auto D = static_cast<std::int64_t>(v / 1e9);
  EXPECT_EQ(D / 10000, 59);
  EXPECT_EQ(D % 10000 / 100, 3);
  EXPECT_EQ(D % 100, 14);
  const auto S = static_cast<std::int64_t>((v - static_cast<double>(D) * 1e9) / 1000);
  EXPECT_EQ(S / 10000, 19);
  EXPECT_EQ(S % 10000 / 100, 15);
  EXPECT_EQ(S % 100, 17);
  const VelmTime back = decode_velm_date_time(v);
  EXPECT_EQ(back.time, t);
  EXPECT_EQ(back.milliseconds, 250);
}

// Time-only files: the made-up date steps a day whenever the hour falls back, through month ends
// (February of 28 days) and into the next year.
TEST(VelmTime, TimeOnlyFilesGetMadeUpDates) {
  VelmHeader h;
  h.timing = VelmTiming::TimeOnly;
  std::vector<int> hours = {23, 0};
  for (int k = 1; k <= 23; ++k) hours.push_back(k);
  hours.push_back(0);
  for (const int hr : hours) h.timing_array.push_back(encode_velm_time(TableTime{0, hr, 0, 0, 0, 0}, 0));
  VelmTimeWalker w(h);
  std::vector<TableTime> got;
  for (std::size_t e = 0; e < hours.size(); ++e) got.push_back(w.next(static_cast<std::int64_t>(e)).time);
  EXPECT_EQ(got[0].day, 1);
  EXPECT_EQ(got[1].day, 2);
  EXPECT_EQ(got[24].day, 2);
  EXPECT_EQ(got.back().day, 3);
  for (const auto& t : got) EXPECT_EQ(t.month * 10000 + t.year, 12000);

  // A day change per event for a year: 31 January, 28 February (2000 is a leap year, but the
  // made-up calendar has none), 31 December, then 1 January 2001.
  VelmHeader y;
  y.timing = VelmTiming::TimeOnly;
  for (int e = 0; e < 740; ++e) y.timing_array.push_back(encode_velm_time(TableTime{0, e % 2 ? 1 : 12, 0, 0, 0, 0}, 0));
  VelmTimeWalker wy(y);
  std::vector<TableTime> days;
  for (int e = 0; e < 740; ++e) days.push_back(wy.next(e).time);
  // The hour falls back at every odd event: event 2d lies on made-up day d + 1.
  const auto day_of = [&](int d) { return days[static_cast<std::size_t>(2 * d)]; };
  EXPECT_EQ(std::tuple(day_of(30).day, day_of(30).month), std::tuple(31, 1));
  EXPECT_EQ(std::tuple(day_of(58).day, day_of(58).month), std::tuple(28, 2));
  EXPECT_EQ(std::tuple(day_of(59).day, day_of(59).month), std::tuple(1, 3));
  EXPECT_EQ(std::tuple(day_of(364).day, day_of(364).month, day_of(364).year), std::tuple(31, 12, 2000));
  EXPECT_EQ(std::tuple(day_of(365).day, day_of(365).month, day_of(365).year), std::tuple(1, 1, 2001));
}

TEST(VelmRecord, ValuesOutsideTheChannelRangeAreHeldNotUndefined) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& [v, m, want] : {std::tuple{1.9, 1.0, 1}, {-1.9, 1.0, -1}, {0.5, 4096.0, 2048},
                                   {nan, 4096.0, 0}, {1e300, 4096.0, INT32_MAX}, {-1e300, 1.0, INT32_MIN},
                                   {std::numeric_limits<double>::infinity(), 1.0, INT32_MAX}})
    EXPECT_EQ(velm_scaled(v, m), want) << v;
}

TEST(VelmHeaderLimits, LongLabelsAreCutAndBadMarkedEventsZeroed) {
  test::TempDir dir;
  VelmWriter w = make_file(8, Timing::DateTime, 5);
  w.labels = {std::string(100, 'a'), std::string(99, 'b'), ""};
  w.combined_labels = {std::string(250, 'c'), "x"};
  w.marked = {3, -1, 10, 9, 2147483647};
  const auto path = dir.file("labels.velm");
  w.bytes().save(path);
  std::string why;
  const auto h = read_velm_header(path, &why);
  ASSERT_TRUE(h) << why;
  EXPECT_EQ(h->labels[0], std::string(99, 'a'));
  EXPECT_EQ(h->labels[1], std::string(99, 'b'));
  EXPECT_EQ(h->labels[2], "");
  EXPECT_EQ(h->combined_labels[0], std::string(99, 'c'));
  EXPECT_EQ(h->labels_truncated, 2);
  EXPECT_EQ(h->marked_events, (std::vector<std::int32_t>{3, 0, 0, 9, 0}));
  EXPECT_EQ(h->marked_events_reset, 3);
}

struct Hostile {
  const char* name;
  std::function<void(VelmWriter&)> change;
  const char* says;
};

class HostileVelm : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileVelm, IsRefusedNamingTheField) {
  test::TempDir dir;
  VelmWriter w = make_file(8, Timing::DateTime, 6);
  GetParam().change(w);
  const auto path = dir.file("hostile.velm");
  w.bytes().save(path);
  std::string why;
  EXPECT_FALSE(read_velm_header(path, &why));
  EXPECT_NE(why.find(GetParam().says), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, HostileVelm,
    ::testing::Values(
        Hostile{"NewerVersion", [](VelmWriter& w) { w.version = 9; }, "requires the latest version of VELM"},
        Hostile{"VersionOne", [](VelmWriter& w) { w.version = 1; }, "version 1"},
        Hostile{"VersionZero", [](VelmWriter& w) { w.version = 0; }, "version"},
        Hostile{"NegativeVersion", [](VelmWriter& w) { w.version = -4; }, "version"},
        Hostile{"NegativeEvents", [](VelmWriter& w) { w.events_written = -1; }, "event count"},
        Hostile{"NoEvents", [](VelmWriter& w) { w.events_written = 0; }, "event count"},
        Hostile{"HugeEvents", [](VelmWriter& w) { w.events_written = INT32_MAX; }, "timing block"},
        Hostile{"NoChannels", [](VelmWriter& w) { w.channels_written = 0; }, "channel count"},
        Hostile{"FiftyOneChannels", [](VelmWriter& w) { w.channels_written = 51; }, "channel count"},
        Hostile{"CombinedAnalogue17", [](VelmWriter& w) { w.combined_analogue = 17; }, "combined analogue count"},
        Hostile{"CombinedAnalogueNegative", [](VelmWriter& w) { w.combined_analogue = -1; }, "combined analogue count"},
        Hostile{"Code39", [](VelmWriter& w) { w.codes[0] = 39; }, "channel code"},
        Hostile{"NegativeCode", [](VelmWriter& w) { w.codes[1] = -2; }, "channel code"},
        Hostile{"DateWithoutTime", [](VelmWriter& w) { w.codes[3] = 8; }, "code 8"},
        Hostile{"TwoTimingForms", [](VelmWriter& w) { w.codes[4] = 9; }, "timing codes"},
        Hostile{"LabelCount101", [](VelmWriter& w) { w.label_count_written = 101; }, "label count"},
        Hostile{"LabelCountNegative", [](VelmWriter& w) { w.label_count_written = -1; }, "label count"},
        Hostile{"TimingNotANumber", [](VelmWriter& w) { w.timing[2] = std::numeric_limits<double>::quiet_NaN(); }, "timing block"},
        Hostile{"TimingNegative", [](VelmWriter& w) { w.timing[0] = -5; }, "timing block"},
        Hostile{"TimingHuge", [](VelmWriter& w) { w.timing[5] = 1e300; }, "timing block"},
        Hostile{"RecordMissing", [](VelmWriter& w) { w.records.pop_back(), w.events_written = 6; }, "fewer records"},
        Hostile{"MoreEventsThanRecords", [](VelmWriter& w) { w.events_written = 7; }, "label"}),
    [](const auto& info) { return std::string(info.param.name); });

// A label whose length is negative or runs past the end of the file is refused.
TEST(VelmHeaderLimits, LabelLengthsPastTheFileAreRefused) {
  test::TempDir dir;
  const VelmWriter w = make_file(8, Timing::None, 3);
  // The label block: the count, then "rest", "walk", "run"; then "dive", "surface"; then records.
  const std::size_t labels_at = w.data_start() - (4 + 8 + 8 + 7) - (8 + 11);
  for (const auto& [length, says] : {std::pair{-1, "length of -1"}, {1000000, "runs past the end"}}) {
    test::ByteWriter b = w.bytes();
    const std::uint32_t u = static_cast<std::uint32_t>(length);
    const char le[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
    b.put_at(labels_at + 4, std::string(le, 4));
    const auto path = dir.file("label.velm");
    b.save(path);
    std::string why;
    EXPECT_FALSE(read_velm_header(path, &why));
    EXPECT_NE(why.find(says), std::string::npos) << why;
  }
}

// Every cut of a sound file short of its end is refused: no header field, label or record is
// read past the bytes the file holds.
TEST(VelmHeaderLimits, EveryCutOfTheFileIsRefused) {
  test::TempDir dir;
  // Two events of a version 8 file with every kind of field: timing pairs, marked events, labels
  // and combined-analogue labels.
  VelmWriter w = make_file(8, Timing::DateAndTime, 2);
  w.codes = {0, 8, 9, 15};
  for (auto& r : w.records) r.resize(w.codes.size());
  const auto bytes = w.bytes().bytes();
  const auto path = dir.file("cut.velm");
  {
    test::ByteWriter whole;
    whole.bytes() = bytes;
    whole.save(path);
    ASSERT_TRUE(read_velm_header(path, nullptr));
  }
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    test::ByteWriter part;
    part.bytes().assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    part.save(path);
    std::string why;
    ASSERT_FALSE(read_velm_header(path, &why)) << "cut at " << size;
    ASSERT_FALSE(why.empty());
  }
}

// ---- through the application object and the load ----

class VelmLoad : public ::testing::Test {
 protected:
  VelmLoad() {
    app = test::make_test_app(dialogs, dir.path() / "config");
    loop = std::make_unique<MainLoop>(*app, windows, MainLoopHost{});
  }
  void choose(const VelmWriter& w, const char* name = "data.velm") {
    const auto path = dir.file(name);
    w.bytes().save(path);
    dialogs.file_answers.push_back(path.string());
    app->io.select_file_by_type_button_velm.click();
  }
  void load(const std::string& per_split, const std::string& acc_scale = "1") {
    app->io.eventsperfile.set_text(per_split);
    app->io.scale_column_acc_tb.set_text(acc_scale);
    app->io.convertnow.click();
    loop->run_pass();
  }
  void load_split(std::int64_t split) {
    app->io.selecting_data_split_value = split;
    app->mainloop.load_new_data = true;
    loop->run_pass();
    loop->run_pass();
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  std::unique_ptr<MainLoop> loop;
};

TEST_F(VelmLoad, SplitsHoldTheirRecordsTimesAndMarkedEvents) {
  constexpr std::int64_t n = 50;
  const VelmWriter w = make_file(8, Timing::DateTime, n);
  choose(w);
  InputState& io = app->io;
  ASSERT_TRUE(io.velm_file);
  EXPECT_EQ(io.textBox4.text(), "50");
  EXPECT_TRUE(io.finger_set_frequency_groupbox.visible());
  EXPECT_EQ(app->bookmarks.marked_event_label_tb[1]->text(), "walk");
  EXPECT_EQ(io.velm.combined_analogue_label_tb[1]->text(), "surface");
  EXPECT_EQ(app->bookmarks.combined_analogue_local, 2);
  EXPECT_TRUE(app->heading.do_not_calc_heading);
  EXPECT_FALSE(app->bookmarks.files.bookmark_show_data.enabled());
  EXPECT_EQ(app->store.max_number_of_events, n);

  load("20");  // splits of 20 events; split 2 starts at event 10, a boundary inside the file
  EXPECT_TRUE(dialogs.was_shown(kVelmHeadingImportedMessage));
  for (const std::int64_t split : {1, 2, 5}) {
    if (split != 1) load_split(split);
    ASSERT_EQ(app->mainloop.split_loaded_tb_value, split);
    const std::int64_t first = 20 * ((split - 1) / 2) + ((split - 1) % 2 == 1 ? 10 : 0);
    const DataStore& st = app->store;
    // The last split (5, from event 40) holds only the 10 records left in the file.
    ASSERT_EQ(st.target_events, std::min<std::int64_t>(20, n - first)) << split;
    for (std::int64_t i = 0; i < st.target_events; ++i) {
      const std::int64_t e = first + i;
      // Acceleration is divided by the column scale (1 here) after the load.
      EXPECT_EQ(st.at(CH_ACC_Y, i), static_cast<std::int32_t>(value_of(e, 1) * 4096)) << split << " " << i;
      EXPECT_EQ(st.at(CH_GYRO_X, i), static_cast<std::int32_t>(value_of(e, 17) * 4096));
      // Imported heading (code 15, position 12) is kept: it is not recalculated.
      EXPECT_EQ(st.at(CH_HEADING, i), static_cast<std::int32_t>(value_of(e, 12) * 4096));
      const TableTime t = date_time_of(e);
      EXPECT_EQ(st.at(CH_HOUR, i), t.hour);
      EXPECT_EQ(st.at(CH_MINUTE, i), t.minute);
      EXPECT_EQ(st.at(CH_SECOND, i), t.second);
      EXPECT_EQ(st.at(CH_DAY, i), t.day);
      EXPECT_EQ(st.at(CH_YEAR, i), t.year);
      EXPECT_EQ(st.at(CH_MARKED_EVENTS, i), static_cast<std::int32_t>(e % 10));
    }
    EXPECT_EQ(io.velm.day_counter_info_decimals[7], ms_of(7));
  }
  const auto shown = dialogs.messages();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kVelmHeadingImportedMessage), 1);
}

// Each event's milliseconds were decoded and kept beside the time table, but never reached
// CH_MILLISECOND: every timed file's events read 0 ms.
TEST_F(VelmLoad, MillisecondsOfA16HzFileReachEverySplit) {
  constexpr std::int64_t n = 50;
  for (const Timing timing : {Timing::DateTime, Timing::TimeOnly}) {
    VelmWriter w = make_file(8, timing, n);
    // 16 events a second from 09:05:07.000: 0, 62, 125, 187 ... ms.
    const auto ms16 = [](std::int64_t e) { return static_cast<std::int32_t>(e % 16 * 1000 / 16); };
    w.timing.clear();
    for (std::int64_t e = 0; e < n; ++e) {
      const TableTime t{14, 9, 5, static_cast<std::int32_t>(7 + e / 16), 3, 2019};
      w.timing.push_back(timing == Timing::DateTime ? encode_velm_date_time(t, ms16(e)) : encode_velm_time(t, ms16(e)));
    }
    choose(w, timing == Timing::DateTime ? "date_time.velm" : "time.velm");
    load("20");
    for (const std::int64_t split : {1, 2, 5}) {
      if (split != 1) load_split(split);
      ASSERT_EQ(app->mainloop.split_loaded_tb_value, split);
      const std::int64_t first = 20 * ((split - 1) / 2) + ((split - 1) % 2 == 1 ? 10 : 0);
      for (std::int64_t i = 0; i < 20; ++i) {
        const std::int64_t e = first + i;
        EXPECT_EQ(app->store.at(CH_MILLISECOND, i), e < n ? ms16(e) : 0) << "split " << split << " event " << e;
      }
    }
    EXPECT_EQ(app->store.at(CH_MILLISECOND, 0), 500);  // split 5 starts at event 40, the 9th of its second
  }
}

TEST_F(VelmLoad, AFileWithoutTimingGetsTheMadeUpTimeBase) {
  choose(make_file(4, Timing::None, 40));
  app->io.freq_det_val.set_text("10");
  load("40", "2");
  const DataStore& st = app->store;
  EXPECT_EQ(st.at(CH_SECOND, 0), 0);
  EXPECT_EQ(st.at(CH_SECOND, 25), 2);
  EXPECT_EQ(st.at(CH_DAY, 25), 1);
  EXPECT_EQ(st.at(CH_MONTH, 25), 1);  // the month the made-up calendar reached
  EXPECT_EQ(st.at(CH_YEAR, 25), 2014);
  // Acceleration and its raw copy are divided by the column scale box after the load.
  EXPECT_EQ(st.at(CH_ACC_X, 39), static_cast<std::int32_t>(value_of(39, 0) * 4096) / 2);
  EXPECT_EQ(st.at(CH_ACC_RAW_Z, 3), static_cast<std::int32_t>(value_of(3, 2) * 4096) / 2);
  EXPECT_EQ(st.at(CH_GYRO_X, 3), static_cast<std::int32_t>(value_of(3, 16) * 4096));
}

// A refused file leaves the analysed file's header, counts and time table as they were.
TEST_F(VelmLoad, ARefusedFileChangesNothing) {
  choose(make_file(8, Timing::DateTime, 30));
  const auto table_events = app->store.day_counter_info.events();
  VelmWriter bad = make_file(8, Timing::DateTime, 12);
  bad.codes[0] = 40;
  bad.bytes().save(dir.file("bad.velm"));
  // One file is chosen per run: the analysis itself meets the second file.
  app->io.textBox2.set_text(dir.file("bad.velm").string());
  EXPECT_FALSE(analyse_velm_header(*app));
  EXPECT_TRUE(dialogs.was_shown(std::string(kVelmRefusedPrefix) + "a channel code of 40 is not possible (0 to 38)"));
  EXPECT_EQ(app->io.textBox4.text(), "30");
  EXPECT_EQ(app->store.day_counter_info.events(), table_events);
  ASSERT_TRUE(app->io.velm.header);
  EXPECT_EQ(app->io.velm.header->events, 30);
}

// A newer version is refused with its message, and the program goes on.
TEST_F(VelmLoad, ANewerVersionIsRefusedAndTheProgramGoesOn) {
  VelmWriter w = make_file(8, Timing::None, 3);
  w.version = 9;
  choose(w);
  EXPECT_TRUE(dialogs.was_shown(kVelmNewerVersionMessage));
  EXPECT_FALSE(app->exit_app);
  EXPECT_FALSE(app->io.velm.header);
}

}  // namespace
}  // namespace trevant
