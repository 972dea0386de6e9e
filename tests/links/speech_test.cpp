// Spoken commands on a headless application object: the phrase table, the answers, the actions
// of every response code and flag, the rejection, the set-up made once, and the data slide.
#include "links/speech_ops.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "links/speech.h"
#include "links/speech_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "traces/display/install.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/legacy_3d_controls.h"

namespace trevant {
namespace {

// Records each text it is asked to say into a vector the caller owns, so tests can compare the
// answers spoken in order; the vector must outlive the synthesiser.
struct RecordingSynthesiser : SpeechSynthesiser {
  explicit RecordingSynthesiser(std::vector<std::string>* said) : said(said) {}
  void say(const std::string& text) override { said->push_back(text); }
  std::vector<std::string>* said;
};

// Keeps only the paused flag, so a test can see the enable box pause and resume recognition
// without any audio.
struct FakeRecogniser : SpeechRecogniser {
  void set_paused(bool p) override { paused_ = p; }
  bool paused() const override { return paused_; }
  bool paused_ = false;
};

// Exact, case-sensitive match against the phrase table; returns the table index, which is what the
// slot stores, or -1 when no phrase has that text.
int phrase_index(const std::string& text) {
  const auto all = speech_phrases();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (text == all[i].text) return static_cast<int>(i);
  return -1;
}

// Builds a headless app with the trace display and speech installed, swaps both factories for
// fakes, ticks the enable box and runs set-up once, so each test starts with one fake recogniser
// and an empty record of speech.
class Speech : public ::testing::Test {
 protected:
  Speech() {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_trace_display(*app);  // the trace-group boxes CB1 ... CB6
    install_speech(*app);
    SpeechState& s = app->speech;
    // Captures this, so each answer lands in the fixture's said vector.
    s.make_synthesiser = [this] { return std::make_unique<RecordingSynthesiser>(&said); };
    // The slot and the error text are ignored; the raw pointer is kept so tests can inspect the
    // recogniser while the app owns it.
    s.make_recogniser = [this](std::shared_ptr<RecognitionSlot>, std::string*) -> std::unique_ptr<SpeechRecogniser> {
      auto r = std::make_unique<FakeRecogniser>();
      recogniser = r.get();
      return r;
    };
    // A toggle, so a test can count calls: an even number of code-1 phrases leaves shown_3d false.
    s.go_3d_function = [this] { shown_3d = !shown_3d; };
    s.speech_enable_cb.set_checked(true);
    // The control caches are primed before set-up runs, so later run_pass calls have a starting
    // state to compare the enable box against.
    app->mainloop.control_caches.prime();
    speech_setup(*app);
    // Set-up has just said its greeting ("Please speak clearly.", per the SpeechSetUp test);
    // clearing it keeps every expected list down to the phrases a test hears.
    said.clear();
  }

  // The user says a phrase the recogniser is sure of; the next pass acts.
  void hear(const std::string& text, double confidence = 0.9) {
    // Stands in for the recogniser thread: the index and confidence go into the shared slot, and
    // one speech_actions pass takes and acts on them, as the main loop would.
    const int i = phrase_index(text);
    // ASSERT_GE only returns from hear, so an unknown phrase is reported while the calling test
    // keeps running.
    ASSERT_GE(i, 0) << text;
    app->speech.slot->store_phrase(i, confidence);
    speech_actions(*app);
  }
  // Looks a check box up by its control name, such as CB1 to CB6 from the trace display or the 3D
  // boxes; the pointer is dereferenced as found.
  platform::CheckBox& box(const char* name) { return *app->controls.find_as<platform::CheckBox>(name); }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  std::vector<std::string> said;
  FakeRecogniser* recogniser = nullptr;
  bool shown_3d = false;
};

// Pins the table: its 32 entries, in grammar order, with answer, response code and flag. Codes do
// not follow table order (3d visuals on is 19, four sphere off is 20); code 0 marks phrases with
// no control action, and only the rotate phrases carry a flag.
TEST(SpeechPhrases, TheGrammarHas32PhrasesInItsOrderWithTheirAnswersAndCodes) {
  struct Case {
    const char* phrase;
    const char* answer;
    int code;
    SpeechFlag flag;
  };
  const Case cases[] = {
      {"Hello", "Hello User, how are you?", 0, SpeechFlag::None},
      {"testing", "", 0, SpeechFlag::None},
      {"Hi", "Hi", 0, SpeechFlag::None},
      {"Bye", "", 0, SpeechFlag::None},
      {"Thank You", "", 0, SpeechFlag::None},
      {"rotate", "rotate", 0, SpeechFlag::Rotate},
      {"stop rotate", "stop rotate", 0, SpeechFlag::StopRotate},
      {"autorotate", "rotate", 0, SpeechFlag::Rotate},
      {"autorotate stop", "stop rotate", 0, SpeechFlag::StopRotate},
      {"show 3d", "show or hide 3d", 1, SpeechFlag::None},
      {"hide 3d", "show or hide 3d", 1, SpeechFlag::None},
      {"acceleration off", "acceleration off", 2, SpeechFlag::None},
      {"geomag off", "geomag off", 4, SpeechFlag::None},
      {"temperature off", "temperature off", 6, SpeechFlag::None},
      {"pressure off", "pressure off", 8, SpeechFlag::None},
      {"vedba off", "vedba off", 10, SpeechFlag::None},
      {"acceleration on", "acceleration on", 3, SpeechFlag::None},
      {"geomag on", "geomag on", 5, SpeechFlag::None},
      {"temperature on", "temperature on", 7, SpeechFlag::None},
      {"pressure on", "pressure on", 9, SpeechFlag::None},
      {"vedba on", "vedba on", 11, SpeechFlag::None},
      {"2d all off", "2d all off", 0, SpeechFlag::None},
      {"3d visuals off", "3d visuals off", 13, SpeechFlag::None},
      {"3d visuals on", "3d visuals on", 19, SpeechFlag::None},
      {"dubai plot", "dubai plot", 12, SpeechFlag::None},
      {"four sphere", "four sphere", 14, SpeechFlag::None},
      {"four sphere off", "four sphere off", 20, SpeechFlag::None},
      {"height by temperature", "height by temperature", 15, SpeechFlag::None},
      {"height by pressure", "height by pressure", 16, SpeechFlag::None},
      {"colour by pressure", "colour by pressure", 18, SpeechFlag::None},
      {"colour by temperature", "colour by temperature", 17, SpeechFlag::None},
      {"data slide", "data slide", 21, SpeechFlag::None},
  };
  const auto all = speech_phrases();
  // A size check first, so the loop below never indexes past either array.
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_STREQ(all[i].text, cases[i].phrase);
    EXPECT_STREQ(all[i].answer, cases[i].answer) << cases[i].phrase;
    EXPECT_EQ(all[i].code, cases[i].code) << cases[i].phrase;
    EXPECT_EQ(all[i].flag, cases[i].flag) << cases[i].phrase;
  }
  // Lookup by text does no case folding, so only the exact capitalised "Hello" is found.
  EXPECT_EQ(find_speech_phrase("hello"), nullptr);  // case-sensitive
  EXPECT_EQ(find_speech_phrase("Hello")->code, 0);
}

// The slot passes one utterance from the recogniser thread to the main loop: a later store
// replaces an earlier one, and take empties it.
TEST(RecognitionSlotTest, TheLatestUtteranceWinsAndIsTakenOnce) {
  RecognitionSlot slot;
  // Stores from another thread, as the recogniser would; joining before take fixes the order, so
  // the phrase overwrites the rejection.
  std::thread worker([&] {
    slot.store_rejection();
    slot.store_phrase(7, 0.625);
  });
  worker.join();
  const Recognition r = slot.take();
  EXPECT_EQ(r.kind, Recognition::Kind::Phrase);
  EXPECT_EQ(r.phrase, 7);
  EXPECT_NEAR(r.confidence, 0.625, 1e-6);
  EXPECT_EQ(slot.take().kind, Recognition::Kind::None);
  // With 32 phrases, index 99 is out of range and is dropped, not stored.
  slot.store_phrase(99, 1.0);  // no such phrase: nothing stored
  EXPECT_EQ(slot.take().kind, Recognition::Kind::None);
}

// Each case first sets the box to the opposite state, so a pass that did nothing fails; afterwards
// the response code is back to 0, the action having been taken.
TEST_F(Speech, EachCodeSetsItsControls) {
  struct Case {
    const char* phrase;
    const char* box;
    bool checked;
  };
  // The 3D phrases are checked on different boxes: "3d visuals on" is checked on opengl_sphere2
  // and "off" on opengl_display_raw, "four sphere" on opengl_ball_data_full_cb and "four sphere
  // off" on opengl_ball_cb.
  const Case cases[] = {
      {"acceleration off", "CB1", false}, {"acceleration on", "CB1", true}, {"geomag on", "CB2", true},
      {"geomag off", "CB2", false},       {"temperature on", "CB3", true},  {"temperature off", "CB3", false},
      {"pressure off", "CB4", false},     {"pressure on", "CB4", true},     {"vedba on", "CB6", true},
      {"vedba off", "CB6", false},        {"3d visuals on", "opengl_sphere2", true},
      {"3d visuals off", "opengl_display_raw", false}, {"four sphere", "opengl_ball_data_full_cb", true},
      {"four sphere off", "opengl_ball_cb", false},
  };
  for (const Case& c : cases) {
    box(c.box).set_checked(!c.checked);
    hear(c.phrase);
    EXPECT_EQ(box(c.box).checked(), c.checked) << c.phrase;
    EXPECT_EQ(app->speech.speech_response_val, 0) << c.phrase;
  }
}

// "four sphere" sets up the ball view: channel 0, height and colour both at index 6, with colour
// and full-range colour ticked. The pressure phrases move height or colour to 7, and the
// temperature phrases move them back to 6.
TEST_F(Speech, BallPhrasesSelectTheLegacyChannels) {
  Legacy3dControls& g = app->legacy_3d;
  hear("four sphere");
  EXPECT_TRUE(g.opengl_ball_cb.checked());
  EXPECT_EQ(g.opengl_ball_which.selected_index(), 0);
  EXPECT_EQ(g.opengl_ball_height.selected_index(), 6);
  EXPECT_EQ(g.opengl_ball_colour.selected_index(), 6);
  EXPECT_TRUE(g.opengl_ball_colour_cb.checked());
  EXPECT_TRUE(g.opengl_ball_full_range_colour_cb.checked());
  hear("height by pressure");
  EXPECT_EQ(g.opengl_ball_height.selected_index(), 7);
  hear("colour by pressure");
  EXPECT_EQ(g.opengl_ball_colour.selected_index(), 7);
  hear("height by temperature");
  hear("colour by temperature");
  EXPECT_EQ(g.opengl_ball_height.selected_index(), 6);
  EXPECT_EQ(g.opengl_ball_colour.selected_index(), 6);
}

// Both phrases map to code 1 and call the same toggle: after show, show, hide the view is on
// (false, true, false, true), and each phrase speaks the shared answer.
TEST_F(Speech, ShowAndHide3dBothToggleTheView) {
  hear("show 3d");
  EXPECT_TRUE(shown_3d);
  hear("show 3d");
  EXPECT_FALSE(shown_3d);
  hear("hide 3d");
  EXPECT_TRUE(shown_3d);
  EXPECT_EQ(said, (std::vector<std::string>{"show or hide 3d", "show or hide 3d", "show or hide 3d"}));
}

// With no 3D function set, code 1 is still cleared to 0 and nothing is called.
TEST_F(Speech, Code1WithoutThe3dViewDoesNothing) {
  app->speech.go_3d_function = nullptr;
  hear("show 3d");
  EXPECT_EQ(app->speech.speech_response_val, 0);
}

// Code 12 has no action here, so it stays through an empty pass and through code-0 phrases like
// Hello; only a phrase with its own non-zero code replaces it, and that code is cleared once acted
// on.
TEST_F(Speech, DubaiPlotIsAnsweredAndKeeps12UntilTheNextCode) {
  hear("dubai plot");
  EXPECT_EQ(said.back(), "dubai plot");
  EXPECT_EQ(app->speech.speech_response_val, 12);
  speech_actions(*app);
  EXPECT_EQ(app->speech.speech_response_val, 12);
  hear("Hello");
  EXPECT_EQ(app->speech.speech_response_val, 12);
  box("CB1").set_checked(true);
  hear("acceleration off");
  EXPECT_EQ(app->speech.speech_response_val, 0);
  EXPECT_FALSE(box("CB1").checked());
}

TEST_F(Speech, GreetingsAreAnsweredAndChangeNothing) {
  // This pass takes the controls as a baseline, so the final run_pass returning 0 shows no control
  // changed.
  app->mainloop.control_caches.run_pass();  // the caches take the controls as they stand
  for (const char* p : {"Hello", "testing", "Hi", "Bye", "Thank You", "2d all off"}) hear(p);
  // Phrases with an empty answer ("testing", "Bye", "Thank You") say nothing, so only three of the
  // six are spoken.
  EXPECT_EQ(said, (std::vector<std::string>{"Hello User, how are you?", "Hi", "2d all off"}));
  EXPECT_EQ(app->speech.speech_response_val, 0);
  EXPECT_EQ(app->mainloop.control_caches.run_pass(), 0);
}

// "Stop rotate" was answered and left every view turning: a command confirmed and not carried out.
TEST_F(Speech, RotateTicksEveryAutorotateBoxAndStopRotateUnticksThem) {
  // A confidence of 0.75 clears the default threshold of 0.5. The rotate flag ticks every
  // autorotate box, sets slider-only movement and is cleared in the same pass.
  hear("autorotate", 0.75);
  for (platform::CheckBox* c : app->legacy_3d.autorotate_boxes()) EXPECT_TRUE(c->checked()) << c->name();
  EXPECT_TRUE(app->mainloop.values_slider_movement_only);
  EXPECT_FALSE(app->speech.detected_speech_rotate);
  hear("stop rotate");
  EXPECT_FALSE(app->speech.detected_speech_stop_rotate);
  for (platform::CheckBox* c : app->legacy_3d.autorotate_boxes()) EXPECT_FALSE(c->checked()) << c->name();
  EXPECT_EQ(said, (std::vector<std::string>{"rotate", "stop rotate"}));
}

// Speech outside the grammar was forced onto the nearest phrase and acted on.
TEST_F(Speech, ARejectionOrALowConfidenceSaysRepeatAndChangesNothing) {
  box("CB1").set_checked(true);
  app->speech.slot->store_rejection();
  speech_actions(*app);
  app->speech.slot->store_phrase(phrase_index("acceleration off"), 0.2);
  speech_actions(*app);
  EXPECT_EQ(said, (std::vector<std::string>{"Repeat", "Repeat"}));
  EXPECT_TRUE(box("CB1").checked());
  app->speech.speech_confidence_tb.set_text("0.1");
  hear("acceleration off", 0.2);
  EXPECT_FALSE(box("CB1").checked());
  app->speech.speech_confidence_tb.set_text("lots");  // not a number: 0.5
  hear("acceleration on", 0.4);
  EXPECT_FALSE(box("CB1").checked());
}

// The recogniser and the synthesiser were made again at every load, stacking their handlers.
TEST_F(Speech, TwoSetUpsMakeOneRecogniserAndAClearBoxPausesIt) {
  speech_setup(*app);
  EXPECT_EQ(app->speech.recognisers_made, 1);
  ASSERT_NE(recogniser, nullptr);
  EXPECT_FALSE(recogniser->paused());
  app->speech.speech_enable_cb.set_checked(false);
  app->mainloop.control_caches.run_pass();
  EXPECT_TRUE(recogniser->paused());
  app->speech.speech_enable_cb.set_checked(true);
  app->mainloop.control_caches.run_pass();
  EXPECT_FALSE(recogniser->paused());
  EXPECT_EQ(app->speech.recognisers_made, 1);
}

// Set-up is found by name among the analysis set-up steps. With the box clear it makes nothing and
// says nothing; ticked, two runs make one recogniser and one greeting, with no dialog message.
TEST(SpeechSetUp, SaysPleaseSpeakClearlyOnceAndNeedsTheBox) {
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  auto app = test::make_test_app(dialogs, dir.path() / "config");
  install_speech(*app);
  std::vector<std::string> said;
  int made = 0;
  app->speech.make_synthesiser = [&] { return std::make_unique<RecordingSynthesiser>(&said); };
  app->speech.make_recogniser = [&](std::shared_ptr<RecognitionSlot>, std::string*) -> std::unique_ptr<SpeechRecogniser> {
    ++made;
    return std::make_unique<FakeRecogniser>();
  };
  LoopStep* step = find_step(app->mainloop.analysis_setup, "speech_setup");
  ASSERT_TRUE(step && step->run);
  step->run(*app);
  EXPECT_EQ(made, 0);  // the box is clear
  EXPECT_TRUE(said.empty());
  app->speech.speech_enable_cb.set_checked(true);
  step->run(*app);
  step->run(*app);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(said, std::vector<std::string>{"Please speak clearly."});
  EXPECT_TRUE(dialogs.messages().empty());
}

// A factory that fails and sets the error text gives the no-microphone message once and leaves no
// recogniser.
TEST(SpeechSetUp, NoRecogniserGivesTheNoMicrophoneMessage) {
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  auto app = test::make_test_app(dialogs, dir.path() / "config");
  install_speech(*app);
  app->speech.make_recogniser = [](std::shared_ptr<RecognitionSlot>, std::string* error) -> std::unique_ptr<SpeechRecogniser> {
    *error = "no input device";
    return nullptr;
  };
  app->speech.speech_enable_cb.set_checked(true);
  speech_setup(*app);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoMicrophoneMessage});
  EXPECT_EQ(app->speech.recognizer, nullptr);
  // Speech is unticked, as the message says, and the next load's set-up does not say it again.
  EXPECT_FALSE(app->speech.speech_enable_cb.checked());
  // The box is now clear, so this second set-up returns before trying again, and the message count
  // stays at 1.
  speech_setup(*app);
  EXPECT_EQ(dialogs.messages().size(), 1u);
}

// With 10000 events and the bars ranged 0 to 9999, start 2000 and width 500 put the left bar at
// 2000, the right at 2000+500=2500 and the centre at 2000+500/2=2250. The same phrase again stops
// the slide and restores the green "Slide" button.
TEST_F(Speech, DataSlideStartsAtTheBoxesAndStopsOnTheNextPhrase) {
  app->store.target_events = 10000;
  TraceDisplayState& d = app->display;
  for (platform::TrackBar* b : {&d.Left_extreme, &d.Right_extreme, &d.Centre_bar}) b->set_range(0, 9999);
  Legacy3dControls& g = app->legacy_3d;
  g.sky_scraper_calculate_start.set_text("2000");
  g.sky_scraper_calculate_width.set_text("500");
  hear("data slide");
  EXPECT_TRUE(g.slide_skyscraper);
  EXPECT_EQ(g.sky_scraper_slide.text(), "Stop slide");
  EXPECT_EQ(g.slide_external_button.text(), "Stop");
  EXPECT_EQ(g.slide_external_button.back_colour(), (platform::Colour{255, 0, 0}));
  EXPECT_EQ(d.Left_extreme.value(), 2000);
  EXPECT_EQ(d.Right_extreme.value(), 2500);
  EXPECT_EQ(d.Centre_bar.value(), 2250);
  hear("data slide");
  EXPECT_FALSE(g.slide_skyscraper);
  EXPECT_EQ(g.sky_scraper_slide.text(), "Slide");
  EXPECT_EQ(g.sky_scraper_slide.back_colour(), (platform::Colour{0, 255, 0}));
}

// The slide read its two boxes as whole numbers with no fallback.
TEST_F(Speech, DataSlideBoxesThatHoldNoNumberTakeTheCurrentView) {
  // Start text that is not a number and an empty width keep the current view, 300 to 700 from the
  // main loop values. The click function is called directly, without a phrase.
  app->store.target_events = 10000;
  TraceDisplayState& d = app->display;
  for (platform::TrackBar* b : {&d.Left_extreme, &d.Right_extreme, &d.Centre_bar}) b->set_range(0, 9999);
  app->mainloop.Left_extreme_value = 300;
  app->mainloop.Right_extreme_value = 700;
  app->legacy_3d.sky_scraper_calculate_start.set_text("start");
  app->legacy_3d.sky_scraper_calculate_width.set_text("");
  slide_click_function(*app);
  EXPECT_EQ(d.Left_extreme.value(), 300);
  EXPECT_EQ(d.Right_extreme.value(), 700);
}

}  // namespace
}  // namespace trevant
