// The recogniser and the voice together (CTest label "speech"; skipped without the model): phrases
// said by the synthesised voice, resampled from its rate to 16 kHz, are recognised, and a word far
// from every phrase is rejected. Also the grammar text and the resampling on plain vectors.
#include "links/speech_engines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/skip_or_fail.h"

namespace trevant {
namespace {

TEST(CommandGrammar, SaysDigitsAsWordsAndKeepsThePhraseOrder) {
  EXPECT_EQ(grammar_words("show 3d"), "show three d");
  EXPECT_EQ(grammar_words("2d all off"), "two d all off");
  EXPECT_EQ(grammar_words("Thank You"), "thank you");
  const std::string g = command_grammar(speech_phrases());
  EXPECT_EQ(g.find("public <command> = hello | testing | hi | bye | thank you | rotate"), g.find("public"));
  EXPECT_NE(g.find("| three d visuals off |"), std::string::npos);
  EXPECT_NE(g.find("| data slide;"), std::string::npos);
}

TEST(Resampling, KeepsDurationAndLevel) {
  std::vector<std::int16_t> in(22050, 1000);
  const auto out = resample_linear(in, 22050, 16000);
  EXPECT_EQ(out.size(), 16000u);
  for (auto v : out) ASSERT_EQ(v, 1000);
  EXPECT_TRUE(resample_linear({}, 22050, 16000).empty());
  EXPECT_TRUE(resample_linear(in, 0, 16000).empty());
}

class SpokenPhrases : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    decoder = PhraseDecoder::create(speech_model_folder(), &error);
    if (!decoder) SKIP_OR_FAIL_ON_CI("no recogniser: " << error);
    voice = Voice::create(&error);
    if (!voice) SKIP_OR_FAIL_ON_CI("no voice: " << error);
  }

  // The voice says the words; half a second of silence before and after, at 16 kHz.
  PhraseDecoder::Result hear(const std::string& words) {
    const auto said = voice->render(words);
    auto speech = resample_linear(said, voice->sample_rate(), 16000);
    speech.insert(speech.begin(), 8000, 0);
    speech.insert(speech.end(), 8000, 0);
    return decoder->decode(speech);
  }

  std::unique_ptr<PhraseDecoder> decoder;
  std::unique_ptr<Voice> voice;
};

TEST_F(SpokenPhrases, AReliableSetIsRecognised) {
  // Phrases the synthesised voice says clearly enough; short one-word greetings are not among them.
  for (const char* phrase : {"testing", "autorotate", "show 3d", "acceleration off", "geomag on", "pressure off",
                             "vedba on", "four sphere off"}) {
    const auto r = hear(grammar_words(phrase));
    ASSERT_GE(r.phrase, 0) << phrase;
    EXPECT_STREQ(speech_phrases()[static_cast<std::size_t>(r.phrase)].text, phrase);
  }
}

TEST_F(SpokenPhrases, AWordFarFromEveryPhraseIsRejected) {
  const auto r = hear("umbrella");
  EXPECT_TRUE(r.phrase < 0 || r.confidence < 0.5) << "heard phrase " << r.phrase << " at " << r.confidence;
}

}  // namespace
}  // namespace trevant
