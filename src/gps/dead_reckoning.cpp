#include "gps/dead_reckoning.h"

#include <algorithm>
#include <cmath>

#include "gps/gps_record.h"

namespace trevant {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;
// A single destination step of length s on the dead-reckoning sphere spans the great-circle
// distance s x this factor on the haversine sphere (same central angle).
constexpr double kStepToHaversine = kEarthRadiusMetres / kDeadReckoningRadius;

std::int32_t at(std::span<const std::int32_t> ch, std::int64_t e) {
  return e >= 0 && static_cast<std::size_t>(e) < ch.size() ? ch[static_cast<std::size_t>(e)] : 0;
}

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

double wrap_360(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  if (r >= 360.0) r -= 360.0;  // -1e-17 + 360 rounds to 360
  return r;
}

// Everything one build shares between its events.
class Integrator {
 public:
  Integrator(const DeadReckoningInput& in, const DeadReckoningSettings& s, DeadReckonedTrack& t)
      : in_(in), s_(s), t_(t) {
    p0_ = s.ground_pressure > 0 && std::isfinite(s.ground_pressure) ? s.ground_pressure : 1000.0;
    const double w = s.wind_vector ? s.wind_speed * s.wind_multiplier : 0.0;
    wind_ = w > 0 && std::isfinite(w) ? w : 0.0;
    wind_dir_ = finite_or(s.wind_direction, 0.0);
    fix_count_ = static_cast<std::int64_t>(in.fix_long_lat_height.size() / 6);
  }

  // Range clamped to the channels; false when nothing is left.
  bool clamp_range() {
    const auto n = static_cast<std::int64_t>(in_.heading.size());
    start_ = std::max<std::int64_t>(in_.start_event, 0);
    stop_ = std::min<std::int64_t>(in_.stop_event, n - 1);
    return start_ <= stop_;
  }

  // Fix number of event e when it names a fix of the table with a finite position, else 0 (a fix
  // without one would spread NaN over its segment and the next).
  std::int32_t fix_at(std::int64_t e) const {
    const std::int32_t f = at(in_.fix_number, e);
    return f > 0 && f <= fix_count_ && fix_finite(f) ? f : 0;
  }
  bool fix_finite(std::int32_t f) const {
    const auto i = static_cast<std::size_t>(f - 1) * 6;
    return std::isfinite(in_.fix_long_lat_height[i]) && std::isfinite(in_.fix_long_lat_height[i + 1]);
  }
  bool is_gps_point(std::int64_t e) const {
    if (fix_at(e) == 0) return false;
    return !s_.gps_ground_truth_marked_events || at(in_.marked, e) == s_.gps_ground_truth_value;
  }
  LongLat fix_position(std::int32_t f) const {
    const auto i = static_cast<std::size_t>(f - 1) * 6;
    return {in_.fix_long_lat_height[i], in_.fix_long_lat_height[i + 1]};
  }

  double vedba_g(std::int64_t e) const {
    double v = at(in_.vedba, e) / kDrVedbaScale;
    if (s_.vedba_limit && v > s_.vedba_limit_value) v = s_.vedba_limit_value;
    return v;
  }
  double pressure_height(std::int64_t e) const { return dr_pressure_height(at(in_.pressure, e), p0_, s_.altitude_metres); }
  double stack_vedba(std::int64_t e) const { return at(in_.vedba_smooth, e) / kDrVedbaScale; }

  // Class coefficient C of event e with marked events (0 for value 0 or a value outside 1..10).
  double class_coeff(std::int64_t e) const {
    const std::int32_t m = at(in_.marked, e);
    return m >= 1 && m <= 10 ? s_.threshold_coeff[static_cast<std::size_t>(2 * m + 1)] : 0.0;
  }

  // Empties the rows (keeping their storage from an earlier build) and writes point 0.
  void start_rows(std::int64_t events) {
    const auto rows = static_cast<std::size_t>(events + 1);
    auto reset = [rows](auto& v, auto first) {
      v.clear();
      v.reserve(rows);
      v.push_back(first);
    };
    reset(t_.position, LongLat{});
    reset(t_.height, 0.0);
    reset(t_.kept_altitude, 0.0);
    reset(t_.reference, std::int32_t{0});
    reset(t_.info, std::int32_t{10});
    reset(t_.height_graph_x, 0.0);
    np_ = 1;
  }

  // Drops the rows from point n on (a segment's second run rewrites them).
  void rewind_to(std::int64_t n) {
    const auto rows = static_cast<std::size_t>(n);
    t_.position.resize(rows);
    t_.height.resize(rows);
    t_.kept_altitude.resize(rows);
    t_.reference.resize(rows);
    t_.info.resize(rows);
    t_.height_graph_x.resize(rows);
    np_ = n;
  }

  // Point 0: the start position and the height of the first event that moves.
  void set_origin(LongLat start, std::int64_t first_moving) {
    set_pos({finite_or(start.lon, 0.0), finite_or(start.lat, 0.0)});
    h_ = finite_or(s_.start_alt, 0.0);
    t_.position[0] = pos_;
    if (!s_.use_pitch_2) return;
    if (s_.pressure_not_pitch) {
      const double a = first_moving >= 0 ? pressure_height(first_moving) : h_;
      t_.kept_altitude[0] = a;
      t_.height[0] = s_.stack_source_vedba && first_moving >= 0 ? stack_vedba(first_moving) : a;
    } else {
      t_.kept_altitude[0] = h_;
      t_.height[0] = s_.stack_source_vedba ? stack_vedba(start_) : h_;
    }
  }

  // Integrates event e with step s (metres, already divided by rho), writing the next row.
  // Returns the haversine length of the move.
  double add_point(std::int64_t e, double s, double beta, double rho, bool drift, std::int32_t info) {
    const double theta = at(in_.heading, e) / kDrHeadingScale + beta;
    const LongLat prev = pos_;
    double height = 0, alt = 0, moved = 0;
    bool single_step = true;
    if (s_.use_pitch_2 && !s_.pressure_not_pitch) {
      const double phi = (at(in_.pitch, e) / kDrPitchScale + s_.pitch_offset) * kDegToRad;
      const double horizontal = s * std::cos(phi);
      step(horizontal, theta);
      h_ += s * std::sin(phi);
      alt = h_;
      height = s_.stack_source_vedba ? stack_vedba(e) : h_;
      moved = std::abs(horizontal);
    } else {
      step(s, theta);
      moved = s;
      if (drift && wind_ > 0) {
        const double w = rho > 0 ? wind_ / rho : 0.0;
        step(w, wind_dir_ + beta);
        single_step = false;
      }
      if (s_.use_pitch_2) {
        alt = pressure_height(e);
        height = s_.stack_source_vedba ? stack_vedba(e) : alt;
      }
    }
    // One great-circle step: its central angle gives the haversine length exactly.
    const double dist = single_step && moved < 1e6 ? moved * kStepToHaversine
                                                   : long_lat_to_distance(prev.lon, prev.lat, pos_.lon, pos_.lat);
    t_.position.push_back(pos_);
    t_.height.push_back(height);
    t_.kept_altitude.push_back(alt);
    t_.reference.push_back(static_cast<std::int32_t>(e - start_));
    t_.info.push_back(info);
    switch (graph_mode_) {
      case 1: t_.height_graph_x.push_back(static_cast<double>(np_)); break;
      case 2: t_.height_graph_x.push_back(t_.height_graph_x.back() + dist); break;
      default: t_.height_graph_x.push_back(0.0); break;
    }
    ++np_;
    return dist;
  }

  void finish() {
    t_.kept_altitude_min = t_.kept_altitude_max = 0;
    if (np_ > 1) {
      const auto [lo, hi] = std::minmax_element(t_.kept_altitude.begin() + 1, t_.kept_altitude.end());
      t_.kept_altitude_min = *lo;
      t_.kept_altitude_max = *hi;
    }
  }

  const DeadReckoningInput& in_;
  const DeadReckoningSettings& s_;
  DeadReckonedTrack& t_;
  double p0_ = 1000.0, wind_ = 0, wind_dir_ = 0, h_ = 0;
  std::int64_t fix_count_ = 0, start_ = 0, stop_ = -1, np_ = 1;
  int graph_mode_ = 0;
  LongLat pos_{};
  double sin_lat_ = 0, cos_lat_ = 1;  // of pos_, carried from step to step

  void set_pos(LongLat p) {
    pos_ = p;
    sin_lat_ = std::sin(p.lat * kDegToRad);
    cos_lat_ = std::cos(p.lat * kDegToRad);
  }
  // dr_destination from the current position, reusing the sine and cosine of its latitude (the
  // new latitude's sine is the asin argument, its cosine is never negative).
  void step(double step_m, double bearing_deg) {
    const double theta = bearing_deg * kDegToRad, delta = step_m / kDeadReckoningRadius;
    const double sin_d = std::sin(delta), cos_d = std::cos(delta);
    const double sin_t = std::sin(theta), cos_t = std::cos(theta);
    const double sin_lat2 = std::clamp(sin_lat_ * cos_d + cos_lat_ * sin_d * cos_t, -1.0, 1.0);
    const double dlon = std::atan2(sin_t * sin_d * cos_lat_, cos_d - sin_lat_ * sin_lat2);
    pos_ = {pos_.lon + dlon * kRadToDeg, std::asin(sin_lat2) * kRadToDeg};
    sin_lat_ = sin_lat2;
    cos_lat_ = std::sqrt(1.0 - sin_lat2 * sin_lat2);
  }
};

// A DR chord shorter than this share of the segment's DR path is not used to rotate and scale.
constexpr double kShortDrChordShare = 0.1;

// Moves points first + 1 .. last so that last lands on `end`: each by the misclosure (end minus
// point last, in degrees, the longitude the short way round) times the share of the segment's
// distance travelled up to it (its share of the points when nothing was travelled).
void spread_misclosure(std::vector<LongLat>& position, std::int32_t first, std::int32_t last, LongLat end) {
  const auto f = static_cast<std::size_t>(first), l = static_cast<std::size_t>(last);
  const double dlon = dr_wrap_180(end.lon - position[l].lon), dlat = end.lat - position[l].lat;
  std::vector<double> travelled(l - f + 1, 0.0);
  for (std::size_t k = f + 1; k <= l; ++k)
    travelled[k - f] = travelled[k - 1 - f] + long_lat_to_distance(position[k - 1].lon, position[k - 1].lat,
                                                                    position[k].lon, position[k].lat);
  const double total = travelled.back();
  for (std::size_t k = f + 1; k <= l; ++k) {
    const double share = total > 0 ? travelled[k - f] / total : static_cast<double>(k - f) / static_cast<double>(l - f);
    position[k].lon += share * dlon;
    position[k].lat += share * dlat;
  }
  position[l] = end;
}

}  // namespace

LongLat dr_destination(LongLat from, double step_m, double bearing_deg) {
  const double lat1 = from.lat * kDegToRad, lon1 = from.lon * kDegToRad, theta = bearing_deg * kDegToRad;
  const double delta = step_m / kDeadReckoningRadius;
  const double sin_lat1 = std::sin(lat1), cos_lat1 = std::cos(lat1);
  const double sin_d = std::sin(delta), cos_d = std::cos(delta);
  double sin_lat2 = sin_lat1 * cos_d + cos_lat1 * sin_d * std::cos(theta);
  sin_lat2 = std::clamp(sin_lat2, -1.0, 1.0);  // rounding past the poles would make asin NaN
  const double lat2 = std::asin(sin_lat2);
  const double lon2 = lon1 + std::atan2(std::sin(theta) * sin_d * cos_lat1, cos_d - sin_lat1 * sin_lat2);
  return {lon2 * kRadToDeg, lat2 * kRadToDeg};
}

double dr_initial_bearing(LongLat a, LongLat b) {
  const double lat1 = a.lat * kDegToRad, lat2 = b.lat * kDegToRad, dlon = (b.lon - a.lon) * kDegToRad;
  const double y = std::sin(dlon) * std::cos(lat2);
  const double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dlon);
  return wrap_360(std::atan2(y, x) * kRadToDeg);
}

double dr_barometric_altitude(double p_hbar, double p0_hbar) {
  if (!(p0_hbar > 0) || !std::isfinite(p0_hbar)) p0_hbar = 1000.0;
  const double ratio = std::max(p_hbar / p0_hbar, 0.0);  // a negative pressure would give NaN
  return (1.0 - std::pow(ratio, kBarometricExponent)) * kBarometricMetres;
}

double dr_pressure_height(std::int32_t pressure, double p0_hbar, bool altitude_metres) {
  const double p = pressure / kDrPressureScale;
  return altitude_metres ? dr_barometric_altitude(p, p0_hbar) : p;
}

double dr_wrap_180(double deg) { return wrap_360(deg + 180.0) - 180.0; }

double dr_threshold_step(double v, double threshold, double coeff, bool mode) {
  if (!mode) return coeff;
  return v >= threshold ? (v - threshold) * coeff : 0.0;
}

void DrCorrectionLists::clear() { *this = DrCorrectionLists{}; }

double dr_gps_correction_fn(LongLat gps_start, LongLat gps_stop, std::span<const LongLat> points,
                            std::int32_t dr_start_point, std::int32_t dr_stop_point, DrCorrectionLists& lists) {
  const auto last = static_cast<std::int32_t>(points.size()) - 1;
  dr_start_point = std::clamp(dr_start_point, 0, std::max(last, 0));
  dr_stop_point = std::clamp(dr_stop_point, 0, std::max(last, 0));
  const LongLat a = points.empty() ? LongLat{} : points[static_cast<std::size_t>(dr_start_point)];
  const LongLat b = points.empty() ? LongLat{} : points[static_cast<std::size_t>(dr_stop_point)];
  const double b_dr = dr_initial_bearing(a, b);
  const double b_gps = dr_initial_bearing(gps_start, gps_stop);
  const double dr_d = long_lat_to_distance(a.lon, a.lat, b.lon, b.lat);
  const double gps_d = long_lat_to_distance(gps_start.lon, gps_start.lat, gps_stop.lon, gps_stop.lat);
  lists.start_point.push_back(dr_start_point);
  lists.stop_point.push_back(dr_stop_point);
  lists.middle_point.push_back(dr_start_point + (dr_stop_point - dr_start_point) / 2);
  const double r = gps_d > 0 ? dr_d / gps_d : 0.0;
  double angle = b_gps - b_dr;
  double d = gps_d - dr_d;
  if (r > 1) {  // the DR segment is the longer: the hair points back along it
    angle -= 180.0;
    d = dr_d - gps_d;
  }
  lists.range_difference.push_back(static_cast<float>(d));
  lists.display_angle.push_back(static_cast<float>(wrap_360(angle)));
  lists.dr_bearing.push_back(static_cast<float>(b_dr));
  lists.gps_bearing.push_back(static_cast<float>(b_gps));
  lists.dr_distance.push_back(static_cast<float>(dr_d));
  lists.gps_distance.push_back(static_cast<float>(gps_d));
  return b_gps - b_dr;
}

void build_dead_reckoning_simple(const DeadReckoningInput& in, const DeadReckoningSettings& s, DeadReckonedTrack& t) {
  t.reset_results();
  t.start_event = in.start_event;
  Integrator it(in, s, t);
  if (!it.clamp_range()) {
    it.start_rows(0);
    it.set_origin(s.start, -1);
    it.finish();
    return;
  }
  t.start_event = it.start_;
  it.graph_mode_ = 1;  // the simple builder always numbers its height-graph rows
  it.start_rows(it.stop_ - it.start_);
  std::int64_t first_moving = -1;
  for (std::int64_t e = it.start_ + 1; e <= it.stop_ && first_moving < 0; ++e)
    if (!s.marked_events || it.class_coeff(e) > 0) first_moving = e;
  it.set_origin(s.start, first_moving);
  for (std::int64_t e = it.start_ + 1; e <= it.stop_; ++e) {
    double step = 1.0;
    std::int32_t info = 1;
    if (s.marked_events) {
      step = it.class_coeff(e);
      info = at(in.marked, e);
    }
    if (!(step > 0) || !std::isfinite(step)) continue;
    it.add_point(e, step, 0.0, 1.0, false, info);
  }
  it.finish();
  t.height_graph_x.front() = 0;
}

void build_dead_reckoning_full(const DeadReckoningInput& in, const DeadReckoningSettings& s, DeadReckonedTrack& t) {
  t.reset_results();
  t.start_event = in.start_event;
  Integrator it(in, s, t);
  it.graph_mode_ = s.height_graph == 1 || s.height_graph == 2 ? s.height_graph : 0;
  t.gps_undersample = std::max<std::int32_t>(s.gps_undersample, 1);
  if (!it.clamp_range()) {
    it.start_rows(0);
    it.set_origin(s.start, -1);
    it.finish();
    return;
  }

  LongLat start = s.start;
  std::int64_t start_e = it.start_;
  if (s.gps_correction && s.start_at_first_gps) {
    for (std::int64_t e = it.start_; e <= it.stop_; ++e)
      if (it.is_gps_point(e)) {
        start_e = e;
        start = it.fix_position(it.fix_at(e));
        break;
      }
  }
  it.start_ = start_e;
  t.start_event = start_e;

  // First fix of the range: the first present one when the extremes are linked, else the fix of
  // the first GPS point. Fixes up to it end no segment.
  std::int32_t first_fix = 0, last_seen = 0;
  std::int64_t gps_points = 0;
  for (std::int64_t e = it.start_; e <= it.stop_; ++e) {
    if (first_fix == 0) {
      if (s.gps_link_extremes) {
        if (it.fix_at(e) > 0 && (in.fix_present.empty() || at(in.fix_present, e) > 0)) first_fix = it.fix_at(e);
      } else if (it.is_gps_point(e)) {
        first_fix = it.fix_at(e);
      }
    }
    // Some sources hold a fix's number on every event up to the next fix: each fix counts once.
    if (it.is_gps_point(e) && it.fix_at(e) > last_seen) {
      last_seen = it.fix_at(e);
      ++gps_points;
    }
  }
  if (s.gps_correction && s.gps_first_last_only) t.gps_undersample = gps_points > 2 ? static_cast<std::int32_t>(gps_points - 1) : 1;

  it.start_rows(it.stop_ - it.start_);
  std::int64_t first_moving = -1;
  for (std::int64_t e = it.start_ + 1; e <= it.stop_ && first_moving < 0; ++e)
    if (!s.marked_events || it.class_coeff(e) > 0) first_moving = e;
  it.set_origin(start, first_moving);

  bool moved = false;
  // Step length and info of event e before the range factor.
  auto step_of = [&](std::int64_t e, std::int32_t& info) {
    const double v = it.vedba_g(e);
    double step = 0;
    if (!s.marked_events) {
      const double threshold = s.threshold_coeff[0];
      step = dr_threshold_step(v, threshold, s.threshold_coeff[1], s.threshold_mode[0]);
      info = v >= threshold ? 1 : 0;
    } else {
      const std::int32_t m = at(in.marked, e);
      info = m;
      if (m >= 1 && m <= 10) {
        const auto k = static_cast<std::size_t>(m);
        step = dr_threshold_step(v, s.threshold_coeff[2 * k], s.threshold_coeff[2 * k + 1], s.threshold_mode[k - 1]);
      }
    }
    return std::isfinite(step) && step > 0 ? step : 0.0;
  };
  // One event of a run; returns the length moved (0 when no point was added).
  auto integrate = [&](std::int64_t e, double beta, double rho, bool first_segment) {
    std::int32_t info = 0;
    double step = step_of(e, info);
    step = rho > 0 ? step / rho : 0.0;
    const bool add = step > 0 || it.wind_ > 0 || (s.gps_correction && !moved && first_segment);
    if (!add) return 0.0;
    const double d = it.add_point(e, step, beta, rho, true, info);
    if (step > 0) moved = true;
    return d;
  };

  // Segment state.
  std::int64_t seg_event = it.start_;
  std::int32_t seg_point = 0;
  std::int32_t seg_fix = first_fix, last_counted = first_fix;
  LongLat seg_gps = it.pos_;
  double seg_h = it.h_, seg_path = 0;
  bool seg_moved = false, first_segment = true;
  std::int32_t count = 0;

  for (std::int64_t e = it.start_ + 1; e <= it.stop_; ++e) {
    seg_path += integrate(e, 0.0, 1.0, first_segment);
    if (!s.gps_correction || !it.is_gps_point(e)) continue;
    const std::int32_t f = it.fix_at(e);
    if (f <= last_counted) continue;  // a fix held over several events counts once
    last_counted = f;
    if (++count < t.gps_undersample) continue;
    count = 0;

    // The segment's first run is complete: compare its chord with the GPS chord.
    const LongLat gps_end = it.fix_position(f);
    const auto last_point = static_cast<std::int32_t>(it.np_ - 1);
    DrCorrectionLists& l = t.lists;
    l.start_fix.push_back(seg_fix);
    l.end_fix.push_back(f);
    double beta = dr_gps_correction_fn(seg_gps, gps_end, std::span<const LongLat>(t.position.data(), static_cast<std::size_t>(it.np_)),
                                       seg_point, last_point, l);
    const double dr_d = l.dr_distance.back(), gps_d = l.gps_distance.back();
    double rho = dr_d / gps_d;
    // A fix chord of length 0 says nothing of scale or bearing.
    const bool no_gps_chord = !(gps_d > 0) || !std::isfinite(rho);
    if (no_gps_chord) {
      rho = 1.0;
      beta = 0.0;
    }
    l.dr_path_distance.push_back(seg_path);
    l.beta.push_back(beta);
    l.rho.push_back(rho);
    t.gps_dr_correction.push_back(dr_wrap_180(beta));
    t.gps_dr_correction.push_back(gps_d - dr_d);
    t.dr_distance = dr_d;
    t.gps_distance = gps_d;

    if (last_point == seg_point) {
      // Nothing moved since the segment's start fix (an animal resting between fixes): the new
      // fix gets a point of its own, placed on it below; the start fix keeps its point.
      std::int32_t info = 0;
      (void)step_of(e, info);
      it.add_point(e, 0.0, 0.0, 1.0, false, info);
    } else if (no_gps_chord || dr_d < kShortDrChordShare * l.dr_path_distance.back()) {
      // Without a GPS chord, or with a DR chord too short for its bearing and length to mean
      // anything (an out-and-back), rotating and scaling would throw the path far off: the
      // misclosure is spread along the path instead.
      spread_misclosure(t.position, seg_point, last_point, gps_end);
      if (!no_gps_chord) ++t.spread_segments;
    } else {
      // Second run over the same events from the segment's GPS start.
      it.rewind_to(seg_point + 1);
      it.set_pos(seg_gps);
      it.h_ = seg_h;
      moved = seg_moved;
      t.position[static_cast<std::size_t>(seg_point)] = seg_gps;
      for (std::int64_t e2 = seg_event + 1; e2 <= e; ++e2) integrate(e2, beta, rho, first_segment);
    }

    // The next segment starts at this fix.
    first_segment = false;
    seg_event = e;
    seg_point = static_cast<std::int32_t>(it.np_ - 1);
    seg_fix = f;
    seg_gps = gps_end;
    it.set_pos(gps_end);
    t.position[static_cast<std::size_t>(seg_point)] = gps_end;
    seg_h = it.h_;
    seg_moved = moved;
    seg_path = 0;
  }
  it.finish();
}

void build_dead_reckoning(const DeadReckoningInput& in, const DeadReckoningSettings& s, DeadReckonedTrack& into) {
  if (s.full_builder)
    build_dead_reckoning_full(in, s, into);
  else
    build_dead_reckoning_simple(in, s, into);
}

DeadReckonedTrack build_dead_reckoning(const DeadReckoningInput& in, const DeadReckoningSettings& s) {
  DeadReckonedTrack t;
  build_dead_reckoning(in, s, t);
  return t;
}

void DeadReckonedTrack::reset_results() {
  kept_altitude_min = kept_altitude_max = 0;
  start_event = 0;
  gps_undersample = 1;
  lists.clear();
  gps_dr_correction.clear();
  dr_distance = gps_distance = 0;
  spread_segments = 0;
}

DrErrorPlot dr_bearing_range_error_plot(std::span<const double> gps_dr_correction) {
  DrErrorPlot p;
  const std::size_t n = gps_dr_correction.size() / 2;
  if (n == 0) return p;
  auto column = [&](std::size_t col, std::vector<double>& xy, double& lo, double& hi, double& mean_y) {
    lo = hi = gps_dr_correction[col];
    double sum = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const double v = gps_dr_correction[2 * k + col];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
    }
    const double span = hi - lo;
    auto norm = [&](double v) { return span > 0 ? ((v - lo) / span - 0.5) * 2.0 : 0.0; };  // flat: the middle
    xy.reserve(2 * n);
    for (std::size_t k = 0; k < n; ++k) {
      xy.push_back((static_cast<double>(k) / static_cast<double>(n) - 0.5) * 2.0);
      xy.push_back(norm(gps_dr_correction[2 * k + col]));
    }
    mean_y = norm(sum / static_cast<double>(n));
  };
  column(0, p.bearing_xy, p.bearing_min, p.bearing_max, p.bearing_mean_y);
  column(1, p.range_xy, p.range_min, p.range_max, p.range_mean_y);
  return p;
}

DrCorrectionHairs dr_correction_hairs(const DrCorrectionLists& lists, std::span<const double> scene_xyz, bool relative,
                                      double hair_length) {
  DrCorrectionHairs h;
  const std::size_t n = std::min(lists.middle_point.size(), lists.range_difference.size());
  if (n == 0) return h;
  auto magnitude = [&](std::size_t k) {
    const double d = lists.range_difference[k];
    return relative ? d : std::abs(d);
  };
  double lo = magnitude(0), hi = lo;
  for (std::size_t k = 1; k < n; ++k) {
    lo = std::min(lo, magnitude(k));
    hi = std::max(hi, magnitude(k));
  }
  const double span = hi - lo;
  const std::size_t points = scene_xyz.size() / 3;
  for (std::size_t k = 0; k < n; ++k) {
    const auto mid = lists.middle_point[k];
    if (mid < 0 || static_cast<std::size_t>(mid) >= points) continue;  // a point the scene does not hold
    double f = span > 0 ? (magnitude(k) - lo) / span : 0.0;  // one segment, or all alike: fraction 0
    if (!std::isfinite(f)) f = 0.0;
    const double g = f + 0.5;
    const double angle = (relative ? lists.display_angle[k] : lists.dr_bearing[k]) * kDegToRad;
    const double* p = scene_xyz.data() + 3 * static_cast<std::size_t>(mid);
    const double len = g * finite_or(hair_length, 0.0);
    for (double v : {p[0], p[1], p[2], p[0] + std::sin(angle) * len, p[1] + std::cos(angle) * len, p[2]})
      h.ends.push_back(static_cast<float>(v));
    h.colour_index.push_back(std::clamp(static_cast<std::int32_t>(f * 999.0), 0, 999));
  }
  return h;
}

}  // namespace trevant
