/*
 * Connects the sound page's controls to sonification. The cached slider values become tone
 * settings, the combo selects the sound source, and the events between the two white lines, offset
 * by Left_extreme_value, become values, bursts and a playback rate. sound_check_range fills the
 * three read-outs. The sliders and "Enable sound" call it through their caches at a fixed rate of
 * 7200, and button33_Click calls it at the real playback rate before writing the dump and WAV and
 * handing the buffer to the audio sink. install_sound wires these handlers and the post-load step.
 */
#include "links/sound_ops.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "app/app.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "input/output_folder.h"
#include "links/audio_sink.h"
#include "links/links_state.h"
#include "links/sonify.h"
#include "links/sound_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// The rate at which the read-outs show the tones while the sliders move.
constexpr double kReadoutRate = 7200.0;

// Built from the cached slider values, not from the controls, so the settings are the ones the
// caches last stored.
ToneSettings tone_settings(const SoundState& s) {
  return {s.sound_base_freq_slider_val, s.sound_range_freq_slider_val, s.sound_expand_freq_slider_val};
}

// No selection (index -1) or an index past the 48 sources falls back to source 0, so indexing
// sound_sources() stays inside the table.
int selected_source(const SoundState& s) {
  const int c = s.sound_channel_combo.selected_index();
  return c >= 0 && c < kSoundSourceCount ? c : 0;
}

// Values of the selected source over the split events [first, last).
std::vector<double> source_values(const App& app, std::int64_t first, std::int64_t last) {
  const DataStore& st = app.store;
  // With no events per channel or no graph data the result is empty, which button33_Click reports
  // as no events.
  if (st.target_events <= 0 || st.graph_data.size() == 0) return {};
  return sound_source_values(st.graph_data.span(), st.target_events, selected_source(app.sound), first, last);
}

// The sampling frequency, truncated; 0 when the box holds no number.
std::int64_t sampling_frequency(const App& app) {
  const auto f = platform::parse_double(app.io.freq_det_val.text());
  // NaN, infinities and values below 1 or above 1e12 give 0, which button33_Click reports as no
  // frequency; "250.7" gives 250.
  if (!f || !std::isfinite(*f) || *f < 1 || *f > 1e12) return 0;
  return static_cast<std::int64_t>(*f);
}

void sliders_changed(App& app) {
  SoundState& s = app.sound;
  // B times 20 is B P / 360 at the read-out rate of 7200; B = 3 shows 60. If "Enable sound" is
  // cached as ticked, sound_check_range then rewrites all three boxes.
  s.sound_base_freq_tb.set_text(std::to_string(s.sound_base_freq_slider_val * 20));
  s.sound_expand_freq_tb.set_text(std::to_string(s.sound_expand_freq_slider_val));
  if (s.sound_live_cb_val) sound_check_range(app, kReadoutRate);
}

}  // namespace

void sound_check_range(App& app, double rate) {
  SoundState& s = app.sound;
  const std::int64_t left = app.mainloop.Left_extreme_value;
  // Both white lines included.
  const auto values = source_values(app, left + app.overlay.values_slider_value,
                                    left + std::int64_t{app.overlay.values2_slider_value} + 1);
  // At the read-out rate of 7200 a base of B = 5 reads 100 Hz.
  const SoundReadouts r = sound_readouts(values, tone_settings(s), rate);
  s.sound_base_freq_tb.set_text(platform::format_shortest(r.base_hz));
  s.sound_expand_freq_tb.set_text(std::to_string(r.expand));
  s.sound_range_freq_tb.set_text(platform::format_shortest(r.range_hz));
}

// The steps run in order: the sample count is checked against kMaxSoundSamples before any
// allocation, the counter is raised before the dump is named, the read-outs are set at the real
// rate, and only then is the buffer filled, written and played.
void button33_Click(App& app) {
  app.trace("button33_Click");
  SoundState& s = app.sound;
  // The checkbox's current state is read here, not the cached sound_live_cb_val.
  if (!s.sound_live_cb.checked()) {
    app.dialogs.message(kSoundNotEnabledMessage);
    return;
  }
  const ToneSettings ts = tone_settings(s);
  const std::int64_t left = app.mainloop.Left_extreme_value;
  // The range here ends before the second white line, one event shorter than the range
  // sound_check_range uses.
  const auto values =
      source_values(app, left + app.overlay.values_slider_value, left + std::int64_t{app.overlay.values2_slider_value});
  if (values.empty()) {
    app.dialogs.message(kSoundNoEventsMessage);
    return;
  }
  const auto n = static_cast<std::int64_t>(values.size());
  const std::int64_t samples = total_tone_samples(values, ts);
  const std::int64_t f = sampling_frequency(app);
  // The printed length assumes 7200 samples per second, so 14400 samples show 2 s.
  app.console.write_line("Points " + std::to_string(n) + " : " + platform::format_shortest(samples / 7200.0) + " s");
  if (f <= 0) {
    app.dialogs.message(kSoundNoFrequencyMessage);
    return;
  }
  app.console.write_line("Points / " + std::to_string(f) + " = " +
                         platform::format_shortest(static_cast<double>(n) / static_cast<double>(f)) + " s");
  // Checking here, before the buffer is resized, keeps it at most 2 GiB. Past that limit nothing
  // is written or played.
  if (samples > kMaxSoundSamples) {
    app.dialogs.message(kSoundMemoryMessage);
    return;
  }
  // With 3600 samples, f = 100 and n = 10, P = 3600 * 100 / 10 = 36000.
  const auto rate = playback_rate(samples, f, n);
  if (!rate) {
    app.dialogs.message("The playback rate of " + std::to_string(samples) + " samples over " + std::to_string(n) +
                        " events at " + std::to_string(f) + " events per second is too high: nothing was played.");
    return;
  }
  const std::uint32_t p = *rate;

  // The counter goes up even when the overwrite question is declined later, so each press gets a
  // new dump number.
  ++app.links.sound_export_counter;
  const std::string item = sound_sources()[static_cast<std::size_t>(selected_source(s))].item;
  const auto dump = sound_dump_path(output_folder(app), item, app.links.sound_export_counter, p);
  // The WAV, which other programs open, is named as every other output of the split.
  const auto wav = output_path(app, {"_sound_", ".wav"});
  sound_check_range(app, p);
  app.console.write_line("Playback frequency: " + std::to_string(p));

  std::vector<std::int16_t> buffer;
  try {
    buffer.resize(static_cast<std::size_t>(samples));
  } catch (const std::bad_alloc&) {
    app.dialogs.message(kSoundMemoryMessage);
    return;
  }
  fill_tone_samples(values, ts, buffer);
  app.console.write_line("Blocksize: " + std::to_string(2 * samples));
  // The counter starts again in each run: files of an earlier run are not replaced unasked. The
  // dump and its WAV are one output, written together or not at all.
  bool wav_written = false;
  const std::filesystem::path pair[] = {dump, wav};
  // If the overwrite question is declined, no file is written, but the sound is still played
  // below.
  if (ask_overwrite_set(app, kOverwriteQuestion + dump.string() + ", " + wav.string(), pair)) {
    OutputSet files;
    const bool dumped = put_sound_dump(files.add(dump), buffer);
    const bool wav_fits = put_wav(files.add(wav), buffer, p);
    // The split counter advances only after both files have been committed together.
    if (dumped && wav_fits && files.commit()) {
      wav_written = true;
      app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
    }
    else report_output_failure(app, files.failed().empty() ? wav : files.failed(),
                               files.error().empty() ? "the sound is too long for one WAV file" : files.error());
  }

  // Cleared before playing, so an earlier "Stop playback" press does not affect this sound.
  s.sound_stop_playback = false;
  const std::string kept = wav_written ? " The sound was saved to " + wav.string() : std::string{};
  // A null sink counts as no device. Each failure message also says where the WAV was saved, when
  // it was.
  switch (s.audio_sink ? s.audio_sink->play(buffer, p) : SinkResult::NoDevice) {
    case SinkResult::Playing: break;
    case SinkResult::NoDevice:
      app.console.write_line(kSoundNoDeviceConsole);
      app.dialogs.message("No audio output device could be opened." + kept);
      break;
    case SinkResult::RateRefused:
      app.console.write_line("The audio device refuses " + std::to_string(p) + " samples per second");
      app.dialogs.message("The audio device cannot play " + std::to_string(p) + " samples per second." + kept);
      break;
    case SinkResult::Failed:
      app.console.write_line("The sound could not be played");
      app.dialogs.message("The sound could not be played." + kept);
      break;
  }
}

void sound_stop_playback_button_Click(App& app) {
  app.trace("sound_stop_playback_button_Click");
  app.sound.sound_stop_playback = true;
  if (app.sound.audio_sink) app.sound.audio_sink->stop();
}

void place_sound_page(App& app);  // sound_page_layout.cpp

void install_sound(App& app) {
  SoundState& s = app.sound;
  ControlCacheTable& t = app.mainloop.control_caches;
  // The base slider's cache entry shows an earlier install, so a second call returns before adding
  // caches or connecting the buttons twice.
  if (t.contains(s.sound_base_freq_slider.name())) return;
  // The handlers hold a raw pointer to app, so app must outlive the caches and connections.
  App* p = &app;
  const auto moved = [p] { sliders_changed(*p); };
  t.add_value(s.sound_base_freq_slider, s.sound_base_freq_slider_val, moved);
  t.add_value(s.sound_range_freq_slider, s.sound_range_freq_slider_val, moved);
  t.add_value(s.sound_expand_freq_slider, s.sound_expand_freq_slider_val, moved);
  t.add_checked(s.sound_live_cb, s.sound_live_cb_val, moved);
  s.button33.clicked.connect([p] { button33_Click(*p); });
  s.sound_stop_playback_button.clicked.connect([p] { sound_stop_playback_button_Click(*p); });
  // After a load, as after a change of the sliders, the read-outs follow the new split.
  if (LoopStep* step = find_step(app.mainloop.post_load_pipeline, "sound_check_range"); step && !step->run)
    step->run = [](App& a) {
      if (a.sound.sound_live_cb_val) sound_check_range(a, kReadoutRate);
    };
  place_sound_page(app);
}

}  // namespace trevant
