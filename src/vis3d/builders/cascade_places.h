// The behavioural cascade's ring list of the loaded split (the spheres' places are the drawing's
// `cascade_layout`, which the mouse reads too).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vis3d/builders/cascade.h"

namespace trevant {

// The classes other than 0 that the events hold, ascending: the ring list of the loaded split.
std::vector<std::int32_t> cascade_classes_present(std::span<const std::int32_t> cascade_class);

}  // namespace trevant
