// The event time table: both passes over generated cards of every layout, the day, hour, minute
// and second of every event across midnight and a month end, dud, unterminated, truncated and
// GPS-carrying cards, the recovery tool's cards, the frequency and hours estimate and the split
// transfer into the time channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <span>
#include <functional>
#include <string>
#include <vector>

#include "bookmarks/bookmark_state.h"
#include "gps/gps_state.h"
#include "input/card_scan.h"
#include "input/input_state.h"
#include "input_fixture.h"
#include "platform/parallel.h"

namespace trevant {
namespace {

using test::CardImageBuilder;
using test::CardLayoutKind;
using test::CardTime;

struct Expected {
  int day, hour, minute, second, month, year;
  friend bool operator==(const Expected&, const Expected&) = default;
};

Expected table_entry(const DataStore& st, std::int64_t i) {
  const TableTime t = st.day_counter_info.at(i);
  return {t.day, t.hour, t.minute, t.second, t.month, t.year};
}

// Compares every event of the table with the clock; returns the first mismatch or "".
std::string compare_table(const DataStore& st, std::int64_t events, const std::function<Expected(std::int64_t)>& want) {
  if (st.max_number_of_events != events) return "event count " + std::to_string(st.max_number_of_events);
  for (std::int64_t i = 0; i < events; ++i) {
    const Expected got = table_entry(st, i), w = want(i);
    if (!(got == w))
      return "event " + std::to_string(i) + ": got " + std::to_string(got.day) + " " + std::to_string(got.hour) + ":" +
             std::to_string(got.minute) + ":" + std::to_string(got.second) + " want " + std::to_string(w.day) + " " +
             std::to_string(w.hour) + ":" + std::to_string(w.minute) + ":" + std::to_string(w.second);
  }
  return "";
}

struct MidnightCase {
  const char* name;
  CardLayoutKind layout;
  const char* code;
  int hz;
  int start_h, start_m, start_s;
  int sectors;
};

// Each crosses midnight; RWL at 37 Hz puts the crossing exactly on a sector boundary.
const MidnightCase kMidnight[] = {
    {"RWL_on_sector_boundary", CardLayoutKind::RWL, "RWL", 37, 23, 59, 50, 30},
    {"RWL_inside_sector", CardLayoutKind::RWL, "RWL", 40, 23, 59, 50, 30},
    {"SWL", CardLayoutKind::SWx, "SWL", 40, 23, 59, 30, 60},
    {"SWL_on_sector_boundary", CardLayoutKind::SWx, "SWL", 54, 23, 59, 50, 20},
    {"PWA", CardLayoutKind::SWx, "PWA", 20, 23, 59, 0, 60},
    {"TWA", CardLayoutKind::SWx, "TWA", 40, 23, 58, 59, 80},
    {"SQA", CardLayoutKind::SQA, "SQA", 40, 23, 59, 30, 60},
    {"SAU", CardLayoutKind::SAU, "SAU", 40, 23, 59, 30, 60},
    {"WPK", CardLayoutKind::WPK, "WPK", 40, 23, 59, 30, 60},
    {"WPK_long", CardLayoutKind::WPK, "WPK", 5, 22, 0, 0, 1000},
};

class MidnightCrossing : public InputTest, public testing::WithParamInterface<MidnightCase> {};

TEST_P(MidnightCrossing, DatesEveryEventByTheClock) {
  const MidnightCase& c = GetParam();
  CardImageBuilder card(c.layout);
  card.structure_code(c.code).uniform_clock(c.start_h, c.start_m, c.start_s, c.hz).data(c.sectors).stale_sectors(2);
  choose(card);
  ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"File analysed"});
  const test::UniformClock clock{(c.start_h * 60 + c.start_m) * 60 + c.start_s, c.hz};
  EXPECT_EQ(compare_table(app->store, card.events(),
                          [&](std::int64_t i) {
                            const CardTime t = clock.at(i);
                            return Expected{clock.day(i), t.hour, t.minute, t.second, 2, 2017};
                          }),
            "");
  const InputState& io = app->io;
  EXPECT_EQ(io.textBox4.text(), std::to_string(card.events()));
  EXPECT_EQ(io.start_d.text(), "1");
  EXPECT_EQ(io.start_h.text(), std::to_string(c.start_h));
  EXPECT_EQ(io.start_m.text(), std::to_string(c.start_m));
  EXPECT_EQ(io.start_s.text(), std::to_string(c.start_s));
  // The stop boxes hold the last event's time: they once held its sector's stamp, a second or
  // more before the recording's end (01:29:58 for a last event at 01:29:59.975).
  const CardTime last = clock.at(card.events() - 1);
  EXPECT_EQ(io.stop_d.text(), std::to_string(clock.day(card.events() - 1)));
  EXPECT_EQ(io.stop_h.text(), std::to_string(last.hour));
  EXPECT_EQ(io.stop_m.text(), std::to_string(last.minute));
  EXPECT_EQ(io.stop_s.text(), std::to_string(last.second));
  EXPECT_EQ(io.freq_ctr, c.hz);
  EXPECT_EQ(io.dates_in_force_label.text(), "01/02/2017");  // the date the events carry, not the header's
  EXPECT_EQ(io.hours_est.text(), format_hours_estimate(card.events(), c.hz));
  const auto marks = app->store.marked_events_global.values();
  EXPECT_EQ(std::all_of(marks.begin(), marks.end(),
                        [](std::int32_t v) { return v == 0; }),
            true);
}

// The day bar of the trace view shades a day by its number over the card's day changes plus one:
// a card that crosses midnight once has one day change, and its second day is shaded full red.
TEST_P(MidnightCrossing, CountsTheDayChangesTheDayBarShadesBy) {
  const MidnightCase& c = GetParam();
  CardImageBuilder card(c.layout);
  card.structure_code(c.code).uniform_clock(c.start_h, c.start_m, c.start_s, c.hz).data(c.sectors).stale_sectors(2);
  choose(card);
  const test::UniformClock clock{(c.start_h * 60 + c.start_m) * 60 + c.start_s, c.hz};
  ASSERT_GT(clock.day(card.events() - 1), 1) << "the card crosses midnight";
  EXPECT_EQ(app->store.orv_day_counter, clock.day(card.events() - 1) - 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MidnightCrossing, testing::ValuesIn(kMidnight),
                         [](const auto& info) { return std::string(info.param.name); });

struct GenericCase {
  const char* name;
  const char* command;
  int byte_length, time_offset;
  int hz;
  std::int64_t records;
  bool stale;
};

const GenericCase kGeneric[] = {
    {"time_only", "", 5, 1, 10, 30000, true},
    {"acc_unterminated", "A", 11, 7, 25, 20000, false},
    {"amtp_ends_mid_sector", "AMTP", 23, 19, 40, 10001, true},
    {"fly_wire_37", "AM-------WP", 37, 33, 50, 9000, true},
};

class GenericRecords : public InputTest, public testing::WithParamInterface<GenericCase> {};

TEST_P(GenericRecords, DatesEveryRecordByItsOwnTime) {
  const GenericCase& c = GetParam();
  CardImageBuilder card(CardLayoutKind::Generic);
  card.command(c.command).generic_record(c.byte_length, c.time_offset).uniform_clock(23, 40, 0, c.hz).data(c.records);
  if (c.stale) card.stale_sectors(1);
  choose(card);
  ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"File analysed"});
  ASSERT_EQ(app->io.byte_length, c.byte_length);
  const test::UniformClock clock{(23 * 60 + 40) * 60, c.hz};
  EXPECT_EQ(compare_table(app->store, c.records,
                          [&](std::int64_t i) {
                            const CardTime t = clock.at(i);
                            return Expected{clock.day(i), t.hour, t.minute, t.second, 2, 2017};
                          }),
            "");
  const CardTime last = clock.at(c.records - 1);
  EXPECT_EQ(app->io.stop_d.text(), std::to_string(clock.day(c.records - 1)));
  EXPECT_EQ(app->io.stop_m.text(), std::to_string(last.minute));
  EXPECT_EQ(app->io.stop_s.text(), std::to_string(last.second));
}

INSTANTIATE_TEST_SUITE_P(Cards, GenericRecords, testing::ValuesIn(kGeneric),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, SpaKeepsACalendarAcrossMonthEnds) {
  // Every sector crosses midnight once: the first half of its samples at 23:59:59, the rest at
  // 00:00:00, so sector j holds days j + 1 and j + 2 of the day counter.
  const int n = CardImageBuilder::samples_per_sector(CardLayoutKind::SPA);
  CardImageBuilder card(CardLayoutKind::SPA);
  card.structure_code("SPA")
      .clock([n](std::int64_t i) { return (i % n) < n / 2 ? CardTime{23, 59, 59} : CardTime{0, 0, 0}; })
      .data(70)
      .stale_sectors(1);
  dialogs.yes_no_answers.push_back(false);
  choose(card);
  ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"File analysed"});
  // Day counter d (from 1 in February 2017) as a calendar date.
  const auto calendar = [](int d) {
    int month = 2, year = 2017;
    while (d > days_in_month(month, year)) {
      d -= days_in_month(month, year);
      if (++month > 12) { month = 1; ++year; }
    }
    return std::array<int, 3>{d, month, year};
  };
  EXPECT_EQ(compare_table(app->store, card.events(),
                          [&](std::int64_t i) {
                            const int counter = static_cast<int>(i / n) + 1 + ((i % n) < n / 2 ? 0 : 1);
                            const auto [d, m, y] = calendar(counter);
                            const bool before = (i % n) < n / 2;
                            return Expected{d, before ? 23 : 0, before ? 59 : 0, before ? 59 : 0, m, y};
                          }),
            "");
  const auto& lines = app->console.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Month now: 3 Year now: 2017"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Month now: 4 Year now: 2017"), lines.end());
}

struct EqualityCase {
  const char* name;
  std::function<test::CardImageBuilder()> card;
};

// Damaged sectors: hour, minute and second bytes that no clock gives, and sample seconds that
// jump about.
void damage(std::span<std::uint8_t, 512> s, std::int64_t sector) {
  if (sector % 5 == 3) {
    s[2] = static_cast<std::uint8_t>(200 + sector % 50);
    s[1] = 99;
  }
  if (sector % 7 == 2)
    for (std::size_t k = 12; k < 500; k += 13) s[k] = static_cast<std::uint8_t>((k * 37 + static_cast<std::size_t>(sector)) % 256);
}

TEST_F(InputTest, CompactTableEqualsThePerEventTableOnCardsOfEveryLayout) {
  std::vector<EqualityCase> cases;
  for (const MidnightCase& c : kMidnight)
    cases.push_back({c.name, [c] {
                       CardImageBuilder b(c.layout);
                       b.structure_code(c.code).uniform_clock(c.start_h, c.start_m, c.start_s, c.hz).data(c.sectors).stale_sectors(1);
                       return b;
                     }});
  for (const MidnightCase& c : kMidnight)
    cases.push_back({"damaged", [c] {
                       CardImageBuilder b(c.layout);
                       b.structure_code(c.code).uniform_clock(c.start_h, c.start_m, c.start_s, c.hz).sector_hook(damage).data(c.sectors).stale_sectors(1);
                       return b;
                     }});
  for (const GenericCase& c : kGeneric)
    cases.push_back({c.name, [c] {
                       CardImageBuilder b(CardLayoutKind::Generic);
                       b.command(c.command).generic_record(c.byte_length, c.time_offset).uniform_clock(23, 40, 0, c.hz).data(c.records);
                       if (c.stale) b.stale_sectors(1);
                       return b;
                     }});
  cases.push_back({"SPA_month_ends", [] {
                     const int n = CardImageBuilder::samples_per_sector(CardLayoutKind::SPA);
                     CardImageBuilder b(CardLayoutKind::SPA);
                     b.structure_code("SPA")
                         .clock([n](std::int64_t i) { return (i % n) < n / 2 ? CardTime{23, 59, 59} : CardTime{0, 0, 0}; })
                         .data(70)
                         .stale_sectors(1);
                     return b;
                   }});
  cases.push_back({"SPA_steady_damaged", [] {
                     CardImageBuilder b(CardLayoutKind::SPA);
                     b.structure_code("SPA").uniform_clock(23, 0, 0, 38).sector_hook(damage).data(400).stale_sectors(1);
                     return b;
                   }});
  // Generic records that hold 00:00:00 across several sectors and then advance: a block of the
  // parallel scan that starts inside the held time repeats the time the scan was taken up with.
  cases.push_back({"generic_held_midnight", [] {
                     CardImageBuilder b(CardLayoutKind::Generic);
                     b.command("A")
                         .generic_record(11, 7)
                         .clock([](std::int64_t i) {
                           return i < 300 ? CardTime{0, 0, 0} : CardTime{0, static_cast<int>((i - 300) / 1500), static_cast<int>((i - 300) / 25 % 60)};
                         })
                         .data(6000)
                         .stale_sectors(1);
                     return b;
                   }});
  int k = 0;
  for (const EqualityCase& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.clear();
    dialogs.yes_no_answers.assign(4, false);
    app = test::make_test_app(dialogs, dir.path() / "config");  // a fresh program for each card
    const auto path = dir.file("equal " + std::to_string(k++) + ".txt");
    c.card().write(path);
    choose_path(path.string());
    ASSERT_TRUE(dialogs.was_shown("File analysed")) << testing::PrintToString(dialogs.messages());
    ScanRequest req;
    req.format = app->io;
    const std::vector<TableTime> per_event = scan_card_event_times(path, req);
    const TimeTable& table = app->store.day_counter_info;
    ASSERT_EQ(static_cast<std::int64_t>(per_event.size()), app->store.max_number_of_events);
    ASSERT_EQ(table.events(), app->store.max_number_of_events);
    for (std::size_t i = 0; i < per_event.size(); ++i)
      ASSERT_EQ(table.at(static_cast<std::int64_t>(i)), per_event[i]) << "event " << i;
    // And as the load copies it: a window from the middle, expanded.
    const std::int64_t first = table.events() / 3, n = std::min<std::int64_t>(5000, table.events() - first);
    std::vector<std::vector<std::int32_t>> rows(kTimeRows, std::vector<std::int32_t>(static_cast<std::size_t>(n)));
    std::array<std::span<std::int32_t>, kTimeRows> spans;
    for (int r = 0; r < kTimeRows; ++r) spans[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(r)];
    table.expand(first, n, spans);
    for (std::int64_t i = 0; i < n; ++i)
      for (int r = 0; r < kTimeRows; ++r)
        ASSERT_EQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)],
                  per_event[static_cast<std::size_t>(first + i)].row(r));
    // Scanned in small blocks, so that a large card's blocks on several threads are taken up in
    // the middle of the data (two threads: the few result slots are reused): the same table and
    // the same account of the data.
    const ScanResult whole = scan_card_image(path, req, UINT64_MAX);
    for (const std::size_t block : {std::size_t{512}, std::size_t{1536}})
      for (const int threads : {2, 0}) {
        SCOPED_TRACE("block " + std::to_string(block) + ", threads " + std::to_string(threads));
        platform::set_max_worker_threads(threads);
        req.block_bytes = block;
        const ScanResult r = scan_card_image(path, req, UINT64_MAX);
        platform::set_max_worker_threads(0);
        ASSERT_EQ(r.outcome, ScanOutcome::Counted);
        ASSERT_EQ(r.events, whole.events);
        EXPECT_EQ(r.units, whole.units);
        EXPECT_EQ(r.start, whole.start);
        EXPECT_EQ(r.stop, whole.stop);
        EXPECT_EQ(r.freq_ctr, whole.freq_ctr);
        EXPECT_EQ(r.ended_by_marker, whole.ended_by_marker);
        EXPECT_EQ(r.end_offset, whole.end_offset);
        EXPECT_EQ(r.unread_tail, whole.unread_tail);
        EXPECT_EQ(r.console_lines, whole.console_lines);
        for (std::size_t i = 0; i < per_event.size(); ++i)
          ASSERT_EQ(r.day_counter_info.at(static_cast<std::int64_t>(i)), per_event[i]) << "event " << i;
      }
  }
}

// Opt-in (--gtest_also_run_disabled_tests; writes a 2 GiB card to the temporary folder, about half
// a minute): the compact table of a card of 226 million events, across 65 midnights, dates every
// event by the clock, and the windows a split load expands (start, middle, end) read the same.
TEST(CardScanLarge, DISABLED_TwoGigabyteCardDatesEveryEventAndEverySplitWindow) {
  test::TempDir dir;
  const auto path = dir.file("two_gib.txt");
  constexpr std::int64_t kSectors = (std::int64_t{2} << 30) / 512 - 2;
  CardImageBuilder card(CardLayoutKind::SWx);
  card.structure_code("SWL").uniform_clock(23, 0, 0, 40).data(kSectors);
  card.write(path);
  const test::UniformClock clock{23 * 3600, 40};
  auto want = [&](std::int64_t i) {
    const CardTime t = clock.at(i);
    return TableTime{clock.day(i), t.hour, t.minute, t.second, 2, 2017};
  };
  ScanRequest req;
  req.format.calc_pressure_mag_on_load = true;  // an SWL card
  const ScanResult r = scan_card_image(path, req, UINT64_MAX);
  ASSERT_EQ(r.outcome, ScanOutcome::Counted);
  ASSERT_EQ(r.events, card.events());
  const TimeTable& table = r.day_counter_info;
  // Every event, a second at a time: the clock is monotonic, so a stretch whose ends read its
  // time and whose next event does not holds that time throughout.
  std::int64_t next = 0, mismatches = 0;
  table.for_each_stretch(0, table.events(), [&](std::int64_t first, std::int64_t count, const TableTime& t) {
    if (first != next || !(want(first) == t) || !(want(first + count - 1) == t) ||
        (first + count < table.events() && want(first + count) == t))
      ++mismatches;
    next = first + count;
  });
  EXPECT_EQ(next, table.events());
  EXPECT_EQ(mismatches, 0);
  const std::int64_t n = 1000000;
  for (const std::int64_t first : {std::int64_t{0}, table.events() / 2, table.events() - n}) {
    std::vector<std::vector<std::int32_t>> rows(kTimeRows, std::vector<std::int32_t>(static_cast<std::size_t>(n)));
    std::array<std::span<std::int32_t>, kTimeRows> spans;
    for (int k = 0; k < kTimeRows; ++k) spans[static_cast<std::size_t>(k)] = rows[static_cast<std::size_t>(k)];
    table.expand(first, n, spans);
    for (std::int64_t i = 0; i < n; ++i)
      for (int k = 0; k < kTimeRows; ++k)
        ASSERT_EQ(rows[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)], want(first + i).row(k))
            << "event " << first + i;
  }
}

// The stand-in for a card past 2 GiB that CI runs: a card rebuilt by the recovery tool whose
// leading sectors are skipped, stored sparse (the skipped sectors are a hole in the file, so the
// test writes a few hundred kilobytes), puts every record, and the sector that ends the data,
// past 2^31 bytes. Its records cross midnight there.
TEST_F(InputTest, RecoveredCardPastTwoGigabytesDatesEveryRecordAndFindsItsEnd) {
  constexpr std::int64_t kSkip = (std::int64_t{1} << 31) / 512 + 3;
  constexpr std::int64_t kSectors = 400, kRecords = 46 * kSectors;  // 46 records of 11 bytes a sector
  CardImageBuilder card(CardLayoutKind::Generic);
  card.command("A").generic_record(11, 7).uniform_clock(23, 58, 0, 25).data(kRecords).stale_sectors(1);
  const std::vector<std::uint8_t> bytes = card.bytes();
  ASSERT_EQ(bytes.size(), (2 + kSectors + 1) * 512u);
  const auto path = dir.file("past_two_gib.txt");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), 1024);
    out.seekp(static_cast<std::streamoff>(1024 + kSkip * 512));
    out.write(reinterpret_cast<const char*>(bytes.data()) + 1024, static_cast<std::streamsize>(bytes.size() - 1024));
    ASSERT_TRUE(out.good());
  }
  const std::uint64_t first_record = 1024 + static_cast<std::uint64_t>(kSkip) * 512;
  ASSERT_GT(first_record, std::uint64_t{1} << 31);
  ASSERT_EQ(std::filesystem::file_size(path), first_record + (kSectors + 1) * 512);

  app->io.orvalo_recovery_file = true;
  app->io.file_recovery_pair = {0, 0, 0, 0, kSkip};
  app->io.frp_counter = 0;
  choose_path(path.string());
  ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"File analysed"});
  const test::UniformClock clock{(23 * 60 + 58) * 60, 25};
  auto want = [&](std::int64_t i) {
    const CardTime t = clock.at(i);
    return Expected{clock.day(i), t.hour, t.minute, t.second, 2, 2017};
  };
  ASSERT_EQ(clock.day(kRecords - 1), 2) << "the records cross midnight";
  EXPECT_EQ(compare_table(app->store, kRecords, want), "");
  // The stale sector after the data ends it, at its own offset.
  EXPECT_EQ(app->io.data_end_offset, first_record + kSectors * 512);

  // The scan itself: its counts, the end it reports and the per-event form of its dates.
  ScanRequest req;
  req.format = app->io;
  req.recovery = {true, kSkip};
  const ScanResult r = scan_card_image(path, req, UINT64_MAX);
  ASSERT_EQ(r.outcome, ScanOutcome::Counted);
  EXPECT_EQ(r.file_size, first_record + (kSectors + 1) * 512);
  EXPECT_EQ(r.units, kRecords);
  EXPECT_EQ(r.events, kRecords);
  EXPECT_TRUE(r.ended_by_marker);
  EXPECT_EQ(r.end_offset, first_record + kSectors * 512);
  const std::vector<TableTime> times = scan_card_event_times(path, req);
  ASSERT_EQ(times.size(), static_cast<std::size_t>(kRecords));
  for (std::int64_t i = 0; i < kRecords; ++i) {
    const TableTime& t = times[static_cast<std::size_t>(i)];
    ASSERT_EQ((Expected{t.day, t.hour, t.minute, t.second, t.month, t.year}), want(i)) << "record " << i;
  }
}

TEST(SampleGeometry, TheTagsSectorLayoutsAgreeWithTheReader) {
  const std::pair<CardLayoutKind, CardLayout> layouts[] = {
      {CardLayoutKind::RWL, CardLayout::RWL}, {CardLayoutKind::SWx, CardLayout::SWx},
      {CardLayoutKind::SWx, CardLayout::TWA}, {CardLayoutKind::SQA, CardLayout::SQA},
      {CardLayoutKind::SPA, CardLayout::SPA}, {CardLayoutKind::SAU, CardLayout::SAU},
      {CardLayoutKind::WPK, CardLayout::WPK}};
  for (const auto& [tag, reader] : layouts) {
    const SampleGeometry g = sample_geometry(reader);
    ASSERT_EQ(g.samples, CardImageBuilder::samples_per_sector(tag));
    EXPECT_EQ(g.time_byte, CardImageBuilder::sample_time_byte(tag));
    for (int k = 0; k < g.samples; ++k) EXPECT_EQ(g.offset(reader, k), CardImageBuilder::sample_offset(tag, k)) << k;
    // The last sample ends before the graphene and SD-reset bytes.
    EXPECT_LE(g.offset(reader, g.samples - 1) + g.stride, 510);
  }
}

TEST(Calendar, MonthLengthsFollowTheGregorianRule) {
  EXPECT_EQ(days_in_month(2, 2017), 28);
  EXPECT_EQ(days_in_month(2, 2020), 29);
  EXPECT_EQ(days_in_month(2, 1900), 28);
  EXPECT_EQ(days_in_month(2, 2000), 29);
  EXPECT_EQ(days_in_month(4, 2017), 30);
  EXPECT_EQ(days_in_month(12, 2017), 31);
}

TEST_F(InputTest, AGapInRecordingAcrossMidnightStillCountsTheDay) {
  // A duty-cycled structure card: 20:00 until a sector at 06:00 the next morning.
  const int n = CardImageBuilder::samples_per_sector(CardLayoutKind::SWx);
  CardImageBuilder card(CardLayoutKind::SWx);
  card.structure_code("SWL")
      .clock([n](std::int64_t i) { return i < 5 * n ? CardTime{20, 0, static_cast<int>(i / 40)} : CardTime{6, 0, 0}; })
      .data(8)
      .stale_sectors(1);
  choose(card);
  EXPECT_EQ(table_entry(app->store, 5 * n - 1).day, 1);
  EXPECT_EQ(table_entry(app->store, 5 * n).day, 2);
  EXPECT_EQ(app->io.stop_d.text(), "2");
}

TEST_F(InputTest, HoursEstimateIsUnknownWithoutAWholeSecond) {
  CardImageBuilder card(CardLayoutKind::SWx);
  card.structure_code("SWL").uniform_clock(1, 2, 3, 200).data(2).stale_sectors(1);  // 108 events in one second
  choose(card);
  EXPECT_EQ(app->io.hours_est.text(), "unknown");
  EXPECT_EQ(format_hours_estimate(144000, 40), "1");
  EXPECT_EQ(format_hours_estimate(36000, 40), "0.25");
  EXPECT_EQ(format_hours_estimate(10, 0), "unknown");
}

TEST_F(InputTest, ReadBlockSizeDoesNotChangeTheTable) {
  CardImageBuilder card(CardLayoutKind::Generic);
  card.command("AMT").generic_record(19, 15).uniform_clock(23, 59, 0, 25).data(5000).stale_sectors(1);
  const auto path = dir.file("blocks.txt");
  card.write(path);
  ScanRequest req;
  req.format.acc = req.format.mag = req.format.tmp = true;
  req.format.byte_length = 19;
  std::vector<std::vector<TableTime>> tables;
  for (std::size_t block : {std::size_t{512}, std::size_t{1536}, std::size_t{4} << 20}) {
    req.block_bytes = block;
    ScanResult r = scan_card_image(path, req, UINT64_MAX);
    ASSERT_EQ(r.outcome, ScanOutcome::Counted);
    ASSERT_EQ(r.events, 5000);
    EXPECT_EQ(r.end_offset, card.data_end_offset());
    tables.emplace_back();
    for (std::int64_t i = 0; i < r.events; ++i) tables.back().push_back(r.day_counter_info.at(i));
  }
  EXPECT_EQ(tables[0], tables[1]);
  EXPECT_EQ(tables[0], tables[2]);
}

TEST_F(InputTest, ShortTailsAreNotData) {
  // A structure card whose last sector is cut short, and a generic card cut inside a record.
  CardImageBuilder s(CardLayoutKind::SWx);
  s.structure_code("SWL").data(5).tail(300, 0x11);
  const auto ps = dir.file("s.txt");
  s.write(ps);
  ScanRequest req;
  req.format.calc_pressure_mag_on_load = true;
  ScanResult r = scan_card_image(ps, req, UINT64_MAX);
  EXPECT_EQ(r.outcome, ScanOutcome::Counted);
  EXPECT_EQ(r.events, 5 * 54);
  EXPECT_FALSE(r.ended_by_marker);
  EXPECT_EQ(r.unread_tail, 300u);
  // The user hears of the bytes left unread (a cut card used to load without a word).
  choose(s, "cut.txt");
  EXPECT_EQ(dialogs.messages(),
            (std::vector<std::string>{kFileAnalysed, "The file ends inside a sector: its last 300 bytes (an incomplete sector) were not read."}));

  CardImageBuilder g(CardLayoutKind::Generic);
  g.command("A").generic_record(11, 7).data(100);
  const auto pg = dir.file("g.txt");
  g.truncate_to(g.data_end_offset() - 4).write(pg);
  ScanRequest greq;
  greq.format.acc = true;
  greq.format.byte_length = 11;
  r = scan_card_image(pg, greq, UINT64_MAX);
  EXPECT_EQ(r.outcome, ScanOutcome::Counted);
  EXPECT_EQ(r.events, 99);
}

TEST_F(InputTest, RecoveredCardsSkipLeadingSectorsAndTheEighthRecordInBothPasses) {
  // Two leading sectors of other data; record 7 of every sector carries another marker.
  CardImageBuilder card(CardLayoutKind::Generic);
  card.command("A")
      .generic_record(11, 7)
      .uniform_clock(8, 0, 0, 10)
      .sector_hook([](std::span<std::uint8_t, 512> s, std::int64_t sector) {
        if (sector >= 0) s[7 * 11] = 0x77;
      })
      .data(46 * 10)
      .stale_sectors(1);
  std::vector<std::uint8_t> bytes = card.bytes();
  std::vector<std::uint8_t> shifted(bytes.begin(), bytes.begin() + 1024);
  shifted.insert(shifted.end(), 1024, 0x5C);  // the two leading sectors
  shifted.insert(shifted.end(), bytes.begin() + 1024, bytes.end());
  const auto path = dir.write("recovered.txt", std::string(shifted.begin(), shifted.end()));
  app->io.orvalo_recovery_file = true;
  app->io.file_recovery_pair = {0, 0, 0, 0, 2};
  app->io.frp_counter = 0;
  choose_path(path.string());
  ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"File analysed"});
  const test::UniformClock clock{8 * 3600, 10};
  EXPECT_EQ(compare_table(app->store, 460,
                          [&](std::int64_t i) {
                            const CardTime t = clock.at(i);
                            return Expected{1, t.hour, t.minute, t.second, 2, 2017};
                          }),
            "");
}

TEST_F(InputTest, RecoveryPairsOutsideTheFileOrTableFindNoData) {
  CardImageBuilder card(CardLayoutKind::Generic);
  card.command("A").generic_record(11, 7).data(200).stale_sectors(1);
  app->io.orvalo_recovery_file = true;
  app->io.file_recovery_pair = {0, 0, 0, 0, 1000000000000000000};
  choose(card);
  EXPECT_TRUE(dialogs.was_shown(kNoOrvData));
  // A pair index past the table skips nothing.
  dialogs.clear();
  app->io.frp_counter = 7;
  choose(card, "again.txt");
  EXPECT_TRUE(dialogs.was_shown(kFileAnalysed));
  EXPECT_EQ(app->store.max_number_of_events, 200);
}

// GPS fixes with recognisable contents: "$" and the fix number, at positions on the Earth (a
// record off it gives no fix).
std::vector<test::GpsFixBytes> fixes(int n) {
  std::vector<test::GpsFixBytes> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    test::GpsFixBytes& f = out[static_cast<std::size_t>(i)];
    f.fill(static_cast<std::uint8_t>('0' + i % 10));
    f[0] = '$';
    f[35] = '#';
    f[9] = static_cast<std::uint8_t>('0' + i % 9);   // latitude degrees below 90
    f[11] = static_cast<std::uint8_t>('0' + i % 6);  // latitude minutes below 60
    f[18] = '0';                                     // longitude degrees below 100
    f[21] = static_cast<std::uint8_t>('0' + i % 6);  // longitude minutes below 60
  }
  return out;
}

TEST_F(InputTest, GpsFixesFollowTheDataUntilTheEndMark) {
  CardImageBuilder card(CardLayoutKind::Generic);
  // Acc and GPS with transfer: 11-byte records, 46 per sector; two whole sectors of data.
  card.command("A?????G").command_at(94, "T").generic_record(11, 7).data(92).gps_fixes(fixes(20), true);
  choose(card);
  ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"File analysed"});
  const InputState& io = app->io;
  EXPECT_EQ(app->store.max_number_of_events, 92);
  ASSERT_EQ(app->gps.table.GPS_coords, 20);
  EXPECT_EQ(io.number_GPS.text(), "20");
  EXPECT_EQ(io.GPS_yes_no.text(), "Yes");
  EXPECT_TRUE(io.export_GPS.enabled());
  const auto want = fixes(20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(app->gps.table.gps_array[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]);
  EXPECT_EQ(io.GPS_left.maximum(), 19);
  EXPECT_EQ(io.GPS_right.value(), 19);
  EXPECT_EQ(io.GPS_slide.value(), 10);
  EXPECT_EQ(app->gps.table.multi_gps_files_count, 1);
  EXPECT_EQ(app->gps.table.multi_gps_files_coords_count.at(0), 20);
}

TEST_F(InputTest, GpsRegionWithoutEndMarkStopsAtTheEndOfTheFile) {
  CardImageBuilder card(CardLayoutKind::SWx);
  card.command("AMTP??G").command_at(94, "T").structure_code("SWL").data(3).gps_fixes(fixes(17), false);
  // Cut inside fix 16: fixes 0 to 15 are whole.
  const std::uint64_t cut = card.data_end_offset() + 512 + 2 * 36 + 10;
  card.truncate_to(cut);
  choose(card);
  ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"File analysed"});
  EXPECT_EQ(app->gps.table.GPS_coords, 16);
  EXPECT_EQ(gps_slot_offset(14), 512u);
  EXPECT_EQ(gps_slot_offset(18431), 1316u * 512u + 7u * 36u);
}

TEST_F(InputTest, GpsRecoveryCardsHoldOnlyFixes) {
  CardImageBuilder card(CardLayoutKind::Generic);
  card.command("A?????G").command_at(38, "999").command_at(43, "999").command_at(48, "999").generic_record(11, 7);
  card.gps_fixes(fixes(5), true);
  choose(card);
  EXPECT_TRUE(app->io.GPS_recovery);
  EXPECT_EQ(app->gps.table.GPS_coords, 5);
  EXPECT_TRUE(dialogs.was_shown(kGpsRecoveryInitiated));
}

TEST_F(InputTest, ProgressIsShownWhileScanning) {
  CardImageBuilder card(CardLayoutKind::Generic);
  card.generic_record(5, 1).data(120000);
  const auto path = dir.file("long.txt");
  card.write(path);
  ScanRequest req;
  std::vector<std::int64_t> seen;
  int stage2 = 0;
  req.progress = [&](std::int64_t c) { seen.push_back(c); };
  req.second_pass_starts = [&] { ++stage2; };
  const ScanResult r = scan_card_image(path, req, UINT64_MAX);
  EXPECT_EQ(r.events, 120000);
  // One pass over the card: the count rises once.
  EXPECT_EQ(seen, (std::vector<std::int64_t>{50000, 100000}));
  EXPECT_EQ(stage2, 1);
}

TEST_F(InputTest, SplitTransferCopiesTheSplitsPartOfTheTable) {
  DataStore& st = app->store;
  const std::int64_t events = 5000;
  st.max_number_of_events = events;
  {
    TimeTableBuilder b;
    for (std::int64_t i = 0; i < events; ++i) {
      const auto v = [&](int r) { return static_cast<std::int32_t>(r * 100000 + i); };
      b.append(TableTime{v(0), v(1), v(2), v(3), v(4), v(5)});
    }
    st.day_counter_info = b.finish();
  }
  st.marked_events_global = SparseEventArray<std::int32_t>(events);
  st.global_bitwise_matrix = SparseEventArray<std::int32_t>(events);
  for (std::int64_t i = 0; i < events; ++i) {
    st.marked_events_global[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(i % 10);
    st.global_bitwise_matrix[static_cast<std::size_t>(i)] = 0xFFFF;
  }
  st.events_per_file = 1000;
  st.target_events = 1000;
  st.graph_data = ZeroedArray<std::int32_t>(171 * 1000);
  struct Case {
    const char* split;  // split_loaded_tb, counted from 0
    std::int64_t first;
  };
  for (const Case c : {Case{"0", 0}, Case{"1", 500}, Case{"3", 1500}, Case{"8", 4000}}) {
    app->io.split_loaded_tb.set_text(c.split);
    transfer_day_counter_and_create_accumulated_seconds(*app);
    EXPECT_EQ(st.at(CH_DAY, 0), c.first) << c.split;
    EXPECT_EQ(st.at(CH_HOUR, 999), 100000 + c.first + 999) << c.split;
    EXPECT_EQ(st.at(CH_YEAR, 10), 500000 + c.first + 10) << c.split;
    EXPECT_EQ(st.at(CH_MARKED_EVENTS, 3), (c.first + 3) % 10) << c.split;
  }
  // Split 9 (from 0) reaches past the file: those events get 0.
  app->io.split_loaded_tb.set_text("9");
  transfer_day_counter_and_create_accumulated_seconds(*app);
  EXPECT_EQ(st.at(CH_DAY, 499), 4999);
  EXPECT_EQ(st.at(CH_DAY, 500), 0);
  // Time of day from hour, minute and second.
  app->io.split_loaded_tb.set_text("0");
  transfer_day_counter_and_create_accumulated_seconds(*app);
  EXPECT_EQ(st.at(CH_TIME_OF_DAY, 2), (st.at(CH_HOUR, 2) * 60 + st.at(CH_MINUTE, 2)) * 60 + st.at(CH_SECOND, 2));
  // Combined analogue channels keep their low bits.
  app->bookmarks.combined_analogue_local = 4;
  for (std::int64_t i = 0; i < 1000; ++i) st.at(CH_BITWISE, i) = 0x5;
  transfer_day_counter_and_create_accumulated_seconds(*app);
  EXPECT_EQ(st.at(CH_BITWISE, 7), 0xFFF5);
  const auto& lines = app->console.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Mask val 65520"), lines.end());
}

TEST_F(InputTest, SplitByDayModeStartsAtTheSumOfTheDays) {
  DataStore& st = app->store;
  const std::int64_t events = 100;
  st.max_number_of_events = events;
  {
    TimeTableBuilder b;
    for (std::int64_t i = 0; i < events; ++i) b.append(TableTime{static_cast<std::int32_t>(i), 0, 0, 0, 0, 0});
    st.day_counter_info = b.finish();
  }
  st.events_per_file = 10;
  st.target_events = 10;
  st.graph_data = ZeroedArray<std::int32_t>(171 * 10);
  InputState& io = app->io;
  io.load_and_split_by_day_max_events = 1;
  io.load_and_split_by_day_max_events_array = {20, 30, 40};
  io.load_and_split_by_day_length_array = {0, 3, 4};
  io.how_many_splits = 1;
  io.selecting_data_split_value = 5;
  io.split_loaded_tb.set_text("4");  // S div 2 = 2: (20 + 3) + (30 + 4)
  transfer_day_counter_and_create_accumulated_seconds(*app);
  EXPECT_EQ(st.at(CH_DAY, 0), 57);
  EXPECT_EQ(io.load_and_split_by_day_max_events, 1);
  io.selecting_data_split_value = 3;  // (3 - 1) div 2 = how_many_splits: the mode ends
  transfer_day_counter_and_create_accumulated_seconds(*app);
  EXPECT_EQ(io.load_and_split_by_day_max_events, 0);
}

}  // namespace
}  // namespace trevant
