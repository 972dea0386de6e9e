// Ellipsoid correction of the magnetometer: the search of the point cloud, the angle scan, the
// correction with its undo and its carrying over to later splits, the synthetic sphere and the
// offsets of the Full magnetometry spheres.
#pragma once

namespace trevant {

class App;

// Corrects the split's magnetometer channels from the decoded ones with the stored parameters.
void ellipsoid_correction_other_splits(App& app);
// Writes the parameters into the eight ellipsoid boxes and the two ratio check boxes.
void show_ellipsoid_values(App& app);
void connect_ellipsoid_handlers(App& app);

}  // namespace trevant
