#include "app/inert_buttons.h"

#include <string>

namespace trevant {

namespace {

constexpr InertButton kInertButtons[] = {
    {"opengl_mag_rotate_ellipse_reset_button", "the ellipsoid page's \"Reset\" has no action of its own"},
    {"orientation_scene_open_groupbox", "\"Define orientation visually\" opens nothing; the orientation scene is on the 3-D page"},
};

}  // namespace

std::span<const InertButton> inert_buttons() { return kInertButtons; }

void mark_inert_buttons(platform::ControlRegistry& controls) {
  for (const InertButton& b : kInertButtons) {
    platform::Control* c = controls.find(b.name);
    if (c == nullptr) continue;
    c->set_fore_colour(kInertCaption);
    const std::string tip = c->tool_tip();
    if (tip.starts_with(kInertTipPrefix)) continue;
    std::string line = std::string(kInertTipPrefix) + std::string(b.reason);
    c->set_tool_tip(tip.empty() ? line + " (" + c->name() + ")" : line + " (" + tip + ")");
  }
}

}  // namespace trevant
