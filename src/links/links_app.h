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

}  // namespace trevant
