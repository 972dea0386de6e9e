// The arc-ball: the matrices and sphere points with which the scene's mouse handlers turn an
// instance, and the reset of every slot's rotation when the instance system is switched.
//
// A drag projects the mouse onto the engaged instance's rotation sphere (`sphere_point`), keeps
// the press point and turns the rotation at the press by the rotation carrying the press point
// onto the current point (`drag_rotation`, `drag_instance`). The matrices are 4 x 4 column-major,
// as the rotation helpers in calibration/rotations.h use them.
#pragma once

#include <array>

#include "vis3d/model/labels.h"
#include "vis3d/model/vec.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

inline constexpr std::size_t kAbQuatStoreValues = 1600;  // 100 stored 4 x 4 matrices

struct ArcballState {
  // The current rotation, the rotation at the start of a drag, the drag's rotation so far.
  Matrix4f ab_quat = kIdentity4f, ab_last = kIdentity4f, ab_next = kIdentity4f;
  vec ab_start{0, 0, 0}, ab_curr{0, 0, 1};  // sphere points of the press and of the mouse now
  // The magnetometer-correction view.
  vec mag_corr_ab_start{0, 0, 0}, mag_corr_ab_curr{0, 0, 1};
  Matrix4f mag_corr_ab_next = kIdentity4f, mag_corr_quat = kIdentity4f, mag_corr_quat_last = kIdentity4f;
  std::array<float, kAbQuatStoreValues> ab_quat_store{};  // handed to the renderer with the frame
};

// Every slot 0-17: the three rotation matrices take `ab_quat`, scale and rotation-sphere size 1,
// vectors on, centres of gravity off, quads 0, and the values the
// menu's wheel steps take their creation values.
void initialise_ab_store(ArcballState& ab, VisTable& myViz);

// The point of the rotation sphere of radius `radius` pixels under a mouse (dx, dy) pixels from
// its centre (y upwards): inside, (dx/R, dy/R, sqrt(1 - x^2 - y^2)); outside, on the rim
// (dx/r, dy/r, 0) with `outside` set. A sphere under one pixel counts as one pixel.
vec sphere_point(double dx, double dy, double radius, bool* outside = nullptr);
// The rotation sphere's radius of an instance in pixels: (scene height / 3) x scale x sphere size.
double rotation_sphere_radius(const Visualisation& v, int scene_height);

// The drag's rotation carrying `start` onto `curr` (both on the unit sphere) into the 3 x 3 part
// of `next`. The dot product is held to -1 ... 1, so rounding never yields NaN.
void drag_rotation(const vec& start, const vec& curr, Matrix4f& next);
// The press: the instance's rotation at the press is kept and the press point stored.
void begin_drag(ArcballState& ab, Visualisation& v, const vec& press);
// A move: `ab_curr` = `curr`, `ab_next` from the drag, and the instance's rotation = the rotation
// at the press turned by `ab_next`.
void drag_instance(ArcballState& ab, Visualisation& v, const vec& curr);
// After a rotation was applied to the data: the arc-ball and the instance's matrices identity.
void reset_rotation(ArcballState& ab, Visualisation& v);

// The magnetometer-correction view (`mag_corr_quat` ...) turns the same way as an instance: the
// press keeps the rotation at the press and the press point; a move turns the kept rotation by the
// rotation carrying the press point onto the current point.
enum class ArcballSet : unsigned char { MagCorrection };
void begin_drag(ArcballState& ab, ArcballSet set, const vec& press);
void drag_set(ArcballState& ab, ArcballSet set, const vec& curr);

}  // namespace trevant
