// The 3-D window's operations over the application object: showing and hiding the view
// (`go_no_go_3d`), the timer tick (`call_3d_render_routine`), the frame request with its redraw
// gate (`call_opengl_create`), the re-creation after a load (step `resize_3d_window`), the
// screen capture and its TIFF file, and the fixed models' load steps.
//
// The GL window is reached only through app.render.OpenGL (a GlHost); with none, or one
// without a context, no GL call is made and `render3d` stays off.
#pragma once

#include <filesystem>
#include <string>

namespace trevant {

class App;
class ImageWindows;
struct render_frame_inputs;

inline constexpr const char* kShow3dText = "Show 3D";
inline constexpr const char* kHide3dText = "Hide 3D";
inline constexpr const char* kScreenshot3dTag = "_screenshot3D_";
inline constexpr const char* kScreenshot3dExtension = ".tif";
inline constexpr const char* kScreenshotSaved = "Screenshot saved: ";
inline constexpr const char* kCaptureWindowName = "opengl_copy";

// Plugs the window's steps into the main loop (re-creation after a load, the 3-D redraw, the
// mesh and icosahedron set-up), connects its buttons and fills the fixed tables. `windows`
// shows the captured image; it must outlive the application object's use of it. Once per App.
void install_render_frame(App& app, ImageWindows* windows);

// Shows the view when hidden, hides it when shown.
void go_no_go_3d(App& app);
// Hides the view when it is shown (through go_no_go_3d). The program calls it when it leaves, and
// the GPS map's button calls it before the web browser takes the map's address.
void switch_3d_view_off(App& app);
// The timer tick: refreshes the 3-D settings, then asks for a frame.
void call_3d_render_routine(App& app);
// Draws a frame when the view is on and the gate is open: a change, a mouse move, a full redraw
// owed, or auto-spin. True when a frame was drawn.
bool call_opengl_create(App& app);
// The pixel position (`screen_x`, `screen_y`) of every created instance at the window's size now;
// every frame request and the hide start with it, so hit tests never read a stale position.
void place_instances_on_screen(App& app);
// Destroys the GL window and makes it anew at the size the main window leaves for it.
void resize_3d_window(App& app);
// The main loop's per-pass check: while the view is shown, a main window whose size is no longer
// the one the view last set or found (the user resized it) gets the GL window made anew to fit.
// True when it re-created the window.
bool check_3d_window_size(App& app);
// Re-creates the GL window at the current GL size (the perspective switch).
void recreate_3d_window(App& app);

// The split start label: "Start: " and the date and time of the first event of split `sel`
// (counted from 0) of the whole file.
std::string split_start_label(const App& app, std::int64_t sel);

// "Capture 3D": one frame drawn and read back into the capture image.
void capture_3d_actual_function(App& app);
// The capture of the scene's own capture button: inverted for printing on white while its wheel
// toggle (`which_3d_colour_save_invert`) is on, before it is shown and saved.
void capture_3d_from_scene(App& app);
// "Invert cols".
void capture_opengl_image_invert_Click(App& app);
// "Save 3D Img": the capture image as a TIFF file named by the output rule. True when written.
bool export_colour_opengl_image(App& app);

// The fixed models: the mouse glyph tables, the animal meshes (cleared first), the overlays'
// sphere.
void copy_orv_drawing_data_into_array(App& app);
void load_animal_mesh(App& app);
void subdivide_icosahedron(App& app);
// Where the mesh files are looked for: `meshes` beside the executable, then the working folder.
std::filesystem::path find_mesh_file(const std::string& name);

}  // namespace trevant
