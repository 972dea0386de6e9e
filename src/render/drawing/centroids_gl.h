// The stored magnetic centroids drawn in the 3-D instances: each a line from the instance's
// origin along the centroid's unit direction, its two ends in their stored colours (the
// selected centroid orange, the others white), while "Show centroids in 3-D" is ticked.
#pragma once

#include <span>

namespace trevant {

struct StoredCentroid;

// Draws the lines in the current model-view (the instance's own coordinates, axes -1 to 1).
void draw_centroid_lines(std::span<const StoredCentroid> centroids);

}  // namespace trevant
