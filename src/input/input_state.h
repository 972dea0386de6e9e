// State of the tag file input: the Input/Output page controls, the format flags and the
// header values of the chosen file.
#pragma once

#include "platform/control.h"

namespace trevant {

struct InputState {
  explicit InputState(platform::ControlRegistry& r);
};

}  // namespace trevant
