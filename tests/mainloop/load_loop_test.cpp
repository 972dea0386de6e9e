// The load loop over generated cards: a split that starts or ends inside a sector holds exactly
// the events of the whole file it covers, and the whole file's bit layers stay while the user
// moves between splits.
#include "mainloop/load_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/channels.h"
#include "input/input_ops.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/card_image.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant {
namespace {

using test::CardImageBuilder;
using test::CardLayoutKind;

class LoadLoopTest : public testing::Test {
 protected:
  // Writes the card and analyses it as the "TXT" button of a fresh application object does.
  void choose(const CardImageBuilder& card) {
    app.reset();
    app = test::make_test_app(dialogs, dir.path() / "config");
    const auto path = dir.file("card.txt");
    card.write(path);
    dialogs.file_answers.push_back(path.string());
    app->io.select_file_by_type_button_txt.click();
  }

  // Split `split` of `per_split` events as the load loop decodes it (the split's channels only).
  DataStore load(std::int64_t per_split, std::int64_t split) {
    DataStore& st = app->store;
    st.initial_events_per_file = per_split;
    st.target_events = per_split;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * per_split));
    DecodeState state;
    state.split_loaded_index = split - 1;
    const LoadLoopResult r = load_card_split(*app, split, state);
    EXPECT_FALSE(r.no_decoder || r.unreadable);
    DataStore out;
    out.target_events = per_split;
    out.graph_data = std::move(st.graph_data);
    st.target_events = 0;
    return out;
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

// Distinct raw values for every event, slow-sensor blocks included.
test::SampleValues event_values(std::int64_t i) {
  test::SampleValues v;
  const auto w = [](std::int64_t x) { return static_cast<std::int16_t>(x); };
  v.acc = {w(16 * (i % 997) - 8000), w(-24 * (i % 503) + 50), w(32 * (i % 211))};
  v.mag = {w(i % 613 - 300), w(-(i % 409)), w(2 * (i % 307) + 1)};
  v.speed = {w(i % 101), w(-(i % 97)), w(i % 89)};
  v.tp = test::bmp085_block(static_cast<std::uint16_t>(27000 + 3 * (i % 300)), static_cast<std::uint16_t>(23000 + 7 * (i % 400)));
  v.analogue = w(i % 777 - 300);
  return v;
}

struct LayoutCase {
  CardLayoutKind kind;
  const char* code;
};

// Splits of five sectors' events: every even split starts half way into a sector, so its first
// sector begins before the split and its last one runs past it. Split sizes round RWL splits to
// whole sectors only (37 events), so that is how its half splits fall; the other layouts are
// rounded to sector pairs, and are loaded here with the same odd split to show the loader does
// not depend on that.
TEST_F(LoadLoopTest, SplitsThatCutSectorsHoldEveryEventOfTheWholeFile) {
  const LayoutCase cases[] = {{CardLayoutKind::RWL, "RWL"}, {CardLayoutKind::SWx, "SWL"}, {CardLayoutKind::SQA, "SQA"},
                              {CardLayoutKind::SPA, "SPA"}, {CardLayoutKind::SAU, "SAU"}, {CardLayoutKind::WPK, "WPK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const int n = CardImageBuilder::samples_per_sector(c.kind);
    CardImageBuilder card(c.kind);
    card.command("AMTP").structure_code(c.code).bmp085(test::bmp085_example_constants()).uniform_clock(10, 0, 0, 40);
    card.samples(event_values).data(14).stale_sectors(1);
    choose(card);
    const std::int64_t events = card.events();
    ASSERT_EQ(app->io.textBox4.text(), std::to_string(events));

    const DataStore whole = load(events, 1);
    ASSERT_NE(whole.at(CH_ACC_X, 0), whole.at(CH_ACC_X, 1));
    ASSERT_NE(whole.at(CH_MAG_X, n), whole.at(CH_MAG_X, 5 * n));
    const std::int64_t per = 5 * n;
    for (const std::int64_t split : {2, 3, 4, 6}) {
      const std::int64_t start = split_start_event(split, per);
      const DataStore part = load(per, split);
      for (int ch = 0; ch < kNumberOfChannels; ++ch)
        for (std::int64_t i = 0; i < per; ++i) {
          const std::int32_t want = start + i < events ? whole.at(ch, start + i) : 0;
          ASSERT_EQ(part.at(ch, i), want) << "split " << split << " channel " << ch << " event " << i;
        }
    }
  }
}

TEST_F(LoadLoopTest, ABitLayerSetInOneSplitSurvivesMovingToAnotherSplitAndBack) {
  // An SWL card of 40 sectors (2,160 events) in splits of 540: split 2 covers events 270 ... 809.
  CardImageBuilder card(CardLayoutKind::SWx);
  card.structure_code("SWL").uniform_clock(10, 0, 0, 40).data(40).stale_sectors(1);
  choose(card);
  FakeImageWindows windows;
  MainLoop loop(*app, windows);
  const auto load_data = [&] {
    app->io.eventsperfile.set_text("540");
    dialogs.yes_no_answers.push_back(false);
    app->io.convertnow.click();
    loop.run_pass();
  };
  const auto move = [&](platform::Button& b) {
    b.click();
    dialogs.yes_no_answers.push_back(false);
    loop.run_pass();
    loop.run_pass();
  };
  load_data();
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 1);

  // Layer 4 of file event 300, set in the whole file's layers as the layer operations do.
  constexpr std::int32_t kLayer4 = 1 << 3;
  app->store.global_bitwise_matrix.set(300, app->store.global_bitwise_matrix.get(300) | kLayer4);
  move(app->io.next_portion);
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 2);
  EXPECT_EQ(app->store.at(CH_BITWISE, 30), kLayer4);
  EXPECT_EQ(app->store.at(CH_BITWISE, 29), 0);
  move(app->io.prev_split_button);
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 1);
  EXPECT_EQ(app->store.at(CH_BITWISE, 300), kLayer4);

  // Analysing a file (the same one again, through the choice the type buttons make) starts its
  // layers afresh.
  dialogs.file_answers.push_back(dir.file("card.txt").string());
  select_data_file_actual(*app);
  load_data();
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 1);
  EXPECT_EQ(app->store.global_bitwise_matrix[300], 0);
  EXPECT_EQ(app->store.at(CH_BITWISE, 300), 0);
}

}  // namespace
}  // namespace trevant
