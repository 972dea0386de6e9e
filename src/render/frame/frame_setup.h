// The set-up layers of every 3-D frame, without GL: the frame's text and clear colours, the
// mouse's scene position, the row of global buttons in the top-left corner with the bar behind
// it and the help line of the hovered button, the marked-event statistics table, and the
// hexagon and noise backgrounds as vertex lists. The style and hover state the frame reads
// (`SceneFrameState`) lives on Render3dState; the scene's mouse handlers set its hover flags.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/scene_frame_state.h"
#include "render/frame/widgets.h"

namespace trevant {

// ---- colours ----
// Text colour by scheme: 0 (and any value outside 1 ... 5) (0.8, 0.5, 0.3); 1 (0.3, 0.6, 0.7);
// 2 (0.9, 0.9, 0.1); 3 (0.3, 0.6, 0.9); 4 (0.7, 0.7, 0.7); 5 black.
Rgb frame_text_colour(int scheme);
// The frame's buttons: the text colour, grey under scheme 5.
Rgb frame_button_colour(int scheme);
// The clear colour by background mode: text x intensity x 0.5 with alpha 0.5 for the hexagons and
// the noise, (0, 0, 0, 0.5) for none, white for mode 3; nullopt (keep the last) for other modes.
std::optional<Rgba> frame_clear_colour(int mode, Rgb text, float intensity);
// The table texts: white, black on the white background.
Rgb stats_text_colour(int mode);

// ---- positions ----
inline constexpr double kOverlayZ = 30.0;
inline constexpr double kBackdropZ = -20.0;
inline constexpr double kBackgroundPatternZ = -10.0;
inline constexpr double kCursorZ = 0.001;
// The window depth a scene layer drawn without the depth test writes to mark its pixels: short of
// the far plane (where only untouched pixels stay, for the backdrop), beyond any instance.
inline constexpr double kSceneMarkDepth = 1.0 - 1.0 / 65536;
// The 2-D strip's depth: -6 in the orthographic view, -(perspective_far - 2) / 2 (whole-number
// division) in the perspective view.
double strip_overlay_z(bool GLpersp, int perspective_far);
// The scene point of a pixel, with the window's halves taken as whole pixels.
ScenePt frame_pixel_to_scene(int px, int py, int width, int height);
// The first global button's centre: 0.08 in from the left and top edges.
ScenePt global_button_origin(int width, int height);

// ---- global buttons ----
inline constexpr int kGlobalButtons = 11;
inline constexpr double kGlobalButtonStep = 0.08, kGlobalButtonHalfSize = 0.03;
struct GlobalButtonInputs {
  std::array<bool, kGlobalButtons> hovered{};  // by k
  bool full_opengl = false;
  bool colourmap_designer = false, show_3d_help = false, screen_capture = false;
  int background_mode = 0;
  bool colour_save_invert = false;
  bool show_3d_cursor = false;
  bool strip_shown = false, subsample_enabled = false;
};
GlobalButtonInputs global_button_inputs(const SceneFrameState& s, const Strip2dState& strip, bool full_opengl,
                                       bool strip_shown);

struct GlobalButtonRow {
  int k = 0;
  ScenePt centre;
  bool ready = false;     // hovered
  bool tracking = false;  // the state it shows
  bool left = false, middle = false, right = false;  // mouse buttons shown while hovered
  std::array<std::string_view, 3> help{};  // empty lines are not drawn
  double line3_x_offset = 0.9;              // from the origin
};
std::array<GlobalButtonRow, kGlobalButtons> global_button_rows(const GlobalButtonInputs& in, ScenePt origin);

// The global buttons' bar and their help line take the view's top this deep: instances, name
// tags and the calibration screens' side boxes lie below.
inline constexpr double kGlobalBarDepth = 0.12;
// The bar behind the buttons: 0.8 wide while nothing is hovered and the 2-D trace option is off,
// else to the mirror of its left edge (the whole width).
Rect global_button_bar(ScenePt origin, bool widened);
Rgb global_button_bar_fill(Rgb text, int scheme);
Rgb global_button_bar_outline(Rgb text, int scheme);

// The help line: the hovered button's lines, or "Perspective view" / "Orthographic view".
struct HelpLine {
  std::string_view text;
  ScenePt at;
};
struct HelpLines {
  std::array<HelpLine, 3> lines{};
  int count = 0;
};
HelpLines global_help_lines(const std::array<GlobalButtonRow, kGlobalButtons>& rows, ScenePt origin, bool GLpersp);
// The panel behind the help lines that run below the bar (those after the first), written at
// `font_size`: they lie over the scene, where an instance's name tag or axes may be, and the panel
// keeps them readable. Nothing (nullopt) when every line lies in the bar.
std::optional<Rect> help_lines_panel(const HelpLines& help, double font_size);
// The area one help line written at `font_size` takes, with a margin of a third of a capital's
// height all round, below the tails of its letters.
Rect help_line_area(const HelpLine& line, double font_size);

// ---- marked-event statistics ----
struct StatsLine {
  int value = 0;       // marked-event value 0 ... 9
  Rgb swatch;          // grey for 0, else marked-event colour value - 1 (/255)
  std::string text;    // "Unmarked 120 (12.000000 %)"
};
// One column: a line for each value whose share is above 0; count = share x events truncated,
// percentage = share x 100 in six-decimal form.
std::vector<StatsLine> marked_stats_lines(std::span<const float> shares, double events,
                                          std::span<const std::string> labels,
                                          std::span<const std::array<std::int32_t, 3>> colours);

// ---- background patterns ----
inline constexpr double kHexRadius = 0.05;
// The hexagon grid as line pairs (x, y, x, y per edge). Without the fade the grid lies flat
// facing the viewer, so the hexagons wholly outside `visible` (grown by `margin` for the line
// width) are left out; while it fades in it is turned, far hexagons can come into view, and
// all of the fade's smaller grid goes in.
// Each edge shared by two hexagons goes in once.
void hexagon_grid_lines(bool fade_in, const Rect& visible, double margin, std::vector<float>& xy);
// Every hexagon with all six edges, nothing left out (the reference of the form above).
void hexagon_grid_lines_each_edge(bool fade_in, std::vector<float>& xy);
// The number of hexagons of the grid (before leaving any out): 60,000, or 20,000 in the fade.
int hexagon_count(bool fade_in);
// The noise mosaic: squares of 0.025 over x and y from -5 to 5, each text x (n x 0.005 x
// intensity) with n uniform in 1 ... 100 from a generator of its own seeded with 3, so every
// frame draws the same mosaic and no other user's random sequence moves. Written as 400 x 400
// RGB bytes, square (i along x, j along y) at byte 3 (400 j + i); the frame lays them on the
// squares as one texture.
inline constexpr double kNoiseSquare = 0.025;
inline constexpr int kNoiseSquares = 400;  // along each axis
void noise_mosaic(Rgb text, float intensity, std::vector<std::uint8_t>& rgb);

// The two patterns as the frames draw them: kept from the frame that built them and built afresh
// only when one of their inputs changes (the grid's fade, visible rectangle or margin; the
// mosaic's text colour or intensity). `builds` counts the builds.
class HexagonGridCache {
 public:
  const std::vector<float>& lines(bool fade_in, const Rect& visible, double margin);
  int builds() const { return builds_; }

 private:
  bool built_ = false, fade_in_ = false;
  Rect visible_;
  double margin_ = 0;
  std::vector<float> xy_;
  int builds_ = 0;
};
class NoiseMosaicCache {
 public:
  const std::vector<std::uint8_t>& image(Rgb text, float intensity);
  int builds() const { return builds_; }

 private:
  bool built_ = false;
  Rgb text_;
  float intensity_ = 0;
  std::vector<std::uint8_t> rgb_;
  int builds_ = 0;
};

}  // namespace trevant
