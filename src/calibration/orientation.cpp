#include "calibration/orientation.h"

#include "app/app.h"

namespace trevant {

void colour_compass_sign_buttons(App&) {}
void connect_orientation_handlers(App&) {}

}  // namespace trevant
