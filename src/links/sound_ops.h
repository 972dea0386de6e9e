// Sonification on the application object: "Sonify" (with "Enable sound" ticked) plays the sound
// source between the two white lines, writes the big-endian dump and a WAV named as the other
// outputs (`<split file>_sound_<counter>.wav` in the output folder); the read-outs of the sound
// page; the caches and the post-load step.
#pragma once

#include <cstdint>

namespace trevant {

class App;

inline constexpr const char* kSoundMemoryMessage = "Unable to allocate memory for the audio";
inline constexpr const char* kSoundNoEventsMessage = "There are no events between the white lines: nothing was played.";
inline constexpr const char* kSoundNoFrequencyMessage =
    "The sampling frequency is not a positive number of events per second: nothing was played.";
inline constexpr const char* kSoundNotEnabledMessage =
    "Sound is off: tick \"Enable sound\" to sonify the range between the white lines.";
inline constexpr const char* kSoundNoDeviceConsole = "unable to open the audio output device";

// The most samples one sound may hold (a 2 GiB buffer).
inline constexpr std::int64_t kMaxSoundSamples = std::int64_t{1} << 30;

// "Sonify".
void button33_Click(App& app);
// "Stop playback".
void sound_stop_playback_button_Click(App& app);
// The read-outs at playback rate `rate` (samples per second).
void sound_check_range(App& app, double rate);

// Adds the caches of the three sliders and "Enable sound", connects the buttons, plugs the
// post-load step `sound_check_range` and places the sound page. Running it again does nothing.
void install_sound(App& app);

}  // namespace trevant
