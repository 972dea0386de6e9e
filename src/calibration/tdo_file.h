// The side file of a data file's corrections: dates and times, offsets, ellipsoid, rotation,
// heading configuration, scales and orientation, written and replayed.
#pragma once

namespace trevant {

class App;

void connect_tdo_handlers(App& app);

}  // namespace trevant
