// Controls and state of channel sonification: the source combo, the three tone sliders with
// their read-outs, "Enable sound", "Sonify" and "Stop playback", and the sink the sound goes to.
#pragma once

#include <cstdint>
#include <memory>

#include "links/audio_sink.h"
#include "platform/control.h"

namespace trevant {

struct SoundState {
  explicit SoundState(platform::ControlRegistry& r);

  platform::ComboBox sound_channel_combo;      // the 48 sound sources
  platform::TrackBar sound_base_freq_slider;   // B, 1-100
  platform::TrackBar sound_range_freq_slider;  // R, 1-100
  platform::TrackBar sound_expand_freq_slider; // E, 1-100
  platform::TextBox sound_base_freq_tb;        // base tone in Hz at the rate shown
  platform::TextBox sound_range_freq_tb;       // highest tone in Hz at the rate shown
  platform::TextBox sound_expand_freq_tb;      // E
  platform::CheckBox sound_live_cb;            // "Enable sound": the read-outs follow the sliders
  platform::Button button33;                   // "Sonify"
  platform::Button sound_stop_playback_button; // "Stop playback"

  // Cached values (`<control>_val`).
  int sound_base_freq_slider_val = 1;
  int sound_range_freq_slider_val = 1;
  int sound_expand_freq_slider_val = 1;
  bool sound_live_cb_val = false;

  bool sound_stop_playback = false;  // "Stop playback" was pressed

  // Where "Sonify" plays: the sound device in the running program; a null sink until one is set.
  std::shared_ptr<AudioSink> audio_sink = std::make_shared<NullSink>();
};

}  // namespace trevant
