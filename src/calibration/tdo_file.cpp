#include "calibration/tdo_file.h"

#include "app/app.h"

namespace trevant {

void connect_tdo_handlers(App&) {}

}  // namespace trevant
