// Channel sonification: every played event becomes a short burst of a sine tone whose pitch
// follows the value of a sound source, as 16-bit mono PCM.
//
// Tone of an event with value v, m the smallest value over the played events, base B, range R
// and expand E (each 1 to 100):
//   F = (v - m) R + B;  K = 1 + trunc(360 E / F) samples;
//   sample s (s = 0 .. K - 1, from 0 again for every event) = trunc(sin(s / 180 * F * pi) * 32767).
// Played at P samples per second an event's burst is a tone of F P / 360 Hz; P = S f / n (in
// 64-bit integers) makes the S samples of n events recorded at f events per second last n / f s.
//
// Sources (48, the order of the sound source combo): 0-3 are vector lengths of three consecutive
// channels, the others one channel; each divided by its divisor.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trevant::platform {
class ReplacingFile;
}

namespace trevant {

inline constexpr int kSoundSourceCount = 48;

struct SoundSource {
  const char* item;      // the combo's text
  int channel;           // the channel (the first of three for a vector length)
  bool vector_length;    // sqrt(x^2 + y^2 + z^2) of channels channel, channel + 1, channel + 2
  double divisor;
};

// The source table.
const std::array<SoundSource, kSoundSourceCount>& sound_sources();

// Values of source `source` over events [first, last) of a store of `events` events per channel
// (channel c starts at c * events in `graph_data`). Events outside the store are left out.
std::vector<double> sound_source_values(std::span<const std::int32_t> graph_data, std::int64_t events, int source,
                                        std::int64_t first, std::int64_t last);

struct ToneSettings {
  int base = 1;    // B
  int range = 1;   // R
  int expand = 1;  // E
};

// Samples of one event's burst (K above) for a value v over minimum m.
std::int64_t tone_samples(double v, double m, const ToneSettings& s);
// Total samples over the values, in 64 bits.
std::int64_t total_tone_samples(std::span<const double> values, const ToneSettings& s);
// Fills `out` (total_tone_samples long) with the bursts of every value in order.
void fill_tone_samples(std::span<const double> values, const ToneSettings& s, std::span<std::int16_t> out);

// P = samples * events_per_second / events in 64-bit integers; nullopt when there are no events,
// no positive frequency or the rate does not fit 32 bits.
std::optional<std::uint32_t> playback_rate(std::int64_t samples, std::int64_t events_per_second,
                                           std::int64_t events);

// The three read-outs of the sound page at rate P: base = B P / 360, range = (R (max - min) + B)
// P / 360 over the given values, expand = E.
struct SoundReadouts {
  double base_hz = 0;
  double range_hz = 0;
  int expand = 1;
};
SoundReadouts sound_readouts(std::span<const double> values, const ToneSettings& s, double rate);

// The dump file: every sample as 2 bytes, high byte first.
bool put_sound_dump(platform::ReplacingFile& f, std::span<const std::int16_t> samples);
// A PCM WAV file: 16-bit mono at `rate`; false when the sound is too long for one file.
bool put_wav(platform::ReplacingFile& f, std::span<const std::int16_t> samples, std::uint32_t rate);
// The same as whole files on the temporary-file path. False (the old file untouched, the cause in
// *cause) when they cannot be written.
bool write_sound_dump(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                      std::string* cause = nullptr);
bool write_wav(const std::filesystem::path& path, std::span<const std::int16_t> samples, std::uint32_t rate,
               std::string* cause = nullptr);

// The dump file's name: "sound data <item> #<counter> playback rate <P>.raw" in `folder`.
std::filesystem::path sound_dump_path(const std::filesystem::path& folder, const std::string& item, int counter,
                                      std::uint32_t rate);

}  // namespace trevant
