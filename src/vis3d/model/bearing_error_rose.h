// A rose plot made from a dead-reckoning instance ("Bearing error"): it counts the bearing errors
// of that instance's correction segments instead of the headings of the events.
#pragma once

#include "vis3d/model/visualisation.h"

namespace trevant {

// A bearing-error rose: a rose plot that names the instance whose bearings it reads.
inline bool is_bearing_error_rose(const Visualisation& v) { return v.type == 7 && v.bearing_error_source >= 0; }

// The bearing-error rose of the dead-reckoning instance in slot `source` (from 0).
inline bool bearing_error_rose_of(const Visualisation& v, int source) {
  return is_bearing_error_rose(v) && v.bearing_error_source == source;
}

}  // namespace trevant
