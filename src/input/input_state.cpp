#include "input/input_state.h"

namespace trevant {

InputState::InputState(platform::ControlRegistry& r) {}

}  // namespace trevant
