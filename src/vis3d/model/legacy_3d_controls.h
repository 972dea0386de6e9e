// Controls of the "3D controls" page and its sub-pages that the spoken commands switch: the four
// sphere displays, the ball with height modulation, the automatic-rotation boxes and the data
// slide with its sliding time-graph arrays. The 3-D pages build their widgets and builders on
// these; until then they hold their settings headless.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/control.h"

namespace trevant {

// The legacy channel table the ball's height and colour and the orientation sphere's colour
// choose from (older_3d_pages.cpp).
const std::vector<std::string>& legacy_channel_names();
// The ball's colour list: the table up to 29, then the time.
const std::vector<std::string>& legacy_ball_colour_names();
// The orientation sphere's colour list: the table, then time, heading and the three changes.
const std::vector<std::string>& legacy_osphere_colour_names();

struct Legacy3dControls {
  explicit Legacy3dControls(platform::ControlRegistry& r)
      : opengl_display_raw(r, "opengl_display_raw"),
        opengl_display_second_mag_sphere_norm(r, "opengl_display_second_mag_sphere_norm"),
        opengl_sphere(r, "opengl_sphere"),
        opengl_sphere2(r, "opengl_sphere2"),
        opengl_ball_cb(r, "opengl_ball_cb", "Ball + height modulation"),
        opengl_ball_which(r, "opengl_ball_which"),
        opengl_ball_height(r, "opengl_ball_height"),
        opengl_ball_colour(r, "opengl_ball_colour"),
        opengl_ball_colour_cb(r, "opengl_ball_colour_cb", "Colour by channel"),
        opengl_ball_data_full_cb(r, "opengl_ball_data_full_cb", "Whole split"),
        opengl_ball_full_range_colour_cb(r, "opengl_ball_full_range_colour_cb", "Colour over the whole split"),
        opengl_ball_radius(r, "opengl_ball_radius", 1, 400, 200),
        opengl_ball_opacity(r, "opengl_ball_opacity", 0, 100, 100),
        opengl_ball_monocol_slider(r, "opengl_ball_monocol_slider", 0, 1000, 500),
        opengl_osphere_autorotate(r, "opengl_osphere_autorotate", "Rotate"),
        opengl_tortuosity_autorotate(r, "opengl_tortuosity_autorotate", "Rotate"),
        opengl_ball_autorotate(r, "opengl_ball_autorotate", "Rotate"),
        opengl_solid_sphere_position_autorotate(r, "opengl_solid_sphere_position_autorotate", "Rotate"),
        opengl_main_spheres_autorotate(r, "opengl_main_spheres_autorotate", "Rotate"),
        opengl_gps_autorotate(r, "opengl_gps_autorotate", "Rotate"),
        opengl_autospin(r, "opengl_autospin", "Auto-spin"),
        opengl_urchin_autorotate(r, "opengl_urchin_autorotate", "Rotate"),
        opengl_box4_3d_dot_autorotate(r, "opengl_box4_3d_dot_autorotate", "Rotate"),
        opengl_1d2d_autorotate(r, "opengl_1d2d_autorotate", "Rotate"),
        opengl_box4_1d2d_histplot_autorotate(r, "opengl_box4_1d2d_histplot_autorotate", "Rotate"),
        opengl_even_select_3d_graph_rot_autorotate(r, "opengl_even_select_3d_graph_rot_autorotate", "Rotate"),
        opengl_sky_flat_rotate_autorotate(r, "opengl_sky_flat_rotate_autorotate", "Rotate"),
        sky_scraper_slide(r, "sky_scraper_slide", "Slide"),
        slide_external_button(r, "slide_external_button", "Slide"),
        sky_scraper_calculate_start(r, "sky_scraper_calculate_start", "0"),
        sky_scraper_calculate_width(r, "sky_scraper_calculate_width", "1000") {
    opengl_ball_which.set_items({"Static acceleration", "Magnetic field", "Smoothed magnetic field"});
    opengl_ball_height.set_items(legacy_channel_names());
    opengl_ball_colour.set_items(legacy_ball_colour_names());
    for (platform::ListControl* c : {&opengl_ball_which, &opengl_ball_height, &opengl_ball_colour}) c->set_selected_index(0);
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &opengl_display_raw, &opengl_display_second_mag_sphere_norm, &opengl_sphere, &opengl_sphere2,
             &opengl_ball_cb, &opengl_ball_which, &opengl_ball_height, &opengl_ball_colour, &opengl_ball_colour_cb,
             &opengl_ball_data_full_cb, &opengl_ball_full_range_colour_cb, &opengl_ball_radius, &opengl_ball_opacity,
             &opengl_ball_monocol_slider, &sky_scraper_slide, &slide_external_button,
             &sky_scraper_calculate_start, &sky_scraper_calculate_width})
      c->set_tool_tip(c->name());
    for (platform::CheckBox* c : autorotate_boxes()) c->set_tool_tip(c->name());
  }

  // The four sphere displays.
  platform::CheckBox opengl_display_raw, opengl_display_second_mag_sphere_norm, opengl_sphere, opengl_sphere2;
  // Ball with height modulation.
  platform::CheckBox opengl_ball_cb;
  platform::ComboBox opengl_ball_which;   // the vector shown
  platform::ComboBox opengl_ball_height;  // the height channel (legacy table)
  platform::ComboBox opengl_ball_colour;  // the colour channel (legacy table)
  platform::CheckBox opengl_ball_colour_cb, opengl_ball_data_full_cb, opengl_ball_full_range_colour_cb;
  platform::TrackBar opengl_ball_radius;          // the ball's radius factor is this / 200
  platform::TrackBar opengl_ball_opacity;         // percent
  platform::TrackBar opengl_ball_monocol_slider;  // the single colour's place in the colour map, per mille
  // Cached by the main loop's table each pass (the ball's builder reads these; the colour box's
  // value is VisModelState::opengl_ball_colour_cb_val).
  int opengl_ball_which_val = 0, opengl_ball_height_val = 0, opengl_ball_colour_val = 0,
      opengl_ball_colourmap_val = 0, opengl_ball_radius_val = 200, opengl_ball_opacity_val = 100,
      opengl_ball_monocol_slider_val = 500;
  bool opengl_ball_data_full_cb_val = false, opengl_ball_full_range_colour_cb_val = false;
  // Automatic rotation of every 3-D display.
  platform::CheckBox opengl_osphere_autorotate, opengl_tortuosity_autorotate, opengl_ball_autorotate,
      opengl_solid_sphere_position_autorotate, opengl_main_spheres_autorotate, opengl_gps_autorotate,
      opengl_autospin, opengl_urchin_autorotate, opengl_box4_3d_dot_autorotate, opengl_1d2d_autorotate,
      opengl_box4_1d2d_histplot_autorotate, opengl_even_select_3d_graph_rot_autorotate,
      opengl_sky_flat_rotate_autorotate;
  // Data slide.
  platform::Button sky_scraper_slide;      // "Slide" / "Stop slide"
  platform::Button slide_external_button;  // "Slide" / "Stop"
  platform::TextBox sky_scraper_calculate_start;  // first event of the slide view
  platform::TextBox sky_scraper_calculate_width;  // events in the slide view

  std::vector<platform::CheckBox*> autorotate_boxes() {
    return {&opengl_osphere_autorotate, &opengl_tortuosity_autorotate, &opengl_ball_autorotate,
            &opengl_solid_sphere_position_autorotate, &opengl_main_spheres_autorotate, &opengl_gps_autorotate,
            &opengl_autospin, &opengl_urchin_autorotate, &opengl_box4_3d_dot_autorotate, &opengl_1d2d_autorotate,
            &opengl_box4_1d2d_histplot_autorotate, &opengl_even_select_3d_graph_rot_autorotate,
            &opengl_sky_flat_rotate_autorotate};
  }

  // The slide: on while `slide_skyscraper` is set; the main loop moves the view meanwhile.
  bool slide_skyscraper = false;
};

}  // namespace trevant
