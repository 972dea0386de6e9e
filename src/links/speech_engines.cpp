/*
 * Wraps PocketSphinx to recognise the command phrases and eSpeak NG to speak answers.
 * PhraseDecoder::create loads the model, adds the extra words to the dictionary, and registers two
 * searches: "commands", built from the phrase table's JSGF grammar, and "phones", a free phone
 * loop. A hypothesis is accepted only if it equals one phrase's grammar words. Its confidence
 * comes from how much better the phone loop scored per frame. Voice renders text to samples
 * through a synchronous callback, and VoiceSynthesiser hands them to an audio sink.
 */
#include "links/speech_engines.h"

#include <jsgf.h>
#include <pocketsphinx.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>

namespace trevant {
namespace {

constexpr std::uint32_t kDecoderRate = 16000;
// Audio kept of one streamed utterance; a longer stretch without an end starts again.
constexpr std::size_t kMaxUtteranceSamples = 20 * kDecoderRate;
// Confidence = exp(-kConfidenceSlope x the per-frame score gap between free phones and the
// grammar), the gap in the decoder's own score units: a gap of about 7 units a frame gives 0.5.
constexpr double kConfidenceSlope = 0.1;

constexpr std::array<ExtraWord, 3> kExtraWords{{
    {"autorotate", "AO T OW R OW T EY T"},
    {"geomag", "JH IY OW M AE G"},
    {"vedba", "V EH D B AH"},
}};

}  // namespace

// Lower-cases the phrase, splits it on spaces (empty words are skipped) and spells out "3d" and
// "2d" so every word is a dictionary word; "show 3d" gives "show three d".
std::string grammar_words(std::string_view phrase) {
  std::string out;
  std::string word;
  auto flush = [&] {
    if (word.empty()) return;
    if (!out.empty()) out += ' ';
    if (word == "3d") out += "three d";
    else if (word == "2d") out += "two d";
    else out += word;
    word.clear();
  };
  for (char c : phrase) {
    if (c == ' ') flush();
    else word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  flush();
  return out;
}

// Builds one public rule with every phrase as an alternative, in phrase order; the phrases "Hi"
// and "Bye" alone would give the rule "hi | bye".
std::string command_grammar(std::span<const SpeechPhrase> phrases) {
  std::string g = "#JSGF V1.0;\ngrammar commands;\npublic <command> = ";
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    if (i) g += " | ";
    g += grammar_words(phrases[i].text);
  }
  return g + ";\n";
}

std::span<const ExtraWord> extra_dictionary_words() { return kExtraWords; }

std::vector<std::int16_t> resample_linear(std::span<const std::int16_t> in, std::uint32_t from_rate,
                                          std::uint32_t to_rate) {
  if (in.empty() || from_rate == 0 || to_rate == 0) return {};
  // The length is computed in 64 bits and truncated: 441 samples from 44100 to 16000 give 160.
  const auto n = static_cast<std::size_t>(static_cast<std::uint64_t>(in.size()) * to_rate / from_rate);
  std::vector<std::int16_t> out(n);
  const double step = static_cast<double>(from_rate) / to_rate;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = i * step;
    const auto j = static_cast<std::size_t>(x);
    const double f = x - static_cast<double>(j);
    // Output sample i reads input position i * step and blends its two neighbours. The index is
    // clamped, so positions at the end repeat the last sample, and a blend of two 16-bit values
    // stays in range.
    const double a = in[std::min(j, in.size() - 1)], b = in[std::min(j + 1, in.size() - 1)];
    out[i] = static_cast<std::int16_t>(std::lround(a + (b - a) * f));
  }
  return out;
}

// Empty when no folder was given at build time, which create reports as no speech model.
std::string speech_model_folder() {
#ifdef TREVANT_SPEECH_MODEL_DIR
  return TREVANT_SPEECH_MODEL_DIR;
#else
  return {};
#endif
}

// utterance_open says whether feed has an utterance started in ps; utterance holds its audio for
// the second scoring pass.
struct PhraseDecoder::Impl {
  ps_decoder_t* ps = nullptr;
  std::vector<std::string> phrase_words;  // grammar_words of every phrase
  // Streaming.
  bool utterance_open = false;
  bool was_in_speech = false;
  std::vector<std::int16_t> utterance;

  ~Impl() {
    if (ps) ps_free(ps);
  }

  // Best score and frames of one utterance under a search.
  std::int32_t score(const char* search, std::span<const std::int16_t> speech, std::string* hyp, int* frames) {
    // The whole buffer goes through in one call as a full utterance. The result is the best path
    // score, and the hypothesis is empty when there is none.
    ps_set_search(ps, search);
    ps_start_utt(ps);
    ps_process_raw(ps, speech.data(), speech.size(), FALSE, TRUE);
    ps_end_utt(ps);
    std::int32_t best = 0;
    const char* h = ps_get_hyp(ps, &best);
    if (hyp) *hyp = h ? h : "";
    if (frames) *frames = ps_get_n_frames(ps);
    return best;
  }

  // The phrase is found by its grammar words, and the same audio is then decoded again under
  // "phones". The gap is clamped at 0, so a grammar score equal to or better than the phone loop
  // gives confidence 1; a gap of 7 a frame gives exp(-0.7), about 0.50.
  Result judge(const std::string& hyp, std::int32_t grammar_score, int frames, std::span<const std::int16_t> speech) {
    Result r;
    const auto it = std::find(phrase_words.begin(), phrase_words.end(), hyp);
    if (hyp.empty() || it == phrase_words.end() || frames <= 0) return r;
    r.phrase = static_cast<int>(it - phrase_words.begin());
    const std::int32_t phones = score("phones", speech, nullptr, nullptr);
    const double gap = std::max(0.0, static_cast<double>(phones) - grammar_score) / frames;
    r.confidence = std::exp(-kConfidenceSlope * gap);

    return r;
  }
};

PhraseDecoder::PhraseDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PhraseDecoder::~PhraseDecoder() = default;

std::unique_ptr<PhraseDecoder> PhraseDecoder::create(const std::string& model_folder, std::string* error) {
  namespace fs = std::filesystem;
  // The model must sit in <folder>/en-us: the acoustic model in en-us/en-us and the dictionary in
  // en-us/cmudict-en-us.dict.
  const fs::path base = fs::path(model_folder) / "en-us";
  const fs::path hmm = base / "en-us", dict = base / "cmudict-en-us.dict";
  std::error_code ec;
  if (model_folder.empty() || !fs::is_directory(hmm, ec) || !fs::is_regular_file(dict, ec)) {
    if (error) *error = "no speech model in " + base.string();
    return nullptr;
  }
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(), "-logfn",
                                 "/dev/null", nullptr);
  if (!config) {
    if (error) *error = "the speech model's settings were refused";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->ps = ps_init(config);
  cmd_ln_free_r(config);
  if (!impl->ps) {
    if (error) *error = "the speech model could not be loaded from " + base.string();
    return nullptr;
  }
  for (std::size_t i = 0; i < kExtraWords.size(); ++i)
    ps_add_word(impl->ps, kExtraWords[i].word, kExtraWords[i].phones, i + 1 == kExtraWords.size());
  const std::string grammar = command_grammar(speech_phrases());
  // The grammar is parsed and turned into a state graph here, so that the parsed form is freed
  // (the library's own one-call form keeps it for good).
  bool grammar_set = false;
  if (jsgf_t* jsgf = jsgf_parse_string(grammar.c_str(), nullptr)) {
    if (jsgf_rule_t* rule = jsgf_get_public_rule(jsgf)) {
      // The grammar is weighted with the decoder's own language weight, so its scores match those
      // of the decoder's searches.
      const float language_weight = cmd_ln_float32_r(ps_get_config(impl->ps), "-lw");
      if (fsg_model_t* fsg = jsgf_build_fsg(jsgf, rule, ps_get_logmath(impl->ps), language_weight)) {
        grammar_set = ps_set_fsg(impl->ps, "commands", fsg) == 0;
        fsg_model_free(fsg);
      }
    }
    jsgf_grammar_free(jsgf);
  }
  // Both searches are required. On failure impl is destroyed, which frees the decoder.
  if (!grammar_set || ps_set_allphone(impl->ps, "phones", nullptr) != 0) {
    if (error) *error = "the command grammar could not be set up";
    return nullptr;
  }
  // Filled in the order of speech_phrases(), so a position in phrase_words is a phrase index.
  for (const SpeechPhrase& p : speech_phrases()) impl->phrase_words.push_back(grammar_words(p.text));
  return std::unique_ptr<PhraseDecoder>(new PhraseDecoder(std::move(impl)));
}

PhraseDecoder::Result PhraseDecoder::decode(std::span<const std::int16_t> speech) {
  Impl& m = *impl_;
  // The decoder runs one utterance at a time, so any streamed utterance still open is ended and
  // its audio discarded first.
  if (m.utterance_open) {
    ps_end_utt(m.ps);
    m.utterance_open = false;
    m.utterance.clear();
  }
  std::string hyp;
  int frames = 0;
  const std::int32_t g = m.score("commands", speech, &hyp, &frames);
  return m.judge(hyp, g, frames, speech);
}

PhraseDecoder::StreamResult PhraseDecoder::feed(std::span<const std::int16_t> chunk) {
  Impl& m = *impl_;
  StreamResult out;
  // The first chunk after an end, or after a reset, opens a new utterance under "commands".
  if (!m.utterance_open) {
    ps_set_search(m.ps, "commands");
    ps_start_utt(m.ps);
    m.utterance_open = true;
    m.was_in_speech = false;
    m.utterance.clear();
  }
  ps_process_raw(m.ps, chunk.data(), chunk.size(), FALSE, FALSE);
  m.utterance.insert(m.utterance.end(), chunk.begin(), chunk.end());
  const bool in_speech = ps_get_in_speech(m.ps) != 0;
  // An utterance ends when the decoder goes from speech to no speech. Only then is it judged and
  // reported as ended.
  if (m.was_in_speech && !in_speech) {
    ps_end_utt(m.ps);
    m.utterance_open = false;
    std::int32_t g = 0;
    const char* h = ps_get_hyp(m.ps, &g);
    const int frames = ps_get_n_frames(m.ps);
    const std::string hyp = h ? h : "";
    const std::vector<std::int16_t> speech = std::move(m.utterance);
    // Once moved from, the vector is cleared so it is known to be empty before feed appends to it
    // again.
    m.utterance.clear();
    out.ended = true;
    out.result = m.judge(hyp, g, frames, speech);
    return out;
  }
  m.was_in_speech = in_speech;
  // Checked only outside speech: more than 20 s of audio with no ending drops the utterance, and
  // the next chunk opens a new one.
  if (!in_speech && m.utterance.size() > kMaxUtteranceSamples) {
    ps_end_utt(m.ps);  // a long silence: start again
    m.utterance_open = false;
  }
  return out;
}

VoiceSynthesiser::VoiceSynthesiser(std::unique_ptr<Voice> voice, std::shared_ptr<AudioSink> sink)
    : voice_(std::move(voice)), sink_(std::move(sink)) {}

void VoiceSynthesiser::say(const std::string& text) {
  // Does nothing without a voice or a sink, and an empty render is not played.
  if (!voice_ || !sink_) return;
  const auto samples = voice_->render(text);
  if (!samples.empty()) sink_->play(samples, voice_->sample_rate());
}

namespace {

// Every call into the speech library goes through this mutex.
std::mutex voice_mutex;  // the speech library has one global voice

// user_data is the vector that render passes in, so each chunk is appended to it. Returning 0 lets
// synthesis continue.
int collect_samples(short* wav, int count, espeak_EVENT* events) {
  if (wav && count > 0 && events && events->user_data)
    static_cast<std::vector<std::int16_t>*>(events->user_data)->insert(
        static_cast<std::vector<std::int16_t>*>(events->user_data)->end(), wav, wav + count);
  return 0;
}

}  // namespace

std::unique_ptr<Voice> Voice::create(std::string* error) {
  std::lock_guard lock(voice_mutex);
  // Synchronous output delivers the samples through the callback. The returned value is the sample
  // rate, and a value of 0 or less means failure.
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, nullptr, 0);
  if (rate <= 0) {
    if (error) *error = "the speech synthesiser could not be started";
    return nullptr;
  }
  espeak_SetSynthCallback(collect_samples);
  std::unique_ptr<Voice> v(new Voice());
  v->rate_ = static_cast<std::uint32_t>(rate);
  return v;
}

Voice::~Voice() = default;

std::vector<std::int16_t> Voice::render(const std::string& text) {
  std::lock_guard lock(voice_mutex);
  std::vector<std::int16_t> out;
  // The length includes the terminator, and the address of out is passed as user data.
  // espeak_Synchronize waits until synthesis ends, so out is complete on return.
  espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &out);
  espeak_Synchronize();
  return out;
}

}  // namespace trevant
