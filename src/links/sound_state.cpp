/*
 * Creates the sound controls in the registry with their names, ranges from 1 to 100 and starting
 * texts. It then fills the combo from the source table, selects the first source, gives every
 * control its name as a tool tip, and makes the three read-outs read-only, so only code writes
 * them.
 */
#include "links/sound_state.h"

#include "links/sonify.h"

namespace trevant {

SoundState::SoundState(platform::ControlRegistry& r)
    : sound_channel_combo(r, "sound_channel_combo"),
      sound_base_freq_slider(r, "sound_base_freq_slider", 1, 100, 1),
      sound_range_freq_slider(r, "sound_range_freq_slider", 1, 100, 1),
      sound_expand_freq_slider(r, "sound_expand_freq_slider", 1, 100, 1),
      sound_base_freq_tb(r, "sound_base_freq_tb", "20"),
      sound_range_freq_tb(r, "sound_range_freq_tb", "1"),
      sound_expand_freq_tb(r, "sound_expand_freq_tb", "1"),
      sound_live_cb(r, "sound_live_cb", "Enable sound"),
      button33(r, "button33", "Sonify"),
      sound_stop_playback_button(r, "sound_stop_playback_button", "Stop playback") {
  std::vector<std::string> items;
  // The items are added in table order, so a combo index is the same index selected_source uses in
  // sound_sources().
  for (const SoundSource& s : sound_sources()) items.emplace_back(s.item);
  sound_channel_combo.set_items(std::move(items));
  sound_channel_combo.set_selected_index(0);
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &sound_channel_combo, &sound_base_freq_slider, &sound_range_freq_slider, &sound_expand_freq_slider,
           &sound_base_freq_tb, &sound_range_freq_tb, &sound_expand_freq_tb, &sound_live_cb, &button33,
           &sound_stop_playback_button})
    c->set_tool_tip(c->name());
  for (platform::TextBox* b : {&sound_base_freq_tb, &sound_range_freq_tb, &sound_expand_freq_tb}) b->set_read_only(true);
}

}  // namespace trevant
