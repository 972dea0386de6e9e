/*
 * WavFileSink answers Playing only when write_wav succeeds; NullSink counts every play and keeps
 * the samples and rate only when its set result is Playing.
 */
#include "links/audio_sink.h"

#include "links/sonify.h"

namespace trevant {

SinkResult WavFileSink::play(std::span<const std::int16_t> samples, std::uint32_t rate) {
  return write_wav(path_, samples, rate) ? SinkResult::Playing : SinkResult::Failed;
}

SinkResult NullSink::play(std::span<const std::int16_t> samples, std::uint32_t rate) {
  ++plays;
  if (result_ != SinkResult::Playing) return result_;
  last_samples.assign(samples.begin(), samples.end());
  last_rate = rate;
  return result_;
}

}  // namespace trevant
