/*
 * Connects the calibration handlers to the application object by calling, in turn, the connect
 * functions for time offsets, magnetometer offsets, centroids, orientation, ellipsoid and rotation
 * corrections.
 */
#include "calibration/calibration_ops.h"

#include "app/app.h"
#include "calibration/centroids.h"
#include "calibration/ellipsoid.h"
#include "calibration/mag_offsets.h"
#include "calibration/orientation.h"
#include "calibration/rotation_corrections.h"
#include "calibration/time_offsets.h"

namespace trevant {

void connect_calibration_handlers(App& app) {
  connect_time_offset_handlers(app);
  connect_mag_offset_handlers(app);
  connect_centroid_handlers(app);
  connect_orientation_handlers(app);
  connect_ellipsoid_handlers(app);
  connect_rotation_correction_handlers(app);
}

}  // namespace trevant
