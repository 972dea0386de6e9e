#include "mainloop/time_base.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant {
namespace {

class TimeBaseTest : public testing::Test {
 protected:
  TimeBaseTest() {
    app = test::make_test_app(dialogs, dir.path() / "config");
  }
  // A loaded split of n events, counted from 0 in the split box, of a file of `total` events.
  void split(std::int64_t n, std::int64_t index, std::int64_t total) {
    DataStore& st = app->store;
    st.target_events = n;
    st.events_per_file = n;
    st.initial_events_per_file = n;
    st.total_events = total;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    app->io.split_loaded_tb.set_text(std::to_string(index));
  }
  std::int32_t at(int c, std::int64_t i) { return app->store.at(c, i); }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(TimeBaseTest, AFrequencyBelowOneOrNoNumberCountsAsOne) {
  struct Case {
    const char* text;
    std::int64_t f;
  };
  for (const Case c : {Case{"40", 40}, Case{"25.9", 25}, Case{"0", 1}, Case{"0.5", 1}, Case{"-3", 1}, Case{"x", 1},
                       Case{"", 1}, Case{"nan", 1}}) {
    app->io.freq_det_val.set_text(c.text);
    EXPECT_EQ(time_base_frequency(*app), c.f) << c.text;
  }
}

TEST_F(TimeBaseTest, FingerFilesCountSecondsMinutesHoursAndDaysFromTheSplitStart) {
  app->io.finger_acc = true;
  app->io.freq_det_val.set_text("0");  // taken as 1 event per second
  split(200000, 0, 200000);
  ASSERT_TRUE(made_up_time_base(*app));
  struct Case {
    std::int64_t i;
    int day, hour, minute, second;
  };
  for (const Case c : {Case{0, 1, 0, 0, 0}, Case{59, 1, 0, 0, 59}, Case{60, 1, 0, 1, 0}, Case{3661, 1, 1, 1, 1},
                       Case{86399, 1, 23, 59, 59}, Case{86400, 2, 0, 0, 0}, Case{199999, 3, 7, 33, 19}}) {
    EXPECT_EQ(at(CH_DAY, c.i), c.day) << c.i;
    EXPECT_EQ(at(CH_HOUR, c.i), c.hour) << c.i;
    EXPECT_EQ(at(CH_MINUTE, c.i), c.minute) << c.i;
    EXPECT_EQ(at(CH_SECOND, c.i), c.second) << c.i;
    EXPECT_EQ(at(CH_TIME_OF_DAY, c.i), (c.hour * 60 + c.minute) * 60 + c.second) << c.i;
    EXPECT_EQ(at(CH_MILLISECOND, c.i), 0) << c.i;  // one event a second: each at its second's start
    EXPECT_EQ(at(CH_MONTH, c.i), 11);
    EXPECT_EQ(at(CH_YEAR, c.i), 2014);
  }
  EXPECT_EQ(app->store.max_number_of_events, 200000);
}

TEST_F(TimeBaseTest, GooseRecordingsRestartEvery18SecondsTwoMinutesOn) {
  app->io.csv = true;
  app->io.freq_det_val.set_text("10");
  split(2000, 0, 2000);
  ASSERT_TRUE(made_up_time_base(*app));
  // Event 179 is second 17 of the first burst; 180 starts the next, two minutes on.
  EXPECT_EQ(at(CH_SECOND, 179), 17);
  EXPECT_EQ(at(CH_MINUTE, 179), 0);
  EXPECT_EQ(at(CH_SECOND, 180), 0);
  EXPECT_EQ(at(CH_MINUTE, 180), 2);
  EXPECT_EQ(at(CH_MINUTE, 1999), 2 * (199 / 18));
  EXPECT_EQ(at(CH_LIGHT, 0), 0);
  EXPECT_EQ(at(CH_LIGHT, 180), 1);
  EXPECT_EQ(at(CH_LIGHT, 360), 0);
}

TEST_F(TimeBaseTest, ColumnTextTakesItsSplitsPartOfOneCalendarForTheWholeFile) {
  app->io.col_file = true;
  app->io.freq_det_val.set_text("1");
  const std::int64_t total = 86400LL * 33;  // 33 days: the calendar passes the end of January
  const std::int64_t n = 86400;
  split(n, 0, total);
  ASSERT_TRUE(made_up_time_base(*app));
  ASSERT_EQ(app->store.max_number_of_events, total);
  EXPECT_EQ(at(CH_DAY, 0), 1);
  EXPECT_EQ(at(CH_HOUR, n - 1), 23);
  EXPECT_EQ(at(CH_MONTH, 0), 2);  // the month the calendar reached at the end of the file
  EXPECT_EQ(at(CH_YEAR, 0), 2014);
  EXPECT_EQ(at(CH_LIGHT, 5), 0);
  // Split index 62 (the 32nd whole day): day 1 again after the 31 days of January.
  split(n, 62, total);
  ASSERT_TRUE(made_up_time_base(*app));
  EXPECT_EQ(at(CH_DAY, 0), 1);
  EXPECT_EQ(at(CH_SECOND, 1), 1);
  split(n, 60, total);  // the 31st day
  ASSERT_TRUE(made_up_time_base(*app));
  EXPECT_EQ(at(CH_DAY, 0), 31);
  EXPECT_EQ(at(CH_TIME_OF_DAY, 3600), 3600);
}

TEST_F(TimeBaseTest, InputsWithTimesAreLeftAlone) {
  split(100, 0, 100);
  app->store.at(CH_SECOND, 5) = 42;
  ASSERT_TRUE(made_up_time_base(*app));
  EXPECT_EQ(at(CH_SECOND, 5), 42);
  EXPECT_EQ(at(CH_MONTH, 5), 0);
}

}  // namespace
}  // namespace trevant
