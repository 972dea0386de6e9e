// The main window's buttons that do nothing when pressed, each with the reason.
//
// Every other button of the main window has a handler. An inert button stays where its page has
// it (its caption is part of the page the researcher knows), and says what it is: start-up greys
// its caption and gives it a tooltip that begins "Does nothing: " with the reason.
#pragma once

#include <span>
#include <string_view>

#include "platform/control.h"

namespace trevant {

struct InertButton {
  std::string_view name;    // the button's control name
  std::string_view reason;  // shown to the user after "Does nothing: "
};

inline constexpr std::string_view kInertTipPrefix = "Does nothing: ";
inline constexpr platform::Colour kInertCaption{128, 128, 128};

std::span<const InertButton> inert_buttons();

// Greys every inert button's caption and puts its reason at the front of its tooltip. Run once
// the subsystems have made their controls and connected their handlers; running it again changes
// nothing.
void mark_inert_buttons(platform::ControlRegistry& controls);

}  // namespace trevant
