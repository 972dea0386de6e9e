// Ellipsoid correction of the magnetometer: the search of the point cloud, the angle scan, the
// correction with its undo and its carrying over to later splits, the synthetic sphere and the
// offsets of the Full magnetometry spheres.
//
// The search takes the magnetometer points of the bookmarks selected for magnetometer correction
// (offsets removed, in gauss) and their farthest point as the long-axis end; the fit
// (ellipsoid_kernel.h) finds the angles, squash and axis ratios that make the cloud spherical.
// The correction and its carrying over to later splits both start from the magnetometer as the
// load left it (CH_MAG_UNDO_X..Z), so applying twice or reloading gives the same channels.
#pragma once

#include "calibration/ellipsoid_kernel.h"

namespace trevant {

class App;

// Corrects the split's magnetometer channels from the decoded ones with the stored parameters.
void ellipsoid_correction_other_splits(App& app);
// Writes the parameters into the eight ellipsoid boxes and the two ratio check boxes.
void show_ellipsoid_values(App& app);
void connect_ellipsoid_handlers(App& app);
// The page table of the ellipsoid controls.
void place_ellipsoid_page(App& app);

void opengl_mag_find_r_button_actual(App& app);
void update_second_ellipsoid(App& app);
void ellipsoid_colourise_by_range(App& app);
void which_3d_mag_corr_bm_selection_cycle(App& app);
void opengl_mag_rotate_ellipse_button_actual(App& app);
void opengl_mag_ellipse_correction_undo_button_Click(App& app);
void geomag_ellipsoid_values_set_button_Click(App& app);
void button4_actual(App& app);
void which_3d_mag_synth_go(App& app);
// On a Full magnetometry instance whose sphere store `v` describes.
void all_mag_send_to_offset_algorithm(App& app, const FullMagSpheres& v);
void transfer_all_mag_to_single(App& app, const FullMagSpheres& v);
// The post-load step: the Full magnetometry offsets interpolated over the split.
void full_magnetometry_offsets(App& app);

}  // namespace trevant
