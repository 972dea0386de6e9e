// Where a sound goes: 16-bit mono PCM at a sample rate. The running program plays it through the
// sound device (src/qt/qt_audio.h); a WAV-file form keeps it in a file; a null form drops it
// (tests, and machines without sound). play() returns at once: a sink that plays in the background
// keeps its own copy and stops when stop() is called.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace trevant {

enum class SinkResult : std::uint8_t {
  Playing,      // accepted (played, playing in the background, or written)
  NoDevice,     // no output device could be opened
  RateRefused,  // the device does not take this sample rate
  Failed,       // anything else (a file that cannot be written)
};

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual SinkResult play(std::span<const std::int16_t> samples, std::uint32_t rate) = 0;
  // Stops a sound that is still playing (nothing when none is).
  virtual void stop() = 0;
  virtual bool playing() const { return false; }
};

// Writes every sound to one WAV file (replaced each time).
class WavFileSink : public AudioSink {
 public:
  explicit WavFileSink(std::filesystem::path path) : path_(std::move(path)) {}
  SinkResult play(std::span<const std::int16_t> samples, std::uint32_t rate) override;
  void stop() override {}
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Drops the sound, keeping the last one for tests. `result` is what play() answers: a null sink
// set to NoDevice stands for a machine without a sound card.
class NullSink : public AudioSink {
 public:
  explicit NullSink(SinkResult result = SinkResult::Playing) : result_(result) {}
  SinkResult play(std::span<const std::int16_t> samples, std::uint32_t rate) override;
  void stop() override { ++stops; }

  std::vector<std::int16_t> last_samples;
  std::uint32_t last_rate = 0;
  int plays = 0;
  int stops = 0;

 private:
  SinkResult result_;
};

}  // namespace trevant
