/*
 * Sets up each slot's rotation and menu values in the visualisation table, and turns rotations
 * with an arc-ball. A drag calls begin_drag once at the press and then drag_instance, or drag_set
 * for the magnetometer-correction view, on each move. The press fixes the start point and the
 * rotation at the press, and every move rebuilds the rotation from those two. sphere_point and
 * rotation_sphere_radius turn mouse pixels into the unit-sphere points these calls take.
 * ArcballState carries the points and matrices from the press to the moves.
 */
#include "vis3d/model/arcball.h"

#include <algorithm>
#include <cmath>

#include "calibration/rotations.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

void initialise_ab_store(ArcballState& ab, VisTable& myViz) {
  const VisCoreCreation core = VisCoreCreation::creation_values();
  const VisDotPlotCreation dots = VisDotPlotCreation::creation_values();
  const VisKmeansCreation km = VisKmeansCreation::creation_values();
  const VisHist1d2dCreation hist = VisHist1d2dCreation::creation_values();
  // Only as many slots as both the table holds and kVisualisationSlots allows are written, so a
  // short table is never indexed past its end.
  const std::size_t slots = std::min<std::size_t>(myViz.size(), kVisualisationSlots);
  for (std::size_t k = 0; k < slots; ++k) {
    Visualisation& v = myViz[k];
    // All three matrices start equal to the arc-ball's current rotation, so a drag that begins
    // before any move composes from that rotation.
    v.rotation_matrix = ab.ab_quat;
    v.rotation_matrix_last = ab.ab_quat;
    v.rotation_matrix_next = ab.ab_quat;
    v.scale = 1.0f;
    v.rotation_sphere_size = 1.0f;
    v.dubai_vectors = true;
    v.cogs = false;
    v.quads = 0;
    // The values the instance menu steps with the wheel.
    v.mouse_sensitivity = core.mouse_sensitivity;
    v.x_stretch = core.x_stretch;
    v.neighbour_distance = core.neighbour_distance;
    v.auto_rotate_speed = core.auto_rotate_speed;
    v.auto_wobble_2 = core.auto_wobble_2;
    v.dubai_spike_intensity_blocks = core.dubai_spike_intensity_blocks;
    v.dubai_resolution = core.dubai_resolution;
    v.dubai_resolution_2 = core.dubai_resolution_2;
    v.cog_nx = core.cog_nx;
    v.cog_ny = core.cog_ny;
    v.cog_nz = core.cog_nz;
    v.height_modulation = core.height_modulation;
    v.axis_hist_bins = dots.axis_hist_bins;
    v.point_alpha = dots.point_alpha;
    v.depth_diff_step = dots.depth_diff_step;
    v.body_mass = dots.body_mass;
    v.second_smoothing_window = dots.second_smoothing_window;
    v.pitch_smoothing_window = dots.pitch_smoothing_window;
    v.kmeans_k = km.kmeans_k;
    v.exclude_sphere_diameter = km.exclude_sphere_diameter;
    v.include_sphere_diameter = km.include_sphere_diameter;
    v.bins_x = hist.bins_x;
    v.bins_y = hist.bins_y;
  }
}

vec sphere_point(double dx, double dy, double radius, bool* outside) {
  // The radius is held to at least 1, so on the rim branch r >= R >= 1 and dx / r never divides by
  // zero. Example: radius 100 and (30, 40) give r 50, inside, and the point (0.3, 0.4, about
  // 0.866); (60, 80) gives r 100, not below R, so the rim point (0.6, 0.8, 0).
  const double R = std::max(radius, 1.0);
  const double r = std::sqrt(dx * dx + dy * dy);
  if (r < R) {
    const double x = dx / R, y = dy / R;
    // The max with 0 keeps rounding near the rim from taking the square root of a small negative
    // number.
    const double z = std::sqrt(std::max(0.0, 1.0 - x * x - y * y));
    if (outside) *outside = false;
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
  if (outside) *outside = true;
  return {static_cast<float>(dx / r), static_cast<float>(dy / r), 0.0f};
}

double rotation_sphere_radius(const Visualisation& v, int scene_height) {
  // Example: a 600-pixel scene at scale 1 and sphere size 1 gives 200 pixels; scale 2 doubles it.
  return scene_height / 3.0 * static_cast<double>(v.scale) * static_cast<double>(v.rotation_sphere_size);
}

void drag_rotation(const vec& start, const vec& curr, Matrix4f& next) {
  // With d = cos θ of the angle between the points, sqrt((1 - d) / 2) is sin(θ/2) and sqrt((1 + d)
  // / 2) is cos(θ/2), the quaternion of a turn by θ. Example: perpendicular points give d = 0 and
  // 0.707 for both, a 90-degree turn.
  const double d = std::clamp(static_cast<double>(start * curr), -1.0, 1.0);
  const vec axis = (start ^ curr).unit() * static_cast<float>(std::sqrt((1.0 - d) / 2.0));
  quaternion(next, axis.x, axis.y, axis.z, static_cast<float>(std::sqrt((1.0 + d) / 2.0)));
}

void begin_drag(ArcballState& ab, Visualisation& v, const vec& press) {
  // The rotation at the press must be saved before any drag_instance, which composes every move
  // from it.
  v.rotation_matrix_last = v.rotation_matrix;
  ab.ab_start = press;
  ab.ab_curr = press;
}

void drag_instance(ArcballState& ab, Visualisation& v, const vec& curr) {
  ab.ab_curr = curr;
  // Each move starts again from ab_start and rotation_matrix_last, so the result depends only on
  // the press and the current point, not on the path in between.
  drag_rotation(ab.ab_start, ab.ab_curr, ab.ab_next);
  v.rotation_matrix_next = ab.ab_next;
  quatnext(v.rotation_matrix, v.rotation_matrix_last, ab.ab_next);
}

void reset_rotation(ArcballState& ab, Visualisation& v) {
  ab.ab_quat = ab.ab_last = ab.ab_next = kIdentity4f;
  v.rotation_matrix = v.rotation_matrix_last = v.rotation_matrix_next = kIdentity4f;
}

namespace {

struct SetFields {
  vec& start;
  vec& curr;
  Matrix4f& next;
  Matrix4f& current;
  Matrix4f& last;
};

SetFields fields(ArcballState& ab, ArcballSet) {
  // ArcballSet has only MagCorrection, so the set argument is unnamed and every call binds the
  // mag_corr members.
  return {ab.mag_corr_ab_start, ab.mag_corr_ab_curr, ab.mag_corr_ab_next, ab.mag_corr_quat, ab.mag_corr_quat_last};
}

}  // namespace

void begin_drag(ArcballState& ab, ArcballSet set, const vec& press) {
  const SetFields f = fields(ab, set);
  // The view's rotation at the press goes into mag_corr_quat_last before drag_set composes from
  // it.
  f.last = f.current;
  f.start = press;
  f.curr = press;
}

void drag_set(ArcballState& ab, ArcballSet set, const vec& curr) {
  const SetFields f = fields(ab, set);
  f.curr = curr;
  drag_rotation(f.start, f.curr, f.next);
  quatnext(f.current, f.last, f.next);
}

}  // namespace trevant
