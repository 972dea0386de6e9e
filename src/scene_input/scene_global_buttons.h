// The global buttons' actions beyond a plain toggle: the background (modes, the hexagons' fade-in),
// the magnetometer-correction screen, the smoothed acceleration and magnetometer spheres, and the
// wheel and right-click chords over the buttons. Either side's modifier counts (the window says
// so); holding A stands in for Alt as in the trace windows (the GL window sets `alt`).
#pragma once

namespace trevant {

class App;
struct SceneMouse;

// Button 4: the background mode steps none, hexagons, noise, white, none; the hexagons fade in.
void toggle_background(App& app);
// Every mouse event moves the hexagons' fade-in one step on until it is done.
void advance_background_fade(App& app);
// Button 6: the magnetometer-correction screens open (the bookmark selection), or close; with a
// loaded Full magnetometry instance engaged, its several-selections screen opens instead.
void toggle_mag_correction_screen(App& app);
// Buttons 8 and 9: an XYZ+Height instance of the smoothed acceleration or magnetometer sphere in
// the middle of the scene, engaged.
bool create_smoothed_sphere(App& app, bool magnetometer);

// The wheel over global button k: true when the button takes it.
//   1 with Ctrl while the drawn cursor is on: the cursor's size;
//   4: the background's intensity; Ctrl, Shift, Alt: its red, green, blue; Ctrl + Shift: its gradient;
//   5: capture with or without the colours inverted;
//   7: the pie of the whole split or of the view; Ctrl: the marked-event table kept shown;
//   10 while the strip is shown: the strip's subsampling.
bool global_button_wheel(App& app, int k, const SceneMouse& m);
// A right click on global button k: button 10 minimises the strip or brings it back.
bool global_button_right_click(App& app, int k);

}  // namespace trevant
