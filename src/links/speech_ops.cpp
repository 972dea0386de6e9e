/*
 * Turns spoken commands into actions on the application object. speech_setup makes the synthesiser
 * and the recogniser once, through the factories in SpeechState, and after that only pauses or
 * resumes recognition. The recogniser's thread leaves each result in the shared slot.
 * speech_actions runs once per main-loop pass: it takes that result, answers it or rejects it
 * against the confidence threshold, then acts on the response code and the rotate flags that
 * new_SpeechRecognized sets. install_speech wires both functions into their named loop steps and
 * the enable box's cache, once.
 */
#include "links/speech_ops.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "app/app.h"
#include "links/speech.h"
#include "links/speech_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/legacy_3d_controls.h"

namespace trevant {
namespace {


// Stays silent when no synthesiser exists or the answer is empty, so a phrase with no answer
// speaks nothing.
void say(App& app, const std::string& text) {
  if (!text.empty() && app.speech.speaker) app.speech.speaker->say(text);
}

// For example, a box holding "0.8" gives 0.8, while "1.5", "-1", "abc" or an empty box give
// kDefaultSpeechConfidence.
double confidence_threshold(const App& app) {
  const auto v = platform::parse_double(app.speech.speech_confidence_tb.text());
  return v && *v >= 0 && *v <= 1 ? *v : kDefaultSpeechConfidence;
}

// A name with no checkbox in the control cache is ignored without error.
void tick(App& app, const char* name, bool on) {
  if (auto* box = app.controls.find_as<platform::CheckBox>(name)) box->set_checked(on);
}

// Code 14: the ball with height modulation, height and colour by temperature over the split.
void four_sphere(App& app) {
  Legacy3dControls& g = app.legacy_3d;
  g.opengl_ball_cb.set_checked(true);
  g.opengl_ball_which.set_selected_index(0);
  // Codes 15 and 17 also select index 6 for height and colour, so after this call they change
  // nothing.
  g.opengl_ball_height.set_selected_index(6);
  g.opengl_ball_colour.set_selected_index(6);
  g.opengl_ball_colour_cb.set_checked(true);
  g.opengl_ball_data_full_cb.set_checked(true);
  g.opengl_ball_full_range_colour_cb.set_checked(true);
}

// Codes 13 and 19 call this to untick or tick all four boxes together.
void sphere_displays(App& app, bool on) {
  Legacy3dControls& g = app.legacy_3d;
  for (platform::CheckBox* c : {&g.opengl_display_raw, &g.opengl_display_second_mag_sphere_norm, &g.opengl_sphere,
                                &g.opengl_sphere2})
    c->set_checked(on);
}

// The code is cleared before it is acted on, so each code acts only once even if its action sets a
// new one. In the pairs 2 to 11 the odd code ticks the box and the even code unticks it.
void act_on_code(App& app) {
  SpeechState& s = app.speech;
  const int code = s.speech_response_val;
  if (code == 0 || code == kSpeechDubaiPlot) return;  // 12 stays until the next phrase
  s.speech_response_val = 0;
  Legacy3dControls& g = app.legacy_3d;
  switch (code) {
    case kSpeechToggle3d:
      if (s.go_3d_function) s.go_3d_function();
      break;
    case 2: case 3: tick(app, "CB1", code == 3); break;
    case 4: case 5: tick(app, "CB2", code == 5); break;
    case 6: case 7: tick(app, "CB3", code == 7); break;
    case 8: case 9: tick(app, "CB4", code == 9); break;
    case 10: case 11: tick(app, "CB6", code == 11); break;
    case 13: sphere_displays(app, false); break;
    case 19: sphere_displays(app, true); break;
    case 14: four_sphere(app); break;
    case 20: g.opengl_ball_cb.set_checked(false); break;
    case 15: g.opengl_ball_height.set_selected_index(6); break;
    case 16: g.opengl_ball_height.set_selected_index(7); break;
    case 17: g.opengl_ball_colour.set_selected_index(6); break;
    case 18: g.opengl_ball_colour.set_selected_index(7); break;
    case kSpeechDataSlide: slide_click_function(app); break;
    default: break;
  }
  // Every nonzero code except 12 requests a redraw, including unknown codes handled by the default
  // case.
  app.mainloop.request_redraw();
}


}  // namespace

void speech_setup(App& app) {
  app.trace("speech_setup");
  SpeechState& s = app.speech;
  if (!s.speech_enable_cb.checked()) {
    if (s.recognizer) s.recognizer->set_paused(true);
    return;
  }
  if (s.recognizer) {
    s.recognizer->set_paused(false);
    return;
  }
  // The synthesiser is made before the recogniser so the prompt can be spoken even when
  // recognition then fails to start.
  if (!s.speaker && s.make_synthesiser) s.speaker = s.make_synthesiser();
  say(app, "Please speak clearly.");
  // This reason is reported only if make_recogniser is empty; otherwise the factory may replace
  // it.
  std::string error = "no speech recogniser in this build";
  if (s.make_recogniser) s.recognizer = s.make_recogniser(s.slot, &error);
  if (!s.recognizer) {
    app.console.write_line("Speech recognition: " + error);
    app.dialogs.message(kNoMicrophoneMessage);
    // Disabled means unticked: the box shows it, and the next load does not ask again.
    s.speech_enable_cb.set_checked(false);
    s.speech_enable_cb_val = false;
    return;
  }
  // Counts only successful creations; pausing and resuming leave it unchanged.
  ++s.recognisers_made;
}

void new_SpeechRecognized(App& app, int phrase, double confidence) {
  const auto phrases = speech_phrases();
  // An out-of-range index is dropped with no answer spoken and no code set.
  if (phrase < 0 || phrase >= static_cast<int>(phrases.size())) return;
  const SpeechPhrase& p = phrases[static_cast<std::size_t>(phrase)];
  SpeechState& s = app.speech;
  say(app, p.answer);
  // A phrase with code 0 leaves any pending code in place.
  if (p.code != 0) s.speech_response_val = p.code;
  if (p.flag == SpeechFlag::Rotate) {
    s.detected_speech_rotate = true;
    app.console.write_line("Confidence: " + platform::format_shortest(confidence));
  }
  if (p.flag == SpeechFlag::StopRotate) s.detected_speech_stop_rotate = true;
}

void recognizer_SpeechRecognitionRejected(App& app) {
  say(app, "Repeat");
  app.console.write_line("Speech not recognised");
}

void speech_actions(App& app) {
  SpeechState& s = app.speech;
  // Kind None means nothing arrived since the last pass, and it gets no answer. A phrase below the
  // threshold is treated as rejected and answered "Repeat". act_on_code runs afterwards, so a
  // phrase heard in this pass acts in the same pass.
  const Recognition r = s.slot->take();
  if (r.kind == Recognition::Kind::Phrase && r.confidence >= confidence_threshold(app))
    new_SpeechRecognized(app, r.phrase, r.confidence);
  else if (r.kind != Recognition::Kind::None)
    recognizer_SpeechRecognitionRejected(app);

  act_on_code(app);
  if (s.detected_speech_rotate) {
    // Each flag is cleared before its action runs, so a flag that the action itself sets survives
    // to the next pass.
    s.detected_speech_rotate = false;
    autorotate_clicked(app);
  }
  if (s.detected_speech_stop_rotate) {
    s.detected_speech_stop_rotate = false;
    stop_autorotate(app);
  }
}

void place_speech_rows(App& app);  // sound_page_layout.cpp

void install_speech(App& app) {
  SpeechState& s = app.speech;
  ControlCacheTable& t = app.mainloop.control_caches;
  // The enable box's cache entry marks the install as done, so a repeat call returns here.
  if (t.contains(s.speech_enable_cb.name())) return;
  // The lambda keeps a raw pointer, so the App must outlive the control cache table.
  App* p = &app;
  // Speech switched on or off while the analysis runs: made on first use, else paused or resumed.
  t.add_checked(s.speech_enable_cb, s.speech_enable_cb_val, [p] { speech_setup(*p); });
  MainLoopState& ml = app.mainloop;
  // A step is filled only when it exists and has no action, so an action already installed is
  // kept.
  if (LoopStep* step = find_step(ml.analysis_setup, "speech_setup"); step && !step->run)
    step->run = [](App& a) { speech_setup(a); };
  if (LoopStep* step = find_step(ml.per_pass_checks, "speech_actions"); step && !step->run)
    step->run = [](App& a) { speech_actions(a); };
  place_speech_rows(app);
}

}  // namespace trevant
