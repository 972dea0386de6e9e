// The live links' wiring on the application object: the serial link's and the Network in/out
// page's buttons, and the realtime tick over the loaded split.
#pragma once

namespace trevant {

class App;

// Connects the buttons of the serial link and the Network in/out page to their handlers.
void connect_link_handlers(App& app);

// The realtime tick over the program's state (the window's 10 ms timer calls it while
// `serial_listen_realtime` is ticked). Without a device port it shows "Port not opened".
void call_serial_listen_routine(App& app);
// Whether the 10 ms timer should run: listening is ticked and the device port is open.
bool serial_timer_wanted(const App& app);

}  // namespace trevant
