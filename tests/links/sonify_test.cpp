// The sonification kernels on plain vectors: the tone bursts, their lengths, the playback rate,
// the source table, the read-outs and the dump and WAV files.
#include "links/sonify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "app/channel_table.h"
#include "app/channels.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

// Assembles four bytes stored lowest first by walking from the highest byte down and shifting each
// in.
std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// The buffer has to be sized with total_tone_samples before fill_tone_samples writes into it.
std::vector<std::int16_t> tones(const std::vector<double>& values, const ToneSettings& s) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(total_tone_samples(values, s)));
  fill_tone_samples(values, s, out);
  return out;
}

// A constant channel puts every value at the minimum, so the tone is the base F = 1 and each burst
// is 1 + 360 / 1 = 361 samples. Sample 90 is sin(π/2), the peak, and sample 180 is sin(π), a tiny
// value that truncates to 0.
TEST(ToneBursts, AConstantChannelGivesOneFullTurnOf361SamplesPerEvent) {
  const std::vector<double> values(3, 0.25);
  const auto out = tones(values, {1, 1, 1});
  ASSERT_EQ(out.size(), 3u * 361u);
  for (std::size_t e = 0; e < 3; ++e) {
    const std::int16_t* b = out.data() + e * 361;
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[90], 32767);
    EXPECT_EQ(b[270], -32767);
    EXPECT_EQ(b[180], 0);
  }
}

TEST(ToneBursts, EverySampleIsTheTruncatedSineOfItsPhase) {
  const std::vector<double> values{0.0, 0.5, 2.0, 1.25, 0.0};
  const ToneSettings s{3, 7, 2};
  const auto out = tones(values, s);
  std::size_t at = 0;
  for (double v : values) {
    const double f = (v - 0.0) * s.range + s.base;
    // Burst length 1 + ⌊360 E / F⌋. With these settings 2.0 gives F = 2 × 7 + 3 = 17 and 1 + ⌊720
    // / 17⌋ = 43 samples.
    const auto k = static_cast<std::size_t>(1 + static_cast<std::int64_t>(360.0 * s.expand / f));
    for (std::size_t i = 0; i < k; ++i, ++at)
      ASSERT_EQ(out[at], static_cast<std::int16_t>(std::sin(static_cast<double>(i) / 180.0 * f * std::numbers::pi) * 32767.0))
          << "sample " << at;
  }
  EXPECT_EQ(at, out.size());
}

TEST(ToneBursts, BurstLengthFollowsValueBaseRangeAndExpand) {
  struct Case {
    double v, m;
    ToneSettings s;
    std::int64_t samples;
  };
  // Settings are {base, range, expand}, with F = (v − m) × range + base. For example, {6, 5, {1,
  // 1, 1}} gives F = 2 and 1 + 180 = 181, and {5.5, 5, {2, 2, 1}} gives F = 3 and 121.
  const Case cases[] = {
      {5, 5, {1, 1, 1}, 361},   {6, 5, {1, 1, 1}, 181},      {5, 5, {100, 1, 1}, 4},
      {5, 5, {1, 1, 100}, 36001}, {7, 5, {1, 100, 1}, 2},    {5.5, 5, {2, 2, 1}, 121},
      {1000, 0, {1, 100, 1}, 1},  // a high tone still gets its first sample
  };
  for (const Case& c : cases)
    EXPECT_EQ(tone_samples(c.v, c.m, c.s), c.samples) << c.v << " over " << c.m;
}

TEST(ToneBursts, TotalSamplesAreCountedIn64Bits) {
  // 40,000 events of E = 100 at F = 1: 1,440,040,000 samples, 2.9 GB of sound: past 32 bits as bytes.
  const std::vector<double> values(40000, 1.0);
  EXPECT_EQ(total_tone_samples(values, {1, 1, 100}), 40000LL * 36001LL);
}

TEST(PlaybackRate, IsSamplesTimesFrequencyOverEventsInIntegers) {
  struct Case {
    std::int64_t samples, f, n;
    std::optional<std::uint32_t> rate;
  };
  // The rate is ⌊S f / n⌋: 1083 × 25 / 3 = 9025. No rate is given for zero events, zero frequency,
  // a result above 32 bits or a result of 0.
  const Case cases[] = {
      {1083, 25, 3, 9025u},
      {361, 1, 1, 361u},
      {1000, 3, 7, 428u},                       // truncated
      {std::int64_t{1} << 32, 100, 1ll << 30, 400u},  // the product passes 64 bits' half
      {100, 25, 0, std::nullopt},               // no events
      {100, 0, 3, std::nullopt},                // no sampling frequency
      {1ll << 40, 1ll << 30, 1, std::nullopt},  // beyond 32 bits
      {1, 1, 10, std::nullopt},                 // 0 samples per second
  };
  for (const Case& c : cases) EXPECT_EQ(playback_rate(c.samples, c.f, c.n), c.rate) << c.samples << " " << c.n;
}

// set writes channel ch at event t as v × (t + 1) in the channel-major store (ch × n + t), so
// event 3 is always four times event 0.
TEST(SoundSources, ValuesComeFromTheTableChannelsOverTheirDivisors) {
  constexpr std::int64_t n = 4;
  std::vector<std::int32_t> data(static_cast<std::size_t>(kNumberOfChannels) * n, 0);
  auto set = [&](int ch, std::int32_t v) {
    for (std::int64_t t = 0; t < n; ++t) data[static_cast<std::size_t>(ch * n + t)] = v * static_cast<std::int32_t>(t + 1);
  };
  set(CH_ACC_X, 3 * 4096), set(CH_ACC_Y, 4 * 4096), set(CH_ACC_Z, 0);
  set(CH_MAG_Z, 1000);
  set(CH_HEADING, 4096);
  set(CH_MARKED_EVENTS, 1);
  set(CH_AAV, 4096);
  struct Case {
    int source;
    const char* item;
    double first;  // value at event 0
  };
  // Accel X 3 × 4096 over its divisor is 3. The vectorial sum of 3, 4 and 0 is 5. Geomag Z 1000 is
  // expected as 1.
  const Case cases[] = {
      {0, "Accel vectorial sum", 5.0}, {4, "Accel X", 3.0},  {6, "Accel Y", 4.0}, {18, "Geomag Z", 1.0},
      {42, "Heading", 1.0},            {45, "Marked events", 1.0}, {47, "AAV", 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(sound_sources()[static_cast<std::size_t>(c.source)].item, c.item);
    const auto v = sound_source_values(data, n, c.source, 0, n);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[0], c.first) << c.item;
    EXPECT_DOUBLE_EQ(v[3], 4 * c.first) << c.item;
  }
}

TEST(SoundSources, EveryItemHasADivisorAndTheListHas48Entries) {
  ASSERT_EQ(sound_sources().size(), 48u);
  for (const SoundSource& s : sound_sources()) EXPECT_GT(s.divisor, 0) << s.item;
}

// The event range is clipped to 0..n: −5..3 keeps events 0, 1 and 2, and 8..40 keeps 8 and 9. A
// source outside the 48 entries gives nothing.
TEST(SoundSources, EventsOutsideTheStoreAreLeftOut) {
  std::vector<std::int32_t> data(static_cast<std::size_t>(kNumberOfChannels) * 10, 4096);
  EXPECT_EQ(sound_source_values(data, 10, 4, -5, 3).size(), 3u);
  EXPECT_EQ(sound_source_values(data, 10, 4, 8, 40).size(), 2u);
  EXPECT_TRUE(sound_source_values(data, 10, 4, 5, 5).empty());
  EXPECT_TRUE(sound_source_values(data, 10, 48, 0, 10).empty());
  EXPECT_TRUE(sound_source_values(data, 10, -1, 0, 10).empty());
}

// At 7200 samples per second one degree per sample is 20 Hz. Base 2 gives 40 Hz, and range 5 over
// the value span 2, plus base, gives (5 × 2 + 2) × 20.
TEST(SoundReadouts, BaseAndRangeAreTonesAtTheRate) {
  const std::vector<double> values{1.0, 3.0, 2.0};
  const SoundReadouts r = sound_readouts(values, {2, 5, 7}, 7200);
  EXPECT_DOUBLE_EQ(r.base_hz, 40.0);
  EXPECT_DOUBLE_EQ(r.range_hz, (5 * 2.0 + 2) * 20.0);
  EXPECT_EQ(r.expand, 7);
}

// Each sample becomes two bytes, high byte first: six samples make 12 bytes.
TEST(SoundFiles, TheDumpIsTheBigEndianFormOfTheSamples) {
  test::TempDir dir;
  const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32767, 0x1234};
  ASSERT_TRUE(write_sound_dump(dir.file("d.raw"), samples));
  const std::string b = test::read_file(dir.file("d.raw"));
  ASSERT_EQ(b.size(), 12u);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto hi = static_cast<unsigned char>(b[2 * i]), lo = static_cast<unsigned char>(b[2 * i + 1]);
    EXPECT_EQ(static_cast<std::int16_t>((hi << 8) | lo), samples[i]) << i;
  }
}

// 200 bursts of 361 samples at f = 100 give a rate of 72200 × 100 / 200 = 36100, which is 2 s of
// sound. One cycle takes 360 samples, so the tone is about 100.3 Hz, checked to 1% by counting
// rising zero crossings.
TEST(SoundFiles, TheWavHoldsTheToneAtFTimesPOver360Hz) {
  test::TempDir dir;
  const std::vector<double> values(200, 0.5);  // constant: F = B = 1
  const auto samples = tones(values, {1, 1, 1});
  const auto rate = playback_rate(static_cast<std::int64_t>(samples.size()), 100, 200);
  ASSERT_TRUE(rate);
  ASSERT_TRUE(write_wav(dir.file("t.wav"), samples, *rate));
  const std::string b = test::read_file(dir.file("t.wav"));
  ASSERT_EQ(b.size(), 44 + 2 * samples.size());
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  // Header fields at their byte offsets: format at 20, channels at 22, sample rate at 24, bits per
  // sample at 34 and data size at 40. The samples start at 44.
  EXPECT_EQ(le16(b, 20), 1);   // PCM
  EXPECT_EQ(le16(b, 22), 1);   // mono
  EXPECT_EQ(le32(b, 24), *rate);
  EXPECT_EQ(le16(b, 34), 16);
  EXPECT_EQ(le32(b, 40), 2 * samples.size());
  // Rising zero crossings of the samples read back from the file.
  int rising = 0;
  std::int16_t previous = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto s = static_cast<std::int16_t>(le16(b, 44 + 2 * i));
    if (previous < 0 && s >= 0) ++rising;
    previous = s;
  }
  const double seconds = static_cast<double>(samples.size()) / *rate;
  const double expected_hz = 1.0 * *rate / 360.0;
  EXPECT_NEAR(rising / seconds, expected_hz, 0.01 * expected_hz);
}

// Both writers return false, not throwing, when the parent folder is absent.
TEST(SoundFiles, AFolderThatDoesNotExistIsReportedNotCrashed) {
  test::TempDir dir;
  const std::vector<std::int16_t> samples{1, 2, 3};
  EXPECT_FALSE(write_sound_dump(dir.file("missing") / "d.raw", samples));
  EXPECT_FALSE(write_wav(dir.file("missing") / "d.wav", samples, 8000));
}

TEST(SoundFiles, TheDumpNameCarriesItemCounterAndRate) {
  EXPECT_EQ(sound_dump_path("/out", "VeDBA", 1, 36100).string(), "/out/sound data VeDBA #1 playback rate 36100.raw");
}

}  // namespace
}  // namespace trevant
