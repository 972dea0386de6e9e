// Time and date offsets: the calendar arithmetic against std::chrono on random tables that cross
// month, year and leap-day ends, the white-line mode, the start date, and the operations on a
// loaded split (milliseconds, the whole-file white-line event, the start-date flag).
#include "calibration/time_offsets.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "calibration/calibration_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

using namespace std::chrono;

sys_seconds to_chrono(const TableTime& t) {
  return sys_days{year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)}} +
         hours{t.hour} + minutes{t.minute} + seconds{t.second};
}

TableTime from_chrono(sys_seconds s) {
  const auto d = floor<days>(s);
  const year_month_day ymd{d};
  const hh_mm_ss hms{s - d};
  return TableTime{static_cast<std::int32_t>(static_cast<unsigned>(ymd.day())), static_cast<std::int32_t>(hms.hours().count()),
                   static_cast<std::int32_t>(hms.minutes().count()), static_cast<std::int32_t>(hms.seconds().count()),
                   static_cast<std::int32_t>(static_cast<unsigned>(ymd.month())), static_cast<std::int32_t>(int{ymd.year()})};
}

// 10,000 events from a random start a little before a month, year or leap-day end, at a few events
// per second with occasional gaps of hours.
std::vector<TableTime> random_table(std::mt19937& rng) {
  const TableTime starts[] = {{28, 22, 10, 0, 2, 2016}, {31, 23, 0, 5, 12, 2019}, {30, 21, 59, 59, 4, 2021},
                              {28, 23, 30, 0, 2, 2100}, {29, 20, 0, 0, 2, 2000}, {1, 0, 0, 30, 3, 2024}};
  sys_seconds t = to_chrono(starts[rng() % std::size(starts)]);
  std::vector<TableTime> out;
  const int hz = 1 + static_cast<int>(rng() % 5);
  while (out.size() < 10000) {
    for (int k = 0; k < hz && out.size() < 10000; ++k) out.push_back(from_chrono(t));
    t += seconds{rng() % 50 == 0 ? static_cast<int>(rng() % 20000) : 1};
  }
  return out;
}

TimeTable build(const std::vector<TableTime>& times) {
  TimeTableBuilder b;
  for (const auto& t : times) b.append(t);
  return b.finish();
}

TEST(TimeOffsets, OffsetOverAllEventsMatchesChrono) {
  std::mt19937 rng(5);
  for (int round = 0; round < 12; ++round) {
    const auto times = random_table(rng);
    const TimeTable in = build(times);
    // Offsets of either sign, some far beyond one unit's range (typed 90 minutes, -50 hours).
    const std::int64_t offsets[] = {-3600, 5400, -180000, 86399, 40 * 86400 + 7, -1};
    TimeShift sh;
    sh.seconds = offsets[round % std::size(offsets)];
    const TimeTable out = shift_time_table(in, sh);
    ASSERT_EQ(out.events(), in.events());
    for (std::int64_t e = 0; e < out.events(); ++e)
      ASSERT_EQ(out.at(e), from_chrono(to_chrono(times[static_cast<std::size_t>(e)]) + seconds{sh.seconds}))
          << "round " << round << " event " << e;
  }
}

// A steady recording of `hz` events per second (hz divides 1000) from a random start within a
// second a little before a month, year or leap-day end, cut within its last second.
std::vector<TableTime> steady_table(std::mt19937& rng, int hz, int events) {
  const TableTime starts[] = {{28, 23, 59, 50, 2, 2016}, {31, 23, 59, 58, 12, 2019}, {30, 23, 59, 30, 4, 2021},
                              {1, 0, 0, 5, 3, 2024}};
  sys_seconds t = to_chrono(starts[rng() % std::size(starts)]);
  std::vector<TableTime> out;
  int k = static_cast<int>(rng() % static_cast<unsigned>(hz));  // the first second holds its last hz - k events
  while (static_cast<int>(out.size()) < events) {
    for (; k < hz && static_cast<int>(out.size()) < events; ++k) out.push_back(from_chrono(t));
    k = 0;
    t += seconds{1};
  }
  return out;
}

// Every event's time to the millisecond, by std::chrono.
std::vector<sys_time<milliseconds>> times_in_ms(const TimeTable& table) {
  std::vector<std::int32_t> ms(static_cast<std::size_t>(table.events()));
  event_milliseconds(table, 0, ms);
  std::vector<sys_time<milliseconds>> out;
  for (std::int64_t e = 0; e < table.events(); ++e)
    out.push_back(to_chrono(table.at(e)) + milliseconds{ms[static_cast<std::size_t>(e)]});
  return out;
}

// The time set at the white line held every event before the line at the line's time (thousands of
// events in one second, with milliseconds cycling), then ran backwards: every event moves by the
// same span, to the millisecond, whether its milliseconds come from the split's channel (the
// borrow flags) or from its place in the table.
TEST(TimeOffsets, ATimeSetAtOneEventMovesEveryEventByTheSameSpanToTheMillisecond) {
  std::mt19937 rng(8);
  for (int round = 0; round < 12; ++round) {
    const int hz = std::array{4, 40, 25, 8}[static_cast<std::size_t>(round % 4)];
    const auto times = steady_table(rng, hz, 3000 + static_cast<int>(rng() % 500));
    const TimeTable in = build(times);
    const auto before = times_in_ms(in);
    const auto n = static_cast<std::int64_t>(times.size());
    const std::int64_t L = static_cast<std::int64_t>(rng() % static_cast<unsigned>(n));
    std::vector<std::int32_t> all_ms(static_cast<std::size_t>(n));
    event_milliseconds(in, 0, all_ms);
    const std::int32_t ms0 = all_ms[static_cast<std::size_t>(L)];
    const TableTime at = in.at(L);
    const std::int64_t typed = static_cast<std::int64_t>(rng() % 86400);
    TimeShift sh;
    sh.seconds = typed - ((std::int64_t{at.hour} * 60 + at.minute) * 60 + at.second);
    sh.milliseconds = ms0;
    // Half the rounds with a loaded split's window of the file: its flags from its channel.
    std::vector<std::int32_t> split_ms;
    std::vector<std::uint8_t> borrow;
    if (round % 2 == 1) {
      sh.borrow_first = n / 3;
      split_ms.assign(all_ms.begin() + sh.borrow_first, all_ms.begin() + 2 * n / 3);
      borrow.assign(split_ms.size(), 0);
      subtract_milliseconds(split_ms, ms0, borrow);
      sh.borrow = borrow;
    }
    const TimeTable out = shift_time_table(in, sh);
    ASSERT_EQ(out.events(), in.events());
    const auto after = times_in_ms(out);
    const milliseconds span = seconds{sh.seconds} - milliseconds{ms0};
    for (std::int64_t e = 0; e < n; ++e) {
      const auto u = static_cast<std::size_t>(e);
      ASSERT_EQ(after[u], before[u] + span) << "round " << round << " at " << hz << " Hz, event " << e << " of " << n
                                            << ", line " << L;
      if (e > 0) {
        ASSERT_GT(after[u], after[u - 1]) << "the table runs forward";
      }
      if (e >= sh.borrow_first && e - sh.borrow_first < static_cast<std::int64_t>(split_ms.size())) {
        ASSERT_EQ(after[u] - floor<seconds>(after[u]), milliseconds{split_ms[static_cast<std::size_t>(e - sh.borrow_first)]});
      }
    }
    EXPECT_EQ(out.at(L).hour * 3600 + out.at(L).minute * 60 + out.at(L).second, typed);
    EXPECT_EQ(after[static_cast<std::size_t>(L)] - floor<seconds>(after[static_cast<std::size_t>(L)]), milliseconds{0});
  }
}

TEST(TimeOffsets, CalendarEdges) {
  // -1 hour at 00:30 on 1 March of a leap year: 23:30 on 29 February.
  EXPECT_EQ(shift_time({1, 0, 30, 0, 3, 2016}, -3600), (TableTime{29, 23, 30, 0, 2, 2016}));
  // Typed 90 minutes never gives minute 90 (normalised through total seconds).
  EXPECT_EQ(shift_time({5, 10, 0, 0, 6, 2020}, 90 * 60), (TableTime{5, 11, 30, 0, 6, 2020}));
  EXPECT_EQ(shift_time({31, 23, 59, 59, 12, 2020}, 1), (TableTime{1, 0, 0, 0, 1, 2021}));
  // A day counter (no calendar month) just counts, and may reach 0.
  EXPECT_EQ(shift_time({1, 0, 30, 0, 0, 0}, -3600), (TableTime{0, 23, 30, 0, 0, 0}));
  EXPECT_EQ(shift_time({45, 23, 0, 0, 0, 0}, 7200), (TableTime{46, 1, 0, 0, 0, 0}));
}

TEST(TimeOffsets, MillisecondsBorrowBelowTheSubtractedValue) {
  std::vector<std::int32_t> ms = {250, 0, 249, 999, 300};
  std::vector<std::uint8_t> borrow(ms.size());
  subtract_milliseconds(ms, 250, borrow);
  EXPECT_EQ(ms, (std::vector<std::int32_t>{0, 750, 999, 749, 50}));  // 300 - 250 is exactly 50
  EXPECT_EQ(borrow, (std::vector<std::uint8_t>{0, 1, 1, 0, 0}));
}

// A day counter stepping at midnight, one event per hour.
TimeTable day_counter_table(int days, std::int32_t month = 2, std::int32_t year = 2017) {
  TimeTableBuilder b;
  for (int d = 1; d <= days; ++d)
    for (int h = 0; h < 24; ++h) b.append(TableTime{d, h, 0, 0, month, year});
  return b.finish();
}

TEST(TimeOffsets, StartDateContinuesIntoTheNextYearAtTheFirstDayChange) {
  const TimeTable in = day_counter_table(3);
  StartDate d{31, 12, 2019, 0, false, 0, 0};
  const TimeTable out = start_date_table(in, d);
  EXPECT_EQ(out.at(0), (TableTime{31, 0, 0, 0, 12, 2019}));
  EXPECT_EQ(out.at(23), (TableTime{31, 23, 0, 0, 12, 2019}));
  EXPECT_EQ(out.at(24), (TableTime{1, 0, 0, 0, 1, 2020}));
  EXPECT_EQ(out.at(48), (TableTime{2, 0, 0, 0, 1, 2020}));
}

TEST(TimeOffsets, StartDateFromALineAndWithADutyCycle) {
  const TimeTable in = day_counter_table(6);
  // From event 30 (day 2): the events before take the start date.
  StartDate d{27, 2, 2016, 30, false, 0, 0};
  TimeTable out = start_date_table(in, d);
  EXPECT_EQ(out.at(0), (TableTime{27, 0, 0, 0, 2, 2016}));
  EXPECT_EQ(out.at(47), (TableTime{27, 23, 0, 0, 2, 2016}));
  EXPECT_EQ(out.at(48), (TableTime{28, 0, 0, 0, 2, 2016}));
  EXPECT_EQ(out.at(72), (TableTime{29, 0, 0, 0, 2, 2016}));
  EXPECT_EQ(out.at(96), (TableTime{1, 0, 0, 0, 3, 2016}));
  // Two days on, three asleep: after every second advance three more days.
  d = StartDate{1, 1, 2020, 0, true, 2, 3};
  out = start_date_table(in, d);
  EXPECT_EQ(out.value(TIME_DAY, 24), 2);
  EXPECT_EQ(out.value(TIME_DAY, 48), 6);
  EXPECT_EQ(out.value(TIME_DAY, 72), 7);
  EXPECT_EQ(out.value(TIME_DAY, 96), 11);
}

// --- Operations on a loaded split.

class TimeOffsetApp : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "VELM");
    // A file of 400 events at 4 per second from 23:59:30 on 31 January 2020, splits of 200.
    TimeTableBuilder b;
    sys_seconds t = sys_days{year{2020} / 1 / 31} + hours{23} + minutes{59} + seconds{30};
    for (int i = 0; i < 400; ++i) b.append(from_chrono(t + seconds{i / 4}));
    app->store.day_counter_info = b.finish();
    app->store.max_number_of_events = 400;
    app->store.initial_events_per_file = 200;
    app->store.events_per_file = 200;
    load_split(2);  // whole-file events 100 to 299
  }
  void load_split(std::int64_t s) {
    app->mainloop.split_loaded_tb_value = s;
    app->store.target_events = 200;
    app->store.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * 200);
    refresh_split_time_channels(*app);
    for (int i = 0; i < 200; ++i) app->store.at(CH_MILLISECOND, i) = (i % 4) * 250;
  }
  TableTime channel_time(int i) {
    const DataStore& st = app->store;
    return TableTime{st.at(CH_DAY, i), st.at(CH_HOUR, i), st.at(CH_MINUTE, i), st.at(CH_SECOND, i),
                     st.at(CH_MONTH, i), st.at(CH_YEAR, i)};
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

// The boxes locked after one "Set" with no word why: the page now says so while they are locked.
TEST_F(TimeOffsetApp, OffsetButtonShiftsTheTableAndTheSplitAndLocksTheBoxesSayingWhy) {
  CalibrationState& c = app->calibration;
  EXPECT_FALSE(c.time_offset_lock_label.visible());
  c.hour_offset.set_text("-1");
  c.minute_offset.set_text("90");  // normalised: +30 minutes net
  c.second_offset.set_text("x");   // unparsable: 0
  c.offset_set.click();
  EXPECT_EQ(c.total_offset_val, 1800);
  EXPECT_TRUE(c.hour_offset.read_only());
  EXPECT_FALSE(c.offset_set.enabled());
  EXPECT_TRUE(c.time_offset_lock_label.visible());
  EXPECT_NE(c.time_offset_lock_label.text().find("unlock when a file is analysed"), std::string::npos);
  // Split event 0 is whole-file event 100: 23:59:55 + 30 minutes = 00:29:55 on 1 February.
  EXPECT_EQ(channel_time(0), (TableTime{1, 0, 29, 55, 2, 2020}));
  EXPECT_EQ(app->store.at(CH_TIME_OF_DAY, 0), 29 * 60 + 55);
  EXPECT_EQ(app->store.day_counter_info.at(0), (TableTime{1, 0, 29, 30, 2, 2020}));
  EXPECT_EQ(app->io.dates_in_force_label.text(), "01/02/2020");  // the first event moved past midnight
  offset_boxes_editable(*app);
  EXPECT_FALSE(c.hour_offset.read_only());
  EXPECT_TRUE(c.offset_set.enabled());
  EXPECT_FALSE(c.time_offset_lock_label.visible());
}

// The date boxes showed a card header's date that no event carried: "Events dated from:" shows
// the first event's date and follows "Set start date on Orvalo data".
TEST_F(TimeOffsetApp, TheDateInForceFollowsTheStartDateButton) {
  app->io.year_offset.set_text("2021");
  app->io.month_offset.set_text("6");
  app->io.day_offset.set_text("3");
  app->calibration.set_start_date_button.click();
  EXPECT_EQ(app->store.day_counter_info.at(0).year, 2021);
  EXPECT_EQ(app->io.dates_in_force_label.text(), "03/06/2021");
}

// The zero-time operation stored the split event as the white-line event, so a replay in another
// split set the wrong event to midnight.
TEST_F(TimeOffsetApp, ZeroTimeStoresTheWholeFileEventAndBorrowsEarlierMilliseconds) {
  CalibrationState& c = app->calibration;
  app->mainloop.Left_extreme_value = 10;
  app->overlay.values_slider_value = 31;  // split event 41: 250 ms
  ASSERT_EQ(app->store.at(CH_MILLISECOND, 41), 250);
  const TableTime before = channel_time(41);
  c.set_zero_time.click();
  EXPECT_EQ(c.tdo_left_white_line_value, 100 + 41);
  EXPECT_EQ(c.hour_offset.text(), std::to_string(-before.hour));
  EXPECT_EQ(channel_time(41), (TableTime{before.day, 0, 0, 0, before.month, before.year}));
  EXPECT_EQ(app->store.at(CH_MILLISECOND, 41), 0);
  // Event 40 (0 ms, same second as 41) borrows a second: 23:59:59.750 of the day before.
  EXPECT_EQ(app->store.at(CH_MILLISECOND, 40), 750);
  EXPECT_EQ(channel_time(40).hour, 23);
  EXPECT_EQ(channel_time(40).second, 59);
  EXPECT_FALSE(c.set_zero_time.enabled());
  EXPECT_EQ(c.subtract_decimal_seconds, 0.0);  // the fraction is not removed a second time
}

TEST_F(TimeOffsetApp, WhiteLineModeSetsTheTypedTimeAtTheLine) {
  CalibrationState& c = app->calibration;
  c.time_offset_at_whiteline_cb.set_checked(true);
  app->overlay.values_slider_value = 9;  // split event 9: 250 ms
  c.hour_offset.set_text("12");
  c.minute_offset.set_text("0");
  c.second_offset.set_text("0");
  const TableTime line = channel_time(9);
  c.offset_set.click();
  EXPECT_EQ(c.tdo_time_adjust_mode, 1);
  EXPECT_EQ(c.tdo_left_white_line_value, 109);
  EXPECT_EQ(channel_time(9), (TableTime{line.day, 12, 0, 0, line.month, line.year}));
  EXPECT_EQ(app->store.at(CH_MILLISECOND, 9), 0);
  // The events before move with it: split event 0 (23:59:55.000) lay 2.25 s before the line
  // (23:59:57.250) and lies 2.25 s before 12:00:00.000; file event 0 (23:59:30.000) 27.25 s.
  EXPECT_EQ(channel_time(0), (TableTime{line.day, 11, 59, 57, line.month, line.year}));
  EXPECT_EQ(app->store.at(CH_MILLISECOND, 0), 750);
  EXPECT_EQ(app->store.day_counter_info.at(0), (TableTime{line.day, 11, 59, 32, line.month, line.year}));
}

// The status line named the typed time as the offset (43200 s where 43183.8 s moved every event),
// "Set time to 00:00:00" stayed enabled after the lock and applied a second change, and the Start
// and Stop boxes kept the times from before the change.
TEST_F(TimeOffsetApp, OneTimeChangeIsNamedAsAppliedAndASecondIsRefusedWhileLocked) {
  CalibrationState& c = app->calibration;
  InputState& io = app->io;
  c.time_offset_at_whiteline_cb.set_checked(true);
  app->overlay.values_slider_value = 9;  // split event 9: 23:59:57.250 on 31 January
  c.hour_offset.set_text("12");
  c.minute_offset.set_text("0");
  c.second_offset.set_text("0");
  c.offset_set.click();
  // 12:00:00.000 less 23:59:57.250: every event moved back by 11 h 59 min 57.25 s.
  ASSERT_FALSE(dialogs.status_lines.empty());
  EXPECT_NE(dialogs.status_lines.back().find("Time offset of -43197.25 s applied"), std::string::npos)
      << dialogs.status_lines.back();
  // Start and Stop: the first and last event of the file as the table holds them now.
  const TimeTable& table = app->store.day_counter_info;
  const TableTime first = table.at(0), last = table.at(399);
  EXPECT_EQ(first, (TableTime{31, 11, 59, 32, 1, 2020}));
  // File event 399, 00:01:09.750 on 1 February, less 43197.25 s: 12:01:12.500 on 31 January.
  EXPECT_EQ(last, (TableTime{31, 12, 1, 12, 1, 2020}));
  const std::array<std::string, 8> want = {"1", "11", "59", "32", "1", "12", "1", "12"};
  const std::array<const platform::TextBox*, 8> boxes = {&io.start_d, &io.start_h, &io.start_m, &io.start_s,
                                                         &io.stop_d,  &io.stop_h,  &io.stop_m,  &io.stop_s};
  for (std::size_t k = 0; k < boxes.size(); ++k) EXPECT_EQ(boxes[k]->text(), want[k]) << boxes[k]->name();
  // Locked: every time button, and a click that reaches one anyway changes nothing.
  EXPECT_FALSE(c.offset_set.enabled());
  EXPECT_FALSE(c.set_zero_time.enabled());
  EXPECT_TRUE(c.time_offset_lock_label.visible());
  for (platform::Button* b : {&c.set_zero_time, &c.offset_set}) {
    const std::size_t messages = dialogs.messages().size();
    b->set_enabled(true);  // as a stale window might still offer it
    b->click();
    EXPECT_EQ(table.at(0), first) << b->name();
    EXPECT_EQ(table.at(399), last) << b->name();
    ASSERT_EQ(dialogs.messages().size(), messages + 1) << b->name();
    EXPECT_EQ(dialogs.messages().back(), kTimeChangeLocked);
  }
  // A file analysed again unlocks them.
  offset_boxes_editable(*app);
  EXPECT_TRUE(c.set_zero_time.enabled());
  c.set_zero_time.click();
  EXPECT_EQ(channel_time(9).hour, 0);
  ASSERT_FALSE(dialogs.status_lines.empty());
  EXPECT_NE(dialogs.status_lines.back().find("Time offset of -43200 s applied"), std::string::npos)
      << dialogs.status_lines.back();
}

// The start date was set once per process, so a second card never got its dates.
TEST_F(TimeOffsetApp, StartDateAtLoadIsSetAgainForANewTable) {
  app->io.thirty_two_gb_card = true;
  app->io.year_offset.set_text("2021");
  app->io.month_offset.set_text("13");  // out of range: 1
  app->io.day_offset.set_text("5");
  set_start_date(*app);
  EXPECT_EQ(app->io.month_offset.text(), "1");
  EXPECT_EQ(app->store.day_counter_info.at(0), (TableTime{5, 23, 59, 30, 1, 2021}));
  EXPECT_EQ(channel_time(199), (TableTime{6, 0, 0, 44, 1, 2021}));
  // A second load of the same table keeps its dates.
  app->io.day_offset.set_text("9");
  set_start_date(*app);
  EXPECT_EQ(app->store.day_counter_info.value(TIME_DAY, 0), 5);
  // A new table (another file) takes the start date again.
  TimeTableBuilder b;
  for (int i = 0; i < 400; ++i) b.append(TableTime{1, 10, 0, i / 4 % 60, 2, 2017});
  app->store.day_counter_info = b.finish();
  ++app->store.time_table_builds;
  set_start_date(*app);
  EXPECT_EQ(app->store.day_counter_info.value(TIME_DAY, 0), 9);
}

}  // namespace
}  // namespace trevant
