// Spoken commands: the fixed phrase grammar with each phrase's spoken answer and what it asks of
// the main loop (a response code or a rotation flag), and the small interfaces of the recogniser
// and the synthesiser.
//
// The recogniser listens on a worker thread of its own. All it does there is store the index of
// the recognised phrase (or a rejection) in a RecognitionSlot; the main loop takes it on its next
// pass, speaks the answer and acts.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevant {

enum class SpeechFlag : std::uint8_t { None, Rotate, StopRotate };

struct SpeechPhrase {
  const char* text;    // what is said, as the grammar holds it
  const char* answer;  // spoken back; empty for none
  int code;            // response code for the main loop; 0 for none
  SpeechFlag flag;
};

// The 32 phrases in grammar order.
std::span<const SpeechPhrase> speech_phrases();
// The phrase of a recognised text (exact, case-sensitive), or null.
const SpeechPhrase* find_speech_phrase(std::string_view text);

// Response codes the main loop acts on.
inline constexpr int kSpeechToggle3d = 1;
inline constexpr int kSpeechDubaiPlot = 12;
inline constexpr int kSpeechDataSlide = 21;

// What the recogniser heard since the main loop last looked.
struct Recognition {
  enum class Kind : std::uint8_t { None, Phrase, Rejected };
  Kind kind = Kind::None;
  int phrase = -1;          // index into speech_phrases()
  double confidence = 0;    // 0 to 1
};

// One pending recognition, written by the recogniser's thread and taken by the main loop. A new
// one replaces one not yet taken (the latest utterance wins).
class RecognitionSlot {
 public:
  void store_phrase(int phrase, double confidence);
  void store_rejection();
  Recognition take();

 private:
  // 0: nothing; 1: rejected; else (phrase + 2) in the low 16 bits and the confidence in
  // millionths above them.
  std::atomic<std::uint64_t> value_{0};
};

class SpeechSynthesiser {
 public:
  virtual ~SpeechSynthesiser() = default;
  // Says the text (returns once it is queued or said).
  virtual void say(const std::string& text) = 0;
};

class SpeechRecogniser {
 public:
  virtual ~SpeechRecogniser() = default;
  // Paused, the recogniser stores nothing (and may stop listening).
  virtual void set_paused(bool paused) = 0;
  virtual bool paused() const = 0;
};

}  // namespace trevant
