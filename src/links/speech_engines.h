// The recogniser and the voice behind the spoken commands: a phrase decoder over 16 kHz mono
// speech with a grammar of the command phrases, and a synthesised voice rendered into a buffer.
//
// A decoded utterance gets a confidence from the ratio of two likelihoods per frame: that of the
// best path through the grammar and that of the best free sequence of phones. Speech of a phrase
// of the grammar scores nearly as well on the grammar as on the free phones; speech outside it
// scores much worse, so a threshold on the confidence rejects it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "links/audio_sink.h"
#include "links/speech.h"

namespace trevant {

// The words of a phrase as the grammar says them: lower case, "3d" read "three d" and "2d"
// "two d".
std::string grammar_words(std::string_view phrase);
// A JSGF grammar with one alternative per phrase.
std::string command_grammar(std::span<const SpeechPhrase> phrases);
// Pronunciations of the grammar's words that the model's dictionary lacks.
struct ExtraWord {
  const char* word;
  const char* phones;
};
std::span<const ExtraWord> extra_dictionary_words();

// Linear-interpolation resampling of 16-bit mono audio.
std::vector<std::int16_t> resample_linear(std::span<const std::int16_t> in, std::uint32_t from_rate,
                                          std::uint32_t to_rate);

// The folder of the acoustic model found at build time, or empty.
std::string speech_model_folder();

class PhraseDecoder {
 public:
  struct Result {
    int phrase = -1;        // index into the phrases; -1 when nothing was heard
    double confidence = 0;  // 0 to 1
  };
  // Null (with the reason in `error`) when the model cannot be loaded.
  static std::unique_ptr<PhraseDecoder> create(const std::string& model_folder, std::string* error);
  ~PhraseDecoder();
  PhraseDecoder(const PhraseDecoder&) = delete;
  PhraseDecoder& operator=(const PhraseDecoder&) = delete;

  // One utterance of 16 kHz mono speech.
  Result decode(std::span<const std::int16_t> speech);

  // Streaming: feed chunks of 16 kHz audio; a finished utterance (speech followed by silence) is
  // decoded and returned, else the result holds phrase -1 and `ended` false.
  struct StreamResult {
    bool ended = false;
    Result result;
  };
  StreamResult feed(std::span<const std::int16_t> chunk);

 private:
  struct Impl;
  explicit PhraseDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The synthesised voice; null (with `error`) when it cannot be started.
class Voice {
 public:
  static std::unique_ptr<Voice> create(std::string* error);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;
  // 16-bit mono samples of the text at sample_rate().
  std::vector<std::int16_t> render(const std::string& text);
  std::uint32_t sample_rate() const { return rate_; }

 private:
  Voice() = default;
  std::uint32_t rate_ = 0;
};

// The voice played through an audio sink: the synthesiser of the spoken answers.
class VoiceSynthesiser : public SpeechSynthesiser {
 public:
  VoiceSynthesiser(std::unique_ptr<Voice> voice, std::shared_ptr<AudioSink> sink);
  void say(const std::string& text) override;

 private:
  std::unique_ptr<Voice> voice_;
  std::shared_ptr<AudioSink> sink_;
};

}  // namespace trevant
