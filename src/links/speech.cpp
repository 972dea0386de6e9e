/*
 * Holds the fixed phrase table and the slot that passes one recognition from the recogniser's
 * thread to the main loop. The slot is a single 64-bit atomic word, so a phrase index and its
 * confidence are stored and taken together without a lock.
 */
#include "links/speech.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace trevant {
namespace {

using F = SpeechFlag;

// Its order gives the phrase index kept in the slot and the order of the grammar's alternatives.
// Several phrases share an answer and code: "show 3d" and "hide 3d" both give the toggle code.
constexpr std::array<SpeechPhrase, 32> kPhrases{{
    {"Hello", "Hello User, how are you?", 0, F::None},
    {"testing", "", 0, F::None},
    {"Hi", "Hi", 0, F::None},
    {"Bye", "", 0, F::None},
    {"Thank You", "", 0, F::None},
    {"rotate", "rotate", 0, F::Rotate},
    {"stop rotate", "stop rotate", 0, F::StopRotate},
    {"autorotate", "rotate", 0, F::Rotate},
    {"autorotate stop", "stop rotate", 0, F::StopRotate},
    {"show 3d", "show or hide 3d", kSpeechToggle3d, F::None},
    {"hide 3d", "show or hide 3d", kSpeechToggle3d, F::None},
    {"acceleration off", "acceleration off", 2, F::None},
    {"geomag off", "geomag off", 4, F::None},
    {"temperature off", "temperature off", 6, F::None},
    {"pressure off", "pressure off", 8, F::None},
    {"vedba off", "vedba off", 10, F::None},
    {"acceleration on", "acceleration on", 3, F::None},
    {"geomag on", "geomag on", 5, F::None},
    {"temperature on", "temperature on", 7, F::None},
    {"pressure on", "pressure on", 9, F::None},
    {"vedba on", "vedba on", 11, F::None},
    {"2d all off", "2d all off", 0, F::None},
    {"3d visuals off", "3d visuals off", 13, F::None},
    {"3d visuals on", "3d visuals on", 19, F::None},
    {"dubai plot", "dubai plot", kSpeechDubaiPlot, F::None},
    {"four sphere", "four sphere", 14, F::None},
    {"four sphere off", "four sphere off", 20, F::None},
    {"height by temperature", "height by temperature", 15, F::None},
    {"height by pressure", "height by pressure", 16, F::None},
    {"colour by pressure", "colour by pressure", 18, F::None},
    {"colour by temperature", "colour by temperature", 17, F::None},
    {"data slide", "data slide", kSpeechDataSlide, F::None},
}};

// A rejection is stored as 1. Phrases are stored from 2 up, so neither an empty slot (0) nor a
// rejection can be read as a phrase.
constexpr std::uint64_t kRejected = 1;

}  // namespace

std::span<const SpeechPhrase> speech_phrases() { return kPhrases; }

const SpeechPhrase* find_speech_phrase(std::string_view text) {
  for (const SpeechPhrase& p : kPhrases)
    if (text == p.text) return &p;
  return nullptr;
}

void RecognitionSlot::store_phrase(int phrase, double confidence) {
  // An index outside the table is dropped and leaves any pending recognition in place.
  if (phrase < 0 || phrase >= static_cast<int>(kPhrases.size())) return;
  const double c = std::clamp(std::isfinite(confidence) ? confidence : 0.0, 0.0, 1.0);
  const auto millionths = static_cast<std::uint64_t>(std::llround(c * 1e6));
  // Phrase 5 at confidence 0.75 is stored as (750000 << 16) | 7. A non-finite confidence is stored
  // as 0, and at most 1e6 fits above the 16 phrase bits.
  value_.store((millionths << 16) | static_cast<std::uint64_t>(phrase + 2));
}

void RecognitionSlot::store_rejection() { value_.store(kRejected); }

Recognition RecognitionSlot::take() {
  // Reading and clearing in one step means each recognition is taken once; one stored between two
  // passes replaces the earlier one.
  const std::uint64_t v = value_.exchange(0);
  Recognition r;
  if (v == 0) return r;
  if (v == kRejected) {
    r.kind = Recognition::Kind::Rejected;
    return r;
  }
  r.kind = Recognition::Kind::Phrase;
  r.phrase = static_cast<int>(v & 0xffff) - 2;
  r.confidence = static_cast<double>(v >> 16) / 1e6;
  return r;
}

}  // namespace trevant
