#include "calibration/ellipsoid.h"

#include "app/app.h"

namespace trevant {

void ellipsoid_correction_other_splits(App&) {}
void show_ellipsoid_values(App&) {}
void connect_ellipsoid_handlers(App&) {}

}  // namespace trevant
