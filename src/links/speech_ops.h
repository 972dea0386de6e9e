// Spoken commands on the application object: the set-up at the entry into the analysis, the
// answers to what the recogniser heard and the main loop's actions on the response codes and
// flags, the automatic rotation and the data slide.
#pragma once

namespace trevant {

class App;

inline constexpr const char* kNoMicrophoneMessage = "No microphone detected; speech detection disabled";
inline constexpr double kDefaultSpeechConfidence = 0.5;

// Makes the synthesiser and the recogniser the first time speech is enabled; a later call with
// `speech_enable_cb` clear pauses recognition, one with it ticked resumes it.
void speech_setup(App& app);
// The per-pass step: answers a pending recognition, then acts on the code and the flags.
void speech_actions(App& app);
// A recognised phrase (index into speech_phrases()) and a rejected utterance.
void new_SpeechRecognized(App& app, int phrase, double confidence);
void recognizer_SpeechRecognitionRejected(App& app);

// Plugs `speech_setup` and `speech_actions` into their steps, adds the cache of
// `speech_enable_cb` and places the speech rows of the sound page. Running it again does nothing.
void install_speech(App& app);

}  // namespace trevant
