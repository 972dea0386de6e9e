// "Sonify" and the sound page on a headless application object: the files it writes, what goes
// to the sink, the messages for what cannot be played, and the read-outs' caches.
#include "links/sound_ops.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "links/audio_sink.h"
#include "links/links_state.h"
#include "links/sonify.h"
#include "links/sound_state.h"
#include "app/mainloop_state.h"
#include "platform/replacing_file.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "input/output_file.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

class SoundOps : public ::testing::Test {
 protected:
  SoundOps() {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_sound(*app);
    sink = std::make_shared<NullSink>();
    app->sound.audio_sink = sink;
    app->io.textBox3.set_text(dir.path().string());
    app->io.freq_det_val.set_text("25");
  }

  // A split of n events with a constant "Accel X" (source 4).
  void make_split(std::int64_t n) {
    app->store.target_events = n;
    app->store.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(n));
    for (std::int64_t t = 0; t < n; ++t) app->store.at(CH_ACC_X, t) = 4096;
    app->sound.sound_channel_combo.set_selected_index(4);
  }
  void white_lines(std::int32_t a, std::int32_t b) {
    app->overlay.values_slider_value = a;
    app->overlay.values2_slider_value = b;
  }
  // "Enable sound" ticked, then "Sonify" pressed.
  void sonify() {
    app->sound.sound_live_cb.set_checked(true);
    app->sound.button33.click();
  }
  // The WAV of a "Sonify": named as the split's other outputs, the counter in its name.
  std::filesystem::path wav_named(const std::string& counter) const {
    return dir.path() / (app->display.split_filename.text() + "_sound_" + counter + ".wav");
  }
  std::filesystem::path dump(int counter, std::uint32_t rate) const {
    return sound_dump_path(dir.path(), "Accel X", counter, rate);
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  std::shared_ptr<NullSink> sink;
};

TEST_F(SoundOps, SonifyPlaysTheWhiteLineRangeAndWritesTheNumberedDumpAndAWav) {
  make_split(100);
  app->mainloop.Left_extreme_value = 10;
  white_lines(5, 8);  // events 15, 16, 17
  const std::string counter = app->display.split_counter.text();
  sonify();
  ASSERT_EQ(sink->plays, 1);
  EXPECT_EQ(sink->last_samples.size(), 3u * 361u);
  EXPECT_EQ(sink->last_rate, 361u * 25u);  // S f / n
  EXPECT_EQ(sink->last_samples[90], 32767);
  const auto first = dump(1, 9025);
  ASSERT_TRUE(std::filesystem::exists(first)) << first;
  EXPECT_EQ(std::filesystem::file_size(first), 2u * 3u * 361u);
  EXPECT_TRUE(std::filesystem::exists(wav_named(counter))) << wav_named(counter);
  EXPECT_TRUE(dialogs.messages().empty());
  sonify();
  EXPECT_TRUE(std::filesystem::exists(dump(2, 9025)));
  EXPECT_TRUE(std::filesystem::exists(wav_named(next_counter(counter))));
}

// The counter starts at 1 in each run, so the files of an earlier run were replaced unasked. Now
// the pair is asked about once; "No" keeps both (the sound still plays), and a full disk keeps
// both and names its cause.
TEST_F(SoundOps, AnEarlierRunsFilesAreReplacedOnlyWhenTheUserSaysSo) {
  make_split(100);
  white_lines(0, 2);
  const auto raw = dump(1, 9025), wav = wav_named(app->display.split_counter.text());
  std::ofstream(raw) << "earlier raw";
  std::ofstream(wav) << "earlier wav";
  dialogs.yes_no_answers = {false};
  sonify();
  EXPECT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(sink->plays, 1);
  EXPECT_EQ(test::read_file(raw), "earlier raw");
  EXPECT_EQ(test::read_file(wav), "earlier wav");

  app->links.sound_export_counter = 0;
  dialogs.clear();
  dialogs.yes_no_answers = {true};
  platform::inject_write_fault(ENOSPC, 1);  // the WAV fails after the dump was written
  sonify();
  platform::inject_write_fault(0);
  EXPECT_EQ(test::read_file(raw), "earlier raw");
  EXPECT_EQ(test::read_file(wav), "earlier wav");
  ASSERT_FALSE(dialogs.messages().empty());
  EXPECT_NE(dialogs.messages()[0].find("No space left on device"), std::string::npos) << dialogs.messages()[0];

  app->links.sound_export_counter = 0;
  dialogs.yes_no_answers = {true};
  sonify();
  EXPECT_EQ(std::filesystem::file_size(raw), 2u * 2u * 361u);
  EXPECT_NE(test::read_file(wav), "earlier wav");
}

// The program used to end with exit code 1 when no output device could be opened.
TEST_F(SoundOps, NoOutputDeviceGivesAMessageAndKeepsBothFiles) {
  app->sound.audio_sink = std::make_shared<NullSink>(SinkResult::NoDevice);
  make_split(20);
  white_lines(0, 2);
  const std::string counter = app->display.split_counter.text();
  sonify();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("No audio output device"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dump(1, 9025)));
  EXPECT_TRUE(std::filesystem::exists(wav_named(counter)));
}

TEST_F(SoundOps, ARefusedRateKeepsTheWavAndSaysSo) {
  app->sound.audio_sink = std::make_shared<NullSink>(SinkResult::RateRefused);
  make_split(20);
  white_lines(0, 2);
  const std::string counter = app->display.split_counter.text();
  sonify();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("9025"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(wav_named(counter)));
}

// "Sonify" played and wrote its files with "Enable sound" unticked.
TEST_F(SoundOps, SonifyWithEnableSoundUntickedPlaysNothingAndSaysSo) {
  make_split(20);
  white_lines(0, 2);
  app->sound.button33.click();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0], kSoundNotEnabledMessage);
  EXPECT_EQ(sink->plays, 0);
  EXPECT_FALSE(std::filesystem::exists(dump(1, 9025)));
}

// Equal white lines gave no playback rate (a division by zero); an empty frequency box did too.
TEST_F(SoundOps, NothingIsPlayedWithoutEventsOrFrequency) {
  struct Case {
    const char* name;
    std::int32_t a, b;
    const char* frequency;
    const char* message;
  };
  const Case cases[] = {
      {"equal white lines", 4, 4, "25", kSoundNoEventsMessage},
      {"lines the wrong way", 6, 2, "25", kSoundNoEventsMessage},
      {"frequency 0", 0, 3, "0", kSoundNoFrequencyMessage},
      {"frequency not a number", 0, 3, "fast", kSoundNoFrequencyMessage},
      {"frequency negative", 0, 3, "-4", kSoundNoFrequencyMessage},
  };
  make_split(20);
  for (const Case& c : cases) {
    dialogs.shown.clear();
    white_lines(c.a, c.b);
    app->io.freq_det_val.set_text(c.frequency);
    sonify();
    ASSERT_EQ(dialogs.messages().size(), 1u) << c.name;
    EXPECT_EQ(dialogs.messages()[0], c.message) << c.name;
  }
  EXPECT_EQ(sink->plays, 0);
  EXPECT_EQ(app->links.sound_export_counter, 0);
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".raw") << e.path();
}

TEST_F(SoundOps, NoSplitLoadedGivesTheNoEventsMessage) {
  white_lines(0, 10);
  sonify();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0], kSoundNoEventsMessage);
}

// S and the 2S-byte buffer were 32-bit counts: a long range at E = 100 wrapped round.
TEST_F(SoundOps, ASoundPastTheCapIsRefusedWithTheMemoryMessage) {
  make_split(40000);
  white_lines(0, 40000);
  app->sound.sound_expand_freq_slider.set_value(100);
  app->mainloop.control_caches.run_pass();
  sonify();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0], kSoundMemoryMessage);
  EXPECT_EQ(sink->plays, 0);
}

TEST_F(SoundOps, StopPlaybackStopsTheSink) {
  app->sound.sound_stop_playback_button.click();
  EXPECT_EQ(sink->stops, 1);
  EXPECT_TRUE(app->sound.sound_stop_playback);
}

TEST_F(SoundOps, TheReadoutsFollowTheSlidersAndEnableSound) {
  make_split(20);
  for (std::int64_t t = 0; t < 20; ++t) app->store.at(CH_ACC_X, t) = static_cast<std::int32_t>(4096 * t);
  white_lines(2, 5);  // values 2..5 with both lines included
  SoundState& s = app->sound;
  s.sound_base_freq_slider.set_value(3);
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(s.sound_base_freq_tb.text(), "60");  // B x 20
  EXPECT_EQ(s.sound_range_freq_tb.text(), "1");  // untouched while sound is off
  s.sound_live_cb.set_checked(true);
  s.sound_range_freq_slider.set_value(2);
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(s.sound_base_freq_tb.text(), "60");
  EXPECT_EQ(s.sound_range_freq_tb.text(), std::to_string((2 * 3 + 3) * 20));
  EXPECT_EQ(s.sound_expand_freq_tb.text(), "1");
}

TEST_F(SoundOps, ThePostLoadStepRunsTheReadoutsOnlyWithSoundEnabled) {
  LoopStep* step = find_step(app->mainloop.post_load_pipeline, "sound_check_range");
  ASSERT_TRUE(step && step->run);
  make_split(20);
  white_lines(0, 1);
  app->sound.sound_range_freq_tb.set_text("x");
  step->run(*app);
  EXPECT_EQ(app->sound.sound_range_freq_tb.text(), "x");
  app->sound.sound_live_cb.set_checked(true);
  app->mainloop.control_caches.run_pass();
  app->sound.sound_range_freq_tb.set_text("x");
  step->run(*app);
  EXPECT_EQ(app->sound.sound_range_freq_tb.text(), "20");
}

TEST_F(SoundOps, InstallingTwiceAddsNothing) {
  const auto rows = app->mainloop.control_caches.size();
  install_sound(*app);
  EXPECT_EQ(app->mainloop.control_caches.size(), rows);
  app->sound.sound_stop_playback_button.click();
  EXPECT_EQ(sink->stops, 1);
}

TEST_F(SoundOps, ThePageTablePlacesEveryControlInGroups) {
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &app->sound.sound_channel_combo, &app->sound.button33, &app->sound.sound_live_cb})
    EXPECT_TRUE(c->placement().in_table()) << c->name();
  EXPECT_EQ(app->sound.sound_live_cb.text(), "Enable sound");
  EXPECT_EQ(app->sound.sound_channel_combo.items().size(), 48u);
}

}  // namespace
}  // namespace trevant
