// The sound page: sonification, then the spoken commands.
#include <vector>

#include "app/app.h"
#include "links/sound_state.h"
#include "links/speech_state.h"
#include "platform/control.h"

namespace trevant {

// Lays out the sonification controls in the "Sonification" group of "tab_sound". Controls with the
// same number share a row: each slider with its read-out, and "Sonify" with "Stop playback". The
// checkbox and buttons get no label.
void place_sound_page(App& app) {
  SoundState& s = app.sound;
  const char* g = "Sonification";
  platform::place_rows("tab_sound", {
                                        {&s.sound_channel_combo, "Source", g, 0},
                                        {&s.sound_base_freq_slider, "Base", g, 1},
                                        {&s.sound_base_freq_tb, "Base tone (Hz)", g, 1},
                                        {&s.sound_range_freq_slider, "Range", g, 2},
                                        {&s.sound_range_freq_tb, "Highest tone (Hz)", g, 2},
                                        {&s.sound_expand_freq_slider, "Expand", g, 3},
                                        {&s.sound_expand_freq_tb, "Expand", g, 3},
                                        {&s.sound_live_cb, "", g, 4},
                                        {&s.button33, "", g, 5},
                                        {&s.sound_stop_playback_button, "", g, 5},
                                    });
}

// Adds the spoken-command controls to the same page under their own group, numbered from 0 again.
void place_speech_rows(App& app) {
  SpeechState& s = app.speech;
  const char* g = "Spoken commands";
  platform::place_rows("tab_sound", {
                                        {&s.speech_enable_cb, "", g, 0},
                                        {&s.speech_confidence_tb, "Least confidence (0 to 1)", g, 1},
                                    });
}

}  // namespace trevant
