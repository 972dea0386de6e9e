#include "calibration/rotation_corrections.h"

#include "app/app.h"

namespace trevant {

void opengl_rotate_selected_apply_whole_actual(App&) {}
void connect_rotation_correction_handlers(App&) {}

}  // namespace trevant
