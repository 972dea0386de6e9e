// Controls and state of the spoken commands: the switch read when a load starts, the confidence
// threshold, the response code and flags the main loop acts on, the recogniser and the
// synthesiser (made once, by the factories the running program sets).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "links/speech.h"
#include "platform/control.h"

namespace trevant {

struct SpeechState {
  explicit SpeechState(platform::ControlRegistry& r)
      : speech_enable_cb(r, "speech_enable_cb", "Enable speech"),
        speech_confidence_tb(r, "speech_confidence_tb", "0.5") {
    speech_enable_cb.set_tool_tip("speech_enable_cb");
    speech_confidence_tb.set_tool_tip("speech_confidence_tb");
  }

  platform::CheckBox speech_enable_cb;
  // A recognised phrase below this confidence (0 to 1) is rejected; 0.5 when the box holds no
  // number in that range.
  platform::TextBox speech_confidence_tb;
  bool speech_enable_cb_val = false;

  int speech_response_val = 0;  // response code, 0 = none
  bool detected_speech_rotate = false;
  bool detected_speech_stop_rotate = false;

  // What the recogniser's thread stores; the main loop takes it.
  std::shared_ptr<RecognitionSlot> slot = std::make_shared<RecognitionSlot>();
  std::unique_ptr<SpeechSynthesiser> speaker;
  std::unique_ptr<SpeechRecogniser> recognizer;
  int recognisers_made = 0;

  // Made by the running program (src/qt/speech_devices.h); empty without a recogniser or voice.
  std::function<std::unique_ptr<SpeechSynthesiser>()> make_synthesiser;
  // Null (with the reason in `error`) when there is no microphone or no model.
  std::function<std::unique_ptr<SpeechRecogniser>(std::shared_ptr<RecognitionSlot>, std::string* error)>
      make_recogniser;

  // Shows the 3-D view when it is hidden and hides it when it is shown. Empty until the 3-D
  // view exists: code 1 then does nothing.
  std::function<void()> go_3d_function;
};

}  // namespace trevant
