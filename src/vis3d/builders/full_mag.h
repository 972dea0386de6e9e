// Full magnetometry (type 15): the magnetometer of the whole recording, not only the loaded split,
// as a row of point clouds ("spheres"), one per block of consecutive kept samples, spread along
// one axis so that drift or a change of calibration over the deployment shows.
//
// The whole-file loader (input/float_loader.h) fills the pools of `FullMagState::loaded`; each
// pool holds two copies of the kept samples. Copy 0 of `all_mag_array` keeps the samples as
// loaded and is never written again; copy 1 is the spaced copy, derived from copy 0 at every
// spacing (offsets removed, sphere k moved by -k x spacing along the axis). Deriving it afresh
// means changing the spacing or the axis any number of times never drifts a sample.
//
// Headless kernels; full_mag_ops.h runs them on the application object.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "input/float_loader.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

inline constexpr int kFullMagType = 15;
// After a load about this many spheres are shown selected.
inline constexpr std::int64_t kFullMagSelectedSpheres = 10;
// The tick marks: two segments per sphere on the two other axes, from 1 to 1 + 0.25.
inline constexpr float kFullMagTickStart = 1.0f;
inline constexpr float kFullMagTickLength = 0.25f;
inline constexpr int kFullMagTickVertices = 4;  // per sphere
inline constexpr std::array<float, 4> kFullMagSelectedColour{0.5f, 1.0f, 0.5f, 1.0f};
inline constexpr std::array<float, 4> kFullMagUnselectedColour{1.0f, 0.5f, 0.5f, 1.0f};

// The whole-file data of the full-magnetometry view, kept from the first type-15 load to the next
// file load; a second type-15 instance reuses it.
struct FullMagState {
  AllChannelPools loaded;  // all_dr_acc_array, all_mag_array, all_pressure_array (see above)
  std::vector<std::uint8_t> all_mag_loaded_select;  // one flag per sphere
  // Tick marks: kFullMagTickVertices vertices per sphere, 3 floats each, and 4 colour floats each.
  std::vector<float> all_mag_array_selected_indicator, all_mag_array_selected_indicator_col;
  bool defined_total_mag_dr_data = false;         // the pools hold a whole-file load
  std::int64_t all_mag_sphere_data_size = 0;      // kept samples per sphere
  std::string loaded_file;                        // the file the pools were loaded from

  // Gives back every array and forgets the load.
  void release();
};

// The samples a whole-file load keeps: of the file's total_events div per_sector whole sectors
// every keep_every-th is kept (a keep_every below 1 counts as 1), with per_sector samples each.
std::int64_t full_mag_kept_samples(std::int64_t total_events, int per_sector, int keep_every);
// Bytes the loader's pools need for `kept` samples (two copies of acceleration, magnetometer and
// pressure); saturates for counts beyond reach.
std::uint64_t full_mag_pool_bytes(std::int64_t kept);
// Samples per sphere: the kept samples of one split of `split_events` events (at least one
// sector's), or every kept sample when the split length is not known.
std::int64_t full_mag_sphere_size(std::int64_t split_events, int per_sector, int keep_every, std::int64_t kept);
// Spheres of `samples` samples, `per_sphere` each; a last partial sphere counts.
std::int64_t full_mag_sphere_count(std::int64_t samples, std::int64_t per_sphere);

// The spacing: derives the spaced copy of the instance's kept samples (its all_mag_total, held to
// the pools) from the loaded copy with the magnetometer offsets `off` (counts of 4096), sets
// all_mag_sphere_count and all_mag_axis_applied (the instance's axis held to 0-2) and marks a
// spacing applied.
void full_mag_apply_spacing(FullMagState& s, Visualisation& v, const MagnetometerOffsets& off);
// Sphere selection after a load: with s = (kept samples / samples per sphere) / 10 above 0 every
// s-th sphere from sphere 0, else sphere 0 only; one flag per sphere of the instance.
void full_mag_select_spheres(FullMagState& s, const Visualisation& v);
// The tick marks of every sphere of the instance, coloured by its selection.
void full_mag_indicators(FullMagState& s, const Visualisation& v);
// The spaced samples of the instance (3 per sample), empty before a load.
std::span<const float> full_mag_spaced(const FullMagState& s, const Visualisation& v);
// The instance's drawn points: the spaced samples, every n-th when they outnumber the rows, each
// coloured as its sphere's tick marks with the instance's point alpha; the morph rows equal the
// points. Sets point_count.
void full_mag_point_rows(const FullMagState& s, Visualisation& v, PointRows rows);

}  // namespace trevant
