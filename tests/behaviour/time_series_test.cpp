// The time-series sequence's text form and the search entry point.
#include "behaviour/time_series.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/channels.h"
#include "behaviour/behaviour_state.h"
#include "input/input_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant {
namespace {

// Markers are written as groups of five, comma-separated inside a group and joined by "; ".
// Parsing trims spaces, accepts a trailing ";" and an empty text, and gives no value for a group
// of the wrong size, a non-number, a missing comma or a number beyond int32.
TEST(TimeSeriesText, RoundTripsAndRejectsMalformedGroups) {
  const std::vector<std::int32_t> m = {100, 20, 1, 0, -5, 120, 30, 2, 0, 7};
  const std::string text = time_series_markers_text(m, 5);
  EXPECT_EQ(text, "100,20,1,0,-5; 120,30,2,0,7");
  EXPECT_EQ(time_series_markers_from_text(text, 5), m);
  EXPECT_EQ(time_series_markers_from_text("", 5), std::vector<std::int32_t>{});
  EXPECT_EQ(time_series_markers_from_text(" 1, 2,3 ,4,5 ;", 5), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  for (const char* bad : {"1,2,3,4", "1,2,3,4,5,6", "1,2,x,4,5", "1,2,3,4,5 6", "99999999999,1,1,1,1"})
    EXPECT_FALSE(time_series_markers_from_text(bad, 5).has_value()) << bad;
}

TEST(TimeSeriesText, RechainStartsEachElementWhereThePreviousEnds) {
  std::vector<std::int32_t> m = {10, 5, 0, 0, 0, 99, 7, 0, 0, 0, 99, 1, 0, 0, 0};
  // With groups of five, each group's first value becomes the previous group's first plus its
  // second: 10 + 5 = 15, then 15 + 7 = 22, so the 99s are overwritten.
  rechain_time_series(m, 5);
  EXPECT_EQ(m[5], 15);
  EXPECT_EQ(m[10], 22);
}

TEST(TimeSeriesEvaluate, ClearsTheHitsUnlessACytometryTraceHoldsThem) {
  platform::ScriptedDialogs dialogs;
  test::TempDir dir;
  auto app = test::make_test_app(dialogs, dir.path() / "config");
  app->store.target_events = 10;
  // Channel-major storage of kNumberOfChannels × target_events values gives at(CH_TIMESERIES_HITS,
  // 3) a cell of its own.
  app->store.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * 10);
  app->store.at(CH_TIMESERIES_HITS, 3) = 1;
  // With io.cyto set, evaluation keeps the hit; once it is cleared, the same call zeroes the hit
  // and writes to the console.
  app->io.cyto = true;
  time_series_expression_builder_evaluate(*app);
  EXPECT_EQ(app->store.at(CH_TIMESERIES_HITS, 3), 1);
  app->io.cyto = false;
  time_series_expression_builder_evaluate(*app);
  EXPECT_EQ(app->store.at(CH_TIMESERIES_HITS, 3), 0);
  EXPECT_FALSE(app->console.lines().empty());
}

TEST(TimeSeriesBox, TypedSequenceReplacesTheMarkers) {
  platform::ScriptedDialogs dialogs;
  test::TempDir dir;
  auto app = test::make_test_app(dialogs, dir.path() / "config");
  // Two well-formed groups of five give a counter of 2.
  app->behaviour.expression_builder_time_series_tb.set_text("5,6,7,8,9; 11,6,7,8,9");
  EXPECT_EQ(app->behaviour.time_series_markers_counter, 2);
  app->behaviour.expression_builder_time_series_tb.set_text("garbage");
  EXPECT_EQ(app->behaviour.time_series_markers_counter, 2);  // a text that does not parse changes nothing
}

// A sequence typed in a form that does not read changed nothing and said nothing; ticking "Live
// tracking" with it in the box says how a sequence is written.
TEST(TimeSeriesBox, TickingLiveTrackingWithAnUnreadableSequenceSaysHowToWriteIt) {
  platform::ScriptedDialogs dialogs;
  test::TempDir dir;
  auto app = test::make_test_app(dialogs, dir.path() / "config");
  BehaviourState& b = app->behaviour;
  struct Case {
    const char* text;
    bool said;
  };
  // Only the space-separated sequence raises the dialog; a well-formed one and an empty box tick
  // silently.
  const Case cases[] = {{"1000 500 2000 800", true}, {"1000,500,1,0,1; 1500,800,1,0,1", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Unticking first makes every click a tick, so each case starts alike.
    b.expression_builder_time_series_live_track_cb.set_checked(false);
    b.expression_builder_time_series_tb.set_text(c.text);
    // Clearing the dialogs makes was_shown reflect only this click.
    dialogs.clear();
    b.expression_builder_time_series_live_track_cb.click();
    ASSERT_TRUE(b.expression_builder_time_series_live_track_cb.checked());
    EXPECT_EQ(dialogs.was_shown(kTimeSeriesSequenceNotRead), c.said);
  }
}

}  // namespace
}  // namespace trevant
