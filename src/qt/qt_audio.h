// The sound device and the microphone of the running program: an audio sink that plays through
// the default output device in the background, and the spoken-command recogniser fed from the
// default input device. install_device_audio() gives them to the application object.
#pragma once

namespace trevant {

class App;

// Sets the sound page's sink to the output device and, when the recogniser and the voice are
// built, the speech factories (the recogniser listens on the default input device).
void install_device_audio(App& app);

}  // namespace trevant
