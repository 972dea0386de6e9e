// The serial port of the running program: the port on the system's devices, the port lists
// filled at start, and the 10 ms timer of the realtime tick. install_device_serial() gives them
// to the application object, which keeps them for its life.
#pragma once

namespace trevant {

class App;

void install_device_serial(App& app);

}  // namespace trevant
