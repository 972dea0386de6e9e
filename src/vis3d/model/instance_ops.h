// The instance lifecycle over the application object: creation, copy, line-up, morphs, the menu
// flags' reset, the switches that open the 3-D view and turn the instance system on, the
// arc-ball reset, and the older 3-D pages' handlers with the urchin page's per-pass polling.
//
// Frames are requested through call_opengl_create (the redraw gate of the 3-D window); pool rows
// are cleared, copied and blended through the builders' pools.
#pragma once

#include <filesystem>

#include "vis3d/model/lifecycle.h"

namespace trevant {

class App;

inline constexpr const char* kStructsCreated = "Structs created: ";
inline constexpr const char* kClearDownDataArray = "Clear down the data array!";
inline constexpr const char* kCopySuffix = " (Copy)";
// Said when a creation is refused, so that a menu line never closes on nothing.
inline constexpr const char* kNoVisualisationSlotLeft =
    "No visualisation can be added: a scene makes at most 18, and a deleted one keeps its slot. "
    "Restart the program to begin a new scene.";
inline constexpr const char* kOneInstanceOfType = "The scene already has its one instance of this type: ";
inline constexpr const char* kGridTag = "2d_histogram_grid_";
inline constexpr const char* kOverwriteGridQuestion = "Overwrite existing frequency histogram file? (";

// Connects the buttons, registers the caches, plugs the per-pass steps and places the pages.
// Once per App (called by install_vis_model).
void install_instance_lifecycle(App& app);

// ---- lifecycle ----
// Adds an instance after the last; true when one was made. Refused: a second parallel-coordinates
// or behavioural-cascade instance, a full table, pools that cannot be had (the slot stays free).
bool create_new_visualisation(App& app, const CreationRequest& request);
// Turns instance k (from 0) into a new instance of `type` in its place and at its size, built on
// the mouse's release; refused for the type it has, a removed slot, or a second instance of a
// type the scene holds once. True when changed.
bool change_visualisation_type(App& app, int k, int type);
// Copies instance `visual_val` (from 0) into the next slot while fewer than 17 exist; a
// parallel-coordinates or behavioural-cascade instance is not copied (one of each at most).
bool which_3d_copy_instance(App& app, int visual_val);
// Lines every instance up along the top of the scene in 25 frames.
void which_3d_clear_the_board(App& app);
void which_3d_reset_menu_selections(App& app);
// Advances every running morph one step; the morph of an instance whose first build the release
// of its creating press owes starts with that build.
void check_3d_transitions(App& app);
// The pixel position of every created instance from its scene position.
void calculate_xy_object_position(App& app);
// A frame is due: sets `opengl_state_change` and asks the window for a frame.
void request_3d_frame(App& app);
// The frame after a mouse event on the scene: when nothing under the menus, lights, tags, boxes
// and buttons changed, it puts the scene's kept pixels back and draws those alone.
void request_3d_overlay_frame(App& app);
// Some created instance is still morphing into its new picture (not one waiting for its first build).
bool morph_in_progress(const App& app);
// Some created instance turns ("Auto rotate") or rocks ("Auto wobble") by itself; each main-loop
// pass moves it one step and asks for a frame.
bool auto_motion_on(const App& app);
void advance_auto_motion(App& app);

// ---- switches ----
void go_3d_function(App& app);
void button8_Click(App& app);
void enable_new_3d_system(App& app);
void initialise_ab_store(App& app);

// ---- the older pages ----
void opengl_distance_selection_range_button_Click(App& app);
void opengl_even_select_reset_after(App& app);  // the older pages' part of "Reset selection"
void opengl_2dhist_copy_limits_button_Click(App& app);
void opengl_3dhist_copy_limits_button_Click(App& app);
void opengl_3dhist_set_limits_button_Click(App& app);
void opengl_2dhist_rotate_on_z_Click(App& app);
void opengl_mag_sphere_radius_set_button_Click(App& app);
void opengl_gps_translate_rel_reset_Click(App& app);
void onion_compost_Click(App& app);
void autorotate_3d_views(App& app);
// Ticks every automatic-rotation box of the 3-D displays (also a spoken command).
void autorotate_clicked(App& app);
// Unticks every automatic-rotation box that autorotate_clicked ticks (the spoken "stop rotate").
void stop_autorotate(App& app);
// Starts the data slide when it is off, stops it when it is on (also a spoken command).
void slide_click_function(App& app);
void slide_external_button_Click(App& app);
void slide_pause_external_button_Click(App& app);
// The grid export; true when the file was written.
bool opengl_2dhist_export_csv_Click(App& app);
std::filesystem::path histogram_grid_path(const App& app);
void urchin_controls_checks(App& app);

}  // namespace trevant
