// The named main-loop steps that have no action in this program, each with the reason. A step
// that gets an action leaves this list; the wiring test holds the two together.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace trevant {

// Step name, then the reason it is empty.
using EmptyStep = std::pair<std::string_view, std::string_view>;

// Every step has an action today.
inline constexpr std::array<EmptyStep, 0> kEmptySteps{};

// The reason a step is left empty, or an empty text when it is not listed.
constexpr std::string_view empty_step_reason(std::string_view name) {
  for (const auto& [step, reason] : kEmptySteps)
    if (step == name) return reason;
  return {};
}

}  // namespace trevant
