// State of the 3-D frame: the GL window object's host, the frame driver's flags, the window's
// controls (show/hide, size, timer, auto-spin, capture), the fixed models and the animal meshes.
//
// The GL window itself is a small interface (`GlHost`): the running program gives it a Qt
// widget with a GL context (src/qt/gl_host.h), tests a counting fake. The frame driver
// (render/frame/frame_driver.h) works through it, so everything here is headless.
//
// The renderer `Render_new_viz` draws a frame as named layers in a fixed order (`render_layers`),
// as the main loop runs named steps: later subsystems plug their drawing into their layer. The
// layers come in three parts: the scene (the set-up, the backdrop, the 2-D strip, the instances),
// whose pixels a frame keeps; the panels over it (buttons and their hover lights, name tags,
// information boxes, the building box, the strip's controls), whose pixels a frame keeps too; and
// what is drawn over the panels (the engaged instance's menu, the on-screen keyboard, the axis
// gizmo, the add menu, keypads and limits panels). A frame after a mouse event that changed nothing
// of the scene puts the scene's kept pixels back and draws the rest; one that changed nothing
// under the menus either puts the panels' kept pixels back and draws the top part alone
// (`KeptScene`).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/control.h"
#include "app/scene_frame_state.h"

namespace cv {
class Mat;
}

namespace trevant {

class App;
class ImageWindows;
struct render_frame_inputs;  // render/frame/frame_inputs.h
struct RenderOutputs;

inline constexpr const char* kVis3dControlsPage = "tab_3d_controls";
inline constexpr const char* kVis3dChannelSelectPage = "tab_3d_channel_select";
inline constexpr const char* kVis3dRotTransPage = "tab_3d_rot_trans";

// What the 3-D window asks of its GL surface.
struct GlWindowRequest {
  int x = 0, y = 0;  // panel position in the main window
  int width = 1111, height = 500;
  bool full_opengl = false;
  bool GLpersp = false;
  int perspective_near = 0, perspective_far = 0;
};

// Why a GL window has no context; the message names the failing step.
enum class GlFailure : std::uint8_t { None, ChoosePixelFormat, SetPixelFormat, CreateContext, MakeCurrent };
const char* gl_failure_message(GlFailure f);

// The GL window object (`COpenGL`) as the frame driver sees it.
class GlHost {
 public:
  virtual ~GlHost() = default;
  // Destroys any window and creates a new one on `opengl_panel_cover`; GlFailure::None when a
  // GL context could be had (the panel then carries the window at the requested size).
  virtual GlFailure create(const GlWindowRequest& request) = 0;
  virtual void destroy() = 0;
  virtual bool has_context() const = 0;
  // Makes the context current, runs `draw`, presents the frame (`SwapOpenGLBuffers`) and
  // releases the context. False (draw not run) without a context.
  virtual bool draw_frame(const std::function<void()>& draw) = 0;
  // The window timer `timer1`.
  virtual void set_timer(bool enabled, int interval_ms) = 0;
  // The main window's size; `main_window_size` gives it (0 x 0 when unknown).
  virtual void resize_main_window(int width, int height) = 0;
  virtual void main_window_size(int& width, int& height) const = 0;
  // The tallest main window (without the window manager's frame) that fits on its screen; 0 when
  // unknown.
  virtual int usable_main_window_height() const { return 0; }
  // Lets the window toolkit process pending events once.
  virtual void process_events() = 0;
};

// One named layer of a frame; a layer without drawing is passed over. `over_scene`: the layer is
// drawn over the scene's kept pixels (the layers before the first such layer make the scene).
// `over_panels` (of a layer over the scene): drawn over the panels' kept pixels (the layers over
// the scene before the first such layer make the panels). What a panel layer reads that the mouse
// can change must be in the panels' key (frame_driver.cpp, `panels_key`).
struct RenderLayer {
  std::string name;
  std::function<void(const render_frame_inputs&, RenderOutputs&)> draw;
  bool over_scene = false;
  bool over_panels = false;
  // A layer of the scene drawn after the kept pixels of the scene's other layers and instances
  // (the changing instance, the backdrop).
  bool over_others = false;
};
std::vector<RenderLayer> render_layer_order();

// The scene's pixels as the last full frame left them before the layers over it were drawn, kept
// as a texture of the window's GL context (`texture`, a GL name; 0 none), and what they were
// drawn from (`key` and `instance_keys`, digests of everything the scene's layers read that the
// mouse can change). A frame asked for by a mouse event draws only the layers over the scene on
// these pixels while the keys are the same; any other request draws the whole frame again. A new
// GL window starts with none (its context has no texture of the old one's).
// The panels' pixels (the scene and the panel layers over it) are kept the same way, with one
// `key` for all that the scene's and the panels' layers read (no `instance_keys`). The scene but
// for the changing instance and the backdrop is kept the same way with its depth, while that
// instance alone changes (one `key` for what the rest reads).
struct KeptScene {
  unsigned texture = 0;
  unsigned framebuffer = 0;  // a GL framebuffer holding `texture`, for copying it by a blit; 0 none
  bool attached = false;     // `framebuffer` holds `texture` and is complete
  int width = 0, height = 0;  // the texture's size, made once per size
  std::uint64_t key = 0;                    // the scene besides its instances
  std::vector<std::uint64_t> instance_keys;  // each created instance's
  bool valid = false;
  // Where the kept pixels keep depth too: a renderbuffer of the window's depth format, attached to
  // `framebuffer` beside `texture` (0 none), and that format (a GL enum).
  unsigned depth = 0;
  unsigned depth_format = 0;
};

// The keys of the scene the window shows (those of the last frame drawn, or of the kept pixels it
// put back), whether or not that frame was kept.
struct ShownSceneKeys {
  std::uint64_t key = 0;
  std::vector<std::uint64_t> instance_keys;
  bool valid = false;
};

// The builders' data the frame reads. Until the builders exist these give empty spans; the
// builders connect them to their pools.
struct FramePools {
  std::function<std::span<const double>(const App&)> pass_data;  // old-system vectors, 3 per event
};

// The values the frame timer's tick caches from the boxes it polls (and the older scene's settings,
// the strip's chosen split, the 3-D histogram option beside them), the first part of
// `Render3dState` (its fields are read there by name). The scene's key digests this part whole,
// so a value added here tells the kept pixels when it changes without a line anywhere else: plain
// values only (the static_assert below holds it to that).
struct RenderTickCaches {
  double opengl_autospin_xrot_val = 0.2, opengl_autospin_yrot_val = 0.2, opengl_autospin_zrot_val = 0.2;
  double opengl_2dhist_opacity_val = 1.0;
  double fft_scrape_vedba_min = 0, fft_scrape_vedba_max = 0;
  int urchin1_start_val = 0, urchin1_stop_val = 0, urchin2_start_val = 0, urchin2_stop_val = 0;
  int opengl_autorotate_max_frames_val = 10000;
  int fft_scrape_step_val = 0, fft_scrape_range_start_val = 0, fft_scrape_range_stop_val = 0;
  int fft_scrape_line_start = 0, fft_scrape_line_stop = 0;  // set by the FFT sweep
  int scrape_hour_start = 0, scrape_minute_start = 0, scrape_second_start = 0;
  int scrape_hour_stop = 0, scrape_minute_stop = 0, scrape_second_stop = 0;
  int opengl_start_val = 0, opengl_stop_val = 0;
  // The older scene's settings (tick step: offsets, colour range, XYZ states; first show: rotation).
  int opengl_offset_x_val = 250, opengl_offset_y_val = 250, opengl_offset_z_val = 250;
  int opengl_colour_min_val = 0, opengl_colour_max_val = 1000;
  int which_3d_2d_graphs_split_navigate_split_hit_val_sel = 0;  // split counted from 0
  bool initial_opengl_auto_stretch = true;  // the first show of the older scene sets its view
  bool opengl_3dhist_enable_cb_val = false;
};
static_assert(std::is_trivially_copyable_v<RenderTickCaches>, "the scene's key digests the tick's caches as bytes");

struct Render3dState : RenderTickCaches {
  explicit Render3dState(platform::ControlRegistry& r);
  Render3dState(const Render3dState&) = delete;
  Render3dState& operator=(const Render3dState&) = delete;
  ~Render3dState();
  // Writes the placements of the window's and the "3D controls" pages' controls.
  void place_controls();

  // ---- the window object and its host ----
  GlHost* OpenGL = nullptr;  // set by the running program or a test; null: no GL window possible
  ImageWindows* image_windows = nullptr;  // shows the captured image ("opengl_copy")
  bool installed = false;
  std::vector<RenderLayer> render_layers = render_layer_order();
  FramePools pools;
  // Hooks into the builders' vector store (copied in when the view is shown).
  std::function<void(App&)> transfer_acc_data_to_pass_data, transfer_mag_data_to_pass_data;
  // The old-system 3-D histogram rebuild (tick step 14).
  std::function<void(App&)> determine_3d_hist_graph_arrays;

  // ---- controls: the 3-D window (main window frame) ----
  platform::Button go_3d;                     // "Show 3D" / "Hide 3D"
  platform::CheckBox sync_2d_3d_cb;           // redraw the scene with the traces
  platform::CheckBox enable_perspective_cb;   // toggles GLpersp and re-creates the window
  bool enable_perspective_cb_val = false;
  platform::TextBox opengl_3d_width, opengl_3d_height;  // GL size in pixels, "1111" x "500"
  // Capture.
  platform::Button capture_opengl_image2;        // "Capture 3D"
  platform::Button export_captured_opengl2;      // "Save 3D Img"
  platform::Button capture_opengl_image_invert;  // "Invert cols"
  platform::CheckBox capture_opengl_invert_immediate_cb, capture_opengl_immediate_cb, confirms;
  platform::CheckBox display_percentage_visuals_cb;  // the scene strip's position box
  // "3D controls" sub-pages.
  platform::TabControl tabControl3d;
  platform::TextBox opengl_polling_interval;       // frame timer, ms ("30")
  platform::TextBox opengl_autorotate_max_frames;  // auto-spin stops after these frames ("10000")
  platform::TextBox opengl_2dhist_opacity;         // percent
  platform::TextBox urchin1_start, urchin1_stop, urchin2_start, urchin2_stop;
  platform::TextBox opengl_autospin_x_tb, opengl_autospin_y_tb, opengl_autospin_z_tb;
  // The spheres of the ellipsoid screen (apart, across, up) and every wire globe's lines and points.
  platform::TrackBar ellipsoid_correction_sep, ellipsoid_correction_horiz, ellipsoid_correction_vert;
  platform::TrackBar opengl_sphere_thickness, opengl_sphere_points;
  platform::CheckBox opengl_vectors_colour_invert_cb;  // the calibration screens' axis arrows in their inverse colours
  // The older scene's controls that the frame timer's tick reads.
  platform::TrackBar opengl_rotate2_x, opengl_rotate2_y, opengl_rotate2_z;  // tenths of a degree
  platform::TrackBar opengl_line_intensity_double;  // percent
  platform::TrackBar opengl_sphere_trans;           // sphere transparency, percent
  platform::TrackBar opengl_offset_x, opengl_offset_y, opengl_offset_z;  // 250 + offset in thousandths of g
  platform::TextBox offset_tb_x, offset_tb_y, offset_tb_z;              // the offsets in g
  platform::TrackBar opengl_colour_min, opengl_colour_max;  // per mille of the colour range
  platform::TrackBar opengl_xyz_states_scale;
  platform::CheckBox opengl_xyz_states;
  platform::CheckBox opengl_display_by_fft_loops;  // the scene's range from the boxes below
  platform::TextBox opengl_start, opengl_stop;     // split events

  // ---- frame driver ----
  bool render3d = false;      // the view is shown and rendering on
  int mouse_move = 0;         // the scene's mouse moved; cleared after each drawn frame
  int big_loop = 0;           // 0: a full redraw is owed
  int update_counter = 0;     // frames drawn while auto-spin is on
  bool read_pixels = false, read_pixels_check = false;
  bool opengl_captured = false;
  std::int32_t opengl_3d_width_val = 1111, opengl_3d_height_val = 500;
  std::int32_t ortho_marker_x = 277, ortho_marker_y = 125;
  bool full_opengl = false;
  bool GLpersp = false;
  std::int32_t perspective_near = 1, perspective_far = 100;
  bool opengl_started = false;  // the GL size was read once from its boxes
  bool in_tick = false;         // a tick is running (no re-entry)
  int timer_interval_ms = 1000;
  bool timer_enabled = false;
  int frames_drawn = 0;  // frames the driver drew since start (for tests and the console)
  int overlay_frames_drawn = 0;  // of those, the frames drawn over the kept scene or panels
  int panels_frames_drawn = 0;   // of those, the frames drawn over the kept panels
  int scene_read_backs = 0;      // of those, the frames that read the scene's pixels back to keep them
  int others_frames_drawn = 0;   // of those, the frames that drew the engaged instance over the others' kept pixels
  // A mouse event asks for a frame: the kept scene serves when nothing under the overlay changed.
  bool overlay_change = false;
  KeptScene kept_scene, kept_panels, kept_others;
  // The instance drawn after all the rest of the scene (its slot; -1 none): the last one that
  // changed alone in a frame (dragged, grown, rebuilt, moving by itself), so that the rest's
  // pixels and depth can be kept while it goes on changing. Set by the frame driver from what
  // changed, with keeping on or off alike, and part of what the scene's pixels are drawn from.
  int changing_instance = -1;
  ShownSceneKeys shown_scene;
  // Set by a movement while it draws a frame that another frame of it follows before any mouse
  // event could reuse its pixels (a paced animation's step but the last, a morph's step but the
  // last, a pass of an instance's auto motion): that frame keeps nothing.
  bool movement_goes_on = false;
  // The kept pixels go back by a framebuffer blit where the context has framebuffer objects; off,
  // by a textured quad as in a GL 2.1 context without them.
  bool kept_pixels_by_blit = true;
  // For tests: off, every frame draws the whole scene and keeps nothing (the picture a frame over
  // kept pixels must equal).
  bool keep_pixels = true;
  double last_frame_ms = 0;  // how long the last frame took to draw; a morph keeps its pace by it
  // Main-window size asked for by the last show or hide.
  int main_window_width = 1150, main_window_height = 248;

  // The tick's caches: `RenderTickCaches`, the first part.

  // Style, hover flags and drawn cursor of the frame's set-up layers.
  SceneFrameState scene;
  // Settings, hover flags and bookmark read-out of the scene's 2-D strip.
  Strip2dState strip;

  // The window object's last elevation colour.
  float elev_r = 0, elev_g = 0, elev_b = 0;

  // ---- capture ----
  std::shared_ptr<cv::Mat> ptr22;  // the captured scene, blue-green-red rows from the top
  int captured_width = 0, captured_height = 0;  // size of the last read-back

  // ---- fixed models ----
  std::vector<float> opengl_new_3d_mouse_and_buttons_array, opengl_new_3d_mouse_and_buttons_array_left,
      opengl_new_3d_mouse_and_buttons_array_middle, opengl_new_3d_mouse_and_buttons_array_right;
  std::vector<float> icosohedron_verts, icosohedron_verts_temp;
  std::vector<std::uint32_t> icosohedron_inds, icosohedron_inds_temp;
  std::vector<std::vector<float>> mesh_vertices;           // one per animal, x y z per vertex
  std::vector<std::vector<std::uint32_t>> meshVertIndices;  // one per animal, 3 per triangle
};

}  // namespace trevant
