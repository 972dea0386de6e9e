// The named main-loop steps that have no action in this program, each with the reason. A step
// that gets an action leaves this list; the wiring test holds the two together.
#pragma once

#include <string_view>

namespace trevant {

struct EmptyStep {
  std::string_view name;
  std::string_view reason;
};

inline constexpr EmptyStep kEmptySteps[] = {
    {"placeholder", "filled in once the build shows which steps are empty"},
};

// The reason a step is left empty, or an empty text when it is not listed.
constexpr std::string_view empty_step_reason(std::string_view name) {
  for (const EmptyStep& e : kEmptySteps)
    if (e.name == name) return e.reason;
  return {};
}

}  // namespace trevant
