/*
 * Draws each stored centroid as one immediate-mode GL line between its two stored ends, each end
 * in its own RGBA colour.
 */
#include "render/drawing/centroids_gl.h"

#include <GL/gl.h>

#include "calibration/calibration_state.h"

namespace trevant {

namespace {
constexpr float kCentroidLineWidth = 2.0f;
}

void draw_centroid_lines(std::span<const StoredCentroid> centroids) {
  if (centroids.empty()) return;
  glLineWidth(kCentroidLineWidth);
  glBegin(GL_LINES);
  for (const StoredCentroid& s : centroids) {
    for (int end = 0; end < 2; ++end) {
      // Colours hold four values per end and ends three, so end 1 starts at index 4 and index 3.
      const double* col = s.colours.data() + 4 * end;
      const double* at = s.ends.data() + 3 * end;
      glColor4d(col[0], col[1], col[2], col[3]);
      glVertex3d(at[0], at[1], at[2]);
    }
  }
  glEnd();
  glLineWidth(1.0f);
}

}  // namespace trevant
