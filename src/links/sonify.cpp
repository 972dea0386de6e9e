/*
 * Turns a channel of logged data into sound. `sound_source_values` reads one source's values from
 * the channel-major graph store, and the tone functions make one sine burst per value, with a
 * pitch that rises with the value's height above the minimum. `total_tone_samples` sizes the
 * buffer that `fill_tone_samples` then fills, and both use the same minimum. `playback_rate`
 * chooses the rate that makes the sound last as long as the recording, and the writers store the
 * 16-bit samples as a big-endian raw dump or a mono WAV.
 */
#include "links/sonify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>

#include "app/channel_table.h"
#include "platform/replacing_file.h"

namespace trevant {
namespace {

// Full scale of a signed 16-bit sample, so a sine of +-1 becomes +-32767.
constexpr double kAmplitude = 32767.0;

// Items 42-47 take the channel table's scale (4096; 1 for the marked events).
double table_scale(int channel) {
  const ChannelInfo* info = channel_info(channel);
  // A missing channel, or one with no positive scale, divides by 1 and so leaves the raw values.
  return info && info->scale > 0 ? info->scale : 1.0;
}

std::array<SoundSource, kSoundSourceCount> make_sources() {
  constexpr double k = 4096.0;
  std::array<SoundSource, kSoundSourceCount> t{{
      {"Accel vectorial sum", 0, true, k},
      {"Accel sm vectorial sum", 14, true, k},
      {"Geomag vectorial sum", 3, true, k},
      {"Geomag sm vectorial sum", 108, true, k},
      {"Accel X", 0, false, k},
      {"Accel X smoothed", 14, false, k},
      {"Accel Y", 1, false, k},
      {"Accel Y smoothed", 15, false, k},
      {"Accel Z", 2, false, k},
      {"Accel Z smoothed", 16, false, k},
      {"Geomag X", 3, false, k},
      {"Geomag X smoothed", 108, false, k},
      {"Geomag X Normalised", 73, false, k},
      {"Geomag X Median", 53, false, k},
      {"Geomag Y", 4, false, k},
      {"Geomag Y smoothed", 109, false, k},
      {"Geomag Y Normalised", 74, false, k},
      {"Geomag Y Median", 54, false, k},
      {"Geomag Z", 5, false, 1000.0},
      {"Geomag Z smoothed", 110, false, k},
      {"Geomag Z Normalised", 75, false, k},
      {"Geomag Z Median", 55, false, k},
      {"Temperature", 6, false, k},
      {"Pressure", 7, false, k},
      {"Pressure smoothed", 32, false, k},
      {"VeDBA", 9, false, k},
      {"VeDBA smoothed", 111, false, k},
      {"ODBA", 57, false, k},
      {"ODBA smoothed", 128, false, k},
      {"VeSBA", 28, false, k},
      {"VeSBA smoothed", 65, false, k},
      {"VeSBA+", 47, false, k},
      {"VeSBA+ smoothed", 66, false, k},
      {"Angular velocity", 119, false, k},
      {"Analog", 8, false, k},
      {"Analog smoothed", 141, false, k},
      {"Geomag vectorial sum", 137, false, k},
      {"Geomag vectorial sum smoothed", 138, false, k},
      {"Pitch", 140, false, k},
      {"Pitch smoothed", 67, false, k},
      {"Roll", 61, false, k},
      {"Roll smoothed", 68, false, k},
      {"Heading", 133, false, 0},
      {"Heading smoothed", 69, false, 0},
      {"Light level", 39, false, 0},
      {"Marked events", 87, false, 0},
      {"Activity", 146, false, 0},
      {"AAV", 114, false, 0},
  }};
  // A divisor of 0 in the list means the channel table's scale is used instead, looked up once
  // when the table is built.
  for (auto& s : t)
    if (s.divisor == 0) s.divisor = table_scale(s.channel);
  return t;
}

// K = 1 + trunc(360 E / F).
inline std::int64_t burst_length(double f, double expand) {
  // One period of the burst's sine lasts 360 / F samples, so K holds about E periods plus one
  // sample: F = 10 and E = 1 give 1 + 36 = 37.
  return 1 + static_cast<std::int64_t>(360.0 * expand / f);
}

// The source's minimum maps to the base, and each unit above it adds `range`: v = 5, m = 3, range
// 2 and base 10 give F = 14.
inline double tone_value(double v, double m, const ToneSettings& s) { return (v - m) * s.range + s.base; }

void put_le16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xff);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put_le32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

// Writes the samples through a fixed buffer, each converted by `put` into 2 bytes.
template <class Put>
bool write_samples(platform::ReplacingFile& f, std::span<const std::int16_t> samples, Put put) {
  constexpr std::size_t kChunkSamples = 1 << 16;
  // The buffer is never larger than one chunk, and a short sound allocates only what it needs; an
  // empty sound writes nothing.
  std::vector<unsigned char> buf(2 * std::min(samples.size(), kChunkSamples));
  for (std::size_t i = 0; i < samples.size() && f.ok(); i += kChunkSamples) {
    const std::size_t n = std::min(kChunkSamples, samples.size() - i);
    for (std::size_t j = 0; j < n; ++j) put(&buf[2 * j], static_cast<std::uint16_t>(samples[i + j]));
    f.write(buf.data(), 2 * n);
  }
  return f.ok();
}

// One file on the temporary-file path: the cause of a failure in *cause.
template <class Body>
bool write_replacing(const std::filesystem::path& path, std::string* cause, Body body) {
  platform::ReplacingFile f(path);
  // The body runs only on a file that opened, and commit runs only after the body succeeded.
  if (f.ok() && body(f) && f.commit()) return true;
  // A failure with no error text from the file is reported as a sound too long for one file, which
  // is the case where put_wav refuses a size past the RIFF limit.
  if (cause) *cause = f.error().empty() ? "the sound is too long for one file" : f.error();
  return false;
}

}  // namespace

const std::array<SoundSource, kSoundSourceCount>& sound_sources() {
  static const auto table = make_sources();
  return table;
}

std::vector<double> sound_source_values(std::span<const std::int32_t> graph_data, std::int64_t events, int source,
                                        std::int64_t first, std::int64_t last) {
  std::vector<double> out;
  if (source < 0 || source >= kSoundSourceCount || events <= 0) return out;
  const SoundSource& s = sound_sources()[static_cast<std::size_t>(source)];
  const int channels = s.vector_length ? 3 : 1;
  // Channel c holds `events` values starting at c * events, so the store's channel count is its
  // size divided by events.
  const std::int64_t store_channels = static_cast<std::int64_t>(graph_data.size()) / events;
  // A vector source reads the channels at channel, channel + 1 and channel + 2, and all three must
  // lie within the store.
  if (s.channel + channels > store_channels) return out;
  first = std::max<std::int64_t>(first, 0);
  // The window is clamped to the events held; an empty or reversed window gives no values.
  last = std::min(last, events);
  if (last <= first) return out;
  out.resize(static_cast<std::size_t>(last - first));
  const std::int32_t* x = graph_data.data() + s.channel * events;
  const double d = s.divisor;
  if (!s.vector_length) {
    for (std::int64_t t = first; t < last; ++t) out[static_cast<std::size_t>(t - first)] = x[t] / d;
    return out;
  }
  const std::int32_t* y = x + events;
  const std::int32_t* z = y + events;
  for (std::int64_t t = first; t < last; ++t) {
    const double a = x[t] / d, b = y[t] / d, c = z[t] / d;
    // Each value is the length of the scaled three-axis vector: raw values 4096, 0, 0 with divisor
    // 4096 give 1.
    out[static_cast<std::size_t>(t - first)] = std::sqrt(a * a + b * b + c * c);
  }
  return out;
}

std::int64_t tone_samples(double v, double m, const ToneSettings& s) {
  return burst_length(tone_value(v, m, s), s.expand);
}

std::int64_t total_tone_samples(std::span<const double> values, const ToneSettings& s) {
  if (values.empty()) return 0;
  // Uses the same minimum as fill_tone_samples, so the total matches the number of samples that
  // function writes.
  const double m = *std::min_element(values.begin(), values.end());
  std::int64_t total = 0;
  for (double v : values) total += tone_samples(v, m, s);
  return total;
}

void fill_tone_samples(std::span<const double> values, const ToneSettings& s, std::span<std::int16_t> out) {
  if (values.empty()) return;
  const double m = *std::min_element(values.begin(), values.end());
  std::size_t at = 0;
  for (double v : values) {
    const double f = tone_value(v, m, s);
    const std::int64_t k = burst_length(f, s.expand);
    // If the buffer is too short for the next burst, the bursts already written are kept and the
    // rest of the buffer is left untouched.
    if (at + static_cast<std::size_t>(k) > out.size()) return;  // a buffer shorter than the total
    // Sample i is sin(i / 180 * F * pi), evaluated in that order so that the quarter and
    // three-quarter turns of F = 1 land on +-1 exactly.
    std::int16_t* o = out.data() + at;
    for (std::int64_t i = 0; i < k; ++i)
      o[i] = static_cast<std::int16_t>(std::sin(static_cast<double>(i) / 180.0 * f * std::numbers::pi) * kAmplitude);
    at += static_cast<std::size_t>(k);
  }
}

std::optional<std::uint32_t> playback_rate(std::int64_t samples, std::int64_t events_per_second,
                                           std::int64_t events) {
  if (samples <= 0 || events_per_second <= 0 || events <= 0) return std::nullopt;
  // The product is taken in 128 bits so it cannot overflow. For example, 37000 samples for 1000
  // events logged at 100 per second give 3700 samples per second, so the sound lasts the
  // recording's 10 s.
  const __int128 p = static_cast<__int128>(samples) * events_per_second / events;
  // A rate that truncates to 0, or that does not fit the 32-bit rate field of the WAV header,
  // gives no result.
  if (p <= 0 || p > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(p);
}

SoundReadouts sound_readouts(std::span<const double> values, const ToneSettings& s, double rate) {
  SoundReadouts r;
  // A tone value F repeats every 360 / F samples, so it sounds at F * rate / 360 Hz: base 10 at
  // rate 3600 gives 100 Hz.
  r.base_hz = s.base * rate / 360.0;
  r.expand = s.expand;
  double spread = 0;
  if (!values.empty()) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    spread = *hi - *lo;
  }
  // The top of the range is the tone of the largest value, which sits `spread` above the minimum.
  r.range_hz = (s.range * spread + s.base) * rate / 360.0;
  return r;
}

bool put_sound_dump(platform::ReplacingFile& f, std::span<const std::int16_t> samples) {
  return write_samples(f, samples, [](unsigned char* p, std::uint16_t v) {
    // High byte first, unlike the WAV data, which is written low byte first.
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v & 0xff);
  });
}

bool put_wav(platform::ReplacingFile& f, std::span<const std::int16_t> samples, std::uint32_t rate) {
  // The RIFF sizes are 32-bit: a longer sound cannot be held in one file.
  const std::uint64_t data_bytes = 2ull * samples.size();
  // The RIFF size field holds 36 plus the data bytes, so the data must stay at least 36 bytes
  // below the 32-bit limit.
  if (data_bytes > std::numeric_limits<std::uint32_t>::max() - 36u) return false;
  unsigned char h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  put_le32(h + 4, static_cast<std::uint32_t>(36 + data_bytes));
  put_le32(h + 16, 16);
  put_le16(h + 20, 1);  // PCM
  put_le16(h + 22, 1);  // mono
  put_le32(h + 24, rate);
  put_le32(h + 28, 2u * rate);  // bytes per second
  put_le16(h + 32, 2);          // block alignment
  put_le16(h + 34, 16);         // bits per sample
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  put_le32(h + 40, static_cast<std::uint32_t>(data_bytes));
  f.write(h, sizeof h);
  return write_samples(f, samples, put_le16);
}

bool write_sound_dump(const std::filesystem::path& path, std::span<const std::int16_t> samples, std::string* cause) {
  return write_replacing(path, cause, [&](platform::ReplacingFile& f) { return put_sound_dump(f, samples); });
}

bool write_wav(const std::filesystem::path& path, std::span<const std::int16_t> samples, std::uint32_t rate,
               std::string* cause) {
  return write_replacing(path, cause, [&](platform::ReplacingFile& f) { return put_wav(f, samples, rate); });
}

std::filesystem::path sound_dump_path(const std::filesystem::path& folder, const std::string& item, int counter,
                                      std::uint32_t rate) {
  // For example, folder out, item Accel X, counter 3 and rate 3700 give out/sound data Accel X #3
  // playback rate 3700.raw.
  return folder / ("sound data " + item + " #" + std::to_string(counter) + " playback rate " + std::to_string(rate) +
                   ".raw");
}

}  // namespace trevant
