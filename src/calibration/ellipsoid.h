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
// "Scan correction angles" when no cell's fit covered enough of the sphere: the angles and the
// parameters stay as they were before the scan, and the message (these words, then the count of
// cells and the angles kept) says so.
inline constexpr const char* kScanFoundNoAngles =
    "The mag scan found no angles at which the points cover enough of the sphere";
void ellipsoid_colourise_by_range(App& app);
void which_3d_mag_corr_bm_selection_cycle(App& app);
// "Apply ellipsoid correction": the split corrected with the parameters of the last search, when
// it found a complete enough sphere and the correction leaves the field no less spherical; else
// it says why and changes nothing.
void opengl_mag_rotate_ellipse_button_actual(App& app);
inline constexpr const char* kNoEllipsoidApplied =
    "No ellipsoid correction was applied: no ellipsoid parameters are in force (the last search found too "
    "incomplete a sphere of magnetometer data and cleared them, or no search was made). Select bookmarks in which "
    "the tag turned through all directions, press \"Correct offset and locate ellipsoid end\", then apply.";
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
