/*
 * Keeps a fixed table of buttons that do nothing, each with its reason, hands it out as a span,
 * and marks each listed control found in the registry by greying its caption and putting the
 * reason at the front of its tooltip. Marking again is harmless: the caption colour is set again,
 * but a tooltip that already starts with the prefix is left as it is.
 */
#include "app/inert_buttons.h"

#include <string>

namespace trevant {

namespace {

constexpr InertButton kInertButtons[] = {
    {"opengl_mag_rotate_ellipse_reset_button", "\"Reset\" of the ellipse rotation has no action defined"},
    {"orientation_scene_open_groupbox", "defining the orientation visually has no action defined"},
    {"network_socket_transmit_button", "\"Transmit data\" sends nothing; the client only receives"},
    {"offset_set_imasen_button", "the experiment track keeps its own times; no offset is added to it"},
    {"set_start_date_imasen_button", "the experiment track keeps its own dates; no start date is set on it"},
    // No action is defined for these.
    {"cyto_scan_button", "the cytometry scan has no action defined"},
    {"cyto_plot_width_peak_button", "plotting by peak width has no action defined"},
    {"cyto_plot_width_area_button", "plotting by area has no action defined"},
    {"cyto_export_info_button", "exporting the cytometry information has no action defined"},
    {"DR_GPS_go_button", "this GPS-corrected dead-reckoning range has no action defined"},
    // The older 3-D pages' settings that no drawing of this program reads.
    {"button1", "\"Reset scale\": the older scene's single-axis scales are not drawn in this program"},
    {"opengl_box4_3d_dotplot_sphere_set", "the older dot plot's selection sphere is not drawn in this program"},
    {"opengl_even_sphere_blocks_on_sphere_set", "the older sphere's blocks are not drawn in this program"},
    {"visual_instance_ok_button", "instances are named on the scene's own keyboard (right click, \"Rename\")"},
    // Not built yet.
    {"expression_build_diffchan_button", "the behaviour builder's expressions are not built, so a differential has nowhere to go"},
};

}  // namespace

std::span<const InertButton> inert_buttons() { return kInertButtons; }

void mark_inert_buttons(platform::ControlRegistry& controls) {
  for (const InertButton& b : kInertButtons) {
    platform::Control* c = controls.find(b.name);
    // Names the registry does not hold are skipped, so the table may list buttons that were never
    // made.
    if (c == nullptr) continue;
    c->set_fore_colour(kInertCaption);
    const std::string tip = c->tool_tip();
    // A tip that already starts with the prefix was marked before; adding the prefix again would
    // stack the reason twice.
    if (tip.starts_with(kInertTipPrefix)) continue;
    std::string line = std::string(kInertTipPrefix) + std::string(b.reason);
    // The old tooltip is kept in parentheses after the reason, or the control's name when the tip
    // was empty, e.g. "Does nothing: the cytometry scan has no action defined (cyto_scan_button)".
    c->set_tool_tip(tip.empty() ? line + " (" + c->name() + ")" : line + " (" + tip + ")");
  }
}

}  // namespace trevant
