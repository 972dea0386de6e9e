// The calibration subsystem's wiring: its pages and handlers, called once by the application
// object's constructor.
#pragma once

namespace trevant {

class App;

void place_calibration_pages(App& app);
void connect_calibration_handlers(App& app);

}  // namespace trevant
