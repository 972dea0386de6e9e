/*
 * Tests ControlCacheTable, which pairs each control with a cached copy of its value and a reaction
 * to run when that value changes. prime copies every current value without reacting. Each run_pass
 * compares the controls with their caches, writes any new value into the cache before running that
 * control's reaction, and returns how many reactions ran. Rows are checked in the order they were
 * added, so a control moved by an earlier row's reaction is seen in the same pass, and one moved
 * by a later row's reaction waits for the next pass.
 */
#include "platform/control_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/control.h"

namespace trevant {
namespace {

using platform::CheckBox;
using platform::ComboBox;
using platform::ControlRegistry;
using platform::TextBox;
using platform::TrackBar;

// One control of each kind, added to one table in the order box, bar, combo, text, each with its
// own run counter.
struct Controls {
  ControlRegistry r;
  CheckBox box{r, "enable_2d_trace_cb"};
  // The last argument is the bar's starting value, which priming copies into bar_val (10).
  TrackBar bar{r, "data_resolution_averaging", 0, 100, 10};
  ComboBox combo{r, "bookmark_combo"};
  TextBox text{r, "width_textbox", "1000"};
  bool box_val = false;
  int bar_val = 0, combo_val = -1;
  std::string text_val;
  int box_runs = 0, bar_runs = 0, combo_runs = 0, text_runs = 0;
  ControlCacheTable table;

  Controls() {
    // The items must exist before any test selects index 2, which needs a third item.
    combo.set_items({"a", "b", "c"});
    table.add_checked(box, box_val, [this] { ++box_runs; });
    table.add_value(bar, bar_val, [this] { ++bar_runs; });
    table.add_selected(combo, combo_val, [this] { ++combo_runs; });
    table.add_text(text, text_val, [this] { ++text_runs; });
    // Priming after every row is added leaves all counters at 0, so any later run comes from a
    // change made by the test.
    table.prime();
  }
  int runs() const { return box_runs + bar_runs + combo_runs + text_runs; }
};

TEST(ControlCacheTable, PrimingTakesEveryValueWithoutReacting) {
  Controls c;
  EXPECT_EQ(c.runs(), 0);
  EXPECT_EQ(c.bar_val, 10);
  EXPECT_EQ(c.text_val, "1000");
  EXPECT_EQ(c.table.run_pass(), 0);
  EXPECT_EQ(c.runs(), 0);
}

TEST(ControlCacheTable, EachChangeRunsItsReactionExactlyOnce) {
  struct Case {
    const char* what;
    void (*change)(Controls&);
    // A pointer to the counter of the one reaction this case must trigger, read back with
    // c.*k.runs.
    int Controls::*runs;
  };
  const Case cases[] = {
      {"check box", [](Controls& c) { c.box.click(); }, &Controls::box_runs},
      {"track bar", [](Controls& c) { c.bar.set_value(42); }, &Controls::bar_runs},
      {"combo box", [](Controls& c) { c.combo.set_selected_index(2); }, &Controls::combo_runs},
      {"text box", [](Controls& c) { c.text.set_text("1200"); }, &Controls::text_runs},
  };
  for (const Case& k : cases) {
    // A fresh fixture for each case keeps the counters of one case out of the next.
    Controls c;
    k.change(c);
    EXPECT_EQ(c.table.run_pass(), 1) << k.what;
    EXPECT_EQ(c.*k.runs, 1) << k.what;
    // A total of 1 also proves that no other control's reaction ran.
    EXPECT_EQ(c.runs(), 1) << k.what;
    // Later passes see no change.
    c.table.run_pass();
    c.table.run_pass();
    EXPECT_EQ(c.runs(), 1) << k.what;
  }
}

TEST(ControlCacheTable, TheCacheHoldsTheNewValueWhenTheReactionRuns) {
  Controls c;
  int seen = -1;
  ControlCacheTable t;
  int v = 0;
  // This table is never primed, so its cache v starts at 0. Seeing 77 inside the reaction shows
  // that the cache is updated before the reaction runs.
  t.add_value(c.bar, v, [&] { seen = v; });
  c.bar.set_value(77);
  t.run_pass();
  EXPECT_EQ(seen, 77);
}

TEST(ControlCacheTable, AChangeUndoneBeforeThePassIsNoChange) {
  Controls c;
  // Changes are found only by comparing against the cache during a pass, so a value put back
  // before the pass counts as no change.
  c.bar.set_value(50);
  c.bar.set_value(10);
  c.text.set_text("x");
  c.text.set_text("1000");
  EXPECT_EQ(c.table.run_pass(), 0);
  EXPECT_EQ(c.runs(), 0);
}

TEST(ControlCacheTable, AReactionThatMovesAnotherControlIsSeenOnce) {
  // The bar's reaction ticks the box (an earlier row, seen next pass) and sets the text (a later
  // row, seen in the same pass); each reacts once.
  ControlRegistry r;
  CheckBox box{r, "a"};
  TrackBar bar{r, "b", 0, 10, 0};
  TextBox text{r, "c"};
  bool box_val = false;
  int bar_val = 0;
  std::string text_val;
  int box_runs = 0, text_runs = 0;
  ControlCacheTable t;
  t.add_checked(box, box_val, [&] { ++box_runs; });
  t.add_value(bar, bar_val, [&] {
    box.set_checked(true);
    text.set_text("moved");
  });
  t.add_text(text, text_val, [&] { ++text_runs; });
  bar.set_value(3);
  // The bar's reaction and the text's reaction run in this pass. The box row comes before the bar,
  // so its change waits for the next pass.
  EXPECT_EQ(t.run_pass(), 2);
  EXPECT_EQ(text_runs, 1);
  EXPECT_EQ(box_runs, 0);
  EXPECT_EQ(t.run_pass(), 1);
  EXPECT_EQ(box_runs, 1);
  EXPECT_EQ(t.run_pass(), 0);
  EXPECT_EQ(box_runs + text_runs, 2);
}

}  // namespace
}  // namespace trevant
